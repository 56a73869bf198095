// test-label: shell
// test-timeout: 300
#include "app/nowplaying/full_screen_video.h"
#include "app/nowplaying/music_warp.h"
#include "app/shell/app_root.h"
#include "app/shell/route_table.h"
#include "database/manager/database.h"
#include "fakes/fake_service.h"
#include "manager/audio_player.h"
#include "manager/net_manager.h"
#include "quillon/util/logger.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "store/playback/audio_store.h"
#include "store/shell/global_store.h"
#include "store/lyric/lyric_store.h"
#include "store/library/local_library.h"
#include "app/library/local_songs.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"
#include "store/sources/src_store.h"
#include "store/shell/theme_store.h"
#include "store/user/user_store.h"
#include "manager/mpv_engine.h"
#include "quillon/util/setting_keys/playlists.h"
#include "quillon/util/setting_keys/shell.h"
#include "quillon/util/settings_rows.h"
#include "support/memory_settings_rows.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/recording_window_layer.h"
#include "support/root_rig.h"

#include <QQmlApplicationEngine>
#include "support/test_support.h"

#include <QQuickWindow>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

// Starts the application root inside a RootRig and checks what the start leaves behind. A start
// takes three lists of steps: store creation, first build and start hook. A failure in the first
// two ends in the error window and a false result, while a failing hook step is recorded and the
// rest go on. Tests swap in a throwing step, pass an empty hook list or set GlobalStore::appArg
// before starting. Others use GlobalStore without a root, against fake services or rows in memory.
// The last tests play generated sound files and start again to see what was saved.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Keeps the order of the pages, so comparing two such lists checks the order of the routes as well
// as their names.
QStringList routeNamesOf(const QList<MyRoutePage_c> &pages)
{
    QStringList names;
    for (const MyRoutePage_c &p : pages)
        names << p.name;
    return names;
}

// Takes the playlist store's place behind the share-list port, so files handed over are recorded
// and not played.
struct RecordingShareList : IShareListPort {
    QList<QStringList> lists;
    void playShareList(QStringList paths) override { lists << paths; }
};

QCoro::Task<> throwing()
{
    throw std::runtime_error("injected failure");
    // Never reached, but it makes the function a coroutine. The exception is therefore kept in the
    // task and comes out where the step is awaited, as with a real step that fails while running.
    co_return;
}


// Works on its own copy of the list. The step keeps its name and place and just its action is
// exchanged, so logs and outcomes still show the name. A name that matches nothing leaves the list
// unchanged, so it has to be spelled as in the step table.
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
    void startWithoutAServiceToastsNothing();
    void relativePathPlaysAtTheFirstStart();
    void removedFileIsToldAndSkipped();
    void autoPlayResumesTheSavedQueue_data();
    void autoPlayResumesTheSavedQueue();
    void localSongsComeBackAfterPlayingOne();
};

void AppRootTest::storesAreMadeInTheTableOrder()
{
    RootRig rig;
    const QList<WvnStartStep> stores = rig.root.storeSteps();
    // The whole table is compared by name, so adding, moving or dropping a step has to be repeated
    // here.
    QCOMPARE(WvnStartSteps::names(stores),
             (QStringList{"WvnDataBase.initDataBase", "GlobalStore", "SrcStore", "SettingStore", "ThemeStore",
                          "AudioStore", "UserStore", "PlaylistStore", "LyricStore", "LocalLibrary", "WebdavStore",
                          "MusicCloudStore", "MsgStore", "PluginsStore", "ports",
                          "GlobalStore.initStore"}));
    LogCapture logs;
    // The hook list is empty on purpose: the checks below tell stores loaded during creation or
    // first build from those that wait for the hook.
    QVERIFY(rig.start(stores, rig.root.firstBuildSteps(), {}));
    // The order really run is read from the log, where a step's name is the first part of its
    // message. A record without a message would give an empty name and fail the comparison, not
    // crash.
    QStringList ran;
    for (const auto &r : logs.records)
        if (r.content.prefix == QStringLiteral("start step"))
            ran << r.content.msg.value_or(QStringList()).value(0);
    // Store steps come first, then the first-build steps, with none skipped or run twice.
    QCOMPARE(ran, WvnStartSteps::names(stores) + WvnStartSteps::names(rig.root.firstBuildSteps()));

    QVERIFY(WvnDataBase::isOpen());
    // The static accessors must lead to the very objects the root holds, since code that goes
    // through them would otherwise work on another store.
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
    const WvnPlayerPorts &ports = rig.root.audioStore->player->ports();
    // The ports hold interface pointers. The cast turns the store's pointer into the same type,
    // which QCOMPARE needs, and adjusts the address where the interface is not the first base.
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
    // the context the routes make page states from holds what was made, and the navigator has it
    const AppStores &made = rig.root.stores();
    // Compared by address: the navigator must hold the root's own AppStores, not a copy filled at
    // some earlier moment.
    QCOMPARE(WvnRoute_c::to().context(), static_cast<const MyRouteContext *>(&made));
    QCOMPARE(made.audio, rig.root.audioStore);
    QCOMPARE(made.playlist, rig.root.playlistStore);
    QCOMPARE(made.musicCloud, rig.root.musicCloudStore);
    QCOMPARE(made.scripts, rig.root.scriptManager);
    QCOMPARE(made.navigator, &WvnRoute_c::to());
    QCOMPARE(made.net, &WvnNetManager_c::to());
    // the window's views read the page states the root made over those stores
    const int warpType = qmlTypeId("Wavenest.Shell", 1, 0, "MusicWarpState");
    // qmlTypeId gives a negative number for a type that is not registered, so this is checked
    // before the id is used to ask for the singleton.
    QVERIFY(warpType >= 0);
    // If the engine made its own instance, the QML views would show a state that the root does not
    // drive.
    QCOMPARE(rig.root.engine()->singletonInstance<MusicWarp *>(warpType), rig.root.musicWarp());
    const int videoType = qmlTypeId("Wavenest.Shell", 1, 0, "FullScreenVideoState");
    QCOMPARE(rig.root.engine()->singletonInstance<FullScreenVideo *>(videoType), rig.root.fullScreenVideo());
    // The window calls go to the rig's recording layer, which is how other tests can read show,
    // focus, size and visibility.
    QCOMPARE(rig.root.globalStore->window, static_cast<IWindowLayer *>(&rig.layer));
    QVERIFY(rig.root.settingStore->permissions); // the desktop's, granting at once
    QVERIFY(rig.root.mainWindow());
    QVERIFY(!rig.root.errorWindow());
    // The names the running navigator knows against those of the static table, in the same order.
    QCOMPARE(WvnRoute_c::to().routeNames(),
             routeNamesOf(WvnRoute_c::routeList()));
    // the shell's own routes come first; every page's route follows from the table
    QCOMPARE(WvnRoute_c::to().routeNames().mid(0, 3), (QStringList{"/unknown", "/home/user", "/home/music"}));
}

// Each case has its rig in a block of its own, so the first root is destroyed before the second is
// made.
void AppRootTest::storeFailureShowsTheErrorView()
{
    {
        RootRig rig;
        LogCapture logs;
        // SrcStore stands before AudioStore in the table, so the audio store pointer is still null
        // after the failure.
        QVERIFY(!rig.start(replaced(rig.root.storeSteps(), QStringLiteral("SrcStore")), rig.root.firstBuildSteps(), {}));
        // the rest of store creation is skipped, the window is the error view
        QVERIFY(!rig.root.audioStore);
        QVERIFY(!rig.root.mainWindow());
        QQuickWindow *error = rig.root.errorWindow();
        QVERIFY(error);
        QCOMPARE(error->property("error").toString(), QStringLiteral("injected failure"));
        // The name of the failed step is found in the stack trace text, while the error property
        // holds the exception's own message.
        QVERIFY(error->property("stackTrace").toString().contains(QStringLiteral("SrcStore")));
        QCOMPARE(error->size(), QSize(WvnAppRoot::windowWidth, WvnAppRoot::windowHeight));
        // One failure gives two log entries with different prefixes, one for the step and one for
        // the error view, and neither is repeated.
        QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("start step failed")), 1);
        QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("MyErrorMain")), 1);
    }
    {
        // a failure of the first-build loading ends the same way
        RootRig rig;
        // Here the stores have been made and the failure comes later, yet the main window still
        // must not appear.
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
    // The start succeeds although a hook step throws; the same exception in the other two lists
    // makes it return false.
    QVERIFY(rig.start(rig.root.storeSteps(), rig.root.firstBuildSteps(), hook));
    QStringList failed, ran;
    // There is an outcome for each hook step, the failed one included, so the names can be
    // compared with the full list.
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
    // The service is asked for its availability exactly once in a whole start.
    QCOMPARE(rig.service.count(QString::fromLatin1(GlobalStore::availablePath)), 1);
    // and the window is shown with a page, not blank
    QVERIFY(rig.layer.visible);
    QVERIFY(rig.layer.frameless);
    QCOMPARE(rig.layer.size, QSize(WvnAppRoot::windowWidth, WvnAppRoot::windowHeight));
    // The step that picks the page is the one that failed, so this route comes from what was in
    // place without it.
    QCOMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/home/music"));
}

void AppRootTest::laterStartRaisesTheWindowAndPlaysItsFiles()
{
    RootRig rig;
    RecordingShareList shareList;
    // a later start during start-up waits for the window
    rig.root.onSecondStart({QStringLiteral("early.flac")});
    QVERIFY(rig.start(rig.root.storeSteps(), rig.root.firstBuildSteps(), {}));
    // Put in after the start, because store creation sets this port to the playlist store. From
    // here on files are recorded and not played.
    rig.root.globalStore->shareList = &shareList;
    // Drops what the start itself did to the window, so that the calls below come from the later
    // start alone.
    rig.layer.calls.clear();
    rig.root.onSecondStart({QStringLiteral("/m/a.flac"), QStringLiteral("b.flac")});
    QCOMPARE(rig.layer.calls, (QStringList{"show", "focus"}));
    QCOMPARE(shareList.lists.size(), 1);
    QCOMPARE(shareList.lists.at(0).at(0), QStringLiteral("/m/a.flac"));
    // The bare "b.flac" has to be made a full path before it is handed on; which folder it is put
    // under is not checked here.
    QVERIFY(QFileInfo(shareList.lists.at(0).at(1)).isAbsolute());
    // a file URL handed over is a path
    rig.root.onSecondStart({QStringLiteral("file:///m/%E6%AD%8C.flac")});
    // The percent-encoded bytes %E6%AD%8C are the UTF-8 form of 歌, so the decoded path has the
    // character itself.
    QCOMPARE(shareList.lists.last(), QStringList{QStringLiteral("/m/歌.flac")});
    // with no files the window still comes forward and nothing plays
    rig.root.onSecondStart({});
    // Still the two lists from before: an empty list of files is not passed to the port at all.
    QCOMPARE(shareList.lists.size(), 2);
    // Three later starts since the calls were cleared, one show for each, with or without files.
    QCOMPARE(rig.layer.calls.count(QStringLiteral("show")), 3);
}

// The first value of an envelope is the result code and the second its data. The status comes from
// the data when the code means success, and 500 stands for whatever cannot be read as a status.
void AppRootTest::availability_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<qint64>("status");
    QTest::newRow("integer 200") << FakeReply::envelope(2000, 200) << 200LL;
    QTest::newRow("integer 404") << FakeReply::envelope(2000, 404) << 404LL;
    // 2777 counts as success just as 2000 does, and a number written as text is converted.
    QTest::newRow("text number") << FakeReply::envelope(2777, "200") << 200LL;
    QTest::newRow("text that is no number") << FakeReply::envelope(2000, "up") << 500LL;
    QTest::newRow("object data") << FakeReply::envelope(2000, Json::object()) << 500LL;
    // The data says 200, but the failure code decides, so the result is 500.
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
    // The prefix and the network manager are shared by the whole program. They are set before the
    // store asks and put back at the end, so that later tests do not talk to this service.
    MyUrl_e::myUrl_prefix = service.prefix();
    WvnNetManager_c::resetForTests();
    GlobalStore store;
    QCOMPARE(QCoro::waitFor(store.getServerAvailable()), status);
    // The status is both returned and kept, failures included: 500 replaces the earlier value.
    QCOMPARE(store.serverAvailable(), status);
    MyUrl_e::resetToDefaults();
    WvnNetManager_c::resetForTests();
}

void AppRootTest::commandLineFiles_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("path");
    QTest::newRow("relative") << "song.mp3" << "/start/here/song.mp3";
    // The dots are resolved against the given folder: /start/here/../up becomes /start/up.
    QTest::newRow("relative with dots") << "../up/歌.flac" << "/start/up/歌.flac";
    QTest::newRow("absolute") << "/m/a.mp3" << "/m/a.mp3";
    QTest::newRow("file address") << "file:///m/%E6%99%B4%E5%A4%A9%20live.mp3" << "/m/晴天 live.mp3";
    // An address that is not a local file passes unchanged and is not joined to the start folder.
    QTest::newRow("stream address") << "https://example.org/a.mp3" << "https://example.org/a.mp3";
}

void AppRootTest::commandLineFiles()
{
    QFETCH(QString, given);
    QFETCH(QString, path);
    // The folder is passed in, so the result does not depend on where the test is run.
    QCOMPARE(WvnAppRoot::commandLineFiles({given}, QStringLiteral("/start/here")), QStringList{path});
}

void AppRootTest::probeOfAnotherServerKeepsNothingAndSendsNoToken()
{
    // The two services answer differently, 200 and 404, so a status shows which of them it came
    // from.
    FakeService own, other;
    own.on(QString::fromLatin1(GlobalStore::availablePath), FakeReply::envelope(2000, 200));
    other.on(QString::fromLatin1(GlobalStore::availablePath), FakeReply::envelope(2000, 404));
    MyUrl_e::myUrl_prefix = own.prefix();
    WvnNetManager_c::resetForTests();
    // Set after the reset, on the manager that the requests below go through.
    WvnNetManager_c::to().setJwtUser(QStringLiteral("token-of-the-user"));
    GlobalStore store;
    QCOMPARE(QCoro::waitFor(store.getServerAvailable()), 200);
    MyHeaders extra{{QStringLiteral("X-Probe"), QStringLiteral("1")}};
    // A probe with its own prefix returns that server's status, 404, while the kept status stays
    // at the 200 of our own service.
    QCOMPARE(QCoro::waitFor(store.getServerAvailable(extra, other.prefix())), 404);
    QCOMPARE(store.serverAvailable(), 200);
    // The counterpart to the check below: a normal request does carry the token, so its absence
    // from the probe means it was left out there.
    QCOMPARE(own.requestsTo(QString::fromLatin1(GlobalStore::availablePath)).at(0).header("JwtUser"), QByteArray("token-of-the-user"));
    const FakeRequest probe = other.requestsTo(QString::fromLatin1(GlobalStore::availablePath)).at(0);
    QVERIFY(!probe.hasHeader("JwtUser"));
    QVERIFY(!probe.hasHeader("Cookie"));
    // The caller's own headers still arrive, so the probe drops the token and cookie and not
    // headers in general.
    QCOMPARE(probe.header("X-Probe"), QByteArray("1"));
    MyUrl_e::resetToDefaults();
    WvnNetManager_c::resetForTests();
}

void AppRootTest::storedRowsOfTheGlobalStore()
{
    // One case of stored texts and what they should become; grants says whether the window layer
    // accepts being put on top.
    struct Row {
        QString policy, top;
        int expectedPolicy;
        bool grants, expectedTop;
    };
    // An unknown code ("9") and a text that is no number ("x") both fall back to asking the user.
    // For the top row "true" is the one text that switches it on; "yes" counts as off.
    const QList<Row> rows{
        {"2", "true", int(ExitAppBtnClickEventType_e::CloseApp), true, true},
        {"3", "false", int(ExitAppBtnClickEventType_e::HideApp), true, false},
        {"9", "yes", int(ExitAppBtnClickEventType_e::AskForUser), true, false},
        {"x", "true", int(ExitAppBtnClickEventType_e::AskForUser), false, false}, // the window manager refused
    };
    for (const Row &r : rows) {
        // Made afresh for each case, before the store. The store is not handed it and finds these
        // rows when initDo reads the settings.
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
        // When the layer refuses, the stored "true" must be corrected to "false", or the setting
        // would claim what the window does not do. Cases whose row was not "true" have nothing to
        // correct.
        if (r.top == QStringLiteral("true"))
            QTRY_COMPARE(memory.rows.value(WvnSettingKey::AlwaysTopWindow), r.expectedTop ? QStringLiteral("true") : QStringLiteral("false"));
        // 200 is the value the store has before asking, so an offline start does not count the
        // service as down.
        QCOMPARE(store.serverAvailable(), 200); // offline: not asked
    }
}

void AppRootTest::startWithoutAServiceToastsNothing()
{
    // no account, and nobody answers at the service's address: the start's own requests
    // fail in the log, not on the screen
    RootRig rig;
    // Set after the rig is made, so that the start uses this address and not the rig's service.
    // Nothing is expected to listen on port 1, so the requests fail quickly.
    MyUrl_e::myUrl_prefix = QStringLiteral("http://127.0.0.1:1/");
    WvnNetManager_c::resetForTests();
    // Both recorders have to exist before the start, whose own messages are what is being checked.
    ScriptedPopup popup;
    LogCapture logs;
    QVERIFY(rig.start(rig.root.storeSteps(), rig.root.firstBuildSteps(), rig.root.startHookSteps()));
    QCOMPARE(rig.root.globalStore->serverAvailable(), 500);
    // At least one, since how many requests a start sends is not fixed by this test.
    QVERIFY(logs.count(MyLogLevel::SEVERE, QStringLiteral("网络请求错误")) >= 1);
    QVERIFY2(popup.toasts().isEmpty(), qPrintable(popup.toasts().join(u'|')));
}

void AppRootTest::relativePathPlaysAtTheFirstStart()
{
    // mpv's null output lets the player run without a sound device. It is a start option, so it is
    // set before the rig creates the engine.
    MpvEngine::setStartOptions({{"ao", "null"}});
    QTemporaryDir start;
    const QString song = makeSineWav(start.path(), QStringLiteral("相对.wav"), 6);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(start.path()));
    {
        // "wavenest 相对.wav" in the song's folder
        RootRig rig;
        // The files have to be in appArg before the start, whose steps pick them up from there.
        GlobalStore::appArg = WvnAppRoot::commandLineFiles({QStringLiteral("相对.wav")}, QDir::currentPath());
        QVERIFY(rig.start(rig.root.storeSteps(), rig.root.firstBuildSteps(), rig.root.startHookSteps()));
        PlaylistStore *queue = rig.root.playlistStore;
        // The song arrives some time after the start has returned, so it is polled, with a long
        // limit for slow machines.
        QTRY_VERIFY_WITH_TIMEOUT(queue->ssong(), 60000);
        // Files named at the start make up the temporary list and not one of the user's playlists.
        QCOMPARE(queue->slistPid(), PlaylistEntity_c::pidTemp);
        // The temporary folder may be reached through a symbolic link, so both sides are resolved
        // before they are compared.
        QCOMPARE(QFileInfo(queue->ssong()->audio.first().src).canonicalFilePath(), QFileInfo(song).canonicalFilePath());
    }
    // The working folder is put back before the temporary one is deleted at the end of the
    // function.
    QDir::setCurrent(before);
}

void AppRootTest::removedFileIsToldAndSkipped()
{
    MpvEngine::setStartOptions({{"ao", "null"}});
    QTemporaryDir dir;
    const QString first = makeSineWav(dir.path(), QStringLiteral("第一首.wav"), 8);
    const QString second = makeSineWav(dir.path(), QStringLiteral("被删的.wav"), 8);
    const QString third = makeSineWav(dir.path(), QStringLiteral("第三首.wav"), 8);
    RootRig rig;
    GlobalStore::appArg = {first, second, third};
    QVERIFY(rig.start(rig.root.storeSteps(), rig.root.firstBuildSteps(), rig.root.startHookSteps()));
    PlaylistStore *queue = rig.root.playlistStore;
    WvnAudioPlayer_c *player = rig.root.audioStore->player;
    QTRY_VERIFY_WITH_TIMEOUT(queue->ssong() && queue->ssong()->audio.first().src == first, 60000);
    // Waits until the position has passed 500, so playback is truly under way before the next file
    // is removed.
    QTRY_VERIFY_WITH_TIMEOUT(player->state() == WvnAudioState_e::Play && player->current() > 500, 60000);
    // the next song's file goes while the player runs
    QVERIFY(QFile::remove(second));
    // Made after the start, so the first toast it holds belongs to the step to the next song.
    ScriptedPopup popup;
    queue->nextSong();
    // which song could not be opened, and why
    QTRY_VERIFY_WITH_TIMEOUT(!popup.toasts().isEmpty(), 60000);
    QVERIFY2(popup.toasts().first().contains(QStringLiteral("被删的")), qPrintable(popup.toasts().join(u'|')));
    QVERIFY2(popup.toasts().first().contains(QStringLiteral("文件不存在")), qPrintable(popup.toasts().join(u'|')));
    // then on as the play mode says (in order: the third), from its start, not the first again
    QTRY_VERIFY_WITH_TIMEOUT(queue->ssong() && queue->ssong()->audio.first().src == third, 60000);
    // The queue moving on is not enough: the player itself must be running, with its position past
    // 200.
    QTRY_VERIFY_WITH_TIMEOUT(player->state() == WvnAudioState_e::Play && player->current() > 200, 60000);
    // The player's own source is checked as well, since the queue could name the third song while
    // the player still held another.
    QCOMPARE(player->playingAudioSrc()->src, third);
    // appArg is static; left as it is, it would make the next test's start play these files.
    GlobalStore::appArg.clear();
}

void AppRootTest::autoPlayResumesTheSavedQueue_data()
{
    QTest::addColumn<bool>("autoPlay");
    QTest::newRow("自动播放 on: plays") << true;
    QTest::newRow("自动播放 off: waits paused") << false;
}

void AppRootTest::autoPlayResumesTheSavedQueue()
{
    QFETCH(bool, autoPlay);
    MpvEngine::setStartOptions({{"ao", "null"}});
    QTemporaryDir dir;
    const QString song = makeSineWav(dir.path(), QStringLiteral("保存的.wav"), 6);
    {
        // a start with a file leaves a queue and its song behind
        RootRig rig;
        GlobalStore::appArg = {song};
        QVERIFY(rig.start(rig.root.storeSteps(), rig.root.firstBuildSteps(), rig.root.startHookSteps()));
        PlaylistStore *queue = rig.root.playlistStore;
        QTRY_VERIFY_WITH_TIMEOUT(queue->ssong(), 60000);
        // The current song's row is written by hand, in the form the next start reads it back.
        QVERIFY(QCoro::waitFor(ISettingsRowsPort::get()->setRow(WvnSettingKey::PlayCurrentSong, queue->ssong()->toJsonStr())));
        rig.root.settingStore->setAutoStartPlay(autoPlay);
        // The writes have to be finished before this rig goes, because the second start reads the
        // queue, song and setting from the database.
        settleDatabase();
        // With a file still in appArg the second start would open that file and not resume the
        // saved queue.
        GlobalStore::appArg.clear();
    }
    RootRig rig;
    ScriptedPopup popup;
    QVERIFY(rig.start(rig.root.storeSteps(), rig.root.firstBuildSteps(), rig.root.startHookSteps()));
    // Not polled: the saved song must already be back in the queue when the start returns, whether
    // or not it is to be played.
    QVERIFY(rig.root.playlistStore->ssong());
    QCOMPARE(rig.root.settingStore->autoStartPlay.value(), autoPlay);
    WvnAudioPlayer_c *player = rig.root.audioStore->player;
    if (autoPlay) {
        // The toast is there as soon as the start returns, but the player needs time to open the
        // file, so its state is polled.
        QCOMPARE(popup.toasts(), QStringList{QStringLiteral("开始自动播放")});
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), WvnAudioState_e::Play, 60000);
    } else {
        // the start hook has paused it by the time the start ends
        QCOMPARE(player->state(), WvnAudioState_e::Pause);
        QVERIFY(popup.toasts().isEmpty());
    }
}

// A song played from the local songs makes that list the saved queue; the next start
// restores the queue from the library while the page loads it: the page shows every
// stored song again, on this start and on the one after.
void AppRootTest::localSongsComeBackAfterPlayingOne()
{
    MpvEngine::setStartOptions({{"ao", "null"}});
    QTemporaryDir dir;
    makeSineWav(dir.path(), QStringLiteral("晴天.wav"), 6);
    makeSineWav(dir.path(), QStringLiteral("夜曲.wav"), 6);
    makeSineWav(dir.path(), QStringLiteral("Morning.wav"), 6);
    // Declared outside the block so that it outlives the first rig; -1 stands until a song has
    // been played.
    qint64 playedSid = -1;
    {
        RootRig rig;
        QVERIFY(rig.start());
        LocalLibrary *library = rig.root.localLibrary;
        library->localFileConfig.edit().paths = {dir.path()};
        library->localFileConfig.edit().limitSize = -1.0;
        library->saveLocalSongsConfig();
        // The result is an optional, so the comparison requires both that the scan gave an answer
        // and that the answer was true.
        QCOMPARE(QCoro::waitFor(WvnLocalSongs::loadSongs(nullptr, library, LoadLocalSongsType_e::AutoScan)),
                 std::optional<bool>(true));
        QCOMPARE(library->localSongsList.song.size(), 3);
        // played from the page, as a tap on its second row plays it
        WvnLocalSongs page(library, rig.root.playlistStore);
        // The page fills its rows after it is made, so the count is awaited before a row is
        // tapped.
        QTRY_COMPARE_WITH_TIMEOUT(page.songCount(), 3, 30000);
        // Rows count from 0, so 1 is the second row.
        page.onItemTap(1);
        PlaylistStore *queue = rig.root.playlistStore;
        // The list id matters as much as the song: it is what makes the next start rebuild the
        // queue from the library.
        QTRY_VERIFY_WITH_TIMEOUT(queue->ssong() && queue->slistPid() == PlaylistEntity_c::pidLocalSongs, 60000);
        // Remembered by id, because which of the three songs stands in the second row depends on
        // the page's sorting.
        playedSid = queue->ssong()->sid;
        // the song is kept as the program keeps it at its end
        QVERIFY(QCoro::waitFor(
            ISettingsRowsPort::get()->setRow(WvnSettingKey::PlayCurrentSong, queue->ssong()->toJsonStr())));
        settleDatabase();
    }
    // The second pass starts from what the first one saved, so a list cut short while loading
    // would show up there.
    for (int start = 0; start < 2; ++start) {
        RootRig rig;
        QVERIFY(rig.start());
        // the queue comes back as it was
        QVERIFY(rig.root.playlistStore->ssong());
        QCOMPARE(rig.root.playlistStore->ssong()->sid, playedSid);
        QCOMPARE(rig.root.playlistStore->slistPid(), PlaylistEntity_c::pidLocalSongs);
        // and the local songs page shows the whole library
        WvnLocalSongs page(rig.root.localLibrary, rig.root.playlistStore);
        page.start();
        // Waits for the library's load and the page's scan to be over, and for the songs to be
        // available. Counting earlier could catch a list that is still being filled.
        QTRY_VERIFY_WITH_TIMEOUT(rig.root.localLibrary->localSongsList.songAvailable
                                     && !rig.root.localLibrary->isLoadingLocalSongs() && !page.isScanning(),
                                 60000);
        QTRY_COMPARE_WITH_TIMEOUT(page.songCount(), 3, 30000);
        QCOMPARE(rig.root.localLibrary->localSongsList.song.size(), 3);
        // The page is closed while its stores still exist, and the pending writes are let through
        // before the next start reads the database.
        page.close();
        settleDatabase();
    }
}

WVN_TEST_MAIN(AppRootTest)
#include "app_root_test.moc"
