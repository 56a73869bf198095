/*
 * Plays the far end of the overlay's socket inside the test's own process. start() keeps what it
 * was launched with and begins a TCP connection; the secret and the incoming frames then move
 * through socket signals, so a test has to let the event loop run before it looks at received,
 * cmds() or connected().
 */
#pragma once

#include "store/lyric/barrage_overlay.h"

#include <QTcpSocket>

#include <functional>
#include <memory>

// Stands in for the lyric process: connects to the port it is given, proves itself
// with the secret from its environment (unless told otherwise) and records every frame.
class RecordingOverlayPeer final : public IOverlayProcess {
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
    // Kept for the test to call when it wants the process to end; nothing in this class calls it.
    std::function<void(bool)> onExit;

    bool start(const QString &prog, const QStringList &a, const QProcessEnvironment &env,
               std::function<void(bool)> exit) override
    {
        ++starts;
        // A scripted failure still counts in starts, but leaves the launch data and the socket as
        // they were.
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
        // Returns before the connection stands, so true means begun; a missing second argument
        // gives port 0.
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
