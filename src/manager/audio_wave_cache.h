#pragma once

#include "entity/song_entity.h"
#include "manager/audio_wave_image.h"
#include "quillon/util/async.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <list>
#include <memory>
#include <optional>

// The waveforms of the songs the audio store plays: held in memory by audio source
// key (at most about 100, oldest dropped first), in the waveform rows of the database
// (by key or digest), else drawn from the opened local file and then stored and
// reported to the service. Overlapping requests for one key draw it once.
class WvnAudioWaveCache_c {
public:
    static constexpr int mapHigh = 100; // above this many entries the map trims...
    static constexpr int mapKeep = 75;  // ...down to this many
    static constexpr qint64 maxSeconds = 15 * 60; // this long or longer is never drawn

    WvnAudioWaveCache_c();
    ~WvnAudioWaveCache_c();
    WvnAudioWaveCache_c(const WvnAudioWaveCache_c &) = delete;
    WvnAudioWaveCache_c &operator=(const WvnAudioWaveCache_c &) = delete;

    // The waveform of a song's audio source, given the local file that was opened for
    // it and the duration (ms); none for a stream, a song under 1 s or of 15 min or
    // more, or when drawing fails.
    QCoro::Task<std::optional<WvnAudioWaveImage_c>> getAudioWave(SongEntity_c song, SongAudioSrc_c audioSrc,
                                                                 SongAudioSrc_c openedSrc, qint64 durationMs);
    // Reports a new waveform to the service; true when it accepted it.
    static QCoro::Task<bool> post_addAudioWave(WvnAudioWaveImage_c wave, std::optional<QString> key,
                                               std::optional<SongAudioSrc_c> audioSrc, qint64 durationMs,
                                               SongInfoEntity_c info, std::optional<qint64> size);

    // --- the memory map
    std::optional<WvnAudioWaveImage_c> cached(const QString &key) const;
    int cachedCount() const { return int(m_map.size()); }
    // The keys, oldest first.
    QStringList cachedKeys() const;
    // Puts a waveform in (an existing key keeps its place), then trims.
    void remember(const QString &key, const WvnAudioWaveImage_c &wave);
    // Drops every waveform held in memory (the music animation was removed).
    void clearMemory()
    {
        m_map.clear();
        m_order.clear();
    }

private:
    struct Entry;
    struct Pending;
    QCoro::Task<std::optional<WvnAudioWaveImage_c>> fromRows(QString key, std::optional<QString> md5,
                                                             std::optional<QString> sha1);
    QCoro::Task<std::optional<WvnAudioWaveImage_c>> draw(SongEntity_c song, SongAudioSrc_c audioSrc,
                                                         SongAudioSrc_c openedSrc, qint64 durationMs, QString key);

    std::list<QString> m_order;
    QHash<QString, WvnAudioWaveImage_c> m_map;
    QHash<QString, std::shared_ptr<Pending>> m_pending;
    AliveToken m_alive;
};
