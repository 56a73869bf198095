#pragma once

#include "entity/song_audio_src_info.h"
#include "manager/cache_config.h"
#include "manager/file_cache_manager.h"
#include "manager/player_ports.h"
#include "quillon/store/store.h"
#include "quillon/util/setting_keys/sources.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class DownloadSrcController;

// The store of files and sources: the application's folders and every path under
// them, the cache and download settings, the clean at exit, the two keyed file
// caches, the download queue, and the small file helpers the rest of the program uses.
class SrcStore : public MyStore, public IPlayerSrcPort {
    Q_OBJECT
public:
    static const QStringList packagedImages; // "images/write.png", "images/music_icon.png"

    explicit SrcStore(QObject *parent = nullptr);
    ~SrcStore() override;

    // The store of the process; nullptr while none exists.
    static SrcStore *to();

    // Settings, each in its row. The configs are changed in place (edit()) and then saved.
    WVN_SETTING_PROPERTY(MyCacheConfig_c, cacheConfig)
    MyStoreSetting<MyCacheConfig_c> cacheConfig{
        this, WvnSettingKey::CacheConfig, MyCacheConfig_c(), &SrcStore::cacheConfigChanged};
    WVN_SETTING_PROPERTY(MyDownloadConfig_c, downloadConfig)
    MyStoreSetting<MyDownloadConfig_c> downloadConfig{
        this, WvnSettingKey::DownloadConfig, MyDownloadConfig_c(), &SrcStore::downloadConfigChanged};
    WVN_SETTING_PROPERTY(WvnCache::CleanCacheType_e, isCleanWhenExit)
    MyStoreSetting<CleanCacheType_e> isCleanWhenExit{
        this, WvnSettingKey::CleanWhenExit, CleanCacheType_e::No, &SrcStore::isCleanWhenExitChanged};

    // audio and video first, images second
    WvnFileCacheManager_c &fileCacheManager(int index) { return *m_caches.at(size_t(index)); }
    WvnFileCacheManager_c &audioCache() override { return fileCacheManager(0); }
    WvnFileCacheManager_c &imageCache() { return fileCacheManager(1); }

    void buildInstance();
    // Records the temporary folder once.
    QCoro::Task<> onInit();
    QCoro::Task<> initDo() override;
    // Puts the packaged images in place and starts the shader install; failures are ignored.
    QCoro::Task<> ensureInitSrc();

    QCoro::Task<bool> saveCacheConfig();
    QCoro::Task<bool> saveDownloadConfig();
    void setIsCleanWhenExit(CleanCacheType_e type);
    QCoro::Task<> cleanWhenExit();
    // Entries unused for 15 days leave the audio cache; the view layer's image memory is cleared.
    // False when the eviction could not finish.
    QCoro::Task<bool> autoClearCache();
    // Clears the caches the settings select, or all of them with force. Each kind is
    // tried whatever another's outcome; false when any of them kept files.
    QCoro::Task<bool> clearCache(bool force);
    static constexpr qint64 longTimeNotUseMs = 1296000LL * 1000;

    // Made on the first call, the same one afterwards.
    DownloadSrcController *getDownloadController();

    using ProgressFn = WvnFileCacheManager_c::ProgressFn;
    // Fetches a network source into a file over its kind's protocol: the file, or none.
    // The file appears only once the whole of a 200 reply is in; a failure leaves
    // nothing behind and an older file of that name untouched.
    static QCoro::Task<std::optional<QString>> downAudioSrcToFile(MySrcPlain_c source, QString target,
                                                                  ProgressFn onReceiveProgress = {});
    // The song download: a local or cached copy is copied, else the resolved source fetched.
    QCoro::Task<std::optional<QString>> saveAudioSrcToFile(SongAudioSrc_c source, QString target,
                                                           ProgressFn onReceiveProgress = {});

    // --- what the player asks of this store
    const MyCacheConfig_c &getCacheConfig() const override { return cacheConfig; }
    QString defaultCoverPath() const override { return getAssetInDataDirFilePath(); }

    // Folders.
    static QString getPrivateDirectory();
    static QString getTempDirectory();
    QString localTemp() const { return m_localTemp.value_or(QString()); }
    // The downloads folder (or its root) first, then the other mounted volumes; none
    // without a downloads folder.
    static std::optional<QStringList> getFilesDirectory(bool toRoot = false);
    static std::optional<QStringList> filesDirectories(
        const QString &downloads, bool toRoot, const QStringList &volumeRoots);
    static QString getApplicationDirectory(); // documents + "/wavenest/"
    static QString getAssetInDataDirFilePath();
    static QString getSaveToPrivateDirectoryFilePath(const QString &name);
    QString getTempFileSavePath() const;

    // File helpers.
    static QString getFileName(const QString &path, bool removeEXT = false);
    static std::optional<QString> getFileNameEXT(const QString &name);
    static QString getFileDirPath(const QString &path);
    static std::optional<QString> getFileMimeType(
        const QString &path, const std::optional<QByteArray> &headerBytes = std::nullopt);
    // The path when a file exists there.
    static std::optional<QString> readFile(const QString &path);
    static QCoro::Task<std::optional<QString>> readFileToString(QString path);
    static std::optional<QString> toDartString(const QByteArray &bytes);
    // A file of the download base: base + sub-path + "/" + the name made safe. Its
    // folder is made (never through a link out of the base); the file is left to its
    // writer, so that none appears unless the writing succeeds. With doCreate, none when
    // no file could be written there.
    QCoro::Task<std::optional<QString>> saveFile(QString name, QString subPath, bool doCreate = true);
    // Writes an image into base's image folder; the written path, none for no bytes or a failed write.
    static QCoro::Task<std::optional<QString>> writeTemp(QByteArray bytes, QString name, QString base);
    static QCoro::Task<std::optional<MySrcPlain_c>> writeTempToSrc(QByteArray bytes, QString name, QString base);
    static QString cGetTempFilePath(const QString &name, const QString &base);
    static QCoro::Task<qint64> getDirSize(QString folder);
    // The cover of an audio source in the image cache: a LocalCacheId locator of its key.
    static MySrcPlain_c getAudioIconLocalCacheId(const SongAudioSrc_c &audio);

    // Puts a file (or the bytes given) into the object storage; the MyCos source of
    // its download URL for file type 1, else none (see WvnCosUpload_c).
    static QCoro::Task<std::optional<MySrcPlain_c>> cos_upload(std::optional<QString> file,
                                                                std::optional<QByteArray> in_data = std::nullopt,
                                                                int fileType = 1, bool doErrTip = true,
                                                                ProgressFn onSendProgress = {});

    // What other parts install: the packaged shader copier (given its folder) and
    // the view layer's in-memory image cache.
    static void setShaderInstaller(std::function<void(QString folder)> fn);
    static void setImageMemoryCacheClearer(std::function<void()> fn);

private:
    std::array<std::unique_ptr<WvnFileCacheManager_c>, 2> m_caches;
    std::optional<QString> m_localTemp;
    QPointer<DownloadSrcController> m_downloadController;
};
