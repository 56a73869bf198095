// test-label: overlay
// The desktop lyric's hub in the main process: what the lyric shows now reaches a newly
// started lyric right after its start data, and the main window leaving sight shows
// a lyric hidden over the now-playing page again.
#include "app/lyric/overlay_hub.h"
#include "cantrel/cantrel.h"
#include "store/lyric/lyric_line_tracker.h"
#include "store/shell/theme_store.h"
#include "support/fake_color_scheme.h"
#include "support/memory_settings_rows.h"
#include "support/overlay_peer.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QQuickWindow>
#include <QSignalSpy>

namespace {

constexpr int kHubNetMs = 20000;

} // namespace

class OverlayHubTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aStartedLyricShowsTheLineAtOnce();
    void leavingSightShowsTheLyricAgain();

private:
    // the hub's lyric on and proven, its start data sent; what came is taken
    void startAndTake();
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<MemorySettingsRows> m_rows;
    std::unique_ptr<FakeColorScheme> m_scheme;
    std::unique_ptr<ThemeStore> m_theme;
    std::unique_ptr<LyricLineTracker> m_tracker;
    RecordingOverlayPeer *m_peer = nullptr;
    std::unique_ptr<WvnOverlayHub> m_hub;
    QString m_route = QStringLiteral("/musicWarp");
};

void OverlayHubTest::init()
{
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    m_rows = std::make_unique<MemorySettingsRows>();
    m_scheme = std::make_unique<FakeColorScheme>();
    m_theme = std::make_unique<ThemeStore>(true);
    m_theme->setColorScheme(m_scheme.get());
    wait(m_theme->initDo());
    // the desktop kind, asked to hide over the now-playing page
    CantrelDesktopStyle_c d;
    d.hideWhenInMusicWarp = true;
    m_theme->setLyricDesktopStyle(d);
    m_theme->setLyricOverlayType(CantrelOverlayType_e::Desktop);
    auto peer = std::make_unique<RecordingOverlayPeer>();
    m_peer = peer.get();
    m_hub = std::make_unique<WvnOverlayHub>(m_theme.get(), nullptr, std::move(peer));
    m_hub->controller().program = QStringLiteral("/opt/wavenest/wavenest");
    m_tracker = std::make_unique<LyricLineTracker>();
    m_tracker->overlay = m_hub.get();
    m_hub->tracker = m_tracker.get();
    m_hub->isPlaying = [] { return false; };
    m_route = QStringLiteral("/musicWarp");
    m_hub->currentRoute = [this] { return m_route; };
}

void OverlayHubTest::cleanup()
{
    m_hub.reset();
    m_tracker.reset();
    m_theme.reset();
    m_scheme.reset();
    m_rows.reset();
    Clock::install(nullptr);
    m_clock.reset();
}

void OverlayHubTest::startAndTake()
{
    QSignalSpy proven(&m_hub->controller(), &WvnBarrageOverlay::connected);
    wait(m_hub->controller().show());
    QTRY_COMPARE_WITH_TIMEOUT(proven.count(), 1, kHubNetMs);
    m_clock->advance(WvnBarrageOverlay::initDataDelayMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_peer->cmds().contains(1008), kHubNetMs);
}

void OverlayHubTest::aStartedLyricShowsTheLineAtOnce()
{
    // paused on the second line while the lyric was off
    LyricEntity_c lyric;
    lyric.lrcid = 100;
    lyric.src = Cantrel_c::decodeLrcString(QStringLiteral("[00:00.50]故事的小黄花\n[00:02.00]从出生那年就飘着"));
    m_tracker->setCurrentLyric(lyric, std::nullopt, false);
    m_tracker->set_slrcIndex_byTime(2.5);
    QVERIFY(m_peer->received.isEmpty());
    startAndTake();
    // after the start data (which clear it): the line, the sung id, paused, hidden over
    // the now-playing page, the main window in sight
    QCOMPARE(m_peer->cmds(), (QList<qint64>{10, 4, 5, 6, 103, 101, 110, 1006, 1007, 1008}));
    QCOMPARE(m_peer->received[5].content.value("content", std::string()), std::string("从出生那年就飘着"));
    QVERIFY(m_peer->received[6].content == Json(101));
    QVERIFY(m_peer->received[7].content == Json(false));
    QVERIFY(m_peer->received[8].content == Json(false));
    QVERIFY(m_peer->received[9].content == Json(true));
}

void OverlayHubTest::leavingSightShowsTheLyricAgain()
{
    QQuickWindow window;
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    m_hub->setWindow(&window);
    startAndTake();
    QVERIFY(m_peer->received.last().content == Json(true)); // 1008: the window shows
    m_peer->received.clear();
    // hidden to the tray, minimised: nothing else would show the lyric again
    window.hide();
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->cmds(), (QList<qint64>{1007}), kHubNetMs);
    QVERIFY(m_peer->received.last().content == Json(true));
    // back over the now-playing page: hidden again
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->cmds().size(), 2, kHubNetMs);
    QVERIFY(m_peer->received.last().content == Json(false));
    m_hub->mainWindowShown(false);
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->cmds().size(), 3, kHubNetMs);
    QVERIFY(m_peer->received.last().content == Json(true));
    // back on another page: it stays shown
    m_route = QStringLiteral("/home");
    m_hub->mainWindowShown(true);
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->cmds().size(), 4, kHubNetMs);
    QVERIFY(m_peer->received.last().content == Json(true));
    m_hub->setWindow(nullptr);
}

WVN_TEST_MAIN(OverlayHubTest)
#include "overlay_hub_test.moc"
