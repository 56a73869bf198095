/*
 * Runs the login page: signing in, signing up and requesting mailed codes. A submission enters
 * through the button or through onSignInTap() and onSignUpTap(), and all of them pass the one
 * MyAsyncTap, so its busy flag covers both forms. Each submission first gets the agreement, then
 * checks the boxes, then calls the store through LoginAccountPort, and closes the page only on
 * success. LoginCodeCountdown keeps the code button locked from the request until its seconds have
 * run out. The static checks and texts also serve the other account pages.
 */
#include "app/user/login_page.h"

#include "app/shell/route_table.h"
#include "manager/view_str.h"
#include "quillon/componets/global/button.h"
#include "quillon/componets/global/input.h"
#include "quillon/componets/global/kit.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/url.h"
#include "store/user/user_patterns.h"
#include "store/user/user_store.h"

#include <algorithm>

const QString LoginPage::nameRule = QStringLiteral("限制1 ~ 20个字符,不允许全数字或包含空白和'\"`\\@");
const QString LoginPage::passwdRule = QStringLiteral("限制8 ~ 20个字符,仅限数字、字母和. _");
const QString LoginPage::loginNameRule = QStringLiteral("请输入格式正确的用户名或UID或邮箱");

namespace WvnWebPages {
QString userAgreement() { return MyUrl_e::myWebOrigin + QStringLiteral("/agreement/user"); }
QString privacyPolicy() { return MyUrl_e::myWebOrigin + QStringLiteral("/agreement/privacy"); }
QString emailCodeHelp() { return help(QStringLiteral("account/email-code")); }
// The article is a path below "/help/", appended as it stands: "account/email-code" gives
// "/help/account/email-code" on the web origin.
QString help(const QString &article)
{
    return MyUrl_e::myWebOrigin + QStringLiteral("/help/") + article;
}
} // namespace WvnWebPages

// ---------------------------------------------------------------- the account port

LoginAccountPort LoginAccountPort::of(UserStore *userStore)
{
    // Each function of the port carries its own weak pointer to the store. The port can therefore
    // outlive the store, and a call made then answers false or none.
    LoginAccountPort p;
    const QPointer<UserStore> store(userStore);
    p.signIn = [store](QString passwd, std::optional<qint64> uid, std::optional<QString> name,
                       std::optional<QString> email) -> QCoro::Task<bool> {
        // The outer lambda is not a coroutine, so it cannot co_return; the small captureless
        // coroutine makes the ready task that stands for a failure.
        if (!store)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return store->signIn(std::move(passwd), uid, std::move(name), std::move(email));
    };
    p.signUp = [store](QString email, QString code, QString passwd, QString name) -> QCoro::Task<bool> {
        if (!store)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return store->signUp(std::move(email), std::move(code), std::move(passwd), std::move(name));
    };
    p.loadBindEmailCode = [store](QString email) -> QCoro::Task<std::optional<qint64>> {
        if (!store)
            return []() -> QCoro::Task<std::optional<qint64>> { co_return std::nullopt; }();
        return store->load_bindEmailCode(std::move(email));
    };
    return p;
}

// ---------------------------------------------------------------- the code countdown

QString LoginCodeCountdown::buttonText() const
{
    if (m_mayRequest)
        return QStringLiteral("获取验证码");
    return QString::number(m_secondsLeft) + QStringLiteral(" 秒");
}

// One round of the code button: check the address, lock the button, ask the service, then count
// down the seconds it answered. `load` chooses which code is sent, so the login, binding and
// recovery pages share this.
QCoro::Task<> LoginCodeCountdown::request(QString email,
                                          std::function<QCoro::Task<std::optional<qint64>>(QString)> load)
{
    if (!UserPatterns::email(email)) {
        MyPopup::showSWinToast(QStringLiteral("邮箱格式不正确"));
        co_return;
    }
    // m_mayRequest is false both while a request is pending and during a countdown, so a second
    // tap does nothing in either case. The address is checked before this, so a malformed one gets
    // its toast even then.
    if (!m_mayRequest || !load)
        co_return;
    // the button loses its action before the service answers
    m_mayRequest = false;
    emit changed();
    const auto alive = m_alive.watch();
    auto loading = load(email);
    const std::optional<qint64> seconds = co_await loading;
    if (!alive)
        co_return;
    // No seconds means that the request failed: the button is released at once, without a
    // countdown.
    if (!seconds) {
        m_mayRequest = true;
        emit changed();
        co_return;
    }
    startCountdown(*seconds);
}

void LoginCodeCountdown::startCountdown(qint64 seconds)
{
    // Clamped while still 64 bits wide, so the cast to int cannot overflow: 100000 becomes 86400,
    // one day. Values of 1 or less, negative ones included, end at the first tick.
    m_secondsLeft = int(std::clamp<qint64>(seconds, -1, 24 * 3600));
    // A timer still running from an earlier countdown would otherwise tick beside the new one.
    m_timer.cancel();
    emit changed();
    m_timer.start(1000, [this] { tick(); });
}

// Each tick arms the next until the count is used up. From 3 the count goes 2, 1, 0, and the
// button is released about three seconds after the start.
void LoginCodeCountdown::tick()
{
    if (m_mayRequest)
        return;
    --m_secondsLeft;
    if (m_secondsLeft <= 0) {
        m_mayRequest = true;
        m_timer.cancel();
    } else {
        m_timer.start(1000, [this] { tick(); });
    }
    // Sent after both fields are settled, because buttonText() depends on the flag and on the
    // count.
    emit changed();
}

// ---------------------------------------------------------------- the checks

LoginPage::SignInCheck LoginPage::checkSignIn(const QString &loginName, const QString &passwd)
{
    SignInCheck c;
    if (!UserPatterns::loginName(loginName)) {
        c.toast = WvnViewStr_e::tip_sign_userNameError() + u',' + loginNameRule;
        return c;
    }
    if (!UserPatterns::passwd(passwd)) {
        c.toast = WvnViewStr_e::tip_sign_passwdError() + u',' + passwdRule;
        return c;
    }
    if (UserPatterns::uid(loginName))
        c.uid = loginName.toLongLong(); // at most ten ASCII digits: always fits
    else if (UserPatterns::name(loginName))
        c.name = loginName;
    else
        c.email = loginName;
    return c;
}

QString LoginPage::checkSignUp(const QString &name, const QString &passwd, const QString &confirm,
                               const QString &email, const QString &code)
{
    if (!UserPatterns::name(name))
        return WvnViewStr_e::tip_sign_userNameError() + u',' + nameRule;
    if (!UserPatterns::passwd(passwd) || !UserPatterns::passwd(confirm))
        return WvnViewStr_e::tip_sign_passwdError() + u',' + passwdRule;
    // Compared after the rule check, so a pair of equal but invalid passwords is refused with the
    // rule's toast.
    if (passwd != confirm)
        return WvnViewStr_e::tip_sign_passwdConfirmError();
    if (!UserPatterns::email(email))
        return QStringLiteral("邮箱格式错误");
    if (!UserPatterns::emailCode(code))
        return QStringLiteral("邮箱验证码格式错误");
    return {};
}

// ---------------------------------------------------------------- the page

LoginPage::LoginPage(UserStore *user, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_name(new MyTextBox(this))
    , m_signInPasswd(new MyTextBox(this))
    , m_signUpPasswd(new MyTextBox(this))
    , m_confirm(new MyTextBox(this))
    , m_email(new MyTextBox(this))
    , m_emailCode(new MyTextBox(this))
    , m_code(new LoginCodeCountdown(this))
    , m_submit(new MyAsyncTap(this))
    , m_port(LoginAccountPort::of(user))
    , m_navigator(navigator)
{
    // busy() has no state of its own, so the view learns of changes only through the tap's signal.
    connect(m_submit, &MyAsyncTap::isLoadingChanged, this, &LoginPage::busyChanged);
    m_submit->setAction([this] { return runSubmission(); });
    // the last user's name stays in the store's record after a sign-out
    if (user)
        m_name->setValue(user->name());
    if (navigator)
        m_place.take(*navigator); // made while its page is pushed: the top page is this one
}

LoginPage::~LoginPage() = default;

QVariantMap LoginPage::texts() const
{
    // In reLoginName the second branch refuses texts made of digits alone, which leaves those to
    // the first: "1234567890" fits as a UID, but eleven digits fit no branch, while "123a" is a
    // name. The backslashes are doubled because these are ordinary C++ literals.
    return {
        {QStringLiteral("signIn"), WvnViewStr_e::signIn()},
        {QStringLiteral("signUp"), WvnViewStr_e::signUp()},
        {QStringLiteral("userName"), WvnViewStr_e::sign_userName()},
        {QStringLiteral("passwd"), WvnViewStr_e::sign_passwd()},
        {QStringLiteral("confirmPasswd"), WvnViewStr_e::sign_confirmPasswd()},
        {QStringLiteral("nameRule"), nameRule},
        {QStringLiteral("passwdRule"), passwdRule},
        {QStringLiteral("loginNameRule"), loginNameRule},
        // the live field hints; the submission checks with the user store's own rules
        {QStringLiteral("reLoginName"), QStringLiteral("(^\\d{1,10}$)|(^(?!\\d+$)[^\\s\"'`\\\\@]{1,20}$)|(^.+@.+\\..+$)")},
        {QStringLiteral("reName"), QStringLiteral("^(?!\\d+$)[^\\s\"'`\\\\@]{1,20}$")},
        {QStringLiteral("rePasswd"), QStringLiteral("^[0-9a-zA-Z_.]{8,20}$")},
        {QStringLiteral("reEmail"), QStringLiteral("^.+@.+\\..+$")},
        {QStringLiteral("reEmailCode"), QStringLiteral("^\\d{6}$")},
    };
}

void LoginPage::setModeIndex(int mode)
{
    // Any number that is not signUp selects signIn, so the view cannot set a value outside the
    // enum.
    const auto m = mode == int(LoginShowType::signUp) ? LoginShowType::signUp : LoginShowType::signIn;
    if (m == m_mode)
        return;
    m_mode = m;
    emit modeChanged();
}

void LoginPage::switchMode()
{
    setModeIndex(m_mode == LoginShowType::signUp ? int(LoginShowType::signIn) : int(LoginShowType::signUp));
}

void LoginPage::setAgreement(bool on)
{
    if (on == m_agreement)
        return;
    m_agreement = on;
    emit agreementChanged();
}

bool LoginPage::busy() const
{
    return m_submit->isLoading();
}

// Enters without m_pending set, so runSubmission() goes by the mode on show.
void LoginPage::submit()
{
    m_submit->trigger();
}

// Signs in whatever mode is shown. The task ends when the submission does, or at once if another
// is running.
QCoro::Task<> LoginPage::onSignInTap()
{
    return guarded(&LoginPage::onSignInDo);
}

QCoro::Task<> LoginPage::onSignUpTap()
{
    return guarded(&LoginPage::onSignUpDo);
}

// Runs the given form through the button's tap, so that it shares the tap's busy flag. The tap's
// action takes no argument, so the choice is handed over in m_pending.
QCoro::Task<> LoginPage::guarded(QCoro::Task<> (LoginPage::*submission)())
{
    // one submission at a time across both forms and both ways in; busy ends also when it throws
    if (m_submit->isLoading())
        co_return;
    m_pending = submission;
    auto running = m_submit->run(); // starts the submission at once
    // Cleared before the wait: run() has already read it, and if it were left set, the next tap of
    // the button would repeat this form whatever the mode.
    m_pending = nullptr;
    co_await running;
}

QCoro::Task<> LoginPage::runSubmission()
{
    if (m_pending)
        return (this->*m_pending)();
    return m_mode == LoginShowType::signUp ? onSignUpDo() : onSignInDo();
}

// Answers whether the submission may go on. Once given, the agreement stays in m_agreement, so a
// second try on this page does not ask again unless the box is cleared.
QCoro::Task<bool> LoginPage::assertAgreeUserAgreement()
{
    if (m_agreement)
        co_return true;
    const auto alive = m_alive.watch();
    MyAlertOptions o;
    o.links = {{QStringLiteral("《用户协议》"), QUrl(WvnWebPages::userAgreement())},
               {QStringLiteral("《隐私政策》"), QUrl(WvnWebPages::privacyPolicy())}};
    // Shared between this frame and the callback, which the alert keeps. Closing the alert without
    // confirming leaves it false.
    const auto agreed = std::make_shared<bool>(false);
    o.onConfirm = [agreed] {
        *agreed = true;
        MySheets::get().back();
        return std::optional<QVariant>();
    };
    auto asking = MySheets::showAlert(QStringLiteral("是否同意《用户协议》和《隐私政策》"), std::move(o));
    co_await asking;
    // `alive` comes first: setAgreement() below writes a member and emits, which needs the page to
    // exist.
    if (!alive || !*agreed)
        co_return false;
    setAgreement(true);
    co_return true;
}

QCoro::Task<> LoginPage::onSignInDo()
{
    const auto alive = m_alive.watch();
    auto agreeing = assertAgreeUserAgreement();
    if (!co_await agreeing || !alive)
        co_return;
    // The boxes are read after the agreement dialog, so the check and the request see the same,
    // latest texts.
    const SignInCheck c = checkSignIn(m_name->value(), m_signInPasswd->value());
    if (!c.toast.isEmpty()) {
        MyPopup::showSWinToast(c.toast);
        co_return;
    }
    if (!m_port.signIn)
        co_return;
    // With an empty toast checkSignIn() has filled one of uid, name and email, and the store gets
    // that one.
    auto signing = m_port.signIn(m_signInPasswd->value(), c.uid, c.name, c.email);
    const bool ok = co_await signing;
    // Closes this page's own place, taken in the constructor, and not simply the page on top.
    // After a refusal the page stays for another try.
    if (alive && ok)
        m_place.back();
}

// Follows the steps of onSignInDo() with the longer check. A successful sign-up closes the page
// too, with no separate sign-in after it.
QCoro::Task<> LoginPage::onSignUpDo()
{
    const auto alive = m_alive.watch();
    auto agreeing = assertAgreeUserAgreement();
    if (!co_await agreeing || !alive)
        co_return;
    const QString toast = checkSignUp(m_name->value(), m_signUpPasswd->value(), m_confirm->value(),
                                      m_email->value(), m_emailCode->value());
    if (!toast.isEmpty()) {
        MyPopup::showSWinToast(toast);
        co_return;
    }
    if (!m_port.signUp)
        co_return;
    auto signing = m_port.signUp(m_email->value(), m_emailCode->value(), m_signUpPasswd->value(), m_name->value());
    const bool ok = co_await signing;
    if (alive && ok)
        m_place.back();
}

void LoginPage::requestCode()
{
    // An empty loader in the port is turned away inside request(), so it needs no test here.
    detach(m_code->request(m_email->value(), m_port.loadBindEmailCode), "LoginPage.getBindEmailCode");
}

void LoginPage::openUserAgreement() const
{
    MyLinkOpener_c::open(QUrl(WvnWebPages::userAgreement()));
}

void LoginPage::openPrivacyPolicy() const
{
    MyLinkOpener_c::open(QUrl(WvnWebPages::privacyPolicy()));
}

void LoginPage::openCodeHelp() const
{
    MyLinkOpener_c::open(QUrl(WvnWebPages::emailCodeHelp()));
}

// The view can ask this before offering recovery: false without a navigator or when the route is
// not registered.
bool LoginPage::canRetrieve() const
{
    return m_navigator && m_navigator->has(QStringLiteral("/user/retrieve"));
}

void LoginPage::openRetrieve() const
{
    // canRetrieve() also covers the null navigator, so the call below needs no test of its own.
    if (canRetrieve())
        m_navigator->open(QStringLiteral("/user/retrieve"));
}

void LoginPage::back() const
{
    // Steps back on the navigator itself, whereas a finished submission closes through m_place.
    if (m_navigator)
        m_navigator->back();
}
