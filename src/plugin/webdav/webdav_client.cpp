#include "plugin/webdav/webdav_client.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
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

namespace {

QString encodePath(const QString &path)
{
    // each segment encoded on its own; the slashes between them stay
    const QStringList parts = path.split(u'/');
    QStringList out;
    out.reserve(parts.size());
    for (const QString &p : parts)
        out << QString::fromLatin1(QUrl::toPercentEncoding(p));
    return out.join(u'/');
}

bool isWebUrl(const QString &path)
{
    return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &u) { return u.port(u.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && port(a) == port(b);
}

QByteArray md5Hex(const QByteArray &in)
{
    return QCryptographicHash::hash(in, QCryptographicHash::Md5).toHex();
}

// The parameters of one challenge: key="value" or key=token, comma separated.
QHash<QString, QString> challengeParams(const QString &text)
{
    QHash<QString, QString> out;
    static const QRegularExpression re(QStringLiteral("([A-Za-z0-9_-]+)\\s*=\\s*(?:\"((?:[^\"\\\\]|\\\\.)*)\"|([^,\\s]*))"));
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out.insert(m.captured(1).toLower(), m.captured(2).isNull() ? m.captured(3) : m.captured(2));
    }
    return out;
}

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
        t.setTimeZone(QTimeZone::utc());
    }
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// The entries of a PROPFIND answer, in its order; `hrefBase` is the link's path.
std::optional<QList<WebdavEntry_c>> parseMultistatus(const QByteArray &xml, const QString &linkPath)
{
    QList<WebdavEntry_c> out;
    QXmlStreamReader r(xml);
    WebdavEntry_c cur;
    bool inResponse = false;
    bool okStat = true;
    QString field;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QStringView n = r.name();
            if (n == u"response") {
                inResponse = true;
                cur = WebdavEntry_c();
            } else if (n == u"propstat") {
                okStat = true;
            } else if (inResponse && n == u"collection") {
                cur.isDir = true;
            } else if (inResponse
                       && (n == u"href" || n == u"getcontentlength" || n == u"getcontenttype" || n == u"creationdate"
                           || n == u"getlastmodified" || n == u"status")) {
                field = n.toString();
                const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                // a property the server does not have comes empty, in a propstat of its own
                if (text.isEmpty())
                    continue;
                if (field == u"href") {
                    const QUrl u(text);
                    QString p = QUrl::fromPercentEncoding((u.isRelative() ? text : u.path(QUrl::FullyEncoded)).toUtf8());
                    if (p.startsWith(linkPath))
                        p = p.mid(linkPath.size() - 1);
                    cur.path = p.isEmpty() ? QStringLiteral("/") : p;
                } else if (field == u"status") {
                    okStat = text.contains(QLatin1String(" 200"));
                } else if (okStat && field == u"getcontentlength") {
                    cur.size = text.toLongLong();
                } else if (okStat && field == u"getcontenttype") {
                    cur.mime = text;
                } else if (okStat && field == u"creationdate") {
                    cur.created = davTime(text);
                } else if (okStat && field == u"getlastmodified") {
                    cur.modified = davTime(text);
                }
            }
        } else if (r.isEndElement() && r.name() == u"response") {
            inResponse = false;
            if (cur.isDir && !cur.path.endsWith(u'/'))
                cur.path += u'/';
            QString trimmed = cur.path;
            while (trimmed.endsWith(u'/'))
                trimmed.chop(1);
            cur.name = trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
            if (cur.isDir)
                cur.size = 0;
            out << cur;
        }
    }
    if (r.hasError())
        return std::nullopt;
    return out;
}

QString folderOf(const QString &path)
{
    QString p = path;
    if (!p.startsWith(u'/'))
        p.prepend(u'/');
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}

} // namespace

WebdavClient::WebdavClient(QString link, QString username, QString password, QString pinnedPem, QObject *parent)
    : QObject(parent)
    , m_user(std::move(username))
    , m_password(std::move(password))
    , m_pinnedPem(std::move(pinnedPem))
    , m_nam(std::make_unique<QNetworkAccessManager>())
{
    if (!link.endsWith(u'/'))
        link += u'/';
    m_base = QUrl(link);
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

WebdavClient::~WebdavClient() = default;

QString WebdavClient::join(const QString &folder, const QString &name)
{
    return folderOf(folder) + name;
}

QUrl WebdavClient::urlOf(const QString &path) const
{
    if (isWebUrl(path))
        return QUrl(path);
    QString rel = path;
    while (rel.startsWith(u'/'))
        rel.remove(0, 1);
    return QUrl(m_base.toString(QUrl::FullyEncoded) + encodePath(rel), QUrl::StrictMode);
}

bool WebdavClient::pemMatches(const QByteArray &peerPem, const QString &pinned)
{
    const auto norm = [](QString t) {
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return t.trimmed();
    };
    const QString want = norm(pinned);
    return !want.isEmpty() && norm(QString::fromLatin1(peerPem)) == want;
}

bool WebdavClient::learn(const QByteArray &challengeHeader)
{
    // a header may carry several challenges; Digest wins over Basic
    const QString text = QString::fromLatin1(challengeHeader);
    const qsizetype digestAt = text.indexOf(QLatin1String("digest"), 0, Qt::CaseInsensitive);
    if (digestAt >= 0) {
        QString rest = text.mid(digestAt + 6);
        const qsizetype basicAt = rest.indexOf(QRegularExpression(QStringLiteral(",\\s*basic\\b"), QRegularExpression::CaseInsensitiveOption));
        if (basicAt >= 0)
            rest = rest.left(basicAt);
        const QHash<QString, QString> p = challengeParams(rest);
        const QString algorithm = p.value(QStringLiteral("algorithm"), QStringLiteral("MD5"));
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
        m_nc = 0;
        return true;
    }
    if (text.contains(QLatin1String("basic"), Qt::CaseInsensitive)) {
        m_auth = Auth::Basic;
        return true;
    }
    return false;
}

QString WebdavClient::digestValue(const QByteArray &method, const QString &uri)
{
    ++m_nc;
    const QByteArray nc = QByteArray::number(m_nc, 16).rightJustified(8, '0');
    const QByteArray cnonce = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    QByteArray ha1 = md5Hex(m_user.toUtf8() + ':' + m_realm.toUtf8() + ':' + m_password.toUtf8());
    if (m_algorithm.compare(QLatin1String("MD5-sess"), Qt::CaseInsensitive) == 0)
        ha1 = md5Hex(ha1 + ':' + m_nonce.toUtf8() + ':' + cnonce);
    const QByteArray ha2 = md5Hex(method + ':' + uri.toUtf8());
    const QByteArray response = m_qopAuth
        ? md5Hex(ha1 + ':' + m_nonce.toUtf8() + ':' + nc + ':' + cnonce + ":auth:" + ha2)
        : md5Hex(ha1 + ':' + m_nonce.toUtf8() + ':' + ha2);
    const auto quoted = [](const QString &v) {
        QString t = v;
        t.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
        return u'"' + t + u'"';
    };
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
        return digestValue(method, QString::fromLatin1(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)));
    }
    return {};
}

QCoro::Task<WebdavClient::Outcome> WebdavClient::send(Request r)
{
    const auto alive = m_alive.watch();
    QUrl url = urlOf(r.path);
    if (!url.isValid() || url.host().isEmpty()) {
        co_return Outcome{0, {}, QStringLiteral("invalid address")};
    }
    int redirects = 0;
    int challenges = 0;
    while (true) {
        QNetworkRequest req(url);
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        req.setTransferTimeout(r.transferTimeoutMs);
        req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TavrinMusic App"));
        for (const auto &[name, value] : r.headers)
            req.setRawHeader(name, value);
        const QString auth = authorizationFor(r.method, url);
        if (!auth.isEmpty())
            req.setRawHeader("Authorization", auth.toLatin1());
        std::unique_ptr<QIODevice> body = r.body ? r.body() : nullptr;
        if (r.body && (!body || !body->isOpen()))
            co_return Outcome{0, {}, QStringLiteral("the file to send cannot be read")};
        if (body)
            req.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        QNetworkReply *reply = m_nam->sendCustomRequest(req, r.method, body.get());
        QPointer<QNetworkReply> guard(reply);
        const QString pinned = m_pinnedPem;
        connect(reply, &QNetworkReply::sslErrors, reply, [reply, pinned](const QList<QSslError> &errors) {
            // the platform refused the certificate: only the stored one is accepted instead
            if (WebdavClient::pemMatches(reply->sslConfiguration().peerCertificate().toPem(), pinned))
                reply->ignoreSslErrors(errors);
        });
        if (r.progress) {
            MyProgressFn progress = r.progress;
            connect(reply, &QNetworkReply::uploadProgress, reply, [progress](qint64 sent, qint64 total) {
                progress(sent, total);
            });
        }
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
        if (r.cancel && listener >= 0)
            r.cancel->removeListener(listener);
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply, [](QNetworkReply *p) { p->deleteLater(); });
        if (!alive)
            co_return Outcome{0, {}, QStringLiteral("the client has gone")};
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 401 && challenges < 2 && sameOrigin(url, m_base)) {
            const Auth before = m_auth;
            const QString nonceBefore = m_nonce;
            const QByteArray challenge = reply->rawHeader("WWW-Authenticate");
            const bool stale = challenge.toLower().contains("stale=true");
            if (learn(challenge) && (before == Auth::None || before != m_auth || stale || m_nonce != nonceBefore)) {
                ++challenges;
                continue; // asked again with the scheme (or the fresh nonce)
            }
        }
        if (status >= 300 && status < 400 && status != 304) {
            const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            if (location.isEmpty() || ++redirects > maxRedirects)
                co_return Outcome{status, {}, QStringLiteral("too many redirects")};
            url = url.resolved(location);
            continue;
        }
        Outcome out;
        out.status = status;
        out.body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError && status == 0)
            out.error = r.cancel && r.cancel->isCancelled() ? QStringLiteral("cancelled") : reply->errorString();
        co_return out;
    }
}

QString WebdavClient::failure(const Outcome &o, const char *what) const
{
    if (!o.error.isEmpty())
        return QString::fromLatin1(what) + QStringLiteral(": ") + o.error;
    return QStringLiteral("%1: status %2").arg(QString::fromLatin1(what)).arg(o.status);
}

QCoro::Task<DavResult<bool>> WebdavClient::ping()
{
    Request r;
    r.method = "OPTIONS";
    r.path = QStringLiteral("/");
    r.headers = {{"depth", "0"}};
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    if (o.status == 200)
        co_return DavResult<bool>{true, {}};
    co_return DavResult<bool>{std::nullopt, failure(o, "ping")};
}

namespace {
const QByteArray kPropfind = "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propfind xmlns:d=\"DAV:\"><d:prop>"
                             "<d:resourcetype/><d:getcontentlength/><d:getcontenttype/><d:creationdate/>"
                             "<d:getlastmodified/></d:prop></d:propfind>";
}

QCoro::Task<DavResult<QList<WebdavEntry_c>>> WebdavClient::list(QString folder)
{
    const QString self = folderOf(folder);
    Request r;
    r.method = "PROPFIND";
    r.path = self;
    r.headers = {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}};
    r.body = [] {
        auto b = std::make_unique<QBuffer>();
        b->setData(kPropfind);
        b->open(QIODevice::ReadOnly);
        return b;
    };
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    if (o.status != 207)
        co_return DavResult<QList<WebdavEntry_c>>{std::nullopt, failure(o, "list")};
    const std::optional<QList<WebdavEntry_c>> all = parseMultistatus(o.body, m_base.path());
    if (!all)
        co_return DavResult<QList<WebdavEntry_c>>{std::nullopt, QStringLiteral("list: the answer is no multistatus")};
    QList<WebdavEntry_c> out;
    for (WebdavEntry_c e : *all) {
        const QString own = e.isDir ? e.path : e.path;
        if (own == self || own + u'/' == self || e.name.isEmpty())
            continue; // the folder itself
        e.path = self + e.name + (e.isDir ? QStringLiteral("/") : QString());
        out << e;
    }
    co_return DavResult<QList<WebdavEntry_c>>{out, {}};
}

QCoro::Task<DavResult<WebdavEntry_c>> WebdavClient::props(QString path)
{
    Request r;
    r.method = "PROPFIND";
    r.path = path;
    r.headers = {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}};
    r.body = [] {
        auto b = std::make_unique<QBuffer>();
        b->setData(kPropfind);
        b->open(QIODevice::ReadOnly);
        return b;
    };
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    if (o.status != 207)
        co_return DavResult<WebdavEntry_c>{std::nullopt, failure(o, "properties")};
    const std::optional<QList<WebdavEntry_c>> all = parseMultistatus(o.body, m_base.path());
    if (!all || all->isEmpty())
        co_return DavResult<WebdavEntry_c>{std::nullopt, QStringLiteral("properties: the answer is no multistatus")};
    WebdavEntry_c e = all->first();
    e.path = path;
    co_return DavResult<WebdavEntry_c>{e, {}};
}

QCoro::Task<DavResult<QByteArray>> WebdavClient::read(QString path)
{
    Request r;
    r.method = "GET";
    r.path = path;
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    if (o.status != 200)
        co_return DavResult<QByteArray>{std::nullopt, failure(o, "read")};
    co_return DavResult<QByteArray>{o.body, {}};
}

QCoro::Task<DavResult<bool>> WebdavClient::mkdir(QString path)
{
    Request r;
    r.method = "MKCOL";
    r.path = folderOf(path);
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    if (o.status == 201 || o.status == 405)
        co_return DavResult<bool>{true, {}};
    co_return DavResult<bool>{std::nullopt, failure(o, "mkdir")};
}

QCoro::Task<DavResult<bool>> WebdavClient::mkdirs(QString folder)
{
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    QString at = QStringLiteral("/");
    for (const QString &p : parts) {
        at += p + u'/';
        auto making = mkdir(at);
        const DavResult<bool> made = co_await making;
        if (!made)
            co_return made;
    }
    co_return DavResult<bool>{true, {}};
}

QCoro::Task<DavResult<bool>> WebdavClient::write(QString path, std::function<std::unique_ptr<QIODevice>()> body,
                                                 QString contentType, MyProgressFn progress,
                                                 std::optional<MyCancelToken> cancel)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash > 0) {
        auto making = mkdirs(path.left(slash + 1));
        const DavResult<bool> made = co_await making;
        if (!made)
            co_return made;
    }
    if (m_auth == Auth::None) {
        // learn the scheme before a body goes out, so it is sent once
        auto pinging = ping();
        co_await pinging;
    }
    Request r;
    r.method = "PUT";
    r.path = path;
    if (!contentType.isEmpty())
        r.headers = {{"Content-Type", contentType.toUtf8()}};
    r.body = std::move(body);
    r.progress = std::move(progress);
    r.cancel = std::move(cancel);
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    if (o.status == 200 || o.status == 201 || o.status == 204)
        co_return DavResult<bool>{true, {}};
    co_return DavResult<bool>{std::nullopt, failure(o, "write")};
}

QCoro::Task<DavResult<bool>> WebdavClient::writeBytes(QString path, QByteArray bytes, QString contentType,
                                                      MyProgressFn progress, std::optional<MyCancelToken> cancel)
{
    auto writing = write(std::move(path), [bytes] {
        auto b = std::make_unique<QBuffer>();
        b->setData(bytes);
        b->open(QIODevice::ReadOnly);
        return b;
    }, std::move(contentType), std::move(progress), std::move(cancel));
    co_return co_await writing;
}

QCoro::Task<DavResult<bool>> WebdavClient::writeFile(QString path, QString localFile, QString contentType,
                                                     MyProgressFn progress, std::optional<MyCancelToken> cancel)
{
    auto writing = write(std::move(path), [localFile]() -> std::unique_ptr<QIODevice> {
        auto f = std::make_unique<QFile>(localFile);
        f->open(QIODevice::ReadOnly);
        return f;
    }, std::move(contentType), std::move(progress), std::move(cancel));
    co_return co_await writing;
}

QCoro::Task<DavResult<bool>> WebdavClient::remove(QString path)
{
    Request r;
    r.method = "DELETE";
    r.path = path;
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    if (o.status == 200 || o.status == 204 || o.status == 404)
        co_return DavResult<bool>{true, {}};
    co_return DavResult<bool>{std::nullopt, failure(o, "delete")};
}

QCoro::Task<DavResult<bool>> WebdavClient::move(QString from, QString to)
{
    QString parent = to;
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
    r.headers = {{"Destination", urlOf(to).toEncoded()}, {"Overwrite", "F"}};
    auto sending = send(std::move(r));
    const Outcome o = co_await sending;
    if (o.status == 201 || o.status == 204)
        co_return DavResult<bool>{true, {}};
    co_return DavResult<bool>{std::nullopt, failure(o, "move")};
}
