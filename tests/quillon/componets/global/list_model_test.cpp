// test-label: lists
// The list model on 10,000 rows: each change reaches the view as its own model
// signal (reset, rows changed, inserted, moved, removed in runs), checked by Qt's
// model tester; and the drag controller's slots, room-making and edge scrolling.
#include "quillon/componets/global/list_drag.h"
#include "quillon/componets/global/list_store.h"
#include "support/list_doubles.h"
#include "support/test_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using Store = MyListStore<TestRow>;

class ListModelTest : public QObject {
    Q_OBJECT
private slots:
    void signalsOnTenThousandRows();
    void checksReachTheRowsAsOneChange();
    void dragSlotsAndRoom();
    void dragScrollsNearTheEdges();
};

void ListModelTest::signalsOnTenThousandRows()
{
    FnListAdapter a;
    Store s(testRowRoles(), testRows(10000));
    s.setAdapter(&a);
    MyListModel *m = s.model();
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(m->rowCount(), 10000);
    QCOMPARE(m->roleNames().value(MyListModel::FirstItemRole + 1), QByteArray("name"));
    QCOMPARE(m->index(9999).data(MyListModel::FirstItemRole + 1).toString(), QStringLiteral("歌曲 9999"));

    QSignalSpy reset(m, &QAbstractItemModel::modelReset);
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    QSignalSpy moved(m, &QAbstractItemModel::rowsMoved);
    QSignalSpy removed(m, &QAbstractItemModel::rowsRemoved);

    // same length: one change of every row, no reset (the view keeps its place)
    s.update_list(testRows(10000, 1));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 9999);
    // another length: a reset
    s.update_list(testRows(10000));
    QCOMPARE(reset.count(), 0);
    s.update_list(testRows(9000));
    QCOMPARE(reset.count(), 1);
    s.update_list(testRows(10000));

    // a load-more inserts at the end
    s.append_list(testRows(100, 10000));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 10000);
    QCOMPARE(inserted.first().at(2).toInt(), 10099);

    // a move down and a move up: one moved signal each, the destination Qt's way
    s.editOpen();
    s.dragItem(10, 9001);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.first().at(1).toInt(), 10);
    QCOMPARE(moved.first().at(4).toInt(), 9001);
    QCOMPARE(s.list().at(9000).id, 10);
    QCOMPARE(s.list().at(10).id, 11);
    s.dragItem(9999, 0);
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.last().at(4).toInt(), 0);
    QCOMPARE(m->index(0).data(MyListModel::FirstItemRole).toInt(), 9999);
    // a drop onto itself moves nothing
    s.dragItem(5, 6);
    QCOMPARE(moved.count(), 2);

    // removals go as runs from the back
    s.removeAt({3, 4, 5, 100, 10098, 10099});
    QCOMPARE(removed.count(), 3);
    QCOMPARE(removed.at(0).at(1).toInt(), 10098);
    QCOMPARE(removed.at(1).at(1).toInt(), 100);
    QCOMPARE(removed.at(2).at(1).toInt(), 3);
    QCOMPARE(removed.at(2).at(2).toInt(), 5);
    QCOMPARE(m->rowCount(), 10094);
    QCOMPARE(reset.count(), 2);
}

void ListModelTest::checksReachTheRowsAsOneChange()
{
    FnListAdapter a;
    Store s(testRowRoles(), testRows(10000));
    s.setAdapter(&a);
    s.editOpen();
    QSignalSpy changed(s.model(), &QAbstractItemModel::dataChanged);
    s.checkAll();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{MyListModel::CheckedRole});
    QVERIFY(s.model()->index(7777).data(MyListModel::CheckedRole).toBool());
    changed.clear();
    s.tapCheck(40);
    s.tapCheck(70);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).toModelIndex().row(), 70);
    QCOMPARE(changed.last().at(1).toModelIndex().row(), 70);
    QVERIFY(!s.model()->index(70).data(MyListModel::CheckedRole).toBool());
    // leaving edit mode unchecks the rest in one change
    changed.clear();
    s.editExit();
    const auto checkChanges = std::count_if(changed.begin(), changed.end(), [](const QList<QVariant> &args) {
        return args.at(2).value<QList<int>>().contains(MyListModel::CheckedRole);
    });
    QCOMPARE(checkChanges, 1);
    QVERIFY(!s.model()->index(7777).data(MyListModel::CheckedRole).toBool());
}

void ListModelTest::dragSlotsAndRoom()
{
    FnListAdapter a;
    Store s(testRowRoles(), testRows(10));
    s.setAdapter(&a);
    MyListDragCtrl d;
    d.setStore(&s);
    d.setRowExtent(100);
    d.setTopInset(20);
    d.setViewportHeight(600);

    // handles work in edit mode only
    QVERIFY(!d.begin(2, 270, 0));
    s.editOpen();
    s.setChecks({2, 4});
    // pressed 50 px into row 2 (its top at 220)
    QVERIFY(d.begin(2, 270, 0));
    QCOMPARE(d.slot(), 2);
    d.move(280, 0);
    QCOMPARE(d.slot(), 2);   // a small move stays
    d.move(330, 0);
    QCOMPARE(d.slot(), 3);   // past half a row
    QCOMPARE(d.rowShift(3), -1);
    QCOMPARE(d.rowShift(4), 0);
    d.move(470, 100);        // the list scrolled too: row top at 520 → slot 5
    QCOMPARE(d.slot(), 5);
    QCOMPARE(d.rowShift(5), -1);
    QCOMPARE(d.rowShift(2), 0);
    QVERIFY(d.end());
    QCOMPARE(s.list().at(5).id, 2);
    QCOMPARE(s.checkList(), (QList<int>{5, 3}));
    QVERIFY(!d.active());

    // up to the first row, pulled past the top: slot 0, rows below make room
    QVERIFY(d.begin(5, 550, 0));
    d.move(-300, 0);
    QCOMPARE(d.slot(), 0);
    QCOMPARE(d.rowShift(0), 1);
    QCOMPARE(d.rowShift(4), 1);
    QCOMPARE(d.rowShift(6), 0);
    d.cancel();
    QCOMPARE(s.list().at(5).id, 2);
    // dropped where it was: nothing moves
    QVERIFY(d.begin(1, 150, 0));
    QVERIFY(!d.end());
    // the controller gone mid-drag: the drop does nothing
    QVERIFY(d.begin(1, 150, 0));
    d.move(500, 0);
    d.setStore(nullptr);
    QVERIFY(!d.end());
}

void ListModelTest::dragScrollsNearTheEdges()
{
    FnListAdapter a;
    Store s(testRowRoles(), testRows(10000));
    s.setAdapter(&a);
    s.editOpen();
    MyListDragCtrl d;
    d.setStore(&s);
    d.setRowExtent(100);
    d.setViewportHeight(600);
    const double max = 10000 * 100 - 600;

    QVERIFY(d.begin(52, 250, 5000)); // row 52 at 200..300 in the view
    QCOMPARE(d.autoScrollSpeed(), 0.0);
    d.move(575, 5000); // bottom edge at 625: deeper than the zone of 50 px
    QCOMPARE(d.autoScrollSpeed(), 1200.0);
    QCOMPARE(d.autoScrollStep(16, 5000, max), 19.2);
    d.move(530, 5000); // bottom at 580: 30 of 50 px into the zone
    QCOMPARE(d.autoScrollSpeed(), 720.0);
    d.move(300, 5000);
    QCOMPARE(d.autoScrollSpeed(), 0.0);
    d.move(60, 5000); // top at 10, 40 of 50 px into the top zone
    QCOMPARE(d.autoScrollSpeed(), -960.0);
    // the content ends: no further than the top
    QCOMPARE(d.autoScrollStep(1000, 300, max), -300.0);
    // as the list scrolls the row keeps to the pointer and its slot follows
    const int before = d.slot();
    d.scrolled(4000);
    QCOMPARE(d.slot(), before - 10);
    d.cancel();
    QCOMPARE(d.autoScrollStep(16, 5000, max), 0.0);
}

WVN_TEST_MAIN(ListModelTest)
#include "list_model_test.moc"
