/*
 * Asks the video site for videos, audio tracks, search results and the account's login, and turns
 * each reply into a record or none. A search first gets cookies through flushCookies, then a query
 * signed by encodeWbiQuery with the keys that flushWbi keeps for the day. Cookies and keys live in
 * the one client that to() gives. A call that uses members after a co_await watches m_alive, since
 * the client may be gone when it resumes. For the QR login, getLoginQrcode gives the key that
 * tryLoginQrcode polls with.
 */
#include "plugin/bili/bili_plugin.h"

#include "manager/net_manager.h"
#include "plugin/bili/bili_reply.h"
#include "quillon/util/clock.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

using namespace BiliJson;

namespace {

std::unique_ptr<BiliPlugin_c> g_biliPlugin;

// The order in which the joined key pair gives the mixin key.
constexpr int kBiliMixinOrder[] = {46, 47, 18, 2, 53, 8, 23, 32, 15, 50, 10, 31, 58, 3, 45, 35, 27, 43, 5, 49, 33,
                               9, 42, 19, 29, 28, 14, 39, 12, 38, 41, 13, 37, 48, 7, 16, 24, 55, 40, 61, 26, 17,
                               0, 1, 60, 51, 30, 4, 22, 25, 54, 21, 56, 59, 6, 63, 57, 62, 11, 36, 20, 34, 44, 52};

QDate biliToday()
{
    return QDateTime::fromMSecsSinceEpoch(Clock::get().nowMs()).date();
}

QString wbiValueText(const Json &v)
{
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.is_string())
        return v.get<QString>();
    if (v.is_null())
        return {};
    return JsonHelper::toText(v);
}

} // namespace

// ---------------------------------------------------------------- signing

std::optional<QString> BiliWbi_c::keyFromUrl(const QString &url)
{
    // A url ending in "/abc.png" gives "abc". No dot, a last dot before the last slash, or an
    // empty name gives none; without a slash the index is -1 and the name starts at 0.
    const qsizetype slash = url.lastIndexOf(u'/');
    const qsizetype dot = url.lastIndexOf(u'.');
    if (dot <= slash + 1)
        return std::nullopt;
    return url.mid(slash + 1, dot - slash - 1);
}

std::optional<QString> BiliWbi_c::mixinKeyOf(const QString &imgKey, const QString &subKey)
{
    const QString joined = imgKey + subKey;
    QString mixin;
    // Only the first 32 entries of the order are used. The highest position among them is 58, so
    // the joined keys need at least 59 characters; shorter ones give none. With a 32-character
    // imgKey, position 46 is index 14 of subKey.
    for (int i = 0; i < 32; ++i) {
        if (kBiliMixinOrder[i] >= joined.size())
            return std::nullopt;
        mixin += joined[kBiliMixinOrder[i]];
    }
    return mixin;
}

// The hash covers the query text exactly as returned, so stripping, sorting and encoding come
// first and the caller must send the text unchanged. With page 1, keyword "a!" and wts 5 it hashes
// "keyword=a&page=1&wts=5" plus the mixin key, then appends w_rid. The mixin key itself is not
// part of the result.
QString BiliWbi_c::signQuery(Json params, const QString &mixinKey, qint64 wts)
{
    params["wts"] = wts;
    std::vector<std::pair<QString, QString>> entries;
    if (params.is_object()) {
        for (auto it = params.begin(); it != params.end(); ++it) {
            QString value = wbiValueText(it.value());
            value.removeIf([](QChar c) {
                return c == u'!' || c == u'\'' || c == u'(' || c == u')' || c == u'*';
            });
            entries.emplace_back(QString::fromStdString(it.key()), std::move(value));
        }
    }
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray query;
    for (const auto &[key, value] : entries) {
        if (!query.isEmpty())
            query += '&';
        query += MyNet_c::encodeQueryComponent(key);
        query += '=';
        query += MyNet_c::encodeQueryComponent(value);
    }
    const QByteArray rid = QCryptographicHash::hash(query + mixinKey.toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(query + "&w_rid=" + rid);
}

// ---------------------------------------------------------------- cookies

std::optional<QString> BiliCookies_c::getString() const
{
    if (cookies.isEmpty())
        return std::nullopt;
    QStringList parts;
    for (const QNetworkCookie &c : cookies)
        parts << QString::fromUtf8(c.name()) + u'=' + QString::fromUtf8(c.value());
    return parts.join(QStringLiteral("; "));
}

// expires goes in and out: it is written only for a cookie with a valid Expires, so otherwise the
// caller's value stays, and of several the last one counts. It may be null; the cookies are
// gathered either way.
QList<QNetworkCookie> BiliCookies_c::parseReplyCookies(const MyHeaders &headers, qint64 *expires)
{
    QList<QNetworkCookie> out;
    for (const auto &[name, value] : headers.list()) {
        if (!name.contains(QLatin1String("set-cookie"), Qt::CaseInsensitive))
            continue;
        // the network layer joins the values of repeated Set-Cookie lines with line breaks
        for (const QString &line : value.split(u'\n', Qt::SkipEmptyParts)) {
            const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(line.toUtf8());
            if (parsed.size() != 1 || parsed.first().name().isEmpty())
                continue;
            const QNetworkCookie &c = parsed.first();
            out << c;
            // only an Expires attribute counts; a cookie with Max-Age alone leaves it as it
            // was, and one with both is dated by its Expires (the parser prefers Max-Age)
            static const QRegularExpression expiresAttr(QStringLiteral(";\\s*expires\\s*="),
                                                        QRegularExpression::CaseInsensitiveOption);
            static const QRegularExpression maxAgeAttr(QStringLiteral(";\\s*max-age\\s*=[^;]*"),
                                                       QRegularExpression::CaseInsensitiveOption);
            if (!expires || !line.contains(expiresAttr))
                continue;
            QString dated = line;
            dated.remove(maxAgeAttr);
            const QList<QNetworkCookie> byExpires = QNetworkCookie::parseCookies(dated.toUtf8());
            if (byExpires.size() == 1 && byExpires.first().expirationDate().isValid())
                *expires = byExpires.first().expirationDate().toMSecsSinceEpoch();
        }
    }
    return out;
}

// ---------------------------------------------------------------- the client

BiliPlugin_c &BiliPlugin_c::to()
{
    if (!g_biliPlugin)
        g_biliPlugin.reset(new BiliPlugin_c());
    return *g_biliPlugin;
}

void BiliPlugin_c::resetForTests()
{
    g_biliPlugin.reset();
}

// Keys that still hold for today are reused without a request. A reply without wbi_img leaves
// m_wbi as it was, while keys that cannot be used clear it and are logged.
QCoro::Task<bool> BiliPlugin_c::flushWbi()
{
    if (m_wbi.isAvailable(biliToday()))
        co_return true;
    const AliveToken::Watch alive = m_alive.watch();
    WvnNetManager_c &net = WvnNetManager_c::to();
    auto asking = net.bili_get(WvnNetManager_c::biliApiBase() + QStringLiteral("/x/web-interface/nav"));
    MyNetResp resp = co_await asking;
    if (!alive)
        co_return false;
    if (!BiliReply::data(resp)) {
        // A second address is tried once when the first reply has no data; the data is then looked
        // up anew, as resp may hold either reply.
        auto again = net.bili_get(WvnNetManager_c::biliApiBase() + QStringLiteral("/nav"));
        resp = co_await again;
        if (!alive)
            co_return false;
    }
    const Json *data = BiliReply::data(resp);
    const Json *img = data ? object(*data, "wbi_img") : nullptr;
    if (!img)
        co_return false;
    const Json *imgUrl = member(*img, "img_url");
    const Json *subUrl = member(*img, "sub_url");
    QString error;
    std::optional<QString> imgKey, subKey, mixin;
    if (!imgUrl || !imgUrl->is_string() || !subUrl || !subUrl->is_string()) {
        error = QStringLiteral("img_url or sub_url is missing or not a text");
    } else {
        imgKey = BiliWbi_c::keyFromUrl(imgUrl->get<QString>());
        subKey = BiliWbi_c::keyFromUrl(subUrl->get<QString>());
        if (imgKey && subKey)
            mixin = BiliWbi_c::mixinKeyOf(*imgKey, *subKey);
        if (!mixin)
            error = QStringLiteral("the keys are too short");
    }
    if (!mixin) {
        m_wbi = BiliWbi_c();
        MyLogger::global().severe(MyLogItem(QStringLiteral("flushWbi 失败"), {error}));
        co_return false;
    }
    // No co_await lies between these lines, so a call resumed later sees the full set. The date is
    // read here and not before the request, so keys fetched across midnight count for the new day.
    m_wbi.imgKey = *imgKey;
    m_wbi.subKey = *subKey;
    m_wbi.mixinKey = *mixin;
    m_wbi.date = biliToday();
    co_return true;
}

QCoro::Task<std::optional<QString>> BiliPlugin_c::encodeWbiQuery(Json params)
{
    const AliveToken::Watch alive = m_alive.watch();
    auto flushing = flushWbi();
    const bool ok = co_await flushing;
    if (!alive || !ok)
        co_return std::nullopt;
    // Key and time are read after the wait, so the query carries the current key and the second in
    // which it is signed.
    co_return BiliWbi_c::signQuery(std::move(params), m_wbi.mixinKey, Clock::get().nowS());
}

QCoro::Task<bool> BiliPlugin_c::flushCookies()
{
    if (m_cookies.isAvailable(Clock::get().nowMs()))
        co_return true;
    // the cookies stay while the new ones are asked for: a search under way still sends them
    const AliveToken::Watch alive = m_alive.watch();
    auto asking = WvnNetManager_c::to().bili_get(WvnNetManager_c::biliWwwBase() + u'/', MyHeaders(), MyNetArgs(),
                                                 false, WvnBiliHeaders_e::None);
    const MyNetResp resp = co_await asking;
    if (!alive)
        co_return false;
    if (!BiliReply::ok(resp)) {
        // A failed request empties the list, so getString gives none until a later request fills
        // it; the expiry time is left alone.
        m_cookies.cookies.clear();
        co_return false;
    }
    // Starts from the former time because the parser writes it only for a dated cookie; a reply
    // without any Expires keeps it.
    qint64 expires = m_cookies.expires;
    m_cookies.cookies = BiliCookies_c::parseReplyCookies(resp->headers, &expires);
    m_cookies.expires = expires;
    co_return true;
}

// ---------------------------------------------------------------- videos and audio tracks

QCoro::Task<std::optional<BiliVideoInfoEntity_c>> BiliPlugin_c::getBiliVideoInfo(QString bvid)
{
    // No watch is taken here, as nothing of the client is used after the wait. A reply whose data
    // is not an object gives none.
    auto asking = WvnNetManager_c::to().bili_get(WvnNetManager_c::biliApiBase() + QStringLiteral("/x/web-interface/view"),
                                                 MyHeaders(), BiliReply::query({{"bvid", bvid}}));
    const MyNetResp resp = co_await asking;
    const Json *data = BiliReply::dataObject(resp);
    if (!data)
        co_return std::nullopt;
    co_return BiliVideoInfoEntity_c::fromJson(*data);
}

QCoro::Task<std::optional<BiliAudioInfoEntity_c>> BiliPlugin_c::getBiliAudioInfo(QString text)
{
    auto isLetter = [](QChar c) { return (c.unicode() | 0x20) >= 'a' && (c.unicode() | 0x20) <= 'z'; };
    // "AU123" or "au123" becomes "123"; a plain "123" stays. Setting bit 0x20 folds ASCII capitals
    // onto small letters, and any two leading letters are dropped, not AU alone.
    if (text.size() >= 2 && isLetter(text[0]) && isLetter(text[1]))
        text = text.mid(2);
    auto asking = WvnNetManager_c::to().bili_get(
        WvnNetManager_c::biliWwwBase() + QStringLiteral("/audio/music-service-c/web/song/info"), MyHeaders(),
        BiliReply::query({{"sid", text}}));
    const MyNetResp resp = co_await asking;
    const Json *data = BiliReply::dataObject(resp);
    if (!data)
        co_return std::nullopt;
    co_return BiliAudioInfoEntity_c::fromJson(*data);
}

namespace {

// "m:s" or "h:m:s": each field from the last counts 60 times the one after it; a
// field that is not a whole number adds nothing; a length too long to count is none.
qint64 biliSearchSeconds(const QString &text)
{
    const QStringList fields = text.split(u':');
    qint64 total = 0;
    qint64 unit = 1;
    bool unitOverflowed = false;
    // "1:02:03" is counted from the right: 3, then 2 times 60, then 1 times 3600, which makes
    // 3723.
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        bool ok = false;
        const qint64 v = fields[i].trimmed().toLongLong(&ok);
        if (ok && v > 0) {
            qint64 part = 0;
            if (unitOverflowed || qMulOverflow(v, unit, &part) || qAddOverflow(total, part, &total))
                return 0;
        }
        // The flag is kept because unit is useless once it has overflowed. It matters only if a
        // later field is above 0, so any number of leading zero fields still gives a length.
        unitOverflowed = unitOverflowed || qMulOverflow(unit, qint64(60), &unit);
    }
    // no video lasts a year
    return total > 366LL * 24 * 3600 ? 0 : total;
}

QString biliWithoutHighlight(QString title)
{
    title.remove(QStringLiteral("<em class=\"keyword\">"));
    title.remove(QStringLiteral("</em>"));
    return title;
}

// attr stays 0 and pages stays empty, so getList gives nothing for such a record;
// BiliSongs::videoSong makes a song of it without needing parts.
BiliVideoInfoEntity_c biliSearchResult(const Json &item)
{
    QString pic = text(item, "pic");
    if (pic.startsWith(QLatin1String("//")))
        pic.prepend(QStringLiteral("https:"));
    BiliVideoInfoEntity_c v(text(item, "bvid"), MySrcImage_c::buildImageSrc(Json(pic)));
    v.title = biliWithoutHighlight(text(item, "title"));
    v.own = text(item, "author");
    v.playNum = number(item, "play");
    v.duration = secondsToMs(biliSearchSeconds(text(item, "duration")));
    // senddate steps in only when pubdate is missing or not a number; a pubdate of 0 is kept. Both
    // are taken as seconds.
    v.created_time = secondsToMs(optNumber(item, "pubdate").value_or(number(item, "senddate")));
    return v;
}

} // namespace

// None means that the cookies, the signing or the search failed; an empty list means that the site
// answered with no results. Only the first page is asked for.
QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> BiliPlugin_c::searchType(QString keyword)
{
    const AliveToken::Watch alive = m_alive.watch();
    auto flushing = flushCookies();
    if (!co_await flushing || !alive)
        co_return std::nullopt;
    Json params = Json::object();
    params["keyword"] = keyword;
    params["search_type"] = "video";
    params["page"] = 1;
    auto signing = encodeWbiQuery(std::move(params));
    const std::optional<QString> query = co_await signing;
    if (!query || !alive)
        co_return std::nullopt;
    MyHeaders headers;
    if (const std::optional<QString> cookie = m_cookies.getString())
        headers.set(QStringLiteral("Cookie"), *cookie);
    // The signed text is joined to the address as it is; encoding or ordering the parameters anew
    // could make them differ from what was hashed.
    auto asking = WvnNetManager_c::to().bili_get(
        WvnNetManager_c::biliApiBase() + QStringLiteral("/x/web-interface/wbi/search/type?") + *query, headers);
    const MyNetResp resp = co_await asking;
    const Json *body = BiliReply::codeZero(resp);
    const Json *data = body ? object(*body, "data") : nullptr;
    const Json *result = data ? array(*data, "result") : nullptr;
    if (!result)
        co_return std::nullopt;
    QList<BiliVideoInfoEntity_c> out;
    out.reserve(qsizetype(result->size()));
    // An item that is not an object still gives a record, with empty texts and zero numbers, so
    // the list is as long as the reply's.
    for (const Json &item : *result)
        out << biliSearchResult(item);
    co_return out;
}

// ---------------------------------------------------------------- the bound account

QCoro::Task<std::optional<BiliUserInfo_c>> BiliPlugin_c::getUserInfo()
{
    const std::optional<QString> cookie = WvnNetManager_c::biliAccountCookie();
    if (!cookie)
        co_return std::nullopt;
    MyHeaders headers{{QStringLiteral("Cookie"), *cookie}};
    auto asking = WvnNetManager_c::to().bili_get(WvnNetManager_c::biliApiBase() + QStringLiteral("/x/member/web/account"),
                                                 headers);
    const MyNetResp resp = co_await asking;
    const Json *body = BiliReply::codeZero(resp);
    if (!body)
        co_return std::nullopt;
    const Json *data = member(*body, "data");
    QString error;
    if (!data || !data->is_object()) {
        error = QStringLiteral("data is not an object");
    } else {
        const Json *mid = member(*data, "mid");
        const Json *uname = member(*data, "uname");
        const Json *rank = member(*data, "rank");
        // A missing or null field falls back to its default, but one of the wrong type refuses the
        // whole reply and is logged, which is stricter than the tolerant readers. A mid sent as
        // 12.0 counts as wrong, since it is a real.
        if (mid && !mid->is_null() && !mid->is_number_integer())
            error = QStringLiteral("mid is not an integer");
        else if ((uname && !uname->is_null() && !uname->is_string()) || (rank && !rank->is_null() && !rank->is_string()))
            error = QStringLiteral("uname or rank is not a text");
    }
    if (!error.isEmpty()) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("Bili getUserInfo 请求数据转换失败"), {error}));
        co_return std::nullopt;
    }
    BiliUserInfo_c info;
    info.mid = number(*data, "mid", -1);
    info.uname = text(*data, "uname");
    info.rank = text(*data, "rank");
    co_return info;
}

// Gives the address first, then the key to poll with. Both must be texts, or the result is none.
QCoro::Task<std::optional<std::pair<QString, QString>>> BiliPlugin_c::getLoginQrcode()
{
    auto asking = WvnNetManager_c::to().bili_get(WvnNetManager_c::biliLoginBase()
                                                 + QStringLiteral("/x/passport-login/web/qrcode/generate"));
    const MyNetResp resp = co_await asking;
    const Json *body = BiliReply::codeZero(resp);
    const Json *data = body ? object(*body, "data") : nullptr;
    const Json *url = data ? member(*data, "url") : nullptr;
    const Json *key = data ? member(*data, "qrcode_key") : nullptr;
    if (!url || !url->is_string() || !key || !key->is_string())
        co_return std::nullopt;
    co_return std::pair(url->get<QString>(), key->get<QString>());
}

// Two codes are in play: codeZero looks at the reply as a whole, while the code inside data tells
// the state of the login and is handed on whatever its value, so the caller must look at it. None
// means that the poll gave no usable answer.
QCoro::Task<std::optional<BiliQrPoll_c>> BiliPlugin_c::tryLoginQrcode(QString key)
{
    auto asking = WvnNetManager_c::to().bili_get(
        WvnNetManager_c::biliLoginBase() + QStringLiteral("/x/passport-login/web/qrcode/poll"), MyHeaders(),
        BiliReply::query({{"qrcode_key", key}}));
    const MyNetResp resp = co_await asking;
    const Json *body = BiliReply::codeZero(resp);
    const Json *data = body ? object(*body, "data") : nullptr;
    const Json *code = data ? member(*data, "code") : nullptr;
    const Json *token = data ? member(*data, "refresh_token") : nullptr;
    if (!code || !code->is_number_integer() || (token && !token->is_null() && !token->is_string()))
        co_return std::nullopt;
    BiliQrPoll_c poll;
    poll.code = code->get<qint64>();
    if (token && token->is_string())
        poll.refreshToken = token->get<QString>();
    // The cookies come from the reply's headers, not its body, and no expiry time is asked for.
    poll.cookies = BiliCookies_c::parseReplyCookies(resp->headers);
    co_return poll;
}
