/*
 * Runs a list's behaviour between its view and its adapter. Taps, menu entries and control names
 * start coroutine flows that await an adapter hook, check through m_alive that the controller
 * still exists, then change the model, the checks and the flags, and emit changed() so views read
 * the state again. What an add, remove or move hook answers passes through autoSave to
 * applyBehavior, which may lead on into the save flow. Edit mode is bracketed by a model snapshot:
 * editOpen takes it, editExit drops it, and a failed save can go back to it. Scrolling only works
 * out a target and emits a request.
 */
#include "quillon/componets/global/list_store.h"

#include "quillon/componets/global/scale.h"
#include "quillon/manager/popup.h"
#include "quillon/store/theme_store_base.h"

#include <QJSEngine>
#include <QSet>
#include <algorithm>

// ---------------------------------------------------------------- adapter defaults

MyListAdapter::~MyListAdapter() = default;

// The answer's title and depict stay unset, so onItemMenuDo falls back to its own title and an
// empty text.
QCoro::Task<std::optional<MyListMenuAnswer_c>> MyListAdapter::onItemMenu(int, QList<MyListMenuItem_c> entries)
{
    MyListMenuAnswer_c answer;
    answer.entries = std::move(entries);
    co_return answer;
}

// False makes reflushDo report Fail; this runs only when hooks() enables refresh without an
// override here.
QCoro::Task<bool> MyListAdapter::onReflush()
{
    co_return false;
}

// None leaves m_noMore false in loadMoreDo, so the list does not count as finished.
QCoro::Task<MyListLoadResult_e> MyListAdapter::onLoadMore()
{
    co_return MyListLoadResult_e::None;
}

// No behavior is treated as None by applyBehavior: nothing is saved, opened or closed.
QCoro::Task<std::optional<MyListCtrlBehavior_e>> MyListAdapter::onAddTap()
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> MyListAdapter::onRemoveDo(QList<int>)
{
    co_return std::nullopt;
}

// An override that answers nullopt stops the sheet from opening, because onMenuTapDo returns
// before the prompt.
QCoro::Task<std::optional<QList<MyListMenuItem_c>>> MyListAdapter::onMenuTap(QList<MyListMenuItem_c> entries, bool)
{
    co_return entries;
}

QCoro::Task<bool> MyListAdapter::onEditOpen()
{
    co_return true;
}

QCoro::Task<bool> MyListAdapter::onEditSave(bool)
{
    co_return true;
}

// False hands the decision back to onEditSaveDo, which then refreshes or restores the snapshot.
QCoro::Task<bool> MyListAdapter::onEditDiscard()
{
    co_return false;
}

// ---------------------------------------------------------------- controller

namespace {
// detach() takes void tasks; the flows' results are for awaiting callers only
template<typename T>
QCoro::Task<> dropResult(QCoro::Task<T> task)
{
    // The task is taken by value, so it lives in this coroutine's frame until it has finished.
    co_await std::move(task);
}
} // namespace

MyListBaseStore::MyListBaseStore(MyListModel *model, MyListOptions_c options, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_adapter(&m_noHooks)
    , m_isAllShimmer(options.isAllShimmer)
{
    // As a child object the model is destroyed with the controller, so callers pass a
    // heap-allocated model and do not delete it.
    m_model->setParent(this);
    m_model->m_store = this;

    const bool hasSetting = MyGlobalStoreBase::hasSetting_s();
    // Options default to ListBox, so this branch runs only when the caller passed no layout or
    // Auto. The choice is made once: isGrid is a CONSTANT property, and later setting or window
    // changes do not alter it.
    if (!options.layoutType || *options.layoutType == MyListLayoutType_e::Auto) {
        const MyListLayoutType_e setting
            = hasSetting ? MyGlobalStoreBase::setting_s()->listLayoutType : MyListLayoutType_e::Auto;
        const bool hasTheme = MyGlobalStoreBase::hasTheme_s();
        const double w = hasTheme ? MyGlobalStoreBase::theme_s()->viewWidth() : MyScale::get().windowWidth();
        const double h = hasTheme ? MyGlobalStoreBase::theme_s()->viewHeight() : MyScale::get().windowHeight();
        m_layout = MyListLayoutType_c::choose(
            options.layoutType, setting, w, h, options.widthForAutoAnalysis, MyScale::get().factor());
    } else {
        m_layout = *options.layoutType;
    }

    const bool showIcons = !hasSetting || MyGlobalStoreBase::setting_s()->isShowIconInSongs;
    // With 300 ms and icons on, the flag is true at once and the timer clears it 300 ms later. If
    // the setting hides icons, there is nothing to delay and the flag stays false.
    if (options.hideItemLeadingMs && showIcons) {
        m_hideItemLeading = true;
        m_leadingTimer.start(*options.hideItemLeadingMs, [this] { setHideItemLeading(); });
    }
    // The callback runs inside the base constructor. MyListStore puts its items in only afterwards
    // and no adapter has been set, so the callback must not rely on items or hooks, nor cast its
    // argument to MyListStore.
    if (options.onInitFun)
        options.onInitFun(*this);
    // With this object as receiver, Qt ends the connection when the controller is destroyed.
    if (hasSetting)
        connect(MyGlobalStoreBase::setting_s(), &MySettingStoreBase::listLookChanged, this, &MyListBaseStore::notify);
}

bool MyListBaseStore::edgeFade() const
{
    return MyGlobalStoreBase::hasSetting_s() && MyGlobalStoreBase::setting_s()->isShowListMask;
}

MyListBaseStore::~MyListBaseStore() = default;

// A null adapter brings back the built-in one, so m_adapter can be called without a null test. The
// hooks are copied here: if the adapter's hooks() later answers differently, the controller does
// not see it until setAdapter runs again. The caller keeps ownership of the adapter.
void MyListBaseStore::setAdapter(MyListAdapter *adapter)
{
    m_adapter = adapter ? adapter : &m_noHooks;
    m_hooks = m_adapter->hooks();
    notify();
}

bool MyListBaseStore::isSelected(int index) const
{
    return !m_isEdit && m_hooks.selected && m_adapter->selected(index);
}

QString MyListBaseStore::tipCountText() const
{
    // With 3 of 20 rows checked in edit mode this gives "3/20"; with no checks, or outside edit
    // mode, it gives "20".
    if (m_isEdit && !m_checkList.isEmpty())
        return QStringLiteral("%1/%2").arg(m_checkList.size()).arg(count());
    return QString::number(count());
}

void MyListBaseStore::setChecks(QList<int> checks, bool doUpdate)
{
    // the rows whose check changed, as one range
    QSet<int> before(m_checkList.begin(), m_checkList.end());
    // Both lists become sets to find the rows that are in just one of them. Going from {1,2,5} to
    // {2,5,7}, the union is {1,2,5,7}, the intersection {2,5}, and {1,7} remains, so rows 1 to 7
    // are reported. The unchanged rows between are reported too, which costs a re-read but does no
    // harm.
    QSet<int> after(checks.begin(), checks.end());
    QSet<int> changed = before;
    changed.unite(after);
    // intersect() alters the set it is called on, hence the temporary copy of before.
    changed.subtract(QSet<int>(before).intersect(after));
    m_checkList = std::move(checks);
    // With equal checks the set is empty and minmax_element would return end iterators, which must
    // not be dereferenced.
    if (!changed.isEmpty()) {
        const auto [lo, hi] = std::minmax_element(changed.begin(), changed.end());
        m_model->rowsLookChanged(*lo, *hi, MyListModel::CheckedRole);
    }
    if (doUpdate)
        notify();
}

void MyListBaseStore::adjustChecksForNewCount(int newCount)
{
    // count() must still be the old length here, so this has to run before the model takes its new
    // items, as update_list does.
    const int n = count();
    if (!m_isEdit || newCount == n)
        return;
    // With 3 rows all checked and 5 new ones, the checks become 0 to 4; with 2 of 3 checked, they
    // are cleared, since positions in a list of another length no longer name the same items.
    QList<int> checks;
    // all of a non-empty list checked stays all checked; an empty list had nothing chosen
    if (n > 0 && m_checkList.size() == n) {
        checks.reserve(newCount);
        for (int i = 0; i < newCount; ++i)
            checks << i;
    }
    // the model is about to be reset: no row signals needed
    m_checkList = std::move(checks);
}

void MyListBaseStore::setIsAllShimmer(bool on, bool doUpdate)
{
    m_isAllShimmer = on;
    if (doUpdate)
        notify();
}

void MyListBaseStore::setHideItemLeading()
{
    // This is both the timer's callback and a way to show the pictures early; cancelling keeps a
    // pending timer from running it a second time.
    m_leadingTimer.cancel();
    m_hideItemLeading = false;
    notify();
}

void MyListBaseStore::checkAll()
{
    QList<int> all;
    const int n = count();
    all.reserve(n);
    for (int i = 0; i < n; ++i)
        all << i;
    setChecks(std::move(all));
}

void MyListBaseStore::removeAt(const QList<int> &sortedIndices)
{
    // Checks are row positions, so they are cleared while the old rows still exist; after the
    // removal the reported range could name rows that are gone. The update is held back so that
    // views hear once, after both steps.
    setChecks({}, false);
    m_model->removeItems(sortedIndices);
    notify();
}

void MyListBaseStore::selectedChanged()
{
    // The controller does not store which row is selected, so it reports the whole range and lets
    // isSelected be asked again.
    m_model->rowsLookChanged(0, count() - 1, MyListModel::SelectedRole);
}

void MyListBaseStore::editOpen(bool doUpdate)
{
    // The flag has to be set before selectedChanged below, because isSelected answers false only
    // once m_isEdit is true. Calling editOpen during editing would take the snapshot again, which
    // is why ensureEditOpen and applyBehavior test the flag first.
    m_isEdit = true;
    // what "leave without saving" goes back to
    m_model->takeSnapshot();
    selectedChanged(); // nothing is highlighted in edit mode
    if (doUpdate)
        notify();
}

void MyListBaseStore::ensureEditOpen()
{
    if (!m_isEdit)
        editOpen();
}

void MyListBaseStore::editExit()
{
    // This is also reached outside edit mode, for example when a move from the item menu is saved.
    // Flag, snapshot and checks are then still reset, but the highlight did not change and needs
    // no signal.
    const bool wasEdit = m_isEdit;
    m_isEdit = false;
    m_isChange = false;
    m_model->dropSnapshot();
    setChecks({}, false);
    if (wasEdit)
        selectedChanged();
    notify();
}

void MyListBaseStore::setEditChange(bool isChange, bool doUpdate)
{
    m_isChange = isChange;
    if (doUpdate)
        notify();
}

QCoro::Task<bool> MyListBaseStore::editSave(bool doExit)
{
    // The watch is taken before the first wait, while the controller surely exists. After the wait
    // no member may be touched until it has been tested.
    const auto alive = m_alive.watch();
    auto save = m_adapter->onEditSave(m_isChange);
    const bool ok = co_await std::move(save);
    if (!alive)
        co_return false;
    if (!ok)
        co_return false;
    if (doExit)
        editExit();
    else {
        // Editing goes on from the saved state: the old snapshot must not bring back items from
        // before this save. dragItem takes a new one if none is held.
        m_model->dropSnapshot();
        setEditChange(false);
    }
    co_return true;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> MyListBaseStore::autoSave(
    std::function<QCoro::Task<std::optional<MyListCtrlBehavior_e>>()> callback)
{
    // The callback is a by-value parameter, so its copy lives in this frame until the task ends.
    // That matters for a lambda that is itself a coroutine, like the move in onItemMenuDo: it
    // reads its captures from that copy.
    const auto alive = m_alive.watch();
    auto task = callback();
    const std::optional<MyListCtrlBehavior_e> behavior = co_await std::move(task);
    // The behavior still goes back to the awaiting caller, but it cannot be applied to a
    // controller that is gone.
    if (!alive)
        co_return behavior;
    auto apply = applyBehavior(behavior);
    co_await std::move(apply);
    co_return behavior;
}

QCoro::Task<> MyListBaseStore::applyBehavior(std::optional<MyListCtrlBehavior_e> behavior)
{
    switch (behavior.value_or(MyListCtrlBehavior_e::None)) {
    case MyListCtrlBehavior_e::SaveAndUpdate: {
        // The flag is set before the save so that the adapter's onEditSave receives isChange as
        // true, even if the items were changed by the hook and not by dragItem.
        setEditChange(true, false);
        // the save flow notifies
        auto save = onEditSaveDo();
        co_await std::move(save);
        break;
    }
    case MyListCtrlBehavior_e::ExitAndUpdate: editExit(); break;
    case MyListCtrlBehavior_e::ClearCheckAndUpdate: setChecks({}); break;
    case MyListCtrlBehavior_e::OpenAndUpdate:
        // When already editing, only a notify is sent; opening again would replace the snapshot of
        // the items from before the edit.
        if (m_isEdit)
            notify();
        else
            editOpen();
        break;
    case MyListCtrlBehavior_e::Update: notify(); break;
    case MyListCtrlBehavior_e::None: break;
    }
}

void MyListBaseStore::dragItem(int oldIndex, int newIndex, bool doCheck)
{
    if (doCheck && !(m_isEdit && m_hooks.enableDrop))
        return;
    const int n = count();
    if (oldIndex < 0 || oldIndex >= n)
        return;
    // Taking the item out shifts later rows up by one. In a list of 5, moving 1 to 4 lands on 3,
    // moving 1 to 5 (past the end) lands on 4, and moving 3 to 1 lands on 1. The clamp covers
    // positions outside the list.
    int to = oldIndex < newIndex ? newIndex - 1 : newIndex;
    to = std::clamp(to, 0, n - 1);
    // a move outside edit mode can still be left unsaved
    m_model->takeSnapshotIfNone();
    m_model->moveItem(oldIndex, to);
    if (m_hooks.enableCheck && !m_checkList.isEmpty()) {
        // The checks are changed in a copy because setChecks compares the new list with the old
        // one. Moving row 1 to 3 with checks {1,2,4}: 1 becomes 3, 2 slides to 1, and 4 lies
        // outside the moved span and stays, giving {3,1,4}. Moving up, the rows in between go one
        // down instead.
        QList<int> checks = m_checkList;
        for (int &c : checks) {
            if (c == oldIndex)
                c = to;
            else if (oldIndex < to && c > oldIndex && c <= to)
                --c;
            else if (to < oldIndex && c >= to && c < oldIndex)
                ++c;
        }
        setChecks(std::move(checks), false);
    }
    setEditChange(true);
}

// ---------------------------------------------------------------- flows

QList<MyListMenuItem_c> MyListBaseStore::menuEntries() const
{
    auto *self = const_cast<MyListBaseStore *>(this);
    // The entries' actions run later, when the user picks one, and the controller may be gone by
    // then. Each action therefore holds its own copy of the watch and tests it first.
    const auto alive = m_alive.watch();
    QList<MyListMenuItem_c> out;
    // A Disable hook still gets its entry, shown as not enabled; only Hide leaves the entry out.
    const auto enabled = [](MyListCtrlBtnState_e s) { return s == MyListCtrlBtnState_e::Show; };
    if (m_hooks.onAddTap != MyListCtrlBtnState_e::Hide) {
        MyListMenuItem_c e;
        e.title = QStringLiteral("添加");
        e.picture = QStringLiteral("addition");
        e.depict = QStringLiteral("新的不来，旧的不去");
        e.arrow = true;
        e.enabled = enabled(m_hooks.onAddTap);
        e.action = [self, alive] {
            if (alive)
                detach(dropResult(self->onAddTapDo()), "MyList.add");
        };
        out << e;
    }
    if (m_hooks.onRemoveDo != MyListCtrlBtnState_e::Hide) {
        MyListMenuItem_c e;
        e.title = m_hooks.removeTipTitle.value_or(QStringLiteral("删除"));
        e.icon = QStringLiteral("subtract");
        e.depict = QStringLiteral("旧的不去，新的不来");
        e.arrow = true;
        e.enabled = enabled(m_hooks.onRemoveDo);
        // This records the mode at the time the menu is built. Picked outside edit mode, the entry
        // opens edit mode first; with nothing checked yet, onRemoveTapDo then asks the user to
        // choose rows.
        const bool wasEdit = m_isEdit;
        e.action = [self, alive, wasEdit] {
            if (!alive)
                return;
            if (!wasEdit)
                self->editOpen();
            detach(self->onRemoveTapDo(), "MyList.remove");
        };
        out << e;
    }
    // The scroll entries are built by local functions so that both modes can place them in their
    // own order. These capture by reference because they run before the method returns; the
    // actions inside outlive it and copy what they need.
    const auto scrollTop = [&] {
        MyListMenuItem_c e;
        e.title = QStringLiteral("滚动回顶部");
        e.picture = QStringLiteral("up");
        e.depict = QStringLiteral("回到梦开始的地方，但有些东西回不去了");
        e.action = [self, alive] {
            if (alive)
                self->scrollToTop(!self->hasRefresh());
        };
        out << e;
    };
    const auto positionRow = [&] {
        const QList<int> positions = MyListScroll_c::positionRow(count());
        if (positions.isEmpty())
            return;
        MyListMenuItem_c e;
        e.title = QStringLiteral("滚动到");
        e.picture = QStringLiteral("target");
        e.positions = positions;
        e.onPosition = [self, alive](int p) {
            if (alive)
                self->scrollToIndex(p, std::nullopt, false);
        };
        out << e;
    };
    const auto scrollEnd = [&] {
        MyListMenuItem_c e;
        e.title = QStringLiteral("滚动到底部");
        e.picture = QStringLiteral("down");
        e.depict = QStringLiteral("或许那里有新风景");
        e.action = [self, alive] {
            if (alive)
                self->scrollToEnd(!self->hasLoadMore());
        };
        out << e;
    };
    if (m_isEdit) {
        if (m_hooks.onEditSave != MyListCtrlBtnState_e::Hide) {
            MyListMenuItem_c e;
            e.title = QStringLiteral("完成修改");
            e.icon = QStringLiteral("right");
            e.enabled = enabled(m_hooks.onEditSave);
            e.action = [self, alive] {
                if (alive)
                    detach(self->onEditSaveDo(), "MyList.save");
            };
            out << e;
        }
        scrollTop();
        positionRow();
        scrollEnd();
    } else {
        if (m_hooks.onEditOpen != MyListCtrlBtnState_e::Hide) {
            MyListMenuItem_c e;
            e.title = QStringLiteral("多选 | 修改");
            e.picture = QStringLiteral("multi");
            e.enabled = enabled(m_hooks.onEditOpen);
            e.action = [self, alive] {
                if (alive)
                    detach(dropResult(self->onEditOpenDo()), "MyList.editOpen");
            };
            out << e;
        }
        scrollTop();
        positionRow();
        if (m_hooks.positionBtnTitle) {
            MyListMenuItem_c e;
            e.title = *m_hooks.positionBtnTitle;
            e.picture = QStringLiteral("target");
            e.enabled = enabled(m_hooks.onPositionTap);
            e.action = [self, alive] {
                if (alive)
                    self->m_adapter->onPositionTap();
            };
            out << e;
        }
        scrollEnd();
    }
    return out;
}

QCoro::Task<> MyListBaseStore::onMenuTapDo()
{
    const auto alive = m_alive.watch();
    // The entries are built before the wait, so they show the state at the time of the tap.
    auto ask = m_adapter->onMenuTap(menuEntries(), m_isEdit);
    std::optional<QList<MyListMenuItem_c>> entries = co_await std::move(ask);
    if (!alive || !entries)
        co_return;
    MyListPrompts::get().select(QStringLiteral("更多"), QString(), std::move(*entries));
}

QCoro::Task<> MyListBaseStore::onItemMenuDo(int index)
{
    if (m_hooks.onItemMenu != MyListCtrlBtnState_e::Show || index < 0 || index >= count())
        co_return;
    const auto alive = m_alive.watch();
    QList<MyListMenuItem_c> defaults;
    // the menu waits for the user: a row moved by a list that changed meanwhile is another
    const quint64 revision = m_model->revision();
    // Makes the action for one direction, bound to the row and the model revision seen when the
    // menu was asked for. Both are compared when the user picks the entry, and a mismatch gives a
    // toast instead of moving another item.
    const auto moveTo = [this, alive, index, revision](bool toEnd) {
        return [this, alive, index, toEnd, revision] {
            if (!alive)
                return;
            if (m_model->revision() != revision || index >= count()) {
                MyPopup::showSWinToast(changedTip());
                return;
            }
            auto move = [this, index, toEnd]() -> QCoro::Task<std::optional<MyListCtrlBehavior_e>> {
                // The target counts positions before the item is taken out, so the end is count(),
                // not count() - 1. The edit mode check is off because this menu also works outside
                // edit mode; the move is saved right away instead.
                dragItem(index, toEnd ? count() : 0, false);
                co_return MyListCtrlBehavior_e::SaveAndUpdate;
            };
            detach(dropResult(autoSave(move)), "MyList.moveItem");
        };
    };
    // The first row gets no move to the top and the last none to the bottom, so in a list of one
    // the adapter receives no default entries.
    if (m_hooks.enableDrop && index != 0) {
        MyListMenuItem_c e;
        e.title = QStringLiteral("移动到列表顶部");
        e.icon = QStringLiteral("top");
        e.action = moveTo(false);
        defaults << e;
    }
    if (m_hooks.enableDrop && index != count() - 1) {
        MyListMenuItem_c e;
        e.title = QStringLiteral("移动到列表底部");
        e.icon = QStringLiteral("bottom");
        e.action = moveTo(true);
        defaults << e;
    }
    auto ask = m_adapter->onItemMenu(index, std::move(defaults));
    std::optional<MyListMenuAnswer_c> answer = co_await std::move(ask);
    if (!alive || !answer || !answer->entries)
        co_return;
    MyListPrompts::get().select(answer->title.value_or(QStringLiteral("更多")), answer->depict.value_or(QString()),
        std::move(*answer->entries));
}

QCoro::Task<> MyListBaseStore::onLongPressDo(int index)
{
    // The gesture follows the edit-open control: if that is disabled or hidden, a long press does
    // nothing either.
    if (!m_hooks.onLongPress || m_hooks.onEditOpen != MyListCtrlBtnState_e::Show)
        co_return;
    auto open = onEditOpenDo();
    co_await std::move(open);
}

QCoro::Task<bool> MyListBaseStore::onEditOpenDo()
{
    const auto alive = m_alive.watch();
    auto ask = m_adapter->onEditOpen();
    const bool ok = co_await std::move(ask);
    if (!alive || !ok)
        co_return false;
    editOpen();
    co_return true;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> MyListBaseStore::onAddTapDo()
{
    const auto alive = m_alive.watch();
    // The flag makes control() report "add" as busy, so tapControl ignores further taps. It stays
    // set through any save the hook's answer leads to, since autoSave waits for that too.
    m_isAdding = true;
    notify();
    auto task = autoSave([this] { return m_adapter->onAddTap(); });
    const std::optional<MyListCtrlBehavior_e> behavior = co_await std::move(task);
    if (alive) {
        m_isAdding = false;
        notify();
    }
    co_return behavior;
}

QCoro::Task<> MyListBaseStore::onRemoveTapDo()
{
    if (m_hooks.onRemoveDo != MyListCtrlBtnState_e::Show)
        co_return;
    if (m_checkList.isEmpty()) {
        ensureEditOpen();
        MyPopup::showSWinToast(QStringLiteral("请选择希望删除的列表项"));
        co_return;
    }
    const auto alive = m_alive.watch();
    QString text;
    // The lines are numbered as they are written, skipping rows past the end: "1. …", "2. …". They
    // follow the order of the checks, which is the order of tapping, because sorting comes only
    // after the confirmation.
    if (m_hooks.onRemoveDoItemTip) {
        int n = 0;
        for (int i : std::as_const(m_checkList))
            if (i < count())
                text += QString::number(++n) + QStringLiteral(". ") + m_adapter->onRemoveDoItemTip(i) + u'\n';
    }
    const QString title = m_hooks.removeTipTitle.value_or(QStringLiteral("确认删除?")) + QStringLiteral("（")
        + QString::number(m_checkList.size()) + QStringLiteral("）");
    // the question named these rows: a list changed meanwhile removes nothing
    const quint64 revision = m_model->revision();
    const QList<int> asked = m_checkList;
    auto ask = MyListPrompts::get().alert(title, text);
    const bool confirmed = co_await std::move(ask);
    if (!alive || !confirmed)
        co_return;
    // The revision catches a changed model, and the comparison catches changed checks: if {2,5}
    // became {2,6} while the question was open, nothing is removed.
    if (m_model->revision() != revision || m_checkList != asked) {
        MyPopup::showSWinToast(changedTip());
        co_return;
    }
    // onRemoveDo is promised ascending indices, and removeAt needs them too; checks made as {5,2}
    // are passed as {2,5}. The member is assigned directly because the same rows stay checked and
    // no row signal is due.
    QList<int> sorted = m_checkList;
    std::sort(sorted.begin(), sorted.end());
    m_checkList = sorted;
    auto task = autoSave([this, sorted] { return m_adapter->onRemoveDo(sorted); });
    co_await std::move(task);
}

QCoro::Task<> MyListBaseStore::onEditSaveDo()
{
    const auto alive = m_alive.watch();
    for (;;) {
        // The flag marks both "save" and "multi" as busy. A save can run outside edit mode after a
        // move from the item menu, and tapControl then refuses to open edit mode until it ends.
        m_isSaving = true;
        notify();
        auto save = editSave(true);
        const bool ok = co_await std::move(save);
        if (!alive)
            co_return;
        m_isSaving = false;
        notify();
        // On success editSave has already left edit mode, so the flow just ends. On failure it
        // changed nothing, and a retry saves the same items with the same change flag.
        if (ok)
            co_return;
        auto ask = MyListPrompts::get().alert(
            QStringLiteral("保存失败"), QString(), QStringLiteral("退出修改"), QStringLiteral(" 重试 "));
        const bool retry = co_await std::move(ask);
        if (!alive)
            co_return;
        if (retry)
            continue;
        // leaving: the unsaved items must not stay on screen as if they were saved
        auto discard = m_adapter->onEditDiscard();
        const bool reloaded = co_await std::move(discard);
        if (!alive)
            co_return;
        // There are three ways back: the adapter has reloaded the items itself, the list
        // refreshes, or the snapshot is restored. The restore must come before editExit, which
        // drops the snapshot. The refresh comes after it, so new items arrive outside edit mode.
        const bool refresh = !reloaded && hasRefresh();
        if (!reloaded && !refresh)
            m_model->restoreSnapshot();
        editExit();
        if (refresh) {
            auto again = reflushDo();
            co_await std::move(again);
        }
        co_return;
    }
}

QCoro::Task<MyListLoadResult_e> MyListBaseStore::reflushDo()
{
    // A call during a running refresh returns None at once and does not reach the adapter a second
    // time.
    if (!hasRefresh() || m_isReflushing)
        co_return MyListLoadResult_e::None;
    const auto alive = m_alive.watch();
    m_isReflushing = true;
    notify();
    auto task = m_adapter->onReflush();
    const bool ok = co_await std::move(task);
    if (!alive)
        co_return MyListLoadResult_e::None;
    m_isReflushing = false;
    // After a refresh the end of the list is unknown again, whether or not the refresh succeeded.
    m_noMore = false;
    notify();
    co_return ok ? MyListLoadResult_e::Success : MyListLoadResult_e::Fail;
}

QCoro::Task<MyListLoadResult_e> MyListBaseStore::loadMoreDo()
{
    if (!m_hooks.onLoadMore || m_isLoadingMore)
        co_return MyListLoadResult_e::None;
    const auto alive = m_alive.watch();
    m_isLoadingMore = true;
    notify();
    auto task = m_adapter->onLoadMore();
    const MyListLoadResult_e r = co_await std::move(task);
    if (!alive)
        co_return MyListLoadResult_e::None;
    m_isLoadingMore = false;
    // Only NoMore marks the end. After a Fail or None the flag is false.
    m_noMore = r == MyListLoadResult_e::NoMore;
    notify();
    co_return r;
}

// ---------------------------------------------------------------- gestures and controls

void MyListBaseStore::tapItem(int index, bool gridInfo)
{
    if (index < 0 || index >= count())
        return;
    // In edit mode a tap toggles the check. gridInfo does so even with enableCheck off; with both
    // off, the tap goes on to onItemTap as outside edit mode.
    if (m_isEdit && (m_hooks.enableCheck || gridInfo)) {
        tapCheck(index);
        return;
    }
    if (m_hooks.onItemTap)
        m_adapter->onItemTap(index);
}

void MyListBaseStore::tapCheck(int index)
{
    if (index < 0 || index >= count())
        return;
    if (m_hooks.onItemCheck) {
        // With {3} checked, a tap on 3 gives an empty list and a tap on 5 gives {3,5}. New checks
        // go to the end, so the list is not sorted. The update is left to the notify below.
        QList<int> checks = m_checkList;
        if (!checks.removeOne(index))
            checks << index;
        setChecks(std::move(checks), false);
    }
    notify();
}

void MyListBaseStore::longPressItem(int index)
{
    detach(onLongPressDo(index), "MyList.longPress");
}

void MyListBaseStore::openItemMenu(int index)
{
    detach(onItemMenuDo(index), "MyList.itemMenu");
}

void MyListBaseStore::reflush()
{
    // The view does not wait for the result; it follows isReflushing through changed().
    detach(dropResult(reflushDo()), "MyList.reflush");
}

void MyListBaseStore::loadMore()
{
    detach(dropResult(loadMoreDo()), "MyList.loadMore");
}

void MyListBaseStore::tapControl(const QString &name)
{
    // The state is worked out anew for the tap, so a tap on a control that has since become
    // disabled or busy is ignored.
    const QVariantMap c = control(name);
    if (!c.value(QStringLiteral("enabled")).toBool() || c.value(QStringLiteral("busy")).toBool())
        return;
    if (name == QLatin1String("scrollTop"))
        scrollToTop(!hasRefresh());
    else if (name == QLatin1String("position"))
        m_adapter->onPositionTap();
    else if (name == QLatin1String("add"))
        detach(dropResult(onAddTapDo()), "MyList.add");
    else if (name == QLatin1String("multi"))
        detach(dropResult(onEditOpenDo()), "MyList.editOpen");
    else if (name == QLatin1String("remove"))
        detach(onRemoveTapDo(), "MyList.remove");
    else if (name == QLatin1String("checkAll")) {
        // An adapter's own hook replaces the toggle. Otherwise 3 of 5 checked leads to all 5, and
        // 5 of 5 to none.
        if (m_hooks.onCheckAllTap)
            m_adapter->onCheckAllTap();
        else if (checkCount() == count())
            setChecks({});
        else
            checkAll();
    } else if (name == QLatin1String("save"))
        detach(onEditSaveDo(), "MyList.save");
    else if (name == QLatin1String("menu") || name == QLatin1String("more"))
        detach(onMenuTapDo(), "MyList.menu");
}

QVariantMap MyListBaseStore::control(const QString &name) const
{
    // Names without a hook state of their own, such as scrollTop, menu and more, count as Show.
    const auto stateOf = [this](const QString &n) -> MyListCtrlBtnState_e {
        if (n == QLatin1String("position"))
            return m_hooks.onPositionTap;
        if (n == QLatin1String("add"))
            return m_hooks.onAddTap;
        if (n == QLatin1String("multi"))
            return m_hooks.onEditOpen;
        if (n == QLatin1String("remove"))
            return m_hooks.onRemoveDo;
        if (n == QLatin1String("save"))
            return m_hooks.onEditSave;
        if (n == QLatin1String("checkAll"))
            return m_hooks.enableCheck ? MyListCtrlBtnState_e::Show : MyListCtrlBtnState_e::Hide;
        return MyListCtrlBtnState_e::Show;
    };
    const MyListCtrlBtnState_e state = stateOf(name);
    QVariantMap c{{QStringLiteral("name"), name},
        {QStringLiteral("enabled"), state == MyListCtrlBtnState_e::Show},
        {QStringLiteral("visible"), state != MyListCtrlBtnState_e::Hide}};
    const auto set = [&c](const char *key, const QVariant &v) { c.insert(QLatin1String(key), v); };
    if (name == QLatin1String("scrollTop"))
        set("icon", QStringLiteral("doubleUp"));
    else if (name == QLatin1String("position"))
        set("icon", QStringLiteral("dotCircle"));
    else if (name == QLatin1String("add")) {
        set("picture", QStringLiteral("addition"));
        set("busy", m_isAdding);
    } else if (name == QLatin1String("multi")) {
        set("picture", QStringLiteral("multi"));
        set("busy", m_isSaving);
    } else if (name == QLatin1String("remove"))
        set("text", QStringLiteral(" 删除 "));
    else if (name == QLatin1String("checkAll")) {
        // Without the count test an empty list would look fully checked, as 0 equals 0.
        const bool all = count() > 0 && checkCount() == count();
        set("text", all ? QStringLiteral("取消全选") : QStringLiteral(" 全选 "));
        set("selected", all);
    } else if (name == QLatin1String("save")) {
        set("text", QStringLiteral(" 完成 "));
        set("busy", m_isSaving);
        set("selected", m_isChange);
    } else if (name == QLatin1String("menu"))
        set("icon", QStringLiteral("menu"));
    else if (name == QLatin1String("more"))
        set("text", QStringLiteral(" 更多 "));
    return c;
}

QVariantList MyListBaseStore::topControls() const
{
    // In edit mode the top holds only "save"; when saving is hidden, "remove" and "checkAll" take
    // its place.
    QStringList names;
    if (!m_isEdit)
        names = {QStringLiteral("add"), QStringLiteral("multi")};
    else if (m_hooks.onEditSave == MyListCtrlBtnState_e::Hide)
        names = {QStringLiteral("remove"), QStringLiteral("checkAll")};
    else
        names = {QStringLiteral("save")};
    QVariantList out;
    for (const QString &n : names) {
        const QVariantMap c = control(n);
        if (c.value(QStringLiteral("visible")).toBool())
            out << c;
    }
    return out;
}

QVariantList MyListBaseStore::bottomControls() const
{
    // These are the cases in which topControls does not show "save", so "remove" and "checkAll" do
    // not appear in both bars.
    if (!m_isEdit || m_hooks.onEditSave == MyListCtrlBtnState_e::Hide)
        return {};
    QVariantList out;
    for (const QString &n : {QStringLiteral("remove"), QStringLiteral("checkAll")}) {
        const QVariantMap c = control(n);
        if (c.value(QStringLiteral("visible")).toBool())
            out << c;
    }
    // "more" is not shown alone. With the default hooks, "remove" is hidden and checking is on, so
    // the bar holds "checkAll" and "more".
    if (out.isEmpty())
        return {};
    out << control(QStringLiteral("more"));
    return out;
}

// ---------------------------------------------------------------- scrolling

MyAnimatedLevel_e MyListBaseStore::animatedLevel()
{
    return MyGlobalStoreBase::hasSetting_s() ? MyGlobalStoreBase::setting_s()->animatedLevel
                                             : MyAnimatedLevel_e::Height;
}

double MyListBaseStore::scrollOffsetUnits() const
{
    // The view reports pixels, while the scroll rules work in unscaled units: 300 px at a factor
    // of 1.5 is 200.
    return m_scrollOffsetPx / MyScale::get().factor();
}

void MyListBaseStore::scrollToTop(bool bounce, bool animate)
{
    // Without an attached view nobody would carry out the request; it is dropped, not kept for
    // later.
    if (!m_attached)
        return;
    const bool a = MyListScroll_c::enableAnimated(animate, animatedLevel(), m_layout, scrollOffsetUnits(), 0);
    emit scrollToEdgeRequested(false, bounce, a);
}

void MyListBaseStore::scrollToEnd(bool bounce)
{
    if (!m_attached)
        return;
    // count(), one past the last row, stands for the end of the list.
    const bool a = MyListScroll_c::enableAnimated(true, animatedLevel(), m_layout, scrollOffsetUnits(), count());
    emit scrollToEdgeRequested(true, bounce, a);
}

void MyListBaseStore::scrollToItem(int index, const QVariant &shift, bool animate)
{
    // QML's undefined and null both mean no shift; a shift of 0 is a real value and is passed on.
    scrollToIndex(index, shift.isValid() && !shift.isNull() ? std::optional<int>(shift.toInt()) : std::nullopt, animate);
}

void MyListBaseStore::scrollToIndex(int index, std::optional<int> shift, bool animate)
{
    if (count() == 0 || !m_attached)
        return;
    // The signal carries the target worked out from index, shift and layout, which may differ from
    // the index asked for.
    const int target = MyListScroll_c::target(index, shift, m_layout, count());
    const bool a = MyListScroll_c::enableAnimated(animate, animatedLevel(), m_layout, scrollOffsetUnits(), target);
    emit scrollToIndexRequested(target, a);
}

MyListBaseStore *MyListDefaults::none()
{
    // lives as long as the process; no view may delete it
    static auto *store = new MyListStore<int>({}, {});
    // The store has no parent, and the QML engine may take over and collect such an object when a
    // method hands it to script; explicit C++ ownership rules that out. All views without a
    // controller share this one store and its state.
    QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
    return store;
}
