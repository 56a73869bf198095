/*
 * Decodes lyric text line by line with regular expressions, as a yardstick for the codec's
 * scanner. Each line becomes an info tag, a text with one or more times, or an untimed text. Timed
 * and untimed lines get a sort key as they are read, and a final merge sort puts them in playing
 * order while tags go into the lyric's data.
 */
#include "support/lrc_reference.h"

#include "quillon/util/global_util.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

// A whole number with an optional sign; none when it does not fit 64 bits.
std::optional<long long> tryParse(const std::string &text)
{
    // from_chars accepts a leading minus but no plus, so one plus is taken off first.
    std::string t = text;
    if (!t.empty() && t[0] == '+')
        t.erase(0, 1);
    if (t.empty() || t[0] == '+')
        return std::nullopt;
    long long v = 0;
    // The whole text must be used up: "12x" gives none, not 12.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return v;
}

double stampTime(const std::string &m, const std::string &s, const std::optional<std::string> &f)
{
    long long minutes = tryParse(m).value_or(0);
    long long seconds = tryParse(s).value_or(0);
    double fraction = f ? double(tryParse(*f).value_or(0)) : 0.0;
    // One negative part sets the whole stamp to 0, so a stamp's time is never below zero and
    // cannot be mistaken for the -1 of untimed lines.
    if (minutes < 0 || seconds < 0 || fraction < 0)
        minutes = seconds = 0, fraction = 0;
    // Scaled by the digit count: "5" and "50" both add 0.5, "05" adds 0.05.
    if (f)
        fraction /= std::pow(10.0, double(f->size()));
    return double(minutes) * 60 + double(seconds) + fraction;
}

struct Parsed {
    bool info = false;
    std::string tag;
    std::vector<double> times;
    std::string content;
};

std::optional<Parsed> parseLine(const std::string &line)
{
    // Tried before the stamps, so a timed line that also holds a bracketed tag counts as info. The
    // name group is greedy and may take in colons: "[by:a:b]" gives the name "by:a" and the value
    // "b".
    static const std::regex tagLine(R"(^[\s\S]*\[\s*([^\d]*)\s*:([\s\S]*)\][\s\S]*$)");
    static const std::regex run(std::string(R"(^[\s\S]*?(()") + R"(\[[+-]?\d+:[+-]?\d+([.:][+-]?\d+)?\]\s*)"
        + R"()+)([\s\S]*)$)");
    static const std::regex one(std::string("(") + R"(\[([+-]?\d+):([+-]?\d+)([.:]([+-]?\d+))?\])" + "){1}?");
    std::smatch m;
    if (std::regex_match(line, m, tagLine))
        return Parsed {true, m[1].str(), {}, m[2].matched ? m[2].str() : std::string()};
    if (!std::regex_match(line, m, run)) {
        size_t b = 0, e = line.size();
        while (b < e && (line[b] == ' ' || line[b] == '\t'))
            ++b;
        while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\t'))
            --e;
        if (b == e)
            return std::nullopt;
        return Parsed {false, {}, {}, line.substr(b, e - b)};
    }
    const std::string group1 = m[1].str();
    std::string content = m[4].matched ? m[4].str() : std::string();
    // With nothing after the stamps, the text before them is used: "Hi[00:01.00]" gives "Hi".
    // Stamps alone give no line.
    if (content.empty())
        content = line.substr(0, line.size() - group1.size());
    if (content.empty())
        return std::nullopt;
    Parsed p {false, {}, {}, content};
    for (auto it = std::sregex_iterator(group1.begin(), group1.end(), one); it != std::sregex_iterator(); ++it) {
        const auto &s = *it;
        p.times.push_back(stampTime(s[2].str(), s[3].str(), s[5].matched ? std::optional(s[5].str()) : std::nullopt));
    }
    return p;
}

} // namespace

LyricSrcEntity_c referenceDecodeLrc(const QString &asciiText)
{
    const std::string text = asciiText.toStdString();
    LyricSrcEntity_c lyric;
    QList<std::pair<double, LyricSrcItemEntity_c>> keyed;
    double key = 0;
    const auto add = [&](double time, const std::string &content) {
        // An untimed line keeps time -1 but takes the key of the last time read, or 0 before the
        // first. Lines at 5 s, untimed, then 2 s get keys 5, 5, 2, so the untimed one stays behind
        // its 5 s line as long as the sort keeps equal keys in order.
        if (time >= 0)
            key = time;
        keyed.push_back({key, LyricSrcItemEntity_c {time, QString::fromStdString(content)}});
    };
    size_t begin = 0;
    // The min() turns "no more breaks" into the text's size, so the last begin is size + 1 and
    // ends the loop.
    while (begin <= text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", begin), text.size());
        const std::string piece = text.substr(begin, end - begin);
        begin = end + 1;
        if (piece.empty())
            continue;
        const auto p = parseLine(piece);
        if (!p)
            continue;
        if (p->info) {
            if (!p->tag.empty() && p->tag != "lrc")
                lyric.data[p->tag] = p->content;
        } else if (p->times.empty()) {
            add(-1, p->content);
        } else {
            for (double t : p->times)
                add(t, p->content);
        }
    }
    const std::function<int(const std::pair<double, LyricSrcItemEntity_c> &, const std::pair<double, LyricSrcItemEntity_c> &)>
        cmp = [](const auto &a, const auto &b) {
            // Keys less than a millisecond apart compare as equal: 1.0004 against 1 truncates to
            // 0.
            const double d = std::trunc((a.first - b.first) * 1000);
            return d > 0 ? 1 : (d < 0 ? -1 : 0);
        };
    for (const auto &[k, line] : MyGlobalUtil_c::mergeSort(keyed, cmp))
        lyric.lrc.push_back(line);
    return lyric;
}
