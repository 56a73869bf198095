// test-label: shell
// No entry leads to a page that is not built. Every route name that the sources name
// (C++ and QML under src/) is compared with the route table: a name outside it must be
// one of the known unbuilt pages, and each entry to those is checked to be hidden or
// to open nothing with the program's own table.
#include "app/playlists/songs_page.h"
#include "app/settings/log_page.h"
#include "app/settings/setting_pages.h"
#include "app/shell/hello_page.h"
#include "app/shell/home_pages.h"
#include "app/shell/route_table.h"
#include "app/shell/tabs_page.h"
#include "app/user/login_page.h"
#include "app/user/user_info_page.h"
#include "support/test_support.h"
#include "support/user_fixture.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

// The first segments that route names start with; other quoted paths (the service's
// "/api/…", folders, D-Bus objects) are not routes.
const QStringList routeRoots{"home", "hello", "user", "songs", "song", "musicWarp", "search", "global", "playlist",
                             "plugins", "lyrics", "lyric", "setting", "serverManage", "webdav", "script",
                             "DownloadSrc", "unknown", "dev"};

// Pages the program names whose views are not built yet. Each entry to them is hidden
// (checked below); a name that joins the table leaves this list.
// (every page named so far is built)
const QStringList knownUnbuilt{};

// Every route name quoted in the sources, with the files that name it.
QMap<QString, QStringList> routeNamesInSources(const QString &src)
{
    static const QRegularExpression quoted(QStringLiteral("\"(/([A-Za-z][A-Za-z0-9_]*)(?:/[A-Za-z][A-Za-z0-9_]*)*)\""));
    QMap<QString, QStringList> out;
    QDirIterator it(src, {"*.cpp", "*.h", "*.qml"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = quoted.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            // "/dev" alone is the system's folder of devices; the pages for people are "/dev/…"
            if (routeRoots.contains(hit.captured(2)) && hit.captured(1) != QStringLiteral("/dev"))
                out[hit.captured(1)] << QDir(src).relativeFilePath(path);
        }
    }
    return out;
}

QStringList tableNames()
{
    QStringList names;
    for (const MyRoutePage_c &r : WvnRoute_c::routeList())
        names << r.name;
    return names;
}

} // namespace

class RouteNamesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyNamedRouteIsBuiltOrKnown();
    void entriesToUnbuiltPagesAreHidden();
    void signedInUserBlockOpensNothingUnbuilt();
};

void RouteNamesTest::initTestCase()
{
    WvnRoute_c::initRouteList(); // the program's own table on the program's navigator
}

void RouteNamesTest::cleanupTestCase()
{
    WvnRoute_c::to().clear();
}

void RouteNamesTest::everyNamedRouteIsBuiltOrKnown()
{
    const QString src = qEnvironmentVariable("WVN_SOURCE_DIR") + QStringLiteral("/src");
    QVERIFY2(QFileInfo(src + QStringLiteral("/main.cpp")).isFile(), "WVN_SOURCE_DIR names the repository");
    const QMap<QString, QStringList> named = routeNamesInSources(src);
    QVERIFY(named.size() > 40); // the scan found the program's routes
    const QStringList table = tableNames();
    QStringList unknown;
    for (auto it = named.constBegin(); it != named.constEnd(); ++it)
        if (!table.contains(it.key()) && !knownUnbuilt.contains(it.key()))
            unknown << it.key() + QStringLiteral(" in ") + it.value().join(QStringLiteral(", "));
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("named but neither built nor hidden: ") + unknown.join(u'\n')));
    for (const QString &name : knownUnbuilt) {
        QVERIFY2(!table.contains(name), qPrintable(name + QStringLiteral(" is built now: take it off the list")));
        QVERIFY2(named.contains(name), qPrintable(name + QStringLiteral(" is named nowhere: take it off the list")));
    }
}

void RouteNamesTest::entriesToUnbuiltPagesAreHidden()
{
    MyRoute_c &nav = WvnRoute_c::to();
    const QStringList table = tableNames();
    const auto built = [&table](const QString &route) { return route.isEmpty() || table.contains(route); };

    // the home page's tiles, with every plug-in on
    WvnPluginSwitches all;
    all.bili = all.musicCloud = all.webdav = all.aliDrive = all.baiduPan = all.screenMask = all.tavrinClock
        = all.audioEffect = all.audioWave = true;
    for (const HomeSrcEntry &e : HomePage::entriesFor(all, nav))
        QVERIFY2(built(e.route), qPrintable(e.route));
    // the settings menu and the hidden settings
    WvnSettingMenuPage menu(&nav);
    for (const MySettingListItemData_c &r : menu.controller()->list())
        QVERIFY2(built(r.trailingText), qPrintable(r.title)); // a page row names its route there
    QCOMPARE(menu.controller()->list().size(), qsizetype(WvnSettingMenuPage::entries().size())); // every page is built
    WvnHideSettingPage hidden(nullptr, nullptr, nullptr, &nav);
    hidden.build(WvnHideSettingPage::adminUid);
    for (const MySettingListItemData_c &r : hidden.controller()->list())
        QVERIFY2(built(r.trailingText), qPrintable(r.title)); // a page row names its route there
    // the hello page's tips: one whose page is not built shows no arrow and opens nothing
    HelloPage hello(&nav);
    for (const auto type : {HelloPageShowType_e::Help, HelloPageShowType_e::Recommend, HelloPageShowType_e::NewFuture}) {
        HelloPageState::get().setShowType(type);
        const QVariantList tips = hello.tips();
        for (int i = 0; i < tips.size(); ++i) {
            const int depth = nav.depth();
            const QString before = nav.currentRoute();
            hello.tap(i);
            QVERIFY2(built(nav.currentRoute()), qPrintable(tips[i].toMap().value("title").toString()));
            if (nav.depth() > depth)
                nav.back();
            else if (!tips[i].toMap().value("arrow").toBool())
                QCOMPARE(nav.currentRoute(), before);
        }
    }
    HelloPageState::get().setShowType(HelloPageShowType_e::Recommend);
    // the tabs page's search capsule and "/" key
    AppStores stores;
    stores.navigator = &nav;
    TabsPage tabs(stores);
    QCOMPARE(tabs.canSearch(), table.contains("/search"));
    const int depth = nav.depth();
    QCOMPARE(tabs.keyPressed(Qt::Key_Slash, Qt::NoModifier, false), table.contains("/search"));
    QVERIFY(built(nav.currentRoute()));
    if (nav.depth() > depth)
        nav.back();
    // the login page's "忘记账号/忘记密码"
    LoginPage login(nullptr, &nav);
    QCOMPARE(login.canRetrieve(), table.contains("/user/retrieve"));
    login.openRetrieve();
    QVERIFY(built(nav.currentRoute()));
    // the songs page's add menu offers only imports whose page exists
    WvnSongsPage songs(nullptr, nullptr, &nav);
    WvnPluginSwitches none;
    using E = WvnSongsAddEntry_e;
    const QMap<E, QString> pageOf{{E::SearchBili, "/search"}, {E::MorePlugins, "/plugins/manager"},
                                   {E::CustomSong, "/playlist/addsong"}};
    for (const E e : songs.offeredEntries(all) + songs.offeredEntries(none))
        QVERIFY(built(pageOf.value(e)));
}

void RouteNamesTest::signedInUserBlockOpensNothingUnbuilt()
{
    QVERIFY(UserFixture::openDatabase());
    UserFixture f;
    f.setUp();
    UserInfoMiddleware_c::setSignedIn([&f] { return f.store->isLogin(); }); // as the root sets it
    MyRoute_c &nav = WvnRoute_c::to();
    nav.clear();
    AppStores stores;
    stores.user = f.store.get();
    stores.navigator = &nav;
    WvnUserView view(stores);
    nav.open(QStringLiteral("/home/user"));
    view.openInfo(); // a guest: the login page
    QCOMPARE(nav.currentRoute(), QStringLiteral("/user/login"));
    nav.back();
    QVERIFY(f.signInAlice());
    view.openInfo(); // the user's page where it is built, else nothing opens
    QCOMPARE(nav.currentRoute(), tableNames().contains("/user/info") ? QStringLiteral("/user/info")
                                                                      : QStringLiteral("/home/user"));
    UserInfoMiddleware_c::setSignedIn({});
    f.tearDown();
    WvnDataBase::closeForTests();
}

WVN_TEST_MAIN(RouteNamesTest)
#include "route_names_test.moc"
