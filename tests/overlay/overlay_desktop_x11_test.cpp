// test-label: overlay
// test-x11
// test-timeout: 900
// The desktop lyric on a real X desktop: this test's own display, openbox as the window
// manager, with and without the xcompmgr compositing manager. The lyric process is the
// program's own entry run as a child; what it shows is read back from the X server's
// screen (what a person sees, composited), never from the process's own picture. A window
// of a known colour lies beneath it.
#include "overlay/overlay_process.h"
#include "store/lyric/barrage_overlay.h"
#include "support/overlay_child.h"
#include "support/popup_double.h"
#include "support/x_desktop.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QSignalSpy>

#include <functional>

namespace {

constexpr int kChildMs = 120000; // a sanitised process with its views takes a while on a loaded machine
constexpr QRgb kBeneath = 0xFF2080C0;
constexpr quint32 kInk = 0xFFFF0000; // the lines' colour: pure red, no shadow

class PaintedWindow : public QRasterWindow {
public:
    int presses = 0;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor::fromRgb(kBeneath)); }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

bool isInk(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 70 && qBlue(p) < 70;
}

// What a picture of the lyric's place holds: its text's pixels, and the share of it that
// shows the window beneath as it is.
struct Seen {
    int ink = 0;
    int black = 0;
    double beneathShare = 0;
};

Seen look(const QImage &img)
{
    Seen s;
    int beneath = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y) | 0xFF000000;
            if (isInk(p))
                ++s.ink;
            else if (qRed(p) < 16 && qGreen(p) < 16 && qBlue(p) < 16)
                ++s.black;
            if (p == kBeneath)
                ++beneath;
        }
    s.beneathShare = img.isNull() ? 0 : double(beneath) / (img.width() * img.height());
    return s;
}

const QByteArray kLyricTitle = "TavrinMusic Lyric";

} // namespace

class OverlayDesktopX11Test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void withACompositor_data();
    void withACompositor();
    void compositorGoingAwayHidesTheLyric();
    void withoutACompositorItRefuses();

private:
    bool startCompositor();
    void stopCompositor();
    // the lyric on, of that kind, with its line in red; none when it did not come up
    void startLyric(int kind);
    void endLyric();
    QString why() const;

    std::unique_ptr<XDesktop> m_x;
    QProcess m_wm;
    QProcess m_compositor;
    std::unique_ptr<PaintedWindow> m_beneath;
    std::unique_ptr<ChildOverlayProcess> m_child;
    std::unique_ptr<WvnBarrageOverlay> m_overlay;
};

void OverlayDesktopX11Test::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display");
    m_x = std::make_unique<XDesktop>();
    QVERIFY(m_x->ok());
    m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(m_wm.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_x->managerUp(), 30000);
    // a window of a known colour over the whole screen, under the lyric
    m_beneath = std::make_unique<PaintedWindow>();
    m_beneath->setGeometry(QGuiApplication::primaryScreen()->geometry());
    // a window mapped while the manager still starts may be left unmapped: shown again
    const auto drawn = [this] { return m_x->grab(QRect(600, 700, 1, 1)).pixel(0, 0) == kBeneath; };
    for (int attempt = 0; attempt < 6 && !drawn(); ++attempt) {
        m_beneath->hide();
        m_beneath->show();
        QTest::qWaitFor(drawn, 5000);
    }
    QVERIFY(drawn());
}

void OverlayDesktopX11Test::cleanupTestCase()
{
    endLyric();
    stopCompositor();
    if (m_wm.state() != QProcess::NotRunning) {
        m_wm.terminate();
        if (!m_wm.waitForFinished(5000))
            m_wm.kill();
        m_wm.waitForFinished();
    }
}

bool OverlayDesktopX11Test::startCompositor()
{
    if (m_compositor.state() == QProcess::NotRunning) {
        m_compositor.start(QStringLiteral("xcompmgr"), QStringList());
        if (!m_compositor.waitForStarted())
            return false;
    }
    return QTest::qWaitFor([this] { return m_x->compositorUp(); }, 30000);
}

void OverlayDesktopX11Test::stopCompositor()
{
    if (m_compositor.state() != QProcess::NotRunning) {
        m_compositor.terminate();
        if (!m_compositor.waitForFinished(5000))
            m_compositor.kill();
        m_compositor.waitForFinished();
    }
}

QString OverlayDesktopX11Test::why() const
{
    return QStringLiteral("lyric windows at %1; the lyric process said:\n%2")
        .arg(QDebug::toString(m_x->unitedRect(kLyricTitle)),
             m_child ? QString::fromLocal8Bit(m_child->errors.right(3000)) : QString());
}

void OverlayDesktopX11Test::startLyric(int kind)
{
    m_child = std::make_unique<ChildOverlayProcess>();
    m_overlay = std::make_unique<WvnBarrageOverlay>(m_child.get());
    CantrelDesktopStyle_c desktop;
    desktop.fontSize = 80;
    desktop.fontColor = kInk;
    desktop.selectFontColor = kInk;
    desktop.textShadowStyle = MyTextShadowStyle_e::None;
    desktop.enableMuiltLine = false;
    CantrelBarrageStyle_c barrage;
    barrage.fontSize = 80;
    barrage.fontColor = kInk;
    barrage.selectFontColor = kInk;
    barrage.textShadowStyle = MyTextShadowStyle_e::None;
    m_overlay->feed.initData = [kind, desktop, barrage] {
        return Json::object({{"lyricOverlayType", kind}, {"lyricDesktopStyle", desktop.toJson()},
                             {"lyricBarrageStyle", barrage.toJson()}});
    };
    // the line that shows when the lyric is turned on: no later line is sent
    m_overlay->feed.sendState = [this] {
        m_overlay->outData(BarrageMsg_c{BarrageMsg_c::cmdLine, Json::object({{"id", 1}, {"content", "故事的小黄花 HHHH"}})});
        m_overlay->outData(BarrageMsg_c{BarrageMsg_c::cmdSelect, Json(1)});
        m_overlay->outData(BarrageMsg_c{BarrageMsg_c::cmdPlaying, Json(false)});
        // the main window shows: the lyric stays out of the taskbar all the same
        m_overlay->outData(BarrageMsg_c{BarrageMsg_c::cmdTaskbar, Json(true)});
    };
    QSignalSpy proven(m_overlay.get(), &WvnBarrageOverlay::connected);
    wait(m_overlay->show());
    QTRY_VERIFY2_WITH_TIMEOUT(proven.count() == 1, qPrintable(why()), kChildMs);
}

void OverlayDesktopX11Test::endLyric()
{
    if (!m_overlay)
        return;
    auto closing = m_overlay->close();
    QTRY_VERIFY_WITH_TIMEOUT(!m_child->running(), kChildMs);
    wait(std::move(closing));
    QTest::qWait(WvnBarrageOverlay::closeDelayMs + 100);
    m_overlay.reset();
    m_child.reset();
}

void OverlayDesktopX11Test::withACompositor_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("desktop") << 3;
    QTest::newRow("barrage") << 1;
}

void OverlayDesktopX11Test::withACompositor()
{
    QFETCH(int, kind);
    QVERIFY(startCompositor());
    QElapsedTimer since;
    since.start();
    startLyric(kind);
    const qint64 provenAt = since.elapsed();
    // the current line shows without waiting for another
    QRect place;
    QTRY_VERIFY2_WITH_TIMEOUT(!(place = m_x->unitedRect(kLyricTitle)).isEmpty(), qPrintable(why()), kChildMs);
    QTRY_VERIFY2_WITH_TIMEOUT(look(m_x->grab(place = m_x->unitedRect(kLyricTitle))).ink > 200, qPrintable(why()), kChildMs);
    qInfo("line on the screen %lld ms after the lyric process connected", since.elapsed() - provenAt);
    // its window is left alone by the manager (no frame, no taskbar entry), told the main window shows
    for (const auto &w : m_x->windowsTitled(kLyricTitle))
        QVERIFY2(m_x->unmanaged(w.first), qPrintable(why()));
    // the window beneath is raised and given the focus: the lyric stays above it
    m_beneath->raise();
    m_beneath->requestActivate();
    QTest::qWait(500);
    const Seen seen = look(m_x->grab(place));
    QVERIFY2(seen.ink > 200, qPrintable(why()));
    // where no text is drawn, the window beneath shows as it is; nothing black
    QVERIFY2(seen.beneathShare > 0.8, qPrintable(QStringLiteral("%1 of it shows beneath; %2").arg(seen.beneathShare).arg(why())));
    QCOMPARE(seen.black, 0);
    // a click there reaches the window beneath
    const QPoint at(place.left() + 20, place.center().y());
    QCOMPARE(m_x->grab(QRect(at, QSize(1, 1))).pixel(0, 0), kBeneath);
    const int before = m_beneath->presses;
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                          QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}),
             0);
    QTRY_COMPARE_WITH_TIMEOUT(m_beneath->presses, before + 1, 10000);
    endLyric();
    // gone with its process
    QTRY_VERIFY_WITH_TIMEOUT(m_x->unitedRect(kLyricTitle).isEmpty(), 10000);
}

void OverlayDesktopX11Test::compositorGoingAwayHidesTheLyric()
{
    QVERIFY(startCompositor());
    startLyric(3);
    QRect place;
    QTRY_VERIFY2_WITH_TIMEOUT(look(m_x->grab(place = m_x->unitedRect(kLyricTitle))).ink > 200, qPrintable(why()), kChildMs);
    // the compositor ends: no black band is left over the window beneath
    stopCompositor();
    QTRY_VERIFY2_WITH_TIMEOUT(m_x->unitedRect(kLyricTitle).isEmpty(), qPrintable(why()), 30000);
    // the window beneath draws itself again where the lyric was
    QTRY_COMPARE_WITH_TIMEOUT(look(m_x->grab(place)).beneathShare, 1.0, 30000);
    // and shows again when one comes back
    QVERIFY(startCompositor());
    QTRY_VERIFY2_WITH_TIMEOUT(look(m_x->grab(m_x->unitedRect(kLyricTitle))).ink > 200, qPrintable(why()), 30000);
    endLyric();
}

void OverlayDesktopX11Test::withoutACompositorItRefuses()
{
    stopCompositor();
    QTRY_VERIFY_WITH_TIMEOUT(!m_x->compositorUp(), 30000);
    ScriptedPopup popups;
    ChildOverlayProcess child;
    WvnBarrageOverlay overlay(&child);
    wait(overlay.show());
    QVERIFY(!child.process);
    QVERIFY(!overlay.isShowOverlay());
    QCOMPARE(popups.toasts(), QStringList{WvnBarrageOverlay::noCompositorTip()});
    // nothing over the window beneath
    QVERIFY(m_x->unitedRect(kLyricTitle).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(look(m_x->grab(QRect(0, 0, 1280, 400))).beneathShare, 1.0, 30000);
}

WVN_TEST_MAIN_WITH_CHILD(OverlayDesktopX11Test, runChildOverlay)
#include "overlay_desktop_x11_test.moc"
