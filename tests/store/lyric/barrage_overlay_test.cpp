// test-label: overlay
#include "store/lyric/barrage_overlay.h"
#include "quillon/util/setting_keys/lyric.h"
#include "support/memory_settings_rows.h"
#include "support/overlay_peer.h"
#include "support/popup_double.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include "support/wait.h"

#include <QTcpSocket>
#include <QtEndian>

#include <algorithm>
#include <vector>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

constexpr int kNetMs = 20000; // loopback answers; generous for a loaded machine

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
    void strangersAreHeldFewAndShort();
    void stateFollowsTheStartData();
    void noCompositorRefusesWithAToast();
    void processExitLeavesTheRow();
    void initRestoresFromRow_data();
    void initRestoresFromRow();
    void failuresAndRepeats();
    void messageOverTheCapIsNotSent();

private:
    void startConnected();
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<MemorySettingsRows> m_rows;
    std::unique_ptr<RecordingOverlayPeer> m_peer;
    std::unique_ptr<WvnBarrageOverlay> m_overlay;
    bool m_desktop = true;
};

void BarrageOverlayTest::init()
{
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    m_rows = std::make_unique<MemorySettingsRows>();
    m_peer = std::make_unique<RecordingOverlayPeer>();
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

void BarrageOverlayTest::strangersAreHeldFewAndShort()
{
    m_peer->sendSecret = false;
    wait(m_overlay->show());
    QTRY_VERIFY_WITH_TIMEOUT(m_peer->connected(), kNetMs);
    const quint16 port = quint16(m_peer->args.value(1).toUInt());
    // a hello announced longer than the secret is dropped at once, not read to its end
    QTcpSocket talker;
    QObject::connect(&talker, &QTcpSocket::connected, [&talker] {
        QByteArray header(4, Qt::Uninitialized);
        qToBigEndian<quint32>(BarrageFrameReader::maxPayload - 1, header.data());
        talker.write(header + QByteArray(64 * 1024, 'x'));
    });
    talker.connectToHost(WvnBarrageOverlay::host(), port);
    QTRY_VERIFY_WITH_TIMEOUT(talker.state() == QAbstractSocket::UnconnectedState, kNetMs);

    // a crowd that says nothing keeps a few sockets at most, the oldest going first
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int i = 0; i < 3 * WvnBarrageOverlay::maxUnproven; ++i)
        crowd.push_back(intruder(port, QByteArray()));
    const auto stillConnected = [&crowd] {
        return int(std::count_if(crowd.begin(), crowd.end(),
                                 [](const auto &s) { return s->state() == QAbstractSocket::ConnectedState; }));
    };
    QTRY_COMPARE_WITH_TIMEOUT(stillConnected(), WvnBarrageOverlay::maxUnproven, kNetMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_peer->connected(), kNetMs);
    // the lyric process coming after them is heard at once
    QSignalSpy proven(m_overlay.get(), &WvnBarrageOverlay::connected);
    auto ours = intruder(port, m_peer->secret);
    QTRY_COMPARE_WITH_TIMEOUT(proven.count(), 1, kNetMs);
    QVERIFY(m_overlay->isConnected());
}

void BarrageOverlayTest::stateFollowsTheStartData()
{
    // what the lyric shows now goes right after the start data, which clear it
    m_overlay->feed.sendState = [this] {
        m_overlay->outData(BarrageMsg_c{BarrageMsg_c::cmdLine, Json::object({{"id", 7}, {"content", "故事的小黄花"}})});
        m_overlay->outData(BarrageMsg_c{BarrageMsg_c::cmdPlaying, Json(false)});
    };
    startConnected();
    m_clock->advance(WvnBarrageOverlay::initDataDelayMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->cmds(), (QList<qint64>{10, 4, 5, 6, 103, 101, 1006}), kNetMs);

    // a line too long for a frame is not sent: the lyric process would end on it
    m_overlay->outData(BarrageMsg_c{BarrageMsg_c::cmdLine,
                                    Json::object({{"id", 8}, {"content", std::string(BarrageFrameReader::maxPayload, 'x')}})});
    m_overlay->outData(BarrageMsg_c{BarrageMsg_c::cmdSelect, Json(8)});
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->cmds().size(), 8, kNetMs);
    QCOMPARE(m_peer->cmds().last(), 110);
    QVERIFY(m_peer->connected());
}

void BarrageOverlayTest::noCompositorRefusesWithAToast()
{
    ScriptedPopup popups;
    m_rows->rows.insert(qint64(WvnSettingKey::OverlayShown), QStringLiteral("true"));
    m_overlay->desktopComposites = [] { return false; };
    wait(m_overlay->show());
    QCOMPARE(m_peer->starts, 0);
    QVERIFY(!m_overlay->isShowOverlay());
    QCOMPARE(popups.toasts(), QStringList{WvnBarrageOverlay::noCompositorTip()});
    // the wish stays for a start under a compositor
    QCOMPARE(m_rows->rows.value(qint64(WvnSettingKey::OverlayShown)), QStringLiteral("true"));
    m_overlay->desktopComposites = [] { return true; };
    wait(m_overlay->show());
    QCOMPARE(m_peer->starts, 1);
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
