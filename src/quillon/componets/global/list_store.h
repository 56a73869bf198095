#pragma once

#include "quillon/componets/global/list_model.h"
#include "quillon/componets/global/list_prompts.h"
#include "quillon/componets/global/list_types.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <optional>

class MyListBaseStore;

// A list view's configuration: which hooks it has and in what state, and its flags.
// Read once, when the controller takes its adapter; the defaults are those of an
// editable list with only an item-info builder.
struct MyListHooks_c {
    bool selected = false;
    bool onItemCheck = true; // toggles the item's check
    bool onItemTap = false;
    bool onLongPress = true; // opens edit mode through the edit-open control
    MyListCtrlBtnState_e onItemMenu = MyListCtrlBtnState_e::Hide;
    MyListEventState_e onReflush = MyListEventState_e::Disable;
    bool onLoadMore = false;
    bool onCheckAllTap = false;
    MyListCtrlBtnState_e onPositionTap = MyListCtrlBtnState_e::Hide;
    MyListCtrlBtnState_e onAddTap = MyListCtrlBtnState_e::Hide;
    bool onRemoveDoItemTip = false;
    MyListCtrlBtnState_e onRemoveDo = MyListCtrlBtnState_e::Hide;
    MyListCtrlBtnState_e onEditOpen = MyListCtrlBtnState_e::Show;
    MyListCtrlBtnState_e onEditSave = MyListCtrlBtnState_e::Show;
    bool enableCheck = true;
    bool enableDrop = true;
    bool isFixedSize = true;
    bool showBtnTipCount = true;
    std::optional<QString> removeTipTitle;
    std::optional<QString> positionBtnTitle;
};

// The hooks of one list: what differs between the application's lists. Each hook
// is used only when hooks() says it exists and is not hidden; a Disable control is
// shown without action. Asynchronous hooks are awaited; the controller checks
// that it still exists after each wait.
class MyListAdapter {
public:
    virtual ~MyListAdapter();
    virtual MyListHooks_c hooks() const { return {}; }

    virtual bool selected(int index) { return false; }
    virtual void onItemTap(int index) {}
    // default: the entries as prepared (move to top and bottom)
    virtual QCoro::Task<std::optional<MyListMenuAnswer_c>> onItemMenu(int index, QList<MyListMenuItem_c> entries);
    virtual QCoro::Task<bool> onReflush();
    virtual QCoro::Task<MyListLoadResult_e> onLoadMore();
    virtual void onCheckAllTap() {}
    virtual void onPositionTap() {}
    virtual QCoro::Task<std::optional<MyListCtrlBehavior_e>> onAddTap();
    virtual QString onRemoveDoItemTip(int index) { return {}; }
    // the checks ascending
    virtual QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks);
    // default: the entries unchanged
    virtual QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit);
    virtual QCoro::Task<bool> onEditOpen();
    // the items are the controller's; false keeps edit mode and offers a retry
    virtual QCoro::Task<bool> onEditSave(bool isChange);
    // The user left edit mode after a failed save: show the owner's items again.
    // False (the default) lets the controller do it: refresh when the list has a
    // refresh hook, else put back the items it showed when edit mode opened.
    virtual QCoro::Task<bool> onEditDiscard();
};

struct MyListOptions_c {
    // none: the user's setting, under Auto the window's shape
    std::optional<MyListLayoutType_e> layoutType = MyListLayoutType_e::ListBox;
    bool isAllShimmer = false;
    // leading pictures stay blank this long (when songs show pictures)
    std::optional<qint64> hideItemLeadingMs;
    std::optional<double> widthForAutoAnalysis; // logical pixels
    std::function<void(MyListBaseStore &)> onInitFun;
};

// The controller of one list: edit mode and its checks, the change flag, the
// loading placeholders, the refresh and load-more guards, the layout, the flows
// behind the list's controls (add, remove, save with retry, menus) and scroll
// requests that the view carries out. Not generic: the items live in its model,
// and MyListStore<T> below gives them their type. UI thread only.
class MyListBaseStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a page makes the controller of its list")
    Q_PROPERTY(MyListModel *model READ model CONSTANT)
    Q_PROPERTY(bool isGrid READ isGrid CONSTANT)
    Q_PROPERTY(bool isFixedSize READ isFixedSize CONSTANT)
    Q_PROPERTY(bool enableCheck READ enableCheck CONSTANT)
    Q_PROPERTY(bool enableDrop READ enableDrop CONSTANT)
    Q_PROPERTY(bool hasRefresh READ hasRefresh CONSTANT)
    Q_PROPERTY(bool hasLoadMore READ hasLoadMore CONSTANT)
    Q_PROPERTY(bool hasItemMenu READ hasItemMenu CONSTANT)
    Q_PROPERTY(bool itemMenuEnabled READ itemMenuEnabled CONSTANT)
    Q_PROPERTY(bool leadingReacts READ leadingReacts CONSTANT)
    Q_PROPERTY(bool hasPosition READ hasPosition CONSTANT)
    Q_PROPERTY(bool edgeFade READ edgeFade NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY changed)
    Q_PROPERTY(bool isChange READ isChange NOTIFY changed)
    Q_PROPERTY(int checkCount READ checkCount NOTIFY changed)
    Q_PROPERTY(bool isAllShimmer READ isAllShimmer NOTIFY changed)
    Q_PROPERTY(bool hideItemLeading READ hideItemLeading NOTIFY changed)
    Q_PROPERTY(bool isReflushing READ isReflushing NOTIFY changed)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY changed)
    Q_PROPERTY(bool noMore READ noMore NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool isAdding READ isAdding NOTIFY changed)
    Q_PROPERTY(QString tipCountText READ tipCountText NOTIFY changed)
    Q_PROPERTY(QVariantList topControls READ topControls NOTIFY changed)
    Q_PROPERTY(QVariantList bottomControls READ bottomControls NOTIFY changed)
public:
    MyListBaseStore(MyListModel *model, MyListOptions_c options, QObject *parent = nullptr);
    ~MyListBaseStore() override;

    // Takes the list's hooks (once; the adapter outlives the controller or is reset).
    void setAdapter(MyListAdapter *adapter);
    const MyListHooks_c &hooks() const { return m_hooks; }

    MyListModel *model() const { return m_model; }
    MyListLayoutType_e useLayoutType() const { return m_layout; }
    bool isGrid() const { return m_layout == MyListLayoutType_e::GridBox; }
    bool isFixedSize() const { return m_hooks.isFixedSize; }
    bool enableCheck() const { return m_hooks.enableCheck; }
    bool enableDrop() const { return m_hooks.enableDrop; }
    bool hasRefresh() const { return m_hooks.onReflush == MyListEventState_e::Enable; }
    bool hasLoadMore() const { return m_hooks.onLoadMore; }
    bool hasItemMenu() const { return m_hooks.onItemMenu != MyListCtrlBtnState_e::Hide; }
    bool itemMenuEnabled() const { return m_hooks.onItemMenu == MyListCtrlBtnState_e::Show; }
    bool leadingReacts() const { return m_hooks.onItemTap || m_hooks.onLongPress; }
    bool hasPosition() const { return m_hooks.onPositionTap != MyListCtrlBtnState_e::Hide; }
    // The user's list-edge fade: the view fades its first and last tenth out.
    bool edgeFade() const;

    int count() const { return m_model->size(); }
    bool isEdit() const { return m_isEdit; }
    bool isChange() const { return m_isChange; }
    const QList<int> &checkList() const { return m_checkList; }
    int checkCount() const { return int(m_checkList.size()); }
    bool isChecked(int index) const { return m_checkList.contains(index); }
    bool isSelected(int index) const;
    bool isAllShimmer() const { return m_isAllShimmer; }
    bool hideItemLeading() const { return m_hideItemLeading; }
    bool isReflushing() const { return m_isReflushing; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    bool noMore() const { return m_noMore; }
    bool isSaving() const { return m_isSaving; }
    bool isAdding() const { return m_isAdding; }
    QString tipCountText() const;
    QVariantList topControls() const;
    QVariantList bottomControls() const;

    QVariantMap contextMap;
    template<class R>
    std::optional<R> getContext(const QString &key) const
    {
        const QVariant v = contextMap.value(key);
        return v.canConvert<R>() && v.metaType() == QMetaType::fromType<R>() ? std::optional<R>(v.value<R>())
                                                                              : std::nullopt;
    }

    // The controller's "notify": views re-read its state.
    void notify() { emit changed(); }
    // What a step says when the row it was asked for has gone or changed while it waited.
    static QString changedTip() { return QStringLiteral("列表已变化，操作已取消"); }
    // Before the model takes new items of `newCount`: in edit mode a change of length
    // keeps every item checked when all were, else clears the checks.
    void adjustChecksForNewCount(int newCount);
    void setIsAllShimmer(bool on, bool doUpdate = true);
    void setHideItemLeading();
    Q_INVOKABLE void checkAll();
    void setChecks(QList<int> checks, bool doUpdate = true);
    // Takes items out of the list (indices ascending) and clears the checks.
    void removeAt(const QList<int> &sortedIndices);
    // The selected hook's answer changed (the current song moved on, say).
    Q_INVOKABLE void selectedChanged();

    void editOpen(bool doUpdate = true);
    void ensureEditOpen();
    Q_INVOKABLE void editExit();
    void setEditChange(bool isChange = true, bool doUpdate = true);
    // false when the hook said so; edit mode, items and change flag then stay
    QCoro::Task<bool> editSave(bool doExit = true);
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> autoSave(
        std::function<QCoro::Task<std::optional<MyListCtrlBehavior_e>>()> callback);

    // Moves an item; `newIndex` counts positions before it was taken out. With
    // doCheck only in edit mode with reordering on. Checks follow the items.
    Q_INVOKABLE void dragItem(int oldIndex, int newIndex, bool doCheck = true);

    // The flows behind the controls, awaitable for tests.
    QCoro::Task<> onItemMenuDo(int index);
    QCoro::Task<> onLongPressDo(int index);
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onAddTapDo();
    QCoro::Task<> onRemoveTapDo();
    QCoro::Task<bool> onEditOpenDo();
    QCoro::Task<> onEditSaveDo();
    QCoro::Task<> onMenuTapDo();
    QCoro::Task<MyListLoadResult_e> reflushDo();
    QCoro::Task<MyListLoadResult_e> loadMoreDo();
    // The entries of the menu sheet as they stand (before the menu hook).
    QList<MyListMenuItem_c> menuEntries() const;

    // Gestures and controls from the view.
    Q_INVOKABLE void tapItem(int index, bool gridInfo = false);
    Q_INVOKABLE void tapCheck(int index);
    Q_INVOKABLE void longPressItem(int index);
    Q_INVOKABLE void openItemMenu(int index);
    Q_INVOKABLE void tapControl(const QString &name);
    Q_INVOKABLE void reflush();
    Q_INVOKABLE void loadMore();

    // Scroll requests; the view carries them out and reports its offset.
    Q_INVOKABLE void scrollToTop(bool bounce = false, bool animate = true);
    Q_INVOKABLE void scrollToEnd(bool bounce = false);
    void scrollToIndex(int index, std::optional<int> shift = std::nullopt, bool animate = true);
    // the same from QML: shift undefined or null for none
    Q_INVOKABLE void scrollToItem(int index, const QVariant &shift = QVariant(), bool animate = true);
    Q_INVOKABLE void setScrollOffset(double px) { m_scrollOffsetPx = px; }
    Q_INVOKABLE void setViewAttached(bool attached) { m_attached = attached; }

signals:
    void changed();
    // the view puts the target's leading edge 100 units below its own
    void scrollToIndexRequested(int target, bool animate);
    void scrollToEdgeRequested(bool end, bool bounce, bool animate);

protected:
    MyListAdapter *adapter() const { return m_adapter; }
    // a blocked (Disable) or missing control does nothing
    bool shows(MyListCtrlBtnState_e s) const { return s == MyListCtrlBtnState_e::Show; }

private:
    QCoro::Task<> applyBehavior(std::optional<MyListCtrlBehavior_e> behavior);
    QVariantMap control(const QString &name) const;
    static MyAnimatedLevel_e animatedLevel();
    double scrollOffsetUnits() const;

    MyListModel *m_model;
    MyListAdapter *m_adapter = nullptr;
    MyListAdapter m_noHooks;
    MyListHooks_c m_hooks;
    MyListLayoutType_e m_layout = MyListLayoutType_e::ListBox;
    QList<int> m_checkList;
    bool m_isEdit = false;
    bool m_isChange = false;
    bool m_isAllShimmer = false;
    bool m_hideItemLeading = false;
    bool m_isReflushing = false;
    bool m_isLoadingMore = false;
    bool m_noMore = false;
    bool m_isSaving = false;
    bool m_isAdding = false;
    double m_scrollOffsetPx = 0;
    bool m_attached = false;
    ClockTimer m_leadingTimer;
    AliveToken m_alive;
};

// A controller of records T: the items in display order and their replacement.
template<class T>
class MyListStore : public MyListBaseStore {
public:
    MyListStore(QList<MyListRole_c<T>> roles, QList<T> items, MyListOptions_c options = {}, QObject *parent = nullptr)
        : MyListBaseStore(new MyRecordListModel<T>(std::move(roles)), std::move(options), parent)
    {
        records().setItems(std::move(items));
    }

    const QList<T> &list() const { return records().items(); }
    MyRecordListModel<T> &records() const { return *static_cast<MyRecordListModel<T> *>(model()); }

    void update_list(QList<T> items, bool doUpdate = true)
    {
        adjustChecksForNewCount(int(items.size()));
        records().setItems(std::move(items));
        if (doUpdate)
            notify();
    }
    // more items at the end (a load-more): rows are inserted, nothing moves
    void append_list(const QList<T> &more)
    {
        records().appendItems(more);
        notify();
    }
    // After an await: the row that holds now the item a step captured at `index`: that
    // row while it still does, else the first that does; none when the item has gone.
    std::optional<int> findAgain(int index, const std::function<bool(const T &)> &same) const
    {
        const QList<T> &items = list();
        if (index >= 0 && index < items.size() && same(items[index]))
            return index;
        for (int i = 0; i < items.size(); ++i)
            if (same(items[i]))
                return i;
        return std::nullopt;
    }
    void scrollToFirstWhen(const std::function<bool(const T &, int)> &test, std::optional<int> shift = std::nullopt)
    {
        const QList<T> &items = list();
        for (int i = 0; i < items.size(); ++i)
            if (test(items[i], i)) {
                scrollToIndex(i, shift, true);
                return;
            }
    }
};

// QML's MyListDefaults.none: an empty list for views given no controller (yet).
class MyListDefaults : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(MyListBaseStore *none READ none CONSTANT)
public:
    static MyListBaseStore *none();
};
