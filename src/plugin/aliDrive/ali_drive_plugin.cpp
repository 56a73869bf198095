/*
 * Sends the cloud drive's requests and turns the JSON replies into typed results, with nullopt,
 * false or a default value for a failure. Calls that need a token go through aliPost(), which gets
 * it from the function given to setAuthorization(), so that has to be set first. respIsSuccess()
 * then judges the reply, logs a failure and can show a toast. Listings and path lookups end in
 * parseFileItem(), which builds the folder entries and their songs. The token exchange and the QR
 * login run beside this path, without a token from that function. One shared object, made on first
 * use, keeps the user info it has fetched.
 */
#include "plugin/aliDrive/ali_drive_plugin.h"

#include "manager/net_manager.h"
#include "quillon/manager/popup.h"
#include "quillon/util/clock.h"
#include "quillon/util/files.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/random.h"
#include "quillon/util/response.h"
#include "store/drives/dir_browser.h"
#include "quillon/util/log_redact.h"

#include <QBuffer>

namespace {

// Kept outside the instance, so resetForTests() leaves the authorization function in place. As a
// function-local static it is built on first use, whatever order other globals are initialised in.
AliDrivePlugin_c::AuthorizationFn &authorizationFn()
{
    static AliDrivePlugin_c::AuthorizationFn fn;
    return fn;
}

std::unique_ptr<AliDrivePlugin_c> &instance()
{
    static std::unique_ptr<AliDrivePlugin_c> one;
    return one;
}

// Looks a key up without throwing: a value that isn't an object gives nullptr, just like a missing
// key. The pointer leads into obj and must not be used after obj is changed or gone.
const Json *aliMember(const Json &obj, const char *key)
{
    if (!obj.is_object())
        return nullptr;
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// nullopt covers a missing key, null and a value of another type alike; callers that must refuse a
// wrong type ask textOrAbsent() first.
std::optional<QString> aliText(const Json &obj, const char *key)
{
    const Json *v = aliMember(obj, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<QString>();
}

// A text, or absent (null counts as absent); anything else is a bad reply.
bool textOrAbsent(const Json &obj, const char *key)
{
    const Json *v = aliMember(obj, key);
    return !v || v->is_null() || v->is_string();
}

bool boolOrAbsent(const Json &obj, const char *key)
{
    const Json *v = aliMember(obj, key);
    return !v || v->is_null() || v->is_boolean();
}

bool isTrue(const Json &obj, const char *key)
{
    const Json *v = aliMember(obj, key);
    return v && v->is_boolean() && v->get<bool>();
}

// Reads an ISO date as whole seconds since the epoch: "1970-01-01T00:01:00.000Z" gives 60. A text
// that doesn't parse gives nullopt, not 0.
std::optional<qint64> aliEpochS(const Json &obj, const char *key)
{
    const std::optional<QString> t = aliText(obj, key);
    if (!t)
        return std::nullopt;
    const QDateTime d = QDateTime::fromString(*t, Qt::ISODateWithMs);
    if (!d.isValid())
        return std::nullopt;
    return d.toSecsSinceEpoch();
}

const Json *replyJson(const MyNetResp &resp)
{
    return resp ? resp->json() : nullptr;
}

} // namespace

AliDriveUserInfo_c AliDriveUserInfo_c::fromJson(const Json &map)
{
    AliDriveUserInfo_c u;
    u.name = aliText(map, "name").value_or(QString());
    u.avatar = aliText(map, "avatar").value_or(QString());
    u.defaultDriveId = aliText(map, "default_drive_id").value_or(QString());
    u.resourceDriveId = aliText(map, "resource_drive_id");
    u.backupDriveId = aliText(map, "backup_drive_id");
    return u;
}

AliDrivePlugin_c &AliDrivePlugin_c::to()
{
    auto &one = instance();
    if (!one)
        one.reset(new AliDrivePlugin_c());
    return *one;
}

// Drops the cached user info along with the instance. References taken from to() dangle
// afterwards; the next to() builds a new object.
void AliDrivePlugin_c::resetForTests()
{
    instance().reset();
}

void AliDrivePlugin_c::setAuthorization(AuthorizationFn fn)
{
    authorizationFn() = std::move(fn);
}

const MyLogger &AliDrivePlugin_c::logger()
{
    static const MyLogger log(QStringLiteral("AliDrivePlugin_c"));
    return log;
}

void AliDrivePlugin_c::showTip(const QString &text)
{
    MyPopup::showSWinToast(QStringLiteral("『阿里云盘』") + text);
}

// Resolves to an empty MyNetResp, with nothing sent, when a token is required but can't be had. A
// 401 leads to one renewal and one repeat at most, and the repeat's reply is returned whatever its
// status. The parameters are taken by value because they have to outlive the waits.
QCoro::Task<MyNetResp> AliDrivePlugin_c::aliPost(QString path, Json data, PostArgs args)
{
    std::optional<QString> auth;
    if (args.addAuthHeader) {
        // Copied into the coroutine frame, so a setAuthorization() during the wait doesn't destroy
        // the function in use.
        const AuthorizationFn fn = authorizationFn();
        if (fn) {
            auto asking = fn(false, std::nullopt);
            auth = co_await asking;
        }
        if (!auth) {
            if (args.doErrTip)
                showTip(QStringLiteral("请先绑定阿里云盘账号"));
            co_return MyNetResp();
        }
    }
    // Serves both attempts, so the data is copied from the closure and not moved: the repeat needs
    // the same body. The running coroutine reads its captures through the closure, which therefore
    // has to stay in this frame until the wait ends.
    const auto send = [path, data, args](std::optional<QString> authorization) -> QCoro::Task<MyNetResp> {
        MyHeaders headers;
        if (authorization)
            headers.set(QStringLiteral("Authorization"), *authorization);
        MyNetArgs net;
        net.header(headers).data(data).doErrTip(args.doErrTip);
        if (args.cancel)
            net.cancelToken(*args.cancel);
        auto sending = WvnNetManager_c::to().post(WvnNetManager_c::aliDriveBase() + path, net);
        co_return co_await sending;
    };
    auto sending = send(auth);
    MyNetResp resp = co_await sending;
    if (!args.autoReTry || !args.addAuthHeader || !resp || resp->statusCode != 401)
        co_return resp;
    // refused: the token is renewed (once for every request refused with it), then the
    // request goes once more; without a new token the refusal stands
    const AuthorizationFn fn = authorizationFn();
    if (!fn)
        co_return resp;
    auto renewing = fn(true, auth);
    const std::optional<QString> renewed = co_await renewing;
    if (!renewed)
        co_return resp;
    auto again = send(renewed);
    co_return co_await again;
}

QCoro::Task<MyNetResp> AliDrivePlugin_c::aliGet(QString path)
{
    auto asking = WvnNetManager_c::to().get(WvnNetManager_c::aliDriveBase() + path);
    co_return co_await asking;
}

// Judges a reply, logs a failure and shows a toast for it if doErrTip is set. After true with
// checkDataMapNotEmpty, resp->json() is a non-empty object, and callers dereference it on the
// strength of that.
bool AliDrivePlugin_c::respIsSuccess(const MyNetResp &resp, bool checkDataMapNotEmpty, bool doErrTip)
{
    // Integer division: 200 to 399 give 1, while 199 gives 0 and 400 gives 2.
    bool ok = resp && resp->statusCode / 200 == 1;
    if (ok && checkDataMapNotEmpty) {
        const Json *j = replyJson(resp);
        ok = j && j->is_object() && !j->empty();
    }
    if (ok)
        return true;
    respLog(resp);
    if (doErrTip)
        respErrTip(resp);
    return false;
}

void AliDrivePlugin_c::respLog(const MyNetResp &resp)
{
    if (!resp) {
        logger().severe(MyLogItem(QStringLiteral("[阿里云盘]请求失败"), {QStringLiteral("no reply")}));
        return;
    }
    QString body;
    if (const Json *j = replyJson(resp))
        body = JsonHelper::dump(*j);
    else if (const QString *t = resp->text())
        body = t->left(2000);
    // signed addresses carry their grant in the query: only the address without it is logged
    const QString where = resp->realUri.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    logger().severe(MyLogItem(QStringLiteral("[阿里云盘]请求失败"),
                              {QString::number(resp->statusCode), where, LogRedact::apply(body)}));
}

// Only the cases listed get a toast; another status, or a 400 or 404 with a different code, passes
// silently here.
void AliDrivePlugin_c::respErrTip(const MyNetResp &resp)
{
    if (!resp)
        return;
    const Json *j = replyJson(resp);
    const QString code = j ? aliText(*j, "code").value_or(QString()) : QString();
    switch (resp->statusCode) {
    case 400:
        if (code == u"QuotaExhausted.Drive")
            showTip(QStringLiteral("容量超限"));
        break;
    case 401: showTip(QStringLiteral("身份验证失败")); break;
    case 403: showTip(QStringLiteral("授权失效，请重新授权")); break;
    case 404:
        if (code == u"NotFound.FileId")
            showTip(QStringLiteral("文件未找到"));
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- tokens and account

QCoro::Task<std::optional<AliDriveToken_c>> AliDrivePlugin_c::refreshAccessToken(std::optional<QString> authCode,
                                                                                  std::optional<QString> refreshToken)
{
    Json form = Json::object();
    if (authCode)
        form["authCode"] = *authCode;
    if (refreshToken)
        form["refreshToken"] = *refreshToken;
    MyNetArgs args;
    args.data(std::move(form));
    auto asking = WvnNetManager_c::to().myPost(QStringLiteral("/api/user/aliDrive/refreshAccessToken"), args);
    const MyNetResp resp = co_await asking;
    const auto env = MyResponse_c::fromResp(resp);
    if (!env->isSuccess(true) || !env->data.is_object())
        co_return std::nullopt;
    const Json &d = env->data;
    const auto type = aliText(d, "type");
    const auto access = aliText(d, "accessToken");
    const auto refresh = aliText(d, "reflushToken");
    const Json *expires = aliMember(d, "expires");
    // A token is taken only when complete: one missing or mistyped field discards the reply, so
    // the caller gets no half-filled token.
    if (!type || !access || !refresh || !expires || !expires->is_number_integer())
        co_return std::nullopt;
    AliDriveToken_c token;
    token.type = *type;
    token.accessToken = *access;
    token.reflushToken = *refresh;
    // The reply gives a lifetime, which is counted from the present second to get the time of
    // expiry.
    token.expires = DriveToken_c::expiresAfter(Clock::get().nowS(), expires->get<qint64>());
    co_return token;
}

// Answers from m_user unless doReflush is set. On a 401 it calls itself again, first after asking
// for the present token and with enableReTry off, then after forcing a new token and with both
// retry flags off. Each step clears a flag, so the recursion ends after two retries at most. A
// failure leaves m_user as it was.
QCoro::Task<std::optional<AliDriveUserInfo_c>> AliDrivePlugin_c::getUserDriveInfo(InfoArgs args)
{
    if (!args.doReflush && m_user)
        co_return std::optional<AliDriveUserInfo_c>(*m_user); // a copy: co_return moves from members
    PostArgs post;
    post.doErrTip = args.doErrTip;
    auto asking = aliPost(QStringLiteral("/adrive/v1.0/user/getDriveInfo"), Json::object(), post);
    const MyNetResp resp = co_await asking;
    if (respIsSuccess(resp, true, false)) {
        const AliDriveUserInfo_c user = AliDriveUserInfo_c::fromJson(*resp->json());
        m_user = user;
        co_return user;
    }
    if (resp && resp->statusCode == 401) {
        const AuthorizationFn fn = authorizationFn();
        if (fn && args.enableReTry) {
            auto checking = fn(false, std::nullopt);
            if (co_await checking) {
                InfoArgs again = args;
                again.enableReTry = false;
                auto retrying = getUserDriveInfo(again);
                co_return co_await retrying;
            }
        } else if (fn && args.enableReTryReflushToken) {
            // Reached only in a call with enableReTry off, so the forced renewal never follows the
            // check above within the same call.
            auto forcing = fn(true, std::nullopt);
            if (co_await forcing) {
                InfoArgs again = args;
                again.enableReTry = false;
                again.enableReTryReflushToken = false;
                auto retrying = getUserDriveInfo(again);
                co_return co_await retrying;
            }
        }
    }
    if (args.doErrTip)
        respErrTip(resp);
    co_return std::nullopt;
}

QCoro::Task<AliDriveVip_c> AliDrivePlugin_c::getUserVipInfo()
{
    auto asking = aliPost(QStringLiteral("/v1.0/user/getVipInfo"), Json::object(), PostArgs{});
    const MyNetResp resp = co_await asking;
    if (!respIsSuccess(resp, true))
        co_return AliDriveVip_c{};
    const Json &j = *resp->json();
    const Json *expire = aliMember(j, "expire");
    if (!textOrAbsent(j, "identity") || !textOrAbsent(j, "level")
        || (expire && !expire->is_null() && !expire->is_number_integer()))
        co_return AliDriveVip_c{};
    AliDriveVip_c vip;
    vip.identity = aliText(j, "identity");
    vip.level = aliText(j, "level");
    if (expire && expire->is_number_integer())
        vip.expire = expire->get<qint64>();
    co_return vip;
}

// ---------------------------------------------------------------- files

QCoro::Task<std::optional<AliDrivePage_c>> AliDrivePlugin_c::listing(QString path, QString driveId, Json body)
{
    // Shared by getFileList() and search(). A reply without an items array is a failure, while an
    // empty array is a page with no entries; a missing or null next_marker becomes an empty text.
    auto asking = aliPost(path, std::move(body), PostArgs{});
    const MyNetResp resp = co_await asking;
    if (!respIsSuccess(resp, true))
        co_return std::nullopt;
    const Json &j = *resp->json();
    const Json *items = aliMember(j, "items");
    if (!items || !items->is_array() || !textOrAbsent(j, "next_marker"))
        co_return std::nullopt;
    co_return AliDrivePage_c{parseFileList(driveId, *items), aliText(j, "next_marker").value_or(QString())};
}

QCoro::Task<std::optional<AliDrivePage_c>> AliDrivePlugin_c::getFileList(QString driveId, QString parentFileId,
                                                                         std::optional<QString> marker, int limit)
{
    Json body = Json::object();
    body["drive_id"] = driveId;
    body["limit"] = limit;
    if (marker)
        body["marker"] = *marker;
    // Videos are asked for as well, since parseFileItem() turns them into songs just like audio.
    body["category"] = "video,audio";
    body["parent_file_id"] = parentFileId;
    body["order_by"] = "name_enhanced";
    body["order_direction"] = "ASC";
    body["video_thumbnail_width"] = 480;
    body["fields"] = "*";
    auto asking = listing(QStringLiteral("/adrive/v1.0/openFile/list"), driveId, std::move(body));
    co_return co_await asking;
}

QCoro::Task<std::optional<AliDrivePage_c>> AliDrivePlugin_c::search(QString driveId, QString query)
{
    Json body = Json::object();
    body["drive_id"] = driveId;
    body["query"] = query;
    auto asking = listing(QStringLiteral("/adrive/v1.0/openFile/search"), driveId, std::move(body));
    co_return co_await asking;
}

// Builds the search expression around the typed text. A double quote becomes a space and a
// backslash is dropped, so the text stays inside its quotes: a"b\c ends up as name match "a bc".
QString AliDrivePlugin_c::searchQuery(const QString &text)
{
    QString t = text;
    t.replace(u'"', u' ');
    t.remove(u'\\');
    return QStringLiteral("(category = 'video' or category = 'audio' or type = 'folder') and name match \"") + t
        + u'"';
}

QCoro::Task<std::optional<MyDirEntity_c>> AliDrivePlugin_c::getFileList_byPath(QString driveId, QString filePath,
                                                                               bool doErrTip)
{
    Json body = Json::object();
    body["drive_id"] = driveId;
    body["file_path"] = filePath;
    PostArgs args;
    args.doErrTip = doErrTip;
    auto asking = aliPost(QStringLiteral("/adrive/v1.0/openFile/get_by_path"), std::move(body), args);
    const MyNetResp resp = co_await asking;
    if (!respIsSuccess(resp, true, doErrTip))
        co_return std::nullopt;
    co_return parseFileItem(driveId, *resp->json());
}

// Allows 20 seconds per MiB and never less than 20 in all: 10 MiB gives 200000 ms, while 512 KiB
// works out at 10 seconds and is raised to 20000 ms. Multiplying before dividing keeps the part of
// a MiB that whole-number division would drop.
qint64 AliDrivePlugin_c::sendTimeoutMs(qint64 bytes)
{
    return qMax<qint64>(20, bytes * 20 / 1048576) * 1000;
}

// Works in three steps: create the entry, put the bytes to the address in the reply, then report
// completion. A folder is done after the first step, and so is a file the drive reports as
// existing or as a rapid upload. The device isn't owned here and has to live until the task ends;
// null means there are no bytes to send.
QCoro::Task<std::optional<AliDriveUploaded_c>> AliDrivePlugin_c::uploadFile(QIODevice *bodyDevice, qint64 size,
                                                                            QString driveId, QString name,
                                                                            QString parentFileId, UploadArgs args)
{
    if (bodyDevice && size >= maxUploadBytes) {
        MyPopup::showSWinToast(QStringLiteral("该歌曲文件过大"));
        co_return std::nullopt;
    }
    Json body = Json::object();
    body["drive_id"] = driveId;
    body["parent_file_id"] = parentFileId;
    body["name"] = name;
    body["type"] = args.type;
    body["check_name_mode"] = args.checkNameMode;
    if (bodyDevice)
        body["size"] = size;
    if (args.contentHashSha1) {
        body["content_hash"] = *args.contentHashSha1;
        body["content_hash_name"] = "sha1";
    }
    PostArgs post;
    post.cancel = args.cancel;
    auto creating = aliPost(QStringLiteral("/adrive/v1.0/openFile/create"), std::move(body), post);
    const MyNetResp created = co_await creating;
    if (!respIsSuccess(created, true))
        co_return std::nullopt;
    const Json &c = *created->json();
    const auto did = aliText(c, "drive_id");
    const auto fid = aliText(c, "file_id");
    const auto fname = aliText(c, "file_name");
    // A mistyped exist or rapid_upload is refused here, because isTrue() below would read it as
    // false and the bytes would be sent.
    if (!did || !fid || !fname || !boolOrAbsent(c, "exist") || !boolOrAbsent(c, "rapid_upload"))
        co_return std::nullopt;
    const AliDriveUploaded_c done{*did, *fid, *fname};
    if (args.type == u"folder" || isTrue(c, "exist") || isTrue(c, "rapid_upload"))
        co_return done;
    const auto uploadId = aliText(c, "upload_id");
    const Json *parts = aliMember(c, "part_info_list");
    // The whole body is put to a single address, so a reply with several parts, or with none,
    // can't be served.
    if (!uploadId || !parts || !parts->is_array() || parts->size() != 1)
        co_return std::nullopt;
    const auto url = aliText(parts->front(), "upload_url");
    if (!url)
        co_return std::nullopt;
    const QString contentType = aliText(parts->front(), "content_type").value_or(QString());
    const QUrl target(*url);
    // The address comes from the reply, so a scheme other than http or https ends the upload
    // before the device is opened.
    if (!target.isValid() || (target.scheme() != u"https" && target.scheme() != u"http"))
        co_return std::nullopt;
    QBuffer empty;
    // Without a device the put still takes place with an empty body, as the completion follows it.
    QIODevice *device = bodyDevice ? bodyDevice : &empty;
    if (!device->isOpen())
        device->open(QIODevice::ReadOnly);
    MyNetArgs net;
    if (args.cancel)
        net.cancelToken(*args.cancel);
    auto putting = WvnNetManager_c::to().put(*url, contentType, device, args.onSendProgress,
                                             std::chrono::milliseconds(sendTimeoutMs(size)), net);
    const MyNetResp put = co_await putting;
    if (!respIsSuccess(put))
        co_return std::nullopt;
    Json complete = Json::object();
    complete["drive_id"] = driveId;
    complete["file_id"] = *fid;
    complete["upload_id"] = *uploadId;
    auto completing = aliPost(QStringLiteral("/adrive/v1.0/openFile/complete"), std::move(complete), PostArgs{});
    const MyNetResp completed = co_await completing;
    if (!respIsSuccess(completed))
        co_return std::nullopt;
    co_return done;
}

QCoro::Task<std::optional<AliDriveUploaded_c>> AliDrivePlugin_c::uploadBytes(QByteArray bytes, QString driveId,
                                                                             QString name, QString parentFileId,
                                                                             UploadArgs args)
{
    // The buffer points into bytes, a parameter that lives in this coroutine's frame. Both last
    // until the awaited upload ends; handing uploadFile()'s task back without awaiting it would
    // leave that upload with a dead device.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto sending = uploadFile(&buffer, bytes.size(), std::move(driveId), std::move(name), std::move(parentFileId),
                              std::move(args));
    co_return co_await sending;
}

QCoro::Task<std::optional<AliDriveUploaded_c>> AliDrivePlugin_c::createDir(QString driveId, QString name,
                                                                           QString parentFileId)
{
    UploadArgs args;
    args.type = QStringLiteral("folder");
    // Only the create step runs: with no device the size is left out, and the type folder returns
    // before an upload address is looked for.
    auto making = uploadFile(nullptr, 0, std::move(driveId), std::move(name), std::move(parentFileId), args);
    co_return co_await making;
}

QCoro::Task<bool> AliDrivePlugin_c::updateFile(QString driveId, QString fileId, QString name)
{
    Json body = Json::object();
    body["drive_id"] = driveId;
    body["file_id"] = fileId;
    body["name"] = name;
    auto asking = aliPost(QStringLiteral("/adrive/v1.0/openFile/update"), std::move(body), PostArgs{});
    const MyNetResp resp = co_await asking;
    co_return respIsSuccess(resp);
}

QCoro::Task<bool> AliDrivePlugin_c::deleteFile(QString driveId, QString fileId, bool doErrTip)
{
    Json body = Json::object();
    body["drive_id"] = driveId;
    body["file_id"] = fileId;
    PostArgs args;
    args.doErrTip = doErrTip;
    auto asking = aliPost(QStringLiteral("/adrive/v1.0/openFile/delete"), std::move(body), args);
    const MyNetResp resp = co_await asking;
    // Status alone decides, so a reply without a body counts as success. doErrTip is passed here
    // as well as to aliPost(), since each can show a toast of its own.
    co_return respIsSuccess(resp, false, doErrTip);
}

QCoro::Task<std::optional<AliDriveDownloadUrl_c>> AliDrivePlugin_c::getDownloadUrl(QString driveId, QString fileId,
                                                                                   bool doErrTip)
{
    Json body = Json::object();
    body["drive_id"] = driveId;
    body["file_id"] = fileId;
    body["expire_sec"] = expireSec;
    PostArgs args;
    args.doErrTip = doErrTip;
    auto asking = aliPost(QStringLiteral("/adrive/v1.0/openFile/getDownloadUrl"), std::move(body), args);
    const MyNetResp resp = co_await asking;
    if (!respIsSuccess(resp, true, doErrTip))
        co_return std::nullopt;
    const Json &j = *resp->json();
    const auto url = aliText(j, "url");
    const auto expiration = aliText(j, "expiration");
    const auto method = aliText(j, "method");
    // All three texts are required, but the date's format isn't checked: one that doesn't parse
    // gives an invalid QDateTime in the result.
    if (!url || !expiration || !method)
        co_return std::nullopt;
    co_return AliDriveDownloadUrl_c{*url, QDateTime::fromString(*expiration, Qt::ISODateWithMs), *method};
}

// ---------------------------------------------------------------- QR binding

QCoro::Task<std::optional<std::pair<QString, QString>>> AliDrivePlugin_c::getLoginQrCodeUrl()
{
    auto asking = WvnNetManager_c::to().myPost(QStringLiteral("/api/user/aliDrive/get/qrcode"));
    const MyNetResp resp = co_await asking;
    const auto env = MyResponse_c::fromResp(resp);
    if (!env->isSuccess(true))
        co_return std::nullopt;
    const auto url = aliText(env->data, "qrCodeUrl");
    const auto sid = aliText(env->data, "sid");
    if (!url || !sid)
        co_return std::nullopt;
    co_return std::make_pair(*url, *sid);
}

QCoro::Task<std::optional<AliDriveQrStatus_c>> AliDrivePlugin_c::getLoginQrCodeStatu(QString sid)
{
    // the sid comes from the service: it may not leave its path segment
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(sid));
    // A sid of a/b goes out as a%2Fb and stays one segment. It has to be the last arg() on this
    // string, as a further one would take the encoded %2 for a place marker.
    auto asking = aliGet(QStringLiteral("/oauth/qrcode/%1/status").arg(segment));
    const MyNetResp resp = co_await asking;
    const Json *j = replyJson(resp);
    if (respIsSuccess(resp, true, false)) {
        const auto status = aliText(*j, "status");
        if (!status || !textOrAbsent(*j, "authCode"))
            co_return std::nullopt;
        co_return AliDriveQrStatus_c{*status, aliText(*j, "authCode")};
    }
    // A 400 whose body has a status is an answer too: the caller gets that status, without an auth
    // code, and can tell it from a lost request.
    if (resp && resp->statusCode == 400 && j)
        if (const auto status = aliText(*j, "status"))
            co_return AliDriveQrStatus_c{*status, std::nullopt};
    co_return std::nullopt;
}

// ---------------------------------------------------------------- mapping

std::optional<qint64> AliDrivePlugin_c::durationMs(const Json &value)
{
    // no song lasts a year: a length beyond it (or below 0) is no length
    constexpr double longestS = 366.0 * 24 * 3600;
    // The length comes in seconds, as a text or a number: "12.5" gives 12500 and the integer 200
    // gives 200000. Null, an object or a text that isn't a number gives nullopt.
    double s = 0;
    if (value.is_string()) {
        bool ok = false;
        s = value.get<QString>().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else if (value.is_number_integer() || value.is_number_unsigned()) {
        s = value.get<double>();
    } else if (value.is_number_float()) {
        s = value.get<double>();
    } else {
        return std::nullopt;
    }
    if (!qIsFinite(s) || s < 0 || s > longestS)
        return std::nullopt;
    // Integers are multiplied without passing through double; texts and fractions are cut to whole
    // milliseconds, so 1.2345 gives 1234.
    if (value.is_number_integer())
        return value.get<qint64>() * 1000;
    return qint64(s * 1000);
}

QList<MyDirEntity_c> AliDrivePlugin_c::parseFileList(const QString &driveId, const Json &items)
{
    QList<MyDirEntity_c> out;
    if (!items.is_array())
        return out;
    for (const Json &item : items)
        if (item.is_object())
            out << parseFileItem(driveId, item);
    return out;
}

// Maps one item to an entry and attaches a song only if the item is a file and counts as media.
// Fields of the wrong type are treated as missing, so an odd item gives a plainer entry and not an
// error.
MyDirEntity_c AliDrivePlugin_c::parseFileItem(const QString &driveId, const Json &item)
{
    MyDirEntity_c e;
    const QString name = aliText(item, "name").value_or(QString());
    const std::optional<QString> fileId = aliText(item, "file_id");
    const QString category = aliText(item, "category").value_or(QString());
    e.entryId = fileId.value_or(QString());
    e.name = name;
    e.kind = aliText(item, "type") == QStringLiteral("file") ? MyDirType_e::File : MyDirType_e::Dir;
    // An audio or video category counts only together with a file id; otherwise the name decides
    // through isSongFile().
    const bool media = (fileId && (category == u"audio" || category == u"video")) || MyLocalDirLoader::isSongFile(name);
    // meta and music refer to this object when the metadata is missing, so the lookups below need
    // no null checks; it has to outlive both.
    const Json empty = Json::object();
    const Json *metaP = aliMember(item, "video_preview_metadata");
    const Json &meta = metaP && metaP->is_object() ? *metaP : empty;
    const Json *musicP = aliMember(meta, "audioMusicMeta");
    const Json &music = musicP && musicP->is_object() ? *musicP : empty;
    std::optional<QString> icon = aliText(item, "thumbnail");
    if (!icon || icon->isEmpty())
        icon = aliText(music, "coverUrl");
    if (icon && !icon->isEmpty())
        e.icon = MySrcImage_c(*icon, std::make_shared<MySrcInfo_c>(MySrcType_e::UrlLink));
    if (!media || e.kind != MyDirType_e::File)
        return e;
    const QString title = aliText(music, "title").value_or(QString());
    const QString artist = aliText(music, "artist").value_or(QString());
    const std::optional<qint64> duration
        = aliMember(meta, "duration") ? durationMs(*aliMember(meta, "duration")) : std::nullopt;
    SongInfoEntity_c info;
    info.name = title.isEmpty() ? MyFiles::getFileName(name, true) : title;
    info.artist = artist;
    info.album = aliText(music, "album").value_or(QString());
    info.listen_num = 0;
    info.duration = duration;
    info.created_time = aliEpochS(item, "created_at");
    info.lasted_time = aliEpochS(item, "updated_at");
    // An unknown duration is -1 here but nullopt in info. The drive id goes along because requests
    // for a file by its id send both.
    SongAudioSrcInfo_c ai(MySrcType_e::AliDrive, -1, duration.value_or(-1), MyAudioQuality_e::Undefined, name, driveId);
    if (const Json *size = aliMember(item, "size"); size && size->is_number_integer())
        ai.size = size->get<qint64>();
    const std::optional<QString> hash = aliText(item, "content_hash");
    const QString hashName = aliText(item, "content_hash_name").value_or(QString());
    // content_hash_name tells which algorithm made the hash; a hash under another name is dropped.
    if (hash && hashName == u"md5")
        ai.hash_md5 = *hash;
    else if (hash && hashName == u"sha1")
        ai.hash_sha1 = *hash;
    // A random id is drawn each time an item is parsed, so it can't be used to recognise the same
    // file later; the entry id can. The number is widened to 64 bits before the offset is added,
    // so the sum doesn't overflow an int.
    const qint64 sid = qint64(MyRandom::get().nextInt(0x7fffffff)) + 1000000;
    SongEntity_c song(sid, info.name, artist, info);
    // The file id becomes the audio's src, the key by which AliDriveFolderList::page() matches
    // song-info data to this song.
    song.audio = {SongAudioSrc_c(e.entryId, ai)};
    if (e.icon)
        song.tempIcon = std::make_shared<MySrcImage_c>(*e.icon);
    e.song = std::move(song);
    return e;
}

// Takes the folder with or without its last slash: "/Music" and "/Music/" both give
// "/Music/.wavenest/info.json", and an empty path gives the same as "/".
QString AliDrivePlugin_c::songsInfoPath(const QString &folderPath)
{
    QString p = folderPath;
    if (!p.endsWith(u'/'))
        p += u'/';
    return p + QStringLiteral(".wavenest/info.json");
}
