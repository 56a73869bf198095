// test-label: theme
#include "quillon/componets/global/decoration_painter.h"
#include "quillon/componets/global/scale.h"
#include "quillon/store/theme_store_base.h"
#include "support/qml_items.h"
#include "support/test_support.h"

#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Every QML warning or error of the test; Qt's info and debug output pass.
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        g_warnings << text;
    if (g_previous)
        g_previous(type, context, text);
}

// The kit's decoration under the records of the current theme, as views use them.
const char kScene[] = R"QML(
import QtQuick
import Quillon

Window {
    id: win
    width: 720
    height: 520
    visible: true
    color: MyThemeStore.themeData.scaffoldBackgroundColor
    readonly property real s: MyScale.u(128)

    Column {
        x: 40
        y: 40
        spacing: 40
        Row {
            spacing: 40
            MyDecoration { objectName: "button"; width: win.s * 3; height: win.s
                decoration: MyThemeStore.theme.btnShadowDecoration(height, width, MyBoxShape.Rectangle, false) }
            MyDecoration { objectName: "circle"; width: win.s; height: win.s
                decoration: MyThemeStore.theme.btnShadowDecoration(height, width, MyBoxShape.Circle, false) }
            MyDecoration { objectName: "selected"; width: win.s * 2; height: win.s
                decoration: MyThemeStore.theme.btnSelectedDecoration(height, width, MyBoxShape.Rectangle, false) }
        }
        Row {
            spacing: 40
            MyDecoration { objectName: "input"; width: 300; height: MyScale.u(200) * 0.6
                decoration: MyThemeStore.theme.inputDecoration(height, false) }
            MyDecoration { objectName: "cover"; width: 80; height: 80
                decoration: MyThemeStore.theme.iconDecoration.photoCircleDecoration(width) }
            MyDecoration { objectName: "card"; width: 200; height: MyScale.u(220)
                decoration: MyThemeStore.theme.favoryListDecoration.cardDecoration()
                MyDecoration { anchors.fill: parent; decoration: MyThemeStore.theme.favoryListDecoration.cardForegroundDecoration() }
            }
        }
        MyDecoration { objectName: "row"; width: 500; height: 60; decoration: MyThemeStore.theme.listItemDecoration(true) }
        MyDecoration { objectName: "rowOff"; width: 500; height: 60; decoration: MyThemeStore.theme.listItemDecoration(false) }
        MyDecoration { objectName: "track"; width: 500; height: MyScale.u(70)
            decoration: MyThemeStore.theme.progress.trackDecoration()
            MyDecoration { anchors.fill: parent; decoration: MyThemeStore.theme.progress.trackForegroundDecoration() }
        }
    }
}
)QML";

// Decorations of plain colours on a white page, each in a box of 100 by 60 at a known place.
const char kShapes[] = R"QML(
import QtQuick
import Quillon

Window {
    width: 760
    height: 200
    visible: true
    color: "white"
    property var shapes: []
    Repeater {
        model: shapes.length
        MyDecoration {
            required property int index
            objectName: "shape" + index
            x: 20 + index * 120
            y: 20
            width: 100
            height: 60
            decoration: shapes[index]
        }
    }
}
)QML";

struct Probe {
    QImage image;
    QQuickWindow *window;
    double dpr;

    QRectF box(const QString &name) const
    {
        auto *item = findQuickItem(window->contentItem(), name);
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    }
    QColor at(QPointF p) const { return image.pixelColor((p * dpr).toPoint()); }
};

int distance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The first pixel where two pictures differ by more than a step in a channel; empty when none.
QString firstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes %1x%2 and %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    const auto near = [](QRgb p, QRgb q) {
        return qAbs(qRed(p) - qRed(q)) <= 1 && qAbs(qGreen(p) - qGreen(q)) <= 1 && qAbs(qBlue(p) - qBlue(q)) <= 1
            && qAbs(qAlpha(p) - qAlpha(q)) <= 1;
    };
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!near(a.pixel(x, y), b.pixel(x, y)))
                return QStringLiteral("column %1 row %2: %3 against %4").arg(x).arg(y)
                    .arg(a.pixel(x, y), 8, 16).arg(b.pixel(x, y), 8, 16);
    return {};
}

} // namespace

class DecorationItemTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyThemeDrawsWithoutWarnings();
    void paintsWhatTheDecorationSays();
    void aWideShadowIsItsEndsAroundOneMiddle_data();
    void aWideShadowIsItsEndsAroundOneMiddle();
    void aPictureStretchesToTheOneDrawnWhole_data();
    void aPictureStretchesToTheOneDrawnWhole();
    void aWarningIsCaught();

private:
    std::unique_ptr<MyThemeStoreBase> m_store;
};

void DecorationItemTest::initTestCase()
{
    g_previous = qInstallMessageHandler(recordWarnings);
    m_store = std::make_unique<MyThemeStoreBase>(false);
    MyGlobalStoreBase::setTheme_s(m_store.get());
    MyScale::get().setFactor(0.5);
}

void DecorationItemTest::cleanupTestCase()
{
    qInstallMessageHandler(g_previous);
    MyGlobalStoreBase::resetForTests();
}

void DecorationItemTest::everyThemeDrawsWithoutWarnings()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("file:///decoration_scene.qml")));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    for (const MyThemeIndex_e index : MyThemeIndex_c::all) {
        g_warnings.clear();
        QVERIFY(m_store->setIndex(index, false).isReady());
        const MyTheme_c &t = m_store->theme();
        const QColor page = m_store->themeData().scaffoldBackgroundColor();
        const Probe p {window->grabWindow(), window, window->effectiveDevicePixelRatio()};
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
        const QString name = QString::number(int(index));

        const QRectF button = p.box(QStringLiteral("button"));
        QVERIFY(button.width() > 150);
        const QVariant btn = t.btnShadowDecoration(button.height(), button.width(), MyBoxShape_e::Rectangle, false);
        if (btn.isNull()) {
            // no decoration draws nothing
            QCOMPARE(p.at(button.center()), page);
            continue;
        }
        const MyDecoration_c d = btn.value<MyDecoration_c>();
        if (d.color->alpha() == 255)
            QVERIFY2(distance(p.at(button.center()), *d.color) <= 1, qPrintable(name));
        // a shadow of a colour other than the page's shows just outside the box
        const bool visibleShadow = std::any_of(d.shadows.begin(), d.shadows.end(),
            [&](const MyShadow_c &s) { return s.color.alpha() > 0x10 && distance(s.color, page) > 8; });
        const QColor beside = p.at(QPointF(button.right() + 2, button.center().y()));
        if (visibleShadow)
            QVERIFY2(distance(beside, page) >= 3, qPrintable(name + u' ' + beside.name()));
        else
            QVERIFY2(distance(beside, page) <= 1, qPrintable(name + u' ' + beside.name()));

        // the selected row and its transparent twin
        const QRectF row = p.box(QStringLiteral("row"));
        const MyDecoration_c rowDeco = t.listItemDecoration(true).value<MyDecoration_c>();
        const QColor fill = rowDeco.color->alpha() == 255 ? *rowDeco.color : QColor();
        if (rowDeco.border)
            QVERIFY2(distance(p.at(QPointF(row.left() + 1.5, row.center().y())), rowDeco.border->color) <= 2,
                qPrintable(name));
        if (fill.isValid())
            QVERIFY2(distance(p.at(row.center()), fill) <= 1, qPrintable(name));
        const QRectF off = p.box(QStringLiteral("rowOff"));
        QVERIFY2(distance(p.at(off.center()), page) <= 1, qPrintable(name));

        // the favourites card's gradient runs from left to right
        const MyDecoration_c card = t.favoryListDecoration().cardDecoration().value<MyDecoration_c>();
        const QRectF cardBox = p.box(QStringLiteral("card"));
        const QColor left = p.at(QPointF(cardBox.left() + 12, cardBox.center().y()));
        const QColor right = p.at(QPointF(cardBox.right() - 12, cardBox.center().y()));
        QCOMPARE(distance(left, right) > 2, !card.gradient.isEmpty() && card.gradient.first() != card.gradient.last());
    }
}

void DecorationItemTest::paintsWhatTheDecorationSays()
{
    const auto make = [](quint32 fill) {
        MyDecoration_c d;
        d.color = myArgb(fill);
        return d;
    };
    QList<MyDecoration_c> shapes;
    MyDecoration_c circle = make(0xFFFF0000);
    circle.shape = MyBoxShape_e::Circle; // in a 100 by 60 box: a circle of 60 in the middle
    MyDecoration_c corners = make(0xFFFF0000);
    corners.corners = MyCorners_c {MyLen_c::pixels(0), MyLen_c::pixels(20), MyLen_c::pixels(0), MyLen_c::pixels(0)};
    MyDecoration_c border = make(0xFFFF0000);
    border.border = MyBorder_c {myArgb(0xFF0000FF), MyLen_c::units(20)}; // 10 pixels at the factor 0.5
    MyDecoration_c gradient = make(0xFFFFFFFF);
    gradient.gradient = {myArgb(0xFFFF0000), myArgb(0xFF0000FF)};
    MyDecoration_c sharpShadow = make(0xFFFF0000);
    sharpShadow.shadows = {MyShadow_c {myArgb(0xFF000000), {}, MyLen_c::units(60), {}, MyLen_c::pixels(5)}};
    MyDecoration_c softShadow = sharpShadow;
    softShadow.shadows[0].blur = MyLen_c::pixels(10);
    shapes << circle << corners << border << gradient << sharpShadow << softShadow;
    QVariantList values;
    for (const MyDecoration_c &d : shapes)
        values << QVariant::fromValue(d);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kShapes, QUrl(QStringLiteral("file:///shapes.qml")));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    root->setProperty("shapes", values);
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const Probe p {window->grabWindow(), window, window->effectiveDevicePixelRatio()};
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
    const QColor white(Qt::white), red(Qt::red), blue(Qt::blue), black(Qt::black);
    const auto box = [&](int i) { return p.box(QStringLiteral("shape%1").arg(i)); };

    QCOMPARE(p.at(box(0).center()), red);
    QCOMPARE(p.at(box(0).topLeft() + QPointF(22, 3)), white); // outside the circle, inside the box
    QCOMPARE(p.at(box(0).topLeft() + QPointF(3, 30)), white);
    QCOMPARE(p.at(box(1).topLeft() + QPointF(1, 1)), red); // a square corner
    QCOMPARE(p.at(box(1).topRight() + QPointF(-2, 2)), white); // a rounded one
    QCOMPARE(p.at(box(2).topLeft() + QPointF(5, 30)), blue);
    QCOMPARE(p.at(box(2).topLeft() + QPointF(15, 30)), red);
    QVERIFY(distance(p.at(box(3).topLeft() + QPointF(2, 30)), red) < 12);
    QVERIFY(distance(p.at(box(3).topRight() + QPointF(-3, 30)), blue) < 12);
    // moved down by 60 units (30 pixels), grown by 5: black from the bottom to 35 below it
    QCOMPARE(p.at(box(4).center()), red);
    QCOMPARE(p.at(QPointF(box(4).center().x(), box(4).bottom() + 20)), black);
    QCOMPARE(p.at(QPointF(box(4).center().x(), box(4).bottom() + 40)), white);
    QCOMPARE(p.at(QPointF(box(4).left() - 3, box(4).bottom() + 20)), black);
    QCOMPARE(p.at(QPointF(box(4).left() - 7, box(4).bottom() + 20)), white);
    // blurred: half way at the edge of the grown shape, fading over about three sigmas
    const QColor edge = p.at(QPointF(box(5).center().x(), box(5).bottom() + 35));
    QVERIFY2(edge.red() > 90 && edge.red() < 165, qPrintable(edge.name()));
    QVERIFY(p.at(QPointF(box(5).center().x(), box(5).bottom() + 20)).red() < 40);
    QVERIFY(p.at(QPointF(box(5).center().x(), box(5).bottom() + 60)).red() > 245);
}

// A wide (or tall) box's shadow layer is made from a narrower (shorter) one with its middle
// column (row) repeated:
// it must be the layer drawn whole, but for a step of 255 here and there (the blur sums
// in floats, so a long row rounds a little differently).
void DecorationItemTest::aWideShadowIsItsEndsAroundOneMiddle_data()
{
    QTest::addColumn<MyDecoration_c>("decoration");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("dpr");
    MyDecoration_c glow;
    glow.color = myArgb(0xFFFFFFFF);
    glow.corners = MyCorners_c::all(MyLen_c::pixels(15));
    glow.shadows = {MyShadow_c {myArgb(0x8025C6DA), MyLen_c::pixels(3), MyLen_c::pixels(3), MyLen_c::pixels(10),
                        MyLen_c::pixels(2)},
        MyShadow_c {myArgb(0x80FF0000), MyLen_c::pixels(-3), MyLen_c::pixels(-3), MyLen_c::pixels(10), MyLen_c::pixels(2)}};
    QTest::newRow("two soft shadows apart") << glow << 480.3 << 40.0 << 1.0;
    QTest::newRow("at twice the pixels") << glow << 480.3 << 40.0 << 2.0;
    QTest::newRow("at a fraction of a pixel") << glow << 300.77 << 40.0 << 1.25;
    MyDecoration_c sharp = glow;
    sharp.shadows = {MyShadow_c {myArgb(0xFF000000), {}, MyLen_c::pixels(6), {}, MyLen_c::pixels(1)}};
    QTest::newRow("a sharp shadow") << sharp << 200.5 << 40.0 << 1.0;
    MyDecoration_c sharpSquare = sharp;
    sharpSquare.corners.reset();
    QTest::newRow("a sharp shadow, square corners") << sharpSquare << 200.5 << 40.0 << 1.0;
    MyDecoration_c square = glow;
    square.corners.reset();
    QTest::newRow("square corners") << square << 200.0 << 40.0 << 1.0;
    QTest::newRow("a tall box") << glow << 60.0 << 300.6 << 1.0;
    QTest::newRow("a large card, its rows and columns") << glow << 370.6 << 262.9 << 1.25;
    QTest::newRow("a tall sharp shadow, square corners") << sharpSquare << 30.0 << 200.5 << 2.0;
}

void DecorationItemTest::aWideShadowIsItsEndsAroundOneMiddle()
{
    QFETCH(MyDecoration_c, decoration);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, dpr);
    const double outset = MyDecorationPainter::outsetOf(decoration, 1.0);
    const QSizeF size(width, height);
    const QImage cut = MyDecorationPainter::shadowLayer(decoration, 1.0, size, outset, dpr);
    const QImage whole = MyDecorationPainter::shadowLayer(decoration, 1.0, size, outset, dpr, true);
    QVERIFY(!whole.isNull());
    const QString difference = firstDifference(cut, whole);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A decoration's picture is drawn smaller, its alike middle lines left to stretch: filled
// out to the item's size it is the picture drawn whole. Where nothing may stretch (a circle,
// a diagonal gradient) it is drawn whole.
void DecorationItemTest::aPictureStretchesToTheOneDrawnWhole_data()
{
    QTest::addColumn<MyDecoration_c>("decoration");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("dpr");
    QTest::addColumn<bool>("stretches");
    MyDecoration_c card;
    card.color = myArgb(0xFFF0F0F0);
    card.corners = MyCorners_c::all(MyLen_c::pixels(15));
    card.border = MyBorder_c {myArgb(0xFF3050A0), MyLen_c::pixels(2)};
    card.shadows = {MyShadow_c {myArgb(0x8025C6DA), MyLen_c::pixels(3), MyLen_c::pixels(2), MyLen_c::pixels(10),
                        MyLen_c::pixels(3)},
        MyShadow_c {myArgb(0x80FF0000), MyLen_c::pixels(-3), MyLen_c::pixels(-2), MyLen_c::pixels(10), MyLen_c::pixels(3)}};
    QTest::newRow("a card") << card << QSizeF(422.6, 132.2) << 1.0 << true;
    QTest::newRow("a card at a fraction of a pixel") << card << QSizeF(370.6, 262.9) << 1.25 << true;
    QTest::newRow("a card at twice the pixels") << card << QSizeF(300.0, 80.5) << 2.0 << true;
    MyDecoration_c plain;
    plain.color = myArgb(0xFF20A040);
    QTest::newRow("a plain box") << plain << QSizeF(200.3, 60.0) << 1.0 << true;
    MyDecoration_c framed = plain;
    framed.border = MyBorder_c {myArgb(0xFF0000FF), MyLen_c::pixels(10)};
    QTest::newRow("a wide border, square corners") << framed << QSizeF(100.0, 60.0) << 1.0 << true;
    framed.corners = MyCorners_c::all(MyLen_c::pixels(4));
    QTest::newRow("a border wider than its corners") << framed << QSizeF(100.0, 60.0) << 1.25 << true;
    MyDecoration_c gradient = card;
    gradient.gradient = {myArgb(0xFFFF0000), myArgb(0xFF0000FF)};
    QTest::newRow("a gradient from left to right") << gradient << QSizeF(300.0, 200.0) << 1.0 << true;
    gradient.gradientDiagonal = true;
    QTest::newRow("a gradient corner to corner") << gradient << QSizeF(300.0, 200.0) << 1.0 << false;
    MyDecoration_c circle = card;
    circle.shape = MyBoxShape_e::Circle;
    QTest::newRow("a circle") << circle << QSizeF(160.0, 160.0) << 1.0 << false;
    MyDecoration_c shadowOnly = card;
    shadowOnly.color.reset();
    shadowOnly.border.reset();
    QTest::newRow("a shadow alone") << shadowOnly << QSizeF(250.0, 90.0) << 1.5 << true;
}

void DecorationItemTest::aPictureStretchesToTheOneDrawnWhole()
{
    QFETCH(MyDecoration_c, decoration);
    QFETCH(QSizeF, size);
    QFETCH(double, dpr);
    QFETCH(bool, stretches);
    const double outset = MyDecorationPainter::outsetOf(decoration, 1.0);
    const QSizeF item(size.width() + 2 * outset, size.height() + 2 * outset);
    const MyPicture cut = MyDecorationPainter::picture(decoration, 1.0, item, outset, dpr);
    const MyPicture whole = MyDecorationPainter::picture(decoration, 1.0, item, outset, dpr, true);
    QVERIFY(!whole.image.isNull());
    QCOMPARE(whole.stretchColumn, -1);
    QCOMPARE(cut.stretchColumn >= 0 || cut.stretchRow >= 0, stretches);
    if (stretches)
        QVERIFY(cut.image.width() * cut.image.height() < whole.image.width() * whole.image.height());
    const QString difference = firstDifference(cut.filled(whole.image.size()), whole.image);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void DecorationItemTest::aWarningIsCaught()
{
    g_warnings.clear();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quillon\nMyDecoration { decoration: missing.value }",
        QUrl(QStringLiteral("file:///bad.qml")));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY(root);
    QVERIFY(!g_warnings.isEmpty());
    // and the text of this interface can be drawn
    QVERIFY(!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty());
}

WVN_TEST_MAIN(DecorationItemTest)
#include "decoration_item_test.moc"
