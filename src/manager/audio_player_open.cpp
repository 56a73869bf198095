/*
 * Opens a song by trying its sources in list order until one opens. resetSource draws a ticket and
 * stops the old song, _resetAudioSource has the resolver turn one source into something playable,
 * and openResolved hands that to the engine and leaves the cache jobs that _tryCacheSource picks
 * up. A wait may end with the player destroyed or a newer opening begun, so the two outer steps
 * test the alive watch first and the ticket second. A destroyed player ends the chain with
 * WvnPlayerGone, a newer opening with a quiet false.
 */
#include "manager/audio_player.h"

#include "entity/record_json.h"

#include "entity/song_entity.h"
#include "entity/src_image_extend.h"
#include "manager/mpv_engine.h"
#include "manager/net_manager.h"
#include "quillon/util/logger.h"

#include "quillon/util/files.h"
#include "quillon/util/log_redact.h"

#include <QFileInfo>
#include <QUrl>

// Opening a song: the sources in order, each made ready by the resolver (a local
// copy before the network), then the engine cleared and the media opened; the
// background cache jobs of a stream. Only the newest opening may touch the engine.

namespace {

} // namespace

QCoro::Task<WvnAudioPlayer_c::CacheSrc> WvnAudioPlayer_c::tryGetCacheSrc(
    SongAudioSrc_c source, std::optional<qint64> audioSrcKey, bool enableVideo, bool enableAutoBiliVideo)
{
    auto search = m_resolver.tryGetCacheSrc(source, audioSrcKey, enableVideo, enableAutoBiliVideo);
    co_return co_await search;
}

QCoro::Task<WvnAudioPlayer_c::ParsedAVSrc> WvnAudioPlayer_c::parseAVSrc(
    SongAudioSrc_c source, MyAudioQuality_e quality, bool enableAutoBiliVideo, bool enableVideo, MyVideoQuality_e)
{
    auto parsing = m_resolver.parseAVSrc(source, quality, enableAutoBiliVideo, enableVideo);
    co_return co_await parsing;
}

// ---------------------------------------------------------------- opening

QCoro::Task<bool> WvnAudioPlayer_c::resetSource(qint64 sid, QList<SongAudioSrc_c> sources, SourceReady onReady,
                                                QString artist, std::optional<MySrcImage_c> icon, QString name,
                                                MyAudioQuality_e quality)
{
    // The watch and the ticket are taken before the first wait, so a second call made during
    // stop() turns this ticket stale and this call returns before it touches the source list.
    const AliveToken::Watch alive = m_alive.watch();
    const Generation::Ticket opening = m_openings.next();
    m_openFailure.reset();
    m_playAsked = false;
    co_await stop(false);
    if (!alive)
        throw WvnPlayerGone();
    if (!m_openings.isCurrent(opening))
        co_return false;
    m_audioSrcList = sources;
    if (sources.isEmpty())
        m_openFailure = QStringLiteral("没有可用的音源");
    setIsLoading(true);
    bool opened = false;
    for (int i = 0; i < sources.size(); ++i) {
        // Set before the attempt, so after the break the index still names the source that opened:
        // if the first of three fails and the second opens, it stays at 1.
        m_audioSrcIndex = i;
        const bool autoBiliMV = m_ports.audioStore && m_ports.audioStore->isEnableAutoBiliMV();
        const bool mv = m_ports.audioStore && m_ports.audioStore->isEnableMv();
        auto trying = _resetAudioSource(sources.at(i), onReady, quality, autoBiliMV, mv, artist, icon, name, opening);
        opened = co_await trying;
        if (!alive)
            throw WvnPlayerGone();
        // a newer song is being opened: this one goes no further, and reports nothing
        if (!m_openings.isCurrent(opening))
            co_return false;
        if (opened) {
            m_openFailure.reset();
            if (m_ports.audioStore)
                m_ports.audioStore->onPlayerResolved();
            break;
        }
    }
    // An empty list ends up here too, since the loop body is then skipped. After failed attempts
    // m_openFailure holds the reason of the last one. The error step is detached because it sleeps
    // and asks the store, and false for engineError keeps it from deleting cached copies.
    if (!opened) {
        setIsLoading(false);
        detach(_onPlayError(sid, false), "WvnAudioPlayer_c._onPlayError");
    }
    co_return opened;
}

// Tries one source. True means that it opened or that its download was given up for another song;
// false means that the next source may be tried, with the reason in m_openFailure unless a newer
// opening took over.
QCoro::Task<bool> WvnAudioPlayer_c::_resetAudioSource(SongAudioSrc_c source, SourceReady onReady,
                                                      MyAudioQuality_e quality, bool enableAutoBiliMV, bool enableMv,
                                                      QString artist, std::optional<MySrcImage_c> icon, QString name,
                                                      std::optional<Generation::Ticket> opening)
{
    const AliveToken::Watch alive = m_alive.watch();
    // Called without a ticket it draws its own, which makes an opening already under way stale.
    const Generation::Ticket ticket = opening ? *opening : m_openings.next();
    const bool doCache = m_ports.src && m_ports.src->getCacheConfig().doCacheNetworkMusic;
    m_currentTimeThrottle.notify(0);
    setCurrentValue(0);

    const auto failed = [&source](const std::exception &e) {
        EntityLog::audioStore().severe(MyLogItem(
            QStringLiteral("音乐播放失败"),
            {QStringLiteral("MyAudioPlayer._resetAudioSource - err - 1"), QString::fromUtf8(e.what()),
             LogRedact::apply(source.toString())}));
    };
    SourceResolver::Request request{source, quality, enableAutoBiliMV, enableMv,
                                    m_ports.audioStore && m_ports.audioStore->isPlayAfterLoadComplete()};
    SourceResolver::Ready ready;
    try {
        auto resolving = m_resolver.resolve(request);
        ready = co_await resolving;
    } catch (const WvnObjectGone &) {
        // Passed on ahead of the general handler, which would log a source failure and write
        // m_openFailure on an object that may no longer exist.
        throw;
    } catch (const std::exception &e) {
        failed(e);
        m_openFailure = QStringLiteral("无法获取播放地址");
        co_return false;
    }
    // the player went while the source was resolved: nothing of it may be touched
    if (!alive)
        throw WvnPlayerGone();
    if (!m_openings.isCurrent(ticket))
        co_return false;
    if (!ready.audio) {
        m_openFailure = QStringLiteral("无法获取播放地址");
        co_return false;
    }
    const SongAudioSrc_c audio = *ready.audio;
    // Compared before m_playingAudioSrc is overwritten below. Reopening the same audio keeps the
    // type it had; openResolved switches to Video once it has a video to open.
    if (!m_playingAudioSrc || !(*m_playingAudioSrc == audio))
        setSrcType(MyAVSrcType_e::OnlyAudio);
    m_playingVideoSrc.reset();
    m_playingAudioSrc = audio;
    m_playingQuality.value = audio.info->quality;
    const MySrcType_e kind = audio.info->type;
    // When the resolver asks for a lookup, a local path is checked on disk, so a missing file is
    // reported with its path and not as a source that could not be opened.
    if (ready.needsLookup && (kind == MySrcType_e::Local || kind == MySrcType_e::LocalCache) && !MyFiles::isFile(audio.src)) {
        m_openFailure = QStringLiteral("文件不存在：") + audio.src;
        co_return false;
    }
    if (onReady) {
        auto readying = onReady(source, audio);
        co_await readying;
        if (!alive)
            throw WvnPlayerGone();
        if (!m_openings.isCurrent(ticket))
            co_return false;
    }

    try {
        auto opening = openResolved(ready, quality, doCache, artist, icon, name, ticket);
        if (co_await opening)
            co_return true;
    } catch (const WvnObjectGone &) {
        throw;
    } catch (const std::exception &e) {
        failed(e);
    }
    // Reached when openResolved returned false or threw. With a stale ticket the text is left
    // alone, because m_openFailure by then belongs to the newer opening.
    if (m_openings.isCurrent(ticket))
        m_openFailure = QStringLiteral("无法打开音源");
    co_return false;
}

QCoro::Task<bool> WvnAudioPlayer_c::openResolved(SourceResolver::Ready ready, MyAudioQuality_e quality, bool doCache,
                                                 QString artist, std::optional<MySrcImage_c> icon, QString name,
                                                 Generation::Ticket opening)
{
    const SongAudioSrc_c audio = *ready.audio;
    // what the previous song added to the engine goes (an engine not started has none)
    if (m_mkPlayer->isStarted()) {
        // clr empties a list option of mpv, and both lists outlast the file they were set for.
        // Left in place, the old external audio track would be attached to the next media and the
        // old headers sent with its requests.
        setMKCommand(QStringLiteral("change-list audio-files clr \"\""));
        setMKCommand(QStringLiteral("change-list http-header-fields clr \"\""));
    }
    // Dropped before anything opens, so a failed opening leaves no job of the previous song for
    // _tryCacheSource to arm.
    m_audioLockCache.reset();
    m_videoLockCache.reset();

    std::optional<WvnOpenMedia_c> media = ready.media;
    if (ready.downloadFirst) {
        auto fetching = downloadFirst(audio, ready.key, quality);
        const Downloaded downloaded = co_await fetching;
        if (downloaded.abandoned)
            co_return true; // another song was chosen meanwhile: nothing opens, nothing failed
        media = downloaded.media;
    }
    if (!media || !m_openings.isCurrent(opening))
        co_return false;

    const std::optional<qint64> duration = audio.info->duration > 0 ? std::optional<qint64>(audio.info->duration)
                                                                     : std::nullopt;
    detach(m_taskbarItem.update(name, artist, duration, icon), "WvnAudioPlayer_c.updateTaskbarItem");

    bool opened = false;
    const std::optional<SongVideoSrc_c> &video = ready.video;
    if (!video) {
        opened = co_await openMedia(media->uri, media->headers);
    } else {
        // With a video, the video is the file the engine opens and the audio joins it as an
        // external track, so the track has to be in the list before openMedia is called.
        setSrcType(MyAVSrcType_e::Video);
        m_playingVideoSrc = video;
        // one item appended to the list cleared above: as a whole property value the
        // engine would split the URI at its path-list separator, the ":" of "http:"
        const QStringList addAudio{QStringLiteral("change-list"), QStringLiteral("audio-files"),
                                   QStringLiteral("append"), media->uri};
        co_await m_mkPlayer->command(addAudio);
        if (!m_openings.isCurrent(opening))
            co_return false;
        const WvnOpenMedia_c videoMedia = ready.videoMedia.value_or(SourceResolver::videoMediaOf(*video));
        auto openingVideo = openMedia(videoMedia.uri, videoMedia.headers);
        opened = co_await openingVideo;
    }
    if (!opened)
        co_return false;

    // Jobs are left only after the media opened. The audio file name is built from the quality
    // that was asked for, which can differ from the quality of the resolved source.
    if (doCache) {
        if (media->cacheable)
            m_audioLockCache = WvnMediaSrcLockCache_c{ready.key, audio, std::nullopt,
                WvnMediaSrcLockCache_c::getAudioName(MyAudioQuality_c::toName(quality))};
        m_videoLockCache = WvnMediaSrcLockCache_c{ready.key, std::nullopt, video,
            WvnMediaSrcLockCache_c::getVideoName(MyVideoQuality_c::qualityToName())};
    }
    co_return true;
}

QCoro::Task<WvnAudioPlayer_c::Downloaded> WvnAudioPlayer_c::downloadFirst(SongAudioSrc_c audio, qint64 key,
                                                                          MyAudioQuality_e quality)
{
    const std::shared_ptr<const SongEntity_c> song = m_ports.playlist ? m_ports.playlist->currentSong() : nullptr;
    // Compares shared pointers, so it asks for the same song object and not for an equal song.
    const auto stillCurrent = [this, song] { return (m_ports.playlist ? m_ports.playlist->currentSong() : nullptr) == song; };
    const AliveToken::Watch alive = m_alive.watch();
    SourceResolver::ProgressFn progress = [this, alive, stillCurrent](qint64 received, qint64 total) {
        // alive is tested first because stillCurrent reads the player's ports through this.
        if (!alive || !stillCurrent())
            return;
        // 3 MB received of 12 MB gives 0.25; a total of zero or less gives 1.0, which also avoids
        // the division by zero.
        setCacheLength(total > 0 && received >= 0 ? double(received) / double(total) : 1.0);
    };
    auto fetch = m_resolver.fetchFirst(audio, key, quality, std::move(progress));
    std::optional<WvnOpenMedia_c> media = co_await fetch;
    if (!alive)
        throw WvnPlayerGone();
    if (!media)
        co_return Downloaded{};
    // Media that arrives after the song changed is dropped, and the flag lets openResolved tell
    // this from a failed download.
    if (!stillCurrent())
        co_return Downloaded{std::nullopt, true};
    co_return Downloaded{std::move(media), false};
}

