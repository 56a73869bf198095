/*
 * Puts song uploads onto one WebDAV connection: new song and icon files go out, an earlier upload
 * is looked up or removed, and the folder's song list is read and rewritten. A drive keeps only a
 * record and a folder; the work goes through WebdavStore, or for lookup and removal through a
 * client the store makes from the record. WebdavUploadRun wraps such a drive and starts it in the
 * store's single upload slot. Failures come back as empty or false answers, not as exceptions
 * thrown here.
 */
#include "plugin/webdav/webdav_upload.h"

#include "plugin/webdav/webdav_store.h"
#include "quillon/manager/popup.h"
#include "quillon/util/clock.h"
#include "quillon/util/files.h"
#include "quillon/util/logger.h"

#include <QBuffer>

WebdavUploadDrive::WebdavUploadDrive(WebdavEntity_c record, QString folder)
    : m_record(std::move(record))
    , m_folder(std::move(folder))
{
    // The folder ends in exactly the slash it needs for names to be appended: "" becomes "/",
    // "/music" becomes "/music/", and "/music/" stays.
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
    auto sending = store->uploadNewFile(m_record, getWavenestDirPath() + QStringLiteral("/icon/"), name,
        [bytes]() -> std::unique_ptr<QIODevice> {
            // Each call gives a fresh buffer at position 0 over the captured copy of the bytes.
            // The data is set before opening because QBuffer ignores setData while open.
            auto b = std::make_unique<QBuffer>();
            b->setData(bytes);
            b->open(QIODevice::ReadOnly);
            return b;
        }, QString(), progress);
    const DavResult<QString> sent = co_await sending;
    if (!sent)
        co_return std::nullopt;
    // Built from the path the store answers, not from the requested name, which may have gained an
    // "(n)".
    co_return MySrcPlain_c(WebdavStore::locatorText(m_record.id, *sent.value), MySrcInfo_c(MySrcType_e::Webdav));
}

QCoro::Task<IUploadDrive::Uploaded> WebdavUploadDrive::uploadSongFile(SongFile file, MyCancelToken cancel,
                                                                      MyProgressFn progress)
{
    WebdavStore *store = WebdavStore::to();
    if (!store)
        co_return Uploaded{};
    // Only the leading bytes are passed, with no file name; an undetected type leaves the content
    // type empty.
    const QString mime = MyFiles::getFileMimeType(QString(), file.head).value_or(QString());
    // read while it goes out, through the pipeline's device: what is sent is what is digested
    auto sending = store->uploadNewFile(m_record, m_folder, file.fileName, [file] { return file.open(); }, mime,
                                        progress, cancel);
    const DavResult<QString> sent = co_await sending;
    if (!sent)
        co_return Uploaded{};
    const QString path = *sent.value;
    // The name as stored: "/music/a (1).mp3" gives "a (1).mp3".
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // No audio entry, zero and negative durations all end as -1 in the source info.
    const qint64 duration = file.song.audio.isEmpty() ? -1 : file.song.audio.first().info->duration;
    SongAudioSrcInfo_c info(MySrcType_e::Webdav, file.size, duration > 0 ? duration : -1, MyAudioQuality_e::Undefined,
                            name);
    info.hash_md5 = file.md5;
    info.hash_sha1 = file.sha1;
    Uploaded up{SongAudioSrc_c(WebdavStore::locatorText(m_record.id, path), info), path};
    up.fileName = name;
    co_return up;
}

QCoro::Task<bool> WebdavUploadDrive::holdsRecorded(SongAudioSrc_c recorded)
{
    WebdavStore *store = WebdavStore::to();
    // The locator must carry this connection's id and a path on it; otherwise this server would be
    // asked about a file held elsewhere.
    const WebdavSrc_c locator = WebdavSrc_c::fromString(recorded.src);
    if (!store || recorded.info->type != MySrcType_e::Webdav || locator.src != QString::number(m_record.id)
        || locator.info->path.isEmpty() || WebdavSrcInfo_c::isWebUrl(locator.info->path))
        co_return false;
    auto getting = store->getClientByInfo(m_record);
    const std::shared_ptr<WebdavClient> client = co_await getting;
    if (!client)
        co_return false;
    auto asking = client->props(locator.info->path);
    // A recorded size of zero or less answers false even when the file exists.
    const DavResult<WebdavEntry_c> there = co_await asking;
    // the server lists the recorded file, at the recorded size
    co_return there && !there.value->isDir && recorded.info->size > 0 && there.value->size == recorded.info->size;
}

QCoro::Task<> WebdavUploadDrive::removeUploaded(QString fileId)
{
    WebdavStore *store = WebdavStore::to();
    if (!store)
        co_return;
    auto getting = store->getClientByInfo(m_record);
    const std::shared_ptr<WebdavClient> client = co_await getting;
    if (!client)
        co_return;
    // The id is used directly as the server path. A failed removal is only logged, so the caller
    // never learns of it.
    auto removing = client->remove(fileId);
    const DavResult<bool> removed = co_await removing;
    if (!removed)
        WebdavStore::logger().severe(
            MyLogItem(QStringLiteral("webdav文件删除失败"), {QString::number(m_record.id), removed.error}));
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
    // Parsed before the store is called, so malformed JSON writes nothing.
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
    // The slot is passed by reference and is the same pointer runningUpload() reads.
    return DriveUploadRun::begin(store->uploadSlot(), store,
                                 std::make_shared<WebdavUploadDrive>(std::move(record), std::move(folder)),
                                 std::move(songs), std::move(onEnd), std::move(steps));
}
