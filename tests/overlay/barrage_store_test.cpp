// test-label: overlay
#include "overlay/barrage_store.h"
#include "overlay/overlay_render.h"
#include "quillon/util/logger.h"
#include "quillon/util/random.h"
#include "store/shell/theme_store.h"
#include "support/memory_settings_rows.h"
#include "support/overlay_doubles.h"
#include "support/setting_doubles.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <cmath>
#include "support/wait.h"

namespace {

QString msg(qint64 cmd, const Json &content)
{
    return BarrageMsg_c{cmd, content}.toJsonStr();
}

Json line(qint64 id, const char *text)
{
    return Json::object({{"id", id}, {"content", text}});
}

Json pair(qint64 id, const char *a, const char *b)
{
    return Json::object({{"id", id}, {"contents", Json::array({a, b})}});
}

QStringList texts(const std::deque<MyBarrageItem> &list)
{
    QStringList out;
    for (const auto &it : list)
        out << it.content;
    return out;
}

} // namespace

class BarrageStoreTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void linesByKind();
    void cpuRasterisersTakeTheSoftwareRenderer_data();
    void cpuRasterisersTakeTheSoftwareRenderer();
    void framesFollowTheDisplayAndTheMotion_data();
    void framesFollowTheDisplayAndTheMotion();
    void clearingCommands_data();
    void clearingCommands();
    void flagsAndIds();
    void stylesApplyWithoutEcho();
    void badFrameIsSkippedAlone();
    void barrageLineLivesElevenSeconds();
    void lanes();
    void laneEviction();
    void lineMaths();
    void windowPerKind();
    void desktopRows();
    void screenMaskLayer();
    void helloLeavesBeforeTheCallerGoesOn();

private:
    void setKind(int code) { m_store->receiveMsg(msg(1002, code)); }
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<MemorySettingsRows> m_rows;
    std::unique_ptr<ThemeStore> m_theme;
    FakeOverlayWindow m_window;
    FakeTextMeasurer m_measurer;
    FakeDisplays m_displays;
    QList<int> m_exits;
    std::unique_ptr<BarrageStore> m_store;
};

void BarrageStoreTest::init()
{
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    MyRandom::get().seed(7);
    m_rows = std::make_unique<MemorySettingsRows>();
    m_theme = std::make_unique<ThemeStore>(false);
    wait(m_theme->initDo());
    m_window = FakeOverlayWindow();
    m_window.view = QSizeF(1920, 1080);
    // two screens side by side; the cursor on the second, whose panel takes 40 pixels of height
    m_displays.all = {WvnDisplay_c{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)},
                      WvnDisplay_c{QRect(1920, 0, 1280, 800), QRect(1920, 40, 1280, 760)}};
    m_displays.primaryIndex = 0;
    m_displays.cursor = QPoint(2000, 300);
    m_exits.clear();
    BarrageStore::Ports ports;
    ports.window = &m_window;
    ports.display = &m_displays;
    ports.measurer = &m_measurer;
    ports.exitProcess = [this](int code) { m_exits << code; };
    m_store = std::make_unique<BarrageStore>(m_theme.get(), ports);
    wait(m_store->initDo());
}

void BarrageStoreTest::cleanup()
{
    m_store.reset();
    m_theme.reset();
    m_rows.reset();
    Clock::install(nullptr);
    m_clock.reset();
}

void BarrageStoreTest::linesByKind()
{
    // barrage: a translation is dropped while showTranslate is off
    CantrelBarrageStyle_c b;
    b.showTranslate = false;
    m_store->receiveMsg(msg(1110, b.toJson()));
    m_store->receiveMsg(msg(102, pair(1, "a", "a-tr")));
    QCOMPARE(texts(m_store->barrageList()), (QStringList{"a"}));

    // status bar: a new line replaces the old and drops its translation; 102 sets both
    setKind(2);
    m_store->receiveMsg(msg(102, pair(2, "b", "b-tr")));
    QCOMPARE(m_store->statuBarTranslate(), QStringLiteral("b-tr"));
    m_store->receiveMsg(msg(101, line(3, "c")));
    QCOMPARE(m_store->statuBarText(), QStringLiteral("c"));
    QVERIFY(!m_store->statuBarTranslateItem());

    // desktop with two rows: a third line pushes the oldest out, newest first
    setKind(3);
    for (const char *t : {"d1", "d2", "d3"})
        m_store->receiveMsg(msg(101, line(4, t)));
    QCOMPARE(texts(m_store->desktopList()), (QStringList{"d3", "d2"}));

    // gradient: never trimmed
    setKind(4);
    for (int i = 0; i < 9; ++i)
        m_store->receiveMsg(msg(102, pair(i, "g", "g-tr")));
    QCOMPARE(m_store->gradientList().size(), size_t(18));
    // tags are unique and rising
    QVERIFY(m_store->gradientList().front().tag > m_store->gradientList().back().tag);
}

void BarrageStoreTest::clearingCommands_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kindAfter");
    QTest::addColumn<bool>("exits");
    QTest::newRow("1 clears") << msg(1, Json()) << 3 << false;
    QTest::newRow("10 clears") << msg(10, "") << 3 << false;
    QTest::newRow("2 clears and ends") << msg(2, "") << 3 << true;
    QTest::newRow("1002 with a text code keeps the kind, still clears") << msg(1002, "3") << 3 << false;
    QTest::newRow("1002 with 7 keeps the kind") << msg(1002, 7) << 3 << false;
    QTest::newRow("1002 null selects barrage") << msg(1002, Json()) << 1 << false;
}

void BarrageStoreTest::clearingCommands()
{
    QFETCH(QString, message);
    QFETCH(int, kindAfter);
    QFETCH(bool, exits);
    setKind(4);
    m_store->receiveMsg(msg(101, line(1, "g")));
    setKind(3);
    m_store->receiveMsg(msg(101, line(1, "d")));
    m_store->receiveMsg(msg(103, "-- 晴天•周杰伦"));
    QVERIFY(m_store->receiveMsg(message));
    QCOMPARE(m_store->kindCode(), kindAfter);
    QVERIFY(m_store->desktopList().empty());
    // the append text and the gradient queue stay
    QCOMPARE(m_store->appendInfo(), std::optional<QString>(QStringLiteral("-- 晴天•周杰伦")));
    QCOMPARE(m_store->gradientList().size(), size_t(1));
    QCOMPARE(m_exits, exits ? QList<int>{0} : QList<int>{});
}

void BarrageStoreTest::flagsAndIds()
{
    QSignalSpy lines(m_store.get(), &BarrageStore::linesChanged);
    QSignalSpy look(m_store.get(), &BarrageStore::lookChanged);
    m_store->receiveMsg(msg(103, "x"));
    m_store->receiveMsg(msg(103, 5)); // not a text: nothing
    QCOMPARE(m_store->appendInfo(), std::optional<QString>(QStringLiteral("x")));
    m_store->receiveMsg(msg(103, Json()));
    QVERIFY(!m_store->appendInfo());
    m_store->receiveMsg(msg(110, 42));
    m_store->receiveMsg(msg(110, "43"));
    QCOMPARE(m_store->selectId(), 42);
    m_store->receiveMsg(msg(1006, false));
    m_store->receiveMsg(msg(1006, 0));
    QVERIFY(!m_store->isPlaying());
    m_store->receiveMsg(msg(1007, false));
    QVERIFY(!m_store->isVisible());
    m_store->receiveMsg(msg(1001, true));
    QVERIFY(m_store->showRangeMask());
    m_store->receiveMsg(msg(1001, "true"));
    QVERIFY(!m_store->showRangeMask());
    const int looks = look.count();
    m_store->receiveMsg(msg(1200, "mask"));
    m_store->receiveMsg(msg(6, Json::object()));
    m_store->receiveMsg(msg(999, 1));
    QCOMPARE(look.count(), looks);
    m_store->receiveMsg(msg(1200, Json()));
    m_store->receiveMsg(msg(3, Json()));
    QCOMPARE(look.count(), looks + 2);
    // command 4's numbers are not read: the reference sides are the screen under the cursor
    m_store->receiveMsg(msg(4, Json::object({{"deviceMaxLine", 5000.0}, {"deviceMinLine", 1.0}})));
    QCOMPARE(m_store->scheduling().deviceMaxLine, 1280.0);
    QCOMPARE(m_store->scheduling().deviceMinLine, 800.0);
    QCOMPARE(lines.count(), 4); // 103 twice, 1006, 1007: the select id of the barrage kind only recolours
}

void BarrageStoreTest::stylesApplyWithoutEcho()
{
    CantrelDesktopStyle_c d;
    d.lyricNum = 3;
    d.fontColor = 0xFF102030;
    Json start = Json::object({{"lyricOverlayType", 3}, {"lyricDesktopStyle", d.toJson()}});
    m_store->receiveMsg(msg(5, start));
    QCOMPARE(m_store->kindCode(), 3);
    QCOMPARE(m_theme->lyricDesktopStyle->lyricNum, 3);
    // a style missing from the start map keeps its start values
    QCOMPARE(m_theme->lyricBarrageStyle.value(), CantrelBarrageStyle_c());
    QCOMPARE(m_store->look().value(QStringLiteral("color")).value<QColor>(), QColor::fromRgba(0xFF102030));
    CantrelStatuBarStyle_c s;
    s.isBlod = true;
    m_store->receiveMsg(msg(1120, s.toJson()));
    QVERIFY(m_theme->lyricStatuBarStyle->isBlod);
    // an integer where a real goes is that number
    m_store->receiveMsg(msg(1110, Json::object({{"fontSize", 60}})));
    QCOMPARE(m_theme->lyricBarrageStyle->fontSize, 60.0);
    // nothing is stored or sent from this process
    QVERIFY(m_rows->writes.isEmpty());
}

void BarrageStoreTest::badFrameIsSkippedAlone()
{
    setKind(3);
    LogCapture log;
    const QByteArray stream = BarrageMsg_c{101, line(1, "a")}.toFrame() + BarrageMsg_c::frame("{not json")
                              + BarrageMsg_c{1130, Json::object({{"lyricNum", 2.5}})}.toFrame() // a command that fails
                              + BarrageMsg_c{101, Json::object({{"id", "x"}, {"content", "b"}})}.toFrame()
                              + BarrageMsg_c{101, line(2, "c")}.toFrame();
    m_store->receiveData(stream.left(9));
    m_store->receiveData(stream.mid(9));
    QCOMPARE(texts(m_store->desktopList()), (QStringList{"c", "a"}));
    QCOMPARE(m_theme->lyricDesktopStyle->lyricNum, 2);
    QCOMPARE(log.count(MyLogLevel::WARNING, QStringLiteral("receiveMsg")), 3);
    QVERIFY(m_exits.isEmpty());
    // a frame over the cap ends the process
    QByteArray huge(4, '\xff');
    m_store->receiveData(huge);
    QCOMPARE(m_exits, (QList<int>{0}));
}

void BarrageStoreTest::barrageLineLivesElevenSeconds()
{
    m_store->receiveMsg(msg(101, line(1, "first")));
    m_clock->advance(5000);
    m_store->receiveMsg(msg(101, line(2, "second")));
    QCOMPARE(m_store->barrageLines()->rowCount(), 2);
    QCOMPARE(m_store->linesOnScreen(m_clock->nowMs()), 2);
    // out past the left edge 10 s after it came, still in the list until 11 s
    m_clock->advance(5000);
    QCOMPARE(m_store->linesOnScreen(m_clock->nowMs()), 1);
    QCOMPARE(m_store->barrageList().size(), size_t(2));
    m_clock->advance(1000);
    QCOMPARE(texts(m_store->barrageList()), (QStringList{"second"}));
    m_clock->advance(5000);
    QVERIFY(m_store->barrageList().empty());
    // clearing cancels the timers of the lines it drops
    const int timers = m_clock->pendingTimers();
    m_store->receiveMsg(msg(101, line(3, "third")));
    QCOMPARE(m_clock->pendingTimers(), timers + 1);
    m_store->receiveMsg(msg(1, Json()));
    QCOMPARE(m_clock->pendingTimers(), timers);
}

void BarrageStoreTest::lanes()
{
    auto &s = m_store->scheduling();
    s.laneList = QList<WvnBarrageSchedulingItem_c>(4);
    const qint64 t0 = 1'800'000'000'000;
    // table of bookings: start lane, when, busy time -> lane, evicted tag
    struct Row {
        const char *name;
        int start;
        qint64 at;
        qint64 busy;
        int lane;
        std::optional<qint64> evict;
    };
    const QList<Row> rows{
        {"free lane at the start", 2, t0, 1000, 2, {}},
        {"a line and its translation: the next lane below", 2, t0, 1000, 3, {}},
        {"the scan wraps to the top", 2, t0, 1000, 0, {}},
        {"start clamped into the lanes", 9, t0, 500, 1, {}},
        // every lane blocked: the one that frees soonest (lane 1, busy until t0+500), its line still entering
        {"all blocked: soonest free, still entering", 0, t0 + 400, 1000, 1, 104},
        // lane 0 was busy until t0+1000: 1.5 s later it is not free yet, lane 2 (t0+1000 too) neither
        {"finished 1.5 s ago: not free", 0, t0 + 2500, 1000, 0, {}},
        {"finished 2.5 s ago: free", 2, t0 + 3500, 1000, 2, {}},
    };
    qint64 tag = 100;
    for (const Row &r : rows) {
        const auto b = s.getIndex(r.start, ++tag, r.busy, r.at);
        QVERIFY2(b.lane == r.lane, r.name);
        QVERIFY2(b.evictTag == r.evict, r.name);
    }
    // no lanes: the top, nothing booked
    s.laneList.clear();
    QCOMPARE(s.getIndex(3, 1, 100, t0).lane, 0);
    QVERIFY(s.laneList.isEmpty());
}

void BarrageStoreTest::laneEviction()
{
    // a band of exactly two lanes: three long lines in a row push the first out 100 ms later
    auto &s = m_store->scheduling();
    CantrelBarrageStyle_c b;
    b.fontSize = 50;
    const double lineH = m_measurer.measure(WvnBarrageScheduling_c::sampleText(), s.deviceMinLine / 1080 * 50, false, 5).height();
    b.hBarrageHight = (2.5 * lineH) / s.deviceMinLine;
    m_store->receiveMsg(msg(1110, b.toJson()));
    QCOMPARE(s.laneList.size(), 2);
    const QString longText(200, u'长');
    for (int i = 0; i < 3; ++i) {
        m_store->receiveMsg(msg(101, Json::object({{"id", i}, {"content", longText}})));
        m_clock->advance(1); // the first line's lane frees first
    }
    QCOMPARE(m_store->barrageList().size(), size_t(3));
    // the third line came at 2 ms: its lane's old line goes at 102 ms
    m_clock->advance(98);
    QCOMPARE(m_store->barrageList().size(), size_t(3));
    m_clock->advance(1);
    QCOMPARE(m_store->barrageList().size(), size_t(2));
    QCOMPARE(m_store->barrageList().front().id, 1);
    // an empty line draws nothing and books nothing
    const auto booked = s.laneList;
    m_store->receiveMsg(msg(101, line(9, "")));
    QCOMPARE(m_store->barrageList().back().lane, -1);
    QCOMPARE(s.laneList.first().tag, booked.first().tag);
    QCOMPARE(s.laneList.last().tag, booked.last().tag);
}

void BarrageStoreTest::lineMaths()
{
    auto &s = m_store->scheduling();
    m_displays.all = {WvnDisplay_c{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}};
    m_displays.cursor = QPoint(10, 10);
    m_window.view = QSizeF(1920, 1080);
    s.setReferenceSides();
    // horizontal screen: the h fields, font scaled by the short side
    QVERIFY(!s.isVector());
    QCOMPARE(s.fontSize(), 50.0);
    QCOMPARE(s.screenHeight(), 1080.0);
    QCOMPARE(s.bandHeight(), 1080 * 0.2);
    // a line exactly as wide as the band books its lane for 5 s
    QCOMPARE(s.busyTimeMs(1920), 5000);
    QCOMPARE(s.busyTimeMs(0), 0);
    // the preferred lane: the percentage of the free height, in whole lanes
    s.init();
    const double h = s.lineHeight;
    QCOMPARE(s.startLane(h, 100), int((s.bandHeight() - h) / h));
    QCOMPARE(s.startLane(h, 0), 0);
    // a window as wide as a landscape screen's short side is no portrait screen
    m_window.view = QSizeF(1080, 216);
    QVERIFY(!s.isVector());
    // a portrait screen reads the vertical fields
    m_displays.all = {WvnDisplay_c{QRect(0, 0, 1080, 1920), QRect(0, 0, 1080, 1920)}};
    s.setReferenceSides();
    QVERIFY(s.isVector());
    QCOMPARE(s.screenHeight(), 1920.0);
    CantrelBarrageStyle_c b;
    b.vBarrageHight = 0.5;
    m_theme->setLyricBarrageStyle(b, false);
    QCOMPARE(s.barrageHeight(), 0.5);
    // the gradient kind has no size: no lanes
    setKind(4);
    QCOMPARE(s.fontSize(), 0.0);
    QVERIFY(s.laneList.isEmpty());
}

void BarrageStoreTest::windowPerKind()
{
    // the cursor is on the second screen (1280 × 800, usable 1280 × 760 from y 40)
    CantrelDesktopStyle_c d;
    d.lyricNum = 3;
    d.hWidth = 0.5;
    d.hBarrageDx = 1;
    d.hBarrageDy = 0.1;
    m_store->receiveMsg(msg(5, Json::object({{"lyricOverlayType", 3}, {"lyricDesktopStyle", d.toJson()}})));
    // until the view laid the block out: three rows at the size they are drawn (800 / 1080 of 51)
    const double row = m_measurer.measure(WvnBarrageScheduling_c::sampleText(), 800.0 / 1080 * 51, false, 0).height();
    QCOMPARE(m_window.sizes.last(), QSize(640, int(std::ceil(3 * row))));
    // left: the free width spread by dx; top: dy of the usable height (the shared helper truncates)
    QCOMPARE(m_window.positions.last(), QPoint(1920 + 640, 40 + int(760 * ((0.1 * 2 - 1) + 1) / 2)));
    // then as high as the block the view drew (wrapped lines, the caption), and no higher than the screen
    m_store->setDesktopBlockHeight(300.2);
    QCOMPARE(m_window.sizes.last(), QSize(640, 301));
    m_store->setDesktopBlockHeight(5000);
    QCOMPARE(m_window.sizes.last(), QSize(640, 800));
    m_store->setDesktopBlockHeight(300.2);

    // barrage: the full width, the band's height fraction of the full height
    CantrelBarrageStyle_c b;
    b.hBarrageDy = 1; // the top at the bottom edge: kept on the screen
    m_store->receiveMsg(msg(1110, b.toJson()));
    setKind(1);
    QCOMPARE(m_window.sizes.last(), QSize(1280, 160));
    QCOMPARE(m_window.positions.last(), QPoint(1920, 40 + 760 - 160));

    // the status bar keeps the window where the last kind put it
    const auto placed = m_window.positions.size();
    setKind(2);
    m_store->receiveMsg(msg(1120, CantrelStatuBarStyle_c().toJson()));
    QCOMPARE(m_window.positions.size(), placed);

    // no screen under the cursor: the primary one
    m_displays.cursor = QPoint(-500, -500);
    setKind(1);
    QCOMPARE(m_window.sizes.last(), QSize(1920, 216));
    QCOMPARE(m_window.positions.last(), QPoint(0, 864));
}

void BarrageStoreTest::desktopRows()
{
    CantrelDesktopStyle_c d;
    d.lyricNum = 3;
    d.showAppendInfo = true;
    m_theme->setLyricDesktopStyle(d, false);
    setKind(3);
    m_store->receiveMsg(msg(101, line(1, "old")));
    m_store->receiveMsg(msg(101, line(2, "new")));
    m_store->receiveMsg(msg(110, 2));
    m_store->receiveMsg(msg(103, "-- 晴天•周杰伦"));
    const QVariantList rows = m_store->desktopRows();
    QStringList roles, textsSeen;
    for (const QVariant &r : rows) {
        roles << r.toMap().value(QStringLiteral("role")).toString();
        textsSeen << r.toMap().value(QStringLiteral("text")).toString();
    }
    QCOMPARE(roles, (QStringList{"blank", "line", "line", "append"}));
    QCOMPARE(textsSeen, (QStringList{"", "old", "new", "-- 晴天•周杰伦"}));
    QVERIFY(rows[2].toMap().value(QStringLiteral("selected")).toBool());
    QVERIFY(!rows[1].toMap().value(QStringLiteral("selected")).toBool());
    // without the append switch the append text is not a row; the rows' readers hear of
    // each style change at once, paused or not (no line comes to redraw them)
    QSignalSpy rowsChanged(m_store.get(), &BarrageStore::linesChanged);
    m_store->receiveMsg(msg(1006, false));
    d.showAppendInfo = false;
    m_store->receiveMsg(msg(1130, d.toJson()));
    QCOMPARE(m_store->desktopRows().size(), 3);
    d.lyricNum = 5;
    m_store->receiveMsg(msg(1130, d.toJson()));
    QCOMPARE(m_store->desktopRows().size(), 5);
    QCOMPARE(rowsChanged.count(), 3);
}


void BarrageStoreTest::screenMaskLayer()
{
    const auto mask = [](bool on, const char *color, Json opacity) {
        return Json::object({{"enable", on}, {"color", color}, {"opacity", opacity}});
    };
    // at the start (6) and on every change (1200); the opacity is held to 0.7 on this side too
    m_store->receiveMsg(msg(6, mask(true, "#ffff0000", 0.5)));
    QCOMPARE(m_store->screenMask().rgb(), QColor(Qt::red).rgb());
    QVERIFY(qAbs(m_store->screenMask().alphaF() - 0.5) < 0.01);
    m_store->receiveMsg(msg(1200, mask(true, "#80000000", 1.0)));
    QVERIFY(qAbs(m_store->screenMask().alphaF() - 128 / 255.0 * 0.7) < 0.01);
    m_store->receiveMsg(msg(1200, mask(false, "#80000000", 1.0)));
    QVERIFY(!m_store->screenMask().isValid());
    m_store->receiveMsg(msg(1200, mask(true, "#ff000000", 0.3)));
    QVERIFY(m_store->screenMask().isValid());
    // unreadable settings or none take the mask away rather than keep a stale one
    m_store->receiveMsg(msg(1200, mask(true, "#ff000000", "dark")));
    QVERIFY(!m_store->screenMask().isValid());
    m_store->receiveMsg(msg(1200, mask(true, "#ff000000", 0.3)));
    m_store->receiveMsg(msg(6, Json()));
    QVERIFY(!m_store->screenMask().isValid());
    // the window hears each change once
    QCOMPARE(m_window.masks.size(), 7);
    QVERIFY(!m_window.masks.last().isValid());
}

void BarrageStoreTest::cpuRasterisersTakeTheSoftwareRenderer_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<bool>("software");
    QTest::newRow("mesa llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
    QTest::newRow("mesa softpipe") << "softpipe" << true;
    QTest::newRow("windows basic") << "GDI Generic / Software Renderer" << true;
    QTest::newRow("intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
    QTest::newRow("nvidia") << "NVIDIA GeForce RTX 3060/PCIe/SSE2" << false;
    QTest::newRow("amd") << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)" << false;
}

void BarrageStoreTest::cpuRasterisersTakeTheSoftwareRenderer()
{
    QFETCH(QString, renderer);
    QFETCH(bool, software);
    QCOMPARE(OverlayRender::isSoftwareGl(renderer), software);
}

void BarrageStoreTest::framesFollowTheDisplayAndTheMotion_data()
{
    QTest::addColumn<double>("refreshHz");
    QTest::addColumn<double>("pxPerSecond");
    QTest::addColumn<bool>("cpuDrawn");
    QTest::addColumn<int>("periodMs");
    // a band across 1920 px: its lines outrun a 60 Hz display, which then sets the pace
    QTest::newRow("60 Hz display") << 60.0 << 192.0 << false << 16;
    QTest::newRow("144 Hz display") << 144.0 << 384.0 << false << 6;
    // drawn on the CPU: the film rate, whatever the display
    QTest::newRow("software, 60 Hz") << 60.0 << 192.0 << true << 41;
    QTest::newRow("software, 144 Hz") << 144.0 << 384.0 << true << 41;
    QTest::newRow("software, 20 Hz") << 20.0 << 192.0 << true << 50;
    QTest::newRow("software, slow line") << 60.0 << 15.0 << true << 66;
    // a slow line needs no more frames than it has pixels to move
    QTest::newRow("slow line") << 60.0 << 25.0 << false << 40;
    QTest::newRow("refresh unknown") << 0.0 << 192.0 << false << 16;
    QTest::newRow("speed unknown") << 60.0 << 0.0 << false << 16;
    QTest::newRow("nonsense") << qQNaN() << -5.0 << false << 16;
    QTest::newRow("next to still") << 60.0 << 0.01 << false << 1000;
}

void BarrageStoreTest::framesFollowTheDisplayAndTheMotion()
{
    QFETCH(double, refreshHz);
    QFETCH(double, pxPerSecond);
    QFETCH(bool, cpuDrawn);
    QFETCH(int, periodMs);
    QCOMPARE(OverlayRender::framePeriodMs(refreshHz, pxPerSecond, cpuDrawn), periodMs);
}

namespace {

// After the connection is made, the caller runs on without the event loop (it builds its
// views): whether the player has the hello by then.
QCoro::Task<bool> helloBeforeTheEventLoop(BarrageStore *store, QTcpServer *server)
{
    auto connecting = store->connectTo(server->serverPort(), QByteArrayLiteral("s3cret"));
    if (!co_await connecting || (!server->hasPendingConnections() && !server->waitForNewConnection(5000)))
        co_return false;
    QTcpSocket *peer = server->nextPendingConnection();
    co_return peer && peer->waitForReadyRead(3000) && peer->readAll() == BarrageMsg_c::frame("s3cret");
}

} // namespace

void BarrageStoreTest::helloLeavesBeforeTheCallerGoesOn()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QVERIFY(wait(helloBeforeTheEventLoop(m_store.get(), &server)));
}

WVN_TEST_MAIN(BarrageStoreTest)
#include "barrage_store_test.moc"
