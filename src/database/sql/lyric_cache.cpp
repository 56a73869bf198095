/*
 * Keeps a lyric together with the audio source it came from, and finds or deletes such rows by
 * that source. fromCreate passes everything to updateData, which sets the decoded lyric and its
 * text in one go; data() hands out the decoded one. toRaw and fromRaw share a column order by
 * position.
 */
#include "database/sql/lyric_cache.h"

#include "entity/lyric_entity.h"
#include "quillon/util/json.h"

WVN_DB_ROW_INSTANTIATE(LyricCacheEntityDB)

namespace {

std::optional<LyricSrcEntity_c> cachedLyricSrcOf(const QString &t)
{
    return LyricEntity_c::src_fromJsonStr(t);
}

} // namespace

LyricCacheEntityDB LyricCacheEntityDB::fromCreate(const QString &audioSrc, std::optional<QString> audioSrcKey,
    const LyricSrcEntity_c &lyric, std::optional<qint64> duration, std::optional<QString> hash1,
    std::optional<QString> hash2, std::optional<qint64> lyricSrcType, std::optional<qint64> size)
{
    // Starts with -1 for the numbers and a created time of now, so whatever the caller leaves out
    // stays at -1 or empty.
    LyricCacheEntityDB row;
    row.updateData(audioSrc, std::move(audioSrcKey), lyric, duration, std::move(hash1), std::move(hash2),
        lyricSrcType, size);
    return row;
}

void LyricCacheEntityDB::updateData(const QString &audioSrc_, std::optional<QString> audioSrcKey_,
    const LyricSrcEntity_c &lyric, std::optional<qint64> duration_, std::optional<QString> hash1_,
    std::optional<QString> hash2_, std::optional<qint64> lyricSrcType_, std::optional<qint64> size_)
{
    audioSrc = audioSrc_;
    if (audioSrcKey_)
        audioSrcKey = *audioSrcKey_;
    // Absent means keep: a row with duration 200 updated without one still has 200, where an
    // AudioWaveDBEntityDB row would fall back to -1.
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
    // Has to go with the new text below. Once a lyric is decoded, get() no longer looks at the
    // payload, so without this an already read row would go on giving the old lyric.
    m_data.keep(lyric);
    info.updateData(lyric.toJsonStr(), false, false);
}

DbRowsOp<LyricCacheEntityDB> LyricCacheEntityDB::findByAudioSrcKeyOrHash(
    std::optional<QString> audioSrcKey, std::optional<QString> md5, std::optional<QString> sha1)
{
    return MyCollectionManager<LyricCacheEntityDB>().findMatching(
        keyOrDigestFilter("audioSrcKey", audioSrcKey, md5, sha1));
}

DbOp<qint64> LyricCacheEntityDB::deleteByAudioSrcKey(QString audioSrcKey)
{
    DbFilter filter;
    // The key is the sole condition and lyricSrcType is not looked at: a key with one row of code
    // 1 and one of code 2 loses both, and the result is 2.
    filter.conds << DbCond::equal("audioSrcKey", std::move(audioSrcKey));
    return MyCollectionManager<LyricCacheEntityDB>().removeWhere(std::move(filter));
}

std::shared_ptr<const LyricSrcEntity_c> LyricCacheEntityDB::data() const
{
    return m_data.get(info.data, &cachedLyricSrcOf);
}

Json LyricCacheEntityDB::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["size"] = size;
    j["duration"] = duration;
    j["hash1"] = hash1;
    j["hash2"] = hash2;
    j["audioSrc"] = audioSrc;
    j["audioSrcKey"] = audioSrcKey;
    j["lyricSrcHash"] = lyricSrcHash;
    j["lyricSrcType"] = lyricSrcType;
    j["info"] = JsonHelper::dump(info.toJson());
    return j;
}

DbRawRow LyricCacheEntityDB::toRaw() const
{
    // fromRaw reads by these positions. lyricSrcHash holds place 5, so dropping it would shift
    // lyricSrcType and size.
    return DbRawRow::of(id, info, {audioSrc, audioSrcKey, duration, hash1, hash2, lyricSrcHash, lyricSrcType, size});
}

LyricCacheEntityDB LyricCacheEntityDB::fromRaw(const DbRawRow &r)
{
    LyricCacheEntityDB row;
    row.readRaw(r);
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
