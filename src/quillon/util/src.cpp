#include "quillon/util/src.h"

#include "quillon/util/json.h"
#include "quillon/util/logger.h"

#include <array>
#include <typeinfo>

namespace {

struct TypeText {
    MySrcType_e type;
    const char16_t *text;
    const char *name;
};

constexpr std::array<TypeText, 14> kTypes{{
    {MySrcType_e::Bili, u"bili", "Bili"},
    {MySrcType_e::UrlLink, u"link", "UrlLink"},
    {MySrcType_e::AliDrive, u"aliDrive", "AliDrive"},
    {MySrcType_e::BaiduPan, u"baiduPan", "BaiduPan"},
    {MySrcType_e::Webdav, u"webdav", "Webdav"},
    {MySrcType_e::MyLink, u"mylink", "MyLink"},
    {MySrcType_e::MyId, u"myid", "MyId"},
    {MySrcType_e::MyCos, u"mycos", "MyCos"},
    {MySrcType_e::Local, u"local", "Local"},
    {MySrcType_e::LocalCache, u"localCache", "LocalCache"},
    {MySrcType_e::LocalCacheId, u"LocalCacheId", "LocalCacheId"},
    {MySrcType_e::Asset, u"assest", "Asset"},
    {MySrcType_e::Disable, u"disable", "Disable"},
    {MySrcType_e::Undefined, u"", "Undefined"},
}};

} // namespace

std::optional<MySrcType_e> MySrcTypeStr_e::toType(QStringView text)
{
    for (const auto &t : kTypes)
        if (text == QStringView(t.text))
            return t.type;
    return std::nullopt;
}

std::optional<MySrcType_e> MySrcTypeStr_e::toType(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return toType(QStringView(*text));
}

QString MySrcTypeStr_e::toStr(MySrcType_e type)
{
    return QString::fromUtf16(kTypes[size_t(type)].text);
}

QString MySrcTypeStr_e::name(MySrcType_e type)
{
    return QString::fromLatin1(kTypes[size_t(type)].name);
}

QString MySrcTypeStr_e::logName(MySrcType_e type)
{
    return QStringLiteral("MySrcType_e.") + name(type);
}

// ---------------------------------------------------------------- MySrcInfo_c

Json MySrcInfo_c::toJson() const
{
    Json j = Json::object();
    if (type != MySrcType_e::Undefined)
        j["type"] = typeStr();
    return j;
}

Json MySrcInfo_c::fieldsJson() const
{
    Json j = Json::object();
    j["type"] = typeStr();
    return j;
}

bool MySrcInfo_c::oFromJson(const Json &map)
{
    auto it = map.find("type");
    if (it == map.end() || it->is_null())
        return false;
    const auto &s = it->get_ref<const std::string &>(); // a non-text "type" throws
    auto t = MySrcTypeStr_e::toType(QString::fromUtf8(s.data(), qsizetype(s.size())));
    if (!t)
        return false;
    type = *t;
    return true;
}

bool MySrcInfo_c::oFromJsonStr(const QString &text)
{
    try {
        const Json j = JsonHelper::parse(text);
        if (!j.is_object())
            throw std::runtime_error("not a JSON object");
        return oFromJson(j);
    } catch (const std::exception &e) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("Json解析错误"), {QString::fromUtf8(e.what()), text}));
        return false;
    }
}

qint64 MySrcInfo_c::hashCode() const
{
    return MyHash::text(typeStr());
}

bool MySrcInfo_c::equals(const MySrcInfo_c &other) const
{
    // records of one class with every field equal write the same fields: no JSON is built
    // for them, only where they differ (JSON equality takes -0.0 for 0.0)
    return this == &other || (typeid(*this) == typeid(other) && sameFields(other))
        || fieldsJson() == other.fieldsJson();
}

bool MySrcInfo_c::sameFields(const MySrcInfo_c &other) const
{
    if (typeid(*this) != typeid(other))
        return false;
    if (typeid(*this) == typeid(MySrcInfo_c))
        return type == other.type;
    // as written: JSON equality takes -0.0 for 0.0
    return JsonHelper::dumpString(fieldsJson()) == JsonHelper::dumpString(other.fieldsJson());
}

// ---------------------------------------------------------------- text form

qsizetype leadingJsonObjectEnd(QStringView text)
{
    if (text.isEmpty() || text.front() != u'{')
        return -1;
    int depth = 0;
    bool inString = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (inString) {
            if (c == u'\\')
                ++i; // skip the escaped character
            else if (c == u'"')
                inString = false;
            continue;
        }
        switch (c) {
        case u'"': inString = true; break;
        case u'{': ++depth; break;
        case u'}':
            if (--depth == 0)
                return i + 1;
            break;
        default: break;
        }
    }
    return -1;
}

namespace {

// Reads a leading object as oFromJsonStr does; `quiet` logs nothing (for probes).
bool readLeadingInfo(const QString &object, MySrcInfo_c &info, bool quiet)
{
    if (!quiet)
        return info.oFromJsonStr(object);
    try {
        const auto j = JsonHelper::tryParse(object);
        return j && j->is_object() && info.oFromJson(*j);
    } catch (const std::exception &) {
        return false;
    }
}

QString readSrcAfterInfo(const QString &text, MySrcInfo_c &info, bool quiet)
{
    if (text.isEmpty() || text.front() != u'{')
        return text;
    const qsizetype end = leadingJsonObjectEnd(text);
    if (end < 0)
        return text;
    if (!readLeadingInfo(text.left(end), info, quiet))
        return text;
    return text.mid(end);
}

// Whether a text form reads back as `src` of the kind of `info`, into a fresh copy.
bool readsBackAs(const QString &text, const QString &src, const MySrcInfo_c &info)
{
    const auto probe = info.clone();
    return readSrcAfterInfo(text, *probe, true) == src && probe->type == info.type;
}

const QLatin1String kEmptyKind("{\"type\":\"\"}");

QByteArray buildText(const QString &src, const MySrcInfo_c &info)
{
    const Json j = info.toJson();
    if (!j.empty()) {
        std::string out = JsonHelper::dumpString(j);
        const QByteArray tail = src.toUtf8();
        out.append(tail.constData(), size_t(tail.size()));
        return QByteArray(out.data(), qsizetype(out.size()));
    }
    // An Undefined locator is its bare text, unless that text opens with an object
    // that would be read as an info record: then an explicit empty kind goes first.
    if (!src.startsWith(u'{') || readsBackAs(src, src, info))
        return src.toUtf8();
    const QString marked = kEmptyKind + src;
    if (readsBackAs(marked, src, info))
        return marked.toUtf8();
    return src.toUtf8(); // this class has no way to mark an empty kind
}

} // namespace

QString srcAfterInfo(const QString &text, MySrcInfo_c &info)
{
    // a lone surrogate has no UTF-8 form and would be written back as "?": such a text
    // is refused rather than read as another one
    if (!QStringView(text).isValidUtf16()) {
        MyLogger::global().warning(MyLogItem(QStringLiteral("来源文本无效"), {QStringLiteral("a lone surrogate")}));
        return QString();
    }
    return readSrcAfterInfo(text, info, false);
}

const QByteArray &mySrcTextUtf8(const QString &src, const MySrcInfo_c &info, MySrcTextCache &cache)
{
    if (cache.info && cache.src == src && info.sameFields(*cache.info))
        return cache.utf8;
    cache.utf8 = buildText(src, info);
    cache.src = src;
    cache.info = info.clone();
    cache.text.clear();
    cache.hasText = false;
    return cache.utf8;
}

const QString &mySrcText(const QString &src, const MySrcInfo_c &info, MySrcTextCache &cache)
{
    const QByteArray &utf8 = mySrcTextUtf8(src, info, cache);
    if (!cache.hasText) {
        cache.text = QString::fromUtf8(utf8);
        cache.hasText = true;
    }
    return cache.text;
}
