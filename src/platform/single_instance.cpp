#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <optional>

LocalSingleInstance::LocalSingleInstance(QString name, QString folder, QObject *parent)
    : ISingleInstance(parent)
    , m_name(std::move(name))
    , m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

LocalSingleInstance::~LocalSingleInstance()
{
    if (m_server)
        m_server->close();
}

QString LocalSingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".sock"));
}

QByteArray LocalSingleInstance::encode(const QStringList &arguments)
{
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> LocalSingleInstance::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &v : doc.array())
        list << (v.isString() ? v.toString() : v.toVariant().toString());
    return list;
}

ISingleInstance::Claim LocalSingleInstance::claim(const QStringList &arguments)
{
    QDir dir(m_folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        m_error = QStringLiteral("cannot make %1").arg(m_folder);
        return Claim::Failed;
    }
    // the runtime folder is the user's alone; a folder given to us is made so
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    m_lock = std::make_unique<QLockFile>(dir.filePath(m_name + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0); // a lock of a dead process is stale whatever its age
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        if (handOver(arguments))
            return Claim::HandedOver;
        return Claim::Failed;
    }

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(16);
    // holding the lock, any socket of that name was left by a process that has ended
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        m_error = m_server->errorString();
        return Claim::Failed;
    }
    connect(m_server, &QLocalServer::newConnection, this, &LocalSingleInstance::onConnection);
    return Claim::First;
}

bool LocalSingleInstance::handOver(const QStringList &arguments)
{
    // The first process may hold the lock and not listen yet: try for a short while.
    // This runs before the later process has any window, and it ends right after.
    const QByteArray message = encode(arguments);
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            socket.write(message);
            socket.flush();
            const bool written = socket.bytesToWrite() == 0 || socket.waitForBytesWritten(int(deadline.remainingTime()));
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            if (written)
                return true;
            m_error = socket.errorString();
            return false;
        }
        m_error = socket.errorString();
        QThread::msleep(50);
    }
    return false;
}

void LocalSingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > maxMessageBytes) {
                buffer->clear();
                socket->abort();
            }
        });
        const auto finish = [this, socket, buffer] {
            buffer->append(socket->readAll());
            socket->deleteLater();
            if (buffer->isEmpty() || buffer->size() > maxMessageBytes)
                return;
            if (const auto list = decode(*buffer))
                emit received(*list);
        };
        // a sender that wrote and left before we looked is read at once
        if (socket->state() != QLocalSocket::ConnectedState) {
            finish();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, this, finish);
    }
}
