/*
 * Shows the user's own lyrics in a list, with a page to browse them, a bottom sheet to search them
 * and a form to add or change one. WvnLyricCtrlList adapts a WvnLyricListStore and answers its
 * hooks from the callbacks in Options, which the page and the sheet fill with work on a shared
 * LyricStore. Removals go to that store, and the list is then read again from it. Page and form
 * talk through route results: an id after adding, a lyric after editing. The work runs in QCoro
 * coroutines, where alive tokens and QPointers tell after a co_await whether an object still
 * exists.
 */
#include "app/lyric/lyric_pages.h"

#include "manager/view_str.h"
#include "quillon/componets/global/list_prompts.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/clock.h"
#include "store/lyric/lyric_store.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {
// Awaits a task and discards its value, which turns a task with a result into the plain Task<>
// that detach() and the form's tap action are given here. The task is taken by value, so the
// coroutine frame owns it until it finishes.
template<class T> QCoro::Task<> dropLyricPageResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// A null store counts as signed out, so callers need no check of their own.
bool storeSignedIn(const LyricStore *store)
{
    return store && store->isSignedIn();
}

// The store's own lyrics after a write: its reload after a removal is not waited for,
// so the list is read again here rather than taken while it still holds the removed one.
QCoro::Task<QList<LyricEntity_c>> freshOwnLyrics(LyricStore *store)
{
    if (!store)
        co_return {};
    // The store may be destroyed while the load is suspended; the QPointer then reads null and the
    // answer is an empty list, the same as when the store holds no own lyrics.
    const QPointer<LyricStore> held(store);
    auto loading = store->load_created();
    co_await loading;
    QList<LyricEntity_c> out;
    if (held && held->lrcs_my())
        out = *held->lrcs_my();
    co_return out;
}
} // namespace

// ---------------------------------------------------------------- the list

WvnLyricCtrlList::WvnLyricCtrlList(WvnLyricListStore *controller, Options options, QObject *parent)
    : QObject(parent), m_ctl(controller), m_opt(std::move(options))
{
    // From here on the controller calls back into this object for taps, menus, removal and saving.
    // It is used at once, so it must not be null.
    m_ctl->setAdapter(this);
    connect(m_ctl, &MyListBaseStore::changed, this, &WvnLyricCtrlList::changed);
}

WvnLyricCtrlList::~WvnLyricCtrlList() = default;

QList<MyListRole_c<LyricEntity_c>> WvnLyricCtrlList::roles()
{
    return {
        {"name", [](const LyricEntity_c &l) { return QVariant(l.name); }},
        {"artist", [](const LyricEntity_c &l) { return QVariant(l.artist); }},
        {"lrcid", [](const LyricEntity_c &l) { return QVariant(l.lrcid); }},
    };
}

// Builds a controller that knows the three roles above. The page and the sheet both start with an
// empty list and allShimmer true, and switch the shimmer off once their first lyrics have arrived.
std::unique_ptr<WvnLyricListStore> WvnLyricCtrlList::makeController(QList<LyricEntity_c> lyrics, bool allShimmer)
{
    MyListOptions_c o;
    o.isAllShimmer = allShimmer;
    return std::make_unique<WvnLyricListStore>(roles(), std::move(lyrics), std::move(o));
}

// An explicit signedIn callback wins over the store. The demo page depends on this, because it has
// no store in its options and would otherwise count as signed out.
bool WvnLyricCtrlList::signedOut() const
{
    return !(m_opt.signedIn ? m_opt.signedIn() : storeSignedIn(m_opt.store));
}

QString WvnLyricCtrlList::emptyText() const
{
    return signedOut() ? QStringLiteral("请先登录账号") : WvnViewStr_e::tip_lyrics_empty();
}

// An add button in the empty list needs a signed-in user, the option itself and an editable list;
// tapEmptyAdd() tests the same conditions again before it acts.
bool WvnLyricCtrlList::emptyAdd() const
{
    return !signedOut() && m_opt.enableShowEmptyAdd && m_opt.onEditOpen == MyListCtrlBtnState_e::Show;
}

void WvnLyricCtrlList::tapEmptyAdd()
{
    if (!emptyAdd())
        return;
    // The behavior that onAddTap() returns goes to autoSave(), so adding from the empty list runs
    // through the controller; nothing here waits for the end.
    detach(dropLyricPageResult(m_ctl->autoSave([this] { return onAddTap(); })), "LyricCtrlList.emptyAdd");
}

// Keeps the lyrics whose name, artist or description matches, in their old order and ignoring
// case. An empty query keeps the whole list.
QList<LyricEntity_c> WvnLyricCtrlList::searchLyrics(const QList<LyricEntity_c> &lyrics, const QString &query)
{
    if (query.isEmpty())
        return lyrics;
    const QString q = query.toLower();
    const auto matches = [&q](const QString &text) {
        // Without this an empty field would match any query, since every string contains the empty
        // string.
        if (text.isEmpty())
            return false;
        const QString t = text.toLower();
        // Matching works both ways, so a query longer than the field still hits: "moonlight shadow
        // live" finds a lyric named "Moonlight Shadow" because the query contains the name, while
        // "moon" finds it because the name contains the query.
        return t.contains(q) || q.contains(t);
    };
    QList<LyricEntity_c> out;
    for (const LyricEntity_c &l : lyrics)
        if (matches(l.name) || matches(l.artist) || matches(l.depict))
            out << l;
    return out;
}

// Translates Options into what the controller offers. A missing add or bulk-remove button becomes
// Hide, and refresh is enabled only when its event says it is offered.
MyListHooks_c WvnLyricCtrlList::hooks() const
{
    MyListHooks_c h;
    h.onItemTap = true;
    h.onItemMenu = MyListCtrlBtnState_e::Show;
    h.onReflush = m_opt.onReflush && m_opt.onReflush->isOffered() ? MyListEventState_e::Enable
                                                                   : MyListEventState_e::Disable;
    h.onAddTap = m_opt.onAddTap ? m_opt.onAddTap->state : MyListCtrlBtnState_e::Hide;
    h.onRemoveDoItemTip = true;
    h.onRemoveDo = m_opt.onRemoveDo ? m_opt.onRemoveDo->state : MyListCtrlBtnState_e::Hide;
    h.onEditOpen = m_opt.onEditOpen;
    // Saving defaults to Show, unlike the other buttons, because onEditSave() can send the order
    // to the store without a callback.
    h.onEditSave = m_opt.onEditSave ? m_opt.onEditSave->state : MyListCtrlBtnState_e::Show;
    h.enableCheck = m_opt.enableCheck;
    h.enableDrop = m_opt.enableDrop;
    return h;
}

void WvnLyricCtrlList::onItemTap(int index)
{
    if (index < 0 || index >= m_ctl->count() || !m_opt.onItemTap)
        return;
    m_opt.onItemTap(m_ctl->list()[index], index);
}

// Puts this list's own entries ahead of those the controller passes in, under the lyric's name as
// title. An index outside the list gives no menu at all.
QCoro::Task<std::optional<MyListMenuAnswer_c>> WvnLyricCtrlList::onItemMenu(int index, QList<MyListMenuItem_c> entries)
{
    if (index < 0 || index >= m_ctl->count())
        co_return std::nullopt;
    // The actions run later, when the row may have moved or the list may be gone, so they work on
    // this copy of the lyric.
    const LyricEntity_c lyric = m_ctl->list()[index];
    const auto alive = m_alive.watch();
    QList<MyListMenuItem_c> out;
    if (m_opt.onItemEdit && m_opt.onItemEdit->state != MyListCtrlBtnState_e::Hide) {
        MyListMenuItem_c item;
        item.title = QStringLiteral("修改信息");
        item.icon = QStringLiteral("info");
        item.arrow = true;
        if (m_opt.onItemEdit->state == MyListCtrlBtnState_e::Show && m_opt.onItemEdit->callback) {
            EditFn edit = *m_opt.onItemEdit->callback;
            // Nothing of this object is captured, so the edit can finish and reload the store
            // after the list has been destroyed. The inner lambda takes its values as parameters
            // because those are copied into the coroutine frame, whereas captures would vanish
            // with the temporary lambda at the first suspension.
            item.action = [edit, lyric, index, store = m_opt.store] {
                detach([](EditFn edit, LyricEntity_c lyric, int index, QPointer<LyricStore> store) -> QCoro::Task<> {
                    auto editing = edit(lyric, index);
                    if (!co_await editing)
                        co_return;
                    // Reached only when the edit callback answered true; the QPointer is null if
                    // the store went away while the form was open.
                    if (store) {
                        auto reloading = store->load_created();
                        co_await reloading;
                    }
                }(edit, lyric, index, store),
                       "LyricCtrlList.edit");
            };
        } else {
            // The entry stays visible but cannot be chosen when the button's state is neither Show
            // nor Hide, or when it has no callback.
            item.enabled = false;
        }
        out << item;
    }
    if (m_opt.onItemRemoveDo) {
        MyListMenuItem_c item;
        item.title = QStringLiteral("删除");
        item.icon = QStringLiteral("subtract");
        // The menu can outlive the list, so the token is tested before this is touched.
        item.action = [this, alive, lyric, index] {
            if (alive)
                detach(dropLyricPageResult(m_ctl->autoSave([this, lyric, index] { return removeOne(lyric, index); })),
                       "LyricCtrlList.remove");
        };
        out << item;
    }
    out << entries;
    MyListMenuAnswer_c answer;
    answer.title = lyric.name;
    answer.entries = out;
    co_return answer;
}

// Asks, finds the lyric again, hands it to the removal callback and then repairs the ticks. None
// is returned when the user declines, the list is gone, the lyric can't be found or the callback
// answers false.
QCoro::Task<WvnLyricCtrlList::Behavior> WvnLyricCtrlList::removeOne(LyricEntity_c lyric, int index)
{
    const auto alive = m_alive.watch();
    auto asking = MyListPrompts::get().alert(WvnViewStr_e::alert_MyList_remove(), lyric.name);
    // The order matters: after the question closes, the token must be tested before m_opt is read,
    // because m_opt belongs to an object that may be gone.
    if (!co_await asking || !alive || !m_opt.onItemRemoveDo)
        co_return MyListCtrlBehavior_e::None;
    // the list may have been read again while the question was open: the lyric asked about
    const auto now = m_ctl->findAgain(index, [id = lyric.lrcid](const LyricEntity_c &l) { return l.lrcid == id; });
    if (!now) {
        MyPopup::showSWinToast(MyListBaseStore::changedTip());
        co_return MyListCtrlBehavior_e::None;
    }
    index = *now;
    // The copy lives in this coroutine's frame, so the captures of a callback that is itself a
    // coroutine stay valid while it is suspended, even if the list and its options are destroyed
    // meanwhile.
    RemoveFn remove = m_opt.onItemRemoveDo;
    auto removing = remove(*m_ctl, lyric, index);
    const bool removed = co_await removing;
    if (!removed || !alive)
        co_return MyListCtrlBehavior_e::None;
    // Rows after the removed one move up by one, so their ticks must follow and the removed row's
    // own tick is dropped. With index 2 and ticks 1, 2 and 4, the result is 1 and 3. This holds
    // for a callback that answers true after taking just that row out; one that has replaced the
    // whole list itself answers false and never gets here.
    QList<int> checks;
    for (const int c : m_ctl->checkList())
        if (c != index)
            checks << (c > index ? c - 1 : c);
    m_ctl->setChecks(checks, false);
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

QCoro::Task<bool> WvnLyricCtrlList::onReflush()
{
    if (!m_opt.onReflush || !m_opt.onReflush->callback)
        co_return false;
    auto loading = (*m_opt.onReflush->callback)();
    co_return co_await loading;
}

QCoro::Task<WvnLyricCtrlList::Behavior> WvnLyricCtrlList::onAddTap()
{
    if (!m_opt.onAddTap || !m_opt.onAddTap->callback)
        co_return std::nullopt;
    auto adding = (*m_opt.onAddTap->callback)();
    co_return co_await adding;
}

QString WvnLyricCtrlList::onRemoveDoItemTip(int index)
{
    return index >= 0 && index < m_ctl->count() ? m_ctl->list()[index].name : QString();
}

QCoro::Task<WvnLyricCtrlList::Behavior> WvnLyricCtrlList::onRemoveDo(QList<int> checks)
{
    if (!m_opt.onRemoveDo || !m_opt.onRemoveDo->callback)
        co_return std::nullopt;
    auto removing = (*m_opt.onRemoveDo->callback)(std::move(checks));
    co_return co_await removing;
}

// Search goes in front of the controller's entries. The search sheet turns enableSearch off for
// its own list, so a sheet does not offer to open another.
QCoro::Task<std::optional<QList<MyListMenuItem_c>>> WvnLyricCtrlList::onMenuTap(QList<MyListMenuItem_c> entries,
                                                                                 bool)
{
    if (!m_opt.enableSearch)
        co_return entries;
    const auto alive = m_alive.watch();
    MyListMenuItem_c search;
    search.title = QStringLiteral("搜索");
    search.icon = QStringLiteral("search_l");
    search.arrow = true;
    // The menu entry may be chosen after the list is gone, hence the token.
    search.action = [this, alive] {
        if (alive)
            detach(openSearch(), "LyricCtrlList.search");
    };
    entries.prepend(search);
    co_return entries;
}

// Three cases: a callback that is set does the saving, a button set without a callback accepts at
// once with nothing sent, and no button at all sends the order to the store.
QCoro::Task<bool> WvnLyricCtrlList::onEditSave(bool isChange)
{
    const QList<LyricEntity_c> items = m_ctl->list();
    if (m_opt.onEditSave) {
        if (!m_opt.onEditSave->callback)
            co_return true;
        auto saving = (*m_opt.onEditSave->callback)(items, isChange);
        co_return co_await saving;
    }
    LyricStore *store = m_opt.store;
    if (!store)
        co_return false;
    QList<qint64> ids;
    // The ids go out in list order, which is how the user's new arrangement reaches the store.
    // This path doesn't look at isChange, so it sends the order even when nothing moved.
    for (const LyricEntity_c &l : items)
        ids << l.lrcid;
    auto saving = store->post_order_create(ids);
    co_return co_await saving;
}

QCoro::Task<> WvnLyricCtrlList::openSearch()
{
    // A searchSource lets the owner offer a different set of lyrics from the rows on display.
    const QList<LyricEntity_c> lyrics = m_opt.searchSource ? m_opt.searchSource() : m_ctl->list();
    // the sheet's lists live as long as the sheet
    auto sheet = std::make_unique<WvnLyricSearchSheet>(lyrics, this);
    MyBottomSheetOptions o;
    o.sizeBuilder = [](double h) { return std::optional<MySize_c>(MySheetRules::bottomSheetMaxSize(h)); };
    o.contentProperties.insert(QStringLiteral("search"), QVariant::fromValue<QObject *>(sheet.get()));
    auto showing = MySheets::showBottomSheet(QStringLiteral("搜索歌词"),
        QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/LyricSearchContent.qml")), std::move(o));
    // The content holds a bare pointer to the search object, which this coroutine's unique_ptr
    // owns. Waiting until the bottom sheet is finished keeps that object alive for as long as it
    // is shown.
    co_await showing;
}

// ---------------------------------------------------------------- the search sheet

WvnLyricSearchSheet::WvnLyricSearchSheet(QList<LyricEntity_c> lyrics, WvnLyricCtrlList *pageList, QObject *parent)
    : QObject(parent), m_lyrics(std::move(lyrics)), m_pageList(pageList)
{
    // The sheet runs a second controller and list of its own, so searching never disturbs the rows
    // on the page. It starts empty with the shimmer on until start() has filled it.
    m_ctl = WvnLyricCtrlList::makeController({}, true);
    WvnLyricCtrlList::Options o;
    const WvnLyricCtrlList::Options *page = pageList ? &pageList->options() : nullptr;
    const QPointer<LyricStore> store = page ? page->store : nullptr;
    // Editing is offered if either the store or the page's own signedIn callback reports a user;
    // the second covers a page that has no store in its options.
    o.onEditOpen = storeSignedIn(store) || (page && page->signedIn && page->signedIn()) ? MyListCtrlBtnState_e::Show
                                                                                         : MyListCtrlBtnState_e::Hide;
    o.store = store;
    // Taps, saving and editing act just as on the page. Removal is written anew below, because it
    // has to refresh two lists instead of one.
    if (page) {
        o.onItemTap = page->onItemTap;
        o.onEditSave = page->onEditSave;
        o.onItemEdit = page->onItemEdit;
        o.signedIn = page->signedIn;
    }
    o.enableSearch = false;
    o.enableShowEmptyAdd = false;
    o.enableDrop = false;
    // Puts the same fresh lyrics into the page's list, if that still exists, and into the sheet's.
    // It uses this, so callers test their token first.
    const auto giveBoth = [this](const QList<LyricEntity_c> &mine) {
        if (m_pageList)
            m_pageList->controller()->update_list(mine, false);
        m_ctl->update_list(mine, false);
    };
    WvnLyricCtrlList::RemoveTickedFn removeTicked = [this, giveBoth, held = store](QList<int> checks)
        -> QCoro::Task<WvnLyricCtrlList::Behavior> {
        const auto alive = m_alive.watch();
        LyricStore *store = held;
        // The ticks are positions in the list as it is now. The copy keeps them meaningful while
        // the removals are awaited, even if the controller's list is replaced in between.
        const QList<LyricEntity_c> items = m_ctl->list();
        for (int i = int(checks.size()) - 1; i >= 0 && store; --i) {
            if (checks[i] < 0 || checks[i] >= items.size())
                continue;
            auto removing = store->post_remove_created_lyric(items[checks[i]]);
            co_await removing;
            if (!alive)
                co_return std::nullopt;
        }
        // Ticks are cleared before the new list goes in, since they count rows of the old one.
        m_ctl->setChecks({}, false);
        if (store) {
            auto reading = freshOwnLyrics(store);
            const QList<LyricEntity_c> mine = co_await reading;
            if (alive)
                giveBoth(mine);
        }
        co_return MyListCtrlBehavior_e::SaveAndUpdate;
    };
    o.onRemoveDo = MyListCtrlBtn_c<WvnLyricCtrlList::RemoveTickedFn>{MyListCtrlBtnState_e::Show, removeTicked};
    // Answers false even after a removal: giveBoth() has already replaced the rows, so removeOne()
    // of the list must not shift ticks or ask for a save. The result of the store's removal isn't
    // examined; the list read afterwards shows what remains.
    o.onItemRemoveDo = [this, giveBoth, held = store](WvnLyricListStore &, LyricEntity_c lyric, int) -> QCoro::Task<bool> {
        const auto alive = m_alive.watch();
        LyricStore *store = held;
        if (!store)
            co_return false;
        auto removing = store->post_remove_created_lyric(lyric);
        co_await removing;
        auto reading = freshOwnLyrics(store);
        const QList<LyricEntity_c> mine = co_await reading;
        if (alive)
            giveBoth(mine);
        co_return false;
    };
    m_results = std::make_unique<WvnLyricCtrlList>(m_ctl.get(), std::move(o));
    // Must come after m_results is built, because start() reads the store from its options, and a
    // QCoro task begins running as soon as it is called.
    detach(start(), "LyricSearchSheet.start");
}

WvnLyricSearchSheet::~WvnLyricSearchSheet() = default;

// Fills the sheet from the page's searchSource if there is one, otherwise from the store. A failed
// read or a missing store gives an empty list, and the shimmer still ends.
QCoro::Task<> WvnLyricSearchSheet::start()
{
    const auto alive = m_alive.watch();
    QList<LyricEntity_c> all;
    if (m_pageList && m_pageList->options().searchSource) {
        all = m_pageList->options().searchSource();
    } else if (LyricStore *store = m_results->options().store) {
        auto reading = store->getCreatedLyrics();
        all = (co_await reading).value_or(QList<LyricEntity_c>());
    }
    if (!alive)
        co_return;
    m_ctl->update_list(all, false);
    m_ctl->setIsAllShimmer(false);
}

void WvnLyricSearchSheet::search()
{
    m_busy = true;
    emit busyChanged();
    // Filters the lyrics handed over at construction rather than the rows on display, so a narrow
    // query does not limit the next one.
    m_ctl->update_list(WvnLyricCtrlList::searchLyrics(m_lyrics, m_input.value()));
    m_busy = false;
    emit busyChanged();
}

// ---------------------------------------------------------------- "/lyrics"

WvnLyricsPage::WvnLyricsPage(LyricStore *store, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_navigator(navigator)
{
}

WvnLyricsPage::~WvnLyricsPage()
{
    // the list's adapter goes before its controller
    m_list.reset();
    m_ctl.reset();
}

// A missing store and a store without own lyrics both give an empty list, so callers need not tell
// them apart.
QList<LyricEntity_c> WvnLyricsPage::storeLyrics() const
{
    return m_store && m_store->lrcs_my() ? *m_store->lrcs_my() : QList<LyricEntity_c>();
}

QList<LyricEntity_c> WvnLyricsPage::generate(int n)
{
    static const QStringList names{QStringLiteral("晴天"), QStringLiteral("七里香"), QStringLiteral("稻香"),
        QStringLiteral("夜曲"), QStringLiteral("Moonlight Shadow"), QStringLiteral("青花瓷")};
    QList<LyricEntity_c> out;
    for (int i = 0; i < n; ++i) {
        LyricEntity_c l;
        l.lrcid = 990100001 + i;
        l.uid = 1;
        l.copyright = i % 3 == 0 ? 20 : 10;
        l.access = 200;
        l.state = 200;
        l.name = names[i % names.size()] + (i >= names.size() ? QStringLiteral(" %1").arg(i + 1) : QString());
        if (i % 4 != 3)
            l.artist = i % 2 ? QStringLiteral("周杰伦") : QStringLiteral("Mike Oldfield");
        if (i % 5 == 0)
            l.depict = QStringLiteral("自制的时间轴");
        l.infoAvailable = true;
        out << l;
    }
    return out;
}

void WvnLyricsPage::init(int demo)
{
    // A second call does nothing, which keeps the list, its callbacks and the store connection
    // from being set up twice.
    if (m_list)
        return;
    m_demo = demo > 0;
    const bool signedIn = m_demo || storeSignedIn(m_store);
    m_ctl = WvnLyricCtrlList::makeController({}, true);
    WvnLyricCtrlList::Options o;
    o.onEditOpen = signedIn ? MyListCtrlBtnState_e::Show : MyListCtrlBtnState_e::Hide;
    o.enableShowEmptyAdd = signedIn;
    // The demo leaves the option's store empty and answers for the user itself; the normal page
    // leaves signedIn unset, so signedOut() asks the store.
    if (m_demo)
        o.signedIn = [] { return true; };
    else
        o.store = m_store;
    const auto alive = m_alive.watch();
    o.onItemTap = [this, alive](const LyricEntity_c &lyric, int index) {
        if (alive)
            detach(onItemTap(lyric, index), "LyricsPage.open");
    };
    o.onReflush = MyListEvent_c<WvnLyricCtrlList::ReflushFn>{MyListEventState_e::Enable,
        WvnLyricCtrlList::ReflushFn([held = m_store]() -> QCoro::Task<bool> {
            LyricStore *store = held;
            if (!store)
                co_return false;
            auto loading = store->load_created();
            co_return co_await loading;
        })};
    o.onAddTap = MyListCtrlBtn_c<WvnLyricCtrlList::AddFn>{MyListCtrlBtnState_e::Show, [this] { return addLyric(); }};
    o.onRemoveDo = MyListCtrlBtn_c<WvnLyricCtrlList::RemoveTickedFn>{MyListCtrlBtnState_e::Show,
        [this](QList<int> checks) { return removeTicked(std::move(checks)); }};
    o.onItemRemoveDo = [this](WvnLyricListStore &ctl, LyricEntity_c lyric, int) { return removeOne(ctl, std::move(lyric)); };
    o.onItemEdit = MyListCtrlBtn_c<WvnLyricCtrlList::EditFn>{MyListCtrlBtnState_e::Show,
        [this](LyricEntity_c lyric, int) { return editInfo(std::move(lyric)); }};
    m_list = std::make_unique<WvnLyricCtrlList>(m_ctl.get(), std::move(o));
    if (m_demo) {
        m_ctl->update_list(generate(demo), false);
        m_ctl->setIsAllShimmer(false);
    } else {
        // Later changes in the store reach the list through follow(). The demo makes no such
        // connection, so a store change doesn't overwrite its generated rows.
        if (m_store)
            connect(m_store, &LyricStore::lrcsMyChanged, this, [this] { follow(); });
        // The page and its token are passed as parameters so that they live in the coroutine frame
        // after this temporary lambda is gone. The page may close during the read, so self is not
        // used again until the token has been tested.
        detach([](WvnLyricsPage *self, AliveToken::Watch alive) -> QCoro::Task<> {
            LyricStore *store = self->m_store;
            QList<LyricEntity_c> mine;
            if (store) {
                auto reading = store->getCreatedLyrics();
                mine = (co_await reading).value_or(QList<LyricEntity_c>());
            }
            if (!alive)
                co_return;
            self->m_ctl->update_list(mine, false);
            self->m_ctl->setIsAllShimmer(false);
        }(this, alive),
               "LyricsPage.start");
    }
    emit builtChanged();
}

void WvnLyricsPage::follow()
{
    // an edit in progress keeps the user's order until it is saved or left
    if (!m_ctl || m_ctl->isEdit())
        return;
    m_ctl->update_list(storeLyrics());
}

// Opens the source editor for a lyric and, if it reports a change, loads the source again and puts
// it into both the store's memo and the list row.
QCoro::Task<> WvnLyricsPage::onItemTap(LyricEntity_c lyric, int)
{
    const auto alive = m_alive.watch();
    if (!m_navigator)
        co_return;
    auto opening = m_navigator->toNamed(QStringLiteral("/lyric/srcEditList"), QVariant::fromValue(lyric));
    const QVariant result = co_await opening;
    // Only a real bool that is true counts as a change. The type test matters because toBool()
    // would also accept other values, such as a non-zero number.
    if (!alive || !(result.metaType() == QMetaType::fromType<bool>() && result.toBool()))
        co_return;
    LyricStore *store = m_store;
    if (!store)
        co_return;
    lyric.srcAvailable = false;
    auto loading = store->load_lyric_src(lyric);
    const auto src = co_await loading;
    if (!src || !alive)
        co_return;
    // the memo would otherwise play the old lines for the rest of the run
    store->lrcSrcMemo.insert(lyric.lrcid, *src);
    const QList<LyricEntity_c> &items = m_ctl->list();
    // The row is looked up by id because the list may have been reordered or reloaded while the
    // editor was open. If the lyric is no longer listed, just the memo is updated.
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].lrcid != lyric.lrcid)
            continue;
        LyricEntity_c loaded = items[i];
        loaded.src = *src;
        loaded.srcAvailable = true;
        m_ctl->records().setItem(i, std::move(loaded));
        break;
    }
}

// Opens the add form, reloads the store, then scrolls to the new lyric and opens its source
// editor. The form answers with the new id; see submitDo().
QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnLyricsPage::addLyric()
{
    const auto alive = m_alive.watch();
    if (!m_navigator)
        co_return std::nullopt;
    const QPointer<LyricStore> store = m_store; // reloaded even when the page is gone
    auto opening = m_navigator->toNamed(QStringLiteral("/lyric/addlyric"));
    const QVariant result = co_await opening;
    bool ok = false;
    const qint64 lrcid = result.toLongLong(&ok);
    // Leaving the form without adding gives a result that is no number. The list still leaves edit
    // mode, but nothing is reloaded or opened.
    if (!result.isValid() || !ok) {
        co_await Clock::sleep(500ms);
        co_return MyListCtrlBehavior_e::ExitAndUpdate;
    }
    if (store) {
        auto reloading = store->load_created();
        co_await reloading;
    }
    co_await Clock::sleep(500ms);
    // The reload above is useful to the store in any case, but from here on the page's own members
    // are used.
    if (!alive)
        co_return std::nullopt;
    // the store's notice has put the new list in when the list was not in edit mode
    m_ctl->update_list(storeLyrics());
    const QList<LyricEntity_c> &items = m_ctl->list();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].lrcid != lrcid)
            continue;
        m_ctl->scrollToIndex(i);
        // Detached so that adding can finish without waiting for the editor to close; the lyric is
        // passed by value, so it survives changes to the list.
        detach(onItemTap(items[i], i), "LyricsPage.openNew");
        break;
    }
    co_return MyListCtrlBehavior_e::ExitAndUpdate;
}

// Removes the ticked lyrics one after another, then reads the list once at the end. Ticks outside
// the list are skipped, and nullopt is returned as soon as the page is found to be gone.
QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnLyricsPage::removeTicked(QList<int> checks)
{
    const auto alive = m_alive.watch();
    LyricStore *store = m_store;
    // Ticks refer to the rows at this moment, so the removals look them up in a copy that can't
    // change between awaits.
    const QList<LyricEntity_c> items = m_ctl->list();
    for (int i = int(checks.size()) - 1; i >= 0 && store; --i) {
        if (checks[i] < 0 || checks[i] >= items.size())
            continue;
        auto removing = store->post_remove_created_lyric(items[checks[i]]);
        co_await removing;
        if (!alive)
            co_return std::nullopt;
    }
    m_ctl->setChecks({}, false);
    if (store) {
        auto reading = freshOwnLyrics(store);
        const QList<LyricEntity_c> mine = co_await reading;
        if (!alive)
            co_return std::nullopt;
        m_ctl->update_list(mine, false);
    }
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

QCoro::Task<bool> WvnLyricsPage::removeOne(WvnLyricListStore &ctl, LyricEntity_c lyric)
{
    const auto alive = m_alive.watch();
    LyricStore *store = m_store;
    if (!store)
        co_return false;
    auto removing = store->post_remove_created_lyric(lyric);
    co_await removing;
    auto reading = freshOwnLyrics(store);
    const QList<LyricEntity_c> mine = co_await reading;
    // The controller belongs to the page, so this reference is dead once the page is, and the
    // token guards it.
    if (alive)
        ctl.update_list(mine, false);
    // The whole list has just been replaced, so the caller must not adjust its ticks for a single
    // removed row.
    co_return false;
}

// Answers true only if the form came back with a lyric, which submitDo() sends after a successful
// edit. The list's menu action then reloads the store.
QCoro::Task<bool> WvnLyricsPage::editInfo(LyricEntity_c lyric)
{
    if (!m_navigator)
        co_return false;
    // the store outlives a page, which may be gone when the form answers
    const QPointer<LyricStore> store = m_store;
    auto opening = m_navigator->toNamed(QStringLiteral("/lyric/editlyric"), QVariant::fromValue(lyric));
    const QVariant result = co_await opening;
    if (result.metaType() != QMetaType::fromType<LyricEntity_c>())
        co_return false;
    // Tells followers of the store at once, before the caller's reload has finished.
    if (store)
        emit store->lrcsMyChanged();
    co_return true;
}

// ---------------------------------------------------------------- the information forms

WvnLyricInfoEditor::WvnLyricInfoEditor(LyricStore *store, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    m_lyric.access = 200;
    m_lyric.copyright = 10;
    m_lyric.from_action = 200;
    m_tap.setAction([this] { return dropLyricPageResult(submitDo()); });
    if (navigator)
        m_place.take(*navigator);
}

// The boxes show the lyric's texts when editing and are emptied when adding.
void WvnLyricInfoEditor::loadBoxes()
{
    m_name.setValue(m_editing ? m_lyric.name : QString());
    m_artist.setValue(m_editing ? m_lyric.artist : QString());
    m_depict.setValue(m_editing ? m_lyric.depict : QString());
}

// Has to be called before setRouteArgument(), which reads the mode once; after that the mode is
// fixed and further calls are ignored.
void WvnLyricInfoEditor::setEditing(bool on)
{
    if (on == m_editing || m_taken)
        return;
    m_editing = on;
    if (m_editing)
        m_lyric.from_action = -1; // an edit sends no action
    loadBoxes();
    emit changed();
}

void WvnLyricInfoEditor::setRouteArgument(const QVariant &argument)
{
    if (m_taken)
        return;
    m_taken = true;
    if (m_editing) {
        if (argument.metaType() == QMetaType::fromType<LyricEntity_c>())
            m_lyric = argument.value<LyricEntity_c>().copyWith(); // the caller's record stays as it was
        else
            m_lyric = LyricEntity_c();
        m_lyric.access = 200;
        if (argument.metaType() != QMetaType::fromType<LyricEntity_c>())
            m_lyric.copyright = 10;
    }
    loadBoxes();
    emit changed();
}

QString WvnLyricInfoEditor::buttonText() const
{
    return QStringLiteral("  ") + (m_editing ? WvnViewStr_e::btn_edit() : WvnViewStr_e::btn_add()) + QStringLiteral("  ");
}

void WvnLyricInfoEditor::setCopyright(int code)
{
    if (code == m_lyric.copyright)
        return;
    m_lyric.copyright = code;
    emit changed();
}

QString WvnLyricInfoEditor::copyrightTip() const
{
    switch (m_lyric.copyright) {
    case 10: return WvnViewStr_e::labelText_copyright_original();
    case 20: return WvnViewStr_e::labelText_copyright_reprint();
    default: return QString();
    }
}

QString WvnLyricInfoEditor::nameLabel()
{
    return QStringLiteral("* ") + WvnViewStr_e::labelText_lyric_name();
}

// Returns the message to show, or nullopt if the text fits. Field 0 is the name, 1 the artist and
// any other number the description. The name needs at least one character, while the other two may
// be empty.
std::optional<QString> WvnLyricInfoEditor::checkField(int field, const QString &text)
{
    switch (field) {
    case 0:
        if (!MyInputBase::lengthFits(text, 1, c_nameMax))
            return QStringLiteral("歌词名称 不符合要求, 限制1 ~ 1000个字符");
        break;
    case 1:
        if (!MyInputBase::lengthFits(text, 0, c_artistMax))
            return QStringLiteral("艺术家 不符合要求, 限制0 ~ 100个字符");
        break;
    default:
        if (!MyInputBase::lengthFits(text, 0, c_depictMax))
            return QStringLiteral("歌词描述 不符合要求, 限制0 ~ 255个字符");
        break;
    }
    return std::nullopt;
}

bool WvnLyricInfoEditor::copyForm()
{
    // field by field: the fields before a failure stay written
    QString *const fields[] = {&m_lyric.name, &m_lyric.artist, &m_lyric.depict};
    const MyTextBox *const boxes[] = {&m_name, &m_artist, &m_depict};
    // One index selects the field, its box and its rule in checkField(), so all three must keep
    // the same order. If the description is too long, its message is shown and false returned,
    // with name and artist already written to the lyric.
    for (int i = 0; i < 3; ++i) {
        const QString text = boxes[i]->value();
        if (const auto bad = checkField(i, text)) {
            MyPopup::showSWinToast(*bad);
            return false;
        }
        *fields[i] = text;
    }
    return true;
}

// Checks the form, sends it and closes the form with a result for the page that opened it. Any
// failure returns false and leaves the form open with its texts.
QCoro::Task<bool> WvnLyricInfoEditor::submitDo()
{
    if (!copyForm())
        co_return false;
    const QPointer<LyricStore> store = m_store;
    if (!store || !store->cloud)
        co_return false;
    const auto alive = m_alive.watch();
    // What is sent and what is handed back are the same copy, whatever happens to the form while
    // the request runs.
    const LyricEntity_c lyric = m_lyric;
    if (m_editing) {
        auto saving = store->post_set_create_info(lyric);
        if (!co_await saving)
            co_return false;
        if (alive)
            m_place.back(QVariant::fromValue(lyric));
        co_return true;
    }
    auto creating = store->cloud->post_add_create_lyric(lyric, true);
    const std::optional<qint64> id = co_await creating;
    if (!id)
        co_return false;
    // The store may have gone during the request, so the QPointer is tested again. Reloading
    // before the form closes means the new lyric can already be listed when the page looks for its
    // id.
    if (store) {
        auto reloading = store->load_created();
        co_await reloading;
    }
    // addLyric() reads this id as a number to find the new row. If the form is gone there is no
    // one to answer, yet the lyric was created, so the result is still true.
    if (alive)
        m_place.back(QVariant(*id));
    co_return true;
}
