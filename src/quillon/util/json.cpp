#include "quillon/util/json.h"

namespace JsonHelper {

QByteArray dumpUtf8(const Json &j)
{
    const std::string s = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QString dump(const Json &j)
{
    return QString::fromUtf8(dumpUtf8(j));
}

Json parse(const QByteArray &utf8)
{
    return Json::parse(utf8.constBegin(), utf8.constEnd());
}

Json parse(const QString &text)
{
    return parse(text.toUtf8());
}

std::optional<Json> tryParse(const QByteArray &utf8)
{
    Json j = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

std::optional<Json> tryParse(const QString &text)
{
    return tryParse(text.toUtf8());
}

namespace {
const Json *member(const Json &obj, const char *key)
{
    if (!obj.is_object())
        return nullptr;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    return &*it;
}
} // namespace

QString str(const Json &obj, const char *key, const QString &def)
{
    const Json *v = member(obj, key);
    return v ? v->get<QString>() : def;
}

std::optional<QString> optStr(const Json &obj, const char *key)
{
    const Json *v = member(obj, key);
    if (!v)
        return std::nullopt;
    return v->get<QString>();
}

qint64 integer(const Json &obj, const char *key, qint64 def)
{
    auto v = optInteger(obj, key);
    return v ? *v : def;
}

std::optional<qint64> optInteger(const Json &obj, const char *key)
{
    const Json *v = member(obj, key);
    if (!v)
        return std::nullopt;
    if (v->is_number_float()) {
        // a whole real (50.0) is accepted where an integer belongs; a fraction is a type error
        const double d = v->get<double>();
        if (d != double(qint64(d)))
            throw Json::type_error::create(302, "type must be integer, but is a real with a fraction", v);
        return qint64(d);
    }
    if (!v->is_number())
        throw Json::type_error::create(302, std::string("type must be number, but is ") + v->type_name(), v);
    return v->get<qint64>();
}

double real(const Json &obj, const char *key, double def)
{
    auto v = optReal(obj, key);
    return v ? *v : def;
}

std::optional<double> optReal(const Json &obj, const char *key)
{
    const Json *v = member(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        throw Json::type_error::create(302, std::string("type must be number, but is ") + v->type_name(), v);
    return v->get<double>();
}

bool boolean(const Json &obj, const char *key, bool def)
{
    const Json *v = member(obj, key);
    return v ? v->get<bool>() : def;
}

QString toText(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    return dump(value);
}

} // namespace JsonHelper
