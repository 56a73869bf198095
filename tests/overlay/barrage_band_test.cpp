// test-label: overlay
#include "overlay/barrage_band.h"
#include "overlay/barrage_band_window.h"
#include "overlay/barrage_store.h"
#include "quillon/util/random.h"
#include "store/shell/theme_store.h"
#include "support/memory_settings_rows.h"
#include "support/overlay_doubles.h"
#include "support/setting_doubles.h"
#include "support/test_support.h"

#include <QPainter>
#include <QSignalSpy>
#include <QWindow>
#include "support/wait.h"

namespace {

constexpr qint64 kCross = WvnBarrageScheduling_c::lineCrossMs;

MyBarrageItem bandLine(qint64 tag, const QString &text, int lane, qint64 bornMs, double textWidth = 180)
{
    MyBarrageItem it;
    it.id = tag;
    it.tag = tag;
    it.content = text;
    it.lane = lane;
    it.bornMs = bornMs;
    it.textWidth = textWidth;
    it.textHeight = 30;
    return it;
}

BarrageBand::Look shadowedLook()
{
    BarrageBand::Look look;
    look.fontSize = 24;
    look.shadowStyle = int(MyTextShadowStyle_e::BlackShadow);
    look.color = QColor::fromRgba(0xB2C8D2E6);
    look.selectColor = QColor::fromRgba(0xFF66CCFF);
    look.lineHeight = 28;
    return look;
}

// The image a line is drawn from, as the kit's soft-shadow text draws it.
QImage kitPicture(const QString &text, const BarrageBand::Look &look, bool selected)
{
    MyTextStyles_c::Named n;
    n.color = selected ? look.selectColor : look.color;
    n.fontSize = look.fontSize;
    n.fontWeight = look.bold ? 700 : 400;
    n.shadows = MyTextShadowStyle_c::getTextShadow(MyTextShadowStyle_e(look.shadowStyle)).value_or(QList<MyTextShadow_c>());
    SoftShadowText::Look l;
    l.text = text;
    l.style = MyTextStyles_c::getTextStyle(MyTextStyles_c::Kind::Cross, n);
    return SoftShadowText::render(l, 1).image;
}

bool hasInk(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        if (std::any_of(line, line + argb.width(), [](QRgb px) { return qAlpha(px) != 0; }))
            return true;
    }
    return false;
}

// The same picture but for a step of blending: a window without alpha rounds otherwise.
bool alike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(p[col]) - qRed(q[col])) > 2 || std::abs(qGreen(p[col]) - qGreen(q[col])) > 2
                || std::abs(qBlue(p[col]) - qBlue(q[col])) > 2 || std::abs(qAlpha(p[col]) - qAlpha(q[col])) > 2)
                return false;
    }
    return true;
}

} // namespace

class BarrageBandTest : public QObject {
    Q_OBJECT
private slots:
    void linesStepOnWholePixels();
    void framesRepaintOnlyWhatMovedAndAddUpToTheWhole();
    void linesLookAsTheKitDrawsThem();
    void windowFollowsTheViewInTheBarrageKind();
};

void BarrageBandTest::linesStepOnWholePixels()
{
    // band width, text width, age -> left edge
    struct Row {
        int width;
        double text;
        qint64 age;
        int x;
    };
    const QList<Row> rows{
        {1000, 200, 0, 1000},          // enters at the right edge
        {1000, 200, -50, 1000},        // a clock behind the line's birth holds it there
        {1000, 200, kCross / 2, 400},  // half of band and text crossed
        {1000, 200, kCross, -200},     // its right end at the left edge
        {1000, 201, 1, 999},           // 0.12 px in: a whole pixel, rounded down
        {1920, 150.5, 3333, 1229},
    };
    for (const Row &r : rows)
        QCOMPARE(BarrageBand::xAt(r.width, r.text, r.age, kCross), r.x);
}

void BarrageBandTest::framesRepaintOnlyWhatMovedAndAddUpToTheWhole()
{
    // frames painted one over the other, each only in its region, against the whole band
    // drawn at once: a place left uncleared, a pixel blended twice or a line left out differ
    BarrageBand band;
    band.setSize(QSize(420, 120));
    band.setLook(shadowedLook());
    const qint64 t0 = 1'800'000'000'000;
    std::deque<MyBarrageItem> lines{bandLine(1, QStringLiteral("故事的小黄花"), 0, t0),
                                    bandLine(2, QStringLiteral("从出生那年就飘着"), 1, t0 + 700),
                                    bandLine(3, QStringLiteral("童年的荡秋千"), 1, t0 + 2100)}; // same lane: they overlap
    band.sync(lines, -1);
    QImage frames(band.size(), QImage::Format_ARGB32_Premultiplied);
    frames.fill(Qt::transparent);
    const auto paintFrame = [&](qint64 now) {
        const QRegion region = band.advance(now);
        QPainter p(&frames);
        BarrageBand::clear(p, region);
        band.paint(p, region);
        return region;
    };
    qint64 selected = -1;
    for (qint64 t = t0; t <= t0 + 12'000; t += 41) {
        if (t >= t0 + 3000 && selected < 0)
            band.sync(lines, selected = 2); // recoloured in place
        if (t >= t0 + 5000 && lines.size() == 3) {
            lines.pop_front(); // removed halfway across
            band.sync(lines, selected);
        }
        if (t >= t0 + 6000 && t < t0 + 6041) {
            auto look = shadowedLook();
            look.color = Qt::yellow;
            band.setLook(look);
        }
        paintFrame(t);
        if (t == t0 + 41 * 40 || t == t0 + 41 * 150) {
            QVERIFY2(frames == band.picture(), qPrintable(QStringLiteral("at %1 ms").arg(t - t0)));
            // the same time again: nothing moved, nothing to repaint
            QVERIFY(paintFrame(t).isEmpty());
        }
    }
    QCOMPARE(frames, band.picture());
    // a moved line repaints where it was and where it is, not the band
    band.sync({bandLine(9, QStringLiteral("你好"), 2, t0)}, -1);
    band.advance(t0 + 1000);
    const QRect before = band.placeOf(9);
    const QRegion region = band.advance(t0 + 1100);
    QCOMPARE(region, QRegion(before) | band.placeOf(9));
    QVERIFY(before != band.placeOf(9));
    // lines with no lane and empty lines are not drawn
    band.sync({bandLine(10, QStringLiteral("无道"), -1, t0), bandLine(11, QString(), 0, t0)}, -1);
    band.advance(t0 + 5000);
    QVERIFY(band.placeOf(10).isEmpty());
    QVERIFY(band.placeOf(11).isEmpty());
    QVERIFY(band.picture() == [&] {
        QImage empty(band.size(), QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }());
}

void BarrageBandTest::linesLookAsTheKitDrawsThem()
{
    const qint64 t0 = 1'800'000'000'000;
    const QString text = QStringLiteral("你好, 世界 Hello World!");
    for (const bool bold : {false, true}) {
        BarrageBand::Look look = shadowedLook();
        look.bold = bold;
        BarrageBand band;
        band.setSize(QSize(800, 100));
        band.setLook(look);
        const auto item = bandLine(4, text, 1, t0, 300);
        band.sync({item}, -1);
        band.advance(t0 + kCross / 2);
        const QRect place = band.placeOf(4);
        QCOMPARE(band.picture().copy(place), kitPicture(text, look, false));
        // the highlight keeps the place and changes the colour only
        band.sync({item}, 4);
        QVERIFY(band.advance(t0 + kCross / 2) == QRegion(place));
        QCOMPARE(band.placeOf(4), place);
        QCOMPARE(band.picture().copy(place), kitPicture(text, look, true));
    }
}

void BarrageBandTest::windowFollowsTheViewInTheBarrageKind()
{
    ManualClock clock;
    Clock::install(&clock);
    MyRandom::get().seed(3);
    MemorySettingsRows rows;
    ThemeStore theme(false);
    wait(theme.initDo());
    FakeOverlayWindow port;
    FakeTextMeasurer measurer;
    FakeDisplays displays;
    displays.all = {WvnDisplay_c{QRect(0, 0, 640, 360), QRect(0, 0, 640, 360)}};
    BarrageStore::Ports ports;
    ports.window = &port;
    ports.display = &displays;
    ports.measurer = &measurer;
    BarrageStore store(&theme, ports);
    wait(store.initDo());
    store.receiveMsg(BarrageMsg_c{1002, 1}.toJsonStr());

    QWindow view;
    view.setGeometry(QRect(30, 40, 640, 200));
    {
        BarrageBandWindow band(&store, 10);
        band.follow(&view);
        QVERIFY(!band.isVisible()); // not before the view
        view.show();
        QVERIFY(band.isVisible());
        QCOMPARE(band.geometry(), view.geometry());
        view.setGeometry(QRect(50, 60, 600, 180));
        QTRY_COMPARE(band.geometry(), view.geometry());

        store.receiveMsg(BarrageMsg_c{101, Json::object({{"id", 1}, {"content", "故事的小黄花"}})}.toJsonStr());
        clock.advance(3000);
        // the frames run while lines fly, and what reaches the window is the band (over
        // black here: this platform's windows have no alpha)
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QImage expected(band.size(), QImage::Format_ARGB32_Premultiplied);
                expected.fill(Qt::black);
                QPainter(&expected).drawImage(0, 0, band.picture());
                const QImage shown = band.shown();
                return hasInk(band.picture()) && alike(shown, expected);
            }(),
            5000);
        // another kind takes the window away
        store.receiveMsg(BarrageMsg_c{1002, 3}.toJsonStr());
        QVERIFY(!band.isVisible());
        store.receiveMsg(BarrageMsg_c{1002, 1}.toJsonStr());
        QVERIFY(band.isVisible());
        view.hide();
        QVERIFY(!band.isVisible());
    }
    Clock::install(nullptr);
}

WVN_TEST_MAIN(BarrageBandTest)
#include "barrage_band_test.moc"
