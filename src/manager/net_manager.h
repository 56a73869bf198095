#pragma once

#include "entity/webdav_entity.h"
#include "quillon/util/net.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The video site's header sets for bili_get.
enum class WvnBiliHeaders_e { None, WWW, Space };

// What the per-source headers need of the user's bound accounts; the user store installs it.
class IAccountTokensPort {
public:
    virtual ~IAccountTokensPort() = default;
    // The Authorization value of the bound AliDrive account, renewed when asked or due;
    // none without a binding or when renewing fails. `rejected`: the value just refused.
    virtual QCoro::Task<std::optional<QString>> getAliDriveAuthorization(bool doReflush,
                                                                        std::optional<QString> rejected) = 0;
    // The bound video-site account's cookies as one Cookie text; none without a binding.
    virtual std::optional<QString> biliCookieStr() = 0;
};

// The WebDAV client of a connection: where its files are and how they are
// authorised. The WebDAV store installs the lookup; it is the one way to a
// connection for addresses, request headers and images alike.
class IWebdavClientsPort {
public:
    enum class Auth { None, Basic, Digest };
    struct Client {
        QString base; // the connection's address; paths are under it
        Auth auth = Auth::None;
        QString username;
        QString password;
        QString pinnedPem; // the connection's own certificate, accepted besides the platform's trust
        // The Digest answer for a method and request URI (path and query as sent), from the server's last challenge.
        std::function<QString(const QString &method, const QString &uri)> digest;
    };
    virtual ~IWebdavClientsPort() = default;
    // The client of the connection a WebDAV locator names; none when there is none.
    virtual QCoro::Task<std::optional<Client>> getClient(WebdavSrc_c source, bool doCheck) = 0;
    // A file of the connection read by its own client: its credentials, its one trust of
    // the server's certificate, at most `maxBytes`; none when it cannot be had.
    virtual QCoro::Task<std::optional<QByteArray>> readFile(WebdavSrc_c source, qint64 maxBytes);
};

// The network client of the program, made from the service address settings and
// the client information; also the header sets that media requests need.
class WvnNetManager_c : public MyNet_c {
public:
    // The one instance, made on first use with the addresses and client information of that moment.
    static WvnNetManager_c &to();
    static void resetForTests();

    static const QString appBranchStr; // the release branch: "Main"

    // The client information object; none while the device information is unread.
    static std::optional<Json> getUserAgent();
    // Its JSON text, kept once made; the empty text (and a log record) while it cannot be made.
    static QString getUserAgentStr();

    // Later API calls go out signed out.
    void signOut_todo() { setJwtUser(QString()); }

    static MyHeaders getMySrcHeaders(const QString &url, bool addUA = true);
    static MyHeaders getMyCosHeaders(const QString &url, bool addUA = true);
    static QCoro::Task<MyHeaders> getBaiduPanHeaders();
    // The first drive's API calls: its current authorization; none without a binding.
    static QCoro::Task<std::optional<MyHeaders>> getAliDriveHeaders();
    // A file of the first drive at `url` (the signed address its download-URL call gave):
    // the authorization goes only over https to the drive's own host; a signed address
    // elsewhere needs none and gets none.
    static QCoro::Task<MyHeaders> getAliDriveMediaHeaders(QString url);
    static MyHeaders getBiliSrcHeaders(const QString &url);
    static MyHeaders getBiliSpaceHeaders(const QString &url);
    static QString getBiliUA();
    // A file on a WebDAV connection: its full URL and the request headers that
    // authorise it (empty without credentials, and for a full URL of another server);
    // none without a client or an address.
    struct WebdavAccess {
        QString url;
        MyHeaders headers;
    };
    static QCoro::Task<std::optional<WebdavAccess>> getWebdavAccess(WebdavSrc_c locator);
    // A file of a WebDAV connection (lyrics, covers) read by the connection's client;
    // none without one, or beyond `maxBytes`.
    static QCoro::Task<std::optional<QByteArray>> readWebdavFile(WebdavSrc_c locator, qint64 maxBytes);
    // The certificates the engine trusts for an address: the platform's bundle and the
    // pinned certificate of the WebDAV connection last resolved at that origin, as a
    // file; empty when the origin has no pinned certificate.
    static QString tlsCaFileFor(const QString &url);
    // Same scheme, host and port (default ports filled in).
    static bool sameOrigin(const QUrl &a, const QUrl &b);
    // {"authorization": …} for a file on a WebDAV connection (the source's text is
    // the WebDAV locator); none without a client or credentials.
    static QCoro::Task<std::optional<MyHeaders>> getWebdavHeaders(MySrcPlain_c source);
    // The headers an image source needs: the video site's or a WebDAV server's; none for others.
    static QCoro::Task<std::optional<MyHeaders>> autoGetHeaders(MySrcPlain_c image);

    // A GET on the plain client with the video site's headers: the account cookie
    // (when asked and bound, and only to the site's own hosts), then the header set,
    // then the caller's headers.
    QCoro::Task<MyNetResp> bili_get(QString url, MyHeaders header = MyHeaders(), MyNetArgs args = MyNetArgs(),
                                    bool addBiliTokenCookie = false,
                                    WvnBiliHeaders_e headerType = WvnBiliHeaders_e::WWW);

    static void setAccountTokensPort(IAccountTokensPort *port);
    // Also gives image addresses their connection's base (MySrcImageExtend_c).
    static void setWebdavClientsPort(IWebdavClientsPort *port);

    // The outside services' base addresses (scheme and host, no trailing "/"); each
    // can be pointed elsewhere by its environment variable, as the tests do.
    static QString biliApiBase();   // WAVENEST_BILI_API_BASE
    static QString biliWwwBase();   // WAVENEST_BILI_WWW_BASE (the main site; also its header values)
    static QString biliLoginBase(); // WAVENEST_BILI_LOGIN_BASE (QR sign-in)
    static QString biliSpaceBase(); // WAVENEST_BILI_SPACE_BASE (header values of the Space set)
    // Whether a URL is on one of the video site's four hosts (scheme, host and port).
    static bool isBiliSiteUrl(const QString &url);
    // The bound video-site account's cookies as one Cookie text; none without a binding.
    static std::optional<QString> biliAccountCookie();
    static QString aliDriveBase(); // WAVENEST_ALIDRIVE_BASE
    static QString baiduPanBase(); // WAVENEST_BAIDUPAN_BASE

    static const QString baiduPanUA;

private:
    using MyNet_c::MyNet_c;
    static MyHeaders mediaHeaders(const QString &url, const QString &origin, bool addUA);
    static MyHeaders biliHeaders(const QString &url, const QString &base);
    static std::optional<MyHeaders> webdavAuthorization(const IWebdavClientsPort::Client &client, const QString &uri);
};
