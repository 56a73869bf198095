// test-label: videoviews
// The video-site settings page over the real user store (the fake account service) and
// the fake site: the account block, binding by QR code, unbinding.
#include "app/video/bili_setting_page.h"
#include "fakes/fake_video_site.h"
#include "plugin/bili/bili_plugin.h"
#include "plugin/qrlogin/qr_login.h"
#include "quillon/manager/sheet.h"
#include "support/clock_drive.h"
#include "support/page_state.h"
#include "support/popup_double.h"
#include "support/user_fixture.h"
#include "support/wait.h"

#include <QPointer>
#include <QTest>

namespace {

// The part before the first semicolon is what a cookie header sends back. kSessValue repeats the
// bare value, so change the two together, or the storage, header and log checks in bindByQr look
// for the wrong text.
const QByteArray kSess = "SESSDATA=sess-new-5d1; Path=/; Domain=bilibili.com; HttpOnly";
const QString kSessValue = QStringLiteral("sess-new-5d1");
const QString kRefresh = QStringLiteral("refresh-token-77");

// Finds the sign-in machine through the "machine" content property of the top sheet. The result is
// null when no sheet is open, when the property is missing or when it holds another type.
// Dismissing the sheet can destroy the machine, so callers keep the result in a QPointer.
QrLoginMachine *sheetMachine()
{
    MySheet *top = MySheets::get().top();
    return top ? qobject_cast<QrLoginMachine *>(top->contentProperties().value("machine").value<QObject *>())
               : nullptr;
}

} // namespace

// Each test runs on a fresh fixture with Alice signed in and builds its own page through made().
// The QR polling waits on the manual clock, so it moves only when a test steps that clock, while
// network answers arrive through the real event loop and are awaited with QTRY macros.
class BiliSettingPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(UserFixture::openDatabase()); }
    void init();
    void cleanup();

    void accountBlock_data();
    void accountBlock();
    void bindByQr_data();
    void bindByQr();
    void expiredCodeIsReplaced();
    void unbind();

private:
    void bindAlice(bool withRecord);
    // The page's state as its route makes it over the fixture's user store and the site's
    // client, owned by `owner`.
    BilibiliSetting &made(QObject *owner)
    {
        // Only the user store and the site client are filled in. A page that came to need another
        // store would find that member at its default here.
        AppStores stores;
        stores.user = m_fx.store.get();
        stores.bili = &BiliPlugin_c::to();
        return *madeState<BilibiliSetting>(videoRoutes(), QStringLiteral("/plugins/bilibiliSetting"), stores, owner);
    }

    UserFixture m_fx;
    std::unique_ptr<NoNetTimeouts> m_noTimeouts;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeVideoSite> m_site;
};

// The order matters: the fixture's setUp comes before the fake site, which is built on the
// fixture's HTTP service, and the sign-in comes last, once the token port is set and the shared
// singletons are reset.
void BiliSettingPageTest::init()
{
    m_noTimeouts = std::make_unique<NoNetTimeouts>();
    m_clock = std::make_unique<ManualClock>();
    m_fx.setUp();
    m_site = std::make_unique<FakeVideoSite>(*m_fx.http);
    m_site->pointBasesHere();
    WvnNetManager_c::setAccountTokensPort(m_fx.store.get());
    BiliPlugin_c::resetForTests();
    MyPopup::get().resetForTests();
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(true);
    QVERIFY(m_fx.signInAlice());
}

void BiliSettingPageTest::cleanup()
{
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(false);
    BiliPlugin_c::resetForTests();
    // The port is a raw pointer to the fixture's store, so it is taken back before tearDown ends
    // the fixture.
    WvnNetManager_c::setAccountTokensPort(nullptr);
    m_fx.tearDown();
    FakeVideoSite::clearBases();
    m_site.reset();
    // The installed clock is dropped first, so nothing can read the manual clock after the next
    // line destroys it.
    Clock::install(nullptr);
    m_clock.reset();
    m_noTimeouts.reset();
}

// Puts an old token record straight into user 7 of the fake account service, then reloads the user
// so that the store sees the binding. Without withRecord the site has no account to answer with,
// which plays the part of cookies that stopped working.
void BiliSettingPageTest::bindAlice(bool withRecord)
{
    m_fx.account->user(7)->tokenBili =
        QStringLiteral(R"({"token":"old-refresh","cookies":["SESSDATA=old-sess; Path=/","bili_jct=j1"]})");
    QVERIFY(wait(m_fx.store->getUserInfo(MyLoadPlain_e::OnlyNet, false)));
    QVERIFY(m_fx.store->user().biliToken);
    if (withRecord)
        m_site->account = Json::parse(R"({"mid":9527,"uname":"账号名","rank":"正式会员"})");
}

void BiliSettingPageTest::accountBlock_data()
{
    QTest::addColumn<bool>("bound");
    QTest::addColumn<bool>("record");
    QTest::addColumn<QString>("line");
    QTest::newRow("no account bound") << false << false << "• 未绑定账号";
    QTest::newRow("bound, its record loads") << true << true << "• 账号名 - 正式会员";
    // The text alone can't tell this row from the first: the line reads as unbound, yet bound()
    // stays true and the site has been asked, because bound() follows the stored token and not the
    // loaded record.
    QTest::newRow("bound, its cookies no longer work") << true << false << "• 未绑定账号";
}

void BiliSettingPageTest::accountBlock()
{
    QFETCH(bool, bound);
    QFETCH(bool, record);
    QFETCH(QString, line);
    if (bound)
        bindAlice(record);
    QObject owner;
    BilibiliSetting &page = made(&owner);
    wait(page.getBiliUserInfoDo()); // the newest load, so the block is final
    QVERIFY(page.explain().endsWith(line));
    QVERIFY(page.explain().startsWith(QStringLiteral("[BETA] 绑定Bili账号，提高音质和视频MV画质\n\n")));
    QCOMPARE(page.bound(), bound);
    // without a bound account the site is not asked
    QCOMPARE(m_fx.http->count(FakeVideoSite::accountPath) > 0, bound);
}

void BiliSettingPageTest::bindByQr_data()
{
    QTest::addColumn<bool>("cookies");
    QTest::addColumn<bool>("closeEarly");
    QTest::newRow("confirmed with cookies: kept, shown") << true << false;
    QTest::newRow("confirmed without cookies: refused") << false << false;
    QTest::newRow("closed before the scan: nothing kept, polling stops") << true << true;
}

void BiliSettingPageTest::bindByQr()
{
    QFETCH(bool, cookies);
    QFETCH(bool, closeEarly);
    // Made before the page, so the log checks at the end cover the whole sign-in.
    LogCapture log;
    ScriptedPopup popup;
    m_site->account = Json::parse(R"({"mid":9527,"uname":"新账号","rank":"正式会员"})");
    FakeVideoSite::QrPoll confirmed{0, kRefresh, {}};
    if (cookies)
        confirmed.setCookies = {kSess, "bili_jct=jct-new; Path=/"};
    m_site->qrPolls = {{86101, std::nullopt, {}}, {86090, std::nullopt, {}}, confirmed};
    QObject owner;
    BilibiliSetting &page = made(&owner);
    // The page's first load has to finish here, so that the account line seen later can only come
    // from the new binding.
    QTRY_VERIFY(page.explain().endsWith(QStringLiteral("• 未绑定账号")));

    page.showQrcode();
    QVERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("扫码登录Bili"));
    const QPointer<QrLoginMachine> machine = sheetMachine();
    QVERIFY(machine);
    QVERIFY(stepClockUntil(*m_clock, [&] { return !machine->url().isEmpty(); }));
    QCOMPARE(machine->tip(), QStringLiteral("请打开Bili客户端扫码绑定账号"));
    if (closeEarly) {
        MySheets::get().top()->dismiss();
        QVERIFY(!MySheets::get().top());
        // The machine may already be deleted or may still exist in its final state; both mean that
        // the sign-in has ended.
        QTRY_VERIFY(!machine || machine->state() == QrcodeLoginState_e::Finish);
        // The baseline is taken after the end. Ten steps of 1000 ms then give a surviving poll
        // loop ten seconds of fake time, and the short real wait in each step lets a request reach
        // the service and be counted.
        const int polls = m_fx.http->count(FakeVideoSite::qrPollPath);
        for (int i = 0; i < 10; ++i) {
            m_clock->advance(1000);
            QTest::qWait(5);
        }
        QCOMPARE(m_fx.http->count(FakeVideoSite::qrPollPath), polls);
        QVERIFY(m_fx.account->user(7)->tokenBili.isEmpty());
        return;
    }
    QVERIFY(stepClockUntil(*m_clock, [&] { return machine->tip() == QStringLiteral("请在Bili客户端确认登录"); }));
    // the sheet closes once the sign-in has ended
    QVERIFY(stepClockUntil(*m_clock, [&] { return !MySheets::get().top(); }));
    if (cookies) {
        QVERIFY(m_fx.account->user(7)->tokenBili.contains(kSessValue));
        QVERIFY(m_fx.account->user(7)->tokenBili.contains(kRefresh));
        // The store and the page catch up after the sheet has closed, so these two checks wait
        // while the ones on the account service don't.
        QTRY_VERIFY(m_fx.store->user().biliToken);
        QTRY_COMPARE(page.explain().section(u'\n', -1), QStringLiteral("• 新账号 - 正式会员"));
        QVERIFY(page.bound());
        // the new account's own cookies sign the record request
        QVERIFY(m_fx.http->requestsTo(FakeVideoSite::accountPath).last().header("Cookie").contains(kSessValue.toUtf8()));
    } else {
        QCOMPARE(popup.toasts(), QStringList{"缺失Bili账号验证信息"});
        QVERIFY(m_fx.account->user(7)->tokenBili.isEmpty());
        QVERIFY(!page.bound());
    }
    // neither the token nor the cookies reach the log
    QVERIFY(!log.containsText(kSessValue));
    QVERIFY(!log.containsText(kRefresh));
}

void BiliSettingPageTest::expiredCodeIsReplaced()
{
    m_site->qrPolls = {{86038, std::nullopt, {}}, {86101, std::nullopt, {}}};
    m_site->qrGenerateFailures = 0;
    QObject owner;
    BilibiliSetting &page = made(&owner);
    page.showQrcode();
    const QPointer<QrLoginMachine> machine = sheetMachine();
    QVERIFY(machine);
    // The fetch failure is armed only after the first code has arrived; set earlier, it would hit
    // the opening fetch instead of the replacement.
    QVERIFY(stepClockUntil(*m_clock, [&] { return machine->key() == QStringLiteral("qr-key-1"); }));
    // the poll that reports the expiry fetches the next code at once, within that second
    m_site->qrGenerateFailures = 1;
    QVERIFY(stepClockUntil(*m_clock, [&] { return m_fx.http->count(FakeVideoSite::qrPollPath) == 1; }));
    // Fetch one gave qr-key-1 and fetch two is the one made to fail. The third gives qr-key-2, so
    // a failed fetch uses up no key number.
    QVERIFY(stepClockUntil(*m_clock, [&] { return m_fx.http->count(FakeVideoSite::qrGeneratePath) == 2; }));
    // that fetch failed: the dead code is off the sheet, and the next second tries again
    QTRY_VERIFY(machine->url().isEmpty());
    QVERIFY(stepClockUntil(*m_clock, [&] { return machine->key() == QStringLiteral("qr-key-2"); }));
    // and the new code is the one polled from now on
    QVERIFY(stepClockUntil(*m_clock, [&] { return m_fx.http->count(FakeVideoSite::qrPollPath) == 2; }));
    const QList<FakeRequest> polls = m_fx.http->requestsTo(FakeVideoSite::qrPollPath);
    QCOMPARE(polls[0].query.queryItemValue("qrcode_key"), QStringLiteral("qr-key-1"));
    QCOMPARE(polls[1].query.queryItemValue("qrcode_key"), QStringLiteral("qr-key-2"));
    MySheets::get().top()->dismiss();
    // a loop asleep between passes wakes on this clock only: it ends before the clock goes
    QTRY_VERIFY(!machine);
    m_clock->advance(QrLoginMachine::passMs);
}

void BiliSettingPageTest::unbind()
{
    bindAlice(true);
    QObject owner;
    BilibiliSetting &page = made(&owner);
    QTRY_VERIFY(page.explain().endsWith(QStringLiteral("• 账号名 - 正式会员")));
    page.unbind();
    MySheet *alert = MySheets::get().top();
    QVERIFY(alert);
    QCOMPARE(alert->title(), QStringLiteral("是否解绑Bili账号"));
    alert->confirm();
    // The checks below don't wait. They rely on the alert staying open until the account, the
    // store and the page have all dropped the binding.
    QTRY_VERIFY(!MySheets::get().top());
    QVERIFY(m_fx.account->user(7)->tokenBili.isEmpty());
    QVERIFY(!m_fx.store->user().biliToken);
    QVERIFY(!page.bound());
    QVERIFY(page.explain().endsWith(QStringLiteral("• 未绑定账号")));
}

WVN_TEST_MAIN(BiliSettingPageTest)
#include "bili_setting_page_test.moc"
