// test-label: overlay
#include "store/lyric/barrage_overlay.h"
#include "quillon/util/setting_keys/lyric.h"
#include "support/memory_settings_rows.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include "support/wait.h"

#include <QTcpSocket>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

constexpr int kNetMs = 20000; // loopback answers; generous for a loaded machine

// Stands in for the lyric process: connects to the port it is given, proves itself
// with the secret from its environment (unless told otherwise) and records every frame.
class RecordingPeer final : public IOverlayProcess {
public:
    bool failStart = false;
    bool sendSecret = true;
    int starts = 0;
    QStringList args;
    QString program;
    QByteArray secret;
    std::unique_ptr<QTcpSocket> socket;
    BarrageFrameReader reader;
    QList<BarrageMsg_c> received;
    std::function<void(bool)> onExit;

    bool start(const QString &prog, const QStringList &a, const QProcessEnvironment &env,
               std::function<void(bool)> exit) override
    {
        ++starts;
        if (failStart)
            return false;
        program = prog;
        args = a;
        secret = env.value(QString::fromLatin1(WvnBarrageOverlay::secretEnv())).toLatin1();
        onExit = std::move(exit);
        socket = std::make_unique<QTcpSocket>();
        QObject::connect(socket.get(), &QTcpSocket::readyRead, [this] {
            for (const QByteArray &p : reader.feed(socket->readAll()))
                received << *BarrageMsg_c::formJsonStr(QString::fromUtf8(p));
        });
        QObject::connect(socket.get(), &QTcpSocket::connected, [this] {
            if (sendSecret)
                socket->write(BarrageMsg_c::frame(secret));
        });
        socket->connectToHost(WvnBarrageOverlay::host(), quint16(a.value(1).toUInt()));
        return true;
    }
    QList<qint64> cmds() const
    {
        QList<qint64> out;
        for (const auto &m : received)
            out << m.cmd;
        return out;
    }
    bool connected() const { return socket && socket->state() == QAbstractSocket::ConnectedState; }
};

// A socket of someone else on the machine.
std::unique_ptr<QTcpSocket> intruder(quint16 port, const QByteArray &firstFrame)
{
    auto s = std::make_unique<QTcpSocket>();
    QTcpSocket *raw = s.get();
    QObject::connect(raw, &QTcpSocket::connected, [raw, firstFrame] {
        if (!firstFrame.isNull())
            raw->write(BarrageMsg_c::frame(firstFrame));
    });
    s->connectToHost(WvnBarrageOverlay::host(), port);
    return s;
}

} // namespace

class BarrageOverlayTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showSendsInitialDataOneSecondAfterConnect();
    void closeSendsEndThenLetsGo();
    void onlyTheStartedProcessMaySpeak();
    void processExitLeavesTheRow();
    void initRestoresFromRow_data();
    void initRestoresFromRow();
    void failuresAndRepeats();
    void messageOverTheCapIsNotSent();

private:
    void startConnected();
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<MemorySettingsRows> m_rows;
    std::unique_ptr<RecordingPeer> m_peer;
    std::unique_ptr<WvnBarrageOverlay> m_overlay;
    bool m_desktop = true;
};

void BarrageOverlayTest::init()
{
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    m_rows = std::make_unique<MemorySettingsRows>();
    m_peer = std::make_unique<RecordingPeer>();
    m_overlay = std::make_unique<WvnBarrageOverlay>(m_peer.get());
    m_overlay->program = QStringLiteral("/opt/wavenest/wavenest");
    m_desktop = true;
    auto &f = m_overlay->feed;
    f.screenInfo = [] { return Json::object({{"deviceMaxLine", 960.0}, {"deviceMinLine", 540.0}}); };
    f.initData = [] { return Json::object({{"lyricOverlayType", 3}}); };
    f.screenMask = [] { return Json(); };
    f.isDesktopKind = [this] { return m_desktop; };
    f.appendInfo = [] { return std::optional<QString>(QStringLiteral("-- 晴天•周杰伦")); };
}

void BarrageOverlayTest::cleanup()
{
    m_overlay.reset();
    m_peer.reset();
    m_rows.reset();
    Clock::install(nullptr);
    m_clock.reset();
}

void BarrageOverlayTest::startConnected()
{
    wait(m_overlay->show());
    QSignalSpy proven(m_overlay.get(), &WvnBarrageOverlay::connected);
    QTRY_VERIFY_WITH_TIMEOUT(proven.count() == 1, kNetMs);
}

void BarrageOverlayTest::showSendsInitialDataOneSecondAfterConnect()
{
    startConnected();
    QCOMPARE(m_peer->program, QStringLiteral("/opt/wavenest/wavenest"));
    QCOMPARE(m_peer->args.first(), QStringLiteral("WavenestWindowsOveraly"));
    QCOMPARE(m_peer->args.value(1).toUInt(), uint(m_peer->socket->peerPort()));
    // the secret travels in the environment only
    QVERIFY(m_peer->secret.size() >= 32);
    QVERIFY(!m_peer->args.join(u' ').contains(QString::fromLatin1(m_peer->secret)));
    QVERIFY(m_overlay->isShowOverlay());
    QCOMPARE(m_rows->rows.value(qint64(WvnSettingKey::OverlayShown)), QStringLiteral("true"));

    m_clock->advance(999);
    QTest::qWait(50);
    QVERIFY(m_peer->received.isEmpty());
    m_clock->advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->cmds(), (QList<qint64>{10, 4, 5, 6, 103}), kNetMs);
    QCOMPARE(m_peer->received[0].content, Json(""));
    QCOMPARE(m_peer->received[2].content, Json::object({{"lyricOverlayType", 3}}));
    QVERIFY(m_peer->received[3].content.is_null());
    QCOMPARE(m_peer->received[4].content, Json("-- 晴天•周杰伦"));

    // outside the desktop kind the append text is not sent
    m_desktop = false;
    m_overlay->sendDesktopAppendInfo();
    m_overlay->outData(BarrageMsg_c{BarrageMsg_c::cmdSelect, Json(12)});
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->cmds().size(), 6, kNetMs);
    QCOMPARE(m_peer->cmds().last(), 110);
}

void BarrageOverlayTest::closeSendsEndThenLetsGo()
{
    startConnected();
    m_clock->advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->received.size(), 5, kNetMs);
    detach(m_overlay->close(), "test close");
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->cmds().size(), 6, kNetMs);
    QCOMPARE(m_peer->received.last().cmd, 2);
    QCOMPARE(m_peer->received.last().content, Json(""));
    m_clock->advance(499);
    QVERIFY(m_overlay->isShow());
    m_clock->advance(1);
    QTRY_VERIFY_WITH_TIMEOUT(!m_overlay->isShowOverlay(), kNetMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_rows->rows.contains(qint64(WvnSettingKey::OverlayShown)), kNetMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_peer->connected(), kNetMs);
    // closing again, and writing while off, does nothing
    const auto writes = m_rows->writes.size();
    wait(m_overlay->close());
    m_overlay->outData(BarrageMsg_c{1, Json()});
    QCOMPARE(m_rows->writes.size(), writes);
}

void BarrageOverlayTest::onlyTheStartedProcessMaySpeak()
{
    m_peer->sendSecret = false; // the child is slow to speak: others get in first
    wait(m_overlay->show());
    QTRY_VERIFY_WITH_TIMEOUT(m_peer->connected(), kNetMs);
    const quint16 port = quint16(m_peer->args.value(1).toUInt());
    auto wrong = intruder(port, QByteArray(64, 'a'));
    auto silent = intruder(port, QByteArray());
    QTRY_VERIFY_WITH_TIMEOUT(wrong->state() == QAbstractSocket::UnconnectedState, kNetMs);

    // the child proves itself; a later connection, even with the secret, is refused
    QSignalSpy proven(m_overlay.get(), &WvnBarrageOverlay::connected);
    m_peer->socket->write(BarrageMsg_c::frame(m_peer->secret));
    QTRY_COMPARE_WITH_TIMEOUT(proven.count(), 1, kNetMs);
    auto second = intruder(port, m_peer->secret);
    QTRY_VERIFY_WITH_TIMEOUT(second->state() == QAbstractSocket::UnconnectedState, kNetMs);
    // one that connected before and never proved itself is dropped after its grace time
    QCOMPARE(silent->state(), QAbstractSocket::ConnectedState);
    m_clock->advance(WvnBarrageOverlay::helloTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(silent->state() == QAbstractSocket::UnconnectedState, kNetMs);
    QVERIFY(m_peer->connected());
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->received.size(), 5, kNetMs);
    QCOMPARE(second->bytesAvailable(), 0);
    QCOMPARE(wrong->bytesAvailable(), 0);
}

void BarrageOverlayTest::processExitLeavesTheRow()
{
    startConnected();
    // killed from outside: its connection ends first, then the process
    m_peer->socket->abort();
    QTRY_VERIFY_WITH_TIMEOUT(!m_overlay->isShowOverlay(), kNetMs);
    m_clock->advance(1000);
    QTest::qWait(50);
    m_peer->onExit(false);
    QVERIFY(!m_overlay->isShowOverlay());
    QCOMPARE(m_rows->rows.value(qint64(WvnSettingKey::OverlayShown)), QStringLiteral("true"));
    // the next show starts a new process
    wait(m_overlay->show());
    QCOMPARE(m_peer->starts, 2);
}

void BarrageOverlayTest::initRestoresFromRow_data()
{
    QTest::addColumn<std::optional<QString>>("row");
    QTest::addColumn<int>("starts");
    QTest::newRow("true") << std::optional<QString>(QStringLiteral("true")) << 1;
    QTest::newRow("false") << std::optional<QString>(QStringLiteral("false")) << 0;
    QTest::newRow("yes") << std::optional<QString>(QStringLiteral("yes")) << 0;
    QTest::newRow("no row") << std::optional<QString>() << 0;
}

void BarrageOverlayTest::initRestoresFromRow()
{
    QFETCH(std::optional<QString>, row);
    QFETCH(int, starts);
    if (row)
        m_rows->rows.insert(qint64(WvnSettingKey::OverlayShown), *row);
    wait(m_overlay->init(true));
    wait(m_overlay->init(true)); // once per process
    QCOMPARE(m_peer->starts, starts);
    QCOMPARE(m_overlay->isShowOverlay(), starts == 1);
}

void BarrageOverlayTest::failuresAndRepeats()
{
    // a process that cannot start leaves the overlay off and removes the row
    m_rows->rows.insert(qint64(WvnSettingKey::OverlayShown), QStringLiteral("true"));
    m_peer->failStart = true;
    wait(m_overlay->show());
    QVERIFY(!m_overlay->isShow());
    QVERIFY(!m_rows->rows.contains(qint64(WvnSettingKey::OverlayShown)));
    // two shows start one process
    m_peer->failStart = false;
    wait(m_overlay->show());
    wait(m_overlay->show());
    QCOMPARE(m_peer->starts, 2);
    QVERIFY(m_overlay->isShow());
}

// A lyric line the main process got from outside (a task's text, say) larger than the
// lyric process reads would end that process: it is not sent, and what follows still is.
void BarrageOverlayTest::messageOverTheCapIsNotSent()
{
    startConnected();
    m_clock->advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->cmds().size(), 5, kNetMs);
    const QString huge(BarrageFrameReader::maxPayload / 3 + 1000, u'词'); // three UTF-8 bytes each: just over the cap
    m_overlay->outData(BarrageMsg_c{BarrageMsg_c::cmdLine, Json{{"id", -1}, {"content", JsonHelper::toStd(huge)}}});
    m_overlay->outData(BarrageMsg_c{BarrageMsg_c::cmdSelect, Json(12)});
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->cmds().size(), 6, kNetMs);
    QCOMPARE(m_peer->cmds().last(), 110);
    QVERIFY(!m_peer->reader.broken());
    QVERIFY(m_peer->connected());
}

WVN_TEST_MAIN(BarrageOverlayTest)
#include "barrage_overlay_test.moc"
