/*
 * Holds the program's one network client and builds the addresses, request headers and credentials
 * that media requests to the video site, the drives and WebDAV servers need. Service bases are
 * read from the environment at each call, so header values and origin checks follow one setting.
 * Account tokens and WebDAV clients come through two pointers installed from outside, and while
 * one is null the functions that need it give nothing. A full target address is compared with the
 * service's own origin before a cookie, drive media authorization or WebDAV credential goes with
 * it. getWebdavAccess also records a certificate file for the origin, so it has to run before
 * tlsCaFileFor is asked.
 */
#include "manager/net_manager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

#include "entity/src_image_extend.h"

#include "platform/device_info.h"
#include "quillon/util/logger.h"
#include "quillon/util/random.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"

#include <memory>

const QString WvnNetManager_c::appBranchStr = QStringLiteral("Main");
const QString WvnNetManager_c::baiduPanUA = QStringLiteral("pan.baidu.com");

namespace {

// A variable that is unset and one set to empty text both give the fallback. The trim matters to
// biliHeaders, which uses the base bare as Origin and adds the "/" itself for Referer.
QString baseOr(const char *variable, const char *fallback)
{
    const QString set = qEnvironmentVariable(variable);
    return MyNet_c::urlRtrim(set.isEmpty() ? QString::fromLatin1(fallback) : set);
}

std::unique_ptr<WvnNetManager_c> g_netManager;
// Filled by the first successful getUserAgentStr and then kept, so later changes of the device
// information do not show in it.
std::optional<QString> g_userAgentStr;
// Both ports are borrowed: nothing here deletes them, so whoever installs one must set it back to
// nullptr before destroying it.
IAccountTokensPort *g_tokens = nullptr;
IWebdavClientsPort *g_webdav = nullptr;

} // namespace

// A port that does not override this has no reader of its own, and readWebdavFile then reports the
// file as not available.
QCoro::Task<std::optional<QByteArray>> IWebdavClientsPort::readFile(WebdavSrc_c, qint64)
{
    co_return std::nullopt;
}

WvnNetManager_c &WvnNetManager_c::to()
{
    // The agent text is worked out at this moment. The device information has to be read before
    // the first call, or the client is constructed with the empty text.
    if (!g_netManager) {
        g_netManager.reset(new WvnNetManager_c(MyUrl_e::myUrl_host, MyUrl_e::myUrl_origin, MyUrl_e::myUrl_prefix,
                                             MyUrl_e::myUrl_referer, getUserAgentStr()));
    }
    return *g_netManager;
}

// Destroys the instance, so a reference obtained from to() earlier must not be used afterwards.
// The installed ports and the recorded certificate files stay as they are.
void WvnNetManager_c::resetForTests()
{
    g_netManager.reset();
    g_userAgentStr.reset();
}

QString WvnNetManager_c::biliApiBase()
{
    return baseOr("WAVENEST_BILI_API_BASE", "https://api.bilibili.com");
}

QString WvnNetManager_c::biliWwwBase()
{
    return baseOr("WAVENEST_BILI_WWW_BASE", "https://www.bilibili.com");
}

QString WvnNetManager_c::biliLoginBase()
{
    return baseOr("WAVENEST_BILI_LOGIN_BASE", "https://passport.bilibili.com");
}

QString WvnNetManager_c::biliSpaceBase()
{
    return baseOr("WAVENEST_BILI_SPACE_BASE", "https://space.bilibili.com");
}

bool WvnNetManager_c::isBiliSiteUrl(const QString &url)
{
    const QUrl u(url);
    for (const QString &base : {biliApiBase(), biliWwwBase(), biliLoginBase(), biliSpaceBase()})
        if (sameOrigin(u, QUrl(base)))
            return true;
    return false;
}

std::optional<QString> WvnNetManager_c::biliAccountCookie()
{
    return g_tokens ? g_tokens->biliCookieStr() : std::nullopt;
}

QString WvnNetManager_c::aliDriveBase()
{
    return baseOr("WAVENEST_ALIDRIVE_BASE", "https://openapi.alipan.com");
}

QString WvnNetManager_c::baiduPanBase()
{
    return baseOr("WAVENEST_BAIDUPAN_BASE", "https://pan.baidu.com");
}

void WvnNetManager_c::setAccountTokensPort(IAccountTokensPort *port)
{
    g_tokens = port;
}

void WvnNetManager_c::setWebdavClientsPort(IWebdavClientsPort *port)
{
    g_webdav = port;
    // The lookup is taken away together with the port, so image addresses stop asking for a
    // connection's base.
    if (!port) {
        MySrcImageExtend_c::setWebdavClientBase({});
        return;
    }
    // The lambda captures nothing and reads g_webdav when it runs: a port replaced later is picked
    // up, and the suspended coroutine does not depend on the closure object still being alive.
    MySrcImageExtend_c::setWebdavClientBase([](WebdavSrc_c locator) -> QCoro::Task<std::optional<QString>> {
        if (!g_webdav)
            co_return std::nullopt;
        // Only the address is taken from this client. The callers that build credentials pass true
        // for doCheck instead.
        const std::optional<IWebdavClientsPort::Client> client = co_await g_webdav->getClient(locator, false);
        if (!client || client->base.isEmpty())
            co_return std::nullopt;
        co_return client->base;
    });
}

std::optional<Json> WvnNetManager_c::getUserAgent()
{
    const std::optional<QString> device = WvnGlobalUtil_c::deviceUA();
    if (!device)
        return std::nullopt;
    Json j = Json::object();
    j["name"] = QStringLiteral("TavrinMusic");
    j["version"] = WVN_VERSION_NUMBER;
    j["versionStr"] = QStringLiteral(WVN_VERSION_TEXT);
    j["appBranch"] = appBranchStr;
    // the service offers installers by this; a Linux user must never get a Windows one
    j["system_type"] = DeviceInfo::systemType();
    j["device_info"] = *device;
    return j;
}

// Only success is cached. A call made too early logs, returns the empty text and leaves the cache
// unset, so the next call tries again.
QString WvnNetManager_c::getUserAgentStr()
{
    if (g_userAgentStr)
        return *g_userAgentStr;
    const std::optional<Json> j = getUserAgent();
    if (!j) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("getUserAgentStr 构造Json失败"),
                                            {QStringLiteral("the device information has not been read")}));
        return {};
    }
    g_userAgentStr = JsonHelper::dump(*j);
    return *g_userAgentStr;
}

// A URL without a host falls back to the service's own host, so the Host header is present in
// either case.
MyHeaders WvnNetManager_c::mediaHeaders(const QString &url, const QString &origin, bool addUA)
{
    MyHeaders h{{QStringLiteral("Host"), getUrlHost(url).value_or(MyUrl_e::myUrl_host)},
                {QStringLiteral("Referer"), MyUrl_e::myWebOrigin + u'/'},
                {QStringLiteral("Origin"), origin}};
    if (addUA)
        h.set(QStringLiteral("User-Agent"), getUserAgentStr());
    return h;
}

MyHeaders WvnNetManager_c::getMySrcHeaders(const QString &url, bool addUA)
{
    return mediaHeaders(url, MyUrl_e::myWebOrigin, addUA);
}

// Differs from getMySrcHeaders only in the Origin value, which ends in "/" here.
MyHeaders WvnNetManager_c::getMyCosHeaders(const QString &url, bool addUA)
{
    return mediaHeaders(url, MyUrl_e::myWebOrigin + u'/', addUA);
}

QCoro::Task<MyHeaders> WvnNetManager_c::getBaiduPanHeaders()
{
    co_return MyHeaders{{QStringLiteral("User-Agent"), baiduPanUA}};
}

QCoro::Task<std::optional<MyHeaders>> WvnNetManager_c::getAliDriveHeaders()
{
    if (!g_tokens)
        co_return std::nullopt;
    // Asks for the current value without forcing a renewal and without naming a refused one, so a
    // caller whose token was just rejected cannot report that through this function.
    const std::optional<QString> auth = co_await g_tokens->getAliDriveAuthorization(false, std::nullopt);
    if (!auth)
        co_return std::nullopt;
    co_return MyHeaders{{QStringLiteral("Authorization"), *auth}};
}

QCoro::Task<MyHeaders> WvnNetManager_c::getAliDriveMediaHeaders(QString url)
{
    const QUrl target(url);
    const QUrl drive(aliDriveBase());
    // The scheme is tested apart from the origin because the base can be set to an http address.
    // An http target would then share the drive's origin, yet still gets no authorization.
    if (target.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0
        || !MyNet_c::isSameOrigin(target, drive))
        co_return MyHeaders();
    auto asking = getAliDriveHeaders();
    const std::optional<MyHeaders> headers = co_await asking;
    // A missing binding gives the same empty set as a foreign address, so the caller cannot tell
    // the two apart and sends the request without authorization.
    co_return headers.value_or(MyHeaders());
}

MyHeaders WvnNetManager_c::biliHeaders(const QString &url, const QString &base)
{
    // Host is taken from the URL, else from the base, else it is the base text itself. The
    // fallbacks only matter for a URL without a host.
    return MyHeaders{{QStringLiteral("Host"), getUrlHost(url).value_or(getUrlHost(base).value_or(base))},
                     {QStringLiteral("Referer"), base + u'/'},
                     {QStringLiteral("Origin"), base},
                     {QStringLiteral("User-Agent"), getBiliUA()}};
}

MyHeaders WvnNetManager_c::getBiliSrcHeaders(const QString &url)
{
    return biliHeaders(url, biliWwwBase());
}

MyHeaders WvnNetManager_c::getBiliSpaceHeaders(const QString &url)
{
    return biliHeaders(url, biliSpaceBase());
}

QString WvnNetManager_c::getBiliUA()
{
    static const QString agents[] = {
        QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/95.0.4621.0 Safari/537.36"),
        QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/119.0.0.0 Safari/537.36 Edg/119.0.0.0"),
        QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/119.0.6045.160 Safari/537.36"),
    };
    // The bound must stay equal to the number of entries above. Each call draws again, so two
    // header sets built for the same address may carry different agents.
    return agents[MyRandom::get().nextInt(3)];
}

QCoro::Task<MyNetResp> WvnNetManager_c::bili_get(QString url, MyHeaders header, MyNetArgs args,
                                                 bool addBiliTokenCookie, WvnBiliHeaders_e headerType)
{
    MyHeaders headers;
    // the account's cookies sign the user in: streams and pictures never see them
    if (addBiliTokenCookie && g_tokens && isBiliSiteUrl(url)) {
        if (const std::optional<QString> cookie = g_tokens->biliCookieStr())
            headers.set(QStringLiteral("Cookie"), *cookie);
    }
    switch (headerType) {
    case WvnBiliHeaders_e::None: break;
    case WvnBiliHeaders_e::WWW: headers.merge(getBiliSrcHeaders(url)); break;
    case WvnBiliHeaders_e::Space: headers.merge(getBiliSpaceHeaders(url)); break;
    }
    headers.merge(header);
    co_return co_await get(url, headers, args);
}

std::optional<MyHeaders> WvnNetManager_c::webdavAuthorization(const IWebdavClientsPort::Client &client, const QString &uri)
{
    QString value;
    switch (client.auth) {
    case IWebdavClientsPort::Auth::None:
        return std::nullopt;
    case IWebdavClientsPort::Auth::Basic:
        // User "a" with password "b" gives "a:b" and so "Basic YTpi". The pair is encoded as UTF-8
        // first, which keeps names outside Latin-1 intact; the Base64 result is plain ASCII.
        value = QStringLiteral("Basic ")
                + QString::fromLatin1((client.username + u':' + client.password).toUtf8().toBase64());
        break;
    case IWebdavClientsPort::Auth::Digest: {
        // Calling an empty std::function throws, so a client without a digest function counts as
        // having no credentials.
        if (!client.digest)
            return std::nullopt;
        // The answer is computed for GET on this exact URI, so the headers cannot be reused for
        // another method or file.
        value = client.digest(QStringLiteral("GET"), uri);
        break;
    }
    }
    return MyHeaders{{QStringLiteral("authorization"), value}};
}

namespace {

// Lives until the program ends. pinCaFile writes it and tlsCaFileFor reads it, both through
// originKey.
QHash<QString, QString> &pinnedCaFiles()
{
    static QHash<QString, QString> files; // origin -> file
    return files;
}

QString originKey(const QUrl &u)
{
    const QString scheme = u.scheme().toLower();
    return scheme + QStringLiteral("://") + u.host().toLower() + u':'
         + QString::number(u.port(scheme == QLatin1String("https") ? 443 : 80));
}

// The platform's bundle and the pinned certificate in one file of the temporary folder.
void pinCaFile(const QUrl &url, const QString &pem)
{
    const QString key = originKey(url);
    // A connection without a certificate of its own drops the origin's entry, so an earlier pin
    // stops applying. The file already written stays on disk.
    if (pem.trimmed().isEmpty()) {
        pinnedCaFiles().remove(key);
        return;
    }
    QByteArray bundle;
    // The first bundle that can be read is used, as distributions keep it in different places. If
    // neither can, the file holds the pinned certificate alone.
    for (const char *system : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"}) {
        QFile f(QString::fromLatin1(system));
        if (f.open(QIODevice::ReadOnly)) {
            bundle = f.readAll();
            break;
        }
    }
    // The leading newline keeps the certificate's BEGIN line on a line of its own even when the
    // bundle does not end in one.
    bundle += '\n' + pem.toLatin1() + '\n';
    // the user's own cache folder: no other user may put a certificate of theirs there
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tls");
    if (!QDir().mkpath(dir))
        return;
    // The name is the hash of the contents: the same bundle and certificate give the same path,
    // and a changed one gets a new file instead of altering one that may be in use.
    const QString path = dir + QStringLiteral("/pin-")
                       + QString::fromLatin1(QCryptographicHash::hash(bundle, QCryptographicHash::Sha1).toHex()) + ".pem";
    // QSaveFile writes to a temporary file and puts it in place on commit, so a reader never meets
    // a half-written bundle. The path is recorded only after that succeeds.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bundle) != bundle.size() || !out.commit())
        return;
    pinnedCaFiles().insert(key, path);
}

} // namespace

QString WvnNetManager_c::tlsCaFileFor(const QString &url)
{
    const QUrl u(url);
    if (u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return {};
    // An origin without an entry gives the empty text, the same answer as an address that is not
    // https.
    return pinnedCaFiles().value(originKey(u));
}

bool WvnNetManager_c::sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &u) {
        const QString scheme = u.scheme().toLower();
        // A scheme other than http and https has no default here: without a port it yields -1, and
        // two such addresses still compare as equal.
        return u.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    };
    return a.isValid() && b.isValid() && !a.host().isEmpty() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

QCoro::Task<std::optional<WvnNetManager_c::WebdavAccess>> WvnNetManager_c::getWebdavAccess(WebdavSrc_c locator)
{
    if (!g_webdav)
        co_return std::nullopt;
    const std::optional<IWebdavClientsPort::Client> client = co_await g_webdav->getClient(locator, true);
    if (!client)
        co_return std::nullopt;
    // a full web address stands as it is; any other path is under the connection's address,
    // each of its names encoded as the client sends them ("#", "?" and "%" are names too)
    const QString &path = locator.info->path;
    const bool isWebUrl = WebdavSrcInfo_c::isWebUrl(path);
    // A relative path means nothing without the connection's address, while a full web address can
    // still be resolved.
    if (!isWebUrl && client->base.isEmpty())
        co_return std::nullopt;
    const QUrl url = WebdavSrcInfo_c::urlUnder(client->base, path);
    if (!url.isValid() || url.scheme().isEmpty())
        co_return std::nullopt;
    WebdavAccess access;
    access.url = url.toString(QUrl::FullyEncoded);
    // the connection's credentials, and its pinned certificate, go only to the connection's own server
    if (!isWebUrl || sameOrigin(url, QUrl(client->base))) {
        // the request's own URI, as the engine sends it: a server checks the two are one
        access.headers = webdavAuthorization(*client, QString::fromLatin1(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)))
                             .value_or(MyHeaders());
        // Runs each time a file on the connection's server is resolved, so a changed or removed
        // certificate takes effect before the address is opened. For another server neither the
        // headers nor the pin are touched.
        pinCaFile(url, client->pinnedPem);
    }
    co_return access;
}

QCoro::Task<std::optional<QByteArray>> WvnNetManager_c::readWebdavFile(WebdavSrc_c locator, qint64 maxBytes)
{
    if (!g_webdav)
        co_return std::nullopt;
    co_return co_await g_webdav->readFile(std::move(locator), maxBytes);
}

// Unlike getWebdavAccess this records no certificate, and it gives none where that function gives
// an address with empty headers.
QCoro::Task<std::optional<MyHeaders>> WvnNetManager_c::getWebdavHeaders(MySrcPlain_c source)
{
    if (!g_webdav)
        co_return std::nullopt;
    const WebdavSrc_c locator = WebdavSrc_c::fromString(source.src);
    const std::optional<IWebdavClientsPort::Client> client = co_await g_webdav->getClient(locator, true);
    if (!client)
        co_return std::nullopt;
    const QString &path = locator.info->path;
    const bool isWebUrl = WebdavSrcInfo_c::isWebUrl(path);
    // An empty base is an invalid URL and matches nothing, so a full web address also gets no
    // credentials when the connection has no address.
    if (isWebUrl && !sameOrigin(QUrl(path), QUrl(client->base)))
        co_return std::nullopt; // another server never sees the connection's credentials
    // The invalid QUrl() selects the fallback below. There the path is put under a placeholder
    // host just to be encoded, and scheme and host are cut off again: "a b.mp3" gives
    // "/a%20b.mp3".
    const QUrl url = client->base.isEmpty() && !isWebUrl ? QUrl() : WebdavSrcInfo_c::urlUnder(client->base, path);
    // without an address the path alone, written as a URI, stands for the request's
    co_return webdavAuthorization(*client, url.isValid() ? QString::fromLatin1(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority))
                                                         : QString::fromLatin1(WebdavSrcInfo_c::urlUnder(QStringLiteral("http://x/"), path)
                                                                                   .toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)));
}

QCoro::Task<std::optional<MyHeaders>> WvnNetManager_c::autoGetHeaders(MySrcPlain_c image)
{
    // The source's info must be set, as it is read without a test. Video-site images get the
    // header set without the account's cookie; other types give none, which differs from an empty
    // set.
    switch (image.info->type) {
    case MySrcType_e::Bili:
        co_return getBiliSrcHeaders(image.src);
    case MySrcType_e::Webdav:
        co_return co_await getWebdavHeaders(image);
    default:
        co_return std::nullopt;
    }
}
