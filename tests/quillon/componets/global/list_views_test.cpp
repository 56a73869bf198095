// test-label: lists
// The list views offscreen: every list component of the kit loads without a QML
// warning, and on 10,000 rows a drag by the handle reorders, a second pull while a
// refresh runs does nothing, and a scroll request puts its row where it belongs.
#include "quillon/componets/global/list_store.h"
#include "quillon/manager/sheet.h"
#include "quillon/componets/global/scale.h"
#include "support/list_doubles.h"
#include "support/test_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace std::chrono_literals;
using Store = MyListStore<TestRow>;

namespace {

// Messages since the last clear. cleanup() fails the running test if there are any, so a warning
// counts against the test that caused it.
QStringList g_warnings;
// Kept to pass each message on, and put back once all tests have run.
QtMessageHandler g_previous = nullptr;

// Only warnings and worse are collected, but every message is passed on, so the normal test output
// stays complete.
void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        g_warnings << text;
    if (g_previous)
        g_previous(type, context, text);
}

// The four stores are required properties, so creation fails unless init() passes all of them.
// They are bound as win.store and so on because a bare name would find the list's own property
// first. The delegates test row before reading it, since a binding may run while it is still
// unset.
const char kScene[] = R"QML(
import QtQuick
import Quillon

Window {
    id: win
    width: 1000
    height: 900
    visible: true
    required property MyListBaseStore store
    required property MyListBaseStore grid
    required property MyListBaseStore empty
    required property MyListBaseStore loading

    Component { id: info; Column { property var row; property int rowIndex
        Text { text: row ? row.name : "" } } }
    Component { id: lead; Rectangle { property var row; property int rowIndex; color: "grey" } }
    Component { id: head; Text { text: "header" } }

    MyList { objectName: "list"; x: 0; y: 0; width: 500; height: 900; store: win.store
             itemInfo: info; itemLeading: lead }
    MyListBase { objectName: "grid"; x: 500; y: 0; width: 500; height: 400; store: win.grid; itemInfo: info
                 itemLeading: lead }
    MyListBase { objectName: "empty"; x: 500; y: 400; width: 250; height: 500; store: win.empty; header: head }
    MyListBase { objectName: "loadingList"; x: 750; y: 400; width: 250; height: 500; store: win.loading; header: head }
    MyListPromptLayer {}
}
)QML";

// the first item of that name under the window's items (delegates have no QObject parent)
QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    // Depth first, with the item itself tested before its children: a match on a parent wins over
    // one further down, and among siblings the earlier branch wins.
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findIn(child, name))
            return found;
    return nullptr;
}

// A window is no QQuickItem itself, so the search starts at its content item; any other root is
// searched directly.
QQuickItem *find(QObject *root, const char *name)
{
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        return findIn(window->contentItem(), QLatin1String(name));
    return findIn(qobject_cast<QQuickItem *>(root), QLatin1String(name));
}

} // namespace

// Stores, clock, engine and window are built anew for each test, so reordered rows or checks don't
// leak into the next one. The scale, the message handler and the adapter last for the whole run.
class ListViewsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void everyBodyLoads();
    void handleDragReorders();
    void secondPullDuringARefreshDoesNothing();
    void scrollLandsOnItsRow();
    void promptsShow();

private:
    // Declared before the window so that it is destroyed after it, as QML objects need their
    // engine while they live.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;
    // The store keeps working with this object through a pointer, so it stands before the stores
    // and outlives them.
    FnListAdapter m_adapter;
    std::unique_ptr<Store> m_store, m_grid, m_empty, m_loading;
    std::unique_ptr<ManualClock> m_clock;
    int m_refreshes = 0;
};

void ListViewsTest::initTestCase()
{
    // Installed before any QML is loaded, so that load warnings are caught too.
    g_previous = qInstallMessageHandler(recordWarnings);
    // rows of 110 px: the view holds seven, and a short drag stays clear of its edges
    MyScale::get().setFactor(0.5);
}

void ListViewsTest::cleanupTestCase()
{
    // The scale is shared by the whole process, so it goes back to 1.
    MyScale::get().setFactor(1);
    qInstallMessageHandler(g_previous);
}

void ListViewsTest::init()
{
    m_clock = std::make_unique<ManualClock>();
    // Time now moves only when a test calls advance(), so a refresh stays in progress for as long
    // as the test wants.
    Clock::install(m_clock.get());
    m_refreshes = 0;
    m_adapter.config.onReflush = MyListEventState_e::Enable;
    m_adapter.config.onItemMenu = MyListCtrlBtnState_e::Show;
    m_adapter.config.onRemoveDo = MyListCtrlBtnState_e::Show;
    // Counts on entry, before the sleep: m_refreshes is the number of refreshes started, not
    // finished. The sleep keeps each one open until the clock has moved by 1000 ms.
    m_adapter.reflushFn = [this]() -> QCoro::Task<bool> {
        ++m_refreshes;
        co_await Clock::sleep(1s);
        co_return true;
    };
    m_store = std::make_unique<Store>(testRowRoles(), testRows(10000));
    m_store->setAdapter(&m_adapter);
    MyListOptions_c grid;
    grid.layoutType = MyListLayoutType_e::GridBox;
    // The same 10,000 rows as the list, differing only in layout; the adapter is set on m_store
    // alone.
    m_grid = std::make_unique<Store>(testRowRoles(), testRows(10000), grid);
    m_empty = std::make_unique<Store>(testRowRoles(), QList<TestRow>());
    MyListOptions_c loading;
    loading.isAllShimmer = true;
    // It does have three rows, which shows that the shimmer flag decides the body here and not the
    // row count.
    m_loading = std::make_unique<Store>(testRowRoles(), testRows(3), loading);

    m_engine = std::make_unique<QQmlEngine>();
    QQmlComponent c(m_engine.get());
    // The scene comes from memory; the URL only gives it a name for messages and a base for
    // relative lookups.
    c.setData(kScene, QUrl(QStringLiteral("file:///list_views_test.qml")));
    // The values go in before bindings are first evaluated, which required properties need. The
    // created window belongs to m_window and outlives the local component.
    m_window.reset(c.createWithInitialProperties({{"store", QVariant::fromValue<QObject *>(m_store.get())},
        {"grid", QVariant::fromValue<QObject *>(m_grid.get())},
        {"empty", QVariant::fromValue<QObject *>(m_empty.get())},
        {"loading", QVariant::fromValue<QObject *>(m_loading.get())}}));
    QVERIFY2(m_window, qPrintable(c.errorString()));
    // Mouse events and item positions need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(qobject_cast<QWindow *>(m_window.get())));
}

void ListViewsTest::cleanup()
{
    // The window goes first because its bindings read the stores, then the engine. The clock is
    // uninstalled before it is freed, so Clock never points at a dead object.
    m_window.reset();
    m_engine.reset();
    m_store.reset();
    m_grid.reset();
    m_empty.reset();
    m_loading.reset();
    Clock::install(nullptr);
    m_clock.reset();
    // Checked after the teardown, so a warning raised while the scene is destroyed also fails the
    // test.
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
    g_warnings.clear();
}

void ListViewsTest::everyBodyLoads()
{
    QCOMPARE(find(m_window.get(), "listBase")->property("bodyKind")
                 .toString(),
        QStringLiteral("list"));
    QCOMPARE(find(m_window.get(), "grid")->property("bodyKind").toString(), QStringLiteral("grid"));
    QCOMPARE(find(m_window.get(), "empty")->property("bodyKind").toString(), QStringLiteral("empty"));
    QCOMPARE(find(m_window.get(), "loadingList")->property("bodyKind").toString(), QStringLiteral("loading"));
    QVERIFY(find(m_window.get(), "emptyText"));
    QVERIFY(find(m_window.get(), "loadingBody"));
    auto *listView = find(m_window.get(), "listBody");
    QVERIFY(listView);
    // only the rows in sight (and a little more) exist
    QVERIFY(listView->property("count").toInt() == 10000);
    // About seven rows are in sight; the limit of 40 leaves room for buffered delegates and other
    // children, yet fails at once if all 10,000 are created.
    QVERIFY(listView->property("contentItem").value<QQuickItem *>()->childItems().size() < 40);
    // the count chip, edit mode with its checks and handles, the grid's check buttons
    QCOMPARE(find(m_window.get(), "countChip")->property("text").toString(), QStringLiteral("10000"));
    m_store->editOpen();
    m_store->setChecks({1, 2, 3});
    m_grid->editOpen();
    // The chip changes from the total alone to checked/total, here 3 of 10000.
    QTRY_COMPARE(find(m_window.get(), "countChip")->property("text").toString(), QStringLiteral("3/10000"));
    QVERIFY(find(m_window.get(), "ctrl_save"));
    QVERIFY(find(m_window.get(), "dragHandle")->isVisible());
    // the loading list shows its rows once loaded, the empty one once it has some
    m_loading->setIsAllShimmer(false);
    // Both bodies are compared right after the change, without waiting, so the switch has to
    // happen within these calls.
    m_empty->update_list(testRows(2));
    QCOMPARE(find(m_window.get(), "loadingList")->property("bodyKind").toString(), QStringLiteral("list"));
    QCOMPARE(find(m_window.get(), "empty")->property("bodyKind").toString(), QStringLiteral("list"));
    auto *window = qobject_cast<QQuickWindow *>(m_window.get());
    // Grabbing renders a frame, so warnings that only arise while drawing are recorded as well.
    QVERIFY(!window->grabWindow().isNull());
}

void ListViewsTest::handleDragReorders()
{
    auto *window = qobject_cast<QQuickWindow *>(m_window.get());
    auto *listView = find(m_window.get(), "listBody");
    m_store->editOpen();
    // One check on the row to be dragged and one on a row it will pass, to see how both are
    // carried along.
    m_store->setChecks({1, 3});
    // outside the handle a press is the rows' own
    const QPointF rowOne = listView->mapToScene(QPointF(100, 25 + 110 + 55));
    QTest::mousePress(window, Qt::LeftButton, {}, rowOne.toPoint());
    QTest::mouseRelease(window, Qt::LeftButton, {}, rowOne.toPoint());
    QCOMPARE(m_store->list().at(1).id, 1);
    // Row 1 was checked, so the tap takes it out and leaves 3. The order of the rows is untouched.
    QCOMPARE(m_store->checkList(), QList<int>{3}); // a tap in edit mode checks
    m_store->setChecks({1, 3});

    // the handle of row 1 (its middle at 25 + 110 + 55), dragged down by three rows
    const QPointF handle = listView->mapToScene(QPointF(500 - 25 - 23, 25 + 110 + 55));
    QTest::mousePress(window, Qt::LeftButton, {}, handle.toPoint());
    // 33 steps of 10 px make 330 px, three rows of 110. Small steps let the drag start and pass
    // each row in turn, as a hand would.
    for (int dy = 10; dy <= 330; dy += 10)
        QTest::mouseMove(window, (handle + QPointF(0, dy)).toPoint());
    QTest::mouseRelease(window, Qt::LeftButton, {}, (handle + QPointF(0, 330)).toPoint());
    // Row 1 lands at index 4 and rows 2 to 4 each move up by one, so id 2 is now at index 1.
    QCOMPARE(m_store->list().at(4).id, 1);
    QCOMPARE(m_store->list().at(1).id, 2);
    // Checks follow their rows: 1 becomes 4 and 3 becomes 2, in the order they were set.
    QCOMPARE(m_store->checkList(), (QList<int>{4, 2}));
    QVERIFY(m_store->isChange());
}

void ListViewsTest::secondPullDuringARefreshDoesNothing()
{
    auto *base = find(m_window.get(), "listBase");
    auto *listView = find(m_window.get(), "listBody");
    // Stands in for the gesture: the view is put 200 px beyond its resting position of -25, at
    // -225, and the list is told of the pull. The argument is wrapped in a QVariant because QML
    // takes it untyped.
    const auto pull = [&] {
        listView->setProperty("contentY", -25 - 200);
        QMetaObject::invokeMethod(base, "pulled", Q_ARG(QVariant, QVariant::fromValue<QObject *>(listView)));
    };
    pull();
    QTRY_VERIFY(m_store->isReflushing());
    QVERIFY(find(m_window.get(), "refreshIndicator")->isVisible());
    // The clock has not moved, so the first refresh is still asleep. Had this pull started
    // another, the count below would be 2.
    pull();
    m_clock->advance(1000);
    QTRY_VERIFY(!m_store->isReflushing());
    QCOMPARE(m_refreshes, 1);
    pull();
    // Compared without waiting, since the count rises as soon as the refresh starts. It also shows
    // that the block ends with the first refresh.
    QCOMPARE(m_refreshes, 2);
    // Lets the last refresh finish, so no coroutine is still asleep when cleanup() frees the
    // stores.
    m_clock->advance(1000);
    QTRY_VERIFY(!m_store->isReflushing());
}

void ListViewsTest::scrollLandsOnItsRow()
{
    auto *listView = find(m_window.get(), "listBody");
    // the row before the wanted one comes to the top, 100 units (50 px) down
    m_store->scrollToIndex(5000);
    // Row 4999 starts at 4999 * 110 = 549890; less the 50 px offset, contentY is 549840.
    QTRY_COMPARE(listView->property("contentY").toDouble(), 4999 * 110.0 - 50);
    // near: animated, ending in the same place
    m_store->scrollToIndex(5005, 0);
    // With 0 as second argument the wanted row itself comes to the top: 5005 * 110 - 50 = 550500,
    // six rows further on.
    QTRY_COMPARE(listView->property("contentY").toDouble(), 5005 * 110.0 - 50);
    // past the end: the end
    m_store->scrollToIndex(20000, 0, false);
    // The last position is the end of the content plus the 25 px margin, less the view's height.
    // originY is added because a ListView may shift its content's origin after long jumps.
    const double end = listView->property("originY").toDouble() + listView->property("contentHeight").toDouble()
        + 25 - listView->height();
    QTRY_COMPARE(listView->property("contentY").toDouble(), end);
    // scroll to top on a list with refresh does not overshoot
    m_store->scrollToTop(false, false);
    // -25 is the resting position with the top margin in view; anything lower would be inside the
    // pull area.
    QTRY_COMPARE(listView->property("contentY").toDouble(), -25.0);

    auto *gridView = find(m_window.get(), "gridBody");
    m_grid->scrollToIndex(300, std::nullopt, false);
    QTRY_VERIFY(gridView->property("contentY").toDouble() > 0);
    int top = -1;
    // indexAt takes content coordinates, hence contentY is added. 51 is one pixel past the 50 px
    // offset, so the hit must be in the row of item 300. It gives -1 where there is no item.
    QMetaObject::invokeMethod(gridView, "indexAt", Q_RETURN_ARG(int, top), Q_ARG(qreal, 30),
        Q_ARG(qreal, gridView->property("contentY").toDouble() + 51));
    QCOMPARE(top, 300);
}

void ListViewsTest::promptsShow()
{
    // the questions open as the kit's sheets; an answer on either side closes the other
    m_store->editOpen();
    m_store->setChecks({0});
    // One of 10,000 rows is checked beforehand, so this must complete the selection and not clear
    // it.
    m_store->tapControl(QStringLiteral("checkAll"));
    QCOMPARE(m_store->checkCount(), 10000);
    m_store->tapControl(QStringLiteral("menu"));
    // The sheet's item appears some time after the tap, so the lookup is repeated; isVisible() is
    // only called once it is found.
    QTRY_VERIFY(find(m_window.get(), "listSheet") && find(m_window.get(), "listSheet")->isVisible());
    QCOMPARE(MySheets::get().sheets().size(), 1);
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("更多"));
    MyListPrompts::get().closeSheet();
    QVERIFY(MySheets::get().sheets().isEmpty());
    m_store->tapControl(QStringLiteral("menu"));
    QVERIFY(MyListPrompts::get().sheetOpen());
    MySheets::get().top()->dismiss(); // a tap outside
    QVERIFY(!MyListPrompts::get().sheetOpen());

    // The coroutine stops at the question, so the task is kept and waited for only after the
    // answer. Waiting here would block for good.
    auto task = m_store->onRemoveTapDo();
    QTRY_VERIFY(find(m_window.get(), "sheetAlert") && find(m_window.get(), "sheetAlert")->isVisible());
    MySheet *alert = MySheets::get().top();
    QCOMPARE(alert->kind(), MySheet::Kind::Alert);
    QCOMPARE(alert->textConfirm(), MyListPrompts::get().alertConfirm());
    alert->cancel();
    QVERIFY(!MyListPrompts::get().alertOpen());
    QVERIFY(MySheets::get().sheets().isEmpty());
    QCoro::waitFor(std::move(task));
    // After a cancel the store is unchanged, and the checks stay too: the confirmed run below
    // still gets all 10,000.
    QCOMPARE(m_store->count(), 10000);

    // confirmed on the sheet
    int removed = -1;
    // The lambda refers to the local removed, whose -1 would mean it was never called. The adapter
    // outlives this function, so removeFn is emptied at the end.
    m_adapter.removeFn = [&removed](QList<int> checks) -> QCoro::Task<std::optional<MyListCtrlBehavior_e>> {
        removed = int(checks.size());
        co_return std::nullopt;
    };
    auto again = m_store->onRemoveTapDo();
    QTRY_VERIFY(MySheets::get().top());
    MySheets::get().top()->confirm();
    QVERIFY(MySheets::get().sheets().isEmpty());
    QCoro::waitFor(std::move(again));
    QCOMPARE(removed, 10000);
    m_adapter.removeFn = {};
}

WVN_TEST_MAIN(ListViewsTest)
#include "list_views_test.moc"
