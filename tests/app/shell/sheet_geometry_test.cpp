// test-label: shell
// test-timeout: 600
// Where things stand in the real window, as a listener sees them: the local picker's
// chosen rows inside the list's margins, the scan sheet's panes telling that they
// scroll, and the running-task tab in the window's bottom corner.
#include "app/shell/route_table.h"
#include "quillon/componets/global/scale.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/store/theme_store_base.h"
#include "store/shell/msg_store.h"
#include "support/qml_items.h"
#include "support/test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

namespace {

constexpr int kGeometryPageMs = 30000;

// The visible item of that name anywhere in the window (sheets hang in its overlay).
QQuickItem *shownItem(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> items{window->contentItem()};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        if (item->objectName() == name && item->isVisible())
            return item;
        items << item->childItems();
    }
    return nullptr;
}

QRectF sceneRect(const QQuickItem *item)
{
    return QRectF(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height()));
}

} // namespace

class SheetGeometryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void pickerChoiceStandsInsideTheList();
    void scanSheetPanesShowTheyScroll();
    void taskTabRestsInTheBottomCorner();

private:
    // opens the route over the tabs page of the program's own window
    void open(const QString &route);

    std::unique_ptr<MyThemeStoreBase> m_theme;
    std::unique_ptr<MsgStore> m_msgs;
    std::unique_ptr<MyRoute_c> m_nav;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

void SheetGeometryTest::initTestCase()
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    m_theme = std::make_unique<MyThemeStoreBase>(false);
    MyGlobalStoreBase::setTheme_s(m_theme.get());
    m_msgs = std::make_unique<MsgStore>();
    m_msgs->buildInstance();
    m_nav = std::make_unique<MyRoute_c>();
    m_nav->setRoutes(WvnRoute_c::routeList());
    // one window for every case: the window's pages compile once
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->setInitialProperties({{QStringLiteral("router"), QVariant::fromValue<QObject *>(m_nav.get())}});
    m_engine->load(WvnRoute_c::shellPage(QStringLiteral("Main.qml")));
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    QVERIFY(m_window);
    m_window->resize(960, 540);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    MyScale::get().setWindowSize(m_window->width(), m_window->height());
    m_window->setProperty("firstFrameDrawn", true);
    m_nav->open(QStringLiteral("/home/music"));
}

void SheetGeometryTest::cleanupTestCase()
{
    m_engine.reset();
    m_nav.reset();
    m_msgs.reset();
    MySheets::get().resetForTests();
    MyPopup::get().resetForTests();
    MyGlobalStoreBase::resetForTests();
}

void SheetGeometryTest::cleanup()
{
    while (m_nav->depth() > 1)
        m_nav->back();
    QTRY_VERIFY_WITH_TIMEOUT(MySheets::get().sheets().isEmpty(), kGeometryPageMs);
}

void SheetGeometryTest::open(const QString &route)
{
    m_nav->open(route);
    QTRY_COMPARE_WITH_TIMEOUT(m_nav->currentRoute(), route, kGeometryPageMs);
}

void SheetGeometryTest::pickerChoiceStandsInsideTheList()
{
    open(QStringLiteral("/dev/songedit/picker"));
    QQuickItem *list = nullptr;
    QQuickItem *band = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((list = shownItem(m_window, QStringLiteral("pickerList")))
                                 && (band = shownItem(m_window, QStringLiteral("pickerChosen_1"))),
                             kGeometryPageMs);
    QTest::qWait(600); // the sheet has risen
    const QRectF l = sceneRect(list);
    const QRectF b = sceneRect(band);
    const double margin = MyScale::get().u(20);
    // a band with room on both sides, not a strip touching the sheet's edge
    QVERIFY2(b.left() >= l.left() + margin - 0.5 && b.right() <= l.right() - margin + 0.5,
             qPrintable(QStringLiteral("band %1..%2 in list %3..%4").arg(b.left()).arg(b.right()).arg(l.left()).arg(l.right())));
    // and marked with the accent bar inside it
    QQuickItem *bar = shownItem(m_window, QStringLiteral("pickerChosenBar"));
    QVERIFY(bar);
    QVERIFY(b.contains(sceneRect(bar)));
}

void SheetGeometryTest::scanSheetPanesShowTheyScroll()
{
    open(QStringLiteral("/dev/songs/local/scan"));
    QQuickItem *pane = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((pane = shownItem(m_window, QStringLiteral("scanSheetSettings"))), kGeometryPageMs);
    QTest::qWait(600); // the sheet has risen
    // in a 960 × 540 window the settings are taller than their pane: its last row is
    // scrolled away, and the pane's bar says so
    QTRY_VERIFY(pane->property("contentHeight").toDouble() > pane->height());
    QQuickItem *bar = nullptr;
    for (QQuickItem *kid : pane->childItems())
        if (kid->inherits("QQuickScrollBar"))
            bar = kid;
    QVERIFY(bar);
    // the handle drawn, not only while a finger or the wheel moves the pane
    auto *handle = bar->property("contentItem").value<QQuickItem *>();
    QVERIFY(bar->isVisible() && handle);
    QTRY_VERIFY(handle->opacity() > 0.5);
    QVERIFY(sceneRect(pane).intersects(sceneRect(bar)));
}

void SheetGeometryTest::taskTabRestsInTheBottomCorner()
{
    const int id = m_msgs->insert(MsgItem_c{QStringLiteral("setClocking"), QStringLiteral("1小时 后停止播放"), {}});
    QQuickItem *tab = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tab = shownItem(m_window, QStringLiteral("msgTab"))), kGeometryPageMs);
    const QRectF t = sceneRect(tab);
    QCOMPARE(t.left(), 0.0);
    QVERIFY2(qAbs(t.bottom() - (m_window->height() - MyScale::get().u(MsgStore::bottomMarginUnits))) < 1,
             qPrintable(QStringLiteral("tab %1..%2 in %3").arg(t.top()).arg(t.bottom()).arg(m_window->height())));
    m_msgs->remove(id);
}

WVN_TEST_MAIN(SheetGeometryTest)
#include "sheet_geometry_test.moc"
