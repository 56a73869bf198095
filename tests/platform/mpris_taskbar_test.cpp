// test-label: periphery
// test-dbus
#include "manager/audio_handler.h"
#include "manager/audio_player.h"
#include "manager/mpv_engine.h"
#include "platform/mpris_taskbar.h"
#include "support/player_doubles.h"
#include "support/taskbar_doubles.h"
#include "support/test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTemporaryDir>

namespace {

// a change signal crosses the session bus: generous on a loaded machine
constexpr int busWaitMs = 30000;

const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");
// Home of Get, Set and PropertiesChanged; each names the interface it concerns in its first
// argument.
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

// Records the player's PropertiesChanged signals as a desktop sees them.
class SignalLog : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> changes;
    QList<qlonglong> seeks;
    // Folds the signals together in order of arrival, a later value replacing an earlier one:
    // Playing followed by Paused gives Paused. Tests can so wait for the latest state however the
    // changes were split over signals.
    QVariantMap merged() const
    {
        QVariantMap all;
        for (const auto &c : changes)
            all.insert(c);
        return all;
    }
public slots:
    // Changes to other interfaces are dropped, and so is the third argument, the list of
    // invalidated names.
    void onChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        if (interface == player)
            changes << changed;
    }
    // Positions arrive in microseconds.
    void onSeeked(qlonglong position) { seeks << position; }
};

} // namespace

// The player on a session bus of the test's own, driven by a second connection as a
// desktop would drive it.
class MprisTaskbarTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void identityAndName();
    void metadataFollowsTheSong();
    void methodsReachThePlayer();
    void positionInMicroseconds();
    void secondCopyTakesItsOwnName();

private:
    QDBusConnection client() { return QDBusConnection(QStringLiteral("desktop")); }
    // A method call or property read over the bus, answered while the loop runs.
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {});
    // Gives an invalid QVariant when the player answers with an error.
    QVariant get(const QString &interface, const QString &name);

    QTemporaryDir m_dir;
    QString m_song;
    std::unique_ptr<WvnAudioPlayer_c> m_player;
    FakeAudioStorePort m_store;
    FakePlaylistPort m_playlist;
    RecordingQueue m_queue;
    FakeWindow m_window;
    std::unique_ptr<MprisTaskbar> m_taskbar;
    // Built on references to the player and the taskbar, so it has to be destroyed before either.
    std::unique_ptr<WvnAudioHandler> m_handler;
    std::unique_ptr<SignalLog> m_log;
};

QDBusMessage MprisTaskbarTest::call(const QString &interface, const QString &method, const QVariantList &args)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(MprisTaskbar::serviceName, MprisTaskbar::objectPath, interface,
                                                      method);
    msg.setArguments(args);
    QDBusPendingCall pending = client().asyncCall(msg);
    // the player answers on this thread: wait with the loop running
    for (int i = 0; i < 500 && !pending.isFinished(); ++i)
        QTest::qWait(10);
    // 500 rounds of 10 ms allow about five seconds. After that qFatal ends the whole run, as there
    // is no reply to hand back.
    if (!pending.isFinished())
        qFatal("no answer to %s", qPrintable(method));
    // May be an error reply; callers that care look at its type.
    return pending.reply();
}

QVariant MprisTaskbarTest::get(const QString &interface, const QString &name)
{
    const QDBusMessage reply = call(properties, QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning() << reply.errorMessage();
        return {};
    }
    // Get wraps its value in one variant, taken off here. A map such as Metadata is still
    // undecoded after that, which is why callers pass it through qdbus_cast.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

void MprisTaskbarTest::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus: run under dbus-run-session");
    QVERIFY(QCoro::waitFor(WvnDataBase::initDataBase()));
    // Set before init builds the first player. The null output needs no sound device, and with
    // untimed off it still takes audio at playing speed, so positions advance as they would for a
    // listener.
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "no"}});
    // The tests count on these ten seconds: 4 s lies inside the song, 60 s past its end.
    m_song = makeSineWav(m_dir.path(), "ten.wav", 10);
    QVERIFY(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop")).isConnected());
}

void MprisTaskbarTest::init()
{
    // Sets the counters back to zero, so each test counts only its own next and previous calls.
    m_queue = RecordingQueue{};
    m_player = std::make_unique<WvnAudioPlayer_c>();
    m_player->ports().audioStore = &m_store;
    m_player->ports().playlist = &m_playlist;
    m_taskbar = std::make_unique<MprisTaskbar>();
    QString why;
    // The bus name is claimed before the handler is built on the taskbar.
    QVERIFY2(m_taskbar->start(&why), qPrintable(why));
    m_handler = std::make_unique<WvnAudioHandler>(*m_player, *m_taskbar);
    m_handler->queue = &m_queue;
    m_handler->window = &m_window;
    // Links the other direction: the handler reaches the player by reference, and the player
    // reports to the handler through this port.
    m_player->ports().taskbar = m_handler.get();
    QVERIFY(m_handler->init());
    m_log = std::make_unique<SignalLog>();
    // The empty service name accepts any sender, so path and interface do the selecting. The slot
    // is matched by its signature text, which must agree with the types in the signal.
    QVERIFY(client().connect(QString(), MprisTaskbar::objectPath, properties, QStringLiteral("PropertiesChanged"),
                             m_log.get(), SLOT(onChanged(QString, QVariantMap, QStringList))));
    QVERIFY(client().connect(QString(), MprisTaskbar::objectPath, player, QStringLiteral("Seeked"), m_log.get(),
                             SLOT(onSeeked(qlonglong))));
    // the match rules are sent without waiting; a call on the same connection returns only
    // after the bus has them, so no signal of the player's can pass before they are in place
    QVERIFY(client().interface()->isServiceRegistered(MprisTaskbar::serviceName).value());
}

void MprisTaskbarTest::cleanup()
{
    // The handler goes first because it refers to the other two. The player is disposed of, and
    // that is awaited, before it is deleted; the null check covers a cleanup with no player made.
    m_handler.reset();
    m_taskbar.reset();
    if (m_player)
        QCoro::waitFor(m_player->dispose());
    m_player.reset();
    m_log.reset();
}

void MprisTaskbarTest::cleanupTestCase()
{
    // Qt keeps a named connection open until it is closed by name; dropping the handles does not
    // do it.
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    WvnDataBase::closeForTests();
}

void MprisTaskbarTest::identityAndName()
{
    QVERIFY(client().interface()->isServiceRegistered(MprisTaskbar::serviceName));
    // The first copy on the bus gets the plain name; secondCopyTakesItsOwnName covers the next
    // one.
    QCOMPARE(m_taskbar->busName(), MprisTaskbar::serviceName);
    const QString root = QStringLiteral("org.mpris.MediaPlayer2");
    QCOMPARE(get(root, "Identity").toString(), "TavrinMusic");
    QCOMPARE(get(root, "DesktopEntry").toString(), "wavenest");
    QCOMPARE(get(root, "CanRaise").toBool(), false);
    QCOMPARE(get(player, "PlaybackStatus").toString(), "Stopped");
    QCOMPARE(get(player, "CanPlay").toBool(), false); // nothing loaded yet
    QCOMPARE(get(player, "Rate").toDouble(), 1.0);
    QCOMPARE(get(player, "MaximumRate").toDouble(), 3.0);
}

void MprisTaskbarTest::metadataFollowsTheSong()
{
    SongEntity_c first(1, "晴天", "周杰伦");
    first.info.album = "叶惠美";
    // The media item has no album, so that is taken from the playlist's current song, which must
    // therefore be set before cUpdateMediaItem.
    m_playlist.song = std::make_shared<const SongEntity_c>(first);
    const QString cover = QUrl::fromLocalFile(m_dir.filePath("cover.jpg")).toString();
    m_handler->cUpdateMediaItem(WvnMediaItem_c{"wavenest", "晴天", "周杰伦", 269000, cover});

    const auto meta = qdbus_cast<QVariantMap>(get(player, "Metadata"));
    QCOMPARE(meta.value("xesam:title").toString(), "晴天");
    QCOMPARE(meta.value("xesam:artist").toStringList(), QStringList{"周杰伦"});
    QCOMPARE(meta.value("xesam:album").toString(), "叶惠美");
    // The item's 269000 ms times 1000, as the bus counts in microseconds.
    QCOMPARE(meta.value("mpris:length").toLongLong(), 269000000LL);
    QCOMPARE(meta.value("mpris:artUrl").toString(), cover);
    const QString firstId = meta.value("mpris:trackid").value<QDBusObjectPath>().path();
    QVERIFY(firstId.startsWith("/org/wavenest/track/"));
    QTRY_VERIFY_WITH_TIMEOUT(m_log->merged().contains("Metadata"), busWaitMs);
    QCOMPARE(get(player, "CanPlay").toBool(), true);

    // Otherwise the first song's Metadata would satisfy the wait below at once.
    m_log->changes.clear();
    SongEntity_c second(2, "稻香", "周杰伦");
    m_playlist.song = std::make_shared<const SongEntity_c>(second);
    m_handler->cUpdateMediaItem(WvnMediaItem_c{"wavenest", "稻香", "周杰伦", std::nullopt, "https://x.org/c.jpg"});
    QTRY_VERIFY_WITH_TIMEOUT(m_log->merged().contains("Metadata"), busWaitMs);
    const auto sent = qdbus_cast<QVariantMap>(m_log->merged().value("Metadata"));
    QCOMPARE(sent.value("xesam:title").toString(), "稻香");
    // The cover given as a local file was passed on above; this web address is left out. A missing
    // album is left out too, not sent as an empty text.
    QVERIFY(!sent.contains("mpris:artUrl"));
    QVERIFY(!sent.contains("xesam:album"));
    // A new id for each song lets a desktop's SetPosition be recognised as meant for an earlier
    // one.
    QVERIFY(sent.value("mpris:trackid").value<QDBusObjectPath>().path() != firstId);
}

void MprisTaskbarTest::methodsReachThePlayer()
{
    QVERIFY(QCoro::waitFor(m_player->openMedia(m_song)));
    m_handler->cUpdateMediaItem(WvnMediaItem_c{"wavenest", "十秒", "", 10000});

    QCOMPARE(call(player, "Play").type(), QDBusMessage::ReplyMessage);
    // The reply only shows that the call was taken; the engine changes state afterwards, so the
    // state is polled.
    QTRY_COMPARE(m_player->state(), WvnAudioState_e::Play);
    QTRY_VERIFY(m_player->current() > 0); // paused at 0 the engine calls it stopped
    QTRY_COMPARE_WITH_TIMEOUT(m_log->merged().value("PlaybackStatus").toString(), "Playing", busWaitMs);
    QCOMPARE(get(player, "PlaybackStatus").toString(), "Playing");

    call(player, "Pause");
    QTRY_COMPARE(m_player->state(), WvnAudioState_e::Pause);
    QTRY_COMPARE_WITH_TIMEOUT(m_log->merged().value("PlaybackStatus").toString(), "Paused", busWaitMs);

    // Toggles from whatever state the player is in, so the two calls run through Play and back to
    // Pause.
    call(player, "PlayPause");
    QTRY_COMPARE(m_player->state(), WvnAudioState_e::Play);
    call(player, "PlayPause");
    QTRY_COMPARE(m_player->state(), WvnAudioState_e::Pause);

    call(player, "Next");
    call(player, "Previous");
    // No retry needed: call returns after the player has answered, and the queue has been told by
    // then.
    QCOMPARE(m_queue.next, 1);
    QCOMPARE(m_queue.previous, 1);

    // the volume, written as a desktop's slider does, becomes the user's setting; the
    // store moves the player (as the audio store does), and the bus hears of it
    const QDBusMessage set = call(properties, "Set", {player, "Volume", QVariant::fromValue(QDBusVariant(0.5))});
    QCOMPARE(set.type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(m_store.userVolumes, QList<double>{0.5});
    QCoro::waitFor(m_player->setVolume(0.5));
    QCOMPARE(m_player->volume(), 0.5);
    QTRY_COMPARE_WITH_TIMEOUT(m_log->merged().value("Volume").toDouble(), 0.5, busWaitMs);

    call(player, "Stop");
    QTRY_COMPARE(m_player->state(), WvnAudioState_e::Stop);
    QTRY_COMPARE_WITH_TIMEOUT(m_log->merged().value("PlaybackStatus").toString(), "Stopped", busWaitMs);
}

void MprisTaskbarTest::positionInMicroseconds()
{
    QVERIFY(QCoro::waitFor(m_player->openMedia(m_song)));
    // The length becomes known some time after opening, and the item below passes it on.
    QTRY_VERIFY(m_player->duration() > 9000);
    m_handler->cUpdateMediaItem(WvnMediaItem_c{"wavenest", "十秒", "", m_player->duration()});
    QTRY_COMPARE(get(player, "CanSeek").toBool(), true);
    // Kept as received, because SetPosition needs the id back as an object path, not as a string.
    const auto trackId = qdbus_cast<QVariantMap>(get(player, "Metadata")).value("mpris:trackid");

    call(player, "SetPosition", {trackId, qlonglong(4000000)});
    // 4000000 µs is 4000 ms; the engine may land a few milliseconds beside it.
    QTRY_VERIFY(qAbs(m_player->current() - 4000) <= 5);
    QCOMPARE(get(player, "Position").toLongLong(), m_player->current() * 1000);
    QTRY_COMPARE_WITH_TIMEOUT(m_log->seeks.size(), 1, busWaitMs);
    // The same tolerance of 5 ms, here in microseconds.
    QVERIFY(qAbs(m_log->seeks.first() - 4000000) <= 5000);

    // a position for an earlier song or past the end is not acted on
    call(player, "SetPosition", {QVariant::fromValue(QDBusObjectPath("/org/wavenest/track/0")), qlonglong(1000000)});
    // 60 s is past the end of the ten-second song. SetPosition ignores that, while Seek below
    // moves on to the next song.
    call(player, "SetPosition", {trackId, qlonglong(60000000)});
    const qint64 at = m_player->current();
    QTest::qWait(200);
    // a late report of the paused engine may still move it by a millisecond
    QVERIFY(qAbs(m_player->current() - at) <= 5);

    // Seek is relative and may be negative: from about 4000 ms back by 2500 ms gives about 1500
    // ms.
    call(player, "Seek", {qlonglong(-2500000)});
    QTRY_VERIFY(qAbs(m_player->current() - (at - 2500)) <= 5);
    QCOMPARE(get(player, "Position").toLongLong(), m_player->current() * 1000);
    // past the end moves to the next song
    call(player, "Seek", {qlonglong(60000000)});
    // About 1.5 s plus 60 s is well past the ten seconds, so the queue is asked for the next song
    // once.
    QCOMPARE(m_queue.next, 1);
}

void MprisTaskbarTest::secondCopyTakesItsOwnName()
{
    const QString other = QStringLiteral("other");
    // A connection of its own plays the part of another process; the taskbar from init already
    // owns the plain name.
    MprisTaskbar second(QDBusConnection::connectToBus(QDBusConnection::SessionBus, other));
    QString why;
    // Finding the plain name taken is not a failure: start succeeds under a name with .instance
    // added.
    QVERIFY2(second.start(&why), qPrintable(why));
    QVERIFY(second.busName().startsWith(MprisTaskbar::serviceName + ".instance"));
    QVERIFY(client().interface()->isServiceRegistered(second.busName()));
    QDBusConnection::disconnectFromBus(other);

    // A name that was never opened gives an unconnected QDBusConnection; start then returns false
    // and puts the reason into why.
    MprisTaskbar noBus(QDBusConnection(QStringLiteral("never connected")));
    QVERIFY(!noBus.start(&why));
    QVERIFY(why.contains("no session bus"));
}

WVN_TEST_MAIN(MprisTaskbarTest)
#include "mpris_taskbar_test.moc"
