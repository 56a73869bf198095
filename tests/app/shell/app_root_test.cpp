// test-label: shell
// test-timeout: 300
#include "app/shell/app_root.h"
#include "app/shell/route_table.h"
#include "database/manager/database.h"
#include "fakes/fake_service.h"
#include "manager/audio_player.h"
#include "manager/net_manager.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "store/playback/audio_store.h"
#include "store/shell/global_store.h"
#include "store/lyric/lyric_store.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"
#include "store/sources/src_store.h"
#include "store/shell/theme_store.h"
#include "store/user/user_store.h"
#include "support/memory_settings_rows.h"
#include "support/recording_window_layer.h"
#include "support/test_support.h"

#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <stdexcept>

Q_IMPORT_QML_PLUGIN(Wavenest_ShellPlugin)
Q_DECLARE_METATYPE(FakeReply)

namespace {

QStringList routeNamesOf(const QList<MyRoutePage_c> &pages)
{
    QStringList names;
    for (const MyRoutePage_c &p : pages)
        names << p.name;
    return names;
}

struct RecordingShareList : IShareListPort {
    QList<QStringList> lists;
    void playShareList(QStringList paths) override { lists << paths; }
};

QCoro::Task<> throwing()
{
    throw std::runtime_error("injected failure");
    co_return;
}

// A root that shows nothing on the screen and has no tray, over a loopback service.
struct RootRig {
    FakeService service;
    RecordingWindowLayer layer;
    WvnAppRoot root;
    RootRig()
    {
        service.on(QString::fromLatin1(GlobalStore::availablePath), FakeReply::envelope(2000, 200));
        MyUrl_e::myUrl_prefix = service.prefix();
        WvnNetManager_c::resetForTests();
        root.setWindowLayer(&layer);
        root.setShowWindow(false);
        root.setUseTray(false);
    }
    ~RootRig()
    {
        if (root.audioStore)
            QCoro::waitFor(root.audioStore->onClose());
        WvnRoute_c::to().clear();
        WvnDataBase::closeForTests();
        MyGlobalStoreBase::resetForTests();
        MyUrl_e::resetToDefaults();
        WvnNetManager_c::resetForTests();
        WvnGlobalUtil_c::resetForTests();
        GlobalStore::appArg.clear();
    }
    bool start(QList<WvnStartStep> stores, QList<WvnStartStep> firstBuild, QList<WvnStartStep> hook)
    {
        return QCoro::waitFor(root.start(std::move(stores), std::move(firstBuild), std::move(hook)));
    }
};

QList<WvnStartStep> replaced(QList<WvnStartStep> steps, const QString &name)
{
    for (auto &s : steps)
        if (s.name == name)
            s.run = throwing;
    return steps;
}

} // namespace

class AppRootTest : public QObject {
    Q_OBJECT
private slots:
    void storesAreMadeInTheTableOrder();
    void storeFailureShowsTheErrorView();
    void failingHookStepLeavesTheOthersRunning();
    void laterStartRaisesTheWindowAndPlaysItsFiles();
    void availability_data();
    void availability();
    void commandLineFiles_data();
    void commandLineFiles();
    void probeOfAnotherServerKeepsNothingAndSendsNoToken();
    void storedRowsOfTheGlobalStore();
};

void AppRootTest::storesAreMadeInTheTableOrder()
{
    RootRig rig;
    const QList<WvnStartStep> stores = rig.root.storeSteps();
    QCOMPARE(WvnStartSteps::names(stores),
             (QStringList{"WvnDataBase.initDataBase", "GlobalStore", "SrcStore", "SettingStore", "ThemeStore",
                          "AudioStore", "UserStore", "PlaylistStore", "LyricStore", "LocalLibrary", "WebdavStore", "MsgStore",
                          "PluginsStore", "ports",
                          "GlobalStore.initStore"}));
    LogCapture logs;
    QVERIFY(rig.start(stores, rig.root.firstBuildSteps(), {}));
    QStringList ran;
    for (const auto &r : logs.records)
        if (r.content.prefix == QStringLiteral("start step"))
            ran << r.content.msg.value_or(QStringList()).value(0);
    QCOMPARE(ran, WvnStartSteps::names(stores) + WvnStartSteps::names(rig.root.firstBuildSteps()));

    QVERIFY(WvnDataBase::isOpen());
    QCOMPARE(GlobalStore::to(), rig.root.globalStore);
    QCOMPARE(MyGlobalStoreBase::global_s(), rig.root.globalStore);
    QCOMPARE(GlobalStore::src_s(), rig.root.srcStore);
    QCOMPARE(GlobalStore::audio_s(), rig.root.audioStore);
    QCOMPARE(MyGlobalStoreBase::setting_s(), rig.root.settingStore);
    QCOMPARE(MyGlobalStoreBase::theme_s(), rig.root.themeStore);
    QVERIFY(rig.root.themeStore->isLoaded() && rig.root.settingStore->isLoaded()); // loaded in the first build
    QVERIFY(rig.root.srcStore->isLoaded()); // its load is awaited during creation
    QVERIFY(!rig.root.audioStore->isLoaded()); // the others load in the start hook
    // every port the root installs
    const WvnPlayerPorts &ports = rig.root.audioStore->player->ports;
    QCOMPARE(ports.src, static_cast<IPlayerSrcPort *>(rig.root.srcStore));
    QCOMPARE(ports.audioStore, static_cast<IPlayerAudioStorePort *>(rig.root.audioStore));
    QCOMPARE(ports.playlist, static_cast<IPlayerPlaylistPort *>(rig.root.playlistStore));
    QCOMPARE(rig.root.globalStore->shareList, static_cast<IShareListPort *>(rig.root.playlistStore));
    QCOMPARE(PlaylistStore::to(), rig.root.playlistStore);
    QCOMPARE(ports.lyric, static_cast<IPlayerLyricPort *>(rig.root.lyricStore));
    QCOMPARE(rig.root.playlistStore->ports.lyric, static_cast<IPlaylistLyricPort *>(rig.root.lyricStore));
    QCOMPARE(rig.root.userStore->ports.lyric, static_cast<IUserSessionHooks *>(rig.root.lyricStore));
    QVERIFY(rig.root.playlistStore->ports.drives);
    QCOMPARE(LyricStore::to(), rig.root.lyricStore);
    QCOMPARE(rig.root.globalStore->window, static_cast<IWindowLayer *>(&rig.layer));
    QVERIFY(rig.root.settingStore->permissions); // the desktop's, granting at once
    QVERIFY(rig.root.mainWindow());
    QVERIFY(!rig.root.errorWindow());
    QCOMPARE(WvnRoute_c::to().routeNames(),
             routeNamesOf(WvnRoute_c::routeList()));
    // the shell's own routes come first; every page's route follows from the table
    QCOMPARE(WvnRoute_c::to().routeNames().mid(0, 3), (QStringList{"/unknown", "/home/user", "/home/music"}));
}

void AppRootTest::storeFailureShowsTheErrorView()
{
    {
        RootRig rig;
        LogCapture logs;
        QVERIFY(!rig.start(replaced(rig.root.storeSteps(), QStringLiteral("SrcStore")), rig.root.firstBuildSteps(), {}));
        // the rest of store creation is skipped, the window is the error view
        QVERIFY(!rig.root.audioStore);
        QVERIFY(!rig.root.mainWindow());
        QQuickWindow *error = rig.root.errorWindow();
        QVERIFY(error);
        QCOMPARE(error->property("error").toString(), QStringLiteral("injected failure"));
        QVERIFY(error->property("stackTrace").toString().contains(QStringLiteral("SrcStore")));
        QCOMPARE(error->size(), QSize(WvnAppRoot::windowWidth, WvnAppRoot::windowHeight));
        QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("start step failed")), 1);
        QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("MyErrorMain")), 1);
    }
    {
        // a failure of the first-build loading ends the same way
        RootRig rig;
        QVERIFY(!rig.start(rig.root.storeSteps(), replaced(rig.root.firstBuildSteps(), "MyUrl_e.initDo"), {}));
        QVERIFY(!rig.root.mainWindow());
        QVERIFY(rig.root.errorWindow());
        QVERIFY(rig.root.errorWindow()->property("stackTrace").toString().contains(QStringLiteral("MyUrl_e.initDo")));
    }
}

void AppRootTest::failingHookStepLeavesTheOthersRunning()
{
    RootRig rig;
    rig.root.setShowWindow(true); // shown through the recording layer only
    const QList<WvnStartStep> hook = replaced(rig.root.startHookSteps(), QStringLiteral("chooseFirstPage"));
    LogCapture logs;
    QVERIFY(rig.start(rig.root.storeSteps(), rig.root.firstBuildSteps(), hook));
    QStringList failed, ran;
    for (const auto &o : rig.root.hookOutcomes()) {
        ran << o.name;
        if (!o.ok)
            failed << o.name;
    }
    QCOMPARE(ran, WvnStartSteps::names(hook));
    QCOMPARE(failed, QStringList{"chooseFirstPage"});
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("start step failed")), 1);
    // the steps after it ran: the stores loaded
    QVERIFY(rig.root.audioStore->isLoaded());
    QVERIFY(rig.root.globalStore->isLoaded());
    QCOMPARE(rig.service.count(QString::fromLatin1(GlobalStore::availablePath)), 1);
    // and the window is shown with a page, not blank
    QVERIFY(rig.layer.visible);
    QVERIFY(rig.layer.frameless);
    QCOMPARE(rig.layer.size, QSize(WvnAppRoot::windowWidth, WvnAppRoot::windowHeight));
    QCOMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/home/music"));
}

void AppRootTest::laterStartRaisesTheWindowAndPlaysItsFiles()
{
    RootRig rig;
    RecordingShareList shareList;
    // a later start during start-up waits for the window
    rig.root.onSecondStart({QStringLiteral("early.flac")});
    QVERIFY(rig.start(rig.root.storeSteps(), rig.root.firstBuildSteps(), {}));
    rig.root.globalStore->shareList = &shareList;
    rig.layer.calls.clear();
    rig.root.onSecondStart({QStringLiteral("/m/a.flac"), QStringLiteral("b.flac")});
    QCOMPARE(rig.layer.calls, (QStringList{"show", "focus"}));
    QCOMPARE(shareList.lists.size(), 1);
    QCOMPARE(shareList.lists.at(0).at(0), QStringLiteral("/m/a.flac"));
    QVERIFY(QFileInfo(shareList.lists.at(0).at(1)).isAbsolute());
    // with no files the window still comes forward and nothing plays
    rig.root.onSecondStart({});
    QCOMPARE(shareList.lists.size(), 1);
    QCOMPARE(rig.layer.calls.count(QStringLiteral("show")), 2);
}

void AppRootTest::availability_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<qint64>("status");
    QTest::newRow("integer 200") << FakeReply::envelope(2000, 200) << 200LL;
    QTest::newRow("integer 404") << FakeReply::envelope(2000, 404) << 404LL;
    QTest::newRow("text number") << FakeReply::envelope(2777, "200") << 200LL;
    QTest::newRow("text that is no number") << FakeReply::envelope(2000, "up") << 500LL;
    QTest::newRow("object data") << FakeReply::envelope(2000, Json::object()) << 500LL;
    QTest::newRow("failure code") << FakeReply::envelope(5000, 200) << 500LL;
    QTest::newRow("HTTP error") << FakeReply::html(502, "bad gateway") << 500LL;
    QTest::newRow("connection closed") << FakeReply::close() << 500LL;
}

void AppRootTest::availability()
{
    QFETCH(FakeReply, reply);
    QFETCH(qint64, status);
    FakeService service;
    service.on(QString::fromLatin1(GlobalStore::availablePath), reply);
    MyUrl_e::myUrl_prefix = service.prefix();
    WvnNetManager_c::resetForTests();
    GlobalStore store;
    QCOMPARE(QCoro::waitFor(store.getServerAvailable()), status);
    QCOMPARE(store.serverAvailable(), status);
    MyUrl_e::resetToDefaults();
    WvnNetManager_c::resetForTests();
}

void AppRootTest::commandLineFiles_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("path");
    QTest::newRow("relative") << "song.mp3" << "/start/here/song.mp3";
    QTest::newRow("relative with dots") << "../up/歌.flac" << "/start/up/歌.flac";
    QTest::newRow("absolute") << "/m/a.mp3" << "/m/a.mp3";
    QTest::newRow("file address") << "file:///m/%E6%99%B4%E5%A4%A9%20live.mp3" << "/m/晴天 live.mp3";
    QTest::newRow("stream address") << "https://example.org/a.mp3" << "https://example.org/a.mp3";
}

void AppRootTest::commandLineFiles()
{
    QFETCH(QString, given);
    QFETCH(QString, path);
    QCOMPARE(WvnAppRoot::commandLineFiles({given}, QStringLiteral("/start/here")), QStringList{path});
}

void AppRootTest::probeOfAnotherServerKeepsNothingAndSendsNoToken()
{
    FakeService own, other;
    own.on(QString::fromLatin1(GlobalStore::availablePath), FakeReply::envelope(2000, 200));
    other.on(QString::fromLatin1(GlobalStore::availablePath), FakeReply::envelope(2000, 404));
    MyUrl_e::myUrl_prefix = own.prefix();
    WvnNetManager_c::resetForTests();
    WvnNetManager_c::to().setJwtUser(QStringLiteral("token-of-the-user"));
    GlobalStore store;
    QCOMPARE(QCoro::waitFor(store.getServerAvailable()), 200);
    MyHeaders extra{{QStringLiteral("X-Probe"), QStringLiteral("1")}};
    QCOMPARE(QCoro::waitFor(store.getServerAvailable(extra, other.prefix())), 404);
    QCOMPARE(store.serverAvailable(), 200);
    QCOMPARE(own.requestsTo(QString::fromLatin1(GlobalStore::availablePath)).at(0).header("JwtUser"), QByteArray("token-of-the-user"));
    const FakeRequest probe = other.requestsTo(QString::fromLatin1(GlobalStore::availablePath)).at(0);
    QVERIFY(!probe.hasHeader("JwtUser"));
    QVERIFY(!probe.hasHeader("Cookie"));
    QCOMPARE(probe.header("X-Probe"), QByteArray("1"));
    MyUrl_e::resetToDefaults();
    WvnNetManager_c::resetForTests();
}

void AppRootTest::storedRowsOfTheGlobalStore()
{
    struct Row {
        QString policy, top;
        int expectedPolicy;
        bool grants, expectedTop;
    };
    const QList<Row> rows{
        {"2", "true", int(ExitAppBtnClickEventType_e::CloseApp), true, true},
        {"3", "false", int(ExitAppBtnClickEventType_e::HideApp), true, false},
        {"9", "yes", int(ExitAppBtnClickEventType_e::AskForUser), true, false},
        {"x", "true", int(ExitAppBtnClickEventType_e::AskForUser), false, false}, // the window manager refused
    };
    for (const Row &r : rows) {
        MemorySettingsRows memory;
        memory.rows.insert(WvnSettingKey::ExitAppBtnClickEventType, r.policy);
        memory.rows.insert(WvnSettingKey::AlwaysTopWindow, r.top);
        RecordingWindowLayer layer;
        layer.grantsOnTop = r.grants;
        GlobalStore store;
        store.window = &layer;
        QCoro::waitFor(store.initDo(true));
        QCOMPARE(store.exitPolicyCode(), r.expectedPolicy);
        QTRY_COMPARE(bool(store.isAlwaysTop), r.expectedTop);
        if (r.top == QStringLiteral("true"))
            QTRY_COMPARE(memory.rows.value(WvnSettingKey::AlwaysTopWindow), r.expectedTop ? QStringLiteral("true") : QStringLiteral("false"));
        QCOMPARE(store.serverAvailable(), 200); // offline: not asked
    }
}

WVN_TEST_MAIN(AppRootTest)
#include "app_root_test.moc"
