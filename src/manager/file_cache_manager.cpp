/*
 * Keeps media on disk in one folder per id and a database row per id that says where the content
 * lies and counts its uses. A lookup reads the row first, and the kind of its stored source
 * decides whether an id folder, another folder or a single file is returned. putSrcToDirFile tries
 * that lookup, then a local source, and downloads last, recording the entry once the file is
 * written. Before a tree is deleted, its path is checked to lie inside the cache. Rows and files
 * can get out of step, so lookups check the disk as well.
 */
#include "manager/file_cache_manager.h"

#include "database/manager/database.h"
#include "database/sql/file_cache.h"
#include "quillon/util/async.h"
#include "quillon/util/files.h"
#include "quillon/util/hash.h"
#include "quillon/util/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <vector>

namespace {

const MyLogger &cacheLog()
{
    static const MyLogger l(QStringLiteral("WvnFileCacheManager_c"));
    return l;
}

} // namespace

// A kind that is not listed counts as local, and cacheFileOf then gives no target for it, so a new
// remote kind must be added here before it can be cached.
bool WvnFileCacheManager_c::isNetworkKind(MySrcType_e type)
{
    switch (type) {
    case MySrcType_e::Bili:
    case MySrcType_e::UrlLink:
    case MySrcType_e::AliDrive:
    case MySrcType_e::BaiduPan:
    case MySrcType_e::Webdav:
    case MySrcType_e::MyLink:
    case MySrcType_e::MyId:
    case MySrcType_e::MyCos:
        return true;
    default:
        return false;
    }
}

namespace {

// Shares the info object through a pointer to its base instead of copying it, so the derived part
// is not sliced off.
template<class Info> MySrcPlain_c plainOf(const MySrc_c<Info> &source)
{
    return MySrcPlain_c(source.src, std::static_pointer_cast<MySrcInfo_c>(source.info));
}

} // namespace

// Paths built from these hold repeated slashes, which the file system reads as one. Compare such
// paths in canonical form, not as text.
const QString WvnFileCacheManager_c::audioDirName = QStringLiteral("/wavenest//audio/");
const QString WvnFileCacheManager_c::imageDirName = QStringLiteral("/wavenest//image/");

// The base is passed as a function and asked each time getCacheDirPath builds a path, so a changed
// base applies from the next call on.
WvnFileCacheManager_c::WvnFileCacheManager_c(qint64 flag_, QString dirName_, BasePathFn cacheBase)
    : flag(flag_)
    , dirName(std::move(dirName_))
    , m_cacheBase(std::move(cacheBase))
{
}

qint64 WvnFileCacheManager_c::idOfKey(const QString &audioSrcKey)
{
    return MyHash::text(audioSrcKey);
}

QString WvnFileCacheManager_c::getCacheDirPath() const
{
    return m_cacheBase() + u'/' + dirName;
}

// The key becomes part of a path, so one that is not a plain file name is refused. The path is
// returned whether or not something exists there.
std::optional<QString> WvnFileCacheManager_c::getPathByLocalCacheId(const QString &key) const
{
    if (!MyFiles::isSafeFileName(key))
        return std::nullopt;
    return getCacheDirPath() + u'/' + key;
}

// With base /c, dirName d and id 42 this gives /c/d/42/, ending in a slash.
QString WvnFileCacheManager_c::getEntryDirPath(qint64 id) const
{
    return getCacheDirPath() + u'/' + QString::number(id) + u'/';
}

// Reads the row, adds one use and writes it back. True means the write returned ids; with a closed
// database or a failed read nothing is written.
QCoro::Task<bool> WvnFileCacheManager_c::addUse(qint64 id, MySrcPlain_c source)
{
    if (!WvnDataBase::isOpen())
        co_return false;
    auto made = FileCacheEntityDB::syncGetDB(source.toString(), flag, id);
    auto row = co_await made;
    if (!row) // a failed read must not restart the use count
        co_return false;
    row->info.addUseData();
    auto put = WvnDataBase::fileCache().sets({*row});
    const auto ids = co_await put;
    co_return ids.has_value();
}

// addUse takes its source by value, so the detached write does not depend on the caller's
// reference staying alive.
void WvnFileCacheManager_c::startAddUse(qint64 id, const MySrcPlain_c &source)
{
    // not awaited: the lookup or download goes on while the row is written
    detach(addUse(id, source), "WvnFileCacheManager_c.addUse");
}

// Removes the row alone; whatever it pointed at stays on disk. The old data goes into the log
// because it cannot be looked up afterwards.
QCoro::Task<> WvnFileCacheManager_c::dropRecord(qint64 id, QString why, QString data)
{
    cacheLog().warning(MyLogItem(QStringLiteral("移除无效的缓存记录"), {why, QString::number(id), data}));
    auto removed = WvnDataBase::fileCache().removes({id});
    co_await removed;
}

// A use is counted only after the content was found on disk. A row with a malformed id is dropped,
// while one whose files are merely missing stays and the lookup gives none.
QCoro::Task<std::optional<WvnFileCacheManager_c::CacheEntry>> WvnFileCacheManager_c::getCacheEntry(qint64 id)
{
    if (!WvnDataBase::isOpen())
        co_return std::nullopt;
    auto read = WvnDataBase::fileCache().gets({id});
    const auto rows = co_await read;
    if (!rows || rows->isEmpty() || !rows->first() || !rows->first()->info.data)
        co_return std::nullopt;
    const QString data = *rows->first()->info.data;
    const MySrcPlain_c source = MySrcPlain_c::fromString(data);
    QString folder;
    switch (source.info->type) {
    case MySrcType_e::LocalCacheId:
    case MySrcType_e::Undefined:
        // The text is about to become a folder name, and a text such as ../x would lead out of the
        // cache folder, so only decimal digits pass.
        if (!MyFiles::isDecimalId(source.src)) {
            auto dropping = dropRecord(id, QStringLiteral("entry is no decimal id"), data);
            co_await dropping;
            co_return std::nullopt;
        }
        folder = getCacheDirPath() + u'/' + source.src + u'/';
        if (!QFileInfo(folder).isDir())
            co_return std::nullopt;
        break;
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache: {
        const QFileInfo fi(source.src);
        // A folder goes on to the shared listing below; a single file returns at once as a list of
        // one, together with its kind.
        if (fi.isDir()) {
            folder = source.src;
            break;
        }
        if (!fi.isFile())
            co_return std::nullopt;
        startAddUse(id, source);
        co_return CacheEntry{QStringList{fi.absoluteFilePath()}, true, source.info->type};
    }
    default:
        co_return std::nullopt;
    }
    startAddUse(id, source);
    auto listing = MyFiles::listFilesAsync(folder);
    QStringList files = co_await listing;
    // Names with a leading dot are not offered as content, so a folder holding nothing else gives
    // an empty list, not none.
    files.removeIf([](const QString &f) { return MyFiles::getFileName(f).startsWith(u'.'); });
    co_return CacheEntry{files, false};
}

// None means there is no usable entry, an empty list that its folder has nothing to offer. A
// successful call also counts as a use, through getCacheEntry.
QCoro::Task<std::optional<QStringList>> WvnFileCacheManager_c::getCacheFilelist(qint64 id)
{
    auto lookup = getCacheEntry(id);
    const auto entry = co_await lookup;
    if (!entry)
        co_return std::nullopt;
    co_return entry->files;
}

// Only works out the path: no folder is made and no row is written, which is left to the callers.
std::optional<QString> WvnFileCacheManager_c::cacheFileOf(qint64 id, const MySrcPlain_c &source, const QString &name) const
{
    if (!isNetworkKind(source.info->type))
        return std::nullopt;
    return getEntryDirPath(id) + u'/' + MyFiles::safeFileName(name);
}

std::optional<QString> WvnFileCacheManager_c::getToCacheDirFile(qint64 id, const MySrcPlain_c &source, const QString &name)
{
    auto target = cacheFileOf(id, source, name);
    // The row is to point at the id folder, not at the network address, since getCacheEntry
    // resolves only local kinds. It may be written before the file exists.
    if (target)
        startAddUse(id, MySrcPlain_c(QString::number(id), MySrcInfo_c(MySrcType_e::LocalCacheId)));
    return target;
}

QCoro::Task<std::optional<QString>> WvnFileCacheManager_c::putSrcToDirFile(
    WvnMediaSrcLockCache_c job, qint64 id, QString name, ProgressFn onReceiveProgress)
{
    auto lookup = getCacheFilelist(id);
    if (const auto files = co_await lookup) {
        // The leading slash makes the whole name match: for 1.mp3 the tail is /1.mp3, which 21.mp3
        // does not end with.
        const QString tail = u'/' + name;
        for (const QString &f : *files)
            if (f.endsWith(tail))
                co_return f;
    }
    std::optional<MySrcPlain_c> source;
    // Audio takes precedence when the job carries both sources.
    if (job.audioSrc)
        source = plainOf(*job.audioSrc);
    else if (job.videoSrc)
        source = plainOf(*job.videoSrc);
    if (!source)
        co_return std::nullopt;
    switch (source->info->type) {
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::LocalCacheId: {
        // a local file is its own copy; an id or a relative text names no file here
        const QFileInfo fi(source->src);
        if (fi.isAbsolute() && fi.isFile())
            co_return source->src;
        co_return std::nullopt;
    }
    default:
        break;
    }
    const auto target = cacheFileOf(id, *source, name);
    if (!target || !m_download)
        co_return std::nullopt;
    // the entry folder is made here, and never through a link out of the cache base
    const QString base = getCacheBasePath();
    // Relative to base, and the same folder that target lies in, so the download finds its parent
    // folder in place.
    const QString entry = dirName + u'/' + QString::number(id);
    auto making = QtConcurrent::run([base, entry] {
        QString error;
        return MyFiles::makeFolderUnder(base, entry, &error) ? QString() : error;
    });
    const QString error = co_await making;
    if (!error.isEmpty()) {
        cacheLog().severe(MyLogItem(QStringLiteral("WvnFileCacheManager_c.putSrcToDirFile"), {error, *target}));
        co_return std::nullopt;
    }
    auto fetch = m_download(*source, *target, std::move(onReceiveProgress));
    const std::optional<QString> written = co_await fetch;
    // rmdir takes only an empty folder, so files already in this entry survive a failed download.
    if (!written) {
        // nothing of a failed fetch stays: an entry folder it made and left empty goes too
        QDir().rmdir(getEntryDirPath(id));
        co_return std::nullopt;
    }
    // Awaited, unlike in the other callers, so that the write has been tried before the path is
    // returned and the next lookup can find the entry. The result is ignored: the file is there
    // even if the row could not be written.
    auto use = addUse(id, MySrcPlain_c(QString::number(id), MySrcInfo_c(MySrcType_e::LocalCacheId)));
    co_await use;
    co_return written;
}

QCoro::Task<qint64> WvnFileCacheManager_c::getSize() const
{
    auto size = MyFiles::getDirSize(getCacheDirPath());
    co_return co_await size;
}

// Asked before each tree deletion in removeEntry and subCache, because a row's stored path can
// point anywhere.
bool WvnFileCacheManager_c::isDeletable(const QString &path) const
{
    return MyFiles::isInsideCanonical(path, getCacheDirPath());
}

// Leaves the database rows alone; a later lookup of an id entry then finds no folder and gives
// none.
QCoro::Task<bool> WvnFileCacheManager_c::clearCache()
{
    const QString folder = getCacheDirPath();
    const QFileInfo fi(folder);
    // exists() follows links and is false for a dangling one, so isSymLink is needed to still
    // remove such a link. Nothing there at all counts as success.
    if (!fi.exists() && !fi.isSymLink())
        co_return true;
    // Checked against the base, since isDeletable compares with this very folder.
    if (!MyFiles::isInsideCanonical(folder, getCacheBasePath())) {
        cacheLog().severe(MyLogItem(QStringLiteral("文件删除失败"), {QStringLiteral("outside the cache base"), folder}));
        co_return false;
    }
    auto deleting = MyFiles::deleteTree(folder, cacheLog());
    co_return co_await deleting;
}

QCoro::Task<bool> WvnFileCacheManager_c::removeEntry(qint64 id)
{
    if (!WvnDataBase::isOpen())
        co_return false;
    // Read before the row is removed, because a LocalCache path is known from nowhere else.
    auto read = WvnDataBase::fileCache().gets({id});
    const auto rows = co_await read;
    // The id's own folder is tried in any case, even when the row is missing or names another
    // place.
    QStringList paths{getEntryDirPath(id)};
    if (rows && !rows->isEmpty() && rows->first() && rows->first()->info.data) {
        const MySrcPlain_c source = MySrcPlain_c::fromString(*rows->first()->info.data);
        if (source.info->type == MySrcType_e::LocalCache)
            paths << source.src;
    }
    // the record goes first: a lookup meanwhile finds nothing rather than half a folder
    auto removing = WvnDataBase::fileCache().removes({id});
    co_await removing;
    bool ok = true;
    for (const QString &path : paths) {
        const QFileInfo fi(path);
        if (path.isEmpty() || (!fi.exists() && !fi.isSymLink()))
            continue;
        // Skipping a path outside the cache does not make the result false; the row is gone by
        // then and the file stays.
        if (!isDeletable(path)) {
            cacheLog().warning(MyLogItem(QStringLiteral("缓存记录指向缓存目录之外"), {QString::number(id), path}));
            continue;
        }
        auto deleting = MyFiles::deleteTree(path, cacheLog());
        // The await stands left of &&, so this deletion is waited for even after an earlier one
        // failed.
        ok = co_await deleting && ok;
    }
    co_return ok;
}

// cutOffMs is a point in time compared with each row's use time, not an age. Rows of deleted
// entries stay in the table; only malformed ones and those pointing outside the cache folder are
// dropped.
QCoro::Task<bool> WvnFileCacheManager_c::subCache(qint64 cutOffMs)
{
    if (!WvnDataBase::isOpen())
        co_return false;
    DbFilter filter;
    // Without the flag condition the rows of managers with another flag would be picked up too.
    filter.conds = {FileCacheEntityDBQueryFilter::flagEqualTo(flag), MyEntityDBBaseQueryFilter::useTimeLessThan(cutOffMs)};
    auto query = WvnDataBase::fileCache().find(std::move(filter));
    const auto rows = co_await query;
    if (!rows)
        co_return false;
    // A QCoro task starts when it is called, so each deletion is already under way when it is
    // stored here.
    std::vector<QCoro::Task<bool>> deletions;
    for (const FileCacheEntityDB &row : *rows) {
        if (!row.info.data || row.info.data->isEmpty())
            continue;
        const MySrcPlain_c source = MySrcPlain_c::fromString(*row.info.data);
        QString path;
        switch (source.info->type) {
        case MySrcType_e::LocalCache:
            path = source.src;
            break;
        case MySrcType_e::LocalCacheId:
            if (!MyFiles::isDecimalId(source.src)) {
                auto dropping = dropRecord(row.id, QStringLiteral("entry is no decimal id"), *row.info.data);
                co_await dropping;
                continue;
            }
            path = getCacheDirPath() + u'/' + source.src;
            break;
        default:
            continue; // a Local source is the user's own file, such as a finished download
        }
        const QFileInfo fi(path);
        // Already gone from disk: there is nothing to delete, and this is not a failure.
        if (path.isEmpty() || (!fi.exists() && !fi.isSymLink()))
            continue;
        if (!isDeletable(path)) {
            auto dropping = dropRecord(row.id, QStringLiteral("points outside the cache folder"), *row.info.data);
            co_await dropping;
            continue;
        }
        deletions.push_back(MyFiles::deleteTree(path, cacheLog()));
    }
    // the deletions run side by side; waiting for them keeps a clean at exit whole
    bool ok = true;
    for (auto &d : deletions)
        ok = co_await d && ok;
    co_return ok;
}
