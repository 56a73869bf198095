// test-label: alidrive
// The two drives' account pages' decisions: membership texts, the drive buttons and
// what the page says without an account; the first drive's account fetched at start.
#include "app/drives/cloud_drive_pages.h"
#include "fakes/fake_ali_drive.h"
#include "manager/net_manager.h"
#include "quillon/util/logger.h"
#include "quillon/util/url.h"
#include "support/clock_drive.h"
#include "support/popup_double.h"
#include "support/test_support.h"

#include <QTest>

class CloudDrivePagesTest : public QObject {
    Q_OBJECT
private slots:
    void memberTexts_data();
    void memberTexts();
    void driveButtonsInOrder();
    void baiduMembership();
    void accountFetchedAtStart();
};

void CloudDrivePagesTest::memberTexts_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("text");
    QTest::newRow("member") << "member" << "普通用户";
    QTest::newRow("vip") << "vip" << "会员";
    QTest::newRow("svip") << "svip" << "超级会员";
    QTest::newRow("other") << "gold" << "『未知用户身份』";
    QTest::newRow("none") << QString() << "『未知用户身份』";
}

void CloudDrivePagesTest::memberTexts()
{
    QFETCH(QString, identity);
    QFETCH(QString, text);
    QCOMPARE(AliDriveSetting::memberTextOf(identity.isNull() ? std::nullopt : std::optional<QString>(identity)), text);
}

void CloudDrivePagesTest::driveButtonsInOrder()
{
    AliDriveSetting page;
    // no user, no binding: the page says so and offers no drive
    QVERIFY(!page.bound());
    QCOMPARE(page.stateText(), QStringLiteral("未绑定阿里云盘账号"));
    QVERIFY(page.drives().isEmpty());
    page.setDemo(true);
    const QVariantList drives = page.drives();
    QCOMPARE(drives.size(), 2);
    QCOMPARE(drives[0].toMap().value("title").toString(), QStringLiteral("『备份盘』文件列表"));
    QCOMPARE(drives[1].toMap().value("title").toString(), QStringLiteral("『资源库』文件列表"));
    QCOMPARE(page.memberText(), QStringLiteral("超级会员"));
}

void CloudDrivePagesTest::baiduMembership()
{
    BaiduPanSetting page;
    QCOMPARE(page.stateText(), QStringLiteral("未绑定百度云盘账号"));
    page.setDemo(true);
    QCOMPARE(page.vipText(), QStringLiteral("普通用户"));
    QVERIFY(page.slowWarning());
    QCOMPARE((BaiduPanUserInfo_c{QString(), QString(), 2}.vipText()), QStringLiteral("超级会员"));
    QCOMPARE((BaiduPanUserInfo_c{QString(), QString(), 9}.vipText()), QStringLiteral("未知"));
}

// Bound and online: asked once and cached. Offline or unbound: nothing sent. A refused
// account is logged and never toasted.
void CloudDrivePagesTest::accountFetchedAtStart()
{
    MyPopup::get().resetForTests();
    ManualClock clock;
    NoNetTimeouts noTimeouts;
    FakeService http;
    FakeAliDrive ali(http);
    ali.pointBaseHere();
    MyUrl_e::myUrl_prefix = http.prefix();
    WvnNetManager_c::resetForTests();
    AliDrivePlugin_c::resetForTests();
    AliDrivePlugin_c::setAuthorization([&ali](bool) -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("Bearer ") + ali.accessToken;
    });
    const QString info = QStringLiteral("/adrive/v1.0/user/getDriveInfo");
    ScriptedPopup popups;
    QVERIFY(!driveValue(fetchAliDriveAccountAtStart(true, true), clock));
    QVERIFY(!driveValue(fetchAliDriveAccountAtStart(false, false), clock));
    QCOMPARE(http.count(info), 0);
    QVERIFY(driveValue(fetchAliDriveAccountAtStart(false, true), clock));
    QCOMPARE(http.count(info), 1);

    AliDrivePlugin_c::resetForTests();
    ali.unauthorized = 100;
    LogCapture logs;
    QVERIFY(!driveValue(fetchAliDriveAccountAtStart(false, true), clock));
    QVERIFY(http.count(info) > 1);
    QVERIFY(logs.count(MyLogLevel::SEVERE, QStringLiteral("[阿里云盘]请求失败")) > 0);
    QVERIFY(!logs.containsText(ali.accessToken));
    QVERIFY(popups.shown().isEmpty());

    AliDrivePlugin_c::setAuthorization({});
    AliDrivePlugin_c::resetForTests();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    FakeAliDrive::clearBase();
}

WVN_TEST_MAIN(CloudDrivePagesTest)
#include "cloud_drive_pages_test.moc"
