// test-label: alidrive
// The two drives' account pages' decisions: membership texts, the drive buttons and
// what the page says without an account.
#include "app/drives/cloud_drive_pages.h"
#include "support/test_support.h"

#include <QTest>

class CloudDrivePagesTest : public QObject {
    Q_OBJECT
private slots:
    void memberTexts_data();
    void memberTexts();
    void driveButtonsInOrder();
    void baiduMembership();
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

WVN_TEST_MAIN(CloudDrivePagesTest)
#include "cloud_drive_pages_test.moc"
