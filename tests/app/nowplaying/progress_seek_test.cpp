// test-label: nowplaying
// test-timeout: 240
// The now-playing progress bar offscreen over the real player and libmpv (null audio
// output): a tap seeks where it falls, a drag seeks where it lets go. The bar is given
// the player itself, as the now-playing page gives it.
#include "database/manager/database.h"
#include "manager/mpv_engine.h"
#include "quillon/store/theme_store_base.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_store.h"
#include "store/sources/src_store.h"
#include "support/media_fixture.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {

// mouse events as the window system delivers them
void send(QQuickWindow *window, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    // A move is caused by no button, so the button is empty there while the held ones travel in
    // the buttons argument. A release names the left button as its cause but passes none as still
    // held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, window->mapToGlobal(at), button, buttons, {});
    QCoreApplication::sendEvent(window, &e);
}

// The bar sits at 50, 100 inside the window, so its own coordinates differ from the scene's. The
// alias lets the test reach it from outside.
const char *kBarWindow = R"(import QtQuick
import Wavenest.Shell
Window {
    width: 800; height: 300; visible: true
    property alias bar: b
    AudioProgressBase { id: b; objectName: "nowPlayingProgress"; x: 50; y: 100; width: 700 }
})";

} // namespace

// Sets up the whole chain once for real playback: the engine options and the database come before
// any player or store, and the global theme before the QML bar is created. The test then compares
// the player's position with the place of the mouse.
class ProgressSeekTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        MpvEngine::setStartOptions({{"ao", "null"}});
        QVERIFY(wait(WvnDataBase::initDataBase()));
        m_theme = std::make_unique<MyThemeStoreBase>(false);
        // The global store is given a plain pointer and the test object keeps ownership, so the
        // cleanup resets the global before m_theme is destroyed.
        MyGlobalStoreBase::setTheme_s(m_theme.get());
    }
    void cleanupTestCase()
    {
        MyGlobalStoreBase::resetForTests();
        WvnDataBase::closeForTests();
    }

    void tapAndDragSeek()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("长歌.flac"));
        QVERIFY(makeMedia(path, toneInput(20)));
        PlaylistEntity_c list;
        list.pid = 205;
        list.type = 101;
        list.state = 200;
        list.access = 200;
        const SongEntity_c song(1, QStringLiteral("长歌"), QStringLiteral("歌手"), std::nullopt, {},
                                {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))});
        list.setSongs(QList<SongEntity_c>{song});

        SrcStore src;
        AudioStore audio;
        PlaylistStore store;
        WvnAudioPlayer_c *player = audio.player;
        // The player and the playlist store point at each other, and both links are made before
        // either is initialised.
        player->ports().playlist = &store;
        store.player = player;
        audio.onInit();
        store.onInit();
        // opened paused, so the position moves only by the bar
        QVERIFY(wait(store.set_ssong(list, song, false)));
        // The length arrives some time after opening. The file lasts 20 s, so more than 15000 ms
        // shows that it is known; the targets below are fractions of it.
        QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 15000, 30000);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(kBarWindow, QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *bar = object->property("bar").value<QQuickItem *>();
        bar->setProperty("player", QVariant::fromValue<QObject *>(player));
        const auto at = [bar](double fraction) {
            // At 0.75 this gives 50 + 0.75 * 700 = 575 across the scene.
            return bar->mapToScene(QPointF(bar->width() * fraction, bar->height() / 2));
        };
        const double length = double(player->duration());

        // a tap seeks to where it falls
        send(window, QEvent::MouseButtonPress, at(0.75), Qt::LeftButton);
        send(window, QEvent::MouseButtonRelease, at(0.75), Qt::NoButton);
        // About 15000 ms, with 1000 either way. The seek finishes later, so the check repeats
        // until it holds or 30 s are over.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player->current() - 0.75 * length) < 0.05 * length, 30000);

        // a drag seeks to where it lets go, not where it passed
        send(window, QEvent::MouseButtonPress, at(0.7), Qt::LeftButton);
        // The points passed lie near 10 and 6 s, outside the 1 s allowed around the final 4 s, so
        // ending on one of them would fail.
        send(window, QEvent::MouseMove, at(0.5), Qt::LeftButton);
        send(window, QEvent::MouseMove, at(0.3), Qt::LeftButton);
        send(window, QEvent::MouseMove, at(0.2), Qt::LeftButton);
        send(window, QEvent::MouseButtonRelease, at(0.2), Qt::NoButton);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player->current() - 0.2 * length) < 0.05 * length, 30000);

        // The window goes first because its bar still refers to the player, which belongs to the
        // audio store closed last.
        object.reset();
        store.onClose();
        wait(audio.onClose());
    }

private:
    std::unique_ptr<MyThemeStoreBase> m_theme;
};

WVN_TEST_MAIN(ProgressSeekTest)
#include "progress_seek_test.moc"
