#pragma once

#include "database/manager/db_collection.h"
#include "database/manager/db_worker.h"

#include <QList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The stored answer of the worker mapped on the UI thread by a plain function
// (stored rows to row objects); awaitable like the operation itself.
template<class Raw, class Out> class DbMapped {
public:
    using Map = Out (*)(std::optional<Raw> &&);
    DbMapped(DbOp<Raw> op, Map map)
        : m_op(std::move(op))
        , m_map(map)
    {
    }
    bool await_ready() const noexcept { return m_op.await_ready(); }
    void await_suspend(std::coroutine_handle<> h) { m_op.await_suspend(h); }
    Out await_resume() { return m_map(m_op.await_resume()); }

private:
    DbOp<Raw> m_op;
    Map m_map;
};

// A put; when it has completed, every row object of the caller's list that carried
// kAutoIncrementId holds the id that the database assigned.
template<class Row> class DbPutOp {
public:
    DbPutOp(DbOp<QList<qint64>> op, QList<Row> *rows)
        : m_op(std::move(op))
        , m_rows(rows)
    {
    }
    bool await_ready() const noexcept { return m_op.await_ready(); }
    void await_suspend(std::coroutine_handle<> h) { m_op.await_suspend(h); }
    std::optional<QList<qint64>> await_resume();

private:
    DbOp<QList<qint64>> m_op;
    QList<Row> *m_rows;
};

template<class Row> using DbRowsOp = DbMapped<QList<DbRawRow>, std::optional<QList<Row>>>;
template<class Row> using DbRowEachOp = DbMapped<QList<std::optional<DbRawRow>>, std::optional<QList<std::optional<Row>>>>;
// The stored row of an id, or a new row object when there is none; nullopt when the read failed.
template<class Row> using DbRowOrNewOp = DbMapped<QList<std::optional<DbRawRow>>, std::optional<Row>>;
using DbDoneOp = DbMapped<bool, bool>;

// The operations of a collection manager over the row class Row, which names its
// collection (Row::collectionId) and converts itself to and from the stored form
// (toRaw, fromRaw). Each queues its work at once and is awaited for its answer;
// nullopt (false) means the database failed, which is logged at SEVERE whether or
// not the caller waits. Managers hold no state, so any number of them may stand
// for the same collection. The bodies are instantiated once per row class, in the
// row's own source file (see the extern declarations beside each row).
template<class Row> class MyDBManager {
public:
    using Producer = std::function<QCoro::Task<QList<Row>>()>;

    // One write transaction putting every row (a row with the same id, or the same
    // key of a unique index, is replaced); the ids in the order of the rows, an
    // engine-assigned id for a row that carried kAutoIncrementId, which is also
    // written into the caller's row objects.
    DbPutOp<Row> sets(QList<Row> &rows) const;
    DbPutOp<Row> sets(QList<Row> &&rows) const;
    DbPutOp<Row> sets(const QList<Row> &rows) const;
    // One entry per id, in the order of the ids; empty where no row has that id.
    DbRowEachOp<Row> gets(QList<qint64> ids) const;
    // One write transaction; the number of rows deleted.
    DbOp<qint64> removes(QList<qint64> ids) const;
    DbDoneOp clear() const;
    // Every row in ascending id order.
    DbRowsOp<Row> findAll() const;

    // Awaits the producer's rows, then puts them; a producer that yields none writes nothing.
    QCoro::Task<std::optional<QList<qint64>>> setsByFun(Producer producer) const;

    // The stored row of the id, or a new row object; a failed read is no "no row".
    static DbRowOrNewOp<Row> rowOrNew(qint64 id);

protected:
    static constexpr DbCollectionCore core() { return DbCollectionCore(Row::collectionId); }
    static QList<DbRawRow> toRaw(const QList<Row> &rows);
    static std::optional<QList<Row>> rowsOf(std::optional<QList<DbRawRow>> &&raw);
    static std::optional<QList<std::optional<Row>>> eachOf(std::optional<QList<std::optional<DbRawRow>>> &&raw);
    static std::optional<Row> firstOrNew(std::optional<QList<std::optional<DbRawRow>>> &&raw);
    static bool done(std::optional<bool> &&v) { return v.has_value(); }
};

// The manager of one collection, with the queries the row classes build on.
template<class Row> class MyCollectionManager : public MyDBManager<Row> {
public:
    // Replaces every row of the collection by these in one write transaction, so
    // a reader or a crash never meets the collection half written.
    DbPutOp<Row> replaceAll(QList<Row> rows) const;
    // The rows that pass the filter, in id order, at most `limit` when it is not negative.
    DbRowsOp<Row> find(DbFilter filter, DbOrder order = DbOrder::IdAscending, int limit = -1) const;
    // Like find, but a filter without conditions gives no rows (instead of all) and reads nothing.
    DbRowsOp<Row> findMatching(DbFilter filter) const;
    // For each value, the row of lowest id whose column equals it, or nothing; one read.
    DbRowEachOp<Row> findEach(QByteArray column, QList<DbValue> values) const;
    // Deletes the rows that pass the filter in one write transaction; the number deleted.
    DbOp<qint64> removeWhere(DbFilter filter) const;
};

// --- bodies (instantiated explicitly beside each row class)

template<class Row> std::optional<QList<qint64>> DbPutOp<Row>::await_resume()
{
    auto ids = m_op.await_resume();
    if (ids && m_rows && m_rows->size() == ids->size())
        for (qsizetype i = 0; i < ids->size(); ++i)
            if (m_rows->at(i).id == kAutoIncrementId)
                (*m_rows)[i].id = ids->at(i);
    return ids;
}

template<class Row> QList<DbRawRow> MyDBManager<Row>::toRaw(const QList<Row> &rows)
{
    QList<DbRawRow> raw;
    raw.reserve(rows.size());
    for (const auto &r : rows)
        raw.push_back(r.toRaw());
    return raw;
}

template<class Row> std::optional<QList<Row>> MyDBManager<Row>::rowsOf(std::optional<QList<DbRawRow>> &&raw)
{
    if (!raw)
        return std::nullopt;
    QList<Row> out;
    out.reserve(raw->size());
    for (const auto &r : *raw)
        out.push_back(Row::fromRaw(r));
    return out;
}

template<class Row>
std::optional<QList<std::optional<Row>>> MyDBManager<Row>::eachOf(std::optional<QList<std::optional<DbRawRow>>> &&raw)
{
    if (!raw)
        return std::nullopt;
    QList<std::optional<Row>> out;
    out.reserve(raw->size());
    for (const auto &r : *raw)
        out.push_back(r ? std::optional<Row>(Row::fromRaw(*r)) : std::nullopt);
    return out;
}

template<class Row>
std::optional<Row> MyDBManager<Row>::firstOrNew(std::optional<QList<std::optional<DbRawRow>>> &&raw)
{
    if (!raw)
        return std::nullopt;
    if (!raw->isEmpty() && raw->first())
        return Row::fromRaw(*raw->first());
    return Row();
}

template<class Row> DbPutOp<Row> MyDBManager<Row>::sets(QList<Row> &rows) const
{
    return DbPutOp<Row>(core().sets(toRaw(rows)), &rows);
}

template<class Row> DbPutOp<Row> MyDBManager<Row>::sets(QList<Row> &&rows) const
{
    return DbPutOp<Row>(core().sets(toRaw(rows)), nullptr);
}

template<class Row> DbPutOp<Row> MyDBManager<Row>::sets(const QList<Row> &rows) const
{
    return DbPutOp<Row>(core().sets(toRaw(rows)), nullptr);
}

template<class Row> DbRowEachOp<Row> MyDBManager<Row>::gets(QList<qint64> ids) const
{
    return DbRowEachOp<Row>(core().gets(std::move(ids)), &eachOf);
}

template<class Row> DbOp<qint64> MyDBManager<Row>::removes(QList<qint64> ids) const
{
    return core().removes(std::move(ids));
}

template<class Row> DbDoneOp MyDBManager<Row>::clear() const
{
    return DbDoneOp(core().clear(), &done);
}

template<class Row> DbRowsOp<Row> MyDBManager<Row>::findAll() const
{
    return DbRowsOp<Row>(core().find(DbFilter {}), &rowsOf);
}

template<class Row>
QCoro::Task<std::optional<QList<qint64>>> MyDBManager<Row>::setsByFun(Producer producer) const
{
    auto made = producer();
    QList<Row> rows = co_await made;
    if (rows.isEmpty())
        co_return QList<qint64> {};
    auto put = sets(std::move(rows));
    co_return co_await put;
}

template<class Row> DbRowOrNewOp<Row> MyDBManager<Row>::rowOrNew(qint64 id)
{
    return DbRowOrNewOp<Row>(core().gets({id}), &firstOrNew);
}

template<class Row> DbPutOp<Row> MyCollectionManager<Row>::replaceAll(QList<Row> rows) const
{
    return DbPutOp<Row>(this->core().replaceAll(this->toRaw(rows)), nullptr);
}

template<class Row> DbRowsOp<Row> MyCollectionManager<Row>::find(DbFilter filter, DbOrder order, int limit) const
{
    return DbRowsOp<Row>(this->core().find(std::move(filter), order, limit), &MyDBManager<Row>::rowsOf);
}

template<class Row> DbRowsOp<Row> MyCollectionManager<Row>::findMatching(DbFilter filter) const
{
    return DbRowsOp<Row>(this->core().findMatching(std::move(filter)), &MyDBManager<Row>::rowsOf);
}

template<class Row> DbRowEachOp<Row> MyCollectionManager<Row>::findEach(QByteArray column, QList<DbValue> values) const
{
    return DbRowEachOp<Row>(
        this->core().findEach(std::move(column), std::move(values)), &MyDBManager<Row>::eachOf);
}

template<class Row> DbOp<qint64> MyCollectionManager<Row>::removeWhere(DbFilter filter) const
{
    return this->core().removeWhere(std::move(filter));
}

// Declares, beside a row class, that its managers are instantiated in its source file.
#define WVN_DB_ROW_EXTERN(Row)                                                                                        \
    extern template class MyDBManager<Row>;                                                                            \
    extern template class MyCollectionManager<Row>;                                                                    \
    extern template class DbPutOp<Row>;
// In the row's source file.
#define WVN_DB_ROW_INSTANTIATE(Row)                                                                                   \
    template class MyDBManager<Row>;                                                                                   \
    template class MyCollectionManager<Row>;                                                                           \
    template class DbPutOp<Row>;
