/*
 * Sets up the two file caches, the settings and the application's folders, and offers path and
 * file helpers built on them. The constructor fills in defaults and publishes the store through a
 * process-wide pointer; initDo later puts the packaged files in place and loads the saved
 * settings. File work that may block runs on worker threads, which get copies of the values they
 * need and hand back an error text or a result that is logged by the awaiting coroutine. The
 * shader installer and the image memory clearer are process-wide hooks that may be empty, so they
 * are tested before each call.
 */
#include "store/sources/src_store.h"

#include "entity/record_json.h"

#include "quillon/store/store_setting_impl.h"
#include "entity/song_entity.h"
#include "entity/src_image_extend.h"
#include "manager/cos_upload.h"
#include "manager/media_coder.h"
#include "platform/folders.h"
#include "platform/volumes.h"
#include "quillon/util/assets.h"
#include "quillon/util/clock.h"
#include "quillon/util/files.h"
#include "quillon/util/logger.h"
#include "store/playback/download_src_controller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

// Points at the store constructed last and is not an owner.
SrcStore *g_srcStore = nullptr;

std::function<void(QString)> &shaderInstaller()
{
    // Built on first use, so a hook can be installed before any store exists.
    static std::function<void(QString)> fn;
    return fn;
}

std::function<void()> &imageMemoryClearer()
{
    static std::function<void()> fn;
    return fn;
}

QString ensured(const QString &folder)
{
    // The result of mkpath is not looked at: the path comes back even when the folder could not be
    // made.
    QDir().mkpath(folder);
    return folder;
}

// Writes the whole file or nothing: a cut write leaves no half picture behind.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    // The target changes only at commit. If an earlier step fails, the QSaveFile drops its
    // temporary file when it goes out of scope and an older target stays as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

void logDecodeFailures(const MyFiles::Decoded &d, const std::optional<QString> &path)
{
    // Text can come back although some decoding attempts failed, so these are logged one by one
    // and do not stop the caller.
    for (const auto &f : d.failures) {
        QStringList msg{f.error};
        if (path)
            msg << *path;
        EntityLog::srcStore().severe(MyLogItem(f.prefix, msg));
    }
}

} // namespace

// Each name is used twice by ensureInitSrc: as the key under the packaged assets and as the path
// below the application folder.
const QStringList SrcStore::packagedImages{QStringLiteral("images/write.png"), QStringLiteral("images/music_icon.png")};

template class MyStoreSetting<MyCacheConfig_c>;
template class MyStoreSetting<MyDownloadConfig_c>;
template class MyStoreSetting<CleanCacheType_e>;

SrcStore::SrcStore(QObject *parent)
    : MyStore(parent)
{
    // Comes before the pointer is published, so to() does not hand out a store whose caches are
    // still null.
    buildInstance();
    g_srcStore = this;
    // Both hooks capture this store, which is why the destructor has to take them away again.
    MySrcImageExtend_c::setImageCachePath([this](const QString &key) { return imageCache().getPathByLocalCacheId(key); });
    WvnMediaCoder_c::to().setImageCachePath([this](const QString &key) { return imageCache().getPathByLocalCacheId(key); });
}

SrcStore::~SrcStore()
{
    // When a newer store has taken over, the pointer and hooks belong to it, and the end of the
    // older one must leave them alone.
    if (g_srcStore == this) {
        g_srcStore = nullptr;
        MySrcImageExtend_c::setImageCachePath({});
        WvnMediaCoder_c::to().setImageCachePath({});
    }
}

SrcStore *SrcStore::to()
{
    return g_srcStore;
}

void SrcStore::buildInstance()
{
    cacheConfig.assign(cacheConfig.defaultValue());
    downloadConfig.assign(downloadConfig.defaultValue());
    isCleanWhenExit.assign(isCleanWhenExit.defaultValue());
    // A function instead of a fixed string, since the base path can change once the saved settings
    // are loaded.
    const auto base = [this] { return cacheConfig->getCacheBasePath(); };
    // Assigning here destroys any earlier manager, so references from audioCache() or imageCache()
    // do not survive a second call to buildInstance.
    m_caches[0] = std::make_unique<WvnFileCacheManager_c>(
        WvnFileCacheManager_c::audioFlag, WvnFileCacheManager_c::audioDirName, base);
    m_caches[1] = std::make_unique<WvnFileCacheManager_c>(
        WvnFileCacheManager_c::imageFlag, WvnFileCacheManager_c::imageDirName, base);
    // Only the audio cache is given a downloader here; it goes through the static
    // downAudioSrcToFile and so needs no store pointer.
    m_caches[0]->setDownloader([](MySrcPlain_c source, QString target, WvnFileCacheManager_c::ProgressFn progress) {
        return downAudioSrcToFile(std::move(source), std::move(target), std::move(progress));
    });
}

QCoro::Task<> SrcStore::onInit()
{
    // The recorded folder doubles as the mark of a first call. A second call is logged and changes
    // nothing.
    if (m_localTemp) {
        EntityLog::srcStore().severe(MyLogItem(QStringLiteral("SrcStore.onInit"), {QStringLiteral("called twice")}));
        co_return;
    }
    m_localTemp = getTempDirectory();
}

QCoro::Task<> SrcStore::initDo()
{
    // beginLoad and finishLoad enclose the whole start, and the settings are read only after the
    // packaged images have been dealt with.
    beginLoad();
    auto install = ensureInitSrc();
    co_await install;

    auto load = loadSettings();
    co_await load;
    finishLoad();
}

QCoro::Task<> SrcStore::ensureInitSrc()
{
    const QString app = getApplicationDirectory();
    // Skipped when no installer has been set by now, as nothing here calls it later.
    if (const auto &install = shaderInstaller())
        install(app + QStringLiteral("anime4k/") + QStringLiteral("/windows"));
    // The folder is worked out before the worker starts and captured by value, so the worker does
    // not use the store.
    auto work = QtConcurrent::run([app] {
        for (const QString &name : packagedImages) {
            const QString target = app + QStringLiteral("assets/") + name;
            if (QFileInfo::exists(target))
                continue; // never rewritten
            const auto bytes = MyAssets::load(QStringLiteral("assets/") + name);
            QString ignored;
            // A failed write leaves no target, so the existence test above lets the next start try
            // again.
            if (bytes)
                writeWhole(target, *bytes, &ignored);
        }
    });
    co_await work;
}

QCoro::Task<bool> SrcStore::saveCacheConfig()
{
    // Stores the value as it stands after in-place edits; until this is called such edits are not
    // written by this class.
    auto write = cacheConfig.commit();
    co_return co_await write;
}

QCoro::Task<bool> SrcStore::saveDownloadConfig()
{
    auto write = downloadConfig.commit();
    co_return co_await write;
}

void SrcStore::setIsCleanWhenExit(CleanCacheType_e type)
{
    isCleanWhenExit.set(type);
}

QCoro::Task<> SrcStore::cleanWhenExit()
{
    // The outcome of either clean is dropped, so a failed clean does not hold up the exit.
    switch (isCleanWhenExit.value()) {
    case CleanCacheType_e::OnlyLongTimeNotUse: {
        auto clean = autoClearCache();
        co_await clean;
        break;
    }
    case CleanCacheType_e::All: {
        // Without force, even All clears just the kinds ticked in the cache settings.
        auto clean = clearCache(false);
        co_await clean;
        break;
    }
    case CleanCacheType_e::No:
        break;
    }
}

QCoro::Task<bool> SrcStore::autoClearCache()
{
    // 1296000 seconds times 1000 is 15 days in milliseconds; the cut-off is that far before now.
    const qint64 cutOff = Clock::get().nowMs() - longTimeNotUseMs;
    // The image memory is emptied whole, whatever the age of its entries, and the image files on
    // disk are not touched here.
    if (cacheConfig->checkNetworkImageCache && imageMemoryClearer())
        imageMemoryClearer()();
    if (cacheConfig->checkAudioCache) {
        auto evict = audioCache().subCache(cutOff);
        co_return co_await evict;
    }
    co_return true;
}

QCoro::Task<bool> SrcStore::clearCache(bool force)
{
    bool ok = true;
    if ((force || cacheConfig->checkNetworkImageCache) && imageMemoryClearer())
        imageMemoryClearer()();
    if (force || cacheConfig->checkLocalSongImageCache) {
        auto clear = imageCache().clearCache();
        // The await stands on the left of && so that it is carried out whatever ok holds, while an
        // earlier failure is kept: images false, then audio true, still gives false.
        ok = co_await clear && ok;
    }
    if (force || cacheConfig->checkAudioCache) {
        auto clear = audioCache().clearCache();
        ok = co_await clear && ok;
    }
    co_return ok;
}

DownloadSrcController *SrcStore::getDownloadController()
{
    // The QPointer turns null if the controller is deleted elsewhere, and then a new one is made.
    // The store is its parent and deletes it at the end.
    if (!m_downloadController)
        m_downloadController = new DownloadSrcController(this);
    return m_downloadController;
}

QString SrcStore::getPrivateDirectory()
{
    // the program's data folder, not the user's documents
    return ensured(Folders::data());
}

QString SrcStore::getTempDirectory()
{
    return ensured(Folders::temporary());
}

std::optional<QStringList> SrcStore::filesDirectories(
    const QString &downloads, bool toRoot, const QStringList &volumeRoots)
{
    if (downloads.isEmpty())
        return std::nullopt;
    QString first = downloads;
    if (toRoot) {
        // Climbs until a path is its own parent: /home/u/Downloads, /home/u, /home, then /, where
        // the loop stops.
        for (QString parent = QFileInfo(first).path(); parent != first; parent = QFileInfo(first).path())
            first = parent;
    }
    QStringList out{first};
    // Compared with the downloads folder itself, not with the climbed root, so the volume holding
    // it is not listed again. With downloads in /home/u/Downloads and the roots / and /mnt/usb,
    // only /mnt/usb is added.
    for (const QString &root : volumeRoots)
        if (!Volumes::isAtOrBelow(downloads, root) && !out.contains(root))
            out.push_back(root);
    return out;
}

std::optional<QStringList> SrcStore::getFilesDirectory(bool toRoot)
{
    return filesDirectories(Folders::downloads(), toRoot, Volumes::storageVolumeRoots());
}

QString SrcStore::getApplicationDirectory()
{
    // Lies under the data folder and ends in a slash, which callers rely on when they append names
    // directly. Only the data folder is made here, not the subfolder.
    return getPrivateDirectory() + QStringLiteral("/wavenest/");
}

QString SrcStore::getAssetInDataDirFilePath()
{
    // One of the packaged images, so the file is there once ensureInitSrc has copied it. The
    // player uses this path as its default cover.
    return getApplicationDirectory() + QStringLiteral("assets/") + QStringLiteral("images/music_icon.png");
}

QString SrcStore::getSaveToPrivateDirectoryFilePath(const QString &name)
{
    return getApplicationDirectory() + MyFiles::safeFileName(name);
}

QString SrcStore::getTempFileSavePath() const
{
    return cacheConfig->getTempFilePath(QStringLiteral("/wavenest//temp/"), QStringLiteral("editImg"));
}

QString SrcStore::getFileName(const QString &path, bool removeEXT)
{
    return MyFiles::getFileName(path, removeEXT);
}

std::optional<QString> SrcStore::getFileNameEXT(const QString &name)
{
    return MyFiles::getFileNameEXT(name);
}

QString SrcStore::getFileDirPath(const QString &path)
{
    return MyFiles::getFileDirPath(path);
}

std::optional<QString> SrcStore::getFileMimeType(const QString &path, const std::optional<QByteArray> &headerBytes)
{
    return MyFiles::getFileMimeType(path, headerBytes);
}

std::optional<QString> SrcStore::readFile(const QString &path)
{
    // A test only: nothing is opened, and a folder gives none.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

QCoro::Task<std::optional<QString>> SrcStore::readFileToString(QString path)
{
    // A missing file gives none without a log entry, while one that exists but cannot be read is
    // logged below.
    if (!QFileInfo(path).isFile())
        co_return std::nullopt;
    struct Read {
        std::optional<MyFiles::Decoded> decoded;
        QString error;
    };
    auto work = QtConcurrent::run([path] {
        Read r;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            r.error = f.errorString();
            return r;
        }
        const QByteArray bytes = f.readAll();
        // readAll has no failure result of its own and may return just the part read so far, so
        // the error state must be checked before decoding.
        if (f.error() != QFileDevice::NoError) {
            r.error = f.errorString();
            return r;
        }
        r.decoded = MyFiles::decodeFileText(bytes);
        return r;
    });
    const Read r = co_await work;
    if (!r.decoded) {
        EntityLog::srcStore().severe(MyLogItem(QStringLiteral("文件读取失败"), {r.error, path}));
        co_return std::nullopt;
    }
    logDecodeFailures(*r.decoded, path);
    co_return r.decoded->text;
}

std::optional<QString> SrcStore::toDartString(const QByteArray &bytes)
{
    const MyFiles::Decoded d = MyFiles::decodeAnyText(bytes);
    logDecodeFailures(d, std::nullopt);
    return d.text;
}

QCoro::Task<std::optional<QString>> SrcStore::saveFile(QString name, QString subPath, bool doCreate)
{
    // Copied before the first suspension, so a later change of the settings does not affect this
    // call.
    const auto base = downloadConfig->getDownloadBasePath();
    if (!base)
        co_return std::nullopt;
    // base + sub-path as the text has always read, with a separator where neither brings one
    const bool joined = base->endsWith(u'/') || subPath.isEmpty() || subPath.startsWith(u'/');
    // Base /d with sub-path music gives /d/music, as does /d/ with music. An empty sub-path adds
    // nothing, and the slash before the name is added below.
    const QString sub = joined ? subPath : u'/' + subPath;
    const QString safeName = MyFiles::safeFileName(name);
    const QString file = *base + sub + u'/' + safeName;
    struct Made {
        bool ok = false;
        QString error;
    };
    auto work = QtConcurrent::run([base = *base, sub, safeName, file, doCreate] {
        Made m;
        // the folder is made; the file appears only when its writer has it whole
        if (!MyFiles::makeFolderUnder(base, sub, &m.error))
            return m;
        // The folder has been checked already; this checks the final path including the name.
        if (!MyFiles::joinUnder(base, sub + u'/' + safeName)) {
            m.error = QStringLiteral("outside the folder");
            return m;
        }
        const QFileInfo target(file);
        // Despite its name, doCreate makes no file: it refuses a name already taken by a folder,
        // or a parent folder that is not writable. An existing file passes.
        if (doCreate && (target.isDir() || !QFileInfo(target.absolutePath()).isWritable())) {
            m.error = QStringLiteral("no file can be written there");
            return m;
        }
        m.ok = true;
        return m;
    });
    const Made made = co_await work;
    if (!made.ok) {
        EntityLog::srcStore().severe(MyLogItem(QStringLiteral("SrcStore.saveFile"), {made.error, *base, subPath}));
        co_return std::nullopt;
    }
    co_return file;
}

QString SrcStore::cGetTempFilePath(const QString &name, const QString &base)
{
    // writeTemp writes to this path and writeTempToSrc names it again, so it must depend on
    // nothing but the two arguments, and must match the folder and name that writeTemp checks.
    return base + u'/' + WvnFileCacheManager_c::imageDirName + u'/' + MyFiles::safeFileName(name);
}

QCoro::Task<std::optional<QString>> SrcStore::writeTemp(QByteArray bytes, QString name, QString base)
{
    if (bytes.isEmpty())
        co_return std::nullopt;
    const QString path = cGetTempFilePath(name, base);
    auto work = QtConcurrent::run([path, bytes, base, name] {
        // never through a link out of the cache base, neither the folder nor the file
        QString error;
        const QString folder = WvnFileCacheManager_c::imageDirName;
        // Has to come before writeWhole, whose own mkpath creates folders without this check.
        if (!MyFiles::makeFolderUnder(base, folder, &error))
            return error;
        if (!MyFiles::joinUnder(base, folder + u'/' + MyFiles::safeFileName(name)))
            return QStringLiteral("outside the folder");
        // An empty text stands for success.
        return writeWhole(path, bytes, &error) ? QString() : error;
    });
    const QString error = co_await work;
    if (!error.isEmpty()) {
        EntityLog::srcStore().severe(MyLogItem(QStringLiteral("SrcStore.writeTemp"), {error, path}));
        co_return std::nullopt;
    }
    co_return path;
}

QCoro::Task<std::optional<MySrcPlain_c>> SrcStore::writeTempToSrc(QByteArray bytes, QString name, QString base)
{
    // The bytes can be moved away, but name and base are copied because the path is built from
    // them again below.
    auto write = writeTemp(std::move(bytes), name, base);
    if (!co_await write)
        co_return std::nullopt;
    co_return MySrcPlain_c(cGetTempFilePath(name, base), MySrcInfo_c(MySrcType_e::LocalCache));
}

QCoro::Task<qint64> SrcStore::getDirSize(QString folder)
{
    auto size = MyFiles::getDirSize(std::move(folder));
    co_return co_await size;
}

MySrcPlain_c SrcStore::getAudioIconLocalCacheId(const SongAudioSrc_c &audio)
{
    return WvnMediaCoder_c::getAudioIconLocalCacheId(audio);
}

QCoro::Task<std::optional<MySrcPlain_c>> SrcStore::cos_upload(std::optional<QString> file,
                                                              std::optional<QByteArray> in_data, int fileType,
                                                              bool doErrTip, ProgressFn onSendProgress)
{
    auto uploading = WvnCosUpload_c::cos_upload(std::move(file), std::move(in_data), fileType, doErrTip,
                                                std::move(onSendProgress));
    co_return co_await uploading;
}

void SrcStore::setShaderInstaller(std::function<void(QString)> fn)
{
    // To take effect at the start it must be set before initDo runs. The hook belongs to the
    // process, not to one store.
    shaderInstaller() = std::move(fn);
}

void SrcStore::setImageMemoryCacheClearer(std::function<void()> fn)
{
    // Looked up at each clean, so it may be set or replaced at any time between them.
    imageMemoryClearer() = std::move(fn);
}
