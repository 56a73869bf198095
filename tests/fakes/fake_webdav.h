#pragma once

#include "entity/webdav_entity.h"
#include "fakes/fake_service.h"

#include <QMap>

#include <functional>
#include <memory>

// An RSA key pair as the service and a deployment hold it: the service encrypts the
// credential fields of a connection record with the public half; the program is given
// the private half (PEM) as its deployment setting.
class FakeRsaKey {
public:
    FakeRsaKey();
    ~FakeRsaKey();
    FakeRsaKey(const FakeRsaKey &) = delete;
    FakeRsaKey &operator=(const FakeRsaKey &) = delete;
    QString privatePem() const { return m_privatePem; }
    // One RSA block (PKCS#1 v1.5) of the UTF-8 text, as hexadecimal.
    QString encrypt(const QString &text) const;

private:
    struct Key;
    std::unique_ptr<Key> m_key;
    QString m_privatePem;
};

// The answers of a loopback stand-in of a WebDAV server: a 207 multistatus of
// responses, and one that lists a single folder (a connection's check).
struct FakeDavReplies {
    static QByteArray response(const QByteArray &href, const QByteArray &props,
                               const QByteArray &status = "HTTP/1.1 200 OK");
    static QByteArray listing(const QByteArray &responses);
    static FakeReply multistatus(const QByteArray &xml);
    static FakeReply folder(const QByteArray &href);
};

// The maker's WebDAV connection store on a FakeService: each signed-in user's own
// connections (answered in the clear in the user's list), one record by id with its
// link, user name and password encrypted as the service does (a private one only to
// its owner), and add, edit and remove, refused to anyone but the owner. A request's
// user is read from its JwtUser header through `sessionUid`; none answers 4000.
class FakeWebdavConnections {
public:
    FakeWebdavConnections(FakeService &http, std::function<qint64(const QByteArray &jwt)> sessionUid);

    const FakeRsaKey &key() const { return m_key; }
    // The records by id, owners in `uid`.
    QMap<qint64, WebdavEntity_c> records;

private:
    void install();
    qint64 uidOf(const FakeRequest &r) const;

    FakeService &m_http;
    std::function<qint64(const QByteArray &)> m_sessionUid;
    FakeRsaKey m_key;
    qint64 m_nextId = 300;
};
