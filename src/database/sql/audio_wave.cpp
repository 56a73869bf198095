/*
 * Builds, updates and looks up waveform rows, and converts them to and from their stored form.
 * fromCreate lets updateData fill a fresh row, so both follow the same rules for absent values.
 * toRaw and fromRaw mirror each other and agree on the columns by position alone.
 */
#include "database/sql/audio_wave.h"

#include "quillon/util/json.h"

WVN_DB_ROW_INSTANTIATE(AudioWaveDBEntityDB)

AudioWaveDBEntityDB AudioWaveDBEntityDB::fromCreate(const QString &audioSrc, std::optional<QString> audioSrcKey,
    const QString &waveJson, std::optional<qint64> duration, std::optional<QString> hash1, std::optional<QString> hash2,
    std::optional<qint64> size)
{
    AudioWaveDBEntityDB row;
    row.updateData(audioSrc, std::move(audioSrcKey), waveJson, duration, std::move(hash1), std::move(hash2), size);
    return row;
}

void AudioWaveDBEntityDB::updateData(const QString &audioSrc_, std::optional<QString> audioSrcKey_,
    const QString &waveJson, std::optional<qint64> duration_, std::optional<QString> hash1_,
    std::optional<QString> hash2_, std::optional<qint64> size_)
{
    audioSrc = audioSrc_;
    if (audioSrcKey_)
        audioSrcKey = *audioSrcKey_;
    info.data = waveJson;
    // The decoded waveform belongs to the old text; left in place, it would sit beside a payload
    // it no longer matches.
    wave.reset();
    // An absent duration overwrites, unlike the optional fields around it: a row with duration 200
    // and size 900, updated with neither, ends with -1 and 900.
    duration = duration_.value_or(-1);
    if (hash1_)
        hash1 = *hash1_;
    if (hash2_)
        hash2 = *hash2_;
    if (size_)
        size = *size_;
    analyseInfo = QString();
}

DbRowsOp<AudioWaveDBEntityDB> AudioWaveDBEntityDB::findByAudioSrcKeyOrHash(
    QString audioSrcKey, std::optional<QString> md5, std::optional<QString> sha1)
{
    return MyCollectionManager<AudioWaveDBEntityDB>().findMatching(
        keyOrDigestFilter("audioSrcKey", audioSrcKey, md5, sha1));
}

Json AudioWaveDBEntityDB::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["size"] = size;
    j["duration"] = duration;
    j["hash1"] = hash1;
    j["hash2"] = hash2;
    j["analyseInfo"] = analyseInfo;
    j["audioSrc"] = audioSrc;
    j["audioSrcKey"] = audioSrcKey;
    // A string that itself holds JSON, so a reader has to parse it a second time.
    j["info"] = JsonHelper::dump(info.toJson());
    return j;
}

DbRawRow AudioWaveDBEntityDB::toRaw() const
{
    // This order fixes the indexes in fromRaw, such as duration at 3; a column added or moved here
    // must change there too.
    return DbRawRow::of(id, info, {analyseInfo, audioSrc, audioSrcKey, duration, hash1, hash2, size});
}

AudioWaveDBEntityDB AudioWaveDBEntityDB::fromRaw(const DbRawRow &r)
{
    AudioWaveDBEntityDB row;
    row.readRaw(r);
    row.analyseInfo = dbText(r.cols[0]);
    row.audioSrc = dbText(r.cols[1]);
    row.audioSrcKey = dbText(r.cols[2]);
    row.duration = dbInt(r.cols[3], -1);
    row.hash1 = dbText(r.cols[4]);
    row.hash2 = dbText(r.cols[5]);
    row.size = dbInt(r.cols[6], -1);
    return row;
}
