#include "manager/audio_player.h"

#include "entity/record_json.h"

#include "quillon/util/files.h"
#include "quillon/util/logger.h"

#include <chrono>

// The error, completion and background-caching steps around the player's callbacks.

namespace {

QCoro::Task<> fillCacheEntry(WvnFileCacheManager_c *cache, WvnMediaSrcLockCache_c job)
{
    auto copying = cache->putSrcToDirFile(job, job.key, job.fileName);
    co_await copying;
}

} // namespace

QCoro::Task<> WvnAudioPlayer_c::_onPlayError(std::optional<qint64> sid, bool engineError)
{
    const std::optional<qint64> current = ports.playlist ? ports.playlist->currentSongSid() : std::nullopt;
    // an error of a song that is no longer current, or of one whose error is being handled
    if (!sid || sid != current || errorSid == sid)
        co_return;
    errorSid = sid;
    removeTimerDoPlay();
    const std::optional<SongAudioSrc_c> tried = audioSrc();
    EntityLog::audioStore().severe(MyLogItem(QStringLiteral("音乐播放失败"),
                                        {tried ? LogRedact::apply(tried->toString()) : QStringLiteral("null")}));
    co_await sleepWhileAlive(100);

    ErrorAnswer answer;
    if (onError) {
        const AliveToken::Watch alive = m_alive.watch();
        auto asking = onError(engineError);
        answer = co_await asking;
        if (!alive)
            co_return;
    }
    errorSid.reset();
    if (!answer)
        co_return;
    const auto [isFinal, completed] = *answer;
    if (completed)
        _onPlayerCompleteDo();
    if (isFinal && engineError) {
        // a cached copy that made the engine fail is not played again; a finished
        // download plays as Local and is the user's own file
        if (playingAudioSrc && playingAudioSrc->info->type == MySrcType_e::LocalCache)
            deleteBadCache(playingAudioSrc->src, true);
        if (playingVideoSrc && playingVideoSrc->info->type == MySrcType_e::LocalCache)
            deleteBadCache(playingVideoSrc->src, false);
    }
}

void WvnAudioPlayer_c::deleteBadCache(const QString &path, bool audio)
{
    if (!ports.src || !ports.src->audioCache().isDeletable(path)) {
        EntityLog::audioStore().severe(MyLogItem(audio ? QStringLiteral("音乐缓存删除失败") : QStringLiteral("视频缓存删除失败"),
                                            {QStringLiteral("not a file of the cache folder"), path}));
        return;
    }
    detach(MyFiles::deleteTree(path, EntityLog::audioStore()), "WvnAudioPlayer_c.deleteBadCache");
    EntityLog::audioStore().warning(MyLogItem(audio ? QStringLiteral("删除音乐缓存") : QStringLiteral("删除视频缓存"), {path}));
}

void WvnAudioPlayer_c::_onPlayerCompleteDo()
{
    if (onComplete && !errorSid)
        onComplete();
}

std::optional<qint64> WvnAudioPlayer_c::playingSrcHash(bool audio) const
{
    if (audio)
        return playingAudioSrc ? std::optional<qint64>(playingAudioSrc->hashCode()) : std::nullopt;
    return playingVideoSrc ? std::optional<qint64>(playingVideoSrc->hashCode()) : std::nullopt;
}

void WvnAudioPlayer_c::_tryCacheSource()
{
    if (!ports.src)
        return;
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(
        ports.src->getCacheConfig().allowCacheSongDurationLimit);
    if (duration() > limit.count())
        return; // the jobs stay pending
    if (audioLockCache)
        armCacheJob(*std::exchange(audioLockCache, std::nullopt), true);
    if (videoLockCache)
        armCacheJob(*std::exchange(videoLockCache, std::nullopt), false);
}

void WvnAudioPlayer_c::armCacheJob(WvnMediaSrcLockCache_c job, bool audio)
{
    m_cacheTimers.remove_if([](const std::unique_ptr<ClockTimer> &t) { return !t->isActive(); });
    ClockTimer *timer = m_cacheTimers.emplace_back(std::make_unique<ClockTimer>()).get();
    const std::optional<qint64> armedFor = playingSrcHash(audio);
    timer->start(5000, [this, timer, job, audio, armedFor] {
        // another source opened meanwhile: this stream is not copied
        if (playingSrcHash(audio) != armedFor)
            return;
        const qint64 waitMs = (duration() / 1000) / 20 * 1000;
        timer->start(waitMs, [this, job] {
            if (!ports.src)
                return;
            // runs alongside playback
            detach(fillCacheEntry(&ports.src->audioCache(), job), "WvnAudioPlayer_c.putSrcToDirFile");
        });
    });
}

QCoro::Task<std::optional<WvnAudioWaveImage_c>> IPlayerAudioStorePort::getAudioWave(SongEntity_c, SongAudioSrc_c,
                                                                                    SongAudioSrc_c, qint64)
{
    co_return std::nullopt;
}

// Only while the music-animation plug-in is on: the waveform is emptied at once (the
// previous song's must not show), then filled when the store has it for this opening.
QCoro::Task<> WvnAudioPlayer_c::_tryGetAudioWave()
{
    if (!ports.plugin || !ports.plugin->isAudioWaveEnabled())
        co_return;
    audioWave = WvnAudioWaveImage_c();
    if (ports.audioStore)
        ports.audioStore->updateAudioWave();
    const std::optional<SongAudioSrc_c> tried = audioSrc();
    const std::optional<SongAudioSrc_c> opened = playingAudioSrc;
    const auto song = ports.playlist ? ports.playlist->currentSong() : nullptr;
    if (!tried || !opened || !song || !ports.audioStore)
        co_return;
    const AliveToken::Watch alive = m_alive.watch();
    auto getting = ports.audioStore->getAudioWave(*song, *tried, *opened, duration());
    std::optional<WvnAudioWaveImage_c> wave = co_await getting;
    // a waveform that comes after another song opened belongs to no one
    if (!alive || !wave || playingAudioSrc != opened || !ports.audioStore)
        co_return;
    audioWave = std::move(*wave);
    ports.audioStore->updateAudioWave();
}
