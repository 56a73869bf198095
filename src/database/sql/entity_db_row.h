#pragma once

#include "database/manager/collection_manager.h"
#include "database/manager/db_collection.h"
#include "database/sql/entity_db_base.h"
#include "quillon/util/json_fwd.h"

#include <memory>
#include <optional>

// The common row shape: the id and the embedded row base. Each row class adds
// its collection (collectionId), its columns, and its stored form (toRaw, fromRaw).
class DbRowBase : public MyEntityDBObj_c {
public:
    qint64 id = kAutoIncrementId;
    MyEntityDBBase info;

    qint64 getId() const { return id; }

    // {"id", "info": the row base's JSON as one text}
    Json toJson() const;
    DbRawRow toRaw() const { return DbRawRow::of(id, info); }

protected:
    void readRaw(const DbRawRow &r)
    {
        id = r.id;
        info = r.base();
    }
};

// The record that a row's payload stands for: decoded on first use and kept with
// the row object from then on, or set together with the payload by an update.
template<class Record> class DbDecoded {
public:
    using Decode = std::optional<Record> (*)(const QString &);

    // Null when there is no payload or it gives no record (the decoder logs why).
    std::shared_ptr<const Record> get(const std::optional<QString> &payload, Decode decode) const
    {
        if (!m_value && !m_tried && payload) {
            m_tried = true;
            if (auto r = decode(*payload))
                m_value = std::make_shared<const Record>(std::move(*r));
        }
        return m_value;
    }
    void keep(const Record &record)
    {
        m_value = std::make_shared<const Record>(record);
        m_tried = true;
    }

private:
    mutable std::shared_ptr<const Record> m_value;
    mutable bool m_tried = false;
};
