/*
 * Searches videos, local songs, playlists and users by one text, and remembers which of these
 * kinds is chosen. The route guard starts reading the stored kind, the page copies the installed
 * sources, and a search goes either to a song filter on a worker thread or to a service callback.
 * The kind is process-wide and announced through SearchPageSignals, while the text, results and
 * request tickets belong to one page. Sources must be installed before a page is made. Both
 * searches check after their awaits that the page still lives, and drop an answer that a newer
 * search has overtaken.
 */
#include "app/search/search_page.h"

#include "app/library/song_list_views.h"
#include "app/shell/home_pages.h"
#include "app/shell/app_stores.h"
#include "app/shell/route_table.h"
#include "app/video/bili_video_list.h"
#include "plugin/bili/bili_plugin.h"
#include "quillon/manager/popup.h"
#include "quillon/util/settings_rows.h"
#include "store/library/local_library.h"
#include "store/playlists/playlist_store.h"
#include "store/playlists/song_list_rules.h"
#include "store/user/user_store.h"

#include <QRegularExpression>

#include <algorithm>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

SearchType_e g_searchType = SearchType_e::BiliVideo;
// False until initSearchType has asked for the plugin switch, so the video kind is not offered
// before then, although g_searchType starts at it.
bool g_videoOn = false;
// a kind handed to this visit's page wins over the stored one read meanwhile
bool g_visitKindGiven = false;

SearchSources &installedSources()
{
    static SearchSources s;
    return s;
}

} // namespace

// ---------------------------------------------------------------- kinds

QString SearchTypeCodes::toCode(SearchType_e kind)
{
    // These codes are what the settings row holds; changing one would make rows already written
    // read back as another kind or as none.
    switch (kind) {
    case SearchType_e::Playlist: return QStringLiteral("3");
    case SearchType_e::LocalSong: return QStringLiteral("2");
    case SearchType_e::User: return QStringLiteral("5");
    case SearchType_e::BiliVideo: return QStringLiteral("1");
    }
    return {};
}

// The inverse of toCode: "3" gives Playlist. A code outside the four, such as "4", gives nothing,
// and initSearchType then leaves the kind as it is.
std::optional<SearchType_e> SearchTypeCodes::fromCode(const QString &code)
{
    if (code == QLatin1String("1"))
        return SearchType_e::BiliVideo;
    if (code == QLatin1String("2"))
        return SearchType_e::LocalSong;
    if (code == QLatin1String("3"))
        return SearchType_e::Playlist;
    if (code == QLatin1String("5"))
        return SearchType_e::User;
    return std::nullopt;
}

// ---------------------------------------------------------------- sources

SearchSources SearchSources::program(const AppStores &stores)
{
    SearchSources s;
    // The QPointer turns null when the store is destroyed, and the search then answers nullopt,
    // which the page shows as a failure. The store is read into a local before the await because
    // captures live in the lambda object, not in the coroutine's frame.
    s.playlists = [playlists = QPointer<PlaylistStore>(stores.playlist)](
                      QString text) -> QCoro::Task<std::optional<QList<PlaylistEntity_c>>> {
        PlaylistStore *store = playlists;
        if (!store)
            co_return std::nullopt;
        auto searching = store->load_search(std::move(text));
        co_return co_await searching;
    };
    s.users = [users = QPointer<UserStore>(stores.user)](
                  QString text) -> QCoro::Task<std::optional<QList<UserDataEntity_c>>> {
        UserStore *store = users;
        if (!store)
            co_return std::nullopt;
        auto searching = store->load_search(std::move(text));
        co_return co_await searching;
    };
    s.localList = [library = QPointer<LocalLibrary>(stores.library)]() -> PlaylistEntity_c {
        if (library)
            return library->localSongsList;
        return PlaylistEntity_c();
    };
    // Without the plugin the callback stays unset, and videoOffered and initSearchType both take
    // that as no video search.
    if (BiliPlugin_c *bili = stores.bili)
        s.videos = [bili](QString text) -> QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> {
            auto searching = bili->searchType(std::move(text));
            co_return co_await searching;
        };
    s.videoPluginOn = []() -> QCoro::Task<bool> {
        auto reading = WvnPluginSwitches::load();
        const WvnPluginSwitches on = co_await reading;
        co_return on.bili;
    };
    return s;
}

// Replaces the whole set. A page already open keeps the copy made in its constructor, while
// videoOffered and initSearchType read the new set.
void SearchSources::install(SearchSources sources)
{
    installedSources() = std::move(sources);
}

const SearchSources &SearchSources::installed()
{
    return installedSources();
}

// ---------------------------------------------------------------- guard

const std::shared_ptr<SearchMiddleware_c> &SearchMiddleware_c::shared()
{
    static const auto guard = std::make_shared<SearchMiddleware_c>();
    return guard;
}

// Lets the route through unchanged, without waiting for the stored kind. The flag of the last
// visit is cleared before the read starts, so that after the read it can only mean a kind given
// during this visit.
std::optional<QString> SearchMiddleware_c::redirect(const QString &)
{
    g_visitKindGiven = false;
    detach(SearchPage::initSearchType(), "SearchPage.initSearchType");
    return std::nullopt;
}

// ---------------------------------------------------------------- the kind of the run

SearchType_e SearchPage::searchType()
{
    return g_searchType;
}

bool SearchPage::videoOffered()
{
    return g_videoOn && bool(SearchSources::installed().videos);
}

SearchPageSignals &SearchPageSignals::get()
{
    static SearchPageSignals *s = new SearchPageSignals(); // lives as long as the process
    return *s;
}

// Tells the open pages first and writes the row in the background. With no settings port the
// choice lasts only as long as the process.
void SearchPage::setSearchType(SearchType_e kind)
{
    g_searchType = kind;
    emit SearchPageSignals::get().kindChanged();
    if (ISettingsRowsPort *rows = ISettingsRowsPort::get())
        detach(rows->setRow(kindKey, SearchTypeCodes::toCode(kind)), "SearchPage.setSearchType");
}

QCoro::Task<> SearchPage::initSearchType()
{
    if (ISettingsRowsPort *rows = ISettingsRowsPort::get()) {
        auto reading = rows->getRow(kindKey);
        const std::optional<QString> stored = co_await reading;
        // The flag is tested after the await, because the page may have been handed its kind while
        // the row was being read.
        if (stored && !g_visitKindGiven)
            if (const auto kind = SearchTypeCodes::fromCode(*stored))
                setSearchType(*kind);
    }
    const SearchSources &sources = SearchSources::installed();
    bool on = false;
    if (sources.videoPluginOn && sources.videos) {
        auto asking = sources.videoPluginOn();
        on = co_await asking;
    }
    g_videoOn = on;
    // The video kind cannot stay chosen when it is not offered, unless this visit asked for it.
    // Going through setSearchType also writes the fallback, so a stored "1" becomes "2".
    if (!videoOffered() && g_searchType == SearchType_e::BiliVideo && !g_visitKindGiven)
        setSearchType(SearchType_e::LocalSong);
    // Sent even when the kind stayed the same, since g_videoOn may have changed and with it the
    // list of kinds.
    emit SearchPageSignals::get().kindChanged();
}

// Puts back the three values of the run; the installed sources and the stored row are left alone.
void SearchPage::resetForTests()
{
    g_searchType = SearchType_e::BiliVideo;
    g_videoOn = false;
    g_visitKindGiven = false;
}

// ---------------------------------------------------------------- page

SearchPage::SearchPage(MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_text(new MyTextBox(this))
    , m_sources(SearchSources::installed())
    , m_navigator(navigator)
{
    // What rows, hint and searching return depends on the current kind, so a change of kind is a
    // change of results too. With this page as context, the connection ends when the page is
    // destroyed.
    connect(&SearchPageSignals::get(), &SearchPageSignals::kindChanged, this, [this] {
        emit kindChanged();
        emit resultsChanged();
    });
    m_history.load(); // a search made before the row is read waits for it
    ensureLocalView();
}

SearchPage::~SearchPage() = default;

void SearchPage::setRouteArgument(const QVariant &argument)
{
    // Two forms are understood, the enum value itself and the text "BiliVideo"; anything else
    // leaves the kind to the stored row.
    std::optional<SearchType_e> kind;
    if (argument.metaType() == QMetaType::fromType<SearchType_e>())
        kind = argument.value<SearchType_e>();
    else if (argument.typeId() == QMetaType::QString && argument.toString() == QLatin1String("BiliVideo"))
        kind = SearchType_e::BiliVideo;
    if (!kind)
        return;
    // this visit's kind, over the stored one; the row is not written
    m_kindGiven = true;
    g_visitKindGiven = true;
    g_searchType = *kind;
    emit kindChanged();
}

QVariantList SearchPage::kinds() const
{
    QVariantList out;
    const auto add = [&out](SearchType_e k, const char *title) {
        out << QVariantMap{{QStringLiteral("kind"), int(k)}, {QStringLiteral("title"), QString::fromUtf8(title)}};
    };
    // The second case covers a visit opened at the video kind while the plugin is switched off:
    // the kind is still listed, so that the current one is among the choices, provided this page
    // has a video source.
    if (videoOffered() || (m_kindGiven && g_searchType == SearchType_e::BiliVideo && m_sources.videos))
        add(SearchType_e::BiliVideo, "Bili歌曲");
    add(SearchType_e::LocalSong, "本地歌曲");
    add(SearchType_e::Playlist, "歌单");
    add(SearchType_e::User, "用户");
    return out;
}

SearchPage::Kind &SearchPage::slot(SearchType_e kind)
{
    return m_kinds[int(kind)];
}

const SearchPage::Kind &SearchPage::slot(SearchType_e kind) const
{
    return m_kinds[int(kind)];
}

// Nullopt means not searched yet or failed, while an empty list means a search still running or
// one that found nothing. Local hits are not kept here: searchLocal puts them in m_localCtl.
std::optional<QList<SearchResultRow>> SearchPage::results(SearchType_e kind) const
{
    return slot(kind).rows;
}

QVariantList SearchPage::rows() const
{
    QVariantList out;
    if (const auto &r = slot(g_searchType).rows)
        for (const SearchResultRow &row : *r)
            out << QVariantMap{{QStringLiteral("title"), row.title},
                               {QStringLiteral("subtitle"), row.subtitle},
                               {QStringLiteral("picture"), row.picture}};
    return out;
}

bool SearchPage::hasResult() const
{
    return slot(g_searchType).rows.has_value();
}

QString SearchPage::hint() const
{
    return slot(g_searchType).failed ? QStringLiteral("搜索失败") : QStringLiteral("请输入搜索内容");
}

// A count rather than a flag, because searches of one kind may overlap: with two running, the
// first to return must not end the busy state.
bool SearchPage::searching() const
{
    return slot(g_searchType).running > 0;
}

QObject *SearchPage::videoList() const
{
    return m_videoView.get();
}

void SearchPage::showVideos(const QList<BiliVideoInfoEntity_c> &videos)
{
    // made on the first answer, then kept: the view binds to one list for the visit
    if (!m_videoCtl) {
        // The first list goes in through makeController, hence the return without update_list. The
        // view takes a bare pointer to the controller, so the controller has to be made first and
        // outlive it.
        const AppStores &stores = AppStores::of(m_navigator ? m_navigator->context() : nullptr);
        m_videoCtl = BiliVideoListWidget::makeController(stores.playlist, videos);
        m_videoView = std::make_unique<BiliVideoListWidget>(m_videoCtl.get(), PlaylistViewStores::of(stores), stores.bili);
        return;
    }
    m_videoCtl->update_list(videos);
}

void SearchPage::ensureLocalView()
{
    if (m_localView)
        return;
    // Built once, from the sources this page holds at that moment; with no localList callback the
    // view starts over an empty playlist. Dropping, the list's own search and refreshing are
    // turned off, as the page does the filtering itself.
    const PlaylistEntity_c list = m_sources.localList ? m_sources.localList() : PlaylistEntity_c();
    MyListOptions_c o;
    o.layoutType = std::nullopt;
    o.onInitFun = [](MyListBaseStore &c) { WvnPlaylistSongs::initControllerWorker(c); };
    m_localCtl = WvnPlaylistSongs::makeController(list.song, std::move(o));
    WvnPlaylistSongs::Options opt;
    opt.sw.enableDrop = false;
    opt.sw.enable_search = false;
    opt.onReflush = MyListEvent_c<WvnPlaylistSongs::ReflushFn>{MyListEventState_e::Disable, std::nullopt};
    m_localView = std::make_unique<WvnPlaylistSongs>(m_localCtl.get(), list, std::move(opt));
}

void SearchPage::chooseKind(int kind)
{
    // Numbers from the view are forced into the enum's range, so 7 becomes 3 and -1 becomes 0;
    // slot uses the value as an index. Switching to local songs does not run a search, so that
    // list stays as last filtered.
    const auto k = static_cast<SearchType_e>(std::clamp(kind, 0, 3));
    if (k == SearchType_e::LocalSong) {
        setSearchType(k);
        emit kindChanged();
        emit resultsChanged();
        return;
    }
    detach(setSearchTypeAndReflush(k), "SearchPage.setSearchTypeAndReflush");
}

QCoro::Task<> SearchPage::setSearchTypeAndReflush(SearchType_e kind)
{
    // Read before setSearchType overwrites it. Choosing the current kind again asks nothing, and
    // an empty text is not searched, which would only bring up the toast asking for input.
    const SearchType_e before = g_searchType;
    setSearchType(kind);
    emit kindChanged();
    emit resultsChanged();
    if (kind != before && !m_text->value().isEmpty()) {
        auto running = onSearchBtnTap();
        co_await running;
    }
}

void SearchPage::search()
{
    detach(onSearchBtnTap(), "SearchPage.onSearchBtnTap");
}

void SearchPage::searchFor(const QString &text)
{
    // Has to come before search, which takes its text from this box and not from an argument.
    m_text->setValue(text);
    emit textReplaced();
    search();
}

QCoro::Task<> SearchPage::onSearchBtnTap()
{
    const QString text = m_text->value();
    if (MyLifeHelp_c::matches(text))
        MyLifeHelp_c::showTip();
    emit focusOut();
    m_history.add(text);
    // Text and kind are copied before the first await, so later typing or switching does not alter
    // a search under way. An empty text is let through for local songs and refused for the
    // services.
    const SearchType_e kind = g_searchType;
    if (kind == SearchType_e::LocalSong) {
        auto filtering = searchLocal(text);
        co_await filtering;
        co_return;
    }
    if (text.isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("请输入搜索内容"));
        co_return;
    }
    auto asking = searchService(kind, text);
    co_await asking;
}

QCoro::Task<> SearchPage::searchLocal(QString text)
{
    ensureLocalView();
    // Each call takes a new ticket, which makes the earlier ones stale. If "a" returns after "ab"
    // was asked for, its hits are dropped.
    const Generation::Ticket ticket = m_localRequests.next();
    // the library as it is now: songs scanned since the page opened are found too
    if (m_sources.localList)
        m_localView->setPlaylist(m_sources.localList());
    // A shared copy held through the await: the worker answers with positions in this very list,
    // and the view's playlist may be replaced meanwhile.
    const QList<SongEntity_c> all = m_localView->playlist().song;
    ++m_localPending;
    const auto alive = m_alive.watch();
    // thousands of songs compared without case: on a worker, not the window's thread.
    // The worker gets the texts alone: copying a song there would read the caches of
    // its sources while this thread writes them.
    QList<std::pair<QString, QString>> texts;
    texts.reserve(all.size());
    for (const SongEntity_c &s : all)
        texts.push_back({s.name, s.artist});
    auto filtering = QtConcurrent::run([texts = std::move(texts), text] {
        return WvnSongListRules::searchTexts(texts, text);
    });
    const QList<int> found = co_await filtering;
    // The page may have been destroyed during the await, so no member may be touched before this
    // test.
    if (!alive)
        co_return;
    QList<SongEntity_c> hits;
    // Equal counts are taken to mean that every song matched, which relies on searchTexts naming
    // no position twice.
    if (found.size() == all.size()) {
        hits = all; // shared, not copied
    } else {
        hits.reserve(found.size());
        for (const int i : found)
            hits << all.at(i);
    }
    // Counted down before the ticket is tested, so that an overtaken search is taken off the count
    // too.
    --m_localPending;
    if (!m_localRequests.isCurrent(ticket))
        co_return; // a newer search has been asked for
    m_localCtl->update_list(std::move(hits));
    emit resultsChanged();
}

QCoro::Task<> SearchPage::searchService(SearchType_e kind, QString text)
{
    Kind &k = slot(kind);
    const Generation::Ticket ticket = k.requests.next();
    // An empty list instead of nullopt takes the hint away while the service is being asked.
    k.rows = QList<SearchResultRow>();
    ++k.running;
    emit resultsChanged();
    const auto alive = m_alive.watch();
    // Stays nullopt when the source is unset or gives no answer, and that is what marks the
    // failure below; an answer without hits is an empty list instead.
    std::optional<QList<SearchResultRow>> rows;
    std::optional<QList<PlaylistEntity_c>> lists;
    std::optional<QList<BiliVideoInfoEntity_c>> videos;
    switch (kind) {
    case SearchType_e::Playlist:
        if (m_sources.playlists) {
            auto asking = m_sources.playlists(text);
            lists = co_await asking;
            if (lists) {
                rows.emplace();
                for (const PlaylistEntity_c &p : *lists)
                    rows->append(SearchResultRow{p.name, QStringLiteral("%1 首 · PID %2").arg(p.song_num).arg(p.pid), p.icon.toString()});
            }
        }
        break;
    case SearchType_e::User:
        if (m_sources.users) {
            auto asking = m_sources.users(text);
            const auto users = co_await asking;
            if (users) {
                rows.emplace();
                for (const UserDataEntity_c &u : *users)
                    rows->append(SearchResultRow{u.name, QStringLiteral("UID: %1").arg(u.uid), u.icon.toString()});
            }
        }
        break;
    case SearchType_e::BiliVideo:
        if (m_sources.videos) {
            auto asking = m_sources.videos(text);
            videos = co_await asking;
            if (videos) {
                rows.emplace();
                for (const BiliVideoInfoEntity_c &v : *videos)
                    rows->append(SearchResultRow{v.title, BiliVideoListWidget::subtitle(v), v.pic.toString()});
            }
        }
        break;
    case SearchType_e::LocalSong:
        break;
    }
    // The reference k points into the page, so it too is off limits until this test has passed.
    if (!alive)
        co_return;
    --k.running;
    // an answer to a search that a newer one of its kind replaced is not shown
    if (k.requests.isCurrent(ticket)) {
        k.rows = rows; // a failure shows the hint again, saying so
        k.failed = !rows;
        // Kept from the same answer and in the same order as the rows, so the index openRow gets
        // fits both. A failure empties it.
        if (kind == SearchType_e::Playlist)
            m_playlists = lists.value_or(QList<PlaylistEntity_c>());
        if (kind == SearchType_e::BiliVideo)
            showVideos(videos.value_or(QList<BiliVideoInfoEntity_c>()));
    }
    // Sent for an overtaken answer as well, because the count of running searches has changed.
    emit resultsChanged();
}

// Playlist rows alone lead to a page. An index outside the last answer is ignored, and the whole
// record travels as the route's argument.
void SearchPage::openRow(int index)
{
    if (g_searchType != SearchType_e::Playlist || index < 0 || index >= m_playlists.size())
        return;
    if (m_navigator)
        m_navigator->open(QStringLiteral("/songs"), QVariant::fromValue(m_playlists[index]));
}

// ---------------------------------------------------------------- encouragement

bool MyLifeHelp_c::matches(const QString &text)
{
    // Matches anywhere in the text, so a longer query containing one of the words counts too. The
    // search itself still goes on.
    static const QRegularExpression words(QStringLiteral("自杀|自残|自殺"));
    return words.match(text).hasMatch();
}

void MyLifeHelp_c::showTip()
{
    MyPopup::showSnackBar(QStringLiteral("明天会更好！"), QString());
}

// ---------------------------------------------------------------- for people to look at

SearchSources SearchPage::demoSources()
{
    // Made-up answers that need no store or service. The searched text is worked into the
    // playlist, user and video names, which shows that it arrived; the three playlists claim 12,
    // 21 and 30 songs.
    SearchSources s;
    s.playlists = [](QString text) -> QCoro::Task<std::optional<QList<PlaylistEntity_c>>> {
        QList<PlaylistEntity_c> out;
        const QStringList names{QStringLiteral("夜航 · 深夜电台"), QStringLiteral("北岸乐队精选"), QStringLiteral("通勤路上")};
        for (int i = 0; i < names.size(); ++i) {
            PlaylistEntity_c p;
            p.pid = PlaylistEntity_c::pidNetFirst + 17 + i;
            p.name = names[i] + QStringLiteral(" ") + text;
            p.song_num = 12 + 9 * i;
            out << p;
        }
        co_return out;
    };
    s.users = [](QString text) -> QCoro::Task<std::optional<QList<UserDataEntity_c>>> {
        QList<UserDataEntity_c> out;
        for (int i = 0; i < 3; ++i) {
            UserDataEntity_c u;
            u.uid = 1000 + i;
            u.name = text + QString::number(i + 1);
            out << u;
        }
        co_return out;
    };
    s.videos = [](QString text) -> QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> {
        QList<BiliVideoInfoEntity_c> out;
        const QStringList titles{QStringLiteral("【钢琴】晴天 完整版"), QStringLiteral("夜航星 现场"), QStringLiteral("通勤路上的歌 合集")};
        for (int i = 0; i < titles.size(); ++i)
            out << BiliVideoInfoEntity_c(QStringLiteral("BV1demo%1").arg(i), MySrcImage_c(), 0, titles[i] + QStringLiteral(" ") + text,
                                         QStringLiteral("北岸乐队"), 12000 + 900 * i, (200 + 37 * i) * 1000,
                                         1700000000000LL + i * 86400000LL);
        co_return out;
    };
    s.localList = [] {
        PlaylistEntity_c list;
        list.pid = PlaylistEntity_c::pidLocalSongs;
        list.song = WvnSongListDemo::generate(10000);
        list.song_num = list.song.size();
        list.songAvailable = true;
        return list;
    };
    return s;
}

// Does for a plain number what setRouteArgument does for a route argument: the kind holds over the
// stored one for this visit and is not written to the row.
void SearchPage::visitKind(int kind)
{
    m_kindGiven = true;
    g_visitKindGiven = true;
    g_searchType = static_cast<SearchType_e>(std::clamp(kind, 0, 3));
    emit kindChanged();
    emit resultsChanged();
}

void SearchPage::setDemoText(const QString &text)
{
    m_demoText = text;
    if (text.isEmpty())
        return;
    // Replaced before search runs, so that it asks the demo sources. The local view was built in
    // the constructor from the installed ones, so its songs are exchanged by hand. An empty text
    // leaves the real sources in place.
    m_sources = demoSources();
    m_localView->setPlaylistSongs(m_sources.localList().song);
    m_text->setValue(text);
    emit textReplaced();
    search();
}
