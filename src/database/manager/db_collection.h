#pragma once

#include "database/manager/db_worker.h"
#include "database/sql/entity_db_base.h"

#include <QByteArray>
#include <QList>
#include <optional>

// The fourteen collections, in the order they are opened.
enum class DbCollectionId {
    Playlist,
    Webdav,
    Song,
    Singletion,
    LocalSong,
    HistorySong,
    FileCache,
    Lyric,
    LyricSrc,
    LocalLyric,
    Plugins,
    SongHash,
    AudioWave,
    LyricCache,
};
inline constexpr int kDbCollectionCount = 14;

enum class DbColType { Integer, Text };

struct DbColumn {
    QByteArray name;
    DbColType type;
};

struct DbIndex {
    QByteArray name;
    QList<QByteArray> columns;
    bool unique = false; // unique indexes replace the stored row on conflict
};

// One table: the id, the persisted copy of the id, the embedded row base, then its own columns.
struct DbCollectionSchema {
    DbCollectionId id;
    QByteArray name; // the stored name
    QList<DbColumn> columns;
    QList<DbIndex> indexes;
    bool engineIds = false; // ids come from the engine and are never reused
    // Rows whose payload holds credentials; it is stored protected for this user.
    bool (*protectsData)(qint64 id) = nullptr;
    // A member of the payload's JSON object that holds a credential; only its value is protected.
    const char *protectedMember = nullptr;
};

const QList<DbCollectionSchema> &dbCollections();
const DbCollectionSchema &dbCollection(DbCollectionId id);

// Settings keys whose values carry credentials.
bool isProtectedSettingKey(qint64 key);

// A row as stored; the row classes convert to and from it on the UI thread.
struct DbRawRow {
    qint64 id = kAutoIncrementId;
    std::optional<qint64> createdTime;
    std::optional<qint64> changeTime;
    std::optional<qint64> useTime;
    std::optional<qint64> useNum;
    std::optional<qint64> syncTime;
    std::optional<QString> data;
    // The payload as UTF-8 in place of data, where a row writes it so: a large text
    // is not carried as UTF-16 and converted back for SQLite.
    QByteArray utf8Data;
    QList<DbValue> cols; // the collection's own columns, in schema order

    static DbRawRow of(qint64 id, const MyEntityDBBase &info, QList<DbValue> cols = {});
    // The row base read back: an absent use count is 0, an absent creation time is now.
    MyEntityDBBase base() const;
};

// One condition of a query; the column is one of the collection's own or of the row base.
struct DbCond {
    enum class Op { Equal, LessOrNull };
    QByteArray column;
    Op op = Op::Equal;
    DbValue value;

    static DbCond equal(QByteArray column, DbValue value) { return {std::move(column), Op::Equal, std::move(value)}; }
};

// Conditions joined by "and" (every one holds) or "or" (any one holds); none selects every row.
struct DbFilter {
    enum class Join { All, Any };
    Join join = Join::All;
    QList<DbCond> conds;
};

enum class DbOrder { IdAscending, IdDescending };

// Readers of a stored column value; a null or a value of the other type gives the default.
qint64 dbInt(const DbValue &v, qint64 def);
std::optional<qint64> dbOptInt(const DbValue &v);
QString dbText(const DbValue &v, const QString &def = {});
std::optional<QString> dbOptText(const DbValue &v);
DbValue dbValue(const std::optional<qint64> &v);
DbValue dbValue(const std::optional<QString> &v);

// Rows whose key column equals the key, or whose hash1 equals the lower-cased MD5,
// or whose hash2 the lower-cased SHA-1; an absent or empty key or digest adds no
// condition. No condition at all gives an empty filter, which the callers answer
// with no rows rather than every row.
DbFilter keyOrDigestFilter(const QByteArray &keyColumn, const std::optional<QString> &key,
    const std::optional<QString> &md5, const std::optional<QString> &sha1);

// The query conditions on the embedded row base.
struct MyEntityDBBaseQueryFilter {
    // info.useTime strictly below the time; a row never used is selected too.
    static DbCond useTimeLessThan(qint64 time) { return {"info_useTime", DbCond::Op::LessOrNull, time}; }
};

// The open database's worker; nullptr until WvnDataBase::initDataBase has completed.
DbWorker *openDbWorker();
// Logs an operation on a database that is not open (a programming error of the start-up order).
void logDbNotOpen(const QString &what);

// The operations of one collection on stored rows, queued to the database's
// worker at once (so they run in the order they were started) and completing
// on the UI thread; nullopt (false) when the database failed, which is logged
// at SEVERE whether or not the caller waits. The typed managers are thin
// adapters over this.
class DbCollectionCore {
public:
    constexpr explicit DbCollectionCore(DbCollectionId id)
        : m_id(id)
    {
    }
    const DbCollectionSchema &schema() const { return dbCollection(m_id); }

    // One write transaction putting every row; the ids in the order of the rows.
    DbOp<QList<qint64>> sets(QList<DbRawRow> rows) const;
    // One write transaction replacing every row of the collection by these.
    DbOp<QList<qint64>> replaceAll(QList<DbRawRow> rows) const;
    // A replacement of every row made in pieces beside other work: the pieces go into a
    // table of their own, which takes the stored rows' place in one transaction at the
    // end; until then the stored rows stay as they are. The collection's indexes move to
    // the staged rows at the start (none may be unique), and come back when it is dropped.
    DbOp<bool> stageBegin() const;
    DbOp<bool> stage(QList<DbRawRow> rows) const;
    // The staged rows, with the `removed` ids taken out and then `put` put, become the collection's.
    DbOp<bool> stageEnd(QList<DbRawRow> put, QList<qint64> removed) const;
    DbOp<bool> stageDrop() const;
    // One entry per id; empty where no row has that id.
    DbOp<QList<std::optional<DbRawRow>>> gets(QList<qint64> ids) const;
    // One write transaction; the number of rows deleted.
    DbOp<qint64> removes(QList<qint64> ids) const;
    DbOp<bool> clear() const;
    // The rows that pass the filter in id order, at most `limit` when it is not negative.
    DbOp<QList<DbRawRow>> find(DbFilter filter, DbOrder order = DbOrder::IdAscending, int limit = -1) const;
    // Like find, but a filter without conditions gives no rows and reads nothing.
    DbOp<QList<DbRawRow>> findMatching(DbFilter filter) const;
    // For each value, the row of lowest id whose column equals it, or nothing; one read.
    DbOp<QList<std::optional<DbRawRow>>> findEach(QByteArray column, QList<DbValue> values) const;
    // Deletes the rows that pass the filter in one write transaction; the number deleted.
    DbOp<qint64> removeWhere(DbFilter filter) const;

private:
    DbCollectionId m_id;
};

// Worker-side operations on one collection; each throws DbError on failure.
namespace DbRows {
void createAll(DbSession &s);
// Into the collection's table, or the named one of the same columns.
QList<qint64> put(DbSession &s, const DbCollectionSchema &c, const QList<DbRawRow> &rows, const QByteArray &table = {});
QList<std::optional<DbRawRow>> get(DbSession &s, const DbCollectionSchema &c, const QList<qint64> &ids);
qint64 remove(DbSession &s, const DbCollectionSchema &c, const QList<qint64> &ids);
void clear(DbSession &s, const DbCollectionSchema &c);
QList<DbRawRow> find(DbSession &s, const DbCollectionSchema &c, const DbFilter &filter,
    DbOrder order = DbOrder::IdAscending, int limit = -1);
qint64 removeWhere(DbSession &s, const DbCollectionSchema &c, const DbFilter &filter);
// For each value, the first row (lowest id) whose column equals it, or nothing.
QList<std::optional<DbRawRow>> findEach(
    DbSession &s, const DbCollectionSchema &c, const QByteArray &column, const QList<DbValue> &values);
} // namespace DbRows
