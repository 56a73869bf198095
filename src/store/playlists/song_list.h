#pragma once

#include "entity/song_sort.h"
#include "quillon/componets/global/list_store.h"
#include "store/playlists/song_list_rules.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

using WvnSongListStore = MyListStore<SongEntity_c>;

// What the song list hands to sheets that other parts of the player own. An entry
// whose sheet is not installed is left out of the menus.
struct WvnSongListPorts {
    std::function<QCoro::Task<bool>(QList<SongEntity_c>)> appendToOther;  // "添加到其他歌单"
    std::function<void(QList<SongEntity_c>)> appendToPlaylist;            // "添加到播放列表"
    std::function<void(SongEntity_c)> showSongInfo;                       // "详情"
    std::function<void(QList<SongEntity_c>)> download;                    // "下载"
    // opens the search sheet over a list; its results take the options of the view it
    // was opened from (none: the defaults)
    std::function<void(PlaylistEntity_c, const class WvnPlaylistSongs *)> showSearch;
    // opens the sort sheet; the answer is (key, direction) or none when closed
    std::function<QCoro::Task<std::optional<std::pair<WvnLocalFileSortType_e, MySortOrder_e>>>(
        MySortOrder_e, WvnLocalFileSortType_e)> showSort;
    std::function<void(QString)> openUrl;
    // deletes the cached copies of a source (the player's cache); false when nothing
    // was cached, so the question stays open
    std::function<QCoro::Task<bool>(SongAudioSrc_c)> clearAudioCache;
    // the task-list sheet over a song's tasks: the new task list when confirmed, none otherwise
    std::function<QCoro::Task<std::optional<ScriptEntity_c>>(ScriptEntity_c)> showSongScript;
    bool scriptPlugin = false;
    // the lyric picker over a song's binding, searching its name: the pick (lyric,
    // source) once confirmed (the playing song takes it at once), none when closed
    std::function<QCoro::Task<std::optional<std::pair<LyricEntity_c, SongLyricSrc_c>>>(SongEntity_c)> pickLyric;

    static WvnSongListPorts &get();
};

// The one song list of the player: the hooks of a list controller of songs. It
// decides what a tap does (play through the playlist store), which row is
// highlighted (the playing song), the item menu, the "更多" menu, refresh and save.
// Pages make one per list with their options; QML binds to it (PlaylistSongs.qml).
class WvnPlaylistSongs : public QObject, public MyListAdapter {
    Q_OBJECT
    Q_PROPERTY(MyListBaseStore *list READ listBase CONSTANT)
    Q_PROPERTY(bool showPlay READ showPlay NOTIFY changed)
    Q_PROPERTY(bool playEnabled READ playEnabled NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
public:
    using EditFn = std::function<QCoro::Task<bool>(SongEntity_c, int)>;
    using RemoveFn = std::function<QCoro::Task<bool>(WvnSongListStore &, SongEntity_c, int)>;
    using SaveFn = std::function<QCoro::Task<bool>(QList<SongEntity_c>, bool)>;
    using ReflushFn = std::function<QCoro::Task<bool>()>;
    using AddFn = std::function<QCoro::Task<std::optional<MyListCtrlBehavior_e>>()>;
    // the ticked indices, ascending
    using RemoveCheckedFn = std::function<QCoro::Task<std::optional<MyListCtrlBehavior_e>>(QList<int>)>;

    struct Options {
        WvnSongListSwitches_c sw;
        std::optional<QString> removeTipTitle;
        std::optional<QString> positionBtnTitle;
        std::function<bool(const SongEntity_c &, int)> selected; // none: the playing song
        std::function<void(int)> onItemTap;                      // none: play it
        std::optional<MyListCtrlBtn_c<EditFn>> onItemEdit;
        RemoveFn onItemRemoveDo;
        std::optional<MyListEvent_c<ReflushFn>> onReflush;   // none: reload through the store
        std::optional<MyListCtrlBtn_c<SaveFn>> onEditSave;   // none: the default save
        std::optional<MyListCtrlBtnState_e> onPositionTap;   // none: shown
        std::optional<MyListCtrlBtn_c<AddFn>> onAddTap;      // none: no add button
        std::optional<MyListCtrlBtn_c<RemoveCheckedFn>> onRemoveDo; // none: no removal of the ticked
    };

    WvnPlaylistSongs(WvnSongListStore *controller, PlaylistEntity_c list, Options options, QObject *parent = nullptr);
    ~WvnPlaylistSongs() override;

    // The roles every song list shows: name, artist, tag, linked, cover.
    static QList<MyListRole_c<SongEntity_c>> roles();
    static std::unique_ptr<WvnSongListStore> makeController(QList<SongEntity_c> songs, MyListOptions_c options = {});

    MyListBaseStore *listBase() const { return m_ctl; }
    WvnSongListStore *controller() const { return m_ctl; }
    const PlaylistEntity_c &playlist() const { return m_list; }
    void setPlaylistSongs(QList<SongEntity_c> songs); // the list's songs and the controller's
    // The owner's record changed (a password typed, say): refreshes and saves use it.
    void setPlaylist(const PlaylistEntity_c &list) { m_list = list; }
    // While the rows may not be the newest (a cached copy before the service answered),
    // nothing changes them: adding, removing, editing, reordering and sorting are off.
    void setReadOnly(bool on);
    bool readOnly() const { return m_readOnly; }
    const Options &options() const { return m_opt; }
    bool showPlay() const;
    bool playEnabled() const { return !m_list.song.isEmpty(); }
    QString emptyText() const { return QStringLiteral("『空空如也』"); }

    // MyListAdapter
    MyListHooks_c hooks() const override;
    bool selected(int index) override;
    void onItemTap(int index) override;
    QCoro::Task<std::optional<MyListMenuAnswer_c>> onItemMenu(int index, QList<MyListMenuItem_c> entries) override;
    QCoro::Task<bool> onReflush() override;
    void onPositionTap() override { defOnPosition(*m_ctl); }
    QString onRemoveDoItemTip(int index) override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;
    QCoro::Task<bool> onEditSave(bool isChange) override;
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onAddTap() override;
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks) override;

    // The control bar's play button: the remembered song, a random one in random
    // play, else the first.
    Q_INVOKABLE void playTap();
    QCoro::Task<bool> playButton();
    // Plays a row through the playlist store; true when it played.
    QCoro::Task<bool> playAt(int index, bool openWarp);
    // whether a song played from a list opens the now-playing page
    static bool opensMusicWarpAfterPlay();

    // The songs of a search over the list (every song for an empty text) into the controller.
    void showSearch(const QList<SongEntity_c> &all, const QString &text);

    // Deletes the cache files among a source's cached copies (of kind LocalCache); the
    // toasts to show: "还未缓存这首歌曲" when there is no such copy, one per failed file.
    static QStringList deleteCachedCopies(const std::optional<SongAudioSrc_c> &audio,
                                          const std::optional<SongVideoSrc_c> &video);
    static QString notCachedTip() { return QStringLiteral("还未缓存这首歌曲"); }
    static void defOnPosition(WvnSongListStore &controller);
    // A second after the song `sid` started, seeks it to `seconds`: only when it still
    // plays (another song chosen meanwhile keeps its place; a notice says so).
    static constexpr qint64 resumeSeekDelayMs = 1000;
    static QCoro::Task<> seekAfterStart(qint64 sid, qint64 seconds);
    static QString resumeDroppedTip() { return QStringLiteral("已切换歌曲，未恢复上次的进度"); }
    // The remembered last song of a list: (song, index, seconds).
    static std::optional<std::tuple<SongEntity_c, int, qint64>> getScrollToLastIndex(const PlaylistEntity_c &list);
    // Rebuilds the controller's highlighted rows whenever the playing song changes
    // (and the user, with connectUser); disconnected with the controller.
    static void initControllerWorker(MyListBaseStore &controller, bool connectUser = false);

signals:
    void changed();

protected:
    // The list a tap plays in; a view over a list that lives elsewhere gives that one.
    virtual PlaylistEntity_c playList() const { return m_list; }
    AliveToken m_alive;

private:
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> removeOne(SongEntity_c song, int index);
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> editScript(SongEntity_c song);
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> bindLyric(SongEntity_c song);
    // Changes the list's song with this id (found again: the list may have changed
    // while a sheet was open); false when it is gone.
    bool changeSong(qint64 sid, const std::function<void(SongEntity_c &)> &change);
    QCoro::Task<> clearCache(SongEntity_c song);
    QList<SongEntity_c> checkedSongs() const;
    // Songs this list hands to another list or the queue (its own tasks stay when it is not the user's).
    QList<SongEntity_c> leaving(QList<SongEntity_c> songs) const;
    bool canModify() const;

    WvnSongListStore *m_ctl;
    PlaylistEntity_c m_list;
    Options m_opt;
    bool m_readOnly = false;
};
