/*
 * Converts the account tokens to and from JSON and derives from them the values that requests
 * carry. Each fromJsonStr goes through fromText to the matching fromJson, and toJson writes the
 * same keys back. The two drive tokens share three fields through readCommon and writeCommon, and
 * each adds one text field of its own.
 */
#include "entity/tokens.h"

#include <algorithm>

#include "entity/record_json.h"
#include "quillon/util/logger.h"

#include <QStringList>

namespace {

// Token texts carry credentials: only the error reaches the log, never the text.
void logBadText(const std::exception &e)
{
    MyLogger::global().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::whatWithoutInput(e)}));
}

template<typename T> T fromText(const QString &text)
{
    return RecordJson::readObjectText<T>(text, &T::fromJson, logBadText);
}

} // namespace

// ---------------------------------------------------------------- BiliToken_c

BiliToken_c BiliToken_c::fromJson(const Json &map)
{
    BiliToken_c t;
    t.token = JsonHelper::str(map, "token");
    auto it = map.find("cookies");
    // Missing cookies, or a value that is no array, still give a usable token, just without
    // cookies.
    if (it == map.end() || !it->is_array())
        return t;
    for (const auto &entry : *it) {
        // A bad entry is skipped, so it does not cost the other cookies. The log gets only the
        // type of the value, since a cookie can be a credential.
        if (!entry.is_string()) {
            MyLogger::global().severe(MyLogItem(QStringLiteral("Cookie.fromSetCookieValue 失败"),
                {QStringLiteral("not a text but %1").arg(entry.type_name())}));
            continue;
        }
        const auto parsed = QNetworkCookie::parseCookies(QByteArray::fromStdString(entry.get<std::string>()));
        // parseCookies can return none or several cookies for one text; an entry counts only if it
        // gives exactly one cookie with a name.
        if (parsed.size() != 1 || parsed.first().name().isEmpty()) {
            MyLogger::global().severe(MyLogItem(
                QStringLiteral("Cookie.fromSetCookieValue 失败"), {QStringLiteral("invalid Set-Cookie value")}));
            continue;
        }
        t.cookies.push_back(parsed.first());
    }
    return t;
}

BiliToken_c BiliToken_c::fromJsonStr(const QString &text)
{
    return fromText<BiliToken_c>(text);
}

Json BiliToken_c::toJson() const
{
    Json j = Json::object();
    j["token"] = token;
    Json list = Json::array();
    // The full form keeps attributes such as domain, path and expiry, which fromJson needs to
    // restore the same cookie.
    for (const auto &c : cookies)
        list.push_back(c.toRawForm(QNetworkCookie::Full).toStdString());
    j["cookies"] = std::move(list);
    return j;
}

std::optional<QString> BiliToken_c::getCookieStr() const
{
    if (cookies.isEmpty())
        return std::nullopt;
    QStringList parts;
    // A Cookie header takes only names and values, so the attributes are left out: two cookies
    // give "a=1; b=2".
    for (const auto &c : cookies)
        parts << QString::fromUtf8(c.name()) + u'=' + QString::fromUtf8(c.value());
    return parts.join(QStringLiteral("; "));
}

// ---------------------------------------------------------------- drive tokens

qint64 DriveToken_c::expiresAfter(qint64 nowS, qint64 lifetimeS)
{
    // Ten years of 366 days are 316224000 seconds. A lifetime of -5 gives `nowS` itself, and
    // anything above the limit gives `nowS` + 316224000.
    constexpr qint64 longestS = 10LL * 366 * 24 * 3600;
    return nowS + std::clamp<qint64>(lifetimeS, 0, longestS);
}

// The keys, including the spelling "reflushToken", must match writeCommon, or tokens that are
// already stored would lose their values on reading.
void DriveToken_c::readCommon(const Json &map)
{
    accessToken = JsonHelper::str(map, "accessToken");
    reflushToken = JsonHelper::str(map, "reflushToken");
    expires = JsonHelper::integer(map, "expires", 0);
}

void DriveToken_c::writeCommon(Json &j) const
{
    j["accessToken"] = accessToken;
    j["reflushToken"] = reflushToken;
    j["expires"] = expires;
}

AliDriveToken_c AliDriveToken_c::fromJson(const Json &map)
{
    AliDriveToken_c t;
    t.type = JsonHelper::str(map, "type");
    t.readCommon(map);
    return t;
}

AliDriveToken_c AliDriveToken_c::fromJsonStr(const QString &text)
{
    return fromText<AliDriveToken_c>(text);
}

Json AliDriveToken_c::toJson() const
{
    Json j = Json::object();
    j["type"] = type;
    writeCommon(j);
    return j;
}

std::optional<QString> AliDriveToken_c::getAuthorization() const
{
    // Both parts are required, because the value is the type, a space and the token, as in "Bearer
    // abc"; with one part missing there is no value at all.
    if (type.isEmpty() || accessToken.isEmpty())
        return std::nullopt;
    return type + u' ' + accessToken;
}

BaiduPanToken_c BaiduPanToken_c::fromJson(const Json &map)
{
    BaiduPanToken_c t;
    t.scope = JsonHelper::str(map, "scope");
    t.readCommon(map);
    return t;
}

BaiduPanToken_c BaiduPanToken_c::fromJsonStr(const QString &text)
{
    return fromText<BaiduPanToken_c>(text);
}

Json BaiduPanToken_c::toJson() const
{
    Json j = Json::object();
    j["scope"] = scope;
    writeCommon(j);
    return j;
}

std::optional<QString> BaiduPanToken_c::getAuthorization() const
{
    // Returns the bare token with no leading word, unlike the other drive token; `scope` plays no
    // part in it.
    if (accessToken.isEmpty())
        return std::nullopt;
    return accessToken;
}
