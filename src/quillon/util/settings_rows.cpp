/*
 * Keeps the one installed settings port and builds the default bulk and marker operations on
 * getRow and setRow: readRows awaits getRows, which awaits getRow once per id, in order.
 */
#include "quillon/util/settings_rows.h"

namespace {
ISettingsRowsPort *g_port = nullptr;
}

ISettingsRowsPort *ISettingsRowsPort::get()
{
    return g_port;
}

void ISettingsRowsPort::install(ISettingsRowsPort *port)
{
    // Only the pointer is kept, so the port must stay alive while installed.
    g_port = port;
}

QCoro::Task<std::optional<QList<std::optional<QString>>>> ISettingsRowsPort::getRows(QList<qint64> ids)
{
    QList<std::optional<QString>> out;
    out.reserve(ids.size());
    for (const qint64 id : ids) {
        auto read = getRow(id);
        out << co_await read;
    }
    co_return out;
}

QCoro::Task<std::optional<QList<MySettingRowRead>>> ISettingsRowsPort::readRows(QList<qint64> ids)
{
    auto read = getRows(std::move(ids));
    const auto values = co_await read;
    if (!values)
        co_return std::nullopt;
    QList<MySettingRowRead> out;
    out.reserve(values->size());
    for (const auto &v : *values)
        out << MySettingRowRead{v.has_value(), v};
    co_return out;
}

QCoro::Task<bool> ISettingsRowsPort::markRow(qint64 id)
{
    // Passed as a present value, since nullopt would delete the row.
    auto write = setRow(id, QString());
    co_return co_await write;
}
