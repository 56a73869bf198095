// test-label: catalogue
#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "database/sql/singletion.h"
#include "fakes/fake_playlist.h"
#include "manager/net_manager.h"
#include "quillon/util/logger.h"
#include "quillon/util/setting_keys/playlists.h"
#include "quillon/util/url.h"
#include "store/playlists/playlist_patterns.h"
#include "store/playlists/playlist_store.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QTest>

namespace {

// The signed-in user as the store sees it through its user port. The fields are plain, so a test
// can flip signedIn between two calls on one store. The uid 7 has to agree with the owner and keys
// that init() gives the fake service and with the "uid-7" JWT user.
struct FakeUser : IPlaylistUserPort {
    bool signedIn = true;
    qint64 id = 7;
    bool isSignedIn() const override { return signedIn; }
    qint64 uid() const override { return id; }
};

// The offline flag matters only together with the start argument of signIn_todo();
// offlineStartStaysOnRows() tries both values of that argument.
struct FixedSettings : IUserSettingsPort {
    bool offline = false;
    bool offlineInitApp() const override { return offline; }
    qint64 lastStartAppVersion() const override { return 0; }
};

// Builds a song with one Local source in the JSON form that the fake service keeps in a list's
// songs. The name follows from the sid, so the path is what sets the sources of two songs apart.
Json songJson(qint64 sid, const QString &path)
{
    return SongEntity_c(sid, QStringLiteral("歌%1").arg(sid), QStringLiteral("歌手"), std::nullopt, {},
                        {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))})
        .toJson();
}

// Keeps the order of the lists, so a comparison with the result checks the order as well as which
// lists are there.
QList<qint64> pidsOf(const QList<PlaylistEntity_c> &lists)
{
    QList<qint64> out;
    for (const PlaylistEntity_c &l : lists)
        out << l.pid;
    return out;
}

// Writes each notice down in call order, so one comparison checks which notices came, how often
// and in what order. listSaved() records nothing, so a save never shows up in notices.
struct RecordingHost : IPlaylistCatalogueHost {
    QStringList notices;
    void localListsChanged() override { notices << QStringLiteral("lists_local"); }
    void listsChanged(const QString &part) override { notices << part; }
    void starsChanged() override { notices << QStringLiteral("stars"); }
    void listenCounted(qint64 pid) override { notices << QStringLiteral("listen %1").arg(pid); }
    void listSaved(qint64, const ScriptEntity_c *, const QList<SongEntity_c> *) override { }
};

// Sets the pid and name only. Any other value a test later finds in such a record was put there by
// the catalogue.
PlaylistEntity_c listWithPid(qint64 pid, const QString &name)
{
    PlaylistEntity_c l;
    l.pid = pid;
    l.name = name;
    return l;
}

// A failed query, an empty answer and an empty first row all come back as nullopt. Callers here
// use the result with -> straight away, so the row has to have been written by then, which is why
// they call settleDatabase() after a load.
std::optional<SingletionEntityDB> settingsRow(qint64 key)
{
    const auto rows = wait(WvnDataBase::singletion().gets({key}));
    if (!rows || rows->isEmpty() || !rows->first())
        return std::nullopt;
    return *rows->first();
}

} // namespace

// The catalogue against the fake playlist service and a real database. Alice (uid 7)
// created 1000003 and 1000001 (in that order), starred Bob's 1000010, and her
// favourites are 1000002 with two songs; Bob's 1000011 is protected by "abcd".
class PlaylistCatalogueTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order of declaration, with init() and cleanup() around each
    // test. A slot ending in _data is not a test: it fills the table for the slot of the same
    // name, which then runs once per row.
    void initTestCase();
    void init();
    void cleanup();
    void notSignedInAsksNothing();
    void hostHearsTheCatalogue();
    void orderByPids_data();
    void orderByPids();
    void netOrCacheFallsBackOnlyWithoutReply();
    void starredAndFavourites();
    void songsOfLists();
    void protectedListPassword();
    void searchPutsAPidFirst();
    void signInLoadsRowsThenService();
    void offlineStartStaysOnRows();
    void signOutEmptiesAndIgnoresLateAnswers();
    void starWrites();
    void favouriteSongs();
    void listenCountOncePerMinute();
    void createEditRemoveReorder();
    void patterns_data();
    void patterns();

private:
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<FakePlaylistService> m_service;
    std::unique_ptr<PlaylistStore> m_store;
    // The store's ports point at these two objects, so the store has to be gone before they are.
    // cleanup() sees to that by resetting it after each test.
    FakeUser m_user;
    FixedSettings m_settings;
    // init() makes a new FakeService for each test, so the counts start from zero every time.
    int requests(const QString &path) const { return m_http->count(path); }
    // Points the client at a port nobody listens on: every call ends without a reply.
    void serviceDown(bool down)
    {
        // Coming back up returns to the same fake server, so its lists, scripted replies and
        // request counts carry on across the outage. The prefix is set first, then the client is
        // reset and given its user again, in the same order as in init().
        MyUrl_e::myUrl_prefix = down ? QStringLiteral("http://127.0.0.1:1/") : m_http->prefix();
        WvnNetManager_c::resetForTests();
        WvnNetManager_c::to().setJwtUser(QStringLiteral("uid-7"));
    }
    // Counts over every path, for checks that nothing at all was asked.
    int allRequests() const { return int(m_http->requests().size()); }
};

// The database is opened once for the whole class; cleanup() empties the tables between tests.
void PlaylistCatalogueTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

// The clock goes in first and the store is made last, when the client already points at the fake
// service. Each test therefore starts with the same lists, no requests and time under its own
// control.
void PlaylistCatalogueTest::init()
{
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    m_http = std::make_unique<FakeService>();
    m_service = std::make_unique<FakePlaylistService>(*m_http);
    FakePlaylistService &s = *m_service;
    s.addList(1000001, 7, QStringLiteral("晨跑"));
    s.addList(1000003, 7, QStringLiteral("夜读"));
    // This reference and the ones below are finished with before the next addList(), so none of
    // them has to outlive a change to the service's collection.
    FakePlaylistService::List &fav = s.addList(1000002, 7, QStringLiteral("最喜欢的音乐"));
    fav.type = 100;
    fav.songs = Json::array({songJson(1, QStringLiteral("/m/a.flac")), songJson(2, QStringLiteral("/m/b.flac"))});
    FakePlaylistService::List &bob = s.addList(1000010, 8, QStringLiteral("Bob 的歌"));
    bob.songs = Json::array({songJson(5, QStringLiteral("/m/e.flac"))});
    FakePlaylistService::List &secret = s.addList(1000011, 8, QStringLiteral("Bob 的私藏"));
    secret.access = 100;
    secret.passwd = QStringLiteral("abcd");
    secret.songs = Json::array({songJson(6, QStringLiteral("/m/f.flac"))});
    // The higher pid comes first on purpose: a load that sorted by pid instead of keeping the
    // service's order would fail the comparisons.
    s.created[7] = {1000003, 1000001};
    s.starred[7] = {1000010};
    s.favory[7] = 1000002;
    MyUrl_e::myUrl_prefix = m_http->prefix();
    WvnNetManager_c::resetForTests();
    WvnNetManager_c::to().setJwtUser(QStringLiteral("uid-7"));
    // Assigned rather than made anew: this undoes what the last test changed, such as signedIn,
    // while the addresses handed to the ports stay the same.
    m_user = FakeUser();
    m_settings = FixedSettings();
    m_store = std::make_unique<PlaylistStore>();
    m_store->ports.user = &m_user;
    m_store->ports.settings = &m_settings;
}

// The order matters. The store goes first, so that it starts no more work; pending writes are then
// settled before the tables are cleared, or a late one could leave a row for the next test. The
// playlist service goes before the server it was built on, and the clock is uninstalled before it
// is destroyed.
void PlaylistCatalogueTest::cleanup()
{
    m_store.reset();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    settleDatabase();
    QVERIFY(wait(WvnDataBase::singletion().clear()));
    QVERIFY(wait(WvnDataBase::playlist().clear()));
    QVERIFY(wait(WvnDataBase::song().clear()));
    m_service.reset();
    m_http.reset();
    Clock::install(nullptr);
    m_clock.reset();
}

// A refusal by the service would also give an empty result, so the request count of 0 is what
// shows that the four calls stop before anything is sent.
void PlaylistCatalogueTest::notSignedInAsksNothing()
{
    m_user.signedIn = false;
    QVERIFY(!wait(m_store->load_playList_create()));
    QVERIFY(!wait(m_store->load_playlist_star()));
    QVERIFY(!wait(m_store->load_playlist_favory()));
    QVERIFY(!wait(m_store->post_playlist_addListen(m_store->list_favory, QString())));
    QCOMPARE(allRequests(), 0);
    // these three serve anyone
    const auto none = wait(m_store->catalogue().load_lists_byPids({}));
    QVERIFY(none && none->isEmpty());
    QCOMPARE(allRequests(), 0);
    const auto bobs = wait(m_store->catalogue().load_lists_byPids({1000010}));
    QVERIFY(bobs);
    QCOMPARE(pidsOf(*bobs), QList<qint64>{1000010});
}

// Runs the catalogue without a store, on default ports and a recording host. Assigning lists_local
// and lists_my directly tells the host nothing, whereas set_list_favory() does, hence the single
// notice in the first check.
void PlaylistCatalogueTest::hostHearsTheCatalogue()
{
    const PlaylistStorePorts none;
    RecordingHost host;
    PlaylistCatalogue c(none, host);
    c.lists_local = {listWithPid(200, "本地")};
    c.lists_my = {listWithPid(1000003, "我的")};
    c.set_list_favory(listWithPid(1000002, "最喜欢"));
    QCOMPARE(host.notices, QStringList{"list_favory"});
    host.notices.clear();

    // a saved list's record replaces the kept one, and its holder is told
    QVERIFY(c.replaceListRecord(listWithPid(200, "本地2")));
    QVERIFY(c.replaceListRecord(listWithPid(1000002, "最喜欢2")));
    QVERIFY(c.replaceListRecord(listWithPid(1000003, "我的2")));
    // A pid that no holder has gives false and no notice: the comparison below finds three notices
    // for four calls.
    QVERIFY(!c.replaceListRecord(listWithPid(1000099, "别人的")));
    QCOMPARE(host.notices, (QStringList{"lists_local", "list_favory", "lists_my"}));
    QCOMPARE(c.lists_local.first().name, QStringLiteral("本地2"));
    QCOMPARE(c.list_favory.name, QStringLiteral("最喜欢2"));
    // The record passed in never set a type; the catalogue marks the favourites list with 100
    // itself.
    QCOMPARE(c.list_favory.type, qint64(100));
    QCOMPARE(c.lists_my.first().name, QStringLiteral("我的2"));

    // without a user nothing is asked, and a sign-out empties the service's lists only
    host.notices.clear();
    // notices is emptied before this call and compared only after signOut(), so that comparison
    // also shows that the two refused calls told the host nothing.
    QVERIFY(!wait(c.load_playlist_star()));
    QVERIFY(!wait(c.post_playlist_addListen(listWithPid(1000003, "我的2"), QStringLiteral("a.mp3"))));
    c.starPlaylistMap.insert(1000010, true);
    c.signOut();
    QCOMPARE(host.notices, (QStringList{"lists_my", "lists_star", "list_favory"}));
    // A negative pid stands for having no favourites list.
    QVERIFY(c.lists_my.isEmpty() && c.starPlaylistMap.isEmpty() && c.list_favory.pid < 0);
    QCOMPARE(c.lists_local.size(), 1);
}

// Each row gives the pids of the records, the wanted order, the order that should come out and how
// often the reset callback should run. Records that the wanted order names come first; the rest
// follow in their old order.
void PlaylistCatalogueTest::orderByPids_data()
{
    QTest::addColumn<QList<qint64>>("records");
    QTest::addColumn<QList<qint64>>("pids");
    QTest::addColumn<QList<qint64>>("order");
    QTest::addColumn<int>("reset");
    // 3 and then 1 are moved to the front and reset, which makes 2 calls. The record 2 is not
    // named, so it stays behind them and is not reset.
    QTest::newRow("pids C, A over A, B, C") << QList<qint64>{1, 2, 3} << QList<qint64>{3, 1} << QList<qint64>{3, 1, 2} << 2;
    // There is no record for 9, so 2 takes the first place and is the only one reset.
    QTest::newRow("unknown pid skipped") << QList<qint64>{1, 2} << QList<qint64>{9, 2} << QList<qint64>{2, 1} << 1;
    QTest::newRow("more pids than records") << QList<qint64>{1} << QList<qint64>{1, 2, 3} << QList<qint64>{1} << 1;
    // The second 2 finds no record left to place, so nothing is doubled and the callback runs 2
    // times, not 3.
    QTest::newRow("a pid twice moves one record") << QList<qint64>{1, 2} << QList<qint64>{2, 2, 1} << QList<qint64>{2, 1} << 2;
    QTest::newRow("no pids") << QList<qint64>{1, 2} << QList<qint64>{} << QList<qint64>{1, 2} << 0;
}

void PlaylistCatalogueTest::orderByPids()
{
    QFETCH(QList<qint64>, records);
    QFETCH(QList<qint64>, pids);
    QList<PlaylistEntity_c> lists;
    for (qint64 pid : records) {
        PlaylistEntity_c l;
        l.pid = pid;
        l.songAvailable = true;
        lists << l;
    }
    int reset = 0;
    // The callback gets the record itself, by reference, and runs once for each record that pids
    // places. Records left at the tail do not pass through it.
    PlaylistCatalogue::orderByPids(lists, pids, [&reset](PlaylistEntity_c &l) {
        l.songAvailable = false;
        ++reset;
    });
    QTEST(pidsOf(lists), "order");
    QTEST(reset, "reset");
}

// Goes through three outcomes of one load: a good reply, a reply that carries an error, and no
// reply. Only the last may be answered from the database, because an error is still the service's
// answer.
void PlaylistCatalogueTest::netOrCacheFallsBackOnlyWithoutReply()
{
    ScriptedPopup popup;
    QVERIFY(wait(m_store->load_playList_create()));
    QCOMPARE(pidsOf(m_store->lists_my), (QList<qint64>{1000003, 1000001}));
    // Loading the created lists brings their records without songs.
    QVERIFY(!m_store->lists_my.first().songAvailable);
    settleDatabase();
    // The pids row is a JSON array in the service's order; the records of the lists are kept in a
    // row of their own.
    QCOMPARE(settingsRow(WvnSettingKey::PlaylistCreatedPids)->info.data, QStringLiteral("[1000003,1000001]"));
    QVERIFY(settingsRow(WvnSettingKey::PlaylistCreatedLists)->info.syncTime.has_value());

    // the service answers with an error: shown, no fallback, the lists kept
    m_service->created[7] = {1000001};
    // The service's created list was cut to one pid just before, so the two pids found below can
    // only be the ones kept from the first load. The error answers a single request.
    m_http->once(QStringLiteral("/api/playlist/get/create/list"), FakeReply::envelope(5000));
    QVERIFY(!wait(m_store->load_playList_create()));
    QCOMPARE(popup.toasts(), QStringList{QStringLiteral("加载创建的歌单失败")});
    QCOMPARE(pidsOf(m_store->lists_my), (QList<qint64>{1000003, 1000001}));
    const qint64 usesBefore = settingsRow(WvnSettingKey::PlaylistCreatedPids)->info.useNum;

    // no reply at all: the rows stand in, each counted once
    m_store->catalogue().set_lists_my({});
    serviceDown(true);
    // lists_my was emptied above and the service now holds only 1000001, so getting both pids in
    // their first order proves that they came from the rows.
    QVERIFY(wait(m_store->load_playList_create()));
    QCOMPARE(pidsOf(m_store->lists_my), (QList<qint64>{1000003, 1000001}));
    serviceDown(false);
    settleDatabase();
    // The fallback's read adds exactly one. The reads made by settingsRow() leave the count alone,
    // or the difference would be larger.
    QCOMPARE(settingsRow(WvnSettingKey::PlaylistCreatedPids)->info.useNum, usesBefore + 1);

    // a stored list-info row that is not JSON: logged, no lists
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("{oops"), WvnSettingKey::PlaylistCreatedLists)));
    LogCapture log;
    // With OnlyCache the service, which is up again, is not asked and cannot hide the broken row.
    QVERIFY(!wait(m_store->load_playList_create(MyLoadPlain_e::OnlyCache)));
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("json解析错误")), 1);
}

void PlaylistCatalogueTest::starredAndFavourites()
{
    QVERIFY(wait(m_store->load_playlist_star()));
    QCOMPARE(pidsOf(m_store->lists_star), QList<qint64>{1000010});
    QVERIFY(m_store->lists_star.first().isstar);
    QVERIFY(m_store->catalogue().isStarPlaylist(1000010));
    // -1 is no list's pid and must not count as starred.
    QVERIFY(!m_store->catalogue().isStarPlaylist(-1));

    QVERIFY(wait(m_store->load_playlist_favory()));
    QCOMPARE(m_store->list_favory.pid, 1000002);
    QCOMPARE(m_store->list_favory.type, 100);
    // Unlike the created lists, the favourites are loaded together with their songs.
    QVERIFY(m_store->list_favory.songAvailable);
    QCOMPARE(m_store->list_favory.song.size(), 2);
    // the favourites' key is the JSON text of the sources' text forms
    const SongEntity_c first = m_store->list_favory.song.first();
    QStringList texts = first.audioToJson();
    // The key is made from the sources alone. Two songs with the same source texts therefore share
    // a key, whatever their sid or name.
    QCOMPARE(PlaylistCatalogue::favoryKey(first), JsonHelper::dump(Json(texts)));
    QVERIFY(m_store->catalogue().favorySongMap.value(PlaylistCatalogue::favoryKey(first)));
    QVERIFY(m_store->catalogue().isFavorySong(first));
    SongEntity_c other = SongEntity_c::fromJson(songJson(9, QStringLiteral("/m/z.flac")));
    QVERIFY(!m_store->catalogue().isFavorySong(other));
    settleDatabase();
    // This row holds the bare pid as text, not an array like the row of created pids.
    QCOMPARE(settingsRow(WvnSettingKey::PlaylistFavoryPid)->info.data, QStringLiteral("1000002"));
}

void PlaylistCatalogueTest::songsOfLists()
{
    ScriptedPopup popup;
    // Turns the service's own record into an entity, so the list has the fields a client would
    // have received.
    PlaylistEntity_c bob = PlaylistEntity_c::fromJson(FakePlaylistService::recordOf(*m_service->list(1000010)));
    const auto songs = wait(m_store->load_playList_song(bob));
    QVERIFY(songs);
    QCOMPARE(songs->size(), 1);
    settleDatabase();
    // the songs row now answers when the service cannot
    m_service->list(1000010)->songs = Json::array();
    serviceDown(true);
    // The list was emptied on the service before the outage, so the one song found here comes from
    // the row that the first load wrote.
    const auto offline = wait(m_store->load_playList_song(bob));
    serviceDown(false);
    QVERIFY(offline);
    QCOMPARE(offline->size(), 1);

    // a local list never asks the service, whatever the plan
    PlaylistEntity_c local;
    local.pid = 205;
    local.type = 101;
    local.state = 200;
    const int before = allRequests();
    // NetOrCache is passed outright, and the request count checked below still has to stay where
    // it was.
    const auto none = wait(m_store->load_playList_song(local, true, MyLoadPlain_e::NetOrCache));
    QVERIFY(none && none->isEmpty()); // no songs row yet: an empty list
    PlaylistEntity_c drive = local;
    drive.pid = PlaylistEntity_c::pidDriveTemp;
    // Differs from the list above: this pid gives a failure instead of an empty list, also without
    // a request.
    QVERIFY(!wait(m_store->load_playList_song(drive)));
    QCOMPARE(allRequests(), before);

    // a list that may not be read
    bob.state = 300;
    // Remembers how many toasts there were, so that only the new ones are compared.
    const qsizetype shown = popup.toasts().size();
    QVERIFY(!wait(m_store->load_playList_song(bob)));
    QCOMPARE(popup.toasts().mid(shown), QStringList{QStringLiteral("不允许访问该歌单内容")});
    // With false as the second argument the refusal is silent: the toast count stays at one more
    // than before.
    QVERIFY(!wait(m_store->load_playList_song(bob, false)));
    QCOMPARE(popup.toasts().size(), shown + 1);
}

void PlaylistCatalogueTest::protectedListPassword()
{
    ScriptedPopup popup;
    // Made before the first request, so that it would catch either password in any log line of
    // this test.
    LogCapture log;
    PlaylistEntity_c secret = PlaylistEntity_c::fromJson(FakePlaylistService::recordOf(*m_service->list(1000011)));
    secret.passwd = QStringLiteral("wxyz");
    QVERIFY(!wait(m_store->load_playList_song(secret)));
    QCOMPARE(popup.toasts(), QStringList{QStringLiteral("歌曲列表获取失败")});
    secret.passwd = QStringLiteral("abcd");
    const auto songs = wait(m_store->load_playList_song(secret));
    QVERIFY(songs);
    QCOMPARE(songs->size(), 1);
    // The last request is the second try; its password travels as a query item.
    QCOMPARE(m_http->requestsTo(QStringLiteral("/api/playlist/get/list/songs")).last().query.queryItemValue(
                 QStringLiteral("passwd")),
             QStringLiteral("abcd"));
    // the password never reaches the log
    QVERIFY(!log.containsText(QStringLiteral("abcd")));
    QVERIFY(!log.containsText(QStringLiteral("wxyz")));

    // the owner reads a protected list of her own without a password
    m_service->list(1000001)->access = 100;
    m_service->list(1000001)->passwd = QStringLiteral("mine");
    PlaylistEntity_c own = PlaylistEntity_c::fromJson(FakePlaylistService::recordOf(*m_service->list(1000001)));
    QVERIFY(wait(m_store->load_playList_song(own)));
    QVERIFY(!m_http->requestsTo(QStringLiteral("/api/playlist/get/list/songs")).last().query.hasQueryItem(
        QStringLiteral("passwd")));
}

// The new list of uid 8 has 1000010 in its name, so the text matches one list by pid and the other
// by name. The pid match has to come first.
void PlaylistCatalogueTest::searchPutsAPidFirst()
{
    m_service->addList(1000020, 8, QStringLiteral("1000010 的翻唱"));
    const auto found = wait(m_store->load_search(QStringLiteral("1000010")));
    QVERIFY(found);
    QCOMPARE(pidsOf(*found), (QList<qint64>{1000010, 1000020}));
    const auto byName = wait(m_store->load_search(QStringLiteral("晨跑")));
    QVERIFY(byName);
    QCOMPARE(pidsOf(*byName), QList<qint64>{1000001});
    // Finding nothing is a success with an empty list.
    const auto nothing = wait(m_store->load_search(QStringLiteral("无此歌单")));
    QVERIFY(nothing && nothing->isEmpty());
}

void PlaylistCatalogueTest::signInLoadsRowsThenService()
{
    // rows of an earlier run: only the favourites pid and the starred pids
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("[1000010]"), WvnSettingKey::PlaylistStarPids)));
    // The settings row holds only the pid; the record of the list goes into the playlist table
    // beside it.
    PlaylistEntity_c starred = PlaylistEntity_c::fromJson(FakePlaylistService::recordOf(*m_service->list(1000010)));
    QVERIFY(wait(WvnDataBase::playlist().sets(QList<PlaylistEntityDB>{PlaylistEntityDB::fromCreate(starred, 1000010)})));
    PlaylistEntity_c queue = starred;
    queue.song.clear();
    m_store->set_slist(queue, false);
    // Makes sure the queue starts unmarked, so that the mark seen after the sign-in was set by it.
    QVERIFY(!m_store->slist().isstar);

    // Returns once the rows are in place. The requests to the service are still under way then, so
    // the check after the next one has to run the event loop until their answers arrive.
    wait(m_store->signIn_todo(false));
    // the rows answered first, and the queue's star followed them
    QCOMPARE(pidsOf(m_store->lists_star), QList<qint64>{1000010});
    QVERIFY(m_store->slist().isstar);
    // then the service, without waiting
    QVERIFY(QTest::qWaitFor([&] { return m_store->lists_my.size() == 2 && m_store->list_favory.pid == 1000002; }));
    // One request each: loading from the rows and then from the service must not ask twice.
    QCOMPARE(requests(QStringLiteral("/api/playlist/get/create/list")), 1);
    QCOMPARE(requests(QStringLiteral("/api/playlist/get/star/list")), 1);
    QCOMPARE(requests(QStringLiteral("/api/playlist/get/favory/pid")), 1);
}

void PlaylistCatalogueTest::offlineStartStaysOnRows()
{
    m_settings.offline = true;
    // true stands for the start of the application, the only case here in which the offline
    // setting holds requests back. The same setting is still on for the call with false below.
    wait(m_store->signIn_todo(true));
    QCOMPARE(allRequests(), 0);
    // a sign-in later in the run asks the service even so
    wait(m_store->signIn_todo(false));
    QVERIFY(QTest::qWaitFor([&] { return m_store->lists_my.size() == 2; }));
}

void PlaylistCatalogueTest::signOutEmptiesAndIgnoresLateAnswers()
{
    PlaylistEntity_c queue = PlaylistEntity_c::fromJson(FakePlaylistService::recordOf(*m_service->list(1000010)));
    m_store->set_slist(queue, false);
    QVERIFY(wait(m_store->load_playlist_star())); // marks the queue's star too
    QVERIFY(wait(m_store->load_playlist_favory()));
    QVERIFY(m_store->slist().isstar);

    // an answer that arrives after the sign-out changes nothing
    m_http->once(QStringLiteral("/api/playlist/get/create/list"),
                 FakeReply::envelope(2000, Json::array({1000001})).delayed(200));
    // Not waited for until the sign-out is done, so the delayed reply, a good one with a pid in
    // it, arrives for a user who has left. The load then fails and lists_my stays empty.
    auto late = m_store->load_playList_create();
    wait(m_store->signOut_todo());
    QVERIFY(!wait(std::move(late)));
    QVERIFY(m_store->lists_my.isEmpty());
    QVERIFY(m_store->lists_star.isEmpty());
    QVERIFY(m_store->catalogue().favorySongMap.isEmpty());
    QVERIFY(m_store->catalogue().starPlaylistMap.isEmpty());
    // the queue stays, its star mark goes
    QCOMPARE(m_store->slist().pid, 1000010);
    QVERIFY(!m_store->slist().isstar);
}

void PlaylistCatalogueTest::starWrites()
{
    ScriptedPopup popup;
    PlaylistEntity_c own = PlaylistEntity_c::fromJson(FakePlaylistService::recordOf(*m_service->list(1000001)));
    // A list of one's own cannot be starred. The add request is never sent, as the count of 0
    // shows.
    QVERIFY(!wait(m_store->post_addStarList(own)));
    QCOMPARE(requests(QStringLiteral("/api/playlist/add/star/list")), 0);
    QCOMPARE(requests(QStringLiteral("/api/playlist/get/star/list")), 1); // reloaded even so

    // starred already: 4013 counts as success
    PlaylistEntity_c bob = PlaylistEntity_c::fromJson(FakePlaylistService::recordOf(*m_service->list(1000010)));
    QVERIFY(wait(m_store->post_addStarList(bob)));
    // There is just one toast in the whole list, so the refused attempt on the own list showed
    // none.
    QCOMPARE(popup.toasts(), QStringList{QStringLiteral("收藏成功")});
    QVERIFY(m_store->catalogue().isStarPlaylist(1000010));

    PlaylistEntity_c secret = PlaylistEntity_c::fromJson(FakePlaylistService::recordOf(*m_service->list(1000011)));
    QVERIFY(wait(m_store->post_addStarList(secret)));
    // A newly starred list goes in front of the earlier ones.
    QCOMPARE(pidsOf(m_store->lists_star), (QList<qint64>{1000011, 1000010}));

    QVERIFY(wait(m_store->post_removeStarList(secret, false)));
    QVERIFY(!m_store->catalogue().isStarPlaylist(1000011));
    QVERIFY(!wait(m_store->post_removeStarList(own)));
    // The one request is the removal of 1000011; the own list was turned down without sending
    // anything.
    QCOMPARE(requests(QStringLiteral("/api/playlist/remove/star/list")), 1);
}

void PlaylistCatalogueTest::favouriteSongs()
{
    m_user.signedIn = false;
    ScriptedPopup popup;
    QVERIFY(!wait(m_store->list_favory_addSong(SongEntity_c())));
    QCOMPARE(popup.toasts(), QStringList{QStringLiteral("请先登录账号")});
    m_user.signedIn = true;

    QVERIFY(wait(m_store->load_playlist_favory()));
    // A copy, because the reloads after each change replace the songs in list_favory.
    const SongEntity_c a = m_store->list_favory.song.at(0);
    // a second copy of a with the same sources
    QVERIFY(wait(m_store->list_favory_addSong(a)));
    // Adding does not look for duplicates: two songs become three, on the service and in the
    // store.
    QCOMPARE(m_service->list(1000002)->songs.size(), 3u);
    QCOMPARE(m_store->list_favory.song.size(), 3);
    QVERIFY(m_store->catalogue().isFavorySong(a));

    const int posts = requests(QStringLiteral("/api/playlist/set/list/songs"));
    // Removal goes by the sources, so both copies of the song go in a single request: three songs
    // become one.
    QVERIFY(wait(m_store->list_favory_removeSong(a)));
    QCOMPARE(requests(QStringLiteral("/api/playlist/set/list/songs")), posts + 1);
    QCOMPARE(m_service->list(1000002)->songs.size(), 1u);
    // the reloads after each change settle on the service's list
    QVERIFY(QTest::qWaitFor([&] { return !m_store->catalogue().isFavorySong(a) && m_store->list_favory.song.size() == 1; }));

    // not a favourite: nothing to send
    QVERIFY(wait(m_store->list_favory_removeSong(a)));
    QCOMPARE(requests(QStringLiteral("/api/playlist/set/list/songs")), posts + 1);
}

// Time moves only through the manual clock, so the minute is exact: at 59000 ms a second count for
// the same list is refused.
void PlaylistCatalogueTest::listenCountOncePerMinute()
{
    PlaylistEntity_c bob = PlaylistEntity_c::fromJson(FakePlaylistService::recordOf(*m_service->list(1000010)));
    m_store->set_slist(bob, false);
    QVERIFY(wait(m_store->post_playlist_addListen(bob, QStringLiteral("/m/e.flac"))));
    QCOMPARE(m_store->slist().listen, 1);
    // The body of the request is the plain source text, not JSON.
    QCOMPARE(m_http->requestsTo(QStringLiteral("/api/playlist/add/listen/list")).first().body, QByteArray("/m/e.flac"));
    m_clock->advance(59000);
    QVERIFY(!wait(m_store->post_playlist_addListen(bob, QStringLiteral("/m/e.flac"))));
    // Brings the total to 60000 ms, which completes the minute before the local list is counted.
    m_clock->advance(1000);
    // local lists count too; a queue without a pid never does
    PlaylistEntity_c local;
    local.pid = 205;
    QVERIFY(!wait(m_store->post_playlist_addListen(PlaylistEntity_c(), QString())));
    // The result is left unchecked. The request count of 2 tells enough: one for the first listen
    // and one for this list, none for the refused calls.
    wait(m_store->post_playlist_addListen(local, QString()));
    QCOMPARE(requests(QStringLiteral("/api/playlist/add/listen/list")), 2);
    QCOMPARE(m_service->list(1000010)->listen, 1);
}

void PlaylistCatalogueTest::createEditRemoveReorder()
{
    PlaylistEntity_c fresh;
    fresh.name = QStringLiteral("新歌单");
    fresh.access = 100;
    fresh.passwd = QStringLiteral("pw12");
    // Starts as true, so the check after the call shows that post_createlist() itself wrote false.
    MyObj_c<bool> outOfReach(true);
    QVERIFY(wait(m_store->post_createlist(fresh, &outOfReach)));
    QVERIFY(!outOfReach.value);
    // The service puts a new list in front of the others.
    const qint64 pid = m_service->created[7].first();
    QCOMPARE(m_service->list(pid)->passwd, QStringLiteral("pw12"));

    serviceDown(true);
    QVERIFY(!wait(m_store->post_createlist(fresh, &outOfReach)));
    // Set when no reply came, which lets a caller tell that case from a list that was created.
    QVERIFY(outOfReach.value);
    serviceDown(false);

    PlaylistEntity_c made = PlaylistEntity_c::fromJson(FakePlaylistService::recordOf(*m_service->list(pid)));
    made.name = QStringLiteral("改名");
    QVERIFY(wait(m_store->post_editList(made)));
    QCOMPARE(m_service->list(pid)->name, QStringLiteral("改名"));
    // Changing only the name must not send a script item along.
    QVERIFY(!m_http->requestsTo(QStringLiteral("/api/playlist/set/list")).last().query.hasQueryItem(QStringLiteral("script")));

    // Takes the full order, with every created pid in it, and the service ends up with just that
    // order.
    QVERIFY(wait(m_store->post_setCreatedLists({1000001, pid, 1000003})));
    QCOMPARE(m_service->created[7], (QList<qint64>{1000001, pid, 1000003}));
    QVERIFY(wait(m_store->post_removelist(made)));
    QVERIFY(!m_service->list(pid));
    // The reload after the removal goes on by itself, hence the wait. What remains is in the new
    // order, 1000001 before 1000003, not the order set in init().
    QVERIFY(QTest::qWaitFor([&] { return pidsOf(m_store->lists_my) == QList<qint64>{1000001, 1000003}; }));
}

// The which column is an index into the array in patterns(): 0 name, 1 description, 2 password, 3
// song name, 4 artist, 5 av, bv or au number. Most rows sit on either side of a length limit.
void PlaylistCatalogueTest::patterns_data()
{
    using namespace PlaylistPatterns;
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    const QString fifty(50, QChar(u'歌'));
    QTest::newRow("name of 50") << 0 << fifty << true;
    QTest::newRow("name of 51") << 0 << fifty + u'x' << false;
    QTest::newRow("empty name") << 0 << QString() << false;
    QTest::newRow("name with a line feed inside") << 0 << QStringLiteral("a\nb") << true;
    // In many patterns $ also matches just before a final line feed, which would let this 51st
    // character through. The password row with a trailing line feed guards against the same thing.
    QTest::newRow("50 then a trailing line feed") << 0 << fifty + u'\n' << false;
    QTest::newRow("empty description") << 1 << QString() << true;
    QTest::newRow("description of 256") << 1 << QString(256, u'x') << false;
    QTest::newRow("password of 3") << 2 << QStringLiteral("ab1") << false;
    QTest::newRow("password of 4") << 2 << QStringLiteral("ab12") << true;
    QTest::newRow("password of 11") << 2 << QStringLiteral("abcdefghij1") << false;
    QTest::newRow("password with a trailing line feed") << 2 << QStringLiteral("abcd\n") << false;
    // Six characters are within the allowed length, so it is the characters themselves that make
    // this one fail.
    QTest::newRow("password not ASCII") << 2 << QStringLiteral("密码1234") << false;
    QTest::newRow("song name of 1000") << 3 << QString(1000, u'x') << true;
    QTest::newRow("song name of 1001") << 3 << QString(1001, u'x') << false;
    QTest::newRow("empty artist") << 4 << QString() << true;
    QTest::newRow("bv in words") << 5 << QStringLiteral("看 bv1xK4y1z7AB 这个") << true;
    // Has 9 characters after the bv, where the matching row above has 10.
    QTest::newRow("bv too short") << 5 << QStringLiteral("bv1xK4y1z7A") << false;
    QTest::newRow("av number") << 5 << QStringLiteral("aV12") << true;
    QTest::newRow("au number") << 5 << QStringLiteral("Au3") << true;
    QTest::newRow("none") << 5 << QStringLiteral("hello") << false;
}

void PlaylistCatalogueTest::patterns()
{
    using namespace PlaylistPatterns;
    QFETCH(int, which);
    QFETCH(QString, text);
    // The order has to follow the numbers used in patterns_data(). The addresses are taken from
    // returned references, so each function has to return a pattern that outlives the call.
    const QRegularExpression *all[] = {&reg_playlist_name(), &reg_playlist_depict(), &reg_playlist_passwd(),
                                       &reg_song_name(),     &reg_song_artist(),     &reg_song_src_AvidBvidAuid()};
    // An invalid expression matches nothing, so without this check the rows that expect false
    // would pass on a broken pattern.
    QVERIFY(all[which]->isValid());
    QTEST(matches(*all[which], text), "matches");
}

WVN_TEST_MAIN(PlaylistCatalogueTest)
#include "playlist_catalogue_test.moc"
