// test-label: nowplaying
// test-timeout: 180
// The picture without a GPU: offscreen the scene graph is the software one, and the
// real engine draws a generated video into the view through the software render API.
#include "app/nowplaying/video_surface.h"
#include "database/manager/database.h"
#include "manager/audio_player.h"
#include "manager/mpv_engine.h"
#include "manager/video_output.h"
#include "support/media_fixture.h"
#include "support/test_support.h"

#include <QImage>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace {

int coloursInSurface(const QImage &shot, QRect area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            colours.insert(shot.pixel(x, y));
    return int(colours.size());
}

} // namespace

class VideoSurfaceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void backendFollowsTheWindowsApi();
    void softwareFramesFollowTheView();
    void engineGoingTakesTheContext();

private:
    QTemporaryDir m_dir;
    QString m_clip;
};

void VideoSurfaceTest::initTestCase()
{
    MpvEngine::setStartOptions({{"ao", "null"}});
    QVERIFY(QCoro::waitFor(WvnDataBase::initDataBase()));
    m_clip = m_dir.filePath("clip.mkv");
    QVERIFY(makeMedia(m_clip, {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=30", "-f", "lavfi", "-i",
                               "sine=duration=30", "-c:v", "mpeg4", "-c:a", "pcm_s16le"}));
}

void VideoSurfaceTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void VideoSurfaceTest::backendFollowsTheWindowsApi()
{
    using B = WvnVideoSurface::Backend;
    QCOMPARE(WvnVideoSurface::backendFor(QSGRendererInterface::OpenGL), B::OpenGL);
    QCOMPARE(WvnVideoSurface::backendFor(QSGRendererInterface::Software), B::Software);
    // no way to draw the picture there: the fill shows
    QCOMPARE(WvnVideoSurface::backendFor(QSGRendererInterface::Vulkan), B::None);
    QCOMPARE(WvnVideoSurface::backendFor(QSGRendererInterface::Unknown), B::None);
}

// The view shows moving frames at its own size, takes none while hidden (the song
// plays on), and its going turns the engine's video off.
void VideoSurfaceTest::softwareFramesFollowTheView()
{
    WvnAudioPlayer_c player;
    WvnVideoOutput_c *out = player.videoCtrl();
    WvnVideoSurface::setOutputForTests(out);
    QQuickWindow window;
    window.resize(240, 180);
    window.setColor(Qt::white);
    auto *surface = new WvnVideoSurface(window.contentItem());
    surface->setSize(QSizeF(160, 120));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);

    QVERIFY(QCoro::waitFor(player.openMedia(m_clip)));
    player.doPlay();
    QTRY_VERIFY_WITH_TIMEOUT(out->isAttached(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(surface->framesDrawn() > 5, 15000);
    const qreal dpr = window.effectiveDevicePixelRatio();
    QCOMPARE(out->softwareSize(), QSizeF(160 * dpr, 120 * dpr).toSize());
    // the test picture, not one flat colour, and nothing drawn outside the view
    const QImage shot = window.grabWindow();
    const int colours = coloursInSurface(shot, QRect(0, 0, int(160 * dpr), int(120 * dpr)));
    QVERIFY2(colours > 100, qPrintable(QString::number(colours)));
    QCOMPARE(shot.pixelColor(int(200 * dpr), int(150 * dpr)), QColor(Qt::white));

    // a new size draws at that size
    surface->setSize(QSizeF(80, 60));
    QTRY_COMPARE_WITH_TIMEOUT(out->softwareFrame().image.size(), QSizeF(80 * dpr, 60 * dpr).toSize(), 5000);

    // hidden: no frame drawn, the song goes on
    surface->setVisible(false);
    QTRY_VERIFY_WITH_TIMEOUT(out->softwareSize().isEmpty(), 5000);
    QTest::qWait(200);
    const quint64 serial = out->softwareFrame().serial;
    const qint64 at = player.current();
    QTRY_VERIFY_WITH_TIMEOUT(player.current() > at + 1000, 10000);
    QCOMPARE(out->softwareFrame().serial, serial);
    surface->setVisible(true);
    QTRY_VERIFY_WITH_TIMEOUT(out->softwareFrame().serial > serial + 3, 10000);

    delete surface;
    QVERIFY(!out->isAttached());
    QCoro::waitFor(player.dispose());
    WvnVideoSurface::setOutputForTests(nullptr);
}

// The engine going while a view shows it frees the software context first; the view
// stays and shows the fill.
void VideoSurfaceTest::engineGoingTakesTheContext()
{
    auto player = std::make_unique<WvnAudioPlayer_c>();
    WvnVideoOutput_c *out = player->videoCtrl();
    WvnVideoSurface::setOutputForTests(out);
    QQuickWindow window;
    window.resize(160, 120);
    auto *surface = new WvnVideoSurface(window.contentItem());
    surface->setSize(QSizeF(160, 120));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(QCoro::waitFor(player->openMedia(m_clip)));
    player->doPlay();
    QTRY_VERIFY_WITH_TIMEOUT(surface->framesDrawn() > 2, 15000);

    QCoro::waitFor(player->dispose());
    QVERIFY(!out->isAttached());
    QVERIFY(out->softwareFrame().image.isNull());
    surface->update();
    QTest::qWait(100);
    player.reset();
    delete surface;
    WvnVideoSurface::setOutputForTests(nullptr);
}

WVN_TEST_MAIN(VideoSurfaceTest)
#include "video_surface_test.moc"
