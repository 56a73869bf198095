#pragma once

#include <functional>

#include "support/dav_server.h"

// A real Apache httpd with mod_dav: "/dav/" needs Basic authentication, "/digest/"
// Digest authentication, "/open/" none; over https too when asked (DavServer).
class ApacheDav : public DavServer {
public:
    QString kind() const override { return QStringLiteral("apache"); }

    QString openUrl() const;   // origin() + "/open/"
    QString digestUrl() const; // origin() + "/digest/"
    // Writes a file below "/dav/" (`path` relative) or "/open/"; false on failure.
    using DavServer::putFile;
    bool putFile(const QString &path, const QByteArray &bytes, bool open) const;
    // The same below "/digest/".
    bool putDigestFile(const QString &path, const QByteArray &bytes) const;
    // Lines of the access log: "<method> <path> <status> <user or ->". Apache writes a
    // request's line after its answer went out: a test that just had its answer waits
    // for the line (waitLog, up to `ms`) before it reads.
    QStringList accessLog() const;
    QStringList waitLog(const std::function<bool(const QStringList &)> &enough, int ms = 10000) const;

    static const QString realm; // the Digest realm

protected:
    bool launch(QString *error) override;
    QString startLog() const override;
};
