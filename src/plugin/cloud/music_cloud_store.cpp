/*
 * Keeps one copy of the cloud's root directory and account record in memory, and saves the
 * directory by posting it whole through cloud_netSetDir. Changes to the list work on the parsed
 * file list of cloudDir, so the directory must have been read before anything is reordered,
 * removed or uploaded. doUpload feeds songs to a queue whose drive first asks the service for a
 * file by its hashes, sends it only when that gives no record, and keeps a record which
 * registerUploaded later moves into the directory. m_dirEdits links these paths: a directory read
 * that began before a local change does not overwrite it.
 */
#include "quillon/util/logger.h"
#include "plugin/cloud/music_cloud_store.h"

#include "manager/cos_upload.h"
#include "manager/net_manager.h"
#include "quillon/manager/popup.h"
#include "quillon/util/clock.h"
#include "quillon/util/files.h"
#include "quillon/util/parse.h"
#include "store/service/service_call.h"

#include <QFile>
#include <QFileInfo>

namespace {
MusicCloudStore *g_cloudStore = nullptr;

QString cloudRootDirPath() { return QStringLiteral("/api/cloud/rootDir/get"); }
QString cloudVipPath() { return QStringLiteral("/api/cloud/vip/get"); }
QString cloudSetDirPath() { return QStringLiteral("/api/cloud/dir/set"); }
QString cloudHasFilePath() { return QStringLiteral("/api/proxy/cloud/hasfile"); }
QString cloudUploadUrlPath() { return QStringLiteral("/api/proxy/cloud/upload/geturl"); }
QString cloudFileUrlPath() { return QStringLiteral("/api/proxy/cloud/download/geturl"); }
QString cloudRemovePath() { return QStringLiteral("/api/cloud/file/remove"); }

// Success with data that is a number or not empty.
bool cloudHasData(const MyResponse_c &r)
{
    // A data of 0 passes, while null, {} and [] do not. A bare number passing is why callers that
    // read fields test is_object() as well.
    return r.isSuccess() && (r.data.is_number() || (!r.data.is_null() && !r.data.empty()));
}
} // namespace

MusicCloudStore::MusicCloudStore(QObject *parent) : QObject(parent)
{
    // The store constructed last is the one to() hands out.
    g_cloudStore = this;
}

MusicCloudStore::~MusicCloudStore()
{
    // If a newer store has taken the pointer over, destroying the older one must leave it alone.
    if (g_cloudStore == this)
        g_cloudStore = nullptr;
    // Deleting the queue in the destructor body ends it while m_drive, m_alive and the other
    // members still exist. With no queue the pointer is null and the delete does nothing.
    delete m_upload.data();
}

MusicCloudStore *MusicCloudStore::to()
{
    return g_cloudStore;
}

const MyLogger &MusicCloudStore::logger()
{
    static const MyLogger log(QStringLiteral("PluginsStore"));
    return log;
}

const MyErrTipStr_c &MusicCloudStore::rootDirTips()
{
    static const MyErrTipStr_c t{{4011, QStringLiteral("云盘根目录获取失败")}};
    return t;
}
const MyErrTipStr_c &MusicCloudStore::vipTips()
{
    static const MyErrTipStr_c t{{4011, QStringLiteral("云盘信息获取失败")}};
    return t;
}
const MyErrTipStr_c &MusicCloudStore::setDirTips()
{
    static const MyErrTipStr_c t{{4010, QStringLiteral("缺少云盘文件夹信息")},
                                 {4001, QStringLiteral("没有权限修改该云盘文件夹")},
                                 {4011, QStringLiteral("修改云盘文件夹信息失败")}};
    return t;
}
const MyErrTipStr_c &MusicCloudStore::hasFileTips()
{
    static const MyErrTipStr_c t{{4010, QStringLiteral("缺少文件信息")}, {4004, QString()},
                                 {5000, QStringLiteral("服务器异常")}};
    return t;
}
const MyErrTipStr_c &MusicCloudStore::uploadTips()
{
    // the object storage's upload-URL call answers with the same codes
    return WvnCosUpload_c::uploadUrlTips();
}
const MyErrTipStr_c &MusicCloudStore::fileUrlTips()
{
    static const MyErrTipStr_c t{{4010, QStringLiteral("缺少文件信息")},
                                 {4011, QStringLiteral("读取文件失败")},
                                 {5000, QStringLiteral("服务器异常")}};
    return t;
}
const MyErrTipStr_c &MusicCloudStore::removeTips()
{
    static const MyErrTipStr_c t{{4010, QStringLiteral("缺失要删除的文件信息")}, {5000, QStringLiteral("删除失败")}};
    return t;
}

QString MusicCloudStore::headerText() const
{
    if (!cloudUserInfo)
        return QStringLiteral("我的云盘");
    // The account can be read before the directory, so the used part has its own text for unknown
    // while the capacity is already shown.
    const QString used = cloudDir ? MyParse_c::formatFileSizeToStr(cloudDir->size) : QStringLiteral("未知");
    return QStringLiteral("我的云盘（") + used + QStringLiteral(" / ")
           + MyParse_c::formatFileSizeToStr(cloudUserInfo->has_size) + QStringLiteral("）");
}

// ---------------------------------------------------------------- the service

QCoro::Task<std::optional<MusicCloudEntity_c>> MusicCloudStore::cloud_netGetRootDir()
{
    const auto alive = m_alive.watch();
    // Remembers the edit count at the moment of asking. If it is 3 here and 4 when the reply
    // arrives, the reply is dropped and the caller gets a copy of the directory held here.
    const quint64 edits = m_dirEdits;
    auto asking = ServiceCall::get(cloudRootDirPath(), Json::object(), rootDirTips(), true);
    const ServiceCall::Env r = co_await asking;
    if (!alive || !cloudHasData(*r) || !r->data.is_object())
        co_return std::nullopt;
    if (edits != m_dirEdits && cloudDir) {
        // the directory changed here while the read ran: the reply is older than it
        co_return MusicCloudEntity_c(*cloudDir);
    }
    try {
        // The assignment happens only once parsing has succeeded, so a throw leaves the directory
        // read earlier in place.
        cloudDir = MusicCloudEntity_c::fromJson(r->data);
    } catch (const std::exception &e) {
        logger().severe(MyLogItem(QStringLiteral("json 解析错误"), {QString::fromUtf8(e.what())}));
        co_return std::nullopt;
    }
    emit changed();
    co_return MusicCloudEntity_c(*cloudDir);
}

QCoro::Task<std::optional<MusicCloudUserInfo_c>> MusicCloudStore::cloud_getVipInfo()
{
    const auto alive = m_alive.watch();
    auto asking = ServiceCall::get(cloudVipPath(), Json::object(), vipTips(), true);
    const ServiceCall::Env r = co_await asking;
    if (!alive || !cloudHasData(*r) || !r->data.is_object())
        co_return std::nullopt;
    try {
        // As with the directory, a record that fails to parse leaves the previous one standing and
        // emits nothing.
        cloudUserInfo = MusicCloudUserInfo_c::fromJson(r->data);
    } catch (const std::exception &e) {
        logger().severe(MyLogItem(QStringLiteral("json 解析错误"), {QString::fromUtf8(e.what())}));
        co_return std::nullopt;
    }
    emit changed();
    co_return MusicCloudUserInfo_c(*cloudUserInfo);
}

QCoro::Task<bool> MusicCloudStore::cloud_netSetDir(MusicCloudEntity_c dir)
{
    // The files are serialized before anything is sent, and no result here means no request at
    // all. The directory is a by-value copy, so the form holds its state at the time of the call,
    // and no member is touched after the await.
    const std::optional<QString> files = dir.saveContentFiles();
    if (!files) {
        // the directory's files are not known here: a save would replace them on the service
        logger().severe(MyLogItem(QStringLiteral("cloud_netSetDir"), {QStringLiteral("the file list cannot be read; not saved")}));
        co_return false;
    }
    Json form = Json::object();
    form["id"] = dir.id;
    form["name"] = dir.name;
    form["size"] = dir.size;
    form["files"] = *files;
    form["dirs"] = dir.saveContentDirs();
    auto asking = ServiceCall::postForm(cloudSetDirPath(), Json::object(), form, setDirTips(), true);
    const ServiceCall::Env r = co_await asking;
    co_return r->isSuccess();
}

QCoro::Task<std::shared_ptr<const MyResponse_c>> MusicCloudStore::cloud_hasFile(QString md5, QString sha1)
{
    Json query = Json::object();
    query["hash_md5"] = md5;
    query["hash_sha1"] = sha1;
    auto asking = ServiceCall::get(cloudHasFilePath(), query, hasFileTips(), false);
    co_return co_await asking;
}

QCoro::Task<std::optional<MySrcPlain_c>> MusicCloudStore::cloud_netUpload(MyCancelToken cancel, QString path,
                                                                          qint64 length, QString md5, QString sha1,
                                                                          QString icon, SongInfoEntity_c info,
                                                                          qint64 lrcid, MyProgressFn progress)
{
    // An empty file is refused before the service is asked for an upload address.
    if (length <= 0)
        co_return std::nullopt;
    MyNet_c &net = WvnNetManager_c::to();
    Json query = Json::object();
    query["hash_md5"] = md5;
    query["hash_sha1"] = sha1;
    query["size"] = length;
    query["icon"] = icon;
    // Only a positive lrcid names a lyric; 0 and the -1 that uploadSongFile uses for a missing one
    // are left out of the query.
    if (lrcid > 0)
        query["lrcid"] = lrcid;
    MyNetArgs args;
    args.queryParameters(query).data(info.toJson()).errTipObj(uploadTips()).doErrTip(true).cancelToken(cancel);
    auto asking = net.myPost_json(cloudUploadUrlPath(), args);
    const auto reply = MyResponse_c::fromResp(co_await asking);

    std::optional<QString> name;
    // Two replies lead to a name: an object with the stored name and the address to send to, or
    // code 4013 with the name itself as a string. Any other reply leaves name unset and the upload
    // fails.
    if (cloudHasData(*reply) && reply->data.is_object()) {
        name = JsonHelper::optStr(reply->data, "name");
        const QString url = JsonHelper::str(reply->data, "url");
        // streamed from the file: a large song never sits in memory whole
        QFile body(path);
        // The size must still be the one announced in the query. A file announced with 100 bytes
        // that has since grown to 120 is not sent, because the content-length header below would
        // no longer match its body.
        if (!body.open(QIODevice::ReadOnly) || body.size() != length) {
            logger().severe(MyLogItem(QStringLiteral("云盘上传失败"),
                                      {QStringLiteral("the file changed or went away before it was sent"), path}));
            co_return std::nullopt;
        }
        // peek() leaves the read position at 0, so looking at the first 4096 bytes for the type
        // does not cut them off the body sent afterwards.
        const QString mime = MyFiles::getFileMimeType(path, body.peek(4096)).value_or(QStringLiteral("application/octet-stream"));
        MyHeaders headers{{QStringLiteral("content-length"), QString::number(length)},
                          {QStringLiteral("x-cos-meta-md5"), md5}};
        MyNetArgs putArgs;
        putArgs.header(headers).doErrTip(true).cancelToken(cancel);
        // The body is passed by pointer and read while the request runs; it lives in this
        // coroutine's frame, so it stays open until the await is over.
        auto putting = net.put(url, mime, &body, progress, WvnCosUpload_c::sendTimeout(length), putArgs);
        const MyNetResp sent = co_await putting;
        // The name came before the bytes were sent, so it counts only after a 200. A cancel
        // noticed at this point also drops it, even if the PUT itself succeeded.
        if (!sent || sent->statusCode != 200 || cancel.isCancelled())
            name.reset();
    } else if (reply->code == 4013 && reply->data.is_string()) {
        // the service holds the file already: nothing is sent
        name = reply->data.get<QString>();
    }
    if (!name || name->isEmpty())
        co_return std::nullopt;
    co_return MySrcPlain_c(*name, MySrcInfo_c(MySrcType_e::MyId));
}

QCoro::Task<std::optional<QString>> MusicCloudStore::cloud_netGetFileUrl(QString name)
{
    if (name.isEmpty())
        co_return std::nullopt;
    Json query = Json::object();
    query["name"] = name;
    auto asking = ServiceCall::get(cloudFileUrlPath(), query, fileUrlTips(), true);
    const ServiceCall::Env r = co_await asking;
    if (!cloudHasData(*r))
        co_return std::nullopt;
    // Only presence of data was checked, not its type, hence the conversion to text.
    co_return JsonHelper::toText(r->data);
}

QCoro::Task<bool> MusicCloudStore::cloud_netRemoveFile(QStringList ids)
{
    // Removing nothing succeeds without a request, so removeFiles goes on to its save step for an
    // empty list too.
    if (ids.isEmpty())
        co_return true;
    // a list repeats the name: ?hash=a&hash=b, each value percent-encoded
    Json hashes = Json::array();
    for (const QString &id : std::as_const(ids))
        hashes.push_back(id);
    Json query = Json::object();
    query["hash"] = hashes;
    auto asking = ServiceCall::postForm(cloudRemovePath(), query, Json::object(), removeTips(), true);
    const ServiceCall::Env r = co_await asking;
    co_return r->isSuccess();
}

// ---------------------------------------------------------------- the list's changes

QCoro::Task<bool> MusicCloudStore::removeFiles(QStringList fileNameIds, bool save)
{
    if (!cloudDir) {
        MyPopup::showSWinToast(QStringLiteral("请刷新文件列表后重试"));
        co_return false;
    }
    const auto alive = m_alive.watch();
    auto removing = cloud_netRemoveFile(fileNameIds);
    // The service goes first: when it refuses, the local list stays as it was. cloudDir is tested
    // again because it may have been reset during the await.
    if (!co_await removing || !alive || !cloudDir)
        co_return false;
    auto *files = cloudDir->parseContentFiles();
    if (files) {
        // Matching by id and not by row keeps this right when the list was reordered during the
        // request. Each file dropped also takes its size off the directory's total.
        const QSet<QString> gone(fileNameIds.cbegin(), fileNameIds.cend());
        QList<MusicCloudFileEntity_c> kept;
        for (const MusicCloudFileEntity_c &f : std::as_const(**files)) {
            if (gone.contains(f.fileNameId))
                cloudDir->addSize(f.size, true);
            else
                kept << f;
        }
        **files = std::move(kept);
    }
    // Counted even when the file list could not be parsed, since the files are gone on the service
    // and a directory read sent earlier would still list them.
    ++m_dirEdits;
    emit changed();
    if (!save)
        co_return true;
    // The remaining files are passed in their present order, so saveOrder changes nothing in the
    // list and serves only to post it. For an unreadable list the order stays empty, and
    // saveOrder, which parses the list again, returns before posting if that still fails.
    QStringList order;
    if (files)
        for (const MusicCloudFileEntity_c &f : std::as_const(**files))
            order << f.fileNameId;
    auto saving = saveOrder(order);
    // The result of the save is not passed on: true means the files were removed on the service,
    // not that the directory was saved.
    co_await saving;
    co_return true;
}

QCoro::Task<bool> MusicCloudStore::saveOrder(QStringList fileNameIds)
{
    if (!cloudDir)
        co_return false;
    auto *files = cloudDir->parseContentFiles();
    if (!files)
        co_return false;
    // Maps each id to its row, so every requested id is found without searching the list again.
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < (*files)->size(); ++i)
        at.insert((*files)->at(i).fileNameId, i);
    QList<MusicCloudFileEntity_c> ordered;
    QSet<qsizetype> taken;
    // With files a, b, c and the request c, x, c, a, the unknown x and the second c are skipped
    // and c, a are taken. The loop after this one appends b, giving c, a, b, so an incomplete
    // request never loses a file.
    for (const QString &id : std::as_const(fileNameIds)) {
        const auto it = at.constFind(id);
        if (it == at.cend() || taken.contains(*it))
            continue;
        taken.insert(*it);
        ordered << (*files)->at(*it);
    }
    for (qsizetype i = 0; i < (*files)->size(); ++i)
        if (!taken.contains(i))
            ordered << (*files)->at(i);
    **files = std::move(ordered);
    cloudDir->dirList = QList<MusicCloudEntity_c>();
    ++m_dirEdits;
    // Listeners see the new order before the service has answered. If the save then fails the
    // caller gets false, but the local order is not put back.
    emit changed();
    auto setting = cloud_netSetDir(*cloudDir);
    co_return co_await setting;
}

QCoro::Task<bool> MusicCloudStore::replaceFile(MusicCloudFileEntity_c file)
{
    // parseContentFiles() must succeed first, because fileList is dereferenced right after it.
    if (!cloudDir || !cloudDir->parseContentFiles())
        co_return false;
    auto &files = *cloudDir->fileList;
    bool found = false;
    QStringList order;
    // The loop swaps the record in place and collects all ids in their current order, so the
    // saveOrder call below keeps the order and does the counting, the signal and the post.
    for (MusicCloudFileEntity_c &f : files) {
        if (f.fileNameId == file.fileNameId) {
            f = file;
            found = true;
        }
        order << f.fileNameId;
    }
    if (!found)
        co_return false;
    auto saving = saveOrder(order);
    co_return co_await saving;
}

// ---------------------------------------------------------------- the upload

bool MusicCloudStore::doUpload(const QList<SongEntity_c> &songs, UploadSteps steps)
{
    if (!cloudDir) {
        MyPopup::showSWinToast(QStringLiteral("还未成功加载目录"));
        return false;
    }
    if (songs.isEmpty())
        return false;
    auto *files = cloudDir->parseContentFiles();
    if (!files) {
        MyPopup::showSWinToast(QStringLiteral("文件列表获取失败"));
        return false;
    }
    // A queue that still exists, for example a paused one, takes the new songs and keeps its drive
    // and callbacks. The steps argument therefore matters only when a queue is created here.
    if (!m_upload) {
        m_drive = std::make_shared<MusicCloudUploadDrive>();
        // The callbacks hold a guarded pointer, so one that runs after the store is gone does
        // nothing.
        QPointer<MusicCloudStore> self(this);
        m_upload = new OutDriveUploadController_c(
            m_drive,
            [self](OutDriveUploadController_c &c) {
                if (!self)
                    return;
                detach(self->reloadAfterPass(), "MusicCloudStore.reloadAfterPass");
                // a finished queue is done with; a paused one waits in its notice and sheet
                if (c.uploadState() == OutDriveUploadState_e::Stop) {
                    // This runs inside the queue's own callback, so the queue may not be destroyed
                    // on the spot; deleteLater() waits for the event loop. m_upload then turns
                    // null by itself and the next doUpload makes a new queue.
                    c.deleteLater();
                    emit self->changed();
                }
            },
            [self](OutDriveUploadEntity_c item, MyDirEntity_c entry) -> QCoro::Task<> {
                if (self) {
                    auto registering = self->registerUploaded(std::move(item), std::move(entry));
                    co_await registering;
                }
            },
            std::move(steps), this);
    }
    // Rebuilt on every call and before the queue starts, so files added or removed since the last
    // upload are judged by the current directory.
    m_drive->cloudFileMap.clear();
    for (const MusicCloudFileEntity_c &f : std::as_const(**files))
        m_drive->cloudFileMap.insert(f.fileNameId);
    m_upload->addUploadSongList(songs);
    m_upload->startSoon();
    if (OutDriveUploadController_c::sheetOpener())
        OutDriveUploadController_c::sheetOpener()(m_upload.data());
    emit changed();
    return true;
}

void MusicCloudStore::showUploadList()
{
    if (!m_upload) {
        MyPopup::showSWinToast(QStringLiteral("当前没有上传中的任务"));
        return;
    }
    if (OutDriveUploadController_c::sheetOpener())
        OutDriveUploadController_c::sheetOpener()(m_upload.data());
}

QCoro::Task<> MusicCloudStore::registerUploaded(OutDriveUploadEntity_c item, MyDirEntity_c entry)
{
    const auto alive = m_alive.watch();
    // The record is taken out of the drive, so a second call for the same entry finds none and
    // ends here without listing the file twice.
    std::optional<MusicCloudFileEntity_c> file = m_drive ? m_drive->takeRecord(entry.entryId) : std::nullopt;
    if (!file)
        co_return;
    if (!cloudDir || !cloudDir->prevFile(*file)) {
        // stored on the service but not listed: never save a directory built from this file alone
        logger().severe(MyLogItem(QStringLiteral("文件列表获取失败"), {file->fileNameId}));
        co_return;
    }
    // From here on a directory read already under way is older than the list and will not replace
    // it.
    ++m_dirEdits;
    emit changed();
    auto keeping = keepLocalCopy(file->getAudioSrc(), item.song);
    co_await keeping;
    if (!alive)
        co_return;
    // cloudDir is read afresh after the wait for the local copy, so the save includes changes made
    // to the directory in the meantime.
    if (cloudDir) {
        auto saving = cloud_netSetDir(*cloudDir);
        co_await saving;
    }
}

QCoro::Task<> MusicCloudStore::reloadAfterPass()
{
    const auto alive = m_alive.watch();
    auto reading = cloud_netGetRootDir();
    const auto dir = co_await reading;
    // A failed read emits nothing. If the directory was edited during the read, the copy held here
    // is returned and the signal still goes out.
    if (alive && dir)
        emit reloaded();
}

// ---------------------------------------------------------------- the drive

const MyLogger &MusicCloudUploadDrive::logger() const
{
    return MusicCloudStore::logger();
}

bool MusicCloudUploadDrive::holdsFile(const QString &md5, const QString &sha1) const
{
    // Ids are compared in the form md5, underscore, sha1: hashes "ab" and "cd" look for "ab_cd".
    return cloudFileMap.contains(md5 + u'_' + sha1);
}

QCoro::Task<std::optional<MySrcPlain_c>> MusicCloudUploadDrive::uploadIconFile(QString, QByteArray bytes,
                                                                              MyProgressFn progress)
{
    co_return co_await WvnCosUpload_c::cos_upload(std::nullopt, bytes, WvnCosUpload_c::typeFile, true, progress);
}

QCoro::Task<IUploadDrive::Uploaded> MusicCloudUploadDrive::uploadSongFile(SongFile file, MyCancelToken cancel,
                                                                          MyProgressFn progress)
{
    MusicCloudStore *store = MusicCloudStore::to();
    if (!store)
        co_return Uploaded{};
    auto asking = store->cloud_hasFile(file.md5, file.sha1);
    const std::shared_ptr<const MyResponse_c> has = co_await asking;
    MusicCloudFileEntity_c rec;
    rec.info = file.song.info;
    rec.icon = file.cover;
    rec.lrcid = file.lrcid;
    bool already = false;
    // No reply or one without an object is treated as a file the service lacks, and leads to the
    // upload branch.
    if (has && cloudHasData(*has) && has->data.is_object()) {
        // the service stores this file: nothing is sent
        const Json &d = has->data;
        try {
            rec.fileNameId = JsonHelper::str(d, "name");
            rec.size = JsonHelper::integer(d, "size", file.size);
            // The song's own cover and lyric win; the service's values only fill the gaps. An
            // lrcid below 1 counts as a gap, and stays -1 if the service has none either.
            if (rec.icon.src.isEmpty())
                rec.icon = MySrcPlain_c::fromString(JsonHelper::str(d, "icon"));
            if (rec.lrcid < 1)
                rec.lrcid = JsonHelper::integer(d, "lrcid", -1);
            rec.fileName = JsonHelper::optStr(d, "fileName").value_or(file.fileName);
        } catch (const std::exception &e) {
            logger().severe(MyLogItem(QStringLiteral("json 解析错误"), {QString::fromUtf8(e.what())}));
            co_return Uploaded{};
        }
        already = true;
    } else {
        if (cancel.isCancelled())
            co_return Uploaded{};
        auto sending = store->cloud_netUpload(cancel, file.path, file.size, file.md5, file.sha1,
                                              file.cover.toString(), file.song.info, file.lrcid, progress);
        const std::optional<MySrcPlain_c> sent = co_await sending;
        if (!sent)
            co_return Uploaded{};
        rec.fileNameId = sent->src;
        rec.size = file.size;
        rec.fileName = file.fileName;
    }
    // The id is the key of m_records and what takeRecord looks for, so a file without one counts
    // as not uploaded.
    if (rec.fileNameId.isEmpty())
        co_return Uploaded{};
    m_records.insert(rec.fileNameId, rec);
    co_return Uploaded{rec.getAudioSrc(), rec.fileNameId, already};
}

MyDirEntity_c MusicCloudUploadDrive::createEntity(const SongAudioSrc_c &audio, const MySrcPlain_c &, const QString &fileName,
                                                  const QString &, const std::optional<SongLyricSrc_c> &,
                                                  const SongEntity_c &, const QString &fileId) const
{
    MyDirEntity_c e;
    e.entryId = fileId;
    e.name = fileName;
    e.kind = MyDirType_e::File;
    const auto it = m_records.constFind(fileId);
    // Reads the record without taking it. Once takeRecord has removed it, or if none was made, the
    // song is built from the audio source alone.
    e.song = it != m_records.cend() ? it->toSong() : SongEntity_c(MusicCloudFileEntity_c::cloudSid, {}, {}, {}, {}, {audio});
    return e;
}

std::optional<MusicCloudFileEntity_c> MusicCloudUploadDrive::takeRecord(const QString &fileNameId)
{
    const auto it = m_records.constFind(fileNameId);
    if (it == m_records.cend())
        return std::nullopt;
    // Copied before the erase, which invalidates the iterator.
    MusicCloudFileEntity_c rec = *it;
    m_records.erase(it);
    return rec;
}
