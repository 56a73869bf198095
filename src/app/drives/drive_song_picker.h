#pragma once

#include "app/songedit/chosen_songs_sheet.h"
#include "entity/dir_entity.h"
#include "store/drives/paged_folder_list.h"

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <memory>
#include <optional>

class AliDrivePlugin_c;
class MyRoute_c;
class UserStore;

// The pick-songs state over one drive's folder list: the picked song files by id (in
// the order picked), taps that pick instead of playing, the drive search, select-all
// and the review list's removals. Lives until its sheet returns.
class DriveSongPicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the picker entry points make it")
    Q_PROPERTY(QObject *files READ filesObject CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int pickedCount READ pickedCount NOTIFY pickedChanged)
    Q_PROPERTY(QStringList pickedNames READ pickedNames NOTIFY pickedChanged)
public:
    DriveSongPicker(std::unique_ptr<PagedFolderList> list, QString title, QObject *parent = nullptr);
    ~DriveSongPicker() override;

    PagedFolderList *files() const { return m_list.get(); }
    QObject *filesObject() const { return m_list.get(); }
    QString title() const { return m_title; }
    int pickedCount() const { return int(m_order.size()); }
    QStringList pickedNames() const;
    QList<MyDirEntity_c> picked() const;
    bool isPicked(const QString &id) const { return m_picked.contains(id); }

    // A file with a song is picked or unpicked; one without says "请选择歌曲文件".
    void tapEntry(const MyDirEntity_c &entry);
    // Every song file shown picked: none. A search shown: its song files. Else every
    // page of the open folder is loaded and its song files become the picks.
    Q_INVOKABLE void selectAll();
    QCoro::Task<> selectAllDo();
    Q_INVOKABLE void search(const QString &text);
    // "已选择的歌曲": the picks in selection mode; what it drops is unpicked here.
    Q_INVOKABLE void showChosen();
    // The sheet's rows (keyed by entry id) and what it leaves.
    QList<ChosenSong_c> chosenSongs() const;
    void keepChosen(const QList<ChosenSong_c> &remaining);

signals:
    void pickedChanged();

private:
    void setPicks(const QList<MyDirEntity_c> &entries);

    std::unique_ptr<PagedFolderList> m_list;
    QString m_title;
    QHash<QString, MyDirEntity_c> m_picked;
    QStringList m_order;
    AliveToken m_alive;
};

// The entry points of the playlists' song import: each opens the pick-songs sheet over
// the bound drive and completes, once it closes, with the picked song files (entries
// whose song is set), or none when it closed without "确定" (or no drive was chosen).
// The first drive first asks `drive` for the account and which of its drives to browse;
// without a binding it offers the account page on `navigator`.
QCoro::Task<std::optional<QList<MyDirEntity_c>>> showSelectAliDriveSongs(UserStore *user, AliDrivePlugin_c *drive,
                                                                          MyRoute_c *navigator);
QCoro::Task<std::optional<QList<MyDirEntity_c>>> showSelectBaiduPanSongs();
// The sheet over a picker made here (tests and the two entry points).
QCoro::Task<std::optional<QList<MyDirEntity_c>>> showSelectSongs(DriveSongPicker *picker);
