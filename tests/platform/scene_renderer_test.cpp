// test-label: shell
#include "platform/scene_renderer.h"
#include "support/qml_items.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstring>

#include <link.h>

namespace {

// Whether a shared library whose path contains `part` is mapped into this process.
bool isLibraryMapped(const char *part)
{
    // The callback gets one void pointer, so this struct carries the search text in and the answer
    // out. The lambda can then stay without captures, which it must to convert to the C function
    // pointer dl_iterate_phdr takes.
    struct Search {
        const char *part;
        bool found = false;
    } search{part};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            // The name is checked first because strstr must not be given a null pointer.
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->part))
                s->found = true;
            // Zero tells dl_iterate_phdr to go on, so the walk covers the remaining objects even
            // after a hit; found is never set back to false.
            return 0;
        },
        &search);
    return search.found;
}

} // namespace

class SceneRendererTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void choice_data();
    void choice();
    void gathersDevicesAndEnvironment();
    void roundedPicturesShowUnderTheSoftwareRenderer();
    void maskEffectFollowsItsItem();
    void blurredFieldOfAGlSceneLoads();
};

// Qt Test runs this once before the other slots. It has to come before the first QQuickWindow,
// because the graphics API can't be changed once a scene graph is running.
void SceneRendererTest::initTestCase()
{
    // as the program sets it on a machine without a GPU
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void SceneRendererTest::choice_data()
{
    // The first four columns are strings and the rows are positional, so a swapped pair would
    // still compile. Their order here matches the fields of Facts as choice() fills them.
    QTest::addColumn<QString>("quick");
    QTest::addColumn<QString>("rhi");
    QTest::addColumn<QString>("glSoftware");
    QTest::addColumn<QString>("gallium");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<bool>("software");
    const QStringList gpu{QStringLiteral("dri/renderD128"), QStringLiteral("dri/card0")};
    QTest::newRow("no GPU") << "" << "" << "" << "" << QStringList() << true;
    QTest::newRow("a render node") << "" << "" << "" << "" << gpu << false;
    // Device names are relative to the device directory; this row has nothing under dri and must
    // still count as having a GPU.
    QTest::newRow("NVIDIA's driver alone") << "" << "" << "" << "" << QStringList{"nvidiactl", "nvidia0"} << false;
    QTest::newRow("software GL asked for") << "" << "" << "1" << "" << gpu << true;
    // The variable being set is not enough to ask for software: "0" and "false" both leave the GPU
    // in use.
    QTest::newRow("software GL turned off") << "" << "" << "0" << "" << gpu << false;
    QTest::newRow("software GL false") << "" << "" << "false" << "" << gpu << false;
    QTest::newRow("llvmpipe named") << "" << "" << "" << "llvmpipe" << gpu << true;
    // The mixed case pins a match that ignores case.
    QTest::newRow("softpipe named") << "" << "" << "" << "SoftPipe" << gpu << true;
    QTest::newRow("a GPU driver named") << "" << "" << "" << "iris" << gpu << false;
    // a renderer named in the environment is Qt's to follow, whatever the machine
    QTest::newRow("Qt Quick backend given") << "software" << "" << "" << "" << QStringList() << false;
    // Both other inputs point to software here, glSoftware "1" and an empty device list, yet false
    // is expected: the named backend is looked at before either of them.
    QTest::newRow("RHI backend given") << "" << "opengl" << "1" << "" << QStringList() << false;
}

void SceneRendererTest::choice()
{
    QFETCH(QString, quick);
    QFETCH(QString, rhi);
    QFETCH(QString, glSoftware);
    QFETCH(QString, gallium);
    QFETCH(QStringList, devices);
    QFETCH(bool, software);
    const SceneRenderer::Facts f{quick, rhi, glSoftware, gallium, devices};
    QCOMPARE(SceneRenderer::software(f), software);
}

void SceneRendererTest::gathersDevicesAndEnvironment()
{
    // This directory takes the place of /dev, so the result doesn't depend on the devices of the
    // machine running the test.
    QTemporaryDir dev;
    QVERIFY(dev.isValid());
    // Opening for writing creates the file empty, and the destructor closes it. A failed QVERIFY
    // in here records the failure but returns only from the lambda.
    const auto touch = [&](const QString &name) {
        QFile f(QDir(dev.path()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    };
    // a machine without a GPU: an empty /dev/dri, other devices beside it
    QVERIFY(QDir(dev.path()).mkpath(QStringLiteral("dri/by-path")));
    touch(QStringLiteral("null"));
    // The name contains "render" but lies one level below dri, so it must not be taken for a
    // render node.
    touch(QStringLiteral("dri/by-path/pci-0000:00:02.0-render"));
    const QByteArray saved = qgetenv("GALLIUM_DRIVER");
    // qgetenv gives an empty array both for an unset variable and for an empty one; this flag lets
    // the restore tell them apart.
    const bool wasSet = qEnvironmentVariableIsSet("GALLIUM_DRIVER");
    qputenv("GALLIUM_DRIVER", "llvmpipe");
    SceneRenderer::Facts f = SceneRenderer::gather(dev.path());
    // The environment is put back before the comparisons, since a failing QCOMPARE returns at once
    // and would leave llvmpipe set for the tests after it.
    if (wasSet)
        qputenv("GALLIUM_DRIVER", saved);
    else
        qunsetenv("GALLIUM_DRIVER");
    QCOMPARE(f.galliumDriver, QStringLiteral("llvmpipe"));
    QCOMPARE(f.gpuDevices, QStringList());

    touch(QStringLiteral("dri/card0"));
    touch(QStringLiteral("dri/renderD128"));
    touch(QStringLiteral("nvidiactl"));
    f = SceneRenderer::gather(dev.path());
    // The list comparison is sensitive to order: the dri entries come first, then nvidiactl.
    QCOMPARE(f.gpuDevices, (QStringList{"dri/card0", "dri/renderD128", "nvidiactl"}));
    // The second gather read the caller's own GALLIUM_DRIVER; a software driver named there would
    // outweigh the devices this check is about.
    f.galliumDriver.clear();
    QVERIFY(!SceneRenderer::software(f));
}

// The software renderer draws no shader mask: the round pictures come clipped by the
// image provider instead, transparent in their corners, whole in the middle.
void SceneRendererTest::roundedPicturesShowUnderTheSoftwareRenderer()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = QDir(dir.path()).filePath(QStringLiteral("red.png"));
    QImage red(64, 64, QImage::Format_RGB32);
    // PNG is lossless, so the pixels can later be compared with exactly this red.
    red.fill(Qt::red);
    QVERIFY(red.save(file));

    QQmlApplicationEngine engine;
    // The picture property is required, so its value must be set before loadData creates the
    // window.
    engine.setInitialProperties({{QStringLiteral("picture"), QUrl::fromLocalFile(file)}});
    engine.loadData(R"QML(
import QtQuick
import Wavenest.Shell
Window {
    required property url picture
    width: 400; height: 100; visible: true; color: "white"
    MyImage { x: 0; width: 100; height: 100; source: picture; borderRadius: 30; enableCache: false }
    MySongIcon { x: 100; width: 100; height: 100; radius: 30 }
    MyUserIcon { x: 200; width: 100; height: 100; source: picture; circle: true }
    MyImage { x: 300; width: 100; height: 100; source: picture; circle: true; enableCache: false }
}
)QML");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    QVERIFY(window);
    QCOMPARE(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    const qreal dpr = window->effectiveDevicePixelRatio();
    // Takes window coordinates and scales them to the grabbed image's pixels: with a ratio of 2,
    // (50, 50) reads pixel (100, 100).
    const auto at = [dpr](const QImage &shot, int x, int y) { return shot.pixelColor(int(x * dpr), int(y * dpr)); };
    // Each poll grabs a new frame, as pictures may arrive after the window does. The icon at x 100
    // has no source, so its middle need only differ from white.
    const auto allShown = [&] {
        const QImage shot = window->grabWindow();
        return at(shot, 50, 50) == QColor(Qt::red) && at(shot, 250, 50) == QColor(Qt::red)
            && at(shot, 350, 50) == QColor(Qt::red) && at(shot, 150, 50) != QColor(Qt::white);
    };
    QTRY_VERIFY_WITH_TIMEOUT(allShown(), 10000);
    const QImage shot = window->grabWindow();
    // Each left is the x offset of one picture. The point (2, 2) is about 39.6 from the centre of
    // a corner of radius 30, and about 67.9 from the middle of a circle of radius 50, so it is
    // outside both shapes.
    for (const int left : {0, 100, 200, 300}) {
        // each corner shows the window behind, the edges' middles the picture
        for (const QPoint corner : {QPoint(2, 2), QPoint(97, 2), QPoint(2, 97), QPoint(97, 97)})
            QVERIFY2(at(shot, left + corner.x(), corner.y()) == QColor(Qt::white),
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(left).arg(corner.x()).arg(corner.y())));
        if (left != 100)
            QCOMPARE(at(shot, left + 50, 3), QColor(Qt::red));
    }
    // across the circle's edge (at x 314 on this row): smoothed, neither white nor red
    bool blended = false;
    for (int x = 305; x < 325 && !blended; ++x) {
        const QColor c = at(shot, x, 15);
        blended = c != QColor(Qt::white) && c != QColor(Qt::red);
    }
    // A hard cut would go straight from white to red and leave this false.
    QVERIFY(blended);
    // nothing here draws a shader effect: their library (and Qt's shader compiler) stays out
    QVERIFY(!isLibraryMapped("GraphicalEffects"));
    QVERIFY(!isLibraryMapped("libQt6ShaderTools"));
}

// A GL scene's layer effect: the item shown through its own mask item, else through a
// rounded rectangle of its size and radius that follows it.
void SceneRendererTest::maskEffectFollowsItsItem()
{
    // The graphics API is handed to mask() as an argument, so the OpenGL branch is built although
    // the process runs the software renderer. Only item properties are checked, not pixels.
    QQmlApplicationEngine engine;
    engine.loadData(R"QML(
import QtQuick
import Quillon
Window {
    width: 300; height: 100; visible: true
    Item {
        objectName: "round"
        width: 100; height: 80
        property real maskRadius: 20
        layer.enabled: true
        layer.effect: MyEffects.mask(GraphicsInfo.OpenGL)
    }
    Item {
        objectName: "fading"
        x: 150; width: 100; height: 100
        property Item maskItem: fade
        layer.enabled: true
        layer.effect: MyEffects.mask(GraphicsInfo.OpenGL)
    }
    Rectangle { id: fade; objectName: "fade"; width: 100; height: 100; visible: false }
}
)QML");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    QVERIFY(window);
    // the effects are made beside their items, with the layer as their source
    const auto effectOf = [window](const QString &name) -> QQuickItem * {
        // An effect is recognised by having a maskSource and a source whose sourceItem bears the
        // wanted name; plain items lack these properties and are passed over.
        for (QQuickItem *child : window->contentItem()->childItems()) {
            const QVariant source = child->property("source");
            auto *layer = source.value<QObject *>();
            if (child->property("maskSource").isValid() && layer
                && layer->property("sourceItem").value<QQuickItem *>()
                && layer->property("sourceItem").value<QQuickItem *>()->objectName() == name)
                return child;
        }
        return nullptr;
    };
    QQuickItem *round = effectOf(QStringLiteral("round"));
    QVERIFY(round);
    auto *shape = round->property("maskSource").value<QQuickItem *>();
    QVERIFY(shape);
    QCOMPARE(shape->property("radius").toReal(), 20.0);
    QCOMPARE(shape->size(), QSizeF(100, 80));
    // effectOf returns the effect, so the item under it has to be looked up separately to be
    // changed.
    QQuickItem *item = findQuickItem(window->contentItem(), QStringLiteral("round"));
    QVERIFY(item);
    item->setProperty("maskRadius", 35);
    item->setSize(QSizeF(70, 70));
    // Read without returning to the event loop: the mask must follow through bindings, not a later
    // update. A radius of 35 on a 70 by 70 item makes a full circle.
    QCOMPARE(shape->property("radius").toReal(), 35.0);
    QCOMPARE(shape->size(), QSizeF(70, 70));

    QQuickItem *fading = effectOf(QStringLiteral("fading"));
    QVERIFY(fading);
    QCOMPARE(fading->property("maskSource").value<QQuickItem *>()->objectName(), QStringLiteral("fade"));
}

// Made only where a GL scene draws the now-playing page's blurred background, which no
// other test here reaches.
void SceneRendererTest::blurredFieldOfAGlSceneLoads()
{
    QQmlApplicationEngine engine;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/MusicWarpBlurField.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // The object is created without a parent, so the pointer owns it; being declared last, it is
    // destroyed before the component and the engine.
    std::unique_ptr<QObject> field(component.createWithInitialProperties(
        {{QStringLiteral("palette"), QVariantList{QColor(Qt::red), QColor(Qt::blue)}},
         {QStringLiteral("width"), 300},
         {QStringLiteral("height"), 200}}));
    QVERIFY2(field, qPrintable(component.errorString()));
    // the tiles cover the field in the palette's colours, under the blur
    auto *tiles = field->findChild<QQuickItem *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(tiles);
    QVERIFY(tiles->childItems().size() > 1);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here as
// well.
WVN_TEST_MAIN(SceneRendererTest)
#include "scene_renderer_test.moc"
