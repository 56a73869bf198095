#pragma once

#include "store/drives/paged_folder_list.h"

#include <QHash>

// One drive of the bound account in the drive folder list: pages of 20 (100 when
// loading a whole folder), each folder's song-info file merged into its songs on its
// first page, search over the whole drive, rename, new folder and delete.
class AliDriveFolderList : public PagedFolderList {
    Q_OBJECT
public:
    // `upload` is the list page's upload action (none elsewhere).
    explicit AliDriveFolderList(QString driveId, std::function<QCoro::Task<>()> upload = {}, QObject *parent = nullptr);

    const QString &driveId() const { return m_driveId; }
    static MyDirEntity_c root(); // "root", "根目录"
    // "/" and the name and "/" of each folder after the root.
    static QString getDirPath(const QList<MyDirEntity_c> &stack);

    // "根目录/音乐/": each folder's name and "/", from the root.
    QString folderPath() const override;
    std::unique_ptr<PagedFolderList> makeSearchList() const override;

    QCoro::Task<bool> renameEntry(MyDirEntity_c entry, QString oldName, QString newName);
    QCoro::Task<bool> createDir(QString name);
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> removeChecked(QList<int> checks);

private:
    QCoro::Task<std::optional<DrivePage_c>> page(MyDirEntity_c folder, std::optional<QString> marker, int size);
    std::optional<QString> pathOf(const MyDirEntity_c &folder) const;

    QString m_driveId;
    // the folders above this list's root (a search sheet's list starts on an open folder)
    QList<MyDirEntity_c> m_above;
    // per folder: the songs of its song-info file by file id
    QHash<QString, QHash<QString, SongEntity_c>> m_songlistInfo;
    AliveToken m_alive;
};
