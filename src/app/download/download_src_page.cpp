/*
 * Shows a download queue as a list and passes the page's buttons back to it. init() picks the
 * queue, attach() hooks up its signals and callbacks, and refresh() copies its items into rows, in
 * order, so a row's index is also the item's index in the queue. Selection, taps and scrolling
 * depend on that match. The page is the list's adapter, so the list asks it for hooks, taps and
 * menu entries. The rows are copies: a change in the queue shows after the next refresh().
 */
#include "app/download/download_src_page.h"

#include "app/shell/route_table.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"
#include "store/playlists/song_list_rules.h"
#include "store/sources/src_store.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace {

// One opener for the whole process, made on first use. It is returned by reference so that
// setFolderOpener() can replace it.
std::function<void(const QString &)> &folderOpener()
{
    static std::function<void(const QString &)> open = [](const QString &folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    return open;
}

// Takes the route by value: a coroutine parameter lives in its frame, so the string stays valid
// while the task is suspended. The route's result is dropped.
QCoro::Task<> openRouteOnly(QString route)
{
    auto opening = WvnRoute_c::toNamed(std::move(route));
    co_await opening;
}

} // namespace

QCoro::Task<> openDownloadPage()
{
    return openRouteOnly(QStringLiteral("/DownloadSrc"));
}

WvnDownloadSrcPage::WvnDownloadSrcPage(SrcStore *src, PlaylistStore *playlists, SettingStore *settings,
    MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_list(std::make_unique<MyListStore<WvnDownloadRow_c>>(roles(), QList<WvnDownloadRow_c>()))
    , m_src(src)
    , m_playlists(playlists)
    , m_settings(settings)
    , m_navigator(navigator)
{
    // No queue is attached yet. Until init() runs, the list is empty, state() is 0 and
    // currentIndex() is -1.
    m_list->setAdapter(this);
}

WvnDownloadSrcPage::~WvnDownloadSrcPage()
{
    m_list.reset(); // the list goes before its hooks
}

QList<MyListRole_c<WvnDownloadRow_c>> WvnDownloadSrcPage::roles()
{
    using R = WvnDownloadRow_c;
    return {{"name", [](const R &r) { return QVariant(r.item.song.name); }},
        {"artist", [](const R &r) { return QVariant(r.item.song.artist); }},
        {"tag", [](const R &r) {
             // A song without an audio source still gets a tag: the rule is then asked with
             // nullopt instead of a type.
             const auto a = r.item.song.tryGetAudioSrc();
             return QVariant(WvnSongListRules::audioSrcTypeTag(a ? std::optional(a->info->type) : std::nullopt));
         }},
        {"linked", [](const R &r) {
             const auto a = r.item.song.tryGetAudioSrc();
             return QVariant(a && a->info->hasHash());
         }},
        {"cover", [](const R &r) { return QVariant(WvnSongListRules::cover(r.item.song).toString()); }},
        {"stateSvg", [](const R &r) { return QVariant(stateSvg(r.item.state)); }},
        {"stateColor", [](const R &r) { return QVariant(stateColor(r.item.state)); }}};
}

QString WvnDownloadSrcPage::stateSvg(DownloadSrcItemState_e state)
{
    switch (state) {
    case DownloadSrcItemState_e::Wait: return QStringLiteral("refresh");
    case DownloadSrcItemState_e::Faild: return QStringLiteral("cancel");
    case DownloadSrcItemState_e::Success:
    case DownloadSrcItemState_e::Ignore: return QStringLiteral("right");
    }
    // The switch has no default, so a compiler that warns about unhandled enum values points out a
    // new state. Such a state gets an empty picture name.
    return {};
}

QString WvnDownloadSrcPage::stateColor(DownloadSrcItemState_e state)
{
    // Colour and picture group the states differently: Ignore shares its picture with Success but
    // its colour with Faild, and Wait is coloured like Success.
    const bool done = state == DownloadSrcItemState_e::Wait || state == DownloadSrcItemState_e::Success;
    return done ? QStringLiteral("#66CCFF") : QStringLiteral("#EBC2CE");
}

QString WvnDownloadSrcPage::downloadFolder() const
{
    const SrcStore *store = m_src;
    const std::optional<QString> base = store ? store->downloadConfig.value().getDownloadBasePath() : std::nullopt;
    // cleanPath() drops a trailing slash, so the slash is added after it: a base of "/data/"
    // becomes "/data//music", then "/data/music", then "/data/music/".
    return base ? QDir::cleanPath(*base + QStringLiteral("/music")) + u'/' : QString();
}

void WvnDownloadSrcPage::setFolderOpener(std::function<void(const QString &)> opener)
{
    // An empty opener brings back the system one, so the stored function can be called without a
    // check.
    folderOpener() = opener ? std::move(opener) : [](const QString &folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
}

void WvnDownloadSrcPage::init(int demo)
{
    // The first queue stays: a second init() does nothing while that queue lives.
    if (m_queue)
        return;
    if (demo > 0) {
        m_demo = std::make_unique<DownloadSrcController>();
        const DownloadSrcItemState_e states[] = {DownloadSrcItemState_e::Success, DownloadSrcItemState_e::Ignore,
            DownloadSrcItemState_e::Faild, DownloadSrcItemState_e::Wait};
        for (int i = 0; i < demo; ++i) {
            SongEntity_c song(i, QStringLiteral("下载的歌曲 %1").arg(i + 1), i % 3 ? QStringLiteral("歌手 %1").arg(i % 5) : QString());
            song.audio = {SongAudioSrc_c(QStringLiteral("/nowhere/%1.mp3").arg(i),
                SongAudioSrcInfo_c(i % 2 ? MySrcType_e::Webdav : MySrcType_e::Local, 4'000'000))};
            // the rows before the current one are done, the current one runs, the rest wait
            const int current = demo > 3 ? 3 : demo - 1;
            // With demo 8, current is 3: rows 0, 1 and 2 are Success, Ignore and Faild, and rows 3
            // to 7 are Wait. With demo 2, current is 1, so row 0 is Success and row 1 is Wait.
            const DownloadSrcItemState_e state = i < current ? states[i % 3] : DownloadSrcItemState_e::Wait;
            m_demo->items.append({state, song});
        }
        // Set before attach(), so no signal reaches the page yet; the refresh() that ends attach()
        // shows the index.
        m_demo->setCurrentIndex(demo > 3 ? 3 : demo - 1);
        attach(m_demo.get());
        setProgress(0.45);
        return;
    }
    attach(m_src ? m_src->getDownloadController() : nullptr);
}

void WvnDownloadSrcPage::attach(DownloadSrcController *queue)
{
    m_queue = queue;
    if (!queue) {
        refresh();
        return;
    }
    connect(queue, &DownloadSrcController::stateChanged, this, &WvnDownloadSrcPage::queueChanged);
    connect(queue, &DownloadSrcController::currentIndexChanged, this, [this] {
        // The current item is also the selected row, so the page's properties and the list's
        // highlight must both be told.
        emit queueChanged();
        m_list->selectedChanged();
    });
    // the callbacks stay on the queue after the page goes; they reach this page while it lives
    const QPointer<WvnDownloadSrcPage> self(this);
    queue->onItemStart = [self](int index) {
        if (!self)
            return;
        // Rows first, then the scroll, so that the index already exists in the list.
        self->refresh();
        self->m_list->scrollToIndex(index);
    };
    queue->onItemState = [self](DownloadSrcItemState_e) {
        if (self)
            self->refresh();
    };
    queue->onFinish = [self](DownloadSrcController *) {
        if (self)
            self->refresh();
    };
    queue->onProgress = [self](int, int value, int total) {
        // A total of zero is skipped because it cannot be divided by. The cast keeps the fraction:
        // 3 of 12 gives 0.25, where integers would give 0.
        if (self && total > 0)
            self->setProgress(double(value) / total);
    };
    // The queue may already hold items or be running when the page opens, so the rows are filled
    // without waiting for a signal.
    refresh();
}

void WvnDownloadSrcPage::refresh()
{
    QList<WvnDownloadRow_c> rows;
    if (m_queue) {
        rows.reserve(m_queue->items.size());
        // as_const keeps the loop from detaching, and so deep-copying, the queue's shared list.
        for (const DownloadSrcEntity_c &item : std::as_const(m_queue->items))
            rows.append({item});
    }
    m_list->update_list(std::move(rows));
    m_list->selectedChanged();
    emit queueChanged();
}

void WvnDownloadSrcPage::setProgress(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (qFuzzyCompare(m_progress, value))
        return;
    m_progress = value;
    emit progressChanged();
}

void WvnDownloadSrcPage::start()
{
    // The demo's songs have made-up paths, so its queue is never started; pause() skips it
    // likewise.
    if (m_queue && !m_demo)
        m_queue->start();
}

void WvnDownloadSrcPage::pause()
{
    if (m_queue && !m_demo)
        m_queue->pause();
}

void WvnDownloadSrcPage::clear()
{
    if (!m_queue)
        return;
    m_queue->clearUploadList();
    refresh();
}

MyListHooks_c WvnDownloadSrcPage::hooks() const
{
    MyListHooks_c h;
    h.selected = true;
    h.onItemTap = true;
    h.onItemCheck = false;
    h.onLongPress = false;
    h.onPositionTap = MyListCtrlBtnState_e::Show;
    h.onEditOpen = MyListCtrlBtnState_e::Hide;
    h.onEditSave = MyListCtrlBtnState_e::Hide;
    h.enableCheck = false;
    h.enableDrop = false;
    h.showBtnTipCount = true;
    return h;
}

void WvnDownloadSrcPage::onItemTap(int index)
{
    // Checked against the queue and not the rows, which may be older than the queue's items.
    if (!m_queue || index < 0 || index >= m_queue->items.size())
        return;
    const DownloadSrcEntity_c item = m_queue->items[index];
    if (item.state != DownloadSrcItemState_e::Success && item.state != DownloadSrcItemState_e::Ignore)
        return;
    PlaylistStore *playlists = m_playlists;
    if (!playlists)
        return;
    // the stores and the navigator outlive the page, which may be gone when the song starts
    detach([](PlaylistStore *store, QPointer<SettingStore> settings, QPointer<MyRoute_c> navigator,
               SongEntity_c song) -> QCoro::Task<> {
        // The lambda captures nothing, because it is a temporary that is gone after this
        // statement. Its parameters live in the coroutine frame until the song has started.
        const QPointer<PlaylistStore> alive(store);
        auto playing = store->play_ssong(store->slist(), song, true);
        const bool ok = co_await playing;
        if (ok && alive && settings && settings->autoIntoMusicWarp && navigator)
            navigator->open(QStringLiteral("/musicWarp"));
    }(playlists, m_settings, m_navigator, item.song), "WvnDownloadSrcPage.play");
}

void WvnDownloadSrcPage::onPositionTap()
{
    // Without a queue this is -1, which matches no row.
    const int current = currentIndex();
    m_list->scrollToFirstWhen([current](const WvnDownloadRow_c &, int i) { return i == current; });
}

QCoro::Task<std::optional<QList<MyListMenuItem_c>>> WvnDownloadSrcPage::onMenuTap(
    QList<MyListMenuItem_c> entries, bool)
{
    MyListMenuItem_c where;
    where.title = QStringLiteral("下载位置");
    where.depict = downloadFolder();
    where.icon = QStringLiteral("folder");
    where.arrow = true;
    where.enabled = !where.depict.isEmpty();
    where.action = [folder = where.depict] {
        // The folder may not exist before a first download; mkpath() also succeeds when it is
        // already there.
        QDir().mkpath(folder);
        folderOpener()(folder);
    };
    // Put first; the entries handed in keep their order behind it.
    entries.prepend(std::move(where));
    co_return entries;
}
