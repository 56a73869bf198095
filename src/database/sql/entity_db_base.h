#pragma once

#include "quillon/util/json_fwd.h"

#include <QString>
#include <QtGlobal>
#include <limits>
#include <optional>

// The id a new row object carries until it is put: the database then assigns the next id.
inline constexpr qint64 kAutoIncrementId = std::numeric_limits<qint64>::min();

// The empty base of every row class.
class MyEntityDBObj_c { };

// The record embedded in every row: its payload text and bookkeeping times
// (milliseconds since the epoch; absent when never set).
class MyEntityDBBase {
public:
    std::optional<qint64> createdTime;
    std::optional<qint64> changeTime;
    std::optional<qint64> useTime;
    qint64 useNum = 0;
    std::optional<qint64> syncTime;
    std::optional<QString> data;

    // An absent createdTime becomes now.
    explicit MyEntityDBBase(std::optional<qint64> changeTime = {}, std::optional<qint64> createdTime = {},
        std::optional<QString> data = {}, std::optional<qint64> syncTime = {}, qint64 useNum = 0,
        std::optional<qint64> useTime = {});

    // Whole milliseconds since the epoch, from the installed clock.
    static qint64 now();

    void updateData(
        std::optional<QString> newData, bool flushSyncTime, bool flushChangeTime, std::optional<qint64> syncTime = {});
    void updateSyncTime(std::optional<qint64> time = {});
    void updateChangerTime();
    void addUseData();
    void updateUseTime();

    // "createdTime", "changeTime", "useTime", "useNum", "syncTime", "data"; absent times -1, absent data "".
    Json toJson() const;

    bool operator==(const MyEntityDBBase &o) const = default;
};
