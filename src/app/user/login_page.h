#pragma once

#include "quillon/componets/global/button.h"
#include "quillon/componets/global/input.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "quillon/manager/route.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class MyRoute_c;
class UserStore;

// Which form the login page shows.
enum class LoginShowType { signIn, signUp };

// The account calls the login page makes; the user store's by default.
struct LoginAccountPort {
    std::function<QCoro::Task<bool>(QString passwd, std::optional<qint64> uid, std::optional<QString> name,
                                    std::optional<QString> email)> signIn;
    // the code travels as the six digits typed, a leading zero included
    std::function<QCoro::Task<bool>(QString email, QString code, QString passwd, QString name)> signUp;
    std::function<QCoro::Task<std::optional<qint64>>(QString email)> loadBindEmailCode;

    // the calls of `store` (none: each answers that nothing happened)
    static LoginAccountPort of(UserStore *store);
};

// The e-mail code button's state: whether a code may be asked for, and the seconds
// before the next one. Asking bars the button until the service answers; an answer
// starts a one-second countdown that frees it again at 0. The countdown runs on the
// program's clock and stops with this object.
class LoginCodeCountdown : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its page")
    Q_PROPERTY(bool mayRequest READ mayRequest NOTIFY changed)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
public:
    explicit LoginCodeCountdown(QObject *parent = nullptr) : QObject(parent) {}

    bool mayRequest() const { return m_mayRequest; }
    int secondsLeft() const { return m_secondsLeft; }
    bool isCounting() const { return m_timer.isActive(); }
    // "获取验证码", or the seconds left and " 秒"
    QString buttonText() const;

    // Asks for a code for `email` (the toast "邮箱格式不正确" when it is not an address).
    QCoro::Task<> request(QString email, std::function<QCoro::Task<std::optional<qint64>>(QString)> load);

signals:
    void changed();

private:
    void startCountdown(qint64 seconds);
    void tick();

    bool m_mayRequest = true;
    int m_secondsLeft = 60;
    ClockTimer m_timer;
    AliveToken m_alive;
};

// The login page ("/user/login"), made by its route: the sign-in and sign-up forms over
// text boxes the fields share, the checks before each call in their order, one
// submission at a time, the agreement asked for once per visit and the e-mail code's
// countdown.
class LoginPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LoginPageCtrl)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(int mode READ modeIndex WRITE setModeIndex NOTIFY modeChanged)
    Q_PROPERTY(bool agreement READ agreement WRITE setAgreement NOTIFY agreementChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canRetrieve READ canRetrieve CONSTANT)
    Q_PROPERTY(MyTextBox *nameText READ nameText CONSTANT)
    Q_PROPERTY(MyTextBox *signInPasswd READ signInPasswd CONSTANT)
    Q_PROPERTY(MyTextBox *signUpPasswd READ signUpPasswd CONSTANT)
    Q_PROPERTY(MyTextBox *confirmPasswd READ confirmPasswd CONSTANT)
    Q_PROPERTY(MyTextBox *email READ email CONSTANT)
    Q_PROPERTY(MyTextBox *emailCode READ emailCode CONSTANT)
    Q_PROPERTY(LoginCodeCountdown *code READ code CONSTANT)
    // both submit buttons: their loading state is the busy flag
    Q_PROPERTY(MyAsyncTap *submitTap READ submitTap CONSTANT)
    // labels, rule texts, patterns and links, for the view
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    static const QString nameRule;
    static const QString passwdRule;
    static const QString loginNameRule;

    // What a sign-in form's texts lead to: a toast (the check failed) or the one identity.
    struct SignInCheck {
        QString toast;
        std::optional<qint64> uid;
        std::optional<QString> name;
        std::optional<QString> email;
        bool operator==(const SignInCheck &) const = default;
    };
    static SignInCheck checkSignIn(const QString &loginName, const QString &passwd);
    // The toast of the first check that fails; empty when all pass.
    static QString checkSignUp(const QString &name, const QString &passwd, const QString &confirm,
                               const QString &email, const QString &code);

    // Signs in through `user`; opens and leaves by `navigator`, whose top page becomes
    // this page (made while its page is pushed).
    LoginPage(UserStore *user, MyRoute_c *navigator, QObject *parent = nullptr);
    ~LoginPage() override;

    LoginShowType mode() const { return m_mode; }
    int modeIndex() const { return int(m_mode); }
    void setModeIndex(int mode);
    bool agreement() const { return m_agreement; }
    void setAgreement(bool on);
    bool busy() const;
    MyAsyncTap *submitTap() const { return m_submit; }
    MyTextBox *nameText() const { return m_name; }
    MyTextBox *signInPasswd() const { return m_signInPasswd; }
    MyTextBox *signUpPasswd() const { return m_signUpPasswd; }
    MyTextBox *confirmPasswd() const { return m_confirm; }
    MyTextBox *email() const { return m_email; }
    MyTextBox *emailCode() const { return m_emailCode; }
    LoginCodeCountdown *code() const { return m_code; }
    QVariantMap texts() const;

    void setPort(LoginAccountPort port) { m_port = std::move(port); }

    // The guarded submissions (button and Enter alike): nothing while one runs.
    QCoro::Task<> onSignInTap();
    QCoro::Task<> onSignUpTap();
    // True when the user has agreed, asking first when needed.
    QCoro::Task<bool> assertAgreeUserAgreement();

    // Enter in a field or the submit button: the current form's submission.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void requestCode();
    Q_INVOKABLE void switchMode();
    Q_INVOKABLE void openUserAgreement() const;
    Q_INVOKABLE void openPrivacyPolicy() const;
    Q_INVOKABLE void openCodeHelp() const;
    Q_INVOKABLE void openRetrieve() const;
    // The retrieve page is built: its link is shown.
    bool canRetrieve() const;
    Q_INVOKABLE void back() const;

signals:
    void modeChanged();
    void agreementChanged();
    void busyChanged();

private:
    QCoro::Task<> onSignInDo();
    QCoro::Task<> onSignUpDo();
    QCoro::Task<> guarded(QCoro::Task<> (LoginPage::*submission)());
    QCoro::Task<> runSubmission();

    LoginShowType m_mode = LoginShowType::signIn;
    bool m_agreement = false;
    MyTextBox *m_name;
    MyTextBox *m_signInPasswd;
    MyTextBox *m_signUpPasswd;
    MyTextBox *m_confirm;
    MyTextBox *m_email;
    MyTextBox *m_emailCode;
    LoginCodeCountdown *m_code;
    MyAsyncTap *m_submit;
    QCoro::Task<> (LoginPage::*m_pending)() = nullptr;
    LoginAccountPort m_port;
    QPointer<MyRoute_c> m_navigator;
    MyRoutePlace m_place; // the page this state closes
    AliveToken m_alive;
};

// The product's web pages the account and hello pages open.
namespace WvnWebPages {
QString userAgreement();
QString privacyPolicy();
QString emailCodeHelp();
QString help(const QString &article = {});
} // namespace WvnWebPages
