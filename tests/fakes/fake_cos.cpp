/*
 * Plays the storage's upload and download steps over one map of objects. An upload first trades
 * the file's digests for a URL, then PUTs the bytes to that URL, after which the name can be
 * turned into a download URL. The name and size travel in the URL's query, so nothing is
 * remembered between the two upload requests.
 */
#include "fakes/fake_cos.h"

#include <QCryptographicHash>

namespace {

QString hex(const QByteArray &bytes, QCryptographicHash::Algorithm a)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, a).toHex());
}

} // namespace

FakeCos::FakeCos(FakeService &service)
    : m_service(service)
{
    service.on(uploadUrlPath, [this](const FakeRequest &r) { return uploadUrl(r); });
    service.on(putPath, [this](const FakeRequest &r) { return put(r); });
    service.on(downloadUrlPath, [this](const FakeRequest &r) { return downloadUrl(r); });
}

void FakeCos::store(const QString &name, const QByteArray &bytes)
{
    objects.insert(name, bytes);
}

FakeReply FakeCos::uploadUrl(const FakeRequest &r)
{
    const QString md5 = r.query.queryItemValue(QStringLiteral("hash_md5"), QUrl::FullyDecoded);
    const QString sha1 = r.query.queryItemValue(QStringLiteral("hash_sha1"), QUrl::FullyDecoded);
    const qint64 size = r.query.queryItemValue(QStringLiteral("size"), QUrl::FullyDecoded).toLongLong();
    // A size that is missing or not a number reads as 0 and is refused. The type only has to be
    // present; its value is not looked at.
    if (md5.isEmpty() || sha1.isEmpty() || size <= 0 || !r.query.hasQueryItem(QStringLiteral("type")))
        return FakeReply::envelope(4010, Json::object(), QStringLiteral("missing"));
    // Both digests must match the same object. They are compared as lowercase hex, so uppercase
    // digests would not be recognised. The objects are hashed anew on each request, which also
    // covers those put in by store().
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (hex(*it, QCryptographicHash::Md5) == md5 && hex(*it, QCryptographicHash::Sha1) == sha1)
            return FakeReply::envelope(4013, it.key().toStdString());
    }
    const QString name = QStringLiteral("music/") + md5;
    Json data = Json::object();
    data["name"] = name;
    data["url"] = m_service.url(QStringLiteral("%1?name=%2&size=%3&q-signature=abc").arg(putPath, name).arg(size));
    return FakeReply::envelope(2000, data);
}

FakeReply FakeCos::put(const FakeRequest &r)
{
    if (r.method != "PUT")
        return FakeReply::html(405, "PUT only");
    if (putStatus != 200)
        return FakeReply::html(putStatus, "<Error><Code>AccessDenied</Code></Error>");
    // what a presigned URL checks: the declared size and the MD5 the client named
    const qint64 declared = r.query.queryItemValue(QStringLiteral("size"), QUrl::FullyDecoded).toLongLong();
    // The body's length, the Content-Length header and the size in the URL must all agree, and the
    // MD5 is taken from the received bytes, so a truncated or altered body stores nothing.
    if (r.body.size() != declared || r.header("content-length").toLongLong() != declared
        || QString::fromLatin1(r.header("x-cos-meta-md5")) != hex(r.body, QCryptographicHash::Md5))
        return FakeReply::html(400, "<Error><Code>BadDigest</Code></Error>");
    objects.insert(r.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), r.body);
    return FakeReply::bytes(QByteArray());
}

FakeReply FakeCos::downloadUrl(const FakeRequest &r)
{
    // An empty name gets 4010 and an unknown one 4004. The URL comes from the static overload and
    // does not lead back to this service.
    const QString name = r.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
    if (name.isEmpty())
        return FakeReply::envelope(4010);
    if (!objects.contains(name))
        return FakeReply::envelope(4004);
    return FakeReply::envelope(2000, downloadUrl(name).toStdString());
}
