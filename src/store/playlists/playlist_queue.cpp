/*
 * Makes songs current and moves through the queue. Picks by index, by next and by previous end in
 * play_ssong, which lets set_ssong prepare the queue, the tasks and the source and then starts the
 * player. When a source is about to open, sourceReadyStep sets off the lyric; a song without
 * sources reports back through the must-to-next event, which leads to next_click again. The
 * methods share the queue m_slist, the current song m_ssong and the success and failure counts,
 * which are cleared with each new queue. Waits may outlast the store or be overtaken by a newer
 * start, so the alive watch and the start ticket are checked before members are used again.
 */
#include "store/playlists/playlist_store.h"

#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "manager/audio_player.h"
#include "quillon/manager/popup.h"
#include "quillon/util/random.h"
#include "quillon/util/setting_keys/playlists.h"

#include <algorithm>

// The play queue: how a song of a list becomes current, how a list becomes the queue,
// and how the queue moves on by play model, by the user or at a song's end or failure.

namespace {

const QString kNoPlayableSong = QStringLiteral("当前歌单内的歌曲都不能播放，请刷新或选择其他歌单");

// A refused pid leaves the last-queue row untouched, so the row goes on holding the songs of an
// earlier list.
bool writesLastQueueRow(qint64 pid)
{
    return pid != PlaylistEntity_c::pidLocalSongs && pid != PlaylistEntity_c::pidHistory
        && pid != PlaylistEntity_c::pidNetFirst;
}

} // namespace

// The model next_click and prev_click step by. Their random draws are reached only with
// isReallyRand set; otherwise Rand steps to the neighbour in the shuffled queue.
MyPlayModel_e PlaylistStore::effectiveModel() const
{
    // plain random shuffled the queue when it was set: it is walked in order
    if (playModel == MyPlayModel_e::Rand && !isReallyRand)
        return MyPlayModel_e::Order;
    return playModel;
}

// True exactly where effectiveModel turns Rand into Order. set_slist shuffles on it, and set_ssong
// hands it to the comparison of the lists.
bool PlaylistStore::keepsRandomOrder() const
{
    return playModel == MyPlayModel_e::Rand && !isReallyRand;
}

void PlaylistStore::setSsong(const SongEntity_c &song)
{
    // a new object each time: the player tells songs apart by it
    m_ssong = std::make_shared<const SongEntity_c>(song);
    emit ssongChanged();
}

// Looks by sid, and the first match wins if a sid occurs twice. It gives -1 without a current song
// and also when that song is no longer in the queue; callers must handle both.
int PlaylistStore::getSsongIndex() const
{
    if (!m_ssong)
        return -1;
    for (qsizetype i = 0; i < m_slist.song.size(); ++i)
        if (m_slist.song.at(i).sid == m_ssong->sid)
            return int(i);
    return -1;
}

void PlaylistStore::playAt(int index)
{
    if (index < 0 || index >= m_slist.song.size())
        return;
    // The list and the song are passed by value, so the detached task keeps its own copies even if
    // the queue is replaced meanwhile. No shuffle, or the index would no longer fit the order on
    // view.
    detach(play_ssong(m_slist, m_slist.song.at(index), false), "PlaylistStore.playAt");
}

// ---------------------------------------------------------------- playability

QString PlaylistStore::audioKey(const SongEntity_c &song)
{
    // The counts are kept by source texts, not by sid: two songs with the same sources share one
    // record, and a song whose sources are edited starts a new one. Two sources a and b give "[a,
    // b]".
    QStringList texts;
    texts.reserve(song.audio.size());
    for (const SongAudioSrc_c &s : song.audio)
        texts << s.toString();
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

bool PlaylistStore::isSongAvailable(const SongEntity_c &song) const
{
    // A song without a record has not been tried since the queue was set and counts as playable.
    // constFind keeps the question from adding a record.
    const auto it = m_songSrcAvailable.constFind(audioKey(song));
    return it == m_songSrcAvailable.cend() || it->isAvailable;
}

bool PlaylistStore::slistSrcAvailableHasTrue() const
{
    for (qsizetype i = m_slist.song.size() - 1; i >= 0; --i)
        if (isSongAvailable(m_slist.song.at(i)))
            return true;
    return false;
}

bool PlaylistStore::slistSrcIsAvailable() const
{
    // next_click and prev_click rely on this before they pick: true means that the queue holds at
    // least one song, so drawing from n and reading by index have something to find.
    return m_slist.songAvailable && slistSrcAvailableHasTrue();
}

void PlaylistStore::songSrcAvailableSetItem(const SongEntity_c &song, std::optional<int> faildNum,
                                            std::optional<int> succNum)
{
    // Creates the record with zero counts when there is none. A count left out stays as it is, a
    // negative one becomes 0, and the verdict is worked out last from both. With 3 failures and 0
    // successes the song is unplayable (3 - 0 is not below 3); one success makes it 3 - 1 = 2 and
    // playable again.
    SongSrcAvailableValue_c &v = m_songSrcAvailable[audioKey(song)];
    if (faildNum)
        v.faildNum = std::max(0, *faildNum);
    if (succNum)
        v.succNum = std::max(0, *succNum);
    v.flushIsAvailable();
}

void PlaylistStore::songSrcAvailableShiftItemNum(const SongEntity_c &song, int succNum, int faildNum)
{
    // value() gives zero counts for an untried song, so the first failure is stored as 1.
    const SongSrcAvailableValue_c v = m_songSrcAvailable.value(audioKey(song));
    songSrcAvailableSetItem(song, v.faildNum + faildNum, v.succNum + succNum);
}

void PlaylistStore::createDisableResetSongTimer()
{
    // A running guard is not started anew, so repeated clicks cannot prolong it. The callback is
    // empty because only isActive() is asked.
    if (!m_disableResetSongTimer.isActive())
        m_disableResetSongTimer.start(guardMs, [] {});
}

// ---------------------------------------------------------------- making a song current

QCoro::Task<bool> PlaylistStore::play_ssong(PlaylistEntity_c list, SongEntity_c song, bool canShuffle,
                                            bool isMustResetSlist)
{
    // Playing starts only after set_ssong reports an opened source. False covers a failed source,
    // a song without sources and a start that a newer one overtook; in the last case doPlay()
    // would act on the other song.
    const AliveToken::Watch alive = m_alive.watch();
    auto setting = set_ssong(std::move(list), std::move(song), canShuffle, isMustResetSlist);
    const bool opened = co_await setting;
    if (!alive || !opened)
        co_return false;
    if (player)
        player->doPlay();
    co_return true;
}

QCoro::Task<bool> PlaylistStore::set_ssong(PlaylistEntity_c list, SongEntity_c song, bool canShuffle,
                                           bool isMustResetSlist)
{
    const AliveToken::Watch alive = m_alive.watch();
    // The ticket marks this start as the newest. If song A is still waiting for the player to stop
    // when song B is chosen, A finds its ticket outdated and leaves before it touches the queue or
    // the rows.
    const Generation::Ticket start = m_starts.next();
    if (player) {
        auto stopping = player->stop(false);
        co_await stopping;
        if (!alive)
            throw WvnObjectGone();
        // a newer start owns the queue now
        if (!m_starts.isCurrent(start))
            co_return false;
    }
    // The old song's tasks go before the queue changes and the new song's come after it, so
    // set_slist swaps the list's tasks while no song's tasks are bound.
    if (ports.scripts)
        ports.scripts->disposeSongScript();
    // When the comparison returns true and no reset is demanded, the queue stays: its order, its
    // failure counts and its bound tasks survive the change of song.
    if (isMustResetSlist || !PlaylistEntity_c::contrastPlaylist_resetslist(list, m_slist, keepsRandomOrder())) {
        writeRow(WvnSettingKey::PlaylistCurrentList, list.toJsonStr_noSong());
        // The songs are saved in the list's own order, before set_slist may shuffle its copy. They
        // go in as a parameter, not a capture: the lambda object is gone after this statement,
        // while a coroutine's parameters live in its frame.
        if (writesLastQueueRow(list.pid) && WvnDataBase::isOpen())
            detach([](QList<SongEntity_c> songs) -> QCoro::Task<bool> {
                auto writing = WvnDataBase::song().sets(
                    QList<SongEntityDB>{SongEntityDB::fromCreate(songs, PlaylistEntity_c::pidLastQueueRow)});
                co_return (co_await writing).has_value();
            }(list.song),
                   "PlaylistStore.lastQueueRow");
        set_slist(list, canShuffle);
    }
    if (ports.scripts)
        ports.scripts->bindSongScript(song.script);
    // Current before its sources are tried: if they fail, next_click counts on from this song's
    // place and not from the one before it.
    setSsong(song);

    if (song.isAudioSrcEmpty()) {
        // A song without sources counts as one failure and the queue moves on. The true makes
        // next_click skip the repeat of the Only model, which would pick this same song again.
        songSrcAvailableShiftItemNum(song, 0, 1);
        notifyMustToNextSong(true);
        co_return false;
    }
    if (ports.lyric)
        ports.lyric->clear_slrc();
    if (!player)
        co_return false;
    const std::optional<MySrcImage_c> icon = song.icon.src.isEmpty()
        ? std::nullopt
        : std::optional<MySrcImage_c>(MySrcImage_c::fromMySrc(song.icon));
    WvnAudioPlayer_c::SourceReady onReady = [this, song](SongAudioSrc_c songSrc, SongAudioSrc_c opened) {
        return sourceReadyStep(song, std::move(songSrc), std::move(opened));
    };
    auto opening = player->resetSource(song.sid, song.audio, onReady, song.artist, icon, song.name, useAudioQuality);
    const bool opened = co_await opening;
    if (!alive)
        throw WvnObjectGone();
    // A newer start may have taken over while the source opened. Returning false keeps play_ssong
    // from starting the player, and neither a scroll place nor history is written for the
    // overtaken song.
    if (!opened || !m_starts.isCurrent(start))
        co_return false;
    if (!m_restoring)
        recordScrollPlace();
    if (ports.view)
        ports.view->flushMusicWarpBackground();
    scheduleHistoryStep(song);
    co_return true;
}

// Every start gets a timer of its own, so a second song started within historyDelayMs does not
// cancel the record of the first. Timers that have run are removed at the next call, not inside
// their own callback.
void PlaylistStore::scheduleHistoryStep(const SongEntity_c &song)
{
    // the song that started, even when another has started since
    m_historyTimers.remove_if([](const std::unique_ptr<ClockTimer> &t) { return !t->isActive(); });
    m_historyTimers.push_back(std::make_unique<ClockTimer>());
    m_historyTimers.back()->start(historyDelayMs, [this, song] {
        writeRow(WvnSettingKey::PlayCurrentSong, song.toJsonStr());
        detach(recordHistory(song), "PlaylistStore.recordHistory");
    });
}

QCoro::Task<bool> PlaylistStore::recordHistory(SongEntity_c song)
{
    if (!WvnDataBase::isOpen())
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    // one step at a time: two steps of one audio must not both miss the other's row
    auto locking = m_historyGate.lock();
    // The holder lives until the coroutine returns, so the gate covers both the read of the newest
    // row and the write that depends on it.
    const SerialGate::Holder held = co_await locking;
    if (!alive)
        co_return false;
    auto reading = HistorySongEntityDB::findNewestFirst(1);
    const std::optional<QList<HistorySongEntityDB>> newest = co_await reading;
    // Only the newest row is compared: playing A, A adds one row, playing A, B, A adds three. If
    // the read fails, the comparison is skipped and the song is still written.
    if (newest && !newest->isEmpty()) {
        const std::shared_ptr<const SongEntity_c> last = newest->first().data();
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
    if (written && alive)
        emit historyRecorded();
    co_return written;
}

QCoro::Task<> PlaylistStore::sourceReadyStep(SongEntity_c song, SongAudioSrc_c songSrc, SongAudioSrc_c opened)
{
    if (ports.view)
        ports.view->songSourceReady(song);
    IPlaylistLyricPort *lyric = ports.lyric;
    if (!lyric)
        co_return;
    lyric->clearOverlayLines();
    // A song bound to no lyric is settled here without a search.
    if (song.lyric.info && song.lyric.info->type == MySrcType_e::Disable) {
        auto disabling = lyric->set_slrc(disabledLyric(), LyricSourceType_e::Disable);
        co_await disabling;
        co_return;
    }
    // the player opens and starts the song while its lyric loads
    detach(lyricPick(std::move(song), std::move(songSrc), std::move(opened)), "PlaylistStore.lyricPick");
}

SongLyricSrc_c PlaylistStore::disabledLyric()
{
    return SongLyricSrc_c(QString(), std::make_shared<SongAppendLyricInfo_c>(MySrcType_e::Disable));
}

// Keeps the automatic match away from pieces that have no words to find, judged by the song's
// name, and from sources of lyricMatchMaxMs or longer. The source must carry its info, which is
// read unchecked.
bool PlaylistStore::allowsLyricMatch(const SongEntity_c &song, const SongAudioSrc_c &songSrc)
{
    if (song.name.contains(QStringLiteral("纯音乐")) || song.name.contains(QStringLiteral("伴奏"))
        || song.name.contains(QStringLiteral("instrumental"), Qt::CaseInsensitive))
        return false;
    return songSrc.info->duration < lyricMatchMaxMs;
}

// Tries in this order: a search result that disables the lyric, a lyric found by the search, an
// automatic match by name and artist, and at last no lyric.
QCoro::Task<> PlaylistStore::lyricPick(SongEntity_c song, SongAudioSrc_c songSrc, SongAudioSrc_c opened)
{
    IPlaylistLyricPort *lyric = ports.lyric;
    if (!lyric)
        co_return;
    const AliveToken::Watch alive = m_alive.watch();
    const qint64 sid = song.sid;
    // Asked after each search, before a lyric is set: a slow answer for song A must not replace
    // the lyric of song B. The sid is copied up front because it must outlast the waits.
    const auto stillCurrent = [this, &alive, sid] { return alive && currentSongSid() == sid; };
    const bool cache = lyric->cacheAndUploadOn();
    // One setting decides both the upload and the use of the cache, hence the same value twice;
    // error tips stay off because the user did not ask for this search.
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
        // A result without a type is taken as a cloud lyric, 200.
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
    // Reached when nothing was found, the match is off or the song is not eligible.
    auto clearing = lyric->set_slrc(std::nullopt, std::nullopt);
    co_await clearing;
}

void PlaylistStore::set_slist(const PlaylistEntity_c &list, bool canShuffle)
{
    if (ports.scripts)
        ports.scripts->disposePlaylistScript();
    QList<SongEntity_c> songs = list.song;
    // Shuffles a copy, so the caller's list keeps its order. Callers that play on within the queue
    // pass false, or each step would mix it anew.
    if (canShuffle && keepsRandomOrder())
        std::shuffle(songs.begin(), songs.end(), MyRandom::get().engine());
    // Read before the move below, which may leave songs empty.
    const qint64 count = songs.size();
    m_slist = list.copyWith(list.script, std::move(songs), true, count);
    if (ports.scripts)
        ports.scripts->bindPlaylistScript(m_slist.script);
    // The counts belong to the old queue; cleared, every song of the new one may be tried again.
    m_songSrcAvailable.clear();
    emit slistChanged();
}

// ---------------------------------------------------------------- moving on

QCoro::Task<bool> PlaylistStore::next_click(bool skipRepeatOne, bool ignoreDisableResetSong)
{
    // The guard holds back quick repeated clicks. The move after a song's end or failure passes
    // true, since it must go on even inside the guard time.
    if (!ignoreDisableResetSong && m_disableResetSongTimer.isActive())
        co_return false;
    if (!slistSrcIsAvailable()) {
        MyPopup::showSWinToast(kNoPlayableSong);
        co_return false;
    }
    createDisableResetSongTimer();
    // Remembered for prev_click, which in real random play has no other way to know where it came
    // from.
    m_beforeNextSong = m_ssong ? std::optional<SongEntity_c>(*m_ssong) : std::nullopt;

    MyPlayModel_e model = effectiveModel();
    const QList<SongEntity_c> &songs = m_slist.song;
    const int n = int(songs.size());
    const int current = getSsongIndex();
    int passes = 0;
    int index = -1;
    bool firstOrderPass = true;
    SongEntity_c candidate;
    // Looks for a playable song, walking in order after the first pick. With 5 songs, current 4,
    // Order tries 0, 1, 2 and so on. With current 1 and an unplayable draw of 3, the walk starts
    // after the current song: 3, 2, 3, 4, 0. Only tries the current song first, then its
    // followers. After n passes the next candidate is taken as it is, which bounds the loop.
    while (true) {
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
        if (passes > n || isSongAvailable(candidate))
            break;
    }
    auto playing = play_ssong(m_slist, candidate, false);
    co_return co_await playing;
}

QCoro::Task<bool> PlaylistStore::prev_click(bool ignoreDisableResetSong)
{
    const AliveToken::Watch alive = m_alive.watch();
    // Comes before the guard and the playability check, because restarting the current song does
    // not change the queue's place.
    if (player && restartsOnPrevAt(player->current())) {
        auto seeking = player->setCurrent(0);
        co_await seeking;
        if (!alive)
            throw WvnObjectGone();
        m_rescrollTimer.start(lyricRescrollMs, [this] {
            if (ports.lyric)
                ports.lyric->reScrollToCurrentLine();
        });
        auto resuming = player->resume();
        co_await resuming;
        co_return true;
    }
    if (!ignoreDisableResetSong && m_disableResetSongTimer.isActive())
        co_return false;
    if (!slistSrcIsAvailable()) {
        MyPopup::showSWinToast(kNoPlayableSong);
        co_return false;
    }
    createDisableResetSongTimer();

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
    // Only is walked like Order here, so previous leaves a repeated song. With 5 songs, current 0
    // goes to 4; a song that has left the queue (-1) also goes to 4. Rand draws anew on each pass
    // and may hit the current song. Draw or step n + 1 is taken without a check.
    while (true) {
        if (model == MyPlayModel_e::Rand) {
            index = MyRandom::get().nextInt(n);
        } else {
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

MyEventLine_c<bool> &PlaylistStore::mustToNextSongEvent()
{
    // Made on first use. The event's bool arrives as "failed" and becomes skipRepeatOne: false
    // lets the Only model play the song again, true moves on.
    if (!m_mustToNextSongEvent)
        m_mustToNextSongEvent = std::make_unique<MyEventLine_c<bool>>([this](bool failed) { return onMustToNextSong(failed); });
    return *m_mustToNextSongEvent;
}

void PlaylistStore::notifyMustToNextSong(bool leaveRepeated)
{
    detach(mustToNextSongEvent().notify(leaveRepeated), "PlaylistStore.mustToNextSongEvent");
}

QCoro::Task<bool> PlaylistStore::onMustToNextSong(bool failed)
{
    // Either way the event counts as handled and no next song starts. When stopAtSongEnd() returns
    // false, the flag is cleared and the player paused here.
    if (m_stopAfterSong) {
        // the sleep timer asked to stop after this song: it pauses and ends itself
        if (!WvnClocking_c::stopAtSongEnd()) {
            m_stopAfterSong = false;
            if (player)
                detach(player->pause(), "PlaylistStore.stopAfterSong");
        }
        co_return true;
    }
    auto moving = next_click(failed, true);
    co_return co_await moving;
}

void PlaylistStore::previousSong()
{
    detach(prev_click(), "PlaylistStore.prev_click");
}

void PlaylistStore::nextSong()
{
    // Skips the repeat: in the Only model the button must lead to another song, not to the same
    // one.
    detach(next_click(true), "PlaylistStore.next_click");
}

qsizetype PlaylistStore::slist_addSongs(const QList<SongEntity_c> &songs)
{
    // Adds to the queue in place, without set_slist: no shuffle, and the counts and the bound
    // tasks stay.
    const qsizetype added = m_slist.addSongs(songs);
    if (added > 0)
        emit slistChanged();
    return added;
}

QCoro::Task<bool> PlaylistStore::setSongLyricInCurrentList(SongEntity_c song, SongLyricSrc_c binding)
{
    const AliveToken::Watch alive = m_alive.watch();
    PlaylistEntity_c list = m_slist;
    if (list.pid < 0 || !isScrollPlaceList(list))
        co_return false;
    // Both sid and sources must agree, so an entry whose sources were changed in the meantime is
    // not given this binding.
    const auto same = [&song](const SongEntity_c &s) { return s.sid == song.sid && audioKey(s) == audioKey(song); };
    // the queue may be shuffled: the list is saved in its own order, read again
    const bool local = list.type == 101;
    // A local list (type 101) is read from the cache alone and any other from the service alone,
    // matching where it is saved below.
    auto loading = m_catalogue->load_playList_song(list, false, local ? MyLoadPlain_e::OnlyCache : MyLoadPlain_e::OnlyNet);
    std::optional<QList<SongEntity_c>> songs = co_await loading;
    if (!alive || !songs)
        co_return false;
    bool found = false;
    for (SongEntity_c &s : *songs) {
        if (same(s)) {
            s.lyric = SongAppendLyricInfo_c::copySrcItem(binding);
            found = true;
        }
    }
    // Without a matching song nothing is saved, so the stored list is not rewritten for no change.
    if (!found)
        co_return false;
    list.song = std::move(*songs);
    list.song_num = list.song.size();
    auto saving = local ? m_catalogue->localDB_setSongs(list) : m_catalogue->post_setSong(list);
    const bool saved = co_await saving;
    if (!alive || !saved)
        co_return false;
    // the queue's copy follows while it is still that list
    if (m_slist.pid == list.pid) {
        for (SongEntity_c &s : m_slist.song)
            if (same(s))
                s.lyric = SongAppendLyricInfo_c::copySrcItem(binding);
    }
    co_return true;
}
