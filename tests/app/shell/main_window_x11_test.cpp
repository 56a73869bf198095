// test-label: shell
// test-x11
// test-timeout: 300
// The main window of the running program, as a listener uses it: the tabs page's
// keys reach it without a click, page changes follow the animation level, a dialog
// route keeps the page beneath drawn, files dropped on the window play, and the window
// manager's close follows the exit policy.

// The tests run in a QGuiApplication: QtTest's key helpers must not take it for a
// QApplication (the #undef keeps this file out of the unity batches).
#undef QT_WIDGETS_LIB

#include "app/shell/app_root.h"
#include "app/shell/debug_probe.h"
#include "app/shell/route_table.h"
#include "app/shell/text_input_page.h"
#include "app/shell/tabs_page.h"
#include "database/manager/database.h"
#include "fakes/fake_service.h"
#include "manager/audio_player.h"
#include "manager/mpv_engine.h"
#include "manager/net_manager.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/global_store.h"
#include "store/shell/setting_store.h"
#include "store/shell/theme_store.h"
#include "support/player_doubles.h"
#include "support/root_rig.h"
#include "support/test_support.h"

#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void keysReachTheTabsPage();
    void pageChangesFollowTheAnimationLevel();
    void dialogRouteKeepsThePageBeneath();
    void textInputPageEditsTheCallersText();
    void searchInputTakesTheKeys();
    void escapeClosesTheSheetBeforeThePage();
    void droppedFilesPlay();
    void windowManagerCloseHidesToTheTray();
    void userAvatarIsRound();

private:
    QQuickItem *stack() const { return m_window->findChild<QQuickItem *>(QStringLiteral("pageStack")); }
    QQuickItem *pageAt(int index) const
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(stack(), "get", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    }
    void settle() const { QTRY_VERIFY_WITH_TIMEOUT(!stack()->property("busy").toBool(), 20000); }

    QTemporaryDir m_dir;
    QString m_song;
    std::unique_ptr<RootRig> m_rig;
    WvnAppRoot *m_root = nullptr;
    QQuickWindow *m_window = nullptr;
};

void MainWindowTest::initTestCase()
{
    MpvEngine::setStartOptions({{"ao", "null"}});
    m_song = makeSineWav(m_dir.path(), QStringLiteral("键盘.wav"), 6);
    m_rig = std::make_unique<RootRig>(RootRig::Window::Real);
    m_root = &m_rig->root;
    GlobalStore::appArg = {m_song};
    QVERIFY(m_rig->start());
    m_window = m_root->mainWindow();
    QVERIFY(m_window);
    m_window->resize(1280, 800);
    QTRY_VERIFY_WITH_TIMEOUT(m_root->playlistStore->ssong(), 60000);
    // a first start shows the hello page over the tabs page; the listener closes it
    settle();
    while (WvnRoute_c::to().depth() > 1) {
        WvnRoute_c::back();
        settle();
    }
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void MainWindowTest::cleanupTestCase()
{
    m_rig.reset();
}

void MainWindowTest::keysReachTheTabsPage()
{
    QVERIFY(WvnRoute_c::currentRoute().startsWith(QStringLiteral("/home/")));
    // Esc: the drawer
    const bool drawer = m_root->tabsPage()->drawerOpen();
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_COMPARE(m_root->tabsPage()->drawerOpen(), !drawer);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_COMPARE(m_root->tabsPage()->drawerOpen(), drawer);
    // F12: light and night
    ThemeStore *theme = m_root->themeStore;
    const bool night = theme->isNight();
    QTest::keyClick(m_window, Qt::Key_F12);
    QTRY_COMPARE(theme->isNight(), !night);
    QTest::keyClick(m_window, Qt::Key_F12);
    QTRY_COMPARE(theme->isNight(), night);
    // F11: the immersion mode moves on
    const MyImmersionModel_e immersion = m_root->settingStore->immersionModel;
    QTest::keyClick(m_window, Qt::Key_F11);
    QTRY_VERIFY(m_root->settingStore->immersionModel != immersion);
    // the window follows: full screen while the mode is on, and back
    const auto fullScreenFollows = [this] {
        return m_root->windowLayer()->isFullScreen() == (m_root->settingStore->immersionModel == MyImmersionModel_e::Enable);
    };
    QTRY_VERIFY(fullScreenFollows());
    QTest::keyClick(m_window, Qt::Key_F11);
    QTRY_COMPARE(m_root->settingStore->immersionModel, immersion);
    QTRY_VERIFY(fullScreenFollows());
    // Space: play and pause
    WvnAudioPlayer_c *player = m_root->audioStore->player;
    const bool playing = player->state() == WvnAudioState_e::Play;
    QTest::keyClick(m_window, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT((player->state() == WvnAudioState_e::Play) != playing, 20000);
    // "/": the search page
    QTest::keyClick(m_window, Qt::Key_Slash);
    QTRY_COMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/search"));
    settle();
    WvnRoute_c::back();
    QTRY_VERIFY(WvnRoute_c::currentRoute().startsWith(QStringLiteral("/home/")));
    settle();
    // left before its input took the keys, the search page does not take them on its way out
    QTest::qWait(600);
    // Ctrl+Enter: the now-playing page
    QTest::keyClick(m_window, Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/musicWarp"));
    settle();
    WvnRoute_c::back();
    QTRY_VERIFY(WvnRoute_c::currentRoute().startsWith(QStringLiteral("/home/")));
    settle();
    // back on the tabs page, its keys work again once the page has its focus back (a
    // key sent before that is not delivered: sent again, it cannot toggle twice)
    const auto escapeUntil = [this](bool open) {
        for (int i = 0; i < 10 && m_root->tabsPage()->drawerOpen() != open; ++i) {
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTest::qWaitFor([this, open] { return m_root->tabsPage()->drawerOpen() == open; }, 2000);
        }
        return m_root->tabsPage()->drawerOpen() == open;
    };
    QVERIFY(escapeUntil(!drawer));
    QVERIFY(escapeUntil(drawer));
}

void MainWindowTest::pageChangesFollowTheAnimationLevel()
{
    SettingStore *settings = m_root->settingStore;
    // animations on and no window effect: the stack's transition
    settings->setUseAnimatedLevel(MyAnimatedLevel_e::Height, false);
    WvnRoute_c::to().open(QStringLiteral("/setting"));
    QVERIFY(stack()->property("busy").toBool());
    settle();
    WvnRoute_c::back();
    settle();
    // animations off: the page is there at once, both ways
    settings->setUseAnimatedLevel(MyAnimatedLevel_e::Disable, false);
    WvnRoute_c::to().open(QStringLiteral("/setting"));
    QVERIFY(!stack()->property("busy").toBool());
    QCOMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/setting"));
    WvnRoute_c::back();
    QVERIFY(!stack()->property("busy").toBool());
    settings->setUseAnimatedLevel(MyAnimatedLevel_e::Height, false);
}

void MainWindowTest::dialogRouteKeepsThePageBeneath()
{
    QQuickItem *tabs = pageAt(0);
    QVERIFY(tabs);
    WvnRoute_c::to().open(QStringLiteral("/global/textInput"));
    settle();
    QCOMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/global/textInput"));
    QVERIFY(tabs->isVisible()); // not opaque: the tabs page stays drawn under the dialog
    WvnRoute_c::back();
    settle();
    // an opaque page hides what is beneath once it has opened
    WvnRoute_c::to().open(QStringLiteral("/setting"));
    settle();
    QVERIFY(!tabs->isVisible());
    WvnRoute_c::back();
    settle();
    QVERIFY(tabs->isVisible());
}

// The page shows the caller's title and tip, and what is typed lands in the caller's box,
// which its confirm reads.
void MainWindowTest::textInputPageEditsTheCallersText()
{
    QString confirmed;
    TextInputPageOptions options;
    options.title = QStringLiteral("添加路径");
    options.tip = QStringLiteral("请输入歌曲文件夹路径");
    options.onConfirm = [&confirmed](TextInputPageArg_c *arg) {
        confirmed = arg->bindStr()->value();
        WvnRoute_c::back();
    };
    TextInputPageArg_c arg(options);
    WvnRoute_c::to().open(QStringLiteral("/global/textInput"), QVariant::fromValue<QObject *>(&arg));
    settle();
    const QStringList shown = DebugProbe::texts(m_window->contentItem());
    QVERIFY2(shown.contains(options.title) && shown.contains(options.tip), qPrintable(shown.join(u'|')));
    QTRY_VERIFY(m_window->activeFocusItem() && m_window->activeFocusItem()->inherits("QQuickTextEdit"));
    for (const char c : {'m', 'u', 's', 'i', 'c'})
        QTest::keyClick(m_window, c);
    QTRY_COMPARE(arg.bindStr()->value(), QStringLiteral("music"));
    auto *page = m_window->findChild<TextInputPage *>();
    QVERIFY(page);
    page->confirm();
    QCOMPARE(confirmed, QStringLiteral("music"));
    settle();
    QVERIFY(WvnRoute_c::currentRoute().startsWith(QStringLiteral("/home/")));
}

void MainWindowTest::searchInputTakesTheKeys()
{
    WvnRoute_c::to().open(QStringLiteral("/search"));
    settle();
    const auto inSearchInput = [this] {
        for (QQuickItem *i = m_window->activeFocusItem(); i; i = i->parentItem())
            if (i->objectName() == QStringLiteral("searchInput"))
                return true;
        return false;
    };
    QTRY_VERIFY(inSearchInput());
    for (const char c : {'j', 'a', 'z', 'z'})
        QTest::keyClick(m_window, c);
    QTRY_COMPARE(m_window->activeFocusItem()->property("text").toString(), QStringLiteral("jazz"));
    WvnRoute_c::back();
    settle();
    QVERIFY(WvnRoute_c::currentRoute().startsWith(QStringLiteral("/home/")));
}

namespace {
QCoro::Task<> escapeTestAlert(bool dismissible)
{
    MyAlertOptions options;
    options.enableDismissible = dismissible;
    auto showing = MySheets::showAlert(QStringLiteral("提示"), options);
    co_await showing;
}
} // namespace

void MainWindowTest::escapeClosesTheSheetBeforeThePage()
{
    WvnRoute_c::to().open(QStringLiteral("/songs/local"));
    settle();
    QCOMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/songs/local"));
    // the sheet shows: its panel is in the window
    const auto sheetShows = [this] { return !DebugProbe::find(m_window->contentItem(), QStringLiteral("提示"), false).isEmpty(); };
    detach(escapeTestAlert(true), "test.alert");
    QTRY_VERIFY(sheetShows());
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(MySheets::get().sheets().isEmpty());
    QCOMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/songs/local"));
    // a sheet that must be answered stays, and the page with it
    detach(escapeTestAlert(false), "test.alert");
    QTRY_VERIFY(sheetShows());
    QTest::keyClick(m_window, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(MySheets::get().sheets().size(), 1);
    QCOMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/songs/local"));
    MySheets::get().back();
    QTRY_VERIFY(MySheets::get().sheets().isEmpty());
    // without a sheet the key is the page's again
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(WvnRoute_c::currentRoute() != QStringLiteral("/songs/local"));
    settle();
}

void MainWindowTest::droppedFilesPlay()
{
    const QString dropped = makeSineWav(m_dir.path(), QStringLiteral("拖进来的.wav"), 6);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dropped)});
    const QPoint at(m_window->width() / 2, m_window->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &drop);
    PlaylistStore *queue = m_root->playlistStore;
    QTRY_VERIFY_WITH_TIMEOUT(queue->ssong() && queue->ssong()->audio.first().src == dropped, 60000);
    QCOMPARE(queue->slistPid(), PlaylistEntity_c::pidTemp);
}

void MainWindowTest::windowManagerCloseHidesToTheTray()
{
    QVERIFY(QCoro::waitFor(m_root->globalStore->setExitAppBtnClickEventType(ExitAppBtnClickEventType_e::HideApp)));
    int closes = 0;
    MyGlobalStoreBase::setCloseHandler([&closes] { ++closes; });
    QVERIFY(m_window->isVisible());
    m_window->close(); // as Alt+F4 or the taskbar's close asks
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(closes, 0);
    GlobalStore::desktopShowWindow();
    QTRY_VERIFY(m_window->isVisible());
    MyGlobalStoreBase::setCloseHandler({});
}

void MainWindowTest::userAvatarIsRound()
{
    // the login page's and the drawer's avatar: the built-in picture in a circle
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Wavenest.Shell\nWindow { width: 200; height: 200; visible: true; color: \"#ff0000\"\n"
                      "  UserIcon { objectName: \"avatar\"; width: 200; height: 200 } }",
                      QUrl(QStringLiteral("file:///avatar_scene.qml")));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QImage shot;
    // the picture loads off the UI thread: its middle stops being the window's red
    QTRY_VERIFY((shot = window->grabWindow(), shot.pixelColor(100, 100) != QColor(Qt::red)));
    // the corners are outside the circle: the window shows there
    for (const QPoint corner : {QPoint(3, 3), QPoint(196, 3), QPoint(3, 196), QPoint(196, 196)})
        QCOMPARE(shot.pixelColor(corner), QColor(Qt::red));
}

WVN_TEST_MAIN(MainWindowTest)
#include "main_window_x11_test.moc"
