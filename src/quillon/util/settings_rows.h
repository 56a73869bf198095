#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// One row as a read found it: a row may exist without a value (a marker row).
struct MySettingRowRead {
    bool exists = false;
    std::optional<QString> value;
};

// The settings table as the kit reads and writes it: rows of a numeric id and a
// value text. The database layer installs its implementation at start; the kit
// sits below the database and never includes it.
class ISettingsRowsPort {
public:
    virtual ~ISettingsRowsPort() = default;

    // The value of a row; none for a missing row or a row without value.
    virtual QCoro::Task<std::optional<QString>> getRow(qint64 id) = 0;
    // The values of several rows, in the order of the ids (none for a missing row or
    // one without value); none when the read failed. The database answers in one
    // read; this default asks getRow once per id.
    virtual QCoro::Task<std::optional<QList<std::optional<QString>>>> getRows(QList<qint64> ids);
    // The rows of the ids in their order, telling a row without value from a missing
    // one; none when the read failed. This default reads getRows, where only a row with
    // a value can be seen.
    virtual QCoro::Task<std::optional<QList<MySettingRowRead>>> readRows(QList<qint64> ids);
    // Replaces a row with a new one holding the value; none deletes the row.
    virtual QCoro::Task<bool> setRow(qint64 id, std::optional<QString> value) = 0;
    // A marker: puts a row without value, or counts one more use of the row that is
    // there; true when stored. This default stores an empty value.
    virtual QCoro::Task<bool> markRow(qint64 id);

    // The installed port, or nullptr before start-up installed one.
    static ISettingsRowsPort *get();
    // The caller keeps ownership; nullptr removes it.
    static void install(ISettingsRowsPort *port);
};
