/*
 * Carries out the account forms: renaming, e-mail binding, password recovery and change, and QQ
 * sign-up. AccountForm ties the submit button's MyAsyncTap to the subclass's submission(), a
 * coroutine that checks the boxes, ends with a toast at the first failure and otherwise awaits the
 * user store. The store is held by QPointer and the page is watched through m_alive, since either
 * can go away during an await. A form that succeeds leaves through close(), except recovery, which
 * switches to its result view.
 */
#include "app/user/account_pages.h"

#include "manager/view_str.h"
#include "quillon/componets/global/kit.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "store/user/user_patterns.h"
#include "store/user/user_store.h"

#include <QPointer>

#include <algorithm>

namespace {

// Wraps one of the store's code requests as the loader LoginCodeCountdown::request() takes; the
// binding and the recovery form differ only in the member function they pass. The loader holds the
// store weakly and answers none once it is gone, which gives the button back without a countdown.
std::function<QCoro::Task<std::optional<qint64>>(QString)> codeLoader(
    UserStore *userStore, QCoro::Task<std::optional<qint64>> (UserStore::*load)(QString))
{
    // This lambda only returns a task and is no coroutine itself, so no suspended code refers to
    // its captures after the closure is destroyed. The inner lambda is a coroutine, and captures
    // nothing for the same reason.
    return [store = QPointer<UserStore>(userStore), load](QString email) -> QCoro::Task<std::optional<qint64>> {
        if (!store)
            return []() -> QCoro::Task<std::optional<qint64>> { co_return std::nullopt; }();
        return (store.data()->*load)(std::move(email));
    };
}

} // namespace

// ---------------------------------------------------------------- the shared form

AccountForm::AccountForm(UserStore *user, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_submit(new MyAsyncTap(this))
    , m_user(user)
    , m_navigator(navigator)
{
    // busy() reads the tap's loading state, so the tap's signal has to be passed on or the view's
    // binding would go stale.
    connect(m_submit, &MyAsyncTap::isLoadingChanged, this, &AccountForm::busyChanged);
    // submission() is pure virtual here. The lambda delays the call until a submit, when the
    // subclass is fully built; calling it from this constructor would not reach the override.
    m_submit->setAction([this] { return submission(); });
    if (navigator)
        m_place.take(*navigator); // made while its page is pushed: the top page is this one
}

// The patterns are the same as those in LoginPage::texts(), so a change to one belongs in both.
// They serve the view's live hints; the check functions below go by UserPatterns instead.
QVariantMap AccountForm::texts()
{
    return {
        {QStringLiteral("passwd"), WvnViewStr_e::sign_passwd()},
        {QStringLiteral("nameRule"), LoginPage::nameRule},
        {QStringLiteral("passwdRule"), LoginPage::passwdRule},
        {QStringLiteral("loginNameRule"), LoginPage::loginNameRule},
        {QStringLiteral("reLoginName"), QStringLiteral("(^\\d{1,10}$)|(^(?!\\d+$)[^\\s\"'`\\\\@]{1,20}$)|(^.+@.+\\..+$)")},
        {QStringLiteral("reName"), QStringLiteral("^(?!\\d+$)[^\\s\"'`\\\\@]{1,20}$")},
        {QStringLiteral("rePasswd"), QStringLiteral("^[0-9a-zA-Z_.]{8,20}$")},
        {QStringLiteral("reEmail"), QStringLiteral("^.+@.+\\..+$")},
        {QStringLiteral("reEmailCode"), QStringLiteral("^\\d{6}$")},
    };
}

UserStore *AccountForm::user() const
{
    return m_user.data();
}

// Closes without a result. Whoever awaits this page gets an invalid QVariant, whose toBool() is
// false, and so can tell leaving from a success that closed with true.
void AccountForm::back() const
{
    close();
}

// The box is a QObject child of the form, so the raw pointers the subclasses keep stay valid as
// long as the form and need no delete.
MyTextBox *AccountForm::box(const QString &initial)
{
    auto *b = new MyTextBox(this);
    b->setValue(initial);
    return b;
}

// ---------------------------------------------------------------- user name

ResetUserNamePage::ResetUserNamePage(UserStore *user, MyRoute_c *navigator, QObject *parent)
    : AccountForm(user, navigator, parent)
    , m_name(box(user ? user->name() : QString()))
{
}

QString ResetUserNamePage::check(const QString &name, const QString &current)
{
    if (!UserPatterns::name(name))
        return WvnViewStr_e::tip_sign_userNameError() + u',' + LoginPage::nameRule;
    // QString compares exactly, so changing only the case of a letter counts as a new name.
    if (name == current)
        return QStringLiteral("新用户名不能和原来的相同");
    return {};
}

QCoro::Task<> ResetUserNamePage::submission()
{
    const QPointer<UserStore> store(user());
    if (!store)
        co_return;
    const QString name = m_name->value();
    const QString toast = check(name, store->name());
    if (!toast.isEmpty()) {
        MyPopup::showSWinToast(toast);
        co_return;
    }
    // Taken before the first await: the token is what tells afterwards whether the page was
    // destroyed in the meantime, when members may no longer be touched.
    const auto alive = m_alive.watch();
    auto renaming = store->post_setUserName(name);
    // The await stands left of `!alive` on purpose: operands run left to right, so the page is
    // tested after the wait. The other way round, the test would be done before the wait and miss
    // a page closed during it.
    if (!co_await renaming || !alive)
        co_return;
    // the token names the old name: sign in again, then read the record anew
    auto again = store->flushSignIn();
    // The answer is not looked at: the rename has already gone through, so the record is reloaded
    // either way.
    co_await again;
    if (!alive)
        co_return;
    auto reload = store->getUserInfo(MyLoadPlain_e::NetOrCache, false);
    co_await reload;
    if (!alive)
        co_return;
    MyPopup::showEasySuccess(QStringLiteral("修改成功"));
    // The result true tells an awaiting opener that the name was changed.
    close(true);
}

// ---------------------------------------------------------------- e-mail binding

UserBindEmail::UserBindEmail(UserStore *user, MyRoute_c *navigator, QObject *parent)
    : AccountForm(user, navigator, parent)
    , m_email(box())
    , m_emailCode(box())
    , m_code(new LoginCodeCountdown(this))
    , m_accountLine(QStringLiteral("您正在为账号 ") + (user ? user->name() : QString())
                    + QStringLiteral(" 绑定邮箱"))
{
}

QString UserBindEmail::check(const QString &email, const QString &code)
{
    if (!UserPatterns::email(email))
        return QStringLiteral("邮箱格式错误");
    if (!UserPatterns::emailCode(code))
        return QStringLiteral("验证码格式错误");
    return {};
}

void UserBindEmail::requestCode()
{
    // Detached, because the countdown object keeps its own state and nothing here waits for the
    // answer. The address is read now, so editing the box later does not change the request.
    detach(m_code->request(m_email->value(), codeLoader(user(), &UserStore::load_bindEmailCode)), "UserBindEmail.getBindEmailCode");
}

QCoro::Task<> UserBindEmail::submission()
{
    const QPointer<UserStore> store(user());
    if (!store)
        co_return;
    const QString toast = check(m_email->value(), m_emailCode->value());
    if (!toast.isEmpty()) {
        MyPopup::showSWinToast(toast);
        co_return;
    }
    const auto alive = m_alive.watch();
    // the six digits as typed: a leading zero is part of the code
    auto binding = store->post_bindEmail(m_email->value(), m_emailCode->value());
    if (!co_await binding || !alive)
        co_return;
    MyPopup::showSWinToast(QStringLiteral("绑定成功"));
    // The store is looked up again after the await. The refresh is detached so that the page
    // closes without waiting for the new record.
    if (UserStore *now = store.data())
        detach(now->getUserInfo(), "UserStore.getUserInfo");
    close();
}

// ---------------------------------------------------------------- password recovery

UserRetrieve::UserRetrieve(UserStore *user, MyRoute_c *navigator, QObject *parent)
    : AccountForm(user, navigator, parent)
    , m_email(box(user && user->isLogin() ? user->user().email : QString()))
    , m_emailCode(box())
    , m_passwd(box())
    , m_code(new LoginCodeCountdown(this))
{
}

void UserRetrieve::setModeIndex(int mode)
{
    // Clamped before the cast, so that a number from the view is always one of the three
    // enumerators: 7 becomes 2 (tip) and -3 becomes 0 (passwd).
    const auto m = static_cast<MyShowType_e>(std::clamp(mode, 0, 2));
    if (m == m_mode)
        return;
    m_mode = m;
    emit modeChanged();
}

QString UserRetrieve::modeText(MyShowType_e mode)
{
    // There is no default case, so compilers can warn when an enumerator is added without a text.
    // The empty text after the switch serves a value cast from outside the enum.
    switch (mode) {
    case MyShowType_e::passwd: return QStringLiteral("MyShowType_e.passwd");
    case MyShowType_e::account: return QStringLiteral("MyShowType_e.account");
    case MyShowType_e::tip: return QStringLiteral("MyShowType_e.tip");
    }
    return {};
}

QString UserRetrieve::check(const QString &email, const QString &code, const QString &passwd)
{
    if (!UserPatterns::email(email))
        return QStringLiteral("邮箱格式错误");
    if (!UserPatterns::emailCode(code))
        return QStringLiteral("邮箱验证码格式错误");
    if (!UserPatterns::passwd(passwd))
        return QStringLiteral("密码格式错误");
    return {};
}

void UserRetrieve::requestCode()
{
    // Asks for the recovery code, not the binding one: this form also works for somebody who is
    // not signed in.
    detach(m_code->request(m_email->value(), codeLoader(user(), &UserStore::load_retrieveEmailCode)),
           "UserRetrieve.getRetrieveEmailCode");
}

void UserRetrieve::openCodeHelp() const
{
    MyLinkOpener_c::open(QUrl(WvnWebPages::emailCodeHelp()));
}

QCoro::Task<> UserRetrieve::submission()
{
    const QPointer<UserStore> store(user());
    if (!store)
        co_return;
    // Copied once, so the check, the request and the adoption below all use the same texts, even
    // if the boxes are edited during the wait.
    const QString email = m_email->value(), code = m_emailCode->value(), passwd = m_passwd->value();
    const QString toast = check(email, code, passwd);
    if (!toast.isEmpty()) {
        MyPopup::showSWinToast(toast);
        co_return;
    }
    const auto alive = m_alive.watch();
    auto setting = store->post_retrieve_passwd_byEmail(email, code, passwd);
    // Only a refusal ends here. A page closed meanwhile must not keep the store from adopting the
    // new password, so `alive` is tested after that step, before the first member is touched.
    if (!co_await setting)
        co_return;
    // the silent sign-in of the signed-in account uses it, when the address was its own
    if (UserStore *now = store.data()) {
        auto adopting = now->adoptRecoveredPasswd(email, passwd);
        co_await adopting;
    }
    if (!alive)
        co_return;
    // Text and mode are both set before the signal, since resultText also notifies through
    // modeChanged. The mode is written directly because setModeIndex() would emit nothing if the
    // view already stood on tip, and the new text would not show.
    m_result = QStringLiteral("修改密码成功！请重新登录");
    m_mode = MyShowType_e::tip;
    emit modeChanged();
}

// ---------------------------------------------------------------- password change

UserResetPasswd::UserResetPasswd(UserStore *user, MyRoute_c *navigator, QObject *parent)
    : AccountForm(user, navigator, parent)
    , m_old(box())
    , m_new(box())
    , m_accountLine(QStringLiteral("您正在为账号 ") + (user ? user->name() : QString())
                    + QStringLiteral(" 修改密码"))
{
}

QString UserResetPasswd::check(const QString &oldPasswd, const QString &newPasswd)
{
    if (!UserPatterns::passwd(oldPasswd))
        return QStringLiteral("输入的旧密码格式错误");
    if (!UserPatterns::passwd(newPasswd))
        return QStringLiteral("输入的新密码格式错误");
    return {};
}

bool UserResetPasswd::openRetrieve() const
{
    // False only while a submission runs. Without a navigator no page opens, yet the answer is
    // still true.
    if (busy())
        return false;
    if (navigator())
        navigator()->open(QStringLiteral("/user/retrieve"));
    return true;
}

QCoro::Task<> UserResetPasswd::submission()
{
    const QPointer<UserStore> store(user());
    if (!store)
        co_return;
    // The boxes are emptied after the change, but the sign-in at the end still needs the new
    // password, so it is kept in this frame.
    const QString oldPw = m_old->value(), newPw = m_new->value();
    const QString toast = check(oldPw, newPw);
    if (!toast.isEmpty()) {
        MyPopup::showSWinToast(toast);
        co_return;
    }
    // Noted before the await. Another account may be signed in when the answer comes, and the new
    // password belongs to this one only.
    const qint64 uid = store->uid();
    const QString name = store->name();
    const auto alive = m_alive.watch();
    auto changing = store->post_reset_passwd(newPw, oldPw);
    if (!co_await changing || !alive)
        co_return;
    MyPopup::showSWinToast(QStringLiteral("密码修改成功"));
    // the passwords are spent: they stay in no box, whatever page is on top
    m_old->setValue(QString());
    m_new->setValue(QString());
    // The page may go from here on, so the rest uses only locals of this coroutine.
    close();
    // the same account signs in again with its new password
    UserStore *now = store.data();
    if (now && now->isLogin() && now->uid() == uid)
        detach(now->signIn(newPw, uid, name), "UserStore.signIn");
}

// ---------------------------------------------------------------- QQ sign-up

SignUpByQQPage::SignUpByQQPage(UserStore *user, MyRoute_c *navigator, QObject *parent)
    : AccountForm(user, navigator, parent)
    , m_name(box(user ? user->name() : QString()))
    , m_bindPasswd(box())
    , m_signUpPasswd(box())
    , m_confirm(box())
{
}

void SignUpByQQPage::setRouteArgument(const QVariant &argument)
{
    // An argument that is not a QString also clears a token set earlier, so hasToken() then
    // answers false.
    m_token = argument.typeId() == QMetaType::QString ? argument.toString() : QString();
}

void SignUpByQQPage::setModeIndex(int mode)
{
    // Any number other than Bind's 1 means SignUp, so 0, 5 and -1 all select the sign-up half.
    const Mode m = mode == int(Mode::Bind) ? Mode::Bind : Mode::SignUp;
    if (m == m_mode)
        return;
    m_mode = m;
    emit modeChanged();
}

QString SignUpByQQPage::checkSignUp(const QString &name, const QString &passwd, const QString &confirm)
{
    if (!UserPatterns::name(name))
        return WvnViewStr_e::tip_sign_userNameError() + u',' + LoginPage::nameRule;
    if (!UserPatterns::passwd(passwd) || !UserPatterns::passwd(confirm))
        return WvnViewStr_e::tip_sign_passwdError() + u',' + LoginPage::passwdRule;
    // Compared last: two equal texts that break the password rule get the rule's toast, although
    // they would pass this comparison.
    if (passwd != confirm)
        return WvnViewStr_e::tip_sign_passwdConfirmError();
    return {};
}

QCoro::Task<> SignUpByQQPage::submission()
{
    // The mode is read once, at the start. Switching halves while a submission runs does not
    // redirect it.
    return m_mode == Mode::Bind ? onBindDo() : onSignUpDo();
}

QCoro::Task<> SignUpByQQPage::onSignUpDo()
{
    const QPointer<UserStore> store(user());
    if (!store)
        co_return;
    const QString toast = checkSignUp(m_name->value(), m_signUpPasswd->value(), m_confirm->value());
    if (!toast.isEmpty()) {
        MyPopup::showSWinToast(toast);
        co_return;
    }
    const auto alive = m_alive.watch();
    auto signing = store->signUp_byqq(m_signUpPasswd->value(), m_token, m_name->value());
    // On a refusal the page stays with its boxes filled, ready for another try.
    if (co_await signing && alive)
        close(true);
}

QCoro::Task<> SignUpByQQPage::onBindDo()
{
    const QPointer<UserStore> store(user());
    if (!store)
        co_return;
    // The bind half takes whatever the login page takes (UID, name or e-mail), so it uses that
    // page's check and not checkSignUp().
    const LoginPage::SignInCheck c = LoginPage::checkSignIn(m_name->value(), m_bindPasswd->value());
    if (!c.toast.isEmpty()) {
        MyPopup::showSWinToast(c.toast);
        co_return;
    }
    const auto alive = m_alive.watch();
    // Two steps in a fixed order: the token is tied to the account that is signed in, so the
    // sign-in has to succeed first.
    auto signing = store->signIn(m_bindPasswd->value(), c.uid, c.name, c.email);
    if (!co_await signing || !alive)
        co_return;
    UserStore *now = store.data();
    if (!now)
        co_return;
    auto binding = now->post_bindQQ(m_token);
    if (!co_await binding || !alive)
        co_return; // signed in, not tied: the page stays
    if (UserStore *again = store.data())
        detach(again->getUserInfo(MyLoadPlain_e::NetOrCache, false), "UserStore.getUserInfo");
    // True reaches onQQLoginResp() as the route's result, which then closes the login page beneath
    // as well.
    close(true);
}

// Static, so it depends on no sign-up page. `store` is used only before the first await, and the
// navigator is followed by a QPointer because it is needed again after the sign-in.
QCoro::Task<> SignUpByQQPage::onQQLoginResp(std::optional<QString> qqToken, UserStore *store, MyRoute_c *navigator)
{
    if (!qqToken) {
        MyPopup::closeEasy();
        co_return;
    }
    if (!store) {
        MyPopup::closeEasy();
        co_return;
    }
    // the handler answers for the login page, on top while it is asked
    const QPointer<MyRoute_c> navAlive(navigator);
    MyRoutePlace login;
    if (navigator)
        login.take(*navigator);
    // Shared with the store's call, which reports the service's code through it. It starts at -1,
    // so a sign-in that fails without setting a code is not taken for 4004.
    auto code = std::make_shared<MyObj_c<int>>(-1);
    auto signing = store->signIn_byqq(*qqToken, false, code);
    const bool signedIn = co_await signing;
    MyPopup::closeEasy();
    if (signedIn) {
        login.back();
        co_return;
    }
    // the sign-up page opens over the login page only while the user is still there
    if (code->value != 4004 || !navAlive || navAlive->topId() != login.id())
        co_return;
    auto opening = navAlive->toNamed(QStringLiteral("/user/login/signup/qq"), *qqToken);
    // Waits until the sign-up page closes. A plain back() there gives a false result and leaves
    // the login page open.
    const QVariant result = co_await opening;
    if (result.toBool())
        login.back();
}
