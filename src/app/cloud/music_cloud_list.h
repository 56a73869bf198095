#pragma once

#include "app/cloud/music_cloud_choice.h"
#include "app/playlists/playlist_views.h"
#include "entity/music_cloud_entity.h"
#include "quillon/componets/global/list_store.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>
#include <memory>
#include <optional>

class MusicCloudStore;
class SrcStore;

// A list of the music cloud's files: the cloud page's list, and the list inside the
// song picker (with a choice). Plays, edits, removes, reorders and uploads; the
// playing cloud song is marked. Made by its route, its picker or the list it searches.
class WvnMusicCloudList : public QObject, public MyListAdapter {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route or its picker")
    Q_PROPERTY(MyListBaseStore *list READ list CONSTANT)
    Q_PROPERTY(QString headerText READ headerText NOTIFY headerChanged)
    Q_PROPERTY(bool canUpload READ canUpload CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    // generated rows in place of the service's, for people to look at
    Q_PROPERTY(bool demo READ demo WRITE setDemo NOTIFY rowsChanged)
public:
    using Store = MyListStore<MusicCloudListItem_c>;

    // What the list reads and writes: the cloud's directory, the queue that plays a row
    // and the lists a row is added to, the download queue. A null one is not there.
    struct Stores {
        MusicCloudStore *cloud = nullptr;
        PlaylistViewStores lists;
        SrcStore *src = nullptr;
        static Stores of(const AppStores &stores);
    };

    // `autoInit` false leaves the first read to the caller (tests).
    WvnMusicCloudList(Stores stores, bool autoInit, MusicCloudChoice *choice, QObject *parent = nullptr);
    ~WvnMusicCloudList() override;

    MyListBaseStore *list() const { return m_list.get(); }
    Store &rows() const { return *m_list; }
    QString headerText() const;
    bool canUpload() const;
    bool empty() const { return m_list->count() == 0; }
    bool loading() const { return m_list->isAllShimmer(); }
    bool demo() const { return m_demo; }
    void setDemo(bool on);
    // a folder and eight songs, nothing sent
    static QList<MusicCloudListItem_c> demoRows();

    // Reads the account and the directory; the rows follow.
    QCoro::Task<> initDo();
    // The directory's rows in the list; false when it cannot be read.
    bool takeRows();
    // The playing song's file id, when a cloud song plays.
    QString playingFileId() const;

    // Picks local songs and queues them for upload.
    Q_INVOKABLE void upload();
    Q_INVOKABLE void showUploadList();
    // The picker's search: rows of the directory that match; the search sheet's:
    // rows of those it was opened over that match.
    Q_INVOKABLE void search(const QString &text);
    // "搜索": the sheet over this list's rows, with a list of its own.
    Q_INVOKABLE void showSearch();
    // The search sheet over generated rows with a search done, for people to look at.
    static void showSearchDemo(Stores stores);
    // The search sheet's list over `rows`: plays and marks like the page's, no upload,
    // no edit, no removal.
    static std::unique_ptr<WvnMusicCloudList> searchList(Stores stores, QList<MusicCloudListItem_c> rows);
    bool isSearchList() const { return m_searchRows.has_value(); }
    // The checked file rows' songs to the download queue (the toast when none is checked).
    void downloadChecked();

    // MyListAdapter
    MyListHooks_c hooks() const override;
    bool selected(int index) override;
    void onItemTap(int index) override;
    QCoro::Task<bool> onReflush() override;
    void onPositionTap() override;
    QString onRemoveDoItemTip(int index) override;
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks) override;
    QCoro::Task<bool> onEditSave(bool isChange) override;
    QCoro::Task<std::optional<MyListMenuAnswer_c>> onItemMenu(int index, QList<MyListMenuItem_c> entries) override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;
    // The songs of the ticked file rows, in row order.
    QList<SongEntity_c> checkedSongs() const;

    // The row menu's remove, awaitable for tests: removes the file and saves the order.
    QCoro::Task<bool> removeOne(QString fileNameId);

signals:
    void headerChanged();
    void rowsChanged();

private:
    QCoro::Task<> uploadPicked();
    QCoro::Task<> editFile(QString fileNameId);
    MusicCloudStore *store() const;
    Stores m_stores;
    QPointer<MusicCloudStore> m_cloud;
    std::unique_ptr<Store> m_list;
    MusicCloudChoice *m_choice = nullptr;
    // the search sheet's list: the rows it searches
    std::optional<QList<MusicCloudListItem_c>> m_searchRows;
    bool m_demo = false;
    AliveToken m_alive;
};
