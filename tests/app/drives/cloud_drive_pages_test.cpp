// test-label: alidrive
// The two drives' account pages' decisions: membership texts, the drive buttons and
// what the page says without an account; the first drive's account fetched at start.
#include "app/cloud/local_song_pick_port.h"
#include "app/drives/cloud_drive_pages.h"
#include "fakes/fake_ali_drive.h"
#include "manager/net_manager.h"
#include "quillon/util/logger.h"
#include "quillon/util/url.h"
#include "store/plugins/plugins_store.h"
#include "support/clock_drive.h"
#include "support/file_fixture.h"
#include "support/page_state.h"
#include "support/popup_double.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The first drive's fake on the test's clock, the client pointed at it and given its token.
struct AliDriveRig {
    ManualClock clock;
    NoNetTimeouts noTimeouts;
    FakeService http;
    FakeAliDrive ali{http};
    AliDriveRig()
    {
        MyPopup::get().resetForTests();
        ali.pointBaseHere();
        MyUrl_e::myUrl_prefix = http.prefix();
        WvnNetManager_c::resetForTests();
        AliDrivePlugin_c::resetForTests();
        AliDrivePlugin_c::setAuthorization([this](bool, std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("Bearer ") + ali.accessToken;
        });
    }
    ~AliDriveRig()
    {
        AliDrivePlugin_c::setAuthorization({});
        AliDrivePlugin_c::resetForTests();
        WvnNetManager_c::resetForTests();
        MyUrl_e::resetToDefaults();
        FakeAliDrive::clearBase();
    }
};

// A drive page's state as its route makes it from `stores`, owned by `owner`.
template <class State>
State *drivePageState(const QString &route, const AppStores &stores, QObject *owner)
{
    return madeState<State>(drivesRoutes(), route, stores, owner);
}

} // namespace

class CloudDrivePagesTest : public QObject {
    Q_OBJECT
private slots:
    void memberTexts_data();
    void memberTexts();
    void driveButtonsInOrder();
    void baiduMembership();
    void accountFetchedAtStart();
    void listPageUploadsIntoTheOpenFolder();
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
    QObject owner;
    AliDriveSetting &page = *drivePageState<AliDriveSetting>(QStringLiteral("/plugins/aliDrive/setting"), AppStores(), &owner);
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
    // the dev route's page shows the generated account from the start
    auto *shown = drivePageState<AliDriveSetting>(QStringLiteral("/dev/aliDriveSettingBound"), AppStores(), &owner);
    QVERIFY(shown->bound());
    QCOMPARE(shown->drives().size(), 2);
}

void CloudDrivePagesTest::baiduMembership()
{
    QObject owner;
    BaiduPanSetting &page = *drivePageState<BaiduPanSetting>(QStringLiteral("/plugins/baidupan/setting"), AppStores(), &owner);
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
    AliDriveRig rig;
    ManualClock &clock = rig.clock;
    FakeService &http = rig.http;
    FakeAliDrive &ali = rig.ali;
    const QString info = QStringLiteral("/adrive/v1.0/user/getDriveInfo");
    ScriptedPopup popups;
    AliDrivePlugin_c &drive = AliDrivePlugin_c::to(); // the test's client until it is made anew
    QVERIFY(!driveValue(fetchAliDriveAccountAtStart(&drive, true, true), clock));
    QVERIFY(!driveValue(fetchAliDriveAccountAtStart(&drive, false, false), clock));
    QCOMPARE(http.count(info), 0);
    QVERIFY(driveValue(fetchAliDriveAccountAtStart(&drive, false, true), clock));
    QCOMPARE(http.count(info), 1);

    AliDrivePlugin_c::resetForTests();
    ali.unauthorized = 100;
    LogCapture logs;
    QVERIFY(!driveValue(fetchAliDriveAccountAtStart(&AliDrivePlugin_c::to(), false, true), clock));
    QVERIFY(http.count(info) > 1);
    QVERIFY(logs.count(MyLogLevel::SEVERE, QStringLiteral("[阿里云盘]请求失败")) > 0);
    QVERIFY(!logs.containsText(ali.accessToken));
    QVERIFY(popups.shown().isEmpty());

}

// The list page's path bar names the folders; its upload puts the picked songs into
// the open folder with their song-info file, one upload at a time in the program, and
// lists the folder anew at the end.
void CloudDrivePagesTest::listPageUploadsIntoTheOpenFolder()
{
    AliDriveRig rig;
    ManualClock &clock = rig.clock;
    FakeAliDrive &ali = rig.ali;
    PluginsStore plugins;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("晴天.mp3"));
    writeTestFile(path, "the song's bytes");
    SongEntity_c song(1000001, QStringLiteral("晴天"), QStringLiteral("歌手"));
    song.audio = {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))};
    int picks = 0;
    LocalSongPickPort::bound() = [&](bool) -> QCoro::Task<std::optional<QList<SongEntity_c>>> {
        ++picks;
        co_return QList<SongEntity_c>{song};
    };
    const QString music = ali.addFolder(QStringLiteral("root"), QStringLiteral("音乐"));
    ScriptedPopup popups;
    AppStores stores;
    stores.plugins = &plugins;
    {
        QObject owner;
        AliDriveFiles &page = *drivePageState<AliDriveFiles>(QStringLiteral("/plugins/aliDrive/list"), stores, &owner);
        UploadSteps steps;
        steps.createdLyrics = []() -> QCoro::Task<std::optional<QList<LyricEntity_c>>> { co_return QList<LyricEntity_c>(); };
        page.setUploadSteps(steps);
        page.setDriveId(ali.driveId);
        PagedFolderList *files = page.files();
        QVERIFY(stepClockUntil(clock, [&] { return files->store().count() == 1; }));
        QCOMPARE(files->folderPath(), QStringLiteral("根目录/"));
        QVERIFY(driveValue(files->openFolder(0), clock));
        QCOMPARE(files->folderPath(), QStringLiteral("根目录/音乐/"));
        QVERIFY(files->hasUpload());

        files->tapUpload();
        QVERIFY(stepClockUntil(clock, [&] { return !plugins.aliDriveUploadController.isNull(); }));
        // one upload at a time: a second is refused before the picker opens
        QVERIFY(driveDone(page.uploadPicked(), clock));
        QCOMPARE(picks, 1);
        QVERIFY(popups.toasts().contains(QStringLiteral("请等待正在上传的歌曲上传完成")));
        QVERIFY(stepClockUntil(clock, [&] { return plugins.aliDriveUploadController.isNull(); }));
        QVERIFY(ali.byPath(QStringLiteral("/音乐/晴天.mp3")));
        QCOMPARE(ali.byPath(QStringLiteral("/音乐/晴天.mp3"))->content, QByteArray("the song's bytes"));
        const auto info = ali.byPath(QStringLiteral("/音乐/.wavenest/info.json"));
        QVERIFY(info);
        QCOMPARE(SongEntity_c::listFromJsonStr(QString::fromUtf8(info->content))->first().name, QStringLiteral("晴天"));
        // the folder was listed anew: the new song shows
        QVERIFY(stepClockUntil(clock, [&] {
            for (const MyDirEntity_c &e : files->store().list())
                if (e.name == u"晴天.mp3")
                    return true;
            return false;
        }));
        QCOMPARE(ali.childrenOf(music).size(), 2);
    }
    LocalSongPickPort::bound() = {};
}

WVN_TEST_MAIN(CloudDrivePagesTest)
#include "cloud_drive_pages_test.moc"
