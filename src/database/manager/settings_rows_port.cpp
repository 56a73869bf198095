/*
 * Coroutines that read and write settings rows by id through the database singleton, each
 * suspending until its database call completes. Reads unwrap the entity to its optional text, and
 * an outer nullopt means the whole read failed. Writes report success as a bool.
 */
#include "database/manager/settings_rows_port.h"

#include "database/manager/database.h"
#include "database/sql/singletion.h"

QCoro::Task<std::optional<QString>> DbSettingsRowsPort::getRow(qint64 id)
{
    QList<qint64> ids {id};
    auto read = WvnDataBase::singletion().gets(std::move(ids));
    const auto rows = co_await read;
    // Failed read, absent row and null data all come back as nullopt here; readRows tells them
    // apart.
    if (!rows || rows->isEmpty() || !rows->first())
        co_return std::nullopt;
    co_return rows->first()->info.data;
}

QCoro::Task<std::optional<QList<std::optional<QString>>>> DbSettingsRowsPort::getRows(QList<qint64> ids)
{
    auto read = WvnDataBase::singletion().gets(std::move(ids));
    const auto rows = co_await read;
    if (!rows)
        co_return std::nullopt;
    QList<std::optional<QString>> out;
    out.reserve(rows->size());
    // An absent row still adds an entry, so the result has one per row read.
    for (const auto &row : *rows)
        out << (row ? row->info.data : std::nullopt);
    co_return out;
}

QCoro::Task<std::optional<QList<MySettingRowRead>>> DbSettingsRowsPort::readRows(QList<qint64> ids)
{
    auto read = WvnDataBase::singletion().gets(std::move(ids));
    const auto rows = co_await read;
    if (!rows)
        co_return std::nullopt;
    QList<MySettingRowRead> out;
    out.reserve(rows->size());
    // The true flag marks a row that exists even when its data is null.
    for (const auto &row : *rows)
        out << (row ? MySettingRowRead{true, row->info.data} : MySettingRowRead{});
    co_return out;
}

QCoro::Task<bool> DbSettingsRowsPort::markRow(qint64 id)
{
    auto read = MyDBManager<SingletionEntityDB>::rowOrNew(id);
    auto row = co_await read;
    if (!row)
        co_return false;
    row->id = id;
    // Clears only the text; the row's other fields are written back as read.
    row->info.data.reset();
    row->info.addUseData();
    QList<SingletionEntityDB> marked{*row};
    auto put = WvnDataBase::singletion().sets(marked);
    const auto done = co_await put;
    co_return done.has_value();
}

QCoro::Task<bool> DbSettingsRowsPort::setRow(qint64 id, std::optional<QString> value)
{
    auto write = WvnDataBase::setSingle(std::move(value), id);
    co_return co_await write;
}

DbSettingsRowsPort &DbSettingsRowsPort::instance()
{
    static DbSettingsRowsPort port;
    return port;
}
