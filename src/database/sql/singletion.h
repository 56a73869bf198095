#pragma once

#include "database/sql/entity_db_row.h"

// A settings row: the settings key and its value text in info.data.
class SingletionEntityDB : public DbRowBase {
public:
    static constexpr DbCollectionId collectionId = DbCollectionId::Singletion;

    // A new row holding the value; no change or sync time is stamped.
    static SingletionEntityDB fromCreate(const QString &value, qint64 key);

    void updateData(std::optional<QString> value, bool flushChangeTime, bool flushSyncTime);
    // The value of a service answer: change and sync times stamped.
    void syncData(std::optional<QString> value) { updateData(std::move(value), true, true); }
    // A local change of a stored service answer: the change time stamped.
    void changeData(std::optional<QString> value) { updateData(std::move(value), true, false); }

    // The stored row of the key (or a new one) with syncData(value); not written.
    // Nothing when the read failed, so a refresh never resets the row's uses.
    static QCoro::Task<std::optional<SingletionEntityDB>> syncGetDB(QString value, qint64 key);

    static SingletionEntityDB fromRaw(const DbRawRow &r);
};

WVN_DB_ROW_EXTERN(SingletionEntityDB)
