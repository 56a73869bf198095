#pragma once

#include "entity/webdav_entity.h"
#include "plugin/webdav/webdav_client.h"
#include "store/drives/drive_folder_list.h"

#include <memory>

// The folders of one WebDAV connection in the drive folder list: listings merged with
// the folder's song-info file, rename, properties, new folders, removal and the
// songs of whole folder trees (one folder each 200 ms at the fastest).
class WebdavFolderList : public OutDriveFolderList {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds walkPause{200};

    // `upload` is the folder page's upload action (none elsewhere).
    explicit WebdavFolderList(WebdavEntity_c record, std::function<QCoro::Task<>()> upload = {},
                              QObject *parent = nullptr);

    const WebdavEntity_c &record() const { return m_record; }
    // The connection's client, then its root listed (placeholder rows meanwhile); without
    // a client "webdav连接失败" says why.
    QCoro::Task<bool> openRoot();

    // A folder's entries: the listing, with the songs the folder's song-info file
    // knows by their file's base name; none when the folder cannot be listed (told).
    static QCoro::Task<std::optional<QList<MyDirEntity_c>>> cLoadDir(std::shared_ptr<WebdavClient> client,
                                                                    MyDirEntity_c folder, WebdavEntity_c record);

    // The drive operations; each gives false (or nothing) when it failed, and says why.
    QCoro::Task<bool> renameEntry(MyDirEntity_c entry, QString oldName, QString newName);
    QCoro::Task<bool> createDir(QString name);
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> removeChecked(QList<int> checks);
    QCoro::Task<> viewInfo(MyDirEntity_c entry);

private:
    QCoro::Task<std::shared_ptr<WebdavClient>> client();
    // Drops the song-info records of removed files (and of files in removed folders).
    QCoro::Task<> pruneSongsInfo(QString folder, QStringList removed);
    void reloadIfOpen(const QString &folder);
    WebdavEntity_c m_record;
    AliveToken m_alive;
};
