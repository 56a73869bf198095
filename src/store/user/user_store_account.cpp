/*
 * Turns account requests (sign-up, QQ sign-in, e-mail codes, password, name, user search) into
 * service calls, and hands out the credentials of the bound drive and video accounts. An account
 * call builds its fields, awaits one reply envelope and reduces it to a bool, a number or a list.
 * A drive request goes through driveAuthorization, which waits for a renewal under way and starts
 * renewDriveToken when the token is due or refused; the fresh token is then used at once while
 * saveRenewedToken sends it on in the background. Per-drive flags keep renewals and saves single,
 * and tickets taken before an await show afterwards whether the account or its binding changed.
 * The drive coroutines test the watch on m_alive after an await before they touch members.
 */
#include "store/user/user_store.h"

#include "entity/record_json.h"
#include "manager/view_str.h"
#include "quillon/manager/popup.h"
#include "quillon/util/clock.h"
#include "quillon/util/logger.h"
#include "quillon/util/setting_keys/user.h"
#include "store/user/user_rows.h"

#include <qcoro/qcorosignal.h>

namespace {

using Env = std::shared_ptr<const MyResponse_c>;

// An account call: a form body and/or query parameters, the call's table, error toast on.
QCoro::Task<Env> post(QString path, Json body, MyErrTipStr_c table, Json query = Json::object(), bool doErrTip = true)
{
    MyNetArgs args;
    args.data(std::move(body)).queryParameters(std::move(query)).errTipObj(std::move(table)).doErrTip(doErrTip);
    auto call = WvnNetManager_c::to().myPost(path, args);
    const MyNetResp resp = co_await call;
    co_return MyResponse_c::fromResp(resp);
}

// Has no switch for the error toast, unlike post: the client's default applies to these calls.
QCoro::Task<Env> get(QString path, Json query, MyErrTipStr_c table)
{
    MyNetArgs args;
    args.queryParameters(std::move(query)).errTipObj(std::move(table));
    auto call = WvnNetManager_c::to().myGet(path, true, args);
    const MyNetResp resp = co_await call;
    co_return MyResponse_c::fromResp(resp);
}

// Starts from an object, so an empty list gives {} and not null. A key given twice keeps its last
// value.
Json form(std::initializer_list<std::pair<const char *, Json>> fields)
{
    Json j = Json::object();
    for (const auto &[k, v] : fields)
        j[k] = v;
    return j;
}

// An integer of a reply's data: a number, or a text that reads as one.
std::optional<qint64> integerOf(const Json &v)
{
    // A number with a fraction part, even 12.0, is not an integer here and gives none.
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_string()) {
        bool ok = false;
        // " 90 " gives 90, while an empty text, "12a" or a number beyond 64 bits leaves ok false
        // and falls through to none.
        const qint64 n = v.get<QString>().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// Both sign-up calls ask this before they read data["name"]: reading with [] on a const object
// needs the key to be there. A name of null counts as absent.
bool hasName(const Json &data)
{
    return data.is_object() && data.contains("name") && !data["name"].is_null();
}

// None stays none here, and postToken turns it into the empty field that stands for an unbinding.
template<class Token> std::optional<QString> tokenText(const std::optional<Token> &token)
{
    if (!token)
        return std::nullopt;
    return JsonHelper::dump(token->toJson());
}

} // namespace

// ---------------------------------------------------------------- sign-up and QQ

QCoro::Task<bool> UserStore::signUp(QString email, QString emailcode, QString passwd, QString name)
{
    // the e-mail code proves the address: only its length is logged
    mylog().info(MyLogItem(QStringLiteral("注册 SignUp"), {name, email, QStringLiteral("emailcode_len: %1").arg(emailcode.size()),
                                                         QStringLiteral("passwd_len: %1").arg(passwd.size())}));
    // Refused without a request or a toast. The e-mail and its code are not checked here, so the
    // service answers for those (4010, 4011, 4018).
    if (name.isEmpty() || passwd.isEmpty())
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    auto call = post(QStringLiteral("/api/user/login/signup"),
                     form({{"name", name}, {"passwd", passwd}, {"email", email}, {"emailcode", emailcode}}),
                     {{4010, QStringLiteral("缺少输入值")},
                      {4011, QStringLiteral("输入值的格式错误")},
                      {4013, QStringLiteral("该用户名已存在")},
                      {4018, QStringLiteral("邮箱验证码错误")}});
    const Env env = co_await call;
    if (!alive || !env->isSuccess(true))
        co_return false;
    MyPopup::showSWinToast(WvnViewStr_e::tip_signUp_succ());
    // The account exists by now and the toast has said so. False therefore does not mean that
    // nothing was created, only that the user is not signed in.
    if (!hasName(env->data))
        co_return false;
    // Signs in under the name the service answered with, not the one typed. From here the result
    // is that of the sign-in.
    auto in = signIn(passwd, std::nullopt, JsonHelper::toText(env->data["name"]));
    co_return co_await in;
}

QCoro::Task<bool> UserStore::signUp_byqq(QString passwd, QString qq_token, QString name)
{
    mylog().info(MyLogItem(QStringLiteral("注册 SignUp"), {name, QStringLiteral("token len: %1").arg(qq_token.size()),
                                                         QStringLiteral("passwd len: %1").arg(passwd.size())}));
    if (name.isEmpty() || passwd.isEmpty() || qq_token.isEmpty())
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    auto call = post(QStringLiteral("/api/user/login/signup/qq"),
                     form({{"qq_token", qq_token}, {"name", name}, {"passwd", passwd}}),
                     {{4010, QStringLiteral("缺少输入值")},
                      {4011, QStringLiteral("输入值的格式错误")},
                      {4013, QStringLiteral("该用户名已存在")},
                      {4018, QStringLiteral("QQ验证失败")}});
    const Env env = co_await call;
    if (!alive || !env->isSuccess(true))
        co_return false;
    MyPopup::showSWinToast(WvnViewStr_e::tip_signUp_succ());
    if (!hasName(env->data))
        co_return false;
    // The same QQ token is sent again for the sign-in. The password is not handed on, so this path
    // gives the silent sign-in no password to keep.
    auto in = signIn_byqq(qq_token);
    co_return co_await in;
}

QCoro::Task<bool> UserStore::signIn_byqq(QString qq_token, bool doTip, std::shared_ptr<MyObj_c<int>> reRespState)
{
    mylog().info(MyLogItem(QStringLiteral("登录 SignIn_byQQ"), {QStringLiteral("token len : %1").arg(qq_token.size())}));
    const AliveToken::Watch alive = m_alive.watch();
    auto call = post(QStringLiteral("/api/user/login/signin/qq"), form({{"qq_token", qq_token}}),
                     {{4010, QStringLiteral("缺少输入值")},
                      {4011, QStringLiteral("输入值的格式错误")},
                      {4014, QStringLiteral("该账号状态异常")},
                      {4018, QStringLiteral("QQ验证失败")},
                      {4004, QString()}},
                     Json::object(), doTip);
    const Env env = co_await call;
    // Written before the early returns below, so the caller can read the code of a failed sign-in
    // too. The holder is shared, which makes the write valid even when the store is gone.
    if (reRespState)
        reRespState->value = env->code;
    if (!alive || !env->isSuccess(true) || !env->data.is_object())
        co_return false;
    const Json &data = env->data;
    QString jwt, name;
    qint64 uid = -1;
    // The token is read last on purpose of the check below: if reading uid or name throws, jwt is
    // still empty, so the one isEmpty test also turns away a reply with a malformed uid or name.
    try {
        uid = JsonHelper::integer(data, "uid", -1);
        name = JsonHelper::str(data, "name");
        jwt = JsonHelper::str(data, "JwtUser");
    } catch (const std::exception &) {
    }
    if (jwt.isEmpty()) {
        mylog().severe(MyLogItem(QStringLiteral("登录 SignIn_byQQ"), {QStringLiteral("the reply holds no token")}));
        co_return false;
    }
    // Has to come before the two calls below: they act for the account held in m_user, and
    // setAutoSignIn takes its name and uid from there.
    adoptIdentity(uid, name, false);
    // Both follow-ups run on by themselves, so true means the service accepted the sign-in, not
    // that the cookie is stored or the user's information loaded. With no password to give, the QQ
    // token is the proof for the cookie.
    detach(setAutoSignIn(m_user.name, m_user.uid, std::nullopt, qq_token), "UserStore.setAutoSignIn");
    detach(signIn_todo(jwt, true, true), "UserStore.signIn_todo");
    co_return true;
}

// Only reports the reply: the user's record is not loaded again here. The same holds for binding
// an e-mail address and for setting the name or the information, so a caller that shows the new
// state has to reload it.
QCoro::Task<bool> UserStore::post_bindQQ(QString qq_token)
{
    auto call = post(QStringLiteral("/api/user/set/tag/qq"), form({{"qq_token", qq_token}}),
                     {{4010, QStringLiteral("缺少QQ验证信息")},
                      {4011, QStringLiteral("QQ验证信息格式错误")},
                      {4018, QStringLiteral("QQ验证失败")},
                      {4013, QStringLiteral("该账号已经绑定了QQ")},
                      {4015, QStringLiteral("该QQ已经被其他账号绑定")},
                      {5000, QStringLiteral("服务器异常")}});
    const Env env = co_await call;
    co_return env->isSuccess();
}

// ---------------------------------------------------------------- e-mail

QCoro::Task<std::optional<qint64>> UserStore::loadEmailCode(const char *path, QString email, MyErrTipStr_c table)
{
    auto call = get(QString::fromLatin1(path), form({{"email", email}}), std::move(table));
    const Env env = co_await call;
    // "too many requests" still says how long to wait
    if (!env->isSuccess() && env->code != 4016)
        co_return std::nullopt;
    // Code 4016 with the data "45" gives 45, just as a success would, so the number alone does not
    // tell whether a code was sent. A success whose data is no integer gives none.
    co_return integerOf(env->data);
}

QCoro::Task<std::optional<qint64>> UserStore::load_bindEmailCode(QString email)
{
    auto load = loadEmailCode("/api/user/get/bind_emailcode", email,
                              {{4010, QStringLiteral("未输入邮箱")},
                               {4011, QStringLiteral("邮箱格式错误")},
                               {4013, QStringLiteral("该邮箱已被其他账号绑定")},
                               {4016, QStringLiteral("请求太频繁")},
                               {5000, QStringLiteral("服务器异常")}});
    co_return co_await load;
}

QCoro::Task<std::optional<qint64>> UserStore::load_retrieveEmailCode(QString email)
{
    auto load = loadEmailCode("/api/user/get/retrieve_emailcode", email,
                              {{4004, QStringLiteral("该邮箱还没有注册")},
                               {4010, QStringLiteral("没有输入邮箱")},
                               {4011, QStringLiteral("输入的邮箱格式错误")},
                               {4016, QStringLiteral("请求太频繁")},
                               {5000, QStringLiteral("服务器异常")}});
    co_return co_await load;
}

QCoro::Task<bool> UserStore::post_bindEmail(QString email, QString emailcode)
{
    // The values travel as query parameters and the body is null, the reverse of signUp. Name and
    // information changes are sent the same way.
    auto call = post(QStringLiteral("/api/user/set/email"), Json(),
                     {{4010, QStringLiteral("没有输入邮箱或验证码")},
                      {4011, QStringLiteral("输入的邮箱或验证码格式错误")},
                      {4018, QStringLiteral("邮箱验证码错误")},
                      {4013, QStringLiteral("该账号已经绑定了邮箱")},
                      {5000, QStringLiteral("服务器异常")}},
                     form({{"email", email}, {"emailcode", emailcode}}));
    const Env env = co_await call;
    co_return env->isSuccess();
}

QCoro::Task<bool> UserStore::post_retrieve_passwd_byEmail(QString email, QString emailcode, QString passwd)
{
    // a password in the address would reach logs and proxies on the way
    auto call = post(QStringLiteral("/api/user/set/passwd/byemail"), form({{"passwd", passwd}}),
                     {{4010, QStringLiteral("没有输入邮箱或验证码")},
                      {4011, QStringLiteral("输入的邮箱或验证码格式错误")},
                      {4018, QStringLiteral("邮箱验证码错误")},
                      {4004, QStringLiteral("该邮箱还没有账号绑定")},
                      {5000, QStringLiteral("服务器异常")}},
                     form({{"email", email}, {"emailcode", emailcode}}));
    // A success changes nothing in this store: taking the new password as the kept one is the
    // separate step adoptRecoveredPasswd.
    const Env env = co_await call;
    co_return env->isSuccess();
}

// ---------------------------------------------------------------- the account

QCoro::Task<bool> UserStore::post_reset_passwd(QString newPasswd, QString oldPasswd)
{
    const AliveToken::Watch alive = m_alive.watch();
    // The old password can only be sent as a digest once its salt is known, hence two requests. A
    // signed-in uid of 1 or more decides the salt; name and e-mail serve only without one.
    auto askSalt = getPasswdSolt(m_user.email, m_user.name, m_user.uid, true);
    const std::optional<QString> salt = co_await askSalt;
    if (!alive || !salt)
        co_return false;
    // Only the old password is digested. The new one goes as typed, in the body.
    auto call = post(QStringLiteral("/api/user/set/passwd"),
                     form({{"old_passwd", passwdDigest(oldPasswd, *salt)}, {"new_passwd", newPasswd}}),
                     {{4010, QStringLiteral("没有输入旧密码或新密码")},
                      {4011, QStringLiteral("输入旧密码或新密码的格式错误")},
                      {4018, QStringLiteral("旧密码不正确")},
                      {5000, QStringLiteral("服务器异常")}});
    const Env env = co_await call;
    co_return env->isSuccess();
}

QCoro::Task<bool> UserStore::post_setUserName(QString name)
{
    auto call = post(QStringLiteral("/api/user/set/name"), Json(),
                     {{4010, QStringLiteral("缺少输入用户名")},
                      {4011, QStringLiteral("输入的用户名格式错误")},
                      {4013, QStringLiteral("该用户名已经被注册")},
                      {4015, QStringLiteral("距离上次更名的间隔时间不足")},
                      {5000, QStringLiteral("服务器异常")}},
                     form({{"name", name}}));
    const Env env = co_await call;
    co_return env->isSuccess();
}

QCoro::Task<bool> UserStore::post_setInfo(QString icon, QString motto, qint64 sex)
{
    // All three fields go out with each call and none can be left out, so a caller that changes
    // one must pass the current values of the other two.
    auto call = post(QStringLiteral("/api/user/set/info"), Json(),
                     {{4010, QStringLiteral("缺少修改值")}, {4011, QStringLiteral("修改失败")}},
                     form({{"icon", icon}, {"motto", motto}, {"sex", sex}}));
    const Env env = co_await call;
    co_return env->isSuccess();
}

QCoro::Task<std::optional<QList<UserDataEntity_c>>> UserStore::load_search(QString str)
{
    // The search itself answers with uids only; a second request turns them into user records.
    auto call = get(QStringLiteral("/api/search/user"), form({{"str", str}}),
                    {{4010, QStringLiteral("未输入搜索内容")}, {4011, QStringLiteral("输入信息有误，搜索失败")}});
    const Env env = co_await call;
    if (!env->isSuccess())
        co_return std::nullopt;
    if (!env->data.is_array()) {
        mylog().warning(MyLogItem(QStringLiteral("load_search"), {QStringLiteral("the reply is not a list")}));
        co_return std::nullopt;
    }
    QList<qint64> uids;
    // Entries that are no integer are skipped: [12, "34", "x"] gives 12 and 34.
    for (const Json &item : env->data)
        if (const auto uid = integerOf(item))
            uids << *uid;
    // Answered here because load_user_byuids returns none for an empty list, which a caller would
    // take for a failure.
    if (uids.isEmpty())
        co_return QList<UserDataEntity_c>();
    auto users = load_user_byuids(uids);
    co_return co_await users;
}

QCoro::Task<std::optional<QList<UserDataEntity_c>>> UserStore::load_user_byuids(QList<qint64> uids)
{
    if (uids.isEmpty())
        co_return std::nullopt;
    // The uids are written into the address by hand because the parameter repeats, and a JSON
    // object holds one value per key. The list {3, 9} becomes ?uid=3&uid=9; duplicates are sent as
    // they are.
    QString path = QStringLiteral("/api/user/get/open_info/byuids");
    for (qsizetype i = 0; i < uids.size(); ++i)
        path += (i == 0 ? QStringLiteral("?uid=") : QStringLiteral("&uid=")) + QString::number(uids[i]);
    auto call = get(path, Json::object(),
                    {{4010, QStringLiteral("未输入UID")}, {4011, QStringLiteral("UID错误，获取用户信息失败")}});
    const Env env = co_await call;
    if (!env->isSuccess() || !env->data.is_array())
        co_return std::nullopt;
    QList<UserDataEntity_c> out;
    for (const Json &item : env->data) {
        // The try sits inside the loop so that one malformed record is logged and left out while
        // the others are kept. The result can be shorter than the uids asked for, so match users
        // by uid, not by position.
        try {
            if (item.is_object())
                out << UserDataEntity_c::fromJson(item);
        } catch (const std::exception &e) {
            mylog().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::what(e)}));
        }
    }
    co_return out;
}

// ---------------------------------------------------------------- bound accounts

QCoro::Task<bool> UserStore::postToken(const char *path, const char *key, std::optional<QString> tokenJson)
{
    // Shared by the user's bindings and by the saving of renewed tokens. The whole token travels
    // as JSON text in one form field, and an empty text means unbinding.
    const AliveToken::Watch alive = m_alive.watch();
    auto call = post(QString::fromLatin1(path), form({{key, tokenJson.value_or(QString())}}),
                     {{4010, QStringLiteral("缺少修改值")}, {4011, QStringLiteral("修改失败")}});
    const Env env = co_await call;
    if (!alive)
        co_return false;
    // the user then carries the token as the service now keeps it
    auto reload = getUserInfo(MyLoadPlain_e::NetOrCache, false);
    // Runs after a refused save as well, and its own outcome is ignored: the result below is that
    // of the save.
    co_await reload;
    co_return env->isSuccess();
}

// Holds pointers to members, not to values, so one set of templates serves both drives. They are
// applied to the store, its user or the port at the moment of use, and so see the current record
// even after a reload replaced it.
template<class Token>
struct UserStore::DriveTokenSlot {
    // Index into the four m_drive arrays of two, so it must be 0 or 1 and differ between the
    // slots. A shared index would make one drive wait for the other's renewals.
    int index; // 0 the first drive, 1 the second
    std::optional<Token> UserDataEntity_c::*field;
    // The token the service has not confirmed yet; none when there is nothing to save.
    std::optional<Token> UserStore::*renewed;
    // Called on ports.drives with the refresh token. None in the result is treated as a refused
    // renewal.
    QCoro::Task<std::optional<Token>> (IDriveTokenRefreshPort::*renew)(QString);
    const char *savePath;
    const char *key; // the record's and the save's
};

// The slot is static because the drive coroutines take it by reference and still use it after
// their awaits; a temporary would be gone by then.
const UserStore::DriveTokenSlot<AliDriveToken_c> &UserStore::aliSlot()
{
    static const DriveTokenSlot<AliDriveToken_c> slot{0, &UserDataEntity_c::alidriveToken, &UserStore::m_renewedAli,
                                                      &IDriveTokenRefreshPort::refreshAliDriveToken,
                                                      "/api/user/set/token_alidrive", "token_alidrive"};
    return slot;
}

const UserStore::DriveTokenSlot<BaiduPanToken_c> &UserStore::baiduSlot()
{
    static const DriveTokenSlot<BaiduPanToken_c> slot{1, &UserDataEntity_c::baiduPanToken, &UserStore::m_renewedBaidu,
                                                      &IDriveTokenRefreshPort::refreshBaiduPanToken,
                                                      "/api/user/set/token_baiduPan", "token_baidupan"};
    return slot;
}

template<class Token>
QCoro::Task<bool> UserStore::setDriveToken(const DriveTokenSlot<Token> &slot, std::optional<Token> token)
{
    // the user's choice stands over a renewal of the account before it
    m_driveBinding[slot.index].invalidate();
    // Must happen before the post: the reload at its end passes through keepRenewedTokens, which
    // could put a leftover renewed token over the one just bound. Rewriting the row stops the
    // leftover from returning at a later start. This holds even if the service then refuses the
    // change.
    if (this->*slot.renewed) {
        (this->*slot.renewed).reset();
        writeRenewedTokens();
    }
    auto call = postToken(slot.savePath, slot.key, tokenText(token));
    co_return co_await call;
}

QCoro::Task<bool> UserStore::post_setAliDriveToken(std::optional<AliDriveToken_c> token)
{
    auto call = setDriveToken(aliSlot(), std::move(token));
    co_return co_await call;
}

QCoro::Task<bool> UserStore::post_setBaiduPanToken(std::optional<BaiduPanToken_c> token)
{
    auto call = setDriveToken(baiduSlot(), std::move(token));
    co_return co_await call;
}

QCoro::Task<bool> UserStore::post_setBiliToken(std::optional<BiliToken_c> token)
{
    // No slot and no renewal here, so there is no unsaved token or binding ticket to clear first.
    auto call = postToken("/api/user/set/token_bili", "token_bili", tokenText(token));
    co_return co_await call;
}

template<class Token>
QCoro::Task<std::optional<QString>> UserStore::driveAuthorization(const DriveTokenSlot<Token> &slot, bool force,
                                                                 std::optional<QString> rejected)
{
    const int i = slot.index;
    const AliveToken::Watch alive = m_alive.watch();
    bool waited = false;
    // a renewal under way serves every request that comes meanwhile
    while (m_driveRefreshing[i]) {
        // A loop and not a single wait: the signal is shared by both drives, so it may report the
        // other one's renewal, and a request woken earlier may already have begun a new one for
        // this drive.
        co_await qCoro(this, &UserStore::driveTokenRefreshed);
        if (!alive)
            co_return std::nullopt;
        waited = true;
    }
    // Read after the wait, so a request that waited sees the token the renewal left. It is a copy,
    // which stays valid if the record is replaced.
    const std::optional<Token> current = m_user.*slot.field;
    if (!current)
        co_return std::nullopt;
    // The retry of a save that failed earlier or was left from a previous run. It is not awaited,
    // so the request is not held up by it.
    if (this->*slot.renewed && !m_driveSaving[i])
        detach(saveRenewedToken(slot), "UserStore.saveRenewedToken");
    // At second 1000 a token expiring at 1060 is due and one expiring at 1061 is not.
    const bool due = Clock::get().nowS() + refreshLeadS >= current->expires;
    // a refused token is renewed once for all the requests refused with it
    const bool refused = force && (!rejected || current->getAuthorization() == rejected);
    // Say two requests were refused with A. The first renews it to B; the second then finds B in
    // the record, which is not the A it was refused with, and gets B without another renewal.
    // Forcing without a rejected value always renews.
    if (!due && !refused)
        co_return current->getAuthorization();
    // the renewal just awaited failed with this very token: a second try fails the same way
    if (waited && m_driveRenewFailed[i] == current->reflushToken)
        co_return std::nullopt;
    // Tested only now, so a token that is still good is handed out even when no refresh port is
    // installed.
    if (!ports.drives)
        co_return std::nullopt;
    // A QCoro task starts running when it is called, and nothing is awaited between the loop's
    // test and this call. The refreshing flag is therefore set before another request can look at
    // it; an await added in between would allow two renewals at once.
    auto renewing = renewDriveToken(slot, *current);
    co_return co_await renewing;
}

template<class Token>
QCoro::Task<std::optional<QString>> UserStore::renewDriveToken(const DriveTokenSlot<Token> &slot, Token token)
{
    const int i = slot.index;
    const AliveToken::Watch alive = m_alive.watch();
    const Generation::Ticket session = m_identity.current();
    const Generation::Ticket binding = m_driveBinding[i].current();
    // Reads members, so it may be called only after the alive test. Both tickets must still hold:
    // the first ends with the signed-in account, the second with a rebinding or unbinding.
    const auto sameBinding = [&] { return m_identity.isCurrent(session) && m_driveBinding[i].isCurrent(binding); };
    // Each path below that finds the store alive must reach the reset of this flag and the signal,
    // or later requests for this drive wait for ever.
    m_driveRefreshing[i] = true;
    auto refresh = (ports.drives->*slot.renew)(token.reflushToken);
    const std::optional<Token> fresh = co_await refresh;
    if (!alive)
        co_return std::nullopt;
    if (fresh && sameBinding()) {
        // kept before anything else can go wrong: the refresh token it replaces is spent
        this->*slot.renewed = fresh;
        writeRenewedTokens();
        // The record takes the token now and not after the save, because the waiting requests read
        // it from m_user as soon as they are woken.
        m_user.*slot.field = fresh;
        emit userChanged();
    } else if (!fresh && sameBinding()) {
        // refused: the service may hold a newer token, renewed elsewhere
        auto reloading = getUserInfo(MyLoadPlain_e::NetOrCache, false, false);
        // Awaited while the refreshing flag is still set, so the waiting requests are woken only
        // once the reloaded record is in place.
        co_await reloading;
        if (!alive)
            co_return std::nullopt;
    }
    // Stores which refresh token failed, not merely that one did. A waiting request gives up only
    // if the record still holds that very token; after a reload or rebinding brought another, it
    // goes on. A success clears the entry.
    m_driveRenewFailed[i] = fresh ? QString() : token.reflushToken;
    // The flag and the failed token are both settled before the signal, since waiting requests may
    // resume before emit returns and test them at once.
    m_driveRefreshing[i] = false;
    emit driveTokenRefreshed();
    // bound anew, unbound or signed out meanwhile: this renewal belongs to what went
    if (!sameBinding())
        co_return std::nullopt;
    if (fresh) {
        // With an older save still under way nothing is started here: when that one ends, it sees
        // that the unsaved token has changed and sends the new one.
        if (!m_driveSaving[i])
            detach(saveRenewedToken(slot), "UserStore.saveRenewedToken");
        co_return fresh->getAuthorization();
    }
    const std::optional<Token> now = m_user.*slot.field;
    // After a refusal the record's token helps only if it is another one and not itself due. At
    // second 1000 it must expire at 1061 or later, the exact opposite of the due test in
    // driveAuthorization.
    if (now && now->reflushToken != token.reflushToken && Clock::get().nowS() + refreshLeadS < now->expires)
        co_return now->getAuthorization();
    co_return std::nullopt;
}

template<class Token>
QCoro::Task<> UserStore::saveRenewedToken(const DriveTokenSlot<Token> &slot)
{
    const int i = slot.index;
    // A copy of what is being sent, compared after the await with what is unsaved by then.
    const std::optional<Token> renewed = this->*slot.renewed;
    if (!renewed || m_driveSaving[i])
        co_return;
    const AliveToken::Watch alive = m_alive.watch();
    const Generation::Ticket binding = m_driveBinding[i].current();
    m_driveSaving[i] = true;
    // the reload after the save shows whether the service took it (keepRenewedTokens)
    auto saving = postToken(slot.savePath, slot.key, tokenText(renewed));
    co_await saving;
    if (!alive)
        co_return;
    // Cleared whatever the service answered, so the next request can retry a failed save. The
    // check below sends again only when the unsaved token differs from the one just sent; a failed
    // save of the same token thus does not repeat itself in a loop.
    m_driveSaving[i] = false;
    // what a rebinding meanwhile left as unsaved is its own: it is sent by its own turn
    if (m_driveBinding[i].isCurrent(binding) && this->*slot.renewed && this->*slot.renewed != renewed)
        detach(saveRenewedToken(slot), "UserStore.saveRenewedToken");
}

namespace {

// True means the renewed token was given up and the stored row must be written again. False covers
// both nothing to keep and a record that was just corrected.
template<class Token>
bool keepRenewed(std::optional<Token> &renewed, std::optional<Token> &read)
{
    if (!renewed)
        return false;
    // unbound, saved, or renewed elsewhere since: the record's stands
    if (!read || read->accessToken == renewed->accessToken || read->expires > renewed->expires) {
        // With a renewed token expiring at 5000, a different one in the record expiring at 6000
        // wins and the renewed one is dropped. One expiring at 4000, or at the same 5000, is
        // replaced by the renewed one.
        renewed.reset();
        return true;
    }
    read = renewed; // never an older token in place of the renewed one
    return false;
}

// Without a token no key is written, which takeRenewed reads back as none. The token is stored as
// JSON text inside the JSON row, so the reader expects a string.
template<class Token> void putRenewed(Json &j, const char *key, const std::optional<Token> &token)
{
    if (token)
        j[key] = JsonHelper::dump(token->toJson());
}

template<class Token> std::optional<Token> takeRenewed(const Json &j, const char *key)
{
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return std::nullopt;
    return Token::fromJsonStr(it->template get<QString>());
}

} // namespace

void UserStore::keepRenewedTokens(UserDataEntity_c &read)
{
    // Both drives are handled before the test: calling them inside the || would skip the second
    // whenever the first returned true.
    const bool ali = keepRenewed(m_renewedAli, read.alidriveToken);
    const bool baidu = keepRenewed(m_renewedBaidu, read.baiduPanToken);
    if (ali || baidu)
        writeRenewedTokens();
}

void UserStore::writeRenewedTokens()
{
    // With nothing left to save the row is removed, so spent tokens do not come back at the next
    // start.
    if (!m_renewedAli && !m_renewedBaidu) {
        UserRows::remove({WvnSettingKey::UserDriveTokens});
        return;
    }
    Json j = Json::object();
    // Marks whose tokens these are; loadRenewedTokens refuses the row for any other uid. So this
    // must run while m_user is still the account the tokens belong to.
    j["uid"] = m_user.uid;
    putRenewed(j, aliSlot().key, m_renewedAli);
    // One row holds both drives and is replaced as a whole, so a change to one token has to write
    // the other again too.
    putRenewed(j, baiduSlot().key, m_renewedBaidu);
    UserRows::write(WvnSettingKey::UserDriveTokens, JsonHelper::dump(j), UserRows::Stamp::Change);
}

// Must not be followed by writeRenewedTokens, which would find both tokens gone and remove the
// row.
void UserStore::dropRenewedTokens()
{
    // they stay in their row for this account's next sign-in
    m_renewedAli.reset();
    m_renewedBaidu.reset();
}

QCoro::Task<> UserStore::loadRenewedTokens(qint64 uid)
{
    const AliveToken::Watch alive = m_alive.watch();
    auto read = UserRows::read(WvnSettingKey::UserDriveTokens);
    const std::optional<QString> row = co_await read;
    // A missing or empty row leaves the tokens in memory as they are, and so does one that cannot
    // be parsed or names another uid.
    if (!alive || !row || row->isEmpty())
        co_return;
    const std::optional<Json> j = JsonHelper::tryParse(*row);
    // another account's tokens are never this one's
    if (!j || !j->is_object() || !j->contains("uid") || !(*j)["uid"].is_number_integer()
        || (*j)["uid"].get<qint64>() != uid)
        co_return;
    // Once the row is accepted both members are replaced, and a drive without a key in it becomes
    // none.
    m_renewedAli = takeRenewed<AliDriveToken_c>(*j, aliSlot().key);
    m_renewedBaidu = takeRenewed<BaiduPanToken_c>(*j, baiduSlot().key);
}

QCoro::Task<std::optional<QString>> UserStore::getAliDriveAuthorization(bool doReflush, std::optional<QString> rejected)
{
    auto call = driveAuthorization(aliSlot(), doReflush, std::move(rejected));
    co_return co_await call;
}

QCoro::Task<std::optional<QString>> UserStore::getBaiduPanAuthorization(bool doReflush, std::optional<QString> rejected)
{
    auto call = driveAuthorization(baiduSlot(), doReflush, std::move(rejected));
    co_return co_await call;
}

// Answers at once from the record. Unlike the drives, the token's age is not looked at and nothing
// is renewed, so the caller gets the cookie as it was bound.
std::optional<QString> UserStore::biliCookieStr()
{
    if (!m_user.biliToken)
        return std::nullopt;
    return m_user.biliToken->getCookieStr();
}
