#include "database/sql/singletion.h"

SingletionEntityDB SingletionEntityDB::fromCreate(const QString &value, qint64 key)
{
    SingletionEntityDB row;
    row.id = key;
    row.info.data = value;
    return row;
}

void SingletionEntityDB::updateData(std::optional<QString> value, bool flushChangeTime, bool flushSyncTime)
{
    info.updateData(std::move(value), flushSyncTime, flushChangeTime);
}

QCoro::Task<SingletionEntityDB> SingletionEntityDB::syncGetDB(QString value, qint64 key)
{
    SingletionEntityDB row = co_await dbRowOrNew<SingletionEntityDB>(key);
    row.id = key;
    row.syncData(value);
    co_return row;
}
