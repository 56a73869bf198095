#pragma once

#include "database/sql/entity_db_row.h"
#include "database/sql/record_codecs.h"

// A song of the local-songs list, by its sid, with the duration, file name and
// size of its first audio source (absent when it had none).
template<class Codec>
class LocalSongEntityDBT : public DbRecordRow<LocalSongEntityDBT<Codec>, DbCollectionId::LocalSong, Codec> {
public:
    using Record = typename Codec::Record;
    using Base = DbRecordRow<LocalSongEntityDBT<Codec>, DbCollectionId::LocalSong, Codec>;

    std::optional<qint64> duration;
    std::optional<QString> fileName;
    std::optional<qint64> size;

    // Each column only when given; the song kept; change time stamped.
    void updateData(const Record &song, std::optional<qint64> duration_ = std::nullopt,
        std::optional<QString> fileName_ = std::nullopt, std::optional<qint64> size_ = std::nullopt)
    {
        if (size_)
            size = size_;
        if (duration_)
            duration = duration_;
        if (fileName_)
            fileName = fileName_;
        this->keep(song, false, true);
    }

    // Rows whose file name is exactly the name (case-sensitive), in id order; none for "".
    static QCoro::Task<std::optional<QList<LocalSongEntityDBT>>> findByFileName(QString name)
    {
        if (name.isEmpty())
            co_return QList<LocalSongEntityDBT> {};
        DbFilter filter;
        filter.conds << DbCond::equal("fileName", name);
        MyCollectionManager<LocalSongEntityDBT> manager;
        auto op = manager.find(std::move(filter));
        co_return co_await op;
    }

    DbRawRow toRaw() const
    {
        return DbRawRow::of(this->id, this->info, {dbValue(duration), dbValue(fileName), dbValue(size)});
    }
    static LocalSongEntityDBT fromRaw(const DbRawRow &r)
    {
        LocalSongEntityDBT row = Base::fromRaw(r);
        row.duration = dbOptInt(r.cols[0]);
        row.fileName = dbOptText(r.cols[1]);
        row.size = dbOptInt(r.cols[2]);
        return row;
    }
};

using LocalSongEntityDB = LocalSongEntityDBT<SongJsonCodec>;
