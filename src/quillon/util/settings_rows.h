#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The settings table as the kit reads and writes it: rows of a numeric id and a
// value text. The database layer installs its implementation at start; the kit
// sits below the database and never includes it.
class ISettingsRowsPort {
public:
    virtual ~ISettingsRowsPort() = default;

    // The value of a row; none for a missing row or a row without value.
    virtual QCoro::Task<std::optional<QString>> getRow(qint64 id) = 0;
    // Replaces a row with a new one holding the value; none deletes the row.
    virtual QCoro::Task<bool> setRow(qint64 id, std::optional<QString> value) = 0;

    // The installed port, or nullptr before start-up installed one.
    static ISettingsRowsPort *get();
    // The caller keeps ownership; nullptr removes it.
    static void install(ISettingsRowsPort *port);
};
