#pragma once

#include "entity/playlist_entity.h"
#include "entity/song_entity.h"
#include "quillon/store/store.h"
#include "quillon/util/async.h"
#include "quillon/util/event.h"

#include <QHash>
#include <QList>
#include <QMap>

#include <functional>
#include <optional>

struct PlaylistStorePorts;

// What the catalogue tells the store that holds it.
class IPlaylistCatalogueHost {
public:
    virtual ~IPlaylistCatalogueHost() = default;
    // The local lists were read again or one was added or replaced.
    virtual void localListsChanged() = 0;
    // One of the user's lists on the service changed: "lists_my", "lists_star" or "list_favory".
    virtual void listsChanged(const QString &part) = 0;
    // The starred pids were read again: the queue's copy of its list follows.
    virtual void starsChanged() = 0;
    // The service counted a listen of the list.
    virtual void listenCounted(qint64 pid) = 0;
    // A list was saved: its own tasks (the list's record) or its songs, each when given.
    virtual void listSaved(qint64 pid, const ScriptEntity_c *listTasks, const QList<SongEntity_c> *songs) = 0;
};

// The user's lists and their writes: the local lists (pids 200 to 298, kept only in the
// database), the created, starred and favourites lists from the settings rows and from
// the service, the songs of any list by its pid, the playlist search, and the changes
// to the user's lists on the service.
class PlaylistCatalogue {
public:
    static constexpr int maxLocalLists = 50;
    static constexpr qint64 addListenPeriodMs = 60000;

    // The ports are the playlist store's, which the application root fills.
    PlaylistCatalogue(const PlaylistStorePorts &ports, IPlaylistCatalogueHost &host);

    QList<PlaylistEntity_c> lists_local;
    QList<PlaylistEntity_c> lists_my;
    QList<PlaylistEntity_c> lists_star;
    PlaylistEntity_c list_favory;
    QMap<qint64, bool> starPlaylistMap;
    QHash<QString, bool> favorySongMap;

    // --- local lists: created and removed one at a time
    QCoro::Task<QList<qint64>> localDB_getListPids();
    QCoro::Task<bool> localDB_setListPids(QList<qint64> pids);
    QCoro::Task<QList<PlaylistEntity_c>> localDB_getList();
    QCoro::Task<bool> localDB_createList(PlaylistEntity_c record);
    QCoro::Task<bool> localDB_setList(PlaylistEntity_c record);
    QCoro::Task<bool> localDB_setSongs(PlaylistEntity_c record);
    QCoro::Task<bool> localDB_removeList(qint64 pid);
    // The songs of a list's row alone; none when it cannot be read.
    QCoro::Task<std::optional<QList<SongEntity_c>>> localSongsRow(qint64 pid);

    // --- loads; they need a signed-in user, except load_lists_byPids, load_playList_song
    // and load_search; an answer arriving after a sign-out changes nothing.
    // doErrTip: a failed service call is told with a toast (off for loads the program
    // starts by itself, whose failures are only logged)
    QCoro::Task<bool> load_playList_create(MyLoadPlain_e loadPlain = MyLoadPlain_e::NetOrCache, bool doErrTip = true);
    QCoro::Task<std::optional<QList<PlaylistEntity_c>>> load_playlist_create_listInfo(MyLoadPlain_e loadPlain,
                                                                                        bool doErrTip = true);
    QCoro::Task<bool> load_playlist_star(MyLoadPlain_e loadPlain = MyLoadPlain_e::NetOrCache, bool doErrTip = true);
    QCoro::Task<bool> load_playlist_favory(MyLoadPlain_e loadPlain = MyLoadPlain_e::NetOrCache, bool doErrTip = true);
    // The records of the pids in their order (records of other pids after them).
    QCoro::Task<std::optional<QList<PlaylistEntity_c>>> load_lists_byPids(
        QList<qint64> pids, bool limit_state = true, MyLoadPlain_e loadPlain = MyLoadPlain_e::NetOrCache,
        bool doErrTip = true);
    // The lists found for a text; a text that is a pid puts that list first.
    QCoro::Task<std::optional<QList<PlaylistEntity_c>>> load_search(QString text);
    // The songs of a list: local lists from their rows; none when they cannot be had.
    QCoro::Task<std::optional<QList<SongEntity_c>>> load_playList_song(PlaylistEntity_c list, bool doTip = true,
                                                                     MyLoadPlain_e plan = MyLoadPlain_e::NetOrCache);

    void set_lists_my(QList<PlaylistEntity_c> lists);
    void set_lists_star(QList<PlaylistEntity_c> lists);
    void set_list_favory(PlaylistEntity_c record);
    bool isStarPlaylist(qint64 pid) const;
    void resetPlaylist_isstar(QList<PlaylistEntity_c> &lists) const;
    bool isFavorySong(const SongEntity_c &song) const { return favorySongMap.value(favoryKey(song)); }
    // The favourites' key of a song: the JSON array of its audio sources' text forms.
    static QString favoryKey(const SongEntity_c &song);
    // Moves the records of the pids to the front in the pids' order; `reset` runs on each moved record.
    static void orderByPids(QList<PlaylistEntity_c> &records, const QList<qint64> &pids,
                            const std::function<void(PlaylistEntity_c &)> &reset);
    // A list's record as it is kept (local, own or the favourites), replaced after its
    // songs were saved; false when no such pid is kept.
    bool replaceListRecord(const PlaylistEntity_c &list);
    // The kept record of a list whose songs were just saved follows them: its count, and
    // its songs when it holds them; the catalogue's views are told.
    void followSavedSongs(const PlaylistEntity_c &saved);

    // --- writes on the service
    QCoro::Task<bool> post_setSong(PlaylistEntity_c list);
    QCoro::Task<bool> post_editList(PlaylistEntity_c list);
    // `outOfReach` becomes true exactly when no reply came, so an editor keeps its input.
    QCoro::Task<bool> post_createlist(PlaylistEntity_c list, MyObj_c<bool> *outOfReach = nullptr);
    QCoro::Task<bool> post_removelist(PlaylistEntity_c list);
    QCoro::Task<bool> post_addStarList(PlaylistEntity_c list);
    QCoro::Task<bool> post_removeStarList(PlaylistEntity_c list, bool reload = true);
    QCoro::Task<bool> post_setStarLists(QList<qint64> pids);
    QCoro::Task<bool> post_setCreatedLists(QList<qint64> pids);
    QCoro::Task<bool> list_favory_addSong(SongEntity_c song);
    QCoro::Task<bool> list_favory_removeSong(SongEntity_c song);
    // One count a minute at most, the first of a burst.
    QCoro::Task<bool> post_playlist_addListen(PlaylistEntity_c playlist, QString srcText);

    // --- the user's session
    // The lists from the rows, then (unless the start is offline) from the service.
    QCoro::Task<> signIn(bool atStartUp);
    // Forgets the lists; loads of the session that ends change nothing when they come back.
    void signOut();

private:
    bool signedIn() const;
    qint64 signedInUid() const;
    QCoro::Task<bool> loadSongsOfList(PlaylistEntity_c &list, bool doTip, MyLoadPlain_e plan);
    QCoro::Task<std::optional<QList<SongEntity_c>>> historySongs();
    QCoro::Task<bool> ensureFavorySongs();

    const PlaylistStorePorts &m_ports;
    IPlaylistCatalogueHost &m_host;
    SerialGate m_localLists;  // creation and removal of local lists
    Generation m_session;     // the signed-in session the catalogue belongs to
    MyEventThrottle_c<bool> m_addListenThrottle{addListenPeriodMs, {}, true};
    AliveToken m_alive;
};
