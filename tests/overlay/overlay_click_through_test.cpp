// test-label: overlay
// test-x11
// The desktop lyric's window under a reparenting window manager (openbox, on the test's
// own display): a click on it reaches the window beneath, as it does with no manager.
#include "overlay/overlay_process.h"
#include "platform/x11_click_through.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

class Painted : public QRasterWindow {
public:
    explicit Painted(QColor colour)
        : m_colour(colour)
    {
    }
    int presses = 0;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), m_colour); }
    void mousePressEvent(QMouseEvent *) override { ++presses; }

private:
    QColor m_colour;
};

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The window manager has put the window in a frame of its own.
bool framed(QWindow &w)
{
    xcb_connection_t *c = connection();
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(w.winId())), nullptr);
    const bool inFrame = tree && tree->parent != tree->root;
    std::free(tree);
    return inFrame;
}

} // namespace

class OverlayClickThroughTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void clickReachesTheWindowBeneath_data();
    void clickReachesTheWindowBeneath();

private:
    QProcess m_wm;
};

void OverlayClickThroughTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display");
    X11ClickThrough::install(); // before any window is framed, as the lyric process does
    m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(m_wm.waitForStarted());
    // the manager is up once it frames a window
    Painted probe(Qt::gray);
    probe.setGeometry(10, 10, 50, 50);
    probe.show();
    QTRY_VERIFY_WITH_TIMEOUT(framed(probe), 30000);
}

void OverlayClickThroughTest::cleanupTestCase()
{
    m_wm.kill();
    m_wm.waitForFinished();
}

void OverlayClickThroughTest::clickReachesTheWindowBeneath_data()
{
    QTest::addColumn<bool>("inTaskbar");
    QTest::newRow("left out of the taskbar") << false;
    QTest::newRow("in the taskbar") << true;
}

void OverlayClickThroughTest::clickReachesTheWindowBeneath()
{
    QFETCH(bool, inTaskbar);
    Painted beneath(Qt::blue);
    beneath.setGeometry(100, 100, 400, 300);
    beneath.show();
    QTRY_VERIFY_WITH_TIMEOUT(framed(beneath), 30000);
    Painted lyric(Qt::red);
    lyric.setFlags(WvnOverlayProcess::windowFlags(inTaskbar));
    lyric.setGeometry(150, 150, 200, 100);
    lyric.show();
    QTRY_VERIFY_WITH_TIMEOUT(framed(lyric), 30000);
    QTest::qWait(300); // the manager has mapped its frame
    const QPoint at = lyric.geometry().center();
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                          QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}),
             0);
    QTRY_COMPARE_WITH_TIMEOUT(beneath.presses, 1, 10000);
    QCOMPARE(lyric.presses, 0);
}

WVN_TEST_MAIN(OverlayClickThroughTest)
#include "overlay_click_through_test.moc"
