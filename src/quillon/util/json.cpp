#include "quillon/util/json.h"

#include "quillon/util/logger.h"

#include <QHash>
#include <QStringEncoder>

#include <limits>
#include <memory>
#include <vector>

template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace JsonHelper {

std::string toStd(QStringView s)
{
    // a lone high surrogate at the end would wait in the encoder for its pair
    if (s.isEmpty() || s.back().isHighSurrogate())
        return s.toString().toStdString();
    QStringEncoder encoder(QStringConverter::Utf8);
    std::string out(size_t(encoder.requiredSpace(s.size())), '\0');
    out.resize(size_t(encoder.appendToBuffer(out.data(), s) - out.data()));
    if (out.capacity() > 2 * out.size() + 64)
        out.shrink_to_fit();
    return out;
}

std::string dumpString(const Json &j)
{
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json fromUtf8(const QByteArray &utf8)
{
    return Json(std::string(utf8.constData(), size_t(utf8.size())));
}

namespace {
// Writes a dump straight into a QByteArray: a long text is not copied again.
class ByteArrayOutput final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit ByteArrayOutput(QByteArray &out)
        : m_out(out)
    {
    }
    void write_character(char c) override { m_out.append(c); }
    void write_characters(const char *s, std::size_t n) override { m_out.append(s, qsizetype(n)); }

private:
    QByteArray &m_out;
};
} // namespace

void appendUtf8(QByteArray &out, const Json &j)
{
    nlohmann::detail::serializer<Json> writer(std::make_shared<ByteArrayOutput>(out), ' ',
                                              Json::error_handler_t::replace);
    writer.dump(j, false, false, 0);
}

QByteArray dumpUtf8(const Json &j)
{
    QByteArray out;
    appendUtf8(out, j);
    return out;
}

// Strict UTF-8 as the writer decodes it: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isStrictUtf8(const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const auto *end = p + size;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - p <= more || p[1] < lo || p[1] > hi)
            return false;
        for (int k = 2; k <= more; ++k)
            if ((p[k] & 0xC0) != 0x80)
                return false;
        p += more + 1;
    }
    return true;
}

// A JSON string as the dump writes it: only the quote, the backslash and control
// characters escaped; a text that is not UTF-8 is left to the dump, which replaces
// what it cannot read.
void appendString(QByteArray &out, const char *data, qsizetype size)
{
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(data[i]) < 0x80;
    if (!ascii && !isStrictUtf8(data, size)) {
        appendUtf8(out, Json(std::string(data, size_t(size))));
        return;
    }
    appendStrictString(out, data, size);
}

void appendStrictString(QByteArray &out, const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const auto *end = p + size;
    // written in place: room for every byte escaped, given back below
    const qsizetype at = out.size();
    out.resize(at + 6 * size + 2);
    char *w = out.data() + at;
    *w++ = '"';
    for (; p < end; ++p) {
        const unsigned char c = *p;
        if (c >= 0x20 && c != '"' && c != '\\') {
            *w++ = char(c);
            continue;
        }
        *w++ = '\\';
        switch (c) {
        case '"': *w++ = '"'; break;
        case '\\': *w++ = '\\'; break;
        case '\b': *w++ = 'b'; break;
        case '\t': *w++ = 't'; break;
        case '\n': *w++ = 'n'; break;
        case '\f': *w++ = 'f'; break;
        case '\r': *w++ = 'r'; break;
        default: {
            static const char hex[] = "0123456789abcdef";
            *w++ = 'u';
            *w++ = '0';
            *w++ = '0';
            *w++ = hex[c >> 4];
            *w++ = hex[c & 0xF];
        }
        }
    }
    *w++ = '"';
    out.resize(w - out.constData());
}

void appendString(QByteArray &out, const QString &text)
{
    // the encoder writes U+FFFD for what is no UTF-16
    const std::string utf8 = toStd(text);
    appendStrictString(out, utf8.data(), qsizetype(utf8.size()));
}

QString dump(const Json &j)
{
    return QString::fromUtf8(dumpUtf8(j));
}

namespace {

// Builds the value as nlohmann's own reader does, with two bounds for outside input:
// - it stops at the first container deeper than the limit: copying, comparing and
//   writing a value recurse, so a hostile text nested thousands deep would otherwise
//   overflow the stack later;
// - members are appended, not inserted by the ordered map's linear search, so an
//   object of many members reads in linear time. A repeated key still gives the later
//   value at the earlier place, as that reader does.
class LimitedDom {
public:
    LimitedDom(Json &result, bool exceptions)
        : m_root(result)
        , m_exceptions(exceptions)
    {
    }

    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(Json::number_integer_t v) { return value(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
    bool number_float(Json::number_float_t v, const Json::string_t &) { return value(v); }
    bool string(Json::string_t &v) { return value(std::move(v)); }
    bool binary(Json::binary_t &v) { return value(std::move(v)); }
    bool start_object(std::size_t) { return enter(Json::object()); }
    bool start_array(std::size_t) { return enter(Json::array()); }
    bool end_object() { return leave(); }
    bool end_array() { return leave(); }
    bool key(Json::string_t &k)
    {
        Open &open = m_stack.back();
        // the members as the vector they are, without the map's own searching insert
        Members &members = open.value->get_ref<Json::object_t &>();
        const qsizetype at = find(open, members, k);
        if (at >= 0) {
            m_member = &members[size_t(at)].second;
            return true;
        }
        if (open.index)
            open.index->insert(QByteArray(k.data(), qsizetype(k.size())), qsizetype(members.size()));
        members.emplace_back(std::move(k), nullptr);
        m_member = &members.back().second;
        return true;
    }
    template<class Exception>
    bool parse_error(std::size_t, const std::string &, const Exception &e)
    {
        if (m_exceptions)
            throw e; // the reader's own error, with its place and reason
        return false;
    }

    bool tooDeep() const { return m_tooDeep; }

private:
    using Members = Json::object_t::Container;
    struct Open {
        Json *value;
        // the members' places by key, once the object is too large to search
        std::unique_ptr<QHash<QByteArray, qsizetype>> index;
    };
    static constexpr size_t kSearchedMembers = 16;

    static qsizetype find(Open &open, const Members &members, const std::string &k)
    {
        if (!open.index) {
            for (size_t i = 0; i < members.size(); ++i)
                if (members[i].first == k)
                    return qsizetype(i);
            if (members.size() < kSearchedMembers)
                return -1;
            open.index = std::make_unique<QHash<QByteArray, qsizetype>>();
            open.index->reserve(qsizetype(members.size()) * 2);
            for (size_t i = 0; i < members.size(); ++i)
                open.index->insert(QByteArray(members[i].first.data(), qsizetype(members[i].first.size())),
                                   qsizetype(i));
            return -1;
        }
        return open.index->value(QByteArray::fromRawData(k.data(), qsizetype(k.size())), -1);
    }

    // Where the next value goes: the root, the end of the open array, or the member just named.
    template<class V>
    Json *place(V &&v)
    {
        if (m_stack.empty()) {
            m_root = Json(std::forward<V>(v));
            return &m_root;
        }
        Json *parent = m_stack.back().value;
        if (parent->is_array()) {
            Json::array_t &items = parent->get_ref<Json::array_t &>();
            items.emplace_back(std::forward<V>(v));
            return &items.back();
        }
        *m_member = Json(std::forward<V>(v));
        return m_member;
    }
    template<class V>
    bool value(V &&v)
    {
        place(std::forward<V>(v));
        return true;
    }
    bool enter(Json container)
    {
        if (int(m_stack.size()) >= JsonHelper::maxDepth) {
            m_tooDeep = true;
            return false;
        }
        m_stack.push_back(Open{place(std::move(container)), nullptr});
        return true;
    }
    bool leave()
    {
        m_stack.pop_back();
        return true;
    }

    Json &m_root;
    const bool m_exceptions;
    std::vector<Open> m_stack;
    Json *m_member = nullptr;
    bool m_tooDeep = false;
};

void logTooDeep(qsizetype bytes)
{
    // the logger may read JSON itself; one refusal line at a time
    thread_local bool logging = false;
    if (logging)
        return;
    logging = true;
    MyLogger::global().warning(MyLogItem(QStringLiteral("JSON refused"),
        {QStringLiteral("nested deeper than %1 levels (%2 bytes)").arg(JsonHelper::maxDepth).arg(bytes)}));
    logging = false;
}

const char *const kTooDeep = "nested deeper than the JSON depth limit";

// nullopt only when `exceptions` is false.
std::optional<Json> parseLimited(const QByteArray &utf8, bool exceptions)
{
    Json result;
    LimitedDom dom(result, exceptions);
    const bool ok = Json::sax_parse(utf8.constBegin(), utf8.constEnd(), &dom);
    if (dom.tooDeep()) {
        logTooDeep(utf8.size());
        if (exceptions)
            throw Json::parse_error::create(101, 0, kTooDeep, nullptr);
        return std::nullopt;
    }
    if (!ok) {
        // with exceptions on, the reader has thrown its own error already
        if (exceptions)
            throw Json::parse_error::create(101, 0, "unreadable JSON", nullptr);
        return std::nullopt;
    }
    return result;
}

} // namespace

Json parse(const QByteArray &utf8)
{
    return *parseLimited(utf8, true);
}

namespace {
const char *const kUnpaired = "a lone surrogate has no UTF-8 form";
} // namespace

Json parse(const QString &text)
{
    // UTF-8 would carry "?" in its place: the text read would not be the text written back
    if (!QStringView(text).isValidUtf16())
        throw Json::parse_error::create(101, 0, kUnpaired, nullptr);
    return parse(text.toUtf8());
}

std::optional<Json> tryParse(const QByteArray &utf8)
{
    return parseLimited(utf8, false);
}

std::optional<Json> tryParse(const QString &text)
{
    if (!QStringView(text).isValidUtf16())
        return std::nullopt;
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
        // 2^63 itself does not fit; casting a real outside the range is undefined
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw Json::type_error::create(302, "type must be integer, but is a real out of range", v);
        if (d != double(qint64(d)))
            throw Json::type_error::create(302, "type must be integer, but is a real with a fraction", v);
        return qint64(d);
    }
    if (v->is_number_unsigned() && v->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        throw Json::type_error::create(302, "type must be integer, but is out of range", v);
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
