/*
 * Simulates a cloud drive whose files live in memory, together with the service that issues its
 * tokens. Drive calls go through a guard that compares the bearer token with accessToken; the
 * upload, download and QR addresses are open. An upload takes three steps, create, upload and
 * complete, and the file is listed only after the last. For a sign-in, a QR session is scanned and
 * then confirmed through phoneOpens(), its status then hands out an auth code, and the exchange
 * turns that into a new access token, which replaces the previous one at once. The handlers
 * capture this object, so it must outlive the requests.
 */
#include "fakes/fake_ali_drive.h"

#include "plugin/qrlogin/qr_image.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

// Drive errors use the HTTP status plus a code in the body, unlike the account service's replies,
// which put a result code in an envelope.
FakeReply aliError(int status, const char *code)
{
    Json j = Json::object();
    j["code"] = code;
    j["message"] = code;
    return FakeReply::json(j, status);
}

// Upper case is part of the contract: the create handler raises the client's hash to upper case
// before comparing it with this.
QString sha1Of(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex()).toUpper();
}

} // namespace

FakeAliDrive::FakeAliDrive(FakeService &service)
    : m_service(service)
{
    // The handlers read these objects when a request comes in, so a test can change a field after
    // construction and see it in the next reply.
    driveInfo = Json::object();
    driveInfo["name"] = "云盘用户";
    driveInfo["avatar"] = "";
    driveInfo["default_drive_id"] = "drive-1";
    driveInfo["resource_drive_id"] = "drive-2";
    driveInfo["backup_drive_id"] = "drive-1";
    vipInfo = Json::object();
    vipInfo["identity"] = "svip";
    vipInfo["level"] = "8t";
    vipInfo["expire"] = 1893456000;

    // Wraps a handler so that the token is checked before the body is parsed. The inner lambda
    // copies fn, because the parameter is gone by the time a request arrives.
    const auto guard = [this](auto fn) {
        return [this, fn](const FakeRequest &r) -> FakeReply {
            if (!authorised(r))
                return aliError(401, "AccessTokenInvalid");
            return fn(r.json());
        };
    };
    m_service.on(QStringLiteral("/adrive/v1.0/user/getDriveInfo"), guard([this](const Json &) {
        return FakeReply::json(driveInfo);
    }));
    m_service.on(QStringLiteral("/v1.0/user/getVipInfo"), guard([this](const Json &) { return FakeReply::json(vipInfo); }));
    m_service.on(QStringLiteral("/adrive/v1.0/openFile/list"), guard([this](const Json &b) {
        const QString parent = QString::fromStdString(b.value("parent_file_id", std::string()));
        const int limit = b.value("limit", 50);
        const QString marker = b.contains("marker") ? QString::fromStdString(b["marker"].get<std::string>()) : QString();
        // The marker is the offset of the next item as decimal text. A missing or empty marker
        // converts to 0, the start of the folder.
        const int from = marker.toInt();
        // Runs before the children are read, so a hook that adds or removes files changes the page
        // about to be sent.
        if (beforeListing)
            beforeListing(parent, from);
        Json items = Json::array();
        Json j = Json::object();
        // Items are made up from the offset and a next marker is set every time, so paging ends
        // only when the client stops. With a limit of 50 the second page starts at "endless-50",
        // named "无尽 000050.mp3". None of these are in files, so other calls by id do not find
        // them.
        if (!endlessFolder.isEmpty() && parent == endlessFolder) {
            for (int i = from; i < from + limit; ++i)
                items.push_back(item(File{QStringLiteral("endless-%1").arg(i), parent,
                                          QStringLiteral("无尽 %1.mp3").arg(i, 6, 10, QLatin1Char('0')), false, "x"}));
            j["items"] = items;
            j["next_marker"] = QString::number(from + limit).toStdString();
            return FakeReply::json(j);
        }
        const QList<File> all = childrenOf(parent);
        for (int i = from; i < qMin<int>(all.size(), from + limit); ++i)
            items.push_back(item(all[i]));
        j["items"] = items;
        // With 120 children and a limit of 50, the markers are "50", "100" and then empty, which
        // ends the paging.
        j["next_marker"] = from + limit < all.size() ? QString::number(from + limit).toStdString() : std::string();
        // Sends the client's own marker back, so following it would fetch the same page over and
        // over. The first page has no marker and is not affected.
        if (cursorRepeats && !marker.isEmpty())
            j["next_marker"] = marker.toStdString();
        return FakeReply::json(j);
    }));
    m_service.on(QStringLiteral("/adrive/v1.0/openFile/search"), guard([this](const Json &b) {
        const QString query = QString::fromStdString(b.value("query", std::string()));
        searchQueries << query;
        const qsizetype at = query.indexOf(QLatin1String("name match \""));
        // The 12 skips the characters of name match " up to and including the quote, and
        // chopped(1) drops the closing quote, so name match "abc" gives abc. Just one character is
        // cut at the end, so the quoted text has to come last in the query.
        const QString text = at < 0 ? QString() : query.mid(at + 12).chopped(1);
        Json items = Json::array();
        // Searches all folders at once and can return folders too. A query without the expected
        // phrase leaves the text empty and finds nothing.
        for (const File &f : std::as_const(files))
            if (!text.isEmpty() && f.name.contains(text))
                items.push_back(item(f));
        Json j = Json::object();
        j["items"] = items;
        j["next_marker"] = "";
        return FakeReply::json(j);
    }));
    m_service.on(QStringLiteral("/adrive/v1.0/openFile/get_by_path"), guard([this](const Json &b) {
        // The root itself has no entry, so "/" answers 404 like any unknown path.
        const std::optional<File> f = byPath(QString::fromStdString(b.value("file_path", std::string())));
        return f ? FakeReply::json(item(*f)) : aliError(404, "NotFound.File");
    }));
    m_service.on(QStringLiteral("/adrive/v1.0/openFile/create"), guard([this](const Json &b) {
        const QString parent = QString::fromStdString(b.value("parent_file_id", std::string()));
        const QString name = QString::fromStdString(b.value("name", std::string()));
        const bool folder = b.value("type", std::string()) == "folder";
        const QString mode = QString::fromStdString(b.value("check_name_mode", std::string()));
        Json j = Json::object();
        j["drive_id"] = driveId;
        j["file_name"] = name;
        // In this mode an existing child of the same name is reported with its own id and nothing
        // is created. In any other mode a second entry with the same name is added.
        if (mode == u"refuse")
            for (const File &f : childrenOf(parent))
                if (f.name == name) {
                    j["file_id"] = f.id;
                    j["exist"] = true;
                    return FakeReply::json(j);
                }
        // A folder is finished at this point. A file exists as an empty entry for now and is
        // either filled from a matching file or taken out again until its upload completes.
        const QString id = folder ? addFolder(parent, name) : addFile(parent, name, QByteArray());
        j["file_id"] = id;
        if (folder)
            return FakeReply::json(j);
        const QString hash = QString::fromStdString(b.value("content_hash", std::string())).toUpper();
        // If another file has the same content hash, its bytes are copied and the new file is
        // complete without an upload; the reply then has no upload_id. The new entry and empty
        // files do not count as matches.
        for (const File &f : std::as_const(files))
            if (!hash.isEmpty() && !f.folder && f.id != id && !f.content.isEmpty() && sha1Of(f.content) == hash) {
                files[id].content = f.content;
                j["rapid_upload"] = true;
                return FakeReply::json(j);
            }
        const QString uploadId = QStringLiteral("up-") + id;
        // Two tables track an upload: this one leads from upload id to file id, as in "up-file-7"
        // to "file-7", and m_pendingFiles holds the file itself until it is completed.
        m_pending.insert(uploadId, id);
        files.remove(id); // there once completed
        m_pendingFiles.insert(id, File{id, parent, name, false, {}});
        j["upload_id"] = uploadId;
        j["rapid_upload"] = false;
        Json part = Json::object();
        part["part_number"] = 1;
        part["upload_url"] = m_service.url(QStringLiteral("/upload?id=") + uploadId);
        j["part_info_list"] = Json::array({part});
        return FakeReply::json(j);
    }));
    m_service.on(QStringLiteral("/upload"), [this](const FakeRequest &r) {
        // Counts refused uploads as well, since it comes before the checks.
        ++puts;
        const QString uploadId = r.query.queryItemValue(QStringLiteral("id"));
        const QString id = m_pending.value(uploadId);
        if (id.isEmpty() || !m_pendingFiles.contains(id))
            return aliError(404, "NotFound.Upload");
        // The body replaces what was there, so repeating the upload is harmless, but content sent
        // in several parts would keep just the last one.
        m_pendingFiles[id].content = r.body;
        return FakeReply::json(Json::object(), 200);
    });
    m_service.on(QStringLiteral("/adrive/v1.0/openFile/complete"), guard([this](const Json &b) {
        const QString uploadId = QString::fromStdString(b.value("upload_id", std::string()));
        // take() removes the upload, so completing it a second time answers 404. Completing
        // without having sent a body gives an empty file.
        const QString id = m_pending.take(uploadId);
        if (id.isEmpty() || !m_pendingFiles.contains(id))
            return aliError(404, "NotFound.Upload");
        const File f = m_pendingFiles.take(id);
        files.insert(id, f);
        return FakeReply::json(item(f));
    }));
    m_service.on(QStringLiteral("/adrive/v1.0/openFile/update"), guard([this](const Json &b) {
        const QString id = QString::fromStdString(b.value("file_id", std::string()));
        if (!files.contains(id))
            return aliError(404, "NotFound.FileId");
        files[id].name = QString::fromStdString(b.value("name", std::string()));
        return FakeReply::json(item(files[id]));
    }));
    m_service.on(QStringLiteral("/adrive/v1.0/openFile/delete"), guard([this](const Json &b) {
        const QString id = QString::fromStdString(b.value("file_id", std::string()));
        // Removes this entry alone. The children of a deleted folder stay in files under their old
        // parent id.
        if (!files.remove(id))
            return aliError(404, "NotFound.FileId");
        deleted << id;
        Json j = Json::object();
        j["file_id"] = id;
        return FakeReply::json(j);
    }));
    m_service.on(QStringLiteral("/adrive/v1.0/openFile/getDownloadUrl"), guard([this](const Json &b) {
        const QString id = QString::fromStdString(b.value("file_id", std::string()));
        if (!files.contains(id))
            return aliError(404, "NotFound.FileId");
        Json j = Json::object();
        // The download handler reads the id and ignores the signature. It also asks for no bearer
        // token, so the link works by itself.
        j["url"] = m_service.url(QStringLiteral("/download?id=%1&x-oss-signature=secret-signature").arg(id));
        j["expiration"] = "2030-01-01T00:00:00.000Z";
        j["method"] = "GET";
        return FakeReply::json(j);
    }));
    m_service.on(QStringLiteral("/download"), [this](const FakeRequest &r) {
        const QString id = r.query.queryItemValue(QStringLiteral("id"));
        if (!files.contains(id))
            return FakeReply::html(404, "gone");
        return FakeReply::bytes(files[id].content);
    });

    // the maker's service
    m_service.on(QString::fromLatin1(exchangePath), [this](const FakeRequest &r) {
        const QUrlQuery form = r.form();
        const QString refresh = form.queryItemValue(QStringLiteral("refreshToken"), QUrl::FullyDecoded);
        const QString code = form.queryItemValue(QStringLiteral("authCode"), QUrl::FullyDecoded);
        // Recorded before any check, so these lists include attempts that are then refused.
        // Testing for the field keeps calls without it out of the list.
        if (form.hasQueryItem(QStringLiteral("refreshToken")))
            exchangedRefreshTokens << refresh;
        if (form.hasQueryItem(QStringLiteral("authCode")))
            exchangedAuthCodes << code;
        // Any non-empty refresh token is accepted the first time. An auth code has to belong to a
        // confirmed QR session, and if both are sent it is the code that decides.
        bool known = !refresh.isEmpty() || !code.isEmpty();
        if (!code.isEmpty()) {
            known = false;
            for (const QrSession &q : std::as_const(qrSessions))
                known = known || (q.confirmed && q.authCode == code);
        }
        const QString used = refresh.isEmpty() ? code : refresh;
        // Each token or code works once: m_spent remembers it after a successful exchange, and
        // using it again is refused with 4011.
        if (!known || m_spent.contains(used)) {
            refusedExchanges << used;
            return FakeReply::envelope(4011, Json(""), QStringLiteral("授权失败"));
        }
        m_spent.insert(used);
        ++exchanges;
        // The first exchange issues access-2 and refresh-2, the second access-3 and refresh-3.
        // Assigning accessToken here also makes the guard refuse the earlier token from now on.
        accessToken = QStringLiteral("access-%1").arg(exchanges + 1);
        Json d = Json::object();
        d["type"] = "Bearer";
        d["accessToken"] = accessToken;
        d["reflushToken"] = QStringLiteral("refresh-%1").arg(exchanges + 1);
        d["expires"] = lifetimeS;
        return FakeReply::envelope(2000, d);
    });
    m_service.on(QStringLiteral("/api/user/aliDrive/get/qrcode"), [this](const FakeRequest &) {
        // Fails the set number of requests with a 500 and then recovers. The failed ones create no
        // session and do not raise qrIssued.
        if (qrFailures > 0) {
            --qrFailures;
            return FakeReply::html(500, "busy");
        }
        ++qrIssued;
        const QString sid = sidOf(qrIssued);
        qrSessions.insert(sid, QrSession{});
        // Every session gets its own picture and status path, registered while the request is
        // being served. The sid is captured by value, as the local variable ends with this call.
        m_service.on(QStringLiteral("/oauth/qrcode/%1").arg(sid), [this, sid](const FakeRequest &) {
            return FakeReply::bytes(qrPicture(sid), "image/png");
        });
        m_service.on(QStringLiteral("/oauth/qrcode/%1/status").arg(sid), [this, sid](const FakeRequest &) {
            ++qrPolls;
            const QrSession q = qrSessions.value(sid);
            Json j = Json::object();
            // The order decides, because a session can have several flags set. Expired outranks
            // confirmed, which outranks scanned, so a session that is scanned and confirmed
            // reports LoginSuccess. An expired one no longer gives its auth code.
            j["status"] = q.expired ? "QRCodeExpired" : q.confirmed ? "LoginSuccess" : q.scanned ? "ScanSuccess" : "WaitLogin";
            if (q.confirmed && !q.expired)
                j["authCode"] = q.authCode;
            return FakeReply::json(j);
        });
        Json d = Json::object();
        d["qrCodeUrl"] = m_service.url(QStringLiteral("/oauth/qrcode/") + sid);
        d["sid"] = sid;
        return FakeReply::envelope(2000, d);
    });
    m_service.on(QStringLiteral("/o/oauth/authorize"), [this](const FakeRequest &r) {
        // The full link is rebuilt from the request target because phoneOpens() checks that it
        // starts with this service's address. A confirm parameter makes the visit a confirmation;
        // without it the visit counts as a scan.
        return phoneOpens(m_service.url(r.target), r.query.hasQueryItem(QStringLiteral("confirm")))
                   ? FakeReply::html(200, "ok")
                   : FakeReply::html(400, "no such code");
    });
}

QString FakeAliDrive::qrLink(const QString &sid) const
{
    return m_service.url(QStringLiteral("/o/oauth/authorize?sid=") + sid);
}

// The picture holds the text of qrLink(), so a test that decodes it gets a link phoneOpens()
// accepts.
QByteArray FakeAliDrive::qrPicture(const QString &sid) const
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QrImage::encode(qrLink(sid), 6, 4).save(&buffer, "PNG");
    return png;
}

// Takes a session from waiting to scanned to confirmed. Scanning twice is allowed, but confirming
// before a scan, or opening an expired or already confirmed session, returns false and changes
// nothing. Confirming sets the auth code, "code-" plus the sid, which the status path then hands
// out.
bool FakeAliDrive::phoneOpens(const QString &link, bool confirm)
{
    const QUrl url(link);
    if (!link.startsWith(m_service.url(QStringLiteral("/o/oauth/authorize?"))))
        return false;
    const QString sid = QUrlQuery(url).queryItemValue(QStringLiteral("sid"));
    auto it = qrSessions.find(sid);
    if (it == qrSessions.end() || it->expired || it->confirmed)
        return false;
    if (!confirm) {
        it->scanned = true;
        return true;
    }
    if (!it->scanned)
        return false;
    it->confirmed = true;
    it->authCode = QStringLiteral("code-") + sid;
    return true;
}

void FakeAliDrive::pointBaseHere() const
{
    // The variable applies to the whole process, so it stays set for later tests until clearBase()
    // removes it.
    qputenv("WAVENEST_ALIDRIVE_BASE", m_service.baseUrl().toUtf8());
}

void FakeAliDrive::clearBase()
{
    qunsetenv("WAVENEST_ALIDRIVE_BASE");
}

bool FakeAliDrive::authorised(const FakeRequest &r)
{
    // Not a plain check: while unauthorized is above zero, each call uses up one refusal whatever
    // token it carries. With 2, the next two guarded requests get 401 and the third is judged by
    // its token.
    if (unauthorized > 0) {
        --unauthorized;
        return false;
    }
    return r.header("Authorization") == "Bearer " + accessToken.toUtf8();
}

// Folders and files draw ids from one counter, so an id is unique across both. Nothing checks that
// the parent exists or that the name is free.
QString FakeAliDrive::addFolder(const QString &parent, const QString &name)
{
    const QString id = QStringLiteral("file-%1").arg(++m_next);
    files.insert(id, File{id, parent, name, true, {}});
    return id;
}

QString FakeAliDrive::addFile(const QString &parent, const QString &name, const QByteArray &content)
{
    const QString id = QStringLiteral("file-%1").arg(++m_next);
    files.insert(id, File{id, parent, name, false, content});
    return id;
}

QList<FakeAliDrive::File> FakeAliDrive::childrenOf(const QString &parent) const
{
    QList<File> out;
    for (const File &f : files)
        if (f.parent == parent)
            out << f;
    // Paging by offset needs the same order on each request, so equal names are ordered by id. Ids
    // compare as text, which puts file-10 before file-9.
    std::sort(out.begin(), out.end(), [](const File &a, const File &b) { return a.name < b.name || (a.name == b.name && a.id < b.id); });
    return out;
}

std::optional<FakeAliDrive::File> FakeAliDrive::byPath(const QString &path) const
{
    QString parent = QStringLiteral("root");
    std::optional<File> at;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        // Clears the match of the previous part. Otherwise, for "/a/missing", the folder a would
        // be returned as if it were the file.
        at.reset();
        for (const File &f : childrenOf(parent))
            if (f.name == part) {
                at = f;
                break;
            }
        if (!at)
            return std::nullopt;
        parent = at->id;
    }
    return at;
}

Json FakeAliDrive::item(const File &f) const
{
    Json j = Json::object();
    j["drive_id"] = driveId;
    j["file_id"] = f.id;
    j["parent_file_id"] = f.parent;
    j["name"] = f.name;
    j["type"] = f.folder ? "folder" : "file";
    // Folders carry no size, hash or media data, so a client has to go by the type before reading
    // these.
    if (!f.folder) {
        j["category"] = f.category;
        j["size"] = f.content.size();
        j["content_hash"] = sha1Of(f.content);
        j["content_hash_name"] = "sha1";
        Json meta = Json::object();
        // The duration is sent as text, not as a number.
        meta["duration"] = "3.5";
        // The music block is there only when the file has an artist, so tests can cover files with
        // and without it.
        if (f.artist) {
            Json music = Json::object();
            music["artist"] = *f.artist;
            meta["audioMusicMeta"] = music;
        }
        j["video_preview_metadata"] = meta;
    }
    j["created_at"] = "2024-03-05T09:00:00.000Z";
    j["updated_at"] = "2024-03-05T09:00:00.000Z";
    return j;
}
