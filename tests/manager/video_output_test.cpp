// test-label: player
// test-x11
// test-timeout: 120
#include "manager/audio_player.h"
#include "manager/mpv_engine.h"
#include "manager/video_output.h"
#include "support/player_doubles.h"
#include "support/test_support.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <link.h>

namespace {

void *procAddress(void *ctx, const char *name)
{
    return reinterpret_cast<void *>(static_cast<QOpenGLContext *>(ctx)->getProcAddress(name));
}

// The GL driver is unloaded when the display closes at exit, which leaves the
// memory it still holds unreachable to the leak check; keep whichever is loaded. The
// names are gathered first: a dlopen inside the walk over the loaded objects takes the
// loader's locks in the other order than a dlclose on another thread (the engine's
// audio output ending) and both wait for ever.
void pinGlDriver()
{
    QList<QByteArray> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *found) {
            if (QByteArray(info->dlpi_name).endsWith("_dri.so"))
                static_cast<QList<QByteArray> *>(found)->push_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    for (const QByteArray &name : drivers)
        dlopen(name.constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace

class VideoOutputTest : public QObject {
    Q_OBJECT
private slots:
    void framesReachTheView();
    void videoKnownBeforeAnyView();
    void renderContextFreedWithItsGlContext();
};

// A view's GL context attached to the player's video output gets the song's picture.
void VideoOutputTest::framesReachTheView()
{
    MpvEngine::setStartOptions({{"ao", "null"}});
    QVERIFY(QCoro::waitFor(WvnDataBase::initDataBase()));
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mkv");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=3",
                            "-f", "lavfi", "-i", "sine=duration=3", "-c:v", "mpeg4", "-c:a", "pcm_s16le", clip});
    QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);

    QOpenGLContext gl;
    QVERIFY(gl.create());
    QOffscreenSurface surface;
    surface.setFormat(gl.format());
    surface.create();
    QVERIFY(gl.makeCurrent(&surface));
    QOpenGLExtraFunctions *f = gl.extraFunctions();
    GLuint fbo = 0, tex = 0;
    f->glGenFramebuffers(1, &fbo);
    f->glGenTextures(1, &tex);
    f->glBindTexture(GL_TEXTURE_2D, tex);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 160, 120, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    QCOMPARE(f->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    {
        WvnAudioPlayer_c player;
        const WvnVideoOutput_c::GlContextAccess access{[&] { return gl.makeCurrent(&surface); }, [&] { gl.doneCurrent(); }};
        QVERIFY(player.videoCtrl()->attach(&procAddress, &gl, access));
        QSignalSpy frames(player.videoCtrl(), &WvnVideoOutput_c::frameReady);
        QVERIFY(QCoro::waitFor(player.openMedia(clip)));
        player.doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(player.srcType(), MyAVSrcType_e::Video, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 5, 5000);

        QVERIFY(gl.makeCurrent(&surface));
        player.videoCtrl()->render(int(fbo), 160, 120);
        pinGlDriver();
        f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        QList<quint32> pixels(160 * 120);
        f->glReadPixels(0, 0, 160, 120, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const QSet<quint32> colours(pixels.begin(), pixels.end());
        QVERIFY2(colours.size() > 100, qPrintable(QString::number(colours.size())));

        player.videoCtrl()->detach();
        QVERIFY(!player.videoCtrl()->isAttached());
        QCoro::waitFor(player.dispose());
    }
    f->glDeleteFramebuffers(1, &fbo);
    f->glDeleteTextures(1, &tex);
    gl.doneCurrent();
    WvnDataBase::closeForTests();
}

// Nothing is attached until the cover area shows the video, so a film must count as
// video before any picture is decoded; a song's cover picture must not.
void VideoOutputTest::videoKnownBeforeAnyView()
{
    MpvEngine::setStartOptions({{"ao", "null"}});
    QVERIFY(QCoro::waitFor(WvnDataBase::initDataBase()));
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mkv");
    const QString song = dir.filePath("song.mp3");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=20",
                            "-f", "lavfi", "-i", "sine=duration=20", "-c:v", "mpeg4", "-c:a", "pcm_s16le", clip});
    QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
    ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=duration=20", "-f", "lavfi", "-i",
                            "testsrc2=size=64x64:duration=1", "-frames:v", "1", "-map", "0", "-map", "1", "-c:v",
                            "mjpeg", "-disposition:v", "attached_pic", song});
    QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
    {
        WvnAudioPlayer_c player;
        QVERIFY(!player.videoCtrl()->isAttached());
        QVERIFY(QCoro::waitFor(player.openMedia(clip)));
        QTRY_COMPARE_WITH_TIMEOUT(player.srcType(), MyAVSrcType_e::Video, 5000);
        QVERIFY(QCoro::waitFor(player.openMedia(song)));
        QTRY_COMPARE_WITH_TIMEOUT(player.srcType(), MyAVSrcType_e::OnlyAudio, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(player.tracks() && player.tracks()->size() == 2, 5000);
        QCOMPARE(player.srcType(), MyAVSrcType_e::OnlyAudio);
        QCoro::waitFor(player.dispose());
    }
    WvnDataBase::closeForTests();
}

// When the player or its engine goes while a view is attached, the render context is
// freed with the view's GL context current, then that context is let go again.
void VideoOutputTest::renderContextFreedWithItsGlContext()
{
    MpvEngine::setStartOptions({{"ao", "null"}});
    QOpenGLContext gl;
    QVERIFY(gl.create());
    QOffscreenSurface surface;
    surface.setFormat(gl.format());
    surface.create();
    int madeCurrent = 0;
    int released = 0;
    const WvnVideoOutput_c::GlContextAccess access{[&] {
                                                       ++madeCurrent;
                                                       return gl.makeCurrent(&surface);
                                                   },
                                                   [&] {
                                                       ++released;
                                                       gl.doneCurrent();
                                                   }};
    for (const bool quit : {false, true}) {
        WvnAudioPlayer_c player;
        QVERIFY(gl.makeCurrent(&surface));
        QVERIFY(player.videoCtrl()->attach(&procAddress, &gl, access));
        pinGlDriver();
        gl.doneCurrent();
        madeCurrent = released = 0;
        if (quit) {
            // the core quits by itself
            QCOMPARE(player.mkPlayer()->commandString(QStringLiteral("quit")), 0);
            QTRY_VERIFY_WITH_TIMEOUT(!player.mkPlayer()->isValid(), 5000);
        } else {
            QCoro::waitFor(player.dispose());
        }
        QVERIFY(!player.videoCtrl()->isAttached());
        QCOMPARE(madeCurrent, 1);
        QCOMPARE(released, 1);
        QCOMPARE(QOpenGLContext::currentContext(), nullptr);
    }
}

WVN_TEST_MAIN(VideoOutputTest)
#include "video_output_test.moc"
