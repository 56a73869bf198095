/*
 * Builds, refreshes and reads back a row whose whole content is one text held in info.data,
 * leaving stamps and raw columns to the shared base.
 */
#include "database/sql/singletion.h"

WVN_DB_ROW_INSTANTIATE(SingletionEntityDB)

SingletionEntityDB SingletionEntityDB::fromCreate(const QString &value, qint64 key)
{
    SingletionEntityDB row;
    row.id = key;
    row.info.data = value;
    return row;
}

void SingletionEntityDB::updateData(std::optional<QString> value, bool flushChangeTime, bool flushSyncTime)
{
    // The two flags go on in the reverse of this method's parameter order: sync first, then
    // change.
    info.updateData(std::move(value), flushSyncTime, flushChangeTime);
}

QCoro::Task<std::optional<SingletionEntityDB>> SingletionEntityDB::syncGetDB(QString value, qint64 key)
{
    auto read = MyDBManager<SingletionEntityDB>::rowOrNew(key);
    auto row = co_await read;
    if (!row)
        co_return std::nullopt;
    row->id = key;
    row->syncData(value);
    co_return row;
}

SingletionEntityDB SingletionEntityDB::fromRaw(const DbRawRow &r)
{
    SingletionEntityDB row;
    row.readRaw(r);
    return row;
}
