// test-label: search
// The search page: two overlapping searches on the loopback service (the later one
// is shown, the earlier answer dropped), the local filter over 10,000 songs on a
// worker with the latest of two filters landing, the stored kind and its codes, and
// the page's rules for empty texts, failures and switching kinds.
#include "app/library/song_list_views.h"
#include "app/search/search_page.h"
#include "app/shell/app_stores.h"
#include "app/video/bili_video_list.h"
#include "quillon/manager/popup.h"
#include "store/playlists/song_list_rules.h"
#include "support/memory_settings_rows.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"
#include "support/user_fixture.h"

#include <QTimer>
#include <qcoro/qcorotimer.h>

namespace {

PlaylistEntity_c localList(int n)
{
    PlaylistEntity_c list;
    list.pid = PlaylistEntity_c::pidLocalSongs;
    list.song = WvnSongListDemo::generate(n);
    list.song_num = list.song.size();
    list.songAvailable = true;
    return list;
}

QStringList titles(const SearchPage &page, SearchType_e kind)
{
    QStringList out;
    if (const auto rows = page.results(kind))
        for (const SearchResultRow &r : *rows)
            out << r.title;
    return out;
}

} // namespace

class SearchPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(UserFixture::openDatabase()); }
    void init();
    void cleanup();
    void codes_data();
    void codes();
    void storedKind();
    void laterSearchIsShown();
    void videosShowTheLatestAnswerInTheVideoList();
    void failuresAndEmptyText();
    void switchingKinds();
    void localFilterOnTenThousandSongs();
    void earlySearchKeepsTheHistory();
    void localSearchFindsSongsScannedLater();
    void encouragement();

private:
    UserFixture fx;
    PlaylistEntity_c m_local;
    SearchSources sources()
    {
        AppStores stores;
        stores.user = fx.store.get();
        SearchSources s = SearchSources::program(stores);
        s.localList = [this] { return m_local; };
        s.videoPluginOn = []() -> QCoro::Task<bool> { co_return false; };
        return s;
    }
};

void SearchPageTest::init()
{
    fx.setUp();
    SearchPage::resetForTests();
    SearchSources::install(sources());
    m_local = localList(10000);
}

void SearchPageTest::cleanup()
{
    SearchSources::install({});
    SearchPage::resetForTests();
    fx.tearDown();
}

void SearchPageTest::codes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind"); // -1: none
    QTest::newRow("video") << "1" << int(SearchType_e::BiliVideo);
    QTest::newRow("local") << "2" << int(SearchType_e::LocalSong);
    QTest::newRow("playlist") << "3" << int(SearchType_e::Playlist);
    QTest::newRow("four is unused") << "4" << -1;
    QTest::newRow("user") << "5" << int(SearchType_e::User);
    QTest::newRow("text") << "x" << -1;
}

void SearchPageTest::codes()
{
    QFETCH(QString, code);
    QFETCH(int, kind);
    const auto k = SearchTypeCodes::fromCode(code);
    QCOMPARE(k ? int(*k) : -1, kind);
    if (k)
        QCOMPARE(SearchTypeCodes::toCode(*k), code);
}

void SearchPageTest::storedKind()
{
    MemorySettingsRows rows;
    // a stored user search comes back
    rows.rows[SearchPage::kindKey] = QStringLiteral("5");
    wait(SearchPage::initSearchType());
    QCOMPARE(SearchPage::searchType(), SearchType_e::User);
    // the video search without its client: the local songs, and "2" stored
    rows.rows[SearchPage::kindKey] = QStringLiteral("1");
    wait(SearchPage::initSearchType());
    QCOMPARE(SearchPage::searchType(), SearchType_e::LocalSong);
    QCOMPARE(rows.rows.value(SearchPage::kindKey), QStringLiteral("2"));
    // an unknown code leaves the kind
    SearchPage::setSearchType(SearchType_e::Playlist);
    rows.rows[SearchPage::kindKey] = QStringLiteral("4");
    wait(SearchPage::initSearchType());
    QCOMPARE(SearchPage::searchType(), SearchType_e::Playlist);
    // a kind given to the page wins for the visit and is not written
    SearchPage page(nullptr);
    page.setRouteArgument(QVariant::fromValue(SearchType_e::User));
    QCOMPARE(SearchPage::searchType(), SearchType_e::User);
    QCOMPARE(rows.rows.value(SearchPage::kindKey), QStringLiteral("4"));
    // without the video client the kind bar has three entries
    QCOMPARE(page.kinds().size(), 3);
}

void SearchPageTest::laterSearchIsShown()
{
    MemorySettingsRows rows;
    SearchPage::setSearchType(SearchType_e::User);
    SearchPage page(nullptr);
    // the first answer (Bob) is slow; the second (Alice) comes first
    fx.http->once(QStringLiteral("/api/search/user"), FakeReply::envelope(2000, Json::array({8})).delayed(400));
    page.text()->setValue(QStringLiteral("b"));
    auto first = page.onSearchBtnTap();
    page.text()->setValue(QStringLiteral("ali"));
    auto second = page.onSearchBtnTap();
    wait(std::move(second));
    QCOMPARE(titles(page, SearchType_e::User), QStringList{"alice"});
    wait(std::move(first));
    QCOMPARE(fx.http->count(QStringLiteral("/api/search/user")), 2);
    QCOMPARE(titles(page, SearchType_e::User), QStringList{"alice"});
    QVERIFY(!page.searching());
    // both texts are in the history, newest first
    QCOMPARE(page.history()->chips(), (QStringList{"ali", "b"}));
}

void SearchPageTest::videosShowTheLatestAnswerInTheVideoList()
{
    MemorySettingsRows rows;
    SearchSources s = sources();
    // "slow" answers after "fast" does
    s.videos = [](QString text) -> QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> {
        if (text == QStringLiteral("slow")) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(300);
            co_await qCoro(timer).waitForTimeout();
        }
        if (text == QStringLiteral("broken"))
            co_return std::nullopt;
        co_return QList<BiliVideoInfoEntity_c>{BiliVideoInfoEntity_c(QStringLiteral("BV1") + text, MySrcImage_c(), 0, text)};
    };
    SearchSources::install(s);
    SearchPage::setSearchType(SearchType_e::BiliVideo);
    SearchPage page(nullptr);
    QVERIFY(!page.videoList());
    page.text()->setValue(QStringLiteral("slow"));
    auto first = page.onSearchBtnTap();
    page.text()->setValue(QStringLiteral("fast"));
    wait(page.onSearchBtnTap());
    wait(std::move(first));
    auto *view = qobject_cast<BiliVideoListWidget *>(page.videoList());
    QVERIFY(view);
    QCOMPARE(view->controller()->list().size(), 1);
    QCOMPARE(view->controller()->list().first().bvid, QStringLiteral("BV1fast"));
    QCOMPARE(titles(page, SearchType_e::BiliVideo), QStringList{"fast"});
    // a failed search empties the list and shows the hint again
    page.text()->setValue(QStringLiteral("broken"));
    wait(page.onSearchBtnTap());
    QVERIFY(!page.hasResult());
    QVERIFY(view->controller()->list().isEmpty());
}

void SearchPageTest::failuresAndEmptyText()
{
    MemorySettingsRows rows;
    ScriptedPopup popups;
    SearchPage::setSearchType(SearchType_e::User);
    SearchPage page(nullptr);
    QVERIFY(!page.hasResult());
    QCOMPARE(page.hint(), QStringLiteral("请输入搜索内容"));
    wait(page.onSearchBtnTap());
    QCOMPARE(popups.toasts(), QStringList{"请输入搜索内容"});
    QCOMPARE(fx.http->count(QStringLiteral("/api/search/user")), 0);
    // nothing found: an empty result
    page.text()->setValue(QStringLiteral("nobody"));
    wait(page.onSearchBtnTap());
    QVERIFY(page.hasResult());
    QVERIFY(page.rows().isEmpty());
    // a failure (the client shows why): no result, and the hint under the text says it failed
    fx.http->once(QStringLiteral("/api/search/user"), FakeReply::envelope(4011, Json(""), QStringLiteral("x")));
    wait(page.onSearchBtnTap());
    QVERIFY(!page.hasResult());
    QCOMPARE(page.hint(), QStringLiteral("搜索失败"));
    // the next answer puts that away
    wait(page.onSearchBtnTap());
    QVERIFY(page.hasResult());
    QCOMPARE(page.hint(), QStringLiteral("请输入搜索内容"));
}

void SearchPageTest::switchingKinds()
{
    MemorySettingsRows rows;
    SearchPage::setSearchType(SearchType_e::Playlist);
    SearchPage page(nullptr);
    fx.http->on(QStringLiteral("/api/search/list"), FakeReply::envelope(2000, Json::array()));
    // an empty text only switches
    wait(page.setSearchTypeAndReflush(SearchType_e::User));
    QCOMPARE(fx.http->count(QStringLiteral("/api/search/user")), 0);
    // with a text, the new kind searches at once
    page.text()->setValue(QStringLiteral("bob"));
    wait(page.setSearchTypeAndReflush(SearchType_e::Playlist));
    wait(page.setSearchTypeAndReflush(SearchType_e::User));
    QCOMPARE(fx.http->count(QStringLiteral("/api/search/user")), 1);
    QCOMPARE(titles(page, SearchType_e::User), QStringList{"bob"});
    // the local songs never search by a tap on their kind
    page.chooseKind(int(SearchType_e::LocalSong));
    QCOMPARE(SearchPage::searchType(), SearchType_e::LocalSong);
    QCOMPARE(fx.http->count(QStringLiteral("/api/search/user")), 1);
    // the user results of this visit are still there when switching back
    wait(page.setSearchTypeAndReflush(SearchType_e::User));
    QCOMPARE(titles(page, SearchType_e::User), QStringList{"bob"});
    QCOMPARE(rows.rows.value(SearchPage::kindKey), QStringLiteral("5"));
}

void SearchPageTest::localFilterOnTenThousandSongs()
{
    MemorySettingsRows rows;
    SearchPage::setSearchType(SearchType_e::LocalSong);
    SearchPage page(nullptr);
    const auto shown = [&page] { return page.localSongs()->controller()->list(); };
    // every song before a search narrows them
    page.text()->setValue(QString());
    wait(page.onSearchBtnTap());
    QCOMPARE(shown().size(), 10000);
    // two filters in a row: the second one's songs land, whatever finishes first
    page.text()->setValue(QStringLiteral("aurora"));
    auto first = page.onSearchBtnTap();
    page.text()->setValue(QStringLiteral("北岸"));
    auto second = page.onSearchBtnTap();
    wait(std::move(second));
    wait(std::move(first));
    QVERIFY(page.localIdle());
    const QList<SongEntity_c> expected = WvnSongListRules::searchSongs(m_local.song, QStringLiteral("北岸"));
    QVERIFY(!expected.isEmpty() && expected.size() < 10000);
    QCOMPARE(shown().size(), expected.size());
    for (const SongEntity_c &s : shown())
        QVERIFY(s.artist.contains(QStringLiteral("北岸")) || s.name.contains(QStringLiteral("北岸")));
    // no toast for an empty local search
    ScriptedPopup popups;
    page.text()->setValue(QString());
    wait(page.onSearchBtnTap());
    QVERIFY(popups.toasts().isEmpty());
    QCOMPARE(shown().size(), 10000);
}

void SearchPageTest::earlySearchKeepsTheHistory()
{
    // a search made while the stored history is still being read adds to it
    ManualClock clock;
    MemorySettingsRows rows;
    rows.rows[SearchPage::historyKey] = QStringLiteral("[\"晴天\",\"七里香\"]");
    rows.rowDelayMs = 100;
    SearchPage::setSearchType(SearchType_e::LocalSong);
    SearchPage page(nullptr);
    page.text()->setValue(QStringLiteral("夜曲"));
    wait(page.onSearchBtnTap());
    clock.advance(100);
    QTRY_COMPARE(page.history()->list(), (QStringList{"晴天", "七里香", "夜曲"}));
    QCOMPARE(rows.rows.value(SearchPage::historyKey), QStringLiteral("[\"晴天\",\"七里香\",\"夜曲\"]"));
}

void SearchPageTest::localSearchFindsSongsScannedLater()
{
    MemorySettingsRows rows;
    SearchPage::setSearchType(SearchType_e::LocalSong);
    SearchPage page(nullptr);
    // a scan adds a song after the page opened
    SongEntity_c later(900001, QStringLiteral("刚扫描到的歌"), QStringLiteral("新人"));
    later.audio = {SongAudioSrc_c(QStringLiteral("/m/later.flac"), SongAudioSrcInfo_c(MySrcType_e::Local))};
    m_local.song << later;
    page.text()->setValue(QStringLiteral("刚扫描到"));
    wait(page.onSearchBtnTap());
    const QList<SongEntity_c> shown = page.localSongs()->controller()->list();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().sid, qint64(900001));
}

void SearchPageTest::encouragement()
{
    MemorySettingsRows rows;
    ScriptedPopup popups;
    SearchPage::setSearchType(SearchType_e::User);
    SearchPage page(nullptr);
    page.text()->setValue(QStringLiteral("不要自杀"));
    wait(page.onSearchBtnTap());
    QVERIFY(popups.shown().contains(QStringLiteral("snack:明天会更好！")));
    // and the search went on
    QCOMPARE(fx.http->count(QStringLiteral("/api/search/user")), 1);
    QVERIFY(!MyLifeHelp_c::matches(QStringLiteral("自由")));
}

WVN_TEST_MAIN(SearchPageTest)
#include "search_page_test.moc"
