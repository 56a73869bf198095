/*
 * Builds WebDAV XML replies and fakes a service that stores WebDAV connection records per user.
 * FakeWebdavConnections registers its handlers on the FakeService once, in its constructor; they
 * share `records`, and each first turns the JwtUser header into a user id through uidOf, with a
 * negative id ending the request with code 4000. Looking up a record by id sends its link and
 * credentials encrypted with a FakeRsaKey, which also keeps its private key as PEM text. The
 * handlers hold a pointer to the object, so it must outlive the requests.
 */
#include "fakes/fake_webdav.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

// The parts are joined as they are, so the caller must pass href and props already escaped for
// XML. The "d:" prefix is declared by listing, so the result has to be placed inside one.
QByteArray FakeDavReplies::response(const QByteArray &href, const QByteArray &props, const QByteArray &status)
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props + "</d:prop><d:status>" + status
         + "</d:status></d:propstat></d:response>";
}

QByteArray FakeDavReplies::listing(const QByteArray &responses)
{
    return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">" + responses + "</d:multistatus>";
}

FakeReply FakeDavReplies::multistatus(const QByteArray &xml)
{
    FakeReply r = FakeReply::bytes(xml, "application/xml; charset=utf-8");
    // 207 is Multi-Status, the status WebDAV uses for this kind of body.
    r.status = 207;
    return r;
}

// The one entry is the folder itself, so it reads as a folder without children.
FakeReply FakeDavReplies::folder(const QByteArray &href)
{
    return multistatus(listing(response(href, "<d:resourcetype><d:collection/></d:resourcetype>")));
}

// EVP_PKEY_free accepts null, so a Key that was never filled can be destroyed too.
struct FakeRsaKey::Key {
    EVP_PKEY *pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

// Makes a new 2048-bit key for each object, so text encrypted by one cannot be read with the
// private key of another.
FakeRsaKey::FakeRsaKey() : m_key(std::make_unique<Key>())
{
    m_key->pkey = EVP_RSA_gen(2048);
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, m_key->pkey, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // `data` points into the BIO's own buffer, so the text must be copied before BIO_free.
    m_privatePem = QString::fromLatin1(data, n);
    BIO_free(bio);
}

// Defined here because the unique_ptr needs the complete Key type to delete it.
FakeRsaKey::~FakeRsaKey() = default;

// Gives the ciphertext as hex: 256 bytes for this key, so 512 characters. PKCS #1 padding takes at
// least 11 bytes, so the text may have at most 245 bytes in UTF-8. The padding is random, so the
// same text encrypts differently each time; compare after decrypting.
QString FakeRsaKey::encrypt(const QString &text) const
{
    const QByteArray plain = text.toUtf8();
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(m_key->pkey, nullptr);
    EVP_PKEY_encrypt_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    size_t len = 0;
    // With a null output this call just reports the room needed; the second one encrypts and sets
    // the real length.
    EVP_PKEY_encrypt(ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(plain.constData()), size_t(plain.size()));
    QByteArray out(qsizetype(len), Qt::Uninitialized);
    EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                     reinterpret_cast<const unsigned char *>(plain.constData()), size_t(plain.size()));
    EVP_PKEY_CTX_free(ctx);
    out.resize(qsizetype(len));
    return QString::fromLatin1(out.toHex());
}

FakeWebdavConnections::FakeWebdavConnections(FakeService &http, std::function<qint64(const QByteArray &)> sessionUid)
    : m_http(http)
    , m_sessionUid(std::move(sessionUid))
{
    install();
}

qint64 FakeWebdavConnections::uidOf(const FakeRequest &r) const
{
    const QByteArray jwt = r.header("JwtUser");
    // A missing header and a missing resolver both count as not signed in. The resolver must
    // return a negative number for a token it does not know.
    return jwt.isEmpty() || !m_sessionUid ? -1 : m_sessionUid(jwt);
}

void FakeWebdavConnections::install()
{
    const auto reply = [](int code, Json data = Json::object()) {
        return FakeReply::envelope(code, std::move(data), code == 2000 ? QString() : QStringLiteral("fake %1").arg(code));
    };
    m_http.on(QStringLiteral("/api/webdav/get/create/webdav"), [this, reply](const FakeRequest &r) {
        const qint64 uid = uidOf(r);
        if (uid < 0)
            return reply(4000);
        Json list = Json::array();
        // Records of other users are left out, even those with access 200, which can still be
        // fetched by id.
        for (const WebdavEntity_c &c : std::as_const(records))
            if (c.uid == uid)
                list.push_back(c.toJson());
        return reply(2000, list);
    });
    m_http.on(QStringLiteral("/api/webdav/get/webdav"), [this, reply](const FakeRequest &r) {
        const qint64 uid = uidOf(r);
        if (uid < 0)
            return reply(4000);
        // The checks go from request to record: 4010 for an id that is no number, 4012 for no such
        // record, 4011 for another user's record unless its access is 200.
        bool ok = false;
        const qint64 id = r.query.queryItemValue(QStringLiteral("id")).toLongLong(&ok);
        if (!ok)
            return reply(4010);
        if (!records.contains(id))
            return reply(4012);
        // A copy, so that encrypting leaves the stored record as it was; otherwise a second
        // request would encrypt it again. Empty fields stay empty.
        WebdavEntity_c c = records.value(id);
        if (c.uid != uid && c.access != 200)
            return reply(4011);
        // the credentials of every record answered by id travel encrypted
        for (QString *field : {&c.link, &c.username, &c.passwd})
            if (!field->isEmpty())
                *field = m_key.encrypt(*field);
        return reply(2000, c.toJson());
    });
    m_http.on(QStringLiteral("/api/webdav/add/create/webdav"), [this, reply](const FakeRequest &r) {
        const qint64 uid = uidOf(r);
        if (uid < 0)
            return reply(4000);
        const Json j = r.json();
        // Name and link have to be present, though they may be empty; the other fields fall back
        // to defaults.
        if (!j.is_object() || !j.contains("name") || !j.contains("link"))
            return reply(4010);
        WebdavEntity_c c;
        // The counter does not go back when a record is removed, so its number is not handed out
        // again.
        c.id = ++m_nextId;
        c.uid = uid;
        c.state = 200;
        c.access = j.value("access", 0);
        c.name = QString::fromStdString(j.value("name", std::string()));
        c.depict = QString::fromStdString(j.value("depict", std::string()));
        c.link = QString::fromStdString(j.value("link", std::string()));
        c.username = QString::fromStdString(j.value("username", std::string()));
        c.passwd = QString::fromStdString(j.value("passwd", std::string()));
        c.selfSignedCertPEM = QString::fromStdString(j.value("pem", std::string()));
        records.insert(c.id, c);
        return reply(2000, c.id);
    });
    m_http.on(QStringLiteral("/api/webdav/set/webdav"), [this, reply](const FakeRequest &r) {
        const qint64 uid = uidOf(r);
        if (uid < 0)
            return reply(4000);
        const QUrlQuery form = r.form();
        const qint64 id = form.queryItemValue(QStringLiteral("id")).toLongLong();
        // Here a missing record is 4010, not 4012 as in the lookup. The test must come before
        // records[id], which would insert a blank record.
        if (!records.contains(id))
            return reply(4010);
        WebdavEntity_c &c = records[id];
        // Access 200 lets others read a record, not change it.
        if (c.uid != uid)
            return reply(4001);
        // A field that was not sent keeps its value, while one sent empty is cleared: "passwd="
        // removes the password, leaving it out does not.
        const auto take = [&form](const char *key, QString &into) {
            if (form.hasQueryItem(QString::fromLatin1(key)))
                into = form.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
        };
        take("name", c.name);
        take("depict", c.depict);
        take("link", c.link);
        take("username", c.username);
        take("passwd", c.passwd);
        take("pem", c.selfSignedCertPEM);
        return reply(2000);
    });
    m_http.on(QStringLiteral("/api/webdav/remove/create/webdav"), [this, reply](const FakeRequest &r) {
        const qint64 uid = uidOf(r);
        if (uid < 0)
            return reply(4000);
        // The id comes from the query here, not from the form as in the change above.
        const qint64 id = r.query.queryItemValue(QStringLiteral("id")).toLongLong();
        if (!records.contains(id))
            return reply(4010);
        if (records.value(id).uid != uid)
            return reply(4001);
        records.remove(id);
        return reply(2000);
    });
}
