#pragma once

#include "database/manager/collection_manager.h"
#include "database/manager/db_collection.h"
#include "database/sql/entity_db_base.h"
#include "quillon/util/json.h"

#include <memory>
#include <optional>

// The common row shape: the id and the embedded row base. Derived names the row
// class, C its collection.
template<class Derived, DbCollectionId C> class DbPlainRow : public MyEntityDBObj_c {
public:
    static constexpr DbCollectionId collectionId = C;

    qint64 id = kAutoIncrementId;
    MyEntityDBBase info;

    qint64 getId() const { return id; }

    // {"id", "info": the row base's JSON as one text}
    Json toJson() const
    {
        Json j = Json::object();
        j["id"] = id;
        j["info"] = JsonHelper::dump(info.toJson());
        return j;
    }

    DbRawRow toRaw() const { return DbRawRow::of(id, info); }
    static Derived fromRaw(const DbRawRow &r)
    {
        Derived d;
        d.id = r.id;
        d.info = r.base();
        return d;
    }
};

// The stored row of an id, or a new row object when there is none (or the read failed).
template<class Row> QCoro::Task<Row> dbRowOrNew(qint64 id)
{
    QList<qint64> ids {id};
    MyCollectionManager<Row> manager;
    auto read = manager.gets(std::move(ids));
    const auto rows = co_await read;
    if (rows && !rows->isEmpty() && rows->first())
        co_return *rows->first();
    co_return Row();
}

// A row whose payload stands for a decoded record. Codec gives the record type
// (Record) and its text forms: toText(record) and fromText(text) -> optional record,
// nullopt where the text gives none (the reader logs why).
template<class Derived, DbCollectionId C, class Codec> class DbRecordRow : public DbPlainRow<Derived, C> {
public:
    using Record = typename Codec::Record;

    // The record kept on this row object, or the payload decoded on first use and
    // kept from then on; null when the row has no payload or it gives no record.
    std::shared_ptr<const Record> data() const
    {
        if (!m_decoded && !m_tried && this->info.data) {
            m_tried = true;
            if (auto r = Codec::fromText(*this->info.data))
                m_decoded = std::make_shared<const Record>(std::move(*r));
        }
        return m_decoded;
    }

protected:
    // Keeps the record and sets the payload to its text (no stamps).
    void keep(const Record &record, bool flushSyncTime, bool flushChangeTime, std::optional<qint64> syncTime = {})
    {
        m_decoded = std::make_shared<const Record>(record);
        m_tried = true;
        this->info.updateData(Codec::toText(record), flushSyncTime, flushChangeTime, syncTime);
    }

private:
    mutable std::shared_ptr<const Record> m_decoded;
    mutable bool m_tried = false;
};
