/*
 * Keeps a small cloud store in memory and answers its calls through handlers registered on the
 * FakeService. An upload takes two calls: uploadUrl checks the announced file and hands out a URL
 * on the same server, then put checks the bytes and adds them to stored, from which has-file, play
 * URLs and removal also work. The handlers read the public fields at each request, so a change
 * made between requests shows in the next answer. They capture this, so the object must live as
 * long as the service can call them.
 */
#include "fakes/fake_music_cloud.h"

#include <QCryptographicHash>

// The id is the MD5 in lowercase hex, an underscore and the SHA-1 in hex: 32 + 1 + 40 = 73
// characters, the length that uploadUrl demands.
QString FakeMusicCloud::idOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()) + u'_'
           + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

FakeMusicCloud::FakeMusicCloud(FakeService &service) : m_service(service)
{
    dir = Json::object();
    dir["id"] = 7;
    dir["uid"] = 1;
    dir["name"] = "root";
    dir["size"] = 0;
    dir["files"] = "[]";
    dir["dirs"] = "[]";
    dir["state"] = 200;
    service.on(rootDirPath, [this](const FakeRequest &) { return FakeReply::envelope(2000, dir); });
    service.on(vipPath, [this](const FakeRequest &) {
        Json d = Json::object();
        d["has_size"] = hasSize;
        d["uid"] = 1;
        return FakeReply::envelope(2000, d);
    });
    // A save replaces these five entries and keeps uid and state. A number missing from the form
    // is saved as 0 and a missing text as an empty one.
    service.on(setDirPath, [this](const FakeRequest &r) {
        const QUrlQuery f = r.form();
        dir["id"] = f.queryItemValue("id", QUrl::FullyDecoded).toLongLong();
        dir["name"] = f.queryItemValue("name", QUrl::FullyDecoded);
        dir["size"] = f.queryItemValue("size", QUrl::FullyDecoded).toLongLong();
        dir["files"] = f.queryItemValue("files", QUrl::FullyDecoded);
        dir["dirs"] = f.queryItemValue("dirs", QUrl::FullyDecoded);
        return FakeReply::envelope(2000, 1);
    });
    service.on(hasFilePath, [this](const FakeRequest &r) {
        const QString id = r.query.queryItemValue("hash_md5", QUrl::FullyDecoded) + u'_'
                           + r.query.queryItemValue("hash_sha1", QUrl::FullyDecoded);
        // A stored file alone is not enough: with hasFileHits off, the answer is 4004 for it too.
        if (!hasFileHits || !stored.contains(id))
            return FakeReply::envelope(4004);
        Json d = Json::object();
        d["name"] = id;
        d["size"] = stored.value(id).size();
        d["icon"] = "";
        d["lrcid"] = 55;
        d["fileName"] = "stored.mp3";
        return FakeReply::envelope(2000, d);
    });
    service.on(uploadUrlPath, [this](const FakeRequest &r) { return uploadUrl(r); });
    service.on(putPath, [this](const FakeRequest &r) { return put(r); });
    service.on(fileUrlPath, [this](const FakeRequest &r) {
        const QString name = r.query.queryItemValue("name", QUrl::FullyDecoded);
        if (!stored.contains(name))
            return FakeReply::envelope(4011);
        return FakeReply::envelope(2000, QStringLiteral("https://cloud.example.test/%1?t=100").arg(name).toStdString());
    });
    service.on(removePath, [this](const FakeRequest &r) {
        const QStringList ids = r.query.allQueryItemValues("hash", QUrl::FullyDecoded);
        if (ids.isEmpty())
            return FakeReply::envelope(4010);
        // Ids that are not stored are passed over, so removing a file twice succeeds both times.
        for (const QString &id : ids)
            stored.remove(id);
        return FakeReply::envelope(2000, 1);
    });
}

FakeReply FakeMusicCloud::uploadUrl(const FakeRequest &r)
{
    if (uploadUrlCode != 2000)
        return FakeReply::envelope(uploadUrlCode);
    const QString id = r.query.queryItemValue("hash_md5", QUrl::FullyDecoded) + u'_'
                       + r.query.queryItemValue("hash_sha1", QUrl::FullyDecoded);
    const qint64 size = r.query.queryItemValue("size", QUrl::FullyDecoded).toLongLong();
    // A missing or unreadable size converts to 0 and is refused here with the other malformed
    // requests, before the duplicate check.
    if (id.size() != 73 || size <= 0 || !r.json().is_object())
        return FakeReply::envelope(4010);
    if (stored.contains(id))
        return FakeReply::envelope(4013, id.toStdString());
    Json d = Json::object();
    d["name"] = id;
    // The announced size travels in the URL, which lets put compare it with the body without
    // remembering the upload.
    d["url"] = m_service.url(QStringLiteral("%1?name=%2&size=%3").arg(putPath, id).arg(size));
    return FakeReply::envelope(2000, d);
}

FakeReply FakeMusicCloud::put(const FakeRequest &r)
{
    if (putSilent)
        return FakeReply::silent();
    if (r.method != "PUT")
        return FakeReply::html(405, "PUT only");
    const qint64 declared = r.query.queryItemValue("size", QUrl::FullyDecoded).toLongLong();
    if (r.body.size() != declared
        || QString::fromLatin1(r.header("x-cos-meta-md5"))
               != QString::fromLatin1(QCryptographicHash::hash(r.body, QCryptographicHash::Md5).toHex()))
        return FakeReply::html(400, "BadDigest");
    // The forced status comes after the size and digest checks, so a damaged body still gets 400.
    // Nothing is stored on this path.
    if (putStatus != 200) {
        FakeReply reply = FakeReply::bytes(QByteArray());
        reply.status = putStatus;
        return reply;
    }
    stored.insert(r.query.queryItemValue("name", QUrl::FullyDecoded), r.body);
    return FakeReply::bytes(QByteArray());
}
