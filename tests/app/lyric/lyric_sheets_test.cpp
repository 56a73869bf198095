// test-label: lyric
// The lyric picker and the offset sheet on the kit's sheets: the offset sheet gives
// its binding back only after "确定"; the picker over the real lyric store and the
// fake lyric service lists the user's own lyrics, reports the chosen one's use and
// makes it the playing song's.
#include "app/dev/lyric_demo.h"
#include "app/lyric/lyric_sheets.h"
#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "fakes/fake_lyric.h"
#include "fakes/fake_playlist.h"
#include "manager/net_manager.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/url.h"
#include "store/lyric/lyric_cloud.h"
#include "store/lyric/lyric_store.h"
#include "store/playlists/playlist_ports.h"
#include "store/playlists/playlist_store.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QTest>

namespace {

// Drives the lyric sheets the way a user would: a case opens a sheet as a task, takes the live
// content object out of the top sheet's content properties, steps or taps it, and then waits for
// the task to end. SignedIn answers as uid 7, and both the cloud service and the playlist store
// ask it who the user is. The sheet manager, the net manager, the URL prefix,
// LyricStore::songLrcMap() and the databases are shared by the whole process, so a case that
// changes them has to put them back before the next one runs.
struct SignedIn : IPlaylistUserPort {
    bool isSignedIn() const override { return true; }
    qint64 uid() const override { return 7; }
};

// The same one-line shape serves LyricSrcEntity_c::fromJson directly and the fake service's stored
// lyrics, so both go through the same parsing.
Json text(const QString &line)
{
    return Json{{"lrc", Json::array({Json{{"time", 1.0}, {"content", line.toStdString()}}})}};
}

// No lyric is set here, so an untouched song 1 prints as "1:" in chosenIn further down.
SongEntity_c listSong(qint64 sid, const QString &path)
{
    return SongEntity_c(sid, QStringLiteral("歌%1").arg(sid), QStringLiteral("歌手"), std::nullopt, {},
        {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))});
}

// The content property holds the object as a QObject pointer inside a QVariant. A null sheet, an
// unknown name and an object of another type all come out as nullptr, so callers check the result
// before using it.
template<class T> T *contentOf(MySheet *sheet, const char *name)
{
    return sheet ? qobject_cast<T *>(sheet->contentProperties().value(QLatin1String(name)).value<QObject *>()) : nullptr;
}

} // namespace

class LyricSheetsTest : public QObject {
    Q_OBJECT
private slots:
    // Opened once for the whole class; when this check fails Qt Test runs none of the test
    // functions.
    void initTestCase() { QVERIFY(wait(WvnDataBase::initDataBase())); }
    void init()
    {
        MySheets::get().resetForTests();
        MySheets::get().setOverlayReady(true);
    }
    // Runs after a failed test as well. QVERIFY returns from the test early and can leave a sheet
    // open, which the next test would otherwise find as top().
    void cleanup()
    {
        MySheets::get().resetForTests();
        MySheets::get().setOverlayReady(false);
    }

    // Both passes start from the same binding at 0.5 and step it by 1, so confirm() is the only
    // thing that differs between them.
    void offsetSheetReturnsOnlyOnConfirm()
    {
        LyricSrcEntity_c lyric = LyricSrcEntity_c::fromJson(text(QStringLiteral("一")));
        const SongLyricSrc_c binding(QStringLiteral("3001"), SongAppendLyricInfo_c(MySrcType_e::MyId, 0.5));
        for (const bool confirmed : {false, true}) {
            // The task is kept and not awaited yet: the sheet is already on top when the call
            // returns, but the task ends only once the sheet is closed. Waiting here would block,
            // with nobody left to close it.
            auto showing = WvnLyricSheets::showChangeItemOffset(lyric, binding, false, nullptr);
            MySheet *top = MySheets::get().top();
            QVERIFY(top);
            QCOMPARE(top->title(), QStringLiteral("调整歌词时间"));
            auto *sheet = contentOf<WvnLyricOffsetSheet>(top, "sheet");
            QVERIFY(sheet);
            sheet->stepOffset(1);
            if (confirmed)
                sheet->confirm();
            // Closed in both passes; a close without confirm() has to end the task with an empty
            // result.
            MySheets::get().back();
            const auto result = wait(std::move(showing));
            QCOMPARE(result.has_value(), confirmed);
            // Only the confirmed pass has a value to read: 0.5 stored plus one step of 1 gives
            // 1.5.
            if (confirmed)
                QCOMPARE(result->info->offset, std::optional<double>(1.5));
        }
        QCOMPARE(binding.info->offset, std::optional<double>(0.5)); // the caller's copy untouched
    }

    // The sheet is built directly, without the sheet manager, and its song port is two lambdas, so
    // no player is needed.
    void offsetPlayStartsTheSheetsSong()
    {
        const LyricSrcEntity_c lyric = LyricSrcEntity_c::fromJson(text(QStringLiteral("一")));
        WvnLyricOffsetSheet sheet(lyric, SongLyricSrc_c(QStringLiteral("3001"), SongAppendLyricInfo_c(MySrcType_e::MyId)),
            false, nullptr);
        bool current = false;
        int started = 0;
        // The first callable tells whether the sheet's song is the playing one, the second starts
        // it. Both capture by reference, so flipping current below changes the answer without
        // setting the port again.
        sheet.setSongPort({[&current] { return current; }, [&started] { ++started; }});
        sheet.playOrPause();
        QCOMPARE(started, 1);
        QVERIFY(!sheet.playing());
        current = true; // now it is the player's song: the button plays or pauses the player
        sheet.playOrPause();
        // Still 1: with the song already current, the press must not start it a second time.
        QCOMPARE(started, 1);

        // over the playlist store: nothing plays, so the song is not the playing one
        PlaylistStore lists;
        lists.onInit();
        QVERIFY(!WvnLyricSheets::playlistSongPort(&lists, listSong(1, QStringLiteral("/m/a.flac"))).isPlayingSong());
    }

    // One choice is made over three queues: the user's own cloud list, another user's cloud list
    // and a local list. The first and the last must store the chosen lyric on the song; the other
    // user's list must stay as it was, on the server and in the queue.
    void pickerChoiceKeptInTheUsersOwnList()
    {
        FakeService http;
        FakeLyricService service(http);
        // The three lyrics share owner, name and text, so only the id can tell which one was
        // chosen.
        for (const qint64 lrcid : {3002, 3003, 3004})
            service.addLyric(lrcid, 7, QStringLiteral("七里香"), text(QStringLiteral("窗外的麻雀")));
        FakePlaylistService playlists(http);
        const Json own = Json::array({listSong(1, QStringLiteral("/m/a.flac")).toJson(),
                                      listSong(2, QStringLiteral("/m/b.flac")).toJson()});
        // Both cloud lists hold the same songs and differ in owner, 7 against 8, so an unwanted
        // write to the second one shows up as a difference in its songs.
        playlists.addList(1000001, 7, QStringLiteral("晨跑")).songs = own;
        playlists.addList(1000010, 8, QStringLiteral("Bob 的歌")).songs = own;
        // From here requests go to the fake server. The prefix and the net manager outlive this
        // test, hence the resets at its end.
        MyUrl_e::myUrl_prefix = http.prefix();
        WvnNetManager_c::resetForTests();
        WvnNetManager_c::to().setJwtUser(QStringLiteral("uid-7"));
        SignedIn user;
        LyricCloudService cloud(&user, {});
        LyricStore store;
        // The store holds a bare pointer; cloud is declared before it and so is destroyed after
        // it.
        store.cloud = &cloud;
        PlaylistStore lists;
        lists.onInit();
        lists.ports.user = &user;
        PlaylistEntity_c local;
        local.name = QStringLiteral("本地");
        QVERIFY(wait(lists.localDB_createList(local)));
        // Read back from the store, so that local is the entity the store now lists and not the
        // one built above with just a name. It relies on the new list being the first local one.
        local = lists.lists_local.first();
        local.song = {listSong(1, QStringLiteral("/m/a.flac")), listSong(2, QStringLiteral("/m/b.flac"))};
        QVERIFY(wait(lists.localDB_setSongs(local)));

        const SongEntity_c song = listSong(1, QStringLiteral("/m/a.flac"));
        // Gives "sid:lyric id" for each song in list order, for example "1:3002" for a bound song
        // and "2:" for one without a lyric, so one comparison checks both the order and the
        // binding.
        const auto chosenIn = [](const QList<SongEntity_c> &songs) {
            QStringList r;
            for (const SongEntity_c &s : songs)
                r << QString::number(s.sid) + u':' + s.lyric.src;
            return r;
        };
        // Reads what the fake server holds now, not a copy kept by the client.
        const auto netSongs = [&playlists](qint64 pid) {
            return *SongEntity_c::listFromJson(playlists.list(pid)->songs);
        };
        struct Case {
            PlaylistEntity_c queue;
            qint64 lrcid; // a new choice each time, since a tap on the chosen one clears it
            // Whether the choice must end up in the list and in the queue's copy of it.
            bool written;
        };
        // Both entities are taken before the loop, so they never carry a choice made in it.
        const PlaylistEntity_c mine = PlaylistEntity_c::fromJson(FakePlaylistService::recordOf(*playlists.list(1000001)));
        const PlaylistEntity_c bobs = PlaylistEntity_c::fromJson(FakePlaylistService::recordOf(*playlists.list(1000010)));
        for (const Case &c : {Case{mine, 3002, true}, Case{bobs, 3003, false}, Case{local, 3004, true}}) {
            // the queue plays the list shuffled: the list keeps its own order
            PlaylistEntity_c queue = c.queue;
            // Song 2 comes first here and second in the list. If the queue were written back
            // whole, the stored list would start with "2:" and the check on its order would fail.
            queue.song = {listSong(2, QStringLiteral("/m/b.flac")), song};
            lists.set_slist(queue, false);
            wait(store.load_lyric_src_fromSong(song, song.audio.first(), song.audio.first(), false)); // now playing
            auto showing = WvnLyricSheets::showSelectLyric(&store, &lists);
            auto *picker = contentOf<WvnLyricPicker>(MySheets::get().top(), "picker");
            QVERIFY(picker);
            // The search result is set directly and holds one lyric, so item 0 is certain to be
            // c.lrcid.
            picker->setSearchResult(QList<LyricEntity_c>{wait(cloud.load_lyric_bylrcids({c.lrcid}, false))->first()});
            picker->tapItem(0);
            // A refused tap stops the test here, before the wait on a sheet that nothing would
            // close.
            QVERIFY(picker->confirmTap()->trigger());
            wait(std::move(showing));
            QCOMPARE(store.slrc()->lrcid, c.lrcid);
            const QString chosen = QStringLiteral("1:") + QString::number(c.lrcid);
            // Each list is read where it is kept: type 101, the local one, through the playlist
            // store, the cloud lists from the fake server.
            const QList<SongEntity_c> stored = c.queue.type == 101 ? *wait(lists.load_playList_song(c.queue, false))
                                                                   : netSongs(c.queue.pid);
            // With 3002 the user's own list becomes "1:3002", "2:"; the other user's list keeps
            // "1:", "2:" although the lyric store itself did switch to 3003.
            QCOMPARE(chosenIn(stored), c.written ? (QStringList{chosen, "2:"}) : (QStringList{"1:", "2:"}));
            // the queue's copy follows, in the queue's order
            QCOMPARE(chosenIn(lists.slist().song), c.written ? (QStringList{"2:", chosen}) : (QStringList{"2:", "1:"}));
            // The map is static and keyed by audio source. All passes use the same file, so a
            // choice left in it would carry over into the next pass.
            LyricStore::songLrcMap().clear();
        }
        WvnNetManager_c::resetForTests();
        MyUrl_e::resetToDefaults();
        // Settled before the clears, so that a write still under way does not land after them and
        // leave a row behind.
        settleDatabase();
        QVERIFY(wait(WvnDataBase::singletion().clear()));
        QVERIFY(wait(WvnDataBase::playlist().clear()));
        QVERIFY(wait(WvnDataBase::song().clear()));
    }

    void devPickerOverStoredRows()
    {
        {
            // The inner scope ends the demo's life before the check on the stored rows below.
            WvnLyricDemo demo;
            WvnLyricPicker *picker = demo.picker();
            // The rows are written and read asynchronously, so the count is polled.
            QTRY_COMPARE(picker->items().size(), 30);
            QCOMPARE(picker->items().first().toMap().value("name").toString(), QStringLiteral("晴天 · 版本 1"));
            QVERIFY(picker->items().first().toMap().value("selected").toBool()); // the song's own lyric
            QVERIFY(picker->song);
            // the offset sheet opens on the stored text
            std::optional<int> lines;
            // Stands in for the real offset sheet and returns nothing, as a sheet closed without
            // confirming does. lines stays empty unless this runs, which tells "not called" from
            // "called with no lines".
            picker->openOffset = [&lines](LyricSrcEntity_c lyric, SongLyricSrc_c, bool) -> QCoro::Task<std::optional<SongLyricSrc_c>> {
                lines = int(lyric.lrc.size());
                co_return std::nullopt;
            };
            wait(picker->openOffsetSheetTask());
            QCOMPARE(lines, std::optional<int>(120));
        }
        // the rows go with the page
        QTRY_VERIFY([] {
            // The read must succeed and its one entry must be empty; a failed read does not count
            // as the row being gone. It is polled because the removal may end after the demo does.
            const auto left = wait(WvnDataBase::lyric().gets({990000001}));
            return left && !left->first();
        }());
    }

    // Follows one choice end to end: the song starts bound to 3001, the picker lists the user's
    // lyrics, and 3002 is tapped. Afterwards the store, the per-audio map and the server's use
    // report must all name 3002.
    void pickerOverTheLyricStore()
    {
        FakeService http;
        FakeLyricService service(http);
        service.addLyric(3001, 7, QStringLiteral("晴天"), text(QStringLiteral("故事的小黄花")));
        service.addLyric(3002, 7, QStringLiteral("七里香"), text(QStringLiteral("窗外的麻雀")));
        // 3002 is put first, so the first item is not the lyric already bound, and tapping it is a
        // real change.
        service.created[7] = {3002, 3001};
        MyUrl_e::myUrl_prefix = http.prefix();
        WvnNetManager_c::resetForTests();
        WvnNetManager_c::to().setJwtUser(QStringLiteral("uid-7"));
        SignedIn user;
        LyricCloudService cloud(&user, {});
        LyricStore store;
        store.cloud = &cloud;

        // the playing song, bound to 3001
        SongAudioSrc_c audio(QStringLiteral("/m/qt.flac"), SongAudioSrcInfo_c(MySrcType_e::Local));
        SongEntity_c song(1, QStringLiteral("晴天"), QStringLiteral("周二"), std::nullopt, {}, {audio});
        song.lyric = SongLyricSrc_c(QStringLiteral("3001"), SongAppendLyricInfo_c(MySrcType_e::MyId));
        // Loading makes this the store's current song, which the picker needs for its search text;
        // the binding is then set as the current lyric.
        const LyricSearchResult_c found = wait(store.load_lyric_src_fromSong(song, audio, audio, false));
        QVERIFY(found.src);
        QVERIFY(wait(store.set_slrc(song.lyric, LyricSourceType_e::MyId)));

        // No playlist store is given, so this case covers the choice without any list to write to.
        auto showing = WvnLyricSheets::showSelectLyric(&store, {});
        auto *picker = contentOf<WvnLyricPicker>(MySheets::get().top(), "picker");
        QVERIFY(picker);
        QCOMPARE(MySheets::get().top()->title(), QStringLiteral("选择歌词"));
        // The search starts from the song's name and artist, joined by a space.
        QCOMPARE(picker->searchStr(), QStringLiteral("晴天 周二"));
        picker->setShowType(int(LyricPickerState::ShowType_e::Mine));
        QTRY_COMPARE(picker->items().size(), 2);
        QCOMPARE(picker->items().first().toMap().value("name").toString(), QStringLiteral("七里香"));
        picker->tapItem(0);
        QVERIFY(picker->confirmTap()->trigger());
        wait(std::move(showing)); // onDone closes the sheet
        QVERIFY(!MySheets::get().top());
        QCOMPARE(store.slrc()->lrcid, 3002);
        // The choice is remembered under the audio source's key, not under the song's id.
        QCOMPARE(LyricStore::songLrcMap().value(SongEntity_c::audioSrcToKey(audio)).src, QStringLiteral("3002"));
        // The report to the server is polled, since it may arrive after the sheet's task has
        // ended.
        QTRY_COMPARE(service.uses.size(), 1);
        QCOMPARE(QString::fromStdString(service.uses[0]["lyric_src"].get<std::string>()).contains("3002"), true);
        QCOMPARE(QString::fromStdString(service.uses[0]["audio_src"].get<std::string>()), audio.toString());
        LyricStore::songLrcMap().clear();
        WvnNetManager_c::resetForTests();
        MyUrl_e::resetToDefaults();
        settleDatabase();
    }
};

WVN_TEST_MAIN(LyricSheetsTest)
#include "lyric_sheets_test.moc"
