#pragma once

#include "entity/song_audio_src_info.h"
#include "quillon/util/async.h"
#include "quillon/util/net.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <coroutine>
#include <exception>
#include <optional>
#include <unordered_map>

struct mpv_handle;
struct mpv_event;

// Thrown into a request still waiting when its engine is destroyed.
struct MpvEngineGone : WvnObjectGone {
    const char *what() const noexcept override { return "the engine has gone"; }
};

// A thin layer over one libmpv handle. Requests go to the engine asynchronously and
// complete with libmpv's status (negative on failure); the engine's reports arrive as
// signals on the thread that made the object, drained there after a wakeup.
// The core (and its library) starts with the first request that needs it: a command,
// a read or the handle. Properties set before that are kept and set as it starts.
class MpvEngine : public QObject {
    Q_OBJECT
public:
    using Options = QList<QPair<QString, QString>>;

    explicit MpvEngine(QObject *parent = nullptr);
    ~MpvEngine() override;

    // Options given before initialisation to every engine made afterwards; headless
    // runs pass ao=null and vo=null here. Empty by default.
    static void setStartOptions(Options options);
    static Options startOptions();

    // Not started yet counts as valid: it starts when first needed.
    bool isValid() const { return m_handle != nullptr || !m_started; }
    bool isStarted() const { return m_started; }
    // Starts the core if it has not started.
    mpv_handle *handle();

    // Ends the engine; pending requests complete with an error.
    QCoro::Task<> dispose();
    // A video render context drawing from this engine exists; while it does the
    // core is never destroyed (its owner frees it on aboutToRelease).
    void setRenderAttached(bool attached) { m_renderAttached = attached; }

    QCoro::Task<int> setProperty(QString name, QString value);
    QCoro::Task<int> command(QStringList args);
    // Runs a command string at once; only for commands that never wait on the network.
    int commandString(const QString &text);
    std::optional<QString> propertyString(const QString &name) const;
    QVariant propertyNode(const QString &name) const;

    // Stops what is open and loads the media paused; its request headers are handed
    // over when the file loads. Playing reports are held back until the next play().
    QCoro::Task<int> open(QString uri, MyHeaders headers = {});
    // The same open, kept until the engine starts when it has not: the song counts as
    // open and paused, and play() (or any request that starts the engine) opens it.
    void openWhenStarted(QString uri, MyHeaders headers = {});
    QCoro::Task<int> play(); // reports playing at once
    QCoro::Task<int> pause();
    QCoro::Task<int> seek(qint64 ms);
    QCoro::Task<int> setVolume(double volume); // 0 to 130
    QCoro::Task<int> setRate(double rate);
    // Pitch shift with the tempo kept: a labelled rubberband filter after the audio filters.
    QCoro::Task<int> setPitch(double pitch);
    // The audio filter chain ("af"); the pitch filter is kept behind it. A chain the
    // engine's filters refuse is taken back and the one before it restored.
    QCoro::Task<int> setAudioFilters(QString chain);
    QCoro::Task<int> setPlaylistModeNone();
    QCoro::Task<int> setAudioTrack(QString id);

    QString audioFilters() const { return m_af.chain; }
    double pitch() const { return m_af.pitch; }
    bool isBuffering() const { return m_buffering; }
    // A play request can be taken: a file is open and the engine does not wait for
    // more of its data. A file still starting counts: the engine holds the sound until
    // it is there, and starting it paused would cost a restart of the audio.
    bool isReadyToPlay() const { return m_hasFile && !m_pausedForCache; }
    // Something to play: a file open or on its way, or one kept for the engine's start.
    bool hasMedia() const { return m_hasFile || m_opening || m_openAtStart.has_value(); }

    // The "af" value that a chain and a pitch give.
    static QString composeAudioFilters(const QString &chain, double pitch);

signals:
    void playingReport(bool playing);
    void completedReport(bool completed);
    void positionReport(qint64 ms);
    void durationReport(qint64 ms);
    void bufferReport(qint64 ms);
    void bufferingReport(bool buffering);
    void volumeReport(double volume); // 0 to 130
    void rateReport(double rate);
    void pitchReport(double pitch);
    void errorReport(QString prefix, QString text);
    void audioBitrateReport(double bitsPerSecond);
    void audioParamsReport(QVariantMap params);
    void audioDeviceReport(QString device);
    void audioDeviceListReport(QVariantList devices);
    void videoHeightReport(QVariant height); // null without a picture
    void trackReport(QVariantMap selected);
    void tracksReport(QVariantList tracks);
    // The chain refused by the filters and the one put back.
    void audioFiltersRejected(QString chain, QString restored);
    // The audio restarted with the chain in force: the filters took it.
    void audioFiltersTaken(QString chain);
    // The core is about to go: what draws from it lets go now, synchronously.
    void aboutToRelease();
    // The core quit by itself; the engine is no longer valid.
    void shutdownReport();

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        int result = 0;
        bool deferred = false; // a filter request, resumed after the drained batch (its log lines are read by then)
        bool gone = false;     // the engine went before the reply came
    };
    class ReplyAwaiter;
    struct AfState {
        QString chain;
        double pitch = 1;
        bool operator==(const AfState &o) const { return chain == o.chain && pitch == o.pitch; }
    };

    bool ensureStarted();
    void start();
    void drain();
    void handleEvent(mpv_event *event);
    void handleProperty(mpv_event *event);
    void handleLog(mpv_event *event);
    void handleHook(mpv_event *event);
    void finishBatch();
    QCoro::Task<> release();
    void passAudioFilterTrial();
    void updateBuffering();
    void setPlaying(bool playing);
    void failWaiters();
    QCoro::Task<int> applyAudioFilters(AfState next);
    QCoro::Task<int> request(quint64 id, int rc, bool deferred = false);

    mpv_handle *m_handle = nullptr;
    bool m_started = false; // start() ran (or the engine was disposed before it)
    QList<QPair<QByteArray, QByteArray>> m_early; // properties set before the start, in order
    std::optional<QPair<QString, MyHeaders>> m_openAtStart;
    bool m_hadTracks = false; // a track list was reported
    std::atomic<bool> m_drainQueued{false};
    quint64 m_nextReply = 1000;
    std::unordered_map<quint64, Waiter *> m_waiters;
    QList<Waiter *> m_deferred;

    MyHeaders m_headers;
    bool m_holdPlaying = true;
    std::optional<bool> m_playing;
    bool m_paused = true;
    bool m_pauseChanged = false;
    bool m_eof = false;
    bool m_eofChanged = false;
    bool m_coreIdle = true;
    bool m_pausedForCache = false;
    bool m_opening = false; // asked to open, its start not yet reported
    bool m_starting = false;
    bool m_fileLoaded = false;
    bool m_hasFile = false; // opened or loaded, and not ended in an error
    std::optional<qint64> m_seekOnLoad; // asked while the file was still loading
    bool m_failed = false;  // the last file ended in an error
    bool m_buffering = false;
    qint64 m_duration = 0;
    QVariant m_videoHeight;

    AfState m_af;       // what the player asked for last
    AfState m_afGood;   // the last state the filters took
    bool m_afTrial = false; // m_af is set, the audio has not restarted with it yet
    bool m_afRebuilt = false; // the audio was rebuilt since m_af was sent
    int m_afPending = 0;    // filter requests without their reply yet
    bool m_renderAttached = false;
};
