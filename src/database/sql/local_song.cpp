#include "database/sql/local_song.h"

#include "entity/song_entity.h"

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
    m_data.keep(song);
    info.updateData(song.toJsonStr(), false, true);
}

DbRowsOp<LocalSongEntityDB> LocalSongEntityDB::findByFileName(QString name)
{
    DbFilter filter;
    if (!name.isEmpty())
        filter.conds << DbCond::equal("fileName", std::move(name));
    return MyCollectionManager<LocalSongEntityDB>().findMatching(std::move(filter));
}

std::shared_ptr<const SongEntity_c> LocalSongEntityDB::data() const
{
    return m_data.get(info.data, &localSongOf);
}

DbRawRow LocalSongEntityDB::toRaw() const
{
    return DbRawRow::of(id, info, {dbValue(duration), dbValue(fileName), dbValue(size)});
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
