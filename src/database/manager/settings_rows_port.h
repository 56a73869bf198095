#pragma once

#include "quillon/util/settings_rows.h"

// The kit's view of the settings table, served by the database's settings rows.
class DbSettingsRowsPort final : public ISettingsRowsPort {
public:
    QCoro::Task<std::optional<QString>> getRow(qint64 id) override;
    QCoro::Task<std::optional<QList<std::optional<QString>>>> getRows(QList<qint64> ids) override;
    QCoro::Task<std::optional<QList<MySettingRowRead>>> readRows(QList<qint64> ids) override;
    QCoro::Task<bool> setRow(qint64 id, std::optional<QString> value) override;
    QCoro::Task<bool> markRow(qint64 id) override;

    static DbSettingsRowsPort &instance();
};
