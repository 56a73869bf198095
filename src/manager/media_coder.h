#pragma once

#include "entity/song_entity.h"
#include "manager/audio_wave_image.h"
#include "manager/media_info.h"
#include "quillon/util/headers.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Everything that reads media: the media information of a file or of a song's source,
// the song record of a local file, covers written into the image cache, and waveform
// pictures. Local files are probed in this process (WvnMediaProbe_c), URLs by ffprobe;
// covers come from the tags in this process, else from ffmpeg; waveforms from ffmpeg.
class WvnMediaCoder_c {
public:
    static WvnMediaCoder_c &to();

    // How local files are probed: in this process, or by ffprobe (the reference,
    // for tests and benchmarks). Both give the same records.
    enum class LocalProbe_e { InProcess, Tool };
    void setLocalProbe(LocalProbe_e way) { m_localProbe = way; }

    // Turns a song's audio source into the source to read, as the player resolves it
    // (local copy, cache, stream URL) with the wanted quality; none when it fails.
    using SrcResolver = std::function<QCoro::Task<std::optional<SongAudioSrc_c>>(SongAudioSrc_c source)>;
    void setSrcResolver(SrcResolver fn) { m_resolver = std::move(fn); }
    // The image cache's file of a key; none when the key names no file of the cache.
    // Until one is installed, the image cache under the default cache folder.
    using CachePathFn = std::function<std::optional<QString>(const QString &key)>;
    void setImageCachePath(CachePathFn fn) { m_imageCachePath = std::move(fn); }

    // --- media information
    // Of a local path (in process) or an http(s) URL with its request headers (ffprobe);
    // none when the probe fails.
    QCoro::Task<std::optional<WvnMediaInfo_c>> getMediaInfo(QString input,
                                                             std::optional<MyHeaders> header = std::nullopt);
    static bool isSupportGetMediaInfo(std::optional<MySrcType_e> type);
    // The lyric in a local file's tags, found and cut as getTagLyric() finds it in the
    // probe's result; none when there is none. Tags are read by TagLib, which loads
    // nothing more; a file it does not know is probed.
    QCoro::Task<std::optional<QString>> getLocalTagLyric(QString path);
    // TagLib's side of it, blocking: nothing when TagLib cannot read the file.
    static std::optional<WvnMediaInfo_c> readTagLyrics(const QString &path);
    // (the resolved source, its information or none)
    QCoro::Task<std::pair<SongAudioSrc_c, std::optional<WvnMediaInfo_c>>> getMediaInfoByAudioSrc(
        SongAudioSrc_c source);

    // --- local songs
    // The song record of a local audio file; none when the file cannot be read. With
    // doWaitIconSave the cover is written before the song is given; otherwise the song
    // names where it will be and it is made when a view asks (makeLocalCover).
    QCoro::Task<std::optional<SongEntity_c>> loadLocalSongInfo(QString path, bool doWaitIconSave = true);
    // The same for many files, probed side by side on the probe workers; one result per
    // path, in order. Without doWaitIconSave the records are made whole on the workers.
    // What the local-library scan calls.
    QCoro::Task<QList<std::optional<SongEntity_c>>> loadLocalSongInfos(QStringList paths, bool doWaitIconSave = true);
    // loadLocalSongInfos without doWaitIconSave, in two halves: the records are started
    // on the probe workers from any thread (a walk starts them as it finds the files),
    // and taken in on the UI thread. Only where readsOnWorkers().
    class LocalSongBatch {
    public:
        const QStringList &paths() const;

    private:
        friend class WvnMediaCoder_c;
        struct Work;
        std::shared_ptr<Work> m_work;
    };
    bool readsOnWorkers() const { return m_localProbe == LocalProbe_e::InProcess; }
    static LocalSongBatch startLocalSongInfos(QStringList paths);
    static QCoro::Task<QList<std::optional<SongEntity_c>>> takeLocalSongInfos(LocalSongBatch batch);

    // What a local file's record is made of: its status and its probe.
    struct LocalFile {
        QString path; // absolute
        qint64 size = 0;
        qint64 changeTimeMs = 0; // status change time
        std::optional<WvnMediaInfo_c> info;
        QString skipped; // why the probe gave up on it: then it is no song
    };
    // Covers of local songs being made that have not ended yet.
    static int backgroundCovers();
    // The audio of the local song whose cover has this key, as the library knows it.
    using CoverOwnerFn = std::function<std::optional<SongAudioSrc_c>(const QString &key)>;
    void setLocalCoverOwner(CoverOwnerFn fn) { m_coverOwner = std::move(fn); }
    // Makes the cover of a local song when a view first asks for it (a scan names
    // covers but makes none): the picture in its tags, else ffmpeg's frame when the
    // probe sees a picture stream. One run per key at a time; a key that gave no
    // picture is not tried again in this process. True when the cache holds it now.
    QCoro::Task<bool> makeLocalCover(QString key);
    // The cover of `key` was looked for and the song has none: views show the song's
    // placeholder without asking again.
    bool knownWithoutCover(const QString &key) const { return m_coversWithout.contains(key); }
    // The song of a local file (sid 1000000): named by its title tag, else its file name.
    static SongEntity_c localSong(const LocalFile &file, const MySrcPlain_c &cover);

    // --- covers
    // Writes the cover of `source` as the cover of `owner` into the image cache: the
    // picture in its tags (a FLAC file's last one, an ID3 tag's first non-empty one),
    // else the first video frame that ffmpeg gives. The cover locator, or none. A local
    // file without a picture still gives the locator. `probed` (the source's media
    // information, when known) spares the ffmpeg run for a file without any picture.
    QCoro::Task<std::optional<MySrcPlain_c>> saveSongIcon(SongAudioSrc_c source, SongAudioSrc_c owner,
                                                          std::optional<WvnMediaInfo_c> probed = std::nullopt);
    // The tag readers alone, for a local file: the cover locator (also when the file
    // holds no picture), none when the file cannot be read or the picture not written.
    QCoro::Task<std::optional<MySrcPlain_c>> saveLocalSongIcon(SongAudioSrc_c source, MySrcPlain_c cover);
    // The cover locator of an audio source: a LocalCacheId locator of its key.
    static MySrcPlain_c getAudioIconLocalCacheId(const SongAudioSrc_c &audio);

    // The picture in a file's tags; empty when there is none. Blocking.
    struct TagPicture {
        bool readable = false;
        QByteArray data;
    };
    static TagPicture readTagPicture(const QString &path);

    // --- waveforms
    // The waveform of a local file of the given duration (ms), drawn by ffmpeg into a
    // picture of its own that is removed afterwards; none when it fails.
    QCoro::Task<std::optional<WvnAudioWaveImage_c>> getAudioWave(QString path, qint64 durationMs);

    // The image cache's file of a key (as setImageCachePath says).
    std::optional<QString> imageCachePath(const QString &key) const;

private:
    WvnMediaCoder_c() = default;
    QCoro::Task<std::optional<WvnMediaInfo_c>> probeLocal(QString path);
    QCoro::Task<bool> ffmpegCover(QString input, std::optional<MyHeaders> headers, QString output);
    QCoro::Task<std::optional<SongEntity_c>> finishLocalSong(std::optional<LocalFile> file, bool doWaitIconSave);

    LocalProbe_e m_localProbe = LocalProbe_e::InProcess;
    CoverOwnerFn m_coverOwner;
    QHash<QString, QFuture<bool>> m_coversMaking;
    QSet<QString> m_coversWithout;
    SrcResolver m_resolver;
    CachePathFn m_imageCachePath;
};
