/*
 * Keeps the signed-in account and moves it between the service, the database rows and the views. A
 * password or cookie sign-in goes through adoptIdentity() and then signIn_todo(), which hands the
 * token to the network client, loads the user's information and runs the hooks; start-up enters
 * signIn_todo() directly with the stored token. Coroutines take their guards before a wait and
 * test them after it: an alive watch for the store's own end, and an m_identity ticket that goes
 * stale when the account changes or signs out. Sign-out empties memory and rows before it tells
 * the other stores.
 */
#include "store/user/user_store.h"

#include "database/manager/database.h"
#include "database/sql/singletion.h"
#include "entity/record_json.h"
#include "entity/user_private_entity.h"
#include "manager/view_str.h"
#include "quillon/manager/popup.h"
#include "quillon/util/logger.h"
#include "store/user/user_icon.h"
#include "store/user/user_rows.h"
#include "quillon/util/setting_keys/user.h"

#include <QCryptographicHash>
#include <QNetworkCookie>

namespace {

// The store built last, handed out by to(); null before the first one is built and after that one
// is destroyed.
UserStore *g_userStore = nullptr;

// Keeps a missing value apart from an empty one in the log: nullopt with "name" prints "name
// null", an empty string prints as empty.
QString orNull(const std::optional<QString> &text, const char *what)
{
    return text ? *text : QString::fromLatin1(what) + QStringLiteral(" null");
}

// The identity a salt or sign-in request names: a uid of 1 or more, else a name, else an e-mail.
std::optional<std::pair<const char *, Json>> identityOf(const std::optional<qint64> &uid,
                                                        const std::optional<QString> &name,
                                                        const std::optional<QString> &email)
{
    if (uid && *uid >= 1)
        return std::make_pair("uid", Json(*uid));
    if (name && !name->isEmpty())
        return std::make_pair("name", Json(*name));
    if (email && !email->isEmpty())
        return std::make_pair("email", Json(*email));
    // Nothing to name the account by: the callers give up here before a request is sent.
    return std::nullopt;
}

// uid, name and token of a sign-in reply; a value of the wrong type reads as missing.
struct SignedIn {
    // Below 1, so identityOf() and setAutoSignIn() pass over a uid that was not read and go by the
    // name.
    qint64 uid = -1;
    QString name;
    QString jwt;
};

// A reply that is not an object gives the defaults, and the empty jwt among them is what the
// callers take for a failed sign-in.
SignedIn signedInOf(const Json &data)
{
    SignedIn s;
    if (!data.is_object())
        return s;
    // Each field is read in a try of its own, so an exception from one leaves that field at its
    // default and the others are still read.
    const auto read = [&data](auto fn) {
        try {
            fn();
        } catch (const std::exception &) {
        }
    };
    read([&] { s.uid = JsonHelper::integer(data, "uid", -1); });
    read([&] { s.name = JsonHelper::str(data, "name"); });
    read([&] { s.jwt = JsonHelper::str(data, "JwtUser"); });
    return s;
}

} // namespace

// The user's rows. Writes and removals are queued at once, so they land in the order
// they were started; the database stores these rows protected.
namespace UserRows {

QCoro::Task<std::optional<QString>> read(qint64 key)
{
    auto get = WvnDataBase::singletion().gets({key});
    const auto rows = co_await get;
    // A failed query, an absent row and a null entry all come back as nullopt; callers cannot tell
    // them apart.
    if (!rows || rows->isEmpty() || !rows->first())
        co_return std::nullopt;
    co_return rows->first()->info.data;
}

// Returns without waiting for the database. A caller that must know the row has landed queues a
// read behind it and awaits that, as forgetSignIn() does.
void write(qint64 key, const QString &value, Stamp stamp)
{
    SingletionEntityDB row = SingletionEntityDB::fromCreate(value, key);
    row.updateData(value, true, stamp == Stamp::ChangeAndSync);
    WvnDataBase::singletion().sets({row});
}

void remove(QList<qint64> keys)
{
    WvnDataBase::singletion().removes(std::move(keys));
}

} // namespace UserRows

UserStore::UserStore(QObject *parent)
    : MyStore(parent)
{
    g_userStore = this;
}

UserStore::~UserStore()
{
    // A store built later may have taken the pointer over; clearing it without this test would
    // make to() return null while that one lives.
    if (g_userStore == this)
        g_userStore = nullptr;
}

UserStore *UserStore::to()
{
    return g_userStore;
}

const MyLogger &UserStore::mylog()
{
    return EntityLog::userStore();
}

QUrl UserStore::iconUrl() const
{
    // Going through source() first gives an account without an icon the packaged picture,
    // "qrc:/assets/images/gravatar.png", instead of an empty URL.
    return MyUserIcon_c::imageUrl(MyUserIcon_c::source(m_user.icon));
}

// Resets the state in memory only. The stored rows stay, and initDo() reads them afterwards.
void UserStore::buildInstance()
{
    setLogin(false);
    setUser(UserDataEntity_c());
    beginLoad();
}

// Signals only a real change, so the paths may call it freely: initDo() sets true, signIn_todo()
// sets it again, and views hear of it once.
void UserStore::setLogin(bool on)
{
    if (m_isLogin == on)
        return;
    m_isLogin = on;
    emit isLoginChanged();
}

// Unlike setLogin() this compares nothing and signals on every call, even for an equal user.
void UserStore::setUser(UserDataEntity_c user)
{
    m_user = std::move(user);
    emit userChanged();
}

// SHA-512 over the UTF-8 bytes of password then salt, as 128 lowercase hex digits. Password "ab"
// with salt "c" hashes "abc"; the other order would give a different digest.
QString UserStore::passwdDigest(const QString &passwd, const QString &salt)
{
    return QString::fromLatin1(QCryptographicHash::hash((passwd + salt).toUtf8(), QCryptographicHash::Sha512).toHex());
}

// Makes the given account the current one. For the same uid the details already loaded, the
// password among them, are kept; for another uid the user starts empty, so nothing of the former
// account shows under the new name. Callers set the password and start signIn_todo() after this,
// never before.
void UserStore::adoptIdentity(qint64 uid, const QString &name, bool keepCookie)
{
    if (uid != m_user.uid) {
        // Stales the tickets of the former account first, so its loads still under way drop their
        // results instead of writing them into the new user.
        m_identity.invalidate();
        dropRenewedTokens();
        QList<qint64> stale{WvnSettingKey::UserData};
        // A sign-in by cookie passes keepCookie, since the stored cookie is the one that was just
        // accepted. After a password sign-in the stored one may belong to the former account, and
        // setAutoSignIn() fetches a new one.
        if (!keepCookie)
            stale << WvnSettingKey::UserCookie;
        UserRows::remove(stale);
        m_user = UserDataEntity_c();
    }
    m_user.uid = uid;
    m_user.name = name;
    emit userChanged();
}

// ---------------------------------------------------------------- start-up

QCoro::Task<> UserStore::initDo()
{
    beginLoad();
    const AliveToken::Watch alive = m_alive.watch();
    auto read = UserRows::read(WvnSettingKey::UserPrivate);
    const std::optional<QString> row = co_await read;
    if (!alive)
        co_return;
    // Without a row, or with one whose token is missing or empty as a sign-out leaves it, the
    // store stays signed out and still reaches finishLoad().
    if (row && !row->isEmpty()) {
        const UserPrivateEntity_c saved = UserPrivateEntity_c::fromJsonStr(*row);
        if (saved.jwt && !saved.jwt->isEmpty()) {
            setLogin(true);
            // The user is filled before signIn_todo() runs, which takes the uid for the drive
            // tokens from m_user, and getUserInfo() takes the password to keep from there too.
            UserDataEntity_c u = m_user;
            u.uid = saved.uid;
            u.name = saved.name;
            u.passwd = saved.passwd;
            setUser(std::move(u));
            // Not saved again, as the token has just been read from that very row. The last flag
            // marks a start, which permits the offline load and keeps errors silent.
            auto after = signIn_todo(*saved.jwt, false, false, true);
            co_await after;
            if (!alive)
                co_return;
        }
    }
    finishLoad();
}

// ---------------------------------------------------------------- password sign-in

QCoro::Task<bool> UserStore::signIn(QString passwd, std::optional<qint64> uid, std::optional<QString> name,
                                    std::optional<QString> email, bool doTip, bool doShowSnakeBar)
{
    // Only the password's length goes into the log.
    mylog().info(MyLogItem(QStringLiteral("登录 SignIn"),
                           {uid ? QString::number(*uid) : QStringLiteral("uid null"), orNull(name, "name"),
                            orNull(email, "email"), QStringLiteral("passwd_len: %1").arg(passwd.size())}));
    if (passwd.isEmpty())
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    // Signing in takes two requests: the first fetches the account's salt, the second sends the
    // digest made with it. Without a salt there is no second request.
    auto askSalt = getPasswdSolt(email, name, uid, doTip);
    const std::optional<QString> salt = co_await askSalt;
    if (!alive || !salt)
        co_return false;
    // The plain password travels along only to be kept in m_user once the sign-in succeeded; the
    // request body carries the digest.
    auto last = signIn_passwd_last(passwdDigest(passwd, *salt), uid, name, email, doTip, doShowSnakeBar, passwd);
    co_return co_await last;
}

QCoro::Task<std::optional<QString>> UserStore::getPasswdSolt(std::optional<QString> email, std::optional<QString> name,
                                                             std::optional<qint64> uid, bool doErrTip)
{
    const auto id = identityOf(uid, name, email);
    if (!id)
        co_return std::nullopt;
    Json query = Json::object();
    query[id->first] = id->second;
    MyNetArgs args;
    args.queryParameters(query).errTipObj({{4010, QStringLiteral("未输入用户名或UID")},
                                           {4011, QStringLiteral("用户名或UID不存在")}});
    auto get = WvnNetManager_c::to().myGet(QStringLiteral("/api/user/login/passwd_solt"), doErrTip, args);
    const MyNetResp resp = co_await get;
    const auto env = MyResponse_c::fromResp(resp);
    // A successful reply whose data is not text counts as no salt, since get<QString>() needs a
    // string.
    if (!env->isSuccess(true) || !env->data.is_string())
        co_return std::nullopt;
    co_return env->data.get<QString>();
}

QCoro::Task<bool> UserStore::signIn_passwd_last(QString passwdDigest, std::optional<qint64> uid,
                                                std::optional<QString> name, std::optional<QString> email, bool doTip,
                                                bool doShowSnakeBar, std::optional<QString> passwd)
{
    // Repeated here, although the salt request has made the same choice, because this method can
    // be called with a ready digest and no salt step.
    const auto id = identityOf(uid, name, email);
    if (!id)
        co_return false;
    Json body = Json::object();
    body["passwd"] = passwdDigest;
    body[id->first] = id->second;
    MyNetArgs args;
    args.data(body).doErrTip(doTip).doFlushJwt(false).errTipObj({{4010, QStringLiteral("未输入用户名或密码")},
                                                                 {4011, QStringLiteral("用户名或密码错误")},
                                                                 {4014, QStringLiteral("该账号状态异常")}});
    const AliveToken::Watch alive = m_alive.watch();
    auto post = WvnNetManager_c::to().myPost(QStringLiteral("/api/user/login/signin"), args);
    const MyNetResp resp = co_await post;
    if (!alive)
        co_return false;
    const auto env = MyResponse_c::fromResp(resp);
    if (!env->isSuccess(true))
        co_return false;
    const SignedIn in = signedInOf(env->data);
    // Tested before adoptIdentity(), so a reply without a token leaves the current account and its
    // rows untouched.
    if (in.jwt.isEmpty()) {
        mylog().severe(MyLogItem(QStringLiteral("登录 SignIn"), {QStringLiteral("the reply holds no token")}));
        co_return false;
    }
    // Has to come before the password is stored: for another uid it replaces m_user by an empty
    // user and would wipe a password set earlier.
    adoptIdentity(in.uid, in.name, false);
    // only a password that signed in replaces the kept one
    if (passwd) {
        m_user.passwd = *passwd;
        emit userChanged();
    }
    // Runs detached, so the sign-in does not wait for the cookie and does not fail with it. It
    // starts after adoptIdentity(), which makes its ticket one of the new account.
    detach(setAutoSignIn(m_user.name, m_user.uid, passwdDigest), "UserStore.setAutoSignIn");
    // sets the token before its first wait, so it is in the client when this returns
    detach(signIn_todo(in.jwt, true, doShowSnakeBar), "UserStore.signIn_todo");
    co_return true;
}

// Asks the service for the cookie that flushSignIn() later sends, and stores it. A false result
// leaves the stored cookie row as it was.
QCoro::Task<bool> UserStore::setAutoSignIn(QString name, qint64 uid, std::optional<QString> passwd_last,
                                           std::optional<QString> qq_token)
{
    const QString qqLog = qq_token ? QString::number(qq_token->size()) : QStringLiteral("qq_token null");
    const QString digestLen = QStringLiteral("passwd_last_len: %1").arg(passwd_last ? passwd_last->size() : 0);
    mylog().info(MyLogItem(QStringLiteral("启用自动登录 setAutoSignIn - 1"),
                           {QStringLiteral("true"), qqLog, QString::number(uid), name, digestLen}));
    Json body = Json::object();
    body["isable"] = true;
    // One proof is sent: the qq_token if given, else the digest with the uid, or with the name
    // when the uid is below 1. A uid of -1 and the name "abc" thus send name and passwd.
    if (qq_token) {
        body["qq_token"] = *qq_token;
    } else if (uid < 1) {
        body["name"] = name;
        body["passwd"] = passwd_last.value_or(QString());
    } else {
        body["uid"] = uid;
        body["passwd"] = passwd_last.value_or(QString());
    }
    MyNetArgs args;
    args.data(body).doErrTip(true).doFlushJwt(false).errTipObj({{4010, QStringLiteral("缺少自动登录必要的信息")},
                                                                {4011, QStringLiteral("设置自动登录失败")},
                                                                {4000, QStringLiteral("账号已被锁定")}});
    const Generation::Ticket session = m_identity.current();
    const AliveToken::Watch alive = m_alive.watch();
    auto post = WvnNetManager_c::to().myPost(QStringLiteral("/api/user/login/set/auto_signin"), args);
    const MyNetResp resp = co_await post;
    if (!alive)
        co_return false;
    const auto env = MyResponse_c::fromResp(resp);
    if (!env->isSuccess(true) || !env->data.is_string())
        co_return false;
    // The cookie comes as text in the reply's data, in Set-Cookie form, and only the first one
    // parsed is used.
    const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(env->data.get<QString>().toUtf8());
    if (cookies.isEmpty() || cookies.first().name().isEmpty()) {
        mylog().severe(MyLogItem(QStringLiteral("启用自动登录 setAutoSignIn"), {QStringLiteral("not a cookie")}));
        co_return false;
    }
    // signed out, or another account signed in, while the cookie was on its way: not ours any more
    if (!m_identity.isCurrent(session))
        co_return false;
    const QNetworkCookie &c = cookies.first();
    // Keeps name and value and drops the attributes: "sid=abc; Path=/" is stored as "sid=abc", the
    // form the Cookie request header takes.
    const QString cookie = QString::fromUtf8(c.name()) + u'=' + QString::fromUtf8(c.value());
    UserRows::write(WvnSettingKey::UserCookie, cookie);
    mylog().info(MyLogItem(QStringLiteral("启用自动登录 setAutoSignIn - 2"),
                           {qqLog, QString::number(uid), name.isEmpty() ? QStringLiteral("name null") : name, digestLen,
                            QStringLiteral("cookie len: %1").arg(c.name().size() + c.value().size())}));
    co_return true;
}

// The shared end of the sign-in paths. m_user must already hold uid, name and password, because
// the saved row is built from it. After each wait but the last it stops if the store is gone or
// the account has changed, so a slow step cannot load data for the wrong user.
QCoro::Task<> UserStore::signIn_todo(QString jwt, bool save, bool doShowSnakeBar, bool isInitApp)
{
    setLogin(true);
    // The row is queued before the first wait, so a failing information request does not cost the
    // next start its token.
    if (save) {
        UserPrivateEntity_c saved;
        saved.uid = m_user.uid;
        saved.name = m_user.name;
        saved.passwd = m_user.passwd;
        saved.jwt = jwt;
        UserRows::write(WvnSettingKey::UserPrivate, JsonHelper::dump(saved.toJson()));
    }
    // The information request names no uid, so the client needs the token before getUserInfo() is
    // called.
    WvnNetManager_c::to().setJwtUser(jwt);
    // Offline needs both a start and the setting. With no settings port installed the start asks
    // the service.
    const bool offline = isInitApp && ports.settings && ports.settings->offlineInitApp();
    const Generation::Ticket session = m_identity.current();
    const AliveToken::Watch alive = m_alive.watch();
    // drive tokens renewed in an earlier run that the service never took
    auto renewed = loadRenewedTokens(m_user.uid);
    // Awaited before the information is loaded, because both loaders pass what they read through
    // keepRenewedTokens().
    co_await renewed;
    if (!alive || !m_identity.isCurrent(session))
        co_return;
    // at start the program asks by itself: a failure is logged, not told
    auto info = getUserInfo(offline ? MyLoadPlain_e::OnlyCache : MyLoadPlain_e::NetOrCache, doShowSnakeBar, !isInitApp);
    co_await info;
    // the hooks load this account's data: not after it signed out or another took its place
    if (!alive || !m_identity.isCurrent(session))
        co_return;
    // The hooks run one after the other: webdav starts once the playlist store has finished, and
    // not at all if the account changed meanwhile.
    if (IUserSessionHooks *hooks = ports.playlist) {
        auto step = hooks->signIn_todo(isInitApp);
        co_await step;
        if (!alive || !m_identity.isCurrent(session))
            co_return;
    }
    if (IUserSessionHooks *hooks = ports.webdav) {
        auto step = hooks->signIn_todo(isInitApp);
        co_await step;
    }
}

// ---------------------------------------------------------------- silent sign-in

QCoro::Task<bool> UserStore::flushSignIn()
{
    // Renews the sign-in without the user. A stored cookie is tried first; the kept password
    // serves only when there is no cookie and the store is signed in.
    const AliveToken::Watch alive = m_alive.watch();
    auto read = UserRows::read(WvnSettingKey::UserCookie);
    const std::optional<QString> cookie = co_await read;
    if (!alive)
        co_return false;
    const qint64 lastVersion = ports.settings ? ports.settings->lastStartAppVersion() : 0;
    mylog().info(MyLogItem(QStringLiteral("自动登录 flushSignIn - 1"),
                           {QStringLiteral("lastAppVersion %1").arg(lastVersion), QStringLiteral("uid %1").arg(m_user.uid),
                            QStringLiteral("name ") + m_user.name,
                            QStringLiteral("passwd len = %1").arg(m_user.passwd.size()),
                            QStringLiteral("cookie len = ")
                                + (cookie ? QString::number(cookie->size()) : QStringLiteral("null"))}));
    if (cookie && !cookie->isEmpty()) {
        MyHeaders headers;
        headers.set(QStringLiteral("Cookie"), *cookie);
        MyNetArgs args;
        args.header(headers).doErrTip(false).doFlushJwt(false).errTipObj({{4010, QStringLiteral("缺少验证信息")},
                                                                          {4011, QStringLiteral("验证错误")},
                                                                          {4014, QStringLiteral("该账号状态异常")}});
        auto post = WvnNetManager_c::to().myPost(QStringLiteral("/api/user/login/auto_signin"), args);
        const MyNetResp resp = co_await post;
        if (!alive)
            co_return false;
        const auto env = MyResponse_c::fromResp(resp);
        // A refused request becomes an empty SignedIn, so refusal and a reply without a token take
        // the same way: past the branch below to the last log line and false.
        const SignedIn in = env->isSuccess(true) ? signedInOf(env->data) : SignedIn();
        if (!in.jwt.isEmpty()) {
            // Comes before signIn_todo(), which saves uid and name from m_user into the row.
            adoptIdentity(in.uid, in.name, true);
            detach(signIn_todo(in.jwt, true, false), "UserStore.signIn_todo");
            mylog().info(MyLogItem(QStringLiteral("自动登录 flushSignIn - 3"), {QStringLiteral("true")}));
            co_return true;
        }
        // a rejected cookie is not followed by the password
    } else if (m_isLogin && !m_user.passwd.isEmpty()) {
        // The stored uid leads if it is 1 or more, else the name. Tips and the welcome are off, as
        // nobody asked for this sign-in.
        auto again = signIn(m_user.passwd, m_user.uid, m_user.name, std::nullopt, false, false);
        const bool ok = co_await again;
        mylog().info(MyLogItem(QStringLiteral("自动登录 flushSignIn - 2"),
                               {ok ? QStringLiteral("true") : QStringLiteral("false")}));
        co_return ok;
    }
    mylog().info(MyLogItem(QStringLiteral("自动登录 flushSignIn - 4"), {QStringLiteral("false")}));
    co_return false;
}

// ---------------------------------------------------------------- the user's information

QCoro::Task<bool> UserStore::loadUserFromCache()
{
    const Generation::Ticket session = m_identity.current();
    const AliveToken::Watch alive = m_alive.watch();
    auto read = UserRows::read(WvnSettingKey::UserData);
    const std::optional<QString> row = co_await read;
    if (!alive || !m_identity.isCurrent(session) || !row || row->isEmpty())
        co_return false;
    // Parsed into a copy, so an unreadable row or one of another account leaves m_user as it is.
    UserDataEntity_c merged = m_user;
    if (!UserDataEntity_c::cFromJsonStr(*row, merged))
        co_return false;
    keepRenewedTokens(merged);
    // With uid 7 signed in, a row of uid 9 is refused. While the uid is still unknown (below 1)
    // the row's account is accepted.
    if (m_user.uid >= 1 && merged.uid != m_user.uid) {
        // a cache of another account is never taken for this one
        mylog().warning(MyLogItem(QStringLiteral("getUserInfo"), {QStringLiteral("the cached user is another account")}));
        co_return false;
    }
    setUser(std::move(merged));
    co_return true;
}

QCoro::Task<bool> UserStore::loadUserFromNet(MyObj_c<bool> *outOfReach, bool doErrTip)
{
    const Generation::Ticket session = m_identity.current();
    const AliveToken::Watch alive = m_alive.watch();
    auto get = WvnNetManager_c::to().myGet(QStringLiteral("/api/user/get/info"), doErrTip);
    const MyNetResp resp = co_await get;
    if (!alive)
        co_return false;
    const auto env = MyResponse_c::fromResp(resp);
    if (!env->isSuccess(true) || !env->data.is_object()) {
        // Tells inline_load(), through the box it handed in, what sort of failure this was. A
        // stale session or a parse error leaves the box untouched.
        if (outOfReach)
            outOfReach->value = env->isFaild_external();
        co_return false;
    }
    // The reply describes the account that asked. Once another is current, merging it would mix
    // the two and overwrite the cached row.
    if (!m_identity.isCurrent(session))
        co_return false;
    // The merge works on a copy: if cFromJson() throws halfway, neither m_user nor the cached row
    // has changed.
    UserDataEntity_c merged = m_user;
    try {
        UserDataEntity_c::cFromJson(env->data, merged);
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::whatWithoutInput(e)}));
        co_return false;
    }
    keepRenewedTokens(merged);
    setUser(std::move(merged));
    // A second copy, so that clearing the password for the row does not clear it in m_user.
    UserDataEntity_c cached = m_user;
    cached.passwd.clear(); // the password lives in the sign-in row alone
    UserRows::write(WvnSettingKey::UserData, JsonHelper::dump(cached.toJson()));
    co_return true;
}

QCoro::Task<bool> UserStore::getUserInfo(MyLoadPlain_e loadPlain, bool showSnakeBar, bool doErrTip)
{
    // Cached rows are written with an empty password, so a load may change the one in m_user. It
    // is remembered here and put back once the load is over.
    const QString kept = m_user.passwd;
    const Generation::Ticket session = m_identity.current();
    const AliveToken::Watch alive = m_alive.watch();
    auto load = MyLoadPlain_c::inline_load([this] { return loadUserFromCache(); },
                                           [this, doErrTip](MyObj_c<bool> *box) { return loadUserFromNet(box, doErrTip); },
                                           loadPlain);
    const bool ok = co_await load;
    // Tested before the password is put back, because after a change of account the remembered one
    // belongs to somebody else.
    if (!alive || !m_identity.isCurrent(session))
        co_return false;
    if (m_user.passwd != kept) {
        m_user.passwd = kept;
        emit userChanged();
    }
    // Shown after the load, since the name and icon it carries may have just been updated by it.
    if (ok && showSnakeBar) {
        MySnackBarOptions welcome;
        welcome.durationMs = 1500;
        MyPopup::showSnackBar(WvnViewStr_e::tip_signIn_succ(), m_user.name, welcome);
        emit signInWelcome(WvnViewStr_e::tip_signIn_succ(), m_user.name, m_user.icon.toString());
    }
    co_return ok;
}

// ---------------------------------------------------------------- sign-out

QCoro::Task<> UserStore::signOut_todo()
{
    // First of all steps: a cookie or user information still on its way now fails its ticket test.
    // Otherwise it could write its row again after the removal below.
    m_identity.invalidate();
    dropRenewedTokens();
    // Only uid and name outlive the sign-out in memory; the password and the other fields return
    // to their defaults.
    UserDataEntity_c left;
    left.uid = m_user.uid;
    left.name = m_user.name;
    setUser(std::move(left));
    WvnNetManager_c::to().signOut_todo();
    // The UserPrivate row is not removed but rewritten, which keeps its uid and name. The row of
    // renewed drive tokens stays until forgetSignIn().
    UserRows::remove({WvnSettingKey::UserData, WvnSettingKey::UserCookie});
    // Takes the ticket after invalidate(), so it stands for the signed-out state; one taken
    // earlier would be stale and the rewrite would do nothing.
    detach(rewriteSignedOutRow(m_identity.current()), "UserStore.signOut_todo");
    setLogin(false);

    const AliveToken::Watch alive = m_alive.watch();
    // By now the store itself is signed out, so a hook that asks it sees the empty user. Playlist
    // and lyric are awaited in turn, and a store destroyed during a wait ends the sequence.
    if (IUserSessionHooks *hooks = ports.playlist) {
        auto step = hooks->signOut_todo();
        co_await step;
        if (!alive)
            co_return;
    }
    if (IUserSessionHooks *hooks = ports.lyric) {
        auto step = hooks->signOut_todo();
        co_await step;
        if (!alive)
            co_return;
    }
    if (IUserSessionHooks *hooks = ports.webdav)
        detach(hooks->signOut_todo(), "WebdavStore.signOut_todo");
}

QCoro::Task<> UserStore::rewriteSignedOutRow(Generation::Ticket session)
{
    const auto alive = m_alive.watch();
    auto read = UserRows::read(WvnSettingKey::UserPrivate);
    const std::optional<QString> row = co_await read;
    // the store may be gone, or a sign-in since has written its own row: that one stands
    if (!alive || !row || row->isEmpty() || m_isLogin || !m_identity.isCurrent(session))
        co_return;
    UserPrivateEntity_c saved = UserPrivateEntity_c::fromJsonStr(*row);
    // With the token gone, initDo() at the next start finds nothing to sign in with; uid and name
    // remain in the row.
    saved.passwd.clear();
    saved.jwt.reset();
    UserRows::write(WvnSettingKey::UserPrivate, JsonHelper::dump(saved.toJson()), UserRows::Stamp::Change);
}

// A sign-out that also drops the renewed drive tokens and returns only when the sign-in row has
// been cleared. If a new sign-in happens during the waits, its row is left alone.
QCoro::Task<> UserStore::forgetSignIn()
{
    const auto alive = m_alive.watch();
    auto out = signOut_todo();
    co_await out;
    if (!alive)
        co_return;
    UserRows::remove({WvnSettingKey::UserDriveTokens});
    // the sign-out's own rewrite runs detached: this one is awaited, so no password or
    // token is left in the row when the caller goes on
    auto read = UserRows::read(WvnSettingKey::UserPrivate);
    const std::optional<QString> row = co_await read;
    if (!alive || !row || row->isEmpty() || m_isLogin)
        co_return;
    UserPrivateEntity_c saved = UserPrivateEntity_c::fromJsonStr(*row);
    // The detached rewrite may have done this already. Both clear the same two fields, so it does
    // not matter which of them lands last.
    saved.passwd.clear();
    saved.jwt.reset();
    UserRows::write(WvnSettingKey::UserPrivate, JsonHelper::dump(saved.toJson()), UserRows::Stamp::Change);
    // a read queued behind the write completes once it has landed
    auto landed = UserRows::read(WvnSettingKey::UserPrivate);
    co_await landed;
}

// Takes over a password that was reset for the account now signed in; the e-mails are compared
// without regard to case. Until the user's information has brought an e-mail the answer is false.
// Without this step flushSignIn() would go on using the old password.
QCoro::Task<bool> UserStore::adoptRecoveredPasswd(QString email, QString passwd)
{
    if (!m_isLogin || passwd.isEmpty() || m_user.email.isEmpty()
        || m_user.email.compare(email, Qt::CaseInsensitive) != 0)
        co_return false;
    const Generation::Ticket session = m_identity.current();
    const auto alive = m_alive.watch();
    auto read = UserRows::read(WvnSettingKey::UserPrivate);
    const std::optional<QString> row = co_await read;
    // signed out or another account meanwhile: the password is not theirs
    if (!alive || !m_isLogin || !m_identity.isCurrent(session) || !row || row->isEmpty())
        co_return false;
    UserPrivateEntity_c saved = UserPrivateEntity_c::fromJsonStr(*row);
    // The row may still be that of another account, and its token must not be paired with this
    // password.
    if (saved.uid != m_user.uid)
        co_return false;
    // Only the password changes; the token read from the row is written back with it, so the
    // session survives a restart.
    saved.passwd = passwd;
    UserRows::write(WvnSettingKey::UserPrivate, JsonHelper::dump(saved.toJson()));
    m_user.passwd = passwd;
    emit userChanged();
    co_return true;
}

// Changes memory and the views alone: nothing is sent or stored, and a later load of the
// information may replace the icon.
void UserStore::setIconLocal(const MySrcPlain_c &icon)
{
    m_user.icon = icon;
    emit userChanged();
}

QCoro::Task<> UserStore::signOut()
{
    auto out = signOut_todo();
    co_await out;
    // Shown after the playlist and lyric stores have finished; the webdav store may still be at
    // work.
    MyPopup::showSWinToast(WvnViewStr_e::tip_signOut());
}

// ---------------------------------------------------------------- guards and levels

bool UserStore::assertLoginDoTip(bool showToast)
{
    // Returns whether the caller may go on; the toast is optional and does not alter the result.
    if (m_isLogin)
        return true;
    if (showToast)
        MyPopup::showSWinToast(QStringLiteral("请登录账号"));
    return false;
}

bool UserStore::assertLoginDoAlert()
{
    if (m_isLogin)
        return true;
    // Hands title, question, button text and the route to open to whoever listens. The result is
    // false at once, without waiting for an answer, so the caller has to drop its action.
    emit loginAlert(QStringLiteral("请先登录账号"), QStringLiteral("是否前往登录账号？"), QStringLiteral(" 前往 "),
                    QStringLiteral("/user/login"));
    return false;
}

// The level is the index, held within the table: 1 gives 777, 0 and anything below give 77, 6 and
// anything above give 77777.
qint64 UserStore::getLeveNeedExp(qint64 level)
{
    static constexpr qint64 table[] = {77, 777, 1777, 7777, 17777, 37777, 77777};
    if (level < 1)
        return table[0];
    if (level > 6)
        return table[6];
    return table[level];
}
