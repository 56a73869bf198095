// test-label: videoviews
// test-timeout: 240
// The video list over the real queue and libmpv (null audio output), playing from the
// loopback fake of the video site: taps, the part picker, the marked row, the menu.
#include "app/video/bili_video_list.h"
#include "database/manager/database.h"
#include "fakes/fake_video_site.h"
#include "manager/mpv_engine.h"
#include "manager/net_manager.h"
#include "plugin/bili/bili_plugin.h"
#include "quillon/manager/sheet.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_store.h"
#include "store/sources/src_store.h"
#include "support/media_fixture.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds the site's answer to a part lookup. Part p lasts 30 * p, so three parts give 30, 60 and
// 90, while the duration of the whole video stays 90 whatever the number of parts.
Json viewOf(const QString &bvid, int parts)
{
    Json pages = Json::array();
    for (int p = 1; p <= parts; ++p)
        pages.push_back(Json{{"page", p}, {"part", "第" + std::to_string(p) + "段"}, {"duration", 30 * p},
                             {"first_frame", ""}});
    Json v = Json::object();
    v["bvid"] = bvid;
    v["title"] = "视频 " + JsonHelper::toStd(bvid);
    v["owner"] = Json{{"name", "UP"}};
    v["pic"] = "https://i0.test/c.jpg";
    v["duration"] = 90;
    v["pubdate"] = 1700000000;
    v["pages"] = pages;
    return v;
}

// A search result: no parts yet.
BiliVideoInfoEntity_c result(const QString &bvid)
{
    // Times are in milliseconds here and in seconds in viewOf: 90'000 matches its duration of 90,
    // and 1700000000'000 its pubdate of 1700000000.
    return BiliVideoInfoEntity_c(bvid, MySrcImage_c(), 0, QStringLiteral("视频 ") + bvid, QStringLiteral("UP"), 12,
                                 90'000, 1700000000'000);
}

// Joins the source id and the first extra value, which for a video is the part number, as in
// "BV1many00001#3". With no current song or no audio source the text is empty, so a comparison
// fails instead of crashing.
QString playingText(const PlaylistStore &store)
{
    const auto song = store.ssong();
    const auto audio = song ? song->tryGetAudioSrc() : std::nullopt;
    return audio ? audio->src + u'#' + audio->info->addInfos.value(0) : QString();
}

} // namespace

// The database, the tone file and the mpv options are set up once, while the fake site and the
// stores are rebuilt for every test. Each test makes a controller with search results and a view
// over it, taps rows through the view, and then reads the outcome from the playlist store, the
// request counts and the top sheet.
class BiliVideoListTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void tapPlaysFirstPartThenOpensPicker();
    void onePartNeverOpensPicker();
    void listChangedWhileLookingUp();
    void marksFollowThePlayingSong();
    void addToPlaylistMenu();

private:
    // A video of `parts` parts on the fake site, playable.
    void addVideo(const QString &bvid, int parts);
    // Gives the title of whatever sheet is on top, not only of the part picker, and an empty
    // string when none is open.
    QString pickerTitle() const { return MySheets::get().top() ? MySheets::get().top()->title() : QString(); }

    QTemporaryDir m_dir;
    // Read from the tone file once and served again by each test's own HTTP service.
    QByteArray m_audio;
    std::unique_ptr<FakeService> m_http;
    std::unique_ptr<FakeVideoSite> m_site;
    std::unique_ptr<SrcStore> m_src;
    std::unique_ptr<AudioStore> m_audioStore;
    std::unique_ptr<PlaylistStore> m_store;
    // Not reset between tests, so no two parts added in a run share a cid.
    qint64 m_nextCid = 100;
};

void BiliVideoListTest::initTestCase()
{
    // The options have to be in place before init makes the first player. The null output lets mpv
    // play through without a sound device.
    MpvEngine::setStartOptions({{"ao", "null"}});
    QVERIFY(wait(WvnDataBase::initDataBase()));
    const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(makeMedia(tone, toneInput(3)));
    m_audio = fileBytes(tone);
    QVERIFY(!m_audio.isEmpty());
}

void BiliVideoListTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

// The service comes first because the site is built on it, and the site's bases are redirected
// before any store exists that could send a request.
void BiliVideoListTest::init()
{
    m_http = std::make_unique<FakeService>();
    m_site = std::make_unique<FakeVideoSite>(*m_http);
    m_site->pointBasesHere();
    // The 64000 in this path is the value addVideo hands to dashData, so the two must change
    // together. The body is plain WAV data in spite of the path's ending.
    m_http->on("/a64000.m4s", FakeReply::bytes(m_audio, "audio/wav"));
    WvnNetManager_c::resetForTests();
    BiliPlugin_c::resetForTests();
    MyPopup::get().resetForTests();
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(true);
    // the stores wired as the application root wires them
    m_src = std::make_unique<SrcStore>();
    m_audioStore = std::make_unique<AudioStore>();
    m_store = std::make_unique<PlaylistStore>();
    // The link runs both ways: the player reaches the playlist through a port, and the playlist
    // store holds the player. Both ends are set before either onInit runs.
    m_audioStore->player->ports().playlist = m_store.get();
    m_store->player = m_audioStore->player;
    m_audioStore->onInit();
    m_store->onInit();
}

// Playback is paused and both stores are closed while everything they use still exists. The stores
// are then destroyed before the site and its HTTP service, so a player never outlives the server
// it streams from.
void BiliVideoListTest::cleanup()
{
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(false);
    // nothing of the player may still be opening when it goes
    wait(m_audioStore->player->pause(false));
    m_store->onClose();
    wait(m_audioStore->onClose());
    m_store.reset();
    m_audioStore.reset();
    m_src.reset();
    BiliPlugin_c::resetForTests();
    WvnNetManager_c::resetForTests();
    FakeVideoSite::clearBases();
    m_site.reset();
    m_http.reset();
}

// Registers a video in three places: the view that answers a part lookup, the list of pages with
// their cids, and the play data for each cid. A video that was never added here can be listed but
// not played.
void BiliVideoListTest::addVideo(const QString &bvid, int parts)
{
    m_site->views.insert(bvid, viewOf(bvid, parts));
    QList<FakeVideoSite::Page> pages;
    for (int p = 1; p <= parts; ++p) {
        // Starting from 100, a first video of three parts takes cids 100, 101 and 102, and the
        // next video begins at 103.
        const qint64 cid = m_nextCid++;
        pages.append({p, cid});
        m_site->playData.insert(cid, FakeVideoSite::dashData({64000}, 4102444800, 3, m_http->baseUrl()));
    }
    m_site->pages.insert(bvid, pages);
}

void BiliVideoListTest::tapPlaysFirstPartThenOpensPicker()
{
    addVideo(QStringLiteral("BV1many00001"), 3);
    // The tapped video sits in the second row, so code that used the first row by mistake would
    // show up. The first row's video is unknown to the site.
    auto ctl = BiliVideoListWidget::makeController(m_store.get(), {result(QStringLiteral("BV1other0001")),
                                                    result(QStringLiteral("BV1many00001"))});
    BiliVideoListWidget view(ctl.get(), {m_store.get()}, &BiliPlugin_c::to());
    QSignalSpy picker(&view, &BiliVideoListWidget::pickerOpened);

    QVERIFY(wait(view.onItemTapDo(1)));
    // part 1 played at once, from the site's part list and play address
    QCOMPARE(playingText(*m_store), QStringLiteral("BV1many00001#1"));
    QCOMPARE(m_http->count(FakeVideoSite::playUrlPath), 1);
    // then the parts were looked up, kept in the record, and the picker opened
    QCOMPARE(m_http->count(FakeVideoSite::viewPath), 1);
    QCOMPARE(ctl->list()[1].pages.size(), 3);
    QCOMPARE(picker.size(), 1);
    QCOMPARE(pickerTitle(), QStringLiteral("选择分P"));
    auto *sheetPicker = qobject_cast<BiliPartPicker *>(
        MySheets::get().top()->contentProperties().value("picker").value<QObject *>());
    QVERIFY(sheetPicker);
    QCOMPARE(sheetPicker->parts()->controller()->count(), 3);
    // Two countings meet here: playingPage is the site's part number, from 1, while selected takes
    // a row, from 0. Part 1 is therefore row 0, and the tap on row 2 below plays part 3.
    QCOMPARE(sheetPicker->playingPage(), std::optional<qint64>(1));
    QVERIFY(sheetPicker->parts()->selected(0));
    QVERIFY(view.selected(1) && !view.selected(0));

    // a part tapped in the picker plays, the sheet stays, the mark moves
    sheetPicker->parts()->onItemTap(2);
    // onItemTap returns at once, unlike the awaited onItemTapDo, so the song is polled for. The
    // longer limit on the next line leaves real mpv time to open the stream.
    QTRY_COMPARE(playingText(*m_store), QStringLiteral("BV1many00001#3"));
    QTRY_COMPARE_WITH_TIMEOUT(m_audioStore->player->state(), WvnAudioState_e::Play, 20000);
    QCOMPARE(sheetPicker->playingPage(), std::optional<qint64>(3));
    QVERIFY(sheetPicker->parts()->selected(2) && !sheetPicker->parts()->selected(0));
    QCOMPARE(pickerTitle(), QStringLiteral("选择分P"));
    // Closes the picker, so the title found after the second tap proves that it was opened again.
    MySheets::get().back();

    // the second tap opens the picker without playing or looking up again
    const int asked = int(m_http->requests().size());
    QVERIFY(wait(view.onItemTapDo(1)));
    QCOMPARE(playingText(*m_store), QStringLiteral("BV1many00001#3"));
    // Every request counts here, not just lookups, so fetching the play address or the stream
    // again would fail this too.
    QCOMPARE(int(m_http->requests().size()), asked);
    QCOMPARE(picker.size(), 2);
    QCOMPARE(pickerTitle(), QStringLiteral("选择分P"));
}

void BiliVideoListTest::onePartNeverOpensPicker()
{
    addVideo(QStringLiteral("BV1single001"), 1);
    auto ctl = BiliVideoListWidget::makeController(m_store.get(), {result(QStringLiteral("BV1single001"))});
    BiliVideoListWidget view(ctl.get(), {m_store.get()}, &BiliPlugin_c::to());
    QSignalSpy picker(&view, &BiliVideoListWidget::pickerOpened);
    // The first tap has to ask how many parts there are; the second can rely on the answer kept in
    // the record. Neither has anything to pick from.
    for (int tap = 0; tap < 2; ++tap) {
        QVERIFY(wait(view.onItemTapDo(0)));
        QCOMPARE(playingText(*m_store), QStringLiteral("BV1single001#1"));
    }
    QCOMPARE(m_http->count(FakeVideoSite::viewPath), 1); // its one part is known after the first tap
    QCOMPARE(picker.size(), 0);
    QVERIFY(!MySheets::get().top());

    // a video the site cannot play: nothing played, nothing looked up
    ScriptedPopup popup;
    // This video was never passed to addVideo, so the site has no play data for it and the tap
    // reports failure.
    auto other = BiliVideoListWidget::makeController(m_store.get(), {result(QStringLiteral("BV1gone00001"))});
    BiliVideoListWidget otherView(other.get(), {m_store.get()}, &BiliPlugin_c::to());
    QVERIFY(!wait(otherView.onItemTapDo(0)));
    // Still the one lookup made for the first video: a failed play ends the tap before its parts
    // are asked for.
    QCOMPARE(m_http->count(FakeVideoSite::viewPath), 1);
}

void BiliVideoListTest::listChangedWhileLookingUp()
{
    addVideo(QStringLiteral("BV1many00002"), 2);
    auto ctl = BiliVideoListWidget::makeController(m_store.get(), {result(QStringLiteral("BV1many00002"))});
    BiliVideoListWidget view(ctl.get(), {m_store.get()}, &BiliPlugin_c::to());
    QSignalSpy picker(&view, &BiliVideoListWidget::pickerOpened);
    // a new search fills the list while the parts are asked for
    connect(m_http.get(), &FakeService::received, this, [&](const FakeRequest &r) {
        // The list is swapped when the lookup reaches the server, before its answer can get back.
        // By then row 0 holds another video, so a row number remembered from the tap no longer
        // fits.
        if (r.path == QLatin1String(FakeVideoSite::viewPath))
            ctl->update_list({result(QStringLiteral("BV1newer0001"))});
    });
    // The tap still succeeds, since part 1 was already playing when the list changed.
    QVERIFY(wait(view.onItemTapDo(0)));
    QCOMPARE(playingText(*m_store), QStringLiteral("BV1many00002#1"));
    QCOMPARE(ctl->list().size(), 1);
    QCOMPARE(ctl->list()[0].bvid, QStringLiteral("BV1newer0001"));
    // The two parts found belong to the old video. Writing them by row number would give them to
    // the newer one.
    QVERIFY(ctl->list()[0].pages.isEmpty());
    QCOMPARE(picker.size(), 0);
    QVERIFY(!MySheets::get().top());
}

void BiliVideoListTest::marksFollowThePlayingSong()
{
    addVideo(QStringLiteral("BV1mark00001"), 1);
    auto ctl = BiliVideoListWidget::makeController(m_store.get(), {result(QStringLiteral("BV1mark00001")),
                                                    result(QStringLiteral("BV1mark00002"))});
    BiliVideoListWidget view(ctl.get(), {m_store.get()}, &BiliPlugin_c::to());
    // Nothing is playing yet, so neither row may be marked.
    QVERIFY(!view.selected(0) && !view.selected(1));
    QVERIFY(wait(view.onItemTapDo(0)));
    QVERIFY(view.selected(0) && !view.selected(1));
    // a song of another kind: no row is marked
    SongEntity_c local(5, QStringLiteral("本地"), QString(), std::nullopt, {},
                       {SongAudioSrc_c(m_dir.filePath(QStringLiteral("tone.wav")), SongAudioSrcInfo_c(MySrcType_e::Local))});
    // The local song takes over as the current one, and the mark has to go although the list
    // itself didn't change.
    QVERIFY(wait(m_store->play_ssong(m_store->slist(), local, false)));
    QVERIFY(!view.selected(0) && !view.selected(1));
    // a controller made while a video plays marks it from the start
    QVERIFY(wait(view.onItemTapDo(0)));
    auto later = BiliVideoListWidget::makeController(m_store.get(), {result(QStringLiteral("BV1mark00001"))});
    BiliVideoListWidget laterView(later.get(), {m_store.get()}, &BiliPlugin_c::to());
    QVERIFY(laterView.selected(0));
}

void BiliVideoListTest::addToPlaylistMenu()
{
    ScriptedPopup popup;
    auto ctl = BiliVideoListWidget::makeController(m_store.get(), {result(QStringLiteral("BV1add000001")),
                                                    result(QStringLiteral("BV1add000002")),
                                                    result(QStringLiteral("BV1add000003"))});
    BiliVideoListWidget view(ctl.get(), {m_store.get()}, &BiliPlugin_c::to());
    // The first entry is copied out and its action is called directly, once with nothing ticked
    // and once with two rows ticked, so no menu has to be shown.
    const auto entries = wait(view.onMenuTap({}, false));
    QVERIFY(entries && !entries->isEmpty());
    const MyListMenuItem_c add = entries->first();
    QCOMPARE(add.title, QStringLiteral("添加到歌单"));
    QCOMPARE(add.icon, QStringLiteral("share"));
    QVERIFY(add.arrow);
    // nothing ticked: multi-select opens and the user is asked to tick
    add.action();
    // The first call only switches to multi-select and shows the toast. The picker stays closed
    // until there is something to add.
    QVERIFY(ctl->isEdit());
    QCOMPARE(popup.toasts(), QStringList{"请选择要添加的歌曲"});
    QVERIFY(!MySheets::get().top());
    // two ticked: their songs, in the controller's order, go to the playlist picker
    ctl->setChecks({2, 0});
    add.action();
    QTRY_VERIFY(MySheets::get().top());
    // The title carries the number of ticked rows: rows 2 and 0 make 2.
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("『2首』添加到歌单"));

    // the songs a list adds: part 1 of the video, with the publish time as last listened
    const SongEntity_c song = BiliSongs::videoSong(ctl->list()[0], true);
    QCOMPARE(song.audio.first().src, QStringLiteral("BV1add000001"));
    QCOMPARE(song.audio.first().info->type, MySrcType_e::Bili);
    QCOMPARE(song.audio.first().info->addInfos, QStringList{"1"});
    QCOMPARE(song.info.duration, std::optional<qint64>(90'000));
    QCOMPARE(song.info.created_time, std::optional<qint64>(1700000000'000));
    QCOMPARE(song.info.lasted_time, std::optional<qint64>(1700000000'000));
    // The flag alone decides about the last-listened time: true copies the publish time into it,
    // false leaves it unset.
    QCOMPARE(BiliSongs::videoSong(ctl->list()[0], false).info.lasted_time, std::nullopt);
    QCOMPARE(BiliVideoListWidget::subtitle(ctl->list()[0]).section(u' ', 1), QStringLiteral("UP"));
    // 1700000000 is 22:13 UTC on 14 November 2023, already the 15th in zones further east.
    // Stopping the prefix after the first digit of the day accepts both.
    QVERIFY(BiliVideoListWidget::subtitle(ctl->list()[0]).startsWith(QStringLiteral("2023-11-1")));
}

WVN_TEST_MAIN(BiliVideoListTest)
#include "bili_video_list_test.moc"
