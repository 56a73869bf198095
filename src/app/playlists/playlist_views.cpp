/*
 * Shows the user's playlists and carries out what is done to them: opening, starring, editing,
 * reordering, removing, and adding songs to a list picked in a sheet. A list view is a pair: a
 * controller holds the rows, and a view registers as its adapter and turns per-page options into
 * the hooks and answers the controller asks for. The music page, the picker and the demo build
 * such pairs and clear the adapter before letting a controller go. Handlers are coroutines that
 * work through the playlist store; weak pointers or an alive token tell them after a wait whether
 * their objects still exist.
 */
#include "app/playlists/playlist_views.h"

#include "app/shell/qml_singletons.h"
#include "app/shell/route_table.h"
#include "quillon/componets/global/list_prompts.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "store/playlists/playlist_list_rules.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"
#include "store/playlists/song_list.h"
#include "store/user/user_store.h"

#include <QPointer>
#include <algorithm>

namespace {
// A missing tag becomes an empty map, so callers can hand the result on without unwrapping an
// optional.
QVariantMap playlistTagMap(const std::optional<WvnPlaylistTag_c> &tag)
{
    return tag ? tag->toMap() : QVariantMap{};
}

// Turns a task with an answer into one without, the form used when a handler is started with
// detach and nobody reads its result. The task is taken by value, so it lives in this coroutine's
// frame until it has finished.
template<class T> QCoro::Task<> dropPlaylistResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// the signed-in user as the playlist store sees it
const IPlaylistUserPort *playlistSignedInUser(const PlaylistStore *store)
{
    // A null store, a store without a user port and a signed-out user all end as nullptr, so
    // callers need to test just one pointer before they read the uid.
    const IPlaylistUserPort *user = store ? store->ports.user : nullptr;
    return user && user->isSignedIn() ? user : nullptr;
}

bool playlistSignedIn(const PlaylistStore *store)
{
    return playlistSignedInUser(store) != nullptr;
}

// a page's answer "true" (an editor that created or saved)
bool isTrueResult(const QVariant &v)
{
    // The type is checked before the value because toBool() also converts other types: an int 1 or
    // the string "true" would pass toBool(), but neither counts as a page's yes here.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// Closes whichever sheet is on top at the moment of the call, and does nothing when none is open.
// The favourites menu calls it from a row's tap, before a page or another sheet is opened over it.
void closeTopSheet()
{
    if (MySheet *top = MySheets::get().top())
        MySheets::get().close(top);
}

QString scriptCount(const ScriptEntity_c &script)
{
    // A script without a list counts as 0 tasks, so the menu shows "0" and not an empty text.
    return QString::number(script.list ? script.list->size() : 0);
}

// Where a list edited in the task sheet is found again once the sheet closes (none when it
// has gone), and where its saved tasks are shown.
struct ListScriptTarget {
    // Gives back a copy of the record, so the caller can change its tasks without touching what
    // the view or the store holds until the save has succeeded.
    std::function<std::optional<PlaylistEntity_c>(qint64 pid)> find;
    std::function<void(const PlaylistEntity_c &)> saved;
};

// The task-list sheet over a list's tasks, then the list saved with its new tasks. The
// lists may change while the sheet is open: the list is found again by its id (the action
// dropped when it has gone), so nothing else of it is written back stale.
QCoro::Task<bool> editListScript(PlaylistStore *storeNow, PlaylistEntity_c list, ListScriptTarget target)
{
    // The port is filled in from elsewhere and may be unset. Without it there is no sheet to show,
    // and the action ends as not saved.
    const auto &show = WvnPlaylistViewPorts::get().showControlScript;
    if (!show)
        co_return false;
    const QPointer<PlaylistStore> store = storeNow;
    auto showing = show(list.script, list);
    const std::optional<ScriptEntity_c> tasks = co_await showing;
    // No answer from the sheet means there is nothing to save. The store is tested in the same
    // place because it may have been destroyed while the sheet was open.
    if (!tasks || !store)
        co_return false;
    std::optional<PlaylistEntity_c> fresh = target.find(list.pid);
    if (!fresh)
        co_return false;
    // Only the tasks come from the sheet; name, songs and the rest are those of the record just
    // found again. Writing back the list passed in at the start would undo changes made to it in
    // the meantime.
    fresh->script = *tasks;
    bool saved = false;
    // Type 101 marks a list kept in the local database, so it is written there; a list of another
    // type is posted. The same number decides the way of saving in appendSongsToList.
    if (fresh->type == 101) {
        auto saving = store->localDB_setList(*fresh);
        saved = co_await saving;
    } else {
        auto posting = store->post_editList(*fresh);
        saved = co_await posting;
    }
    // The shown record takes the new tasks only after a successful save, so a failed one leaves
    // the view or store with the tasks it had.
    if (saved)
        target.saved(*fresh);
    co_return saved;
}

// A list of a list view: found again among the view's records.
ListScriptTarget viewListTarget(WvnPlaylistListStore *controller)
{
    const QPointer<WvnPlaylistListStore> ctl(controller);
    ListScriptTarget t;
    t.find = [ctl](qint64 pid) -> std::optional<PlaylistEntity_c> {
        if (ctl)
            for (const PlaylistEntity_c &l : ctl->list())
                if (l.pid == pid)
                    return l;
        return std::nullopt;
    };
    // the menu's next opening shows the saved tasks
    t.saved = [ctl](const PlaylistEntity_c &saved) {
        if (!ctl)
            return;
        // Works on a copy of the rows and hands the whole copy back through update_list, which
        // lets the controller take the change as an ordinary update. Rows with another pid pass
        // through unchanged, and if the list has left the view the rows go back as they were.
        QList<PlaylistEntity_c> lists = ctl->list();
        for (PlaylistEntity_c &l : lists)
            if (l.pid == saved.pid)
                l.script = saved.script;
        ctl->update_list(lists);
    };
    return t;
}

// The favourites list: found again as the store holds it now.
ListScriptTarget favouriteListTarget(PlaylistStore *playlists)
{
    const QPointer<PlaylistStore> store = playlists;
    ListScriptTarget t;
    t.find = [store](qint64 pid) -> std::optional<PlaylistEntity_c> {
        // The pid is compared as well as the store, since another account's favourites may have
        // taken this place while the sheet was open. A mismatch gives no record, and
        // editListScript then drops the action.
        if (!store || store->list_favory.pid != pid)
            return std::nullopt;
        return store->list_favory;
    };
    t.saved = [store](const PlaylistEntity_c &saved) {
        if (store && store->list_favory.pid == saved.pid)
            store->list_favory.script = saved.script;
    };
    return t;
}
} // namespace

// ---------------------------------------------------------------- tags

QVariantMap PlaylistTags::buildSongNumTag(double count)
{
    // The cast cuts the fraction off, so 12.9 is counted as 12. This builder returns a tag for
    // every count, while the listen and access builders below may have none and then return an
    // empty map.
    return WvnPlaylistListRules::buildSongNumTag(qint64(count)).toMap();
}

QVariantMap PlaylistTags::buildListenNumTag(double count)
{
    return playlistTagMap(WvnPlaylistListRules::buildListenNumTag(qint64(count)));
}

QVariantMap PlaylistTags::buildAccessTag(double access)
{
    return playlistTagMap(WvnPlaylistListRules::buildAccessTag(qint64(access)));
}

PlaylistViewStores PlaylistViewStores::of(const AppStores &stores)
{
    return {stores.playlist, stores.user, stores.setting};
}

// One set of ports for the whole program, created at the first call and handed out by reference so
// that other code can fill it in. A port may still be unset when it is read, so test each function
// before calling it.
WvnPlaylistViewPorts &WvnPlaylistViewPorts::get()
{
    static WvnPlaylistViewPorts ports;
    return ports;
}

// ---------------------------------------------------------------- the list view

PlayListsDetail::PlayListsDetail(PlaylistViewStores stores, WvnPlaylistListStore *controller, Options options,
    QObject *parent)
    : QObject(parent), m_stores(stores), m_ctl(controller), m_opt(std::move(options))
{
    // From here on the controller can call this view. The destructor defined below does not take
    // the registration back, so the owner must call setAdapter(nullptr) before the view goes while
    // its controller is still in use.
    m_ctl->setAdapter(this);
    connect(m_ctl, &MyListBaseStore::changed, this, &PlayListsDetail::changed);
    // User and settings stores are optional. What a row shows depends on them too, through the
    // star icon and the cover switch, so their signals are passed on as this view's own changed
    // signal, next to the controller's.
    if (UserStore *user = stores.user) {
        connect(user, &UserStore::userChanged, this, &PlayListsDetail::changed);
        connect(user, &UserStore::isLoginChanged, this, &PlayListsDetail::changed);
    }
    if (SettingStore *settings = stores.setting)
        connect(settings, &SettingStore::isShowIconInSongsChanged, this, &PlayListsDetail::changed);
}

PlayListsDetail::~PlayListsDetail() = default;

QList<MyListRole_c<PlaylistEntity_c>> PlayListsDetail::roles()
{
    using P = PlaylistEntity_c;
    // The roles are computed from the record each time they are asked for. A list whose state is
    // not 200 counts as unavailable and gives an empty cover even if its record still carries an
    // icon. The id is given as text, which keeps every digit where a JavaScript number is exact
    // only up to 2^53.
    return {{"name", [](const P &p) { return QVariant(WvnPlaylistListRules::rowName(p)); }},
        {"available", [](const P &p) { return QVariant(p.state == 200); }},
        {"cover", [](const P &p) { return QVariant(p.state == 200 ? p.icon.toString() : QString()); }},
        {"pidText", [](const P &p) { return QVariant(QString::number(p.pid)); }},
        {"songNumTag", [](const P &p) { return QVariant(WvnPlaylistListRules::buildSongNumTag(p.song_num).toMap()); }},
        {"accessTag", [](const P &p) { return QVariant(playlistTagMap(WvnPlaylistListRules::buildAccessTag(p.access))); }}};
}

std::unique_ptr<WvnPlaylistListStore> PlayListsDetail::makeController(PlaylistViewStores stores,
    QList<PlaylistEntity_c> lists, MyListOptions_c options)
{
    // The store connections are added only when the options bring no init function of their own. A
    // caller that sets onInitFun has to call initControllerWorker itself if the rows should still
    // follow the playing list and the user.
    if (!options.onInitFun)
        options.onInitFun = [stores](MyListBaseStore &c) { initControllerWorker(stores, c); };
    return std::make_unique<WvnPlaylistListStore>(roles(), std::move(lists), std::move(options));
}

bool PlayListsDetail::showCovers() const
{
    const SettingStore *settings = m_stores.setting;
    // A grid shows covers whatever the setting says, and so does a list when there is no settings
    // store. Only a plain list with a settings store obeys the user's switch.
    return m_ctl->isGrid() || !settings || settings->getIsShowIconInSongs();
}

bool PlayListsDetail::isOwnList(const PlaylistStore *store, const PlaylistEntity_c &list)
{
    const IPlaylistUserPort *user = playlistSignedInUser(store);
    // Without a signed-in user the uid is passed as -1 along with a false flag, so the rule can
    // tell "nobody" from a real account. The static form lets appendSongsToList ask the same
    // question without a view.
    return WvnPlaylistListRules::isOwnList(list, user != nullptr, user ? user->uid() : -1);
}

QString PlayListsDetail::starIcon(int index) const
{
    // An index outside the rows gives an empty icon. starTap relies on this: an empty icon means
    // the row cannot be starred, and its check therefore also covers the range.
    if (index < 0 || index >= m_ctl->count())
        return {};
    const IPlaylistUserPort *user = playlistSignedInUser(m_stores.playlist);
    return WvnPlaylistListRules::starIcon(m_ctl->list()[index], m_ctl->isEdit(), user != nullptr,
        user ? user->uid() : -1);
}

void PlayListsDetail::tapStar(int index)
{
    // The tap returns at once and the request runs on detached; the label names the task for
    // detach.
    detach(dropPlaylistResult(starTap(index)), "PlayListsDetail.star");
}

QCoro::Task<bool> PlayListsDetail::starTap(int index)
{
    const QPointer<PlaylistStore> store = m_stores.playlist;
    // The same rule that hides the star also refuses the tap, so a call for a row without a star
    // does nothing. It must come before the row is read, because it is also the bounds check for
    // the index.
    if (!store || starIcon(index).isEmpty())
        co_return false;
    // A copy, because the rows may be replaced during the request and a reference into them would
    // then dangle.
    const PlaylistEntity_c list = m_ctl->list()[index];
    const auto alive = m_alive.watch();
    bool ok = false;
    if (!list.isstar) {
        auto posting = store->post_addStarList(list);
        ok = co_await posting;
    } else {
        auto posting = store->post_removeStarList(list, true);
        ok = co_await posting;
    }
    // Order matters after the wait: the alive token is tested before any member is touched, as
    // this view may have been destroyed. The request's own answer is still returned, only the
    // refresh of the rows is skipped.
    if (!alive || !store)
        co_return ok;
    // The rows are taken again after the request, not from before it, so a change made meanwhile
    // is kept. The store then sets the star flag on this copy for all rows, and the controller
    // gets it back whole. This happens after a failed request too, so the rows show the store's
    // view of the stars either way.
    QList<PlaylistEntity_c> items = m_ctl->list();
    store->resetPlaylist_isstar(items);
    m_ctl->update_list(std::move(items));
    co_return ok;
}

void PlayListsDetail::tapEmptyButton()
{
    // The button of an empty list is the add button in another place, so it obeys the same state.
    // Anything but Show, a disabled button included, makes the tap do nothing.
    if (!m_opt.onAddTap || m_opt.onAddTap->state != MyListCtrlBtnState_e::Show)
        return;
    detach(dropPlaylistResult(m_ctl->onAddTapDo()), "PlayListsDetail.emptyAdd");
}

MyListHooks_c PlayListsDetail::hooks() const
{
    // Translates the page's options into the controller's switches. A button whose option is
    // missing is hidden, while opening the edit mode defaults to Show and has to be hidden on
    // purpose, as the picker does. Only the states are given here; the callbacks are run later by
    // the methods of the same names.
    MyListHooks_c h;
    h.selected = true;
    h.onItemTap = true;
    h.onItemMenu = m_opt.hideItemMenu ? MyListCtrlBtnState_e::Hide : MyListCtrlBtnState_e::Show;
    // Refreshing is enabled only if the page supplied an event and that event is offered; an event
    // that is present but not offered counts as disabled.
    h.onReflush = m_opt.onReflush && m_opt.onReflush->isOffered() ? MyListEventState_e::Enable
                                                                   : MyListEventState_e::Disable;
    h.onPositionTap = MyListCtrlBtnState_e::Show;
    h.onAddTap = m_opt.onAddTap ? m_opt.onAddTap->state : MyListCtrlBtnState_e::Hide;
    h.onRemoveDoItemTip = true;
    h.onRemoveDo = m_opt.onRemoveDo ? m_opt.onRemoveDo->state : MyListCtrlBtnState_e::Hide;
    h.onEditOpen = m_opt.onEditOpen.value_or(MyListCtrlBtnState_e::Show);
    h.onEditSave = m_opt.onEditSave ? m_opt.onEditSave->state : MyListCtrlBtnState_e::Hide;
    h.enableCheck = m_opt.enableCheck;
    h.enableDrop = m_opt.enableDrop;
    h.showBtnTipCount = false;
    h.removeTipTitle = m_opt.removeTipTitle;
    h.positionBtnTitle = m_opt.positionBtnTitle;
    return h;
}

bool PlayListsDetail::selected(int index)
{
    if (index < 0 || index >= m_ctl->count())
        return false;
    const PlaylistEntity_c &list = m_ctl->list()[index];
    // A page's own rule replaces the default one completely. The picker uses this to mark no row
    // at all, where other views mark the list whose pid is the store's current slistPid.
    if (m_opt.selected)
        return m_opt.selected(list, index);
    const PlaylistStore *store = m_stores.playlist;
    return store && store->slistPid() == list.pid;
}

void PlayListsDetail::onItemTap(int index)
{
    if (index < 0 || index >= m_ctl->count())
        return;
    const PlaylistEntity_c list = m_ctl->list()[index];
    // A page's own tap handler also replaces the default completely, so the access check in
    // playlist_onItemTap is not run for it. The list is a copy, which stays valid if the handler
    // replaces the rows.
    if (m_opt.onItemTap) {
        m_opt.onItemTap(list, index);
        return;
    }
    detach(playlist_onItemTap(m_stores.playlist, m_ctl, list), "PlayListsDetail.open");
}

QCoro::Task<std::optional<MyListMenuAnswer_c>> PlayListsDetail::onItemMenu(int index, QList<MyListMenuItem_c> entries)
{
    if (index < 0 || index >= m_ctl->count())
        co_return std::nullopt;
    const PlaylistEntity_c list = m_ctl->list()[index];
    const WvnPlaylistViewPorts &ports = WvnPlaylistViewPorts::get();
    WvnPlaylistMenuFacts_c facts;
    // Three cases follow from the option's state: no option or Hide leaves the edit entry out,
    // Show gives a working entry, and any other state gives an entry that is listed but disabled
    // and gets no action.
    facts.hasEdit = m_opt.onItemEdit && m_opt.onItemEdit->state != MyListCtrlBtnState_e::Hide;
    facts.editEnabled = m_opt.onItemEdit && m_opt.onItemEdit->state == MyListCtrlBtnState_e::Show;
    // Both the page's option and an installed sheet function are needed for the task entry.
    // Whether the script plugin is there is passed on separately, and the rules decide from both
    // facts.
    facts.itemScript = m_opt.enable_itemScript && bool(ports.showControlScript);
    facts.scriptPlugin = ports.scriptPlugin;
    facts.hasRemove = bool(m_opt.onItemRemoveDo);

    // The actions below run after this coroutine has answered, when the view may be gone. They
    // carry this token and their own copies of the list and index, and test the token before using
    // a member.
    const auto alive = m_alive.watch();
    QList<MyListMenuItem_c> out;
    for (const WvnPlaylistMenuEntry_c &e : WvnPlaylistListRules::itemMenuEntries(facts)) {
        MyListMenuItem_c item;
        item.enabled = e.enabled;
        switch (e.entry) {
        case WvnPlaylistItemEntry_e::Edit:
            item.title = QStringLiteral("修改信息");
            item.icon = QStringLiteral("edit");
            item.arrow = true;
            if (e.enabled)
                item.action = [this, alive, list, index] {
                    if (!alive || !m_opt.onItemEdit || !m_opt.onItemEdit->callback)
                        return;
                    // The function is copied out of the options so that the inner step, which runs
                    // inside autoSave, holds all it needs and does not reach back into this view.
                    EditFn edit = *m_opt.onItemEdit->callback;
                    detach(dropPlaylistResult(m_ctl->autoSave([edit, list, index] { return edit(list, index); })),
                        "PlayListsDetail.edit");
                };
            break;
        case WvnPlaylistItemEntry_e::Script:
            item.title = QStringLiteral("自动任务");
            item.icon = QStringLiteral("work");
            item.depict = scriptCount(list.script);
            item.arrow = true;
            // This action does not use the view at all: store, controller and list are enough, and
            // viewListTarget finds the list again among the controller's rows. It therefore needs
            // no alive token.
            item.action = [store = m_stores.playlist, ctl = m_ctl, list] {
                detach(dropPlaylistResult(editListScript(store, list, viewListTarget(ctl))), "PlayListsDetail.script");
            };
            break;
        case WvnPlaylistItemEntry_e::Remove:
            item.title = QStringLiteral("删除");
            item.icon = QStringLiteral("subtract");
            item.action = [this, alive, list, index] {
                if (!alive)
                    return;
                RemoveFn remove = m_opt.onItemRemoveDo;
                // The question may stay open for long. From here the removal depends only on the
                // copied function, the copied list and this weak pointer, so it can go on without
                // the view but stops once the controller has gone.
                QPointer<MyListBaseStore> ctl = m_ctl;
                auto ask = [remove, ctl, list, index]() -> QCoro::Task<Behavior> {
                    auto asking = MyListPrompts::get().alert(QStringLiteral("确认删除？"), list.name);
                    if (!co_await asking || !ctl)
                        co_return std::nullopt;
                    // the lists may have been read again meanwhile: the one the question named
                    auto &lists = *static_cast<WvnPlaylistListStore *>(ctl.data());
                    // The row is looked up again by pid, because an index can point to another
                    // list by now. Example: the question was asked for row 2; if a new list was
                    // put on top meanwhile, the named list stands in row 3, and 3 is what the
                    // remove function gets. If it is not found, nothing is removed and a message
                    // says the rows have changed.
                    const auto now = lists.findAgain(index, [pid = list.pid](const PlaylistEntity_c &l) { return l.pid == pid; });
                    if (!now) {
                        MyPopup::showSWinToast(MyListBaseStore::changedTip());
                        co_return std::nullopt;
                    }
                    auto removing = remove(lists, list, *now);
                    co_await removing;
                    co_return MyListCtrlBehavior_e::SaveAndUpdate;
                };
                detach(dropPlaylistResult(m_ctl->autoSave(ask)), "PlayListsDetail.remove");
            };
            break;
        }
        out << item;
    }
    // The view's own entries come first and the controller's general ones follow, so the order in
    // the menu is set here.
    out << entries;
    MyListMenuAnswer_c answer;
    answer.title = list.name;
    answer.entries = out;
    co_return answer;
}

QCoro::Task<bool> PlayListsDetail::onReflush()
{
    // The controller may ask even when no refresh was configured; the answer is then false. The
    // methods for adding and removing follow the same pattern, with an empty behavior as the
    // answer.
    if (!m_opt.onReflush || !m_opt.onReflush->callback)
        co_return false;
    auto reloading = (*m_opt.onReflush->callback)();
    co_return co_await reloading;
}

void PlayListsDetail::onPositionTap()
{
    const PlaylistStore *store = m_stores.playlist;
    if (!store)
        return;
    // The pid is read once and copied into the predicate, which keeps the search from depending on
    // the store. If no row has this pid, the predicate matches none.
    const qint64 pid = store->slistPid();
    m_ctl->scrollToFirstWhen([pid](const PlaylistEntity_c &l, int) { return l.pid == pid; });
}

QCoro::Task<PlayListsDetail::Behavior> PlayListsDetail::onAddTap()
{
    if (!m_opt.onAddTap || !m_opt.onAddTap->callback)
        co_return std::nullopt;
    auto adding = (*m_opt.onAddTap->callback)();
    co_return co_await adding;
}

QString PlayListsDetail::onRemoveDoItemTip(int index)
{
    // The name is shown in the tip for a ticked row; an index outside the rows gives an empty
    // text.
    return index >= 0 && index < m_ctl->count() ? m_ctl->list()[index].name : QString();
}

QCoro::Task<PlayListsDetail::Behavior> PlayListsDetail::onRemoveDo(QList<int> checks)
{
    if (!m_opt.onRemoveDo || !m_opt.onRemoveDo->callback)
        co_return std::nullopt;
    auto removing = (*m_opt.onRemoveDo->callback)(std::move(checks));
    co_return co_await removing;
}

QCoro::Task<std::optional<QList<MyListMenuItem_c>>> PlayListsDetail::onMenuTap(QList<MyListMenuItem_c> entries,
    bool isEdit)
{
    // Without a page function the controller's entries go back unchanged. The music page uses the
    // function to put a refresh entry in front of them.
    if (!m_opt.onMenuTap)
        co_return entries;
    auto building = m_opt.onMenuTap(std::move(entries), isEdit);
    co_return co_await building;
}

QCoro::Task<bool> PlayListsDetail::onEditSave(bool isChange)
{
    // Leaving the edit mode without a change is a success without any call, and so is a page that
    // gave no save function. Only a real change with a callback sends the controller's rows, in
    // their new order, to be saved.
    if (!isChange || !m_opt.onEditSave || !m_opt.onEditSave->callback)
        co_return true;
    auto saving = (*m_opt.onEditSave->callback)(m_ctl->list());
    co_return co_await saving;
}

// ---------------------------------------------------------------- handlers

QList<PlaylistEntity_c> PlayListsDetail::storeLists(const PlaylistStore *store, PlayListContentType_e type)
{
    // Returns a copy of the store's collection, so the caller may change or keep it freely. No
    // store gives an empty list, which a view shows as having no rows.
    if (!store)
        return {};
    switch (type) {
    case PlayListContentType_e::Mine:
        return store->lists_my;
    case PlayListContentType_e::Star:
        return store->lists_star;
    case PlayListContentType_e::Local:
        return store->lists_local;
    }
    return {};
}

QCoro::Task<> PlayListsDetail::playlist_onItemTap(PlaylistStore *store, WvnPlaylistListStore *controller,
    PlaylistEntity_c list)
{
    // The user is read only before the first wait, so the plain pointer is not used after the
    // stores could have changed. The controller may be null, as it is for the favourites card;
    // that counts as not being in edit mode.
    const IPlaylistUserPort *user = playlistSignedInUser(store);
    const auto open = WvnPlaylistListRules::openDecision(list, controller && controller->isEdit(), user != nullptr,
        user ? user->uid() : -1);
    switch (open) {
    case WvnPlaylistOpen_e::Nothing:
        co_return;
    case WvnPlaylistOpen_e::Open: {
        // The whole record travels with the route, so the songs page gets the list as it was at
        // the tap and needs no lookup to start.
        auto opening = WvnRoute_c::toNamed(QStringLiteral("/songs"), QVariant::fromValue(list));
        co_await opening;
        co_return;
    }
    case WvnPlaylistOpen_e::Refused: {
        MyAlertOptions o;
        o.contentStr = QStringLiteral("这是一个私有歌单，不允许他人访问");
        auto showing = MySheets::showAlert(QStringLiteral("拒绝访问"), std::move(o));
        co_await showing;
        co_return;
    }
    case WvnPlaylistOpen_e::Gone:
        MyPopup::showSWinToast(QStringLiteral("不允许访问该歌单内容"));
        co_return;
    }
}

QCoro::Task<PlayListsDetail::Behavior> PlayListsDetail::createdPlaylist_onAddTap(PlaylistStore *storeNow,
    WvnPlaylistListStore *controller, PlayListContentType_e type)
{
    // Starred lists are not created by the user, so there is no page to open for them and the
    // answer comes at once.
    if (type == PlayListContentType_e::Star)
        co_return MyListCtrlBehavior_e::ExitAndUpdate;
    const QPointer<PlaylistStore> store = storeNow;
    QPointer<MyListBaseStore> ctl = controller;
    auto opening = WvnRoute_c::toNamed(QStringLiteral("/playlist/addlist"), QVariant::fromValue(int(type)));
    const QVariant result = co_await opening;
    // Only an exact true from the page counts as created. Going back without saving ends here with
    // None, and the rows stay as they are.
    if (!isTrueResult(result))
        co_return MyListCtrlBehavior_e::None;
    // The weak pointer is the test and the plain pointer beside it is what gets used. A plain
    // pointer alone could not show that the controller was destroyed while the page was open.
    if (ctl)
        controller->update_list(storeLists(store, type), false);
    co_return MyListCtrlBehavior_e::ExitAndUpdate;
}

QCoro::Task<PlayListsDetail::Behavior> PlayListsDetail::playlist_onRemoveTap(PlaylistStore *storeNow,
    PlayListContentType_e type, WvnPlaylistListStore *controller, QList<int> indexes)
{
    const QPointer<PlaylistStore> store = storeNow;
    if (!store || !controller)
        co_return std::nullopt;
    QPointer<MyListBaseStore> ctl = controller;
    // the lists first: the controller's items may change while a call is awaited
    QList<PlaylistEntity_c> lists;
    // Sorted and then walked from the end, so the lists are gathered from the last row to the
    // first: ticks 1, 4, 2 give rows 4, 2, 1. An index outside the rows is skipped.
    std::sort(indexes.begin(), indexes.end());
    for (auto it = indexes.crbegin(); it != indexes.crend(); ++it)
        if (*it >= 0 && *it < controller->count())
            lists << controller->list()[*it];
    bool unstarred = false;
    for (const PlaylistEntity_c &list : lists) {
        // Tested before every list, since each request before it was a wait in which the store may
        // have gone. Lists already removed stay removed; the remaining ones are left.
        if (!store)
            co_return std::nullopt;
        switch (type) {
        case PlayListContentType_e::Local: {
            auto removing = store->localDB_removeList(list.pid);
            co_await removing;
            break;
        }
        case PlayListContentType_e::Star: {
            auto removing = store->post_removeStarList(list, false);
            // The await stands on the left of the || on purpose: with the flag first, the first
            // success would short-circuit the expression and the later requests would not be
            // awaited. The flag ends true if at least one list was unstarred.
            unstarred = co_await removing || unstarred;
            break;
        }
        case PlayListContentType_e::Mine: {
            auto removing = store->post_removelist(list);
            co_await removing;
            break;
        }
        }
    }
    if (!store)
        co_return std::nullopt;
    QList<PlaylistEntity_c> items;
    // Where the new rows come from depends on the collection. Local lists are read from the
    // database again, starred ones from the store after one reload for all removals together, and
    // created ones straight from the store.
    if (type == PlayListContentType_e::Local) {
        auto reading = store->localDB_getList();
        items = co_await reading;
    } else if (type == PlayListContentType_e::Star) {
        // the starred collection is read again once, so the unstarred lists leave the view
        if (unstarred) {
            auto reloading = store->load_playlist_star();
            co_await reloading;
        }
        items = storeLists(store, type);
    } else {
        items = storeLists(store, type);
    }
    if (ctl)
        controller->update_list(std::move(items));
    co_return MyListCtrlBehavior_e::ExitAndUpdate;
}

QCoro::Task<bool> PlayListsDetail::playlist_onEditSave(PlaylistStore *storeNow, PlayListContentType_e type,
    QList<PlaylistEntity_c> lists)
{
    const QPointer<PlaylistStore> store = storeNow;
    if (!store)
        co_return false;
    // Only the ids are sent, in the order of the rows, because the save concerns the order of the
    // collection and not the contents of its lists.
    QList<qint64> pids;
    pids.reserve(lists.size());
    for (const PlaylistEntity_c &l : lists)
        pids << l.pid;
    switch (type) {
    case PlayListContentType_e::Local: {
        auto saving = store->localDB_setListPids(pids);
        co_await saving;
        auto reading = store->localDB_getList();
        co_await reading;
        co_return true;
    }
    case PlayListContentType_e::Star: {
        auto posting = store->post_setStarLists(pids);
        const bool ok = co_await posting;
        // The reload runs detached, so the edit mode gets its answer without waiting for it. After
        // a refused order nothing is reloaded and the false answer goes back to the controller.
        if (ok && store)
            detach(dropPlaylistResult(store->load_playlist_star()), "PlayListsDetail.reloadStar");
        co_return ok;
    }
    case PlayListContentType_e::Mine: {
        auto posting = store->post_setCreatedLists(pids);
        const bool ok = co_await posting;
        if (ok && store)
            detach(dropPlaylistResult(store->load_playList_create()), "PlayListsDetail.reloadCreated");
        co_return ok;
    }
    }
    co_return false;
}

namespace {
QCoro::Task<bool> reflushPlaylists(PlaylistStore *storeNow, WvnPlaylistListStore *controller, PlayListContentType_e type)
{
    const QPointer<PlaylistStore> store = storeNow;
    if (!store)
        co_return false;
    QPointer<MyListBaseStore> ctl = controller;
    bool ok = false;
    // There are only two ways to load here: starred lists, and everything else as created lists.
    // Local lists must not be sent through this function; the music page gives them no refresh
    // entry.
    if (type == PlayListContentType_e::Star) {
        auto loading = store->load_playlist_star();
        ok = co_await loading;
    } else {
        auto loading = store->load_playList_create();
        ok = co_await loading;
    }
    // The rows are replaced only after a successful load, so a failed refresh keeps what was shown
    // and does not empty the view.
    if (ok && ctl)
        controller->update_list(PlayListsDetail::storeLists(store, type));
    co_return ok;
}
} // namespace

QCoro::Task<bool> PlayListsDetail::createdPlaylist_onReflush(PlaylistStore *store, WvnPlaylistListStore *controller)
{
    return reflushPlaylists(store, controller, PlayListContentType_e::Mine);
}

QCoro::Task<bool> PlayListsDetail::starPlaylist_onReflush(PlaylistStore *store, WvnPlaylistListStore *controller)
{
    return reflushPlaylists(store, controller, PlayListContentType_e::Star);
}

QCoro::Task<PlayListsDetail::Behavior> PlayListsDetail::createdPlaylist_onItemEdit(PlaylistStore *storeNow,
    PlaylistEntity_c list, int)
{
    const QPointer<PlaylistStore> store = storeNow;
    auto opening = WvnRoute_c::toNamed(QStringLiteral("/playlist/editlist"), QVariant::fromValue(list));
    const QVariant result = co_await opening;
    // Any valid, non-null result from the editor counts as a change, unlike the add page, which
    // has to answer exactly true. Without one the created lists are not loaded again.
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    if (!store)
        co_return std::nullopt;
    auto loading = store->load_playList_create();
    co_await loading;
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

void PlayListsDetail::initControllerWorker(PlaylistViewStores stores, MyListBaseStore &controller)
{
    // The controller is both the captured pointer and the context object of the connections, so Qt
    // drops them when it is destroyed and the lambdas cannot run on a dead controller.
    MyListBaseStore *c = &controller;
    // A change of the playing list only concerns the selection mark, so it is reported as
    // selectedChanged. Changes of the user go through the general notify instead.
    if (PlaylistStore *store = stores.playlist)
        QObject::connect(store, &PlaylistStore::slistChanged, c, [c] { c->selectedChanged(); });
    if (UserStore *user = stores.user) {
        QObject::connect(user, &UserStore::userChanged, c, [c] { c->notify(); });
        QObject::connect(user, &UserStore::isLoginChanged, c, [c] { c->notify(); });
    }
}

// ---------------------------------------------------------------- favourites card

BuildPlaylistFavory::BuildPlaylistFavory(const AppStores &stores, QObject *parent)
    : QObject(parent), m_store(stores.playlist)
{
    // The card keeps no copy of the favourites list. It reads the store at each request, and the
    // store's general change signal tells its readers to ask again.
    if (m_store)
        connect(m_store, &MyStore::changed, this, &BuildPlaylistFavory::changed);
}

BuildPlaylistFavory *BuildPlaylistFavory::create(QQmlEngine *engine, QJSEngine *)
{
    // Does not create anything: it looks up the object that wvnProvidePlaylistViews registered for
    // this engine. The name has to be the same in both places, and the object must be registered
    // before QML first asks for it.
    return QmlSingletons::instanceFor<BuildPlaylistFavory>(engine, "PlaylistFavory");
}

QString BuildPlaylistFavory::icon() const
{
    return m_store ? m_store->list_favory.icon.toString() : QString();
}

QString BuildPlaylistFavory::pidText() const
{
    return m_store ? QString::number(m_store->list_favory.pid) : QString();
}

QVariantMap BuildPlaylistFavory::songNumTag() const
{
    // Without a store the tag is built for 0 songs, so the shape of the map stays the same for its
    // reader.
    return WvnPlaylistListRules::buildSongNumTag(m_store ? m_store->list_favory.song_num : 0).toMap();
}

void BuildPlaylistFavory::tap()
{
    detach(defaultTap(m_store), "BuildPlaylistFavory.tap");
}

void BuildPlaylistFavory::openMenu()
{
    detach(showMenu(m_store), "BuildPlaylistFavory.menu");
}

QCoro::Task<> BuildPlaylistFavory::defaultTap(PlaylistStore *store)
{
    // The favourites need an account, so a missing store and a signed-out user get the same
    // message, and no page is opened. Otherwise the card follows the same opening rules as a row,
    // with no controller behind it.
    if (!store || !playlistSignedIn(store)) {
        MyPopup::showSWinToast(QStringLiteral("请登录账号"));
        co_return;
    }
    auto opening = PlayListsDetail::playlist_onItemTap(store, nullptr, store->list_favory);
    co_await opening;
}

QCoro::Task<> BuildPlaylistFavory::showMenu(PlaylistStore *playlists)
{
    const QPointer<PlaylistStore> store = playlists;
    if (!store || !playlistSignedIn(store)) {
        MyPopup::showSWinToast(QStringLiteral("请登录账号"));
        co_return;
    }
    QList<MySettingListItemData_c> rows;
    MySettingListItemData_c edit;
    edit.leaderSvgName = QStringLiteral("edit");
    edit.title = QStringLiteral("修改信息");
    edit.trailing = MySettingTrailing_e::Arrow;
    edit.onTap = [store](MySimpleListController *, const MySettingListItemData_c &, int) {
        closeTopSheet();
        // The store is passed as an argument and not captured. A coroutine keeps its parameters in
        // its own frame, while captures belong to the lambda object, which is a temporary here and
        // is gone after the first suspension.
        detach([](QPointer<PlaylistStore> store) -> QCoro::Task<> {
            if (!store)
                co_return;
            auto opening = WvnRoute_c::toNamed(QStringLiteral("/playlist/editlist"),
                QVariant::fromValue(store->list_favory));
            const QVariant result = co_await opening;
            // The favourites are loaded again only if the editor returned something and the store
            // still exists; a plain return from the page changes nothing.
            if (!result.isValid() || result.isNull() || !store)
                co_return;
            auto loading = store->load_playlist_favory();
            co_await loading;
        }(store), "BuildPlaylistFavory.edit");
    };
    rows << edit;
    const WvnPlaylistViewPorts &ports = WvnPlaylistViewPorts::get();
    // The task row needs both the plugin and the sheet function, so it is left out as a whole when
    // one is missing. Its number is taken when the menu opens and does not follow later changes.
    if (ports.scriptPlugin && ports.showControlScript) {
        MySettingListItemData_c script;
        script.leaderSvgName = QStringLiteral("work");
        script.title = QStringLiteral("自动任务");
        script.trailing = MySettingTrailing_e::Text;
        script.trailingText = scriptCount(store->list_favory.script);
        script.onTap = [store](MySimpleListController *, const MySettingListItemData_c &, int) {
            closeTopSheet();
            // The favourites record is read at the tap and not when the menu was built, so the
            // sheet starts from the tasks the store holds now.
            if (store)
                detach(dropPlaylistResult(editListScript(store, store->list_favory, favouriteListTarget(store))),
                    "BuildPlaylistFavory.script");
        };
        rows << script;
    }
    auto showing = MySheets::showSelect(QStringLiteral("更多"), std::move(rows));
    co_await showing;
}

// ---------------------------------------------------------------- the picker

PlayListContentType_e WvnSelectPlaylistSheet::startType(bool signedIn, PlayListContentType_e musicPage)
{
    // Signed out, only local lists can be chosen, so the picker starts there whatever page was
    // open before. Signed in, it starts with the type the music page shows.
    return signedIn ? musicPage : PlayListContentType_e::Local;
}

WvnSelectPlaylistSheet::WvnSelectPlaylistSheet(PlaylistViewStores stores, PlayListContentType_e type,
    QObject *parent, Source source)
    : QObject(parent), m_stores(stores), m_type(type), m_source(std::move(source))
{
    // Builds one controller and view pair for each collection. The options switch off what a
    // choice does not need: ticking, dragging, the row menu and the edit mode. What remains is
    // choosing a row and creating a new list.
    const auto make = [this](PlayListContentType_e t, std::unique_ptr<WvnPlaylistListStore> &ctl,
                          std::unique_ptr<PlayListsDetail> &view) {
        ctl = PlayListsDetail::makeController(m_stores, listsOf(t));
        PlayListsDetail::Options o;
        const bool local = t == PlayListContentType_e::Local;
        o.key = local ? QStringLiteral("Local") : QStringLiteral("Mine");
        o.enableCheck = false;
        o.enableDrop = false;
        o.hideItemMenu = true;
        o.onEditOpen = MyListCtrlBtnState_e::Hide;
        o.selected = [](const PlaylistEntity_c &, int) { return false; };
        // The handlers hold the controller as a plain pointer, taken from the unique_ptr that this
        // object owns. The function stores controller and view in the caller's members, so both
        // are there as long as the sheet object is.
        WvnPlaylistListStore *c = ctl.get();
        o.onAddTap = MyListCtrlBtn_c<PlayListsDetail::AddFn>{MyListCtrlBtnState_e::Show,
            PlayListsDetail::AddFn([store = m_stores.playlist, c, t] {
                return PlayListsDetail::createdPlaylist_onAddTap(store, c, t);
            })};
        o.onItemTap = [this](const PlaylistEntity_c &list, int) { choose(list); };
        o.emptyButton = local ? QStringLiteral("创建本地歌单") : QStringLiteral("创建在线歌单");
        view = std::make_unique<PlayListsDetail>(m_stores, c, std::move(o));
    };
    make(PlayListContentType_e::Local, m_localCtl, m_local);
    make(PlayListContentType_e::Mine, m_mineCtl, m_mine);
}

// The adapter is cleared before each controller is released, so no call reaches a view during the
// teardown. The views are members and still exist in this body; they go afterwards.
WvnSelectPlaylistSheet::~WvnSelectPlaylistSheet()
{
    m_localCtl->setAdapter(nullptr);
    m_mineCtl->setAdapter(nullptr);
    m_localCtl.reset();
    m_mineCtl.reset();
}

void WvnSelectPlaylistSheet::setContentType(int type)
{
    // A number outside the range is ignored, and so is the type already shown, which spares an
    // update of the rows and a signal that would report no change.
    if (type < int(PlayListContentType_e::Mine) || type > int(PlayListContentType_e::Local) || type == int(m_type))
        return;
    m_type = PlayListContentType_e(type);
    // the shown collection is read afresh from the store
    if (m_type == PlayListContentType_e::Local)
        m_localCtl->update_list(listsOf(m_type));
    else if (m_type == PlayListContentType_e::Mine)
        m_mineCtl->update_list(listsOf(m_type));
    emit contentTypeChanged();
}

QList<PlaylistEntity_c> WvnSelectPlaylistSheet::listsOf(PlayListContentType_e type) const
{
    // A source given by the caller replaces the store completely; the demo uses this to fill the
    // picker with made-up lists.
    return m_source ? m_source(type) : PlayListsDetail::storeLists(m_stores.playlist, type);
}

void WvnSelectPlaylistSheet::chooseFavory()
{
    const PlaylistStore *store = m_stores.playlist;
    if (!store || !playlistSignedIn(store)) {
        MyPopup::showSWinToast(QStringLiteral("请登录账号"));
        return;
    }
    choose(store->list_favory);
}

void WvnSelectPlaylistSheet::choose(PlaylistEntity_c list)
{
    // The first choice stands. A second tap while the sheet is closing would otherwise replace the
    // result and send the signal again.
    if (m_result)
        return;
    m_result = std::move(list);
    emit chosen();
}

QCoro::Task<std::optional<PlaylistEntity_c>> WvnSelectPlaylistSheet::showSelectPlaylist(PlaylistViewStores stores,
    QString title, Source source)
{
    // The port that names the music page's type may be unset; the created lists are then the
    // default. A signed-out user still starts with the local ones, because startType puts that
    // first.
    const auto &musicPage = WvnPlaylistViewPorts::get().musicPageType;
    const PlayListContentType_e type
        = startType(playlistSignedIn(stores.playlist), musicPage ? musicPage() : PlayListContentType_e::Mine);
    QPointer<WvnSelectPlaylistSheet> sheet =
        new WvnSelectPlaylistSheet(stores, type, &MySheets::get(), std::move(source));
    // Filled by the first sheet that opens after the connection below, so it must be connected
    // before showBottomSheet is called. Both lambdas hold this local by reference, which is valid
    // while the coroutine is suspended because it lives in the coroutine's frame.
    QPointer<MySheet> shown;
    auto onOpened = connect(&MySheets::get(), &MySheets::sheetOpened, sheet, [&shown](MySheet *s) {
        if (!shown)
            shown = s;
    });
    // a choice closes the sheet it was made in
    connect(sheet, &WvnSelectPlaylistSheet::chosen, sheet, [&shown] {
        if (shown && !shown->isClosed())
            MySheets::get().close(shown);
    });
    MyBottomSheetOptions options;
    options.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    options.contentProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet.data())}};
    auto showing = MySheets::showBottomSheet(std::move(title),
        WvnRoute_c::shellPage(QStringLiteral("SelectPlaylistContent.qml")), std::move(options));
    co_await showing;
    // The connection has to end here, before the frame with the captured variable goes; a sheet
    // opened later would otherwise write to a variable that no longer exists.
    QObject::disconnect(onOpened);
    std::optional<PlaylistEntity_c> result;
    // The result is copied out before the object is scheduled for deletion. It is empty if the
    // sheet was closed without a choice. The remaining signals are cut first, because the chosen
    // handler also refers to a local of this function.
    if (sheet) {
        result = sheet->result();
        sheet->disconnect();
        sheet->deleteLater();
    }
    co_return result;
}

// ---------------------------------------------------------------- add songs

int SongBottomSheet::appendSongToPlaylist(PlaylistStore *store, QList<SongEntity_c> songs)
{
    // The number shown is what the queue reports as added, which can be lower than the number
    // passed in; without a store it is 0 and the message still appears.
    const int added = store ? int(store->queue().slist_addSongs(songs)) : 0;
    MyPopup::showSWinToast(QStringLiteral("『去重』已添加%1首到播放列表").arg(added));
    return added;
}

QCoro::Task<bool> SongBottomSheet::showAppendSongToList(PlaylistViewStores stores, QList<SongEntity_c> songs)
{
    // Nothing to add counts as done, so the picker is not opened for an empty selection.
    if (songs.isEmpty())
        co_return true;
    const QPointer<PlaylistStore> store = stores.playlist;
    auto picking =
        WvnSelectPlaylistSheet::showSelectPlaylist(stores, QStringLiteral("『%1首』添加到歌单").arg(songs.size()));
    const std::optional<PlaylistEntity_c> list = co_await picking;
    // Closing the picker without a choice is reported as false, the same as a failed save, but
    // without an error message.
    if (!list)
        co_return false;
    auto adding = appendSongsToList(store, *list, std::move(songs));
    co_return co_await adding;
}

QCoro::Task<bool> SongBottomSheet::appendSongsToList(PlaylistStore *storeNow, PlaylistEntity_c list,
    QList<SongEntity_c> songs)
{
    MyPopup::showEasyLoading(QStringLiteral("正在复制..."));
    const QPointer<PlaylistStore> store = storeNow;
    // the message takes the loading box's place, with the reason when there is one
    const auto fail = [](const QString &why = QString()) {
        MyPopup::showSWinToast(why.isEmpty() ? QStringLiteral("添加失败") : QStringLiteral("添加失败：") + why);
        return false;
    };
    if (!store)
        co_return fail();
    // A local list needs no owner check and no account. Any other list must belong to the
    // signed-in user, or the songs are not added.
    const bool local = list.type == 101;
    if (!local && !PlayListsDetail::isOwnList(store, list)) {
        MyPopup::showSWinToast(QStringLiteral("不可以选择这个歌单"));
        co_return fail();
    }
    // Only local lists are looked up by pid; for others an existing store is enough. The captured
    // list is this coroutine's own parameter, so the reference stays valid across the waits.
    const auto stillThere = [&list, &store] {
        const PlaylistStore *now = store;
        return now && (list.type != 101 || std::any_of(now->lists_local.cbegin(), now->lists_local.cend(),
                                                       [&list](const PlaylistEntity_c &l) { return l.pid == list.pid; }));
    };
    // a copy: the store's record changes only once the songs are saved
    PlaylistEntity_c target = list;
    // A record can arrive without its songs, as rows of a list view need only the count. The save
    // sends the whole song list, so the existing songs must be read first or the new ones would
    // replace them.
    if (!target.songAvailable) {
        auto loading = store->load_playList_song(target);
        const auto loaded = co_await loading;
        if (!store)
            co_return false;
        if (!loaded)
            co_return fail(QStringLiteral("读取歌单的歌曲失败")); // never save over songs that could not be read
        target.setSongs(*loaded);
    }
    // the list was removed while its songs were read
    if (!stillThere())
        co_return fail(QStringLiteral("该歌单已被删除"));
    // The count returned here is what the success message reports, and it may differ from the size
    // of the selection. The stored song number is then taken from the merged list and not added
    // up, so the two cannot drift apart.
    const qsizetype added = target.prevSongs(songs);
    target.song_num = target.song.size();
    bool ok = false;
    if (local) {
        auto saving = store->localDB_setSongs(target);
        ok = co_await saving;
    } else {
        auto posting = store->post_setSong(target);
        ok = co_await posting;
    }
    if (!store)
        co_return false;
    if (!ok)
        co_return fail(local ? QStringLiteral("保存歌单失败") : QString());
    // The catalogue receives the merged record only at this point, after the save. Each failure
    // above returns earlier and leaves the store's record as it was.
    store->catalogue().replaceListRecord(target);
    MyPopup::showEasySuccess(QStringLiteral("『去重』已添加%1首").arg(added));
    co_return true;
}

// ---------------------------------------------------------------- ports

void wvnInstallPlaylistViewPorts(PlaylistViewStores stores)
{
    WvnSongListPorts &p = WvnSongListPorts::get();
    // the stores as they are at the answer: none once the root let them go
    const QPointer<PlaylistStore> playlist = stores.playlist;
    const QPointer<UserStore> user = stores.user;
    const QPointer<SettingStore> setting = stores.setting;
    // The weak pointers are turned back into plain store pointers at each call, so a store that
    // has gone arrives as null and the functions behind the port take their path for a missing
    // store.
    p.appendToOther = [playlist, user, setting](QList<SongEntity_c> songs) {
        return SongBottomSheet::showAppendSongToList({playlist, user, setting}, std::move(songs));
    };
    p.appendToPlaylist = [playlist](QList<SongEntity_c> songs) {
        SongBottomSheet::appendSongToPlaylist(playlist, std::move(songs));
    };
}

void wvnProvidePlaylistViews(const AppStores &stores, QQmlEngine *engine, QObject *owner)
{
    // Each object is registered under the name its create() function looks up, so the two strings
    // must be changed together. The owner passed in becomes the parent and ends the objects'
    // lives.
    QmlSingletons::provide(engine, "PlaylistFavory", new BuildPlaylistFavory(stores, owner));
    QmlSingletons::provide(engine, "WvnMusicPlaylists", new WvnMusicPlaylists(stores, owner));
}

// ---------------------------------------------------------------- the music page

WvnMusicPlaylists::WvnMusicPlaylists(const AppStores &stores, QObject *parent)
    : QObject(parent), m_stores(PlaylistViewStores::of(stores))
{
    // the handlers run at a tap, when the store may have gone
    const QPointer<PlaylistStore> store = m_stores.playlist;
    using T = PlayListContentType_e;
    using CB = MyListCtrlBtnState_e;
    const QString position = QStringLiteral("滚动到正在播放的歌单");
    for (const T t : {T::Mine, T::Star, T::Local}) {
        // The enum value is also the slot in the controller and view arrays, here and in follow().
        // A new type therefore needs a matching slot as well as a place in these loops.
        const int i = int(t);
        m_ctls[i] = PlayListsDetail::makeController(m_stores, PlayListsDetail::storeLists(store, t));
        WvnPlaylistListStore *c = m_ctls[i].get();
        PlayListsDetail::Options o;
        o.positionBtnTitle = position;
        o.emptyText = QStringLiteral("暂无歌单");
        o.onRemoveDo = MyListCtrlBtn_c<PlayListsDetail::RemoveTickedFn>{CB::Show,
            PlayListsDetail::RemoveTickedFn([store, c, t](QList<int> checks) {
                return PlayListsDetail::playlist_onRemoveTap(store, t, c, std::move(checks));
            })};
        o.onEditSave = MyListCtrlBtn_c<PlayListsDetail::SaveFn>{CB::Show,
            PlayListsDetail::SaveFn([store, t](QList<PlaylistEntity_c> lists) {
                return PlayListsDetail::playlist_onEditSave(store, t, std::move(lists));
            })};
        // Starred lists get no add button, because they enter the collection by a star and not by
        // being created.
        if (t != T::Star)
            o.onAddTap = MyListCtrlBtn_c<PlayListsDetail::AddFn>{CB::Show,
                PlayListsDetail::AddFn([store, c, t] { return PlayListsDetail::createdPlaylist_onAddTap(store, c, t); })};
        // the menu's "删除" is the ticked-rows removal of one row
        o.onItemRemoveDo = [store, t](WvnPlaylistListStore &ctl, PlaylistEntity_c, int index) -> QCoro::Task<bool> {
            auto removing = PlayListsDetail::playlist_onRemoveTap(store, t, &ctl, {index});
            // The row menu only needs a yes or no. An empty behavior, the answer when the store
            // went away during the removal, becomes false.
            co_return (co_await removing).has_value();
        };
        switch (t) {
        case T::Mine:
            o.key = QStringLiteral("Mine");
            o.enable_itemScript = true;
            o.onItemEdit = MyListCtrlBtn_c<PlayListsDetail::EditFn>{CB::Show,
                PlayListsDetail::EditFn([store](PlaylistEntity_c list, int index) {
                    return PlayListsDetail::createdPlaylist_onItemEdit(store, std::move(list), index);
                })};
            break;
        case T::Star:
            o.key = QStringLiteral("Star");
            o.removeTipTitle = QStringLiteral("取消收藏");
            // The starred view alone also offers the refresh event of the list itself; created
            // lists are refreshed through the menu entry added further down.
            o.onReflush = MyListEvent_c<PlayListsDetail::ReflushFn>{MyListEventState_e::Enable,
                PlayListsDetail::ReflushFn([store, c] { return PlayListsDetail::starPlaylist_onReflush(store, c); })};
            break;
        case T::Local:
            o.key = QStringLiteral("Local");
            o.enable_itemScript = true;
            // the list editor, then the local lists read again
            o.onItemEdit = MyListCtrlBtn_c<PlayListsDetail::EditFn>{CB::Show,
                PlayListsDetail::EditFn([store, c](PlaylistEntity_c list, int) -> QCoro::Task<PlayListsDetail::Behavior> {
                    QPointer<MyListBaseStore> ctl = c;
                    const QPointer<PlaylistStore> stillStore = store;
                    auto opening = WvnRoute_c::toNamed(QStringLiteral("/playlist/editlist"), QVariant::fromValue(list));
                    const QVariant result = co_await opening;
                    // The editor's result and the store are both checked before the database is
                    // read. An editor left without a result leaves the local rows as they are and
                    // ends the action.
                    if (!result.isValid() || result.isNull() || !stillStore)
                        co_return std::nullopt;
                    auto reading = stillStore->localDB_getList();
                    QList<PlaylistEntity_c> lists = co_await reading;
                    if (ctl)
                        c->update_list(std::move(lists), false);
                    co_return MyListCtrlBehavior_e::SaveAndUpdate;
                })};
            break;
        }
        // Local lists have no server copy to load again, so they get no refresh entry.
        if (t != T::Local) {
            // "刷新" in the control bar's menu
            o.onMenuTap = [store, c, t](QList<MyListMenuItem_c> entries, bool)
                -> QCoro::Task<std::optional<QList<MyListMenuItem_c>>> {
                MyListMenuItem_c reload;
                reload.title = QStringLiteral("刷新");
                reload.icon = QStringLiteral("refresh");
                QPointer<MyListBaseStore> ctl = c;
                reload.action = [store, ctl, c, t] {
                    // The action may run after the menu was built and the controller has gone. The
                    // weak pointer is tested first, and only then is the plain pointer beside it
                    // used.
                    if (!ctl)
                        return;
                    detach(dropPlaylistResult(t == T::Star ? PlayListsDetail::starPlaylist_onReflush(store, c)
                                                           : PlayListsDetail::createdPlaylist_onReflush(store, c)),
                        "MusicPage.reflush");
                };
                entries.prepend(reload);
                co_return entries;
            };
        }
        // The options are moved in last, after the type-specific part has been filled in; the view
        // takes its hooks from this final state.
        m_views[i] = std::make_unique<PlayListsDetail>(m_stores, c, std::move(o));
    }
    if (store) {
        // Local changes have a signal of their own, so both are connected to the same slot. It may
        // run twice for one change, which costs little because follow() compares before it
        // updates.
        connect(store, &PlaylistStore::listsLocalChanged, this, &WvnMusicPlaylists::follow);
        connect(store, &MyStore::changed, this, &WvnMusicPlaylists::follow);
    }
}

WvnMusicPlaylists *WvnMusicPlaylists::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::instanceFor<WvnMusicPlaylists>(engine, "WvnMusicPlaylists");
}

WvnMusicPlaylists::~WvnMusicPlaylists()
{
    // Controllers are cut off from their views and released here, while the views still exist, so
    // no row update reaches a view that is already gone.
    for (auto &c : m_ctls) {
        c->setAdapter(nullptr);
        c.reset();
    }
}

void WvnMusicPlaylists::follow()
{
    using T = PlayListContentType_e;
    for (const T t : {T::Mine, T::Star, T::Local}) {
        WvnPlaylistListStore *c = m_ctls[int(t)].get();
        // a reorder or a removal under way keeps its items
        if (c->isEdit())
            continue;
        QList<PlaylistEntity_c> lists = PlayListsDetail::storeLists(m_stores.playlist, t);
        // Most store changes do not concern all three collections, so an equal list is left alone
        // and its view is not rebuilt for nothing.
        if (lists != c->list())
            c->update_list(std::move(lists));
    }
}

// ---------------------------------------------------------------- the demo

QList<PlaylistEntity_c> WvnPlaylistsDemo::generate(int n)
{
    static const QStringList names = {QStringLiteral("深夜电台"), QStringLiteral("Morning Run"),
        QStringLiteral("雨天的钢琴曲，适合安静地读一本很长很长的书"), QStringLiteral("周末"), QStringLiteral("Lo-Fi 学习")};
    static const qint64 access[] = {200, 100, 0};
    QList<PlaylistEntity_c> out;
    // Each field cycles with its own period so that the rows mix their cases. Row i = 8 gives pid
    // 1008, uid 1, the fourth name with the number 9, state 400 (unavailable), access 0, no star
    // and 8*8*8*37 = 18944 songs. With 40 rows, the indexes 8, 17, 26 and 35 are unavailable.
    for (int i = 0; i < n; ++i) {
        PlaylistEntity_c p;
        p.pid = 1000 + i;
        p.uid = i % 4 == 0 ? 1 : 2;
        p.name = names[i % names.size()] + QStringLiteral(" %1").arg(i + 1);
        p.state = i % 9 == 8 ? 400 : 200;
        p.access = access[i % 3];
        p.type = 200;
        p.song_num = qint64(i) * i * i * 37;
        p.isstar = i % 3 == 1;
        out << p;
    }
    return out;
}

WvnPlaylistsDemo::WvnPlaylistsDemo(PlaylistViewStores stores, QObject *parent)
    : QObject(parent), m_stores(stores)
{
    const QList<PlaylistEntity_c> lists = generate(40);
    PlayListsDetail::Options o;
    o.key = QStringLiteral("Demo");
    o.showAccess = true;
    o.showPid = true;
    o.positionBtnTitle = QStringLiteral("滚动到正在播放的歌单");
    // An empty handler replaces the default tap, so a made-up list does not open the songs page.
    o.onItemTap = [](const PlaylistEntity_c &, int) {};
    m_listCtl = PlayListsDetail::makeController(stores, lists);
    // The options are passed as a copy, since the grid view below uses the same set again. Both
    // views also start from the same generated lists, each with its own controller.
    m_lists = std::make_unique<PlayListsDetail>(stores, m_listCtl.get(), o);
    MyListOptions_c g;
    g.layoutType = MyListLayoutType_e::GridBox;
    m_gridCtl = PlayListsDetail::makeController(stores, lists, g);
    m_grid = std::make_unique<PlayListsDetail>(stores, m_gridCtl.get(), o);
}

void WvnPlaylistsDemo::showPicker()
{
    WvnSelectPlaylistSheet::Source lists = [](PlayListContentType_e type) {
        QList<PlaylistEntity_c> out = generate(type == PlayListContentType_e::Local ? 6 : 12);
        // The generator makes lists of type 200, so the local ones are changed to 101 to be
        // treated as local lists.
        if (type == PlayListContentType_e::Local)
            for (PlaylistEntity_c &p : out)
                p.type = 101;
        return out;
    };
    // The handler has to disconnect itself, but its connection exists only once connect has
    // returned. The shared holder is captured empty and filled afterwards, so the handler finds
    // the finished connection in it when a sheet opens.
    auto onOpened = std::make_shared<QMetaObject::Connection>();
    *onOpened = connect(&MySheets::get(), &MySheets::sheetOpened, this, [this, onOpened](MySheet *s) {
        // The first sheet to open after the connection is taken as the picker and remembered, so
        // the destructor can close it. Later sheets are not recorded.
        m_picker = s;
        disconnect(*onOpened);
    });
    detach(dropPlaylistResult(
               WvnSelectPlaylistSheet::showSelectPlaylist(m_stores, QStringLiteral("『3首』添加到歌单"), std::move(lists))),
        "WvnPlaylistsDemo::showPicker");
}

WvnPlaylistsDemo::~WvnPlaylistsDemo()
{
    // A picker still open is closed together with the demo. The controllers are released
    // afterwards in the usual order, adapter first.
    if (m_picker && !m_picker->isClosed())
        MySheets::get().close(m_picker);
    m_listCtl->setAdapter(nullptr);
    m_gridCtl->setAdapter(nullptr);
    m_listCtl.reset();
    m_gridCtl.reset();
}
