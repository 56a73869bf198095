/*
 * Handles the rows whose payload is a whole record: playlists, song lists, history songs, WebDAV
 * entries, lyrics and lyric sources. Each updateData keeps the record in m_data and replaces the
 * stored payload, while data() returns the kept record or decodes the text on first use. The
 * syncGetDB functions read a row by id, update it and return it without writing it. The row types
 * differ mainly in the times they stamp.
 */
#include "database/sql/record_rows.h"

#include "entity/lyric_entity.h"
#include "entity/playlist_entity.h"
#include "entity/song_entity.h"
#include "entity/webdav_entity.h"

WVN_DB_ROW_INSTANTIATE(PlaylistEntityDB)
WVN_DB_ROW_INSTANTIATE(SongEntityDB)
WVN_DB_ROW_INSTANTIATE(HistorySongEntityDB)
WVN_DB_ROW_INSTANTIATE(WebdavEntityDB)
WVN_DB_ROW_INSTANTIATE(LyricEntityDB)
WVN_DB_ROW_INSTANTIATE(LyricSrcEntityDB)

namespace {

// The records' own text readers; nullopt where a text gives no record (the reader logs why).
std::optional<PlaylistEntity_c> playlistOf(const QString &t)
{
    return PlaylistEntity_c::fromJsonStr(t);
}

std::optional<QList<SongEntity_c>> songsOf(const QString &t)
{
    return SongEntity_c::listFromJsonStr(t);
}

std::optional<SongEntity_c> songOf(const QString &t)
{
    return SongEntity_c::fromJsonStr(t);
}

std::optional<WebdavEntity_c> webdavOf(const QString &t)
{
    return WebdavEntity_c::fromJsonStr(t);
}

std::optional<LyricEntity_c> lyricOf(const QString &t)
{
    return LyricEntity_c::fromJsonStr(t);
}

std::optional<LyricSrcEntity_c> lyricSrcOf(const QString &t)
{
    return LyricEntity_c::src_fromJsonStr(t);
}

} // namespace

// --- PlaylistEntityDB

PlaylistEntityDB PlaylistEntityDB::fromCreate(const PlaylistEntity_c &record, qint64 pid)
{
    PlaylistEntityDB row;
    row.id = pid;
    row.updateData(record);
    return row;
}

void PlaylistEntityDB::updateData(const PlaylistEntity_c &record, bool sync, std::optional<qint64> syncTime)
{
    // Keeps the record as given, while the text below leaves the songs out. So data() on this
    // object can show songs that the same row lacks once read back from the database.
    m_data.keep(record);
    // The change time is stamped in either case. A syncTime given while sync is false has no
    // effect.
    info.updateData(record.toJsonStr_noSong(), sync, true, syncTime);
}

void PlaylistEntityDB::syncData(const PlaylistEntity_c &record, std::optional<qint64> syncTime)
{
    updateData(record, true, syncTime);
}

// The record is taken by value because the coroutine may suspend at the read and uses it
// afterwards; a reference could be dangling by then.
QCoro::Task<std::optional<PlaylistEntityDB>> PlaylistEntityDB::syncGetDB(
    PlaylistEntity_c record, qint64 pid, std::optional<qint64> syncTime)
{
    auto read = MyDBManager<PlaylistEntityDB>::rowOrNew(pid);
    auto row = co_await read;
    // A failed read must not go on as a new row: writing that would replace the stored created
    // time and use count with fresh ones.
    if (!row)
        co_return std::nullopt;
    row->id = pid;
    row->syncData(record, syncTime);
    co_return row;
}

std::shared_ptr<const PlaylistEntity_c> PlaylistEntityDB::data() const
{
    return m_data.get(info.data, &playlistOf);
}

PlaylistEntityDB PlaylistEntityDB::fromRaw(const DbRawRow &r)
{
    PlaylistEntityDB row;
    row.readRaw(r);
    return row;
}

// --- SongEntityDB

SongEntityDB SongEntityDB::fromCreate(
    const QList<SongEntity_c> &songs, qint64 pid, bool flushChangeTime, std::optional<qint64> syncTime)
{
    SongEntityDB row;
    row.id = pid;
    row.updateData(songs, flushChangeTime, syncTime);
    return row;
}

void SongEntityDB::updateData(const QList<SongEntity_c> &songs, bool flushChangeTime, std::optional<qint64> syncTime)
{
    m_data.keep(songs);
    // The payload is held as UTF-8 bytes for toRaw, and the nullopt below clears any older text in
    // info.data.
    m_written = SongEntity_c::listToJsonUtf8(songs);
    // The presence of syncTime doubles as the flag: 5000 sets the sync time to 5000, and an absent
    // one leaves it as it was instead of stamping now.
    info.updateData(std::nullopt, syncTime.has_value(), flushChangeTime, syncTime);
}

DbRawRow SongEntityDB::toRaw() const
{
    DbRawRow r = DbRawRow::of(id, info);
    r.utf8Data = m_written;
    return r;
}

std::shared_ptr<const QList<SongEntity_c>> SongEntityDB::data() const
{
    // There is no need to look at m_written here: updateData keeps the songs whenever it sets
    // those bytes, so m_data already has the answer.
    return m_data.get(info.data, &songsOf);
}

SongEntityDB SongEntityDB::fromRaw(const DbRawRow &r)
{
    SongEntityDB row;
    row.readRaw(r);
    return row;
}

// --- HistorySongEntityDB

void HistorySongEntityDB::updateData(const SongEntity_c &song)
{
    m_data.keep(song);
    info.updateData(song.toJsonStr(), false, true);
}

DbRowsOp<HistorySongEntityDB> HistorySongEntityDB::findNewestFirst(int limit)
{
    // Newest means the highest id, not the latest change time, so a row that is updated later
    // keeps its place.
    return MyCollectionManager<HistorySongEntityDB>().find(DbFilter {}, DbOrder::IdDescending, limit);
}

std::shared_ptr<const SongEntity_c> HistorySongEntityDB::data() const
{
    return m_data.get(info.data, &songOf);
}

HistorySongEntityDB HistorySongEntityDB::fromRaw(const DbRawRow &r)
{
    HistorySongEntityDB row;
    row.readRaw(r);
    return row;
}

// --- WebdavEntityDB

void WebdavEntityDB::updateData(const WebdavEntity_c &record, std::optional<qint64> syncTime)
{
    m_data.keep(record);
    // Both times are stamped, but syncTime sets only the sync time; the change time is the clock's
    // now.
    info.updateData(record.toString(), true, true, syncTime);
}

QCoro::Task<std::optional<WebdavEntityDB>> WebdavEntityDB::syncGetDB(
    WebdavEntity_c record, qint64 id, std::optional<qint64> syncTime)
{
    auto read = MyDBManager<WebdavEntityDB>::rowOrNew(id);
    auto row = co_await read;
    if (!row)
        co_return std::nullopt;
    row->id = id;
    row->updateData(record, syncTime);
    co_return row;
}

std::shared_ptr<const WebdavEntity_c> WebdavEntityDB::data() const
{
    return m_data.get(info.data, &webdavOf);
}

WebdavEntityDB WebdavEntityDB::fromRaw(const DbRawRow &r)
{
    WebdavEntityDB row;
    row.readRaw(r);
    return row;
}

// --- LyricEntityDB

void LyricEntityDB::updateData(const LyricEntity_c &record, std::optional<qint64> lastedTime)
{
    Q_UNUSED(lastedTime)
    m_data.keep(record);
    // Neither time is stamped. The text omits the source lyric, so the record kept above may hold
    // more than a row read back.
    info.updateData(record.toJsonStr_noSrc(), false, false);
}

std::shared_ptr<const LyricEntity_c> LyricEntityDB::data() const
{
    return m_data.get(info.data, &lyricOf);
}

LyricEntityDB LyricEntityDB::fromRaw(const DbRawRow &r)
{
    LyricEntityDB row;
    row.readRaw(r);
    return row;
}

// --- LyricSrcEntityDB

void LyricSrcEntityDB::updateData(const LyricSrcEntity_c &lyric, std::optional<qint64> time)
{
    m_data.keep(lyric);
    info.updateData(lyric.toJsonStr(), true, true, time);
}

QCoro::Task<std::optional<LyricSrcEntityDB>> LyricSrcEntityDB::syncGetDB(
    LyricSrcEntity_c lyric, qint64 lrcid, std::optional<qint64> time)
{
    auto read = MyDBManager<LyricSrcEntityDB>::rowOrNew(lrcid);
    auto row = co_await read;
    // Stops on a failed read, so that a stored row is not replaced by one with a new created time.
    if (!row)
        co_return std::nullopt;
    row->id = lrcid;
    row->updateData(lyric, time);
    co_return row;
}

std::shared_ptr<const LyricSrcEntity_c> LyricSrcEntityDB::data() const
{
    return m_data.get(info.data, &lyricSrcOf);
}

LyricSrcEntityDB LyricSrcEntityDB::fromRaw(const DbRawRow &r)
{
    // The decoded lyric starts out empty here and is filled by the first data() call, so loading
    // many rows does not parse their texts.
    LyricSrcEntityDB row;
    row.readRaw(r);
    return row;
}
