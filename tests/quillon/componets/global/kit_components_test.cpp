// test-label: uikit
#include "quillon/componets/global/kit.h"
#include "quillon/componets/global/scale.h"
#include "quillon/componets/global/soft_shadow_text.h"
#include "quillon/manager/popup.h"
#include "quillon/store/theme_decoration.h"
#include "quillon/store/theme_store_base.h"
#include "support/test_support.h"

#include "support/qml_items.h"

#include <QDir>
#include <QPointer>
#include <QTextOption>
#include <functional>
#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>

namespace {

// Text of the warnings, criticals and fatals seen since init() last cleared it. Most tests end by
// requiring it to be empty, so a QML warning fails the test that raised it.
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // info and debug output pass; their numbers are above a warning's
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        g_warnings << text;
    // qInstallMessageHandler returns the handler it replaces, here the test framework's own.
    // Passing messages on keeps them in the test log; without this they would vanish from the
    // output.
    if (g_previous)
        g_previous(type, context, text);
}


// One engine for every scene: an engine compiles the kit's files again, which costs
// far more than a scene.
std::unique_ptr<QQmlEngine> g_kitEngine;

// One component of the kit in a window, as a page would use it.
struct Scene {
    // Owns the window and, through it, the items. A scene is a local of its test, so it goes
    // before cleanupTestCase() drops the engine that made it.
    std::unique_ptr<QObject> root;
    // Borrowed from root. Null when the QML failed to load or its root is no window, so a test
    // checks it before calling item(), which dereferences it.
    QQuickWindow *window = nullptr;
    QString error;

    // Places the body inside a 900 x 700 Window. The body may therefore declare properties as well
    // as items: a `property int taps` in it becomes a property of the window and is read back
    // through root.
    explicit Scene(const QByteArray &body)
    {
        // Counts across scenes, so the first gets kit_scene_1.qml, the next kit_scene_2.qml, and a
        // message that names its source tells which scene it came from.
        static int made = 0;
        // Made with the first scene, by which time initTestCase() has already set the theme store
        // and the scale that the kit's files read.
        if (!g_kitEngine)
            g_kitEngine = std::make_unique<QQmlEngine>();
        QQmlComponent component(g_kitEngine.get());
        component.setData("import QtQuick\nimport Quillon\nWindow { width: 900; height: 700; visible: true\n" + body
                + "\n}",
            QUrl(QStringLiteral("file:///kit_scene_%1.qml").arg(++made)));
        // create() hands over ownership and returns null on failure. The error text is taken
        // afterwards, because creation can add errors of its own to those of compiling.
        root.reset(component.create());
        error = component.errorString();
        window = qobject_cast<QQuickWindow *>(root.get());
    }
    // Searches by objectName below the window's content item, so parts inside a kit component are
    // found as well as the items named in the body.
    QQuickItem *item(const QString &name) const { return findQuickItem(window->contentItem(), name); }
};

} // namespace

// The tests share one theme store, one scale, one popup service and one engine. A test that
// changes any of these has to set what it needs itself or put the old state back.
class KitComponentsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs before each test function and each data row, so a warning counts against the row that
    // raised it and not the one after.
    void init() { g_warnings.clear(); }
    void everyComponentLoadsCleanly_data();
    void everyComponentLoadsCleanly();
    void buttonFollowsItsRules();
    void lengthsFollowAResizeAsFontsDo();
    void progressFillsAndSizedBox();
    void progressFillGlidesOnlyToANewLength();
    void popupLayerRendersTheService();
    void blocksAndHeadings();
    void settingRowHelpAndSwitch();
    void dropdownMenuBesideItsFace_data();
    void dropdownMenuBesideItsFace();
    void timeWheelsTakeClicksAndTheMouseWheel();
    void inputTakesTheCaretAnywhereInItsBlock_data();
    void inputTakesTheCaretAnywhereInItsBlock();
    void aWarningIsCaught();
    void aTextHasAShadowItemOnlyWhileItsStyleHasShadows();

private:
    // Also registered globally as a raw pointer by initTestCase(), so it has to stay alive until
    // cleanupTestCase() has reset the global store.
    std::unique_ptr<MyThemeStoreBase> m_store;
};

void KitComponentsTest::initTestCase()
{
    // Installed first, so that messages from setting up the stores pass through the recorder too;
    // init() then clears them before the first test.
    g_previous = qInstallMessageHandler(recordWarnings);
    m_store = std::make_unique<MyThemeStoreBase>(false);
    MyGlobalStoreBase::setTheme_s(m_store.get());
    // The scale is set by hand instead of being taken from a scene's window. Tests compute their
    // expected sizes from factor(), so they do not depend on what factor these numbers give.
    MyScale::get().setWindow(960, 540, 1);
}

void KitComponentsTest::cleanupTestCase()
{
    // The engine goes first, while the recorder, the popup service and the theme are still in
    // place for whatever its objects touch as they are destroyed.
    g_kitEngine.reset();
    qInstallMessageHandler(g_previous);
    MyPopup::get().resetForTests();
    MyGlobalStoreBase::resetForTests();
}

// Makes two rows per component, one for a light and one for a night theme, from the files found in
// the resources. A component added to the module is covered without a change here.
void KitComponentsTest::everyComponentLoadsCleanly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("theme");
    const QStringList files = QDir(QStringLiteral(":/qt-project.org/imports/Quillon")).entryList({"*.qml"});
    // A missing directory gives an empty list, which would leave the test with no rows to run. The
    // lower bound turns that into a failure.
    QVERIFY(files.size() >= 25);
    for (const QString &file : files) {
        // Cuts off ".qml", so "MyBtn.qml" becomes the type name "MyBtn".
        const QString name = file.chopped(4);
        if (name == QLatin1String("MyScale") || name == QLatin1String("MyEffects"))
            continue; // singletons, no components
        if (name == QLatin1String("MyMaskEffect"))
            continue; // a layer's effect, made by MyEffects; the scene renderer's test shows it
        if (name == QLatin1String("MySheetPopup"))
            continue; // made by its layer for one sheet; the pages' sheet tests show it
        QTest::newRow(qPrintable(name + " light")) << name << int(MyThemeIndex_e::tavrinLight);
        QTest::newRow(qPrintable(name + " night")) << name << int(MyThemeIndex_e::GlassNight);
    }
}

// Creates the component with nothing but a name and a width, so it passes only when the
// component's defaults are enough to load, show and draw it without a warning.
void KitComponentsTest::everyComponentLoadsCleanly()
{
    QFETCH(QString, name);
    QFETCH(int, theme);
    // The theme has to be in place before the scene is built, and nothing here waits for it, so
    // the result must be ready at once.
    QVERIFY(m_store->setIndex(MyThemeIndex_e(theme), false).isReady());
    Scene scene(name.toUtf8() + " { objectName: \"under\"; width: 600 }");
    QVERIFY2(scene.window, qPrintable(scene.error));
    QVERIFY(QTest::qWaitForWindowExposed(scene.window));
    // Grabbing renders a frame, so warnings raised while drawing are in the list before it is
    // checked below.
    const QImage shot = scene.window->grabWindow();
    QVERIFY(!shot.isNull());
    // Shows that the component became an item below the window's content, which a root that is no
    // item would not.
    QVERIFY(scene.item(QStringLiteral("under")));
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
}

void KitComponentsTest::buttonFollowsItsRules()
{
    QVERIFY(m_store->setIndex(MyThemeIndex_e::tavrinLight, false).isReady());
    // The buttons share one counter, so a tap that reaches the wrong one shows up in it. `stepped`
    // starts at 5, so finding it null later proves that onChosen ran.
    Scene scene(R"QML(
        property int taps: 0
        Column {
            MyBtn { objectName: "idle"; svgName: "play"; text: "播放"; shadow: true }
            MyBtn { objectName: "live"; svgName: "play"; text: "播放"; shadow: true; tapAction: () => taps++ }
            MyBtn { objectName: "plain"; svgName: "play"; tapAction: () => taps++ }
            MyFullBtn { objectName: "full"; width: 600; text: "确定"; tapAction: () => taps++ }
            MyFullBtn { objectName: "flat"; width: 600; text: "确定"; selected: false; shadow: false }
            MyCtrlBtns { objectName: "stepper"; width: 800; value: 1; onChosen: v => stepped = v }
        }
        property var stepped: 5
    )QML");
    QVERIFY2(scene.window, qPrintable(scene.error));
    QVERIFY(QTest::qWaitForWindowExposed(scene.window));
    const double f = MyScale::get().factor();
    const double h = 128 * f;
    QQuickItem *idle = scene.item(QStringLiteral("idle"));
    // One height for the icon's part plus half a height for each of the two characters: 128 + 2 *
    // 64 = 256 units.
    QCOMPARE(idle->width(), h + 2 * h / 2);
    // With an icon and no text the width is 64 + 20 = 84 units, less than the button's height.
    QCOMPARE(scene.item(QStringLiteral("plain"))->width(), h / 2 + 20 * f);
    const MyTheme_c &t = m_store->theme();
    // The two buttons differ only in tapAction, so the colour alone tells whether a button can be
    // used.
    QCOMPARE(idle->property("contentColor").value<QColor>(), t.btnDisabledColor());
    QCOMPARE(scene.item(QStringLiteral("live"))->property("contentColor").value<QColor>(), t.btnShadowColor());
    // a button without action takes no taps
    QTest::mouseClick(scene.window, Qt::LeftButton, {}, idle->mapToScene(QPointF(10, 10)).toPoint());
    // The click lands inside the button, 10 pixels from its corner, and the count stays at 0
    // although the other buttons would raise it.
    QCOMPARE(scene.root->property("taps").toInt(), 0);
    QQuickItem *live = scene.item(QStringLiteral("live"));
    QTest::mouseClick(scene.window, Qt::LeftButton, {}, live->mapToScene(QPointF(10, 10)).toPoint());
    QCOMPARE(scene.root->property("taps").toInt(), 1);
    // the full-width button: a margin with its decoration, none without
    QCOMPARE(scene.item(QStringLiteral("full"))->height(), 144 * f + 100 * f);
    // Selection and shadow are both off here, which leaves the bare 144 units against 244 for the
    // decorated button.
    QCOMPARE(scene.item(QStringLiteral("flat"))->height(), 144 * f);
    // the stepper's middle button asks for the default: null, not a number
    QQuickItem *value = scene.item(QStringLiteral("stepperValue"));
    // This name is set inside the stepper, not in the scene above, so the test depends on the
    // component keeping it.
    QVERIFY(value);
    QTest::mouseClick(scene.window, Qt::LeftButton, {}, value->mapToScene(QPointF(5, 5)).toPoint());
    QVERIFY(scene.root->property("stepped").isNull());
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
}

void KitComponentsTest::lengthsFollowAResizeAsFontsDo()
{
    Scene scene(R"QML(
        Row {
            MyBtn { objectName: "btn"; text: "取消并清空"; shadow: true; tapAction: () => {} }
            Rectangle { objectName: "box"; width: MyScale.u(100); height: MyScale.r(15) }
        }
    )QML");
    QVERIFY2(scene.window, qPrintable(scene.error));
    // Reads the factor anew on each call, so the sizes must have followed the scale through their
    // bindings. A failed check returns from the lambda only: the test is marked as failed but
    // carries on.
    const auto check = [&](const char *where) {
        const double f = MyScale::get().factor();
        QQuickItem *box = scene.item(QStringLiteral("box"));
        QVERIFY2(qFuzzyCompare(box->width(), 100 * f), where);
        // r() gives whole pixels by cutting off the fraction, where u() keeps it. With a factor of
        // 0.5, r(15) would be 7 and u(15) 7.5.
        QCOMPARE(box->height(), double(qint64(15 * f)));
        // the button's width (by its label) follows as its label's font does
        QQuickItem *btn = scene.item(QStringLiteral("btn"));
        // Five characters at half of the 128 unit height each, 320 units. There is no icon, so no
        // further height is added.
        QVERIFY2(qFuzzyCompare(btn->width(), 5 * 128 * f / 2), where);
    };
    check("at first");
    MyScale::get().setWindow(480, 1000, 1); // a tall window: the width decides
    check("after a resize");
    // The scale is shared with the tests that follow, so it must end as initTestCase() set it.
    // Since check() returns only from itself, this line is reached even after a failed check.
    MyScale::get().setWindow(960, 540, 1);
    check("back");
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
}

void KitComponentsTest::progressFillsAndSizedBox()
{
    Scene scene(R"QML(
        Column {
            width: 600
            MyProgressBase { objectName: "track"; width: 600
                MyProgressBar { objectName: "over"; length: 1.5; animated: false }
            }
            MyProgressBase { width: 600
                MyProgressBar { objectName: "under"; length: -0.2; animated: false }
            }
            MySizedBox { objectName: "box"; boxWidth: 100
                Rectangle { width: 10; height: 33 }
            }
            MyMarkdown { objectName: "md"; width: 600; shrinkWrap: true; data: "[帮助](https://example.com)" }
        }
    )QML");
    QVERIFY2(scene.window, qPrintable(scene.error));
    QVERIFY(QTest::qWaitForWindowExposed(scene.window));
    const double f = MyScale::get().factor();
    QQuickItem *over = scene.item(QStringLiteral("over"));
    // A length of 1.5 is held to the full width of the bar, and the -0.2 below to zero, so a value
    // out of range neither spills over the track nor gives a negative width.
    QCOMPARE(findQuickItem(over, QStringLiteral("fill"))->width(), over->width());
    // The bar is narrower than its track by 60 units, while the track's own 600 are plain pixels.
    QCOMPARE(over->width(), 600 - 60 * f);
    QCOMPARE(findQuickItem(scene.item(QStringLiteral("under")), QStringLiteral("fill"))->width(), 0.0);
    QQuickItem *box = scene.item(QStringLiteral("box"));
    // boxWidth is given in scaled units, unlike the child's width and height, which are pixels.
    QCOMPARE(box->width(), 100 * f);
    QCOMPARE(box->height(), 33.0); // only a width: the height follows the child
    // With shrinkWrap the text takes its full height and leaves scrolling to the page around it,
    // so it must not react to drags itself.
    QCOMPARE(scene.item(QStringLiteral("md"))->property("interactive").toBool(), false);
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
}

// A layout that changes the track's width (the page opening, a resize) must not animate
// the fill: every step of it would repaint the glow; a new length still glides.
void KitComponentsTest::progressFillGlidesOnlyToANewLength()
{
    Scene scene(R"QML(
        MyProgressBase { objectName: "track"; width: 600
            MyProgressBar { objectName: "bar"; length: 0.5; animated: true }
        }
    )QML");
    QVERIFY2(scene.window, qPrintable(scene.error));
    QVERIFY(QTest::qWaitForWindowExposed(scene.window));
    QQuickItem *bar = scene.item(QStringLiteral("bar"));
    QQuickItem *fill = findQuickItem(bar, QStringLiteral("fill"));
    QCOMPARE(fill->width(), bar->width() * 0.5);

    scene.item(QStringLiteral("track"))->setWidth(300);
    // Shows that the new track width has reached the bar; otherwise the comparison after it would
    // hold without anything having moved.
    QVERIFY(bar->width() < 300);
    // No events are handled between the resize and this line. An animated fill would still have
    // its old width, so equality means that it jumped.
    QCOMPARE(fill->width(), bar->width() * 0.5);

    const double before = fill->width();
    bar->setProperty("length", 1.0);
    // An animation moves on later ticks, so right after the change the fill still has its old
    // width. A fill that jumped would already be twice as wide, from half the bar to all of it.
    QCOMPARE(fill->width(), before);
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
}

// Drives the popup service through its static functions and looks at what the layer in the scene
// makes of it; the two are not connected by the test itself.
void KitComponentsTest::popupLayerRendersTheService()
{
    Scene scene("MyPopupLayer {}");
    QVERIFY2(scene.window, qPrintable(scene.error));
    QVERIFY(QTest::qWaitForWindowExposed(scene.window));
    QQuickItem *slot = scene.item(QStringLiteral("popupSlot"));
    QVERIFY(!slot->isVisible());
    MyPopup::showSWinToast(QStringLiteral("已复制到剪贴板"));
    // Checked without waiting: the toast has to show the slot in the same call.
    QVERIFY(slot->isVisible());
    MyPopup::showEasyLoading(QStringLiteral("正在加载..."));
    MySnackBarOptions o;
    o.buttonText = QStringLiteral("撤销");
    MyPopup::showSnackBar(QStringLiteral("已删除"), QStringLiteral("3 首歌曲"), o);
    QVERIFY(scene.item(QStringLiteral("snackBar"))->isVisible());
    // The toast, the loading sign and the snack bar have all been asked for by now, so this frame
    // brings out warnings from drawing them together.
    scene.window->grabWindow();
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
    // The service outlives the scene, so what was shown here would otherwise still be pending when
    // a later test runs.
    MyPopup::get().resetForTests();
}

namespace {
// Searches depth first below the item, not the item itself, and returns null when nothing matches.
// It serves for parts that have no objectName to look for.
QQuickItem *firstOfType(QQuickItem *item, const char *type)
{
    for (QQuickItem *child : item->childItems()) {
        // The class name of a type written in QML carries a generated suffix, hence the comparison
        // of the start only. A short name also matches longer ones: "MyText" would find a
        // MyTextMain.
        if (QByteArray(child->metaObject()->className()).startsWith(type))
            return child;
        if (QQuickItem *found = firstOfType(child, type))
            return found;
    }
    return nullptr;
}
} // namespace

void KitComponentsTest::blocksAndHeadings()
{
    QVERIFY(m_store->setIndex(MyThemeIndex_e::tavrinLight, false).isReady());
    Scene scene(R"QML(
        Column {
            width: 600
            MyTextInnerLine { objectName: "heading"; text: "播放设置" }
            MySettingTitleContentBlock { objectName: "titled"; width: 600; title: "播放设置" }
            MySettingContentBlock { objectName: "block"; width: 600 }
        }
    )QML");
    QVERIFY2(scene.window, qPrintable(scene.error));
    QVERIFY(QTest::qWaitForWindowExposed(scene.window));
    // a heading takes its text's width, also inside a column that sizes it from its content
    QQuickItem *heading = scene.item(QStringLiteral("heading"));
    // Rules out a heading that collapsed to nothing, for which the equality below would hold as
    // well, 0 against 0.
    QVERIFY2(heading->width() > 60, qPrintable(QString::number(heading->width())));
    QCOMPARE(heading->width(), heading->implicitWidth());
    QQuickItem *titledHeading = firstOfType(scene.item(QStringLiteral("titled")), "MyTextInnerLine");
    QVERIFY(titledHeading);
    // Both headings hold the same text, so the one inside the titled block must come out exactly
    // as wide as the free one.
    QCOMPARE(titledHeading->width(), heading->width());

    // panels let a window background through at 70 %
    const auto alphaOf = [&](const char *name) {
        // Taking "_QML" into the name matches the start of the generated suffix, which keeps out
        // types whose names merely begin with MyDecoration.
        QQuickItem *frame = firstOfType(scene.item(QLatin1String(name)), "MyDecoration_QML");
        // A frame without a colour counts as transparent, 0. No frame at all gives -1, which
        // equals no alpha a colour can have, so the check fails instead of passing by chance.
        return frame ? frame->property("decoration").value<MyDecoration_c>().color.value_or(Qt::transparent).alphaF() : -1.0;
    };
    // The theme's own alpha is the reference, so the 70 % is tested relative to it: an alpha of
    // 0.9 would have to become 0.63.
    const double full = m_store->theme().contentDecoration().contentBlockColor.alphaF();
    QCOMPARE(alphaOf("block"), full);
    QCOMPARE(alphaOf("titled"), full);
    m_store->windowBackgroundStyle = MyThemeWindowBackgroundStyle_e::Acrylic;
    // The field is assigned directly, so the test sends the change signal itself; the panels'
    // bindings depend on it to read the store again.
    emit m_store->windowBackgroundChanged();
    // The tolerance takes up the rounding of an alpha stored as an integer.
    QVERIFY(qAbs(alphaOf("block") - full * 0.7) < 0.01);
    QVERIFY(qAbs(alphaOf("titled") - full * 0.7) < 0.01);
    m_store->windowBackgroundStyle = MyThemeWindowBackgroundStyle_e::None;
    // The style is back to None, so the image alone has to bring the 70 %. That an image is set is
    // what counts; the path need not lead to a file.
    m_store->lightBackgroundImg.img = MySrcImage_c(QStringLiteral("/nowhere/bg.png"), MySrcInfo_c{});
    emit m_store->windowBackgroundChanged();
    QVERIFY(qAbs(alphaOf("block") - full * 0.7) < 0.01);
    m_store->lightBackgroundImg.img.reset();
    emit m_store->windowBackgroundChanged();
    // With style and image both gone the alpha returns exactly to the theme's. The store is
    // shared, so later tests also rely on the background being removed.
    QCOMPARE(alphaOf("block"), full);
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
}

// The counterpart to the other tests: it proves that the recorder works, without which their empty
// lists would mean nothing.
void KitComponentsTest::aWarningIsCaught()
{
    Scene scene("MyBtn { text: missing.value }");
    // An unknown name in a binding is a run-time warning, not a load error, so the window still
    // exists and the list is the one place where the mistake shows.
    QVERIFY(scene.window);
    QVERIFY(!g_warnings.isEmpty());
    // The scenes' labels are Chinese, and several tests measure them, so a font that covers the
    // script has to be present.
    QVERIFY(!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty());
}

void KitComponentsTest::inputTakesTheCaretAnywhereInItsBlock_data()
{
    // where in the block the press lands, as fractions of its width and height
    QTest::addColumn<QPointF>("at");
    QTest::newRow("the label line") << QPointF(0.5, 0.3);
    QTest::newRow("the text line") << QPointF(0.5, 0.75);
}

void KitComponentsTest::inputTakesTheCaretAnywhereInItsBlock()
{
    QFETCH(QPointF, at);
    // as in the search sheet: a tap that no control takes leaves the input
    Scene scene("MouseArea { anchors.fill: parent; onClicked: forceActiveFocus() }\n"
                "MyTextBox { id: box }\n"
                "MyInput { objectName: \"input\"; y: 100; width: 800; labelText: \"请输入搜索内容\"; textObj: box }");
    QVERIFY2(scene.window, qPrintable(scene.error));
    // An item has active focus only in an active window, so being exposed, which is enough for
    // other tests, is not enough here.
    scene.window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(scene.window));
    QQuickItem *input = scene.item(QStringLiteral("input"));
    QVERIFY(input);
    const QPointF press = input->mapToScene(QPointF(input->width() * at.x(), input->height() * at.y()));
    QTest::mouseClick(scene.window, Qt::LeftButton, Qt::NoModifier, press.toPoint());
    QQuickItem *focused = scene.window->activeFocusItem();
    QVERIFY(focused);
    // The area behind the input takes the focus when a click gets through to it, and would then be
    // the focused item. The class name in the message tells which item took it instead.
    QVERIFY2(focused->inherits("QQuickTextInput"), focused->metaObject()->className());
    // The focused text field must belong to this input; MyTextBox stands in the same scene.
    QVERIFY(input->isAncestorOf(focused));
    QVERIFY(g_warnings.isEmpty());
}

void KitComponentsTest::settingRowHelpAndSwitch()
{
    // a switch row with a help button that acts only through its switch
    Scene scene("MySettingRow { objectName: \"row\"; width: 600; property int taps: 0; onTapped: taps++\n"
                "  row: ({ title: \"音调矫正\", infoCross: \"\", leaderSvgName: \"\", leaderSvgImg: \"\",\n"
                "    trailing: MySettingTrailing.Switch, trailingText: \"\", switchValue: true,\n"
                "    isTrailingInTitle: false, isEnable: true, helpTitle: \"音调矫正\", helpText: \"* a\",\n"
                "    isRowTap: false }) }");
    QVERIFY2(scene.window, qPrintable(scene.error));
    QVERIFY(QTest::qWaitForWindowExposed(scene.window));
    QQuickItem *row = scene.item(QStringLiteral("row"));
    // the row holds a trailing view at its end and one on its title line; the end's is shown
    const auto shown = [row](const QString &name) -> QQuickItem * {
        std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *under) -> QQuickItem * {
            for (QQuickItem *child : under->childItems()) {
                // The name alone is not enough, as the hidden view has the same parts. isVisible()
                // also takes the parents into account, so a part inside a hidden view is passed
                // over.
                if (child->objectName() == name && child->isVisible())
                    return child;
                if (QQuickItem *found = find(child))
                    return found;
            }
            return nullptr;
        };
        return find(row);
    };
    QQuickItem *help = shown(QStringLiteral("settingHelp"));
    QQuickItem *sw = shown(QStringLiteral("settingSwitch"));
    QVERIFY(row && help && sw);
    // the help button stands before the switch, both inside the row
    const QPointF helpAt = help->mapToItem(row, QPointF(0, 0));
    const QPointF swAt = sw->mapToItem(row, QPointF(0, 0));
    QVERIFY(helpAt.x() + help->width() <= swAt.x());
    // Half a pixel is allowed for rounding in the row's layout.
    QVERIFY(swAt.x() + sw->width() <= row->width() + 0.5);

    // A point near the left end, away from the switch, stands for the row's body; the centre of
    // the switch is used for the knob.
    const QPoint body = row->mapToScene(QPointF(20, row->height() / 2)).toPoint();
    const QPoint knob = sw->mapToScene(QPointF(sw->width() / 2, sw->height() / 2)).toPoint();
    QTest::mouseClick(scene.window, Qt::LeftButton, {}, body);
    // Gives a tap that is reported late the time to arrive; a count of 0 read at once would prove
    // little.
    QTest::qWait(50);
    QCOMPARE(row->property("taps").toInt(), 0);
    QTest::mouseClick(scene.window, Qt::LeftButton, {}, knob);
    QTRY_COMPARE(row->property("taps").toInt(), 1);

    // a row of its own tap: the body acts too; no help, no button
    QVERIFY(QMetaObject::invokeMethod(row, [row] {
        // The row's data is copied, changed and written back whole. Changing the copy alone would
        // not reach the row, and the assignment is what makes its bindings run again.
        QVariantMap r = row->property("row").toMap();
        r.insert(QStringLiteral("isRowTap"), true);
        r.insert(QStringLiteral("helpTitle"), QString());
        row->setProperty("row", r);
    }));
    QTest::qWait(700); // past the double-tap window of the first clicks
    QTest::mouseClick(scene.window, Qt::LeftButton, {}, body);
    QTRY_COMPARE(row->property("taps").toInt(), 2);
    // The pointer found earlier is still in use, so the button is expected to be hidden, not
    // destroyed. The search after it makes sure that the title line does not show one instead.
    QVERIFY(!help->isVisible());
    QVERIFY(!shown(QStringLiteral("settingHelp")));
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
}

void KitComponentsTest::dropdownMenuBesideItsFace_data()
{
    // Given in pixels, while the height of an entry follows the scale.
    QTest::addColumn<int>("faceY"); // in a window 700 high
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("below");
    QTest::addColumn<int>("rows"); // entries shown: all, or as many as 700 units hold
    // An entry is 200 units high, so 700 units hold three whole ones: 3 * 200 = 600 fits, 4 * 200
    // = 800 does not. Hence 3 rows for both 4 and 12 entries.
    QTest::newRow("room below") << 40 << 4 << true << 3;
    QTest::newRow("near the bottom: above") << 560 << 4 << false << 3;
    QTest::newRow("two entries' room below, the menu's above") << 443 << 4 << false << 3;
    QTest::newRow("in the middle, more than fit: the roomier side") << 300 << 12 << true << 3;
    QTest::newRow("one entry near the bottom") << 600 << 1 << false << 1;
}

// The menu opens beside its face, inside the window, and shows whole entries: it never
// covers its own button or cuts an entry through the middle.
void KitComponentsTest::dropdownMenuBesideItsFace()
{
    QFETCH(int, faceY);
    QFETCH(int, entries);
    QFETCH(bool, below);
    QFETCH(int, rows);
    QVERIFY(m_store->setIndex(MyThemeIndex_e::tavrinLight, false).isReady());
    // With 4 entries the values become 0 to 3, the first of them selected and each labelled
    // through toName.
    Scene scene(QByteArray("MyDropdownButton { objectName: \"face\"; x: 50; y: ") + QByteArray::number(faceY)
                + "; rWidth: 500; value: 0; toName: v => \"项\" + v; values: Array.from({length: "
                + QByteArray::number(entries) + "}, (v, i) => i) }");
    QVERIFY2(scene.window, qPrintable(scene.error));
    QVERIFY(QTest::qWaitForWindowExposed(scene.window));
    QQuickItem *face = scene.item(QStringLiteral("face"));
    QVERIFY(face);
    // The menu is a popup, not an item in the face's tree, so it is reached through the property
    // and measured by its background item below.
    auto *menu = face->property("popup").value<QObject *>();
    QVERIFY(menu);
    QVERIFY(QMetaObject::invokeMethod(menu, "open"));
    // "opened" turns true once the opening transition has ended, so the position and height read
    // below are final.
    QTRY_VERIFY(menu->property("opened").toBool());
    const double row = MyScale::get().u(200);
    const double faceTop = face->mapToScene(QPointF(0, 0)).y();
    // where the menu really stands (the popup layer may move a popup that does not fit)
    auto *shown = menu->property("background").value<QQuickItem *>();
    QVERIFY(shown);
    const double top = shown->mapToScene(QPointF(0, 0)).y();
    const double height = shown->height();
    // whole entries, as many as may show
    QVERIFY2(qAbs(height - rows * row) < 0.5, qPrintable(QStringLiteral("%1 rows").arg(height / row)));
    QVERIFY(top >= -0.5 && top + height <= scene.window->height() + 0.5);
    // Compared with the expected side instead of merely required, so a menu that opens below when
    // it should be above fails too.
    QCOMPARE(top >= faceTop + face->height() - 0.5, below);
    // clear of the face, on whichever side
    QVERIFY(top >= faceTop + face->height() - 0.5 || top + height <= faceTop + 0.5);
    QVERIFY(QMetaObject::invokeMethod(menu, "close"));
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
}

// A click on a number of a wheel picks it; a notch of the mouse wheel turns it a step,
// a touchpad's small turns add up; each pick reports the length at once.
void KitComponentsTest::timeWheelsTakeClicksAndTheMouseWheel()
{
    // The arguments are the index, the number of entries, the turn left over and the new turn. A
    // notch is 120; a negative one moves on, a positive one back, and the ends join: two notches
    // back from 0 give 58.
    QCOMPARE(MyKit::wheelTurn(5, 60, 0, -120).value("index").toInt(), 6);
    QCOMPARE(MyKit::wheelTurn(0, 60, 0, 240).value("index").toInt(), 58);
    QCOMPARE(MyKit::wheelTurn(59, 60, 0, -120).value("index").toInt(), 0);
    // Half a notch leaves the index at 5 but hands the rest back as "pending". Passed in again
    // with another -60, it completes the notch and gives 6.
    const QVariantMap small = MyKit::wheelTurn(5, 60, 0, -60);
    QCOMPARE(small.value("index").toInt(), 5);
    QCOMPARE(MyKit::wheelTurn(5, 60, small.value("pending").toDouble(), -60).value("index").toInt(), 6);

    Scene scene("MyTimePicker { objectName: \"picker\"; hoursMinutes: true; initialSeconds: 3600\n"
                "  property int got: -1; onChanged: s => got = s }");
    QVERIFY2(scene.window, qPrintable(scene.error));
    QVERIFY(QTest::qWaitForWindowExposed(scene.window));
    QQuickItem *picker = scene.item(QStringLiteral("picker"));
    QQuickItem *minutes = scene.item(QStringLiteral("minuteWheel"));
    QVERIFY(picker && minutes);
    QCOMPARE(minutes->property("currentIndex").toInt(), 0);
    const QPointF centre = minutes->mapToScene(QPointF(minutes->width() / 2, minutes->height() / 2));
    // Built by hand with an angle of -120 and no pixel distance, as a plain mouse wheel reports
    // one notch. It goes to the window, which passes it to the item under the position.
    QWheelEvent turn(centre, scene.window->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(scene.window, &turn);
    QTRY_COMPARE(minutes->property("currentIndex").toInt(), 1);
    // The picker started at one hour and no minutes, so minute 1 gives 3660 seconds. There is no
    // second wait: the length must be reported together with the index.
    QCOMPARE(picker->property("got").toInt(), 3600 + 60);
    // "03", two rows below the middle once the wheel has come to rest
    const double step = minutes->height() / minutes->property("visibleItemCount").toInt();
    const auto numberAt = [minutes](const QString &text) -> QQuickItem * {
        std::function<QQuickItem *(QQuickItem *)> look = [&](QQuickItem *under) -> QQuickItem * {
            for (QQuickItem *kid : under->childItems()) {
                // The numbers have no objectName, so they are recognised by their text; items
                // without such a property give an empty string and are passed over.
                if (kid->property("text").toString() == text)
                    return kid;
                if (QQuickItem *found = look(kid))
                    return found;
            }
            return nullptr;
        };
        return look(minutes);
    };
    QTRY_VERIFY(numberAt(QStringLiteral("03")));
    // Waits for the wheel to stand still, since a click worked out while it turns would hit
    // another number. The item is looked up anew on each try, as the wheel may have replaced it.
    QTRY_VERIFY(qAbs(numberAt(QStringLiteral("03"))->mapToScene(QPointF(0, numberAt(QStringLiteral("03"))->height() / 2)).y()
                     - (centre.y() + 2 * step)) < 1);
    QQuickItem *three = numberAt(QStringLiteral("03"));
    QTest::mouseClick(scene.window, Qt::LeftButton, {},
                      three->mapToScene(QPointF(three->width() / 2, three->height() / 2)).toPoint());
    QTRY_COMPARE(minutes->property("currentIndex").toInt(), 3);
    // From minute 1 straight to 3, the number clicked: 3600 + 3 * 60 = 3780 seconds.
    QCOMPARE(picker->property("got").toInt(), 3600 + 180);
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
}

WVN_TEST_MAIN(KitComponentsTest)
void KitComponentsTest::aTextHasAShadowItemOnlyWhileItsStyleHasShadows()
{
    Scene scene("Column {\n"
                "  MyTextCross { objectName: \"plain\"; text: \"无影\" }\n"
                "  MyTextMain { objectName: \"shadowed\"; width: 300; elide: Text.ElideNone; text: \"有影\";"
                "    textStyle: MyText.mainStyle({shadowStyle: 1}) }\n"
                "}");
    QVERIFY2(scene.window, qPrintable(scene.error));
    QQuickItem *plain = scene.item(QStringLiteral("plain"));
    QQuickItem *shadowed = scene.item(QStringLiteral("shadowed"));
    QVERIFY(plain && shadowed);
    QVERIFY(!SoftShadowText::shadowOf(plain));
    // A guarded pointer, which becomes null when the item is destroyed; the test relies on this
    // further down to see the shadow go.
    QPointer<SoftShadowText> shadow = SoftShadowText::shadowOf(shadowed);
    QVERIFY(shadow);
    QVERIFY(shadow->shadowOnly());
    QVERIFY(shadow->textStyle().hasShadow());
    // A negative z places the shadow beneath the text it belongs to.
    QCOMPARE(shadow->z(), -1);
    QCOMPARE(shadow->text(), QStringLiteral("有影"));
    QCOMPARE(shadow->width(), 300.0);
    QVERIFY(!shadow->elide());
    QVERIFY(QTest::qWaitForWindowExposed(scene.window));
    QVERIFY(!scene.window->grabWindow().isNull());

    // it follows its text
    shadowed->setProperty("text", QStringLiteral("跟着变"));
    shadowed->setWidth(120);
    shadowed->setProperty("elide", int(Qt::ElideRight));
    shadowed->setProperty("wrapMode", int(QTextOption::WordWrap));
    shadowed->setProperty("horizontalAlignment", int(Qt::AlignRight));
    // Nothing waits for events between the changes and these checks, so the shadow must take over
    // each property as soon as it is set.
    QCOMPARE(shadow->text(), QStringLiteral("跟着变"));
    QCOMPARE(shadow->width(), 120.0);
    QVERIFY(shadow->elide());
    QVERIFY(shadow->wrap());
    QCOMPARE(shadow->horizontalAlignment(), int(Qt::AlignRight));

    // a style without shadows takes it away, one with them brings one
    shadowed->setProperty("textStyle", QVariant());
    // No events have run since the style was cleared, so the item must be deleted at once; one
    // that was only hidden or marked for later deletion would still be here.
    QVERIFY(shadow.isNull());
    QVERIFY(!SoftShadowText::shadowOf(shadowed));
    const std::unique_ptr<MyText> styles(MyText::create(nullptr, nullptr));
    // The opposite way round: the text that started without a shadow gets one from a style made in
    // C++. The shadow is created late and must still pick up the text that was set long before.
    plain->setProperty("textStyle", QVariant::fromValue(styles->crossStyle({{"shadowStyle", 2}})));
    QVERIFY(SoftShadowText::shadowOf(plain));
    QCOMPARE(SoftShadowText::shadowOf(plain)->text(), QStringLiteral("无影"));
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
}

#include "kit_components_test.moc"
