// test-label: lists
// The list controller headless: layouts, checks, edit mode and its flows (add,
// remove, save with retry, menus), reordering, guards and scroll requests.
#include "quillon/componets/global/list_store.h"
#include "support/list_doubles.h"
#include "support/test_support.h"

#include <QSignalSpy>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

using Store = MyListStore<TestRow>;
using Behavior = std::optional<MyListCtrlBehavior_e>;

namespace {

// Builds a store over rows whose ids equal their start index, 0 to n - 1, and hands it the adapter
// as a bare pointer. The caller owns the adapter and may go on assigning its hooks after this
// returns.
std::unique_ptr<Store> makeStore(int n, FnListAdapter &adapter, MyListOptions_c options = {})
{
    auto s = std::make_unique<Store>(testRowRoles(), testRows(n), std::move(options));
    s->setAdapter(&adapter);
    return s;
}

// Since the ids start out equal to the row indexes, this list shows directly how a test has
// permuted or cut the rows: {0, 1, 3, 2} means row 2 went down by one.
QList<int> ids(const Store &s)
{
    QList<int> out;
    for (const TestRow &r : s.list())
        out << r.id;
    return out;
}

// Runs an event loop until the coroutine ends and returns its result, so a task that never resumes
// hangs the test here. The task is moved in because it can't be copied.
template<typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Task<> is Task<void>, which the template above would match as well; overload resolution prefers
// this plain function.
void run(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

// Wraps a ready answer as the coroutine that autoSave expects. The parameter is taken by value so
// that it lives in the coroutine frame.
QCoro::Task<Behavior> give(Behavior b)
{
    co_return b;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and each builds its own store and
// adapter. The prompts singleton and the installed clock are shared by the whole process, so a
// test that changes them has to leave them usable for the next.
class ListStoreTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the table for a test by its name plus "_data". Rename both together, or QFETCH
    // finds no columns.
    void layoutChoice_data();
    void layoutChoice();
    void layoutCodesAndTexts();
    void scrollTarget_data();
    void scrollTarget();
    void scrollAnimates_data();
    void scrollAnimates();
    void positionRow_data();
    void positionRow();
    void scrollRequestsReachTheView();

    void updateListAdjustsChecks_data();
    void updateListAdjustsChecks();
    void autoSaveBehaviors();
    void dragItemShiftsChecks_data();
    void dragItemShiftsChecks();
    void dragOutsideEditModeIsIgnored();
    void itemMenuMoveEntries_data();
    void itemMenuMoveEntries();
    void menuMovesToBottomOutsideEditMode();

    void tapsInAndOutOfEditMode();
    void controlsOfAPlainEditableList();
    void countChipAndCheckAll();
    void menuEntries();
    void removeOrdersTipsAndChecks();
    void removeWithoutChecksOrCancelled();
    void saveRetriesAndLeavingRestores();
    void leavingAFailedSaveRefreshesFromTheOwner();
    void refreshAndLoadMoreGuards();
    void hiddenLeadingPicturesComeBack();
    void controllerGoneDuringAPrompt();
};

// ---------------------------------------------------------------- pure rules

void ListStoreTest::layoutChoice_data()
{
    QTest::addColumn<QVariant>("given"); // int of MyListLayoutType_e, or null for none
    QTest::addColumn<int>("setting");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // Null means that no separate width is given and the window's own width is tested.
    QTest::addColumn<QVariant>("widthForAuto");
    QTest::addColumn<int>("expected");
    // The enum values travel through the table as int, so the columns need no metatype of their
    // own and a failure prints plain numbers.
    const int A = int(MyListLayoutType_e::Auto), L = int(MyListLayoutType_e::ListBox),
              G = int(MyListLayoutType_e::GridBox);
    const QVariant none;
    // factor 1: 1000 units are 1000 pixels
    QTest::newRow("given list whatever the setting") << QVariant(L) << G << 1600. << 900. << none << L;
    // The decimal points in these rows are needed: Qt Test checks each value against the type of
    // its column, and a bare 1600 would be an int in a double column.
    QTest::newRow("given grid") << QVariant(G) << L << 600. << 1000. << none << G;
    QTest::newRow("none takes the grid setting") << none << G << 600. << 1000. << none << G;
    QTest::newRow("none takes the list setting") << none << L << 1600. << 900. << none << L;
    // 600 / 1000 is 0.6, under the 0.68 limit, so the list is chosen.
    QTest::newRow("auto, phone-like 0.6") << none << A << 600. << 1000. << none << L;
    // 1360 / 2000 is exactly 0.68, which already counts as reaching the limit; the width then
    // decides. The next row has the same ratio but only 680 units of width and stays a list.
    QTest::newRow("auto, exactly 0.68 and wide") << none << A << 1360. << 2000. << none << G;
    QTest::newRow("auto, exactly 0.68 and narrow") << none << A << 680. << 1000. << none << L;
    QTest::newRow("auto, 0.8 and wide") << none << A << 1600. << 2000. << none << G;
    QTest::newRow("auto, 0.8 and narrow") << none << A << 800. << 1000. << none << L;
    QTest::newRow("auto, landscape") << none << A << 1600. << 900. << none << G;
    // The window is the one that gave the grid in the row above; only the 800 units passed for
    // auto turn the result into a list.
    QTest::newRow("auto, landscape, half width narrow") << none << A << 1600. << 900. << QVariant(800.) << L;
    QTest::newRow("auto, landscape, half width wide") << none << A << 2400. << 900. << QVariant(1200.) << G;
    // An explicit Auto is not the same as none: it skips the list setting and goes by ratio and
    // width, hence the grid.
    QTest::newRow("given auto asks the window") << QVariant(A) << L << 1600. << 900. << none << G;
    // With both sizes 0 the ratio would be 0 / 0, a NaN that fails every ordered comparison. The
    // expected grid fixes the answer for a window that has no size yet.
    QTest::newRow("no height yet counts as at least") << none << A << 0. << 0. << none << G;
}

void ListStoreTest::layoutChoice()
{
    QFETCH(QVariant, given);
    QFETCH(int, setting);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QVariant, widthForAuto);
    QFETCH(int, expected);
    // An invalid QVariant becomes nullopt, since a table column can't easily hold an optional.
    // Casting null with toInt() instead would turn "none" into the code 0.
    const auto g = given.isValid() ? std::optional(MyListLayoutType_e(given.toInt())) : std::nullopt;
    const auto w = widthForAuto.isValid() ? std::optional(widthForAuto.toDouble()) : std::nullopt;
    // The last argument is the scale factor; at 1.0 the table's pixel widths are also units.
    QCOMPARE(int(MyListLayoutType_c::choose(g, MyListLayoutType_e(setting), width, height, w, 1.0)), expected);
}

void ListStoreTest::layoutCodesAndTexts()
{
    QCOMPARE(MyListLayoutType_c::toEnum(10), MyListLayoutType_e::ListBox);
    QCOMPARE(MyListLayoutType_c::toEnum(20), MyListLayoutType_e::GridBox);
    QCOMPARE(MyListLayoutType_c::toEnum(1), MyListLayoutType_e::Auto);
    // An unknown code gives nullopt and is not cast to an enum value that doesn't exist.
    QVERIFY(!MyListLayoutType_c::toEnum(2));
    QVERIFY(!MyListLayoutType_c::toEnum(std::nullopt));
    QCOMPARE(MyListLayoutType_c::toName(MyListLayoutType_e::GridBox), QStringLiteral("网格布局"));
    QVERIFY(MyListLayoutType_c::toDepict(MyListLayoutType_e::ListBox).isEmpty());
    QCOMPARE(toText(MyListCtrlBehavior_e::Update), QStringLiteral("MyListCtrlBehavior_e.Update"));
    QCOMPARE(toText(MyListLayoutType_e::GridBox), QStringLiteral("MyListLayoutType_e.GridBox"));
    QCOMPARE(toText(MyListCtrlBtnState_e::Disable), QStringLiteral("MyListCtrlBtnState_e.Disable"));
}

void ListStoreTest::scrollTarget_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QVariant>("shift");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<int>("expected");
    // Without a shift the row layout uses -1, so 20 becomes 19. A grid uses 0, and an explicit
    // shift of 0 also keeps 20.
    QTest::newRow("rows put the row before on top") << 20 << QVariant() << false << 19;
    QTest::newRow("shift 0") << 20 << QVariant(0) << false << 20;
    QTest::newRow("grid without shift") << 20 << QVariant() << true << 20;
    // -5 with the default shift is -6, raised to 0.
    QTest::newRow("negative index") << -5 << QVariant() << false << 0;
    // The upper bound is the count of 100 passed below and not the last index 99, so a target may
    // lie one past the last row.
    QTest::newRow("past the end") << 500 << QVariant(0) << false << 100;
}

void ListStoreTest::scrollTarget()
{
    QFETCH(int, index);
    QFETCH(QVariant, shift);
    QFETCH(bool, grid);
    QFETCH(int, expected);
    const auto s = shift.isValid() ? std::optional(shift.toInt()) : std::nullopt;
    QCOMPARE(MyListScroll_c::target(
                 index, s, grid ? MyListLayoutType_e::GridBox : MyListLayoutType_e::ListBox, 100),
        expected);
}

void ListStoreTest::scrollAnimates_data()
{
    QTest::addColumn<bool>("animate");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<double>("offsetUnits");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("expected");
    const int H = int(MyAnimatedLevel_e::Height), M = int(MyAnimatedLevel_e::Medium),
              Lo = int(MyAnimatedLevel_e::Low);
    // The row layout animates over a distance of up to 10 rows, that limit included; 11 rows jump.
    QTest::newRow("near row") << true << H << false << 0. << 10 << true;
    QTest::newRow("far row jumps") << true << H << false << 0. << 11 << false;
    // The distance counts from the current place, not from the top: 11000 units at 220 a row is
    // row 50, five rows from 45.
    QTest::newRow("far row seen from its place") << true << H << false << 220. * 50 << 45 << true;
    // 219 units are not yet a whole row of 220, so the place is still row 0 and the distance 10.
    QTest::newRow("partial row truncates") << true << M << false << 219. << 10 << true;
    QTest::newRow("grid reaches 16") << true << H << true << 0. << 16 << true;
    QTest::newRow("grid 17 jumps") << true << H << true << 0. << 17 << false;
    // At the low level even a distance of one row is a jump.
    QTest::newRow("low level jumps") << true << Lo << false << 0. << 1 << false;
    QTest::newRow("disabled use type jumps") << false << H << false << 0. << 1 << false;
}

void ListStoreTest::scrollAnimates()
{
    QFETCH(bool, animate);
    QFETCH(int, level);
    QFETCH(bool, grid);
    QFETCH(double, offsetUnits);
    QFETCH(int, target);
    QFETCH(bool, expected);
    QCOMPARE(MyListScroll_c::enableAnimated(animate, MyAnimatedLevel_e(level),
                 grid ? MyListLayoutType_e::GridBox : MyListLayoutType_e::ListBox, offsetUnits, target),
        expected);
}

void ListStoreTest::positionRow_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<int>>("expected");
    // The tabled rows agree with a step of (n / 600 + 1) * 100 in whole numbers, its multiples
    // listed while they stay below n. For 100 items the step is 100, which is not below 100, so
    // the list is empty.
    QTest::newRow("100 items") << 100 << QList<int>{};
    QTest::newRow("150 items") << 150 << QList<int>{100};
    QTest::newRow("1000 items") << 1000 << QList<int>{200, 400, 600, 800};
    // 1800 / 600 is exactly 3, and the step is 400, not 300: the step goes up as soon as a
    // multiple of 600 is reached.
    QTest::newRow("1800 items") << 1800 << QList<int>{400, 800, 1200, 1600};
    QTest::newRow("5000 items") << 5000 << QList<int>{900, 1800, 2700, 3600, 4500};
    QTest::newRow("10000 items") << 10000 << QList<int>{1700, 3400, 5100, 6800, 8500};
}

void ListStoreTest::positionRow()
{
    QFETCH(int, n);
    QFETCH(QList<int>, expected);
    QCOMPARE(MyListScroll_c::positionRow(n), expected);
}

void ListStoreTest::scrollRequestsReachTheView()
{
    FnListAdapter a;
    auto s = makeStore(100, a);
    QSignalSpy toIndex(s.get(), &MyListBaseStore::scrollToIndexRequested);
    QSignalSpy toEdge(s.get(), &MyListBaseStore::scrollToEdgeRequested);
    // no view yet: nothing to scroll
    s->scrollToIndex(20, std::nullopt, true);
    s->scrollToTop();
    QCOMPARE(toIndex.count() + toEdge.count(), 0);

    // Requests made before this call are dropped, not queued: the first signal taken below belongs
    // to the request that follows.
    s->setViewAttached(true);
    s->scrollToIndex(20, std::nullopt, true);
    QCOMPARE(toIndex.takeFirst(), (QVariantList{19, false})); // 19 rows away from the top: a jump
    // Puts the view at row 15 (3300 units at 220 a row). Row 20 is then 5 away and row 22 is 7
    // away, both animated, while row 60 is 45 away and jumps.
    s->setScrollOffset(220 * 15);
    s->scrollToIndex(20, 0, true);
    QCOMPARE(toIndex.takeFirst(), (QVariantList{20, true}));
    // Rows are searched from the model's items, and the 0 is the shift: without it the row layout
    // would aim at 21.
    s->scrollToFirstWhen([](const TestRow &r, int) { return r.id == 22; }, 0);
    QCOMPARE(toIndex.takeFirst(), (QVariantList{22, true}));
    s->scrollToFirstWhen([](const TestRow &r, int) { return r.id == 60; }, 0);
    QCOMPARE(toIndex.takeFirst(), (QVariantList{60, false}));
    // With no match there is no request. The count is 0 because takeFirst() has removed the
    // earlier signals.
    s->scrollToFirstWhen([](const TestRow &, int) { return false; });
    QCOMPARE(toIndex.count(), 0);

    s->scrollToTop(true);
    QCOMPARE(toEdge.takeFirst(), (QVariantList{false, true, false})); // far from the top: a jump
    s->scrollToEnd(false);
    // The arguments are the edge (true for the end), the overshoot and whether to animate.
    QCOMPARE(toEdge.takeFirst(), (QVariantList{true, false, false}));

    // the scroll-to-top button overshoots only without pull-to-refresh
    s->tapControl(QStringLiteral("scrollTop"));
    QCOMPARE(toEdge.takeFirst().at(1).toBool(), true);
    FnListAdapter r;
    r.config.onReflush = MyListEventState_e::Enable;
    // The new adapter has refresh enabled, so the same button now asks for no overshoot.
    s->setAdapter(&r);
    s->tapControl(QStringLiteral("scrollTop"));
    QCOMPARE(toEdge.takeFirst().at(1).toBool(), false);
}

// ---------------------------------------------------------------- checks and edit mode

void ListStoreTest::updateListAdjustsChecks_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("before");
    QTest::addColumn<QList<int>>("checks");
    QTest::addColumn<int>("after");
    QTest::addColumn<QList<int>>("expected");
    // With every row checked, a new length keeps "all checked": the checks are rebuilt for the new
    // rows, 0 to 2 here.
    QTest::newRow("all of 5 checked, 3 new") << true << 5 << QList<int>{0, 1, 2, 3, 4} << 3 << QList<int>{0, 1, 2};
    // The rebuilt checks come in row order, though the old ones were {1, 0}.
    QTest::newRow("all of 2 checked, 4 new") << true << 2 << QList<int>{1, 0} << 4 << QList<int>{0, 1, 2, 3};
    // A partial choice can't be carried over to a list of another length, so it is cleared.
    QTest::newRow("2 of 5 checked, 3 new") << true << 5 << QList<int>{1, 3} << 3 << QList<int>{};
    // The same length keeps the indexes and also their order, {3, 1}.
    QTest::newRow("same length keeps") << true << 5 << QList<int>{3, 1} << 5 << QList<int>{3, 1};
    QTest::newRow("edit closed keeps") << false << 5 << QList<int>{1} << 3 << QList<int>{1};
    // Zero checks on zero rows must not pass for "all checked", or the first load would check
    // every row.
    QTest::newRow("empty list checks nothing new") << true << 0 << QList<int>{} << 4 << QList<int>{};
}

void ListStoreTest::updateListAdjustsChecks()
{
    QFETCH(bool, edit);
    QFETCH(int, before);
    QFETCH(QList<int>, checks);
    QFETCH(int, after);
    QFETCH(QList<int>, expected);
    FnListAdapter a;
    auto s = makeStore(before, a);
    if (edit)
        s->editOpen();
    s->setChecks(checks);
    // The new ids start at 100, so the first id shows that the rows themselves were replaced and
    // not just the count.
    s->update_list(testRows(after, 100));
    QCOMPARE(s->checkList(), expected);
    QCOMPARE(s->count(), after);
    QCOMPARE(s->list().first().id, after ? 100 : 0);
}

void ListStoreTest::autoSaveBehaviors()
{
    FnListAdapter a;
    QList<bool> saves;
    // A lambda coroutine reaches its captures through the lambda object, so the hook has to stay
    // in place until the save has ended. The reference to saves needs the same of the local.
    a.saveFn = [&saves](bool isChange) -> QCoro::Task<bool> {
        saves << isChange;
        co_return true;
    };
    auto s = makeStore(5, a);
    QSignalSpy notices(s.get(), &MyListBaseStore::changed);

    // OpenAndUpdate opens, and while open only notifies: the checks stay
    QCOMPARE(run(s->autoSave([] { return give(MyListCtrlBehavior_e::OpenAndUpdate); })),
        Behavior(MyListCtrlBehavior_e::OpenAndUpdate));
    QVERIFY(s->isEdit());
    s->setChecks({1, 2});
    // Opening edit mode and setting checks may send notices of their own; clearing here leaves
    // just those of the next call.
    notices.clear();
    run(s->autoSave([] { return give(MyListCtrlBehavior_e::OpenAndUpdate); }));
    QCOMPARE(s->checkList(), (QList<int>{1, 2}));
    // Exactly one notice: in an open list OpenAndUpdate must not go through opening again, which
    // would lose the checks {1, 2}.
    QCOMPARE(notices.count(), 1);

    run(s->autoSave([] { return give(MyListCtrlBehavior_e::ClearCheckAndUpdate); }));
    QVERIFY(s->checkList().isEmpty());
    QVERIFY(s->isEdit());

    // nothing, None and Update change nothing
    notices.clear();
    // An empty optional comes back as it is, so a caller can tell "no behavior" from None.
    QCOMPARE(run(s->autoSave([] { return give(std::nullopt); })), Behavior());
    run(s->autoSave([] { return give(MyListCtrlBehavior_e::None); }));
    QCOMPARE(notices.count(), 0);
    run(s->autoSave([] { return give(MyListCtrlBehavior_e::Update); }));
    QCOMPARE(notices.count(), 1);
    QVERIFY(s->isEdit());

    // SaveAndUpdate marks the change and runs the list's save flow, which exits
    run(s->autoSave([] { return give(MyListCtrlBehavior_e::SaveAndUpdate); }));
    // The hook got true although the test never called setEditChange(): SaveAndUpdate set the flag
    // before the save began.
    QCOMPARE(saves, (QList<bool>{true}));
    QVERIFY(!s->isEdit());
    QVERIFY(!s->isChange());

    s->editOpen();
    s->setChecks({0});
    // Sets up all three things that an exit has to clear: edit mode, the change flag and the
    // checks.
    s->setEditChange();
    run(s->autoSave([] { return give(MyListCtrlBehavior_e::ExitAndUpdate); }));
    QVERIFY(!s->isEdit());
    QVERIFY(!s->isChange());
    QVERIFY(s->checkList().isEmpty());
}

void ListStoreTest::dragItemShiftsChecks_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("drop"); // counts positions before the row was taken out
    QTest::addColumn<QList<int>>("checks");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("expectedChecks");
    // Taking row 2 out shifts the later rows up, so a drop at 6 lands at index 5. The check on 2
    // follows the row to 5, and the check on 4 moves to 3 with its own row.
    QTest::newRow("2 dropped at 6, 2 and 4 checked")
        << 2 << 6 << QList<int>{2, 4} << QList<int>{0, 1, 3, 4, 5, 2, 6, 7, 8, 9} << QList<int>{5, 3};
    // Upwards the drop position needs no correction: row 7 lands at 1. The checked row 1 is pushed
    // to 2, and row 9 lies outside the moved range and stays.
    QTest::newRow("7 up to 1, 1 and 7 and 9 checked")
        << 7 << 1 << QList<int>{1, 7, 9} << QList<int>{0, 7, 1, 2, 3, 4, 5, 6, 8, 9} << QList<int>{2, 1, 9};
    // A drop equal to the count is valid and means after the last row; the dragged row lands at
    // index 9.
    QTest::newRow("to the very end") << 0 << 10 << QList<int>{0, 9} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}
                                     << QList<int>{9, 8};
    // Dropping row 4 at 5 is its own place: 5 less the removed row is 4 again.
    QTest::newRow("onto itself") << 4 << 5 << QList<int>{4} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}
                                 << QList<int>{4};
}

void ListStoreTest::dragItemShiftsChecks()
{
    QFETCH(int, from);
    QFETCH(int, drop);
    QFETCH(QList<int>, checks);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, expectedChecks);
    FnListAdapter a;
    auto s = makeStore(10, a);
    s->editOpen();
    s->setChecks(checks);
    s->dragItem(from, drop);
    QCOMPARE(ids(*s), order);
    QCOMPARE(s->checkList(), expectedChecks);
    // This holds for every row of the table, the drop onto itself included: the flag records that
    // a drag took place, not that the order differs.
    QVERIFY(s->isChange());
    // The view reads checks through the model's role, so it has to agree with the store's list for
    // checked and unchecked rows alike.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(s->model()->index(i).data(MyListModel::CheckedRole).toBool(), expectedChecks.contains(i));
}

void ListStoreTest::dragOutsideEditModeIsIgnored()
{
    FnListAdapter a;
    auto s = makeStore(10, a);
    s->dragItem(2, 6);
    // The first three ids are enough: a move of row 2 would have put id 3 in its place.
    QCOMPARE(ids(*s).first(3), (QList<int>{0, 1, 2}));
    QVERIFY(!s->isChange());
    // reordering off: ignored in edit mode too
    a.config.enableDrop = false;
    // A changed config is followed by another setAdapter() call throughout these tests, whereas
    // hooks such as saveFn are also assigned later without one.
    s->setAdapter(&a);
    s->editOpen();
    s->dragItem(2, 6);
    QCOMPARE(ids(*s).first(3), (QList<int>{0, 1, 2}));
}

void ListStoreTest::itemMenuMoveEntries_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("enableDrop");
    QTest::addColumn<QStringList>("titles");
    const QString top = QStringLiteral("移动到列表顶部"), bottom = QStringLiteral("移动到列表底部");
    QTest::newRow("first item") << 10 << 0 << true << QStringList{bottom};
    QTest::newRow("middle item") << 10 << 5 << true << QStringList{top, bottom};
    QTest::newRow("last item") << 10 << 9 << true << QStringList{top};
    // The only row is first and last at once, so neither entry makes sense.
    QTest::newRow("single item") << 1 << 0 << true << QStringList{};
    QTest::newRow("reordering off") << 10 << 5 << false << QStringList{};
}

void ListStoreTest::itemMenuMoveEntries()
{
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(bool, enableDrop);
    QFETCH(QStringList, titles);
    ScriptedListPrompts prompts;
    FnListAdapter a;
    a.config.onItemMenu = MyListCtrlBtnState_e::Show;
    a.config.enableDrop = enableDrop;
    auto s = makeStore(count, a);
    run(s->onItemMenuDo(index));
    // The sheet opens even without move entries and is then recorded as its title with nothing
    // after the colon.
    QCOMPARE(prompts.sheets, QStringList{QStringLiteral("更多:") + titles.join(u',')});

    // a hidden or disabled menu opens nothing
    prompts.sheets.clear();
    a.config.onItemMenu = MyListCtrlBtnState_e::Disable;
    s->setAdapter(&a);
    run(s->onItemMenuDo(index));
    QVERIFY(prompts.sheets.isEmpty());
}

void ListStoreTest::menuMovesToBottomOutsideEditMode()
{
    ScriptedListPrompts prompts;
    FnListAdapter a;
    a.config.onItemMenu = MyListCtrlBtnState_e::Show;
    QList<QList<int>> saved;
    auto s = makeStore(10, a);
    // Assigned after makeStore() because the hook captures s. It returns isChange, so the save
    // succeeds only if the move has set the change flag.
    a.saveFn = [&saved, &s](bool isChange) -> QCoro::Task<bool> {
        saved << ids(*s);
        co_return isChange;
    };
    run(s->onItemMenuDo(5));
    QVERIFY(ScriptedListPrompts::choose(QStringLiteral("移动到列表底部")));
    // Choosing an entry starts a flow that the test holds no task for, so it polls until the save
    // has been recorded.
    QTRY_COMPARE(saved.size(), 1);
    // Row 5 goes to the end and the rows behind it close up. The order was already in place when
    // the hook ran.
    QCOMPARE(saved.first(), (QList<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 5}));
    QVERIFY(!s->isEdit());
    QVERIFY(!MyListPrompts::get().sheetOpen());
}

// ---------------------------------------------------------------- gestures, controls, flows

void ListStoreTest::tapsInAndOutOfEditMode()
{
    FnListAdapter a;
    QList<int> taps;
    a.config.onItemTap = true;
    a.config.selected = true;
    a.tapFn = [&taps](int i) { taps << i; };
    a.selectedFn = [](int i) { return i == 3; };
    auto s = makeStore(10, a);
    s->tapItem(3);
    QCOMPARE(taps, QList<int>{3});
    QVERIFY(s->model()->index(3).data(MyListModel::SelectedRole).toBool());

    s->editOpen();
    QVERIFY(!s->isSelected(3)); // nothing is highlighted in edit mode
    // Taps in edit mode toggle: 3 on, 5 on, 3 off leaves {5}, and the adapter's tap hook is not
    // called.
    s->tapItem(3);
    s->tapItem(5);
    s->tapItem(3);
    QCOMPARE(taps, QList<int>{3});
    QCOMPARE(s->checkList(), QList<int>{5});

    // without checks a tap is a tap, except on a grid cell's info
    a.config.enableCheck = false;
    s->setAdapter(&a);
    s->tapItem(4);
    QCOMPARE(taps, (QList<int>{3, 4}));
    // The second argument marks a tap on a cell's info, which still checks the row; the earlier
    // check on 5 is kept.
    s->tapItem(4, true);
    QCOMPARE(s->checkList(), (QList<int>{5, 4}));
    s->tapItem(42); // out of range
    QCOMPARE(taps.size(), 2);
}

void ListStoreTest::controlsOfAPlainEditableList()
{
    FnListAdapter a; // only an item-info builder: every default
    auto s = makeStore(3, a);
    // Reduces the controls to their names, so that the comparisons cover which ones are there and
    // in what order.
    const auto names = [](const QVariantList &controls) {
        QStringList out;
        for (const QVariant &c : controls)
            out << c.toMap().value(QStringLiteral("name")).toString();
        return out;
    };
    QCOMPARE(names(s->topControls()), QStringList{QStringLiteral("multi")});
    QVERIFY(s->bottomControls().isEmpty());
    QVERIFY(!s->hasPosition());
    s->tapControl(QStringLiteral("multi"));
    // The tap returns nothing to wait on, so the state is polled.
    QTRY_VERIFY(s->isEdit());
    QCOMPARE(names(s->topControls()), QStringList{QStringLiteral("save")});
    QCOMPARE(names(s->bottomControls()), (QStringList{QStringLiteral("checkAll"), QStringLiteral("more")}));
    s->tapControl(QStringLiteral("save"));
    QTRY_VERIFY(!s->isEdit());

    // no save control: remove and check all at the top, no bottom bar
    a.config.onEditSave = MyListCtrlBtnState_e::Hide;
    // Disable and Hide differ: a disabled control stays in the bar with enabled false, a hidden
    // one is left out.
    a.config.onRemoveDo = MyListCtrlBtnState_e::Disable;
    a.config.onAddTap = MyListCtrlBtnState_e::Show;
    s->setAdapter(&a);
    QCOMPARE(names(s->topControls()), (QStringList{QStringLiteral("add"), QStringLiteral("multi")}));
    s->editOpen();
    QCOMPARE(names(s->topControls()), (QStringList{QStringLiteral("remove"), QStringLiteral("checkAll")}));
    QCOMPARE(s->topControls().first().toMap().value(QStringLiteral("enabled")).toBool(), false);
    QVERIFY(s->bottomControls().isEmpty());
}

void ListStoreTest::countChipAndCheckAll()
{
    FnListAdapter a;
    auto s = makeStore(120, a);
    QCOMPARE(s->tipCountText(), QStringLiteral("120"));
    s->editOpen();
    // Edit mode alone doesn't change the chip; the "checked/total" form needs at least one check.
    QCOMPARE(s->tipCountText(), QStringLiteral("120"));
    s->setChecks({7, 2, 5});
    QCOMPARE(s->tipCountText(), QStringLiteral("3/120"));

    s->tapControl(QStringLiteral("checkAll"));
    QCOMPARE(s->checkCount(), 120);
    // The text follows the state: with all 120 checked the same button clears them, which the next
    // tap shows.
    QCOMPARE(s->bottomControls().first().toMap().value(QStringLiteral("text")).toString(), QStringLiteral("取消全选"));
    s->tapControl(QStringLiteral("checkAll"));
    QCOMPARE(s->checkCount(), 0);

    // an empty list reads " 全选 " and a tap leaves the checks empty
    auto empty = makeStore(0, a);
    empty->editOpen();
    const QVariantMap checkAll = empty->bottomControls().first().toMap();
    QCOMPARE(checkAll.value(QStringLiteral("text")).toString(), QStringLiteral(" 全选 "));
    // Zero of zero rows must not read as all selected.
    QVERIFY(!checkAll.value(QStringLiteral("selected")).toBool());
    QSignalSpy notices(empty.get(), &MyListBaseStore::changed);
    empty->tapControl(QStringLiteral("checkAll"));
    QVERIFY(empty->checkList().isEmpty());
    // The tap still sends one notice, though the checks were empty and stay so.
    QCOMPARE(notices.count(), 1);
}

void ListStoreTest::menuEntries()
{
    ScriptedListPrompts prompts;
    FnListAdapter a;
    auto s = makeStore(1000, a);
    run(s->onMenuTapDo());
    // Commas separate the entries; the bar in "多选 | 修改" belongs to one title.
    QCOMPARE(prompts.sheets.takeFirst(), QStringLiteral("更多:多选 | 修改,滚动回顶部,滚动到,滚动到底部"));
    // Entry 2 is the scroll-to entry, and its positions are those of positionRow() for 1000 items.
    QCOMPARE(MyListPrompts::get().entries()[2].positions, (QList<int>{200, 400, 600, 800}));

    a.config.onAddTap = MyListCtrlBtnState_e::Show;
    a.config.onRemoveDo = MyListCtrlBtnState_e::Show;
    a.config.removeTipTitle = QStringLiteral("移除歌曲");
    a.config.onPositionTap = MyListCtrlBtnState_e::Disable;
    a.config.positionBtnTitle = QStringLiteral("当前歌曲");
    s->setAdapter(&a);
    s->update_list(testRows(50));
    run(s->onMenuTapDo());
    QCOMPARE(prompts.sheets.takeFirst(),
        QStringLiteral("更多:添加,移除歌曲,多选 | 修改,滚动回顶部,当前歌曲,滚动到底部"));
    // The disabled position entry stays in the menu in its place, index 4, under the configured
    // title.
    QVERIFY(!MyListPrompts::get().entries()[4].enabled);
    s->editOpen();
    run(s->onMenuTapDo());
    // In edit mode the multi-select entry turns into the finishing one and the position entry is
    // gone.
    QCOMPARE(prompts.sheets.takeFirst(), QStringLiteral("更多:添加,移除歌曲,完成修改,滚动回顶部,滚动到底部"));

    // the remove entry outside edit mode opens it, and with nothing checked says so
    s->editExit();
    run(s->onMenuTapDo());
    QVERIFY(ScriptedListPrompts::choose(QStringLiteral("移除歌曲")));
    QVERIFY(s->isEdit());
    // The toast comes from a flow that the choice started, so it is polled for.
    QTRY_COMPARE(prompts.toasts, QStringList{QStringLiteral("请选择希望删除的列表项")});
}

void ListStoreTest::removeOrdersTipsAndChecks()
{
    ScriptedListPrompts prompts;
    FnListAdapter a;
    a.config.onRemoveDo = MyListCtrlBtnState_e::Show;
    a.config.onRemoveDoItemTip = true;
    auto s = makeStore(10, a);
    QList<QList<int>> removed;
    // Captures s, so it is set once the store exists. The tip reads the rows before removeFn takes
    // them out.
    a.tipFn = [&s](int i) { return s->list()[i].name; };
    a.removeFn = [&removed, &s](QList<int> checks) -> QCoro::Task<Behavior> {
        removed << checks;
        s->removeAt(checks);
        co_return MyListCtrlBehavior_e::ExitAndUpdate;
    };
    s->setAdapter(&a);
    s->editOpen();
    // Deliberately out of order: the alert lists the rows as they were checked, 7, 2, 5, while the
    // hook gets them ascending as {2, 5, 7}.
    s->setChecks({7, 2, 5});
    prompts.answer({true});
    run(s->onRemoveTapDo());
    QCOMPARE(prompts.alerts, QStringList{QStringLiteral("确认删除?（3）|1. 歌曲 7\n2. 歌曲 2\n3. 歌曲 5\n")});
    QCOMPARE(removed, (QList<QList<int>>{{2, 5, 7}}));
    // All three indexes count positions before the removal. Taking out 2 first and then 5 of the
    // shortened list would have removed id 6 instead.
    QCOMPARE(ids(*s), (QList<int>{0, 1, 3, 4, 6, 8, 9}));
    QVERIFY(!s->isEdit());
}

void ListStoreTest::removeWithoutChecksOrCancelled()
{
    ScriptedListPrompts prompts;
    FnListAdapter a;
    a.config.onRemoveDo = MyListCtrlBtnState_e::Show;
    a.config.removeTipTitle = QStringLiteral("移除");
    int calls = 0;
    a.removeFn = [&calls](QList<int>) -> QCoro::Task<Behavior> {
        ++calls;
        co_return MyListCtrlBehavior_e::ExitAndUpdate;
    };
    auto s = makeStore(10, a);
    // With nothing checked there is nothing to confirm: the first call just opens edit mode and
    // shows the toast.
    run(s->onRemoveTapDo());
    QVERIFY(s->isEdit());
    QCOMPARE(prompts.toasts, QStringList{QStringLiteral("请选择希望删除的列表项")});
    QVERIFY(prompts.alerts.isEmpty());

    s->setChecks({1});
    prompts.answer({false});
    run(s->onRemoveTapDo());
    // The part after the bar is empty because item tips are not enabled here; the configured title
    // gets the count added.
    QCOMPARE(prompts.alerts, QStringList{QStringLiteral("移除（1）|")});
    QCOMPARE(calls, 0);
    QVERIFY(s->isEdit());
    // Cancelling leaves edit mode and the check alone, so the user can go on from there.
    QCOMPARE(s->checkList(), QList<int>{1});
}

void ListStoreTest::saveRetriesAndLeavingRestores()
{
    ScriptedListPrompts prompts;
    FnListAdapter a;
    QList<std::pair<QList<int>, bool>> calls;
    auto s = makeStore(5, a);
    // Records the order and the flag at each attempt and always fails, which drives the retry
    // prompt.
    a.saveFn = [&calls, &s](bool isChange) -> QCoro::Task<bool> {
        calls << std::pair(ids(*s), isChange);
        co_return false;
    };
    s->editOpen();
    // The drop at 5 is past the last of 5 rows, so id 0 ends up last: {1, 2, 3, 4, 0}.
    s->dragItem(0, 5);
    s->setChecks({1});
    // retry runs the hook again with the same items and flag; then the user leaves
    prompts.answer({true, false});
    run(s->onEditSaveDo());
    const QList<int> moved{1, 2, 3, 4, 0};
    QCOMPARE(calls, (QList<std::pair<QList<int>, bool>>{{moved, true}, {moved, true}}));
    // One alert for each failed attempt: true answered the first with a retry, false the second
    // with leaving.
    QCOMPARE(prompts.alerts, (QStringList{QStringLiteral("保存失败|"), QStringLiteral("保存失败|")}));
    QCOMPARE(MyListPrompts::get().alertCancel(), QStringLiteral("退出修改"));
    QCOMPARE(MyListPrompts::get().alertConfirm(), QStringLiteral(" 重试 "));
    QVERIFY(!s->isEdit());
    QVERIFY(!s->isChange());
    QVERIFY(s->checkList().isEmpty());
    QVERIFY(!s->isSaving());
    // the unsaved order does not stay on screen
    QCOMPARE(ids(*s), (QList<int>{0, 1, 2, 3, 4}));

    // a failed save keeps edit mode and the flag until the user chooses
    s->editOpen();
    s->setEditChange();
    // editSave() just reports the failure; it is onEditSaveDo() that asks the user and leaves edit
    // mode.
    QCOMPARE(run(s->editSave()), false);
    QVERIFY(s->isEdit());
    QVERIFY(s->isChange());
}

void ListStoreTest::leavingAFailedSaveRefreshesFromTheOwner()
{
    ScriptedListPrompts prompts;
    FnListAdapter a;
    a.config.onReflush = MyListEventState_e::Enable;
    auto s = makeStore(5, a);
    int refreshes = 0;
    a.saveFn = [](bool) -> QCoro::Task<bool> { co_return false; };
    a.reflushFn = [&refreshes, &s]() -> QCoro::Task<bool> {
        ++refreshes;
        s->update_list(testRows(4, 50)); // the owner's items as they are stored
        co_return true;
    };
    s->setAdapter(&a);
    s->editOpen();
    s->dragItem(0, 5);
    prompts.answer({false});
    run(s->onEditSaveDo());
    // Refused retry leads to one refresh, and the ids 50 to 53 show that the owner's rows won over
    // the order from before the drag.
    QCOMPARE(refreshes, 1);
    QCOMPARE(ids(*s), (QList<int>{50, 51, 52, 53}));
    QVERIFY(!s->isEdit());

    // an owner that reloads by itself is left to it
    a.discardFn = [&s]() -> QCoro::Task<bool> {
        s->update_list(testRows(2, 80));
        co_return true;
    };
    s->editOpen();
    prompts.answer({false});
    run(s->onEditSaveDo());
    QCOMPARE(refreshes, 1);
    QCOMPARE(ids(*s), (QList<int>{80, 81}));
}

void ListStoreTest::refreshAndLoadMoreGuards()
{
    // Time stands still until advance() is called, so the one-second hooks take no real time and
    // stay pending as long as the test needs.
    ManualClock clock;
    Clock::install(&clock);
    FnListAdapter a;
    a.config.onReflush = MyListEventState_e::Enable;
    a.config.onLoadMore = true;
    int refreshes = 0, loads = 0;
    a.reflushFn = [&refreshes]() -> QCoro::Task<bool> {
        ++refreshes;
        co_await Clock::sleep(1s);
        // The first refresh succeeds and the second fails. The counter is read after the sleep, so
        // a second pull that got through the guard would also turn the first result into a
        // failure.
        co_return refreshes == 1;
    };
    a.loadMoreFn = [&loads]() -> QCoro::Task<MyListLoadResult_e> {
        ++loads;
        co_await Clock::sleep(1s);
        co_return MyListLoadResult_e::NoMore;
    };
    auto s = makeStore(10, a);

    // QCoro tasks start at once and run to their first suspension, so the guard is already set
    // here although nothing has awaited the task.
    auto first = s->reflushDo();
    QVERIFY(s->isReflushing());
    // a second pull while one runs ends at once; a load-more may run beside it
    QCOMPARE(run(s->reflushDo()), MyListLoadResult_e::None);
    auto load = s->loadMoreDo();
    QCOMPARE(run(s->loadMoreDo()), MyListLoadResult_e::None);
    // One step ends both sleeps, as the refresh and the load-more began at the same clock time.
    clock.advance(1000);
    QCOMPARE(run(std::move(first)), MyListLoadResult_e::Success);
    QCOMPARE(run(std::move(load)), MyListLoadResult_e::NoMore);
    QCOMPARE(refreshes, 1);
    QCOMPARE(loads, 1);
    QVERIFY(!s->isReflushing());
    QVERIFY(!s->isLoadingMore());
    QVERIFY(s->noMore());

    auto second = s->reflushDo();
    clock.advance(1000);
    QCOMPARE(run(std::move(second)), MyListLoadResult_e::Fail);
    // The refresh clears the no-more mark even though it failed, so loading more is possible
    // again.
    QVERIFY(!s->noMore());

    // no hooks: nothing to guard
    FnListAdapter none;
    s->setAdapter(&none);
    QCOMPARE(run(s->reflushDo()), MyListLoadResult_e::None);
    QCOMPARE(run(s->loadMoreDo()), MyListLoadResult_e::None);
    // The clock is a local variable, so the global pointer to it has to be cleared before this
    // scope ends.
    Clock::install(nullptr);
}

void ListStoreTest::hiddenLeadingPicturesComeBack()
{
    ManualClock clock;
    Clock::install(&clock);
    FnListAdapter a;
    MyListOptions_c o;
    o.hideItemLeadingMs = 300;
    auto s = makeStore(3, a, o);
    QVERIFY(s->hideItemLeading());
    // One millisecond before the end the pictures are still hidden; the step to exactly 300 brings
    // them back.
    clock.advance(299);
    QVERIFY(s->hideItemLeading());
    clock.advance(1);
    QVERIFY(!s->hideItemLeading());
    // gone before the timer: nothing fires into it
    auto t = makeStore(3, a, o);
    // The 300 ms timer is still pending when the store goes; advancing past it must not touch the
    // destroyed object.
    t.reset();
    clock.advance(1000);
    Clock::install(nullptr);
}

void ListStoreTest::controllerGoneDuringAPrompt()
{
    ScriptedListPrompts prompts; // no answers: the alert waits until reset
    FnListAdapter a;
    a.config.onRemoveDo = MyListCtrlBtnState_e::Show;
    int calls = 0;
    a.removeFn = [&calls](QList<int>) -> QCoro::Task<Behavior> {
        ++calls;
        co_return MyListCtrlBehavior_e::Update;
    };
    auto s = makeStore(5, a);
    s->editOpen();
    // Without a check the flow would end with the toast and never reach the alert.
    s->setChecks({1});
    // answer only after the controller has gone
    QObject::disconnect(&MyListPrompts::get(), &MyListPrompts::alertShown, nullptr, nullptr);
    // The task runs up to the open alert and is suspended there when the store is destroyed below.
    auto task = s->onRemoveTapDo();
    QVERIFY(MyListPrompts::get().alertOpen());
    s.reset();
    // Confirms on purpose: a cancel would skip the hook anyway and prove nothing about the missing
    // controller.
    MyListPrompts::get().answerAlert(true);
    // The coroutine has to run to its end without its store; if it stayed suspended, this wait
    // would not return.
    run(std::move(task));
    QCOMPARE(calls, 0);
}

// The test class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after
// it, or the meta object that lists the slots would be undefined at link time.
WVN_TEST_MAIN(ListStoreTest)
#include "list_store_test.moc"
