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

// Worker-side operations on one collection; each throws DbError on failure.
namespace DbRows {
void createAll(DbSession &s);
QList<qint64> put(DbSession &s, const DbCollectionSchema &c, const QList<DbRawRow> &rows);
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
