#pragma once

#include "database/sql/entity_db_row.h"

#include <any>

// A computed waveform of an audio source, by the source's key (one row per key)
// and findable by the file's digests. info.data is the waveform's JSON text.
class AudioWaveDBEntityDB : public DbRowBase {
public:
    static constexpr DbCollectionId collectionId = DbCollectionId::AudioWave;

    QString analyseInfo;
    QString audioSrc;
    QString audioSrcKey;
    qint64 duration = -1;
    QString hash1;
    QString hash2;
    qint64 size = -1;
    // The decoded waveform, set by its reader on first need; not stored.
    mutable std::any wave;

    static AudioWaveDBEntityDB fromCreate(const QString &audioSrc, std::optional<QString> audioSrcKey,
        const QString &waveJson, std::optional<qint64> duration, std::optional<QString> hash1,
        std::optional<QString> hash2, std::optional<qint64> size);
    // audioSrc, the waveform text and the duration (-1 when none) set; the key, the digests
    // and the size each only when given; analyseInfo emptied; no time stamp.
    void updateData(const QString &audioSrc, std::optional<QString> audioSrcKey, const QString &waveJson,
        std::optional<qint64> duration, std::optional<QString> hash1, std::optional<QString> hash2,
        std::optional<qint64> size);

    // Rows of the key, or of the lower-cased digests, in id order.
    static DbRowsOp<AudioWaveDBEntityDB> findByAudioSrcKeyOrHash(
        QString audioSrcKey, std::optional<QString> md5, std::optional<QString> sha1);

    // {"id", "size", "duration", "hash1", "hash2", "analyseInfo", "audioSrc", "audioSrcKey", "info"}
    Json toJson() const;
    DbRawRow toRaw() const;
    static AudioWaveDBEntityDB fromRaw(const DbRawRow &r);
};

WVN_DB_ROW_EXTERN(AudioWaveDBEntityDB)
