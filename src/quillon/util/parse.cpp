/*
 * Formats counts, durations, byte sizes and colours for display, and reads integer lists and
 * colours back from text. No state is kept, so calls may come in any order. The try variants pass
 * nullopt through and otherwise call the plain formatter. A JSON list goes through two steps: its
 * elements become variants, then each variant is read as an integer or dropped.
 */
#include "quillon/util/parse.h"

#include "quillon/util/json.h"
#include "quillon/util/logger.h"

#include <cmath>

QString MyParse_c::formatNumStr(qint64 count)
{
    if (count < 10000)
        return QString::number(count);
    // One decimal is kept in units of ten thousand: 12345 becomes 1.2345 and prints as "1.2万".
    if (count < 100000000)
        return QString::number(double(count) / 10000.0, 'f', 1) + QStringLiteral("万");
    return QString::number(double(count) / 100000000.0, 'f', 1) + QStringLiteral("亿");
}

QString MyParse_c::formatDurationToStr(qint64 us, MyFormatDurationType_e type, MySeparatorType_e separator)
{
    // Each total truncates on its own and the remainders come from subtraction: 3725000000 us
    // holds 1 full hour, 62 full minutes and 3725 seconds, so minutes is 2 and seconds is 5.
    const qint64 totalHours = us / 3600000000LL;
    const qint64 totalMinutes = us / 60000000LL;
    const qint64 totalSeconds = us / 1000000LL;
    const qint64 minutes = totalMinutes - 60 * totalHours;
    const qint64 seconds = totalSeconds - 60 * totalMinutes;
    auto two = [](qint64 v) { return QString::number(v).rightJustified(2, u'0'); };

    QString h, m, s;
    switch (type) {
    case MyFormatDurationType_e::hhMMSS:
        if (totalHours >= 1)
            h = two(totalHours);
        m = two(minutes);
        s = two(seconds);
        break;
    // AutoHM leaves out zero parts and never shows seconds, so a duration under one minute ends as
    // an empty text.
    case MyFormatDurationType_e::AutoHM:
        if (totalHours >= 1)
            h = QString::number(totalHours);
        if (minutes >= 1)
            m = QString::number(minutes);
        break;
    case MyFormatDurationType_e::MMSS:
        m = two(totalMinutes);
        s = two(seconds);
        break;
    }

    if (separator == MySeparatorType_e::Char) {
        QString out;
        if (!h.isEmpty())
            out += h + QStringLiteral("小时");
        if (!m.isEmpty())
            out += m + QStringLiteral("分钟");
        if (!s.isEmpty())
            out += s + QStringLiteral("秒");
        return out;
    }
    QStringList parts;
    for (const auto &p : {h, m, s})
        if (!p.isEmpty())
            parts.push_back(p);
    return parts.join(u':');
}

std::optional<QString> MyParse_c::tryFormatDurationToStr(std::optional<qint64> us)
{
    if (!us)
        return std::nullopt;
    return formatDurationToStr(*us);
}

QString MyParse_c::formatFileSizeToStr(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("0 B");
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    // The integer part of the base-1024 logarithm picks the unit: 1536 bytes gives about 1.06, so
    // index 1 and 1.5 KB. The bound keeps the index inside units, so larger sizes stay in PB.
    int index = int(std::log(double(bytes)) / std::log(1024.0));
    index = qBound(0, index, 5);
    const double num = double(bytes) / std::pow(1024.0, index);

    QString text;
    const double frac = num - std::floor(num);
    // the shortest text that reads back as the same number
    const QString rt = QString::number(num, 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = rt.indexOf(u'.');
    // A single exact decimal is shown as it is (1.5). Otherwise a fraction of at least 0.005 gets
    // two decimals, so 1100 bytes reads "1.07 KB", and a smaller one is dropped, so 1025 bytes
    // reads "1 KB".
    if (frac > 0 && dot >= 0 && rt.size() - dot - 1 == 1)
        text = rt;
    else if (frac * 100 >= 0.5)
        text = QString::number(num, 'f', 2);
    else
        text = QString::number(num, 'f', 0);
    return text + u' ' + QString::fromLatin1(units[index]);
}

std::optional<QString> MyParse_c::tryFormatFileSizeToStr(std::optional<qint64> bytes)
{
    if (!bytes)
        return std::nullopt;
    return formatFileSizeToStr(*bytes);
}

namespace {
std::optional<qint64> parseIntText(const QString &raw)
{
    const QString t = raw.trimmed();
    bool ok = false;
    qint64 v = 0;
    // The sign is cut off together with the prefix because the digits are read alone: "-0x1F"
    // gives 31, which is then negated to -31.
    if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) || t.startsWith(QStringLiteral("-0x"), Qt::CaseInsensitive)) {
        const bool neg = t.startsWith(u'-');
        v = t.mid(neg ? 3 : 2).toLongLong(&ok, 16);
        if (neg)
            v = -v;
    } else {
        v = t.toLongLong(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    return v;
}

// Elements that are neither integers nor texts become their JSON text, which parseIntText later
// rejects, so [1, "0x10", null] ends as 1 and 16.
QVariantList jsonArrayToVariants(const Json &j)
{
    QVariantList out;
    for (const auto &e : j) {
        if (e.is_number_integer())
            out.push_back(QVariant::fromValue(e.get<qint64>()));
        else if (e.is_string())
            out.push_back(e.get<QString>());
        else
            out.push_back(JsonHelper::dump(e));
    }
    return out;
}
} // namespace

QList<qint64> MyParse_c::parseListDynamicToInt(const QVariantList &values)
{
    QList<qint64> out;
    for (const auto &v : values) {
        const auto id = v.metaType().id();
        if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::ULongLong) {
            out.push_back(v.toLongLong());
            continue;
        }
        // An unreadable entry is skipped, so the result can be shorter than values.
        if (auto n = parseIntText(v.toString()))
            out.push_back(*n);
    }
    return out;
}

std::optional<QList<qint64>> MyParse_c::tryParseStringToListInt(const QString &text)
{
    try {
        const Json j = JsonHelper::parse(text);
        if (!j.is_array())
            throw std::runtime_error("not a JSON array");
        return parseListDynamicToInt(jsonArrayToVariants(j));
    } catch (const std::exception &e) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("json 解析错误"), {QString::fromUtf8(e.what()), text}));
        return std::nullopt;
    }
}

QString MyParse_c::parseColor2String(const QColor &c)
{
    // rgba() packs alpha first, so opaque red gives "#ffff0000"; padding to eight digits keeps a
    // low alpha from shortening the text.
    const QRgb v = c.rgba();
    return QStringLiteral("#%1").arg(quint32(v), 8, 16, QLatin1Char('0'));
}

std::optional<QColor> MyParse_c::parseString2Color(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString rest = *text;
    if (rest.startsWith(u'#'))
        rest.remove(0, 1);
    bool ok = false;
    quint64 v = rest.toULongLong(&ok, 16);
    if (!ok || rest.isEmpty())
        return std::nullopt;
    // Up to six digits carry no alpha and are made opaque: "#ff0000" becomes 0xFFFF0000. Eight
    // digits keep their own alpha, as parseColor2String writes them.
    if (rest.size() <= 6 && v <= 0xFFFFFFu)
        v |= 0xFF000000u;
    return QColor::fromRgba(QRgb(quint32(v & 0xFFFFFFFFu)));
}

QTime MyParse_c::parseMinute2TimeOfDay(int minutes)
{
    // 90 gives 01:30; a negative count, or 1440 and above, gives an invalid QTime.
    return QTime(minutes / 60, minutes % 60);
}

QString MyParse_c::logName(MyFormatDurationType_e type)
{
    switch (type) {
    case MyFormatDurationType_e::hhMMSS: return QStringLiteral("MyFormatDurationType_e.hhMMSS");
    case MyFormatDurationType_e::AutoHM: return QStringLiteral("MyFormatDurationType_e.AutoHM");
    case MyFormatDurationType_e::MMSS: return QStringLiteral("MyFormatDurationType_e.MMSS");
    }
    return {};
}

QString MyParse_c::logName(MySeparatorType_e type)
{
    return type == MySeparatorType_e::Char ? QStringLiteral("MySeparatorType_e.Char")
                                           : QStringLiteral("MySeparatorType_e.Symbol");
}
