// test-label: nowplaying
// test-x11
// test-timeout: 300
// The now-playing page end to end: the player starts with two generated files, the
// page opens in the real window, the song plays on real libmpv, the lyric beside the
// file follows it, the keys move between sub-pages and songs, and no QML warning shows.
#include "app/shell/app_root.h"
#include "app/nowplaying/music_warp.h"
#include "app/shell/route_table.h"
#include "database/manager/database.h"
#include "fakes/fake_service.h"
#include "manager/audio_player.h"
#include "manager/media_coder.h"
#include "manager/mpv_engine.h"
#include "manager/net_manager.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "store/playback/audio_store.h"
#include "store/shell/global_store.h"
#include "store/lyric/lyric_store.h"
#include "store/lyric/lyric_line_tracker.h"
#include "store/playlists/playlist_store.h"
#include "app/nowplaying/music_warp_queue.h"
#include "support/player_doubles.h"
#include "support/recording_window_layer.h"
#include "support/test_support.h"

#include <QFile>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace {

QStringList g_pageWarnings;
QtMessageHandler g_previousHandler = nullptr;

void recordPageWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg) && (context.file || text.contains(u".qml")))
        g_pageWarnings << text;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

void pressKey(QQuickWindow *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(window, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(window, &up);
}

} // namespace

class MusicWarpEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void playsOnThePage();
};

void MusicWarpEndToEndTest::playsOnThePage()
{
    MpvEngine::setStartOptions({{"ao", "null"}});
    QTemporaryDir dir;
    const QString first = makeSineWav(dir.path(), QStringLiteral("第一首.wav"), 6);
    const QString second = makeSineWav(dir.path(), QStringLiteral("第二首.wav"), 6);
    // the lyric beside the first file, a line every half second
    QFile lrc(dir.filePath(QStringLiteral("第一首.lrc")));
    QVERIFY(lrc.open(QIODevice::WriteOnly));
    for (int i = 0; i < 12; ++i)
        lrc.write(QStringLiteral("[00:%1.%2]第%3行\n").arg(i / 2, 2, 10, QLatin1Char('0')).arg(i % 2 ? 50 : 0, 2, 10, QLatin1Char('0')).arg(i + 1).toUtf8());
    lrc.close();

    FakeService service;
    service.on(QString::fromLatin1(GlobalStore::availablePath), FakeReply::envelope(2000, 200));
    MyUrl_e::myUrl_prefix = service.prefix();
    WvnNetManager_c::resetForTests();
    RecordingWindowLayer layer;
    g_pageWarnings.clear();
    g_previousHandler = qInstallMessageHandler(recordPageWarnings);
    {
        WvnAppRoot root;
        root.setWindowLayer(&layer);
        root.setUseTray(false);
        root.setAskAgreement(false);
        GlobalStore::appArg = {first, second};
        QVERIFY(QCoro::waitFor(root.start()));
        QQuickWindow *window = root.mainWindow();
        QVERIFY(window);
        window->resize(1280, 800);
        window->show();
        PlaylistStore *playlists = root.playlistStore;
        MusicWarp &warp = *root.musicWarp();
        QTRY_VERIFY_WITH_TIMEOUT(playlists->ssong() && playlists->slist().song.size() == 2, 60000);

        WvnRoute_c::to().open(QStringLiteral("/musicWarp"));
        QTRY_COMPARE_WITH_TIMEOUT(WvnRoute_c::currentRoute(), QStringLiteral("/musicWarp"), 60000);
        // the song plays on the real engine: the position moves on
        QTRY_VERIFY_WITH_TIMEOUT(warp.controls()->isPlaying(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(root.audioStore->player->current() > 500, 60000);
        QCOMPARE(warp.controls()->songName(), playlists->ssong()->name);
        // the lyric beside the file follows it
        LyricLineTracker &tracker = root.lyricStore->tracker();
        QTRY_VERIFY_WITH_TIMEOUT(warp.lyric()->hasLyric(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(tracker.slrcIndex() >= 2, 60000);

        // Ctrl+Right moves to the next sub-page, Ctrl+Left back
        const int index = warp.currentIndex();
        pressKey(window, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(warp.currentIndex(), MusicWarpPager::wrapIndex(index, 1, warp.isColumnLayout()));
        pressKey(window, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(warp.currentIndex(), index);
        // the queue sub-page lists both songs
        warp.setCurrentIndex(MusicWarpPager::maxIndexOf(warp.isColumnLayout()), true);
        QCOMPARE(qobject_cast<WvnPlaylistSongs *>(warp.queue()->songs())->controller()->count(), 2);

        // Down plays the next song
        const qint64 firstSid = playlists->ssongSid();
        // its cover is looked for once it plays, unless it is known to hold none (then the
        // page shows the song's placeholder and asks no more); the page waits for either
        // before it closes (a look still running when the stores go would never end)
        bool coverLooked = false;
        const auto previousHook = root.audioStore->onIconExtracted;
        root.audioStore->onIconExtracted = [&coverLooked, previousHook] {
            coverLooked = true;
            if (previousHook)
                previousHook();
        };
        pressKey(window, Qt::Key_Down);
        QTRY_VERIFY_WITH_TIMEOUT(playlists->ssongSid() != firstSid, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(playlists->ssong()->audio.first().src.endsWith(QStringLiteral("第二首.wav")), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(warp.controls()->isPlaying(), 60000);

        const QString coverKey = WvnMediaCoder_c::getAudioIconLocalCacheId(playlists->ssong()->audio.first()).src;
        QTRY_VERIFY_WITH_TIMEOUT(coverLooked || WvnMediaCoder_c::to().knownWithoutCover(coverKey), 160000);
        root.audioStore->onIconExtracted = previousHook;

        // Escape slides the page away and the window's page comes back
        pressKey(window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(WvnRoute_c::currentRoute() != QStringLiteral("/musicWarp"), 60000);

        // pulled down, the page slides away and closes itself; a page opened while it
        // slides stays open, and the now-playing page waits beneath it
        WvnRoute_c::to().open(QStringLiteral("/musicWarp"));
        QTRY_COMPARE_WITH_TIMEOUT(WvnRoute_c::currentRoute(), QStringLiteral("/musicWarp"), 60000);
        QTest::qWait(600); // its slide in
        const auto pull = [window] {
            QTest::mousePress(window, Qt::LeftButton, {}, QPoint(640, 300));
            for (int y = 320; y <= 700; y += 20)
                QTest::mouseMove(window, QPoint(640, y), 10);
            QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(640, 700), 10);
        };
        pull();
        QCOMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/musicWarp")); // still sliding
        WvnRoute_c::to().open(QStringLiteral("/setting"));
        QTest::qWait(1000);
        QCOMPARE(WvnRoute_c::currentRoute(), QStringLiteral("/setting"));
        WvnRoute_c::to().back();
        QTRY_COMPARE_WITH_TIMEOUT(WvnRoute_c::currentRoute(), QStringLiteral("/musicWarp"), 60000);
        QTest::qWait(600);
        // back again, a pull closes it
        pull();
        QTRY_VERIFY_WITH_TIMEOUT(WvnRoute_c::currentRoute() != QStringLiteral("/musicWarp"), 60000);
        // the page's 3 s hide timer ends before the process does (a real timer pending at
        // the end of the process is reported as a leak)
        QTest::qWait(MusicWarpChrome::hideAfterMs + 600);

        QCoro::waitFor(root.audioStore->onClose());
        WvnRoute_c::to().clear();
    }
    qInstallMessageHandler(g_previousHandler);
    WvnDataBase::closeForTests();
    MyGlobalStoreBase::resetForTests();
    MyUrl_e::resetToDefaults();
    WvnNetManager_c::resetForTests();
    WvnGlobalUtil_c::resetForTests();
    GlobalStore::appArg.clear();
    QVERIFY2(g_pageWarnings.isEmpty(), qPrintable(g_pageWarnings.join(u'\n')));
}

WVN_TEST_MAIN(MusicWarpEndToEndTest)
#include "music_warp_e2e_test.moc"
