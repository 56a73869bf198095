/*
 * Turns the table descriptions built here into SQL and runs it, so that rows of every collection
 * pass through one set of functions. A DbCollectionCore method packs its arguments into a job and
 * queues it on the open database's worker, where the job calls the matching DbRows function with
 * the worker's session. Payloads that hold credentials are sealed on the way in and opened on the
 * way out, by put and readRow, so callers see plain text. The schema list is the shared state:
 * jobs keep pointers into it, and SQL texts and log names are cached by its order. A staged
 * replacement must run as stageBegin, some stage calls, then stageEnd or stageDrop.
 */
#include "database/manager/db_collection.h"

#include "platform/data_protection.h"
#include "quillon/util/json.h"
#include "quillon/util/setting_keys.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace {

using T = DbColType;

// For a collection whose payload is protected whatever the row's id.
bool protectAll(qint64)
{
    return true;
}

// The entries must stand in the order of DbCollectionId, because dbCollection uses the enum value
// as the list index. Each row's own columns are also positional: DbRawRow::cols follows the column
// order given here, in both reading and writing. Protection comes in three kinds: Webdav seals
// every payload, Singletion decides by row id, and Playlist seals just the "passwd" member of its
// JSON.
QList<DbCollectionSchema> makeCollections()
{
    using Id = DbCollectionId;
    return {
        {Id::Playlist, "PlaylistEntityDB", {}, {}, false, nullptr, "passwd"},
        {Id::Webdav, "WebdavEntityDB", {}, {}, false, &protectAll},
        {Id::Song, "SongEntityDB", {}, {}},
        {Id::Singletion, "SingletionDB", {}, {}, false, &isProtectedSettingKey},
        {Id::LocalSong, "LocalSongEntityDB", {{"duration", T::Integer}, {"fileName", T::Text}, {"size", T::Integer}},
            {{"LocalSongEntityDB_fileName", {"fileName"}, false}}},
        {Id::HistorySong, "HistorySongEntityDB", {}, {}, true},
        {Id::FileCache, "FileCacheDB", {{"flag", T::Integer}}, {}},
        {Id::Lyric, "LyricEntityDB", {}, {}},
        {Id::LyricSrc, "LyricSrcEntityDB", {}, {}},
        {Id::LocalLyric, "LocalLyricEntityDB", {}, {}},
        {Id::Plugins, "PluginEntityDB", {}, {}},
        {Id::SongHash, "SongHashDB",
            {{"duration", T::Integer}, {"hash1", T::Text}, {"hash2", T::Text}, {"icon", T::Text}, {"path", T::Text},
                {"size", T::Integer}},
            {{"SongHashDB_path", {"path"}, true}}, true},
        {Id::AudioWave, "AudioWaveDB",
            {{"analyseInfo", T::Text}, {"audioSrc", T::Text}, {"audioSrcKey", T::Text}, {"duration", T::Integer},
                {"hash1", T::Text}, {"hash2", T::Text}, {"size", T::Integer}},
            {{"AudioWaveDB_audioSrcKey", {"audioSrcKey"}, true}}, true},
        {Id::LyricCache, "LyricCacheDB",
            {{"audioSrc", T::Text}, {"audioSrcKey", T::Text}, {"duration", T::Integer}, {"hash1", T::Text},
                {"hash2", T::Text}, {"lyricSrcHash", T::Text}, {"lyricSrcType", T::Integer}, {"size", T::Integer}},
            {{"LyricCacheDB_audioSrcKey_lyricSrcType", {"audioSrcKey", "lyricSrcType"}, true}}, true},
    };
}

// readRow reads these by position, so their order is fixed: id is column 0 and info_data is column
// 6. The getId column is written by put but is neither selected nor accepted as a filter column.
const QList<QByteArray> kBaseColumns {
    "id", "info_createdTime", "info_changeTime", "info_useTime", "info_useNum", "info_syncTime", "info_data"};

// Quotes an SQL identifier. Inner quote marks are not doubled, so pass names from the schema or
// names that checkColumn has accepted.
QByteArray quoted(const QByteArray &name)
{
    return '"' + name + '"';
}

// The base columns come first and the collection's own follow in schema order, which is the layout
// readRow expects.
QByteArray selectList(const DbCollectionSchema &c)
{
    QByteArray out = kBaseColumns.join(", ");
    for (const auto &col : c.columns)
        out += ", " + quoted(col.name);
    return out;
}

// A schema without a protectsData function seals no whole payload; protectedMember is a separate
// case that callers test themselves.
bool protects(const DbCollectionSchema &c, qint64 id)
{
    return c.protectsData && c.protectsData(id);
}

// Column names cannot be bound as parameters and go into the SQL text, so a name the schema does
// not know stops the query here with a DbError.
void checkColumn(const DbCollectionSchema &c, const QByteArray &column)
{
    bool known = kBaseColumns.contains(column);
    for (const auto &col : c.columns)
        known = known || col.name == column;
    if (!known)
        throw DbError(("no column " + column + " in " + c.name).toStdString());
}

// The message names the collection and the row id but carries nothing of the value.
QString noKey(const DbCollectionSchema &c, qint64 id)
{
    return QStringLiteral("%1 %2: no protection key, the value is not stored").arg(QString::fromLatin1(c.name)).arg(id);
}

// The payload with its credential member protected; throws DbError when it cannot be.
QString sealMember(const DbCollectionSchema &c, qint64 id, const QString &payload)
{
    // A payload that does not parse, or is not an object, has no member to look for and is passed
    // on as it came.
    auto j = JsonHelper::tryParse(payload);
    if (!j || !j->is_object())
        return payload;
    auto it = j->find(c.protectedMember);
    if (it == j->end() || !it->is_string())
        return payload;
    // An empty value needs no protection, and one already in protected form must not be sealed
    // twice, since openMember undoes one layer.
    const QString plain = it->get<QString>();
    if (plain.isEmpty() || DataProtection::isProtected(plain))
        return payload;
    const auto sealed = DataProtection::protect(plain);
    if (!sealed)
        throw DbError(noKey(c, id).toStdString());
    *it = *sealed;
    // The text is written out anew just when the member changed; the early returns above keep the
    // stored text exactly as given.
    return JsonHelper::dump(*j);
}

// The payload with its credential member opened again; a value that no longer
// opens (another user's key) is dropped, never shown as it is.
QString openMember(DbSession &s, const DbCollectionSchema &c, qint64 id, const QString &payload)
{
    auto j = JsonHelper::tryParse(payload);
    if (!j || !j->is_object())
        return payload;
    auto it = j->find(c.protectedMember);
    // A plain string is left alone here, so a payload stored without protection still reads back.
    if (it == j->end() || !it->is_string() || !DataProtection::isProtected(it->get<QString>()))
        return payload;
    const auto plain = DataProtection::unprotect(it->get<QString>());
    // The failure is noted on the session and the read goes on, so one unreadable credential does
    // not cost the caller the other rows.
    if (!plain)
        s.note(QStringLiteral("%1 %2: a protected value cannot be read").arg(QString::fromLatin1(c.name)).arg(id));
    *it = plain.value_or(QString());
    return JsonHelper::dump(*j);
}

// Builds a row from the statement's current result, which must have been selected with selectList.
// Credentials are opened here, so get, find and findEach all return plain payloads.
DbRawRow readRow(DbSession &s, const DbCollectionSchema &c, const DbStatement &st)
{
    DbRawRow r;
    r.id = st.integer(0);
    r.createdTime = st.optInteger(1);
    r.changeTime = st.optInteger(2);
    r.useTime = st.optInteger(3);
    r.useNum = st.optInteger(4);
    r.syncTime = st.optInteger(5);
    r.data = st.optText(6);
    if (r.data && protects(c, r.id)) {
        // protected form, or a plain value of an earlier version (protected at its next write)
        const auto plain = DataProtection::readStored(*r.data);
        if (!plain)
            s.note(
                QStringLiteral("%1 %2: a protected value cannot be read").arg(QString::fromLatin1(c.name)).arg(r.id));
        // When the value could not be read this leaves data absent, while the row's id, times and
        // own columns are still returned.
        r.data = plain;
    } else if (r.data && c.protectedMember && r.data->contains(DataProtection::marker)) {
        // The search for the marker is a cheap test that spares a JSON parse for payloads with
        // nothing sealed in them.
        r.data = openMember(s, c, r.id, *r.data);
    }
    r.cols.reserve(c.columns.size());
    // Own columns start at 7, after the seven base columns. For SongHash, "duration" is result
    // column 7 and "size", its sixth, is column 12.
    for (int i = 0; i < c.columns.size(); ++i)
        r.cols.push_back(st.value(7 + i));
    return r;
}

// " WHERE ..." with its values in binding order; empty for no condition.
QByteArray whereClause(const DbCollectionSchema &c, const DbFilter &f, QList<DbValue> &values)
{
    if (f.conds.isEmpty())
        return {};
    QList<QByteArray> parts;
    for (const auto &cond : f.conds) {
        // The check comes before the name enters the SQL; the value itself is passed through a
        // question mark.
        checkColumn(c, cond.column);
        const QByteArray col = quoted(cond.column);
        switch (cond.op) {
        case DbCond::Op::Equal:
            // An equality with a null value selects no row, since in SQL a comparison with NULL is
            // not true.
            parts << col + " = ?";
            break;
        case DbCond::Op::LessOrNull:
            // The parentheses keep the pair together when conditions are joined: without them, an
            // AND with another condition would bind to just one side of the OR.
            parts << "(" + col + " IS NULL OR " + col + " < ?)";
            break;
        }
        // One value is added per condition, in step with the question marks, so callers can bind
        // values[i] at position i + 1.
        values << cond.value;
    }
    return " WHERE " + parts.join(f.join == DbFilter::Join::All ? " AND " : " OR ");
}

} // namespace

// Reads by the type held, with no conversion: a text "12" gives the default, not 12.
qint64 dbInt(const DbValue &v, qint64 def)
{
    const auto *i = std::get_if<qint64>(&v);
    return i ? *i : def;
}

std::optional<qint64> dbOptInt(const DbValue &v)
{
    const auto *i = std::get_if<qint64>(&v);
    return i ? std::optional<qint64>(*i) : std::nullopt;
}

QString dbText(const DbValue &v, const QString &def)
{
    const auto *s = std::get_if<QString>(&v);
    return s ? *s : def;
}

std::optional<QString> dbOptText(const DbValue &v)
{
    const auto *s = std::get_if<QString>(&v);
    return s ? std::optional<QString>(*s) : std::nullopt;
}

// An absent value becomes an empty DbValue, which is bound as NULL.
DbValue dbValue(const std::optional<qint64> &v)
{
    return v ? DbValue(*v) : DbValue();
}

DbValue dbValue(const std::optional<QString> &v)
{
    return v ? DbValue(*v) : DbValue();
}

// Builds an "or" filter from whichever parts are present. With an empty key, an MD5 of "AB12" and
// no SHA-1, the result is the single condition hash1 = "ab12". The digests are lower-cased and the
// key is not, so the hash columns must hold lower-case text to match.
DbFilter keyOrDigestFilter(const QByteArray &keyColumn, const std::optional<QString> &key,
    const std::optional<QString> &md5, const std::optional<QString> &sha1)
{
    DbFilter f;
    f.join = DbFilter::Join::Any;
    if (key && !key->isEmpty())
        f.conds << DbCond::equal(keyColumn, *key);
    if (md5 && !md5->isEmpty())
        f.conds << DbCond::equal("hash1", md5->toLower());
    if (sha1 && !sha1->isEmpty())
        f.conds << DbCond::equal("hash2", sha1->toLower());
    return f;
}

// Serves as protectsData of the Singletion collection, which passes the row id: in that collection
// the id is the settings key.
bool isProtectedSettingKey(qint64 key)
{
    return WvnSettingKeys::isProtected(key);
}

// Built at the first call and then kept unchanged for the rest of the program, which is why queued
// jobs may hold pointers to its elements.
const QList<DbCollectionSchema> &dbCollections()
{
    static const QList<DbCollectionSchema> all = makeCollections();
    return all;
}

const DbCollectionSchema &dbCollection(DbCollectionId id)
{
    // Right only while makeCollections lists the collections in enum order.
    return dbCollections().at(int(id));
}

// Fills data and leaves utf8Data null; a row that carries its payload as UTF-8 has to set that
// field itself.
DbRawRow DbRawRow::of(qint64 id, const MyEntityDBBase &info, QList<DbValue> cols)
{
    DbRawRow r;
    r.id = id;
    r.createdTime = info.createdTime;
    r.changeTime = info.changeTime;
    r.useTime = info.useTime;
    r.useNum = info.useNum;
    r.syncTime = info.syncTime;
    r.data = info.data;
    r.cols = std::move(cols);
    return r;
}

MyEntityDBBase DbRawRow::base() const
{
    // The constructor takes its arguments in another order than the fields of DbRawRow, and
    // several have the same type, so a swap would compile unnoticed. utf8Data is not looked at.
    return MyEntityDBBase(changeTime, createdTime, data, syncTime, useNum.value_or(0), useTime);
}

namespace {

// The same columns can be made under another table name, which is how a staged table matches its
// collection. An existing table is left as it is, so this statement alone does not add a column
// newly listed in the schema. AUTOINCREMENT keeps SQLite from giving out the id of a deleted row
// again.
QByteArray tableSql(const DbCollectionSchema &c, const QByteArray &table)
{
    QByteArray sql = "CREATE TABLE IF NOT EXISTS " + quoted(table) + " (id INTEGER PRIMARY KEY"
        + (c.engineIds ? " AUTOINCREMENT" : "")
        + ", getId INTEGER, info_createdTime INTEGER, info_changeTime INTEGER,"
          " info_useTime INTEGER, info_useNum INTEGER, info_syncTime INTEGER, info_data TEXT";
    for (const auto &col : c.columns)
        sql += ", " + quoted(col.name) + (col.type == DbColType::Integer ? " INTEGER" : " TEXT");
    return sql + ")";
}

// For LyricCache this gives a unique index over "audioSrcKey" and "lyricSrcType" together, so one
// source may have a row for each type. If an index of that name exists on whatever table, the
// statement does nothing, so callers that move an index must remove the old one first.
QByteArray indexSql(const DbIndex &idx, const QByteArray &table)
{
    QList<QByteArray> cols;
    for (const auto &name : idx.columns)
        cols << quoted(name);
    return QByteArray("CREATE ") + (idx.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + quoted(idx.name) + " ON "
        + quoted(table) + " (" + cols.join(", ") + ")";
}

// Where a replacement made in pieces is staged, and where the rows it replaces go for
// the moment the staged rows take their place.
QByteArray stagedTable(const DbCollectionSchema &c)
{
    return c.name + "_staged";
}

QByteArray replacedTable(const DbCollectionSchema &c)
{
    return c.name + "_replaced";
}

// The replaced rows hold nothing protected and are the same kind of record as their
// successors: their pages are freed without zeroing each one into the log, which would
// write them all over again.
void dropReplaced(DbSession &s, const DbCollectionSchema &c, const QByteArray &replaced)
{
    // The setting in force before the drop; it stays empty for collections with protected
    // payloads, whose deleted pages keep the session's normal treatment.
    std::optional<qint64> secure;
    if (!c.protectsData && !c.protectedMember) {
        DbStatement mode = s.prepare("PRAGMA secure_delete");
        if (mode.step())
            secure = mode.integer(0);
    }
    if (secure)
        s.exec("PRAGMA secure_delete=FAST");
    try {
        s.exec("DROP TABLE IF EXISTS " + quoted(replaced));
    } catch (...) {
        // The setting belongs to the connection and would outlast this call, so it is put back on
        // failure too before the error goes on.
        if (secure)
            s.exec("PRAGMA secure_delete=" + QByteArray::number(*secure));
        throw;
    }
    if (secure)
        s.exec("PRAGMA secure_delete=" + QByteArray::number(*secure));
}

} // namespace

// Dropping a leftover staged table also drops the indexes it holds. That has to come before the
// index statements, which would otherwise find the names taken and leave the collection's own
// table without them.
void DbRows::createAll(DbSession &s)
{
    for (const auto &c : dbCollections()) {
        // what a replacement cut short left; a staged table may hold the collection's indexes
        s.exec("DROP TABLE IF EXISTS " + quoted(stagedTable(c)));
        s.exec("DROP TABLE IF EXISTS " + quoted(replacedTable(c)));
        s.exec(tableSql(c, c.name));
        for (const auto &idx : c.indexes)
            s.exec(indexSql(idx, c.name));
    }
}

namespace {

// The put of each collection, made once: settings writes are frequent.
const QByteArray &insertSql(const DbCollectionSchema &c)
{
    // One text per collection, stored under its enum value. The placeholders are the eight fixed
    // columns followed by the own columns, so SongHash with six of its own has fourteen.
    static const auto all = [] {
        std::array<QByteArray, kDbCollectionCount> t;
        for (const auto &coll : dbCollections()) {
            QByteArray names
                = "id, getId, info_createdTime, info_changeTime, info_useTime, info_useNum, info_syncTime, info_data";
            QByteArray marks = "?, ?, ?, ?, ?, ?, ?, ?";
            for (const auto &col : coll.columns) {
                names += ", " + quoted(col.name);
                marks += ", ?";
            }
            // a unique index replaces the stored row on conflict, as the id does
            t[int(coll.id)]
                = "INSERT OR REPLACE INTO " + quoted(coll.name) + " (" + names + ") VALUES (" + marks + ")";
        }
        return t;
    }();
    return all[int(c.id)];
}

} // namespace

// Stores the rows through one prepared statement and returns their ids in the same order. An id
// that exists already is replaced as a whole row, not merged. A throw part way leaves the rows
// before it written, so the undoing rests with the enclosing transaction.
QList<qint64> DbRows::put(DbSession &s, const DbCollectionSchema &c, const QList<DbRawRow> &rows, const QByteArray &table)
{
    QByteArray other;
    if (!table.isEmpty()) {
        other = insertSql(c);
        // The match includes "INTO" and the opening bracket, so just the table name changes and no
        // column name can be hit.
        other.replace("INTO " + quoted(c.name) + " (", "INTO " + quoted(table) + " (");
    }
    DbStatement st = s.prepare(table.isEmpty() ? insertSql(c) : other);
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (const auto &r : rows) {
        // Checked before binding, because a short list would leave own columns with no value and a
        // long one would run past the placeholders.
        if (r.cols.size() != c.columns.size())
            throw DbError(("wrong column count for " + c.name).toStdString());
        // A fresh row binds NULL as its id, and SQLite then picks one. getId still receives the id
        // as given, so for such a row it holds kAutoIncrementId.
        const bool fresh = r.id == kAutoIncrementId;
        auto opt = [](const std::optional<qint64> &v) { return v ? DbValue(*v) : DbValue(); };
        st.bind(1, fresh ? DbValue() : DbValue(r.id));
        st.bind(2, r.id);
        st.bind(3, opt(r.createdTime));
        st.bind(4, opt(r.changeTime));
        st.bind(5, opt(r.useTime));
        st.bind(6, r.useNum.value_or(0));
        st.bind(7, opt(r.syncTime));
        // Text that needs sealing must go through the branch below; the direct path would store it
        // as it is.
        const bool sealed = protects(c, r.id) || c.protectedMember;
        if (!r.utf8Data.isNull() && !sealed) {
            st.bindUtf8InPlace(8, r.utf8Data); // r outlives the step below
        } else {
            DbValue data;
            // utf8Data wins when both forms are set. When neither is, info_data is stored as NULL.
            const std::optional<QString> text = r.utf8Data.isNull() ? r.data : QString::fromUtf8(r.utf8Data);
            if (text) {
                if (protects(c, r.id)) {
                    // never the plain text, and never nothing over the stored value: the write fails
                    const auto protectedText = DataProtection::protect(*text);
                    if (!protectedText)
                        throw DbError(noKey(c, r.id).toStdString());
                    data = *protectedText;
                } else if (c.protectedMember) {
                    data = sealMember(c, r.id, *text);
                } else {
                    data = *text;
                }
            }
            st.bind(8, data);
        }
        // Own columns begin at parameter 9, after the eight fixed ones.
        for (int i = 0; i < r.cols.size(); ++i)
            st.bind(9 + i, r.cols[i]);
        st.run();
        st.reset();
        // The engine's id must be read before the next insert overwrites it. If a fresh row
        // replaced another through a unique index, such as the same path in SongHash, this is a
        // new id and the old one is gone.
        ids.push_back(fresh ? s.lastInsertId() : r.id);
    }
    return ids;
}

// The result has one entry per requested id in the same order, repeated ids included, so callers
// can match the two lists by position.
QList<std::optional<DbRawRow>> DbRows::get(DbSession &s, const DbCollectionSchema &c, const QList<qint64> &ids)
{
    DbStatement st = s.prepare("SELECT " + selectList(c) + " FROM " + quoted(c.name) + " WHERE id = ?");
    QList<std::optional<DbRawRow>> out;
    out.reserve(ids.size());
    for (qint64 id : ids) {
        st.bind(1, id);
        if (st.step())
            out.push_back(readRow(s, c, st));
        else
            out.push_back(std::nullopt);
        // The statement has to be reset before SQLite accepts the next value for it.
        st.reset();
    }
    return out;
}

// Counts rows really deleted: for ids 3, 3 and 9 with just row 3 stored, the counts are 1, 0 and 0
// and the result is 1.
qint64 DbRows::remove(DbSession &s, const DbCollectionSchema &c, const QList<qint64> &ids)
{
    DbStatement st = s.prepare("DELETE FROM " + quoted(c.name) + " WHERE id = ?");
    qint64 n = 0;
    for (qint64 id : ids) {
        st.bind(1, id);
        st.run();
        n += s.changes();
        st.reset();
    }
    return n;
}

// Empties the table but keeps it and its indexes. In collections with engineIds, numbering goes on
// from the highest id given out so far.
void DbRows::clear(DbSession &s, const DbCollectionSchema &c)
{
    DbStatement st = s.prepare("DELETE FROM " + quoted(c.name));
    st.run();
}

QList<DbRawRow> DbRows::find(
    DbSession &s, const DbCollectionSchema &c, const DbFilter &filter, DbOrder order, int limit)
{
    QList<DbValue> values;
    QByteArray sql = "SELECT " + selectList(c) + " FROM " + quoted(c.name) + whereClause(c, filter, values)
        + (order == DbOrder::IdAscending ? " ORDER BY id ASC" : " ORDER BY id DESC");
    // The limit's placeholder is last in the SQL, so its value is appended after those of the
    // filter. A limit of 0 gives no rows; a negative one means no limit.
    if (limit >= 0) {
        sql += " LIMIT ?";
        values << qint64(limit);
    }
    DbStatement st = s.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i]);
    QList<DbRawRow> out;
    while (st.step())
        out.push_back(readRow(s, c, st));
    return out;
}

// A filter without conditions yields no WHERE clause, so every row of the collection is deleted; a
// caller with a possibly empty filter must test it beforehand.
qint64 DbRows::removeWhere(DbSession &s, const DbCollectionSchema &c, const DbFilter &filter)
{
    QList<DbValue> values;
    DbStatement st = s.prepare("DELETE FROM " + quoted(c.name) + whereClause(c, filter, values));
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i]);
    st.run();
    return s.changes();
}

// Runs one single-row query per value, keeping the results in step with the values. The order by
// id makes the choice definite when several rows match.
QList<std::optional<DbRawRow>> DbRows::findEach(
    DbSession &s, const DbCollectionSchema &c, const QByteArray &column, const QList<DbValue> &values)
{
    checkColumn(c, column);
    DbStatement st = s.prepare("SELECT " + selectList(c) + " FROM " + quoted(c.name) + " WHERE " + quoted(column)
        + " = ? ORDER BY id ASC LIMIT 1");
    QList<std::optional<DbRawRow>> out;
    out.reserve(values.size());
    for (const auto &v : values) {
        st.bind(1, v);
        if (st.step())
            out.push_back(readRow(s, c, st));
        else
            out.push_back(std::nullopt);
        st.reset();
    }
    return out;
}

// --- DbCollectionCore

namespace {

// The values index the names in whatOf, so a new operation needs its name at the same place in
// that list; Count stays last, as it gives the table its size.
enum class CoreOp { Sets, ReplaceAll, Gets, Removes, Clear, Find, FindEach, RemoveWhere, StageBegin, Stage, StageEnd,
    StageDrop, Count };

// "<collection> <operation>", made once: writes are frequent and each names itself in the log.
const QString &whatOf(DbCollectionId id, CoreOp op)
{
    static const auto table = [] {
        constexpr const char *ops[] = {"sets", "replaceAll", "gets", "removes", "clear", "find", "findEach",
            "removeWhere", "stageBegin", "stage", "stageEnd", "stageDrop"};
        std::array<std::array<QString, int(CoreOp::Count)>, kDbCollectionCount> t;
        for (int c = 0; c < kDbCollectionCount; ++c)
            for (int o = 0; o < int(CoreOp::Count); ++o)
                t[c][o] = QString::fromLatin1(dbCollections().at(c).name) + u' ' + QLatin1String(ops[o]);
        return t;
    }();
    return table[int(id)][int(op)];
}

// A write of thousands of rows overflows the default page cache (2 MiB), and SQLite then
// spills dirty pages to the log in the middle of the transaction, writing many of them
// twice. The cache grows for that write only, so reads never keep that much.
class LargeWriteCache {
public:
    LargeWriteCache(DbSession &s, qsizetype rows)
        : m_session(s)
    {
        // Smaller writes leave the cache alone, and the empty m_before tells the destructor that
        // there is nothing to restore.
        if (rows < kRows)
            return;
        DbStatement st = s.prepare("PRAGMA cache_size");
        if (!st.step())
            return;
        m_before = st.integer(0);
        st.reset();
        // SQLite reads a negative cache size as KiB, so this is 64 MiB.
        s.exec("PRAGMA cache_size=-65536");
    }
    ~LargeWriteCache()
    {
        if (!m_before)
            return;
        // A destructor may run while another error is passing through, where a second exception
        // would end the program; failing to shrink the cache is not worth that.
        try {
            m_session.exec("PRAGMA cache_size=" + QByteArray::number(*m_before));
        } catch (...) {
        }
    }
    LargeWriteCache(const LargeWriteCache &) = delete;
    LargeWriteCache &operator=(const LargeWriteCache &) = delete;

private:
    static constexpr qsizetype kRows = 2000;
    DbSession &m_session;
    std::optional<qint64> m_before;
};

bool byId(const DbRawRow &a, const DbRawRow &b)
{
    return a.id < b.id;
}

// Common way into the worker. With no open database, the operation is logged and completes at once
// without a value, so callers handle it like a failed one.
template<class T, class F> DbOp<T> queue(DbWorker::Kind kind, const QString &what, F &&job)
{
    DbWorker *w = openDbWorker();
    if (!w) {
        logDbNotOpen(what);
        return DbOp<T>::ready(std::nullopt);
    }
    return w->run<T>(kind, what, std::forward<F>(job));
}

} // namespace

DbOp<QList<qint64>> DbCollectionCore::sets(QList<DbRawRow> rows) const
{
    // The job captures the schema's address and owns the rows, but not this object, so the
    // DbCollectionCore may be gone before the job runs.
    return queue<QList<qint64>>(DbWorker::Kind::Write, whatOf(m_id, CoreOp::Sets),
        [c = &schema(), rows = std::move(rows)](DbSession &s) { return DbRows::put(s, *c, rows); });
}

// Clearing and putting happen in one job, so readers queued later see either the old rows or the
// full new set. The ids come back in the order given even where the rows are stored in another.
DbOp<QList<qint64>> DbCollectionCore::replaceAll(QList<DbRawRow> rows) const
{
    return queue<QList<qint64>>(DbWorker::Kind::Write, whatOf(m_id, CoreOp::ReplaceAll),
        [c = &schema(), rows = std::move(rows)](DbSession &s) mutable {
            const LargeWriteCache cache(s, rows.size());
            DbRows::clear(s, *c);
            // rows given their ids go in by rising id: each then lands at the table's end,
            // where rows in any order land on pages all over it and split them, and the
            // write touches (and logs) several times the pages
            const bool allGiven = std::none_of(
                rows.cbegin(), rows.cend(), [](const DbRawRow &r) { return r.id == kAutoIncrementId; });
            // If even one row waits for its id from the engine, the rows go in as given, so those
            // ids are handed out in the caller's order.
            if (!allGiven || std::is_sorted(rows.cbegin(), rows.cend(), byId))
                return DbRows::put(s, *c, rows);
            // Holds positions rather than rows. For ids 5, 2, 5 it becomes 1, 0, 2, and the rows
            // are put as 2, 5, 5 with the last 5 winning.
            std::vector<qsizetype> order(size_t(rows.size()));
            std::iota(order.begin(), order.end(), qsizetype(0));
            // stable: of two rows with one id, the later still replaces the earlier
            std::stable_sort(
                order.begin(), order.end(), [&rows](qsizetype a, qsizetype b) { return std::as_const(rows)[a].id < std::as_const(rows)[b].id; });
            QList<DbRawRow> sorted;
            sorted.reserve(rows.size());
            for (const qsizetype i : order)
                sorted.push_back(std::move(rows[i]));
            // The rows were moved out, so the emptied list is released before the put.
            rows = {};
            const QList<qint64> putIds = DbRows::put(s, *c, sorted);
            // the ids in the order the rows were given
            QList<qint64> ids(putIds.size());
            // Undoes the sort: with the order 1, 0, 2 and put ids 2, 5, 5, the result is again 5,
            // 2, 5.
            for (size_t k = 0; k < order.size(); ++k)
                ids[order[k]] = putIds[qsizetype(k)];
            return ids;
        });
}

// Makes an empty staged table, first removing one left by an earlier attempt. Pieces must wait for
// this job, which they do when started after it.
DbOp<bool> DbCollectionCore::stageBegin() const
{
    return queue<bool>(DbWorker::Kind::Write, whatOf(m_id, CoreOp::StageBegin), [c = &schema()](DbSession &s) {
        const QByteArray staged = stagedTable(*c);
        s.exec("DROP TABLE IF EXISTS " + quoted(staged));
        s.exec(tableSql(*c, staged));
        // the indexes are kept up as the pieces come in: the end then only renames. The
        // stored rows go without them meanwhile; a replacement cut short gives them back,
        // and so does the next opening after a crash
        for (const auto &idx : c->indexes) {
            // Stored rows would lose the index that lets a put replace its duplicates while the
            // pieces come in, so such a collection is refused.
            if (idx.unique)
                throw DbError(("a unique index cannot leave " + c->name).toStdString());
            // Index names are unique in the whole database, so the name has to be freed before the
            // staged table can take it.
            s.exec("DROP INDEX IF EXISTS " + quoted(idx.name));
            s.exec(indexSql(idx, staged));
        }
        s.holdCheckpoints(true);
        return true;
    });
}

// May be called many times between stageBegin and stageEnd. An id staged twice keeps its later
// row, as with any put.
DbOp<bool> DbCollectionCore::stage(QList<DbRawRow> rows) const
{
    return queue<bool>(DbWorker::Kind::Write, whatOf(m_id, CoreOp::Stage),
        [c = &schema(), rows = std::move(rows)](DbSession &s) {
            DbRows::put(s, *c, rows, stagedTable(*c));
            return true;
        });
}

DbOp<bool> DbCollectionCore::stageEnd(QList<DbRawRow> put, QList<qint64> removed) const
{
    return queue<bool>(DbWorker::Kind::Write, whatOf(m_id, CoreOp::StageEnd),
        [c = &schema(), put = std::move(put), removed = std::move(removed)](DbSession &s) {
            // Released before anything can throw, so a failed end does not leave checkpoints held.
            s.holdCheckpoints(false);
            const QByteArray staged = stagedTable(*c);
            const QByteArray replaced = replacedTable(*c);
            DbStatement check = s.prepare("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?");
            check.bind(1, QString::fromLatin1(staged));
            // Happens when stageEnd runs without a stageBegin or after a stageDrop; without the
            // test, the delete below would fail with a less telling message.
            if (!check.step() || check.integer(0) != 1)
                throw DbError(("nothing is staged for " + c->name).toStdString());
            // Ends the running select, since SQLite will not drop a table while a statement is
            // still reading.
            check.reset();
            // taken out first: a row put anew may have the id of one taken out
            DbStatement drop = s.prepare("DELETE FROM " + quoted(staged) + " WHERE id = ?");
            for (const qint64 id : removed) {
                drop.bind(1, id);
                drop.run();
                drop.reset();
            }
            DbRows::put(s, *c, put, staged);
            // A leftover of an earlier replacement would make the rename below fail, because the
            // name would be taken.
            s.exec("DROP TABLE IF EXISTS " + quoted(replaced));
            // The stored table must step aside before the staged one can take its name. An index
            // follows its table through a rename, so those built on the staged rows end up with
            // the collection.
            s.exec("ALTER TABLE " + quoted(c->name) + " RENAME TO " + quoted(replaced));
            s.exec("ALTER TABLE " + quoted(staged) + " RENAME TO " + quoted(c->name));
            // the replaced rows go once the staged ones are theirs and the write is handed
            // over: freeing every page of them is no part of the replacement
            s.afterCommit([c, replaced](DbSession &session) { dropReplaced(session, *c, replaced); });
            return true;
        });
}

DbOp<bool> DbCollectionCore::stageDrop() const
{
    return queue<bool>(DbWorker::Kind::Write, whatOf(m_id, CoreOp::StageDrop), [c = &schema()](DbSession &s) {
        s.holdCheckpoints(false);
        // Dropping the staged table frees its index names; made in the other order, the index
        // statements below would find them in use and do nothing.
        s.exec("DROP TABLE IF EXISTS " + quoted(stagedTable(*c)));
        for (const auto &idx : c->indexes)
            s.exec(indexSql(idx, c->name));
        return true;
    });
}

DbOp<QList<std::optional<DbRawRow>>> DbCollectionCore::gets(QList<qint64> ids) const
{
    return queue<QList<std::optional<DbRawRow>>>(DbWorker::Kind::Read, whatOf(m_id, CoreOp::Gets),
        [c = &schema(), ids = std::move(ids)](DbSession &s) { return DbRows::get(s, *c, ids); });
}

DbOp<qint64> DbCollectionCore::removes(QList<qint64> ids) const
{
    return queue<qint64>(DbWorker::Kind::Write, whatOf(m_id, CoreOp::Removes),
        [c = &schema(), ids = std::move(ids)](DbSession &s) { return DbRows::remove(s, *c, ids); });
}

DbOp<bool> DbCollectionCore::clear() const
{
    return queue<bool>(DbWorker::Kind::Write, whatOf(m_id, CoreOp::Clear), [c = &schema()](DbSession &s) {
        DbRows::clear(s, *c);
        return true;
    });
}

DbOp<QList<DbRawRow>> DbCollectionCore::find(DbFilter filter, DbOrder order, int limit) const
{
    return queue<QList<DbRawRow>>(DbWorker::Kind::Read, whatOf(m_id, CoreOp::Find),
        [c = &schema(), filter = std::move(filter), order, limit](
            DbSession &s) { return DbRows::find(s, *c, filter, order, limit); });
}

// Made for filters such as those of keyOrDigestFilter, where no condition means there was nothing
// to look for.
DbOp<QList<DbRawRow>> DbCollectionCore::findMatching(DbFilter filter) const
{
    if (filter.conds.isEmpty())
        return DbOp<QList<DbRawRow>>::ready(QList<DbRawRow> {});
    return find(std::move(filter));
}

DbOp<QList<std::optional<DbRawRow>>> DbCollectionCore::findEach(QByteArray column, QList<DbValue> values) const
{
    // Nothing to look up is a success with an empty list, not a failure, and it is answered even
    // when no database is open.
    if (values.isEmpty())
        return DbOp<QList<std::optional<DbRawRow>>>::ready(QList<std::optional<DbRawRow>> {});
    return queue<QList<std::optional<DbRawRow>>>(DbWorker::Kind::Read, whatOf(m_id, CoreOp::FindEach),
        [c = &schema(), column = std::move(column), values = std::move(values)](
            DbSession &s) { return DbRows::findEach(s, *c, column, values); });
}

// Unlike findMatching, this passes a filter without conditions on, and that deletes the whole
// collection.
DbOp<qint64> DbCollectionCore::removeWhere(DbFilter filter) const
{
    return queue<qint64>(DbWorker::Kind::Write, whatOf(m_id, CoreOp::RemoveWhere),
        [c = &schema(), filter = std::move(filter)](DbSession &s) { return DbRows::removeWhere(s, *c, filter); });
}
