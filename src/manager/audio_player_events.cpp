#include "manager/audio_player.h"

#include "entity/record_json.h"

#include "quillon/util/files.h"
#include "quillon/util/logger.h"
#include "quillon/util/log_redact.h"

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
    const std::optional<qint64> current = m_ports.playlist ? m_ports.playlist->currentSongSid() : std::nullopt;
    // an error of a song that is no longer current, or of one whose error is being handled
    if (!sid || sid != current || m_errorSid == sid)
        co_return;
    m_errorSid = sid;
    removeTimerDoPlay();
    const std::optional<SongAudioSrc_c> tried = audioSrc();
    EntityLog::audioStore().severe(MyLogItem(QStringLiteral("音乐播放失败"),
                                        {tried ? LogRedact::apply(tried->toString()) : QStringLiteral("null")}));
    co_await sleepWhileAlive(100);

    ErrorAnswer answer;
    if (m_ports.audioStore) {
        const AliveToken::Watch alive = m_alive.watch();
        auto asking = m_ports.audioStore->onPlayerError(engineError);
        answer = co_await asking;
        if (!alive)
            co_return;
    }
    m_errorSid.reset();
    if (!answer)
        co_return;
    const auto [isFinal, completed] = *answer;
    if (completed)
        _onPlayerCompleteDo();
    if (isFinal && engineError) {
        // a cached copy that made the engine fail is not played again; a finished
        // download plays as Local and is the user's own file
        if (m_playingAudioSrc && m_playingAudioSrc->info->type == MySrcType_e::LocalCache)
            deleteBadCache(m_playingAudioSrc->src, true);
        if (m_playingVideoSrc && m_playingVideoSrc->info->type == MySrcType_e::LocalCache)
            deleteBadCache(m_playingVideoSrc->src, false);
    }
}

void WvnAudioPlayer_c::deleteBadCache(const QString &path, bool audio)
{
    if (!m_ports.src || !m_ports.src->audioCache().isDeletable(path)) {
        EntityLog::audioStore().severe(MyLogItem(audio ? QStringLiteral("音乐缓存删除失败") : QStringLiteral("视频缓存删除失败"),
                                            {QStringLiteral("not a file of the cache folder"), path}));
        return;
    }
    detach(MyFiles::deleteTree(path, EntityLog::audioStore()), "WvnAudioPlayer_c.deleteBadCache");
    EntityLog::audioStore().warning(MyLogItem(audio ? QStringLiteral("删除音乐缓存") : QStringLiteral("删除视频缓存"), {path}));
}

void WvnAudioPlayer_c::_onPlayerCompleteDo()
{
    if (m_ports.audioStore && !m_errorSid)
        m_ports.audioStore->onPlayerComplete();
}

std::optional<qint64> WvnAudioPlayer_c::playingSrcHash(bool audio) const
{
    if (audio)
        return m_playingAudioSrc ? std::optional<qint64>(m_playingAudioSrc->hashCode()) : std::nullopt;
    return m_playingVideoSrc ? std::optional<qint64>(m_playingVideoSrc->hashCode()) : std::nullopt;
}

void WvnAudioPlayer_c::_tryCacheSource()
{
    if (!m_ports.src)
        return;
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(
        m_ports.src->getCacheConfig().allowCacheSongDurationLimit);
    if (duration() > limit.count())
        return; // the jobs stay pending
    if (m_audioLockCache)
        armCacheJob(*std::exchange(m_audioLockCache, std::nullopt), true);
    if (m_videoLockCache)
        armCacheJob(*std::exchange(m_videoLockCache, std::nullopt), false);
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
            if (!m_ports.src)
                return;
            // runs alongside playback
            detach(fillCacheEntry(&m_ports.src->audioCache(), job), "WvnAudioPlayer_c.putSrcToDirFile");
        });
    });
}

QCoro::Task<std::optional<WvnAudioWaveImage_c>> IPlayerAudioStorePort::getAudioWave(SongEntity_c, SongAudioSrc_c,
                                                                                    SongAudioSrc_c, qint64)
{
    co_return std::nullopt;
}

QCoro::Task<IPlayerAudioStorePort::ErrorAnswer> IPlayerAudioStorePort::onPlayerError(bool)
{
    co_return std::nullopt;
}

// Only while the music-animation plug-in is on: the waveform is emptied at once (the
// previous song's must not show), then filled when the store has it for this opening.
QCoro::Task<> WvnAudioPlayer_c::_tryGetAudioWave()
{
    if (!m_ports.plugin || !m_ports.plugin->isAudioWaveEnabled())
        co_return;
    if (m_ports.audioStore)
        m_ports.audioStore->updateAudioWave(WvnAudioWaveImage_c());
    const std::optional<SongAudioSrc_c> tried = audioSrc();
    const std::optional<SongAudioSrc_c> opened = m_playingAudioSrc;
    const auto song = m_ports.playlist ? m_ports.playlist->currentSong() : nullptr;
    if (!tried || !opened || !song || !m_ports.audioStore)
        co_return;
    const AliveToken::Watch alive = m_alive.watch();
    auto getting = m_ports.audioStore->getAudioWave(*song, *tried, *opened, duration());
    std::optional<WvnAudioWaveImage_c> wave = co_await getting;
    // a waveform that comes after another song opened belongs to no one
    if (!alive || !wave || m_playingAudioSrc != opened || !m_ports.audioStore)
        co_return;
    m_ports.audioStore->updateAudioWave(std::move(*wave));
}
