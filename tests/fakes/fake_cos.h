#pragma once

#include "fakes/fake_service.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// The maker's object storage as its service hands it out, on a FakeService: upload
// URLs for a file's digests (4013 with the stored name when it holds the file
// already), presigned PUTs that check the length and the MD5 header, and download URLs.
class FakeCos {
public:
    static constexpr const char *uploadUrlPath = "/api/proxy/cos/upload/geturl";
    static constexpr const char *downloadUrlPath = "/api/proxy/cos/down/geturl";
    static constexpr const char *putPath = "/cos/put";

    explicit FakeCos(FakeService &service);

    // Stored objects by name.
    QHash<QString, QByteArray> objects;
    // The status every PUT gets; anything but 200 stores nothing.
    int putStatus = 200;

    // Stores an object as an earlier upload would have.
    void store(const QString &name, const QByteArray &bytes);
    static QString downloadUrl(const QString &name) { return QStringLiteral("https://cos.example.test/") + name; }

private:
    FakeReply uploadUrl(const FakeRequest &r);
    FakeReply put(const FakeRequest &r);
    FakeReply downloadUrl(const FakeRequest &r);

    FakeService &m_service;
};
