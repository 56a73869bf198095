/*
 * Holds the settings that decide which local files are accepted, and converts them to and from
 * JSON. One reader serves two callers: fromJson lets the first bad field throw, while fromJsonStr
 * gathers the errors, keeps going and logs them once. The extension list and the pattern compiled
 * from it are set together through setFileEXT. A path is tested by name first and by size second,
 * either at once or in a coroutine.
 */
#include "entity/local_file_config.h"

#include "entity/record_json.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>
#include <stdexcept>

namespace {

// Each entry is a piece of a regular expression with its dot escaped, such as \.mp3;
// initFileEXTReg adds the end anchor.
QStringList builtInFileEXT()
{
    static const char *const exts[] = {"mp3", "flac", "wav", "m4a", "aac", "aa3", "ape",  "ac3", "aiff",
                                       "aif", "aifc", "afc", "alac", "wma", "dsf", "dff", "diff", "oma",
                                       "ogg", "oga", "opus", "ra", "thd", "mka", "3gp", "m4s", "mp4",
                                       "mkv", "wmv", "flv", "avi", "mov", "m4v", "asf", "rm"};
    QStringList out;
    for (const char *e : exts)
        out << QStringLiteral("\\.") + QLatin1String(e);
    return out;
}

// A code is any JSON number with a whole value (2 and 2.0 alike); none for another number.
std::optional<qint64> codeOf(const Json &v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    const double d = v.get<double>();
    // Below 9.0e15 a double still holds every whole number exactly (the limit is 2^53, about
    // 9.007e15), and the cast cannot overflow. So 2.0 gives 2, while 2.5 and 1e300 give none.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
        return qint64(d);
    return std::nullopt;
}

// A null member counts as absent, so the field keeps its default without an error.
const Json *member(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

void expectNumber(const Json &v, const char *key)
{
    if (!v.is_number())
        throw std::invalid_argument(std::string("\"") + key + "\" is not a number: " + v.dump());
}

// Reads every field; a field of the wrong type keeps its default and adds its error to
// `errors`, or throws when no list is given.
WvnLocalFileConfig_c readConfig(const Json &map, QStringList *errors)
{
    // This check stands outside the per-field handling, so it throws with or without an error
    // list.
    if (!map.is_object())
        throw std::invalid_argument("the configuration is not a JSON object");
    WvnLocalFileConfig_c c;
    // Each field is read in its own try block, so with an error list one bad field does not stop
    // the ones after it. Without a list the exception passes on and the rest go unread.
    auto field = [&](auto read) {
        try {
            read();
        } catch (const std::exception &e) {
            if (!errors)
                throw;
            errors->push_back(EntityLog::what(e));
        }
    };
    auto readList = [&](const char *key, QStringList &out) {
        field([&] {
            const Json *v = member(map, key);
            if (!v)
                return;
            if (!v->is_array())
                throw std::invalid_argument(std::string("\"") + key + "\" is not a list: " + v->dump());
            QStringList texts;
            bool bad = false;
            for (const auto &e : *v) {
                if (e.is_string())
                    texts << e.get<QString>();
                else
                    bad = true;
            }
            // With an error list, ["a", 5, "b"] gives a and b plus one error; a value that is no
            // list never gets here and leaves the default.
            out = texts; // the texts of a list are kept even when another element is bad
            if (bad)
                throw std::invalid_argument(std::string("\"") + key + "\" holds an element that is no text");
        });
    };
    readList("paths", c.paths);
    readList("ignorePaths", c.ignorePaths);
    field([&] {
        if (const Json *v = member(map, "findType")) {
            expectNumber(*v, "findType");
            // Only 2 selects FastBySystem; any other number, even a fraction, falls back to BySoft
            // without an error.
            c.findType = codeOf(*v) == 2 ? WvnLocalFileFindType_e::FastBySystem : WvnLocalFileFindType_e::BySoft;
        }
    });
    field([&] {
        // any number: a stored 512000 is the same size as 512000.0
        if (const Json *v = member(map, "limitSize")) {
            expectNumber(*v, "limitSize");
            c.limitSize = v->get<double>();
        }
    });
    field([&] {
        if (const Json *v = member(map, "order")) {
            expectNumber(*v, "order");
            const auto code = codeOf(*v);
            // There are two fallbacks: a number with a fraction gives no code, and an unknown code
            // gives no order. Either way Asc is used and nothing is reported.
            c.order = code ? WvnSongSort::orderOf(*code).value_or(MySortOrder_e::Asc) : MySortOrder_e::Asc;
        }
    });
    field([&] {
        if (const Json *v = member(map, "type")) {
            expectNumber(*v, "type");
            const auto code = codeOf(*v);
            c.type = code ? WvnSongSort::typeOf(*code).value_or(WvnLocalFileSortType_e::Name)
                          : WvnLocalFileSortType_e::Name;
        }
    });
    field([&] {
        if (const Json *v = member(map, "calcHashType")) {
            expectNumber(*v, "calcHashType");
            const auto code = codeOf(*v);
            // Codes 2 and 3 both become Increment, so the difference between them is not kept.
            c.calcHashType = code == 2 || code == 3 ? SongHashCalcType_e::Increment : SongHashCalcType_e::None;
        }
    });
    return c;
}

void logParseFailure(const QString &error, const QString &text)
{
    MyLogger::global().severe(MyLogItem(QStringLiteral("Json 解析失败"), {error, text}));
}

} // namespace

const QStringList WvnLocalFileConfig_c::defaultFileEXT = builtInFileEXT();

WvnLocalFileConfig_c::WvnLocalFileConfig_c(QStringList ignorePaths_, QStringList paths_,
                                           WvnLocalFileFindType_e findType_, double limitSize_, QStringList fileEXT_,
                                           MySortOrder_e order_, WvnLocalFileSortType_e type_,
                                           SongHashCalcType_e calcHashType_)
    : paths(std::move(paths_))
    , ignorePaths(std::move(ignorePaths_))
    , findType(findType_)
    , limitSize(limitSize_)
    , order(order_)
    , type(type_)
    , calcHashType(calcHashType_)
{
    // Set in the body and not in the initialiser list, because the setter also compiles the
    // pattern.
    setFileEXT(std::move(fileEXT_));
}

WvnLocalFileConfig_c WvnLocalFileConfig_c::storeDefault()
{
    return WvnLocalFileConfig_c({}, {}, WvnLocalFileFindType_e::BySoft, defaultStoreLimitSize);
}

WvnLocalFileConfig_c WvnLocalFileConfig_c::fromJson(const Json &map)
{
    return readConfig(map, nullptr);
}

WvnLocalFileConfig_c WvnLocalFileConfig_c::fromJsonStr(const QString &text)
{
    QStringList errors;
    // The second callback replaces the list instead of adding to it, so the failure it receives is
    // reported alone.
    WvnLocalFileConfig_c c = RecordJson::readObjectText<WvnLocalFileConfig_c>(
        text, [&errors](const Json &map) { return readConfig(map, &errors); },
        [&errors](const std::exception &e) { errors = {EntityLog::what(e)}; });
    if (!errors.isEmpty())
        logParseFailure(errors.join(QStringLiteral("; ")), text);
    return c;
}

Json WvnLocalFileConfig_c::toJson() const
{
    Json j = Json::object();
    j["paths"] = paths;
    j["ignorePaths"] = ignorePaths;
    j["findType"] = toCode(findType);
    j["limitSize"] = double(limitSize); // a real, written "512000.0"
    j["fileEXT"] = m_fileEXT;
    j["order"] = WvnSongSort::toCode(order);
    j["type"] = WvnSongSort::toCode(type);
    j["calcHashType"] = toCode(calcHashType);
    return j;
}

QString WvnLocalFileConfig_c::toString() const
{
    return JsonHelper::dump(toJson());
}

void WvnLocalFileConfig_c::setFileEXT(QStringList list)
{
    m_fileEXT = std::move(list);
    initFileEXTReg();
}

void WvnLocalFileConfig_c::initFileEXTReg()
{
    // An empty list means no pattern, and without one isAllow_fileEXT refuses every path.
    if (m_fileEXT.isEmpty()) {
        m_fileEXTReg.reset();
        return;
    }
    QString pattern;
    for (qsizetype i = 0; i < m_fileEXT.size(); ++i) {
        if (i > 0)
            pattern += u'|';
        // Each alternative needs its own anchor because | binds loosest: \.mp3$|\.flac$ accepts
        // A.MP3 but not a.mp3.txt.
        pattern += m_fileEXT[i] + u'$';
    }
    QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!re.isValid()) {
        MyLogger::global().severe(
            MyLogItem(QStringLiteral("初始化匹配文件后缀失败"), {QStringLiteral("initFileEXTReg"), re.errorString()}));
        return;
    }
    // Compiles the pattern now instead of during later matches.
    re.optimize();
    m_fileEXTReg = std::move(re);
}

bool WvnLocalFileConfig_c::isAllow_fileEXT(const QString &path) const
{
    return m_fileEXTReg && m_fileEXTReg->match(path).hasMatch();
}

bool WvnLocalFileConfig_c::isAllowNow(const QString &path) const
{
    // The name test needs no disk access, so a refused name costs no file lookup.
    if (!isAllow_fileEXT(path))
        return false;
    if (limitSize <= 0)
        return true;
    const QFileInfo fi(path);
    // A missing file is passed on as -1, which keeps it apart from an empty file of size 0.
    return isAllow_sizeOf(fi.exists() ? fi.size() : -1);
}

// The path is taken by value, since a reference could dangle once the coroutine suspends. The size
// is read on a pool thread, so a slow disk does not hold up the caller.
QCoro::Task<bool> WvnLocalFileConfig_c::isAllow_size(QString path) const
{
    if (limitSize <= 0)
        co_return true;
    auto reading = QtConcurrent::run([path] {
        const QFileInfo fi(path);
        return fi.exists() ? fi.size() : qint64(-1);
    });
    const qint64 size = co_await reading;
    co_return isAllow_sizeOf(size);
}

QCoro::Task<bool> WvnLocalFileConfig_c::isAllow(QString path) const
{
    if (!isAllow_fileEXT(path))
        co_return false;
    auto sizing = isAllow_size(std::move(path));
    co_return co_await sizing;
}

QString WvnLocalFileConfig_c::logName(WvnLocalFileFindType_e t)
{
    return t == WvnLocalFileFindType_e::BySoft ? QStringLiteral("WvnLocalFileFindType_e.BySoft")
                                               : QStringLiteral("WvnLocalFileFindType_e.FastBySystem");
}

QString WvnLocalFileConfig_c::logName(SongHashCalcType_e t)
{
    return t == SongHashCalcType_e::None ? QStringLiteral("SongHashCalcType_e.None")
                                         : QStringLiteral("SongHashCalcType_e.Increment");
}

bool WvnLocalFileConfig_c::operator==(const WvnLocalFileConfig_c &o) const
{
    // The compiled pattern is left out because it is derived from the extension list, which is
    // compared.
    return paths == o.paths && ignorePaths == o.ignorePaths && findType == o.findType && limitSize == o.limitSize
        && order == o.order && type == o.type && calcHashType == o.calcHashType && m_fileEXT == o.m_fileEXT;
}

std::optional<WvnLocalFileConfig_c> MySettingCodec<WvnLocalFileConfig_c>::value(const QString &text)
{
    WvnLocalFileConfig_c c = WvnLocalFileConfig_c::fromJsonStr(text);
    // The reader does not take "fileEXT" from the text, so the built-in list is put in here and
    // its pattern compiled with it.
    c.setFileEXT(WvnLocalFileConfig_c::defaultFileEXT);
    return c;
}
