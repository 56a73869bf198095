#pragma once

#include "database/manager/db_collection.h"
#include "database/manager/db_worker.h"

#include <QList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The open database's worker; nullptr until WvnDataBase::initDataBase has completed.
DbWorker *openDbWorker();
// Logs an operation on a database that is not open (a programming error of the start-up order).
void logDbNotOpen(const QString &what);

// The operations of a collection manager, over the row class Row. Every one
// completes on the UI thread; nullopt (false) means the database failed, which
// is logged at SEVERE whether or not the caller waits.
template<class Row> class MyDBManager {
public:
    using Producer = std::function<QCoro::Task<QList<Row>>()>;

    virtual ~MyDBManager() = default;

    // One write transaction putting every row (a row with the same id, or the same
    // key of a unique index, is replaced); the ids in the order of the rows, an
    // engine-assigned id for a row that carried kAutoIncrementId.
    virtual QCoro::Task<std::optional<QList<qint64>>> sets(QList<Row> rows) = 0;
    // One entry per id, in the order of the ids; empty where no row has that id.
    virtual QCoro::Task<std::optional<QList<std::optional<Row>>>> gets(QList<qint64> ids) = 0;
    // One write transaction; the number of rows deleted.
    virtual QCoro::Task<std::optional<qint64>> removes(QList<qint64> ids) = 0;
    virtual QCoro::Task<bool> clear() = 0;
    // Every row in ascending id order.
    virtual QCoro::Task<std::optional<QList<Row>>> findAll() = 0;

    // Awaits the producer's rows, then puts them; a producer that yields none writes nothing.
    QCoro::Task<std::optional<QList<qint64>>> setsByFun(Producer producer)
    {
        auto made = producer();
        QList<Row> rows = co_await made;
        if (rows.isEmpty())
            co_return QList<qint64> {};
        auto put = sets(std::move(rows));
        co_return co_await put;
    }
};

// The manager of one collection: Row names its collection (Row::collectionId) and
// converts itself to and from the stored form (toRaw, fromRaw). Managers hold no
// state, so any number of them may stand for the same collection.
template<class Row> class MyCollectionManager : public MyDBManager<Row> {
public:
    static const DbCollectionSchema &schema() { return dbCollection(Row::collectionId); }

    QCoro::Task<std::optional<QList<qint64>>> sets(QList<Row> rows) override
    {
        auto op = putRows(std::move(rows), false);
        co_return co_await op;
    }

    QCoro::Task<std::optional<QList<std::optional<Row>>>> gets(QList<qint64> ids) override
    {
        DbWorker *w = openDbWorker();
        if (!w) {
            logDbNotOpen(what("gets"));
            co_return std::nullopt;
        }
        auto op = w->run<QList<std::optional<DbRawRow>>>(DbWorker::Kind::Read, what("gets"),
            [ids = std::move(ids)](DbSession &s) { return DbRows::get(s, schema(), ids); });
        auto raw = co_await op;
        if (!raw)
            co_return std::nullopt;
        co_return toRows(*raw);
    }

    QCoro::Task<std::optional<qint64>> removes(QList<qint64> ids) override
    {
        DbWorker *w = openDbWorker();
        if (!w) {
            logDbNotOpen(what("removes"));
            co_return std::nullopt;
        }
        auto op = w->run<qint64>(DbWorker::Kind::Write, what("removes"),
            [ids = std::move(ids)](DbSession &s) { return DbRows::remove(s, schema(), ids); });
        co_return co_await op;
    }

    QCoro::Task<bool> clear() override
    {
        DbWorker *w = openDbWorker();
        if (!w) {
            logDbNotOpen(what("clear"));
            co_return false;
        }
        auto op = w->run<bool>(DbWorker::Kind::Write, what("clear"), [](DbSession &s) {
            DbRows::clear(s, schema());
            return true;
        });
        const auto done = co_await op;
        co_return done.has_value();
    }

    QCoro::Task<std::optional<QList<Row>>> findAll() override
    {
        auto op = find(DbFilter {});
        co_return co_await op;
    }

    // Replaces every row of the collection by these in one write transaction, so
    // a reader or a crash never meets the collection half written.
    QCoro::Task<std::optional<QList<qint64>>> replaceAll(QList<Row> rows)
    {
        auto op = putRows(std::move(rows), true);
        co_return co_await op;
    }

    // The rows that pass the filter, in id order, at most `limit` when it is not negative.
    QCoro::Task<std::optional<QList<Row>>> find(DbFilter filter, DbOrder order = DbOrder::IdAscending, int limit = -1)
    {
        DbWorker *w = openDbWorker();
        if (!w) {
            logDbNotOpen(what("find"));
            co_return std::nullopt;
        }
        auto op = w->run<QList<DbRawRow>>(
            DbWorker::Kind::Read, what("find"), [filter = std::move(filter), order, limit](DbSession &s) {
                return DbRows::find(s, schema(), filter, order, limit);
            });
        auto raw = co_await op;
        if (!raw)
            co_return std::nullopt;
        QList<Row> out;
        out.reserve(raw->size());
        for (const auto &r : *raw)
            out.push_back(Row::fromRaw(r));
        co_return out;
    }

    // Like find, but a filter without conditions gives no rows (instead of all) and reads nothing.
    QCoro::Task<std::optional<QList<Row>>> findMatching(DbFilter filter)
    {
        if (filter.conds.isEmpty())
            co_return QList<Row> {};
        auto op = find(std::move(filter));
        co_return co_await op;
    }

    // For each value, the row of lowest id whose column equals it, or nothing; one read.
    QCoro::Task<std::optional<QList<std::optional<Row>>>> findEach(QByteArray column, QList<DbValue> values)
    {
        DbWorker *w = openDbWorker();
        if (!w) {
            logDbNotOpen(what("findEach"));
            co_return std::nullopt;
        }
        auto op = w->run<QList<std::optional<DbRawRow>>>(DbWorker::Kind::Read, what("findEach"),
            [column = std::move(column), values = std::move(values)](
                DbSession &s) { return DbRows::findEach(s, schema(), column, values); });
        auto raw = co_await op;
        if (!raw)
            co_return std::nullopt;
        co_return toRows(*raw);
    }

    // Deletes the rows that pass the filter in one write transaction; the number deleted.
    QCoro::Task<std::optional<qint64>> removeWhere(DbFilter filter)
    {
        DbWorker *w = openDbWorker();
        if (!w) {
            logDbNotOpen(what("removeWhere"));
            co_return std::nullopt;
        }
        auto op = w->run<qint64>(DbWorker::Kind::Write, what("removeWhere"),
            [filter = std::move(filter)](DbSession &s) { return DbRows::removeWhere(s, schema(), filter); });
        co_return co_await op;
    }

private:
    static QList<std::optional<Row>> toRows(const QList<std::optional<DbRawRow>> &raw)
    {
        QList<std::optional<Row>> out;
        out.reserve(raw.size());
        for (const auto &r : raw)
            out.push_back(r ? std::optional<Row>(Row::fromRaw(*r)) : std::nullopt);
        return out;
    }

    static QString what(const char *op) { return QString::fromLatin1(schema().name) + u' ' + QLatin1String(op); }

    // Queues the write at once, so writes land in the order they were started.
    static QCoro::Task<std::optional<QList<qint64>>> putRows(QList<Row> rows, bool replaceAll)
    {
        const char *name = replaceAll ? "replaceAll" : "sets";
        DbWorker *w = openDbWorker();
        if (!w) {
            logDbNotOpen(what(name));
            co_return std::nullopt;
        }
        QList<DbRawRow> raw;
        raw.reserve(rows.size());
        for (const auto &r : rows)
            raw.push_back(r.toRaw());
        auto op = w->run<QList<qint64>>(
            DbWorker::Kind::Write, what(name), [raw = std::move(raw), replaceAll](DbSession &s) {
                if (replaceAll)
                    DbRows::clear(s, schema());
                return DbRows::put(s, schema(), raw);
            });
        co_return co_await op;
    }
};
