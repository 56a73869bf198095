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
