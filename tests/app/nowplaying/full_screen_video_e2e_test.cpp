// test-label: nowplaying
// test-x11
// test-timeout: 300
// The full-screen video end to end: the player starts with a generated video, the
// now-playing page and the full-screen video open in the real window, real libmpv draws
// the picture through the render API into the page, Space pauses and resumes it, Esc
// leaves to the now-playing page, and no QML warning shows.
#include "app/shell/app_root.h"
#include "app/nowplaying/full_screen_video.h"
#include "app/shell/route_table.h"
#include "app/nowplaying/video_surface.h"
#include "database/manager/database.h"
#include "fakes/fake_service.h"
#include "manager/audio_player.h"
#include "manager/mpv_engine.h"
#include "manager/net_manager.h"
#include "manager/video_output.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "store/playback/audio_store.h"
#include "store/shell/global_store.h"
#include "store/playlists/playlist_store.h"
#include "support/recording_window_layer.h"
#include "support/test_support.h"

#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>

namespace {

QStringList g_videoPageWarnings;
QtMessageHandler g_videoPreviousHandler = nullptr;

void recordVideoPageWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // a video without a picture file keeps its cover name all the same (the media tools'
    // rule), so a cover view reports a file it cannot read: known, not this page's
    const bool missingCover = text.contains(QStringLiteral("cannot read")) && text.contains(QStringLiteral("/image/"));
    if ((type == QtWarningMsg || type == QtCriticalMsg) && (context.file || text.contains(u".qml")) && !missingCover)
        g_videoPageWarnings << text;
    if (g_videoPreviousHandler)
        g_videoPreviousHandler(type, context, text);
}

void pressVideoKey(QQuickWindow *window, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &up);
}

WvnVideoSurface *videoSurfaceUnder(QQuickItem *item)
{
    if (auto *s = qobject_cast<WvnVideoSurface *>(item); s && s->isVisible())
        return s;
    for (QQuickItem *child : item->childItems())
        if (WvnVideoSurface *s = videoSurfaceUnder(child))
            return s;
    return nullptr;
}

int coloursIn(const QImage &image, const QRect &area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

class FullScreenVideoEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void playsTheVideoOnThePage();
};

void FullScreenVideoEndToEndTest::playsTheVideoOnThePage()
{
    MpvEngine::setStartOptions({{"ao", "null"}});
    QTemporaryDir dir;
    // large enough for the local-file rules (500 KB), and long enough not to end (and
    // start again, no video for a moment) on a loaded machine
    const QString clip = dir.filePath(QStringLiteral("测试视频.mp4"));
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=90",
                            "-f", "lavfi", "-i", "sine=duration=90", "-c:v", "mpeg4", "-b:v", "300k", "-c:a", "aac",
                            "-shortest", clip});
    QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);

    FakeService service;
    service.on(QString::fromLatin1(GlobalStore::availablePath), FakeReply::envelope(2000, 200));
    MyUrl_e::myUrl_prefix = service.prefix();
    WvnNetManager_c::resetForTests();
    RecordingWindowLayer layer;
    g_videoPageWarnings.clear();
    g_videoPreviousHandler = qInstallMessageHandler(recordVideoPageWarnings);
    {
        WvnAppRoot root;
        root.setWindowLayer(&layer);
        root.setUseTray(false);
        root.setAskAgreement(false);
        GlobalStore::appArg = {clip};
        QVERIFY(QCoro::waitFor(root.start()));
        QQuickWindow *window = root.mainWindow();
        QVERIFY(window);
        window->resize(1280, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        PlaylistStore *playlists = root.playlistStore;
        QTRY_VERIFY_WITH_TIMEOUT(playlists->ssong() && playlists->slist().song.size() == 1, 60000);
        WvnAudioPlayer_c *player = root.audioStore->player;

        WvnRoute_c::to().open(QStringLiteral("/musicWarp"));
        QTRY_COMPARE_WITH_TIMEOUT(WvnRoute_c::currentRoute(), QStringLiteral("/musicWarp"), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(player->state() == WvnAudioState_e::Play, 60000);
        WvnRoute_c::to().open(FullScreenVideo::routeName);
        QTRY_COMPARE_WITH_TIMEOUT(WvnRoute_c::currentRoute(), FullScreenVideo::routeName, 60000);

        // the page's surface takes the engine's picture: the song turns out a video and
        // frames are drawn into the page
        QTRY_VERIFY_WITH_TIMEOUT(player->videoCtrl()->isAttached(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(player->srcType(), MyAVSrcType_e::Video, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(root.audioStore->iconShowType(), MyIconShowType_e::Video, 30000);
        QPointer<WvnVideoSurface> surface = videoSurfaceUnder(window->contentItem());
        QVERIFY(surface);
        QTRY_VERIFY_WITH_TIMEOUT(!surface || surface->framesDrawn() > 10, 30000);
        QVERIFY(surface);
        // the controls and the cursor hide while the pointer rests over the window, though
        // each frame redraws the scene under it
        QTRY_VERIFY_WITH_TIMEOUT(root.fullScreenVideo()->isHiddenMax(), 10000);
        const QImage shot = window->grabWindow();
        const QRect middle(shot.width() / 4, shot.height() / 4, shot.width() / 2, shot.height() / 2);
        const int colours = coloursIn(shot, middle);
        QVERIFY2(colours > 50, qPrintable(QString::number(colours)));
        // the picture moves on
        QVERIFY(surface);
        const int drawn = surface->framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(!surface || surface->framesDrawn() > drawn + 5, 30000);
        QVERIFY(surface);

        // Space pauses and resumes through the page's keys
        pressVideoKey(window, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), WvnAudioState_e::Pause, 30000);
        pressVideoKey(window, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), WvnAudioState_e::Play, 30000);

        // Esc leaves to the now-playing page, and the picture is let go
        pressVideoKey(window, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(WvnRoute_c::currentRoute(), QStringLiteral("/musicWarp"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!player->videoCtrl()->isAttached(), 30000);

        QCoro::waitFor(root.audioStore->onClose());
        WvnRoute_c::to().clear();
    }
    qInstallMessageHandler(g_videoPreviousHandler);
    WvnDataBase::closeForTests();
    MyGlobalStoreBase::resetForTests();
    MyUrl_e::resetToDefaults();
    WvnNetManager_c::resetForTests();
    WvnGlobalUtil_c::resetForTests();
    GlobalStore::appArg.clear();
    QVERIFY2(g_videoPageWarnings.isEmpty(), qPrintable(g_videoPageWarnings.join(u'\n')));
}

WVN_TEST_MAIN(FullScreenVideoEndToEndTest)
#include "full_screen_video_e2e_test.moc"
