/*
 * Runs the desktop lyric in a child process and talks to it over a loopback TCP connection. show()
 * binds a server, starts the child with the port and a fresh secret, and the connection whose
 * first frame equals that secret becomes m_client. After a short delay the start data go out, and
 * outData() writes later messages to that one client. A non-null m_server is the "on" state from
 * which isShow() derives the published flag, and dropSockets() resets server, client, secret,
 * timer and waiting connections together. Tickets from m_shows tell a delayed close() or an old
 * exit callback that it is outdated.
 */
#include "store/lyric/barrage_overlay.h"

#include "platform/desktop_compositor.h"
#include "quillon/manager/popup.h"
#include "quillon/util/logger.h"
#include "quillon/util/setting_keys/lyric.h"
#include "quillon/util/settings_rows.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace {

const MyLogger &overlayLog()
{
    static const MyLogger log(QStringLiteral("WvnBarrageOverlay"));
    return log;
}

// Compares in time independent of where the texts differ.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // A differing bit stays set through all later ORs, so diff ends at zero only when every byte
    // matched.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray newSecret()
{
    // The 32 bytes are filled as eight quint32 values, so the size must stay a multiple of four.
    // Hex makes them 64 plain ASCII characters, which pass through an environment variable
    // unchanged.
    QByteArray raw(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(raw.data()),
                                         reinterpret_cast<quint32 *>(raw.data() + raw.size()));
    return raw.toHex();
}

} // namespace

// ---------------------------------------------------------------- the real process

QProcessOverlay::QProcessOverlay() = default;

QProcessOverlay::~QProcessOverlay()
{
    if (m_process) {
        // The signals are cut first because waitForFinished() can emit finished, and onExit must
        // not run during destruction. The wait lasts one second at most; QProcess then kills a
        // child that is still running.
        m_process->disconnect();
        // the lyric process ends by itself once our connection goes
        m_process->waitForFinished(1000);
    }
}

bool QProcessOverlay::start(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                            std::function<void(bool)> onExit)
{
    // An earlier process loses its signals, so its onExit never runs, and it is deleted later from
    // the event loop rather than here.
    if (m_process) {
        m_process->disconnect();
        m_process.release()->deleteLater();
    }
    // A bare name would be looked up along the search path, so only an absolute path to an
    // executable is accepted. On this false return onExit is not called.
    const QFileInfo exe(program);
    if (!exe.isAbsolute() || !exe.isExecutable())
        return false;
    m_process = std::make_unique<QProcess>();
    QProcess *p = m_process.get();
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->setProcessEnvironment(env);
    // Both handlers share one callback, and std::exchange empties it before the call, so it runs
    // at most once. A crash raises errorOccurred as well as finished, and only finished reports
    // it, with false.
    auto done = std::make_shared<std::function<void(bool)>>(std::move(onExit));
    QObject::connect(p, &QProcess::finished, p, [done] {
        if (auto fn = std::exchange(*done, nullptr))
            fn(false);
    });
    QObject::connect(p, &QProcess::errorOccurred, p, [done](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            if (auto fn = std::exchange(*done, nullptr))
                fn(true);
    });
    p->start(program, args);
    return true;
}

// ---------------------------------------------------------------- the controller

QString WvnBarrageOverlay::marker()
{
    return QStringLiteral("WavenestWindowsOveraly");
}

QString WvnBarrageOverlay::host()
{
    return QStringLiteral("127.0.0.1");
}

const char *WvnBarrageOverlay::secretEnv()
{
    return "WAVENEST_OVERLAY_SECRET";
}

QString WvnBarrageOverlay::noCompositorTip()
{
    return QStringLiteral("桌面没有运行合成管理器，无法显示透明的悬浮歌词");
}

// An unknown answer from the compositor check counts as yes, so show() refuses only on a definite
// no. The process pointer is kept but not owned.
WvnBarrageOverlay::WvnBarrageOverlay(IOverlayProcess *process, QObject *parent)
    : QObject(parent)
    , program(QCoreApplication::applicationFilePath())
    , desktopComposites([] { return DesktopCompositor::present().value_or(true); })
    , m_process(process)
{
}

WvnBarrageOverlay::~WvnBarrageOverlay()
{
    // Another port installed in the meantime stays in place.
    if (IOverlaySwitchPort::get() == this)
        IOverlaySwitchPort::install(nullptr);
    dropSockets();
}

QCoro::Task<> WvnBarrageOverlay::init(bool isMainApp)
{
    if (m_initDone)
        co_return;
    // Set before the first suspension, so a second call made while the row is still being read
    // returns at once.
    m_initDone = true;
    if (isMainApp) {
        ISettingsRowsPort *rows = ISettingsRowsPort::get();
        if (!rows)
            co_return;
        // This object may be destroyed while the coroutine waits, so members may be used after a
        // co_await only once the watch has been checked.
        const auto watch = m_alive.watch();
        auto reading = rows->getRow(qint64(WvnSettingKey::OverlayShown));
        const std::optional<QString> text = co_await reading;
        if (!watch)
            co_return;
        if (text) {
            // The row holds JSON text. "true" shows the overlay, "false" goes on to isShow(), and
            // unreadable text or another type, such as 1, ends init(). The last argument makes
            // parse() return a discarded value instead of throwing.
            const Json j = Json::parse(JsonHelper::toStd(*text), nullptr, false);
            if (j.is_discarded() || !j.is_boolean())
                co_return;
            if (j.get<bool>()) {
                auto showing = show();
                co_await showing;
                if (!watch)
                    co_return;
            }
        }
    }
    isShow();
}

bool WvnBarrageOverlay::isShow()
{
    // Not a plain read: the flag is first matched to the server's existence, so a call can emit
    // isShowOverlayChanged.
    setShowOverlay(!m_server.isNull());
    return m_isShowOverlay;
}

void WvnBarrageOverlay::setShowOverlay(bool on)
{
    if (m_isShowOverlay == on)
        return;
    m_isShowOverlay = on;
    emit isShowOverlayChanged();
}

QCoro::Task<> WvnBarrageOverlay::show()
{
    // Nothing suspends between this check and the assignment of m_server, so of two overlapping
    // calls the second finds the server and returns.
    if (isShow())
        co_return;
    if (desktopComposites && !desktopComposites()) {
        // the stored wish stays: the lyric comes back at a start under a compositor
        overlayLog().info(MyLogItem(QStringLiteral("show"), {QStringLiteral("no compositing manager")}));
        MyPopup::showSWinToast(noCompositorTip());
        co_return;
    }
    const Generation::Ticket ticket = m_shows.next();
    bool ok = false;
    m_server = new QTcpServer(this);
    // Port 0 lets the system pick a free port; the server must listen before the start because the
    // child gets the number as an argument.
    if (m_server->listen(QHostAddress(host()), 0)) {
        connect(m_server, &QTcpServer::newConnection, this, &WvnBarrageOverlay::onNewConnection);
        m_secret = newSecret();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(secretEnv()), QString::fromLatin1(m_secret));
        const QStringList args{marker(), QString::number(m_server->serverPort())};
        // The callback can run long after show() has ended, so it carries its own ticket and
        // watch. After a plain exit the stored row stays as it was.
        ok = m_process && m_process->start(program, args, env, [this, ticket, watch = m_alive.watch()](bool failed) {
            if (!watch || !m_shows.isCurrent(ticket))
                return;
            overlayLog().info(MyLogItem(QStringLiteral("overlay process ended"),
                                        {failed ? QStringLiteral("failed to start") : QStringLiteral("exited")}));
            dropSockets();
            setShowOverlay(false);
            // a process that never ran leaves the overlay off for the next start too
            if (failed)
                detach(saveState(), "WvnBarrageOverlay.saveState");
        });
    }
    if (!ok) {
        // Logged before dropSockets(), which lets go of the server whose error text is read here.
        overlayLog().warning(MyLogItem(QStringLiteral("show"), {QStringLiteral("cannot start the overlay process"),
                                                              m_server ? m_server->errorString() : QString()}));
        dropSockets();
    }
    // The flag must be set before saveState(), which stores what it finds there.
    setShowOverlay(ok);
    auto saving = saveState();
    co_await saving;
}

QCoro::Task<> WvnBarrageOverlay::close()
{
    if (!isShow())
        co_return;
    outData(BarrageMsg_c{BarrageMsg_c::cmdEnd, Json("")});
    const Generation::Ticket ticket = m_shows.current();
    const auto watch = m_alive.watch();
    // Gives the end message time to leave: dropSockets() aborts the socket, and abort() throws
    // away unsent bytes.
    co_await Clock::sleep(std::chrono::milliseconds(closeDelayMs));
    // a show() after this close() owns the sockets now
    if (!watch || !m_shows.isCurrent(ticket))
        co_return;
    // Outdates the ticket, so the exit callback of the process just ended finds nothing left to
    // do.
    m_shows.invalidate();
    dropSockets();
    setShowOverlay(false);
    auto saving = saveState();
    co_await saving;
}

QCoro::Task<> WvnBarrageOverlay::saveState()
{
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    if (!rows)
        co_return;
    auto writing = rows->setRow(qint64(WvnSettingKey::OverlayShown),
                                m_isShowOverlay ? std::optional<QString>(QStringLiteral("true")) : std::nullopt);
    co_await writing;
}

void WvnBarrageOverlay::dropSockets()
{
    m_initTimer.cancel();
    m_pending.clear();
    m_secret.clear();
    if (m_client) {
        // abort() can emit disconnected at once, and that handler would enter dropSockets() again
        // from inside this call.
        m_client->disconnect(this);
        m_client->abort();
        m_client->deleteLater();
    }
    m_client = nullptr;
    if (m_server) {
        m_server->disconnect(this);
        m_server->close();
        // pending connections are its children and go with it
        m_server->deleteLater();
    }
    m_server = nullptr;
}

void WvnBarrageOverlay::onNewConnection()
{
    QTcpServer *server = m_server;
    if (!server)
        return;
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        // Connections already queued when a client proved itself are turned away here without
        // being read.
        if (m_client || m_secret.isEmpty()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // a crowd of strangers holds a few sockets at most: the oldest makes room, the
        // lyric process that just connected proves itself at once
        while (int(m_pending.size()) >= maxUnproven) {
            // The map is sorted by address, so age has to come from order. With orders 3 to 10
            // waiting, 3 is dropped and the newcomer gets 11.
            const auto oldest = std::min_element(m_pending.begin(), m_pending.end(),
                                                 [](const auto &a, const auto &b) { return a.second.order < b.second.order; });
            dropUnproven(oldest->first);
        }
        // the hello is the secret and nothing more: a longer frame is not ours, and
        // nothing beyond it is kept
        const quint32 helloBytes = quint32(m_secret.size());
        // 64 characters of secret plus the 4 bytes a frame adds allow 68 bytes to be buffered.
        socket->setReadBufferSize(qint64(helloBytes) + 4);
        // Each connection has its own reader, since TCP may deliver the hello in several pieces.
        auto reader = std::make_shared<BarrageFrameReader>(helloBytes);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, reader] {
            if (m_client == socket) {
                socket->readAll(); // the lyric process has nothing more to say
                return;
            }
            const QList<QByteArray> frames = reader->feed(socket->readAll());
            if (reader->broken()) {
                dropUnproven(socket);
                return;
            }
            if (!frames.isEmpty())
                onHello(socket, frames.first());
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_client == socket) {
                // the lyric process went away (killed, or it crashed): the overlay is off
                // for now, and the row still says it was on, so the next start shows it
                dropSockets();
                setShowOverlay(false);
                return;
            }
            socket->deleteLater();
        });
        // a connection that never proves itself does not stay
        Unproven &u = m_pending[socket];
        u.order = ++m_arrivals;
        u.timer = std::make_unique<ClockTimer>();
        u.timer->start(helloTimeoutMs, [this, socket = QPointer<QTcpSocket>(socket)] {
            if (socket && socket != m_client)
                dropUnproven(socket);
        });
        // A peer that hangs up is deleted without passing through dropUnproven(); its entry would
        // otherwise keep a dangling key and take up a place.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.erase(socket); });
    }
}

void WvnBarrageOverlay::dropUnproven(QTcpSocket *socket)
{
    // The entry is erased by hand because disconnect() also removes the destroyed handler that
    // would have done it.
    m_pending.erase(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void WvnBarrageOverlay::onHello(QTcpSocket *socket, const QByteArray &payload)
{
    // The empty secret is tested before the comparison, since an empty payload would equal it.
    if (m_client || m_secret.isEmpty() || !sameSecret(payload, m_secret)) {
        overlayLog().warning(MyLogItem(QStringLiteral("overlay connection"), {QStringLiteral("refused: not the overlay process")}));
        dropUnproven(socket);
        return;
    }
    m_client = socket;
    m_pending.erase(socket);
    m_secret.clear(); // one connection per show()
    // Only listening ends here. The object must stay, because a null m_server means "off" to
    // isShow().
    if (m_server)
        m_server->close(); // later connections are refused by the system
    m_initTimer.start(initDataDelayMs, [this] { sendInitData(); });
    emit connected();
}

bool WvnBarrageOverlay::isConnected() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

quint16 WvnBarrageOverlay::serverPort() const
{
    return m_server && m_server->isListening() ? m_server->serverPort() : 0;
}

void WvnBarrageOverlay::outData(const BarrageMsg_c &message)
{
    if (!isConnected())
        return;
    const QByteArray frame = message.toFrame();
    if (frame.size() - 4 > qsizetype(BarrageFrameReader::maxPayload)) {
        // the lyric process would end on it
        overlayLog().warning(MyLogItem(QStringLiteral("outData"), {QStringLiteral("cmd %1 too long; not sent").arg(message.cmd)}));
        return;
    }
    m_client->write(frame);
}

void WvnBarrageOverlay::sendInitData()
{
    const auto value = [](const std::function<Json()> &fn) { return fn ? fn() : Json(); };
    outData(BarrageMsg_c{BarrageMsg_c::cmdNewSong, Json("")});
    outData(BarrageMsg_c{BarrageMsg_c::cmdScreenInfo, value(feed.screenInfo)});
    outData(BarrageMsg_c{BarrageMsg_c::cmdInitData, value(feed.initData)});
    outData(BarrageMsg_c{BarrageMsg_c::cmdScreenMask, value(feed.screenMask)});
    sendDesktopAppendInfo();
    // the start data cleared the lines: what shows now comes at once, not with the next line
    if (feed.sendState)
        feed.sendState();
}

void WvnBarrageOverlay::sendDesktopAppendInfo()
{
    if (!feed.isDesktopKind || !feed.isDesktopKind())
        return;
    // In the desktop kind a missing caption is sent as null, so a call without a song still
    // produces a message.
    const std::optional<QString> text = feed.appendInfo ? feed.appendInfo() : std::nullopt;
    outData(BarrageMsg_c{BarrageMsg_c::cmdAppendInfo, text ? Json(BarrageMsg_c::cutText(*text)) : Json()});
}
