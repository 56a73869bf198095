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

// What an operation gave: its value, or the error in words (never credentials).
template<class T> struct DavResult {
    std::optional<T> value;
    QString error;
    explicit operator bool() const { return value.has_value(); }
};

// A WebDAV client of one connection. It learns its authentication from the server's
// 401 challenge (Digest, else Basic), renews a stale Digest nonce, counts the nonce
// up with each request, and sends credentials only to the connection's own origin
// (a redirect elsewhere goes without them). TLS: the platform's trust, else a
// certificate whose PEM equals the pinned one exactly. Paths are server paths below
// the link, decoded; each segment is percent-encoded on the way out. Each client has
// its own connections, so a connection accepted by one pin never serves another.
class WebdavClient : public QObject {
    Q_OBJECT
public:
    enum class Auth { None, Basic, Digest };
    static constexpr int maxRedirects = 5;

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

    // OPTIONS of the link with "depth: 0"; succeeds only on 200.
    QCoro::Task<DavResult<bool>> ping();
    // The folder's entries, the folder itself left out.
    QCoro::Task<DavResult<QList<WebdavEntry_c>>> list(QString folder);
    QCoro::Task<DavResult<WebdavEntry_c>> props(QString path);
    QCoro::Task<DavResult<QByteArray>> read(QString path);
    // PUT, missing parent folders first; 200, 201 or 204.
    QCoro::Task<DavResult<bool>> writeBytes(QString path, QByteArray bytes, QString contentType = {},
                                            MyProgressFn progress = {},
                                            std::optional<MyCancelToken> cancel = std::nullopt);
    // The same from a local file, read while it goes out.
    QCoro::Task<DavResult<bool>> writeFile(QString path, QString localFile, QString contentType = {},
                                           MyProgressFn progress = {},
                                           std::optional<MyCancelToken> cancel = std::nullopt);
    // MKCOL: 201, or 405 for a folder that is there.
    QCoro::Task<DavResult<bool>> mkdir(QString path);
    // Every missing folder of a path ("/a/b/" makes "/a/" and "/a/b/").
    QCoro::Task<DavResult<bool>> mkdirs(QString folder);
    // DELETE: 200 or 204, or 404 for an entry already gone.
    QCoro::Task<DavResult<bool>> remove(QString path);
    // MOVE without overwriting; the target's parent is made first.
    QCoro::Task<DavResult<bool>> move(QString from, QString to);

    // True when the peer certificate's PEM equals the pinned text (line ends aside).
    static bool pemMatches(const QByteArray &peerPem, const QString &pinned);
    // A server path made of a folder and an entry name.
    static QString join(const QString &folder, const QString &name);

private:
    struct Request {
        QByteArray method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        std::function<std::unique_ptr<QIODevice>()> body; // made anew for a retry
        MyProgressFn progress;
        std::optional<MyCancelToken> cancel;
        int transferTimeoutMs = 30000;
    };
    struct Outcome {
        int status = 0;
        QByteArray body;
        QString error;
    };
    QCoro::Task<Outcome> send(Request r);
    bool learn(const QByteArray &challenge);
    QString digestValue(const QByteArray &method, const QString &uri);
    QCoro::Task<DavResult<bool>> write(QString path, std::function<std::unique_ptr<QIODevice>()> body,
                                       QString contentType, MyProgressFn progress,
                                       std::optional<MyCancelToken> cancel);
    QString failure(const Outcome &o, const char *what) const;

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
