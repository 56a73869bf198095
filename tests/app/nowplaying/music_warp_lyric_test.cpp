// test-label: nowplaying
// The lyric menu's choose-lyric flow: the binding offered, what a choice becomes, the
// list the queue was copied from, and a choice landing after the song changed.
#include "app/nowplaying/music_warp_lyric.h"
#include "database/sql/record_rows.h"
#include "manager/mpv_engine.h"
#include "store/lyric/lyric_store.h"
#include "store/playlists/playlist_store.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

namespace {

// Allocates a new info object on each call, so two bindings built here do not share one and a
// change made through one cannot show up in another.
SongLyricSrc_c bindingOf(const QString &src, MySrcType_e type)
{
    return SongLyricSrc_c(src, std::make_shared<SongAppendLyricInfo_c>(type));
}

// The name is derived from the pid (201 gives 列表201), so catalogueList must rename the candidates
// it wants to tell apart. A list built without a uid gets 0, which is what the local rows use.
PlaylistEntity_c choiceList(qint64 pid, qint64 type, qint64 uid = 0)
{
    PlaylistEntity_c l;
    l.pid = pid;
    l.type = type;
    l.uid = uid;
    l.name = QStringLiteral("列表%1").arg(pid);
    return l;
}

// Everything depends on sid alone, so two calls with the same sid give songs with an equal audio
// source. The last test needs that: it builds song 1 anew to work out the key the override was
// stored under. No lyric is given, so a non-empty lyric source later on comes from the code under
// test.
SongEntity_c choiceSong(qint64 sid)
{
    return SongEntity_c(sid, QStringLiteral("歌%1").arg(sid), QStringLiteral("歌手"), std::nullopt, {},
                        {SongAudioSrc_c(QStringLiteral("/music/%1.flac").arg(sid), SongAudioSrcInfo_c(MySrcType_e::Local))});
}

} // namespace

// Needed for the "queue" column, since QTest carries table values in a QVariant. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(PlaylistEntity_c)

class MusicWarpLyricTest : public QObject {
    Q_OBJECT
private slots:
    // The database is opened once for the class. The one test that writes lists clears it itself.
    void initTestCase() { QVERIFY(wait(WvnDataBase::initDataBase())); }
    void cleanupTestCase() { WvnDataBase::closeForTests(); }
    void offeredAndEffectiveBindings();
    void catalogueList_data();
    void catalogueList();
    void onlyTheFirstEntryIsBound();
    void choiceAfterTheSongChangedStillReachesItsList();
};

void MusicWarpLyricTest::offeredAndEffectiveBindings()
{
    using namespace MusicWarpLyricChoice;
    // the store's binding, else the current lyric's cloud id, else -1
    QCOMPARE(offeredBinding(bindingOf("a.lrc", MySrcType_e::Local), std::nullopt).src, QStringLiteral("a.lrc"));
    LyricEntity_c cloud;
    cloud.lrcid = 42;
    // With no stored binding, the numeric id 42 turns into the string "42" and the type is set to
    // MyId.
    const SongLyricSrc_c byId = offeredBinding(std::nullopt, cloud);
    QCOMPARE(byId.src, QStringLiteral("42"));
    QCOMPARE(byId.info->type, MySrcType_e::MyId);
    // With neither input the source is the text "-1", not an empty string, so a caller cannot
    // detect this case with isEmpty().
    QCOMPARE(offeredBinding(std::nullopt, std::nullopt).src, QStringLiteral("-1"));

    // a choice without a real lyric goes back to the automatic search, unless it disables
    LyricEntity_c none;
    none.lrcid = -1;
    // The binding names lyric 7, but the chosen lyric has id -1, so the 7 is dropped: the source
    // comes back empty and the type Undefined.
    const SongLyricSrc_c automatic = effectiveBinding(bindingOf("7", MySrcType_e::MyId), none);
    QVERIFY(automatic.src.isEmpty());
    QCOMPARE(automatic.info->type, MySrcType_e::Undefined);
    // Disable has to survive the same id of -1. If it fell back to Undefined as well, switching
    // lyrics off would start the search again.
    QCOMPARE(effectiveBinding(bindingOf("", MySrcType_e::Disable), none).info->type, MySrcType_e::Disable);
    QCOMPARE(effectiveBinding(bindingOf("42", MySrcType_e::MyId), cloud).src, QStringLiteral("42"));

    QCOMPARE(sourceKindOf(bindingOf("1", MySrcType_e::MyId)), LyricSourceType_e::MyId);
    QCOMPARE(sourceKindOf(bindingOf("a", MySrcType_e::Local)), LyricSourceType_e::Local);
    QCOMPARE(sourceKindOf(bindingOf("", MySrcType_e::Disable)), LyricSourceType_e::Disable);
    // Source and text are empty here just as in the Disable line above, yet the result is no kind
    // at all: the type decides, not the source string.
    QCOMPARE(sourceKindOf(bindingOf("", MySrcType_e::Undefined)), std::nullopt);
}

void MusicWarpLyricTest::catalogueList_data()
{
    QTest::addColumn<PlaylistEntity_c>("queue");
    QTest::addColumn<qint64>("uid");
    QTest::addColumn<qint64>("found"); // the pid found, -1 none
    QTest::addColumn<QString>("name");
    QTest::newRow("favourites") << choiceList(1000005, 200, 7) << qint64(7) << qint64(1000005) << "收藏";
    // catalogueList passes two lists with this pid, 一 and then 二, so the name column is what
    // proves that the first one won.
    QTest::newRow("own list, first of its pid") << choiceList(1000009, 100, 7) << qint64(7) << qint64(1000009) << "一";
    // The pid and type match a candidate, but the queue belongs to user 8 while user 7 is signed
    // in.
    QTest::newRow("another user's list") << choiceList(1000009, 100, 8) << qint64(7) << qint64(-1) << "";
    QTest::newRow("signed out") << choiceList(1000009, 100, 7) << qint64(-1) << qint64(-1) << "";
    // A local list is found although its uid is 0 and the user is 7, so ownership plays no part
    // for type 101.
    QTest::newRow("local list") << choiceList(201, 101) << qint64(7) << qint64(201) << "本地";
    QTest::newRow("local songs") << choiceList(101, 101) << qint64(7) << qint64(-1) << "";
    QTest::newRow("temporary") << choiceList(103, 101) << qint64(7) << qint64(-1) << "";
    // Pid 201 exists among the local candidates, but type 100 sends the search to the user's own
    // lists, where there is no 201.
    QTest::newRow("local pid of another kind") << choiceList(201, 100) << qint64(7) << qint64(-1) << "";
}

void MusicWarpLyricTest::catalogueList()
{
    QFETCH(PlaylistEntity_c, queue);
    QFETCH(qint64, uid);
    QFETCH(qint64, found);
    QFETCH(QString, name);
    PlaylistEntity_c favory = choiceList(1000005, 200, 7);
    favory.name = QStringLiteral("收藏");
    // two is copied before either is renamed, so the pair differs in name alone.
    PlaylistEntity_c one = choiceList(1000009, 100, 7), two = one;
    one.name = QStringLiteral("一");
    two.name = QStringLiteral("二");
    PlaylistEntity_c local = choiceList(201, 101);
    local.name = QStringLiteral("本地");
    // The local candidates start with 200, so finding 201 means going past an entry that does not
    // match.
    const auto origin = MusicWarpLyricChoice::catalogueListOf(queue, uid, favory, {one, two}, {choiceList(200, 101), local});
    // A missing result is mapped to -1 to fit the found column. The name is compared just for rows
    // that do find a list.
    QCOMPARE(origin ? origin->pid : -1, found);
    if (origin)
        QCOMPARE(origin->name, name);
}

void MusicWarpLyricTest::onlyTheFirstEntryIsBound()
{
    QList<SongEntity_c> songs{choiceSong(1), choiceSong(2), choiceSong(1)};
    // Song 1 sits at indexes 0 and 2. The return value tells whether the sid was found; index 2
    // must keep its empty source, and sid 9 gives false.
    QVERIFY(MusicWarpLyricChoice::bindFirst(songs, 1, bindingOf("42", MySrcType_e::MyId)));
    QCOMPARE(songs[0].lyric.src, QStringLiteral("42"));
    QVERIFY(songs[2].lyric.src.isEmpty());
    QVERIFY(!MusicWarpLyricChoice::bindFirst(songs, 9, bindingOf("42", MySrcType_e::MyId)));
}

void MusicWarpLyricTest::choiceAfterTheSongChangedStillReachesItsList()
{
    // Starts from empty tables, because the test later takes the created list as
    // lists_local.at(0).
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    WvnAudioPlayer_c player;
    FakeAudioStorePort audioStore;
    PlaylistStore store;
    // The player and the store point at each other, and both links are made before onInit runs.
    player.ports().audioStore = &audioStore;
    player.ports().playlist = &store;
    store.player = &player;
    store.onInit();
    PlaylistEntity_c draft;
    draft.name = QStringLiteral("我的歌单");
    QVERIFY(wait(store.localDB_createList(draft)));
    PlaylistEntity_c list = store.lists_local.at(0);
    // list is a copy of the store's entry, so setting songs here changes nothing stored until
    // localDB_setSongs writes it.
    list.setSongs(QList<SongEntity_c>{choiceSong(1), choiceSong(2), choiceSong(1)});
    QVERIFY(wait(store.localDB_setSongs(list)));

    // song 1 of the list was playing when the picker opened; nothing plays by the choice
    LyricEntity_c chosen;
    chosen.lrcid = 42;
    // The map is shared by the whole process. Emptying it before the call ensures the entry found
    // below was put there by this choice, and emptying it at the end keeps the entry from later
    // tests.
    LyricStore::songLrcMap().clear();
    wait(MusicWarpLyricChoice::apply(&store, nullptr, nullptr, choiceSong(1), list, chosen, bindingOf("42", MySrcType_e::MyId)));

    // Loads the songs back through the store, so the checks see what was saved and not the local
    // copy. Song 1 is in the list twice, and again just its first entry takes the binding.
    const auto saved = wait(store.load_playList_song(list, false));
    QVERIFY(saved);
    QCOMPARE(saved->at(0).lyric.src, QStringLiteral("42"));
    QCOMPARE(saved->at(0).lyric.info->type, MySrcType_e::MyId);
    QVERIFY(saved->at(1).lyric.src.isEmpty());
    QVERIFY(saved->at(2).lyric.src.isEmpty());
    // the run's override is the chosen song's own source
    const QString key = SongEntity_c::audioSrcToKey(choiceSong(1).audio.first());
    QCOMPARE(LyricStore::songLrcMap().value(key).src, QStringLiteral("42"));
    // The queue is still empty, so applying the choice did not start the list or fill the queue
    // with it.
    QVERIFY(store.slist().song.isEmpty());
    LyricStore::songLrcMap().clear();
    store.onClose();
    wait(player.dispose());
    settleDatabase();
}

WVN_TEST_MAIN(MusicWarpLyricTest)
#include "music_warp_lyric_test.moc"
