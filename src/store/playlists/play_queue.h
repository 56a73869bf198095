#pragma once

#include "entity/playlist_entity.h"
#include "entity/song_entity.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "quillon/util/event.h"
#include "store/playlists/playlist_models.h"

#include <QHash>
#include <QList>

#include <list>
#include <memory>
#include <optional>

class WvnAudioPlayer_c;
struct PlaylistStorePorts;

// The play settings the queue follows, as the store holds them now.
struct PlayQueueSettings {
    MyPlayModel_e playModel = MyPlayModel_e::Order;
    bool isReallyRand = true;
    bool doRestartOnPrev = false;
    MyAudioQuality_e useAudioQuality = MyAudioQuality_e::Upper;
};

// What the queue asks of the store that holds it: the play settings, the rows kept for
// the next start, and where its changes are told.
class IPlayQueueHost {
public:
    virtual ~IPlayQueueHost() = default;
    virtual PlayQueueSettings queueSettings() const = 0;
    // A list became the queue, or its copy changed.
    virtual void queueListChanged() = 0;
    // A song became current.
    virtual void queueSongChanged() = 0;
    // The song of a start that was not superseded opened: its list's place is kept.
    virtual void queueSongOpened() = 0;
    // A song that played on was added to the history.
    virtual void queueHistoryRecorded() = 0;
    // The rows the next start restores the queue from.
    virtual void keepQueueList(const PlaylistEntity_c &list) = 0;
    virtual void keepQueueSong(const SongEntity_c &song) = 0;
};

// The play queue: the current list `slist` (the queue's own copy) and song `ssong`,
// how a song of a list becomes current and opens in the player, and how the queue moves
// on by the play model (by the user, at a song's end, after a failure), with the
// playability counts of the queue's songs. A song that opened keeps its history row
// and starts its lyric pick.
//
// A newer song start supersedes an older one still opening: the player opens only the
// newest, and a superseded start changes nothing after its wait.
class PlayQueue {
public:
    static constexpr qint64 guardMs = 1000;          // next and previous, once a second
    static constexpr qint64 historyDelayMs = 3000;   // the started song is kept after this long
    static constexpr qint64 restartAfterMs = 10000;  // previous restarts a song played this long
    static constexpr qint64 lyricRescrollMs = 300;
    static constexpr qint64 lyricMatchMaxMs = 900000; // longer songs get no automatic lyric match

    // The player and the ports are the store's, which the application root fills after
    // the queue is made; a null player opens nothing.
    PlayQueue(WvnAudioPlayer_c *const &player, const PlaylistStorePorts &ports, IPlayQueueHost &host);
    ~PlayQueue();
    PlayQueue(const PlayQueue &) = delete;
    PlayQueue &operator=(const PlayQueue &) = delete;

    const PlaylistEntity_c &slist() const { return m_slist; }
    std::shared_ptr<const SongEntity_c> ssong() const { return m_ssong; }
    std::optional<qint64> currentSongSid() const;
    const std::optional<SongEntity_c> &beforeNextSong() const { return m_beforeNextSong; }
    const QHash<QString, SongSrcAvailableValue_c> &songSrcAvailable() const { return m_songSrcAvailable; }
    bool isGuardRunning() const { return m_disableResetSongTimer.isActive(); }

    // how the queue is walked: plain random walks a shuffled queue in order
    MyPlayModel_e effectiveModel() const;
    bool keepsRandomOrder() const;
    // whether "previous" at this position restarts the song instead of going back
    bool restartsOnPrevAt(qint64 currentMs) const;
    // The automatic lyric match is tried for the song: not instrumental by its name, not long.
    static bool allowsLyricMatch(const SongEntity_c &song, const SongAudioSrc_c &songSrc);

    // Stops, makes the song current (the list the queue when needed) and opens it, then
    // plays; false when none of its sources opened or a newer start superseded it.
    QCoro::Task<bool> play_ssong(PlaylistEntity_c list, SongEntity_c song, bool canShuffle,
                                 bool isMustResetSlist = false);
    // The same without playing: the song opens paused.
    QCoro::Task<bool> set_ssong(PlaylistEntity_c list, SongEntity_c song, bool canShuffle,
                                bool isMustResetSlist = false);
    // Makes a copy of the list the queue, shuffled once in plain random play.
    void set_slist(const PlaylistEntity_c &list, bool canShuffle);
    // The next playable song by the play model; `skipRepeatOne` leaves a song that
    // repeat-one would repeat. Within a second of the last move it gives false unless
    // `ignoreDisableResetSong`.
    // With `plays` false the next song opens paused, as set_ssong does.
    QCoro::Task<bool> next_click(bool skipRepeatOne, bool ignoreDisableResetSong = false, bool plays = true);
    // Restarts a song played 10 s or more (when asked to), else the previous playable song.
    QCoro::Task<bool> prev_click(bool ignoreDisableResetSong = false);
    // Plays the song at a position of the queue.
    void playAt(int index);
    void previousSong();
    void nextSong();
    // Appends the songs the queue does not hold yet (by their sources), as new
    // copies; the number added. The queue is not saved.
    qsizetype slist_addSongs(const QList<SongEntity_c> &songs);

    int getSsongIndex() const;
    bool slistSrcIsAvailable() const;
    bool slistSrcAvailableHasTrue() const;
    void songSrcAvailableSetItem(const SongEntity_c &song, std::optional<int> faildNum, std::optional<int> succNum);
    void songSrcAvailableShiftItemNum(const SongEntity_c &song, int succNum, int faildNum);
    // A song's playability key: the text of its audio-source list.
    static QString audioKey(const SongEntity_c &song);
    bool isSongAvailable(const SongEntity_c &song) const;
    void createDisableResetSongTimer();

    // The queue of reasons to leave the current song, handled one at a time: true when
    // the song failed, false when it ended.
    MyEventLine_c<bool> &mustToNextSongEvent();
    void notifyMustToNextSong(bool leaveRepeated);
    // Opens the current song again and plays it.
    void replayCurrentSong();
    // The sleep timer's ask: the next song's end pauses instead of moving on.
    bool stopAfterCurrentSong() const { return m_stopAfterSong; }
    void setStopAfterCurrentSong(bool value) { m_stopAfterSong = value; }

    // --- the queue's copy of its list follows the stored one
    void setSlistStar(bool isstar);
    void countSlistListen(qint64 pid);
    void clearSlistMarks();
    // The lyric binding of the song (same id and sources) in the queue, while the queue is list `pid`.
    void bindSongLyric(qint64 pid, const SongEntity_c &song, const SongLyricSrc_c &binding);
    // List `pid` was saved: while it is the queue, its copy takes the saved tasks (the
    // list's own when given, its songs' by sid when given), and the playing song's and
    // the list's tasks are bound again, so a repeat, next or previous runs them as saved.
    void followSavedTasks(qint64 pid, const ScriptEntity_c *listTasks, const QList<SongEntity_c> *songs);
    // Binds the queue's list's and song's tasks as they stand (the runtime just started).
    void rebindTasks();
    // The signed-in user's id, none when nobody is signed in.
    std::optional<qint64> signedInUid() const;

private:
    // the start both share; `plays` tells a failure how to move the queue on
    QCoro::Task<bool> openSong(PlaylistEntity_c list, SongEntity_c song, bool canShuffle, bool isMustResetSlist,
                               bool plays);
    void setSsong(const SongEntity_c &song);
    // Whether next or previous may move now (outside the guard, a playable song in the
    // queue, else a toast); a move starts the guard.
    bool startMove(bool ignoreGuard);
    QCoro::Task<bool> onMustToNextSong(bool failed);
    void scheduleHistoryStep(const SongEntity_c &song);
    // The history row of a started song, unless the newest row holds the same audio.
    QCoro::Task<bool> recordHistory(SongEntity_c song);
    // The player has a source of the song ready: cover, desktop lyric, then the lyric pick.
    QCoro::Task<> sourceReadyStep(SongEntity_c song, SongAudioSrc_c songSrc, SongAudioSrc_c opened);
    QCoro::Task<> lyricPick(SongEntity_c song, SongAudioSrc_c songSrc, SongAudioSrc_c opened);
    static SongLyricSrc_c disabledLyric();

    WvnAudioPlayer_c *const &m_player;
    const PlaylistStorePorts &m_ports;
    IPlayQueueHost &m_host;

    PlaylistEntity_c m_slist;
    std::shared_ptr<SongEntity_c> m_ssong; // its tasks follow a save; handed out read-only
    std::optional<SongEntity_c> m_beforeNextSong;
    QHash<QString, SongSrcAvailableValue_c> m_songSrcAvailable;
    ClockTimer m_disableResetSongTimer;
    ClockTimer m_rescrollTimer;
    std::list<std::unique_ptr<ClockTimer>> m_historyTimers; // each start keeps its song, even after a newer one
    std::unique_ptr<MyEventLine_c<bool>> m_mustToNextSongEvent;
    bool m_stopAfterSong = false;
    // whether the newest start was to play (play_ssong) or only to open (set_ssong, the
    // queue restored at start): a song that fails moves the queue on the same way
    bool m_startPlays = false;
    Generation m_starts;      // the newest song start
    SerialGate m_historyGate; // history steps, one after another
    AliveToken m_alive;
};
