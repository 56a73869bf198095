// test-label: playlists
// The songs page against the fake playlist service and a real database: who may open
// a list (refused, another user's private list, the password through the text input
// page), the service raced against the cached copy on a driven clock, the resume
// offer, the add menu; and the playlist forms' checks, saves and local fallback.
#include "app/playlists/playlist_editors.h"
#include "app/playlists/songs_page.h"
#include "app/shell/route_table.h"
#include "app/shell/text_input_page.h"
#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "database/sql/singletion.h"
#include "fakes/fake_playlist.h"
#include "manager/net_manager.h"
#include "manager/view_str.h"
#include "quillon/componets/global/input.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/settings_rows.h"
#include "quillon/util/url.h"
#include "store/playlists/playlist_store.h"
#include "support/player_doubles.h"
#include "support/list_doubles.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/text_input_double.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>

namespace {

// The flag and the id are separate, so a test can sign the user out while uid() still answers 7.
// The signed-out row of accessTable depends on that.
struct SongsPageUser : IPlaylistUserPort {
    bool signedIn = true;
    qint64 id = 7;
    bool isSignedIn() const override { return signedIn; }
    qint64 uid() const override { return id; }
};

// Goes through the entity and its toJson, so the fake service serves the shape that fromJson reads
// back. The song's one source is a local path made from the sid: sid 5 gives /m/5.flac.
Json songsPageSong(qint64 sid, const QString &name)
{
    return SongEntity_c(sid, name, QStringLiteral("歌手"), std::nullopt, {},
                        {SongAudioSrc_c(QStringLiteral("/m/%1.flac").arg(sid), SongAudioSrcInfo_c(MySrcType_e::Local))})
        .toJson();
}

// The service-side counterpart of songNames: it parses the stored JSON, so a test can compare what
// was saved with what the page shows. The order is kept, so a comparison checks positions too.
QStringList serviceSongNames(const Json &songs)
{
    QStringList out;
    for (const Json &s : songs)
        out << SongEntity_c::fromJson(s).name;
    return out;
}

QStringList songNames(const QList<SongEntity_c> &songs)
{
    QStringList out;
    for (const SongEntity_c &s : songs)
        out << s.name;
    return out;
}

// A name is enough for the navigator to open a route. Of the routes built here, init() gives a
// state maker to "/songs" alone.
MyRoutePage_c songsPageRoute(const QString &name)
{
    MyRoutePage_c r;
    r.name = name;
    return r;
}

} // namespace

// Alice (uid 7) is signed in. Bob (uid 8) has a public list 1000010, a list 1000011
// protected by "abcd", a private list 1000012 and a locked list 1000013; Alice's own
// private list is 1000001.
class SongsPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs init and cleanup around each test function, and again for each row of a
    // data-driven one, so each row starts with a new service, store, navigator and clock.
    void init();
    void cleanup();
    // Qt Test calls a slot ending in _data to fill the table for the slot of the same name without
    // the suffix; it is not run as a test itself. The two names must stay in step.
    void accessTable_data();
    void accessTable();
    void passwordThroughTheTextInputPage();
    void wrongPasswordIsForgotten();
    void storedPasswordIsSent();
    void serviceAnswerGoesInAfterTheCache();
    void fastServiceNeedsNoCache();
    void failedServiceShowsTheCacheAtOnce();
    void loadedListsNeedNoLoad();
    void localListFromTheDatabase();
    void resumeOffer_data();
    void resumeOffer();
    void addMenuEntries_data();
    void addMenuEntries();
    void addMenuRunsTheImport();
    void removeChecked();
    void cachedCopyIsReadOnlyUntilTheServiceAnswers();
    void itemMenuRemovesTheSongAskedAbout_data();
    void itemMenuRemovesTheSongAskedAbout();
    void itemMenuPlaysTheSongItNamed();
    void itemMenuBindsTheLyricOfTheSongItNamed();
    void refreshKeepsAnEditUnderWay();
    void resumeSeeksOnlyTheSongItStarted();
    void removeOneThatCannotBeSaved();
    void showRowIconRow();
    void editorChecks_data();
    void editorChecks();
    void editorAccessLeftClearsPassword();
    void editorCreatesAndEdits();
    void editorLocalFallback();

private:
    // Takes the entity from the service's present state, so changes to a list must be made before
    // this call to show in the page. The pid must be one already added, because the pointer from
    // list() is dereferenced.
    PlaylistEntity_c record(qint64 pid) const
    {
        return PlaylistEntity_c::fromJson(FakePlaylistService::recordOf(*m_service->list(pid)));
    }
    // A page over the list, opened on the navigator ("/songs" above "/home").
    std::unique_ptr<WvnSongsPage> openPage(const PlaylistEntity_c &list)
    {
        // The route is opened before the page is made, so "/songs" lies on top of "/home" and a
        // page that closes itself leaves "/home" as the current route.
        m_nav->open(QStringLiteral("/songs"));
        // made as its route makes it, from the test's stores
        std::unique_ptr<WvnSongsPage> page(qobject_cast<WvnSongsPage *>(m_nav->makeState(QStringLiteral("/songs"), nullptr)));
        // QVERIFY leaves with a bare return on failure, which a function returning a pointer
        // cannot compile. The lambda takes that return, so the code below still runs after a
        // failure and needs its own null check.
        [&] { QVERIFY(page); }();
        if (page)
            page->setPlaylist(list);
        return page;
    }
    // Has to run before the page starts loading. A failed write marks the test as failed, but the
    // return inside QVERIFY leaves this helper and not the test that called it.
    void putCache(qint64 pid, const QList<SongEntity_c> &songs)
    {
        QVERIFY(wait(WvnDataBase::song().sets({SongEntityDB::fromCreate(songs, pid, false, std::nullopt)})));
    }
    // Runs the start hook through its 500 ms delay; the task goes on.
    QCoro::Task<> startPast500(WvnSongsPage &page)
    {
        // The task is created before the clock moves: a QCoro task runs at once up to its first
        // wait, so the delay is already pending when the time is advanced. Advancing first would
        // leave the whole delay still to come.
        auto starting = page.startDo();
        m_clock->advance(WvnSongsPage::loadDelayMs);
        return starting;
    }
    // The names are given as UTF-8 literals, and the rows pass through the same JSON as the
    // service's songs, so both kinds of row compare alike.
    static QList<SongEntity_c> songsOf(std::initializer_list<std::pair<qint64, const char *>> rows)
    {
        QList<SongEntity_c> out;
        for (const auto &[sid, name] : rows)
            out << SongEntity_c::fromJson(songsPageSong(sid, QString::fromUtf8(name)));
        return out;
    }

    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<FakePlaylistService> m_service;
    std::unique_ptr<PlaylistStore> m_store;
    std::unique_ptr<MyRoute_c> m_nav;
    // Holds plain pointers to the store and the navigator, and the navigator is given its address
    // in turn. init() therefore fills it anew for each test before handing it over.
    AppStores m_stores;
    SongsPageUser m_user;
};

// The database is opened once for the whole class, while cleanup() empties its tables between
// tests. The locale is fixed because the tests compare titles and toasts with their Chinese text.
void SongsPageTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
    WvnTranslations::get().setTables(MyViewStr_c::keys());
    WvnTranslations::get().setLocale(QLocale(QStringLiteral("zh_CN")));
}

void SongsPageTest::init()
{
    // The clock goes in before the store and the pages are made, so the delays they start run on
    // the driven clock and pass when a test advances it.
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    MyPopup::get().resetForTests();
    MySheets::get().resetForTests();
    m_http = std::make_unique<FakeService>();
    m_service = std::make_unique<FakePlaylistService>(*m_http);
    FakePlaylistService &s = *m_service;
    s.addList(1000010, 8, QStringLiteral("Bob 的歌")).songs = Json::array({songsPageSong(5, QStringLiteral("网上"))});
    FakePlaylistService::List &secret = s.addList(1000011, 8, QStringLiteral("Bob 的私藏"));
    // Access 100 goes with a password and 0 is private; the form tests further down use the same
    // values.
    secret.access = 100;
    secret.passwd = QStringLiteral("abcd");
    secret.songs = Json::array({songsPageSong(6, QStringLiteral("私藏"))});
    s.addList(1000012, 8, QStringLiteral("Bob 的日记")).access = 0;
    // The lock is the list's state and not its access, so its refusal carries a different text
    // from the private list's.
    s.addList(1000013, 8, QStringLiteral("被锁定")).state = 0;
    FakePlaylistService::List &mine = s.addList(1000001, 7, QStringLiteral("我的私密"));
    mine.access = 0;
    mine.songs = Json::array({songsPageSong(1, QStringLiteral("我的歌"))});
    s.created[7] = {1000001};
    // The address is redirected to the fake before the manager is reset, and the user's token is
    // set after the reset, so that the reset cannot drop it.
    MyUrl_e::myUrl_prefix = m_http->prefix();
    WvnNetManager_c::resetForTests();
    WvnNetManager_c::to().setJwtUser(QStringLiteral("uid-7"));
    // A test may have signed the user out, so the port goes back to its defaults. It is then
    // handed to the store before onInit, so the store already has a user while it initialises.
    m_user = SongsPageUser();
    m_store = std::make_unique<PlaylistStore>();
    m_store->ports.user = &m_user;
    m_store->onInit();
    m_nav = std::make_unique<MyRoute_c>();
    QList<MyRoutePage_c> routes;
    // The order counts: "/songs" must stay third, because the loop below puts the program's state
    // maker into routes[2].
    for (const char *n : {"/unknown", "/home", "/songs", "/global/textInput", "/playlist/addlist", "/playlist/addsong"})
        routes << songsPageRoute(QString::fromLatin1(n));
    // the songs page's state as the program's route makes it
    for (const MyRoutePage_c &r : playlistsRoutes())
        if (r.name == QStringLiteral("/songs"))
            routes[2].makeState = r.makeState;
    m_nav->setRoutes(routes);
    m_stores = AppStores();
    m_stores.playlist = m_store.get();
    m_stores.navigator = m_nav.get();
    m_nav->setContext(&m_stores);
    m_nav->open(QStringLiteral("/home"));
}

// Takes things down from the users to what they use: the navigator before the store, the store
// before the tables are emptied, the service before the HTTP fake it was built on.
void SongsPageTest::cleanup()
{
    MySheets::get().setOverlayReady(false);
    MySheets::get().resetForTests();
    // The installed imports sit in a singleton, so one left by addMenuRunsTheImport would turn up
    // in the add menu of a later test.
    WvnSongsAddPorts::get().leads.clear();
    m_nav.reset();
    m_store->onClose();
    m_store.reset();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    // Writes still under way are let through before the tables are cleared; one that landed
    // afterwards would leave its row to the next test.
    settleDatabase();
    QVERIFY(wait(WvnDataBase::singletion().clear()));
    QVERIFY(wait(WvnDataBase::playlist().clear()));
    QVERIFY(wait(WvnDataBase::song().clear()));
    m_service.reset();
    m_http.reset();
    // The clock is uninstalled before it is destroyed, since install() was given a plain pointer
    // to it.
    Clock::install(nullptr);
    m_clock.reset();
}

void SongsPageTest::accessTable_data()
{
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("alert");  // empty: none
    QTest::addColumn<QStringList>("songs");
    // The expected right to change the list. The test applies it to four things: enableModify, the
    // add button, the remove button and dropping files in.
    QTest::addColumn<bool>("modify");
    QTest::newRow("another user's public list") << qint64(1000010) << true << QString() << QStringList{"网上"} << false;
    QTest::newRow("another user's private list") << qint64(1000012) << true << QStringLiteral("这是一个私有歌单，不允许他人访问")
                                                 << QStringList() << false;
    QTest::newRow("a locked list") << qint64(1000013) << true << QStringLiteral("不允许访问该歌单内容") << QStringList() << false;
    QTest::newRow("my own private list") << qint64(1000001) << true << QString() << QStringList{"我的歌"} << true;
    // the uid stays after a sign-out; the flag decides
    QTest::newRow("my private list, signed out") << qint64(1000001) << false
                                                 << QStringLiteral("这是一个私有歌单，不允许他人访问") << QStringList() << false;
}

void SongsPageTest::accessTable()
{
    QFETCH(qint64, pid);
    QFETCH(bool, signedIn);
    QFETCH(QString, alert);
    QFETCH(QStringList, songs);
    QFETCH(bool, modify);
    // Must be set before the page is opened, because the buttons and the right to modify are
    // checked straight after, with no event loop turn in between.
    m_user.signedIn = signedIn;
    MySheets::get().setOverlayReady(true);
    auto page = openPage(record(pid));
    QCOMPARE(page->enableModify(), modify);
    QCOMPARE(page->controller()->hooks().onAddTap, modify ? MyListCtrlBtnState_e::Show : MyListCtrlBtnState_e::Hide);
    QCOMPARE(page->controller()->hooks().onRemoveDo, modify ? MyListCtrlBtnState_e::Show : MyListCtrlBtnState_e::Hide);
    QCOMPARE(page->controller()->enableDrop(), modify);
    auto starting = startPast500(*page);
    // The start is past its delay but nothing has been answered yet, so the rows are still
    // placeholders, for a refused list as well as for a readable one.
    QVERIFY(page->controller()->isAllShimmer());
    if (!alert.isEmpty()) {
        QTRY_VERIFY(MySheets::get().top());
        QCOMPARE(MySheets::get().top()->title(), QStringLiteral("拒绝访问"));
        QCOMPARE(MySheets::get().top()->contentStr(), alert);
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/songs")); // closes once the alert has gone
        // The start task is waiting for the alert to go. Cancelling it lets the task run on and
        // close the page, after which "/home" is alone on the stack.
        MySheets::get().top()->cancel();
        wait(std::move(starting));
        QCOMPARE(m_nav->stackNames(), QStringList{"/home"});
        // The refusal is decided from the list's record and the user, before a request for the
        // songs is sent.
        QCOMPARE(m_http->count(QStringLiteral("/api/playlist/get/list/songs")), 0);
    } else {
        wait(std::move(starting));
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/songs"));
        QCOMPARE(songNames(page->controller()->list()), songs);
        QVERIFY(!MySheets::get().top());
    }
    // Holds for both branches: a refused page must drop its placeholders too, or it would look as
    // if it were still loading.
    QVERIFY(!page->controller()->isAllShimmer());
}

void SongsPageTest::passwordThroughTheTextInputPage()
{
    QString asked;
    // Plays the user. The listener catches the text input page as it is pushed, checks that its
    // bound value starts empty, types the password there and confirms.
    connect(m_nav.get(), &MyRoute_c::pushed, this, [&](const QString &name, const QUrl &, const QVariantMap &p) {
        if (name != QStringLiteral("/global/textInput"))
            return;
        auto *arg = qobject_cast<TextInputPageArg_c *>(p.value(QStringLiteral("routeArgument")).value<QObject *>());
        QVERIFY(arg);
        asked = arg->title();
        QVERIFY(arg->bindStr()->value().isEmpty());
        arg->bindStr()->setValue(QStringLiteral("abcd"));
        TextInputPage *page = textInputPageFor(*m_nav, p);
        // The signal arrives while the navigator is still pushing, so confirming here would close
        // the page in the middle of that push. The zero timer puts it off to the next event loop
        // turn, and the page as context drops the call if the page goes first.
        QTimer::singleShot(0, page, [page] { page->confirm(); }); // the user taps confirm
    });
    PlaylistEntity_c list = record(1000011);
    list.passwd.clear(); // nothing remembered
    auto page = openPage(list);
    QVERIFY(!page->enableModify());
    auto starting = startPast500(*page);
    wait(std::move(starting));
    QCOMPARE(asked, QStringLiteral("请输入访问密码"));
    QCOMPARE(m_nav->currentRoute(), QStringLiteral("/songs"));
    QCOMPARE(songNames(page->controller()->list()), QStringList{"私藏"});
    // A password the service accepted is kept on the page's list. The single request below shows
    // that the page asked the user first, not after a refused try without a password.
    QCOMPARE(page->playlist().passwd, QStringLiteral("abcd"));
    const auto sent = m_http->requestsTo(QStringLiteral("/api/playlist/get/list/songs"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().query.queryItemValue(QStringLiteral("passwd")), QStringLiteral("abcd"));
}

// A cached copy is in place on purpose: after an ordinary service failure the page falls back to
// it, as failedServiceShowsTheCacheAtOnce shows. A refused password must not open that way round
// the protection.
void SongsPageTest::wrongPasswordIsForgotten()
{
    PlaylistEntity_c list = record(1000011);
    list.passwd = QStringLiteral("wxyz");
    putCache(1000011, songsOf({{6, "旧的"}}));
    auto page = openPage(list);
    auto starting = startPast500(*page);
    wait(std::move(starting));
    // an empty list and no password kept, not the cached copy
    QVERIFY(page->controller()->list().isEmpty());
    QVERIFY(page->playlist().passwd.isEmpty());
    QVERIFY(!page->playlist().songAvailable);
    QCOMPARE(m_nav->currentRoute(), QStringLiteral("/songs"));
}

void SongsPageTest::storedPasswordIsSent()
{
    PlaylistEntity_c list = record(1000011);
    list.passwd = QStringLiteral("abcd");
    bool pageOpened = false;
    // The flag gathers over all pushes, the one of "/songs" included, so it stays false only if no
    // text input page was opened at any point.
    connect(m_nav.get(), &MyRoute_c::pushed, this, [&](const QString &name) {
        pageOpened |= name == QStringLiteral("/global/textInput");
    });
    auto page = openPage(list);
    auto starting = startPast500(*page);
    wait(std::move(starting));
    QVERIFY(!pageOpened);
    QCOMPARE(songNames(page->controller()->list()), QStringList{"私藏"});
}

// Checks both ends of the race. The reply is held back for 400 ms while the page's wait passes at
// once on the driven clock, so the cached rows come first and the service's rows then replace
// them.
void SongsPageTest::serviceAnswerGoesInAfterTheCache()
{
    putCache(1000010, songsOf({{9, "缓存"}}));
    m_http->once(QStringLiteral("/api/playlist/get/list/songs"),
        FakeReply::envelope(2000, Json::array({songsPageSong(5, QStringLiteral("网上"))})).delayed(400));
    QStringList shown; // outlives the page, which notifies as it goes
    auto page = openPage(record(1000010));
    // The store notifies for more than new rows. Empty lists and repeats of the last names are
    // skipped, so "shown" holds one entry for each different content, in the order it appeared.
    connect(page->controller(), &MyListBaseStore::changed, this, [&] {
        const QString names = songNames(page->controller()->list()).join(u',');
        if (!names.isEmpty() && (shown.isEmpty() || shown.last() != names))
            shown << names;
    });
    auto starting = startPast500(*page);
    // The clock is moved once the request is out, so that the time counted below is the page's
    // wait for that answer.
    QTRY_COMPARE(m_http->count(QStringLiteral("/api/playlist/get/list/songs")), 1);
    QVERIFY(shown.isEmpty());
    // Tests the exact edge: with a wait of 2000 ms nothing may show at 1999, and the next single
    // millisecond brings the cached copy.
    m_clock->advance(WvnSongsPage::netWaitMs - 1);
    QVERIFY(shown.isEmpty()); // the service still has its 2 s
    m_clock->advance(1);
    QTRY_COMPARE(shown, QStringList{"缓存"});
    wait(std::move(starting));
    QCOMPARE(shown, (QStringList{"缓存", "网上"}));
    QVERIFY(!page->controller()->isAllShimmer());
}

void SongsPageTest::fastServiceNeedsNoCache()
{
    putCache(1000010, songsOf({{9, "缓存"}}));
    QStringList shown; // outlives the page, which notifies as it goes
    auto page = openPage(record(1000010));
    connect(page->controller(), &MyListBaseStore::changed, this, [&] {
        const QString names = songNames(page->controller()->list()).join(u',');
        if (!names.isEmpty() && (shown.isEmpty() || shown.last() != names))
            shown << names;
    });
    auto starting = startPast500(*page);
    wait(std::move(starting));
    // The answer has already won here. Running the clock to twice the wait fires a timer that was
    // left behind, which must not put the older cached rows over the new ones.
    m_clock->advance(WvnSongsPage::netWaitMs * 2); // a late timer changes nothing
    QCoreApplication::processEvents();
    QCOMPARE(shown, QStringList{"网上"});
}

// A failed answer ends the wait early. The clock stays short of the 2 s, so a page that sat out
// the whole wait would not finish its start here.
void SongsPageTest::failedServiceShowsTheCacheAtOnce()
{
    putCache(1000010, songsOf({{9, "缓存"}}));
    m_http->once(QStringLiteral("/api/playlist/get/list/songs"), FakeReply::envelope(5000));
    auto page = openPage(record(1000010));
    auto starting = startPast500(*page);
    wait(std::move(starting)); // without advancing the 2 s
    QCOMPARE(songNames(page->controller()->list()), QStringList{"缓存"});
}

// Two different reasons to skip loading: the first list has its songs marked as available, while
// the history does not and is still shown as it came.
void SongsPageTest::loadedListsNeedNoLoad()
{
    for (const qint64 type : {qint64(200), PlaylistEntity_c::pidHistory}) {
        PlaylistEntity_c list = record(1000010);
        list.type = type;
        list.song = songsOf({{3, "已有"}});
        list.songAvailable = type != PlaylistEntity_c::pidHistory; // the history is shown as handed in
        auto page = openPage(list);
        QVERIFY(!page->needsLoad());
        // The clock is not advanced, so this start could not finish if it went through the 500 ms
        // delay.
        wait(page->startDo());
        QVERIFY(!page->controller()->isAllShimmer());
        QCOMPARE(songNames(page->controller()->list()), QStringList{"已有"});
        // Closes "/songs" again, so the next turn opens its page above "/home" as openPage
        // expects.
        m_nav->back();
    }
    QCOMPARE(m_http->count(QStringLiteral("/api/playlist/get/list/songs")), 0);
}

void SongsPageTest::localListFromTheDatabase()
{
    PlaylistEntity_c local;
    local.name = QStringLiteral("本地");
    local.access = 200;
    QVERIFY(wait(m_store->localDB_createList(local)));
    // The list is read back because the database gives it the pid that the saved songs and the
    // scroll position hang on.
    const auto lists = wait(m_store->localDB_getList());
    QCOMPARE(lists.size(), 1);
    PlaylistEntity_c list = lists.first();
    list.song = songsOf({{4, "本地歌"}});
    QVERIFY(wait(m_store->localDB_setSongs(list)));
    // The songs are in the database now. Emptying the entity and clearing the flag makes the page
    // load them instead of showing what it was handed.
    list.song.clear();
    list.songAvailable = false;
    m_user.signedIn = false; // a local list is always the user's
    m_store->songlistScrollPostion.insert(QString::number(list.pid), SonglistItemScrollPostion_c{4, 30});
    m_store->chooseSonglistScrollType(WvnPlaylist::SonglistAutoScrollType_e::Songsid);
    // Set again after the scroll type is chosen, so that a position is surely remembered. The
    // missing offer below then comes from this opening and not from an empty map.
    m_store->songlistScrollPostion.insert(QString::number(list.pid), SonglistItemScrollPostion_c{4, 30});
    ScriptedPopup popup;
    auto page = openPage(list);
    QVERIFY(page->enableModify());
    wait(startPast500(*page));
    QCOMPARE(songNames(page->controller()->list()), QStringList{"本地歌"});
    m_clock->advance(5000);
    // resumeOffer opens a list whose songs are already there and gets the offer; here they had to
    // be loaded first, and none comes even after five seconds.
    QVERIFY(!popup.shown().join(u' ').contains(QStringLiteral("上一次播放到"))); // no offer on this opening
    QCOMPARE(m_http->requests().size(), 0);
}

// Pins the edge of the jump: a song at index 7 is played without scrolling, and from index 8 the
// list scrolls to it first.
void SongsPageTest::resumeOffer_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("jumps");
    QTest::newRow("index 7 plays in place") << 7 << false;
    QTest::newRow("index 8 jumps first") << 8 << true;
}

void SongsPageTest::resumeOffer()
{
    QFETCH(int, index);
    QFETCH(bool, jumps);
    PlaylistEntity_c list = record(1000001); // Alice's own
    // The sids run from 100 to 111, so sid and index differ by 100. For index 7 the remembered
    // song is sid 107, and a mix-up of the two numbers would find no row.
    for (int i = 0; i < 12; ++i)
        list.song << SongEntity_c::fromJson(songsPageSong(100 + i, QStringLiteral("歌%1").arg(i)));
    list.songAvailable = true;
    m_store->chooseSonglistScrollType(WvnPlaylist::SonglistAutoScrollType_e::Songsid);
    m_store->songlistScrollPostion.insert(QString::number(list.pid), SonglistItemScrollPostion_c{100 + index, 75});
    ScriptedPopup popup;
    auto page = openPage(list);
    page->controller()->setViewAttached(true); // a view carries scrolls out
    QSignalSpy scrolls(page->controller(), &MyListBaseStore::scrollToIndexRequested);
    wait(page->startDo());
    m_clock->advance(1000); // the route animation's time
    QTRY_VERIFY(MyPopup::get().snackBar());
    QCOMPARE(MyPopup::get().snackBar()->title(), QStringLiteral("上一次播放到"));
    // The remembered 75 seconds are shown as minutes and seconds, 01:15, followed by the song's
    // name; index 7 gives 歌7.
    QCOMPARE(MyPopup::get().snackBar()->message(), QStringLiteral("『01:15』歌%1").arg(index));
    QCOMPARE(MyPopup::get().snackBar()->buttonText(), QStringLiteral("播放"));
    // no player here: the play fails, but the jump is decided before it
    wait(page->resumeAt(list.song[index], index, 75));
    // Called directly instead of through the snack bar's button, so the scroll count belongs to
    // this call. One request means a jump was made and none means the row was left where it is.
    QCOMPARE(scrolls.size(), jumps ? 1 : 0);
    if (jumps)
        QCOMPARE(scrolls.first().at(1).toBool(), false); // a jump, not an animation
}

// The entry for more sources, 更多音源, stands in for the video site: it is there with no plug-in and
// with Baidu Pan alone, and gives way to five entries once the site is switched on.
void SongsPageTest::addMenuEntries_data()
{
    QTest::addColumn<WvnPluginSwitches>("plugins");
    QTest::addColumn<QStringList>("titles");
    WvnPluginSwitches none;
    WvnPluginSwitches baidu;
    baidu.baiduPan = true;
    WvnPluginSwitches bili;
    bili.bili = true;
    QTest::newRow("no plug-in") << none << QStringList{"导入本地歌曲", "更多音源", "添加一首自定义歌曲"};
    QTest::newRow("only Baidu Pan") << baidu
                                    << QStringList{"导入本地歌曲", "导入百度云盘歌曲", "更多音源", "添加一首自定义歌曲"};
    QTest::newRow("the video site") << bili
                                    << QStringList{"导入本地歌曲", "搜索Bili歌曲", "导入Bili收藏夹", "导入Bili视频合集",
                                           "批量导入Bili视频", "导入B站UP的视频", "添加一首自定义歌曲"};
}

// The entries follow from the switches alone, whether or not an import is installed for them. The
// menu itself narrows them further, as addMenuRunsTheImport shows.
void SongsPageTest::addMenuEntries()
{
    QFETCH(WvnPluginSwitches, plugins);
    QFETCH(QStringList, titles);
    QStringList got;
    for (WvnSongsAddEntry_e e : WvnSongsPage::addMusicEntries(plugins))
        got << WvnSongsPage::entryTitle(e);
    QCOMPARE(got, titles);
}

void SongsPageTest::addMenuRunsTheImport()
{
    MySheets::get().setOverlayReady(true);
    PlaylistEntity_c list = record(1000001);
    list.songAvailable = true;
    auto page = openPage(list);
    // Fixes the switches to all off, so the menu does not depend on a plug-in setting read from
    // elsewhere.
    page->pluginSwitches = []() -> QCoro::Task<WvnPluginSwitches> { co_return WvnPluginSwitches{}; };
    // only imports that exist are offered: here the hand-made song (its page is in the table)
    auto showing = page->showAddMusic();
    QTRY_VERIFY(MySheets::get().top());
    MySheet *sheet = MySheets::get().top();
    QCOMPARE(sheet->title(), QStringLiteral("添加歌曲"));
    QCOMPARE(sheet->controller()->list().size(), 1);
    QCOMPARE(sheet->controller()->list().first().title, QStringLiteral("添加一首自定义歌曲"));
    MySheets::get().close(sheet);
    // Closing the menu without a choice gives an empty answer, which differs from any behaviour
    // the list could act on.
    QCOMPARE(wait(std::move(showing)), std::optional<MyListCtrlBehavior_e>());

    // an installed import is offered first and its answer is the menu's
    int ran = 0;
    // The lambda is a coroutine, and its captures live in the lambda object. The map entry must
    // therefore stay until the task has ended; cleanup() removes it later.
    WvnSongsAddPorts::get().leads.insert(int(WvnSongsAddEntry_e::LeadLocal),
        [&ran](WvnSongListStore &) -> QCoro::Task<std::optional<MyListCtrlBehavior_e>> {
            ++ran;
            co_return MyListCtrlBehavior_e::SaveAndUpdate;
        });
    auto again = page->showAddMusic();
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->controller()->list().first().title, QStringLiteral("导入本地歌曲"));
    MySheets::get().top()->tapRow(0);
    QCOMPARE(wait(std::move(again)), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(ran, 1);

    // the hand-made song goes on top with an id of its own
    connect(m_nav.get(), &MyRoute_c::pushed, this, [&](const QString &name) {
        // Answers the song form with a finished song, one event loop turn later because the push
        // is still running. The song comes with sid 1, the sid of the row already in the list, so
        // the page has to give it another.
        if (name == QStringLiteral("/playlist/addsong"))
            QTimer::singleShot(0, [&] { m_nav->back(QVariant::fromValue(SongEntity_c(1, QStringLiteral("自制"), QString()))); });
    });
    page->controller()->update_list(songsOf({{1, "原有"}}));
    QCOMPARE(wait(page->onAddTap()), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(songNames(page->controller()->list()), (QStringList{"自制", "原有"}));
    QVERIFY(page->controller()->list()[0].sid != page->controller()->list()[1].sid);
}

// The checked rows come unsorted. Taking 3, 0 and 2 out one by one in that order would go wrong:
// after d and a are gone, only b and c are left and index 2 is past the end. The indexes must
// count against the list as it was.
void SongsPageTest::removeChecked()
{
    PlaylistEntity_c list = record(1000001);
    list.song = songsOf({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}});
    list.songAvailable = true;
    auto page = openPage(list);
    QCOMPARE(wait(page->removeChecked({3, 0, 2})), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(songNames(page->controller()->list()), QStringList{"b"});
}

void SongsPageTest::cachedCopyIsReadOnlyUntilTheServiceAnswers()
{
    using S = MyListCtrlBtnState_e;
    putCache(1000001, songsOf({{1, "缓存"}}));
    // The service holds a second song added elsewhere. If the cached copy could be edited and
    // saved before this answer, that song would be lost from the service's list.
    m_http->once(QStringLiteral("/api/playlist/get/list/songs"),
        FakeReply::envelope(2000, Json::array({songsPageSong(1, QStringLiteral("我的歌")), songsPageSong(2, QStringLiteral("别处加的"))}))
            .delayed(400));
    auto page = openPage(record(1000001));
    WvnSongListStore &ctl = *page->controller();
    // Before the load starts the user's own list still offers editing, so the disabled state below
    // comes from the cached copy and not from missing rights.
    QCOMPARE(ctl.hooks().onEditOpen, S::Show);
    auto starting = startPast500(*page);
    m_clock->advance(WvnSongsPage::netWaitMs);
    QTRY_COMPARE(songNames(ctl.list()), QStringList{"缓存"});
    // the cached copy is older than the service's: nothing may change it meanwhile
    QCOMPARE(ctl.hooks().onEditOpen, S::Disable);
    QCOMPARE(ctl.hooks().onAddTap, S::Disable);
    QCOMPARE(ctl.hooks().onRemoveDo, S::Disable);
    QVERIFY(!ctl.enableDrop());
    // A long press is a way into editing that does not pass through the buttons, so it is tried
    // separately.
    wait(ctl.onLongPressDo(0));
    QVERIFY(!ctl.isEdit());
    const auto menu = wait(page->songs()->onItemMenu(0, {}));
    QVERIFY(menu && menu->entries);
    // The row menu still opens on a cached copy, but the entries for deleting and sorting, which
    // would change the list, must be left out.
    for (const MyListMenuItem_c &e : *menu->entries)
        QVERIFY2(e.title != QStringLiteral("删除") && e.title != QStringLiteral("排序"), qPrintable(e.title));
    wait(std::move(starting));
    QCOMPARE(songNames(ctl.list()), (QStringList{"我的歌", "别处加的"}));
    QCOMPARE(ctl.hooks().onEditOpen, S::Show);
    QCOMPARE(ctl.hooks().onRemoveDo, S::Show);
    QVERIFY(ctl.enableDrop());
}

void SongsPageTest::itemMenuRemovesTheSongAskedAbout_data()
{
    QTest::addColumn<QStringList>("reloaded"); // the rows read again while the question is open
    QTest::addColumn<QStringList>("stored");   // the service's list after the answer
    QTest::addColumn<bool>("notice");
    // The menu is opened on row 1, "b". With a song added on top, row 1 is "a" when the question
    // is answered, so removing by index would take the wrong song.
    QTest::newRow("a song added on top meanwhile") << QStringList{"新", "a", "b", "c"} << QStringList{"新", "a", "c"} << false;
    QTest::newRow("the song gone meanwhile") << QStringList{"a", "c"} << QStringList{"a", "b", "c"} << true;
}

void SongsPageTest::itemMenuRemovesTheSongAskedAbout()
{
    QFETCH(QStringList, reloaded);
    QFETCH(QStringList, stored);
    QFETCH(bool, notice);
    // Fixed sids keep a song the same through the reload: "b" is 12 in each list, whatever row it
    // is in.
    const QHash<QString, qint64> sids{{"新", 10}, {"a", 11}, {"b", 12}, {"c", 13}};
    const auto rows = [&sids](const QStringList &names) {
        QList<SongEntity_c> out;
        for (const QString &n : names)
            out << SongEntity_c::fromJson(songsPageSong(sids.value(n), n));
        return out;
    };
    Json onService = Json::array();
    for (const SongEntity_c &song : rows({"a", "b", "c"}))
        onService.push_back(song.toJson());
    m_service->list(1000001)->songs = onService;
    PlaylistEntity_c list = record(1000001);
    list.song = rows({"a", "b", "c"});
    list.songAvailable = true;
    auto page = openPage(list);
    ScriptedPopup popup;
    wait(page->controller()->onItemMenuDo(1));
    MyListPrompts &prompts = MyListPrompts::get();
    QVERIFY(ScriptedListPrompts::choose(QStringLiteral("删除")));
    QTRY_VERIFY(prompts.alertOpen());
    QCOMPARE(prompts.alertText(), QStringLiteral("b"));
    // Swaps the rows between the question and its answer. The alert has already named "b", so the
    // answer has to be applied to that song and not to the row it was in.
    page->controller()->update_list(rows(reloaded));
    m_http->clearRequests();
    prompts.answerAlert(true);
    if (notice) {
        // With the song gone, the page says that the list has changed, and neither its rows nor
        // the service's list is touched.
        QTRY_COMPARE(popup.toasts(), QStringList{MyListBaseStore::changedTip()});
        QCOMPARE(songNames(page->controller()->list()), reloaded);
    } else {
        // The removal is saved after the answer in a task of its own, so the service's list is
        // polled until it has the expected songs.
        QTRY_COMPARE(serviceSongNames(m_service->list(1000001)->songs), stored);
        QCOMPARE(songNames(page->controller()->list()), stored);
    }
    QCOMPARE(serviceSongNames(m_service->list(1000001)->songs), stored);
    prompts.resetForTests();
}

void SongsPageTest::itemMenuPlaysTheSongItNamed()
{
    PlaylistEntity_c list = record(1000001);
    list.song = songsOf({{11, "a"}, {12, "b"}, {13, "c"}});
    list.songAvailable = true;
    auto page = openPage(list);
    wait(page->controller()->onItemMenuDo(1));
    // a song added on top while the menu is open moves "b" down a row
    page->controller()->update_list(songsOf({{10, "新"}, {11, "a"}, {12, "b"}, {13, "c"}}));
    // The menu was built for row 1. That row now holds "a", so a menu that kept the index would
    // start the wrong song.
    QVERIFY(ScriptedListPrompts::choose(QStringLiteral("播放")));
    QTRY_VERIFY(m_store->ssong() != nullptr);
    QCOMPARE(m_store->ssong()->name, QStringLiteral("b"));
    MyListPrompts::get().resetForTests();
}

void SongsPageTest::itemMenuBindsTheLyricOfTheSongItNamed()
{
    PlaylistEntity_c list = record(1000001);
    list.song = songsOf({{11, "a"}, {12, "b"}});
    list.songAvailable = true;
    auto page = openPage(list);
    // the picker stays open until the test picks a cloud lyric
    auto opened = std::make_shared<std::optional<SongEntity_c>>();
    auto picked = std::make_shared<bool>(false);
    WvnSongListPorts::get().pickLyric = [opened, picked](SongEntity_c song)
        -> QCoro::Task<std::optional<std::pair<LyricEntity_c, SongLyricSrc_c>>> {
        *opened = song;
        // Gives the event loop back every 5 ms, on real time, until the test sets the flag. That
        // leaves room to change the rows while the picker is open.
        while (!*picked)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        LyricEntity_c lyric;
        lyric.lrcid = 42;
        lyric.type = 200;
        co_return std::pair(lyric, SongLyricSrc_c(QStringLiteral("42"), std::make_shared<SongAppendLyricInfo_c>(MySrcType_e::MyId)));
    };
    wait(page->controller()->onItemMenuDo(1));
    QCOMPARE(MyListPrompts::get().entries().first().title, QStringLiteral("绑定歌词"));
    QCOMPARE(MyListPrompts::get().entries().first().depict, QStringLiteral("未绑定"));
    QVERIFY(ScriptedListPrompts::choose(QStringLiteral("绑定歌词")));
    QTRY_VERIFY(opened->has_value());
    QCOMPARE((*opened)->name, QStringLiteral("b"));
    // a song added on top while the picker is open moves "b" down a row
    page->controller()->update_list(songsOf({{10, "新"}, {11, "a"}, {12, "b"}}));
    *picked = true;
    const auto lyricOf = [this](const QString &name) {
        for (const Json &s : m_service->list(1000001)->songs)
            if (const SongEntity_c song = SongEntity_c::fromJson(s); song.name == name)
                return song.lyric.src;
        return QStringLiteral("<none>");
    };
    QTRY_COMPARE(lyricOf(QStringLiteral("b")), QStringLiteral("42"));
    // The save carries the reloaded list with the new song on top; writing back the rows from when
    // the menu opened would have dropped it.
    QCOMPARE(serviceSongNames(m_service->list(1000001)->songs), (QStringList{"新", "a", "b"}));
    QCOMPARE(lyricOf(QStringLiteral("a")), QString());
    QCOMPARE(page->controller()->list()[2].lyric.info->type, MySrcType_e::MyId);
    // The port is global, so the picker is taken out again before another test can reach it.
    WvnSongListPorts::get().pickLyric = nullptr;
    MyListPrompts::get().resetForTests();
}

void SongsPageTest::refreshKeepsAnEditUnderWay()
{
    PlaylistEntity_c list = record(1000001);
    list.song = songsOf({{1, "我的歌"}, {3, "第三"}});
    list.songAvailable = true;
    auto page = openPage(list);
    WvnSongListStore &ctl = *page->controller();
    ctl.editOpen();
    // Row 1 moves to the top and is then checked there, so there is both an unsaved order and a
    // check for the refresh to lose.
    ctl.dragItem(1, 0);
    ctl.tapCheck(0);
    // the service's answer to a pull comes while the reorder is open
    QVERIFY(wait(ctl.reflushDo()) != MyListLoadResult_e::None);
    QCOMPARE(songNames(ctl.list()), (QStringList{"第三", "我的歌"}));
    QCOMPARE(ctl.checkList(), QList<int>{0});
    QVERIFY(ctl.isEdit());
}

void SongsPageTest::resumeSeeksOnlyTheSongItStarted()
{
    // no player here: the store's current song is what the seek checks a second later
    PlaylistEntity_c list = record(1000001);
    list.song = songsOf({{1, "记住的"}, {2, "另一首"}});
    list.songAvailable = true;
    ScriptedPopup popup;
    wait(m_store->set_ssong(list, list.song[0], false));
    // The seek waits and then compares the store's current song with sid 1. The song has not
    // changed in this first run, so no notice comes.
    auto kept = WvnPlaylistSongs::seekAfterStart(1, 75);
    m_clock->advance(WvnPlaylistSongs::resumeSeekDelayMs);
    wait(std::move(kept));
    QVERIFY(popup.toasts().isEmpty());
    // another song is chosen before the second is over: its place is not touched
    auto moved = WvnPlaylistSongs::seekAfterStart(1, 75);
    // The change falls between the start of the wait and its end. Without the second look, the 75
    // seconds remembered for sid 1 would be applied to sid 2.
    wait(m_store->set_ssong(list, list.song[1], false));
    m_clock->advance(WvnPlaylistSongs::resumeSeekDelayMs);
    wait(std::move(moved));
    QCOMPARE(popup.toasts(), QStringList{WvnPlaylistSongs::resumeDroppedTip()});
}

void SongsPageTest::removeOneThatCannotBeSaved()
{
    PlaylistEntity_c list = record(1000001);
    list.song = songsOf({{1, "a"}, {2, "b"}, {3, "c"}});
    list.songAvailable = true;
    auto page = openPage(list);
    ScriptedPopup popup;
    // the service refuses the new list: the row stays where it was, and the toast says so
    m_http->once("/api/playlist/set/list/songs", FakeReply::envelope(5000, nullptr));
    const SongEntity_c b = page->controller()->list()[1];
    // The result tells the caller whether the removal was saved. On false the page must still show
    // all three rows, the same list as the service keeps.
    QVERIFY(!wait(page->removeItem(*page->controller(), b, 1)));
    QCOMPARE(songNames(page->controller()->list()), (QStringList{"a", "b", "c"}));
    QCOMPARE(popup.toasts().last(), QStringLiteral("删除失败：歌单保存失败"));
}

void SongsPageTest::showRowIconRow()
{
    WvnSongsPageState &s = WvnSongsPageState::get();
    s.setShowRowIcon(true);
    // The setter returns before its row is written, so the write is let through before the row is
    // read back.
    settleDatabase();
    QCOMPARE(wait(ISettingsRowsPort::get()->getRow(WvnSongsPageState::showRowIconKey)), std::optional<QString>("true"));
    // Without an argument the setter flips the present value, here from true to false.
    s.setShowRowIcon();
    QVERIFY(!s.showRowIcon());
    settleDatabase();
    QCOMPARE(wait(ISettingsRowsPort::get()->getRow(WvnSongsPageState::showRowIconKey)), std::optional<QString>("false"));
    // any other text turns it on; no row leaves it
    QVERIFY(wait(ISettingsRowsPort::get()->setRow(WvnSongsPageState::showRowIconKey, QStringLiteral("x"))));
    wait(WvnSongsPageState::initShowRowIcon());
    QVERIFY(s.showRowIcon());
    QVERIFY(wait(ISettingsRowsPort::get()->setRow(WvnSongsPageState::showRowIconKey, std::nullopt)));
    // Switching off writes a row again, so the row is deleted a second time below. The reading at
    // start then finds no row and must leave the false that was set here.
    s.setShowRowIcon(false);
    settleDatabase();
    QVERIFY(wait(ISettingsRowsPort::get()->setRow(WvnSongsPageState::showRowIconKey, std::nullopt)));
    wait(WvnSongsPageState::initShowRowIcon());
    QVERIFY(!s.showRowIcon());
    // The page state is a singleton that outlives this test, so it is switched back on for the
    // tests that follow.
    s.setShowRowIcon(true);
    settleDatabase();
}

void SongsPageTest::editorChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("depict");
    QTest::addColumn<int>("access");
    QTest::addColumn<QString>("passwd");
    QTest::addColumn<QString>("toast"); // empty: accepted
    const QString nameToast = QStringLiteral("歌单名称 不符合要求, 限制1 ~ 50个字符");
    const QString passwdToast = QStringLiteral("歌单 访问密码 不符合要求, 限制4 ~ 10个字符，仅允许数字、字母");
    // 25 characters outside the basic plane are 50 UTF-16 units
    QString astral;
    // Each of these characters takes a surrogate pair, two units in a QString, so 25 of them make
    // exactly the 50 that the limit allows.
    for (int i = 0; i < 25; ++i)
        astral += QString::fromUcs4(U"\U0001F3B5");
    QTest::newRow("name of 50") << QString(50, u'歌') << QString() << 200 << QString() << QString();
    QTest::newRow("name of 51") << QString(51, u'歌') << QString() << 200 << QString() << nameToast;
    QTest::newRow("empty name") << QString() << QString() << 200 << QString() << nameToast;
    QTest::newRow("50 units of astral characters") << astral << QString() << 200 << QString() << QString();
    // The first two units are one whole character, so this adds a 26th and gives 52 units. A check
    // that counted characters would see 26 and accept it.
    QTest::newRow("52 units of astral characters") << astral + astral.left(2) << QString() << 200 << QString() << nameToast;
    QTest::newRow("note of 256") << QStringLiteral("a") << QString(256, u'x') << 200 << QString()
                                 << QStringLiteral("歌单备注 不符合要求, 限制255个字符内");
    QTest::newRow("protected, three characters") << QStringLiteral("a") << QString() << 100 << QStringLiteral("ab1") << passwdToast;
    QTest::newRow("protected, not ASCII") << QStringLiteral("a") << QString() << 100 << QStringLiteral("密码1234") << passwdToast;
    QTest::newRow("protected, good") << QStringLiteral("a") << QString() << 100 << QStringLiteral("ab12") << QString();
    // The password rule applies to access 100 alone; with a private list even a password of one
    // character passes.
    QTest::newRow("private asks no password") << QStringLiteral("a") << QString() << 0 << QStringLiteral("x") << QString();
}

void SongsPageTest::editorChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, depict);
    QFETCH(int, access);
    QFETCH(QString, passwd);
    QFETCH(QString, toast);
    // An accepted form returns no text, which is compared as the empty toast of the table.
    QCOMPARE(WvnPlaylistEditor::checkForm(name, depict, access, passwd).value_or(QString()), toast);
    // the name field's red line (bounded as the page bounds it) agrees with the save check
    MyInputBase field;
    field.setLengthMin(1);
    field.setLengthMax(WvnPlaylistEditor::nameMax);
    field.flushInput(name);
    // The field knows the name rule alone, so a row that fails for its note or password must still
    // leave the name field valid.
    QCOMPARE(field.isFormat(), !toast.startsWith(QStringLiteral("歌单名称")));
}

void SongsPageTest::editorAccessLeftClearsPassword()
{
    PlaylistEntity_c list = record(1000001);
    list.access = 100;
    list.passwd = QStringLiteral("old1");
    WvnPlaylistEditor form(m_store.get(), m_nav.get());
    form.setEditing(true);
    form.setRouteArgument(QVariant::fromValue(list));
    QCOMPARE(form.title(), QStringLiteral("修改歌单信息"));
    QCOMPARE(form.passwdBox()->value(), QStringLiteral("old1"));
    // The old password is still in its box. Leaving access 100 is what makes copyForm drop it from
    // the list, so an open list is not saved with a password.
    form.setAccess(200);
    QVERIFY(form.copyForm());
    QVERIFY(form.list().passwd.isEmpty());
    // a failed check keeps what was copied before it
    ScriptedPopup popup;
    form.nameBox()->setValue(QStringLiteral("新名字"));
    // The name is copied before the note is checked, so the form's list already has the new name
    // when the 256-character note is refused. After a failed copyForm the list can be partly
    // updated.
    form.depictBox()->setValue(QString(256, u'x'));
    QVERIFY(!form.copyForm());
    QCOMPARE(form.list().name, QStringLiteral("新名字"));
    QCOMPARE(popup.toasts(), QStringList{"歌单备注 不符合要求, 限制255个字符内"});
}

void SongsPageTest::editorCreatesAndEdits()
{
    // a new own list on the service; the page closes with true
    m_nav->open(QStringLiteral("/playlist/addlist"));
    WvnPlaylistEditor add(m_store.get(), m_nav.get());
    // An empty argument means a new list of the user's own on the service. The name box comes
    // filled in, so the form can be submitted without typing a name.
    add.setRouteArgument(QVariant());
    QCOMPARE(add.contentType(), PlayListContentType_e::Mine);
    QCOMPARE(add.title(), QStringLiteral("创建歌单"));
    QCOMPARE(add.nameBox()->value(), QStringLiteral("皇帝的新歌单"));
    add.setAccess(100);
    add.passwdBox()->setValue(QStringLiteral("pw12"));
    QVariant closedWith;
    connect(m_nav.get(), &MyRoute_c::popped, this, [&] { closedWith = QVariant(m_nav->currentRoute()); });
    QVERIFY(wait(add.submitDo()));
    QCOMPARE(m_nav->currentRoute(), QStringLiteral("/home"));
    QCOMPARE(m_service->created[7].size(), 2);
    // Whichever end the service adds new lists to, the one that is not 1000001 is the new one.
    const qint64 pid = m_service->created[7].first() == 1000001 ? m_service->created[7].last() : m_service->created[7].first();
    QCOMPARE(m_service->list(pid)->name, QStringLiteral("皇帝的新歌单"));
    QCOMPARE(m_service->list(pid)->passwd, QStringLiteral("pw12"));

    // editing works on a copy and sends the edited record
    const PlaylistEntity_c original = record(pid);
    m_nav->open(QStringLiteral("/playlist/addlist"));
    WvnPlaylistEditor edit(m_store.get(), m_nav.get());
    edit.setEditing(true);
    // The record travels by value in the variant. The check on "original" below shows that the
    // form changed its own copy and not the caller's list.
    edit.setRouteArgument(QVariant::fromValue(original));
    edit.nameBox()->setValue(QStringLiteral("改名"));
    edit.setAccess(0);
    QVERIFY(wait(edit.submitDo()));
    QCOMPARE(m_service->list(pid)->name, QStringLiteral("改名"));
    QCOMPARE(m_service->list(pid)->access, 0);
    QCOMPARE(original.name, QStringLiteral("皇帝的新歌单"));

    // a local list, created without the service
    m_nav->open(QStringLiteral("/playlist/addlist"));
    WvnPlaylistEditor local(m_store.get(), m_nav.get());
    local.setRouteArgument(QVariant::fromValue(PlayListContentType_e::Local));
    QCOMPARE(local.title(), QStringLiteral("创建本地歌单"));
    QVERIFY(local.isLocal());
    // The count is taken before the form is submitted and compared afterwards, since the two forms
    // above have already sent requests.
    const int before = m_http->requests().size();
    QVERIFY(wait(local.submitDo()));
    QCOMPARE(m_http->requests().size(), before);
    QCOMPARE(m_store->lists_local.size(), 1);
    QCOMPARE(m_nav->currentRoute(), QStringLiteral("/home"));
}

void SongsPageTest::editorLocalFallback()
{
    MySheets::get().setOverlayReady(true);
    // init() has already set up the manager for the fake service, so after the address changes it
    // is reset and given the token again.
    MyUrl_e::myUrl_prefix = QStringLiteral("http://127.0.0.1:1/"); // nobody answers
    WvnNetManager_c::resetForTests();
    WvnNetManager_c::to().setJwtUser(QStringLiteral("uid-7"));
    // Declining comes first and must create nothing, so the single local list counted after the
    // loop is the one from the confirmed turn.
    for (const bool confirm : {false, true}) {
        m_nav->open(QStringLiteral("/playlist/addlist"));
        WvnPlaylistEditor add(m_store.get(), m_nav.get());
        add.setRouteArgument(QVariant());
        // The task stays open on the alert that follows the failed request. The test has to answer
        // the alert before waiting for the task, or neither would go on.
        auto running = add.submitDo();
        QTRY_VERIFY(MySheets::get().top());
        MySheet *alert = MySheets::get().top();
        QCOMPARE(alert->title(), QStringLiteral("替换创建本地歌单？"));
        QVERIFY(alert->contentStr().startsWith(QStringLiteral("网络创建同步歌单失败")));
        confirm ? alert->confirm() : alert->cancel();
        QCOMPARE(wait(std::move(running)), confirm);
        QCOMPARE(m_nav->currentRoute(), confirm ? QStringLiteral("/home") : QStringLiteral("/playlist/addlist"));
        QCOMPARE(add.nameBox()->value(), QStringLiteral("皇帝的新歌单")); // declining keeps the form
        // A declined form stays open with its contents, so the test closes it; after a
        // confirmation the form has already gone back to "/home" itself.
        if (!confirm)
            m_nav->back();
    }
    QCOMPARE(m_store->lists_local.size(), 1);
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it, as below, for its signals and slots to be defined.
WVN_TEST_MAIN(SongsPageTest)
#include "songs_page_test.moc"
