#pragma once

#include "app/songedit/bili_import.h"
#include "quillon/componets/global/input.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

// "导入bili视频合集": a video id typed, its parts and its collection's videos listed
// and all ticked, " 导入 " puts the ticked rows on top of the playlist. Only the newest
// fetch fills the list; BiliCollectionSheetContent.qml lays it out.
class BiliCollectionSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by BiliCollectionSheet::show")
    Q_PROPERTY(MyTextBox *input READ input CONSTANT)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
public:
    explicit BiliCollectionSheet(QPointer<WvnSongListStore> list, QObject *parent = nullptr);

    MyTextBox *input() { return &m_input; }
    // rows: pLabel ("P2", empty without a part), title, bvid, duration, ticked
    QVariantList rows() const;
    bool loading() const { return m_sheet.loading(); }
    BiliVideoSheet &sheet() { return m_sheet; }
    const std::optional<BiliVideoInfoEntity_c> &lookedUp() const { return m_lookedUp; }

    // The download button and Enter: the id read from the text, then its rows.
    Q_INVOKABLE void fetch();
    QCoro::Task<bool> fetchDo();
    Q_INVOKABLE void toggle(int index) { m_sheet.toggle(index); }
    // " 导入 ": then the sheet closes.
    Q_INVOKABLE void importTap();

    // The add menu's "导入Bili视频合集": SaveAndUpdate when the import ran.
    static QCoro::Task<std::optional<MyListCtrlBehavior_e>> show(QPointer<WvnSongListStore> list);

signals:
    void changed();
    void closeRequested();

private:
    QPointer<WvnSongListStore> m_list;
    MyTextBox m_input;
    BiliVideoSheet m_sheet{BiliImportKind_e::Collection};
    std::optional<BiliVideoInfoEntity_c> m_lookedUp;
    AliveToken m_alive;
};
