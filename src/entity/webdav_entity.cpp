/*
 * Turns WebDAV locations and connections into request addresses and JSON, and reads them back. A
 * locator's text has a quick way in: a small scanner takes the flat form and hands back views, and
 * answers none for what it can't settle, so that a caller can turn to the JSON reader. Addresses
 * are built segment by segment, which keeps a file's name from changing the structure of the URL.
 */
#include "entity/webdav_entity.h"

#include "entity/info_reading.h"
#include "entity/record_json.h"
#include "quillon/util/logger.h"

#include <algorithm>
#include <array>
#include <typeinfo>

bool WebdavSrcInfo_c::isWebUrl(const QString &path)
{
    return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QUrl WebdavSrcInfo_c::urlUnder(const QString &link, const QString &path)
{
    // A full address skips the link and the segment rules below, so dot segments or a query in it
    // are neither refused nor encoded here.
    if (isWebUrl(path))
        return QUrl(path, QUrl::TolerantMode);
    // joined with exactly one "/", whatever the link ends with
    QString trimmed = link;
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const QUrl base = QUrl(trimmed + u'/', QUrl::TolerantMode).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    // A link without a scheme, such as "host/dav", parses as a relative path and ends here, since
    // it names no server.
    if (!base.isValid() || base.scheme().isEmpty() || base.host().isEmpty())
        return QUrl();
    QStringList segments;
    // Empty parts are dropped, so "/a//b" and "a/b" give the same address.
    for (const QString &segment : path.split(u'/', Qt::SkipEmptyParts)) {
        // a step up would leave the connection's folder
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QUrl();
        segments << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    QString tail = segments.join(u'/');
    // Splitting lost a final slash, so it is put back: to a server "a/b/" and "a/b" can be
    // different resources.
    if (!tail.isEmpty() && path.endsWith(u'/'))
        tail += u'/';
    // Both halves are percent-encoded by now, so the strict parser has nothing to repair.
    return QUrl(base.toString(QUrl::FullyEncoded) + tail, QUrl::StrictMode);
}

Json WebdavSrcInfo_c::toJson() const
{
    Json j = MySrcInfo_c::toJson();
    // An empty object from the base stays empty: the path is added only beside what the base
    // wrote.
    if (!j.empty())
        j["path"] = path;
    return j;
}

bool WebdavSrcInfo_c::oFromJson(const Json &map)
{
    return readInfoFresh(*this, map, [&map](WebdavSrcInfo_c &r) {
        r.path = JsonHelper::str(map, "path");
        return true;
    });
}

qint64 WebdavSrcInfo_c::hashCode() const
{
    return MyHash::add(MySrcInfo_c::hashCode(), MyHash::text(path));
}

Json WebdavSrcInfo_c::fieldsJson() const
{
    // Unlike toJson, this adds the path even when the base gives an empty object.
    Json j = MySrcInfo_c::fieldsJson();
    j["path"] = path;
    return j;
}

bool WebdavSrcInfo_c::sameFields(const MySrcInfo_c &other) const
{
    // The exact type is checked first because the cast below is undefined for another kind of
    // info. The class is final, so no subclass is turned away by this.
    if (typeid(other) != typeid(WebdavSrcInfo_c))
        return false;
    const auto &o = static_cast<const WebdavSrcInfo_c &>(other);
    return type == o.type && path == o.path;
}

namespace {
// A flat object of plain string members at the start of `text`: the members read into
// `path` and `type` and where the object ends; none for anything else (escapes, control
// characters, other values, nesting, a key twice), which the full reader takes.
struct SimpleWebdavInfo {
    QStringView path;
    QStringView type;
    // Index just past the closing brace, where the rest of the locator begins.
    qsizetype end = 0;
};

// One pass over the text with a single index that both lambdas move; a step either advances it or
// gives up with none. For {"path":"/a","type":"MyId"}7 the views are /a and MyId, and `end` is 27,
// the index of the 7.
std::optional<SimpleWebdavInfo> readSimpleWebdavInfo(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
            ++i;
    };
    // a string without escapes or control characters; its inside
    const auto plainString = [&]() -> std::optional<QStringView> {
        if (i >= n || text[i] != u'"')
            return std::nullopt;
        const qsizetype start = ++i;
        while (i < n && text[i] != u'"') {
            // A view can't hold an unescaped copy, so a backslash would make it differ from the
            // string meant.
            if (text[i] == u'\\' || text[i].unicode() < 0x20)
                return std::nullopt;
            ++i;
        }
        if (i >= n)
            return std::nullopt;
        // The old value of `i` gives the length, and the increment steps over the closing quote.
        return text.mid(start, i++ - start);
    };
    if (n == 0 || text[0] != u'{')
        return std::nullopt;
    ++i;
    SimpleWebdavInfo out;
    bool hasPath = false, hasType = false;
    // the keys seen: a few; more goes to the full reader
    std::array<QStringView, 8> keys;
    qsizetype keyCount = 0;
    skipSpace();
    if (i < n && text[i] == u'}')
        return std::nullopt; // no kind: the full reader refuses it
    for (;;) {
        skipSpace();
        const auto key = plainString();
        // A ninth key is refused before it could be written past the array. The search covers only
        // the slots filled so far.
        if (!key || keyCount == qsizetype(keys.size())
            || std::find(keys.begin(), keys.begin() + keyCount, *key) != keys.begin() + keyCount)
            return std::nullopt;
        keys[keyCount++] = *key;
        skipSpace();
        if (i >= n || text[i] != u':')
            return std::nullopt;
        ++i;
        skipSpace();
        const auto value = plainString();
        if (!value)
            return std::nullopt;
        // Other keys must have the same plain form but are otherwise ignored.
        if (*key == u"path") {
            out.path = *value;
            hasPath = true;
        } else if (*key == u"type") {
            out.type = *value;
            hasType = true;
        }
        skipSpace();
        if (i < n && text[i] == u',') {
            // Another key has to follow a comma, so a trailing comma ends in none.
            ++i;
            continue;
        }
        if (i < n && text[i] == u'}')
            break;
        return std::nullopt;
    }
    if (!hasPath || !hasType)
        return std::nullopt;
    out.end = i + 1;
    return out;
}
} // namespace

// The result points into `text`, so the caller must keep that string alive and unchanged for as
// long as it uses the views.
std::optional<WebdavSrcParts> WebdavSrcParts::simple(const QString &text)
{
    if (!QStringView(text).isValidUtf16())
        return std::nullopt;
    const auto info = readSimpleWebdavInfo(text);
    if (!info)
        return std::nullopt;
    // a kind the reader knows takes the object; another leaves the whole text
    if (MySrcTypeStr_e::toType(info->type))
        return WebdavSrcParts{info->path, QStringView(text).mid(info->end)};
    // With an unknown kind the path is empty and `src` is the whole text, braces included.
    return WebdavSrcParts{QStringView(), QStringView(text)};
}

QString WebdavEntity_c::toString() const
{
    // The text includes the password in the clear, so it must not end up in a log.
    return JsonHelper::dump(toJson());
}

WebdavEntity_c WebdavEntity_c::fromJson(const Json &map)
{
    using namespace JsonHelper;
    WebdavEntity_c r;
    r.id = integer(map, "id", -1);
    r.uid = integer(map, "uid", -1);
    r.access = integer(map, "access", -1);
    r.state = integer(map, "state", -1);
    r.name = str(map, "name");
    r.depict = str(map, "depict");
    r.link = str(map, "link");
    r.username = str(map, "username");
    r.passwd = str(map, "passwd");
    r.selfSignedCertPEM = str(map, "selfSignedCertPEM");
    // The app information travels as text inside a string member, not as a nested object; toJson
    // writes it the same way.
    r.appinfo = MySrc_c<WebdavAppInfo_c>::fromString(str(map, "appinfo"));
    r.created_time = integer(map, "created_time", 0);
    r.lasted_time = integer(map, "lasted_time", 0);
    return r;
}

WebdavEntity_c WebdavEntity_c::fromJsonStr(const QString &text)
{
    return RecordJson::readObjectText<WebdavEntity_c>(text, &WebdavEntity_c::fromJson, [](const std::exception &e) {
        // the text carries credentials: only the error is logged
        EntityLog::webdavStore().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::whatWithoutInput(e)}));
    });
}

Json WebdavEntity_c::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["uid"] = uid;
    j["access"] = access;
    j["state"] = state;
    j["name"] = name;
    j["depict"] = depict;
    j["link"] = link;
    j["username"] = username;
    j["passwd"] = passwd;
    j["selfSignedCertPEM"] = selfSignedCertPEM;
    j["appinfo"] = appinfo.toString();
    j["created_time"] = created_time;
    j["lasted_time"] = lasted_time;
    return j;
}
