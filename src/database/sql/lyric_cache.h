#pragma once

#include "database/sql/entity_db_row.h"
#include "database/sql/record_codecs.h"

// A lyric found in an audio file's tags (code 1) or in a lyric file beside it
// (code 2), by the audio source's key and that code (one row per pair).
template<class Codec>
class LyricCacheEntityDBT : public DbRecordRow<LyricCacheEntityDBT<Codec>, DbCollectionId::LyricCache, Codec> {
public:
    using Record = typename Codec::Record;
    using Base = DbRecordRow<LyricCacheEntityDBT<Codec>, DbCollectionId::LyricCache, Codec>;

    qint64 size = -1;
    qint64 duration = -1;
    QString hash1;
    QString hash2;
    QString audioSrc;
    QString audioSrcKey;
    qint64 lyricSrcType = -1;
    QString lyricSrcHash; // never set

    static LyricCacheEntityDBT fromCreate(const QString &audioSrc, std::optional<QString> audioSrcKey,
        const Record &lyric, std::optional<qint64> duration = std::nullopt, std::optional<QString> hash1 = std::nullopt,
        std::optional<QString> hash2 = std::nullopt, std::optional<qint64> lyricSrcType = std::nullopt,
        std::optional<qint64> size = std::nullopt)
    {
        LyricCacheEntityDBT row;
        row.updateData(audioSrc, audioSrcKey, lyric, duration, hash1, hash2, lyricSrcType, size);
        return row;
    }
    // audioSrc and the lyric set; every other field only when given; no stamp.
    void updateData(const QString &audioSrc_, std::optional<QString> audioSrcKey_, const Record &lyric,
        std::optional<qint64> duration_, std::optional<QString> hash1_, std::optional<QString> hash2_,
        std::optional<qint64> lyricSrcType_, std::optional<qint64> size_)
    {
        audioSrc = audioSrc_;
        if (audioSrcKey_)
            audioSrcKey = *audioSrcKey_;
        if (duration_)
            duration = *duration_;
        if (hash1_)
            hash1 = *hash1_;
        if (hash2_)
            hash2 = *hash2_;
        if (lyricSrcType_)
            lyricSrcType = *lyricSrcType_;
        if (size_)
            size = *size_;
        this->keep(lyric, false, false);
    }

    // Rows of the key, or of the lower-cased digests, in id order; none without any.
    static QCoro::Task<std::optional<QList<LyricCacheEntityDBT>>> findByAudioSrcKeyOrHash(
        std::optional<QString> audioSrcKey, std::optional<QString> md5 = std::nullopt,
        std::optional<QString> sha1 = std::nullopt)
    {
        DbFilter filter = keyOrDigestFilter("audioSrcKey", audioSrcKey, md5, sha1);
        MyCollectionManager<LyricCacheEntityDBT> manager;
        auto op = manager.findMatching(std::move(filter));
        co_return co_await op;
    }

    // Deletes the rows of the key, of every origin, in one write transaction; the number deleted.
    static QCoro::Task<std::optional<qint64>> deleteByAudioSrcKey(QString audioSrcKey)
    {
        DbFilter filter;
        filter.conds << DbCond::equal("audioSrcKey", audioSrcKey);
        MyCollectionManager<LyricCacheEntityDBT> manager;
        auto op = manager.removeWhere(std::move(filter));
        co_return co_await op;
    }

    // {"id", "size", "duration", "hash1", "hash2", "audioSrc", "audioSrcKey", "lyricSrcHash", "lyricSrcType", "info"}
    Json toJson() const
    {
        Json j = Json::object();
        j["id"] = this->id;
        j["size"] = size;
        j["duration"] = duration;
        j["hash1"] = hash1;
        j["hash2"] = hash2;
        j["audioSrc"] = audioSrc;
        j["audioSrcKey"] = audioSrcKey;
        j["lyricSrcHash"] = lyricSrcHash;
        j["lyricSrcType"] = lyricSrcType;
        j["info"] = JsonHelper::dump(this->info.toJson());
        return j;
    }

    DbRawRow toRaw() const
    {
        return DbRawRow::of(
            this->id, this->info, {audioSrc, audioSrcKey, duration, hash1, hash2, lyricSrcHash, lyricSrcType, size});
    }
    static LyricCacheEntityDBT fromRaw(const DbRawRow &r)
    {
        LyricCacheEntityDBT row = Base::fromRaw(r);
        row.audioSrc = dbText(r.cols[0]);
        row.audioSrcKey = dbText(r.cols[1]);
        row.duration = dbInt(r.cols[2], -1);
        row.hash1 = dbText(r.cols[3]);
        row.hash2 = dbText(r.cols[4]);
        row.lyricSrcHash = dbText(r.cols[5]);
        row.lyricSrcType = dbInt(r.cols[6], -1);
        row.size = dbInt(r.cols[7], -1);
        return row;
    }
};

using LyricCacheEntityDB = LyricCacheEntityDBT<LyricSrcJsonCodec>;
