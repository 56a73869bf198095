#pragma once

#include "entity/song_entity.h"
#include "store/playlists/playlist_ports.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

enum class DownloadSrcState_e { Pause, Downloading };
enum class DownloadSrcItemState_e { Wait, Success, Faild, Ignore };

// One queued song.
struct DownloadSrcEntity_c {
    DownloadSrcItemState_e state = DownloadSrcItemState_e::Wait;
    SongEntity_c song;
};

// The song download queue: one per process, held by the source store, in memory
// only. A run saves the items one at a time, in order, into the download folder's
// "music" folder under a file name made safe from the song's name and artist.
class DownloadSrcController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int state READ stateCode NOTIFY stateChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
public:
    using ProgressFn = std::function<void(qint64 received, qint64 total)>;
    // Where the queue saves and how; the source store's download folder and
    // saveAudioSrcToFile unless set.
    struct Ports {
        std::function<std::optional<QString>()> basePath;
        std::function<QCoro::Task<std::optional<QString>>(SongAudioSrc_c, QString target, ProgressFn)> save;
        // The song's lyric as found for playing (the lyric store's); none: no lyric file.
        std::function<QCoro::Task<LyricSearchResult_c>(SongEntity_c, SongAudioSrc_c)> findLyric;
    };

    explicit DownloadSrcController(QObject *parent = nullptr);

    DownloadSrcState_e state() const { return m_state; }
    int stateCode() const { return int(m_state); }
    int currentIndex() const { return m_currentIndex; }
    bool running() const { return m_running; }
    void setPorts(Ports ports) { m_ports = std::move(ports); }
    Ports &ports() { return m_ports; }

    QList<DownloadSrcEntity_c> items;
    int succeeded = 0;
    int alreadyPresent = 0;

    std::function<void(int index)> onItemStart;
    std::function<void(DownloadSrcItemState_e state)> onItemState;
    std::function<void(int index, int value, int total)> onProgress;
    std::function<void(DownloadSrcController *queue)> onFinish;
    // Opens the download page (the "查看" button of the added notice; none: no button).
    std::function<void()> onView;

    // Files of at least this many bytes are taken for lossless.
    static constexpr qint64 flacFromBytes = 0xC00000;
    // "name - artist" without the characters file systems refuse: * ? : " < > | . / \.
    static QString fileBaseName(const SongEntity_c &song);
    // "flac" from flacFromBytes recorded bytes up, else "mp3".
    static QString extensionFor(const SongAudioSrc_c &source);

    // Queues the songs, starts when idle and tells how many were added.
    void addDownloadSongList(const QList<SongEntity_c> &songs);
    void start();
    // The item in progress is finished; the run stops after it.
    void pause();
    void clearUploadList();

signals:
    void stateChanged();
    void currentIndexChanged();
    void runFinished();

private:
    friend class WvnDownloadSrcPage; // its demonstration queue shows an item as current without a run
    QCoro::Task<> run();
    QCoro::Task<DownloadSrcItemState_e> doItem(int index);
    void setState(DownloadSrcState_e state);
    void setCurrentIndex(int index);
    void setItemState(int index, DownloadSrcItemState_e state);
    void progress(int index, int value);
    // The records of a saved file: its cache use, its digest row and the lyric beside it.
    QCoro::Task<> recordSaved(int index, SongEntity_c song, SongAudioSrc_c source, QString file, QString lyricFile);

    DownloadSrcState_e m_state = DownloadSrcState_e::Pause;
    int m_currentIndex = -1;
    bool m_running = false;
    quint64 m_clears = 0; // a clear while an item runs drops that item's result
    Ports m_ports;
};
