#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real Apache httpd with mod_dav on a loopback port, its configuration and files
// in a temporary folder: "/dav/" needs Basic authentication, "/open/" does not.
class ApacheDav {
public:
    ApacheDav();
    ~ApacheDav();
    ApacheDav(const ApacheDav &) = delete;
    ApacheDav &operator=(const ApacheDav &) = delete;

    // Starts the server and waits until it answers; false with the reason.
    bool start(QString *error);

    QString origin() const;  // "http://127.0.0.1:<port>"
    QString davUrl() const;  // origin() + "/dav/"
    QString openUrl() const; // origin() + "/open/"
    // Writes a file below "/dav/" (`path` relative) or "/open/"; false on failure.
    bool putFile(const QString &path, const QByteArray &bytes, bool open = false) const;
    // Lines of the access log: "<method> <path> <status> <user or ->".
    QStringList accessLog() const;

    static const QString user;     // "dav"
    static const QString password; // "s3cret"

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
