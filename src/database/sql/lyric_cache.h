#pragma once

#include "database/sql/entity_db_row.h"

struct LyricSrcEntity_c;

// A lyric found in an audio file's tags (code 1) or in a lyric file beside it
// (code 2), by the audio source's key and that code (one row per pair).
class LyricCacheEntityDB : public DbRowBase {
public:
    static constexpr DbCollectionId collectionId = DbCollectionId::LyricCache;

    qint64 size = -1;
    qint64 duration = -1;
    QString hash1;
    QString hash2;
    QString audioSrc;
    QString audioSrcKey;
    qint64 lyricSrcType = -1;
    QString lyricSrcHash; // never set

    static LyricCacheEntityDB fromCreate(const QString &audioSrc, std::optional<QString> audioSrcKey,
        const LyricSrcEntity_c &lyric, std::optional<qint64> duration = std::nullopt,
        std::optional<QString> hash1 = std::nullopt, std::optional<QString> hash2 = std::nullopt,
        std::optional<qint64> lyricSrcType = std::nullopt, std::optional<qint64> size = std::nullopt);
    // audioSrc and the lyric set; every other field only when given; no stamp.
    void updateData(const QString &audioSrc, std::optional<QString> audioSrcKey, const LyricSrcEntity_c &lyric,
        std::optional<qint64> duration, std::optional<QString> hash1, std::optional<QString> hash2,
        std::optional<qint64> lyricSrcType, std::optional<qint64> size);

    // Rows of the key, or of the lower-cased digests, in id order; none without any.
    static DbRowsOp<LyricCacheEntityDB> findByAudioSrcKeyOrHash(std::optional<QString> audioSrcKey,
        std::optional<QString> md5 = std::nullopt, std::optional<QString> sha1 = std::nullopt);
    // Deletes the rows of the key, of every origin, in one write transaction; the number deleted.
    static DbOp<qint64> deleteByAudioSrcKey(QString audioSrcKey);

    // A payload that does not decode gives an empty lyric.
    std::shared_ptr<const LyricSrcEntity_c> data() const;
    // {"id", "size", "duration", "hash1", "hash2", "audioSrc", "audioSrcKey", "lyricSrcHash", "lyricSrcType", "info"}
    Json toJson() const;
    DbRawRow toRaw() const;
    static LyricCacheEntityDB fromRaw(const DbRawRow &r);

private:
    DbDecoded<LyricSrcEntity_c> m_data;
};

WVN_DB_ROW_EXTERN(LyricCacheEntityDB)
