#pragma once

#include "database/sql/entity_db_row.h"

// The bookkeeping of one keyed file-cache entry: info.data is the text form of
// the locator of the cached content; flag the number of the cache that recorded it.
class FileCacheEntityDB : public DbRowBase {
public:
    static constexpr DbCollectionId collectionId = DbCollectionId::FileCache;

    qint64 flag = 0;

    // flag set; info.data set, change and sync times stamped.
    void updateData(const QString &data, qint64 flag);
    // The stored row of the key (or a new one) with updateData; not written. Nothing when the read failed.
    static QCoro::Task<std::optional<FileCacheEntityDB>> syncGetDB(QString data, qint64 flag, qint64 id);

    // {"id", "flag", "info": the row base's JSON as one text}
    Json toJson() const;
    DbRawRow toRaw() const;
    static FileCacheEntityDB fromRaw(const DbRawRow &r);
};

WVN_DB_ROW_EXTERN(FileCacheEntityDB)

struct FileCacheEntityDBQueryFilter {
    static DbCond flagEqualTo(qint64 value) { return DbCond::equal("flag", value); }
};
