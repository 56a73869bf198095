#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running process per user and name. The first process to claim a name keeps it
// and hears every later start; a later process hands its arguments to the first and ends.
class ISingleInstance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    enum class Claim {
        First,     // this process keeps the name and listens
        HandedOver, // another process runs; the arguments went to it
        Failed,    // neither: no channel could be opened (logged by the caller)
    };

    virtual Claim claim(const QStringList &arguments) = 0;

signals:
    // A later start's arguments, on the UI thread.
    void received(const QStringList &arguments);
};

// Over a local socket in a folder only this user can enter, with user-only access on
// the socket itself; a lock file decides which process is first, so a socket left by a
// crashed process is replaced and two starts at once never both listen.
class LocalSingleInstance final : public ISingleInstance {
    Q_OBJECT
public:
    // `folder`: where the socket and its lock live; empty for the user's runtime folder.
    explicit LocalSingleInstance(QString name, QString folder = QString(), QObject *parent = nullptr);
    ~LocalSingleInstance() override;

    Claim claim(const QStringList &arguments) override;

    QString socketPath() const;
    QString lastError() const { return m_error; }

    // The longest list a later start may hand over.
    static constexpr qint64 maxMessageBytes = 1 << 20;
    // The JSON array of texts a later start writes, and its reading; none for anything else.
    static QByteArray encode(const QStringList &arguments);
    static std::optional<QStringList> decode(const QByteArray &bytes);

private:
    bool handOver(const QStringList &arguments);
    void onConnection();

    QString m_name;
    QString m_folder;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
