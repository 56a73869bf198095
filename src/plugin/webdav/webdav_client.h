#pragma once

#include "quillon/util/net.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QIODevice;

// One entry of a folder listing or of a properties request.
struct WebdavEntry_c {
    QString path; // the server path below the link: "/a/b.mp3", a folder ends with "/"
    QString name; // the last segment, decoded
    bool isDir = false;
    qint64 size = 0;
    QString mime;
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
};

// Why an operation failed, as far as the user is concerned.
enum class DavError {
    None,
    Auth,        // 401 or 403: the user name or password is wrong
    Unreachable, // refused, unknown host, the connection dropped
    Certificate, // the server's certificate is not trusted
    Timeout,     // no answer, or not all of it, in time
    TooLarge,    // an answer larger than the operation takes
    Malformed,   // an answer that is no WebDAV answer
    NotFound,    // 404
    Exists,      // 412 of a write that must not replace
    Status,      // another status
    Cancelled,
};

// The error in the user's words ("" for None).
QString davErrorTip(DavError kind, int status = 0);

// What an operation gave: its value, or the error (in words for the log, never
// credentials, and as a kind for the user).
template<class T> struct DavResult {
    std::optional<T> value;
    QString error;
    DavError kind = DavError::None;
    int status = 0;
    explicit operator bool() const { return value.has_value(); }
    QString tip() const { return davErrorTip(kind, status); }
    static DavResult of(T v)
    {
        DavResult r;
        r.value = std::move(v);
        return r;
    }
    static DavResult fail(QString error, DavError kind, int status = 0)
    {
        DavResult r;
        r.error = std::move(error);
        r.kind = kind;
        r.status = status;
        return r;
    }
};

// A WebDAV client of one connection. It learns its authentication from the server's
// 401 challenge (Digest, else Basic), renews a stale Digest nonce, counts the nonce
// up with each request, and sends credentials only to the connection's own origin
// (a redirect elsewhere goes without them). TLS: the platform's trust, else a
// certificate equal to the pinned one. Paths are server paths below the link,
// decoded; each segment is percent-encoded on the way out. Each client has its own
// connections, so a connection accepted by one pin never serves another. Every answer
// is bounded: in size (per operation), in the depth of its XML, and in the time from
// the request going out to its last byte (on the program's clock).
class WebdavClient : public QObject {
    Q_OBJECT
public:
    enum class Auth { None, Basic, Digest };
    enum class WriteMode { Replace, CreateNew };
    static constexpr int maxRedirects = 5;
    static constexpr qint64 maxListBytes = 32LL << 20;   // a folder's listing
    static constexpr qint64 maxPropsBytes = 1LL << 20;   // one entry's properties
    static constexpr qint64 maxErrorBytes = 64LL << 10;  // the body of a refusal
    static constexpr int maxXmlDepth = 32;
    static constexpr qint64 answerDeadlineMs = 60000;    // request out to answer complete
    static constexpr qint64 readDeadlineMs = 300000;     // the same for a file's bytes

    WebdavClient(QString link, QString username, QString password, QString pinnedPem, QObject *parent = nullptr);
    ~WebdavClient() override;

    QString base() const { return m_base.toString(); } // the link, ending with "/"
    QUrl baseUrl() const { return m_base; }
    Auth auth() const { return m_auth; }
    QString username() const { return m_user; }
    QString password() const { return m_password; }
    QString pinnedPem() const { return m_pinnedPem; }
    // The URL of a server path; a full http or https URL is taken as it is.
    QUrl urlOf(const QString &path) const;
    // The Authorization value for a request to `url`; empty for another origin or
    // without a learned scheme. A Digest value counts the nonce up.
    QString authorizationFor(const QByteArray &method, const QUrl &url);

    // The connection's check: an authenticated PROPFIND (depth 0) of the link, so a
    // server that answers OPTIONS to anyone still proves the credentials; learns the scheme.
    QCoro::Task<DavResult<bool>> check();
    // The folder's entries, the folder itself left out.
    QCoro::Task<DavResult<QList<WebdavEntry_c>>> list(QString folder);
    QCoro::Task<DavResult<WebdavEntry_c>> props(QString path);
    // A file's bytes; TooLarge beyond `maxBytes`.
    QCoro::Task<DavResult<QByteArray>> read(QString path, qint64 maxBytes);
    // PUT of bytes or of a device made anew for each try, the missing parent folders
    // first. CreateNew never replaces a file (If-None-Match: *; Exists when one is there).
    QCoro::Task<DavResult<bool>> writeBytes(QString path, QByteArray bytes, QString contentType = {},
                                            MyProgressFn progress = {},
                                            std::optional<MyCancelToken> cancel = std::nullopt,
                                            WriteMode mode = WriteMode::Replace);
    QCoro::Task<DavResult<bool>> writeDevice(QString path, std::function<std::unique_ptr<QIODevice>()> body,
                                             QString contentType = {}, MyProgressFn progress = {},
                                             std::optional<MyCancelToken> cancel = std::nullopt,
                                             WriteMode mode = WriteMode::Replace);
    // MKCOL: 201, or 405 for a folder that is there.
    QCoro::Task<DavResult<bool>> mkdir(QString path);
    // A folder and the missing ones above it, from the nearest one that is there.
    QCoro::Task<DavResult<bool>> mkdirs(QString folder);
    // DELETE: 200 or 204, or 404 for an entry already gone.
    QCoro::Task<DavResult<bool>> remove(QString path);
    // MOVE without overwriting; the target's parent is made first.
    QCoro::Task<DavResult<bool>> move(QString from, QString to);

    // True when the peer certificate equals the pinned one: the certificates are
    // compared, not their text, so line breaks lost in a text box do not matter.
    static bool pemMatches(const QByteArray &peerPem, const QString &pinned);
    // A server path made of a folder and an entry name.
    static QString join(const QString &folder, const QString &name);
    // The entries of a PROPFIND answer, in its order: entries of a status other than
    // 2xx and those named "." or ".." left out; none for an answer that is no
    // multistatus or nests deeper than maxXmlDepth. `linkPath` is the link's path.
    static std::optional<QList<WebdavEntry_c>> parseMultistatus(const QByteArray &xml, const QString &linkPath);

private:
    struct Request {
        QByteArray method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        std::function<std::unique_ptr<QIODevice>()> body; // made anew for a retry
        MyProgressFn progress;
        std::optional<MyCancelToken> cancel;
        int transferTimeoutMs = 30000; // no byte moving for this long (real time)
        qint64 maxAnswer = maxErrorBytes;
        qint64 deadlineMs = answerDeadlineMs;
    };
    struct Outcome {
        int status = 0;
        QByteArray body;
        QString error;
        DavError kind = DavError::None;
    };
    QCoro::Task<Outcome> send(Request r);
    bool learn(const QByteArray &challenge);
    QString digestValue(const QByteArray &method, const QString &uri);
    QCoro::Task<DavResult<bool>> write(QString path, std::function<std::unique_ptr<QIODevice>()> body,
                                       QString contentType, MyProgressFn progress,
                                       std::optional<MyCancelToken> cancel, WriteMode mode);
    // 207 of a PROPFIND depth 0: there; NotFound: not there.
    QCoro::Task<DavResult<bool>> exists(QString path);
    template<class T> static DavResult<T> failed(const Outcome &o, const char *what);

    QUrl m_base;
    QString m_user;
    QString m_password;
    QString m_pinnedPem;
    Auth m_auth = Auth::None;
    // the Digest challenge
    QString m_realm, m_nonce, m_opaque, m_algorithm;
    bool m_qopAuth = false;
    quint32 m_nc = 0;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    AliveToken m_alive;
};
