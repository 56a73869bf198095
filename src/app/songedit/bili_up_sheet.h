#pragma once

#include "app/songedit/bili_import.h"
#include "quillon/componets/global/input.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

// "导入B站UP的视频": an uploader's id typed; in the uploads mode their videos open at
// once in the video sheet, in the folders mode their collections and series are listed
// and a tap opens one in the video sheet. The video sheets opened one after the other
// share one list, and only the newest sheet's load writes it. BiliUpSheetContent.qml
// lays it out.
class BiliUpSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by BiliUpSheet::show")
    Q_PROPERTY(MyTextBox *input READ input CONSTANT)
    Q_PROPERTY(int mode READ modeIndex NOTIFY changed)
    // rows: lead ("1: "), name, id, count
    Q_PROPERTY(QVariantList folders READ folders NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
public:
    enum class Mode_e { Created, Folders };
    static constexpr int maxUploadPages = 15;

    explicit BiliUpSheet(QPointer<WvnSongListStore> list, QObject *parent = nullptr);

    MyTextBox *input() { return &m_input; }
    Mode_e mode() const { return m_mode; }
    int modeIndex() const { return int(m_mode); }
    Q_INVOKABLE void setMode(int mode);
    QVariantList folders() const;
    const QList<BiliUpFolderEntity_c> &folderList() const { return m_folders; }
    bool loading() const { return m_loading; }
    bool imported() const { return m_imported; }
    // The folders shown (a listing's answer); the placeholders end.
    void setFolders(QList<BiliUpFolderEntity_c> folders);
    BiliVideoSheet &videos() { return m_videos; }

    // The button at the input's end and Enter.
    Q_INVOKABLE void leadTap();
    QCoro::Task<bool> leadTapDo();
    Q_INVOKABLE void tapFolder(int index);
    QCoro::Task<bool> tapFolderDo(int index);

    // The add menu's "导入B站UP的视频": SaveAndUpdate when an import ran.
    static QCoro::Task<std::optional<MyListCtrlBehavior_e>> show(QPointer<WvnSongListStore> list);

signals:
    void changed();
    void closeRequested();

private:
    // Starts the loader on the shared list, opens the video sheet; its imported flag.
    QCoro::Task<bool> toLeadTap(BiliVideoSheet::Loader loader);
    QCoro::Task<> loadVideos(BiliVideoSheet::Loader loader);
    QCoro::Task<> loadFolders(qint64 mid);

    QPointer<WvnSongListStore> m_list;
    MyTextBox m_input;
    Mode_e m_mode = Mode_e::Created;
    QList<BiliUpFolderEntity_c> m_folders;
    bool m_loading = false;
    bool m_imported = false;
    BiliVideoSheet m_videos{BiliImportKind_e::Up};
    Generation m_folderGen;
    AliveToken m_alive;
};
