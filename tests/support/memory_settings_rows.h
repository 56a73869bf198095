#pragma once

#include "quillon/util/settings_rows.h"

#include <QList>
#include <QMap>

// Settings rows in memory, installed for as long as it lives.
class MemorySettingsRows final : public ISettingsRowsPort {
public:
    MemorySettingsRows() { install(this); }
    ~MemorySettingsRows() override { install(nullptr); }

    QCoro::Task<std::optional<QString>> getRow(qint64 id) override
    {
        ++reads;
        if (!rows.contains(id))
            co_return std::nullopt;
        co_return rows.value(id);
    }
    QCoro::Task<bool> setRow(qint64 id, std::optional<QString> value) override
    {
        if (value)
            rows.insert(id, *value);
        else
            rows.remove(id);
        co_return true;
    }

    QMap<qint64, QString> rows;
    int reads = 0;
};
