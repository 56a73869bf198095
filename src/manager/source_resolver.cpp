/*
 * Works out how a song source is opened: a table gives each source kind its way of opening,
 * address, headers and local search, and the rest follows that row. A request goes from resolve to
 * resolveSources, which looks for a local copy, asks the playlist port for play URLs where the
 * kind needs them, and picks the quality. mediaOf then turns the chosen audio into an address with
 * headers. The steps are coroutines, so those that touch members after a wait first check through
 * m_alive that the resolver still exists.
 */
#include "manager/source_resolver.h"

#include "database/manager/database.h"
#include "database/sql/local_song.h"
#include "database/sql/song_hash.h"
#include "entity/song_entity.h"
#include "entity/webdav_entity.h"
#include "manager/file_cache_manager.h"
#include "manager/net_manager.h"
#include "quillon/util/assets.h"
#include "quillon/util/files.h"
#include "quillon/util/global_util.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

using W = WvnOpenWay_e;
using A = WvnAddressFrom_e;
using H = WvnHeaderSet_e;
using L = WvnLocalLookup_e;
using N = WvnNameFrom_e;

//                                  way              address             headers            full   path                pathHeaders        service download lookup            name
constexpr SourceOpening kBili      {W::Stream,       A::Text,            H::VideoSite,      true,  A::None,            H::None,           true,   false,   L::Always,         N::None};
// With the full column true, the text has to pass fullUri before it is opened, so a link of
// another scheme gives no media.
constexpr SourceOpening kUrlLink   {W::Stream,       A::Text,            H::None,           true,  A::Text,            H::None,           false,  false,   L::Always,         N::Text};
constexpr SourceOpening kAliDrive  {W::Stream,       A::Text,            H::AliDrive,       true,  A::Text,            H::AliDrive,       true,   false,   L::Always,         N::None};
// The text is probed for a redirect first, and the file name comes from appInfo1 because the text
// is not used for it.
constexpr SourceOpening kBaiduPan  {W::Stream,       A::RedirectProbe,   H::BaiduPan,       true,  A::RedirectProbe,   H::BaiduPan,       true,   false,   L::Always,         N::AppInfo1};
// The one row with download true, so playAfterLoadComplete affects this kind alone. Its address is
// built by getWebdavAccess together with the headers and skips fullUri.
constexpr SourceOpening kWebdav    {W::Stream,       A::WebdavUrl,       H::Webdav,         false, A::WebdavUrl,       H::Webdav,         false,  true,    L::Always,         N::WebdavPath};
constexpr SourceOpening kMyLink    {W::Stream,       A::Text,            H::ServiceMedia,   true,  A::Text,            H::ServiceMedia,   false,  false,   L::Always,         N::Text};
// The two header columns differ here: streaming sends the ServiceMedia set, while
// parseUseAudioSrcToPathAndHeaders hands out the ObjectStorage set.
constexpr SourceOpening kMyId      {W::Stream,       A::Text,            H::ServiceMedia,   true,  A::Text,            H::ObjectStorage,  true,   false,   L::Always,         N::None};
constexpr SourceOpening kMyCos     {W::Stream,       A::Text,            H::ObjectStorage,  true,  A::Text,            H::ObjectStorage,  false,  false,   L::Always,         N::Text};
// A file that exists is opened directly; the search for another copy starts only once it is gone.
constexpr SourceOpening kLocal     {W::File,         A::Text,            H::None,           false, A::Text,            H::None,           false,  false,   L::WhenFileMissing, N::Text};
constexpr SourceOpening kCache     {W::CachedFile,   A::Text,            H::None,           false, A::Text,            H::None,           false,  false,   L::WhenFileMissing, N::Text};
constexpr SourceOpening kCacheId   {W::CachedFile,   A::Text,            H::None,           false, A::Text,            H::None,           false,  false,   L::Never,          N::None};
constexpr SourceOpening kAsset     {W::AssetDataUri, A::Text,            H::None,           false, A::Text,            H::None,           false,  false,   L::Never,          N::Text};
// The way None makes mediaSrcToUrl report failure, so resolve ends without audio.
constexpr SourceOpening kDisable   {W::None,         A::None,            H::None,           false, A::None,            H::None,           false,  false,   L::Never,          N::None};
constexpr SourceOpening kUndefined {W::Stream,       A::Text,            H::None,           true,  A::Text,            H::None,           false,  false,   L::Always,         N::Text};

std::optional<QString> fullUri(const QString &text)
{
    const auto url = MyGlobalUtil_c::tryParseFullUri(text);
    if (!url)
        return std::nullopt;
    // a typed link reaches the engine: none of its own protocols (lavfi, edl, fd, memory…)
    const QString scheme = url->scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("file"))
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
    // A recorded name wins over the one derived from the kind; an empty one counts as missing.
    if (info.fileName && !info.fileName->isEmpty())
        return info.fileName;
    switch (SourceResolver::openingOf(info.type).nameFrom) {
    case WvnNameFrom_e::None:
        return std::nullopt;
    case WvnNameFrom_e::Text:
        return MyFiles::getFileName(source.src);
    case WvnNameFrom_e::AppInfo1:
        if (info.appInfo1)
            return MyFiles::getFileName(*info.appInfo1);
        return std::nullopt;
    case WvnNameFrom_e::WebdavPath: {
        // The last path part is cut out before decoding, so an encoded slash (%2F) inside a name
        // does not split it. "%E6%AD%8C.mp3" becomes "歌.mp3".
        const QString raw = MyFiles::getFileName(WebdavSrc_c::fromString(source.src).info->path);
        // a name that does not decode to text stays as it was written
        if (auto decoded = MyFiles::strictUtf8(QByteArray::fromPercentEncoding(raw.toUtf8())))
            return decoded;
        return raw;
    }
    }
    return std::nullopt;
}

// A local copy named by a song-digest row whose file exists; the last such row wins.
QCoro::Task<std::optional<SongAudioSrc_c>> copyByDigests(SongAudioSrc_c source)
{
    std::optional<QString> md5 = source.info->hash_md5;
    std::optional<QString> sha1 = source.info->hash_sha1;
    // A MyId text can carry both digests itself: "ab_cd" gives md5 "ab" and sha1 "cd". It is read
    // only when no md5 is recorded, and a text without exactly one underscore leaves the recorded
    // values as they are.
    if (source.info->type == MySrcType_e::MyId && (!md5 || md5->isEmpty())) {
        const QStringList parts = source.src.split(u'_');
        if (parts.size() == 2) {
            md5 = parts[0];
            sha1 = parts[1];
        }
    }
    const bool noMd5 = !md5 || md5->isEmpty();
    const bool noSha1 = !sha1 || sha1->isEmpty();
    // With neither digest there is nothing to search by, and with the database closed nothing to
    // search in; both count as no copy found.
    if ((noMd5 && noSha1) || !WvnDataBase::isOpen())
        co_return std::nullopt;
    // An empty digest is passed as none, the same as one that was never recorded.
    auto query = SongHashEntityDB::findByHash(noMd5 ? std::nullopt : md5, noSha1 ? std::nullopt : sha1);
    const auto rows = co_await query;
    std::optional<SongAudioSrc_c> copy;
    if (!rows)
        co_return copy;
    for (const SongHashEntityDB &row : *rows) {
        const QFileInfo fi(row.path);
        if (row.path.isEmpty() || !fi.isFile())
            continue;
        // The copy is described as a Local source with its size read from disk and the digests of
        // its row. Only the duration and a recorded file name come from the wanted source.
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
    // Only the first audio source of each song is tested; when its file is gone the next row is
    // tried.
    for (const LocalSongEntityDB &row : *rows) {
        const auto song = row.data();
        if (song && !song->audio.isEmpty() && MyFiles::isFile(song->audio.first().src))
            co_return song->audio.first();
    }
    co_return std::nullopt;
}

} // namespace

// The references returned point at constants with static lifetime, so callers may hold them across
// a co_await.
const SourceOpening &SourceResolver::openingOf(MySrcType_e kind)
{
    switch (kind) {
    case MySrcType_e::Bili: return kBili;
    case MySrcType_e::UrlLink: return kUrlLink;
    case MySrcType_e::AliDrive: return kAliDrive;
    case MySrcType_e::BaiduPan: return kBaiduPan;
    case MySrcType_e::Webdav: return kWebdav;
    case MySrcType_e::MyLink: return kMyLink;
    case MySrcType_e::MyId: return kMyId;
    case MySrcType_e::MyCos: return kMyCos;
    case MySrcType_e::Local: return kLocal;
    case MySrcType_e::LocalCache: return kCache;
    case MySrcType_e::LocalCacheId: return kCacheId;
    case MySrcType_e::Asset: return kAsset;
    case MySrcType_e::Disable: return kDisable;
    case MySrcType_e::Undefined: return kUndefined;
    }
    // Reached for a value outside the enumeration, which is treated like Disable and never opened.
    return kDisable;
}

// The same source gives the same key here, in the cache lookup and in Ready::key, so a file stored
// under that key can be found again.
qint64 SourceResolver::srcKeyOf(const SongAudioSrc_c &source)
{
    return WvnFileCacheManager_c::idOfKey(SongEntity_c::audioSrcToKey(source));
}

// ---------------------------------------------------------------- the local-copy search

QCoro::Task<SourceResolver::CacheSrc> SourceResolver::tryGetCacheSrc(
    SongAudioSrc_c source, std::optional<qint64> audioSrcKey, bool enableVideo, bool enableAutoBiliVideo)
{
    const qint64 key = audioSrcKey ? *audioSrcKey : srcKeyOf(source);
    const MySrcType_e type = source.info->type;
    bool needsLookup = true;
    switch (openingOf(type).lookup) {
    case WvnLocalLookup_e::Always:
        break;
    case WvnLocalLookup_e::WhenFileMissing:
        needsLookup = !MyFiles::isFile(source.src);
        break;
    case WvnLocalLookup_e::Never:
        needsLookup = false;
        break;
    }
    // The result holds no audio, which resolveSources reads as: go on with the source itself.
    if (!needsLookup)
        co_return CacheSrc{};

    // The resolver can be destroyed while a search waits. The two searches below are free
    // functions that touch no member, so the check comes just before m_ports is read.
    const AliveToken::Watch alive = m_alive.watch();
    auto byDigests = copyByDigests(source);
    if (auto copy = co_await byDigests)
        co_return CacheSrc{needsLookup, copy, std::nullopt};
    // Tried after the digests because a file name is the weaker match: different recordings can
    // share one.
    auto byFileName = copyByFileName(source);
    if (auto copy = co_await byFileName)
        co_return CacheSrc{needsLookup, copy, std::nullopt};
    if (!alive)
        throw WvnObjectGone();

    WvnFileCacheManager_c *audioCache = m_ports.src ? &m_ports.src->audioCache() : nullptr;
    // From here on, finding nothing is answered with the source itself as audio. resolveSources
    // compares the two, so this does not pass for a copy.
    if (!audioCache)
        co_return CacheSrc{needsLookup, source, std::nullopt};
    auto lookup = audioCache->getCacheEntry(key);
    // No member is used after this wait, so the watch is not checked again.
    const auto entry = co_await lookup;
    if (!entry || entry->files.isEmpty())
        co_return CacheSrc{needsLookup, source, std::nullopt};
    // by name, so that of two qualities the same one wins on every system
    QStringList files = entry->files;
    std::sort(files.begin(), files.end(),
              [](const QString &a, const QString &b) { return MyFiles::getFileName(a) < MyFiles::getFileName(b); });
    // Cached video is wanted only for Bili sources and only with both switches on.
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
    // The kind comes from the cache record and later selects the table row the file is opened by.
    // Without an audio file this stays empty and the caller falls back to the source, even if a
    // video was found.
    if (audioFile)
        found.audio = SongAudioSrc_c(*audioFile, SongAudioSrcInfo_c(entry->kind, QFileInfo(*audioFile).size()));
    if (videoFile) {
        SongVideoSrcInfo_c info(MySrcType_e::LocalCache);
        info.size = QFileInfo(*videoFile).size();
        found.video = SongVideoSrc_c(*videoFile, info);
    }
    co_return found;
}

// ---------------------------------------------------------------- resolution

QCoro::Task<SourceResolver::Resolved> SourceResolver::askPlaylist(SongAudioSrc_c source)
{
    // Without a playlist store the answer is the same as for a kind that needs no URLs: use the
    // source as it stands.
    if (!m_ports.playlist)
        co_return Resolved{std::nullopt, true};
    auto asking = m_ports.playlist->mediaSrcToUrl(source);
    co_return co_await asking;
}

// Three answers are possible: (none, false) means the source cannot be played, (none, true) means
// its own text is enough, and a value carries the audio and video candidates to choose from.
QCoro::Task<SourceResolver::Resolved> SourceResolver::mediaSrcToUrl(SongAudioSrc_c source)
{
    const SourceOpening &opening = openingOf(source.info->type);
    if (opening.way == WvnOpenWay_e::None)
        co_return Resolved{std::nullopt, false};
    if (!opening.serviceResolution)
        co_return Resolved{std::nullopt, true};
    auto asking = askPlaylist(source);
    co_return co_await asking;
}

// Runs the same resolution as resolve but stops before mediaOf, so no redirect is probed and no
// WebDAV access is requested.
QCoro::Task<SourceResolver::ParsedAVSrc> SourceResolver::parseAVSrc(SongAudioSrc_c source, MyAudioQuality_e quality,
                                                                    bool enableAutoBiliVideo, bool enableVideo)
{
    Request request{source, quality, enableAutoBiliVideo, enableVideo, false};
    auto resolving = resolveSources(request);
    Ready ready = co_await resolving;
    // Ready derives from ParsedAVSrc; the cast moves out just that base part.
    co_return static_cast<ParsedAVSrc &&>(ready);
}

QCoro::Task<SourceResolver::Ready> SourceResolver::resolve(Request request)
{
    const AliveToken::Watch alive = m_alive.watch();
    auto resolving = resolveSources(request);
    Ready ready = co_await resolving;
    // mediaOf below is a member call, so a resolver destroyed during the wait has to end here with
    // an exception.
    if (!alive)
        throw WvnObjectGone();
    // Unresolved: the caller gets the key but no media.
    if (!ready.audio)
        co_return ready;
    if (ready.video)
        ready.videoMedia = videoMediaOf(*ready.video);
    // The kind tested is that of the chosen audio, not of the request: a WebDAV song for which a
    // Local copy was found is opened at once. Otherwise media stays empty, and fetchFirst is the
    // method that makes one by downloading.
    if (request.playAfterLoadComplete && openingOf(ready.audio->info->type).downloadFirst) {
        ready.downloadFirst = true;
        co_return ready;
    }
    auto building = mediaOf(*ready.audio);
    ready.media = co_await building;
    co_return ready;
}

// The request is taken by value because the coroutine outlives the call expression; the reference
// to its source below points into the coroutine's own copy and stays valid across the waits.
QCoro::Task<SourceResolver::Ready> SourceResolver::resolveSources(Request request)
{
    const AliveToken::Watch alive = m_alive.watch();
    const SongAudioSrc_c &source = request.source;
    Ready ready;
    // Taken from the requested source before any copy replaces it, so the key does not depend on
    // where the audio is found.
    ready.key = srcKeyOf(source);
    const bool videoWanted = request.enableMv && request.enableAutoBiliMV;
    auto search = tryGetCacheSrc(source, ready.key, request.enableMv, request.enableAutoBiliMV);
    const CacheSrc local = co_await search;
    if (!alive)
        throw WvnObjectGone();
    ready.needsLookup = local.needsLookup;
    const SongAudioSrc_c r = local.audio ? *local.audio : source;

    // Asks for the copy when there is one. A copy of a kind such as Local needs no service, so no
    // URLs are requested for it.
    auto resolving = mediaSrcToUrl(r);
    auto [value, ok] = co_await resolving;
    if (!alive)
        throw WvnObjectGone();
    if (!ok) {
        ready.needsLookup = false;
        co_return ready;
    }
    // A kind that needs no URLs becomes a list of one audio candidate and no video, so the quality
    // choice below works the same for both cases.
    if (!value)
        value = SongSrcCacheValue_c{0, {r}, {}};
    // A cached video file goes before a streamed one.
    ready.video = local.video;
    if (!ready.video && videoWanted && !value->video.isEmpty())
        ready.video = MyVideoQuality_c::switchQuality(value->video);
    // the audio was found here: the site is asked for the video alone
    const bool copyFound = local.audio && !(*local.audio == source);
    // Example: a Bili song found as a Local file skipped the service above because of the copy's
    // kind, so its video is still unknown and the original source is asked. If the copy's kind
    // uses the service, it has already been asked and this is skipped.
    if (!ready.video && videoWanted && copyFound && source.info->type == MySrcType_e::Bili
        && !openingOf(r.info->type).serviceResolution) {
        auto asking = askPlaylist(source);
        auto [siteValue, siteOk] = co_await asking;
        if (!alive)
            throw WvnObjectGone();
        // A failure here is not passed on: the audio is already known, and the song plays without
        // video.
        if (siteOk && siteValue && !siteValue->video.isEmpty())
            ready.video = MyVideoQuality_c::switchQuality(siteValue->video);
    }
    ready.audio = MyAudioQuality_c::switchQuality(request.quality, value->audio);
    co_return ready;
}

// ---------------------------------------------------------------- addresses and headers

QCoro::Task<std::optional<MyHeaders>> SourceResolver::headerSet(WvnHeaderSet_e set, QString url, bool userAgent)
{
    switch (set) {
    case WvnHeaderSet_e::None:
    case WvnHeaderSet_e::Webdav: // comes with the address
        co_return std::nullopt;
    case WvnHeaderSet_e::VideoSite:
        co_return WvnNetManager_c::getBiliSrcHeaders(url);
    case WvnHeaderSet_e::AliDrive: {
        auto asking = WvnNetManager_c::getAliDriveMediaHeaders(url);
        const MyHeaders headers = co_await asking;
        // An empty set is turned into none, so callers see a single form of "no headers".
        co_return headers.isEmpty() ? std::nullopt : std::optional<MyHeaders>(headers);
    }
    case WvnHeaderSet_e::BaiduPan: {
        auto asking = WvnNetManager_c::getBaiduPanHeaders();
        co_return co_await asking;
    }
    case WvnHeaderSet_e::ServiceMedia:
        // Only this set and ObjectStorage take the userAgent flag; the others ignore it.
        co_return WvnNetManager_c::getMySrcHeaders(url, userAgent);
    case WvnHeaderSet_e::ObjectStorage:
        co_return WvnNetManager_c::getMyCosHeaders(url, userAgent);
    }
    co_return std::nullopt;
}

QCoro::Task<SourceResolver::PathAndHeaders> SourceResolver::addressOf(SongAudioSrc_c source, WvnAddressFrom_e from,
                                                                      WvnHeaderSet_e set, bool userAgent)
{
    const QString text = source.src;
    switch (from) {
    case WvnAddressFrom_e::None:
        co_return PathAndHeaders{};
    case WvnAddressFrom_e::Text: {
        auto headers = headerSet(set, text, userAgent);
        co_return PathAndHeaders{text, co_await headers};
    }
    case WvnAddressFrom_e::RedirectProbe: {
        if (text.isEmpty())
            co_return PathAndHeaders{};
        auto asking = headerSet(set, text, userAgent);
        const std::optional<MyHeaders> headers = co_await asking;
        // The probe sends the same headers as the later request. If it yields no target, the
        // original text is used as the address.
        auto probe = WvnNetManager_c::to().handleHttpGetRedirect(text, headers.value_or(MyHeaders()));
        const std::optional<QString> target = co_await probe;
        co_return PathAndHeaders{target.value_or(text), headers};
    }
    case WvnAddressFrom_e::WebdavUrl: {
        auto asking = WvnNetManager_c::getWebdavAccess(WebdavSrc_c::fromString(text));
        const auto access = co_await asking;
        // Without access there is no address, and mediaOf answers none.
        if (!access)
            co_return PathAndHeaders{};
        co_return PathAndHeaders{access->url, access->headers};
    }
    }
    co_return PathAndHeaders{};
}

// Uses the path columns of the table and no user agent, where mediaOf uses the address columns and
// asks for one. For Bili and Disable the result is an empty pair.
QCoro::Task<SourceResolver::PathAndHeaders> SourceResolver::parseUseAudioSrcToPathAndHeaders(SongAudioSrc_c source)
{
    const SourceOpening &opening = openingOf(source.info->type);
    auto addressing = addressOf(source, opening.path, opening.pathHeaders, false);
    co_return co_await addressing;
}

QCoro::Task<std::optional<WvnOpenMedia_c>> SourceResolver::mediaOf(SongAudioSrc_c audio)
{
    const QString text = audio.src;
    const SourceOpening &opening = openingOf(audio.info->type);
    switch (opening.way) {
    case WvnOpenWay_e::None:
        co_return std::nullopt;
    case WvnOpenWay_e::File:
    case WvnOpenWay_e::CachedFile:
        co_return WvnOpenMedia_c{fileUri(text), MyHeaders(), false};
    case WvnOpenWay_e::AssetDataUri: {
        // The whole asset is placed in the address itself, and base64 makes it a third larger: 3
        // bytes become 4 characters. An asset that cannot be loaded gives no media.
        const std::optional<QByteArray> bytes = MyAssets::load(text);
        if (!bytes)
            co_return std::nullopt;
        // the engine reads a data URL through its own data protocol
        co_return WvnOpenMedia_c{QStringLiteral("data://application/octet-stream;base64,")
                                     + QString::fromLatin1(bytes->toBase64()),
                                 MyHeaders(), false};
    }
    case WvnOpenWay_e::Stream: {
        auto addressing = addressOf(audio, opening.address, opening.headers, true);
        auto [address, headers] = co_await addressing;
        if (!address)
            co_return std::nullopt;
        // Rows with full false, such as WebDAV, pass their address on unchanged; the others have
        // it checked and encoded.
        const std::optional<QString> uri = opening.fullUri ? fullUri(*address) : address;
        if (!uri)
            co_return std::nullopt;
        co_return WvnOpenMedia_c{*uri, headers.value_or(MyHeaders()), true};
    }
    }
    co_return std::nullopt;
}

// A video outside the local kinds gets the video-site headers whatever its kind, since the table's
// header column is not consulted here.
WvnOpenMedia_c SourceResolver::videoMediaOf(const SongVideoSrc_c &video)
{
    if (openingOf(video.info->type).isLocal())
        return WvnOpenMedia_c{fileUri(video.src), MyHeaders(), false};
    return WvnOpenMedia_c{video.src, WvnNetManager_c::getBiliSrcHeaders(video.src), true};
}

// Downloads the audio into the cache and returns the finished file as local media without headers.
// The key should be the one from Ready, so that a later tryGetCacheSrc looks under the same entry.
QCoro::Task<std::optional<WvnOpenMedia_c>> SourceResolver::fetchFirst(SongAudioSrc_c audio, qint64 key,
                                                                      MyAudioQuality_e quality, ProgressFn progress)
{
    if (!m_ports.src)
        co_return std::nullopt;
    const WvnMediaSrcLockCache_c job{key, audio, std::nullopt,
                                     WvnMediaSrcLockCache_c::getAudioName(MyAudioQuality_c::toName(quality))};
    // The port is read before the wait and no member after it, so no watch is needed here.
    auto fetch = m_ports.src->audioCache().putSrcToDirFile(job, key, job.fileName, std::move(progress));
    const std::optional<QString> file = co_await fetch;
    // A download that yields no file gives no media; there is no fallback to streaming in this
    // method.
    if (!file)
        co_return std::nullopt;
    co_return WvnOpenMedia_c{fileUri(*file), MyHeaders(), false};
}
