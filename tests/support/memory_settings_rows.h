#pragma once

#include "quillon/util/clock.h"
#include "quillon/util/settings_rows.h"

#include <QList>
#include <QMap>
#include <QPair>

// Settings rows in memory, installed for as long as it lives.
class MemorySettingsRows final : public ISettingsRowsPort {
public:
    MemorySettingsRows() { install(this); }
    ~MemorySettingsRows() override { install(nullptr); }

    QCoro::Task<std::optional<QString>> getRow(qint64 id) override
    {
        ++reads;
        if (rowDelayMs > 0) {
            auto nap = Clock::sleep(std::chrono::milliseconds(rowDelayMs));
            co_await nap;
        }
        if (!rows.contains(id))
            co_return std::nullopt;
        co_return rows.value(id);
    }
    QCoro::Task<std::optional<QList<std::optional<QString>>>> getRows(QList<qint64> ids) override
    {
        ++reads;
        if (readDelayMs > 0) {
            auto nap = Clock::sleep(std::chrono::milliseconds(readDelayMs));
            co_await nap;
        }
        if (failReads)
            co_return std::nullopt;
        QList<std::optional<QString>> out;
        for (const qint64 id : ids)
            out << (rows.contains(id) ? std::optional<QString>(rows.value(id)) : std::nullopt);
        co_return out;
    }
    QCoro::Task<bool> setRow(qint64 id, std::optional<QString> value) override
    {
        writes << qMakePair(id, value);
        if (value)
            rows.insert(id, *value);
        else
            rows.remove(id);
        co_return true;
    }

    QMap<qint64, QString> rows;
    QList<QPair<qint64, std::optional<QString>>> writes; // in the order they came
    int reads = 0; // one per getRow or getRows
    bool failReads = false;
    qint64 readDelayMs = 0; // getRows answers after this long on the test clock
    qint64 rowDelayMs = 0;  // getRow the same
};
