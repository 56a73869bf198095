#include "manager/audio_player.h"

#include "entity/record_json.h"

#include "database/manager/database.h"
#include "database/sql/local_song.h"
#include "database/sql/song_hash.h"
#include "entity/song_entity.h"
#include "entity/src_image_extend.h"
#include "entity/webdav_entity.h"
#include "manager/mpv_engine.h"
#include "manager/net_manager.h"
#include "quillon/util/assets.h"
#include "quillon/util/files.h"
#include "quillon/util/global_util.h"
#include "quillon/util/logger.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

// Opening a song: the sources in order, a local copy before the network, the media
// and request headers of each kind, and the background cache jobs of a stream.

namespace {

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

std::optional<QString> fullUri(const QString &text)
{
    const auto url = MyGlobalUtil_c::tryParseFullUri(text);
    if (!url)
        return std::nullopt;
    return url->toString(QUrl::FullyEncoded);
}

QString fileUri(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// The name a source's file goes by when no info record names it.
std::optional<QString> fileNameOf(const SongAudioSrc_c &source)
{
    const SongAudioSrcInfo_c &info = *source.info;
    if (info.fileName && !info.fileName->isEmpty())
        return info.fileName;
    switch (info.type) {
    case MySrcType_e::UrlLink:
    case MySrcType_e::MyLink:
    case MySrcType_e::MyCos:
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::Asset:
    case MySrcType_e::Undefined:
        return MyFiles::getFileName(source.src);
    case MySrcType_e::BaiduPan:
        if (info.appInfo1)
            return MyFiles::getFileName(*info.appInfo1);
        return std::nullopt;
    case MySrcType_e::Webdav: {
        const QString raw = MyFiles::getFileName(WebdavSrc_c::fromString(source.src).info->path);
        // a name that does not decode to text stays as it was written
        if (auto decoded = MyFiles::strictUtf8(QByteArray::fromPercentEncoding(raw.toUtf8())))
            return decoded;
        return raw;
    }
    default:
        return std::nullopt;
    }
}

// A local copy named by a song-digest row whose file exists; the last such row wins.
QCoro::Task<std::optional<SongAudioSrc_c>> copyByDigests(SongAudioSrc_c source)
{
    std::optional<QString> md5 = source.info->hash_md5;
    std::optional<QString> sha1 = source.info->hash_sha1;
    if (source.info->type == MySrcType_e::MyId && (!md5 || md5->isEmpty())) {
        const QStringList parts = source.src.split(u'_');
        if (parts.size() == 2) {
            md5 = parts[0];
            sha1 = parts[1];
        }
    }
    const bool noMd5 = !md5 || md5->isEmpty();
    const bool noSha1 = !sha1 || sha1->isEmpty();
    if ((noMd5 && noSha1) || !WvnDataBase::isOpen())
        co_return std::nullopt;
    auto query = SongHashEntityDB::findByHash(noMd5 ? std::nullopt : md5, noSha1 ? std::nullopt : sha1);
    const auto rows = co_await query;
    std::optional<SongAudioSrc_c> copy;
    if (!rows)
        co_return copy;
    for (const SongHashEntityDB &row : *rows) {
        const QFileInfo fi(row.path);
        if (row.path.isEmpty() || !fi.isFile())
            continue;
        SongAudioSrcInfo_c info(MySrcType_e::Local, fi.size(), source.info->duration, MyAudioQuality_e::Undefined);
        info.fileName = source.info->fileName ? source.info->fileName : MyFiles::getFileName(row.path);
        info.hash_md5 = row.hash1;
        info.hash_sha1 = row.hash2;
        copy = SongAudioSrc_c(row.path, info);
    }
    co_return copy;
}

// The first source of a local song of the same file name whose file exists.
QCoro::Task<std::optional<SongAudioSrc_c>> copyByFileName(SongAudioSrc_c source)
{
    const std::optional<QString> name = fileNameOf(source);
    if (!name || name->isEmpty() || !WvnDataBase::isOpen())
        co_return std::nullopt;
    auto query = LocalSongEntityDB::findByFileName(*name);
    const auto rows = co_await query;
    if (!rows)
        co_return std::nullopt;
    for (const LocalSongEntityDB &row : *rows) {
        const auto song = row.data();
        if (song && !song->audio.isEmpty() && isFile(song->audio.first().src))
            co_return song->audio.first();
    }
    co_return std::nullopt;
}

} // namespace

qint64 WvnAudioPlayer_c::srcKeyOf(const SongAudioSrc_c &source)
{
    return WvnFileCacheManager_c::idOfKey(SongEntity_c::audioSrcToKey(source));
}

QCoro::Task<IPlayerPlaylistPort::Resolved> WvnAudioPlayer_c::mediaSrcToUrl(SongAudioSrc_c source)
{
    if (ports.playlist)
        co_return co_await ports.playlist->mediaSrcToUrl(source);
    co_return IPlayerPlaylistPort::Resolved{std::nullopt, source.info->type != MySrcType_e::Disable};
}

// ---------------------------------------------------------------- the local-copy search

QCoro::Task<WvnAudioPlayer_c::CacheSrc> WvnAudioPlayer_c::tryGetCacheSrc(
    SongAudioSrc_c source, std::optional<qint64> audioSrcKey, bool enableVideo, bool enableAutoBiliVideo)
{
    WvnFileCacheManager_c *cache = ports.src ? &ports.src->audioCache() : nullptr;
    co_return co_await findLocalCopy(cache, source, audioSrcKey, enableVideo, enableAutoBiliVideo);
}

QCoro::Task<WvnAudioPlayer_c::CacheSrc> WvnAudioPlayer_c::findLocalCopy(WvnFileCacheManager_c *audioCache,
    SongAudioSrc_c source, std::optional<qint64> audioSrcKey, bool enableVideo, bool enableAutoBiliVideo)
{
    const qint64 key = audioSrcKey ? *audioSrcKey : srcKeyOf(source);
    const MySrcType_e type = source.info->type;
    bool needsLookup = true;
    switch (type) {
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
        needsLookup = !isFile(source.src);
        break;
    case MySrcType_e::LocalCacheId:
    case MySrcType_e::Asset:
    case MySrcType_e::Disable:
        needsLookup = false;
        break;
    default:
        break;
    }
    if (!needsLookup)
        co_return CacheSrc{};

    if (auto copy = co_await copyByDigests(source))
        co_return CacheSrc{needsLookup, copy, std::nullopt};
    if (auto copy = co_await copyByFileName(source))
        co_return CacheSrc{needsLookup, copy, std::nullopt};

    if (!audioCache)
        co_return CacheSrc{needsLookup, source, std::nullopt};
    auto lookup = audioCache->getCacheEntry(key);
    const auto entry = co_await lookup;
    if (!entry || entry->files.isEmpty())
        co_return CacheSrc{needsLookup, source, std::nullopt};
    // by name, so that of two qualities the same one wins on every system
    QStringList files = entry->files;
    std::sort(files.begin(), files.end(),
              [](const QString &a, const QString &b) { return MyFiles::getFileName(a) < MyFiles::getFileName(b); });
    const bool wantVideo = enableVideo && enableAutoBiliVideo && type == MySrcType_e::Bili;
    std::optional<QString> audioFile;
    std::optional<QString> videoFile;
    for (const QString &f : files) {
        const QString name = MyFiles::getFileName(f);
        // a record pointing at one file (a finished download) names the song itself
        if (entry->singleFile || name.startsWith(QLatin1String("audio")))
            audioFile = f;
        else if (wantVideo && name.startsWith(QLatin1String("video")))
            videoFile = f;
    }
    CacheSrc found{needsLookup, std::nullopt, std::nullopt};
    if (audioFile)
        found.audio = SongAudioSrc_c(*audioFile, SongAudioSrcInfo_c(MySrcType_e::LocalCache, QFileInfo(*audioFile).size()));
    if (videoFile) {
        SongVideoSrcInfo_c info(MySrcType_e::LocalCache);
        info.size = QFileInfo(*videoFile).size();
        found.video = SongVideoSrc_c(*videoFile, info);
    }
    co_return found;
}

// ---------------------------------------------------------------- resolution

QCoro::Task<WvnAudioPlayer_c::ParsedAVSrc> WvnAudioPlayer_c::parseAVSrc(
    SongAudioSrc_c source, MyAudioQuality_e quality, bool enableAutoBiliVideo, bool enableVideo, MyVideoQuality_e)
{
    const qint64 key = srcKeyOf(source);
    const CacheSrc local = co_await tryGetCacheSrc(source, key, enableVideo, enableAutoBiliVideo);
    const SongAudioSrc_c r = local.audio ? *local.audio : source;
    auto [value, ok] = co_await mediaSrcToUrl(r);
    if (!ok)
        co_return ParsedAVSrc{key, false, std::nullopt, std::nullopt};
    if (!value)
        value = SongSrcCacheValue_c{0, {r}, {}};
    std::optional<SongVideoSrc_c> video = local.video;
    if (!video && enableAutoBiliVideo && enableVideo && !value->video.isEmpty())
        video = MyVideoQuality_c::switchQuality(value->video);
    co_return ParsedAVSrc{key, local.needsLookup, MyAudioQuality_c::switchQuality(quality, value->audio), video};
}

// ---------------------------------------------------------------- opening

QCoro::Task<bool> WvnAudioPlayer_c::resetSource(qint64 sid, QList<SongAudioSrc_c> sources, SourceReady onReady,
                                                QString artist, std::optional<MySrcImage_c> icon, QString name,
                                                MyAudioQuality_e quality)
{
    co_await stop(false);
    audioSrcList = sources;
    setIsLoading(true);
    bool opened = false;
    for (int i = 0; i < sources.size(); ++i) {
        audioSrcIndex = i;
        const bool autoBiliMV = ports.audioStore && ports.audioStore->isEnableAutoBiliMV();
        const bool mv = ports.audioStore && ports.audioStore->isEnableMv();
        auto opening = _resetAudioSource(sources.at(i), onReady, quality, autoBiliMV, mv, artist, icon, name);
        if (co_await opening) {
            if (onResolved)
                onResolved();
            opened = true;
            break;
        }
    }
    if (!opened) {
        setIsLoading(false);
        _onPlayError(sid, false);
    }
    co_return opened;
}

QCoro::Task<bool> WvnAudioPlayer_c::_resetAudioSource(SongAudioSrc_c source, SourceReady onReady,
                                                      MyAudioQuality_e quality, bool enableAutoBiliMV, bool enableMv,
                                                      QString artist, std::optional<MySrcImage_c> icon, QString name)
{
    const bool doCache = ports.src && ports.src->getCacheConfig().doCacheNetworkMusic;
    currentTimeThrottle.notify(0);
    setCurrentValue(0);

    auto parsing = parseAVSrc(source, quality, enableAutoBiliMV, enableMv, MyVideoQuality_e::Upper);
    const ParsedAVSrc parsed = co_await parsing;
    if (!parsed.audio)
        co_return false;
    const SongAudioSrc_c &audio = *parsed.audio;
    if (!playingAudioSrc || !(*playingAudioSrc == audio))
        setSrcType(MyAVSrcType_e::OnlyAudio);
    playingVideoSrc.reset();
    playingAudioSrc = audio;
    playingQuality.value = audio.info->quality;
    const MySrcType_e kind = audio.info->type;
    if (parsed.needsLookup && (kind == MySrcType_e::Local || kind == MySrcType_e::LocalCache) && !isFile(audio.src))
        co_return false;
    if (onReady)
        co_await onReady(source, audio);

    try {
        auto opening = openResolved(source, parsed, quality, enableAutoBiliMV, enableMv, doCache, artist, icon, name);
        co_return co_await opening;
    } catch (const WvnPlayerGone &) {
        throw;
    } catch (const MpvEngineGone &) {
        throw;
    } catch (const std::exception &e) {
        EntityLog::audioStore().severe(MyLogItem(
            QStringLiteral("音乐播放失败"),
            {QStringLiteral("MyAudioPlayer._resetAudioSource - err - 1"), QString::fromUtf8(e.what()), source.toString()}));
    }
    co_return false;
}

QCoro::Task<bool> WvnAudioPlayer_c::openResolved(SongAudioSrc_c source, ParsedAVSrc parsed, MyAudioQuality_e quality,
                                                 bool enableAutoBiliMV, bool enableMv, bool doCache, QString artist,
                                                 std::optional<MySrcImage_c> icon, QString name)
{
    const SongAudioSrc_c audio = *parsed.audio;
    // what the previous song added to the engine goes
    setMKCommand(QStringLiteral("change-list audio-files clr \"\""));
    setMKCommand(QStringLiteral("change-list http-header-fields clr \"\""));
    audioLockCache.reset();
    videoLockCache.reset();

    std::optional<SongVideoSrc_c> video = parsed.video;
    if (enableMv && enableAutoBiliMV && source.info->type == MySrcType_e::Bili && !video) {
        // a local copy of the audio leaves the video to be found on the site
        auto [value, ok] = co_await mediaSrcToUrl(source);
        if (ok && value && !value->video.isEmpty())
            video = MyVideoQuality_c::switchQuality(value->video);
    }

    auto building = mediaOf(audio, parsed.key, quality);
    const std::optional<OpenMedia> media = co_await building;
    if (!media)
        co_return false;
    if (media->abandoned)
        co_return true;

    const std::optional<qint64> duration = audio.info->duration > 0 ? std::optional<qint64>(audio.info->duration)
                                                                     : std::nullopt;
    updateTaskbarItem(name, artist, duration, icon);

    bool opened = false;
    if (!video) {
        opened = co_await openMedia(media->uri, media->headers);
    } else {
        setSrcType(MyAVSrcType_e::Video);
        playingVideoSrc = video;
        // one item appended to the list cleared above: as a whole property value the
        // engine would split the URI at its path-list separator, the ":" of "http:"
        const QStringList addAudio{QStringLiteral("change-list"), QStringLiteral("audio-files"),
                                   QStringLiteral("append"), media->uri};
        co_await _mkPlayer->command(addAudio);
        const bool localVideo = video->info->type == MySrcType_e::LocalCache || video->info->type == MySrcType_e::Local;
        const QString videoUri = localVideo ? fileUri(video->src) : video->src;
        auto opening = openMedia(videoUri, WvnNetManager_c::getBiliSrcHeaders(video->src));
        opened = co_await opening;
    }
    if (!opened)
        co_return false;

    if (doCache) {
        if (media->cacheable)
            audioLockCache = WvnMediaSrcLockCache_c{parsed.key, audio, std::nullopt,
                WvnMediaSrcLockCache_c::getAudioName(MyAudioQuality_c::toName(quality))};
        videoLockCache = WvnMediaSrcLockCache_c{parsed.key, std::nullopt, video,
            WvnMediaSrcLockCache_c::getVideoName(MyVideoQuality_c::qualityToName())};
    }
    co_return true;
}

QCoro::Task<std::optional<WvnAudioPlayer_c::OpenMedia>> WvnAudioPlayer_c::mediaOf(
    SongAudioSrc_c audio, qint64 key, MyAudioQuality_e quality)
{
    const QString &text = audio.src;
    const auto streamed = [](std::optional<QString> uri, MyHeaders headers) -> std::optional<OpenMedia> {
        if (!uri)
            return std::nullopt;
        return OpenMedia{*uri, std::move(headers), true, false};
    };
    switch (audio.info->type) {
    case MySrcType_e::Bili:
        co_return streamed(fullUri(text), WvnNetManager_c::getBiliSrcHeaders(text));
    case MySrcType_e::UrlLink:
    case MySrcType_e::Undefined:
        co_return streamed(fullUri(text), MyHeaders());
    case MySrcType_e::AliDrive: {
        const std::optional<MyHeaders> headers = co_await WvnNetManager_c::getAliDriveHeaders();
        co_return streamed(fullUri(text), headers.value_or(MyHeaders()));
    }
    case MySrcType_e::BaiduPan: {
        auto [url, headers] = co_await SongAudioSrcInfo_c::parseUseAudioSrcToPathAndHeaders(audio);
        if (!url)
            co_return std::nullopt;
        co_return streamed(fullUri(*url), headers.value_or(MyHeaders()));
    }
    case MySrcType_e::Webdav: {
        if (ports.audioStore && ports.audioStore->isPlayAfterLoadComplete())
            co_return co_await downloadedMediaOf(audio, key, quality);
        auto [url, headers] = co_await SongAudioSrcInfo_c::parseUseAudioSrcToPathAndHeaders(audio);
        co_return streamed(url, headers.value_or(MyHeaders()));
    }
    case MySrcType_e::MyLink:
    case MySrcType_e::MyId:
        co_return streamed(fullUri(text), WvnNetManager_c::getMySrcHeaders(text, true));
    case MySrcType_e::MyCos:
        co_return streamed(fullUri(text), WvnNetManager_c::getMyCosHeaders(text, true));
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::LocalCacheId:
        co_return OpenMedia{fileUri(text), MyHeaders(), false, false};
    case MySrcType_e::Asset: {
        const std::optional<QByteArray> bytes = MyAssets::load(text);
        if (!bytes)
            co_return std::nullopt;
        // the engine reads a data URL through its own data protocol
        co_return OpenMedia{QStringLiteral("data://application/octet-stream;base64,") + QString::fromLatin1(bytes->toBase64()),
                            MyHeaders(), false, false};
    }
    case MySrcType_e::Disable:
        co_return std::nullopt;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<WvnAudioPlayer_c::OpenMedia>> WvnAudioPlayer_c::downloadedMediaOf(
    SongAudioSrc_c audio, qint64 key, MyAudioQuality_e quality)
{
    if (!ports.src)
        co_return std::nullopt;
    const WvnMediaSrcLockCache_c job{key, audio, std::nullopt,
                                     WvnMediaSrcLockCache_c::getAudioName(MyAudioQuality_c::toName(quality))};
    const std::shared_ptr<const SongEntity_c> song = ports.playlist ? ports.playlist->currentSong() : nullptr;
    const auto stillCurrent = [this, song] { return (ports.playlist ? ports.playlist->currentSong() : nullptr) == song; };
    const std::weak_ptr<bool> alive = m_alive;
    const WvnFileCacheManager_c::ProgressFn progress = [this, alive, stillCurrent](qint64 received, qint64 total) {
        if (alive.expired() || !stillCurrent())
            return;
        setCacheLength(total > 0 && received >= 0 ? double(received) / double(total) : 1.0);
    };
    auto fetch = ports.src->audioCache().putSrcToDirFile(job, key, job.fileName, progress);
    const std::optional<QString> file = co_await fetch;
    if (alive.expired())
        throw WvnPlayerGone();
    if (!file)
        co_return std::nullopt;
    if (!stillCurrent())
        co_return OpenMedia{QString(), MyHeaders(), false, true};
    co_return OpenMedia{fileUri(*file), MyHeaders(), false, false};
}

QCoro::Task<> WvnAudioPlayer_c::updateTaskbarItem(QString name, QString artist, std::optional<qint64> duration,
                                                  std::optional<MySrcImage_c> icon)
{
    if (!ports.taskbar)
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    WvnMediaItem_c item;
    item.title = name;
    item.artist = artist;
    item.duration = duration;
    std::optional<QUrl> cover;
    if (icon) {
        cover = co_await MySrcImageExtend_c::toUri(*icon);
        if (const auto headers = co_await WvnNetManager_c::autoGetHeaders(icon->toMySrc()))
            item.coverHeaders = *headers;
    }
    if (alive.expired() || !ports.taskbar)
        co_return;
    if (cover)
        item.coverUri = cover->toString(QUrl::FullyEncoded);
    else if (ports.src)
        item.coverUri = fileUri(ports.src->defaultCoverPath());
    ports.taskbar->cUpdateMediaItem(item);
}
