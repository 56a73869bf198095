// test-label: queue
// test-timeout: 300
#include "database/sql/record_rows.h"
#include "manager/mpv_engine.h"
#include "quillon/util/logger.h"
#include "quillon/util/random.h"
#include "quillon/util/setting_keys/playlists.h"
#include "quillon/util/settings_rows.h"
#include "store/shell/global_store.h"
#include "store/playlists/playlist_store.h"
#include "support/file_fixture.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"

#include "quillon/manager/popup.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Rows = QMap<qint64, QString>;

void putRow(qint64 key, const QString &value)
{
    QVERIFY(wait(WvnDataBase::setSingle(value, key)));
}

SongEntity_c songOf(qint64 sid, const QString &path)
{
    return SongEntity_c(sid, QStringLiteral("歌%1").arg(sid), QStringLiteral("歌手"), std::nullopt, {},
                        {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))});
}

PlaylistEntity_c listOf(qint64 pid, const QList<SongEntity_c> &songs)
{
    PlaylistEntity_c l;
    l.pid = pid;
    l.type = 101;
    l.state = 200;
    l.access = 200;
    l.name = QStringLiteral("列表%1").arg(pid);
    l.setSongs(songs);
    return l;
}

struct FakeLibrary : IPlaylistLibraryPort {
    int scans = 0;
    QStringList allowedSuffixes{QStringLiteral("wav")};
    bool answersOnTheClock = false; // the answer waits for the test's clock to move
    QCoro::Task<bool> isAllow(QString path) override
    {
        if (answersOnTheClock)
            co_await Clock::sleep(std::chrono::milliseconds(1));
        co_return allowedSuffixes.contains(QFileInfo(path).suffix());
    }
    QCoro::Task<std::optional<QList<SongEntity_c>>> localSongs() override { co_return std::nullopt; }
    QCoro::Task<> autoScanAtStart() override
    {
        ++scans;
        co_return;
    }
};

struct FakeUser : IPlaylistUserPort {
    bool signedIn = true;
    qint64 id = 7;
    bool isSignedIn() const override { return signedIn; }
    qint64 uid() const override { return id; }
};

// The store over a real player (null audio output) and the real database.
struct Rig {
    WvnAudioPlayer_c player;
    FakeAudioStorePort audioStore;
    PlaylistStore store;
    Rig()
    {
        player.ports().audioStore = &audioStore;
        player.ports().playlist = &store;
        store.player = &player;
        store.onInit();
    }
    ~Rig()
    {
        store.onClose();
        wait(player.dispose());
        settleDatabase();
    }
    qint64 sid() const { return store.ssongSid(); }
    // Makes a song of the list current (opened, paused).
    void current(const PlaylistEntity_c &list, int index)
    {
        QVERIFY(wait(store.set_ssong(list, list.song.at(index), false)));
    }
    // A song's end or failure, handled to its end.
    void leave(bool failed) { wait(store.mustToNextSongEvent().notify(failed)); }
};

} // namespace

class PlaylistStoreTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void playModels_data();
    void playModels();
    void realRandomIsSeededAndNeverRedraws();
    void plainRandomShufflesOncePerList();
    void unplayableSongsAreSkipped();
    void sourcelessSongCountsAndMovesOn();
    void guardOfOneSecond();
    void previousRestartsAfterTenSeconds();
    void setterRows();
    void initDoRestore_data();
    void initDoRestore();
    void autoScanASecondAfterStart();
    void filesHandedInAtStart();
    void shareListPaths();
    void localLists();
    void localListsAreCreatedOneAtATime();
    void damagedOrderRowOverwritesNoList_data();
    void damagedOrderRowOverwritesNoList();
    void scrollPlaces();
    void newerStartSupersedesOlder();

private:
    QList<SongEntity_c> songs(int n) const;
    QTemporaryDir m_dir;
    QStringList m_wavs;
    QString m_long;
    std::unique_ptr<ManualClock> m_clock;
};

void PlaylistStoreTest::initTestCase()
{
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "yes"}});
    QVERIFY(wait(WvnDataBase::initDataBase()));
    for (int i = 0; i < 5; ++i)
        m_wavs << makeSineWav(m_dir.path(), QStringLiteral("s%1.wav").arg(i), 1);
    // long enough that a loaded machine still finds it playing past 10 s
    m_long = makeSineWav(m_dir.path(), QStringLiteral("long.wav"), 60);
}

void PlaylistStoreTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    MyRandom::get().seed(20240601);
}

void PlaylistStoreTest::cleanup()
{
    Clock::install(nullptr);
    m_clock.reset();
    GlobalStore::appArg.clear();
}

void PlaylistStoreTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

QList<SongEntity_c> PlaylistStoreTest::songs(int n) const
{
    QList<SongEntity_c> out;
    for (int i = 0; i < n; ++i)
        out << songOf(i + 1, m_wavs.at(i % m_wavs.size()));
    return out;
}

void PlaylistStoreTest::playModels_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("move"); // next, prev, end, fail
    QTest::addColumn<int>("to");
    const int order = int(MyPlayModel_e::Order), only = int(MyPlayModel_e::Only);
    QTest::newRow("order: next after the last wraps") << order << 5 << 4 << "next" << 0;
    QTest::newRow("order: previous from the first goes to the last") << order << 5 << 0 << "prev" << 4;
    QTest::newRow("order: an end moves on") << order << 5 << 1 << "end" << 2;
    QTest::newRow("repeat one: an end replays") << only << 5 << 2 << "end" << 2;
    QTest::newRow("repeat one: the next button moves on") << only << 5 << 2 << "next" << 3;
    QTest::newRow("repeat one: a failure moves on") << only << 5 << 2 << "fail" << 3;
    QTest::newRow("repeat one: previous goes back") << only << 5 << 2 << "prev" << 1;
    QTest::newRow("repeat one: the last wraps on next") << only << 3 << 2 << "next" << 0;
}

void PlaylistStoreTest::playModels()
{
    QFETCH(int, model);
    QFETCH(int, count);
    QFETCH(int, from);
    QFETCH(QString, move);
    QFETCH(int, to);
    Rig r;
    r.store.setPlayModel(MyPlayModel_e(model));
    const PlaylistEntity_c list = listOf(205, songs(count));
    r.current(list, from);
    bool moved = true;
    if (move == QLatin1String("next"))
        moved = wait(r.store.next_click(true));
    else if (move == QLatin1String("prev"))
        moved = wait(r.store.prev_click());
    else
        r.leave(move == QLatin1String("fail"));
    QVERIFY(moved);
    QCOMPARE(r.sid(), list.song.at(to).sid);
    QCOMPARE(r.store.slistPid(), 205);
}

void PlaylistStoreTest::realRandomIsSeededAndNeverRedraws()
{
    const auto run = [this](quint64 seed) -> QList<qint64> {
        MyRandom::get().seed(seed);
        Rig r;
        r.store.setPlayModel(MyPlayModel_e::Rand);
        const PlaylistEntity_c list = listOf(205, songs(5));
        r.current(list, 0);
        QList<qint64> sids{r.sid()};
        for (int i = 0; i < 12; ++i) {
            // a song's end passes the guard
            r.leave(false);
            sids << r.sid();
        }
        // the order of the list stays as it was
        if (r.store.slist().song != list.song)
            return {};
        return sids;
    };
    const QList<qint64> a = run(7);
    QCOMPARE(a.size(), 13);
    QCOMPARE(run(7), a);
    for (int i = 1; i < a.size(); ++i)
        QVERIFY2(a.at(i) != a.at(i - 1), "the current song was drawn again");
    QVERIFY(QSet<qint64>(a.begin(), a.end()).size() > 2);

    // a queue of two: next always gives the other one; previous returns to the song next
    // left, and a second previous draws at random
    Rig r;
    r.store.setPlayModel(MyPlayModel_e::Rand);
    const PlaylistEntity_c two = listOf(206, songs(2));
    r.current(two, 0);
    for (int i = 0; i < 6; ++i) {
        const qint64 before = r.sid();
        r.leave(false);
        QVERIFY(r.sid() != before);
    }
    const qint64 left = r.store.queue().beforeNextSong()->sid;
    m_clock->advance(PlayQueue::guardMs);
    QVERIFY(wait(r.store.prev_click()));
    QCOMPARE(r.sid(), left);
    QVERIFY(!r.store.queue().beforeNextSong());
}

void PlaylistStoreTest::plainRandomShufflesOncePerList()
{
    Rig r;
    r.store.setPlayModel(MyPlayModel_e::Rand);
    r.store.setIsReallyRand(false);
    const PlaylistEntity_c list = listOf(205, songs(8));
    QVERIFY(wait(r.store.set_ssong(list, list.song.at(0), true)));
    const QList<SongEntity_c> shuffled = r.store.slist().song;
    QVERIFY(shuffled != list.song);
    // a tap on another song of the same list keeps the order; so do next and previous
    QVERIFY(wait(r.store.set_ssong(list, list.song.at(3), true)));
    QCOMPARE(r.store.slist().song, shuffled);
    const int at = r.store.getSsongIndex();
    QVERIFY(wait(r.store.next_click(true)));
    QCOMPARE(r.store.slist().song, shuffled);
    QCOMPARE(r.store.getSsongIndex(), (at + 1) % 8); // walked in the shuffled order
    // a forced reset shuffles anew
    QVERIFY(wait(r.store.set_ssong(list, list.song.at(0), true, true)));
    QVERIFY(r.store.slist().song != shuffled);
    // shuffling is not asked for: the list's own order
    QVERIFY(wait(r.store.set_ssong(listOf(207, songs(8)), list.song.at(0), false)));
    QCOMPARE(r.store.slist().song, list.song);
}

void PlaylistStoreTest::unplayableSongsAreSkipped()
{
    Rig r;
    const PlaylistEntity_c list = listOf(205, songs(4));
    r.current(list, 0);
    const SongEntity_c second = list.song.at(1);
    // one success and three failures still plays; a fourth failure does not
    r.store.songSrcAvailableShiftItemNum(second, 1, 3);
    QVERIFY(r.store.queue().isSongAvailable(second));
    r.store.songSrcAvailableShiftItemNum(second, 0, 1);
    QVERIFY(!r.store.queue().isSongAvailable(second));
    QVERIFY(wait(r.store.next_click(true)));
    QCOMPARE(r.sid(), list.song.at(2).sid);

    // every song unplayable: a toast, false, nothing changes
    for (const SongEntity_c &s : list.song)
        r.store.queue().songSrcAvailableSetItem(s, 3, 0);
    ScriptedPopup toasts;
    m_clock->advance(PlayQueue::guardMs);
    QVERIFY(!wait(r.store.next_click(true)));
    QVERIFY(!wait(r.store.prev_click()));
    QCOMPARE(toasts.toasts(), QStringList(2, QStringLiteral("当前歌单内的歌曲都不能播放，请刷新或选择其他歌单")));
    QCOMPARE(r.sid(), list.song.at(2).sid);
    // a new queue forgets the counts
    QVERIFY(wait(r.store.set_ssong(listOf(206, songs(4)), list.song.at(0), false)));
    QVERIFY(r.store.queue().songSrcAvailable().isEmpty());
}

void PlaylistStoreTest::sourcelessSongCountsAndMovesOn()
{
    Rig r;
    QList<SongEntity_c> s = songs(3);
    s[1].audio = {SongAudioSrc_c(QString(), SongAudioSrcInfo_c(MySrcType_e::Local))};
    const PlaylistEntity_c list = listOf(205, s);
    r.current(list, 0);
    QSignalSpy changes(&r.store, &PlaylistStore::ssongChanged);
    QVERIFY(!wait(r.store.next_click(true)));
    // it became current, counted one failure, and the queued failure moved on
    QTRY_COMPARE(r.sid(), list.song.at(2).sid);
    QCOMPARE(r.store.queue().songSrcAvailable().value(PlayQueue::audioKey(s.at(1))).faildNum, 1);
    QCOMPARE(changes.count(), 2);

    // all without sources: each failing round counts, and the queue ends in the toast
    QList<SongEntity_c> none = songs(2);
    for (SongEntity_c &x : none)
        x.audio.clear();
    ScriptedPopup toasts;
    QVERIFY(!wait(r.store.set_ssong(listOf(206, none), none.at(0), false)));
    QTRY_VERIFY(!toasts.toasts().isEmpty());
    QVERIFY(!r.store.queue().slistSrcIsAvailable());
    QVERIFY(!r.store.mustToNextSongEvent().isRunning());
}

void PlaylistStoreTest::guardOfOneSecond()
{
    Rig r;
    const PlaylistEntity_c list = listOf(205, songs(5));
    r.current(list, 0);
    QVERIFY(wait(r.store.next_click(true)));
    QCOMPARE(r.sid(), 2);
    // a second press within the second does nothing, nor does previous
    QVERIFY(!wait(r.store.next_click(true)));
    QVERIFY(!wait(r.store.prev_click()));
    QCOMPARE(r.sid(), 2);
    // a song's end within it still moves on
    r.leave(false);
    QCOMPARE(r.sid(), 3);
    m_clock->advance(PlayQueue::guardMs - 1);
    QVERIFY(!wait(r.store.next_click(true)));
    m_clock->advance(1);
    QVERIFY(wait(r.store.next_click(true)));
    QCOMPARE(r.sid(), 4);
    // 3 s after it started, the song is kept for the next run's restore
    m_clock->advance(PlayQueue::historyDelayMs);
    QTRY_COMPARE(SongEntity_c::fromJsonStr(settingRow(WvnSettingKey::PlayCurrentSong).value_or(QString())).sid, 4);
}

void PlaylistStoreTest::previousRestartsAfterTenSeconds()
{
    Rig r;
    r.store.setDoRestartOnPrev(true);
    const PlaylistEntity_c list = listOf(205, {songOf(1, m_wavs.at(0)), songOf(2, m_long)});
    r.current(list, 1);
    QTRY_VERIFY(r.player.duration() > 0);
    // at 9.9 s the previous song plays (paused there, so a loaded machine does not play past 10 s first)
    wait(r.player.pause(false));
    wait(r.player.setCurrent(9900));
    QTRY_VERIFY(qAbs(r.player.current() - 9900) < 50);
    QVERIFY(wait(r.store.prev_click()));
    QCOMPARE(r.sid(), 1);
    // past 10 s the song starts again, and the guard (running now) plays no part;
    // a seek lands within a sample of its target, so it aims a little past the line
    r.current(list, 1);
    QTRY_VERIFY(r.player.duration() > 0);
    wait(r.player.setCurrent(10100));
    QTRY_VERIFY_WITH_TIMEOUT(r.player.current() >= 10000, 30000);
    QList<qint64> positions;
    connect(&r.player, &WvnAudioPlayer_c::currentChanged, this, [&] { positions << r.player.current(); });
    QVERIFY(r.store.queue().isGuardRunning());
    QVERIFY(wait(r.store.prev_click()));
    QCOMPARE(r.sid(), 2);
    // the song went back to its start: a machine under load may report the first
    // position seconds late, so any report well under the 10 s it stood at counts
    QTRY_VERIFY(std::any_of(positions.cbegin(), positions.cend(), [](qint64 ms) { return ms < 5000; }));
    QTRY_VERIFY(r.player.state() == WvnAudioState_e::Play || r.player.state() == WvnAudioState_e::Completed);
}

void PlaylistStoreTest::setterRows()
{
    Rig r;
    PlaylistStore &s = r.store;
    s.setPlayModel(MyPlayModel_e::Only);
    QTRY_COMPARE(settingRow(WvnSettingKey::PlayModel), QStringLiteral("3"));
    s.changePlayModel();
    QCOMPARE(s.playModel.value(), MyPlayModel_e::Order);
    s.changePlayModel();
    QCOMPARE(s.playModel.value(), MyPlayModel_e::Rand);
    QTRY_COMPARE(settingRow(WvnSettingKey::PlayModel), QStringLiteral("2"));
    s.setUseAudioQuality(MyAudioQuality_e::Undefined);
    QCOMPARE(s.useAudioQuality.value(), MyAudioQuality_e::Upper);
    s.setUseAudioQuality(MyAudioQuality_e::HQ);
    QTRY_COMPARE(settingRow(WvnSettingKey::PlaylistAudioQuality), QStringLiteral("20"));
    s.setSwitchNextWhenPlayFaild(MyAbilityState_e::Disable);
    QTRY_COMPARE(settingRow(WvnSettingKey::PlaylistSwitchNextWhenFailed), QStringLiteral("3"));
    s.setSwitchNextWhenPlayFaild(MyAbilityState_e::Enable);
    QCOMPARE(s.switchNextWhenPlayFaild(), MyAbilityState_e::Auto);
    QTRY_COMPARE(settingRow(WvnSettingKey::PlaylistSwitchNextWhenFailed), QStringLiteral("1"));
    s.setIsReallyRand();
    QTRY_COMPARE(settingRow(WvnSettingKey::PlayReallyRand), QStringLiteral("false"));
    s.setSonglistScrollType(SonglistAutoScrollType_e::Songsid);
    QTRY_COMPARE(settingRow(WvnSettingKey::PlaylistScrollType), QStringLiteral("3"));
}

void PlaylistStoreTest::initDoRestore_data()
{
    QTest::addColumn<Rows>("rows"); // "SONG" stands for the second song of row 110
    QTest::addColumn<bool>("with110");
    QTest::addColumn<qint64>("pid"); // of the queue after the load
    QTest::addColumn<qint64>("sid"); // of the current song, -1 for none
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("switchCode");
    QTest::addColumn<int>("warnings"); // of unreadable rows

    const QString list103 = listOf(103, {}).toJsonStr_noSong();
    const QString list205 = listOf(205, {}).toJsonStr_noSong();
    const int order = int(MyPlayModel_e::Order);
    const qint64 none = -1;
    const qint64 list = WvnSettingKey::PlaylistCurrentList, song = WvnSettingKey::PlayCurrentSong;
    QTest::newRow("no rows") << Rows{} << false << none << none << order << 1 << 0;
    QTest::newRow("play model 4 is no model") << Rows{{WvnSettingKey::PlayModel, "4"}} << false << none << none << order
                                              << 1 << 1;
    QTest::newRow("play model that is no number")
        << Rows{{WvnSettingKey::PlayModel, "x"}} << false << none << none << order << 1 << 1;
    QTest::newRow("repeat one") << Rows{{WvnSettingKey::PlayModel, "3"}} << false << none << none
                                << int(MyPlayModel_e::Only) << 1 << 0;
    QTest::newRow("switch on failure 2 reads as auto")
        << Rows{{WvnSettingKey::PlaylistSwitchNextWhenFailed, "2"}} << false << none << none << order << 1 << 0;
    QTest::newRow("switch on failure off")
        << Rows{{WvnSettingKey::PlaylistSwitchNextWhenFailed, "3"}} << false << none << none << order << 3 << 0;
    QTest::newRow("list 103 and its song from row 110") << Rows{{list, list103}, {song, "SONG"}} << true << 103LL
                                                        << 12LL << order << 1 << 0;
    QTest::newRow("a local list without its row: row 110") << Rows{{list, list205}, {song, "SONG"}} << true << 205LL
                                                           << 12LL << order << 1 << 0;
    QTest::newRow("no stored song: nothing restored") << Rows{{list, list103}} << true << none << none << order << 1
                                                      << 0;
    QTest::newRow("a song that does not read: the list alone")
        << Rows{{list, list103}, {song, "{bad"}} << true << 103LL << none << order << 1 << 0;
    QTest::newRow("no songs anywhere: nothing restored") << Rows{{list, list103}, {song, "SONG"}} << false << none
                                                         << none << order << 1 << 0;
    QTest::newRow("a list that does not read") << Rows{{list, "[1"}, {song, "SONG"}} << true << none << none << order
                                               << 1 << 0;
}

void PlaylistStoreTest::initDoRestore()
{
    QFETCH(Rows, rows);
    QFETCH(bool, with110);
    QFETCH(qint64, pid);
    QFETCH(qint64, sid);
    QFETCH(int, model);
    QFETCH(int, switchCode);
    QFETCH(int, warnings);
    const QList<SongEntity_c> songs110{songOf(11, m_wavs.at(1)), songOf(12, m_wavs.at(2))};
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        putRow(it.key(), it.value() == QStringLiteral("SONG") ? songs110.at(1).toJsonStr() : it.value());
    if (with110)
        QVERIFY(wait(WvnDataBase::song().sets(QList<SongEntityDB>{SongEntityDB::fromCreate(songs110, 110)})));

    LogCapture logs;
    Rig r;
    QSignalSpy notices(&r.store, &MyStore::changed);
    wait(r.store.initDo());
    QVERIFY(r.store.isLoaded());
    QCOMPARE(notices.count(), 1);
    QCOMPARE(r.store.slistPid(), pid);
    QCOMPARE(r.store.ssongSid(), sid);
    QCOMPARE(int(r.store.playModel.value()), model);
    QCOMPARE(r.store.switchNextWhenPlayFaildCode(), switchCode);
    QCOMPARE(logs.count(MyLogLevel::WARNING, QStringLiteral("设置读取失败")), warnings);
    QCOMPARE(r.store.useAudioQuality.value(), MyAudioQuality_e::Upper);
    QCOMPARE(bool(r.store.isReallyRand), true);
    QVERIFY(!r.store.hasInitIntent());
    settleDatabase();
    // a code that maps to another value is written back as its own
    if (rows.value(WvnSettingKey::PlaylistSwitchNextWhenFailed) == QStringLiteral("2"))
        QTRY_COMPARE(settingRow(WvnSettingKey::PlaylistSwitchNextWhenFailed), QStringLiteral("1"));
    // nothing is written without rows
    if (rows.isEmpty())
        QCOMPARE(wait(WvnDataBase::singletion().findAll())->size(), 0);
    if (pid >= 0)
        QCOMPARE(r.store.slist().song, songs110);
    if (sid >= 0) {
        QCOMPARE(r.player.audioSrc()->src, m_wavs.at(2));
        QVERIFY(r.player.state() != WvnAudioState_e::Play); // opened, not started
    }
}

void PlaylistStoreTest::autoScanASecondAfterStart()
{
    for (const QString &stored : {QStringLiteral("true"), QStringLiteral("false")}) {
        QVERIFY(wait(WvnDataBase::clearDataBase()));
        putRow(WvnSettingKey::PlaylistAutoScanAtStart, stored);
        Rig r;
        FakeLibrary library;
        r.store.ports.library = &library;
        wait(r.store.initDo());
        const bool on = stored == QStringLiteral("true");
        QCOMPARE(bool(r.store.doAutoScanLocalSongsWhenStartApp), on);
        m_clock->advance(PlaylistStore::autoScanDelayMs - 1);
        QCOMPARE(library.scans, 0);
        m_clock->advance(1);
        QCOMPARE(library.scans, on ? 1 : 0);
    }
}

void PlaylistStoreTest::filesHandedInAtStart()
{
    // the last queue is stored, and is not restored when files were handed in
    putRow(WvnSettingKey::PlaylistCurrentList, listOf(205, {}).toJsonStr_noSong());
    putRow(WvnSettingKey::PlayCurrentSong, songOf(1, m_wavs.at(0)).toJsonStr());
    QVERIFY(wait(WvnDataBase::song().sets(QList<SongEntityDB>{SongEntityDB::fromCreate(songs(2), 205)})));
    const QString text = m_dir.filePath(QStringLiteral("notes.txt"));
    writeTestFile(text, "not audio");

    for (const bool anyAudio : {true, false}) {
        GlobalStore global;
        Rig r;
        FakeLibrary library;
        r.store.ports.library = &library;
        global.shareList = &r.store;
        GlobalStore::appArg = anyAudio ? QStringList{text, m_wavs.at(2), m_wavs.at(1)} : QStringList{text};
        wait(r.store.initDo());
        QVERIFY(r.store.hasInitIntent());
        if (anyAudio) {
            // the allowed files in their order, the first playing
            QTRY_COMPARE(r.store.slistPid(), PlaylistEntity_c::pidTemp);
            QCOMPARE(r.store.slist().song.size(), 2);
            QCOMPARE(r.store.slist().song.at(0).audio.first().src, m_wavs.at(2));
            QCOMPARE(r.store.slist().song.at(1).audio.first().src, m_wavs.at(1));
            QTRY_VERIFY(r.store.ssong() && r.store.ssong()->audio.first().src == m_wavs.at(2));
            // the end of the first plays the second
            r.leave(false);
            QCOMPARE(r.store.ssong()->audio.first().src, m_wavs.at(1));
        } else {
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
            QCOMPARE(r.store.slistPid(), -1);
            QVERIFY(!r.store.ssong());
        }
    }
}

void PlaylistStoreTest::shareListPaths()
{
    const QString wav = m_wavs.at(0);
    LogCapture logs;
    QCOMPARE(PlaylistStore::shareListPath(wav), wav);
    QCOMPARE(PlaylistStore::shareListPath(QUrl::fromLocalFile(wav).toString()), wav);
    QVERIFY(!PlaylistStore::shareListPath(QStringLiteral("s0.wav")));            // relative
    QVERIFY(!PlaylistStore::shareListPath(m_dir.path()));                        // a folder
    QVERIFY(!PlaylistStore::shareListPath(m_dir.filePath(QStringLiteral("gone.wav"))));
    QVERIFY(!PlaylistStore::shareListPath(QStringLiteral("http://example.com/a.mp3")));
    QVERIFY(!PlaylistStore::shareListPath(QStringLiteral("/dev/null")));          // not a regular file
    QVERIFY(!PlaylistStore::shareListPath(QString()));
    // the system's files pass as regular ones, also behind a name that looks like a song
    QTemporaryDir links;
    const QString mem = links.filePath(QStringLiteral("x.mp3"));
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), mem));
    QVERIFY(!PlaylistStore::shareListPath(mem));
    QVERIFY(!PlaylistStore::shareListPath(QStringLiteral("/proc/self/status")));
    QVERIFY(!PlaylistStore::shareListPath(QStringLiteral("/sys/kernel/notes")));
    QCOMPARE(logs.count(MyLogLevel::WARNING, QStringLiteral("playShareList")), 9);

    // a list of nothing usable plays nothing; a newer hand-over wins over an older one
    // still waiting (a probe may answer before its await, so the wait is the library's)
    Rig r;
    QVERIFY(!wait(r.store.playShareListAsync({m_dir.path()})));
    QCOMPARE(r.store.slistPid(), -1);
    FakeLibrary library;
    library.answersOnTheClock = true;
    r.store.ports.library = &library;
    auto older = r.store.playShareListAsync({m_wavs.at(0)});
    auto newer = r.store.playShareListAsync({m_wavs.at(3)});
    m_clock->advance(1);
    QVERIFY(wait(std::move(newer)));
    QVERIFY(!wait(std::move(older)));
    QTRY_VERIFY(r.store.ssong() && r.store.ssong()->audio.first().src == m_wavs.at(3));
}

void PlaylistStoreTest::localLists()
{
    Rig r;
    PlaylistStore &s = r.store;
    PlaylistEntity_c draft;
    draft.name = QStringLiteral("我的歌单");
    for (int i = 0; i < 3; ++i)
        QVERIFY(wait(s.localDB_createList(draft)));
    QCOMPARE(wait(s.catalogue().localDB_getListPids()), (QList<qint64>{200, 201, 202}));
    QCOMPARE(s.lists_local.at(0).pid, 200);
    QCOMPARE(s.lists_local.at(0).type, 101);
    QCOMPARE(s.lists_local.at(0).uid, 0);
    QVERIFY(wait(s.localDB_removeList(201)));
    QVERIFY(wait(s.localDB_createList(draft)));
    QCOMPARE(wait(s.catalogue().localDB_getListPids()), (QList<qint64>{200, 202, 201}));
    QVERIFY(!wait(s.localDB_removeList(199)));
    QVERIFY(!wait(s.localDB_removeList(299)));
    QCOMPARE(wait(s.catalogue().localDB_getListPids()).size(), 3);

    // the order of the row is the order of the lists; a pid without its row is left out,
    // a stored list the row misses follows
    QVERIFY(wait(s.localDB_setListPids({202, 250, 200})));
    const QList<PlaylistEntity_c> lists = wait(s.localDB_getList());
    QCOMPARE(lists.size(), 3);
    QCOMPARE(lists.at(0).pid, 202);
    QCOMPARE(lists.at(1).pid, 200);
    QCOMPARE(lists.at(2).pid, 201);

    // songs saved with the list come back from its row
    PlaylistEntity_c withSongs = lists.at(0);
    withSongs.setSongs(songs(3));
    QVERIFY(wait(s.localDB_setSongs(withSongs)));
    const auto loaded = wait(s.load_playList_song(withSongs));
    QVERIFY(loaded);
    QCOMPARE(*loaded, withSongs.song);
    // a local list that has no songs row yet is an empty list
    const auto empty = wait(s.load_playList_song(listOf(206, {})));
    QVERIFY(empty && empty->isEmpty());
    // removal takes its rows
    QVERIFY(wait(s.localDB_removeList(202)));
    const auto gone = wait(s.load_playList_song(withSongs));
    QVERIFY(gone && gone->isEmpty());
    QVERIFY(!wait(WvnDataBase::playlist().gets({202}))->first());

    // fifty lists: the next is refused with a toast and nothing written
    QList<qint64> fifty;
    for (qint64 pid = 200; pid < 250; ++pid)
        fifty << pid;
    QVERIFY(wait(s.localDB_setListPids(fifty)));
    ScriptedPopup toasts;
    QVERIFY(!wait(s.localDB_createList(draft)));
    QCOMPARE(toasts.toasts(), QStringList{QStringLiteral("创建失败，已有50个本地歌单")});
    QCOMPARE(wait(s.catalogue().localDB_getListPids()), fifty);
}

void PlaylistStoreTest::localListsAreCreatedOneAtATime()
{
    Rig r;
    PlaylistEntity_c draft;
    draft.name = QStringLiteral("并发");
    // started together, without waiting: each gets a pid of its own
    auto a = r.store.localDB_createList(draft);
    auto b = r.store.localDB_createList(draft);
    auto c = r.store.localDB_removeList(200);
    auto d = r.store.localDB_createList(draft);
    QVERIFY(wait(std::move(a)));
    QVERIFY(wait(std::move(b)));
    QVERIFY(wait(std::move(c)));
    QVERIFY(wait(std::move(d)));
    QCOMPARE(wait(r.store.catalogue().localDB_getListPids()), (QList<qint64>{201, 200}));
    QCOMPARE(wait(r.store.localDB_getList()).size(), 2);
}

void PlaylistStoreTest::damagedOrderRowOverwritesNoList_data()
{
    QTest::addColumn<std::optional<QString>>("row");
    QTest::newRow("not a list") << std::optional<QString>(QStringLiteral("{\"oops"));
    QTest::newRow("an empty list") << std::optional<QString>(QStringLiteral("[]"));
    QTest::newRow("no row") << std::optional<QString>();
}

void PlaylistStoreTest::damagedOrderRowOverwritesNoList()
{
    QFETCH(std::optional<QString>, row);
    Rig r;
    PlaylistStore &s = r.store;
    PlaylistEntity_c draft;
    draft.name = QStringLiteral("早就有的");
    QVERIFY(wait(s.localDB_createList(draft)));
    PlaylistEntity_c kept = wait(s.localDB_getList()).first();
    kept.setSongs(songs(2));
    QVERIFY(wait(s.localDB_setSongs(kept)));
    QVERIFY(wait(ISettingsRowsPort::get()->setRow(WvnSettingKey::PlaylistLocalPids, row)));

    draft.name = QStringLiteral("新的");
    QVERIFY(wait(s.localDB_createList(draft)));
    // the new list takes a number of its own; the old one keeps its name and songs
    QCOMPARE(s.lists_local.last().pid, 201);
    const QList<PlaylistEntity_c> lists = wait(s.localDB_getList());
    QCOMPARE(lists.size(), 2);
    QCOMPARE(lists.at(0).pid, 200);
    QCOMPARE(lists.at(0).name, QStringLiteral("早就有的"));
    QCOMPARE(lists.at(1).name, QStringLiteral("新的"));
    QCOMPARE(*wait(s.load_playList_song(lists.at(0))), kept.song);
    // the order row names both again
    QCOMPARE(wait(s.catalogue().localDB_getListPids()), (QList<qint64>{200, 201}));
}

void PlaylistStoreTest::scrollPlaces()
{
    const PlaylistEntity_c local = listOf(205, {songOf(42, m_wavs.at(0)), songOf(43, m_wavs.at(1))});
    {
        // not recorded: nothing written
        Rig r;
        r.current(local, 0);
        r.store.songlistScrollPostion_addTime(95);
        QVERIFY(!r.store.isSonglistAutoScroll());
        settleDatabase();
        QVERIFY(!settingRow(WvnSettingKey::PlaylistScrollPlaces));
    }
    {
        Rig r;
        FakeUser user;
        r.store.ports.user = &user;
        r.store.setSonglistScrollType(SonglistAutoScrollType_e::Songsid);
        r.current(local, 0);
        QTRY_COMPARE(settingRow(WvnSettingKey::PlaylistScrollPlaces), QStringLiteral(R"({"205":{"sid":42,"current":0}})"));
        // the player reports whole seconds while the song plays
        r.store.songlistScrollPostion_addTime(95);
        QTRY_COMPARE(settingRow(WvnSettingKey::PlaylistScrollPlaces), QStringLiteral(R"({"205":{"sid":42,"current":95}})"));
        // another user's list on the service gets no place; the user's own does
        PlaylistEntity_c starred = listOf(1000123, local.song);
        starred.type = 200;
        starred.uid = 99;
        r.current(starred, 1);
        r.store.songlistScrollPostion_addTime(5);
        QCOMPARE(r.store.songlistScrollPostion.size(), 1);
        PlaylistEntity_c own = starred;
        own.uid = user.id;
        own.pid = 1000124;
        r.current(own, 1);
        QCOMPARE(r.store.songlistScrollPostion.value(QStringLiteral("1000124")).sid, 43);
        // the settings page's change forgets every place: the row goes
        r.store.chooseSonglistScrollType(SonglistAutoScrollType_e::None);
        QTRY_VERIFY(!settingRow(WvnSettingKey::PlaylistScrollPlaces));
    }
    {
        // the older form's integer is the sid at 0 s; other values are skipped
        putRow(WvnSettingKey::PlaylistScrollPlaces, QStringLiteral(R"({"205":42,"206":{"sid":7,"current":30},"207":"x"})"));
        Rig r;
        wait(r.store.initDo());
        QCOMPARE(r.store.songlistScrollPostion.size(), 2);
        QCOMPARE(r.store.songlistScrollPostion.value(QStringLiteral("205")), (SonglistItemScrollPostion_c{42, 0}));
        QCOMPARE(r.store.songlistScrollPostion.value(QStringLiteral("206")), (SonglistItemScrollPostion_c{7, 30}));
    }
    {
        LogCapture logs;
        putRow(WvnSettingKey::PlaylistScrollPlaces, QStringLiteral("[1,2]"));
        Rig r;
        wait(r.store.initDo());
        QVERIFY(r.store.songlistScrollPostion.isEmpty());
        QCOMPARE(logs.count(MyLogLevel::WARNING, QStringLiteral("songlistScrollPostion")), 1);
    }
}

void PlaylistStoreTest::newerStartSupersedesOlder()
{
    Rig r;
    const PlaylistEntity_c list = listOf(205, songs(3));
    QSignalSpy changes(&r.store, &PlaylistStore::ssongChanged);
    // three starts at once: the last wins, the earlier ones change nothing after their wait
    auto first = r.store.play_ssong(list, list.song.at(0), false);
    auto second = r.store.play_ssong(list, list.song.at(1), false);
    auto third = r.store.play_ssong(list, list.song.at(2), false);
    QVERIFY(!wait(std::move(first)));
    QVERIFY(!wait(std::move(second)));
    QVERIFY(wait(std::move(third)));
    QCOMPARE(r.sid(), 3);
    QCOMPARE(r.player.audioSrc()->src, list.song.at(2).audio.first().src);
}

WVN_TEST_MAIN(PlaylistStoreTest)
#include "playlist_store_test.moc"
