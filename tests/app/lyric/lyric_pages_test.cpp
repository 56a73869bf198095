// test-label: lyric
// The user's cloud lyrics page, its search and the information forms over the real
// lyric store and the fake lyric service: what the list shows signed in and out, the
// item menu's removal, adding a lyric and opening it, the forms' checks in order and
// what they send.
#include "app/lyric/lyric_pages.h"
#include "app/shell/route_table.h"
#include "database/manager/database.h"
#include "fakes/fake_lyric.h"
#include "manager/net_manager.h"
#include "manager/view_str.h"
#include "quillon/componets/global/list_prompts.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/url.h"
#include "store/lyric/lyric_cloud.h"
#include "store/lyric/lyric_store.h"
#include "store/playlists/playlist_ports.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The signed-in user as the cloud service sees it. Its uid 7 is the owner of the lyrics that
// init() puts on the fake service, and a test signs out by clearing signedIn.
struct LyricPagesUser : IPlaylistUserPort {
    bool signedIn = true;
    bool isSignedIn() const override { return signedIn; }
    qint64 uid() const override { return 7; }
};

// A route that has just a name. makeState stays empty here, and init() fills it in for the names
// that lyricRoutes() also has.
MyRoutePage_c lyricPagesRoute(const QString &name)
{
    MyRoutePage_c r;
    r.name = name;
    return r;
}

// The lrcid keeps its default, so a test that talks to the service about a record has to set the
// id itself.
LyricEntity_c lyricNamed(const QString &name, const QString &artist = {}, const QString &depict = {})
{
    LyricEntity_c l;
    l.name = name;
    l.artist = artist;
    l.depict = depict;
    return l;
}

// Keeps the order of the list, so comparing the result checks the order of the lyrics as well as
// which ones are there.
QStringList lyricNames(const QList<LyricEntity_c> &lyrics)
{
    QStringList out;
    for (const LyricEntity_c &l : lyrics)
        out << l.name;
    return out;
}

// Runs a task to its end, moving the test clock on while it waits.
template<class T> QCoro::Task<> pagesMarkDone(QCoro::Task<T> task, bool *done)
{
    // The result is dropped, as the caller asks only whether the task has ended. `done` must
    // outlive the wait, because it is written through a pointer after the task resumes.
    co_await std::move(task);
    *done = true;
}

// Runs a task to its end: first until `ready` (what it waits for on the network has
// come), then moving the test clock on, so no network wait meets the moved clock.
template<class T> void runWithClock(ManualClock &clock, QCoro::Task<T> task, const std::function<bool()> &ready)
{
    // The helper returns void because the QTest macros leave by a plain return. A failed check
    // therefore ends this helper, not the test that called it.
    bool done = false;
    auto running = pagesMarkDone(std::move(task), &done);
    // Runs in real time for at most 20 s. `done` is accepted too, since a task may end without
    // ever reaching the state that `ready` looks for.
    QTRY_VERIFY_WITH_TIMEOUT(done || ready(), 20000);
    // Up to 50 steps of 100 ms, so a task may wait for about 5 s of test time. Moving in small
    // steps with events handled in between lets the task resume and begin its next wait before the
    // clock moves again.
    for (int i = 0; i < 50 && !done; ++i) {
        clock.advance(100);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QVERIFY(done);
}

// Lets a test start opening a page and carry on while it is open. `out` is left as it was until
// the page goes back, so an invalid QVariant there means the page has not returned yet.
QCoro::Task<> pagesResultOf(QCoro::Task<QVariant> opening, QVariant *out)
{
    *out = co_await std::move(opening);
}

} // namespace

// Tests the pages against a real store, cloud service and navigator, with the HTTP side, the clock
// and the user replaced by doubles. QTest calls init() and cleanup() around each test and around
// each row of the data-driven ones, so no state passes from one row to the next except the
// database and the translations set up in initTestCase().
class LyricPagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(wait(WvnDataBase::initDataBase()));
        // The tests compare against the Chinese texts, so the tables and the zh_CN locale must be
        // in place before a page or form is asked for its words.
        WvnTranslations::get().setTables(MyViewStr_c::keys());
        WvnTranslations::get().setLocale(QLocale(QStringLiteral("zh_CN")));
    }
    void init();
    void cleanup();
    void searchMatches_data();
    void searchMatches();
    void formChecks_data();
    void formChecks();
    void addPageSendsAndReturnsTheId();
    void editPageWorksOnACopy();
    void signedOutShowsNoAdd();
    void listFollowsStoreAndRemovesThroughMenu();
    void addedLyricIsOpenedAfterReload();
    void searchSheetRemovesFromBothLists();

private:
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<FakeLyricService> m_service;
    std::unique_ptr<LyricCloudService> m_cloud;
    std::unique_ptr<LyricStore> m_store;
    std::unique_ptr<MyRoute_c> m_nav;
    // The navigator is given this member's address as its context, so it has to stay in place for
    // as long as m_nav exists.
    AppStores m_stores;
    std::unique_ptr<ManualClock> m_clock;
    // Held by value and reset by assignment. The cloud service is given its address, so changing
    // signedIn in the middle of a test is seen by stores and pages that already exist.
    LyricPagesUser m_user;
};

// Builds from the bottom up: the fake server, the addresses and session that point to it, the
// cloud service, the store, and last the navigator with its routes.
void LyricPagesTest::init()
{
    m_http = std::make_unique<FakeService>();
    m_service = std::make_unique<FakeLyricService>(*m_http);
    m_service->addLyric(3001, 7, QStringLiteral("晴天")).artist = QStringLiteral("周杰伦");
    m_service->addLyric(3002, 7, QStringLiteral("七里香"));
    m_service->addLyric(3003, 7, QStringLiteral("Abc"));
    // The order differs on purpose from the order of the addLyric calls and of the ids, so a list
    // showing 3002, 3001, 3003 must have taken its order from here.
    m_service->created[7] = {3002, 3001, 3003};
    // Requests go to the fake server from here on. cleanup() puts the default addresses back.
    MyUrl_e::myUrl_prefix = m_http->prefix();
    WvnNetManager_c::resetForTests();
    // The session names the same user as LyricPagesUser::uid(), which is 7, so the lyrics under
    // created[7] are this user's own.
    WvnNetManager_c::to().setJwtUser(QStringLiteral("uid-7"));
    m_user = LyricPagesUser();
    m_cloud = std::make_unique<LyricCloudService>(&m_user, [] { return false; });
    m_store = std::make_unique<LyricStore>();
    // A plain pointer that the store does not own, which is why cleanup() destroys the store
    // before the cloud service.
    m_store->cloud = m_cloud.get();
    m_store->onInit(nullptr);
    m_nav = std::make_unique<MyRoute_c>();
    QList<MyRoutePage_c> routes;
    for (const char *n : {"/unknown", "/lyrics", "/lyric/addlyric", "/lyric/editlyric", "/lyric/srcEditList"})
        routes << lyricPagesRoute(QString::fromLatin1(n));
    // the pages' states as the program's routes make them
    for (const MyRoutePage_c &r : lyricRoutes())
        for (MyRoutePage_c &mine : routes)
            if (mine.name == r.name)
                mine.makeState = r.makeState;
    m_nav->setRoutes(routes);
    m_stores = AppStores();
    m_stores.lyric = m_store.get();
    m_stores.navigator = m_nav.get();
    m_nav->setContext(&m_stores);
    // The list page lies at the bottom of the stack, so a form that goes back has a page to return
    // to. One test also waits for this route name to be current again.
    m_nav->open(QStringLiteral("/lyrics"));
    m_clock = std::make_unique<ManualClock>();
    // From here time stands still for code that reads Clock until a test calls advance().
    Clock::install(m_clock.get());
    MyListPrompts::get().resetForTests();
}

// Takes things down roughly in the reverse of init(), users before what they use: the navigator
// before the stores, the store before the cloud service, the fake lyric service before the HTTP
// server it was built on.
void LyricPagesTest::cleanup()
{
    MyListPrompts::get().resetForTests();
    MySheets::get().resetForTests();
    m_nav.reset();
    // Database work that is still under way is let finish while the store is alive, before
    // onClose().
    settleDatabase();
    m_store->onClose();
    m_store.reset();
    m_cloud.reset();
    // Uninstalled before it is destroyed, so the global clock never points to a deleted object.
    Clock::install(nullptr);
    m_clock.reset();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    m_service.reset();
    m_http.reset();
}

void LyricPagesTest::searchMatches_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("empty query: all") << QString() << QStringList{"Abc", "晴天", "xyz", "无名"};
    // "ab" is found in the name "Abc" and in the artist "AB" of 晴天, so the case of neither side
    // counts.
    QTest::newRow("name or artist, any case") << "ab" << QStringList{"Abc", "晴天"};
    // The match works in the other direction too: "xabcx" contains "abc", the name of the first
    // lyric, and "ab", the artist of the second.
    QTest::newRow("query contains the name or the artist") << "xabcx" << QStringList{"Abc", "晴天"};
    QTest::newRow("description") << "时间轴" << QStringList{"xyz"};
    // empty fields never match, although every text contains the empty text
    QTest::newRow("nothing") << "zzz" << QStringList{};
}

void LyricPagesTest::searchMatches()
{
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    // 无名 has neither artist nor description. Were an empty field to match, it would turn up in the
    // rows that expect other lyrics, and "zzz" would find something.
    const QList<LyricEntity_c> all{lyricNamed("Abc"), lyricNamed("晴天", "AB"),
        lyricNamed("xyz", {}, QStringLiteral("自制的时间轴")), lyricNamed("无名")};
    QCOMPARE(lyricNames(WvnLyricCtrlList::searchLyrics(all, query)), found);
}

void LyricPagesTest::formChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("depict");
    QTest::addColumn<QString>("toast"); // empty: accepted
    QTest::newRow("empty name") << "" << "" << "" << "歌词名称 不符合要求, 限制1 ~ 1000个字符";
    // The name is not trimmed before its length is checked, so a single space meets the minimum of
    // 1.
    QTest::newRow("a space is a name") << " " << "" << "" << "";
    QTest::newRow("1000 units") << QString(1000, u'名') << "" << "" << "";
    QTest::newRow("1001 units") << QString(1001, u'名') << "" << "" << "歌词名称 不符合要求, 限制1 ~ 1000个字符";
    QTest::newRow("artist of 60, above the counter") << "n" << QString(60, u'a') << "" << "";
    QTest::newRow("artist of 101") << "n" << QString(101, u'a') << "" << "艺术家 不符合要求, 限制0 ~ 100个字符";
    // Both fields break their rule, yet one toast is expected, the name's: checking stops at the
    // first field that fails.
    QTest::newRow("the name before the artist") << "" << QString(101, u'a') << "" << "歌词名称 不符合要求, 限制1 ~ 1000个字符";
    QTest::newRow("description of 256") << "n" << "" << QString(256, u'd') << "歌词描述 不符合要求, 限制0 ~ 255个字符";
    // a surrogate pair counts two units
    QTest::newRow("100 units of pairs") << "n" << QString::fromUtf8("😀").repeated(50) << "" << "";
    // 51 pairs make 102 units, over the limit of 100, while the 50 pairs of the row before make
    // exactly 100 and pass.
    QTest::newRow("102 units of pairs") << "n" << QString::fromUtf8("😀").repeated(51) << "" << "艺术家 不符合要求, 限制0 ~ 100个字符";
}

void LyricPagesTest::formChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, artist);
    QFETCH(QString, depict);
    QFETCH(QString, toast);
    // The old name and artist differ from the values in the rows, so a field that copyForm() wrote
    // can be told from one it left alone. The description comes in through the record, as the test
    // types into just the name and artist boxes.
    LyricEntity_c record = lyricNamed(QStringLiteral("旧"), QStringLiteral("旧艺术家"), depict);
    WvnLyricInfoEditor form(m_store.get(), m_nav.get());
    form.setEditing(true);
    form.setRouteArgument(QVariant::fromValue(record));
    form.nameBox()->setValue(name);
    form.artistBox()->setValue(artist);
    ScriptedPopup popup;
    // copyForm() answers true exactly when no toast is expected, and the next check makes sure
    // that an accepted form shows none.
    QCOMPARE(form.copyForm(), toast.isEmpty());
    QCOMPARE(popup.toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
    // the fields before the failing one stay written
    if (toast.startsWith(QStringLiteral("艺术家")) || toast.startsWith(QStringLiteral("歌词描述")))
        QCOMPARE(form.lyric().name, name);
    if (toast.isEmpty())
        QCOMPARE(form.lyric().artist, artist);
}

void LyricPagesTest::addPageSendsAndReturnsTheId()
{
    // the page's state is made once its page is open: it closes that page
    QVariant result;
    // The opening is started but not awaited, since it ends when the page goes back. Waiting for
    // it here would block the test before the form is filled in.
    auto opened = pagesResultOf(m_nav->toNamed(QStringLiteral("/lyric/addlyric")), &result);
    // made as its route makes it, from the test's stores
    std::unique_ptr<WvnLyricInfoEditor> made(qobject_cast<WvnLyricInfoEditor *>(m_nav->makeState(QStringLiteral("/lyric/addlyric"), nullptr)));
    QVERIFY(made);
    WvnLyricInfoEditor &add = *made;
    add.setRouteArgument(QVariant());
    QCOMPARE(add.copyright(), 10);
    QCOMPARE(add.copyrightTip(), QStringLiteral("这个歌词是我制作的！"));
    QCOMPARE(add.buttonText(), QStringLiteral("  添加  "));
    add.nameBox()->setValue(QStringLiteral("新歌词"));
    add.artistBox()->setValue(QStringLiteral("某人"));
    add.setCopyright(20);
    QCOMPARE(add.copyrightTip(), QStringLiteral("这个歌词是别人制作的，且允许我转载"));
    // A successful submit creates the lyric, reloads the user's lyrics and goes back with the new
    // id, which completes `opened` and fills `result`.
    QVERIFY(wait(add.submitDo()));
    QTRY_VERIFY(result.isValid());
    const qint64 id = result.toLongLong();
    QVERIFY(m_service->lyric(id));
    QCOMPARE(m_service->lyric(id)->name, QStringLiteral("新歌词"));
    const FakeRequest sent = m_http->requestsTo("/api/lyric/add/create").last();
    QCOMPARE(sent.query.queryItemValue("from_action"), QStringLiteral("200"));
    // The test never sets an access value on the form, so the 200 is the form's own.
    QCOMPARE(sent.query.queryItemValue("access"), QStringLiteral("200"));
    QCOMPARE(sent.query.queryItemValue("copyright"), QStringLiteral("20"));
    // the user's lyrics were reloaded before the page went back
    QVERIFY(m_store->lrcs_my());
    // The new lyric is expected first in the reloaded list.
    QCOMPARE(m_store->lrcs_my()->first().lrcid, id);

    // signed out: nothing is sent, the page stays
    m_user.signedIn = false;
    // The form still has the accepted values from above, so being signed out is the one thing that
    // can refuse this second submit. The count is compared because one request has already been
    // logged.
    const int before = int(m_http->requestsTo("/api/lyric/add/create").size());
    ScriptedPopup popup;
    QVERIFY(!wait(add.submitDo()));
    QCOMPARE(int(m_http->requestsTo("/api/lyric/add/create").size()), before);
}

void LyricPagesTest::editPageWorksOnACopy()
{
    LyricEntity_c record = lyricNamed(QStringLiteral("晴天"), QStringLiteral("周杰伦"));
    record.lrcid = 3001;
    record.access = 100;
    record.copyright = 30;
    // The edit page is really opened first, so a successful submit has its own page to close and
    // does not leave the list page below.
    m_nav->open(QStringLiteral("/lyric/editlyric"), QVariant::fromValue(record));
    WvnLyricInfoEditor edit(m_store.get(), m_nav.get());
    edit.setEditing(true);
    edit.setRouteArgument(QVariant::fromValue(record));
    QCOMPARE(edit.nameBox()->value(), QStringLiteral("晴天"));
    QCOMPARE(edit.copyrightTip(), QString()); // a code of neither position explains nothing
    QCOMPARE(edit.buttonText(), QStringLiteral("  修改  "));
    edit.nameBox()->setValue(QStringLiteral("晴天（改）"));
    QVERIFY(wait(edit.submitDo()));
    QCOMPARE(m_service->lyric(3001)->name, QStringLiteral("晴天（改）"));
    QCOMPARE(m_http->requestsTo("/api/lyric/set/create/info").last().form().queryItemValue("access"),
             QStringLiteral("200"));
    QCOMPARE(record.name, QStringLiteral("晴天")); // the caller's record is untouched

    // a description longer than the rule is refused though the page shows none
    record.depict = QString(256, u'd');
    WvnLyricInfoEditor edit2(m_store.get(), m_nav.get());
    edit2.setEditing(true);
    edit2.setRouteArgument(QVariant::fromValue(record));
    ScriptedPopup popup;
    const int before = int(m_http->requestsTo("/api/lyric/set/create/info").size());
    QVERIFY(!wait(edit2.submitDo()));
    QCOMPARE(popup.toasts(), QStringList{"歌词描述 不符合要求, 限制0 ~ 255个字符"});
    // The refusal comes from the form itself: the number of requests has not changed.
    QCOMPARE(int(m_http->requestsTo("/api/lyric/set/create/info").size()), before);

    // a service refusal keeps the page with the typed values
    WvnLyricInfoEditor other(m_store.get(), m_nav.get());
    other.setEditing(true);
    LyricEntity_c bobs = lyricNamed(QStringLiteral("Bob"));
    // The lyric belongs to user 8 while user 7 is signed in. The form's own checks pass, so the
    // request goes out and it is the service that refuses it.
    m_service->addLyric(3005, 8, QStringLiteral("Bob"));
    bobs.lrcid = 3005;
    other.setRouteArgument(QVariant::fromValue(bobs));
    other.nameBox()->setValue(QStringLiteral("抢走"));
    const QString route = m_nav->currentRoute();
    QVERIFY(!wait(other.submitDo()));
    QCOMPARE(m_nav->currentRoute(), route);
    QCOMPARE(other.nameBox()->value(), QStringLiteral("抢走"));
    QCOMPARE(m_service->lyric(3005)->name, QStringLiteral("Bob"));
}

void LyricPagesTest::signedOutShowsNoAdd()
{
    // Cleared before the page is made, so the page starts signed out. The service still has three
    // lyrics for user 7, and none of them may be listed.
    m_user.signedIn = false;
    std::unique_ptr<WvnLyricsPage> made(qobject_cast<WvnLyricsPage *>(m_nav->makeState(QStringLiteral("/lyrics"), nullptr)));
    QVERIFY(made);
    WvnLyricsPage &page = *made;
    page.init();
    WvnLyricCtrlList *list = page.lyrics();
    QVERIFY(list->signedOut());
    QCOMPARE(list->emptyText(), QStringLiteral("请先登录账号"));
    QVERIFY(!list->emptyAdd());
    QCOMPARE(list->hooks().onEditOpen, MyListCtrlBtnState_e::Hide);
    // The count is read after the shimmer has ended, because an empty list while loading would
    // prove nothing.
    QTRY_VERIFY(!list->listBase()->isAllShimmer());
    QCOMPARE(list->listBase()->count(), 0);

    // signed in with no lyrics: the empty text and the add button
    m_user.signedIn = true;
    // Emptied before the second page loads, so this empty list comes from the service's answer and
    // not from a missing sign-in. The text and the add button must differ accordingly.
    m_service->created[7] = {};
    WvnLyricsPage mine(m_store.get(), m_nav.get());
    mine.init();
    QTRY_VERIFY(!mine.lyrics()->listBase()->isAllShimmer());
    QCOMPARE(mine.lyrics()->emptyText(), QStringLiteral("『空空如也』"));
    QVERIFY(mine.lyrics()->emptyAdd());
    QStringList opened;
    connect(m_nav.get(), &MyRoute_c::pushed, this, [&](const QString &name) { opened << name; });
    mine.lyrics()->tapEmptyAdd();
    QTRY_COMPARE(opened, QStringList{"/lyric/addlyric"});
    m_nav->back();
    // The test clock does not move by itself, so the time after going back is given by hand.
    m_clock->advance(500);
}

void LyricPagesTest::listFollowsStoreAndRemovesThroughMenu()
{
    WvnLyricsPage page(m_store.get(), m_nav.get());
    page.init();
    // The controller stays the same through the whole test, but its list changes with each
    // removal, so list() is read again every time.
    WvnLyricListStore *ctl = page.lyrics()->controller();
    QTRY_COMPARE(lyricNames(ctl->list()), (QStringList{"七里香", "晴天", "Abc"}));

    // the item menu: "修改信息", "删除", then the framework's
    const auto menu = wait(page.lyrics()->onItemMenu(1, {}));
    QVERIFY(menu && menu->entries);
    QCOMPARE(menu->title, QStringLiteral("晴天"));
    QCOMPARE(menu->entries->size(), 2);
    QCOMPARE(menu->entries->at(0).title, QStringLiteral("修改信息"));
    QCOMPARE(menu->entries->at(1).title, QStringLiteral("删除"));

    // cancelled: kept
    QSignalSpy asked(&MyListPrompts::get(), &MyListPrompts::alertShown);
    // The answer is queued before removeOne() starts, because wait() blocks here until the task
    // ends. The timer fires from inside that wait, when the alert is already up.
    QTimer::singleShot(0, [] { MyListPrompts::get().answerAlert(false); });
    // Cancelling and confirming both give None, so the result alone cannot tell them apart. What
    // is left on the service decides it.
    QCOMPARE(wait(page.lyrics()->removeOne(ctl->list()[1], 1)), std::optional(MyListCtrlBehavior_e::None));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(MyListPrompts::get().alertTitle(), QStringLiteral("确认删除?"));
    QCOMPARE(MyListPrompts::get().alertText(), QStringLiteral("晴天"));
    QVERIFY(m_service->created[7].contains(3001));

    // confirmed: removed on the service and the list is the store's again; the page's
    // action answers false, so nothing is saved, and no tick points at a moved row
    ctl->editOpen();
    // Rows 0 and 2 are ticked and row 1 is removed. The last lyric moves from row 2 to row 1, so
    // the old tick 2 would lie outside a list of two. The ticks are therefore expected to be gone.
    ctl->setChecks({0, 2});
    QTimer::singleShot(0, [] { MyListPrompts::get().answerAlert(true); });
    QCOMPARE(wait(page.lyrics()->removeOne(ctl->list()[1], 1)), std::optional(MyListCtrlBehavior_e::None));
    QVERIFY(!m_service->created[7].contains(3001));
    QCOMPARE(lyricNames(ctl->list()), (QStringList{"七里香", "Abc"}));
    QVERIFY(ctl->checkList().isEmpty());
    QCOMPARE(m_http->count("/api/lyric/order/create"), 0);

    // ticked removal goes last first, then the order of what is left is saved
    const auto removed = wait(page.lyrics()->onRemoveDo({0}));
    QCOMPARE(removed, std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(lyricNames(ctl->list()), QStringList{"Abc"});
    QVERIFY(wait(page.lyrics()->onEditSave(true)));
    // Two removals leave just 3003 of the three lyrics, and that is the whole order sent.
    QVERIFY(m_http->requestsTo("/api/lyric/order/create").last().json() == Json::array({3003}));

    // the top menu offers "搜索" first
    const auto top = wait(page.lyrics()->onMenuTap({}, false));
    QVERIFY(top && !top->isEmpty());
    QCOMPARE(top->first().title, QStringLiteral("搜索"));
}

void LyricPagesTest::addedLyricIsOpenedAfterReload()
{
    WvnLyricsPage page(m_store.get(), m_nav.get());
    page.init();
    QTRY_COMPARE(page.lyrics()->listBase()->count(), 3);
    QStringList opened;
    QVariant editorArgument;
    // Plays the user on each page that addLyric() opens: it answers the add page with an id and
    // keeps the argument that the editor was given.
    connect(m_nav.get(), &MyRoute_c::pushed, this, [&](const QString &name, const QUrl &, const QVariantMap &p) {
        opened << name;
        if (name == QStringLiteral("/lyric/addlyric")) {
            // the add page created a lyric on the service and goes back with its id
            QTimer::singleShot(0, this, [this] {
                // Done from a zero timer, after the pushed signal has returned, so that back() is
                // not called while the page is still being pushed.
                m_service->addLyric(4000, 7, QStringLiteral("新的"));
                m_service->created[7].prepend(4000);
                m_nav->back(QVariant(qint64(4000)));
            });
        } else if (name == QStringLiteral("/lyric/srcEditList")) {
            editorArgument = p.value(QStringLiteral("routeArgument"));
        }
    });
    // Ready once the store's own lyrics contain 4000, which means the reload has arrived. Only
    // then is the clock moved, to let the remaining wait run out.
    runWithClock(*m_clock, page.addLyric(), [this] {
        return m_store->lrcs_my() && std::any_of(m_store->lrcs_my()->cbegin(), m_store->lrcs_my()->cend(),
                                                 [](const LyricEntity_c &l) { return l.lrcid == 4000; });
    });
    QCOMPARE(opened, (QStringList{"/lyric/addlyric", "/lyric/srcEditList"}));
    // Looks the row up by id at each use, since a reload may replace the list or move its rows.
    const auto indexOfNew = [&page] {
        const QList<LyricEntity_c> &items = page.lyrics()->controller()->list();
        for (int i = 0; i < items.size(); ++i)
            if (items[i].lrcid == 4000)
                return i;
        return -1;
    };
    // Checked before the row is used as an index, as -1 would be outside the list.
    QVERIFY(indexOfNew() >= 0);
    QCOMPARE(editorArgument.value<LyricEntity_c>().lrcid, 4000);

    // the editor saved: the lyric's text is loaded again into the list's record
    m_service->lyric(4000)->src = Json{{"lrc", Json::array({Json{{"time", 1.5}, {"content", "一"}}})}};
    // The addLyric() task had already ended with the editor still open, so the page must react to
    // this return by itself. The value true says that something was saved.
    m_nav->back(QVariant(true));
    QTRY_VERIFY(page.lyrics()->controller()->list()[indexOfNew()].srcAvailable);
    QCOMPARE(page.lyrics()->controller()->list()[indexOfNew()].src.lrc.first().content, QStringLiteral("一"));
    QCOMPARE(m_store->lrcSrcMemo.value(4000).lrc.size(), 1);

    // the add page left without a lyric: only the wait, nothing opens
    opened.clear();
    // The first handler has to go, or it would create lyric 4000 again and call back() a second
    // time for the same page.
    disconnect(m_nav.get(), &MyRoute_c::pushed, this, nullptr);
    connect(m_nav.get(), &MyRoute_c::pushed, this, [&](const QString &name) {
        opened << name;
        QTimer::singleShot(0, this, [this] { m_nav->back(); });
    });
    // Nothing is reloaded in this case, so being back on the list page is the sign that the clock
    // may move.
    runWithClock(*m_clock, page.addLyric(), [this] { return m_nav->currentRoute() == QStringLiteral("/lyrics"); });
    QCOMPARE(opened, QStringList{"/lyric/addlyric"});
}

void LyricPagesTest::searchSheetRemovesFromBothLists()
{
    WvnLyricsPage page(m_store.get(), m_nav.get());
    page.init();
    QTRY_COMPARE(page.lyrics()->listBase()->count(), 3);
    // The sheet starts from the page's present list and is also given the page's list object,
    // through which a removal in the results reaches the page.
    WvnLyricSearchSheet sheet(page.lyrics()->controller()->list(), page.lyrics());
    QTRY_COMPARE(sheet.results()->listBase()->count(), 3);
    sheet.input()->setValue(QStringLiteral("ABC"));
    sheet.search();
    QCOMPARE(lyricNames(sheet.results()->controller()->list()), QStringList{"Abc"});
    QVERIFY(!sheet.busy());
    // A row's place among the results is not its place in the full list, so dragging is off here.
    QVERIFY(!sheet.results()->hooks().enableDrop);
    // The lyric is row 0 of the results but row 2 of the page's list. The removal has to go by the
    // lyric and not by the index, or the page would lose 七里香 instead.
    QVERIFY(!wait(sheet.results()->options().onItemRemoveDo(*sheet.results()->controller(),
        sheet.results()->controller()->list().first(), 0)));
    QVERIFY(!m_service->created[7].contains(3003));
    QCOMPARE(lyricNames(page.lyrics()->controller()->list()), (QStringList{"七里香", "晴天"}));
    // After the removal the results hold all the lyrics that are left, although neither name
    // matches "ABC".
    QCOMPARE(lyricNames(sheet.results()->controller()->list()), (QStringList{"七里香", "晴天"}));
}

WVN_TEST_MAIN(LyricPagesTest)
#include "lyric_pages_test.moc"
