/*
 * Talks to the drive's REST API with the account's access token and maps its JSON to directory
 * entries, songs and account data. Listing, search and account requests go through callApi(),
 * which takes a BaiduPanApi from getPlugin(), sends the request and repeats it once with a renewed
 * token if the first was refused. BaiduPanApi::call() folds transport failures and the reply's
 * errno into one Result. Token renewal and the binding address go through myPost() instead.
 */
#include "plugin/baidupan/baidu_pan_plugin.h"

#include "manager/net_manager.h"
#include "quillon/manager/popup.h"
#include "quillon/util/clock.h"
#include "quillon/util/files.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/random.h"
#include "quillon/util/response.h"
#include "store/drives/dir_browser.h"

#include <QHostAddress>
#include <QUrl>

namespace {

// Kept apart from the client, so it can be installed before the first to() and outlives
// resetForTests().
BaiduPanPlugin_c::AuthorizationFn &baiduAuthorizationFn()
{
    static BaiduPanPlugin_c::AuthorizationFn fn;
    return fn;
}

std::unique_ptr<BaiduPanPlugin_c> &baiduInstance()
{
    static std::unique_ptr<BaiduPanPlugin_c> one;
    return one;
}

// The result points into obj and is valid only as long as obj is. Null stands for a missing key
// and for a non-object alike.
const Json *baiduMember(const Json &obj, const char *key)
{
    if (!obj.is_object())
        return nullptr;
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::optional<qint64> baiduInt(const Json &obj, const char *key)
{
    const Json *v = baiduMember(obj, key);
    if (!v || !v->is_number_integer())
        return std::nullopt;
    return v->get<qint64>();
}

std::optional<QString> baiduText(const Json &obj, const char *key)
{
    const Json *v = baiduMember(obj, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<QString>();
}

} // namespace

QString BaiduPanUserInfo_c::vipText() const
{
    switch (vipType) {
    case 0: return QStringLiteral("普通用户");
    case 1: return QStringLiteral("会员");
    case 2: return QStringLiteral("超级会员");
    default: return QStringLiteral("未知");
    }
}

// ---------------------------------------------------------------- the API object

BaiduPanApi::BaiduPanApi(QString accessToken)
    : m_token(std::move(accessToken))
{
}

// No reply, or one that is not a JSON object, gives error -1; a non-zero errno is passed on with
// its errmsg; otherwise the whole object is the value. A reply with errno 111 thus ends as
// Error{111, errmsg}, the form callApi() examines. Tips are off so that the callers decide what
// the user sees.
QCoro::Task<BaiduPanApi::Result<Json>> BaiduPanApi::call(QString path, Json query)
{
    query["access_token"] = m_token;
    MyNetArgs args;
    args.queryParameters(std::move(query)).doErrTip(false);
    auto heading = WvnNetManager_c::getBaiduPanHeaders();
    const MyHeaders headers = co_await heading;
    auto asking = WvnNetManager_c::to().get(WvnNetManager_c::baiduPanBase() + path, headers, args);
    const MyNetResp resp = co_await asking;
    const Json *j = resp ? resp->json() : nullptr;
    if (!j || !j->is_object())
        co_return Result<Json>{std::nullopt, Error{-1, QStringLiteral("no readable reply")}};
    const qint64 errnoValue = baiduInt(*j, "errno").value_or(0);
    if (errnoValue != 0)
        co_return Result<Json>{std::nullopt, Error{errnoValue, baiduText(*j, "errmsg").value_or(QString())}};
    co_return Result<Json>{*j, Error{}};
}

QCoro::Task<BaiduPanApi::Result<Json>> BaiduPanApi::list(QString dir, qint64 start, int limit)
{
    Json q = Json::object();
    q["method"] = "list";
    q["dir"] = dir;
    q["start"] = start;
    q["limit"] = limit;
    q["order"] = "name";
    auto asking = call(QStringLiteral("/rest/2.0/xpan/file"), std::move(q));
    co_return co_await asking;
}

QCoro::Task<BaiduPanApi::Result<Json>> BaiduPanApi::search(QString dir, QString key)
{
    Json q = Json::object();
    q["method"] = "search";
    q["dir"] = dir;
    q["key"] = key;
    q["recursion"] = 1;
    q["page"] = 1;
    q["num"] = 5;
    auto asking = call(QStringLiteral("/rest/2.0/xpan/file"), std::move(q));
    co_return co_await asking;
}

QCoro::Task<BaiduPanApi::Result<Json>> BaiduPanApi::userInfo()
{
    Json q = Json::object();
    q["method"] = "uinfo";
    auto asking = call(QStringLiteral("/rest/2.0/xpan/nas"), std::move(q));
    co_return co_await asking;
}

// ---------------------------------------------------------------- the client

BaiduPanPlugin_c &BaiduPanPlugin_c::to()
{
    auto &one = baiduInstance();
    if (!one)
        one.reset(new BaiduPanPlugin_c());
    return *one;
}

void BaiduPanPlugin_c::resetForTests()
{
    baiduInstance().reset();
}

void BaiduPanPlugin_c::setAuthorization(AuthorizationFn fn)
{
    baiduAuthorizationFn() = std::move(fn);
}

const MyLogger &BaiduPanPlugin_c::logger()
{
    static const MyLogger log(QStringLiteral("BaiduPanPlugin_c"));
    return log;
}

QCoro::Task<std::shared_ptr<BaiduPanApi>> BaiduPanPlugin_c::getPlugin(bool doReflush, std::optional<QString> rejected)
{
    // The copy keeps the function alive across the await even if setAuthorization() replaces it
    // meanwhile.
    const AuthorizationFn fn = baiduAuthorizationFn();
    std::optional<QString> token;
    if (fn) {
        auto asking = fn(doReflush, std::move(rejected));
        token = co_await asking;
    }
    // Without a token the cached object goes too, so the token of a drive no longer bound is not
    // kept here.
    if (!token || token->isEmpty()) {
        m_api.reset();
        co_return std::shared_ptr<BaiduPanApi>();
    }
    // a renewed token makes a new object: the old one would go on with a dead token
    if (!m_api || m_api->accessToken() != *token)
        m_api = std::make_shared<BaiduPanApi>(*token);
    std::shared_ptr<BaiduPanApi> api = m_api; // a copy: co_return moves from members
    co_return api;
}

QCoro::Task<std::optional<BaiduPanToken_c>> BaiduPanPlugin_c::refreshAccessToken(QString refreshToken)
{
    Json form = Json::object();
    form["refreshToken"] = refreshToken;
    MyNetArgs args;
    args.data(std::move(form));
    auto asking = WvnNetManager_c::to().myPost(QStringLiteral("/api/user/baiduPan/refreshAccessToken"), args);
    const MyNetResp resp = co_await asking;
    const auto env = MyResponse_c::fromResp(resp);
    if (!env->isSuccess(true) || !env->data.is_object())
        co_return std::nullopt;
    const Json &d = env->data;
    const auto scope = baiduText(d, "scope");
    const auto access = baiduText(d, "accessToken");
    // The reply's key is spelled "reflushToken", unlike the "refreshToken" sent above. With the
    // other spelling the lookup would find nothing, and as all four fields are required the
    // renewal would fail.
    const auto refresh = baiduText(d, "reflushToken");
    const auto expires = baiduInt(d, "expires");
    if (!scope || !access || !refresh || !expires)
        co_return std::nullopt;
    BaiduPanToken_c token;
    token.scope = *scope;
    token.accessToken = *access;
    token.reflushToken = *refresh;
    token.expires = DriveToken_c::expiresAfter(Clock::get().nowS(), *expires);
    co_return token;
}

// Folders and files that are not songs return early with no song set. A song also needs a usable
// fs_id, since that number becomes the id of its audio source. The entry's own id is the path,
// which getFileList() takes as dir.
MyDirEntity_c BaiduPanPlugin_c::parseItem(const Json &item)
{
    MyDirEntity_c e;
    const QString path = baiduText(item, "path").value_or(QString());
    const QString name = baiduText(item, "server_filename").value_or(QString());
    e.entryId = path;
    e.name = name;
    e.kind = baiduInt(item, "isdir").value_or(0) != 0 ? MyDirType_e::Dir : MyDirType_e::File;
    if (!e.isFile())
        return e;
    const qint64 category = baiduInt(item, "category").value_or(0);
    // Category 1 or 2 is enough by itself; for another or a missing category isSongFile() decides
    // by the path.
    if (category != 1 && category != 2 && !MyLocalDirLoader::isSongFile(path))
        return e;
    const qint64 fsid = baiduInt(item, "fs_id").value_or(-1);
    if (fsid < 0)
        return e;
    const QString title = MyFiles::getFileName(name, true);
    SongInfoEntity_c info;
    info.name = title;
    info.listen_num = 0;
    info.created_time = baiduInt(item, "server_ctime");
    info.lasted_time = baiduInt(item, "server_mtime");
    SongAudioSrcInfo_c ai(MySrcType_e::BaiduPan, baiduInt(item, "size").value_or(-1), -1, MyAudioQuality_e::Undefined,
                          name, path);
    // The sum can pass the 32-bit limit of 2147483647, as 2147000000 + 1000000 does, so the cast
    // comes first. The number is drawn anew at each parse and so does not identify the file; the
    // fs_id does.
    const qint64 sid = qint64(MyRandom::get().nextInt(0x7fffffff)) + 1000000;
    SongEntity_c song(sid, title, QString(), info);
    song.audio = {SongAudioSrc_c(QString::number(fsid), ai)};
    e.song = std::move(song);
    return e;
}

// Elements that are not objects are skipped, so the result can be shorter than the array;
// getFileList() therefore pages by the array's size.
QList<MyDirEntity_c> BaiduPanPlugin_c::parseItems(const Json &items)
{
    QList<MyDirEntity_c> out;
    if (!items.is_array())
        return out;
    for (const Json &item : items)
        if (item.is_object())
            out << parseItem(item);
    return out;
}

// An empty result means there was no token and nothing was sent. A filled one can still hold an
// API error, so callers test both layers. `call` may run twice, so it must not use up what it
// captured.
QCoro::Task<std::optional<BaiduPanApi::Result<Json>>> BaiduPanPlugin_c::callApi(ApiCall call)
{
    auto getting = getPlugin();
    const std::shared_ptr<BaiduPanApi> api = co_await getting;
    if (!api)
        co_return std::nullopt;
    // `api` stays in this frame, which keeps the object alive while its request is suspended.
    auto asking = call(api);
    BaiduPanApi::Result<Json> got = co_await asking;
    if (got || !isTokenRefused(got.error.errnoValue))
        co_return got;
    // The refused token goes along so that the authorization function can tell which one failed.
    // If the same token comes back, a repeat would meet the same refusal, so the first answer is
    // returned.
    auto renewing = getPlugin(true, api->accessToken());
    const std::shared_ptr<BaiduPanApi> renewed = co_await renewing;
    if (!renewed || renewed->accessToken() == api->accessToken())
        co_return got;
    auto again = call(renewed);
    co_return co_await again;
}

QCoro::Task<std::optional<BaiduPanPage_c>> BaiduPanPlugin_c::getFileList(int pageSize, QString dir, qint64 start)
{
    auto asking = callApi([dir, start, pageSize](std::shared_ptr<BaiduPanApi> api) {
        return api->list(dir, start, pageSize);
    });
    const std::optional<BaiduPanApi::Result<Json>> answer = co_await asking;
    if (!answer || !*answer)
        co_return std::nullopt;
    const BaiduPanApi::Result<Json> &got = *answer;
    const Json *list = baiduMember(*got.value, "list");
    if (!list || !list->is_array())
        co_return std::nullopt;
    BaiduPanPage_c page;
    page.entries = parseItems(*list);
    // A full page suggests more: 100 entries from start 200 give 300, while 40 give -1, the end. A
    // folder of exactly 100 costs one more request, whose empty list then gives -1.
    page.nextStart = qint64(list->size()) == pageSize ? start + pageSize : -1;
    co_return page;
}

// Without a token this returns nothing and shows no tip; an API error is logged and tipped; a good
// reply without a list is an empty result, not a failure.
QCoro::Task<std::optional<QList<MyDirEntity_c>>> BaiduPanPlugin_c::search(QString dir, QString key)
{
    auto asking = callApi([dir, key](std::shared_ptr<BaiduPanApi> api) { return api->search(dir, key); });
    const std::optional<BaiduPanApi::Result<Json>> answer = co_await asking;
    if (!answer)
        co_return std::nullopt;
    const BaiduPanApi::Result<Json> &got = *answer;
    if (!got) {
        catchPluginException(got.error.errmsg, true, QStringLiteral("搜索失败"));
        co_return std::nullopt;
    }
    const Json *list = baiduMember(*got.value, "list");
    if (!list || !list->is_array())
        co_return QList<MyDirEntity_c>();
    QList<MyDirEntity_c> out = parseItems(*list);
    if (out.size() > 5)
        out = out.mid(0, 5);
    co_return out;
}

// doErrTip silences only the toast; an API error is logged either way. Missing fields do not fail
// the call but become empty texts or a vipType of -1, which vipText() shows as unknown.
QCoro::Task<std::optional<BaiduPanUserInfo_c>> BaiduPanPlugin_c::getUserInfo(bool doErrTip)
{
    auto asking = callApi([](std::shared_ptr<BaiduPanApi> api) { return api->userInfo(); });
    const std::optional<BaiduPanApi::Result<Json>> answer = co_await asking;
    if (!answer)
        co_return std::nullopt;
    const BaiduPanApi::Result<Json> &got = *answer;
    if (!got) {
        catchPluginException(got.error.errmsg, doErrTip, QStringLiteral("获取云盘账号信息失败"));
        co_return std::nullopt;
    }
    BaiduPanUserInfo_c u;
    u.baiduName = baiduText(*got.value, "baidu_name").value_or(QString());
    u.avatarUrl = baiduText(*got.value, "avatar_url").value_or(QString());
    u.vipType = baiduInt(*got.value, "vip_type").value_or(-1);
    co_return u;
}

// Strict parsing rejects malformed text rather than repairing it. QHostAddress does no name
// lookup, so plain http passes for a literal loopback address but not for the name localhost.
bool BaiduPanPlugin_c::isOpenableUrl(const QString &url)
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return false;
    if (u.scheme() == u"https")
        return true;
    // the loopback fake speaks plain http
    return u.scheme() == u"http" && QHostAddress(u.host()).isLoopback();
}

QCoro::Task<std::optional<QString>> BaiduPanPlugin_c::getBindUrl(double viewWidth, double viewHeight)
{
    Json form = Json::object();
    form["viewHeight"] = viewHeight;
    form["viewWidth"] = viewWidth;
    form["platform"] = "windows";
    MyNetArgs args;
    args.data(std::move(form));
    auto asking = WvnNetManager_c::to().myPost(QStringLiteral("/api/user/baiduPan/login"), args);
    const MyNetResp resp = co_await asking;
    const auto env = MyResponse_c::fromResp(resp);
    if (!env->isSuccess(true) || !env->data.is_string())
        co_return std::nullopt;
    const QString url = env->data.get<QString>();
    // The address comes from a reply, so it is checked before a caller can open it; the log entry
    // gives the reason without the address.
    if (!isOpenableUrl(url)) {
        logger().severe(MyLogItem(QStringLiteral("[百度云盘] 绑定链接不可用"), {QStringLiteral("not an https address")}));
        co_return std::nullopt;
    }
    co_return url;
}

QString BaiduPanPlugin_c::errnoText(qint64 errnoValue)
{
    switch (errnoValue) {
    case -1: return QStringLiteral("权益已过期");
    case -3: return QStringLiteral("文件不存在");
    case -6: return QStringLiteral("云盘身份验证失败");
    case -31066: return QStringLiteral("文件不存在");
    case 2: return QStringLiteral("请求失败，参数错误");
    case 6: return QStringLiteral("不允许接入用户数据, 建议10分钟之后再进行授权重试");
    case 10: return QStringLiteral("转存文件已经存在");
    case 12: return QStringLiteral("批量转存出错");
    case 111: return QStringLiteral("云盘账号登录过期");
    case 255: return QStringLiteral("转存数量太多");
    case 2131: return QStringLiteral("该分享不存在");
    case 31023: return QStringLiteral("请求失败，参数错误");
    case 31034: return QStringLiteral("请求过于频繁");
    default: return QStringLiteral("未知错误");
    }
}

// Zero passes silently. A code such as 31034 shows its errnoText() as a toast, while errmsg goes
// only to the log.
bool BaiduPanPlugin_c::respIsSuccess(const QString &errmsg, qint64 errnoValue)
{
    if (errnoValue == 0)
        return true;
    MyPopup::showSWinToast(errnoText(errnoValue));
    logger().severe(MyLogItem(QStringLiteral("[百度云盘] ") + QString::number(errnoValue), {errmsg}));
    return false;
}

// The raw error goes to the log only; the toast carries the caller's text.
void BaiduPanPlugin_c::catchPluginException(const QString &error, bool showTip, const QString &text)
{
    if (showTip)
        MyPopup::showSWinToast(QStringLiteral("『百度云盘』") + text);
    logger().severe(MyLogItem(QStringLiteral("[百度云盘] ") + text, {error}));
}

// The quotes are replaced one for one, so this does not change how much of the text fits into the
// 28 UTF-16 units kept; shorter texts keep their length.
QString BaiduPanPlugin_c::searchKey(const QString &text)
{
    QString t = text;
    t.replace(u'"', u' ');
    return t.left(28);
}
