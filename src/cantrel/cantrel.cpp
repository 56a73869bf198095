#include "cantrel/cantrel.h"

#include "cantrel/global_util.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// What a regular expression's "\s" takes: white space and line terminators.
bool isRegexSpace(char16_t c)
{
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0xA0)
        return false;
    return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F
        || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// ---------------------------------------------------------------- time stamps

struct Stamp {
    QStringView minutes;
    QStringView seconds;
    QStringView fraction; // empty when absent
    qsizetype end = -1;   // just after the "]"
};

// The end of "[+-]?\d+" starting at i, or -1.
qsizetype signedDigitsEnd(QStringView s, qsizetype i)
{
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    const qsizetype first = i;
    while (i < n && isDigit(s[i].unicode()))
        ++i;
    return i > first ? i : -1;
}

// "[m:s]", "[m:s.f]" or "[m:s:f]" at i, each part ASCII digits with an optional sign.
bool matchStamp(QStringView s, qsizetype i, Stamp &out)
{
    const qsizetype n = s.size();
    if (i >= n || s[i] != u'[')
        return false;
    const qsizetype mEnd = signedDigitsEnd(s, i + 1);
    if (mEnd < 0 || mEnd >= n || s[mEnd] != u':')
        return false;
    const qsizetype sEnd = signedDigitsEnd(s, mEnd + 1);
    if (sEnd < 0 || sEnd >= n)
        return false;
    qsizetype close = sEnd;
    QStringView fraction;
    if (s[sEnd] == u'.' || s[sEnd] == u':') {
        const qsizetype fEnd = signedDigitsEnd(s, sEnd + 1);
        if (fEnd < 0)
            return false;
        fraction = s.sliced(sEnd + 1, fEnd - sEnd - 1);
        close = fEnd;
    }
    if (close >= n || s[close] != u']')
        return false;
    out.minutes = s.sliced(i + 1, mEnd - i - 1);
    out.seconds = s.sliced(mEnd + 1, sEnd - mEnd - 1);
    out.fraction = fraction;
    out.end = close + 1;
    return true;
}

// A signed decimal integer; none when it does not fit 64 bits.
std::optional<qint64> readInteger(QStringView t)
{
    qsizetype i = 0;
    const bool negative = t.startsWith(u'-');
    if (negative || t.startsWith(u'+'))
        ++i;
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 v = 0;
    for (; i < t.size(); ++i) {
        const quint64 digit = t[i].unicode() - u'0';
        if (v > (limit - digit) / 10)
            return std::nullopt;
        v = v * 10 + digit;
    }
    if (!negative)
        return qint64(v);
    return v == limit ? std::numeric_limits<qint64>::min() : -qint64(v);
}

// Seconds of a stamp, in doubles so that no size of the parts overflows. A part too
// long for 64 bits counts as 0; a negative part makes the whole stamp 0 s.
double stampSeconds(const Stamp &st)
{
    const qint64 minutes = readInteger(st.minutes).value_or(0);
    const qint64 seconds = readInteger(st.seconds).value_or(0);
    const qint64 fraction = st.fraction.isEmpty() ? 0 : readInteger(st.fraction).value_or(0);
    if (minutes < 0 || seconds < 0 || fraction < 0)
        return 0;
    // a decimal fraction of its own length: "5" tenths, "05" hundredths, "+5" hundredths too
    const double scaled = fraction == 0 ? 0.0 : double(fraction) / std::pow(10.0, double(st.fraction.size()));
    return double(minutes) * 60 + double(seconds) + scaled;
}

// ---------------------------------------------------------------- one line

struct LineScan {
    enum Kind { Dropped, Info, Timed, Untimed } kind = Dropped;
    QStringView tag;     // Info
    QStringView content; // Info, Timed, Untimed
    qsizetype runBegin = 0;
    qsizetype runEnd = 0; // Timed: the first run of stamps and the white space after each
};

LineScan scanLine(QStringView line)
{
    const qsizetype n = line.size();
    LineScan out;

    // A tag line: "[" tag ":" value "]" where the tag has no digit (so a time stamp
    // never is one). With several candidates the rightmost "[" wins, then the last
    // ":" its digit-free stretch reaches, and the value runs to the line's last "]".
    const qsizetype close = line.lastIndexOf(u']');
    qsizetype colon = -1;
    for (qsizetype p = close - 1; p >= 0; --p) {
        const char16_t c = line[p].unicode();
        if (isDigit(c)) {
            colon = -1;
        } else if (c == u':') {
            if (colon < 0)
                colon = p;
        } else if (c == u'[' && colon >= 0) {
            qsizetype tagBegin = p + 1;
            while (tagBegin < colon && isRegexSpace(line[tagBegin].unicode()))
                ++tagBegin;
            out.kind = LineScan::Info;
            out.tag = line.sliced(tagBegin, colon - tagBegin);
            out.content = line.sliced(colon + 1, close - colon - 1);
            return out;
        }
    }

    // The first run of stamps; the text after it, else the text before it.
    Stamp st;
    for (qsizetype i = line.indexOf(u'['); i >= 0; i = line.indexOf(u'[', i + 1)) {
        if (!matchStamp(line, i, st))
            continue;
        qsizetype end = st.end;
        for (;;) {
            while (end < n && isRegexSpace(line[end].unicode()))
                ++end;
            if (!matchStamp(line, end, st))
                break;
            end = st.end;
        }
        out.runBegin = i;
        out.runEnd = end;
        out.content = end < n ? line.sliced(end) : line.first(i);
        out.kind = out.content.isEmpty() ? LineScan::Dropped : LineScan::Timed;
        return out;
    }

    out.content = GlobalUtil_c::stringRemoveBetweenSpace(line);
    out.kind = out.content.isEmpty() ? LineScan::Dropped : LineScan::Untimed;
    return out;
}

template<class Fn> void forEachStampTime(QStringView line, const LineScan &scan, Fn &&fn)
{
    Stamp st;
    qsizetype i = scan.runBegin;
    while (i < scan.runEnd && matchStamp(line, i, st)) {
        fn(stampSeconds(st));
        i = st.end;
        while (i < scan.runEnd && isRegexSpace(line[i].unicode()))
            ++i;
    }
}

// ---------------------------------------------------------------- tags and order

// Tags in first-seen order with their last value, built in linear time (the JSON
// object's own insert looks keys up one by one).
class TagMap {
public:
    void set(QStringView tag, QStringView value)
    {
        std::string key = tag.toUtf8().toStdString();
        const auto [it, added] = m_index.try_emplace(key, m_entries.size());
        if (added)
            m_entries.emplace_back(std::move(key), value.toString());
        else
            m_entries[it->second].second = value.toString();
    }

    Json toJson()
    {
        Json::object_t object;
        auto &items = static_cast<Json::object_t::Container &>(object);
        items.reserve(m_entries.size());
        for (auto &[key, value] : m_entries)
            items.emplace_back(std::move(key), Json(value));
        return Json(std::move(object));
    }

private:
    std::unordered_map<std::string, size_t> m_index;
    std::vector<std::pair<std::string, QString>> m_entries;
};

// The merge sort of GlobalUtil_c (same halves, ties to the left) over indices. The
// comparison treats keys less than a millisecond apart as equal, which is not a
// strict weak order, so only this exact algorithm gives the lyric's line order.
template<class After> void mergeSortIndices(qsizetype *v, qsizetype *tmp, size_t n, const After &after)
{
    if (n < 2)
        return;
    if (n == 2) {
        if (after(v[0], v[1]))
            std::swap(v[0], v[1]);
        return;
    }
    const size_t half = n / 2;
    mergeSortIndices(v, tmp, half, after);
    mergeSortIndices(v + half, tmp, n - half, after);
    size_t i = 0, j = half, k = 0;
    while (i < half && j < n)
        tmp[k++] = after(v[i], v[j]) ? v[j++] : v[i++];
    while (i < half)
        tmp[k++] = v[i++];
    while (j < n)
        tmp[k++] = v[j++];
    std::copy(tmp, tmp + n, v);
}

const QString kLrcTag = QStringLiteral("lrc");

} // namespace

// ---------------------------------------------------------------- Cantrel_c

LyricSrcEntity_c Cantrel_c::decodeLrcString(QStringView text)
{
    TagMap tags;
    QList<LyricSrcItemEntity_c> lines;
    std::vector<double> keys;
    double running = 0; // an untimed line sorts with the timed line before it
    bool inOrder = true;
    const auto add = [&](double time, const QString &content) {
        if (time >= 0)
            running = time;
        if (!keys.empty() && running < keys.back())
            inOrder = false;
        keys.push_back(running);
        lines.push_back(LyricSrcItemEntity_c {time, content});
    };

    const char16_t *data = text.utf16();
    const qsizetype n = text.size();
    qsizetype begin = 0;
    while (begin <= n) {
        qsizetype end = begin;
        while (end < n && data[end] != u'\n' && data[end] != u'\r')
            ++end;
        if (end > begin) {
            const QStringView line = text.sliced(begin, end - begin);
            const LineScan scan = scanLine(line);
            switch (scan.kind) {
            case LineScan::Info:
                if (!scan.tag.isEmpty() && scan.tag != kLrcTag)
                    tags.set(scan.tag, scan.content);
                break;
            case LineScan::Timed: {
                const QString content = scan.content.toString();
                forEachStampTime(line, scan, [&](double time) { add(time, content); });
                break;
            }
            case LineScan::Untimed:
                add(-1, scan.content.toString());
                break;
            case LineScan::Dropped:
                break;
            }
        }
        begin = end + 1;
    }

    LyricSrcEntity_c lyric(tags.toJson());
    if (inOrder) {
        // nondecreasing keys never compare above 0, so the sort would keep this order
        lyric.lrc = std::move(lines);
        return lyric;
    }
    std::vector<qsizetype> order(keys.size());
    std::vector<qsizetype> scratch(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    // (key a − key b) × 1000 truncated toward zero, above 0; no integer conversion to overflow
    const auto after = [&keys](qsizetype a, qsizetype b) { return std::trunc((keys[a] - keys[b]) * 1000.0) > 0; };
    mergeSortIndices(order.data(), scratch.data(), order.size(), after);
    lyric.lrc.reserve(lines.size());
    for (qsizetype i : order)
        lyric.lrc.push_back(std::move(lines[i]));
    return lyric;
}

std::optional<Cantrel_c::ParseLyricObj_c> Cantrel_c::_decodeLrcStrLine(QStringView line)
{
    const LineScan scan = scanLine(line);
    ParseLyricObj_c obj;
    switch (scan.kind) {
    case LineScan::Dropped:
        return std::nullopt;
    case LineScan::Info:
        obj.type = ParseLyricType_e::Info;
        obj.tag = scan.tag.toString();
        break;
    case LineScan::Timed:
        forEachStampTime(line, scan, [&obj](double time) { obj.times.push_back(time); });
        break;
    case LineScan::Untimed:
        break;
    }
    obj.content = scan.content.toString();
    return obj;
}

QString Cantrel_c::encodeLrcString(const QList<LyricSrcItemEntity_c> &lines)
{
    QString out;
    for (const auto &line : lines) {
        out += u'[';
        out += formatLyricTimeStr(line.time);
        out += u']';
        out += line.content;
        out += u'\n';
    }
    return out;
}

QString Cantrel_c::formatLyricTimeStr(double x)
{
    if (!(x > 0) || !std::isfinite(x))
        return QStringLiteral("00:00.00");
    const double minutes = std::trunc(x / 60);
    const double seconds = std::fmod(std::trunc(x), 60);
    const double milli = x * 1000;
    const double hundredths = std::isfinite(milli) ? std::trunc(std::fmod(milli, 1000) / 10) : 0;
    QString out;
    if (minutes <= 9)
        out += u'0';
    out += QString::number(minutes, 'f', 0);
    out += u':';
    if (seconds < 10)
        out += u'0';
    out += QString::number(int(seconds));
    out += u'.';
    if (hundredths < 10)
        out += u'0';
    out += QString::number(int(hundredths));
    return out;
}

void Cantrel_c::offsetTime(QList<LyricSrcItemEntity_c> &lines, double delta)
{
    if (delta == 0)
        return;
    for (auto &line : lines)
        if (line.time > 0)
            line.time += delta;
}

// ---------------------------------------------------------------- bytes

MyFiles::Decoded Cantrel_c::lrcBytesToText(const QByteArray &bytes)
{
    MyFiles::Decoded d;
    QString err;
    const auto kept = [&d](std::optional<QString> text) {
        if (text && text->startsWith(QChar(0xFEFF)))
            text->remove(0, 1);
        d.text = std::move(text);
        return d.text.has_value();
    };
    if (kept(MyFiles::strictUtf8(bytes, &err)))
        return d;
    d.failures.push_back({QStringLiteral("utf-8 decode faild"), err});

    // UTF-32's little-endian mark begins like UTF-16's, so it is looked for first
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)) || bytes.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4))) {
        if (kept(MyFiles::strictUtf32(bytes, &err)))
            return d;
        d.failures.push_back({QStringLiteral("utf-32 decode faild"), err});
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        if (kept(MyFiles::strictUtf16(bytes, &err)))
            return d;
        d.failures.push_back({QStringLiteral("utf-16 decode faild"), err});
    } else if (bytes.contains('\0')) {
        // UTF-8 and GBK text holds no NUL byte, while every ASCII character of UTF-16
        // (stamps, tags) leaves one; the side it sits on gives the byte order
        qsizetype evenZeros = 0, oddZeros = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\0')
                ++((i % 2) ? oddZeros : evenZeros);
        const QByteArray marked = (evenZeros > oddZeros ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE")) + bytes;
        if (kept(MyFiles::strictUtf16(marked, &err)))
            return d;
        d.failures.push_back({QStringLiteral("utf-16 decode faild"), err});
    }
    if (kept(MyFiles::strictGbk(bytes, &err)))
        return d;
    d.failures.push_back({QStringLiteral("gbk decode faild"), err});
    return d;
}

std::optional<LyricSrcEntity_c> Cantrel_c::decodeLrcBytes(const QByteArray &bytes)
{
    const MyFiles::Decoded d = lrcBytesToText(bytes);
    if (!d.text)
        return std::nullopt;
    return decodeLrcString(*d.text);
}
