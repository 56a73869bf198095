#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <optional>

// Ordered JSON keeps the key order a record writes, tells 50 from 50.0 and
// writes reals as "1.0", as the service expects.
using Json = nlohmann::ordered_json;
// Compiled once in json.cpp rather than in every file that reads or writes records.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace JsonHelper {
// UTF-8 of a text, made in place (no detour through a QByteArray).
std::string toStd(QStringView s);
} // namespace JsonHelper

// QString <-> JSON text values.
namespace nlohmann {
template<>
struct adl_serializer<QString> {
    static void to_json(ordered_json &j, const QString &s) { j = JsonHelper::toStd(s); }
    static void to_json(json &j, const QString &s) { j = JsonHelper::toStd(s); }
    static void from_json(const ordered_json &j, QString &s)
    {
        s = QString::fromStdString(j.get_ref<const std::string &>());
    }
};
template<>
struct adl_serializer<QStringList> {
    static void to_json(ordered_json &j, const QStringList &list)
    {
        j = ordered_json::array();
        for (const auto &s : list)
            j.push_back(JsonHelper::toStd(s));
    }
    static void from_json(const ordered_json &j, QStringList &list)
    {
        list.clear();
        for (const auto &e : j)
            list.push_back(QString::fromStdString(e.get_ref<const std::string &>()));
    }
};
} // namespace nlohmann

namespace JsonHelper {

// Compact UTF-8 text; characters outside ASCII are written as they are.
// Invalid UTF-8 in a value is replaced rather than thrown on.
QString dump(const Json &j);

// The value, or null when it is absent.
template<typename T> Json orNull(const std::optional<T> &v)
{
    return v ? Json(*v) : Json(nullptr);
}
QByteArray dumpUtf8(const Json &j);
// The same text appended to `out`.
void appendUtf8(QByteArray &out, const Json &j);
// Whether the bytes are UTF-8 as the writer decodes it: no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool isStrictUtf8(const char *data, qsizetype size);
// A text value as the dump writes it (quoted, escaped, invalid UTF-8 replaced), appended
// without building a JSON value: for writers of many values.
void appendString(QByteArray &out, const char *utf8, qsizetype size);
void appendString(QByteArray &out, const QString &text);
// The same for bytes known to pass isStrictUtf8 (written from QStrings or by the dump).
void appendStrictString(QByteArray &out, const char *utf8, qsizetype size);
// The same text, to nest in another JSON value without a detour through QString.
std::string dumpString(const Json &j);
// A JSON text value holding UTF-8 bytes as they are.
Json fromUtf8(const QByteArray &utf8);

// Containers nested deeper than this are refused before a value is built (and the
// refusal logged): a value's copy, comparison and dump recurse once per level.
constexpr int maxDepth = 256;

// Decodes a text; throws Json::parse_error on bad input (for fromJson-style callers).
Json parse(const QString &text);
Json parse(const QByteArray &utf8);

// Decodes a text; nullopt on any error.
std::optional<Json> tryParse(const QString &text);
std::optional<Json> tryParse(const QByteArray &utf8);

// Tolerant readers for a member of an object: missing key or null gives the default;
// a value of the wrong type throws Json::type_error (the caller's fromJsonStr logs it).
QString str(const Json &obj, const char *key, const QString &def = {});
std::optional<QString> optStr(const Json &obj, const char *key);
qint64 integer(const Json &obj, const char *key, qint64 def = 0);
std::optional<qint64> optInteger(const Json &obj, const char *key);
double real(const Json &obj, const char *key, double def = 0);
std::optional<double> optReal(const Json &obj, const char *key);
bool boolean(const Json &obj, const char *key, bool def = false);

// Text of any JSON value as a script would print it: a text stays itself, others are dumped.
QString toText(const Json &value);

// Builds an object whose keys the writer knows to be distinct, in the order given,
// without the lookup (and the copies as it grows) of operator[]: for hot writers.
class ObjectWriter {
public:
    explicit ObjectWriter(std::size_t keys) { object().reserve(keys); }
    template<class V>
    ObjectWriter &put(const char *key, V &&value)
    {
        object().emplace_back(key, std::forward<V>(value));
        return *this;
    }
    template<class V>
    ObjectWriter &putOpt(const char *key, const std::optional<V> &value)
    {
        if (value)
            put(key, *value);
        return *this;
    }
    Json take() { return std::move(m_json); }

private:
    Json::object_t &object() { return m_json.get_ref<Json::object_t &>(); }
    Json m_json = Json::object();
};

} // namespace JsonHelper
