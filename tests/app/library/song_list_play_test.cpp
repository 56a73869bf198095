// test-label: songlist
// test-timeout: 240
// The song list offscreen over the real queue and libmpv (null audio output): a tap
// on a row plays that song, and the row of the playing song is the highlighted one.
#include "database/manager/database.h"
#include "manager/mpv_engine.h"
#include "quillon/componets/global/list_prompts.h"
#include "quillon/store/theme_store_base.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_store.h"
#include "store/playlists/song_list.h"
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

// Holds the text of warnings and worse raised while the handler below is installed.
// tapPlaysTheSong ends by requiring it to be empty, so a failing QML binding fails the test even
// when playback itself works.
QStringList g_songListWarnings;
QtMessageHandler g_songListPrevious = nullptr;
// Messages of lower levels are not recorded, but all of them are passed on to the earlier handler,
// so the normal log output stays. The null check covers a message that arrives after the handler
// is installed and before its predecessor has been stored.
void recordSongListWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        g_songListWarnings << text;
    if (g_songListPrevious)
        g_songListPrevious(type, context, text);
}

// a press and release as the window system delivers them (QTest's helpers assume
// a widget application in this executable)
void tapAt(QQuickWindow *window, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF global = window->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, {});
    QCoreApplication::sendEvent(window, &press);
    // The button state is the one after the event: the press lists its button as held, the release
    // lists none. sendEvent is synchronous, so the handlers have run when tapAt returns.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, {});
    QCoreApplication::sendEvent(window, &release);
}

// the delegate of row `index` of a kit list, once laid out
QQuickItem *rowAt(QQuickItem *kitList, int index)
{
    // A missing body or view leaves the result null, as does a row whose delegate has not been
    // created, so a caller can poll this until the row exists.
    auto *body = kitList->property("body").value<QQuickItem *>();
    auto *flick = body ? body->property("view").value<QQuickItem *>() : nullptr;
    QQuickItem *row = nullptr;
    if (flick)
        QMetaObject::invokeMethod(flick, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row;
}

const char *kSongListWindow = R"(import QtQuick
import Wavenest.Shell
Window {
    width: 480; height: 800; visible: true
    property alias songList: l
    PlaylistSongs { id: l; anchors.fill: parent; showCovers: false }
})";

} // namespace

class SongListPlayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The controls style has to be chosen before QML that imports the controls is loaded.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        g_songListPrevious = qInstallMessageHandler(recordSongListWarnings);
        MpvEngine::setStartOptions({{"ao", "null"}});
        QVERIFY(wait(WvnDataBase::initDataBase()));
        // The global store is given a raw pointer, so m_theme keeps the theme alive until
        // cleanupTestCase has reset that store.
        m_theme = std::make_unique<MyThemeStoreBase>(false);
        MyGlobalStoreBase::setTheme_s(m_theme.get());
    }
    void cleanupTestCase()
    {
        MyGlobalStoreBase::resetForTests();
        WvnDataBase::closeForTests();
        qInstallMessageHandler(g_songListPrevious);
    }

    void tapPlaysTheSong()
    {
        QTemporaryDir dir;
        PlaylistEntity_c list;
        list.pid = 205;
        list.type = 101;
        list.state = 200;
        list.access = 200;
        QList<SongEntity_c> songs;
        for (int i = 0; i < 3; ++i) {
            // Song ids start at 1 while rows start at 0: row 1 holds id 2, which is the id
            // expected after the tap.
            const QString path = dir.filePath(QStringLiteral("歌%1.flac").arg(i));
            QVERIFY(makeMedia(path, toneInput(4)));
            songs << SongEntity_c(i + 1, QStringLiteral("第%1首").arg(i + 1), QStringLiteral("歌手"), std::nullopt, {},
                                  {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))});
        }
        list.setSongs(songs);

        // the stores wired as the application root wires them
        SrcStore src;
        AudioStore audio;
        PlaylistStore store;
        WvnAudioPlayer_c *player = audio.player;
        // The links go both ways, the player reaching the queue through its ports and the queue
        // reaching the player by pointer. Both are set before either onInit runs.
        player->ports().playlist = &store;
        store.player = player;
        audio.onInit();
        store.onInit();

        MyListOptions_c options;
        options.onInitFun = [](MyListBaseStore &c) { WvnPlaylistSongs::initControllerWorker(c); };
        auto ctl = WvnPlaylistSongs::makeController(songs, options);
        // The view works on the controller that ctl owns. It is declared later and so is destroyed
        // first.
        WvnPlaylistSongs view(ctl.get(), list, {});

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(kSongListWindow, QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *songList = object->property("songList").value<QQuickItem *>();
        songList->setProperty("songs", QVariant::fromValue<QObject *>(&view));
        auto *kitList = songList->property("list").value<QQuickItem *>();
        QVERIFY(kitList);

        // the second row, once the list has laid it out
        QQuickItem *row = nullptr;
        // The row is fetched again on each poll, because the list creates its delegates some time
        // after the songs are set.
        QTRY_VERIFY_WITH_TIMEOUT((row = rowAt(kitList, 1)) && row->height() > 0 && row->isVisible(), 5000);
        // Checked before the tap, so that the highlight seen later can only come from playing the
        // song.
        QVERIFY(!view.selected(1));
        tapAt(window, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)));

        // the queue plays the list from that song, on the engine
        QTRY_COMPARE_WITH_TIMEOUT(store.ssongSid(), qint64(2), 5000);
        QCOMPARE(store.slistPid(), qint64(205));
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), WvnAudioState_e::Play, 10000);
        // A position beyond 300 ms shows that the engine is really advancing, not just reporting
        // the Play state.
        QTRY_VERIFY_WITH_TIMEOUT(player->current() > 300, 10000);
        QVERIFY(view.selected(1));
        QVERIFY(!view.selected(0));

        // a right click opens the row's menu, on the playing row as on any other
        MyListPrompts &prompts = MyListPrompts::get();
        for (int index : {1, 0}) {
            QQuickItem *at = rowAt(kitList, index);
            QVERIFY(at);
            // Closes the sheet left by the previous round. Otherwise sheetOpen would already be
            // true and the second row would pass without opening a menu.
            prompts.closeSheet();
            tapAt(window, at->mapToScene(QPointF(at->width() / 2, at->height() / 2)), Qt::RightButton);
            QTRY_VERIFY2_WITH_TIMEOUT(prompts.sheetOpen(), qPrintable(QStringLiteral("no menu on row %1").arg(index)), 5000);
            QCOMPARE(prompts.sheetTitle(), songs[index].name);
        }
        prompts.closeSheet();

        wait(player->pause(false));
        // The window goes first, while the view and the stores its bindings read are still alive.
        object.reset();
        store.onClose();
        wait(audio.onClose());
        // Comes last so that warnings raised during the teardown count too.
        QVERIFY2(g_songListWarnings.isEmpty(), qPrintable(g_songListWarnings.join(u'\n')));
    }

private:
    std::unique_ptr<MyThemeStoreBase> m_theme;
};

WVN_TEST_MAIN(SongListPlayTest)
#include "song_list_play_test.moc"
