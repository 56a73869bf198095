#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A real WebDAV server from Debian, started by the test on loopback ports with its
// configuration and files in a temporary folder. Its share "/dav/" asks for Basic
// authentication (user "dav", password "s3cret"); with TLS asked for before start,
// the same share is served over https too, with a self-signed certificate for
// 127.0.0.1 that the fixture makes with openssl. Each server adds what it has of its
// own (ApacheDav: a Digest share and an open one; RcloneDav: OPTIONS answered to anyone).
class DavServer {
public:
    virtual ~DavServer();
    DavServer(const DavServer &) = delete;
    DavServer &operator=(const DavServer &) = delete;

    // "apache", "rclone"
    virtual QString kind() const = 0;
    // Starts the server and waits until it answers; false with the reason.
    bool start(QString *error);
    // Serve https too (before start).
    void enableTls() { m_tls = true; }

    QString origin() const;    // "http://127.0.0.1:<port>"
    QString davUrl() const;    // origin() + "/dav/"
    QString tlsOrigin() const; // "https://127.0.0.1:<tls port>"
    QString tlsDavUrl() const; // tlsOrigin() + "/dav/"
    QByteArray certPem() const; // the server's certificate
    // Writes a file below "/dav/" (`path` relative); false on failure.
    bool putFile(const QString &path, const QByteArray &bytes) const;
    // A file below "/dav/" as the server holds it; empty when absent.
    QByteArray davFile(const QString &path) const;
    bool davExists(const QString &path) const;
    bool removeFile(const QString &path) const;

    static const QString user;     // "dav"
    static const QString password; // "s3cret"

protected:
    DavServer();
    // Writes what the server needs into root() and starts its processes (run()).
    virtual bool launch(QString *error) = 0;
    QString root() const { return m_dir.path(); }
    quint16 port() const { return m_port; }
    quint16 tlsPort() const { return m_tlsPort; }
    bool tls() const { return m_tls; }
    // Starts a process of the server, ended with the fixture.
    QProcess &run(const QString &program, const QStringList &args);
    // Folders and files the server's own user must reach.
    static void openUp(const QString &path);
    static bool writeText(const QString &path, const QByteArray &text);
    bool writeUnder(const QString &top, const QString &path, const QByteArray &bytes) const;
    // What the server said, for a failed start.
    virtual QString startLog() const;

private:
    bool waitForPort(quint16 port, QString *error) const;

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    bool m_tls = false;
};

// `rclone serve webdav` over the share: Basic authentication, OPTIONS answered without
// credentials (so only an authenticated request proves a password), no Digest, and
// If-None-Match on PUT not honoured (a file of that name is replaced).
class RcloneDav : public DavServer {
public:
    QString kind() const override { return QStringLiteral("rclone"); }

protected:
    bool launch(QString *error) override;
};
