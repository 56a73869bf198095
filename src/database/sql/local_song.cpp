/*
 * Stores a song of the local list beside three columns taken from its audio. Both updateData and
 * ofListSong end in write, which puts the payload in m_written, and toRaw hands those bytes on. A
 * row read back has its text in info.data instead, so data() considers both places.
 */
#include "database/sql/local_song.h"

#include "entity/song_entity.h"
#include "quillon/util/files.h"
#include "quillon/util/json.h"

WVN_DB_ROW_INSTANTIATE(LocalSongEntityDB)

namespace {

std::optional<SongEntity_c> localSongOf(const QString &t)
{
    return SongEntity_c::fromJsonStr(t);
}

} // namespace

void LocalSongEntityDB::updateData(const SongEntity_c &song, std::optional<qint64> duration_,
    std::optional<QString> fileName_, std::optional<qint64> size_)
{
    if (size_)
        size = size_;
    if (duration_)
        duration = duration_;
    if (fileName_)
        fileName = std::move(fileName_);
    // Lets data() return this song without decoding the text just written.
    m_data.keep(song);
    write(song);
}

void LocalSongEntityDB::write(const SongEntity_c &song)
{
    m_written = song.toJsonUtf8();
    // Passing nullopt clears text left from an earlier read, which data() would otherwise prefer
    // to m_written.
    info.updateData(std::nullopt, false, true);
}

LocalSongEntityDB LocalSongEntityDB::ofListSong(const SongEntity_c &song)
{
    LocalSongEntityDB row;
    row.id = song.sid;
    if (!song.audio.isEmpty()) {
        const SongAudioSrc_c &a = song.audio.first();
        row.duration = a.info->duration;
        row.fileName = MyFiles::getFileName(a.src);
        row.size = a.info->size;
    }
    row.write(song);
    return row;
}

DbRowsOp<LocalSongEntityDB> LocalSongEntityDB::findByFileName(QString name)
{
    DbFilter filter;
    // An empty name leaves the filter without a condition, so getting no rows for it depends on
    // findMatching.
    if (!name.isEmpty())
        filter.conds << DbCond::equal("fileName", std::move(name));
    return MyCollectionManager<LocalSongEntityDB>().findMatching(std::move(filter));
}

std::shared_ptr<const SongEntity_c> LocalSongEntityDB::data() const
{
    // Reached by rows that write has filled. A null m_written means that nothing was written, and
    // the call below then works from info.data alone.
    if (!info.data && !m_written.isNull())
        return m_data.get(QString::fromUtf8(m_written), &localSongOf);
    return m_data.get(info.data, &localSongOf);
}

DbRawRow LocalSongEntityDB::toRaw() const
{
    DbRawRow r = DbRawRow::of(id, info, {dbValue(duration), dbValue(fileName), dbValue(size)});
    r.utf8Data = m_written;
    return r;
}

LocalSongEntityDB LocalSongEntityDB::fromRaw(const DbRawRow &r)
{
    LocalSongEntityDB row;
    row.readRaw(r);
    row.duration = dbOptInt(r.cols[0]);
    row.fileName = dbOptText(r.cols[1]);
    row.size = dbOptInt(r.cols[2]);
    return row;
}
