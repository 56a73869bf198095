#pragma once

#include "quillon/util/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class QByteArray;
class QThreadPool;
struct AVInputFormat;

// The probe of a local file in this process, through the same libavformat and
// libavcodec that Debian's ffprobe uses, with ffprobe's steps: it gives the very JSON
// object that "ffprobe -v quiet -print_format json -show_format -show_streams
// -show_chapters -i file:<path>" prints, or none where ffprobe would end with an
// error. One ffprobe process costs tens of milliseconds; this costs well under one.
class WvnMediaProbe_c {
public:
    // Blocking and thread-safe; for workers. A relative path is taken from the
    // working folder, as the tool would. Anything but a regular file (a folder, a
    // pipe, a device) gives none without being opened. A probe reads at most
    // readLimit() bytes: past that it gives none and `gaveUp` says why.
    static std::optional<Json> probe(const QString &path, QString *gaveUp = nullptr);
    // What a song record needs (tags, streams, the length) from the container's header
    // alone where it gives every length, else probe(). Several times cheaper: no decoder
    // is opened. Stream fields that come from decoding are missing. A file whose
    // extension names a demuxer is opened by it without probing (its probe_score is
    // then 0, as when the tool is given the format); where that fails or gives no length, the file is probed as by probe().
    static std::optional<Json> probeForSong(const QString &path, QString *gaveUp = nullptr);
    // probeForSong() cut down to what a song record reads: the container's duration and
    // tags, and the first audio stream with its tags. WvnMediaInfo_c's duration and tag
    // readers give the same from it; the rest of the object is not made.
    static std::optional<Json> probeSongTags(const QString &path, QString *gaveUp = nullptr);
    // probeSongTags() of a regular file that the caller has opened for reading and
    // stat'ed: it is read through that descriptor (which stays the caller's), neither
    // looked up nor stat'ed again. `path` is the file's absolute path.
    static std::optional<Json> probeSongTags(int fd, qint64 size, const QString &path, QString *gaveUp = nullptr);

    // Room for large embedded pictures; a song's header never comes near it.
    static constexpr qint64 defaultReadLimit = qint64(64) << 20;
    static void setReadLimit(qint64 bytes);
    static qint64 readLimit();

    // probe() on the probe workers, awaited.
    static QCoro::Task<std::optional<Json>> probeAsync(QString path);
    // Many files at once on the probe workers; one result per path, in order.
    static QCoro::Task<QList<std::optional<Json>>> probeMany(QStringList paths);

    // The workers of probes and covers: one per core, apart from the shared pool
    // that digests use.
    static QThreadPool &pool();
    // Held on one of those workers around a piece of a long run of work: meanwhile it
    // yields the core to the user-interface thread (and the other threads of normal
    // priority) whenever both want one, so a scan that fills every core still leaves the
    // window its frames. The worker's priority comes back when it ends.
    class BackgroundWork {
    public:
        BackgroundWork();
        ~BackgroundWork();
        BackgroundWork(const BackgroundWork &) = delete;
        BackgroundWork &operator=(const BackgroundWork &) = delete;

    private:
        std::optional<int> m_before; // the nice value to give back
    };

private:
    enum class Depth { Full, Header };
    enum class Shape { Whole, SongTags };
    static std::optional<Json> probe(const QString &path, Depth depth, Shape shape, QString *gaveUp);
    static std::optional<Json> probeOpened(int fd, qint64 size, const QString &path, Depth depth, Shape shape,
                                           QString *gaveUp);
    // With `named`, that demuxer and the header alone: none where either does not serve.
    static std::optional<Json> open(int fd, qint64 size, const QByteArray &url, Depth depth, Shape shape,
                                    const AVInputFormat *named, QString *gaveUp);
};
