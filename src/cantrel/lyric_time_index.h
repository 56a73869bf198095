#pragma once

#include "entity/lyric_entity.h"

#include <QList>

#include <optional>
#include <vector>

// The times of a lyric's lines, prepared once so that the line at a position is
// found by binary search. The answer is that of a walk forward from the start
// index while the lines are at or before the position (an untimed line always is),
// whatever the order of the lines.
class LyricTimeIndex {
public:
    LyricTimeIndex() = default;
    explicit LyricTimeIndex(const QList<LyricSrcItemEntity_c> &lines);

    qsizetype size() const { return qsizetype(m_times.size()); }

    // The line before the first one, from startIndex (none or below 0: from 0), whose
    // time is after position + offset; the last line when none is; -1 when
    // position + offset is not after 0 s. A start past a later line gives start − 1.
    qsizetype findItemByTime(double position, double offset, std::optional<qsizetype> startIndex = std::nullopt) const;

private:
    std::vector<double> m_times; // a time that is not a number counts as after every position
    std::vector<double> m_reach; // the latest time among the lines up to each one
};
