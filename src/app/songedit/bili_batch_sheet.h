#pragma once

#include "app/songedit/bili_import.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>

class MyRoute_c;

// "导入多个Bili歌曲": the ids typed on the text input page, one row per id loaded one
// after the other (paused and continued), " 返回 " and " 导入 " busy while a pass runs.
// Closing the sheet any way ends the pass. BiliBatchSheetContent.qml lays it out.
class BiliBatchSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by BiliBatchSheet::show")
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString pauseText READ pauseText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
public:
    static constexpr qint64 readDelayMs = 500;

    // `videoInfo`: the lookup of one video (none: the video site's client)
    BiliBatchSheet(QPointer<WvnSongListStore> list, QString text, BiliBatchImport::VideoInfo videoInfo = {},
                   QObject *parent = nullptr);

    // rows: title ("title - uploader", else the id), pages ("[1, 2]"), tag ("2/5", empty
    // without parts), loaded
    QVariantList rows() const;
    QString pauseText() const { return m_batch.pauseText(); }
    bool loading() const { return m_batch.loading(); }
    int currentIndex() const { return m_batch.currentIndex(); }
    BiliBatchImport &batch() { return m_batch; }

    // 500 ms after the list starts: the ids read, the first pass started.
    QCoro::Task<> start();
    Q_INVOKABLE void pauseTap() { m_batch.pauseTap(); }
    // " 返回 " and " 导入 " wait while a pass runs.
    Q_INVOKABLE void backTap();
    Q_INVOKABLE void importTap();

    // The text input page ("导入多首Bili歌曲"), then the sheet; SaveAndUpdate when imported.
    static QCoro::Task<std::optional<MyListCtrlBehavior_e>> show(QPointer<WvnSongListStore> list,
                                                                 MyRoute_c *navigator = nullptr);
    // The sheet over a text already typed.
    static QCoro::Task<std::optional<MyListCtrlBehavior_e>> showOver(QPointer<WvnSongListStore> list, QString text,
                                                                     BiliBatchImport::VideoInfo videoInfo = {});

signals:
    void changed();
    void closeRequested();
    void scrollTo(int row);

private:
    QPointer<WvnSongListStore> m_list;
    QString m_text;
    BiliBatchImport m_batch;
    AliveToken m_alive;
};
