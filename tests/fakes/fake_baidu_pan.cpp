/*
 * Answers the drive's HTTP calls from an in-memory item list and prepares the client around a test
 * that uses it. The constructor registers handlers that capture the fake, so it must outlive the
 * requests served through them. A token exchange replaces the accessToken the other handlers
 * compare with, so a client still sending the previous one gets errno 111 from then on. The rig's
 * setUp and tearDown change process-wide state (environment, URL prefix, clock, plugin
 * authorization) and have to run as a pair.
 */
#include "fakes/fake_baidu_pan.h"

#include "manager/net_manager.h"
#include "plugin/baidupan/baidu_pan_plugin.h"
#include "quillon/manager/popup.h"
#include "quillon/util/url.h"

#include <QUrlQuery>

namespace {

Json baiduItem(const FakeBaiduPan::Item &it)
{
    Json j = Json::object();
    j["path"] = it.path;
    j["server_filename"] = it.path.section(u'/', -1);
    j["isdir"] = it.dir ? 1 : 0;
    j["category"] = it.category;
    j["fs_id"] = it.fsid;
    j["size"] = it.size;
    j["server_ctime"] = 1709629200;
    j["server_mtime"] = 1709629200;
    return j;
}

Json baiduErr(qint64 e)
{
    Json j = Json::object();
    j["errno"] = e;
    j["errmsg"] = "error";
    return j;
}

// "/music/a.mp3" gives "/music". A slash at position 0 or no slash at all gives "/", so "/a.mp3"
// belongs to the root. Directories therefore have to be asked for without a trailing slash to
// match.
QString parentOf(const QString &path)
{
    const qsizetype at = path.lastIndexOf(u'/');
    return at <= 0 ? QStringLiteral("/") : path.left(at);
}

} // namespace

FakeBaiduPan::FakeBaiduPan(FakeService &service)
    : m_service(service)
{
    user = Json::object();
    user["baidu_name"] = "网盘用户";
    user["avatar_url"] = "";
    user["vip_type"] = 2;
    user["errno"] = 0;
    bindUrl = QStringLiteral("https://openapi.example.test/oauth/authorize?client_id=x");

    m_service.on(QStringLiteral("/rest/2.0/xpan/file"), [this](const FakeRequest &r) {
        userAgents << r.header("User-Agent");
        // form decoding, as the real service does: '+' is a blank
        const auto q = [&r](const char *k) {
            // The plus signs are replaced while the value is still encoded, so "a+b" becomes "a b"
            // but "a%2Bb" keeps its plus. Decoding first would lose that difference.
            QByteArray raw = r.query.queryItemValue(QString::fromLatin1(k), QUrl::FullyEncoded).toLatin1();
            raw.replace('+', ' ');
            return QUrl::fromPercentEncoding(raw);
        };
        if (q("access_token") != accessToken)
            return FakeReply::json(baiduErr(111));
        // Checked after the token, so a wrong token still gets 111 while an errno is forced.
        if (forceErrno)
            return FakeReply::json(baiduErr(*forceErrno));
        Json list = Json::array();
        if (q("method") == u"list") {
            const QString dir = q("dir");
            // Only the answer ignores the start; listStarts below still records the one the client
            // sent.
            const qint64 start = ignoresStart ? 0 : q("start").toLongLong();
            const qint64 limit = q("limit").toLongLong();
            listDirs << dir;
            listStarts << q("start").toLongLong();
            listLimits << limit;
            QList<Item> inDir;
            for (const Item &it : std::as_const(items))
                if (parentOf(it.path) == dir)
                    inDir << it;
            // With 5 items, start 3 and limit 1000 give items 3 and 4; a start past the end gives
            // an empty list, which is not an error.
            for (qint64 i = start; i < qMin<qint64>(inDir.size(), start + limit); ++i)
                list.push_back(baiduItem(inDir[i]));
        } else if (q("method") == u"search") {
            // Matches the last path segment only, case-sensitively and in all folders. A missing
            // num reads as 0 and gives no results.
            const QString key = q("key");
            searchKeys << key;
            for (const Item &it : std::as_const(items))
                if (it.path.section(u'/', -1).contains(key) && list.size() < size_t(q("num").toInt()))
                    list.push_back(baiduItem(it));
        }
        Json j = Json::object();
        j["errno"] = 0;
        j["list"] = list;
        return FakeReply::json(j);
    });
    m_service.on(QStringLiteral("/rest/2.0/xpan/nas"), [this](const FakeRequest &r) {
        userAgents << r.header("User-Agent");
        if (r.query.queryItemValue(QStringLiteral("access_token")) != accessToken)
            return FakeReply::json(baiduErr(111));
        return FakeReply::json(user);
    });
    m_service.on(QStringLiteral("/api/user/baiduPan/refreshAccessToken"), [this](const FakeRequest &r) {
        // a refresh token works once
        const QString used = r.form().queryItemValue(QStringLiteral("refreshToken"), QUrl::FullyDecoded);
        // An empty token is refused like a spent one. A refusal leaves accessToken and the
        // exchange count as they were.
        if (used.isEmpty() || m_spent.contains(used))
            return FakeReply::envelope(4011, Json(""), QStringLiteral("授权失败"));
        m_spent.insert(used);
        ++exchanges;
        // The fake starts with "baidu-access-1", so the first exchange has to hand out number 2 to
        // differ from it.
        accessToken = QStringLiteral("baidu-access-%1").arg(exchanges + 1);
        Json d = Json::object();
        d["scope"] = "basic,netdisk";
        d["accessToken"] = accessToken;
        d["reflushToken"] = QStringLiteral("baidu-refresh-%1").arg(exchanges + 1);
        d["expires"] = lifetimeS;
        return FakeReply::envelope(2000, d);
    });
    m_service.on(QStringLiteral("/api/user/baiduPan/login"), [this](const FakeRequest &) {
        return FakeReply::envelope(2000, Json(bindUrl.toStdString()));
    });
}

void FakeBaiduPan::addSongs(const QString &dir, int count)
{
    // The root is turned into an empty prefix, giving "/song 000.mp3" and not "//song 000.mp3".
    // The fsid comes from the list's size before the append: the first song in an empty list gets
    // 1000, the next 1001.
    for (int i = 0; i < count; ++i)
        items << Item{QStringLiteral("%1/song %2.mp3").arg(dir == u"/" ? QString() : dir).arg(i, 3, 10, QLatin1Char('0')),
                      false, 2, 1000 + items.size(), 100};
}

void FakeBaiduPan::pointBaseHere() const
{
    qputenv("WAVENEST_BAIDUPAN_BASE", m_service.baseUrl().toUtf8());
}

void FakeBaiduPan::clearBase()
{
    qunsetenv("WAVENEST_BAIDUPAN_BASE");
}

void FakeBaiduPanRig::setUp()
{
    MyPopup::get().resetForTests();
    noTimeouts = std::make_unique<NoNetTimeouts>();
    clock = std::make_unique<ManualClock>();
    http = std::make_unique<FakeService>();
    pan = std::make_unique<FakeBaiduPan>(*http);
    pan->pointBaseHere();
    MyUrl_e::myUrl_prefix = http->prefix();
    WvnNetManager_c::resetForTests();
    BaiduPanPlugin_c::resetForTests();
    token = pan->accessToken;
    renewals.clear();
    // Without force the current token is returned as it is. With force it changes only when the
    // refused token is the current one: if "baidu-access-1" is refused twice, the first call moves
    // to the drive's token and the second just returns that.
    BaiduPanPlugin_c::setAuthorization([this](bool force, std::optional<QString> rejected)
                                           -> QCoro::Task<std::optional<QString>> {
        if (force) {
            // the account's renewal: the drive's token of now
            renewals << rejected.value_or(QString());
            if (renew && rejected == token)
                token = pan->accessToken;
        }
        const QString now = token; // co_return moves from a member
        co_return now;
    });
}

void FakeBaiduPanRig::tearDown()
{
    // The authorization captures the rig, so it goes before anything it uses. The fake holds a
    // reference to the service and is destroyed before it, and the clock is uninstalled before its
    // object is freed.
    BaiduPanPlugin_c::setAuthorization({});
    BaiduPanPlugin_c::resetForTests();
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
    FakeBaiduPan::clearBase();
    pan.reset();
    http.reset();
    Clock::install(nullptr);
    clock.reset();
    noTimeouts.reset();
}
