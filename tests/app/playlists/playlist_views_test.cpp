// test-label: playlists
// The playlist list view's decisions and handlers against the fake playlist service
// and a real database: what a tap opens, the star button, the item menu, the
// collection handlers' calls in their order, the picker, and adding songs to a list
// and to the queue without duplicates.
#include "app/playlists/playlist_views.h"
#include "app/shell/route_table.h"
#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "database/sql/singletion.h"
#include "fakes/fake_playlist.h"
#include "manager/net_manager.h"
#include "quillon/util/url.h"
#include "store/playlists/playlist_list_rules.h"
#include "store/playlists/playlist_store.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <qcoro/qcorosignal.h>
#include <QTest>

namespace {
// Runs the playlist views' handlers over a real PlaylistStore and database, with a local fake in
// place of the web service. init() fills the fake, points the URL prefix at it and loads the
// store; a test then awaits a handler and checks the requests the fake recorded, the lists in
// store and view, and the pages or toasts that came up. Pages pushed on the route are noted in
// m_opened and closed again with m_answer. The user port keeps sign-in and uid apart, because the
// uid stays known after a sign-out.
struct PlaylistViewsUser : IPlaylistUserPort {
    bool signedIn = true;
    qint64 id = 7;
    bool isSignedIn() const override { return signedIn; }
    qint64 uid() const override { return id; }
};

// Builds a song with one local source. The append handlers tell duplicates by this path and not by
// sid, so tests give one path to several sids.
SongEntity_c viewSong(qint64 sid, const QString &path)
{
    return SongEntity_c(sid, QStringLiteral("歌%1").arg(sid), QStringLiteral("歌手"), std::nullopt, {},
        {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))});
}

// Reads the first source of each song, so a song without any must not be passed in; viewSong()
// gives each one.
QStringList songPaths(const QList<SongEntity_c> &songs)
{
    QStringList out;
    for (const SongEntity_c &s : songs)
        out << s.audio.first().src;
    return out;
}

// Keeps the order of the lists, since many checks are about order.
QList<qint64> listPids(const QList<PlaylistEntity_c> &lists)
{
    QList<qint64> out;
    for (const PlaylistEntity_c &l : lists)
        out << l.pid;
    return out;
}

// The defaults make a public, existing, ordinary list. Tests pass access 100 for protected and 0
// for private, state 400 for a list that is gone, and type 101 for a local one. Songs are left
// unset.
PlaylistEntity_c record(qint64 pid, qint64 uid, qint64 access = 200, qint64 state = 200, qint64 type = 200)
{
    PlaylistEntity_c p;
    p.pid = pid;
    p.uid = uid;
    p.name = QStringLiteral("歌单%1").arg(pid);
    p.access = access;
    p.state = state;
    p.type = type;
    return p;
}
} // namespace

// Lets the enum travel through QVariant as a column of test data.
Q_DECLARE_METATYPE(WvnPlaylistOpen_e)

// Holds an answer back until the test releases it.
class SheetGate : public QObject {
    Q_OBJECT
signals:
    void released();
};

// Alice (uid 7) created 1000003 and 1000001 (in that order), starred Bob's 1000010
// and 1000012; her favourites are 1000002 with one song.
class PlaylistViewsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openDecision_data();
    void openDecision();
    void starIcon_data();
    void starIcon();
    void itemMenuRows();
    void tapOpensSongsOrRefuses();
    void addTap();
    void removeTickedFromLastToFirst();
    void removeStarredReloadsOnce();
    void itemMenuRemovesTheListAskedAbout();
    void localRemoveAndReorder();
    void editSaveOrder();
    void reflushFailureKeepsItems();
    void pickerStartsAndChooses();
    void appendToQueueSkipsDuplicates();
    void appendToLocalList();
    void appendRefusals();
    void appendToNewLocalList();
    void appendToFavouritesPostsNewFirst();
    void failedPostLeavesStoreRecord();
    void listTasksFoundAgainAfterTheSheet();
    void singletonsReadTheRootsStores();

private:
    // m_service is built on *m_http and must go before it; cleanup() resets them in that order.
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<FakePlaylistService> m_service;
    std::unique_ptr<PlaylistStore> m_store;
    // The store holds a pointer to this object, so a test signs the user out by changing the flag
    // in place, even after the store was loaded.
    PlaylistViewsUser m_user;
    // the pages opened: name and argument; each answered with m_answer
    QList<QPair<QString, QVariant>> m_opened;
    // The result a closing page hands back. Left invalid, it stands for a page closed without one.
    QVariant m_answer;
    // The route object outlives each test, so the connection is kept to be cut in cleanup().
    QMetaObject::Connection m_pushed;

    // the views over the test's playlist store alone
    PlaylistViewStores stores() const { return {m_store.get()}; }

    // Gives each recorded request as its path, followed by a blank and the pid when one was sent,
    // as in "/api/playlist/remove/star/list 1000012". The pid is looked for in the query first,
    // then in the posted form.
    QStringList calls() const
    {
        QStringList out;
        for (const FakeRequest &r : m_http->requests()) {
            QString pid = r.query.queryItemValue(QStringLiteral("pid"));
            if (pid.isEmpty())
                pid = r.form().queryItemValue(QStringLiteral("pid"));
            out << (pid.isEmpty() ? r.path : r.path + u' ' + pid);
        }
        return out;
    }
    // Aims requests at a local port where no service is expected, so that they fail. As in init(),
    // the net manager is reset after the prefix changes and then needs its user again.
    void serviceDown()
    {
        MyUrl_e::myUrl_prefix = QStringLiteral("http://127.0.0.1:1/");
        WvnNetManager_c::resetForTests();
        WvnNetManager_c::to().setJwtUser(QStringLiteral("uid-7"));
    }
};

// Opens the database once for all tests; cleanup() empties its tables in between. The routes carry
// a name alone, because the tests look at the push and its argument, not at a page's content.
void PlaylistViewsTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
    QList<MyRoutePage_c> routes;
    for (const QString &n : {MyRoute_c::unknownRoute, QStringLiteral("/songs"), QStringLiteral("/playlist/addlist"),
             QStringLiteral("/playlist/editlist")}) {
        MyRoutePage_c r;
        r.name = n;
        routes << r;
    }
    WvnRoute_c::to().setRoutes(routes);
    // the first page stays: the pages under test open above it
    WvnRoute_c::to().open(MyRoute_c::unknownRoute);
}

// The order counts: the fake gets its lists before the store loads them, and the user port is in
// place before onInit(). The route is watched last, so that m_opened holds the test's own pushes.
void PlaylistViewsTest::init()
{
    m_http = std::make_unique<FakeService>();
    m_service = std::make_unique<FakePlaylistService>(*m_http);
    FakePlaylistService &s = *m_service;
    s.addList(1000001, 7, QStringLiteral("晨跑"));
    s.addList(1000003, 7, QStringLiteral("夜读"));
    FakePlaylistService::List &fav = s.addList(1000002, 7, QStringLiteral("最喜欢的音乐"));
    // Type 100 marks the favourites, as against 200 for an ordinary list and 101 for a local one.
    fav.type = 100;
    fav.songs = Json::array({viewSong(1, QStringLiteral("/m/a.flac")).toJson()});
    s.addList(1000010, 8, QStringLiteral("Bob 的歌"));
    s.addList(1000012, 8, QStringLiteral("Bob 的第二张"));
    s.created[7] = {1000003, 1000001};
    s.starred[7] = {1000010, 1000012};
    s.favory[7] = 1000002;
    MyUrl_e::myUrl_prefix = m_http->prefix();
    WvnNetManager_c::resetForTests();
    WvnNetManager_c::to().setJwtUser(QStringLiteral("uid-7"));
    // Signs the user in again as uid 7, since some tests sign out.
    m_user = PlaylistViewsUser();
    m_store = std::make_unique<PlaylistStore>();
    m_store->ports.user = &m_user;
    m_store->onInit();
    // loaded as in the program, so the pages follow its changes
    wait(m_store->initDo());
    m_opened.clear();
    m_answer = QVariant();
    // The answer is queued because back() inside the signal would close the page while it is still
    // being opened. m_answer is read when the queued call runs, so a test has to set it before the
    // tap.
    m_pushed = connect(&WvnRoute_c::to(), &MyRoute_c::pushed, this,
        [this](const QString &name, const QUrl &, const QVariantMap &properties) {
            m_opened << qMakePair(name, properties.value(QStringLiteral("routeArgument")));
            QMetaObject::invokeMethod(this, [this] { WvnRoute_c::to().back(m_answer); }, Qt::QueuedConnection);
        });
}

// The store closes while the service behind it still exists. Database work under way is settled
// before the tables are cleared, or a late write could turn up in the next test.
void PlaylistViewsTest::cleanup()
{
    // Left connected, this handler and the one from the next init() would both answer each push.
    disconnect(m_pushed);
    m_store->onClose();
    m_store.reset();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    settleDatabase();
    QVERIFY(wait(WvnDataBase::singletion().clear()));
    QVERIFY(wait(WvnDataBase::playlist().clear()));
    QVERIFY(wait(WvnDataBase::song().clear()));
    m_service.reset();
    m_http.reset();
}

// Own means signed in and the same uid. A private list opens for its owner alone, a protected one
// for others too, and a list with state 400 is gone even for its owner.
void PlaylistViewsTest::openDecision_data()
{
    QTest::addColumn<PlaylistEntity_c>("list");
    QTest::addColumn<bool>("isEdit");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<WvnPlaylistOpen_e>("open");
    using O = WvnPlaylistOpen_e;
    QTest::newRow("foreign private") << record(1, 8, 0) << false << true << O::Refused;
    QTest::newRow("foreign protected") << record(1, 8, 100) << false << true << O::Open;
    QTest::newRow("own private") << record(1, 7, 0) << false << true << O::Open;
    // the uid outlives a sign-out: it alone does not make the list one's own
    QTest::newRow("own private, signed out") << record(1, 7, 0) << false << false << O::Refused;
    QTest::newRow("gone") << record(1, 7, 200, 400) << false << true << O::Gone;
    // In edit mode a tap does nothing, even on a list that would otherwise open.
    QTest::newRow("edit mode") << record(1, 7) << true << true << O::Nothing;
    // Private, not the user's uid and nobody signed in: being local is enough to open it.
    QTest::newRow("local") << record(200, -1, 0, 200, 101) << false << false << O::Open;
}

void PlaylistViewsTest::openDecision()
{
    QFETCH(PlaylistEntity_c, list);
    QFETCH(bool, isEdit);
    QFETCH(bool, signedIn);
    QFETCH(WvnPlaylistOpen_e, open);
    // The last argument is the uid of the current user; the rows use 7 for own lists and 8 for
    // foreign ones.
    QCOMPARE(WvnPlaylistListRules::openDecision(list, isEdit, signedIn, 7), open);
}

// An empty icon name means no star button. The button is for foreign lists outside edit mode,
// star_l when starred and star_d when not.
void PlaylistViewsTest::starIcon_data()
{
    QTest::addColumn<PlaylistEntity_c>("list");
    QTest::addColumn<bool>("isEdit");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("icon");
    PlaylistEntity_c starred = record(1, 8);
    starred.isstar = true;
    QTest::newRow("foreign") << record(1, 8) << false << true << "star_d";
    QTest::newRow("foreign starred") << starred << false << true << "star_l";
    QTest::newRow("foreign in edit mode") << starred << true << true << "";
    QTest::newRow("own") << record(1, 7) << false << true << "";
    // Signed out, a matching uid does not count as ownership, so the list gets the star of a
    // foreign one.
    QTest::newRow("own uid, signed out") << record(1, 7) << false << false << "star_d";
    // A local list has no star even when its uid differs from the user's.
    QTest::newRow("local") << record(200, 8, 200, 200, 101) << false << true << "";
}

void PlaylistViewsTest::starIcon()
{
    QFETCH(PlaylistEntity_c, list);
    QFETCH(bool, isEdit);
    QFETCH(bool, signedIn);
    QFETCH(QString, icon);
    QCOMPARE(WvnPlaylistListRules::starIcon(list, isEdit, signedIn, 7), icon);
}

// Each case starts from facts that are all true and takes one away. The script row needs both the
// plug-in and the view's own option, so losing either one leaves edit and remove.
void PlaylistViewsTest::itemMenuRows()
{
    using E = WvnPlaylistItemEntry_e;
    const auto entries = [](WvnPlaylistMenuFacts_c f) {
        QList<E> out;
        for (const auto &e : WvnPlaylistListRules::itemMenuEntries(f))
            out << e.entry;
        return out;
    };
    WvnPlaylistMenuFacts_c all{true, true, true, true, true};
    QCOMPARE(entries(all), (QList<E>{E::Edit, E::Script, E::Remove}));
    WvnPlaylistMenuFacts_c noPlugin = all;
    noPlugin.scriptPlugin = false;
    QCOMPARE(entries(noPlugin), (QList<E>{E::Edit, E::Remove}));
    WvnPlaylistMenuFacts_c noOption = all;
    noOption.itemScript = false;
    QCOMPARE(entries(noOption), (QList<E>{E::Edit, E::Remove}));
    WvnPlaylistMenuFacts_c disabledEdit = all;
    disabledEdit.editEnabled = false;
    // Without editEnabled the first row is still there but disabled, so the menu keeps its shape.
    QVERIFY(!WvnPlaylistListRules::itemMenuEntries(disabledEdit).first().enabled);
    QVERIFY(entries(WvnPlaylistMenuFacts_c{}).isEmpty());
}

// Row 0 is a foreign protected list, which opens; row 1 has state 400 and is answered with a
// toast.
void PlaylistViewsTest::tapOpensSongsOrRefuses()
{
    ScriptedPopup popup;
    auto ctl = PlayListsDetail::makeController(stores(), {record(1000011, 8, 100), record(1000013, 8, 200, 400)});
    wait(PlayListsDetail::playlist_onItemTap(m_store.get(), ctl.get(), ctl->list()[0]));
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened[0].first, QStringLiteral("/songs"));
    // The page receives the whole record as its argument, not just the pid.
    QCOMPARE(m_opened[0].second.value<PlaylistEntity_c>().pid, 1000011);
    wait(PlayListsDetail::playlist_onItemTap(m_store.get(), ctl.get(), ctl->list()[1]));
    QCOMPARE(popup.toasts(), QStringList{QStringLiteral("不允许访问该歌单内容")});
    ctl->editOpen();
    wait(PlayListsDetail::playlist_onItemTap(m_store.get(), ctl.get(), ctl->list()[0]));
    // Still the one page from the first tap: neither the refused tap nor the one in edit mode
    // added another.
    QCOMPARE(m_opened.size(), 1);
}

// The controller starts empty while the store already holds the created lists, so a count above 0
// shows that the handler refilled the view.
void PlaylistViewsTest::addTap()
{
    QVERIFY(wait(m_store->load_playList_create()));
    auto ctl = PlayListsDetail::makeController(stores(), {});
    using B = MyListCtrlBehavior_e;
    // For starred lists there is no editor to open; the handler asks for an update straight away.
    QCOMPARE(wait(PlayListsDetail::createdPlaylist_onAddTap(m_store.get(), ctl.get(), PlayListContentType_e::Star)), B::ExitAndUpdate);
    QVERIFY(m_opened.isEmpty());
    // the editor closed without creating
    QCOMPARE(wait(PlayListsDetail::createdPlaylist_onAddTap(m_store.get(), ctl.get(), PlayListContentType_e::Mine)), B::None);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened[0].first, QStringLiteral("/playlist/addlist"));
    QCOMPARE(m_opened[0].second.toInt(), int(PlayListContentType_e::Mine));
    QCOMPARE(ctl->count(), 0);
    // Stands for an editor that did create a list. This answer makes the handler refill the view.
    m_answer = true;
    QCOMPARE(wait(PlayListsDetail::createdPlaylist_onAddTap(m_store.get(), ctl.get(), PlayListContentType_e::Mine)), B::ExitAndUpdate);
    QCOMPARE(listPids(ctl->list()), (QList<qint64>{1000003, 1000001}));
}

// The ticks are row numbers, {0, 2} of 1000003, 1000020, 1000001. Going from the last row to the
// first sends 1000001 and then 1000003; taking row 0 out first would shift what row 2 points to.
void PlaylistViewsTest::removeTickedFromLastToFirst()
{
    m_service->addList(1000020, 7, QStringLiteral("第三张"));
    m_service->created[7] = {1000003, 1000020, 1000001};
    QVERIFY(wait(m_store->load_playList_create()));
    auto ctl = PlayListsDetail::makeController(stores(), m_store->lists_my);
    // Drops the loading requests, so calls() below holds the removal's own.
    m_http->clearRequests();
    const auto behavior = wait(PlayListsDetail::playlist_onRemoveTap(m_store.get(), PlayListContentType_e::Mine, ctl.get(), {0, 2}));
    QCOMPARE(behavior, MyListCtrlBehavior_e::ExitAndUpdate);
    const QStringList removes = calls().filter(QStringLiteral("/remove/"));
    QCOMPARE(removes, (QStringList{QStringLiteral("/api/playlist/remove/create/list 1000001"),
                          QStringLiteral("/api/playlist/remove/create/list 1000003")}));
}

// Rows 0 and 1 are 1000010 and 1000012, and the requests go out in the reverse order, as for
// created lists.
void PlaylistViewsTest::removeStarredReloadsOnce()
{
    QVERIFY(wait(m_store->load_playlist_star()));
    auto ctl = PlayListsDetail::makeController(stores(), m_store->lists_star);
    QCOMPARE(listPids(ctl->list()), (QList<qint64>{1000010, 1000012}));
    m_http->clearRequests();
    wait(PlayListsDetail::playlist_onRemoveTap(m_store.get(), PlayListContentType_e::Star, ctl.get(), {0, 1}));
    const QStringList c = calls();
    QCOMPARE(c.filter(QStringLiteral("/remove/star")),
        (QStringList{QStringLiteral("/api/playlist/remove/star/list 1000012"),
            QStringLiteral("/api/playlist/remove/star/list 1000010")}));
    // one reload after both, so the unstarred lists leave the view
    QCOMPARE(c.filter(QStringLiteral("/get/star/list")).size(), 1);
    // A pattern given to QStringList::indexOf() has to match the whole entry, hence the .* around
    // the path. Comparing positions shows that the reload follows the last removal.
    QVERIFY(c.indexOf(QRegularExpression(".*/get/star/list.*")) > c.indexOf(QRegularExpression(".*/remove/star/list 1000010")));
    QVERIFY(ctl->list().isEmpty());
}

// Runs the item menu's entry `title` of row `index`; the question it asks stays open.
static void chooseItemMenuEntry(MyListBaseStore &list, int index, const QString &title)
{
    wait(list.onItemMenuDo(index));
    // The menu's entries and the question that follows both live in this shared object, so the
    // caller answers the question there after this helper returns.
    MyListPrompts &prompts = MyListPrompts::get();
    for (int i = 0; i < prompts.entries().size(); ++i)
        if (prompts.entries()[i].title == title) {
            prompts.chooseEntry(i);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no entry ") + title));
}

// The question must stay tied to the list it names, not to its row. 1000001 is asked about in row
// 1; once 1000020 arrives on top, row 1 is 1000003, and removing by row would delete the wrong
// list.
void PlaylistViewsTest::itemMenuRemovesTheListAskedAbout()
{
    QVERIFY(wait(m_store->load_playList_create()));
    AppStores appStores;
    // The page is built over the playlist store alone, the one member set here.
    appStores.playlist = m_store.get();
    WvnMusicPlaylists page(appStores);
    MyListBaseStore &mine = *page.mine()->controller();
    QCOMPARE(listPids(page.mine()->controller()->list()), (QList<qint64>{1000003, 1000001}));
    chooseItemMenuEntry(mine, 1, QStringLiteral("删除"));
    QTRY_VERIFY(MyListPrompts::get().alertOpen());
    QCOMPARE(MyListPrompts::get().alertText(), QStringLiteral("晨跑"));
    // a list made on another device comes in on top while the question is open
    m_service->addList(1000020, 7, QStringLiteral("新的"));
    m_service->created[7] = {1000020, 1000003, 1000001};
    QVERIFY(wait(m_store->load_playList_create()));
    QCOMPARE(listPids(m_store->lists_my), (QList<qint64>{1000020, 1000003, 1000001}));
    // Outside edit mode the view takes over the store's new lists, which is what moves the rows
    // under the open question.
    QVERIFY(!page.mine()->controller()->isEdit());
    QCOMPARE(listPids(page.mine()->controller()->list()), (QList<qint64>{1000020, 1000003, 1000001}));
    m_http->clearRequests();
    // The answer returns before the removal has run, so the request is waited for.
    MyListPrompts::get().answerAlert(true);
    QTRY_VERIFY(!calls().filter(QStringLiteral("/remove/")).isEmpty());
    QCOMPARE(calls().filter(QStringLiteral("/remove/")),
        QStringList{QStringLiteral("/api/playlist/remove/create/list 1000001")});
    // the removal reads the lists again on its own: let that answer land first
    QTRY_COMPARE(listPids(m_store->lists_my), (QList<qint64>{1000020, 1000003}));

    // the list asked about has gone meanwhile: nothing is removed, a notice says so
    ScriptedPopup popup;
    // Row 0 is 1000020 by now. The service then drops it and the store reloads before the question
    // is answered.
    chooseItemMenuEntry(mine, 0, QStringLiteral("删除"));
    QTRY_VERIFY(MyListPrompts::get().alertOpen());
    m_service->created[7] = {1000003};
    QVERIFY(wait(m_store->load_playList_create()));
    m_http->clearRequests();
    MyListPrompts::get().answerAlert(true);
    QTRY_COMPARE(popup.toasts(), QStringList{MyListBaseStore::changedTip()});
    QVERIFY(calls().filter(QStringLiteral("/remove/")).isEmpty());
    // The prompts are shared and outlive the page, so nothing may stay open for the next test.
    MyListPrompts::get().resetForTests();
}

// Works on the database alone. Saving an order has to reach three readers alike: the rows, the
// store's lists_local and the view.
void PlaylistViewsTest::localRemoveAndReorder()
{
    for (qint64 i = 0; i < 3; ++i) {
        // The pid is 0 because the database numbers a new local list; the checks below use the
        // numbers read back.
        PlaylistEntity_c l = record(0, -1, 200, 200, 101);
        l.name = QStringLiteral("本地%1").arg(i);
        QVERIFY(wait(m_store->localDB_createList(l)));
    }
    const QList<PlaylistEntity_c> lists = wait(m_store->localDB_getList());
    QCOMPARE(lists.size(), 3);
    auto ctl = PlayListsDetail::makeController(stores(), lists);
    // reordered, then saved: the rows keep the new order
    QList<PlaylistEntity_c> reversed(lists.crbegin(), lists.crend());
    QVERIFY(wait(PlayListsDetail::playlist_onEditSave(m_store.get(), PlayListContentType_e::Local, reversed)));
    QCOMPARE(listPids(wait(m_store->localDB_getList())), listPids(reversed));
    QCOMPARE(listPids(m_store->lists_local), listPids(reversed));
    // The handler takes row numbers of the view, so the view gets the saved order before rows 0
    // and 2 are removed. The middle list is left.
    ctl->update_list(m_store->lists_local);
    wait(PlayListsDetail::playlist_onRemoveTap(m_store.get(), PlayListContentType_e::Local, ctl.get(), {0, 2}));
    QCOMPARE(listPids(ctl->list()), QList<qint64>{reversed[1].pid});
    QCOMPARE(listPids(wait(m_store->localDB_getList())), QList<qint64>{reversed[1].pid});
}

// Saving posts the pids in the order given, and the fake keeps that order. The records can be
// bare, as the test relies on nothing but their pids.
void PlaylistViewsTest::editSaveOrder()
{
    m_http->clearRequests();
    QVERIFY(wait(PlayListsDetail::playlist_onEditSave(m_store.get(), PlayListContentType_e::Mine,
        {record(1000001, 7), record(1000003, 7)})));
    QCOMPARE(m_service->created[7], (QList<qint64>{1000001, 1000003}));
    // the reload starts after the post, unawaited
    QTRY_VERIFY(!calls().filter(QStringLiteral("/get/create/list")).isEmpty());
    // The post has to come first: a reload ahead of it would bring the old order back.
    QVERIFY(calls().first().startsWith(QStringLiteral("/api/playlist/order/create/list")));
    QVERIFY(wait(PlayListsDetail::playlist_onEditSave(m_store.get(), PlayListContentType_e::Star,
        {record(1000012, 8), record(1000010, 8)})));
    QCOMPARE(m_service->starred[7], (QList<qint64>{1000012, 1000010}));
    serviceDown();
    // With the service out of reach the save reports false.
    QVERIFY(!wait(PlayListsDetail::playlist_onEditSave(m_store.get(), PlayListContentType_e::Mine, {record(1000003, 7)})));
}

// Pid 5 is unknown to the service, so its disappearance shows that the first reload replaced the
// rows. The failed one must leave the rows as they are instead of emptying the view.
void PlaylistViewsTest::reflushFailureKeepsItems()
{
    auto ctl = PlayListsDetail::makeController(stores(), {record(5, 7)});
    QVERIFY(wait(PlayListsDetail::createdPlaylist_onReflush(m_store.get(), ctl.get())));
    QCOMPARE(listPids(ctl->list()), (QList<qint64>{1000003, 1000001}));
    m_user.signedIn = false; // the load refuses without a user
    QVERIFY(!wait(PlayListsDetail::starPlaylist_onReflush(m_store.get(), ctl.get())));
    QCOMPARE(listPids(ctl->list()), (QList<qint64>{1000003, 1000001}));
}

// startType() takes the sign-in state and the wanted tab. Signed out it falls back to the local
// lists, whatever was wanted.
void PlaylistViewsTest::pickerStartsAndChooses()
{
    using T = PlayListContentType_e;
    QCOMPARE(WvnSelectPlaylistSheet::startType(false, T::Mine), T::Local);
    QCOMPARE(WvnSelectPlaylistSheet::startType(true, T::Star), T::Star);
    QCOMPARE(WvnSelectPlaylistSheet::startType(true, T::Mine), T::Mine);

    ScriptedPopup popup;
    QVERIFY(wait(m_store->load_playList_create()));
    WvnSelectPlaylistSheet sheet(stores(), T::Mine);
    // The sheet's view is filled from what the store already holds, here 1000003 and 1000001, so
    // row 1 is 1000001.
    QCOMPARE(sheet.mine()->controller()->count(), 2);
    // a tap chooses, never opens
    sheet.mine()->controller()->tapItem(1);
    QVERIFY(m_opened.isEmpty());
    QVERIFY(sheet.result());
    QCOMPARE(sheet.result()->pid, 1000001);

    WvnSelectPlaylistSheet guest(stores(), T::Local);
    // Signed out after the sheet was made: chooseFavory() looks at the user at the moment of the
    // call and leaves the result empty.
    m_user.signedIn = false;
    guest.chooseFavory();
    QVERIFY(!guest.result());
    QCOMPARE(popup.toasts(), QStringList{QStringLiteral("请登录账号")});
    QVERIFY(guest.local()->controller()->count() == 0);
    QCOMPARE(guest.local()->emptyButton(), QStringLiteral("创建本地歌单"));
}

// The queue drops duplicates within the batch as well. Of a, b, b the first is already queued and
// the second b repeats the first, so one song is added, behind the existing one.
void PlaylistViewsTest::appendToQueueSkipsDuplicates()
{
    ScriptedPopup popup;
    PlaylistEntity_c queue = record(200, -1, 200, 200, 101);
    queue.setSongs(QList<SongEntity_c>{viewSong(1, "/m/a.flac")});
    m_store->set_slist(queue, false);
    const QList<SongEntity_c> songs{viewSong(9, "/m/a.flac"), viewSong(2, "/m/b.flac"), viewSong(3, "/m/b.flac")};
    QCOMPARE(SongBottomSheet::appendSongToPlaylist(m_store.get(), songs), 1);
    QCOMPARE(songPaths(m_store->slist().song), (QStringList{"/m/a.flac", "/m/b.flac"}));
    // The same batch again finds everything present. That is no error: it returns 0 and still
    // shows the toast.
    QCOMPARE(SongBottomSheet::appendSongToPlaylist(m_store.get(), songs), 0);
    QCOMPARE(popup.toasts(), (QStringList{QStringLiteral("『去重』已添加1首到播放列表"),
                                 QStringLiteral("『去重』已添加0首到播放列表")}));
}

// Here, unlike in the queue, songs are compared with the list alone and not with each other. With
// a in the list, the batch c, a, c adds both copies of c in front and leaves out a.
void PlaylistViewsTest::appendToLocalList()
{
    ScriptedPopup popup;
    PlaylistEntity_c l = record(0, -1, 200, 200, 101);
    l.name = QStringLiteral("本地");
    QVERIFY(wait(m_store->localDB_createList(l)));
    PlaylistEntity_c local = wait(m_store->localDB_getList()).first();
    local.setSongs(QList<SongEntity_c>{viewSong(1, "/m/a.flac")});
    QVERIFY(wait(m_store->localDB_setSongs(local)));
    // Lists read from the database come without their songs, so the append has to load them before
    // it can compare.
    PlaylistEntity_c unloaded = wait(m_store->localDB_getList()).first();
    QVERIFY(!unloaded.songAvailable);
    // one song twice that the list lacks: both copies go in front, in order
    const QList<SongEntity_c> songs{viewSong(7, "/m/c.flac"), viewSong(1, "/m/a.flac"), viewSong(8, "/m/c.flac")};
    QVERIFY(wait(SongBottomSheet::appendSongsToList(m_store.get(), unloaded, songs)));
    const auto saved = wait(m_store->load_playList_song(unloaded));
    QVERIFY(saved);
    QCOMPARE(songPaths(*saved), (QStringList{"/m/c.flac", "/m/c.flac", "/m/a.flac"}));
    // One song before and two added; the store's record must follow the saved row.
    QCOMPARE(m_store->lists_local.first().song_num, 3);
    QCOMPARE(popup.shown().last(), QStringLiteral("success:『去重』已添加2首"));
    // With no songs to add this ends with true, though nobody chooses a list.
    QVERIFY(wait(SongBottomSheet::showAppendSongToList(stores(), {})));
}

// A refused list gives two toasts, the reason and then the failure. Ownership is checked before
// anything is posted, so no request for setting songs may appear.
void PlaylistViewsTest::appendRefusals()
{
    ScriptedPopup popup;
    const QList<SongEntity_c> songs{viewSong(7, "/m/c.flac")};
    m_http->clearRequests();
    // Foreign: the list's uid is 8, the user's is 7.
    QVERIFY(!wait(SongBottomSheet::appendSongsToList(m_store.get(), record(1000010, 8), songs)));
    m_user.signedIn = false; // her uid alone does not make the list hers
    QVERIFY(!wait(SongBottomSheet::appendSongsToList(m_store.get(), record(1000001, 7), songs)));
    QVERIFY(calls().filter(QStringLiteral("/set/list/songs")).isEmpty());
    QCOMPARE(popup.toasts(), (QStringList{QStringLiteral("不可以选择这个歌单"), QStringLiteral("添加失败"),
                                 QStringLiteral("不可以选择这个歌单"), QStringLiteral("添加失败")}));
    // a local list whose songs cannot be read is not saved over
    PlaylistEntity_c gone = record(201, -1, 200, 400, 101);
    // The read fails for state 400. Saving anyway would replace songs nobody has seen with the new
    // one alone.
    QVERIFY(!wait(SongBottomSheet::appendSongsToList(m_store.get(), gone, songs)));
    QCOMPARE(popup.toasts().last(), QStringLiteral("添加失败：读取歌单的歌曲失败"));
}

// Two lists without a songs row must be told apart: one just made, which counts as empty, and one
// deleted meanwhile, which must not get a row again.
void PlaylistViewsTest::appendToNewLocalList()
{
    ScriptedPopup popup;
    PlaylistEntity_c l = record(0, -1, 200, 200, 101);
    l.name = QStringLiteral("新建");
    QVERIFY(wait(m_store->localDB_createList(l)));
    // a list just made has no songs row yet: that is an empty list, not a failure
    PlaylistEntity_c fresh = m_store->lists_local.last();
    QVERIFY(wait(SongBottomSheet::appendSongsToList(m_store.get(), fresh, {viewSong(7, "/m/c.flac"), viewSong(8, "/m/d.flac")})));
    const auto saved = wait(m_store->load_playList_song(fresh));
    QVERIFY(saved);
    QCOMPARE(songPaths(*saved), (QStringList{"/m/c.flac", "/m/d.flac"}));
    QCOMPARE(m_store->lists_local.last().song_num, 2);
    // removed while the songs were read: nothing is saved under its number
    PlaylistEntity_c removed = m_store->lists_local.last();
    // Marks the songs as not loaded, so the append has to go to the database, where the list is
    // missing by then.
    removed.songAvailable = false;
    QVERIFY(wait(m_store->localDB_removeList(removed.pid)));
    // The database call above does not rely on the store's copy, so the test takes the record out
    // of lists_local as well.
    m_store->lists_local.removeLast();
    QVERIFY(!wait(SongBottomSheet::appendSongsToList(m_store.get(), removed, {viewSong(9, "/m/e.flac")})));
    QCOMPARE(popup.toasts().last(), QStringLiteral("添加失败：该歌单已被删除"));
    // gets() answers with one entry for each pid asked for; an empty first entry means that no
    // songs row was written.
    QVERIFY(!wait(WvnDataBase::song().gets({removed.pid}))->first());
}

// The favourites hold /m/a.flac under sid 1. Song 6 has the same path and is left out, so the post
// carries e in front of a, two songs in all.
void PlaylistViewsTest::appendToFavouritesPostsNewFirst()
{
    QVERIFY(wait(m_store->load_playlist_favory()));
    const PlaylistEntity_c fav = m_store->list_favory;
    QCOMPARE(fav.pid, 1000002);
    QVERIFY(wait(SongBottomSheet::appendSongsToList(m_store.get(), fav, {viewSong(5, "/m/e.flac"), viewSong(6, "/m/a.flac")})));
    // Read from the fake itself, so this is what was posted and not what the store believes.
    const Json posted = m_service->list(1000002)->songs;
    QCOMPARE(posted.size(), 2u);
    const auto songs = SongEntity_c::listFromJson(posted);
    QVERIFY(songs);
    QCOMPARE(songPaths(*songs), (QStringList{"/m/e.flac", "/m/a.flac"}));
    QCOMPARE(m_store->list_favory.song_num, 2);
}

// The store's record may change only after the service has taken the songs. Changing it first
// would show a song that was not saved.
void PlaylistViewsTest::failedPostLeavesStoreRecord()
{
    QVERIFY(wait(m_store->load_playList_create()));
    PlaylistEntity_c mine = m_store->lists_my.first();
    // The copy gets its empty song list while the service is still up, since afterwards nothing
    // can be read or posted.
    mine.setSongs(QList<SongEntity_c>{});
    serviceDown();
    QVERIFY(!wait(SongBottomSheet::appendSongsToList(m_store.get(), mine, {viewSong(5, "/m/e.flac")})));
    QCOMPARE(m_store->lists_my.first().song_num, 0);
    QVERIFY(m_store->lists_my.first().song.isEmpty());
}


// The sheet is open for a while, and the list can change or vanish meanwhile. The result must go
// onto the list as it is when the sheet closes, not onto the copy taken when it opened.
void PlaylistViewsTest::listTasksFoundAgainAfterTheSheet()
{
    // the task sheet stays open until the test releases it, with the tasks it then gives
    SheetGate gate;
    // One entry in the list, which is what the size check further down counts.
    const ScriptEntity_c tasks = ScriptEntity_c::fromJson(JsonHelper::parse(
        QStringLiteral(R"({"list":[{"type":20,"conditionlist":[{"type":100}],"worklist":[{"type":110}]}]})")));
    WvnPlaylistViewPorts &ports = WvnPlaylistViewPorts::get();
    ports.scriptPlugin = true;
    // The coroutine reads gate and tasks from the lambda's captures after it resumes, so the
    // lambda has to stay in the port until the last sheet is released.
    ports.showControlScript = [&gate, tasks](ScriptEntity_c, PlaylistEntity_c) -> QCoro::Task<std::optional<ScriptEntity_c>> {
        co_await qCoro(&gate, &SheetGate::released);
        co_return tasks;
    };
    PlaylistEntity_c made = record(0, 7, 200, 200, 101);
    made.name = QStringLiteral("旧名");
    QVERIFY(wait(m_store->localDB_createList(made)));
    const QList<PlaylistEntity_c> stored = wait(m_store->localDB_getList());
    QCOMPARE(stored.size(), 1);
    auto ctl = PlayListsDetail::makeController(stores(), stored);
    PlayListsDetail::Options o;
    o.enable_itemScript = true;
    PlayListsDetail view(stores(), ctl.get(), o);
    // Builds the menu of row 0 and runs its task entry without waiting for the sheet. It returns
    // false when the entry is missing, so the caller's check fails there.
    const auto openTasks = [&view] {
        const std::optional<MyListMenuAnswer_c> menu = wait(view.onItemMenu(0, {}));
        for (const MyListMenuItem_c &item : menu ? *menu->entries : QList<MyListMenuItem_c>{})
            if (item.title == QStringLiteral("自动任务")) {
                item.action();
                return true;
            }
        return false;
    };
    // Reads the database anew on each call, past the view and the store; with no row left it gives
    // a blank record.
    const auto storedList = [this] {
        const QList<PlaylistEntity_c> lists = wait(m_store->localDB_getList());
        return lists.isEmpty() ? PlaylistEntity_c() : lists.first();
    };

    // renamed while the sheet is open: the tasks are saved onto the list as it is now
    QVERIFY(openTasks());
    // The new name is put into the view alone. Finding it in the database later proves that the
    // save started from the view's current row.
    QList<PlaylistEntity_c> renamed = ctl->list();
    renamed[0].name = QStringLiteral("新名");
    ctl->update_list(renamed);
    emit gate.released();
    // The save runs on after the signal, so its result is waited for.
    QTRY_VERIFY(storedList().script.list.has_value());
    QCOMPARE(storedList().name, QStringLiteral("新名"));
    QCOMPARE(ctl->list().first().script.list->size(), 1); // the next menu shows them

    // gone from the view while the sheet is open: nothing is written
    QVERIFY(openTasks());
    ctl->update_list({});
    // With the old name and no tasks back in the row, a wrong write of either would show.
    QVERIFY(wait(m_store->localDB_setList(stored.first()))); // the row as it was before either edit
    emit gate.released();
    // That nothing happens cannot be polled for, so pending database work is finished before the
    // row is checked.
    settleDatabase();
    QCOMPARE(storedList().name, QStringLiteral("旧名"));
    QVERIFY(!storedList().script.list);
    // The ports are shared by the whole program, and this lambda refers to the local gate, so it
    // must not stay behind.
    ports.showControlScript = nullptr;
    ports.scriptPlugin = false;
}

// The favourites card and the music page's collections as the views read them: over the
// stores the root handed over, and over none on an engine the root provided nothing for.
void PlaylistViewsTest::singletonsReadTheRootsStores()
{
    QVERIFY(wait(m_store->load_playlist_favory()));
    QVERIFY(wait(m_store->load_playList_create()));
    // Creates a small QML object on the given engine and returns what its bindings read. A list of
    // just -1 would mean that mine is not a PlayListsDetail, which keeps that case apart from an
    // empty view.
    const auto read = [](QQmlEngine &engine) {
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Wavenest.Shell\n"
                          "QtObject { property string pid: PlaylistFavory.pidText; "
                          "property QtObject mine: WvnMusicPlaylists.mine }",
            QUrl());
        std::unique_ptr<QObject> views(component.create());
        // Without the object there is nothing to read, so the run stops with the QML error.
        if (!views)
            qFatal("%s", qPrintable(component.errorString()));
        auto *mine = qobject_cast<PlayListsDetail *>(views->property("mine").value<QObject *>());
        return qMakePair(views->property("pid").toString(), mine ? listPids(mine->controller()->list()) : QList<qint64>{-1});
    };
    // owner and stores are declared before the engine, so they are destroyed after it and stay
    // valid for the views it holds.
    QObject owner;
    AppStores stores;
    stores.playlist = m_store.get();
    QQmlEngine rootEngine;
    wvnProvidePlaylistViews(stores, &rootEngine, &owner);
    QCOMPARE(read(rootEngine), qMakePair(QStringLiteral("1000002"), QList<qint64>{1000003, 1000001}));
    QQmlEngine bare;
    // With no stores provided the views still exist: the pid is empty text and mine is a view with
    // no rows.
    QCOMPARE(read(bare), qMakePair(QString(), QList<qint64>{}));
}

WVN_TEST_MAIN(PlaylistViewsTest)
#include "playlist_views_test.moc"
