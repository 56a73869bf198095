/*
 * Holds the queue, its current song and a record of which songs' sources failed, and picks what
 * opens next. Apart from a restart by "previous", each change of song runs through openSong, which
 * stops the player, replaces the queue if the list differs, sets the song and has the player open
 * its source; play_ssong then starts the sound, set_ssong does not. Each opening takes a ticket
 * and gives up after a wait if a newer one exists. History and the lyric search run detached, so
 * neither holds up the song.
 */
#include "store/playlists/play_queue.h"

#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "manager/audio_player.h"
#include "manager/clocking.h"
#include "quillon/manager/popup.h"
#include "quillon/util/random.h"
#include "store/playlists/playlist_ports.h"

#include <algorithm>

// The play queue: how a song of a list becomes current, how a list becomes the queue,
// and how the queue moves on by play model, by the user or at a song's end or failure.

namespace {

const QString kNoPlayableSong = QStringLiteral("当前歌单内的歌曲都不能播放，请刷新或选择其他歌单");

// Lists with these three pids become the queue without being written to the last-queue row; a list
// with another pid is written there by openSong.
bool writesLastQueueRow(qint64 pid)
{
    return pid != PlaylistEntity_c::pidLocalSongs && pid != PlaylistEntity_c::pidHistory
        && pid != PlaylistEntity_c::pidNetFirst;
}

} // namespace

PlayQueue::PlayQueue(WvnAudioPlayer_c *const &player, const PlaylistStorePorts &ports, IPlayQueueHost &host)
    : m_player(player)
    , m_ports(ports)
    , m_host(host)
{
}

PlayQueue::~PlayQueue() = default;

MyPlayModel_e PlayQueue::effectiveModel() const
{
    // plain random shuffled the queue when it was set: it is walked in order
    const PlayQueueSettings settings = m_host.queueSettings();
    if (settings.playModel == MyPlayModel_e::Rand && !settings.isReallyRand)
        return MyPlayModel_e::Order;
    return settings.playModel;
}

// True exactly when effectiveModel turns Rand into Order. set_slist shuffles on it, and openSong
// passes it to the comparison of lists, since a shuffled queue no longer has its list's order.
bool PlayQueue::keepsRandomOrder() const
{
    const PlayQueueSettings settings = m_host.queueSettings();
    return settings.playModel == MyPlayModel_e::Rand && !settings.isReallyRand;
}

bool PlayQueue::restartsOnPrevAt(qint64 currentMs) const
{
    // The limit itself counts: at exactly restartAfterMs "previous" restarts the song.
    return m_host.queueSettings().doRestartOnPrev && currentMs >= restartAfterMs;
}

std::optional<qint64> PlayQueue::currentSongSid() const
{
    return m_ssong ? std::optional<qint64>(m_ssong->sid) : std::nullopt;
}

void PlayQueue::setSsong(const SongEntity_c &song)
{
    // a new object each time: the player tells songs apart by it
    m_ssong = std::make_shared<SongEntity_c>(song);
    m_host.queueSongChanged();
}

// Finds the current song by sid, the first match if there are several. The result is -1 with no
// current song or when it has left the queue; next_click then starts at index 0 and prev_click at
// the last song.
int PlayQueue::getSsongIndex() const
{
    if (!m_ssong)
        return -1;
    for (qsizetype i = 0; i < m_slist.song.size(); ++i)
        if (m_slist.song.at(i).sid == m_ssong->sid)
            return int(i);
    return -1;
}

void PlayQueue::playAt(int index)
{
    if (index < 0 || index >= m_slist.song.size())
        return;
    // List and song are passed by value, so the detached start keeps its own copies even if the
    // queue is replaced while it waits.
    detach(play_ssong(m_slist, m_slist.song.at(index), false), "PlayQueue.playAt");
}

// ---------------------------------------------------------------- playability

QString PlayQueue::audioKey(const SongEntity_c &song)
{
    // Availability is recorded by the text of the audio sources, not by sid: songs with the same
    // sources share one record, and songs without any source share the key "[]".
    QStringList texts;
    texts.reserve(song.audio.size());
    for (const SongAudioSrc_c &s : song.audio)
        texts << s.toString();
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

bool PlayQueue::isSongAvailable(const SongEntity_c &song) const
{
    // A song with no record counts as available until a failure is noted.
    const auto it = m_songSrcAvailable.constFind(audioKey(song));
    return it == m_songSrcAvailable.cend() || it->isAvailable;
}

bool PlayQueue::slistSrcAvailableHasTrue() const
{
    // One available song is enough. An empty queue gives false, which keeps startMove from letting
    // a move pick from nothing.
    for (qsizetype i = m_slist.song.size() - 1; i >= 0; --i)
        if (isSongAvailable(m_slist.song.at(i)))
            return true;
    return false;
}

bool PlayQueue::slistSrcIsAvailable() const
{
    return m_slist.songAvailable && slistSrcAvailableHasTrue();
}

void PlayQueue::songSrcAvailableSetItem(const SongEntity_c &song, std::optional<int> faildNum,
                                            std::optional<int> succNum)
{
    // Creates the record if there is none. A count not given stays as it is, a negative one
    // becomes 0, and the flag is refreshed last, once both counts are in place.
    SongSrcAvailableValue_c &v = m_songSrcAvailable[audioKey(song)];
    if (faildNum)
        v.faildNum = std::max(0, *faildNum);
    if (succNum)
        v.succNum = std::max(0, *succNum);
    v.flushIsAvailable();
}

void PlayQueue::songSrcAvailableShiftItemNum(const SongEntity_c &song, int succNum, int faildNum)
{
    // Adds to the present counts, starting from the defaults if there is no record. The success
    // count comes first here, while songSrcAvailableSetItem takes the failure count first.
    const SongSrcAvailableValue_c v = m_songSrcAvailable.value(audioKey(song));
    songSrcAvailableSetItem(song, v.faildNum + faildNum, v.succNum + succNum);
}

void PlayQueue::createDisableResetSongTimer()
{
    // Only the timer's running state matters, hence the empty callback. A running guard is not
    // extended, so repeated moves cannot keep it up for longer than guardMs.
    if (!m_disableResetSongTimer.isActive())
        m_disableResetSongTimer.start(guardMs, [] {});
}

// ---------------------------------------------------------------- making a song current

QCoro::Task<bool> PlayQueue::play_ssong(PlaylistEntity_c list, SongEntity_c song, bool canShuffle,
                                            bool isMustResetSlist)
{
    // Taken before the wait, because the queue may be destroyed during it; m_player may be read
    // only while the watch still holds.
    const AliveToken::Watch alive = m_alive.watch();
    auto setting = openSong(std::move(list), std::move(song), canShuffle, isMustResetSlist, true);
    const bool opened = co_await setting;
    // An opening that failed or was overtaken by a newer start must not start the player, which
    // may by then belong to another song.
    if (!alive || !opened)
        co_return false;
    if (m_player)
        m_player->doPlay();
    co_return true;
}

QCoro::Task<bool> PlayQueue::set_ssong(PlaylistEntity_c list, SongEntity_c song, bool canShuffle,
                                           bool isMustResetSlist)
{
    // Opens the song silently. The false is kept in m_startPlays, where onMustToNextSong reads it
    // if the opening fails.
    return openSong(std::move(list), std::move(song), canShuffle, isMustResetSlist, false);
}

QCoro::Task<bool> PlayQueue::openSong(PlaylistEntity_c list, SongEntity_c song, bool canShuffle,
                                          bool isMustResetSlist, bool plays)
{
    const AliveToken::Watch alive = m_alive.watch();
    // A later call to openSong makes this ticket stale. If song A is still waiting when B is
    // started, A finds its ticket out of date after the wait and returns false without touching
    // the queue.
    const Generation::Ticket start = m_starts.next();
    m_startPlays = plays;
    if (m_player) {
        auto stopping = m_player->stop(false);
        co_await stopping;
        if (!alive)
            throw WvnObjectGone();
        // a newer start owns the queue now
        if (!m_starts.isCurrent(start))
            co_return false;
    }
    // The old song's tasks go before the queue and song change, and the new ones are bound after
    // the queue is set.
    if (m_ports.scripts)
        m_ports.scripts->disposeSongScript();
    // When the comparison finds that the queue already holds this list, the queue keeps its order
    // and its availability records; otherwise, or when forced, it is replaced.
    if (isMustResetSlist || !PlaylistEntity_c::contrastPlaylist_resetslist(list, m_slist, keepsRandomOrder())) {
        m_host.keepQueueList(list);
        // Detached so that the song does not wait for the database. The songs come in as a
        // parameter, not a capture: a parameter is copied into the coroutine's frame, while
        // captures would go with the temporary lambda at the first suspension.
        if (writesLastQueueRow(list.pid) && WvnDataBase::isOpen())
            detach([](QList<SongEntity_c> songs) -> QCoro::Task<bool> {
                auto writing = WvnDataBase::song().sets(
                    QList<SongEntityDB>{SongEntityDB::fromCreate(songs, PlaylistEntity_c::pidLastQueueRow)});
                co_return (co_await writing).has_value();
            }(list.song),
                   "PlayQueue.lastQueueRow");
        set_slist(list, canShuffle);
    }
    if (m_ports.scripts)
        m_ports.scripts->bindSongScript(song.script);
    setSsong(song);

    // A song without sources counts one failure and asks for the next song. It is already current
    // here, so the search goes on from its place in the queue; the false return keeps play_ssong
    // from starting the player.
    if (song.isAudioSrcEmpty()) {
        songSrcAvailableShiftItemNum(song, 0, 1);
        notifyMustToNextSong(true);
        co_return false;
    }
    if (m_ports.lyric)
        m_ports.lyric->clear_slrc();
    if (!m_player)
        co_return false;
    const std::optional<MySrcImage_c> icon = song.icon.src.isEmpty()
        ? std::nullopt
        : std::optional<MySrcImage_c>(MySrcImage_c::fromMySrc(song.icon));
    // The callback holds its own copy of the song, so the step gets the song being opened even if
    // another has become current since.
    WvnAudioPlayer_c::SourceReady onReady = [this, song](SongAudioSrc_c songSrc, SongAudioSrc_c opened) {
        return sourceReadyStep(song, std::move(songSrc), std::move(opened));
    };
    auto opening = m_player->resetSource(song.sid, song.audio, onReady, song.artist, icon, song.name,
                                          m_host.queueSettings().useAudioQuality);
    const bool opened = co_await opening;
    if (!alive)
        throw WvnObjectGone();
    // Checked again because a newer start may have come during the opening; the history and the
    // background then belong to that one.
    if (!opened || !m_starts.isCurrent(start))
        co_return false;
    m_host.queueSongOpened();
    if (m_ports.view)
        m_ports.view->flushMusicWarpBackground();
    // the history is the user's: a song of someone else's list goes there without its tasks
    scheduleHistoryStep(list.songsLeaving({song}, signedInUid()).first());
    co_return true;
}

// Each opened song has a timer of its own, so opening a second song within historyDelayMs does not
// cancel the step of the first. Finished timers are removed at the next call.
void PlayQueue::scheduleHistoryStep(const SongEntity_c &song)
{
    // the song that started, even when another has started since
    m_historyTimers.remove_if([](const std::unique_ptr<ClockTimer> &t) { return !t->isActive(); });
    m_historyTimers.push_back(std::make_unique<ClockTimer>());
    m_historyTimers.back()->start(historyDelayMs, [this, song] {
        m_host.keepQueueSong(song);
        detach(recordHistory(song), "PlayQueue.recordHistory");
    });
}

// Adds a history row unless the newest row has the same audio. Only that one row is compared:
// playing A, A gives one row, while A, B, A gives three.
QCoro::Task<bool> PlayQueue::recordHistory(SongEntity_c song)
{
    if (!WvnDataBase::isOpen())
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    // one step at a time: two steps of one audio must not both miss the other's row
    auto locking = m_historyGate.lock();
    // The holder lives until the coroutine ends, so the gate covers both the reading of the newest
    // row and the writing of the new one.
    const SerialGate::Holder held = co_await locking;
    if (!alive)
        co_return false;
    auto reading = HistorySongEntityDB::findNewestFirst(1);
    const std::optional<QList<HistorySongEntityDB>> newest = co_await reading;
    // If the row cannot be read or there is none yet, there is nothing to compare with and the
    // song is written.
    if (newest && !newest->isEmpty()) {
        const std::shared_ptr<const SongEntity_c> last = newest->first().data();
        // The sizes are compared first because std::equal takes no end for the second list and
        // would read past a shorter one.
        const bool same = last && last->audio.size() == song.audio.size()
            && std::equal(song.audio.cbegin(), song.audio.cend(), last->audio.cbegin(),
                          [](const SongAudioSrc_c &a, const SongAudioSrc_c &b) {
                              return SongEntity_c::contrastAudioSrc(a, b);
                          });
        if (same)
            co_return false;
    }
    HistorySongEntityDB row;
    row.updateData(song);
    auto writing = WvnDataBase::historySong().sets(QList<HistorySongEntityDB>{std::move(row)});
    const bool written = (co_await writing).has_value();
    // The host hears of it only after a successful write and only if the queue still exists; the
    // caller gets the result in both cases.
    if (written && alive)
        m_host.queueHistoryRecorded();
    co_return written;
}

// Runs once the song's source is known. A song whose lyric is disabled gets that state set before
// the step returns; for the others the search is detached.
QCoro::Task<> PlayQueue::sourceReadyStep(SongEntity_c song, SongAudioSrc_c songSrc, SongAudioSrc_c opened)
{
    if (m_ports.view)
        m_ports.view->songSourceReady(song);
    IPlaylistLyricPort *lyric = m_ports.lyric;
    if (!lyric)
        co_return;
    lyric->clearOverlayLines();
    if (song.lyric.info && song.lyric.info->type == MySrcType_e::Disable) {
        auto disabling = lyric->set_slrc(disabledLyric(), LyricSourceType_e::Disable);
        co_await disabling;
        co_return;
    }
    // the player opens and starts the song while its lyric loads
    detach(lyricPick(std::move(song), std::move(songSrc), std::move(opened)), "PlayQueue.lyricPick");
}

SongLyricSrc_c PlayQueue::disabledLyric()
{
    return SongLyricSrc_c(QString(), std::make_shared<SongAppendLyricInfo_c>(MySrcType_e::Disable));
}

// Decides whether an automatic match is worth trying: not for names marking a track without
// vocals, nor for a duration of lyricMatchMaxMs or longer. The source must have its info set.
bool PlayQueue::allowsLyricMatch(const SongEntity_c &song, const SongAudioSrc_c &songSrc)
{
    if (song.name.contains(QStringLiteral("纯音乐")) || song.name.contains(QStringLiteral("伴奏"))
        || song.name.contains(QStringLiteral("instrumental"), Qt::CaseInsensitive))
        return false;
    return songSrc.info->duration < lyricMatchMaxMs;
}

// Tries the song's own lyric search first, then the automatic match if it is switched on and
// allowed, and clears the lyric if both find nothing. A result saying that the lyric is disabled
// ends the search without a match.
QCoro::Task<> PlayQueue::lyricPick(SongEntity_c song, SongAudioSrc_c songSrc, SongAudioSrc_c opened)
{
    IPlaylistLyricPort *lyric = m_ports.lyric;
    if (!lyric)
        co_return;
    const AliveToken::Watch alive = m_alive.watch();
    const qint64 sid = song.sid;
    // Asked after each search, since another song may have become current meanwhile and a late
    // result would overwrite its lyric. The alive test comes first because currentSongSid reads a
    // member.
    const auto stillCurrent = [this, &alive, sid] { return alive && currentSongSid() == sid; };
    const bool cache = lyric->cacheAndUploadOn();
    auto searching = lyric->load_lyric_src_fromSong(song, songSrc, opened, false, cache, cache);
    const LyricSearchResult_c found = co_await searching;
    if (!stillCurrent())
        co_return;
    if (found.sourceType == LyricSourceType_e::Disable) {
        auto disabling = lyric->set_slrc(disabledLyric(), LyricSourceType_e::Disable);
        co_await disabling;
        co_return;
    }
    if (found.src) {
        lyric->set_slrc_bySrc(*found.src, found.sourceType, found.lrcid, found.lyricSrc, found.src_info,
                              found.type.value_or(200));
        co_return;
    }
    if (lyric->autoGetLyricOn() && allowsLyricMatch(song, songSrc)) {
        auto matching = lyric->autoMatchLyric(song.name + u' ' + song.artist, songSrc);
        const std::optional<LyricSrcEntity_c> matched = co_await matching;
        if (!stillCurrent())
            co_return;
        if (matched) {
            lyric->set_slrc_bySrc(*matched, LyricSourceType_e::AutoMyId, std::nullopt, std::nullopt, std::nullopt, 200);
            co_return;
        }
    }
    auto clearing = lyric->set_slrc(std::nullopt, std::nullopt);
    co_await clearing;
}

void PlayQueue::set_slist(const PlaylistEntity_c &list, bool canShuffle)
{
    if (m_ports.scripts)
        m_ports.scripts->disposePlaylistScript();
    // The shuffle works on a copy, so the caller's list keeps its own order.
    QList<SongEntity_c> songs = list.song;
    if (canShuffle && keepsRandomOrder())
        std::shuffle(songs.begin(), songs.end(), MyRandom::get().engine());
    // Counted before the move below: arguments are evaluated in no fixed order, so reading the
    // size in the call could find the list already emptied.
    const qint64 count = songs.size();
    m_slist = list.copyWith(list.script, std::move(songs), true, count);
    if (m_ports.scripts)
        m_ports.scripts->bindPlaylistScript(m_slist.script);
    // Failures were counted for the old queue; in the new one each song starts as available again.
    m_songSrcAvailable.clear();
    m_host.queueListChanged();
}

// ---------------------------------------------------------------- moving on

bool PlayQueue::startMove(bool ignoreGuard)
{
    // The guard drops moves that follow too closely on another. Moves at a song's end or failure
    // pass ignoreGuard, as dropping them would leave the queue standing still.
    if (!ignoreGuard && m_disableResetSongTimer.isActive())
        return false;
    if (!slistSrcIsAvailable()) {
        MyPopup::showSWinToast(kNoPlayableSong);
        return false;
    }
    // Started for automatic moves too, so a click just after one is dropped as well. A refused
    // move does not start it.
    createDisableResetSongTimer();
    return true;
}

// Picks the next song by play model, passing over songs marked unavailable, and opens it.
// skipRepeatOne leaves the repeated song instead of replaying it; plays decides whether the sound
// starts.
QCoro::Task<bool> PlayQueue::next_click(bool skipRepeatOne, bool ignoreDisableResetSong, bool plays)
{
    if (!startMove(ignoreDisableResetSong))
        co_return false;
    // Kept for prev_click, which goes back to it in random play.
    m_beforeNextSong = m_ssong ? std::optional<SongEntity_c>(*m_ssong) : std::nullopt;

    MyPlayModel_e model = effectiveModel();
    const QList<SongEntity_c> &songs = m_slist.song;
    // At least 1 here, because startMove refuses a queue without an available song; the draw and
    // the index wrap rely on that.
    const int n = int(songs.size());
    const int current = getSsongIndex();
    int passes = 0;
    int index = -1;
    bool firstOrderPass = true;
    SongEntity_c candidate;
    while (true) {
        // Only the first pick is random. If the drawn song is unavailable, the search goes on in
        // order from the song after the current one, not after the drawn one: with song 1 current
        // and 3 drawn, 2 is tried next.
        if (model == MyPlayModel_e::Rand) {
            const int drawn = MyRandom::get().nextInt(n);
            // a draw of the current song turns into the next one, uncounted
            if (m_ssong && songs.at(drawn).sid == m_ssong->sid) {
                model = MyPlayModel_e::Order;
                continue;
            }
            model = MyPlayModel_e::Order;
            index = drawn;
            candidate = songs.at(index);
        } else if (model == MyPlayModel_e::Only && !skipRepeatOne) {
            // Repeat-one offers the current song once. If it is unavailable, the following passes
            // go on in order from the song after it.
            model = MyPlayModel_e::Order;
            firstOrderPass = false;
            if (current < 0 && m_ssong) {
                // the song has left the queue: it replays, and the search goes on from the first
                index = -1;
                candidate = *m_ssong;
            } else {
                index = std::max(current, 0);
                candidate = songs.at(index);
            }
        } else {
            // The first ordered pass starts just after the current song, and later ones step on
            // from the last index. In a queue of 3 with song 2 current, index 3 wraps to 0.
            if (firstOrderPass) {
                firstOrderPass = false;
                index = current + 1;
            } else {
                index = index + 1;
            }
            if (index >= n)
                index = 0;
            candidate = songs.at(index);
        }
        ++passes;
        // Allows n + 1 passes, enough for one draw or replay and then the whole queue. The last
        // pass takes its song whatever its record says, so the loop ends.
        if (passes > n || isSongAvailable(candidate))
            break;
    }
    if (!plays) {
        auto setting = set_ssong(m_slist, candidate, false);
        co_return co_await setting;
    }
    auto playing = play_ssong(m_slist, candidate, false);
    co_return co_await playing;
}

// Restarts the current song if it has played long enough, otherwise moves back. The restart comes
// before startMove, so the guard neither blocks it nor is started by it.
QCoro::Task<bool> PlayQueue::prev_click(bool ignoreDisableResetSong)
{
    const AliveToken::Watch alive = m_alive.watch();
    if (m_player && restartsOnPrevAt(m_player->current())) {
        auto seeking = m_player->setCurrent(0);
        co_await seeking;
        if (!alive)
            throw WvnObjectGone();
        // The scroll waits for lyricRescrollMs after the seek rather than running at once.
        m_rescrollTimer.start(lyricRescrollMs, [this] {
            if (m_ports.lyric)
                m_ports.lyric->reScrollToCurrentLine();
        });
        auto resuming = m_player->resume();
        co_await resuming;
        co_return true;
    }
    if (!startMove(ignoreDisableResetSong))
        co_return false;

    const MyPlayModel_e model = effectiveModel();
    if (model == MyPlayModel_e::Rand && m_beforeNextSong) {
        // back to the song that next left, once
        const SongEntity_c before = *std::exchange(m_beforeNextSong, std::nullopt);
        auto playing = play_ssong(m_slist, before, false);
        co_return co_await playing;
    }
    const QList<SongEntity_c> &songs = m_slist.song;
    const int n = int(songs.size());
    const int current = getSsongIndex();
    int passes = 0;
    int index = current;
    SongEntity_c candidate;
    while (true) {
        if (model == MyPlayModel_e::Rand) {
            index = MyRandom::get().nextInt(n);
        } else {
            // Repeat-one steps back in order as well. From index 0, or from -1 when the current
            // song has left the queue, the step lands on the last song.
            index = index - 1;
            if (index < 0)
                index = n - 1;
        }
        candidate = songs.at(index);
        ++passes;
        if (passes > n || isSongAvailable(candidate))
            break;
    }
    auto playing = play_ssong(m_slist, candidate, false);
    co_return co_await playing;
}

MyEventLine_c<bool> &PlayQueue::mustToNextSongEvent()
{
    // Built at first use; its handler refers to this object, which also owns it.
    if (!m_mustToNextSongEvent)
        m_mustToNextSongEvent = std::make_unique<MyEventLine_c<bool>>([this](bool failed) { return onMustToNextSong(failed); });
    return *m_mustToNextSongEvent;
}

// The flag reaches onMustToNextSong as "failed" and next_click as skipRepeatOne: true leaves a
// repeated song, false lets repeat-one play it again.
void PlayQueue::notifyMustToNextSong(bool leaveRepeated)
{
    detach(mustToNextSongEvent().notify(leaveRepeated), "PlayQueue.mustToNextSongEvent");
}

QCoro::Task<bool> PlayQueue::onMustToNextSong(bool failed)
{
    // Both ways out skip the move to the next song. If the sleep timer does not handle the stop
    // itself, the flag is cleared and the pause made here.
    if (m_stopAfterSong) {
        // the sleep timer asked to stop after this song: it pauses and ends itself
        if (!WvnClocking_c::stopAtSongEnd()) {
            m_stopAfterSong = false;
            if (m_player)
                detach(m_player->pause(), "PlayQueue.stopAfterSong");
        }
        co_return true;
    }
    // a song that failed as it opened without playing (the queue restored at start) is
    // passed over without starting the next: the listener has not asked for sound
    const bool plays = !failed || m_startPlays || (m_player && m_player->isPlayAsked());
    // The failure flag doubles as skipRepeatOne, so a song that cannot be opened is not tried
    // again at once by repeat-one. The guard is ignored because no click caused this move.
    auto moving = next_click(failed, true, plays);
    co_return co_await moving;
}

void PlayQueue::replayCurrentSong()
{
    // Goes through a full opening, so the song gets a new object and its source is opened again.
    if (m_ssong)
        detach(play_ssong(m_slist, *m_ssong, false), "PlayQueue.replayCurrentSong");
}

void PlayQueue::previousSong()
{
    detach(prev_click(), "PlayQueue.prev_click");
}

void PlayQueue::nextSong()
{
    // A listener pressing "next" wants another song, so repeat-one is passed over here.
    detach(next_click(true), "PlayQueue.next_click");
}

qsizetype PlayQueue::slist_addSongs(const QList<SongEntity_c> &songs)
{
    const qsizetype added = m_slist.addSongs(songs);
    // The host is told only if the queue grew.
    if (added > 0)
        m_host.queueListChanged();
    return added;
}

// ---------------------------------------------------------------- the queue's copy of its list

void PlayQueue::setSlistStar(bool isstar)
{
    m_slist.isstar = isstar;
    m_host.queueListChanged();
}

void PlayQueue::countSlistListen(qint64 pid)
{
    // The count belongs to one list; a queue holding another list is left alone.
    if (m_slist.pid != pid)
        return;
    ++m_slist.listen;
    m_host.queueListChanged();
}

void PlayQueue::clearSlistMarks()
{
    m_slist.isstar = false;
    m_slist.islove = false;
    m_host.queueListChanged();
}

std::optional<qint64> PlayQueue::signedInUid() const
{
    // None stands both for a missing user port and for nobody signed in.
    if (!m_ports.user || !m_ports.user->isSignedIn())
        return std::nullopt;
    return m_ports.user->uid();
}

// Brings saved tasks into the queue's copies of the list and its songs, if the queue holds that
// list. A null argument means that this part is left as it is.
void PlayQueue::followSavedTasks(qint64 pid, const ScriptEntity_c *listTasks, const QList<SongEntity_c> *songs)
{
    if (m_slist.pid != pid)
        return;
    // Tasks are bound anew only if they changed, so saving the same ones does not disturb those
    // bound now.
    if (listTasks && !(m_slist.script == *listTasks)) {
        m_slist.script = *listTasks;
        if (m_ports.scripts)
            m_ports.scripts->rebindPlaylistScript(m_slist.script);
    }
    if (!songs)
        return;
    // The map points into the caller's songs and copies nothing, so that list must stay unchanged
    // until the end of this call.
    QHash<qint64, const ScriptEntity_c *> saved;
    for (const SongEntity_c &s : *songs)
        saved.insert(s.sid, &s.script);
    for (SongEntity_c &s : m_slist.song)
        if (const auto it = saved.constFind(s.sid); it != saved.cend())
            s.script = **it;
    // the song "previous" goes back to in random play
    if (m_beforeNextSong)
        if (const auto it = saved.constFind(m_beforeNextSong->sid); it != saved.cend())
            m_beforeNextSong->script = **it;
    // The current song is an object apart from the queue's entries and needs its own update. It is
    // changed in place: a new object would look like another song to the player.
    if (!m_ssong)
        return;
    const auto it = saved.constFind(m_ssong->sid);
    if (it == saved.cend() || m_ssong->script == **it)
        return;
    m_ssong->script = **it;
    if (m_ports.scripts)
        m_ports.scripts->rebindSongScript(m_ssong->script);
}

void PlayQueue::rebindTasks()
{
    if (!m_ports.scripts)
        return;
    // A list with a negative pid has no list tasks bound here, but the current song's are still
    // bound anew.
    if (m_slist.pid >= 0)
        m_ports.scripts->rebindPlaylistScript(m_slist.script);
    if (m_ssong)
        m_ports.scripts->rebindSongScript(m_ssong->script);
}

void PlayQueue::bindSongLyric(qint64 pid, const SongEntity_c &song, const SongLyricSrc_c &binding)
{
    if (m_slist.pid != pid)
        return;
    const QString key = audioKey(song);
    // Both the sid and the audio sources must match, so an entry with the same sid but other
    // sources keeps its lyric.
    for (SongEntity_c &s : m_slist.song)
        if (s.sid == song.sid && audioKey(s) == key)
            s.lyric = SongAppendLyricInfo_c::copySrcItem(binding);
}
