#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real Apache httpd with mod_dav on a loopback port, its configuration and files
// in a temporary folder: "/dav/" needs Basic authentication, "/digest/" Digest
// authentication, "/open/" none. With TLS asked for before start, the same folders
// are served over https on a second port, with a self-signed certificate for
// 127.0.0.1 that the fixture makes with openssl.
class ApacheDav {
public:
    ApacheDav();
    ~ApacheDav();
    ApacheDav(const ApacheDav &) = delete;
    ApacheDav &operator=(const ApacheDav &) = delete;

    // Starts the server and waits until it answers; false with the reason.
    bool start(QString *error);
    // Serve https too (before start).
    void enableTls() { m_tls = true; }

    QString origin() const;  // "http://127.0.0.1:<port>"
    QString davUrl() const;  // origin() + "/dav/"
    QString openUrl() const; // origin() + "/open/"
    QString digestUrl() const; // origin() + "/digest/"
    QString tlsOrigin() const; // "https://127.0.0.1:<tls port>"
    QByteArray certPem() const; // the server's certificate
    // Writes a file below "/dav/" (`path` relative) or "/open/"; false on failure.
    bool putFile(const QString &path, const QByteArray &bytes, bool open = false) const;
    // The same below "/digest/".
    bool putDigestFile(const QString &path, const QByteArray &bytes) const;
    // A file below "/dav/" as the server holds it; empty when absent.
    QByteArray davFile(const QString &path) const;
    bool davExists(const QString &path) const;
    // Lines of the access log: "<method> <path> <status> <user or ->".
    QStringList accessLog() const;

    static const QString user;     // "dav"
    static const QString password; // "s3cret"
    static const QString realm;    // the Digest realm

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    bool m_tls = false;
};
