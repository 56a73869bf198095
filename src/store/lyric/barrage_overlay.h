#pragma once

#include "entity/barrage_msg.h"
#include "manager/overlay_switch_port.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QProcess;
class QTcpServer;
class QTcpSocket;

// Starts the desktop lyric's process. Tests put a peer of their own in its place.
class IOverlayProcess {
public:
    virtual ~IOverlayProcess() = default;
    // False when it cannot be started. `onExit` runs once when the process ends, with
    // true when it never started.
    virtual bool start(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                       std::function<void(bool failedToStart)> onExit) = 0;
};

// The real one: a child process whose output goes to ours.
class QProcessOverlay final : public IOverlayProcess {
public:
    QProcessOverlay();
    ~QProcessOverlay() override;
    bool start(const QString &program, const QStringList &args, const QProcessEnvironment &env,
               std::function<void(bool failedToStart)> onExit) override;

private:
    std::unique_ptr<QProcess> m_process;
};

// The main process's side of the desktop lyric: switches it on (a loopback server, the
// lyric process started with the server's port, the initial data once it connected)
// and off, remembers across runs whether it was on, and writes the messages.
//
// Only the process this show() started may speak for the overlay: it gets a one-time
// secret in its environment and must send it as its first frame; every other
// connection, and any connection after the first proven one, is closed unread.
class WvnBarrageOverlay : public QObject, public IOverlaySwitchPort {
    Q_OBJECT
    Q_PROPERTY(bool isShowOverlay READ isShowOverlay NOTIFY isShowOverlayChanged)
public:
    static constexpr qint64 initDataDelayMs = 1000;
    static constexpr qint64 closeDelayMs = 500;
    // a connection that has not proven itself by then is closed
    static constexpr qint64 helloTimeoutMs = 10000;
    // connections waiting to prove themselves at once; a newer one pushes the oldest out
    static constexpr int maxUnproven = 8;
    static QString marker();   // the lyric process's first argument
    static QString host();     // the loopback address both sides use
    static const char *secretEnv();

    // What the initial data and the append text are made of; an empty one sends null.
    struct Feed {
        std::function<Json()> screenInfo; // command 4
        std::function<Json()> initData;   // command 5
        std::function<Json()> screenMask; // command 6
        std::function<bool()> isDesktopKind;
        // "-- name•artist" of the current song; none without one
        std::function<std::optional<QString>()> appendInfo;
        // Sends what the lyric shows now, after the initial data (which clear it): the
        // current line and select id, and the playing, visible and taskbar flags.
        std::function<void()> sendState;
    };

    explicit WvnBarrageOverlay(IOverlayProcess *process, QObject *parent = nullptr);
    ~WvnBarrageOverlay() override;

    Feed feed;
    // The program the lyric process runs: this program, by its absolute path.
    QString program;
    // Whether the desktop blends see-through pixels (a compositing manager runs);
    // without, show() refuses with a toast: the lyric would be a black band over
    // other programs.
    std::function<bool()> desktopComposites;
    static QString noCompositorTip();
    // What starts the lyric process (a test's recorder in place of a child process).
    IOverlayProcess *process() const { return m_process; }
    void setProcess(IOverlayProcess *process) { m_process = process; }

    // Once per process; in the main application it restores the overlay that was on.
    QCoro::Task<> init(bool isMainApp);
    bool isShow() override;
    QCoro::Task<> show() override;
    // Tells the lyric process to end, then lets the sockets go 500 ms later.
    QCoro::Task<> close() override;
    bool isShowOverlay() const { return m_isShowOverlay; }
    // Row 1110001: "true" while on, no row while off.
    QCoro::Task<> saveState();

    // Writes the message to the proven connection; dropped without one.
    void outData(const BarrageMsg_c &message);
    // Command 103 with the current song's caption, in the desktop kind only.
    void sendDesktopAppendInfo();
    bool isConnected() const;
    // The server's port while it is bound, else 0.
    quint16 serverPort() const;

signals:
    void isShowOverlayChanged();
    // The lyric process proved itself and its initial data are due.
    void connected();

private:
    void setShowOverlay(bool on);
    void onNewConnection();
    void onHello(QTcpSocket *socket, const QByteArray &payload);
    void sendInitData();
    void dropSockets();

    IOverlayProcess *m_process;
    QPointer<QTcpServer> m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_secret;
    bool m_isShowOverlay = false;
    bool m_initDone = false;
    ClockTimer m_initTimer;
    void dropUnproven(QTcpSocket *socket);
    // connections that have not proven themselves yet, each with its grace timer and
    // its place in the order they came
    struct Unproven {
        quint64 order = 0;
        std::unique_ptr<ClockTimer> timer;
    };
    std::map<QTcpSocket *, Unproven> m_pending;
    quint64 m_arrivals = 0;
    Generation m_shows; // an earlier process's exit leaves a newer show alone
    AliveToken m_alive;
};
