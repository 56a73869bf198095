/*
 * Keeps service answers in settings rows for offline use. Reading a row also raises its use count
 * and queues the write, while storing runs as a detached task; with the database closed both do
 * nothing.
 */
#include "store/service/service_rows.h"

#include "database/manager/database.h"
#include "database/sql/singletion.h"
#include "quillon/util/async.h"
#include "quillon/util/json.h"

namespace ServiceRows {

std::optional<QList<qint64>> intsOf(const Json &data)
{
    if (!data.is_array())
        return std::nullopt;
    QList<qint64> out;
    for (const Json &e : data) {
        // Unusable entries are dropped without failing the whole: [1, "2", "x", 3.5] gives 1 and
        // 2.
        if (e.is_number_integer()) {
            out << e.get<qint64>();
        } else if (e.is_string()) {
            bool ok = false;
            const qint64 v = JsonHelper::toText(e).toLongLong(&ok);
            if (ok)
                out << v;
        }
    }
    return out;
}

QCoro::Task<std::optional<QString>> readCountedRow(qint64 key)
{
    if (!WvnDataBase::isOpen())
        co_return std::nullopt;
    auto reading = WvnDataBase::singletion().gets({key});
    const auto rows = co_await reading;
    // A failed read, no row and an empty entry all count as no copy.
    if (!rows || rows->isEmpty() || !rows->first())
        co_return std::nullopt;
    // The rows read are const, so the use is counted on a copy.
    SingletionEntityDB row = *rows->first();
    row.info.addUseData();
    WvnDataBase::singletion().sets(QList<SingletionEntityDB>{row}); // queued at once, not awaited
    co_return row.info.data;
}

namespace {
QCoro::Task<> writeSyncedRowTask(qint64 key, QString value)
{
    if (!WvnDataBase::isOpen())
        co_return;
    auto getting = SingletionEntityDB::syncGetDB(value, key);
    const std::optional<SingletionEntityDB> row = co_await getting;
    if (!row)
        co_return;
    auto writing = WvnDataBase::singletion().sets(QList<SingletionEntityDB>{*row});
    co_await writing;
}
} // namespace

void writeSyncedRow(qint64 key, QString value)
{
    // The task owns its value, since it may still run after the caller has returned.
    detach(writeSyncedRowTask(key, std::move(value)), "ServiceRows.writeSyncedRow");
}

} // namespace ServiceRows
