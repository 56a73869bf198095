#include "plugin/webdav/webdav_upload.h"

#include "plugin/webdav/webdav_store.h"
#include "quillon/manager/popup.h"
#include "quillon/util/clock.h"
#include "quillon/util/files.h"
#include "quillon/util/logger.h"

WebdavUploadDrive::WebdavUploadDrive(WebdavEntity_c record, QString folder)
    : m_record(std::move(record))
    , m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = QStringLiteral("/");
    if (!m_folder.endsWith(u'/'))
        m_folder += u'/';
}

const MyLogger &WebdavUploadDrive::logger() const
{
    return WebdavStore::logger();
}

QCoro::Task<std::optional<MySrcPlain_c>> WebdavUploadDrive::uploadIconFile(QString name, QByteArray bytes,
                                                                          MyProgressFn progress)
{
    WebdavStore *store = WebdavStore::to();
    if (!store)
        co_return std::nullopt;
    const QString path = getWavenestDirPath() + QStringLiteral("/icon/") + name;
    co_return co_await store->uploadWebdavFile(m_record, path, bytes, std::nullopt, progress);
}

QCoro::Task<IUploadDrive::Uploaded> WebdavUploadDrive::uploadSongFile(SongFile file, MyCancelToken cancel,
                                                                      MyProgressFn progress)
{
    WebdavStore *store = WebdavStore::to();
    if (!store)
        co_return Uploaded{};
    const QString path = m_folder + file.fileName;
    const QString mime = MyFiles::getFileMimeType(QString(), file.head).value_or(QString());
    auto sending = store->uploadWebdavFile(m_record, path, std::nullopt, file.path, progress, mime, cancel);
    const std::optional<MySrcPlain_c> sent = co_await sending;
    if (!sent)
        co_return Uploaded{};
    const qint64 duration = file.song.audio.isEmpty() ? -1 : file.song.audio.first().info->duration;
    SongAudioSrcInfo_c info(MySrcType_e::Webdav, file.size, duration > 0 ? duration : -1, MyAudioQuality_e::Undefined,
                            file.fileName);
    info.hash_md5 = file.md5;
    info.hash_sha1 = file.sha1;
    co_return Uploaded{SongAudioSrc_c(sent->src, info), path};
}

QCoro::Task<DriveSongsInfo_c> WebdavUploadDrive::readSongsInfo()
{
    WebdavStore *store = WebdavStore::to();
    if (!store)
        co_return DriveSongsInfo_c{DriveSongsInfo_c::State::Unreadable, {}, {}};
    co_return co_await store->tryReadSongsInfo(m_record, m_folder);
}

QCoro::Task<std::optional<QString>> WebdavUploadDrive::putSongsInfo(QByteArray json)
{
    WebdavStore *store = WebdavStore::to();
    if (!store)
        co_return std::nullopt;
    const std::optional<QList<SongEntity_c>> songs = SongEntity_c::listFromJsonStr(QString::fromUtf8(json));
    if (!songs)
        co_return std::nullopt;
    auto writing = store->setWebdavSongsInfo(m_record, m_folder, *songs);
    if (!co_await writing)
        co_return std::nullopt;
    co_return WebdavStore::infoPath(m_folder);
}

bool WebdavUploadRun::begin(WebdavEntity_c record, QString folder, QList<SongEntity_c> songs,
                            std::function<void()> onEnd, UploadSteps steps)
{
    WebdavStore *store = WebdavStore::to();
    if (!store)
        return false;
    return DriveUploadRun::begin(store->uploadSlot(), store,
                                 std::make_shared<WebdavUploadDrive>(std::move(record), std::move(folder)),
                                 std::move(songs), std::move(onEnd), std::move(steps));
}
