// test-label: shell
// The login page: the checks in their order as a table, the agreement asked once per
// visit, one submission at a time, the e-mail code's countdown on a driven clock, and
// a sign-in through the user store against the loopback account service.
#include "app/user/login_page.h"
#include "app/shell/route_table.h"
#include "quillon/componets/global/input.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "support/test_support.h"
#include "support/user_fixture.h"

#include <QSignalSpy>
#include <qcoro/qcorosignal.h>

// Holds the fake calls until the test opens it.
class LoginGate : public QObject {
    Q_OBJECT
signals:
    // The fakes connect to this only when they reach their co_await, so an emission before that is
    // lost: a call has to be under way before the gate is opened.
    void opened();
};

namespace {

// A route stack of a page under the login page, so back() has somewhere to go.
struct Stack {
    // Two opens give depth 2. The tests read 2 as "the login page stayed" and 1 as "it closed
    // itself", so another open in the constructor would shift those numbers.
    MyRoute_c nav;
    Stack()
    {
        QList<MyRoutePage_c> routes;
        for (const QString &name : {MyRoute_c::unknownRoute, QStringLiteral("/home/user"), QStringLiteral("/user/login"),
                                    QStringLiteral("/user/retrieve")}) {
            MyRoutePage_c r;
            r.name = name;
            routes << r;
        }
        nav.setRoutes(routes);
        nav.open(QStringLiteral("/home/user"));
        nav.open(QStringLiteral("/user/login"));
    }
};

// An account port whose calls are recorded and answered when the test says.
struct HeldPort {
    // One record serves both forms. A sign-in leaves code unset, a sign-up leaves uid unset, and
    // optionals the page did not fill stay unset, so a test can see which way the login was sent.
    struct Call {
        QString passwd;
        std::optional<qint64> uid;
        std::optional<QString> name, email, code;
    };
    // The state sits behind shared pointers because the port's closures keep their own copies of
    // them. A test can therefore change *answer or *hold after setPort() and the next call sees
    // it.
    std::shared_ptr<QList<Call>> calls = std::make_shared<QList<Call>>();
    std::shared_ptr<LoginGate> gate = std::make_shared<LoginGate>();
    std::shared_ptr<bool> answer = std::make_shared<bool>(false);
    std::shared_ptr<bool> hold = std::make_shared<bool>(false);
    // The outer pointer is shared state and the inner optional is the answer: a number is the wait
    // in seconds, nullopt stands for a failed request.
    std::shared_ptr<std::optional<qint64>> codeWait = std::make_shared<std::optional<qint64>>(3);

    // Builds a fresh port on each call, but all ports of one HeldPort share the same record, gate
    // and switches.
    LoginAccountPort port() const
    {
        LoginAccountPort p;
        // The local copies make [=] capture the shared pointers themselves. Naming the members in
        // the lambdas would capture this instead and tie the port to the lifetime of the HeldPort.
        auto calls = this->calls;
        auto gate = this->gate;
        auto answer = this->answer;
        auto hold = this->hold;
        auto codeWait = this->codeWait;
        // The parameters are taken by value so that they live in the coroutine frame across the
        // wait. The captured pointers stay in the closure, which must still exist when a held call
        // resumes.
        p.signIn = [=](QString passwd, std::optional<qint64> uid, std::optional<QString> name,
                       std::optional<QString> email) -> QCoro::Task<bool> {
            // Recorded before the wait, so a call that is still held already counts. The answer is
            // read after the wait, so it may be changed while the call hangs.
            calls->append({passwd, uid, name, email, std::nullopt});
            if (*hold)
                co_await qCoro(gate.get(), &LoginGate::opened);
            co_return *answer;
        };
        // Ignores hold and answers at once; only the sign-in and the code request can be kept
        // waiting.
        p.signUp = [=](QString email, QString code, QString passwd, QString name) -> QCoro::Task<bool> {
            calls->append({passwd, std::nullopt, name, email, code});
            co_return *answer;
        };
        // Leaves no entry in calls, so the size of that list counts submissions alone.
        p.loadBindEmailCode = [=](QString) -> QCoro::Task<std::optional<qint64>> {
            if (*hold)
                co_await qCoro(gate.get(), &LoginGate::opened);
            co_return *codeWait;
        };
        return p;
    }
    void release() { emit gate->opened(); }
};

// The popup is shared by all tests, so a toast from an earlier step may still be there. Clear it
// with resetForTests() before checking that none was shown.
QString lastToast()
{
    return MyPopup::get().slotText();
}

} // namespace

// Qt Test runs each private slot as a test, except init() and cleanup(), which it runs around
// every test and every data row, and the _data slots, which supply the rows to the slot of the
// same name.
class LoginPageTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void signInChecks_data();
    void signInChecks();
    void signUpChecks_data();
    void signUpChecks();
    void agreementIsAskedOncePerVisit();
    void busyAdmitsOneSubmission();
    void codeCountdownOnTheClock();
    void codeRequestEdges();
    void modeSwitchKeepsTexts();
    void signInThroughTheUserStore();
};

void LoginPageTest::init()
{
    WvnTranslations::get().setTables(MyViewStr_c::keys());
    // The expected toasts, titles and button texts are Chinese literals, so the locale has to be
    // fixed whatever the machine uses.
    WvnTranslations::get().setLocale(QLocale(QStringLiteral("zh_CN")));
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(true);
}

void LoginPageTest::cleanup()
{
    // Qt Test calls this after a failed test too, so a dialog left open by an early return does
    // not reach the next one.
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(false);
}

void LoginPageTest::signInChecks_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("passwd");
    QTest::addColumn<QString>("toast");
    // A refused row names none of the three kinds, and then all three optionals have to be unset.
    QTest::addColumn<QString>("kind"); // uid, name, email
    QTest::addColumn<QString>("value");
    // The rule text is taken from the page's own constant, so rewording the rule needs no change
    // here; only the prefix is fixed.
    const QString nameErr = QStringLiteral("用户名格式错误,") + LoginPage::loginNameRule;
    const QString pwErr = QStringLiteral("密码格式错误,") + LoginPage::passwdRule;
    const QString pw = QStringLiteral("good.pass_1");
    QTest::newRow("ten digits: uid") << "1234567890" << pw << "" << "uid" << "1234567890";
    // The value is compared after a round trip through a number: 0000000042 is parsed to 42 and
    // printed as 42.
    QTest::newRow("leading zeros: the uid without them") << "0000000042" << pw << "" << "uid" << "42";
    QTest::newRow("eleven digits: refused") << "12345678901" << pw << nameErr << "" << "";
    QTest::newRow("letters and digits: name") << "alice42" << pw << "" << "name" << "alice42";
    QTest::newRow("at sign without point: refused") << "alice@mail" << pw << nameErr << "" << "";
    QTest::newRow("an address: e-mail") << "alice@mail.test" << pw << "" << "email" << "alice@mail.test";
    // Both fields are bad here, so the toast shows which check comes first.
    QTest::newRow("name checked before password") << "a b" << "short" << nameErr << "" << "";
    QTest::newRow("short password") << "alice" << "short" << pwErr << "" << "";
    // As long as the good password, eleven characters, and different only in the blank, so length
    // cannot be the cause of the refusal.
    QTest::newRow("password with a blank") << "alice" << "good pass_1" << pwErr << "" << "";
}

void LoginPageTest::signInChecks()
{
    QFETCH(QString, login);
    QFETCH(QString, passwd);
    QFETCH(QString, toast);
    QFETCH(QString, kind);
    QFETCH(QString, value);
    const LoginPage::SignInCheck c = LoginPage::checkSignIn(login, passwd);
    QCOMPARE(c.toast, toast);
    // Checking all three flags against kind proves that no second identity is filled in beside the
    // expected one.
    QCOMPARE(c.uid.has_value(), kind == u"uid");
    QCOMPARE(c.name.has_value(), kind == u"name");
    QCOMPARE(c.email.has_value(), kind == u"email");
    // The guard avoids reading an empty optional on refused rows. A missing value cannot slip
    // through, since the flags above have already been compared.
    if (c.uid)
        QCOMPARE(QString::number(*c.uid), value);
    if (c.name)
        QCOMPARE(*c.name, value);
    if (c.email)
        QCOMPARE(*c.email, value);
}

void LoginPageTest::signUpChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("passwd");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("toast");
    const QString nameErr = QStringLiteral("用户名格式错误,") + LoginPage::nameRule;
    const QString pwErr = QStringLiteral("密码格式错误,") + LoginPage::passwdRule;
    const QString pw = QStringLiteral("good.pass_1");
    const QString mail = QStringLiteral("a@b.cn");
    // The code starts with a zero and is passed as text, so it keeps its six digits.
    QTest::newRow("all good") << "alice" << pw << pw << mail << "012345" << "";
    // Twenty characters of one UTF-16 unit each, exactly the upper limit.
    QTest::newRow("twenty Chinese characters") << QString(20, QChar(0x58F0)) << pw << pw << mail << "123456" << "";
    // At sign-in a login of digits is taken as a uid, while a new name made of digits alone is
    // refused.
    QTest::newRow("digits only") << "12345" << pw << pw << mail << "123456" << nameErr;
    QTest::newRow("apostrophe") << "it's" << pw << pw << mail << "123456" << nameErr;
    QTest::newRow("backslash") << "a\\b" << pw << pw << mail << "123456" << nameErr;
    // a character outside the BMP counts twice: ten of them fill twenty units, eleven overflow
    QTest::newRow("ten astral characters") << QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀") << pw << pw << mail << "123456" << "";
    QTest::newRow("eleven astral characters") << QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀") << pw << pw << mail << "123456" << nameErr;
    // The confirmation is both malformed and different from the password; the format toast wins
    // over the mismatch toast.
    QTest::newRow("bad confirmation before mismatch") << "alice" << pw << "short" << mail << "123456" << pwErr;
    // Both passwords are well formed and differ in the last character, so only the comparison can
    // refuse them.
    QTest::newRow("passwords differ") << "alice" << pw << "good.pass_2" << mail << "123456"
                                      << QStringLiteral("两次输入的密码不一致");
    // Address and code are both wrong, and the address is reported.
    QTest::newRow("e-mail before code") << "alice" << pw << pw << "a@b" << "12" << QStringLiteral("邮箱格式错误");
    QTest::newRow("five-digit code") << "alice" << pw << pw << mail << "12345" << QStringLiteral("邮箱验证码格式错误");
}

void LoginPageTest::signUpChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, passwd);
    QFETCH(QString, confirm);
    QFETCH(QString, email);
    QFETCH(QString, code);
    QTEST(LoginPage::checkSignUp(name, passwd, confirm, email, code), "toast");
}

void LoginPageTest::agreementIsAskedOncePerVisit()
{
    // Declared before the page so that it is destroyed after it, since the page keeps a pointer to
    // nav.
    Stack stack;
    HeldPort held;
    *held.answer = false;
    LoginPage page(nullptr, &stack.nav);
    page.setPort(held.port());
    page.nameText()->setValue(QStringLiteral("alice"));
    page.signInPasswd()->setValue(QStringLiteral("good.pass_1"));

    // cancelled: nothing is sent, no toast
    MyPopup::get().resetForTests();
    // A QCoro task starts running when it is called, so the dialog is already up when this
    // returns. Waiting here before answering the dialog would never end.
    auto first = page.onSignInTap();
    QVERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("是否同意《用户协议》和《隐私政策》"));
    MySheets::get().top()->cancel();
    QCoro::waitFor(std::move(first));
    QVERIFY(held.calls->isEmpty());
    QVERIFY(!page.agreement());
    QVERIFY(lastToast().isEmpty());

    // confirmed: the switch turns on and the submission goes on
    auto second = page.onSignInTap();
    QVERIFY(MySheets::get().top());
    MySheets::get().top()->confirm();
    QCoro::waitFor(std::move(second));
    QVERIFY(page.agreement());
    // One entry in all: the cancelled attempt added none and the confirmed one went on without a
    // second tap.
    QCOMPARE(held.calls->size(), 1);
    QCOMPARE(held.calls->at(0).name, std::optional<QString>(QStringLiteral("alice")));
    QCOMPARE(stack.nav.depth(), 2); // refused: the page stays

    // no dialog again on this visit; a success leaves the page
    *held.answer = true;
    QCoro::waitFor(page.onSignInTap());
    QVERIFY(!MySheets::get().top());
    QCOMPARE(held.calls->size(), 2);
    QCOMPARE(stack.nav.stackNames(), QStringList{QStringLiteral("/home/user")});

    // a new visit starts with the switch off
    LoginPage again(nullptr, nullptr);
    QVERIFY(!again.agreement());
}

void LoginPageTest::busyAdmitsOneSubmission()
{
    Stack stack;
    HeldPort held;
    *held.hold = true;
    LoginPage page(nullptr, &stack.nav);
    page.setPort(held.port());
    // Agreed beforehand, so no dialog stands between the tap and the held call.
    page.setAgreement(true);
    page.nameText()->setValue(QStringLiteral("1234"));
    page.signInPasswd()->setValue(QStringLiteral("good.pass_1"));
    page.signUpPasswd()->setValue(QStringLiteral("good.pass_1"));

    // The task is kept, not awaited, because it hangs at the gate until release().
    auto running = page.onSignInTap();
    QVERIFY(page.busy());
    // Enter again and again, the other form, the button: nothing more starts
    page.submit();
    page.submit();
    // This wait returns only because the second tap is turned away at once. If it were admitted it
    // would hang at the gate, which is opened further down.
    QCoro::waitFor(page.onSignInTap());
    QCoro::waitFor(page.onSignUpTap());
    // Counted while the first call is still held, which works because calls are recorded before
    // their wait.
    QCOMPARE(held.calls->size(), 1);
    QCOMPARE(held.calls->at(0).uid, std::optional<qint64>(1234));
    held.release();
    QCoro::waitFor(std::move(running));
    QVERIFY(!page.busy());
    // all texts stay as typed after a refusal
    QCOMPARE(page.signInPasswd()->value(), QStringLiteral("good.pass_1"));
}

void LoginPageTest::codeCountdownOnTheClock()
{
    // Stands in for real time, so the seconds pass only in advance() and the test never sleeps. It
    // comes before the countdown and so outlives it.
    ManualClock clock;
    HeldPort held;
    *held.hold = true;
    LoginCodeCountdown code;
    QCOMPARE(code.buttonText(), QStringLiteral("获取验证码"));
    auto asking = code.request(QStringLiteral("a@b.cn"), held.port().loadBindEmailCode);
    // barred before the answer, showing the seconds it has
    QVERIFY(!code.mayRequest());
    // The port has not answered yet, so 60 is a provisional figure; the answer of 3 replaces it
    // below.
    QCOMPARE(code.buttonText(), QStringLiteral("60 秒"));
    // pressing again while barred does nothing
    QCoro::waitFor(code.request(QStringLiteral("a@b.cn"), held.port().loadBindEmailCode));
    held.release();
    QCoro::waitFor(std::move(asking));
    QCOMPARE(code.secondsLeft(), 3);
    clock.advance(999);
    // 999 ms is short of a whole second. One more makes 1000 and the count drops to 2; at 2000 ms
    // it reads 1, and at 3000 ms the button is free.
    QCOMPARE(code.secondsLeft(), 3);
    clock.advance(1);
    QCOMPARE(code.secondsLeft(), 2);
    clock.advance(1000);
    QCOMPARE(code.buttonText(), QStringLiteral("1 秒"));
    clock.advance(1000);
    QVERIFY(code.mayRequest());
    QVERIFY(!code.isCounting());
    QCOMPARE(code.buttonText(), QStringLiteral("获取验证码"));

    // a wait of 0 or less frees the button after one second
    *held.hold = false;
    *held.codeWait = 0;
    QCoro::waitFor(code.request(QStringLiteral("a@b.cn"), held.port().loadBindEmailCode));
    // Even a wait of 0 bars the button for one tick, so the check before advance() matters as much
    // as the one after it.
    QVERIFY(!code.mayRequest());
    clock.advance(1000);
    QVERIFY(code.mayRequest());
}

void LoginPageTest::codeRequestEdges()
{
    ManualClock clock;
    HeldPort held;
    LoginCodeCountdown code;
    int asked = 0;
    // Counts its calls and always fails. It is a named variable, so the closure and the counter it
    // refers to outlive both requests.
    auto load = [&asked](QString) -> QCoro::Task<std::optional<qint64>> {
        ++asked;
        co_return std::nullopt;
    };
    // a malformed address only toasts; the button stays usable
    MyPopup::get().resetForTests();
    QCoro::waitFor(code.request(QStringLiteral("a@b"), load));
    QCOMPARE(lastToast(), QStringLiteral("邮箱格式不正确"));
    // The address is checked before the port is asked, so no request goes out.
    QCOMPARE(asked, 0);
    QVERIFY(code.mayRequest());
    // a failed request frees it at once
    QCoro::waitFor(code.request(QStringLiteral("a@b.cn"), load));
    QCOMPARE(asked, 1);
    QVERIFY(code.mayRequest());
    QVERIFY(!code.isCounting());

    // the countdown ends with its object: a page closed mid-count leaves no timer behind
    {
        // The inner block destroys the countdown while it is still counting from 3, before the
        // clock moves on.
        LoginCodeCountdown gone;
        QCoro::waitFor(gone.request(QStringLiteral("a@b.cn"), held.port().loadBindEmailCode));
        QVERIFY(gone.isCounting());
    }
    // 5000 ms goes past the three seconds, so a timer left behind would come due here, after its
    // object is gone.
    clock.advance(5000);
}

void LoginPageTest::modeSwitchKeepsTexts()
{
    ManualClock clock;
    HeldPort held;
    LoginPage page(nullptr, nullptr);
    page.setPort(held.port());
    page.nameText()->setValue(QStringLiteral("alice"));
    page.signInPasswd()->setValue(QStringLiteral("one.pass_1"));
    page.email()->setValue(QStringLiteral("a@b.cn"));
    page.requestCode();
    // requestCode() gives the test no task to wait on, so the event loop is run once to let the
    // answer arrive.
    QTest::qWait(0);
    QVERIFY(page.code()->isCounting());
    page.setAgreement(true);
    page.switchMode();
    QCOMPARE(page.mode(), LoginShowType::signUp);
    QCOMPARE(page.nameText()->value(), QStringLiteral("alice"));
    // Each form has its own password field, so the sign-in password must not turn up in the
    // sign-up form, while the name is shared by both.
    QVERIFY(page.signUpPasswd()->value().isEmpty());
    QVERIFY(page.agreement());
    QVERIFY(page.code()->isCounting());
    page.switchMode();
    QCOMPARE(page.mode(), LoginShowType::signIn);
    QCOMPARE(page.signInPasswd()->value(), QStringLiteral("one.pass_1"));
}

void LoginPageTest::signInThroughTheUserStore()
{
    QVERIFY(UserFixture::openDatabase());
    UserFixture f;
    f.setUp();
    Stack stack;
    {
        // No port is set here, so the sign-in goes through the store that is passed in. The block
        // ends this page before the next visit begins.
        LoginPage page(f.store.get(), &stack.nav);
        page.setAgreement(true);
        QVERIFY(page.signInPasswd()->value().isEmpty());
        page.nameText()->setValue(QStringLiteral("alice@mail.test"));
        page.signInPasswd()->setValue(QStringLiteral("wrong.pass_1"));
        QCoro::waitFor(page.onSignInTap());
        QVERIFY(!f.store->isLogin());
        QCOMPARE(stack.nav.depth(), 2);
        page.signInPasswd()->setValue(UserFixture::alicePw);
        QCoro::waitFor(page.onSignInTap());
        QVERIFY(f.store->isLogin());
        // The login typed was an e-mail address; the uid is the one the store holds after signing
        // in.
        QCOMPARE(f.store->uid(), 7);
        QCOMPARE(stack.nav.depth(), 1);
        QVERIFY(f.settle(1));
        // signed in, the login route still opens its page (to change account)
        MyRoute_c nav;
        // Uses the application's own route list, not the short one in Stack, so a redirect for
        // signed-in users would show up in currentRoute().
        nav.setRoutes(WvnRoute_c::routeList());
        nav.open(QStringLiteral("/user/login"));
        QCOMPARE(nav.currentRoute(), QStringLiteral("/user/login"));
    }
    // the next visit starts with the last user's name
    LoginPage next(f.store.get(), nullptr);
    // The store supplies the user's name, not the address typed before, and the password is not
    // carried over.
    QCOMPARE(next.nameText()->value(), QStringLiteral("alice"));
    QVERIFY(next.signInPasswd()->value().isEmpty());
    f.tearDown();
}

// Both Q_OBJECT classes live in this .cpp, so the .moc include has to stay below, after their
// definitions.
WVN_TEST_MAIN(LoginPageTest)
#include "login_page_test.moc"
