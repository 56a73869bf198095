#include "cantrel/lyric_time_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

LyricTimeIndex::LyricTimeIndex(const QList<LyricSrcItemEntity_c> &lines)
{
    m_times.reserve(size_t(lines.size()));
    m_reach.reserve(size_t(lines.size()));
    double reach = -std::numeric_limits<double>::infinity();
    for (const auto &line : lines) {
        const double t = std::isnan(line.time) ? std::numeric_limits<double>::infinity() : line.time;
        m_times.push_back(t);
        reach = std::max(reach, t);
        m_reach.push_back(reach);
    }
}

qsizetype LyricTimeIndex::findItemByTime(double position, double offset, std::optional<qsizetype> startIndex) const
{
    const double t = position + offset;
    if (!(t > 0))
        return -1;
    const qsizetype n = size();
    const qsizetype start = startIndex && *startIndex >= 0 ? *startIndex : 0;
    if (start >= n)
        return n - 1;
    if (start == 0 || m_reach[size_t(start - 1)] <= t) {
        // no line before the start is later, so the first later line is where the
        // running latest time first passes t
        const auto later = std::upper_bound(m_reach.begin() + start, m_reach.end(), t);
        return qsizetype(later - m_reach.begin()) - 1;
    }
    // a start beyond a later line, which the line tracking never asks for
    for (qsizetype i = start; i < n; ++i)
        if (m_times[size_t(i)] > t)
            return i - 1;
    return n - 1;
}
