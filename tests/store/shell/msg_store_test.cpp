// test-label: shell
// The running-task store: ids that are never reused, the panel's visibility and
// spread state, and where a dropped tab lands.
#include "store/shell/msg_store.h"
#include "support/test_support.h"

#include <QSignalSpy>

class MsgStoreTest : public QObject {
    Q_OBJECT
private slots:
    void idsCountUpAndAreNeverReused();
    void panelStates();
    void tapRunsTheEntrysOwnCallback();
    void droppedTab_data();
    void droppedTab();
};

namespace {
MsgItem_c item(const QString &icon, const QString &msg = QStringLiteral("正在上传：0/3"))
{
    return MsgItem_c{icon, msg, {}};
}
} // namespace

void MsgStoreTest::idsCountUpAndAreNeverReused()
{
    MsgStore store;
    store.buildInstance();
    QCOMPARE(MsgStore::to(), &store);
    QSignalSpy refreshed(&store, &MsgStore::changed);
    QCOMPARE(store.insert(item("setClocking")), 0);
    QCOMPARE(store.count(), 1);
    QCOMPARE(store.firstSvgName(), QStringLiteral("setClocking"));
    QCOMPARE(store.insert(item("cloudShare")), 1);
    QCOMPARE(store.count(), 2);
    QCOMPARE(store.firstSvgName(), QStringLiteral("setClocking")); // the oldest's icon
    QVERIFY(store.remove(0));
    QCOMPARE(store.insert(item("cloudShare")), 2);
    QCOMPARE(store.firstSvgName(), QStringLiteral("cloudShare"));
    const int before = int(refreshed.count());
    QVERIFY(!store.remove(0));         // gone already
    QCOMPARE(refreshed.count(), before + 1); // refreshed all the same
    QVERIFY(!store.getItem(0));
    // an owner changes its text through the entry, then refreshes
    MsgItem_c *e = store.getItem(2);
    QVERIFY(e);
    e->msg = QStringLiteral("正在上传：1/3");
    store.refresh();
    QCOMPARE(store.itemList().at(1).toMap().value("msg").toString(), QStringLiteral("正在上传：1/3"));
    QCOMPARE(store.itemList().at(0).toMap().value("id").toInt(), 1);
}

void MsgStoreTest::panelStates()
{
    MsgStore store;
    store.buildInstance();
    QVERIFY(!store.visible()); // no entry: nothing drawn
    const int a = store.insert(item("setClocking"));
    store.spreadOpen();
    QVERIFY(store.isSpread());
    // the last entry going while spread: the panel goes, and the next one shows collapsed
    store.remove(a);
    QVERIFY(!store.visible());
    QVERIFY(!store.isSpread());
    store.insert(item("cloudShare"));
    QVERIFY(store.visible());
    QVERIFY(!store.isSpread());
    // entries made while hidden are counted and show with show()
    store.hide();
    store.insert(item("cloudShare"));
    QVERIFY(!store.visible());
    QCOMPARE(store.count(), 2);
    store.show();
    QVERIFY(store.visible());
    store.spreadOpen();
    store.onClose();
    QVERIFY(!store.isShow());
    QVERIFY(!store.isSpread());
    store.clearTapped(); // entries are their owners' to remove
    QCOMPARE(store.count(), 2);
}

void MsgStoreTest::tapRunsTheEntrysOwnCallback()
{
    MsgStore store;
    store.buildInstance();
    QList<int> taps;
    MsgItem_c e = item("setClocking");
    // the sleep timer's tap closes the spread panel and may end its own entry
    e.onTap = [&](int id, const MsgItem_c &it) {
        taps << id;
        QCOMPARE(it.svgName, QStringLiteral("setClocking"));
        store.spreadClose();
        store.remove(id);
    };
    store.insert(item("cloudShare"));
    const int id = store.insert(e);
    store.spreadOpen();
    store.tapItem(id);
    store.tapItem(id);  // gone: nothing runs
    store.tapItem(0);   // no callback
    QCOMPARE(taps, QList<int>{id});
    QVERIFY(!store.isSpread());
    QCOMPARE(store.count(), 1);
}

void MsgStoreTest::droppedTab_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("right");
    QTest::addColumn<double>("top");
    // window 1000 × 800, top inset 20, one pixel per unit
    QTest::newRow("left half") << 100.0 << 400.0 << false << 380.0;
    QTest::newRow("right half") << 501.0 << 400.0 << true << 380.0;
    QTest::newRow("exactly half stays left") << 500.0 << 400.0 << false << 380.0;
    QTest::newRow("very top: the inset") << 10.0 << 0.0 << false << 20.0;
    QTest::newRow("very bottom: 50 units above the limit") << 10.0 << 900.0 << false << 730.0;
}

void MsgStoreTest::droppedTab()
{
    QFETCH(double, x);
    QFETCH(double, y);
    MsgStore store;
    store.buildInstance();
    // before a drop the tab rests in the bottom corner, clear of the pages' texts
    QVERIFY(!store.placed());
    QCOMPARE(store.tabTop(800, 60, 1.0), 690.0);
    QCOMPARE(store.tabTop(540, 44, 0.365), 540 - 44 - 50 * 0.365);
    QVERIFY(!store.onRight());
    store.dropTab(x, y, 1000, 800, 20, 1.0);
    QTEST(store.onRight(), "right");
    QTEST(store.top(), "top");
    QVERIFY(store.placed());
    QTEST(store.tabTop(800, 60, 1.0), "top");
}

WVN_TEST_MAIN(MsgStoreTest)
#include "msg_store_test.moc"
