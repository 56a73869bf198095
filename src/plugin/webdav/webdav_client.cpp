/*
 * Speaks WebDAV to one server: it builds requests, signs them, bounds their answers in size and
 * time, and turns the replies into entries or a DavError. The public operations fill a Request and
 * await send(), which loops over redirects and authentication challenges until one final Outcome
 * is left; parseMultistatus() then reads the XML of PROPFIND answers. The scheme, nonce and nonce
 * counter learned from a challenge live in the client and are shared by later requests, so usually
 * just the first one pays for the extra round trip. Paths handed in and out are decoded and
 * relative to the base link, whose own path is cut from what the server reports. Writing and
 * moving first make the parent folders through mkdirs().
 */
#include "plugin/webdav/webdav_client.h"

#include "entity/webdav_entity.h"
#include "quillon/util/clock.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QLocale>
#include <QTimeZone>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QXmlStreamReader>

#include <qcoro/qcoronetworkreply.h>

// The status number appears in the text for DavError::Status alone; the other kinds have fixed
// words.
QString davErrorTip(DavError kind, int status)
{
    switch (kind) {
    case DavError::None: return {};
    case DavError::Auth: return QStringLiteral("用户名或密码错误");
    case DavError::Unreachable: return QStringLiteral("无法连通webdav服务器");
    case DavError::Certificate:
        return QStringLiteral("服务器的证书不受信任：若是您自己的服务器，请把它的证书（PEM）填入“自签名证书”");
    case DavError::Timeout: return QStringLiteral("服务器响应超时");
    case DavError::TooLarge: return QStringLiteral("服务器返回的内容过大");
    case DavError::Malformed: return QStringLiteral("服务器返回的内容无法识别");
    case DavError::NotFound: return QStringLiteral("文件或文件夹不存在");
    case DavError::Exists: return QStringLiteral("同名文件已存在");
    case DavError::Status: return QStringLiteral("服务器返回错误（%1）").arg(status);
    case DavError::Cancelled: return QStringLiteral("已取消");
    }
    // Reached just for a value outside the enum. The switch has no default label, so a compiler
    // that checks switches can point at a newly added kind without a text.
    return {};
}

namespace {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &u) { return u.port(u.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && port(a) == port(b);
}

// The hex is lower case, and it is this text, not the raw digest, that digestValue() feeds into
// the next hash.
QByteArray md5Hex(const QByteArray &in)
{
    return QCryptographicHash::hash(in, QCryptographicHash::Md5).toHex();
}

// The parameters of one challenge: key="value" or key=token, comma separated.
QHash<QString, QString> challengeParams(const QString &text)
{
    // Names are stored in lower case so that lookups need not care how the server spells them; a
    // name that comes twice keeps its last value.
    QHash<QString, QString> out;
    static const QRegularExpression re(QStringLiteral("([A-Za-z0-9_-]+)\\s*=\\s*(?:\"((?:[^\"\\\\]|\\\\.)*)\"|([^,\\s]*))"));
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Group 2 is the quoted form and group 3 the bare token: realm="My disk" gives My disk
        // through group 2, algorithm=MD5 gives MD5 through group 3.
        out.insert(m.captured(1).toLower(), m.captured(2).isNull() ? m.captured(3) : m.captured(2));
    }
    return out;
}

// Tries ISO 8601 first (the usual form of creationdate), then RFC 2822, then the HTTP form of
// getlastmodified. Empty or unreadable text gives no time rather than failing the whole listing.
std::optional<QDateTime> davTime(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!t.isValid()) {
        // HTTP dates: "Tue, 15 Dec 2026 10:30:00 GMT"
        t = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
        // The quoted 'GMT' in the format is matched as plain text and sets no zone, so the parsed
        // reading would count as local time. Setting the zone keeps the clock digits and declares
        // them UTC: 10:30:00 stays 10:30:00, now in UTC.
        t.setTimeZone(QTimeZone::utc());
    }
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// Gives the folder form used for comparing and joining, with a slash at both ends: "a/b" becomes
// "/a/b/", and an empty path becomes "/".
QString folderOf(const QString &path)
{
    QString p = path;
    if (!p.startsWith(u'/'))
        p.prepend(u'/');
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}

// The DER of each certificate in a PEM text, whatever its line breaks became.
QList<QByteArray> pinnedDers(const QString &pinned)
{
    static const QString begin = QStringLiteral("-----BEGIN CERTIFICATE-----");
    static const QString end = QStringLiteral("-----END CERTIFICATE-----");
    static const QRegularExpression blank(QStringLiteral("\\s+"));
    // A block that is not valid base64 is skipped and the scan goes on behind it; a BEGIN without
    // its END stops the scan, keeping what was found before.
    QList<QByteArray> out;
    qsizetype at = 0;
    while (true) {
        const qsizetype b = pinned.indexOf(begin, at);
        if (b < 0)
            break;
        const qsizetype e = pinned.indexOf(end, b + begin.size());
        if (e < 0)
            break;
        QString body = pinned.mid(b + begin.size(), e - b - begin.size());
        // Spaces and line breaks must go before decoding, since the strict decoding mode rejects
        // any character outside the base64 alphabet.
        body.remove(blank);
        const auto der = QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (der && !der.decoded.isEmpty())
            out << der.decoded;
        at = e + end.size();
    }
    return out;
}

DavError kindOfNetworkError(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::SslHandshakeFailedError:
        return DavError::Certificate;
    case QNetworkReply::TimeoutError:
    // Aborts for size, deadline or cancellation end with this same error, but send() recognises
    // those by its own flags before it asks here.
    case QNetworkReply::OperationCanceledError: // the transfer timeout
        return DavError::Timeout;
    default:
        return DavError::Unreachable;
    }
}

// What a PROPFIND answer says of one property set (kept until its status is known).
struct PropSet {
    bool isDir = false;
    // Optional, so that a set which does not mention a size or date leaves the value of an earlier
    // set of the same response in place.
    std::optional<qint64> size;
    QString mime;
    std::optional<QDateTime> created, modified;
    int status = 0;
};

int statusOfLine(const QString &text)
{
    // "HTTP/1.1 200 OK"
    const QStringList parts = text.simplified().split(u' ');
    // For "HTTP/1.1 200 OK" the second word gives 200. A line with fewer than two words, or whose
    // second word is no number, gives 0, which callers read as no status.
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

} // namespace

// Walks the XML once, keeping the open element names in a stack; values are taken at end tags,
// when their text is complete. linkPath is the decoded path of the base link and must end with a
// slash. Returns nothing for broken XML or a document whose root is not multistatus, while a valid
// one without usable responses gives an empty list.
std::optional<QList<WebdavEntry_c>> WebdavClient::parseMultistatus(const QByteArray &xml, const QString &linkPath)
{
    // iterative, with the depth bounded: a hostile answer can neither recurse nor nest for ever
    QList<WebdavEntry_c> out;
    QXmlStreamReader r(xml);
    QStringList stack; // element names from the root
    bool sawMultistatus = false;
    WebdavEntry_c cur;
    int responseStatus = 0;
    bool anyOkProps = false;
    PropSet props;
    QString text;
    constexpr qsizetype maxText = 16 * 1024;
    const auto parentIs = [&stack](const char *name) {
        return stack.size() >= 2 && stack[stack.size() - 2] == QLatin1String(name);
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // Checked before the push, so the stack never holds more than maxXmlDepth names.
            if (stack.size() >= maxXmlDepth)
                return std::nullopt;
            // name() is the local name without its prefix, so D:response and d:response are
            // treated alike.
            stack << r.name().toString();
            // Text is dropped at both start and end tags, so a value consists of what stood
            // directly before its own end tag and not of the white space between elements.
            text.clear();
            const QString &n = stack.last();
            if (n == u"multistatus" && stack.size() == 1)
                sawMultistatus = true;
            else if (n == u"response") {
                cur = WebdavEntry_c();
                responseStatus = 0;
                anyOkProps = false;
            } else if (n == u"propstat")
                props = PropSet();
            else if (n == u"collection" && parentIs("resourcetype"))
                props.isDir = true;
        } else if (r.isCharacters()) {
            // Character data may arrive in several pieces, so it is appended; beyond 16 * 1024 =
            // 16384 characters the rest of the value is dropped.
            if (text.size() < maxText)
                text += r.text().left(maxText - text.size());
        } else if (r.isEndElement()) {
            if (stack.isEmpty())
                return std::nullopt;
            // From here on the stack ends with the parent of the closed element, which is what the
            // tests on stack.last() below rely on.
            const QString n = stack.takeLast();
            const QString value = text.trimmed();
            text.clear();
            if (n == u"href" && stack.size() >= 1 && stack.last() == u"response") {
                const QUrl u(value);
                // An href may be a bare path or a full address. Both are brought to their encoded
                // path and then decoded exactly once: "/dav/a%20b.mp3" becomes "/dav/a b.mp3".
                // Taking an already decoded path here would decode a literal percent sign twice.
                QString p = QUrl::fromPercentEncoding((u.isRelative() ? value : u.path(QUrl::FullyEncoded)).toUtf8());
                // Cuts the base path but keeps its last slash: with linkPath "/dav/" (5
                // characters), "/dav/music/a.mp3" loses 4 and becomes "/music/a.mp3".
                if (p.startsWith(linkPath))
                    p = p.mid(linkPath.size() - 1);
                cur.path = p.isEmpty() ? QStringLiteral("/") : p;
            } else if (n == u"status" && !stack.isEmpty() && stack.last() == u"propstat") {
                // A status inside propstat speaks for that property set, one directly under
                // response for the whole resource; they are kept apart because they are judged at
                // different end tags.
                props.status = statusOfLine(value);
            } else if (n == u"status" && !stack.isEmpty() && stack.last() == u"response") {
                responseStatus = statusOfLine(value);
            } else if (!stack.isEmpty() && stack.last() == u"prop" && !value.isEmpty()) {
                if (n == u"getcontentlength")
                    props.size = value.toLongLong();
                else if (n == u"getcontenttype")
                    props.mime = value;
                else if (n == u"creationdate")
                    props.created = davTime(value);
                else if (n == u"getlastmodified")
                    props.modified = davTime(value);
            } else if (n == u"propstat") {
                // a property set counts only once its own status says it is there
                if (props.status / 100 == 2) {
                    anyOkProps = true;
                    cur.isDir = cur.isDir || props.isDir;
                    // Merged field by field, since a response may hold several sets: the usual
                    // pair is one with 200 for the known properties and one with 404 for the
                    // missing ones, and the latter must not wipe the former.
                    if (props.size)
                        cur.size = *props.size;
                    if (!props.mime.isEmpty())
                        cur.mime = props.mime;
                    if (props.created)
                        cur.created = props.created;
                    if (props.modified)
                        cur.modified = props.modified;
                }
            } else if (n == u"response") {
                // A status of the response itself decides when there is one; otherwise a single
                // set with a 2xx status is enough. Sets with 200 and 404 together therefore still
                // count as an existing resource.
                const bool there = responseStatus ? responseStatus / 100 == 2 : anyOkProps;
                if (cur.isDir && !cur.path.endsWith(u'/'))
                    cur.path += u'/';
                // Trailing slashes go first, or a folder would have no name: "/music/rock/" is cut
                // to "/music/rock" and gives "rock". The root gives an empty name, which list()
                // leaves out.
                QString trimmed = cur.path;
                while (trimmed.endsWith(u'/'))
                    trimmed.chop(1);
                cur.name = trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
                if (cur.isDir)
                    cur.size = 0;
                // Names become parts of paths later on, so the dot names and names with a
                // backslash are left out here, before a caller can join them to a folder.
                if (there && cur.name != u"." && cur.name != u".." && !cur.name.contains(u'\\'))
                    out << cur;
            }
        }
    }
    // An answer cut off in the middle is an XML error too, so entries gathered up to that point
    // are thrown away instead of passing for a complete list.
    if (r.hasError() || !sawMultistatus)
        return std::nullopt;
    return out;
}

WebdavClient::WebdavClient(QString link, QString username, QString password, QString pinnedPem, QObject *parent)
    : QObject(parent)
    , m_user(std::move(username))
    , m_password(std::move(password))
    , m_pinnedPem(std::move(pinnedPem))
    , m_nam(std::make_unique<QNetworkAccessManager>())
{
    // The closing slash is what parseMultistatus() counts on when it cuts the base path from an
    // href.
    if (!link.endsWith(u'/'))
        link += u'/';
    m_base = QUrl(link);
    // Redirects are followed by send() itself, because each hop has to decide anew whether the
    // credentials may go along.
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

WebdavClient::~WebdavClient() = default;

// The slashes of the folder are completed first: "music" and "a.mp3" give "/music/a.mp3".
QString WebdavClient::join(const QString &folder, const QString &name)
{
    return folderOf(folder) + name;
}

QUrl WebdavClient::urlOf(const QString &path) const
{
    return WebdavSrcInfo_c::urlUnder(m_base.toString(QUrl::FullyEncoded), path);
}

// Compares the first certificate of peerPem, byte for byte in DER form, with each stored one, so
// differing line breaks in the PEM texts do not matter. With no peer certificate or nothing stored
// the result is false.
bool WebdavClient::pemMatches(const QByteArray &peerPem, const QString &pinned)
{
    const QList<QSslCertificate> peer = QSslCertificate::fromData(peerPem, QSsl::Pem);
    if (peer.isEmpty() || peer.first().isNull())
        return false;
    const QByteArray der = peer.first().toDer();
    for (const QByteArray &want : pinnedDers(pinned))
        if (want == der)
            return true;
    return false;
}

// Takes over the scheme and its parameters from a WWW-Authenticate header and returns whether a
// usable one was found. It overwrites the shared authentication state, so a caller that wants to
// compare must copy the old values first.
bool WebdavClient::learn(const QByteArray &challengeHeader)
{
    // a header may carry several challenges; Digest wins over Basic
    const QString text = QString::fromLatin1(challengeHeader);
    const qsizetype digestAt = text.indexOf(QLatin1String("digest"), 0, Qt::CaseInsensitive);
    if (digestAt >= 0) {
        // 6 is the length of "digest"; what follows are the parameters.
        QString rest = text.mid(digestAt + 6);
        const qsizetype basicAt = rest.indexOf(QRegularExpression(QStringLiteral(",\\s*basic\\b"), QRegularExpression::CaseInsensitiveOption));
        // Without this cut a Basic challenge behind the Digest one would replace its realm, since
        // the later value of a name wins, and the hash would be computed with the wrong realm.
        if (basicAt >= 0)
            rest = rest.left(basicAt);
        const QHash<QString, QString> p = challengeParams(rest);
        const QString algorithm = p.value(QStringLiteral("algorithm"), QStringLiteral("MD5"));
        // Tested before anything is stored, so an algorithm that digestValue() cannot compute
        // leaves the scheme in use untouched.
        if (algorithm.compare(QLatin1String("MD5"), Qt::CaseInsensitive) != 0
            && algorithm.compare(QLatin1String("MD5-sess"), Qt::CaseInsensitive) != 0)
            return false;
        m_auth = Auth::Digest;
        m_realm = p.value(QStringLiteral("realm"));
        m_nonce = p.value(QStringLiteral("nonce"));
        m_opaque = p.value(QStringLiteral("opaque"));
        m_algorithm = algorithm;
        m_qopAuth = p.value(QStringLiteral("qop")).split(u',').contains(QStringLiteral("auth"))
                    || p.value(QStringLiteral("qop")).trimmed() == QLatin1String("auth");
        // The counter belongs to the nonce and starts over with the challenge; digestValue()
        // raises it before use, so the first request carries 1.
        m_nc = 0;
        return true;
    }
    if (text.contains(QLatin1String("basic"), Qt::CaseInsensitive)) {
        m_auth = Auth::Basic;
        return true;
    }
    return false;
}

// Builds the header value for one request. The method and address are hashed in and the counter
// moves on each call, so the value must be made anew for each request and not be kept.
QString WebdavClient::digestValue(const QByteArray &method, const QString &uri)
{
    ++m_nc;
    // Eight hex digits, as the scheme demands: 1 becomes 00000001 and 26 becomes 0000001a. The
    // hash and the header must carry the same text.
    const QByteArray nc = QByteArray::number(m_nc, 16).rightJustified(8, '0');
    const QByteArray cnonce = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    QByteArray ha1 = md5Hex(m_user.toUtf8() + ':' + m_realm.toUtf8() + ':' + m_password.toUtf8());
    // The session variant mixes both nonces into the first hash, so cnonce has to be chosen before
    // this point.
    if (m_algorithm.compare(QLatin1String("MD5-sess"), Qt::CaseInsensitive) == 0)
        ha1 = md5Hex(ha1 + ':' + m_nonce.toUtf8() + ':' + cnonce);
    const QByteArray ha2 = md5Hex(method + ':' + uri.toUtf8());
    const QByteArray response = m_qopAuth
        ? md5Hex(ha1 + ':' + m_nonce.toUtf8() + ':' + nc + ':' + cnonce + ":auth:" + ha2)
        : md5Hex(ha1 + ':' + m_nonce.toUtf8() + ':' + ha2);
    const auto quoted = [](const QString &v) {
        QString t = v;
        // Backslashes are doubled first; the other way round, the ones added before the quotes
        // would be doubled as well.
        t.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
        return u'"' + t + u'"';
    };
    // One arg() call with all five values replaces the markers in a single pass, so a user name
    // containing "%2" is not taken for a marker.
    QString v = QStringLiteral("Digest username=%1, realm=%2, nonce=%3, uri=%4, response=\"%5\"")
                    .arg(quoted(m_user), quoted(m_realm), quoted(m_nonce), quoted(uri), QString::fromLatin1(response));
    if (!m_algorithm.isEmpty())
        v += QStringLiteral(", algorithm=") + m_algorithm;
    if (!m_opaque.isEmpty())
        v += QStringLiteral(", opaque=") + quoted(m_opaque);
    if (m_qopAuth)
        v += QStringLiteral(", qop=auth, nc=%1, cnonce=\"%2\"").arg(QString::fromLatin1(nc), QString::fromLatin1(cnonce));
    return v;
}

// Returns an empty string when nothing is to be sent: before a scheme is known, or when a redirect
// has led to another origin.
QString WebdavClient::authorizationFor(const QByteArray &method, const QUrl &url)
{
    if (!sameOrigin(url, m_base))
        return {}; // the connection's credentials go to its own server only
    switch (m_auth) {
    case Auth::None:
        return {};
    case Auth::Basic:
        return QStringLiteral("Basic ") + QString::fromLatin1((m_user + u':' + m_password).toUtf8().toBase64());
    case Auth::Digest:
        // Digest signs the path and query as they go out, still percent-encoded, for example
        // /dav/a%20b.mp3; a decoded form would give a hash the server cannot reproduce.
        return digestValue(method, QString::fromLatin1(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)));
    }
    return {};
}


// Sends one request and repeats it inside the loop for a redirect or a new challenge; each pass is
// one hop with its own reply, body device, flags and deadline. An Outcome with status 0 means that
// no usable answer came, and its kind says why.
QCoro::Task<WebdavClient::Outcome> WebdavClient::send(Request r)
{
    // The client can be destroyed while the reply is awaited. This watch is looked at after the
    // wait, before any member is touched again.
    const auto alive = m_alive.watch();
    QUrl url = urlOf(r.path);
    if (!url.isValid() || url.host().isEmpty())
        co_return Outcome{0, {}, QStringLiteral("invalid address"), DavError::Malformed};
    int redirects = 0;
    int challenges = 0;
    while (true) {
        QNetworkRequest req(url);
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // This limit is about silence: it ends a transfer on which nothing moves for that long.
        // The deadline further down limits the whole answer, even one that keeps trickling.
        req.setTransferTimeout(r.transferTimeoutMs);
        req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TavrinMusic App"));
        for (const auto &[name, value] : r.headers)
            req.setRawHeader(name, value);
        // Worked out per hop, since the address may have changed and a Digest value fits one
        // request.
        const QString auth = authorizationFor(r.method, url);
        if (!auth.isEmpty())
            req.setRawHeader("Authorization", auth.toLatin1());
        // The factory is asked again for each hop, because the previous device has already been
        // read; a repeated upload must start at its first byte. The device stays owned here and
        // has to outlive the sending.
        std::unique_ptr<QIODevice> body = r.body ? r.body() : nullptr;
        if (r.body && (!body || !body->isOpen()))
            co_return Outcome{0, {}, QStringLiteral("the file to send cannot be read"), DavError::Status};
        if (body)
            req.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        QNetworkReply *reply = m_nam->sendCustomRequest(req, r.method, body.get());
        // The queued abort and the cancel listener may run when the reply is already deleted; the
        // guarded pointer is null by then.
        QPointer<QNetworkReply> guard(reply);
        // what happened to this hop, for the words of its failure
        struct Hop {
            QByteArray body;
            bool tooLarge = false;
            bool timedOut = false;
            bool untrusted = false;
        };
        // Shared, because the handlers below write into it while this coroutine is suspended and
        // the queued ones may still hold it afterwards.
        auto hop = std::make_shared<Hop>();
        const auto stop = [guard] {
            // from the event loop: never inside a signal of the reply itself
            if (guard)
                QMetaObject::invokeMethod(guard.data(), &QNetworkReply::abort, Qt::QueuedConnection);
        };
        const QString pinned = m_pinnedPem;
        connect(reply, &QNetworkReply::sslErrors, reply, [reply, pinned, hop](const QList<QSslError> &errors) {
            // the platform refused the certificate: only the stored one is accepted instead
            if (WebdavClient::pemMatches(reply->sslConfiguration().peerCertificate().toPem(), pinned))
                reply->ignoreSslErrors(errors);
            else
                hop->untrusted = true;
        });
        const qint64 cap = r.maxAnswer;
        // the answer is taken as it comes and never held beyond the operation's bound
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap, hop, stop] {
            // A declared length over the bound ends the transfer before the body is collected.
            // Without such a header the count in the readyRead handler is what holds the bound.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > cap && !hop->tooLarge) {
                hop->tooLarge = true;
                stop();
            }
        });
        connect(reply, &QIODevice::readyRead, reply, [reply, cap, hop, stop] {
            if (hop->tooLarge)
                return;
            // Asks for one byte more than is allowed, which tells a full answer from an oversized
            // one: with a cap of 100 and 100 bytes held, 1 more is requested, and its arrival
            // makes 101 > 100.
            hop->body += reply->read(cap + 1 - hop->body.size());
            if (hop->body.size() > cap) {
                hop->tooLarge = true;
                hop->body.clear();
                stop();
            }
        });
        // the whole answer has its time on the program's clock, from the request going
        // out: a server dripping a byte now and then does not hold the connection for ever
        auto deadline = std::make_shared<ClockTimer>();
        const qint64 deadlineMs = r.deadlineMs;
        const auto startDeadline = [deadline, deadlineMs, hop, stop] {
            // Progress can report the end of the upload more than once; a running timer is left
            // alone so that the time is not extended. A deadlineMs of 0 or less means no deadline.
            if (!deadline->isActive() && deadlineMs > 0)
                deadline->start(deadlineMs, [hop, stop] {
                    hop->timedOut = true;
                    stop();
                });
        };
        // With a body the clock starts once the last byte is sent, so a long upload does not use
        // up the time meant for the answer.
        if (body)
            connect(reply, &QNetworkReply::uploadProgress, reply, [startDeadline](qint64 sent, qint64 total) {
                // The total is -1 while its size is unknown, which must not pass for a finished
                // upload.
                if (total > 0 && sent >= total)
                    startDeadline();
            });
        else
            startDeadline();
        if (r.progress) {
            MyProgressFn progress = r.progress;
            connect(reply, &QNetworkReply::uploadProgress, reply, [progress](qint64 sent, qint64 total) {
                progress(sent, total);
            });
        }
        // Stays -1 when no listener was registered, so that nothing is removed after the wait.
        int listener = -1;
        if (r.cancel) {
            if (r.cancel->isCancelled())
                reply->abort();
            else
                listener = r.cancel->onCancel([guard] {
                    if (guard)
                        guard->abort();
                });
        }
        co_await qCoro(reply).waitForFinished();
        // Stopped at once, so that it cannot mark a finished hop as timed out.
        deadline->cancel();
        // A retry registers its own listener; without the removal the token would collect one per
        // hop.
        if (r.cancel && listener >= 0)
            r.cancel->removeListener(listener);
        // The wait may be resumed from a signal of the reply, so the reply is deleted later from
        // the event loop and not in the middle of its own emission.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply, [](QNetworkReply *p) { p->deleteLater(); });
        if (!alive)
            co_return Outcome{0, {}, QStringLiteral("the client has gone"), DavError::Cancelled};
        // Bytes that came with the end of the transfer may still lie in the reply, so they are
        // fetched under the same bound. A stopped hop is left as it is, since its answer is
        // refused anyway.
        if (!hop->tooLarge && !hop->timedOut) {
            hop->body += reply->read(cap + 1 - hop->body.size());
            hop->tooLarge = hop->body.size() > cap;
        }
        // Cancellation, size and time are tested before the status: an aborted reply may already
        // carry a 200 from its headers, and its half body would otherwise count as a success.
        if (r.cancel && r.cancel->isCancelled())
            co_return Outcome{0, {}, QStringLiteral("cancelled"), DavError::Cancelled};
        if (hop->tooLarge)
            co_return Outcome{0, {}, QStringLiteral("the answer is larger than %1 bytes").arg(cap), DavError::TooLarge};
        if (hop->timedOut)
            co_return Outcome{0, {}, QStringLiteral("no whole answer within %1 ms").arg(deadlineMs), DavError::Timeout};
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // No HTTP status means that no answer was received at all, so the network error has to
        // name the kind.
        if (status == 0) {
            const DavError kind = hop->untrusted ? DavError::Certificate : kindOfNetworkError(reply->error());
            co_return Outcome{0, {}, reply->errorString(), kind};
        }
        if (status == 401 && challenges < 2 && sameOrigin(url, m_base)) {
            // learn() overwrites both, and the comparison needs the values this request was sent
            // with.
            const Auth before = m_auth;
            const QString nonceBefore = m_nonce;
            const QByteArray challenge = reply->rawHeader("WWW-Authenticate");
            const bool stale = challenge.toLower().contains("stale=true");
            // Asks again only if something changed, so a wrong Basic password is refused after one
            // try. A Digest server that gives a new nonce each time is asked three times from a
            // fresh client: challenges goes 0, 1, 2, and the third 401 falls through to
            // DavError::Auth.
            if (learn(challenge) && (before == Auth::None || before != m_auth || stale || m_nonce != nonceBefore)) {
                ++challenges;
                continue; // asked again with the scheme (or the fresh nonce)
            }
        }
        // 304 names no new address, so it is left to the mapping below.
        if (status >= 300 && status < 400 && status != 304) {
            const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            if (location.isEmpty() || ++redirects > maxRedirects)
                co_return Outcome{status, {}, QStringLiteral("too many redirects"), DavError::Status};
            // Location may be relative to the current address. The same method, headers and body
            // go out again; the credentials stay behind if the origin changes.
            url = url.resolved(location);
            continue;
        }
        Outcome out;
        out.status = status;
        out.body = std::move(hop->body);
        // A 401 gets here when asking again was not allowed or would not help. 412 is the server's
        // answer to the conditions set by write() and move(), meaning that the target exists.
        if (status == 401 || status == 403)
            out.kind = DavError::Auth;
        else if (status == 404 || status == 410)
            out.kind = DavError::NotFound;
        else if (status == 412)
            out.kind = DavError::Exists;
        else if (status < 200 || status >= 300)
            out.kind = DavError::Status;
        co_return out;
    }
}

// Turns an Outcome an operation did not accept into its failure. The text is the transport's own
// where there is one, else the number, as in "list: status 500".
template<class T> DavResult<T> WebdavClient::failed(const Outcome &o, const char *what)
{
    DavResult<T> out;
    // An operation may refuse an answer that send() saw no fault in, such as a 200 where check()
    // wants 207; a failure must still carry a kind.
    out.kind = o.kind == DavError::None ? DavError::Status : o.kind;
    out.status = o.status;
    out.error = !o.error.isEmpty() ? QString::fromLatin1(what) + QStringLiteral(": ") + o.error
                                   : QStringLiteral("%1: status %2").arg(QString::fromLatin1(what)).arg(o.status);
    return out;
}

namespace {
// Asks for the same five properties that parseMultistatus() reads; one added here has no effect
// until the parser takes it up too.
const QByteArray kPropfind = "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propfind xmlns:d=\"DAV:\"><d:prop>"
                             "<d:resourcetype/><d:getcontentlength/><d:getcontenttype/><d:creationdate/>"
                             "<d:getlastmodified/></d:prop></d:propfind>";

// Makes a new buffer on each call, as send() needs for its repeats; it stands at its start and is
// already open.
std::unique_ptr<QIODevice> propfindBody()
{
    auto b = std::make_unique<QBuffer>();
    b->setData(kPropfind);
    b->open(QIODevice::ReadOnly);
    return b;
}
} // namespace

// Asks for the root alone (Depth 0) and insists on a readable multistatus, so a plain web page
// answering with 200 does not pass for a WebDAV server. The awaited exchange also leaves the
// learned scheme behind, which write() makes use of.
QCoro::Task<DavResult<bool>> WebdavClient::check()
{
    Request r;
    r.method = "PROPFIND";
    r.path = QStringLiteral("/");
    r.headers = {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}};
    r.body = propfindBody;
    r.maxAnswer = maxPropsBytes;
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    if (o.status != 207)
        co_return failed<bool>(o, "check");
    // The path is passed decoded, because the parser compares it with decoded hrefs.
    if (!parseMultistatus(o.body, m_base.path(QUrl::FullyDecoded)))
        co_return DavResult<bool>::fail(QStringLiteral("check: the answer is no multistatus"), DavError::Malformed);
    co_return DavResult<bool>::of(true);
}

// Depth 1 brings the direct children and the folder itself, which is filtered out. The order is
// the server's.
QCoro::Task<DavResult<QList<WebdavEntry_c>>> WebdavClient::list(QString folder)
{
    const QString self = folderOf(folder);
    Request r;
    r.method = "PROPFIND";
    r.path = self;
    r.headers = {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}};
    r.body = propfindBody;
    r.maxAnswer = maxListBytes;
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    if (o.status != 207)
        co_return failed<QList<WebdavEntry_c>>(o, "list");
    const std::optional<QList<WebdavEntry_c>> all = parseMultistatus(o.body, m_base.path(QUrl::FullyDecoded));
    if (!all)
        co_return DavResult<QList<WebdavEntry_c>>::fail(QStringLiteral("list: the answer is no multistatus"),
                                                  DavError::Malformed);
    QList<WebdavEntry_c> out;
    for (WebdavEntry_c e : *all) {
        // Servers write the folder itself with or without its closing slash, so both spellings are
        // compared.
        if (e.path == self || e.path + u'/' == self || e.name.isEmpty() || e.name.contains(u'/'))
            continue; // the folder itself
        // The path is rebuilt from the requested folder and the bare name, so an entry stays below
        // that folder whatever href the server wrote.
        e.path = self + e.name + (e.isDir ? QStringLiteral("/") : QString());
        out << e;
    }
    co_return DavResult<QList<WebdavEntry_c>>::of(out);
}

QCoro::Task<DavResult<WebdavEntry_c>> WebdavClient::props(QString path)
{
    Request r;
    r.method = "PROPFIND";
    r.path = path;
    r.headers = {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}};
    r.body = propfindBody;
    r.maxAnswer = maxPropsBytes;
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    if (o.status != 207)
        co_return failed<WebdavEntry_c>(o, "properties");
    const std::optional<QList<WebdavEntry_c>> all = parseMultistatus(o.body, m_base.path(QUrl::FullyDecoded));
    if (!all)
        co_return DavResult<WebdavEntry_c>::fail(QStringLiteral("properties: the answer is no multistatus"),
                                           DavError::Malformed);
    // A 207 can still say in its inner status that the resource is missing; the parser then yields
    // no entry. It is reported as NotFound, which mkdirs() depends on.
    if (all->isEmpty())
        co_return DavResult<WebdavEntry_c>::fail(QStringLiteral("properties: not there"), DavError::NotFound, 404);
    WebdavEntry_c e = all->first();
    // The caller's spelling of the path is kept, not the one from the href.
    e.path = path;
    co_return DavResult<WebdavEntry_c>::of(e);
}

// True is the sole successful value: a missing path comes back as a failure of kind NotFound, so
// callers must look at the kind to tell it from a real error.
QCoro::Task<DavResult<bool>> WebdavClient::exists(QString path)
{
    auto asking = props(std::move(path));
    const DavResult<WebdavEntry_c> p = co_await asking;
    if (p)
        co_return DavResult<bool>::of(true);
    co_return DavResult<bool>::fail(p.error, p.kind, p.status);
}

// An answer longer than maxBytes fails as TooLarge and is not cut short. Anything but 200 is
// refused, so a partial answer (206) does not count as the file.
QCoro::Task<DavResult<QByteArray>> WebdavClient::read(QString path, qint64 maxBytes)
{
    Request r;
    r.method = "GET";
    r.path = path;
    r.maxAnswer = maxBytes;
    r.deadlineMs = readDeadlineMs;
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    if (o.status != 200)
        co_return failed<QByteArray>(o, "read");
    co_return DavResult<QByteArray>::of(o.body);
}

// Makes one level; its parent must exist already.
QCoro::Task<DavResult<bool>> WebdavClient::mkdir(QString path)
{
    Request r;
    r.method = "MKCOL";
    r.path = folderOf(path);
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    // 405 is what a server answers to MKCOL on a folder that is already there, so making a folder
    // twice succeeds.
    if (o.status == 201 || o.status == 405)
        co_return DavResult<bool>::of(true);
    co_return failed<bool>(o, "mkdir");
}

QCoro::Task<DavResult<bool>> WebdavClient::mkdirs(QString folder)
{
    // from the folder up to the nearest one that is there: a parent the user may not
    // write to is never asked to be made
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    // Counts the leading parts known to exist. For "/a/b/c/" with just "/a/" present it goes 3, 2,
    // 1 and stops; for the root it is 0 from the start and no request is made.
    qsizetype have = parts.size();
    while (have > 0) {
        auto looking = exists(u'/' + parts.mid(0, have).join(u'/') + u'/');
        const DavResult<bool> there = co_await looking;
        if (there)
            break;
        // Anything but a clear "not there", such as refused access or a timeout, ends the search;
        // going on would make folders on a guess.
        if (there.kind != DavError::NotFound)
            co_return there;
        --have;
    }
    // Top down, since each folder needs its parent: with have = 1 this makes "/a/b/" and then
    // "/a/b/c/".
    for (qsizetype i = have + 1; i <= parts.size(); ++i) {
        auto making = mkdir(u'/' + parts.mid(0, i).join(u'/') + u'/');
        const DavResult<bool> made = co_await making;
        if (!made)
            co_return made;
    }
    co_return DavResult<bool>::of(true);
}

// Runs in three steps: learn the scheme, make the parent folders, send the body. The body factory
// may be called once per hop, so each call must give a new open device at its start; a null or
// closed one fails the write.
QCoro::Task<DavResult<bool>> WebdavClient::write(QString path, std::function<std::unique_ptr<QIODevice>()> body,
                                                 QString contentType, MyProgressFn progress,
                                                 std::optional<MyCancelToken> cancel, WriteMode mode)
{
    if (m_auth == Auth::None) {
        // learn the scheme before a body goes out, so it is sent once
        auto checking = check();
        // The result is dropped on purpose of its side effect: a 401 during the check makes send()
        // store the scheme in m_auth.
        co_await checking;
    }
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/a.mp3" has its last slash at 0 and needs no folder; "/music/a.mp3" has it at 6, and the
    // first 7 characters, "/music/", are made.
    if (slash > 0) {
        auto making = mkdirs(path.left(slash + 1));
        const DavResult<bool> made = co_await making;
        if (!made)
            co_return made;
    }
    Request r;
    r.method = "PUT";
    r.path = path;
    if (!contentType.isEmpty())
        r.headers << qMakePair(QByteArray("Content-Type"), contentType.toUtf8());
    // Lets the server itself refuse an existing target, with 412 and so DavError::Exists. A
    // separate exists() beforehand would leave a gap in which another client could create the
    // file.
    if (mode == WriteMode::CreateNew)
        r.headers << qMakePair(QByteArray("If-None-Match"), QByteArray("*"));
    r.body = std::move(body);
    r.progress = std::move(progress);
    r.cancel = std::move(cancel);
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    if (o.status == 200 || o.status == 201 || o.status == 204)
        co_return DavResult<bool>::of(true);
    co_return failed<bool>(o, "write");
}

QCoro::Task<DavResult<bool>> WebdavClient::writeBytes(QString path, QByteArray bytes, QString contentType,
                                                      MyProgressFn progress, std::optional<MyCancelToken> cancel,
                                                      WriteMode mode)
{
    // The bytes are captured by value, so each buffer the factory makes has its data for as long
    // as retries may need it.
    auto writing = write(std::move(path), [bytes] {
        auto b = std::make_unique<QBuffer>();
        b->setData(bytes);
        b->open(QIODevice::ReadOnly);
        return b;
    }, std::move(contentType), std::move(progress), std::move(cancel), mode);
    co_return co_await writing;
}

QCoro::Task<DavResult<bool>> WebdavClient::writeDevice(QString path, std::function<std::unique_ptr<QIODevice>()> body,
                                                       QString contentType, MyProgressFn progress,
                                                       std::optional<MyCancelToken> cancel, WriteMode mode)
{
    auto writing = write(std::move(path), std::move(body), std::move(contentType), std::move(progress),
                         std::move(cancel), mode);
    co_return co_await writing;
}

QCoro::Task<DavResult<bool>> WebdavClient::remove(QString path)
{
    Request r;
    r.method = "DELETE";
    r.path = path;
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    // 404 counts as done, because the file is gone either way. A 207 does not: it reports members
    // of a folder that could not be deleted.
    if (o.status == 200 || o.status == 204 || o.status == 404)
        co_return DavResult<bool>::of(true);
    co_return failed<bool>(o, "delete");
}

QCoro::Task<DavResult<bool>> WebdavClient::move(QString from, QString to)
{
    QString parent = to;
    // A folder target ends with a slash that would hide its parent: "/a/b/" is cut to "/a/b",
    // whose parent is "/a/". For a target directly in the root the parent is "/", and nothing has
    // to be made.
    while (parent.endsWith(u'/'))
        parent.chop(1);
    parent = parent.left(parent.lastIndexOf(u'/') + 1);
    if (parent.size() > 1) {
        auto making = mkdirs(parent);
        const DavResult<bool> made = co_await making;
        if (!made)
            co_return made;
    }
    Request r;
    r.method = "MOVE";
    r.path = from;
    // Destination must be a full, encoded address, built in the same way as that of the request.
    // Overwrite F makes the server answer 412 for an existing target, which arrives as
    // DavError::Exists.
    r.headers = {{"Destination", urlOf(to).toEncoded()}, {"Overwrite", "F"}};
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    if (o.status == 201 || o.status == 204)
        co_return DavResult<bool>::of(true);
    co_return failed<bool>(o, "move");
}
