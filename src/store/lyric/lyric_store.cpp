/*
 * Finds, loads and holds the lyric of the current song. A lyric arrives by a binding, through
 * set_slrc and get_lrcSrc, or ready-made through set_slrc_bySrc; both end in setCurrent, which
 * hands it to the line tracker and signals the change. load_lyric_src is the common reader that
 * picks file, WebDAV or cloud by the record's type. load_lyric_src_fromSong searches for a song's
 * lyric in its binding, then the lyric cache, then the audio's tags or a neighbouring .lrc, and
 * returns the find without making it current. onInit must run before to() can give the store.
 */
#include "store/lyric/lyric_store.h"

#include "cantrel/cantrel.h"
#include "database/manager/database.h"
#include "database/sql/lyric_cache.h"
#include "manager/ffmpeg_helper.h"
#include "manager/media_coder.h"
#include "manager/media_info.h"
#include "manager/net_manager.h"
#include "manager/source_resolver.h"
#include "quillon/store/store_setting_impl.h"
#include "quillon/util/files.h"
#include "quillon/util/logger.h"
#include "quillon/util/setting_keys/lyric.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

// Not owned: onInit sets it, and onClose or the destructor clears it, but only while it still
// points to the store that is going away.
LyricStore *g_lyricStore = nullptr;

// The lyric file of an audio location: everything from the last "." becomes ".lrc".
std::optional<QString> lrcBeside(const QString &text)
{
    // Only the last dot counts: "a.b.mp3" becomes "a.b.lrc". Text without a dot gives none.
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    return text.left(dot) + QStringLiteral(".lrc");
}

LyricSrcEntity_c decodeText(const std::optional<QString> &text)
{
    // Missing or empty text gives an empty lyric rather than none, so callers take it as found.
    if (!text || text->isEmpty())
        return LyricSrcEntity_c();
    return Cantrel_c::decodeLrcString(*text);
}

using AudioFound = std::pair<std::optional<LyricSrcEntity_c>, std::optional<LyricSourceType_e>>;

} // namespace

LyricStore::LyricStore(QObject *parent)
    : MyStore(parent)
    , m_tracker(new LyricLineTracker(this))
{
}

LyricStore::~LyricStore()
{
    if (g_lyricStore == this)
        g_lyricStore = nullptr;
}

// Null before onInit and after onClose.
LyricStore *LyricStore::to()
{
    return g_lyricStore;
}

const MyLogger &LyricStore::mylog()
{
    static const MyLogger logger(QStringLiteral("LyricStore"));
    return logger;
}

// One map for the whole process, created on first use. The song search reads it by
// SongEntity_c::audioSrcToKey, so entries must be stored under that same key.
QHash<QString, SongLyricSrc_c> &LyricStore::songLrcMap()
{
    static QHash<QString, SongLyricSrc_c> map;
    return map;
}

void LyricStore::onInit(WvnAudioPlayer_c *player)
{
    g_lyricStore = this;
    m_tracker->onInit(player);
}

void LyricStore::onClose()
{
    m_tracker->onClose();
    if (g_lyricStore == this)
        g_lyricStore = nullptr;
}

QCoro::Task<> LyricStore::initDo()
{
    co_await MyStore::initDo();
    auto read = readSettings({WvnSettingKey::LyricOffSetTime});
    const MySettingRows rows = co_await read;
    // The offset lives in the tracker, so it is taken out of the rows by hand. A missing row or
    // text that is not a number leaves the tracker's offset as it was.
    if (const std::optional<QString> offset = rows.text(WvnSettingKey::LyricOffSetTime)) {
        bool ok = false;
        const double seconds = offset->toDouble(&ok);
        if (ok)
            m_tracker->setOffSetTime(seconds);
    }
    applySettings(rows);
    finishLoad();
}

// None flips the setting, while a value sets it.
void LyricStore::setEnableAutoGetLyric(std::optional<bool> value)
{
    enableAutoGetLyric.set(value.value_or(!enableAutoGetLyric));
}

void LyricStore::setDoCacheAndUploadLyric()
{
    doCacheAndUploadLyric.set(!doCacheAndUploadLyric);
}

// ---------------------------------------------------------------- the current lyric

void LyricStore::setCurrent(std::optional<LyricEntity_c> slrc, std::optional<SongLyricSrc_c> lyricSrc,
                            std::optional<LyricSourceType_e> kind)
{
    // Makes any set_slrc still waiting for its text stale, so a late answer cannot replace the
    // lyric set here.
    m_slrcChanges.invalidate();
    m_slrcSourceType = kind;
    m_tracker->setCurrentLyric(std::move(slrc), std::move(lyricSrc), true);
    emit slrcChanged();
    update();
}

void LyricStore::clear_slrc()
{
    // A load still under way must not bring a lyric back after the clearing.
    m_slrcChanges.invalidate();
    m_tracker->setCurrentLyric(std::nullopt, std::nullopt, false);
    emit slrcChanged();
    update();
}

void LyricStore::clearCurrentLyric()
{
    // Without a binding set_slrc loads nothing; it goes straight to setCurrent, which also resets
    // the source type to none.
    detach(set_slrc(std::nullopt, std::nullopt), "LyricStore.set_slrc");
}

void LyricStore::reScrollToCurrentLine()
{
    m_tracker->set_slrcIndex_byIndex(std::nullopt);
}

void LyricStore::clearOverlayLines()
{
    ILyricOverlayPort *overlay = m_tracker->overlay;
    if (!overlay || !overlay->isShowOverlay())
        return;
    const CantrelOverlayType_e kind = overlay->lyricOverlayType();
    // Only these two kinds are sent the empty line; with another kind chosen, or the overlay not
    // shown, nothing goes out.
    if (kind != CantrelOverlayType_e::statuBar && kind != CantrelOverlayType_e::Desktop)
        return;
    BarrageMsg_c message;
    message.cmd = 10;
    message.content = "";
    overlay->outData(message);
}

// Allows the remembered text to be used. True means a lyric was loaded and made current; false
// covers no binding, a failed load and a call overtaken by a newer one.
QCoro::Task<bool> LyricStore::set_slrc(std::optional<SongLyricSrc_c> binding, std::optional<LyricSourceType_e> kind)
{
    return set_slrc(std::move(binding), kind, false);
}

QCoro::Task<bool> LyricStore::set_slrc(std::optional<SongLyricSrc_c> binding, std::optional<LyricSourceType_e> kind,
                                       bool doReLoad)
{
    if (!binding) {
        setCurrent(std::nullopt, std::nullopt, kind);
        co_return false;
    }
    const AliveToken::Watch alive = m_alive.watch();
    // If a second call starts while the first is loading, the first one's ticket goes stale and
    // its answer is dropped, whichever load ends first. The ticket must be checked before
    // setCurrent, which invalidates it as well.
    const Generation::Ticket ticket = m_slrcChanges.next();
    auto loading = get_lrcSrc(*binding, true, doReLoad);
    const std::optional<LyricSrcEntity_c> lyric = co_await loading;
    if (!alive || !m_slrcChanges.isCurrent(ticket))
        co_return false;
    if (!lyric) {
        // The binding is kept although its text could not be had, so the tracker still knows what
        // the song is bound to.
        setCurrent(std::nullopt, binding, kind);
        co_return false;
    }
    bool ok = false;
    const qint64 id = binding->src.toLongLong(&ok);
    LyricEntity_c record;
    record.lrcid = ok ? id : -1;
    // Only the text was loaded; the record's descriptive fields are not filled in.
    record.infoAvailable = false;
    record.srcAvailable = true;
    record.src = *lyric;
    setCurrent(std::move(record), binding, kind);
    co_return true;
}

void LyricStore::set_slrc_bySrc(LyricSrcEntity_c lyric, std::optional<LyricSourceType_e> kind,
    std::optional<qint64> lrcid, std::optional<SongLyricSrc_c> lyricSrc, std::optional<LyricSrcInfo_c> srcInfo,
    qint64 type)
{
    LyricEntity_c record;
    record.lrcid = lrcid.value_or(-1);
    record.type = type;
    record.infoAvailable = false;
    record.srcAvailable = true;
    if (srcInfo)
        record.src_info = *srcInfo;
    record.src = std::move(lyric);
    std::optional<SongLyricSrc_c> binding = std::move(lyricSrc);
    // Without a binding from the caller, one is built from the type: 101 binds to the file
    // position, 200 and -1 to the id, so type 200 with lrcid 42 gives "42" as MyId. Other types
    // keep the binding the tracker already has.
    if (!binding) {
        if (type == 101) {
            const QString at = srcInfo ? srcInfo->src_position.value_or(QString()) : QString();
            binding = SongLyricSrc_c(at, std::make_shared<SongAppendLyricInfo_c>(MySrcType_e::Local));
        } else if (type == 200 || type == -1) {
            binding = SongLyricSrc_c(lrcid ? QString::number(*lrcid) : QString(),
                                     std::make_shared<SongAppendLyricInfo_c>(MySrcType_e::MyId));
        } else {
            binding = m_tracker->lyricSrc();
        }
    }
    setCurrent(std::move(record), std::move(binding), kind);
}

QCoro::Task<std::optional<LyricSrcEntity_c>> LyricStore::autoMatchLyric(QString text, SongAudioSrc_c songSrc)
{
    // The service's first candidate is taken as the match and its text loaded without error tips.
    // No cloud port, no candidates or a failed load all give none.
    if (!cloud)
        co_return std::nullopt;
    auto asking = cloud->load_recommend_lyric(text, songSrc, songSrc.info->hash_md5, songSrc.info->hash_sha1);
    const QList<LyricEntity_c> found = co_await asking;
    if (found.isEmpty())
        co_return std::nullopt;
    auto loading = load_lyric_src(found.first(), false);
    co_return co_await loading;
}

QCoro::Task<> LyricStore::signOut_todo()
{
    set_lrcs_my(std::nullopt);
    co_return;
}

// ---------------------------------------------------------------- reading lyrics

QCoro::Task<std::optional<LyricSrcEntity_c>> LyricStore::readLyricFile(QString path)
{
    // The read runs on a pool thread so that a slow disk does not block the caller's thread; the
    // path is captured by value because the worker uses its own copy.
    auto reading = QtConcurrent::run([path] { return MyFiles::readRegularFile(path, maxLyricFileBytes); });
    const MyFiles::BoundedRead read = co_await reading;
    if (!read.bytes) {
        // a pipe would hold a worker for ever, a device or a huge file would fill the memory
        if (read.notRegular || read.tooLarge)
            mylog().warning(MyLogItem(QStringLiteral("歌词文件已跳过"), {read.error, path}));
        co_return std::nullopt;
    }
    // An empty file counts as a lyric without lines, whereas a file whose bytes cannot be turned
    // into text gives none.
    if (read.bytes->isEmpty())
        co_return LyricSrcEntity_c();
    // the codec's own reading: it also knows UTF-16 without a byte-order mark
    const std::optional<QString> text = Cantrel_c::lrcBytesToText(*read.bytes).text;
    if (!text)
        co_return std::nullopt;
    co_return decodeText(text);
}

QCoro::Task<std::optional<LyricSrcEntity_c>> LyricStore::readWebdavLyric(QString locator)
{
    const WebdavSrc_c source = WebdavSrc_c::fromString(locator);
    // through the connection's own client: the same credentials and certificate trust as
    // the song, and never more than a lyric file may hold
    auto reading = WvnNetManager_c::readWebdavFile(source, maxLyricFileBytes);
    const std::optional<QByteArray> bytes = co_await reading;
    // Only a failed read gives none; text that is empty or cannot be decoded comes back as an
    // empty lyric.
    if (!bytes)
        co_return std::nullopt;
    co_return decodeText(Cantrel_c::lrcBytesToText(*bytes).text);
}

QCoro::Task<std::optional<LyricSrcEntity_c>> LyricStore::load_lyric_src(LyricEntity_c record, bool doErrTip)
{
    try {
        // The type says which field locates the text: 101 reads the file at src_position, 110 the
        // WebDAV locator in src_position, and 200 asks the cloud for lrcid. Each case awaits
        // inside the try, so an exception from the read is logged below and becomes none.
        switch (record.type) {
        case 101: {
            if (!record.src_info.src_position || record.src_info.src_position->isEmpty())
                co_return std::nullopt;
            auto reading = readLyricFile(*record.src_info.src_position);
            co_return co_await reading;
        }
        case 110: {
            // Type 110 is read only for a WebDAV source; any other source type gives none.
            if (record.src_info.type != MySrcType_e::Webdav || !record.src_info.src_position)
                co_return std::nullopt;
            auto reading = readWebdavLyric(*record.src_info.src_position);
            co_return co_await reading;
        }
        case 200: {
            // A negative lrcid marks a record without a cloud id, so the service is not asked.
            if (record.lrcid < 0 || !cloud)
                co_return std::nullopt;
            auto loading = cloud->loadCloudLyric(record.lrcid, doErrTip);
            co_return co_await loading;
        }
        default:
            co_return std::nullopt;
        }
    } catch (const std::exception &e) {
        mylog().warning(MyLogItem(QStringLiteral("load_lyric_src"), {QString::fromUtf8(e.what())}));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<LyricSrcEntity_c>> LyricStore::load_lyric_builtIn(QString location,
                                                                           std::optional<MyHeaders> header)
{
    std::optional<QString> tag;
    // A network location needs the full media probe, and only there are the headers used.
    if (FFMpegHelper::isNetworkUrl(location)) {
        auto probing = WvnMediaCoder_c::to().getMediaInfo(location, header);
        const std::optional<WvnMediaInfo_c> info = co_await probing;
        if (info)
            tag = info->getTagLyric();
    } else {
        // a local file's tags alone: the probe's libraries stay unloaded until a song plays
        auto reading = WvnMediaCoder_c::to().getLocalTagLyric(location);
        tag = co_await reading;
    }
    if (!tag)
        co_return std::nullopt;
    co_return Cantrel_c::decodeLrcString(*tag);
}

QCoro::Task<std::optional<LyricSrcEntity_c>> LyricStore::load_lyric_builtOut(SongAudioSrc_c source)
{
    const MySrcType_e kind = source.info->type;
    // a WebDAV locator's text is its connection's id: the path inside decides
    const std::optional<QString> beside = lrcBeside(source.src);
    // WebDAV may pass without a sibling name here because its own case works one out from the
    // path. The other cases can dereference beside without a further check.
    if (!beside && kind != MySrcType_e::Webdav)
        co_return std::nullopt;
    LyricEntity_c record;
    switch (kind) {
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::LocalCacheId:
    case MySrcType_e::Asset:
        record.type = 101;
        record.src_info = LyricSrcInfo_c(kind, *beside);
        break;
    // A source of unknown kind is tried as a local file.
    case MySrcType_e::Undefined:
        record.type = 101;
        record.src_info = LyricSrcInfo_c(MySrcType_e::Local, *beside);
        break;
    case MySrcType_e::Webdav: {
        // The locator is parsed, its path changed and the whole written back as text, so the
        // sibling is read over the same connection: a path of "/m/a.flac" becomes "/m/a.lrc".
        WebdavSrc_c dav = WebdavSrc_c::fromString(source.src);
        const std::optional<QString> path = lrcBeside(dav.info->path);
        if (!path)
            co_return std::nullopt;
        dav.info->path = *path;
        record.type = 110;
        record.src_info = LyricSrcInfo_c(MySrcType_e::Webdav, dav.toString());
        break;
    }
    case MySrcType_e::UrlLink:
    case MySrcType_e::MyLink:
    case MySrcType_e::MyId:
    case MySrcType_e::MyCos:
        record.type = 110;
        record.src_info = LyricSrcInfo_c(kind, *beside);
        break;
    default:
        co_return std::nullopt;
    }
    auto loading = load_lyric_src(record);
    co_return co_await loading;
}

QCoro::Task<std::optional<LyricSrcEntity_c>> LyricStore::get_lrcSrc(SongLyricSrc_c binding, bool doErrTip,
                                                                   bool doReLoad)
{
    bool ok = false;
    const qint64 id = binding.src.toLongLong(&ok);
    // Only a binding whose text is a whole number of 0 or more can be loaded here: "123" passes, a
    // file path gives none.
    if (!ok || id < 0)
        co_return std::nullopt;
    // A reload skips the remembered text but still replaces it below when the load succeeds. The
    // id alone is the key, whatever the binding's type.
    if (!doReLoad)
        if (const auto it = lrcSrcMemo.constFind(id); it != lrcSrcMemo.cend())
            co_return *it;
    LyricEntity_c record;
    record.lrcid = id;
    switch (binding.info->type) {
    case MySrcType_e::MyId:
        record.type = 200;
        break;
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::LocalCacheId:
    case MySrcType_e::Asset:
        record.type = 101;
        break;
    case MySrcType_e::Disable:
    case MySrcType_e::Undefined:
        record.type = -1;
        break;
    default:
        record.type = 110;
    }
    // Taken before the wait, since the store may be gone when the text arrives; the memo is then
    // left alone and the text is still returned.
    const AliveToken::Watch alive = m_alive.watch();
    auto loading = load_lyric_src(record, doErrTip);
    std::optional<LyricSrcEntity_c> lyric = co_await loading;
    // Failures are not remembered, so the next call tries again.
    if (alive && lyric)
        lrcSrcMemo.insert(id, *lyric);
    co_return lyric;
}

// ---------------------------------------------------------------- the search

QCoro::Task<AudioFound> LyricStore::fromAudio(SongAudioSrc_c songSrc, SongAudioSrc_c openedSrc)
{
    const MySrcType_e openedKind = openedSrc.info->type;
    const QString at = openedSrc.src;
    // A cached copy is an ordinary local file, so its tags are tried first, whatever the song's
    // own source is. Without a lyric there, the search goes on by the song's source.
    if (openedKind == MySrcType_e::LocalCache || openedKind == MySrcType_e::LocalCacheId) {
        auto reading = load_lyric_builtIn(at);
        if (auto found = co_await reading)
            co_return AudioFound(std::move(found), LyricSourceType_e::Inner);
    }
    // The song's source picks the way and the headers, while the tags are read from the location
    // that was opened.
    const MySrcType_e kind = songSrc.info->type;
    std::optional<MyHeaders> headers;
    switch (kind) {
    case MySrcType_e::UrlLink:
    case MySrcType_e::LocalCache:
        break;
    case MySrcType_e::AliDrive: {
        auto asking = WvnNetManager_c::getAliDriveMediaHeaders(at);
        headers = co_await asking;
        break;
    }
    case MySrcType_e::BaiduPan: {
        auto asking = WvnNetManager_c::getBaiduPanHeaders();
        headers = co_await asking;
        break;
    }
    case MySrcType_e::MyLink:
        headers = WvnNetManager_c::getMySrcHeaders(at, false);
        break;
    case MySrcType_e::MyId:
    case MySrcType_e::MyCos:
        headers = WvnNetManager_c::getMyCosHeaders(at, false);
        break;
    case MySrcType_e::Webdav: {
        auto asking = WvnNetManager_c::getWebdavAccess(WebdavSrc_c::fromString(at));
        const std::optional<WvnNetManager_c::WebdavAccess> access = co_await asking;
        // Without access to the connection neither the tags nor the neighbouring file is tried.
        if (!access || access->url.isEmpty())
            co_return AudioFound();
        auto reading = load_lyric_builtIn(access->url, access->headers);
        if (auto found = co_await reading)
            co_return AudioFound(std::move(found), LyricSourceType_e::Inner);
        // The song's own source is passed because its kind is known to be WebDAV here; the opened
        // one may be a cached copy, which would lead to a different sibling.
        auto beside = load_lyric_builtOut(songSrc);
        if (auto found = co_await beside)
            co_return AudioFound(std::move(found), LyricSourceType_e::Out);
        co_return AudioFound();
    }
    case MySrcType_e::Local: {
        // Tags win over the .lrc next to the file, which is looked at only when the tags hold no
        // lyric.
        auto reading = load_lyric_builtIn(at);
        if (auto found = co_await reading)
            co_return AudioFound(std::move(found), LyricSourceType_e::Inner);
        auto beside = load_lyric_builtOut(openedSrc);
        if (auto found = co_await beside)
            co_return AudioFound(std::move(found), LyricSourceType_e::Out);
        co_return AudioFound();
    }
    default:
        co_return AudioFound();
    }
    // The sources that left the switch by break end here; for them only the tags are read, with
    // whatever headers were gathered.
    auto reading = load_lyric_builtIn(at, headers);
    if (auto found = co_await reading)
        co_return AudioFound(std::move(found), LyricSourceType_e::Inner);
    co_return AudioFound();
}

QCoro::Task<LyricSearchResult_c> LyricStore::load_lyric_src_fromSong(SongEntity_c song, SongAudioSrc_c songSrc,
    SongAudioSrc_c openedSrc, bool doErrTip, bool doUploadLyric, bool enableCache)
{
    LyricSearchResult_c result;
    // Recorded before the first wait, so it names the song of the latest search even while older
    // ones are running.
    m_song = std::make_pair(song, songSrc);
    try {
        const AliveToken::Watch alive = m_alive.watch();
        SongLyricSrc_c binding = song.lyric;
        // A song without binding info is treated as Undefined and takes the last branch, where the
        // shared map is consulted.
        const MySrcType_e bound = binding.info ? binding.info->type : MySrcType_e::Undefined;
        const bool localBinding = bound == MySrcType_e::Local || bound == MySrcType_e::LocalCache
            || bound == MySrcType_e::LocalCacheId;
        if (localBinding) {
            LyricEntity_c record;
            record.type = 101;
            record.src_info = LyricSrcInfo_c(MySrcType_e::Local, binding.src);
            auto loading = load_lyric_src(record, doErrTip);
            // A bound file that cannot be read does not end the search; it goes on with the cache
            // and the audio.
            if (std::optional<LyricSrcEntity_c> lyric = co_await loading) {
                result.src = std::move(lyric);
                result.type = 101;
                result.sourceType = LyricSourceType_e::Local;
                result.src_info = record.src_info;
                co_return result;
            }
        } else if (bound == MySrcType_e::Disable) {
            // A disabled lyric ends the search with only the source type set, so the caller can
            // tell it from a search that found nothing.
            result.sourceType = LyricSourceType_e::Disable;
            co_return result;
        } else {
            const QString key = SongEntity_c::audioSrcToKey(songSrc);
            // For a song with a sid of 0 or more, an entry in the shared map replaces the binding
            // the song carries, and that entry may itself disable the lyric. A negative sid never
            // looks there.
            if (song.sid >= 0)
                if (const auto it = songLrcMap().constFind(key); it != songLrcMap().cend()) {
                    binding = *it;
                    if (binding.info && binding.info->type == MySrcType_e::Disable) {
                        result.sourceType = LyricSourceType_e::Disable;
                        co_return result;
                    }
                }
            // A binding without text has nothing to load, and one whose load fails falls through
            // to the cache.
            if (!binding.src.isEmpty()) {
                auto loading = get_lrcSrc(binding, doErrTip);
                if (std::optional<LyricSrcEntity_c> lyric = co_await loading) {
                    bool ok = false;
                    const qint64 id = binding.src.toLongLong(&ok);
                    if (ok)
                        result.lrcid = id;
                    result.src = std::move(lyric);
                    result.type = 200;
                    result.sourceType = LyricSourceType_e::MyId;
                    result.lyricSrc = binding;
                    co_return result;
                }
            }
        }
        // The store may have gone during the waits above; the result is still empty at this point.
        if (!alive)
            co_return result;
        // the digests of what was opened, else of the song's source
        const std::optional<QString> md5 = openedSrc.info->hash_md5 ? openedSrc.info->hash_md5 : songSrc.info->hash_md5;
        // Each digest is chosen on its own, so md5 may come from the opened source and sha1 from
        // the song's.
        const std::optional<QString> sha1
            = openedSrc.info->hash_sha1 ? openedSrc.info->hash_sha1 : songSrc.info->hash_sha1;
        const QString key = SongEntity_c::audioSrcToKey(songSrc);
        if (enableCache && WvnDataBase::isOpen()) {
            auto finding = LyricCacheEntityDB::findByAudioSrcKeyOrHash(key, md5, sha1);
            const std::optional<QList<LyricCacheEntityDB>> rows = co_await finding;
            // A failed query counts as no rows. Rows without data or with a lyric that cannot be
            // read are passed over, and the first usable one ends the search.
            for (const LyricCacheEntityDB &row : rows.value_or(QList<LyricCacheEntityDB>())) {
                if (!row.info.data || row.info.data->isEmpty())
                    continue;
                const std::shared_ptr<const LyricSrcEntity_c> lyric = row.data();
                if (!lyric)
                    continue;
                result.src = *lyric;
                // The stored code gives the original source, which is turned into its cache type
                // so the caller can see that the lyric came from the cache.
                result.sourceType
                    = LyricSourceType_c::tryToCacheType(LyricSourceType_c::fromCacheCode(row.lyricSrcType));
                co_return result;
            }
        }
        if (!alive)
            co_return result;
        auto reading = fromAudio(songSrc, openedSrc);
        auto [lyric, kind] = co_await reading;
        // Only a lyric with text is cached or uploaded. An empty one is still returned below with
        // its source.
        if (lyric && !lyric->lrc.isEmpty() && kind) {
            if (enableCache && WvnDataBase::isOpen()) {
                // The opened source's figures come first, the song's stand in when they are 0 or
                // less: 0 and 215000 store 215000, while 0 and 0 store none. The size follows the
                // same rule.
                const qint64 duration = openedSrc.info->duration > 0 ? openedSrc.info->duration
                                                                     : songSrc.info->duration;
                const qint64 size = openedSrc.info->size > 0 ? openedSrc.info->size : songSrc.info->size;
                LyricCacheEntityDB row = LyricCacheEntityDB::fromCreate(songSrc.toString(), key, *lyric,
                    duration > 0 ? std::optional<qint64>(duration) : std::nullopt, md5, sha1,
                    LyricSourceType_c::toCacheCode(*kind), size > 0 ? std::optional<qint64>(size) : std::nullopt);
                // The row is passed as a parameter, not captured: a coroutine keeps its parameters
                // in its own frame, while captures would die with this temporary lambda. The
                // search does not wait for the write.
                detach([](LyricCacheEntityDB r) -> QCoro::Task<bool> {
                    auto writing = WvnDataBase::lyricCache().sets(QList<LyricCacheEntityDB>{std::move(r)});
                    co_return (co_await writing).has_value();
                }(std::move(row)),
                       "LyricStore.cacheLyric");
            }
            // Lyrics from a binding or the cache returned earlier, so only one freshly read from
            // the audio or its neighbouring file is uploaded. The caller must ask for it and the
            // port must allow it.
            if (doUploadLyric && cloud && cloud->canUpload()) {
                LyricEntity_c record;
                record.copyright = 20;
                record.access = 200;
                record.from_action = 101;
                record.name = song.name;
                record.artist = song.artist;
                record.srcAvailable = true;
                record.src = *lyric;
                cloud->createLyricSilently(std::move(record));
            }
        }
        // Moved only now, because the cache row and the upload record above copy from it.
        result.src = std::move(lyric);
        result.sourceType = kind;
    } catch (const std::exception &e) {
        // An exception ends the search but not the caller: it is logged, and the result is
        // returned as far as it was filled.
        mylog().warning(MyLogItem(QStringLiteral("load_lyric_src_fromSong"), {QString::fromUtf8(e.what())}));
    }
    co_return result;
}
