// test-label: shell
// The settings pages against the real setting, theme, global and playlist stores
// (rows in memory): the menu's routes, the permission requests in order, the
// interface rows and their popups, the theme page's flows, and the scale and
// margin steppers with their drift and limits.
#include "app/settings/setting_pages.h"
#include "app/shell/route_table.h"
#include "manager/view_str.h"
#include "platform/permissions.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/setting_keys/playback.h"
#include "quillon/util/setting_keys/playlists.h"
#include "quillon/util/setting_keys/shell.h"
#include "store/shell/global_store.h"
#include "store/shell/image_picker.h"
#include "store/playback/music_warp_background.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"
#include "store/shell/theme_store.h"
#include "support/fake_color_scheme.h"
#include "support/memory_settings_rows.h"
#include "support/popup_double.h"
#include "support/setting_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

namespace Key = WvnSettingKey;

// Answers each request after `delayMs` on the test clock, as the test says.
struct PacedPermissions final : ISystemPermissions {
    // Zero answers inside the call without a sleep. Above zero, the request stays pending until
    // the test clock has moved that far, so a test decides when a reply arrives.
    qint64 delayMs = 0;
    WvnPermissionAnswer_e answer = WvnPermissionAnswer_e::Granted;
    // Filled when a request starts, while `answered` grows when it finishes. The gap between the
    // two is the number of requests still waiting.
    QList<WvnPermission_e> asked;
    int answered = 0;
    QCoro::Task<WvnPermissionAnswer_e> request(WvnPermission_e permission) override
    {
        // Recorded before the sleep, so a test can see that a request was made while its answer is
        // still outstanding.
        asked << permission;
        if (delayMs > 0) {
            auto nap = Clock::sleep(std::chrono::milliseconds(delayMs));
            co_await nap;
        }
        ++answered;
        // `answer` is read after the sleep, so a test that changes it while a request is pending
        // changes that request's reply too.
        co_return answer;
    }
};

// Fills nothing but the name, which is enough where a test looks at `currentRoute()` and makes no
// page from the route.
MyRoutePage_c settingRoute(const QString &name)
{
    MyRoutePage_c r;
    r.name = name;
    return r;
}

// A navigator that knows every name it is asked to open.
struct SettingNav {
    MyRoute_c nav;
    explicit SettingNav(const QStringList &names)
    {
        QList<MyRoutePage_c> routes{settingRoute(MyRoute_c::unknownRoute)};
        for (const QString &n : names)
            routes << settingRoute(n);
        nav.setRoutes(routes);
    }
};

// The stores the pages read, made and loaded over rows in memory.
struct SettingPagesRig {
    // Members are destroyed in reverse order of declaration. The rows stand before the stores, so
    // they exist before any store loads and are still there when the stores go.
    MemorySettingsRows rows;
    FakeColorScheme scheme;
    RecordingEffectLayer effects;
    SettingStore settings;
    ThemeStore theme;
    GlobalStore global;
    PlaylistStore playlists;
    // Holds plain pointers to the stores above, so it must not outlive them. `navigator` is not
    // filled by the constructor; a test whose taps open another page sets it before making the
    // state.
    AppStores stores;
    MyRoute_c nav;
    QObject owner; // of the states made here; goes first
    // The store pointers are set before `nav` gets the context, and the colour scheme and effect
    // layer are in place before the theme loads, so loading already runs against the doubles. The
    // setting and theme loads are waited for, so a page made afterwards sees loaded values.
    SettingPagesRig()
    {
        stores.setting = &settings;
        stores.theme = &theme;
        stores.global = &global;
        stores.playlist = &playlists;
        nav.setRoutes(settingsRoutes());
        nav.setContext(&stores);
        theme.setColorScheme(&scheme);
        theme.effectLayer = &effects;
        playlists.onInit();
        wait(settings.initDo());
        wait(theme.initDo());
        // Drops whatever the loading wrote, so `writesOf()` counts from zero and a test can expect
        // an exact number of writes.
        rows.writes.clear();
    }
    // the state the route `name` makes from these stores, as it makes it for its page
    template <class State>
    State &make(const char *name)
    {
        // `owner` becomes the state's parent and deletes it; callers get a reference and must not
        // delete it. The cast gives null both when the route makes no state and when it makes one
        // of another type. A reference cannot express that, so the run is aborted with the route's
        // name.
        auto *state = qobject_cast<State *>(nav.makeState(QString::fromLatin1(name), &owner));
        if (!state)
            qFatal("%s makes no state of its page", name);
        return *state;
    }
    // the writes of one row, in order
    QList<std::optional<QString>> writesOf(qint64 key) const
    {
        // A removal is counted as a write as well: choosing the default start page in uiStartPage
        // raises the count to 2 although the row is gone afterwards.
        QList<std::optional<QString>> out;
        for (const auto &w : rows.writes)
            if (w.first == key)
                out << w.second;
        return out;
    }
};

QStringList titlesOf(const MySimpleListController *c)
{
    // Reads the controller's own list, whereas `shownRow()` goes through the variant list handed
    // to the view. Titles are compared as a whole list, so a missing, extra or moved row fails
    // too.
    QStringList out;
    for (const MySettingListItemData_c &r : c->list())
        out << r.title;
    return out;
}

int rowNamed(const MySimpleListController *c, const QString &title)
{
    // Gives the first match, or -1 when no title fits. Tests look rows up by title so that a row
    // inserted higher up does not shift what they tap.
    const QList<MySettingListItemData_c> &rows = c->list();
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).title == title)
            return i;
    return -1;
}

MySettingListItemData_c shownRow(const MySimpleListController *c, int index)
{
    // `value(index)` gives an empty variant for an index outside the list, which turns into a
    // default-made row. A -1 from `rowNamed()` therefore ends in a failed comparison and not in a
    // read out of bounds.
    return c->rowsVariant().value(index).value<MySettingListItemData_c>();
}

// The open select sheet's row titled `title` (with or without the default mark).
int sheetRow(const QString &title)
{
    // No open sheet, or one without a row controller, gives -1 just like a title that is not
    // found.
    MySheet *top = MySheets::get().top();
    if (!top || !top->controller())
        return -1;
    const QList<MySettingListItemData_c> &rows = top->controller()->list();
    // The second comparison lets a test name the value alone: "自动" finds the row shown as
    // "自动（默认）", while "网格布局" matches as it stands.
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).title == title || rows.at(i).title == title + QStringLiteral("（默认）"))
            return i;
    return -1;
}

QString pngFile(const QTemporaryDir &dir)
{
    // One flat colour in a small size is enough, since the tests look at where the picture is
    // stored and not at its pixels. `save()` takes the format from the ".png" ending. The file
    // lives as long as `dir`, so the caller keeps the directory until the last read.
    QImage img(16, 9, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    const QString path = dir.filePath(QStringLiteral("pick.png"));
    img.save(path);
    return path;
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each function
// and each data row. A test makes its own rig, so nothing but the process-wide singletons could
// carry over, and init() resets those used here.
class SettingPagesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menuOpensEveryPage();
    void permissionRequests();
    void uiRowsAndSwitches();
    void uiChoices();
    void uiStartPage();
    void uiSonglistScroll();
    void uiAnimationLevel();
    void themeModeAndTimes();
    void themeWindowStyle();
    void themePictures();
    void themeListRows();
    void themeWeatherDialog();
    // The `_data` ending ties this slot to `paddingSteps`: it fills the table, and the test then
    // runs once per row.
    void paddingSteps_data();
    void paddingSteps();
    void paddingResetAndLabels();
};

// Translations, popups, sheets and the weather choice live in the process and not in the rig, so
// they are put back by hand before each test. The locale is fixed because the tests compare the
// Chinese texts literally.
void SettingPagesTest::init()
{
    WvnTranslations::get().setTables(MyViewStr_c::keys());
    WvnTranslations::get().setLocale(QLocale(QStringLiteral("zh_CN")));
    MyPopup::get().resetForTests();
    MySheets::get().resetForTests();
    // Comes after the reset and is said by hand, since these tests draw no view that could report
    // an overlay. The later tests rely on sheets opening without one.
    MySheets::get().setOverlayReady(true);
    MusicWarpBackgroundType_c::resetForTests();
}

void SettingPagesTest::cleanup()
{
    // The ports set by themePictures capture that test's locals by reference, so they must not
    // stay installed once it returns. Doing it here also covers a test that a failed check left
    // early.
    MyImagePicker_c::setPorts({});
}

void SettingPagesTest::menuOpensEveryPage()
{
    // The routes come from the page's own entries and are then held against a literal list. That
    // pins both their order and their number, so the loop below can use one index for entries,
    // rows and routes.
    QStringList routes;
    for (const auto &e : WvnSettingMenuPage::entries())
        routes << QString::fromLatin1(e.route);
    QCOMPARE(routes, (QStringList{"/plugins/manager", "/setting/ui", "/setting/theme", "/setting/musicplay",
                          "/setting/lyric", "/setting/cacheManager", "/setting/systemPermission", "/setting/about"}));
    SettingNav n(routes);
    // Made directly from a navigator, without the rig, as the menu needs no store for its rows or
    // its taps.
    WvnSettingMenuPage menu(&n.nav);
    QCOMPARE(titlesOf(menu.controller()),
             (QStringList{"插件", "界面", "主题", "音视频播放", "歌词", "缓存/下载", "系统权限", "关于"}));
    for (int i = 0; i < routes.size(); ++i) {
        const MySettingListItemData_c row = shownRow(menu.controller(), i);
        QCOMPARE(row.trailing, MySettingTrailing_e::Arrow);
        QCOMPARE(row.leaderSvgImg, QString::fromLatin1(WvnSettingMenuPage::entries().at(i).picture));
        // The route is checked right after the tap, without waiting, so opening a page from the
        // menu has to happen within the tap itself.
        menu.controller()->tap(i);
        QCOMPARE(n.nav.currentRoute(), routes.at(i));
    }
}

void SettingPagesTest::permissionRequests()
{
    // Stands before the rig so that the page's delayed refresh and the pauses in
    // `PacedPermissions` are measured on it. Time then moves in `advance()` alone, and the counts
    // below are exact.
    ManualClock clock;
    SettingPagesRig rig;
    PacedPermissions platform;
    platform.delayMs = 100;
    platform.answer = WvnPermissionAnswer_e::Denied; // a refusal changes nothing
    rig.settings.permissions = &platform;

    WvnPermissionSettingPage &page = rig.make<WvnPermissionSettingPage>("/setting/systemPermission");
    MySimpleListController *c = page.controller();
    QCOMPARE(titlesOf(c), (QStringList{"显示通知", "显示悬浮窗", "读写系统存储", "网络访问", "屏幕常亮"}));
    QCOMPARE(shownRow(c, 0).infoCross, QStringLiteral("用于在系统通知栏显示音乐通知"));
    // Attached after the page is made but before the clock moves, so the delayed refresh is the
    // first change it can count.
    QSignalSpy refreshes(c, &MySimpleListController::changed);
    clock.advance(WvnPermissionSettingPage::refreshAfterMs);
    QCOMPARE(refreshes.count(), 1); // once, half a second after the page is made

    // "网络访问" and "屏幕常亮" do nothing
    c->tap(3);
    c->tap(4);
    QVERIFY(platform.asked.isEmpty());
    QCOMPARE(refreshes.count(), 1);

    // storage: audio, video, storage, each asked only after the previous answered
    c->tap(2);
    QCOMPARE(platform.asked, QList<WvnPermission_e>{WvnPermission_e::AudioFiles});
    // The chain on the clock, counted from the tap: audio is answered at 100 ms, which asks for
    // video; video at 200 ms, which asks for storage; storage at 300 ms. At 99 ms there is still
    // one request. The list is refreshed once, after the third answer, so the count goes from 1 to
    // 2 and not to 4.
    clock.advance(99);
    QCOMPARE(platform.asked.size(), 1);
    clock.advance(1);
    QCOMPARE(platform.asked, (QList<WvnPermission_e>{WvnPermission_e::AudioFiles, WvnPermission_e::VideoFiles}));
    clock.advance(100);
    QCOMPARE(platform.asked.size(), 3);
    QCOMPARE(platform.asked.last(), WvnPermission_e::Storage);
    QCOMPARE(refreshes.count(), 1);
    clock.advance(100);
    QCOMPARE(platform.answered, 3);
    QCOMPARE(refreshes.count(), 2);

    // The second tap does not wait for the first. Both requests sleep side by side, so a single
    // advance of 100 ms answers both, and their two refreshes bring the count from 2 to 4.
    c->tap(0);
    c->tap(1);
    clock.advance(100);
    // `mid(3)` skips the three storage requests made above.
    QCOMPARE(platform.asked.mid(3), (QList<WvnPermission_e>{WvnPermission_e::Notification, WvnPermission_e::Overlay}));
    QCOMPARE(refreshes.count(), 4);

    // refused or granted, the store answers true
    auto asking = rig.settings.requestPermission(MySystemPermission_e::SystemStorageA13);
    // The clock has to move before the wait: the answer lies 100 ms ahead on a clock that does not
    // run by itself.
    clock.advance(100);
    QVERIFY(wait(std::move(asking)));
    QCOMPARE(platform.asked.last(), WvnPermission_e::StorageExtra);

    // the desktop has nothing to ask: granted at once
    DesktopPermissions desktop;
    QCOMPARE(wait(desktop.request(WvnPermission_e::Storage)), WvnPermissionAnswer_e::Granted);
}

void SettingPagesTest::uiRowsAndSwitches()
{
    SettingPagesRig rig;
    // Knows the one route this test opens, and is handed over before the page is made.
    SettingNav n({"/setting/ui/windowPadding"});
    rig.stores.navigator = &n.nav;
    WvnUISettingPage &page = rig.make<WvnUISettingPage>("/setting/ui");
    MySimpleListController *c = page.controller();
    QCOMPARE(titlesOf(c), (QStringList{"窗口置顶", "沉浸模式", "方形歌曲图", "歌曲图旋转", "歌曲图波浪",
                              "歌曲图上下滑切歌", "在歌曲列表中显示歌曲图", "列表边界渐变", "离线启动『塔文』",
                              "列表网格布局", "App启动位置", "标题栏退出按钮点击效果", "显示迷你歌词",
                              "歌单播放位置记录", "屏幕缩放与边距调整", "键盘快捷键"}));
    QCOMPARE(shownRow(c, 0).leaderSvgName, QStringLiteral("pin_l"));
    QCOMPARE(shownRow(c, 1).leaderSvgName, QStringLiteral("star2_l"));

    // a switch shows its store's value and a tap flips it, writing its row
    struct Case {
        const char *title;
        qint64 key;
        // Whether flipping the switch must also send the app-wide `rebuild()` signal. In the table
        // below that holds for the rotating and the waving picture, and the other five must stay
        // silent.
        bool rebuilds;
    };
    const QList<Case> cases{{"方形歌曲图", Key::ShowSquareIcon, false}, {"歌曲图旋转", Key::EnableIconRotate, true},
        {"歌曲图波浪", Key::EnableIconWave, true}, {"歌曲图上下滑切歌", Key::EnableIconUpDownSwitchSong, false},
        {"在歌曲列表中显示歌曲图", Key::ShowIconInSongs, false}, {"列表边界渐变", Key::ShowListMask, false},
        {"离线启动『塔文』", Key::OfflineInitApp, false}};
    for (const Case &k : cases) {
        const int at = rowNamed(c, QString::fromUtf8(k.title));
        // The old value is read from the row rather than assumed, so the check does not depend on
        // any default: the expected text is simply its opposite.
        const bool before = shownRow(c, at).switchValue;
        // Made anew in each round, so its count starts at zero for each switch.
        QSignalSpy rebuilds(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
        c->tap(at);
        // The row is written through the event loop and may come after the tap returns, hence the
        // retrying check. The shown value and the rebuild count are checked once it has arrived.
        QTRY_COMPARE(rig.writesOf(k.key).size(), 1);
        QCOMPARE(rig.writesOf(k.key).last(), std::optional<QString>(before ? QStringLiteral("false") : QStringLiteral("true")));
        QCOMPARE(shownRow(c, at).switchValue, !before); // redrawn from the store
        QCOMPARE(rebuilds.count(), k.rebuilds ? 1 : 0);
    }
    // a change made elsewhere shows at once
    rig.settings.setShowSquareIcon(false);
    QCOMPARE(shownRow(c, rowNamed(c, QStringLiteral("方形歌曲图"))).switchValue, false);

    c->tap(rowNamed(c, QStringLiteral("屏幕缩放与边距调整")));
    QCOMPARE(n.nav.currentRoute(), QStringLiteral("/setting/ui/windowPadding"));

    // the shortcut list: 18 rows, keys beside, taps do nothing
    c->tap(rowNamed(c, QStringLiteral("键盘快捷键")));
    // Opening a sheet is asynchronous as well, so tests wait for `top()` to become non-null before
    // they use it.
    QTRY_VERIFY(MySheets::get().top());
    MySheet *keys = MySheets::get().top();
    QCOMPARE(keys->title(), QStringLiteral("键盘快捷键"));
    QCOMPARE(keys->controller()->list().size(), 18);
    QCOMPARE(keys->controller()->list().at(3).title, QStringLiteral("进入播放页面"));
    QCOMPARE(keys->controller()->list().at(3).trailingText, QStringLiteral("Ctrl + Enter"));
    QCOMPARE(keys->controller()->list().at(0).trailing, MySettingTrailing_e::None);
    // In a choice sheet a tapped row is a pick. Here the same sheet must still be on top
    // afterwards.
    keys->tapRow(1);
    QCOMPARE(MySheets::get().top(), keys);
}

void SettingPagesTest::uiChoices()
{
    SettingPagesRig rig;
    WvnUISettingPage &page = rig.make<WvnUISettingPage>("/setting/ui");
    MySimpleListController *c = page.controller();

    // the layout choice lists its values with the default marked and its popup text
    const int layout = rowNamed(c, QStringLiteral("列表网格布局"));
    QCOMPARE(shownRow(c, layout).trailingText, QStringLiteral("自动"));
    c->tap(layout);
    QTRY_VERIFY(MySheets::get().top());
    MySheet *sheet = MySheets::get().top();
    QCOMPARE(sheet->title(), QStringLiteral("列表网格布局"));
    QCOMPARE(sheet->depict(), QStringLiteral("重启『塔文』生效"));
    QCOMPARE(titlesOf(sheet->controller()), (QStringList{"自动（默认）", "列表布局", "网格布局"}));
    QCOMPARE(sheet->controller()->list().at(0).infoCross,
             QStringLiteral("当屏幕宽高比例接近手机时使用列表布局，接近平板或横屏时使用网格布局"));
    QCOMPARE(sheet->selectedRows(), QList<int>{0});
    // closing without a pick changes nothing
    sheet->dismiss();
    QTRY_VERIFY(!MySheets::get().top());
    QVERIFY(rig.writesOf(Key::ListLayoutType).isEmpty());

    c->tap(layout);
    QTRY_VERIFY(MySheets::get().top());
    // The row is found by title, whereas the immersion, exit and lyric sheets below are tapped by
    // position, straight after their titles were compared.
    MySheets::get().top()->tapRow(sheetRow(QStringLiteral("网格布局")));
    QTRY_COMPARE(rig.writesOf(Key::ListLayoutType).size(), 1);
    QCOMPARE(rig.settings.listLayoutType, MyListLayoutType_e::GridBox);
    QCOMPARE(shownRow(c, layout).trailingText, QStringLiteral("网格布局"));
    // the current value picked again is written again
    c->tap(layout);
    QTRY_VERIFY(MySheets::get().top());
    // The store does not compare the pick with its current value, so the number of writes goes
    // from 1 to 2 although nothing changes on screen.
    MySheets::get().top()->tapRow(sheetRow(QStringLiteral("网格布局")));
    QTRY_COMPARE(rig.writesOf(Key::ListLayoutType).size(), 2);

    // immersion: names with descriptions; Enable goes full screen at once
    RecordingWindow window;
    rig.settings.window = &window;
    const int immersion = rowNamed(c, QStringLiteral("沉浸模式"));
    c->tap(immersion);
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(titlesOf(MySheets::get().top()->controller()), (QStringList{"仅隐藏（默认）", "开启", "关闭"}));
    MySheets::get().top()->tapRow(1);
    QTRY_COMPARE(rig.settings.immersionModel, MyImmersionModel_e::Enable);
    QTRY_COMPARE(window.fullScreens, QList<bool>{true});
    QCOMPARE(shownRow(c, immersion).trailingText, QStringLiteral("开启"));

    // the exit button's choice is the global store's
    const int exit = rowNamed(c, QStringLiteral("标题栏退出按钮点击效果"));
    c->tap(exit);
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(titlesOf(MySheets::get().top()->controller()), (QStringList{"询问（默认）", "退出", "后台播放"}));
    MySheets::get().top()->tapRow(2);
    // `exitAppBtnClickEventType` belongs to the global store and not to the setting store, yet the
    // page's row has to redraw when it changes.
    QTRY_COMPARE(rig.global.exitAppBtnClickEventType.value(), ExitAppBtnClickEventType_e::HideApp);
    QCOMPARE(shownRow(c, exit).trailingText, QStringLiteral("后台播放"));

    const int mini = rowNamed(c, QStringLiteral("显示迷你歌词"));
    c->tap(mini);
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(titlesOf(MySheets::get().top()->controller()),
             (QStringList{"显示（默认）", "隐藏", "仅横屏时显示", "仅竖屏时显示"}));
    MySheets::get().top()->tapRow(3);
    QTRY_COMPARE(rig.settings.musicWarpMiniLyricShowType.value(), MusicWarpMiniLyricShowType_e::Vonly);
    // `window` was declared after the rig and is destroyed before it, so the store must let go of
    // the pointer first.
    rig.settings.window = nullptr;
}

void SettingPagesTest::uiStartPage()
{
    SettingPagesRig rig;
    WvnUISettingPage &page = rig.make<WvnUISettingPage>("/setting/ui");
    MySimpleListController *c = page.controller();
    const int start = rowNamed(c, QStringLiteral("App启动位置"));
    // Nothing is stored yet; the text shown is that of the default page.
    QCOMPARE(shownRow(c, start).trailingText, QStringLiteral("音乐主页"));

    c->tap(start);
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(titlesOf(MySheets::get().top()->controller()),
             (QStringList{"音乐主页（默认）", "功能主页", "播放页面", "本地歌曲"}));
    MySheets::get().top()->tapRow(3);
    QTRY_COMPARE(rig.writesOf(Key::StartPageName).size(), 1);
    // The row keeps the route, while the page shows its name. The two must not be mixed up when an
    // entry is added.
    QCOMPARE(rig.rows.rows.value(Key::StartPageName), QStringLiteral("/songs/local"));
    QCOMPARE(shownRow(c, start).trailingText, QStringLiteral("本地歌曲"));

    // "/home/music" removes the stored start page
    c->tap(start);
    QTRY_VERIFY(MySheets::get().top());
    MySheets::get().top()->tapRow(0);
    // The second write is a removal. The default is stored as the absence of a row, so the next
    // check looks for the key being gone and not for "/home/music".
    QTRY_COMPARE(rig.writesOf(Key::StartPageName).size(), 2);
    QVERIFY(!rig.rows.rows.contains(Key::StartPageName));
    QCOMPARE(shownRow(c, start).trailingText, QStringLiteral("音乐主页"));

    // a stored page outside the four shows by the fallback name
    rig.settings.setStartPageName(QStringLiteral("/setting/theme"));
    QCOMPARE(shownRow(c, start).trailingText, QStringLiteral("音乐主页"));
}

void SettingPagesTest::uiSonglistScroll()
{
    SettingPagesRig rig;
    using WvnPlaylist::SonglistAutoScrollType_e;
    // A remembered place is put both into the store's memory and into the rows, because changing
    // the choice has to clear the two separately. With either one left empty, the check on it
    // below would pass without proving anything.
    rig.playlists.songlistScrollPostion.insert(QStringLiteral("7"), SonglistItemScrollPostion_c());
    rig.rows.rows.insert(Key::PlaylistScrollPlaces, QStringLiteral("{}"));
    WvnUISettingPage &page = rig.make<WvnUISettingPage>("/setting/ui");
    MySimpleListController *c = page.controller();
    const int row = rowNamed(c, QStringLiteral("歌单播放位置记录"));
    QCOMPARE(shownRow(c, row).trailingText, QStringLiteral("不记录"));
    c->tap(row);
    QTRY_VERIFY(MySheets::get().top());
    MySheet *sheet = MySheets::get().top();
    QCOMPARE(sheet->depict(), QStringLiteral("记录歌单上一次播放的歌曲和进度，当再一次进入歌单时会弹出提示。"));
    QCOMPARE(titlesOf(sheet->controller()), (QStringList{"不记录（默认）", "最后播放的歌曲"}));
    QVERIFY(sheet->controller()->list().at(1).infoCross.startsWith(QStringLiteral("• 记录每个歌单最后播放歌曲")));
    sheet->tapRow(1);
    // Once the new type is visible the places in memory must already be gone, so they are checked
    // without waiting. Their row is removed through the event loop and gets a retrying check.
    QTRY_COMPARE(rig.playlists.songlistScrollType.value(), SonglistAutoScrollType_e::Songsid);
    // the remembered places are forgotten and their row removed
    QVERIFY(rig.playlists.songlistScrollPostion.isEmpty());
    QTRY_VERIFY(!rig.rows.rows.contains(Key::PlaylistScrollPlaces));
    QCOMPARE(shownRow(c, row).trailingText, QStringLiteral("最后播放的歌曲"));
}

void SettingPagesTest::uiAnimationLevel()
{
    SettingPagesRig rig;
    WvnUISettingPage &page = rig.make<WvnUISettingPage>("/setting/ui");
    QCOMPARE(page.levelTexts(), (QStringList{"高", "中", "低", "禁用"}));
    // The page speaks in weights and not in enum values: `level()` and `levels()` give them and
    // `setLevel()` takes them.
    QCOMPARE(page.level(), MyAnimatedLevel_c::weight(MyAnimatedLevel_e::Height));
    QVERIFY(page.levelExplain().endsWith(QStringLiteral("重启『塔文』切换。\n• 开启所有的动画效果")));
    QSignalSpy changed(&page, &WvnUISettingPage::levelChanged);
    QSignalSpy rebuilds(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
    // Third in `levels()`, which matches "低" in the third place of `levelTexts()`; the two lists
    // have to keep the same order.
    page.setLevel(page.levels().at(2).toInt());
    QCOMPARE(rig.settings.animatedLevel, MyAnimatedLevel_e::Low);
    QCOMPARE(rebuilds.count(), 1);
    // The number of signals is left open; it matters that at least one tells the view to read the
    // level again.
    QVERIFY(changed.count() >= 1);
    QVERIFY(page.levelExplain().endsWith(QStringLiteral("仅使用小部分对性能要求低的动画效果")));
    // a weight that is no level changes nothing
    page.setLevel(7);
    QCOMPARE(rig.settings.animatedLevel, MyAnimatedLevel_e::Low);
    QCOMPARE(rebuilds.count(), 1);
}

void SettingPagesTest::themeModeAndTimes()
{
    SettingPagesRig rig;
    WvnThemeSettingPage &page = rig.make<WvnThemeSettingPage>("/setting/theme");
    QCOMPARE(page.useModels().size(), 4);
    QStringList names;
    // The list holds codes in variants, and the names are looked up code by code. Later steps pick
    // from it by position, so this comparison also fixes what `at(1)` and `at(3)` mean.
    for (const QVariant &v : page.useModels())
        names << WvnThemeSettingPage::useModelName(v.toInt());
    QCOMPARE(names, (QStringList{"跟随系统", "跟随时间", "固定白昼", "固定夜间"}));
    QVERIFY(!page.isFollowTime());
    QCOMPARE(page.useModelExplain(), QStringLiteral("• 跟随系统切换白昼和夜间模式"));

    page.chooseUseModel(page.useModels().at(1).toInt());
    QTRY_VERIFY(page.isFollowTime());
    QCOMPARE(page.useModelExplain(), QStringLiteral("• 跟随时间切换白昼和夜间模式，这可能有1分钟左右的延迟"));
    QCOMPARE(page.lightTimeText(), QStringLiteral("7时,0分"));
    QCOMPARE(page.nightTimeText(), QStringLiteral("18时,0分"));

    // closing the sheet without its button changes nothing
    page.openTimeSheet(false);
    QTRY_VERIFY(MySheets::get().top());
    MySheet *sheet = MySheets::get().top();
    QCOMPARE(sheet->title(), QStringLiteral("切换白昼模式时间"));
    QCOMPARE(sheet->textConfirm(), QStringLiteral("确定"));
    // Times travel to and from the sheet as seconds since midnight, so 7:00 is 25200.
    QCOMPARE(sheet->contentProperties().value(QStringLiteral("initialSeconds")).toInt(), 7 * 3600);
    // Turning the wheel to 8:30 (30600 s) changes a draft held by the page. It reaches the store
    // on confirm, and dismissing throws it away.
    page.turnTime(8 * 3600 + 30 * 60);
    sheet->dismiss();
    QTRY_VERIFY(!MySheets::get().top());
    QCOMPARE(rig.theme.lightTime, QTime(7, 0));
    QVERIFY(rig.writesOf(Key::ThemeLightTime).isEmpty());
    page.turnTime(9 * 3600); // no sheet open: ignored
    QCOMPARE(rig.theme.lightTime, QTime(7, 0));

    // turned and confirmed; hours past a day wrap
    page.openTimeSheet(true);
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("切换夜间模式时间"));
    // 25 h 5 min is 90300 s; less one day of 86400 s leaves 3900 s, which is 1:05.
    page.turnTime(25 * 3600 + 5 * 60);
    MySheets::get().top()->confirm();
    QTRY_VERIFY(!MySheets::get().top());
    QTRY_COMPARE(rig.theme.nightTime, QTime(1, 5));
    QCOMPARE(page.nightTimeText(), QStringLiteral("1时,5分"));

    // confirmed untouched: the start itself
    page.openTimeSheet(false);
    QTRY_VERIFY(MySheets::get().top());
    MySheets::get().top()->confirm();
    QTRY_COMPARE(rig.writesOf(Key::ThemeLightTime).size(), 1);
    QCOMPARE(rig.theme.lightTime, QTime(7, 0));

    // day and night themes by family; a theme of the wrong kind changes nothing
    QCOMPARE(page.familyTexts(), (QStringList{"拟物", "扁平", "微光", "透镜"}));
    // The four families stand in the same order in the day and night lists, so position 3 is "透镜"
    // and gives the glass theme.
    page.chooseLightTheme(page.lightThemes().at(3).toInt());
    QCOMPARE(rig.theme.lightIndex, MyThemeIndex_e::GlassLight);
    QCOMPARE(page.lightIndex(), page.lightThemes().at(3).toInt());
    // A day theme offered to the night choice is refused, and the night theme keeps its earlier
    // value. The valid pick that follows shows that the refusal left the choice working.
    page.chooseNightTheme(page.lightThemes().at(0).toInt());
    QCOMPARE(rig.theme.nightIndex, MyThemeIndex_e::tavrinNight);
    page.chooseNightTheme(page.nightThemes().at(1).toInt());
    QCOMPARE(rig.theme.nightIndex, MyThemeIndex_e::NormalNight);

    page.chooseUseModel(page.useModels().at(3).toInt());
    QTRY_VERIFY(!page.isFollowTime());
    QCOMPARE(page.useModelExplain(), QStringLiteral("• 固定使用夜间模式主题"));
}

void SettingPagesTest::themeWindowStyle()
{
    using Style = MyThemeWindowBackgroundStyle_e;
    const QString restart = QStringLiteral("• 重启『塔文』生效");
    {
        // from no effect: the choice waits for a restart, and says so
        SettingPagesRig rig;
        // Stands inside the block with its rig, so both are gone before the second pair is made
        // and no snack bar from here can be counted there.
        ScriptedPopup popup;
        WvnThemeSettingPage &page = rig.make<WvnThemeSettingPage>("/setting/theme");
        QStringList names;
        for (const QVariant &v : page.windowStyles())
            names << WvnThemeSettingPage::windowStyleName(v.toInt());
        QCOMPARE(names, (QStringList{"默认", "透明", "半透明", "模糊 • 毛玻璃", "模糊 • 云母"}));
        QVERIFY(!page.windowStyleExplain().contains(restart));
        // what is true on this platform: no Windows version, transparency needs a compositor
        QVERIFY(!page.windowStyleExplain().contains(QStringLiteral("WIN"), Qt::CaseInsensitive));
        QVERIFY(page.windowStyleExplain().contains(QStringLiteral("窗口合成")));
        // The choice is taken at once, as `windowStyle()` shows, but it is not yet the applied
        // style. That difference is what brings up the snack bar and the restart line.
        wait(page.setWindowStyle(MyThemeWindowBackgroundStyle_c::toCode(Style::Mica)));
        QCOMPARE(page.windowStyle(), MyThemeWindowBackgroundStyle_c::toCode(Style::Mica));
        QCOMPARE(popup.shown(), QStringList{"snack:重启『塔文』生效"});
        QVERIFY(page.windowStyleExplain().endsWith(restart));
    }
    // with Acrylic applied, Mica shows at once: no snack bar, no restart line
    SettingPagesRig rig;
    // Sets up a start with Acrylic: first the style is applied, then the stored choice is made to
    // agree with it. The page therefore begins with no difference between the two, and the step to
    // Mica can happen live.
    wait(rig.theme.initWindowsBackgroundStyle(Style::Acrylic));
    rig.theme.windowBackgroundStyleRow.assign(Style::Acrylic);
    QCOMPARE(rig.theme.appliedWindowBackgroundStyle, Style::Acrylic);
    ScriptedPopup popup;
    WvnThemeSettingPage &page = rig.make<WvnThemeSettingPage>("/setting/theme");
    wait(page.setWindowStyle(MyThemeWindowBackgroundStyle_c::toCode(Style::Mica)));
    QCOMPARE(rig.theme.appliedWindowBackgroundStyle, Style::Mica);
    QVERIFY(popup.shown().isEmpty());
    QVERIFY(!page.windowStyleExplain().contains(restart));
}

void SettingPagesTest::themePictures()
{
    SettingPagesRig rig;
    ScriptedPopup popup;
    QTemporaryDir dir;
    const QString picked = pngFile(dir);
    // The two port functions capture these locals by reference. `cancel` is read on each pick, so
    // the test changes the outcome by flipping it between calls, without setting the ports again.
    int chooses = 0;
    std::optional<EditImagePageArg_c> edited;
    bool cancel = false;
    MyImagePicker_c::Ports ports;
    // A coroutine lambda keeps its captures in the closure object and not in the coroutine's
    // frame. The ports must therefore stay installed until a started pick has finished, which the
    // waits below ensure.
    ports.choose = [&](QString, QString, bool) -> QCoro::Task<std::optional<QString>> {
        ++chooses;
        co_return cancel ? std::nullopt : std::optional<QString>(picked);
    };
    // Stands in for the editing page: it keeps the argument as proof that editing was reached and
    // returns the picked file's bytes unchanged.
    ports.edit = [&](EditImagePageArg_c arg) -> QCoro::Task<std::optional<QByteArray>> {
        edited = arg;
        QFile f(picked);
        f.open(QIODevice::ReadOnly);
        co_return f.readAll();
    };
    MyImagePicker_c::setPorts(ports);

    WvnThemeSettingPage &page = rig.make<WvnThemeSettingPage>("/setting/theme");
    MySimpleListController *day = page.lightPictures();
    QCOMPARE(titlesOf(day), (QStringList{"自定义背景图", "移除自定义背景", "自定义播放页面背景图", "移除自定义播放页面背景"}));
    QCOMPARE(shownRow(day, 0).trailingText, QStringLiteral("『无』"));
    QCOMPARE(shownRow(day, 1).trailing, MySettingTrailing_e::Arrow);

    // a cancelled pick: nothing shown, nothing stored
    cancel = true;
    // The first argument chooses night over day, the second the playing page's picture over the
    // general one. The same pair selects the slot in `removePicture()`.
    wait(page.pickPicture(false, false));
    QCOMPARE(chooses, 1);
    QVERIFY(popup.shown().isEmpty());
    QVERIFY(rig.writesOf(Key::LightBackgroundImg).isEmpty());

    cancel = false;
    QSignalSpy rebuilds(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
    wait(page.pickPicture(false, true));
    QVERIFY(edited);
    QCOMPARE(popup.shown(), QStringList{"snack:这可能需要重启App生效"});
    QVERIFY(rig.theme.lightBackgroundImg.musicWarpImg);
    QVERIFY(!rig.theme.lightBackgroundImg.img);
    // The file is saved under the name of its slot, without an ending, and the store keeps that
    // path. `pick.png` itself is not what the theme refers to.
    const QString saved = rig.theme.lightBackgroundImg.musicWarpImg->src;
    QVERIFY2(saved.endsWith(QStringLiteral("/lightMusicWarpBackgroundImg")), qPrintable(saved));
    QVERIFY(QFileInfo::exists(saved));
    QCOMPARE(rebuilds.count(), 1);
    // Both day slots share one row. This pick is its first write, and of the two text rows just
    // the playing page's changes.
    QTRY_COMPARE(rig.writesOf(Key::LightBackgroundImg).size(), 1);
    QCOMPARE(shownRow(day, 2).trailingText, QStringLiteral("已选择"));
    QCOMPARE(shownRow(day, 0).trailingText, QStringLiteral("『无』"));

    // removing a picture that was never set still asks, and keeps the other slot
    auto removing = page.removePicture(false, false);
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("是否移除自定义背景图"));
    MySheets::get().top()->confirm();
    wait(std::move(removing));
    QVERIFY(!MySheets::get().top());
    QVERIFY(rig.theme.lightBackgroundImg.musicWarpImg);
    // Removing from an empty slot still writes the shared row, now for the second time, and the
    // text has to go on naming the other slot's file.
    QTRY_COMPARE(rig.writesOf(Key::LightBackgroundImg).size(), 2);
    QVERIFY(rig.rows.rows.value(Key::LightBackgroundImg).contains(QStringLiteral("lightMusicWarpBackgroundImg")));

    // cancelled: nothing removed
    removing = page.removePicture(false, true);
    QTRY_VERIFY(MySheets::get().top());
    MySheets::get().top()->cancel();
    wait(std::move(removing));
    QVERIFY(rig.theme.lightBackgroundImg.musicWarpImg);

    // the last picture removed: the row goes
    removing = page.removePicture(false, true);
    QTRY_VERIFY(MySheets::get().top());
    MySheets::get().top()->confirm();
    wait(std::move(removing));
    QVERIFY(rig.theme.lightBackgroundImg.isEmpty());
    // Here the third write is a removal: with both slots empty the row is deleted and not stored
    // as an empty value. The cancelled question before it added no write.
    QTRY_COMPARE(rig.writesOf(Key::LightBackgroundImg).size(), 3);
    QVERIFY(!rig.rows.rows.contains(Key::LightBackgroundImg));
    QCOMPARE(shownRow(day, 2).trailingText, QStringLiteral("『无』"));

    // the night block asks in its own words
    removing = page.removePicture(true, false);
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("是否移除自定义背景图片"));
    MySheets::get().top()->cancel();
    wait(std::move(removing));
}

void SettingPagesTest::themeListRows()
{
    SettingPagesRig rig;
    WvnThemeSettingPage &page = rig.make<WvnThemeSettingPage>("/setting/theme");
    MySimpleListController *c = page.controller();
    QCOMPARE(titlesOf(c), (QStringList{"字体", "降低图片亮度", "播放页面背景样式", "天气背景类型"}));
    QVERIFY(!shownRow(c, 0).hasTap());
    // the font row names a family the texts are really drawn with here
    const QString font = shownRow(c, 0).infoCross;
    const qsizetype open = font.indexOf(QStringLiteral("『")), close = font.lastIndexOf(QStringLiteral("』"));
    QVERIFY2(open >= 0 && close > open, qPrintable(font));
    QVERIFY2(QFontDatabase::families().contains(font.mid(open + 1, close - open - 1)), qPrintable(font));

    // On by default, so the first tap turns it off. The row, the store and the write are checked
    // together.
    QCOMPARE(shownRow(c, 1).switchValue, true);
    c->tap(1);
    QTRY_COMPARE(rig.writesOf(Key::NightImageForegroundColor).size(), 1);
    QCOMPARE(rig.theme.enableNightImageForegroundColor, false);
    QCOMPARE(shownRow(c, 1).switchValue, false);

    QCOMPARE(shownRow(c, 2).trailingText, QStringLiteral("渐变色"));
    c->tap(2);
    QTRY_VERIFY(MySheets::get().top());
    MySheet *sheet = MySheets::get().top();
    QCOMPARE(titlesOf(sheet->controller()), (QStringList{"无", "渐变色（默认）", "天气"}));
    QCOMPARE(sheet->controller()->list().at(0).infoCross, QStringLiteral("• 什么都没有！性能负担小"));
    sheet->tapRow(2);
    QTRY_COMPARE(rig.settings.musicWarpBackgroundType.value(), MusicWarpBackgroundType_e::WeatherAuto);
    QCOMPARE(shownRow(c, 2).trailingText, QStringLiteral("天气"));
}

void SettingPagesTest::themeWeatherDialog()
{
    SettingPagesRig rig;
    ScriptedPopup popup;
    // One kind for the day and one for the night, the least the dialog allows. Both are thus the
    // last of their group, which the refused taps below need.
    QVERIFY(MusicWarpBackgroundType_c::setUseWeatherType({WeatherType_e::heavySnow, WeatherType_e::lightRainy}));
    // Forgets the write made by the line above, so that "nothing written" can be checked after the
    // refused taps.
    rig.rows.writes.clear();
    WvnThemeSettingPage &page = rig.make<WvnThemeSettingPage>("/setting/theme");
    auto showing = page.showWeatherDialog();
    QTRY_VERIFY(MySheets::get().top());
    MySheet *sheet = MySheets::get().top();
    QCOMPARE(sheet->title(), QStringLiteral("天气背景类型"));
    MySimpleListController *rows = sheet->controller();
    // Rows 0 and 6 are headings. The day kinds are rows 1 to 5 and the night kinds rows 7 to 10,
    // and the taps below use these positions.
    QCOMPARE(titlesOf(rows), (QStringList{"白昼主题时使用的天气：", "大雪", "中雪", "雪", "多云", "多云-2",
                                 "夜间主题时使用的天气：", "大雨", "多云夜晚", "雨", "中雨"}));
    // Covers all the rows, headings included, which read as false. The list is thus as long as the
    // titles, and position 1 is 大雪 and position 9 is 雨.
    const auto onOf = [&] {
        QList<bool> on;
        for (int i = 0; i < rows->count(); ++i)
            on << shownRow(rows, i).switchValue;
        return on;
    };
    QCOMPARE(onOf(), (QList<bool>{false, true, false, false, false, false, false, false, false, true, false}));

    // the last day kind cannot go
    rows->tap(1);
    QCOMPARE(popup.toasts(), QStringList{"白昼主题至少需要启用一种天气"});
    QCOMPARE(shownRow(rows, 1).switchValue, true);
    QVERIFY(rig.rows.writes.isEmpty());
    rows->tap(9);
    QCOMPARE(popup.toasts().last(), QStringLiteral("夜间主题至少需要启用一种天气"));

    // another one on: day kinds first, then night kinds, in their order
    rows->tap(4);
    QCOMPARE(shownRow(rows, 4).switchValue, true);
    QCOMPARE(MusicWarpBackgroundType_c::lightWeather(), (QList<WeatherType_e>{WeatherType_e::heavySnow, WeatherType_e::cloudy}));
    QCOMPARE(rig.writesOf(Key::UseWeatherType),
             (QList<std::optional<QString>>{MusicWarpBackgroundType_c::weatherCodesText(
                 {WeatherType_e::heavySnow, WeatherType_e::cloudy, WeatherType_e::lightRainy})}));
    // now the first can go
    rows->tap(1);
    QCOMPARE(shownRow(rows, 1).switchValue, false);
    QCOMPARE(MusicWarpBackgroundType_c::lightWeather(), QList<WeatherType_e>{WeatherType_e::cloudy});
    // Closing the sheet lets the suspended task finish. The page then gives up its rows, so `rows`
    // must not be used after the wait.
    sheet->dismiss();
    wait(std::move(showing));
    QVERIFY(!page.weatherRows());
}

void SettingPagesTest::paddingSteps_data()
{
    // The stepper is passed as an int, which is also what the page's step functions take, so the
    // rows cast the enum values.
    QTest::addColumn<int>("stepper");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("accepted");
    QTest::addColumn<QString>("lastLabel");
    // a margin from 0 stops at the 39th step (the 40th passes 0.4 by drift)
    QTest::newRow("top up") << int(WvnWindowPaddingPage::Top) << true << 39 << QStringLiteral("39 %");
    QTest::newRow("right up") << int(WvnWindowPaddingPage::Right) << true << 39 << QStringLiteral("39 %");
    // Starts at the lower limit, so the very first step is refused and the loop in the test runs
    // zero times.
    QTest::newRow("left down") << int(WvnWindowPaddingPage::Left) << false << 0 << QStringLiteral("0 %");
    // the scale from 1 stops at 0.50999… and at 1.49
    QTest::newRow("scale down") << int(WvnWindowPaddingPage::Scale) << false << 49 << QStringLiteral("50 %");
    QTest::newRow("scale up") << int(WvnWindowPaddingPage::Scale) << true << 49 << QStringLiteral("149 %");
}

void SettingPagesTest::paddingSteps()
{
    QFETCH(int, stepper);
    QFETCH(bool, up);
    QFETCH(int, accepted);
    QFETCH(QString, lastLabel);
    SettingPagesRig rig;
    WvnWindowPaddingPage &page = rig.make<WvnWindowPaddingPage>("/setting/ui/windowPadding");
    // The four margins share one row, while the scale has its own.
    const qint64 key = stepper == WvnWindowPaddingPage::Scale ? Key::WindowScan : Key::WindowPadding;
    QSignalSpy rebuilds(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
    int n = 0;
    // The condition itself takes the step, so `n` counts the accepted ones and the loop ends at
    // the first refusal.
    while (up ? page.stepUp(stepper) : page.stepDown(stepper)) {
        ++n;
        // Eleven additions of 0.01 fall just short of 0.11, so the cut-off label still says 10.
        // Computing the margin as a step number times 0.01 would change this.
        if (stepper == WvnWindowPaddingPage::Top && n == 11)
            QCOMPARE(page.labels().at(stepper), QStringLiteral("10 %")); // 0.10999…
        // Ends the test if a limit is ever lost, which would otherwise loop forever. The highest
        // count expected in the table is 49.
        QVERIFY(n <= 200);
    }
    QCOMPARE(n, accepted);
    QCOMPARE(page.labels().at(stepper), lastLabel);
    // each accepted step wrote its row and rebuilt once; the refused one did neither
    QTRY_COMPARE(rig.writesOf(key).size(), accepted);
    QCOMPARE(rebuilds.count(), accepted);
    // Asks once more at the limit: a refusal must be repeatable and must not rebuild.
    QVERIFY(!(up ? page.stepUp(stepper) : page.stepDown(stepper)));
    QCOMPARE(rebuilds.count(), accepted);
}

void SettingPagesTest::paddingResetAndLabels()
{
    QCOMPARE(WvnWindowPaddingPage::label(1.0), QStringLiteral("100 %"));
    QCOMPARE(WvnWindowPaddingPage::label(0.05), QStringLiteral("5 %"));
    QCOMPARE(WvnWindowPaddingPage::label(0.0), QStringLiteral("0 %"));
    // Converting NaN to an integer is undefined in C++, so a change to `label()` has to keep this
    // case apart from the ordinary calculation.
    QCOMPARE(WvnWindowPaddingPage::label(std::nan("")), QStringLiteral("0 %"));
    QCOMPARE(WvnWindowPaddingPage::title(WvnWindowPaddingPage::Bottom), QStringLiteral("屏幕下边距"));

    SettingPagesRig rig;
    WvnWindowPaddingPage &page = rig.make<WvnWindowPaddingPage>("/setting/ui/windowPadding");
    // One label per stepper, at the position of its enum value: the scale first, then the four
    // margins.
    QCOMPARE(page.labels(), (QStringList{"100 %", "0 %", "0 %", "0 %", "0 %"}));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(page.stepDown(WvnWindowPaddingPage::Scale));
        QVERIFY(page.stepUp(WvnWindowPaddingPage::Bottom));
    }
    QCOMPARE(page.labels().at(WvnWindowPaddingPage::Bottom), QStringLiteral("3 %"));
    page.reset(WvnWindowPaddingPage::Scale);
    page.reset(WvnWindowPaddingPage::Bottom);
    // A reset sets the value itself and does not step back, so no drift is left over. The texts
    // checked below show it, as "1.0" and "0.0" would otherwise carry stray digits.
    QCOMPARE(rig.theme.windowScan, 1.0);
    QCOMPARE(rig.theme.windowPadding.bottom, 0.0);
    QCOMPARE(page.labels(), (QStringList{"100 %", "0 %", "0 %", "0 %", "0 %"}));
    QTRY_COMPARE(rig.rows.rows.value(Key::WindowScan), QStringLiteral("1.0"));
    QCOMPARE(rig.rows.rows.value(Key::WindowPadding),
             QStringLiteral("{\"top\":0.0,\"bottom\":0.0,\"left\":0.0,\"right\":0.0}"));
    // a margin step keeps the other sides
    QVERIFY(page.stepUp(WvnWindowPaddingPage::Left));
    // One step is 0.01. All four sides are written together, so a step has to carry the other
    // three along unchanged.
    QCOMPARE(rig.theme.windowPadding.left, 0.01);
    QCOMPARE(rig.theme.windowPadding.bottom, 0.0);
    // out-of-range steppers are ignored
    QVERIFY(!page.stepUp(9));
    page.reset(-1);
}

// The class with `Q_OBJECT` is defined in a .cpp, so the generated moc code has to be included
// here, after the full definition.
WVN_TEST_MAIN(SettingPagesTest)
#include "setting_pages_test.moc"
