/*
 * Fills and converts the row behind one file-cache entry. syncGetDB reads the row, applies
 * updateData and returns it for the caller to write.
 */
#include "database/sql/file_cache.h"

#include "quillon/util/json.h"

WVN_DB_ROW_INSTANTIATE(FileCacheEntityDB)

void FileCacheEntityDB::updateData(const QString &data, qint64 flag_)
{
    flag = flag_;
    info.updateData(data, true, true);
}

QCoro::Task<std::optional<FileCacheEntityDB>> FileCacheEntityDB::syncGetDB(QString data, qint64 flag, qint64 id)
{
    auto read = MyDBManager<FileCacheEntityDB>::rowOrNew(id);
    auto row = co_await read;
    if (!row)
        co_return std::nullopt;
    // Makes the row go back under the requested key even when it is new.
    row->id = id;
    row->updateData(data, flag);
    co_return row;
}

Json FileCacheEntityDB::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["flag"] = flag;
    j["info"] = JsonHelper::dump(info.toJson());
    return j;
}

DbRawRow FileCacheEntityDB::toRaw() const
{
    return DbRawRow::of(id, info, {flag});
}

FileCacheEntityDB FileCacheEntityDB::fromRaw(const DbRawRow &r)
{
    FileCacheEntityDB row;
    row.readRaw(r);
    // A column that holds no integer reads as 0, the field's own default.
    row.flag = std::get_if<qint64>(&r.cols[0]) ? std::get<qint64>(r.cols[0]) : 0;
    return row;
}
