/*
 * Plays video-site videos from a list and their parts from a picker, and adds either to playlists.
 * Each list controller carries the playing song's identity in its contextMap ("bvid" for videos,
 * "biliPage" for parts): the start hooks write it, refresh it on ssongChanged, and the selected
 * hooks compare rows with it. A tapped video without known parts is played first and looked up
 * afterwards, which decides whether the picker opens. The adapters point at controllers they do
 * not own, so a controller has to outlive its adapter; the owners here tear down in that order.
 */
#include "app/video/bili_video_list.h"

#include "app/playlists/playlist_views.h"
#include "app/shell/route_table.h"
#include "plugin/bili/bili_plugin.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/parse.h"
#include "store/playlists/playlist_store.h"

#include <QDateTime>
#include <QPointer>

namespace {

// The BV id of the playing song when its first source is a video-site one; its part
// number (the first extra value) with it.
struct BiliPlaying {
    // The source's id; rows are matched by comparing their bvid with it.
    QString text;
    // None when the first extra value is missing or is not a whole number; the picker then marks
    // no part.
    std::optional<qint64> page;
};

// Goes from the store to its song to that song's audio source and gives none at the first gap: no
// store, no song, no source, or a source of another type.
std::optional<BiliPlaying> biliPlaying(const PlaylistStore *store)
{
    const std::shared_ptr<const SongEntity_c> song = store ? store->ssong() : nullptr;
    const std::optional<SongAudioSrc_c> audio = song ? song->tryGetAudioSrc() : std::nullopt;
    if (!audio || audio->info->type != MySrcType_e::Bili)
        return std::nullopt;
    BiliPlaying p{audio->src, std::nullopt};
    if (const std::optional<QString> first = audio->info->firstAddInfo()) {
        // toLongLong returns 0 on failure, so without the check a text such as "abc" would count
        // as part 0; "3" gives 3.
        bool ok = false;
        const qint64 n = first->toLongLong(&ok);
        if (ok)
            p.page = n;
    }
    return p;
}

// Store and song are taken by value, so they live in the coroutine's frame while the play call is
// awaited, even when the caller passed temporaries. False when the store is already gone.
QCoro::Task<bool> biliPlaySong(QPointer<PlaylistStore> store, SongEntity_c song)
{
    if (!store)
        co_return false;
    // the current list stays the current list
    auto playing = store->play_ssong(store->slist(), std::move(song), true);
    co_return co_await playing;
}

// "添加到歌单": multi-select opens; the ticked rows, in the controller's order, go to a
// playlist, or the user is told to tick some.
MyListMenuItem_c biliAddTickedEntry(PlaylistViewStores stores, MyListBaseStore *controller, const QString &icon,
                                    bool arrow, std::function<QList<SongEntity_c>(const QList<int> &)> songsOf)
{
    MyListMenuItem_c add;
    add.title = QStringLiteral("添加到歌单");
    add.icon = icon;
    add.arrow = arrow;
    // The entry may be tapped after the list is gone; the guarded pointer then turns the tap into
    // nothing.
    const QPointer<MyListBaseStore> ctl(controller);
    add.action = [stores, ctl, songsOf = std::move(songsOf)] {
        if (!ctl)
            return;
        ctl->ensureEditOpen();
        const QList<int> ticked = ctl->checkList();
        if (ticked.isEmpty()) {
            MyPopup::showSWinToast(QStringLiteral("请选择要添加的歌曲"));
            return;
        }
        // songsOf runs at the tap, so the songs come from the rows as they stand now, not as they
        // stood when the menu was built.
        detach(SongBottomSheet::showAppendSongToList(stores, songsOf(ticked)), "BiliLists.addTicked");
    };
    return add;
}

// The formatter gets the value times 1000: a row of 170000 ms is passed on as 170000000. The video
// and the part lists both come through here, so their records must keep the same unit.
QString biliDurationText(qint64 ms)
{
    return MyParse_c::formatDurationToStr(ms * 1000);
}

} // namespace

// ---------------------------------------------------------------- the video list

BiliVideoListWidget::BiliVideoListWidget(BiliVideoListStore *controller, PlaylistViewStores stores, BiliPlugin_c *bili,
                                         QObject *parent)
    : QObject(parent)
    , m_ctl(controller)
    , m_stores(stores)
    , m_bili(bili)
{
    m_ctl->setAdapter(this);
}

BiliVideoListWidget::~BiliVideoListWidget()
{
    // m_ctl is a plain pointer that does not turn null when the controller dies, so the controller
    // must still exist here. Clearing the adapter keeps it from calling into this object
    // afterwards.
    if (m_ctl)
        m_ctl->setAdapter(nullptr);
}

std::unique_ptr<BiliVideoListStore> BiliVideoListWidget::makeController(PlaylistStore *store,
                                                                        QList<BiliVideoInfoEntity_c> videos,
                                                                        MyListOptions_c options)
{
    // The caller's own start hook is moved out before the field is overwritten. It runs after the
    // worker, so it finds "bvid" already set and can still change it.
    auto init = std::move(options.onInitFun);
    options.onInitFun = [store, init](MyListBaseStore &c) {
        initControllerWorker(store, c);
        if (init)
            init(c);
    };
    return std::make_unique<BiliVideoListStore>(roles(), std::move(videos), std::move(options));
}

QString BiliVideoListWidget::subtitle(const BiliVideoInfoEntity_c &video)
{
    if (video.created_time <= 0)
        return video.own;
    // The date is in local time: 1600000000000 is 2020-09-13 12:26:40 UTC, which reads
    // "2020-09-13" in UTC+8 but would already be the 14th in UTC+12.
    const QString date = QDateTime::fromMSecsSinceEpoch(video.created_time).date().toString(QStringLiteral("yyyy-MM-dd"));
    return date + u' ' + video.own;
}

QList<MyListRole_c<BiliVideoInfoEntity_c>> BiliVideoListWidget::roles()
{
    using V = BiliVideoInfoEntity_c;
    return {{"title", [](const V &v) { return QVariant(v.title); }},
            {"subtitle", [](const V &v) { return QVariant(subtitle(v)); }},
            {"duration", [](const V &v) { return QVariant(biliDurationText(v.duration)); }},
            {"playTag", [](const V &v) { return QVariant(PlaylistTags::buildListenNumTag(double(v.playNum))); }},
            {"cover", [](const V &v) { return QVariant(v.pic.src.isEmpty() ? QString() : v.pic.toString()); }},
            {"bvid", [](const V &v) { return QVariant(v.bvid); }}};
}

// A null store is allowed: update() then removes "bvid", so no row is marked, and no connection is
// made.
void BiliVideoListWidget::initControllerWorker(PlaylistStore *store, MyListBaseStore &controller)
{
    MyListBaseStore *c = &controller;
    const QPointer<PlaylistStore> playlists = store;
    const auto update = [c, playlists] {
        const std::optional<BiliPlaying> playing = biliPlaying(playlists);
        if (playing)
            c->contextMap.insert(QStringLiteral("bvid"), playing->text);
        else
            c->contextMap.remove(QStringLiteral("bvid"));
    };
    update();
    // The controller is the connection's context object, so the connection ends with it and the
    // plain pointer c is not used after that. update() must come before selectedChanged(), because
    // selected() reads the value that update() writes.
    if (store)
        QObject::connect(store, &PlaylistStore::ssongChanged, c, [c, update] {
            update();
            c->selectedChanged();
        });
}

MyListHooks_c BiliVideoListWidget::hooks() const
{
    MyListHooks_c h;
    h.selected = true;
    h.onItemTap = true;
    h.onItemCheck = true;
    h.onLongPress = true;
    h.onEditOpen = MyListCtrlBtnState_e::Show;
    h.onEditSave = MyListCtrlBtnState_e::Hide;
    h.enableCheck = true;
    h.enableDrop = false;
    return h;
}

// Compares ids, not positions, so the mark follows the video when rows move, and a video listed
// twice is marked twice. Without "bvid" no row is marked.
bool BiliVideoListWidget::selected(int index)
{
    const std::optional<QString> bvid = m_ctl->getContext<QString>(QStringLiteral("bvid"));
    return bvid && index >= 0 && index < m_ctl->list().size() && m_ctl->list()[index].bvid == *bvid;
}

void BiliVideoListWidget::onItemTap(int index)
{
    detach(onItemTapDo(index), "BiliVideoListWidget.onItemTap");
}

// Three cases by the number of known parts. With two or more, nothing is played here and the
// picker opens; with exactly one, the video is played and that is all; with none, it is played
// first, so the sound does not wait for the request, and the picker follows if the answer brings
// several parts.
QCoro::Task<bool> BiliVideoListWidget::onItemTapDo(int index)
{
    if (index < 0 || index >= m_ctl->list().size())
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    // A copy, because the list can be replaced during the awaits below and a reference into it
    // would then dangle.
    BiliVideoInfoEntity_c video = m_ctl->list()[index];
    const QString bvid = video.bvid;
    if (video.pages.size() < 2) {
        auto playing = biliPlaySong(m_stores.playlist, BiliSongs::videoSong(video, false));
        const bool played = co_await playing;
        // The widget can be destroyed while the coroutine is suspended, so alive is checked after
        // each await before a member is touched.
        if (!alive || !played)
            co_return false;
        if (video.pages.isEmpty() && m_bili) {
            auto asking = m_bili->getBiliVideoInfo(bvid);
            const std::optional<BiliVideoInfoEntity_c> info = co_await asking;
            if (!alive)
                co_return true;
            // the list may hold other videos by now: the parts go to this video's rows
            QList<BiliVideoInfoEntity_c> items = m_ctl->list();
            bool found = false;
            // There is no break after a match: the same video may stand in several rows, and each
            // of them gets the parts.
            for (BiliVideoInfoEntity_c &row : items) {
                if (row.bvid != bvid)
                    continue;
                found = true;
                if (info)
                    row.pages = info->pages;
            }
            // The video left the list during the request, so no picker opens for it; the result is
            // still true because it was played.
            if (!found)
                co_return true;
            // A failed request leaves the rows without parts, so the next tap asks again. The
            // local copy stays without parts too, which keeps the picker closed.
            if (info) {
                video.pages = info->pages;
                m_ctl->update_list(std::move(items));
            }
        }
    }
    if (video.pages.size() > 1) {
        emit pickerOpened(bvid);
        detach(BiliPartPicker::show(m_stores, video), "BiliVideoListWidget.picker");
    }
    co_return true;
}

void BiliVideoListWidget::addOne(int index)
{
    if (index < 0 || index >= m_ctl->list().size())
        return;
    // The song is built with true, as for the ticked rows; the play path passes false.
    detach(SongBottomSheet::showAppendSongToList(m_stores, {BiliSongs::videoSong(m_ctl->list()[index], true)}),
           "BiliVideoListWidget.addOne");
}

QCoro::Task<std::optional<QList<MyListMenuItem_c>>> BiliVideoListWidget::onMenuTap(QList<MyListMenuItem_c> entries,
                                                                                   bool)
{
    const QPointer<BiliVideoListStore> ctl(m_ctl);
    // The entry goes ahead of those the controller brought. It captures the list through a guarded
    // pointer and not the widget, so it does not depend on the widget still being there when
    // tapped.
    entries.prepend(biliAddTickedEntry(m_stores, m_ctl, QStringLiteral("share"), true, [ctl](const QList<int> &ticked) {
        QList<SongEntity_c> songs;
        if (!ctl)
            return songs;
        for (int i : ticked)
            if (i >= 0 && i < ctl->list().size())
                songs << BiliSongs::videoSong(ctl->list()[i], true);
        return songs;
    }));
    co_return entries;
}

// ---------------------------------------------------------------- the parts list

BiliSonglist::BiliSonglist(BiliPartListStore *controller, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_ctl(controller)
    , m_hooks(std::move(hooks))
{
    m_ctl->setAdapter(this);
}

BiliSonglist::~BiliSonglist()
{
    if (m_ctl)
        m_ctl->setAdapter(nullptr);
}

QList<MyListRole_c<BiliVideoInfoPagesItem_c>> BiliSonglist::roles()
{
    using P = BiliVideoInfoPagesItem_c;
    return {{"pLabel", [](const P &p) { return QVariant(QStringLiteral("P") + QString::number(p.page)); }},
            {"part", [](const P &p) { return QVariant(p.part); }},
            {"duration", [](const P &p) { return QVariant(biliDurationText(p.duration)); }}};
}

// A function the owner left empty switches its flag off, so the list offers only what can be
// answered: without onPositionTap, for example, the position button is hidden.
MyListHooks_c BiliSonglist::hooks() const
{
    MyListHooks_c h;
    h.selected = bool(m_hooks.selected);
    h.onItemTap = bool(m_hooks.onItemTap);
    h.onPositionTap = m_hooks.onPositionTap ? MyListCtrlBtnState_e::Show : MyListCtrlBtnState_e::Hide;
    h.onEditOpen = m_hooks.onEditOpen;
    h.onEditSave = MyListCtrlBtnState_e::Hide;
    h.enableCheck = m_hooks.enableCheck;
    h.enableDrop = false;
    return h;
}

void BiliSonglist::onItemTap(int index)
{
    if (m_hooks.onItemTap)
        m_hooks.onItemTap(index);
}

void BiliSonglist::onPositionTap()
{
    if (m_hooks.onPositionTap)
        m_hooks.onPositionTap();
}

void BiliSonglist::tapAction(int index)
{
    if (m_hooks.itemActions)
        m_hooks.itemActions(index);
}

// Without an owner's hook the entries come back unchanged; with one, its answer is passed on as it
// is, an empty optional included.
QCoro::Task<std::optional<QList<MyListMenuItem_c>>> BiliSonglist::onMenuTap(QList<MyListMenuItem_c> entries,
                                                                            bool isEdit)
{
    if (!m_hooks.onMenuTap)
        co_return entries;
    auto asking = m_hooks.onMenuTap(std::move(entries), isEdit);
    co_return co_await asking;
}

// ---------------------------------------------------------------- the part picker

BiliPartPicker::BiliPartPicker(PlaylistViewStores stores, BiliVideoInfoEntity_c video, QObject *parent)
    : QObject(parent)
    , m_video(std::move(video))
{
    const QString bvid = m_video.bvid;
    const QPointer<PlaylistStore> store = stores.playlist;
    MyListOptions_c options;
    options.onInitFun = [store, bvid](MyListBaseStore &c) {
        MyListBaseStore *ctl = &c;
        const auto update = [store, ctl, bvid] {
            const std::optional<BiliPlaying> playing = biliPlaying(store);
            // Video and part must both match. While part 3 of this video plays, "biliPage" is 3;
            // part 3 of another video, or a song without a part number, removes the key.
            if (playing && playing->text == bvid && playing->page)
                ctl->contextMap.insert(QStringLiteral("biliPage"), *playing->page);
            else
                ctl->contextMap.remove(QStringLiteral("biliPage"));
        };
        update();
        if (store)
            QObject::connect(store, &PlaylistStore::ssongChanged, ctl, [ctl, update] {
                update();
                ctl->selectedChanged();
            });
    };
    m_ctl = std::make_unique<BiliPartListStore>(BiliSonglist::roles(), m_video.pages, std::move(options));
    // The hooks below capture this plain pointer. That holds because m_view, which owns the hooks,
    // is destroyed before the controller.
    BiliPartListStore *ctl = m_ctl.get();
    const BiliVideoInfoEntity_c v = m_video;
    // Hands out a copy of the row, or none for an index outside the list, in which case the tap
    // and add hooks do nothing.
    const auto partAt = [ctl](int i) -> std::optional<BiliVideoInfoPagesItem_c> {
        if (i < 0 || i >= ctl->list().size())
            return std::nullopt;
        return ctl->list()[i];
    };
    BiliSonglist::Hooks hooks;
    hooks.selected = [ctl](int i) {
        const std::optional<qint64> page = ctl->getContext<qint64>(QStringLiteral("biliPage"));
        return page && i >= 0 && i < ctl->list().size() && ctl->list()[i].page == *page;
    };
    hooks.onItemTap = [store, partAt, v](int i) {
        if (const auto part = partAt(i))
            detach(biliPlaySong(store, BiliSongs::partSong(v, *part, false)), "BiliPartPicker.play");
    };
    // Looks for the row by its part number, not by its index; does nothing while no part of this
    // video plays.
    hooks.onPositionTap = [ctl] {
        const std::optional<qint64> page = ctl->getContext<qint64>(QStringLiteral("biliPage"));
        if (page)
            ctl->scrollToFirstWhen([page](const BiliVideoInfoPagesItem_c &p, int) { return p.page == *page; });
    };
    hooks.itemActions = [stores, partAt, v](int i) {
        if (const auto part = partAt(i))
            detach(SongBottomSheet::showAppendSongToList(stores, {BiliSongs::partSong(v, *part, true)}), "BiliPartPicker.add");
    };
    // This lambda is a coroutine, and its captures live in the stored hook, not in the coroutine's
    // frame. It has no co_await, so they are read before the hook can go away; an await added here
    // would need local copies first.
    hooks.onMenuTap = [stores, ctl, v](QList<MyListMenuItem_c> entries, bool) -> QCoro::Task<std::optional<QList<MyListMenuItem_c>>> {
        const QPointer<BiliPartListStore> guarded(ctl);
        entries.prepend(biliAddTickedEntry(stores, ctl, QStringLiteral("addSix"), false, [guarded, v](const QList<int> &ticked) {
            QList<SongEntity_c> songs;
            if (!guarded)
                return songs;
            for (int i : ticked)
                if (i >= 0 && i < guarded->list().size())
                    songs << BiliSongs::partSong(v, guarded->list()[i], true);
            return songs;
        }));
        co_return entries;
    };
    m_view = std::make_unique<BiliSonglist>(ctl, std::move(hooks));
}

BiliPartPicker::~BiliPartPicker()
{
    // The view's destructor still calls setAdapter on the controller, so the opposite order would
    // use a freed object.
    m_view.reset(); // the hooks go before their list
    m_ctl.reset();
}

std::optional<qint64> BiliPartPicker::playingPage() const
{
    return m_ctl->getContext<qint64>(QStringLiteral("biliPage"));
}

QCoro::Task<> BiliPartPicker::show(PlaylistViewStores stores, BiliVideoInfoEntity_c video)
{
    // The sheet manager is the parent, so the picker is freed even if this coroutine is not
    // resumed. For the same reason the pointer is guarded: the manager may delete the picker
    // before the sheet's task completes.
    QPointer<BiliPartPicker> picker = new BiliPartPicker(stores, std::move(video), &MySheets::get());
    MyBottomSheetOptions options;
    options.sizeBuilder = [](double h) { return std::optional<MySize_c>(MySheetRules::bottomSheetMaxSize(h)); };
    options.contentProperties = {{QStringLiteral("picker"), QVariant::fromValue<QObject *>(picker.data())}};
    auto showing = MySheets::showBottomSheet(QStringLiteral("选择分P"),
                                             WvnRoute_c::shellPage(QStringLiteral("BiliPartPickerContent.qml")),
                                             std::move(options));
    co_await showing;
    if (picker)
        picker->deleteLater();
}

// ---------------------------------------------------------------- the demonstration

BiliVideosDemo::BiliVideosDemo(PlaylistViewStores stores, BiliPlugin_c *bili, QObject *parent)
    : QObject(parent)
{
    const QList<BiliVideoInfoEntity_c> videos = generate(10000);
    m_ctl = BiliVideoListWidget::makeController(stores.playlist, videos);
    m_videos = std::make_unique<BiliVideoListWidget>(m_ctl.get(), stores, bili);
    // Index 1 is the first generated video that has parts (1 % 5 == 1), so the picker has twelve
    // rows to show.
    m_parts = std::make_unique<BiliPartPicker>(stores, videos.value(1));
}

BiliVideosDemo::~BiliVideosDemo()
{
    // m_videos must go before m_ctl, which its destructor still calls; m_parts owns a list of its
    // own.
    m_parts.reset();
    m_videos.reset();
    m_ctl.reset();
}

// Uses no random numbers: the same n gives the same videos, and their ids differ because each is
// built from 1000 + i.
QList<BiliVideoInfoEntity_c> BiliVideosDemo::generate(int n)
{
    static const QString titles[] = {QStringLiteral("【钢琴】晴天 完整版"), QStringLiteral("夜曲 吉他弹唱"),
        QStringLiteral("一首很长很长的标题用来看看省略号在窄窗口里是不是正常出现的视频"), QStringLiteral("稻香 翻唱")};
    static const QString owners[] = {QStringLiteral("某UP主"), QStringLiteral("音乐区的小明"), QStringLiteral("Bili 音乐")};
    QList<BiliVideoInfoEntity_c> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Video 450 lasts (120 + 50) * 1000 = 170000 ms, and video 1000 has 7919000 % 5000000 =
        // 2919000 plays. Publish times are one day apart; the qint64 cast matters there, since
        // from i = 25 the product no longer fits a 32-bit int.
        BiliVideoInfoEntity_c v(BiliIds::av2bv(1000 + i), MySrcImage_c(), 0, titles[i % 4], owners[i % 3],
                                qint64(i) * 7919 % 5'000'000, (120 + i % 400) * 1000,
                                1'600'000'000'000 + qint64(i) * 86'400'000);
        // Videos 1, 6, 11 and so on get twelve parts and open the picker directly; the others have
        // none, so a tap on them plays and then asks for the parts.
        if (i % 5 == 1) {
            for (int p = 1; p <= 12; ++p) {
                BiliVideoInfoPagesItem_c part;
                part.page = p;
                part.part = QStringLiteral("第%1集 %2").arg(p).arg(p % 3 ? QStringLiteral("现场版") : QStringLiteral("录音室版本（一个较长的分P标题）"));
                // Runs from 103 s for part 1 to 246 s for part 12, while parts 3, 6, 9 and 12
                // carry the longer name.
                part.duration = (90 + p * 13) * 1000;
                v.pages << part;
            }
        }
        out << v;
    }
    return out;
}
