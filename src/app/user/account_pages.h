#pragma once

#include "app/user/login_page.h"
#include "quillon/componets/global/button.h"
#include "quillon/componets/global/input.h"
#include "quillon/manager/route.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

// The account forms share their shape: text boxes, one submission at a time through
// the submit button's busy flag (Enter goes through it too), checks in a fixed order
// that end at the first failure with a toast, then the user store's call, which
// shows the service's refusals itself. After each await the page acts only while it
// and the account it began for are still there. Each form is made by its route, over
// the user store and the navigator it opens and leaves by (made while its page is
// pushed: the navigator's top page is its own).
class AccountForm : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(MyAsyncTap *submitTap READ submitTap CONSTANT)
    // labels, rule texts and live patterns, for the view
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    AccountForm(UserStore *user, MyRoute_c *navigator, QObject *parent = nullptr);

    bool busy() const { return m_submit->isLoading(); }
    MyAsyncTap *submitTap() const { return m_submit; }
    static QVariantMap texts();

    // Enter in a field or the button: nothing while a submission runs.
    Q_INVOKABLE void submit() { m_submit->trigger(); }
    QCoro::Task<bool> submitAwaited() { return m_submit->run(); }
    Q_INVOKABLE void back() const;

signals:
    void busyChanged();

protected:
    virtual QCoro::Task<> submission() = 0;
    UserStore *user() const;
    MyRoute_c *navigator() const { return m_navigator; }
    // Closes this form's own page; a page opened over it meanwhile stays.
    bool close(const QVariant &result = QVariant()) const { return m_place.back(result); }
    MyTextBox *box(const QString &initial = {});
    AliveToken m_alive;

private:
    MyAsyncTap *m_submit;
    QPointer<UserStore> m_user;
    QPointer<MyRoute_c> m_navigator;
    MyRoutePlace m_place; // the page this form closes
};

// "/user/reset/name": renames the signed-in account.
class ResetUserNamePage : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(ResetUserNamePageCtrl)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MyTextBox *name READ name CONSTANT)
public:
    ResetUserNamePage(UserStore *user, MyRoute_c *navigator, QObject *parent = nullptr);
    MyTextBox *name() const { return m_name; }
    // The toast of the first check that fails; empty when the name may be sent.
    static QString check(const QString &name, const QString &current);

protected:
    QCoro::Task<> submission() override;

private:
    MyTextBox *m_name;
};

// "/user/bindEmail": ties an e-mail address to the signed-in account.
class UserBindEmail : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(UserBindEmailCtrl)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MyTextBox *email READ email CONSTANT)
    Q_PROPERTY(MyTextBox *emailCode READ emailCode CONSTANT)
    Q_PROPERTY(LoginCodeCountdown *code READ code CONSTANT)
    Q_PROPERTY(QString accountLine READ accountLine CONSTANT)
public:
    UserBindEmail(UserStore *user, MyRoute_c *navigator, QObject *parent = nullptr);
    MyTextBox *email() const { return m_email; }
    MyTextBox *emailCode() const { return m_emailCode; }
    LoginCodeCountdown *code() const { return m_code; }
    QString accountLine() const { return m_accountLine; }
    static QString check(const QString &email, const QString &code);
    Q_INVOKABLE void requestCode();

protected:
    QCoro::Task<> submission() override;

private:
    MyTextBox *m_email;
    MyTextBox *m_emailCode;
    LoginCodeCountdown *m_code;
    QString m_accountLine;
};

// What the recovery page shows.
enum class MyShowType_e { passwd, account, tip };

// "/user/retrieve": a new password for the account of an e-mail address, proven by a
// mailed code; signed in or not.
class UserRetrieve : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(UserRetrieveCtrl)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MyTextBox *email READ email CONSTANT)
    Q_PROPERTY(MyTextBox *emailCode READ emailCode CONSTANT)
    Q_PROPERTY(MyTextBox *passwd READ passwd CONSTANT)
    Q_PROPERTY(LoginCodeCountdown *code READ code CONSTANT)
    Q_PROPERTY(int mode READ modeIndex WRITE setModeIndex NOTIFY modeChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY modeChanged)
public:
    UserRetrieve(UserStore *user, MyRoute_c *navigator, QObject *parent = nullptr);
    MyTextBox *email() const { return m_email; }
    MyTextBox *emailCode() const { return m_emailCode; }
    MyTextBox *passwd() const { return m_passwd; }
    LoginCodeCountdown *code() const { return m_code; }
    MyShowType_e mode() const { return m_mode; }
    int modeIndex() const { return int(m_mode); }
    void setModeIndex(int mode);
    QString resultText() const { return m_result; }
    static QString modeText(MyShowType_e mode); // "MyShowType_e.passwd" …
    static QString check(const QString &email, const QString &code, const QString &passwd);
    Q_INVOKABLE void requestCode();
    Q_INVOKABLE void openCodeHelp() const;

signals:
    void modeChanged();

protected:
    QCoro::Task<> submission() override;

private:
    MyTextBox *m_email;
    MyTextBox *m_emailCode;
    MyTextBox *m_passwd;
    LoginCodeCountdown *m_code;
    MyShowType_e m_mode = MyShowType_e::passwd;
    QString m_result;
};

// "/user/resetPasswd": a new password with the old one, then a sign-in with it.
class UserResetPasswd : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(UserResetPasswdCtrl)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MyTextBox *oldPasswd READ oldPasswd CONSTANT)
    Q_PROPERTY(MyTextBox *newPasswd READ newPasswd CONSTANT)
    Q_PROPERTY(QString accountLine READ accountLine CONSTANT)
public:
    UserResetPasswd(UserStore *user, MyRoute_c *navigator, QObject *parent = nullptr);
    MyTextBox *oldPasswd() const { return m_old; }
    MyTextBox *newPasswd() const { return m_new; }
    QString accountLine() const { return m_accountLine; }
    static QString check(const QString &oldPasswd, const QString &newPasswd);
    // "验证邮箱修改密码": leaves the page, so not while a change is being sent.
    Q_INVOKABLE bool openRetrieve() const;

protected:
    QCoro::Task<> submission() override;

private:
    MyTextBox *m_old;
    MyTextBox *m_new;
    QString m_accountLine;
};

// "/user/login/signup/qq": a QQ identity that no account is tied to yet gets a new
// account, or is tied to an existing one. The QQ token is a secret: it is handed to
// the user store and never shown or written.
class SignUpByQQPage : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(SignUpByQQPageCtrl)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QVariant routeArgument READ routeArgument WRITE setRouteArgument)
    Q_PROPERTY(int mode READ modeIndex WRITE setModeIndex NOTIFY modeChanged)
    Q_PROPERTY(MyTextBox *nameText READ nameText CONSTANT)
    Q_PROPERTY(MyTextBox *bindPasswd READ bindPasswd CONSTANT)
    Q_PROPERTY(MyTextBox *signUpPasswd READ signUpPasswd CONSTANT)
    Q_PROPERTY(MyTextBox *confirmPasswd READ confirmPasswd CONSTANT)
public:
    enum class Mode { SignUp, Bind };
    SignUpByQQPage(UserStore *user, MyRoute_c *navigator, QObject *parent = nullptr);

    // The route's argument: the token when it is a text, else none.
    void setRouteArgument(const QVariant &argument);
    QVariant routeArgument() const { return QVariant(); } // the token is never read back
    bool hasToken() const { return !m_token.isEmpty(); }
    Mode mode() const { return m_mode; }
    int modeIndex() const { return int(m_mode); }
    void setModeIndex(int mode);
    MyTextBox *nameText() const { return m_name; }
    MyTextBox *bindPasswd() const { return m_bindPasswd; }
    MyTextBox *signUpPasswd() const { return m_signUpPasswd; }
    MyTextBox *confirmPasswd() const { return m_confirm; }

    static QString checkSignUp(const QString &name, const QString &passwd, const QString &confirm);

    // The login page's handler of a QQ sign-in answer: signs in with the token through
    // `store`, or opens this page on `navigator` when the service knows no account for
    // it (code 4004).
    static QCoro::Task<> onQQLoginResp(std::optional<QString> qqToken, UserStore *store, MyRoute_c *navigator);

signals:
    void modeChanged();

protected:
    QCoro::Task<> submission() override;

private:
    QCoro::Task<> onSignUpDo();
    QCoro::Task<> onBindDo();

    QString m_token;
    Mode m_mode = Mode::SignUp;
    MyTextBox *m_name;
    MyTextBox *m_bindPasswd;
    MyTextBox *m_signUpPasswd;
    MyTextBox *m_confirm;
};
