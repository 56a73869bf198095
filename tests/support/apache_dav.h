#pragma once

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
    // Lines of the access log: "<method> <path> <status> <user or ->".
    QStringList accessLog() const;

    static const QString realm; // the Digest realm

protected:
    bool launch(QString *error) override;
    QString startLog() const override;
};
