/*
 * Uploads songs, covers and a song-info file into one folder of the drive through
 * AliDrivePlugin_c, and reads the song-info file back. Covers and the song-info file need helper
 * folders first: finding "info" goes through finding ".wavenest", and both ids are kept in the
 * object once known. Songs go straight into the target folder. Failures come back as empty results
 * or states, and a song-info read keeps "not there" apart from "could not be read".
 */
#include "plugin/aliDrive/ali_drive_upload.h"

#include "manager/net_manager.h"
#include "plugin/aliDrive/ali_drive_plugin.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"

#include <QCryptographicHash>
#include <QIODevice>

AliDriveUploadDrive::AliDriveUploadDrive(QString driveId, QString folderId, QString folderPath)
    : m_driveId(std::move(driveId))
    , m_folderId(std::move(folderId))
    , m_folderPath(std::move(folderPath))
{
}

const MyLogger &AliDriveUploadDrive::logger() const
{
    return AliDrivePlugin_c::logger();
}

// The hex form of a SHA-1 is 40 characters, with no extension; equal bytes give an equal name,
// which lets uploadIconFile() meet its earlier upload.
QString AliDriveUploadDrive::coverName(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// The id is stored only after createDir() succeeds, so a failed attempt leaves the member empty
// and the next call asks the drive again. The optional is copied on return so that the cached id
// stays in the member.
QCoro::Task<std::optional<QString>> AliDriveUploadDrive::getWavenestDir_fileId()
{
    if (m_wavenestId)
        co_return std::optional<QString>(m_wavenestId);
    auto making = AliDrivePlugin_c::to().createDir(m_driveId, QStringLiteral(".wavenest"), m_folderId);
    const auto made = co_await making;
    if (made)
        m_wavenestId = made->fileId;
    co_return std::optional<QString>(m_wavenestId);
}

QCoro::Task<std::optional<QString>> AliDriveUploadDrive::getWavenestInfoFileDir_fileId()
{
    if (m_infoDirId)
        co_return std::optional<QString>(m_infoDirId);
    auto finding = getWavenestDir_fileId();
    const std::optional<QString> parent = co_await finding;
    // Without the parent no "info" folder is requested and nothing is cached, so a later call
    // starts again from the first folder.
    if (!parent)
        co_return std::nullopt;
    auto making = AliDrivePlugin_c::to().createDir(m_driveId, QStringLiteral("info"), *parent);
    const auto made = co_await making;
    if (made)
        m_infoDirId = made->fileId;
    co_return std::optional<QString>(m_infoDirId);
}

QCoro::Task<std::optional<MySrcPlain_c>> AliDriveUploadDrive::uploadIconFile(QString, QByteArray bytes,
                                                                            MyProgressFn progress)
{
    auto finding = getWavenestInfoFileDir_fileId();
    const std::optional<QString> dir = co_await finding;
    if (!dir)
        co_return std::nullopt;
    AliDrivePlugin_c::UploadArgs args;
    args.onSendProgress = std::move(progress);
    // "refuse": the same picture uploaded before is reused
    auto sending = AliDrivePlugin_c::to().uploadBytes(bytes, m_driveId, coverName(bytes), *dir, args);
    const auto sent = co_await sending;
    if (!sent)
        co_return std::nullopt;
    co_return MySrcPlain_c(sent->fileId, MySrcInfo_c(MySrcType_e::AliDrive));
}

QCoro::Task<IUploadDrive::Uploaded> AliDriveUploadDrive::uploadSongFile(SongFile file, MyCancelToken cancel,
                                                                        MyProgressFn progress)
{
    // The limit itself is refused: 500 << 20 is 524288000, so 524287999 bytes is the largest size
    // that passes.
    if (file.size >= AliDrivePlugin_c::maxUploadBytes) {
        AliDrivePlugin_c::showTip(QStringLiteral("该歌曲文件过大"));
        co_return Uploaded{};
    }
    // read through the pipeline's device: what is sent is what is digested
    const std::unique_ptr<QIODevice> body = file.open();
    if (!body)
        co_return Uploaded{};
    AliDrivePlugin_c::UploadArgs args;
    args.contentHashSha1 = file.sha1;
    args.cancel = cancel;
    args.onSendProgress = std::move(progress);
    // uploadFile() gets a bare pointer, so body has to live in this coroutine's frame until the
    // await below is over.
    auto sending = AliDrivePlugin_c::to().uploadFile(body.get(), file.size, m_driveId, file.fileName, m_folderId, args);
    const auto sent = co_await sending;
    if (!sent)
        co_return Uploaded{};
    // An empty audio list, a zero and a negative duration all end as -1 in the source info.
    const qint64 duration = file.song.audio.isEmpty() ? -1 : file.song.audio.first().info->duration;
    SongAudioSrcInfo_c info(MySrcType_e::AliDrive, file.size, duration > 0 ? duration : -1,
                            MyAudioQuality_e::Undefined, file.fileName, m_driveId, file.md5, file.sha1);
    co_return Uploaded{SongAudioSrc_c(sent->fileId, info), sent->fileId};
}

QCoro::Task<DriveSongsInfo_c> AliDriveUploadDrive::tryReadSongsInfo(QString driveId, QString folderPath)
{
    using State = DriveSongsInfo_c::State;
    AliDrivePlugin_c &drive = AliDrivePlugin_c::to();
    Json body = Json::object();
    body["drive_id"] = driveId;
    body["file_path"] = AliDrivePlugin_c::songsInfoPath(folderPath);
    AliDrivePlugin_c::PostArgs quiet;
    quiet.doErrTip = false;
    auto finding = drive.aliPost(QStringLiteral("/adrive/v1.0/openFile/get_by_path"), std::move(body), quiet);
    const MyNetResp found = co_await finding;
    // only a file the drive says is not there counts as absent: a failed look-up must
    // never let the next write drop the records the file holds
    if (found && found->statusCode == 404)
        co_return DriveSongsInfo_c{};
    // From here on a failure means Unreadable, not the default-built absent result. The second
    // argument also demands a non-empty object, which the dereference of found->json() below
    // relies on.
    if (!AliDrivePlugin_c::respIsSuccess(found, true, false))
        co_return DriveSongsInfo_c{State::Unreadable, {}, {}};
    const std::optional<MyDirEntity_c> file = AliDrivePlugin_c::parseFileItem(driveId, *found->json());
    if (file->entryId.isEmpty())
        co_return DriveSongsInfo_c{State::Unreadable, {}, {}};
    auto linking = drive.getDownloadUrl(driveId, file->entryId, false);
    const auto link = co_await linking;
    if (!link)
        co_return DriveSongsInfo_c{State::Unreadable, {}, {file->entryId}};
    MyNetArgs args;
    args.responseType(MyResponseType_e::plain);
    auto getting = WvnNetManager_c::to().get(link->url, MyHeaders(), args);
    const MyNetResp resp = co_await getting;
    // Integer division makes this a range test: 200 / 200 and 399 / 200 are 1, while 199 gives 0
    // and 400 gives 2. Outside the range text stays null and the file counts as unreadable.
    const QString *text = resp && resp->statusCode / 200 == 1 ? resp->text() : nullptr;
    const std::optional<QList<SongEntity_c>> songs = text ? SongEntity_c::listFromJsonStr(*text) : std::nullopt;
    if (!songs)
        co_return DriveSongsInfo_c{State::Unreadable, {}, {file->entryId}};
    co_return DriveSongsInfo_c{State::Read, *songs, {file->entryId}};
}

QCoro::Task<DriveSongsInfo_c> AliDriveUploadDrive::readSongsInfo()
{
    auto reading = tryReadSongsInfo(m_driveId, m_folderPath);
    co_return co_await reading;
}

// The returned id is the new file's. The old file is not touched here, so a failed upload leaves
// the earlier records in place.
QCoro::Task<std::optional<QString>> AliDriveUploadDrive::putSongsInfo(QByteArray json)
{
    auto finding = getWavenestDir_fileId();
    const std::optional<QString> dir = co_await finding;
    if (!dir)
        co_return std::nullopt;
    AliDrivePlugin_c::UploadArgs args;
    // "ignore" lets the new file stand beside the old one until the old one is removed
    args.checkNameMode = QStringLiteral("ignore");
    auto sending = AliDrivePlugin_c::to().uploadBytes(json, m_driveId, QStringLiteral("info.json"), *dir, args);
    const auto sent = co_await sending;
    if (!sent)
        co_return std::nullopt;
    co_return sent->fileId;
}

QCoro::Task<bool> AliDriveUploadDrive::removeSongsInfo(QStringList fileIds)
{
    bool all = true;
    for (const QString &id : fileIds) {
        // The await stands left of && so that each id gets its request even after an earlier one
        // failed; the other way round the first failure would skip the rest. An empty list returns
        // true.
        auto removing = AliDrivePlugin_c::to().deleteFile(m_driveId, id, false);
        all = co_await removing && all;
    }
    co_return all;
}
