// test-label: shell
#include "platform/scene_renderer.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

class SceneRendererTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void choice_data();
    void choice();
    void gathersDevicesAndEnvironment();
    void roundedPicturesShowUnderTheSoftwareRenderer();
};

void SceneRendererTest::initTestCase()
{
    // as the program sets it on a machine without a GPU
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void SceneRendererTest::choice_data()
{
    QTest::addColumn<QString>("quick");
    QTest::addColumn<QString>("rhi");
    QTest::addColumn<QString>("glSoftware");
    QTest::addColumn<QString>("gallium");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<bool>("software");
    const QStringList gpu{QStringLiteral("dri/renderD128"), QStringLiteral("dri/card0")};
    QTest::newRow("no GPU") << "" << "" << "" << "" << QStringList() << true;
    QTest::newRow("a render node") << "" << "" << "" << "" << gpu << false;
    QTest::newRow("NVIDIA's driver alone") << "" << "" << "" << "" << QStringList{"nvidiactl", "nvidia0"} << false;
    QTest::newRow("software GL asked for") << "" << "" << "1" << "" << gpu << true;
    QTest::newRow("software GL turned off") << "" << "" << "0" << "" << gpu << false;
    QTest::newRow("software GL false") << "" << "" << "false" << "" << gpu << false;
    QTest::newRow("llvmpipe named") << "" << "" << "" << "llvmpipe" << gpu << true;
    QTest::newRow("softpipe named") << "" << "" << "" << "SoftPipe" << gpu << true;
    QTest::newRow("a GPU driver named") << "" << "" << "" << "iris" << gpu << false;
    // a renderer named in the environment is Qt's to follow, whatever the machine
    QTest::newRow("Qt Quick backend given") << "software" << "" << "" << "" << QStringList() << false;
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
    QTemporaryDir dev;
    QVERIFY(dev.isValid());
    const auto touch = [&](const QString &name) {
        QFile f(QDir(dev.path()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    };
    // a machine without a GPU: an empty /dev/dri, other devices beside it
    QVERIFY(QDir(dev.path()).mkpath(QStringLiteral("dri/by-path")));
    touch(QStringLiteral("null"));
    touch(QStringLiteral("dri/by-path/pci-0000:00:02.0-render"));
    const QByteArray saved = qgetenv("GALLIUM_DRIVER");
    const bool wasSet = qEnvironmentVariableIsSet("GALLIUM_DRIVER");
    qputenv("GALLIUM_DRIVER", "llvmpipe");
    SceneRenderer::Facts f = SceneRenderer::gather(dev.path());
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
    QCOMPARE(f.gpuDevices, (QStringList{"dri/card0", "dri/renderD128", "nvidiactl"}));
    f.galliumDriver.clear();
    QVERIFY(!SceneRenderer::software(f));
}

// The software renderer draws no shader effect: a picture masked to round corners there
// would vanish, so it shows square instead.
void SceneRendererTest::roundedPicturesShowUnderTheSoftwareRenderer()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = QDir(dir.path()).filePath(QStringLiteral("red.png"));
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(file));

    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("picture"), QUrl::fromLocalFile(file)}});
    engine.loadData(R"QML(
import QtQuick
import Wavenest.Shell
Window {
    required property url picture
    width: 200; height: 100; visible: true; color: "white"
    MyImage { x: 0; width: 100; height: 100; source: picture; borderRadius: 20; enableCache: false }
    MySongIcon { objectName: "song"; x: 100; width: 100; height: 100; radius: 20 }
}
)QML");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    QVERIFY(window);
    QCOMPARE(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    QTRY_VERIFY_WITH_TIMEOUT(window->grabWindow().pixelColor(50, 50) == QColor(Qt::red), 10000);
    // the song's placeholder picture is drawn too, not the window's white alone
    const auto songDrawn = [window] {
        const QImage shot = window->grabWindow();
        for (int y = 10; y < 90; y += 4)
            for (int x = 110; x < 190; x += 4)
                if (shot.pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(songDrawn(), 10000);
}

WVN_TEST_MAIN(SceneRendererTest)
#include "scene_renderer_test.moc"
