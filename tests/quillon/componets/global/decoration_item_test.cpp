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

// A wide box's shadow layer is made from a narrower one with its middle column repeated:
// it must be the layer drawn whole, but for a step of 255 here and there (the blur sums
// in floats, so a long row rounds a little differently).
void DecorationItemTest::aWideShadowIsItsEndsAroundOneMiddle_data()
{
    QTest::addColumn<MyDecoration_c>("decoration");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("dpr");
    MyDecoration_c glow;
    glow.color = myArgb(0xFFFFFFFF);
    glow.corners = MyCorners_c::all(MyLen_c::pixels(15));
    glow.shadows = {MyShadow_c {myArgb(0x8025C6DA), MyLen_c::pixels(3), MyLen_c::pixels(3), MyLen_c::pixels(10),
                        MyLen_c::pixels(2)},
        MyShadow_c {myArgb(0x80FF0000), MyLen_c::pixels(-3), MyLen_c::pixels(-3), MyLen_c::pixels(10), MyLen_c::pixels(2)}};
    QTest::newRow("two soft shadows apart") << glow << 480.3 << 1.0;
    QTest::newRow("at twice the pixels") << glow << 480.3 << 2.0;
    QTest::newRow("at a fraction of a pixel") << glow << 300.77 << 1.25;
    MyDecoration_c sharp = glow;
    sharp.shadows = {MyShadow_c {myArgb(0xFF000000), {}, MyLen_c::pixels(6), {}, MyLen_c::pixels(1)}};
    QTest::newRow("a sharp shadow") << sharp << 200.5 << 1.0;
    MyDecoration_c sharpSquare = sharp;
    sharpSquare.corners.reset();
    QTest::newRow("a sharp shadow, square corners") << sharpSquare << 200.5 << 1.0;
    MyDecoration_c square = glow;
    square.corners.reset();
    QTest::newRow("square corners") << square << 200.0 << 1.0;
}

void DecorationItemTest::aWideShadowIsItsEndsAroundOneMiddle()
{
    QFETCH(MyDecoration_c, decoration);
    QFETCH(double, width);
    QFETCH(double, dpr);
    const double outset = MyDecorationPainter::outsetOf(decoration, 1.0);
    const QSizeF size(width, 40);
    const QImage cut = MyDecorationPainter::shadowLayer(decoration, 1.0, size, outset, dpr);
    const QImage whole = MyDecorationPainter::shadowLayer(decoration, 1.0, size, outset, dpr, true);
    QVERIFY(!whole.isNull());
    QCOMPARE(cut.size(), whole.size());
    const auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 && qAbs(qBlue(a) - qBlue(b)) <= 1
            && qAbs(qAlpha(a) - qAlpha(b)) <= 1;
    };
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            if (!near(cut.pixel(x, y), whole.pixel(x, y)))
                QFAIL(qPrintable(QStringLiteral("column %1 row %2: %3, drawn whole %4").arg(x).arg(y)
                                     .arg(cut.pixel(x, y), 8, 16).arg(whole.pixel(x, y), 8, 16)));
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
