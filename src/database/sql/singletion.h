#pragma once

#include "database/sql/entity_db_row.h"

// A settings row: the settings key and its value text in info.data.
class SingletionEntityDB : public DbPlainRow<SingletionEntityDB, DbCollectionId::Singletion> {
public:
    // A new row holding the value; no change or sync time is stamped.
    static SingletionEntityDB fromCreate(const QString &value, qint64 key);

    void updateData(std::optional<QString> value, bool flushChangeTime, bool flushSyncTime);
    // The value of a service answer: change and sync times stamped.
    void syncData(std::optional<QString> value) { updateData(std::move(value), true, true); }
    // A local change of a stored service answer: the change time stamped.
    void changeData(std::optional<QString> value) { updateData(std::move(value), true, false); }

    // The stored row of the key (or a new one) with syncData(value); not written.
    static QCoro::Task<SingletionEntityDB> syncGetDB(QString value, qint64 key);
};
