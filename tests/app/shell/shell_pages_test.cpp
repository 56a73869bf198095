// test-label: shell
// The shell's pages: the first start's order (agreement, tab 0, hello) and its
// decline, the hello page's tabs and taps, the home grid under the plug-in switches,
// the music page's stored collection and sign-in state, and the drawer's rows.
#include "app/shell/first_page.h"
#include "app/shell/hello_page.h"
#include "app/shell/home_pages.h"
#include "app/shell/main_drawer.h"
#include "database/manager/database.h"
#include "quillon/componets/global/kit.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "platform/device_info.h"
#include "support/test_support.h"
#include "support/user_fixture.h"

#include <QSignalSpy>

// The "switches" column of the grid test carries this struct through Qt's meta-type system, from
// the data function to QFETCH.
Q_DECLARE_METATYPE(WvnPluginSwitches)

namespace {

// Sets the name alone and leaves the other fields at their defaults, since these tests compare
// route names and stack depth and show no view.
MyRoutePage_c shellRoute(const QString &name)
{
    MyRoutePage_c r;
    r.name = name;
    return r;
}

// A navigator that knows every name it is asked to open.
struct Nav {
    MyRoute_c nav;
    explicit Nav(QStringList names)
    {
        // The unknown route is put in first, so a caller lists only the pages it cares about: two
        // names make a table of three routes.
        QList<MyRoutePage_c> routes{shellRoute(MyRoute_c::unknownRoute)};
        for (const QString &n : names)
            routes << shellRoute(n);
        // Registering opens nothing. The stack stays empty until a test or the code under test
        // opens a page, which is what lets a declined agreement be checked by depth 0.
        nav.setRoutes(routes);
    }
};

} // namespace

// Qt Test runs the private slots in declaration order, with init() ahead of each one; a slot
// ending in _data supplies the rows for its namesake.
class ShellPagesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstStartOpensTabZeroThenHello();
    void declinedAgreementOpensNothing();
    void sheetAgreementAnswers();
    void newVersionShowsWhatIsNew();
    void helloTabIsKeptForTheRun();
    void helloTaps();
    void homeGridFollowsTheSwitches_data();
    void homeGridFollowsTheSwitches();
    void switchesFromPluginRows();
    void homeEntriesNeedingAnAccountRefuseAGuest();
    void musicCollectionCode_data();
    void musicCollectionCode();
    void musicPageSignedInAndOut();
    void musicPlaybackLyricArea();
    void drawerRows();
};

// The popup and sheet managers are single objects shared by the whole run, so a toast or sheet
// left by one test would show up in the next. HelloPageState is shared too but is not reset here:
// a test that changes its tab has to put Recommend back itself.
void ShellPagesTest::init()
{
    WvnTranslations::get().setTables(MyViewStr_c::keys());
    // Expected texts are Chinese literals, so the locale is fixed here and not taken from the
    // machine.
    WvnTranslations::get().setLocale(QLocale(QStringLiteral("zh_CN")));
    MyPopup::get().resetForTests();
    MySheets::get().resetForTests();
}

void ShellPagesTest::firstStartOpensTabZeroThenHello()
{
    Nav n({"/home/user", "/home/music", "/hello"});
    WvnFirstPageInput in;
    in.isFirstStartApp = true;
    // Choosing and opening are two steps: choose() turns the stored start facts into a plan, and
    // openPages() carries the plan out on a navigator.
    const WvnFirstPagePlan plan = WvnFirstPage::choose(in);
    // The marker tells an agreement that was never asked from one asked over an empty stack; both
    // would otherwise leave an empty list.
    QStringList seenAtAgreement{QStringLiteral("not asked")};
    // A coroutine lambda reads its captures from the closure object, so the closure must outlive
    // the task. It does here, as it is a named local and waitFor() finishes the task before the
    // scope ends.
    auto agreement = [&]() -> QCoro::Task<bool> {
        seenAtAgreement = n.nav.stackNames();
        co_return true;
    };
    QVERIFY(QCoro::waitFor(WvnFirstPage::openPages(plan, agreement, &n.nav)));
    QCOMPARE(seenAtAgreement, QStringList()); // the agreement comes before any page
    QCOMPARE(n.nav.stackNames(), (QStringList{"/home/user", "/hello"}));
    QCOMPARE(HelloPageState::get().showType(), HelloPageShowType_e::Recommend);
    // " 开始使用 " goes back to the tabs page
    HelloPage hello(&n.nav);
    hello.start();
    QCOMPARE(n.nav.stackNames(), QStringList{"/home/user"});
}

void ShellPagesTest::declinedAgreementOpensNothing()
{
    Nav n({"/home/user", "/hello"});
    WvnFirstPageInput in;
    in.isFirstStartApp = true;
    auto refuse = []() -> QCoro::Task<bool> { co_return false; };
    // A refusal has to come back as false as well as leave the stack empty, so that the caller can
    // tell it from a start that went through.
    QVERIFY(!QCoro::waitFor(WvnFirstPage::openPages(WvnFirstPage::choose(in), refuse, &n.nav)));
    QCOMPARE(n.nav.depth(), 0);
}

void ShellPagesTest::sheetAgreementAnswers()
{
    // The sheets need an overlay to show on, and no window exists here, so the test declares one
    // ready and withdraws it at the end.
    MySheets::get().setOverlayReady(true);
    WvnSheetAgreement port;
    ISettingAgreementPort::Dialog d;
    d.title = QStringLiteral("用户协议和隐私政策");
    d.confirmText = QStringLiteral("同意并进入");
    d.cancelText = QStringLiteral(" 退出 ");
    d.userAgreementLink = QStringLiteral("《用户协议》");
    d.userAgreementUrl = QStringLiteral("https://example.test/agreement/user");
    d.privacyPolicyLink = QStringLiteral("《隐私政策》");
    d.privacyPolicyUrl = QStringLiteral("file:///etc/passwd"); // only web addresses open
    QList<QUrl> opened;
    // The recorder stands in for the browser. It holds a reference to the local list, so it has to
    // be taken out again before this function returns.
    MyLinkOpener_c::setOpener([&opened](const QUrl &u) {
        opened << u;
        return true;
    });
    // Both answers go through the same port, so the second round also proves that accepted() falls
    // back from true to false.
    for (const bool agree : {true, false}) {
        // The task is kept and not awaited yet: a QCoro task runs at once up to its first
        // suspension, so the sheet is already on top while the answer is still open. Waiting here
        // would block, as nobody has pressed a button.
        auto asking = port.askAgreement(d);
        MySheet *sheet = MySheets::get().top();
        QVERIFY(sheet);
        QVERIFY(!sheet->enableDismissible());
        QCOMPARE(sheet->linkTexts(), (QStringList{"《用户协议》", "《隐私政策》"}));
        QVERIFY(sheet->openLink(0));
        // Link 1 holds the file address and is refused; index 2 lies past the two links and is
        // refused as well.
        QVERIFY(!sheet->openLink(1));
        QVERIFY(!sheet->openLink(2));
        QCOMPARE(MySheets::get().top(), sheet); // a link leaves the dialog open
        QCOMPARE(sheet->textConfirm(), QStringLiteral("同意并进入"));
        sheet->dismiss(); // a tap outside does nothing
        QCOMPARE(MySheets::get().top(), sheet);
        agree ? sheet->confirm() : sheet->cancel();
        // Only now can the wait end, as the button has given the coroutine its answer. A task can
        // be moved but not copied, hence the move.
        QCOMPARE(QCoro::waitFor(std::move(asking)), agree);
        QCOMPARE(port.accepted(), agree);
    }
    // One entry for each round, both from link 0. A third entry would mean that the file address
    // had reached the opener.
    QCOMPARE(opened, (QList<QUrl>{QUrl(d.userAgreementUrl), QUrl(d.userAgreementUrl)}));
    MyLinkOpener_c::setOpener({});
    MySheets::get().setOverlayReady(false);
}

void ShellPagesTest::newVersionShowsWhatIsNew()
{
    Nav n({"/home/music", "/hello"});
    WvnFirstPageInput in;
    // One version behind the running one is enough to count as an update; the first-start flag
    // keeps its default.
    in.lastStartAppVersion = WvnFirstPage::appVersion - 1;
    bool asked = false;
    auto agreement = [&]() -> QCoro::Task<bool> {
        asked = true;
        co_return true;
    };
    QVERIFY(QCoro::waitFor(WvnFirstPage::openPages(WvnFirstPage::choose(in), agreement, &n.nav)));
    QVERIFY(!asked);
    // The tab under the hello page is the music one here, while a first start puts the user tab
    // there.
    QCOMPARE(n.nav.stackNames(), (QStringList{"/home/music", "/hello"}));
    QCOMPARE(HelloPageState::get().showType(), HelloPageShowType_e::NewFuture);
    // The chosen tab outlives this test, and later ones expect to begin on Recommend.
    HelloPageState::get().setShowType(HelloPageShowType_e::Recommend);
}

void ShellPagesTest::helloTabIsKeptForTheRun()
{
    // Only the tips are read, so the page can do without a navigator.
    HelloPage first(nullptr);
    // The tip counts are fixed numbers: adding or removing a tip in a tab means changing its count
    // here.
    QCOMPARE(first.tips().size(), 26);
    HelloPageState::get().setShowTypeIndex(2);
    // The page holds no tab of its own. It was built before the change, yet its tips follow the
    // shared state at once.
    QCOMPARE(first.tips().size(), 5);
    HelloPageState::get().setShowTypeIndex(7); // not a tab: kept
    // a page opened later in the run (the drawer's "使用帮助") shows the tab chosen last
    HelloPage later(nullptr);
    QCOMPARE(later.tips().size(), 5);
    HelloPageState::get().setShowType(HelloPageShowType_e::Help);
    QCOMPARE(later.tips().size(), 9);
    HelloPageState::get().setShowType(HelloPageShowType_e::Recommend);
}

void ShellPagesTest::helloTaps()
{
    QList<QUrl> opened;
    MyLinkOpener_c::setOpener([&opened](const QUrl &u) {
        opened << u;
        return true;
    });
    MySheets::get().setOverlayReady(true);
    Nav n({"/home/user", "/setting/lyric", "/plugins/manager"});
    // A page lies at the bottom first, so that the depth checked later counts this one plus
    // whatever the taps open.
    n.nav.open(QStringLiteral("/home/user"));
    HelloPage page(&n.nav);

    // help: each row opens its article in the browser, only as a web address
    HelloPageState::get().setShowType(HelloPageShowType_e::Help);
    // Rows count from 0, so this is the second help row.
    page.tap(1);
    QCOMPARE(opened.size(), 1);
    QVERIFY(MyLinkOpener_c::isWebAddress(opened.first()));
    // recommended: a route, a guide sheet, a row with nothing behind it (no arrow, no effect)
    HelloPageState::get().setShowType(HelloPageShowType_e::Recommend);
    // One copy of the Recommend tips serves the checks below; the row numbers given to tap() are
    // positions in this same list.
    const QVariantList tips = page.tips();
    QCOMPARE(tips.at(0).toMap().value("title").toString(), QStringLiteral("多系统平台支持"));
    // the computer named is the one this program runs on
    QVERIFY(tips.at(0).toMap().value("content").toString().contains(QStringLiteral("[电脑:%1]").arg(DeviceInfo::systemType())));
    QVERIFY(!tips.at(0).toMap().value("content").toString().contains(QStringLiteral("windows")));
    QCOMPARE(tips.at(8).toMap().value("title").toString(), QStringLiteral("悬浮歌词"));
    page.tap(8);
    QCOMPARE(n.nav.currentRoute(), QStringLiteral("/setting/lyric"));
    page.tap(3);
    // Row 3 answers with a sheet and not a route, so the result is looked for in the sheet
    // manager.
    QVERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("Webdav 使用指南"));
    QVERIFY(MySheets::get().top()->contentProperties().value("markdown").toString().contains(QStringLiteral("## 自签名证书")));
    MySheets::get().back();
    QCOMPARE(tips.at(13).toMap().value("title").toString(), QStringLiteral("音调调节"));
    QVERIFY(!tips.at(13).toMap().value("arrow").toBool());
    page.tap(13);
    page.tap(99);
    // Neither tap had an effect: row 13 has no arrow, and 99 is past the last tip. The depth is
    // still the home page plus the lyric settings, and the opened list still holds only the help
    // article.
    QCOMPARE(n.nav.depth(), 2);
    QCOMPARE(opened.size(), 1);
    // the smoothness tip opens its select sheet of three rows
    page.tap(1);
    // The same row number opened an article on the Help tab; a tap is read against the tab showing
    // at that moment.
    QVERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("减少卡顿"));
    QCOMPARE(MySheets::get().top()->controller()->list().size(), 3);
    // The select sheet is still open, so it is dropped before the overlay is withdrawn, and the
    // opener that refers to the local list goes last.
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(false);
    MyLinkOpener_c::setOpener({});
    // every guide tip has a body
    for (const QString &title : {QStringLiteral("音频焦点"), QStringLiteral("听书、看剧 使用指南"),
                                 QStringLiteral("多端同步与跨设备播放音乐"), QStringLiteral("阿里云盘 使用指南"),
                                 QStringLiteral("音乐云盘 使用指南"), QStringLiteral("Webdav 使用指南"),
                                 QStringLiteral("车机/电视 使用指南")})
        QVERIFY2(!HelloPage::guideMarkdown(title).isEmpty(), qPrintable(title));
}

void ShellPagesTest::homeGridFollowsTheSwitches_data()
{
    // The column names have to match the variable names in QFETCH, which looks the values up by
    // name.
    QTest::addColumn<WvnPluginSwitches>("switches");
    QTest::addColumn<QStringList>("texts");
    // Five tiles depend on no switch: four at the front and the plugin manager at the end.
    QTest::newRow("every switch off") << WvnPluginSwitches{}
                                      << QStringList{"本地歌曲", "最近播放", "歌词", "下载", "插件"};
    // Switched tiles keep a fixed place between the download tile and the plugin manager, whatever
    // their number.
    WvnPluginSwitches some;
    some.webdav = true;
    some.tavrinClock = true;
    QTest::newRow("webdav and clock") << some
                                      << QStringList{"本地歌曲", "最近播放", "歌词", "下载", "webdav", "拟物时钟", "插件"};
    // The nine values go in by position, one for each switch, and give 5 + 9 = 14 tiles. A new
    // switch needs its value here and its text in the expected list.
    WvnPluginSwitches all{true, true, true, true, true, true, true, true, true};
    QTest::newRow("every switch on") << all
                                     << QStringList{"本地歌曲", "最近播放", "歌词", "下载", "音效", "音乐动效", "bili设置",
                                                    "webdav", "音乐云盘", "阿里云盘", "百度云盘", "屏幕遮罩", "拟物时钟", "插件"};
}

void ShellPagesTest::homeGridFollowsTheSwitches()
{
    QFETCH(WvnPluginSwitches, switches);
    // every tile's page built
    Nav n({"/songs/local", "/song/history", "/lyrics", "/DownloadSrc", "/plugins/audioEffect", "/plugins/audioWave",
           "/plugins/bilibiliSetting", "/webdav", "/plugins/cloud", "/plugins/aliDrive/setting",
           "/plugins/baidupan/setting", "/plugins/screenMask", "/plugins/tavrinClock", "/plugins/manager"});
    QStringList texts;
    // A tile has to pass two tests: its switch, if it has one, and a navigator that knows its
    // page. This navigator knows all the pages, so the switches alone decide.
    for (const HomeSrcEntry &e : HomePage::entriesFor(switches, n.nav))
        texts << e.text;
    QTEST(texts, "texts");
    // a tile whose page is not built is left out
    Nav fewer({"/songs/local", "/song/history", "/lyrics", "/DownloadSrc"});
    // This half runs for every data row with the same four texts expected. Even with all switches
    // on, the plugin tiles and the manager drop out, as their pages are unknown to this navigator.
    texts.clear();
    for (const HomeSrcEntry &e : HomePage::entriesFor(switches, fewer.nav))
        texts << e.text;
    QCOMPARE(texts, (QStringList{"本地歌曲", "最近播放", "歌词", "下载"}));
}

void ShellPagesTest::switchesFromPluginRows()
{
    // Ten empty slots, where an empty one means no stored row. The position picks the plugin, and
    // in the filled rows the tag is the position plus one, as with 2 and tag 3, or 8 and tag 9.
    QList<std::optional<QString>> rows(10);
    rows[2] = QStringLiteral("{\"tag\":3}");          // webdav
    rows[3] = QStringLiteral("{\"tag\":4}");          // screen mask: never read
    rows[6] = QStringLiteral("not json");             // unreadable: not installed
    rows[8] = QStringLiteral("{\"tag\":9}");          // clock
    const WvnPluginSwitches s = WvnPluginSwitches::fromRows(rows);
    QVERIFY(s.webdav && s.tavrinClock);
    // The screen mask stays off although its row is valid, the other two because their rows are
    // unreadable or empty.
    QVERIFY(!s.screenMask && !s.aliDrive && !s.bili);
    // A list too short to reach a plugin's position counts as not installed and must not be read
    // past its end.
    QVERIFY(!WvnPluginSwitches::fromRows({}).webdav);
}

void ShellPagesTest::homeEntriesNeedingAnAccountRefuseAGuest()
{
    Nav n({"/home/user", "/webdav", "/plugins/screenMask", "/plugins/tavrinClock"});
    n.nav.open(QStringLiteral("/home/user"));
    HomePage page(&n.nav, nullptr); // a guest
    WvnPluginSwitches s;
    s.webdav = s.screenMask = s.tavrinClock = true;
    page.setSwitches(s);
    // Tiles are found by text because their positions shift with the switches and the known pages.
    // A missing tile gives -1.
    const auto indexOf = [&page](const QString &text) {
        for (int i = 0; i < page.entries().size(); ++i)
            if (page.entries().at(i).text == text)
                return i;
        return -1;
    };
    page.tap(indexOf(QStringLiteral("webdav")));
    QCOMPARE(MyPopup::get().slotText(), QStringLiteral("请先登录账号"));
    // The refusal shows as a message only: the depth stays at 1, so the page was not opened behind
    // it.
    QCOMPARE(n.nav.depth(), 1);
    page.tap(indexOf(QStringLiteral("屏幕遮罩")));
    // The screen mask and the clock need no account, so the same guest gets through.
    QCOMPARE(n.nav.currentRoute(), QStringLiteral("/plugins/screenMask"));
    page.tap(indexOf(QStringLiteral("拟物时钟")));
    QCOMPARE(n.nav.currentRoute(), QStringLiteral("/plugins/tavrinClock"));
}

void ShellPagesTest::musicCollectionCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("type");
    QTest::newRow("1") << "1" << int(PlayListContentType_e::Mine);
    QTest::newRow("2") << "2" << int(PlayListContentType_e::Star);
    QTest::newRow("3") << "3" << int(PlayListContentType_e::Local);
    // The first number after the known codes has no type; -1 in this column stands for an empty
    // result.
    QTest::newRow("other text") << "4" << -1;
    // Stored text is matched exactly, with no trimming of the blank.
    QTest::newRow("blank") << " 2" << -1;
}

void ShellPagesTest::musicCollectionCode()
{
    QFETCH(QString, code);
    QFETCH(int, type);
    const auto t = MusicPage::contentTypeOf(code);
    QCOMPARE(t ? int(*t) : -1, type);
    // Only a known code can be turned back, and it has to give the very text it came from, or a
    // saved choice would not load again.
    if (t)
        QCOMPARE(MusicPage::codeOf(*t), code);
}

void ShellPagesTest::musicPageSignedInAndOut()
{
    QVERIFY(UserFixture::openDatabase());
    UserFixture f;
    f.setUp();
    AppStores stores;
    // The fixture keeps ownership of the store; the pages get a bare pointer to it.
    stores.user = f.store.get();
    MusicPage music(stores);
    WvnUserView view(stores);

    // the stored collection comes back after a restart; another text leaves Mine
    music.setPlaylistContentType(PlayListContentType_e::Star);
    // The row is polled for because the setter returns before the write is sure to have reached
    // the database.
    QTRY_COMPARE(UserFixture::row(MusicPage::playlistContentTypeKey), std::optional<QString>(QStringLiteral("2")));
    // Moving to Mine first means that the Star found after loading can only have come from the
    // stored row.
    music.setContentTypeIndex(int(PlayListContentType_e::Mine));
    UserFixture::putRow(MusicPage::playlistContentTypeKey, QStringLiteral("2"));
    QCoro::waitFor(music.initPlaylistContentType());
    QCOMPARE(music.playlistContentType(), PlayListContentType_e::Star);
    music.setContentTypeIndex(int(PlayListContentType_e::Mine));
    UserFixture::putRow(MusicPage::playlistContentTypeKey, QStringLiteral("x"));
    QCoro::waitFor(music.initPlaylistContentType());
    QCOMPARE(music.playlistContentType(), PlayListContentType_e::Mine);

    // signed out: the sign-in button on Mine and Star, the lists on Local
    QCOMPARE(view.title(), QStringLiteral("游客"));
    QCOMPARE(view.subtitle(), QStringLiteral("点击登录账号"));
    // The answer depends on both the account and the chosen collection, so all three collections
    // are tried as a guest.
    QVERIFY(music.needsSignIn());
    music.setPlaylistContentType(PlayListContentType_e::Star);
    QVERIFY(music.needsSignIn());
    music.setPlaylistContentType(PlayListContentType_e::Local);
    QVERIFY(!music.needsSignIn());
    // Back to Mine, as Local needs no sign-in and would hide the change that signing in makes.
    music.setPlaylistContentType(PlayListContentType_e::Mine);

    // signing in switches at once
    QSignalSpy state(&music, &MusicPage::stateChanged);
    QVERIFY(f.signInAlice());
    QVERIFY(state.count() > 0);
    QVERIFY(!music.needsSignIn());
    QCOMPARE(view.title(), QStringLiteral("alice"));
    QCOMPARE(view.subtitle(), QStringLiteral("UID: 7"));
    QCoro::waitFor(f.store->signOut());
    QVERIFY(music.needsSignIn());

    f.tearDown();
}

void ShellPagesTest::musicPlaybackLyricArea()
{
    using A = MusicPage::LyricArea_e;
    // the block's inner height: 150 units go to the buttons, the rest to the lyric
    const QList<std::pair<double, A>> cases{{150, A::None}, {300, A::None}, {301, A::Mini}, {550, A::Mini},
                                            {551, A::List}, {1200, A::List}};
    // Less the 150 units for the buttons, a height of 300 leaves 150 and no lyric, 301 leaves 151
    // and the small one, 550 leaves 400 and is still small, and 551 leaves 401 and gets the list.
    // Both limits belong to the smaller layout.
    for (const auto &[height, area] : cases)
        QCOMPARE(MusicPage::lyricAreaOf(height), area);
    QCOMPARE(MusicPage(AppStores{}).playButtonTurn(), 0.0); // nothing plays
}

void ShellPagesTest::drawerRows()
{
    // Time moves only when the test advances it, so the 500 ms wait is checked to the millisecond
    // without sleeping.
    ManualClock clock;
    MainDrawer drawer(AppStores{});
    MySimpleListController *rows = drawer.controller();
    QStringList titles;
    for (const MySettingListItemData_c &r : rows->list())
        titles << r.title;
    // The order matters as well as the texts: the checks below address rows 0 and 1 by position.
    QCOMPARE(titles, (QStringList{"悬浮歌词", "沉浸模式", "定时停止", "使用帮助", "关于塔文", "退出应用"}));
    QCOMPARE(rows->list().at(1).trailingText, QStringLiteral("仅隐藏"));

    // the toggle's loading lasts 500 ms after the step, and the switch shows the result
    bool shown = false;
    drawer.ports.isShowOverlay = [&shown] { return shown; };
    int toggles = 0;
    drawer.ports.toggleOverlay = [&shown, &toggles]() -> QCoro::Task<> {
        shown = !shown;
        ++toggles;
        co_return;
    };
    // The tap runs at once through the toggle and then waits on the clock. It is kept unawaited so
    // that the loading state can be seen.
    auto toggling = drawer.onLyricBarrageTap();
    QVERIFY(drawer.lyricBarrageLoading());
    QVERIFY(rows->list().at(0).switchLoading); // the switch spins meanwhile
    // a second tap while it runs toggles nothing more
    rows->tap(0);
    QCOMPARE(toggles, 1);
    // 499 ms is the last moment of loading; one more completes the 500.
    clock.advance(499);
    QVERIFY(drawer.lyricBarrageLoading());
    clock.advance(1);
    // The due timer only makes the task ready to go on; waiting for it lets the rest run before
    // the final state is read.
    QCoro::waitFor(std::move(toggling));
    QVERIFY(!drawer.lyricBarrageLoading());
    QVERIFY(rows->list().at(0).switchValue);
    QVERIFY(!rows->list().at(0).switchLoading);
    // The ports refer to locals declared after the drawer, which are destroyed before it, so they
    // are cleared and the rows rebuilt without them.
    drawer.ports = {};
    drawer.rebuildRows();

    // the exit dialog's explanation follows the option
    QCOMPARE(drawer.cleanDepict(), QStringLiteral("• 不清理缓存"));
    QCOMPARE(drawer.cleanOptions().size(), 3);
}

WVN_TEST_MAIN(ShellPagesTest)
#include "shell_pages_test.moc"
