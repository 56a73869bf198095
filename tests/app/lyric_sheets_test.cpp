// test-label: lyric
// The lyric picker and the offset sheet on the kit's sheets: the offset sheet gives
// its binding back only after "确定"; the picker over the real lyric store and the
// fake lyric service lists the user's own lyrics, reports the chosen one's use and
// makes it the playing song's.
#include "app/lyric_sheets.h"
#include "database/manager/database.h"
#include "fakes/fake_lyric.h"
#include "manager/net_manager.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/url.h"
#include "store/lyric_cloud.h"
#include "store/lyric_store.h"
#include "store/playlist_ports.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QTest>

namespace {

// Checks the two lyric sheets through the sheet manager, with a lyric store and cloud service that
// talk to a fake HTTP server. Each case opens a sheet, finds its content object by property name,
// acts on it and only then waits for the task that opened it. SignedIn supplies uid 7, the owner
// of the lyrics put on the fake server. The sheet manager, the net manager, the URL prefix and the
// song-to-lyric map are process-wide and are reset around or at the end of the cases.
struct SignedIn : IPlaylistUserPort {
    bool isSignedIn() const override { return true; }
    qint64 uid() const override { return 7; }
};

// Makes a lyric of a single line, in the JSON form that both the entity parser and the fake
// service take.
Json text(const QString &line)
{
    return Json{{"lrc", Json::array({Json{{"time", 1.0}, {"content", line.toStdString()}}})}};
}

// Yields nullptr for a null sheet, a missing property or an object that is not a T, so a QVERIFY
// on the result covers all three.
template<class T> T *contentOf(MySheet *sheet, const char *name)
{
    return sheet ? qobject_cast<T *>(sheet->contentProperties().value(QLatin1String(name)).value<QObject *>()) : nullptr;
}

} // namespace

class LyricSheetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(wait(WvnDataBase::initDataBase())); }
    void init()
    {
        MySheets::get().resetForTests();
        MySheets::get().setOverlayReady(true);
    }
    // Also runs when a test has failed halfway, so a sheet it left open cannot become the next
    // test's top().
    void cleanup()
    {
        MySheets::get().resetForTests();
        MySheets::get().setOverlayReady(false);
    }

    void offsetSheetReturnsOnlyOnConfirm()
    {
        LyricSrcEntity_c lyric = LyricSrcEntity_c::fromJson(text(QStringLiteral("一")));
        const SongLyricSrc_c binding(QStringLiteral("3001"), SongAppendLyricInfo_c(MySrcType_e::MyId, 0.5));
        for (const bool confirmed : {false, true}) {
            // The sheet opens during this call, while the task stays unfinished until the sheet
            // closes; that is why the steps come between here and the wait.
            auto showing = WvnLyricSheets::showChangeItemOffset(lyric, binding, false, nullptr);
            MySheet *top = MySheets::get().top();
            QVERIFY(top);
            QCOMPARE(top->title(), QStringLiteral("调整歌词时间"));
            auto *sheet = contentOf<WvnLyricOffsetSheet>(top, "sheet");
            QVERIFY(sheet);
            sheet->stepOffset(1);
            if (confirmed)
                sheet->confirm();
            // Both passes close the sheet the same way, so a result can only come from confirm().
            MySheets::get().back();
            const auto result = wait(std::move(showing));
            QCOMPARE(result.has_value(), confirmed);
            // The unconfirmed result is empty and must not be read; the confirmed one is 0.5 plus
            // a step of 1.
            if (confirmed)
                QCOMPARE(result->info->offset, std::optional<double>(1.5));
        }
        QCOMPARE(binding.info->offset, std::optional<double>(0.5)); // the caller's copy untouched
    }

    // The song begins with lyric 3001 and ends with 3002, chosen from the user's own lyrics. The
    // order matters: the song is loaded and its lyric set before the picker opens, because the
    // picker takes its search text from the current song.
    void pickerOverTheLyricStore()
    {
        FakeService http;
        FakeLyricService service(http);
        service.addLyric(3001, 7, QStringLiteral("晴天"), text(QStringLiteral("故事的小黄花")));
        service.addLyric(3002, 7, QStringLiteral("七里香"), text(QStringLiteral("窗外的麻雀")));
        // The order given here is the order the picker shows, so item 0 is 3002, a different lyric
        // from the bound one.
        service.created[7] = {3002, 3001};
        MyUrl_e::myUrl_prefix = http.prefix();
        WvnNetManager_c::resetForTests();
        WvnNetManager_c::to().setJwtUser(QStringLiteral("uid-7"));
        SignedIn user;
        LyricCloudService cloud(&user, {});
        LyricStore store;
        // A plain pointer; cloud is declared first and outlives the store.
        store.cloud = &cloud;

        // the playing song, bound to 3001
        SongAudioSrc_c audio(QStringLiteral("/m/qt.flac"), SongAudioSrcInfo_c(MySrcType_e::Local));
        SongEntity_c song(1, QStringLiteral("晴天"), QStringLiteral("周二"), std::nullopt, {}, {audio});
        song.lyric = SongLyricSrc_c(QStringLiteral("3001"), SongAppendLyricInfo_c(MySrcType_e::MyId));
        const LyricSearchResult_c found = wait(store.load_lyric_src_fromSong(song, audio, audio, false));
        QVERIFY(found.src);
        QVERIFY(wait(store.set_slrc(song.lyric, LyricSourceType_e::MyId)));

        auto showing = WvnLyricSheets::showSelectLyric(&store);
        auto *picker = contentOf<WvnLyricPicker>(MySheets::get().top(), "picker");
        QVERIFY(picker);
        QCOMPARE(MySheets::get().top()->title(), QStringLiteral("选择歌词"));
        QCOMPARE(picker->searchStr(), QStringLiteral("晴天 周二"));
        picker->setShowType(int(LyricPickerState::ShowType_e::Mine));
        // The list comes over HTTP after the switch to the user's own lyrics, so the test polls
        // for both items.
        QTRY_COMPARE(picker->items().size(), 2);
        QCOMPARE(picker->items().first().toMap().value("name").toString(), QStringLiteral("七里香"));
        picker->tapItem(0);
        QVERIFY(picker->confirmTap()->trigger());
        wait(std::move(showing)); // onDone closes the sheet
        QVERIFY(!MySheets::get().top());
        QCOMPARE(store.slrc()->lrcid, 3002);
        // The new binding is kept by audio source, so it is looked up with the key made from the
        // song's file.
        QCOMPARE(LyricStore::songLrcMap().value(SongEntity_c::audioSrcToKey(audio)).src, QStringLiteral("3002"));
        // The use report may reach the fake server after the sheet has closed, hence the polling.
        QTRY_COMPARE(service.uses.size(), 1);
        QCOMPARE(QString::fromStdString(service.uses[0]["lyric_src"].get<std::string>()).contains("3002"), true);
        QCOMPARE(QString::fromStdString(service.uses[0]["audio_src"].get<std::string>()), audio.toString());
        // The map is static; without this the choice for this file would outlast the test.
        LyricStore::songLrcMap().clear();
        WvnNetManager_c::resetForTests();
        MyUrl_e::resetToDefaults();
        settleDatabase();
    }
};

WVN_TEST_MAIN(LyricSheetsTest)
#include "lyric_sheets_test.moc"
