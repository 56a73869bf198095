#pragma once

#include "database/sql/entity_db_row.h"

struct SongEntity_c;

// A song of the local-songs list, by its sid, with the duration, file name and
// size of its first audio source (absent when it had none).
class LocalSongEntityDB : public DbRowBase {
public:
    static constexpr DbCollectionId collectionId = DbCollectionId::LocalSong;

    std::optional<qint64> duration;
    std::optional<QString> fileName;
    std::optional<qint64> size;

    // Each column only when given; the song kept; change time stamped.
    void updateData(const SongEntity_c &song, std::optional<qint64> duration = std::nullopt,
        std::optional<QString> fileName = std::nullopt, std::optional<qint64> size = std::nullopt);

    // The row of a song of the list: the columns from its first audio source. The song
    // is written, not kept: data() reads it back from the written text.
    static LocalSongEntityDB ofListSong(const SongEntity_c &song);

    // Rows whose file name is exactly the name (case-sensitive), in id order; none for "".
    static DbRowsOp<LocalSongEntityDB> findByFileName(QString name);

    // A payload that does not decode gives a song with every default.
    std::shared_ptr<const SongEntity_c> data() const;
    DbRawRow toRaw() const;
    static LocalSongEntityDB fromRaw(const DbRawRow &r);

private:
    // the payload and the change time
    void write(const SongEntity_c &song);

    DbDecoded<SongEntity_c> m_data;
    // the payload as written, in UTF-8 for SQLite, in place of info.data
    QByteArray m_written;
};

WVN_DB_ROW_EXTERN(LocalSongEntityDB)
