#pragma once

#include "entity/song_audio_src_info.h"
#include "quillon/util/async.h"
#include "manager/file_cache_manager.h"
#include "manager/playback_settings.h"
#include "manager/player_ports.h"
#include "quillon/util/clock.h"
#include "quillon/util/event.h"
#include "quillon/util/src_image.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>

class MpvEngine;
class WvnVideoOutput_c;

// Named audio filter chains, in insertion order; joined they make the engine's "af".
struct MyMKProperty_c {
    QList<QPair<QString, QString>> af;

    // Replaces the chain of a name in its place, or appends a new name.
    void setAf(const QString &name, const QString &chain);
    std::optional<QString> afOf(const QString &name) const;
    // The non-empty chains in order, joined by ",".
    QString joinedAf() const;
};

// A timer that fires every period until cancelled; runs on the clock.
class MyPeriodicTimer {
public:
    MyPeriodicTimer(qint64 periodMs, std::function<void()> tick);
    void cancel() { m_timer.cancel(); }
    bool isActive() const { return m_timer.isActive(); }

private:
    void arm();
    qint64 m_period;
    std::function<void()> m_tick;
    ClockTimer m_timer;
};

// Thrown into a suspended step of a player that has gone, so that the step and the
// steps awaiting it end without touching the player.
struct WvnPlayerGone : WvnObjectGone {
    const char *what() const noexcept override { return "the player has gone"; }
};

// The decimal text of a real as the settings rows keep it: 1 as "1.0", 0.25 as "0.25".
QString wvnRealText(double value);

// The one player of the process: one libmpv engine and its reports as observable values.
class WvnAudioPlayer_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(double cacheLength READ cacheLength NOTIFY cacheLengthChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(qint64 current READ current NOTIFY currentChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(WvnPlayback::WvnAudioState_e state READ state NOTIFY stateChanged)
    Q_PROPERTY(double pitch READ pitch NOTIFY pitchChanged)
    Q_PROPERTY(WvnPlayback::MyAVSrcType_e srcType READ srcType NOTIFY srcTypeChanged)

public:
    static constexpr double volumeMax = 1.0;
    static constexpr double volumeGainMax = 1.3;
    static constexpr double speedMin = 0.25;
    static constexpr double speedMax = 3.0;
    static constexpr double pitchMin = 0.5;
    static constexpr double pitchMax = 1.5;

    using ErrorAnswer = std::optional<std::pair<bool, bool>>; // (final, completed)
    using OnError = std::function<QCoro::Task<ErrorAnswer>(bool engineError)>;
    using Action = std::function<void()>;
    using Step = std::function<QCoro::Task<>()>;
    // Called with (the song's source, the audio source about to open) before the engine opens it.
    using SourceReady = std::function<QCoro::Task<>(SongAudioSrc_c songSrc, SongAudioSrc_c audioSrc)>;

    // One source resolved for opening.
    struct ParsedAVSrc {
        qint64 key = 0;           // entry id in the audio cache
        bool needsLookup = false; // not playable as it is: a network source or a missing file
        std::optional<SongAudioSrc_c> audio; // none: the source failed
        std::optional<SongVideoSrc_c> video;
    };
    // What the local-copy search found.
    struct CacheSrc {
        bool needsLookup = false;
        std::optional<SongAudioSrc_c> audio;
        std::optional<SongVideoSrc_c> video;
    };

    explicit WvnAudioPlayer_c(QObject *parent = nullptr);
    ~WvnAudioPlayer_c() override;

    WvnPlayerPorts ports;

    // --- fields
    MpvEngine *_mkPlayer = nullptr;
    WvnVideoOutput_c *videoCtrl = nullptr;
    std::unique_ptr<MyPeriodicTimer> timerDoPlay;
    std::optional<qint64> errorSid;
    std::optional<QList<SongAudioSrc_c>> audioSrcList;
    int audioSrcIndex = 0;
    std::optional<SongAudioSrc_c> playingAudioSrc;
    std::optional<SongVideoSrc_c> playingVideoSrc;
    double volumeBeforeMute = 1;
    double volumeUserLast = 1;
    MyObj_c<MyAudioQuality_e> playingQuality{MyAudioQuality_e::Undefined};
    std::optional<double> audioBitrate;
    QVariantMap audioParams;
    std::optional<QString> audioDevice;
    std::optional<QVariantList> audioDevices;
    std::optional<QVariantMap> track;
    std::optional<QVariantList> tracks;
    MyMKProperty_c mkProperty;
    MyEventThrottle_c<qint64> currentTimeThrottle;
    std::optional<WvnMediaSrcLockCache_c> audioLockCache;
    std::optional<WvnMediaSrcLockCache_c> videoLockCache;
    OnError onError;
    Action onComplete;
    Action onPlaying;
    Action onPause;
    Action onResolved;

    // --- observable values
    bool isLoading() const { return m_isLoading; }
    double cacheLength() const { return m_cacheLength; }
    double volume() const { return m_volume; }
    double speed() const { return m_speed; }
    qint64 current() const { return m_current; }   // ms
    qint64 duration() const { return m_duration; } // ms
    WvnAudioState_e state() const { return m_state; }
    double pitch() const { return m_pitch; }
    MyAVSrcType_e srcType() const { return m_srcType; }

    void setIsLoading(bool v);
    void setCacheLength(double v);
    void setCurrentValue(qint64 ms);
    void setState(WvnAudioState_e v);
    void setSrcType(MyAVSrcType_e v);

    // --- engine and state
    QCoro::Task<> initDo();
    QCoro::Task<> dispose();
    std::optional<SongAudioSrc_c> audioSrc() const;
    QCoro::Task<bool> isReadyPlay();
    QCoro::Task<> setMKPlayerProperty(QString name, QString value);
    std::optional<int> setMKCommand(const QString &text);
    QCoro::Task<> setMKProperty_af(bool force = false);
    QCoro::Task<> setAudioTrack(QString id);
    // The platform audio-focus object; there is none on this desktop.
    QCoro::Task<std::optional<QVariant>> getAudioSessionAsync();
    QCoro::Task<bool> setAudioSessionActive();
    QCoro::Task<bool> setAudioSessionConfig(MyAudioGainSendType_e configuration);
    // Opens a media in the engine, paused; the position goes back to zero.
    QCoro::Task<bool> openMedia(QString uri, MyHeaders headers = {});

    // --- playback control
    void doPlay();
    void createTimerDoPlay(std::unique_ptr<MyPeriodicTimer> timer);
    void removeTimerDoPlay();
    QCoro::Task<> resume(std::optional<bool> doAnimiated = std::nullopt, bool autoHandleDurationToNextSong = false);
    QCoro::Task<> pause(std::optional<bool> doAnimiated = std::nullopt, bool autoHandleDurationToNextSong = false);
    QCoro::Task<> stop(std::optional<bool> doAnimiated = std::nullopt);
    QCoro::Task<> playOrPause(std::optional<bool> doAnimiated = std::nullopt, bool autoHandleDurationToNextSong = false);
    QCoro::Task<> animatedVolumeChange(double target, double start, Step onBeforeDown = {}, Step onAfterDown = {});
    QCoro::Task<> setVolume(double value, bool doFlushVolumeUserLast = true, bool enableGain = false);
    QCoro::Task<> muteVolume();
    QCoro::Task<> resumeVolume();
    QCoro::Task<> setSpeed(double value, bool doSave = true);
    QCoro::Task<> shiftSpeed(double delta);
    QCoro::Task<> setPitch(double value, bool doSave = true);
    QCoro::Task<> setCurrent(qint64 ms, bool checkEnd = false);
    QCoro::Task<> shiftCurrent(qint64 offsetMs, bool checkEnd = false);
    QCoro::Task<> setCurrentPercent(double fraction, bool checkEnd = false);
    bool _handleDurationToNextSong();

    // --- opening a song
    // Opens the first of the song's sources that opens, paused; true when one did.
    QCoro::Task<bool> resetSource(qint64 sid, QList<SongAudioSrc_c> sources, SourceReady onReady, QString artist,
                                  std::optional<MySrcImage_c> icon, QString name, MyAudioQuality_e quality);
    QCoro::Task<bool> _resetAudioSource(SongAudioSrc_c source, SourceReady onReady, MyAudioQuality_e quality,
                                        bool enableAutoBiliMV, bool enableMv, QString artist,
                                        std::optional<MySrcImage_c> icon, QString name);
    QCoro::Task<ParsedAVSrc> parseAVSrc(SongAudioSrc_c source, MyAudioQuality_e quality, bool enableAutoBiliVideo,
                                        bool enableVideo, MyVideoQuality_e videoQuality = MyVideoQuality_e::Upper);
    // The local-copy search over this player's audio cache.
    QCoro::Task<CacheSrc> tryGetCacheSrc(SongAudioSrc_c source, std::optional<qint64> audioSrcKey = std::nullopt,
                                         bool enableVideo = true, bool enableAutoBiliVideo = true);
    // The local-copy search: the file itself, a file with the same digests, a local song
    // of the same file name, then the audio cache's entry (when there is a cache).
    static QCoro::Task<CacheSrc> findLocalCopy(WvnFileCacheManager_c *audioCache, SongAudioSrc_c source,
                                               std::optional<qint64> audioSrcKey, bool enableVideo,
                                               bool enableAutoBiliVideo);
    // The entry id of a source in the audio cache.
    static qint64 srcKeyOf(const SongAudioSrc_c &source);
    // The play URLs of a source through the playlist store; without one, only kinds that need none.
    QCoro::Task<IPlayerPlaylistPort::Resolved> mediaSrcToUrl(SongAudioSrc_c source);

    // --- engine reports
    void onPlayingReport(bool playing);
    void onCompletedReport(bool completed);
    void onPositionReport(qint64 ms);
    void onBufferReport(qint64 ms);
    void onVolumeReport(double engineVolume);
    void onErrorReport(const QString &prefix, const QString &text);
    void onAudioBitrateReport(double bitsPerSecond);
    void onVideoHeightReport(const QVariant &height);
    QCoro::Task<> _onUpdateDuration(qint64 ms);
    QCoro::Task<> _onPlaying();

    // --- where the error, completion and caching policy plugs in
    QCoro::Task<> _onPlayError(std::optional<qint64> sid, bool engineError);
    void _onPlayerCompleteDo();
    void _tryCacheSource();
    QCoro::Task<> _tryGetAudioWave();

signals:
    void isLoadingChanged();
    void cacheLengthChanged();
    void volumeChanged();
    void speedChanged();
    void currentChanged();
    void durationChanged();
    void stateChanged();
    void pitchChanged();
    void srcTypeChanged();

private:
    // An observable value changes, and says so, only when it differs.
    template<typename T> void assign(T &field, const T &value, void (WvnAudioPlayer_c::*changed)())
    {
        if (field != value) {
            field = value;
            emit(this->*changed)();
        }
    }
    // What the engine opens for an audio source.
    struct OpenMedia {
        QString uri;
        MyHeaders headers;
        bool cacheable = false;
        bool abandoned = false; // the song changed while it downloaded: open nothing
    };
    QCoro::Task<std::optional<OpenMedia>> mediaOf(SongAudioSrc_c audio, qint64 key, MyAudioQuality_e quality);
    QCoro::Task<std::optional<OpenMedia>> downloadedMediaOf(SongAudioSrc_c audio, qint64 key, MyAudioQuality_e quality);
    QCoro::Task<bool> openResolved(SongAudioSrc_c source, ParsedAVSrc parsed, MyAudioQuality_e quality,
                                   bool enableAutoBiliMV, bool enableMv, bool doCache, QString artist,
                                   std::optional<MySrcImage_c> icon, QString name);
    QCoro::Task<> updateTaskbarItem(QString name, QString artist, std::optional<qint64> duration,
                                    std::optional<MySrcImage_c> icon);
    void armCacheJob(WvnMediaSrcLockCache_c job, bool audio);
    std::optional<qint64> playingSrcHash(bool audio) const;
    void deleteBadCache(const QString &path, bool audio);
    // Sleeps on the clock; throws WvnPlayerGone when the player went meanwhile.
    QCoro::Task<> sleepWhileAlive(qint64 ms);
    void initPlayer();
    void onPositionTick(qint64 ms);
    void setVolumeValue(double v);
    void setSpeedValue(double v);
    void setPitchValue(double v);
    void setDurationValue(qint64 ms);
    QCoro::Task<> startPollTick(quint64 poll);
    QCoro::Task<> resumeStep();
    QCoro::Task<> pauseStep();
    QCoro::Task<> stopStep();
    bool decideFade(std::optional<bool> doAnimiated) const;
    // Stops a running fade; the caller then owns the volume.
    bool cancelFade();
    MyVolumeFadeType_e volumeFade() const;
    static QCoro::Task<> saveSetting(qint64 key, QString value);

    bool m_isLoading = false;
    double m_cacheLength = 1;
    double m_volume = 1;
    double m_speed = 1;
    qint64 m_current = 0;
    qint64 m_duration = 0;
    WvnAudioState_e m_state = WvnAudioState_e::Pause;
    double m_pitch = 1;
    MyAVSrcType_e m_srcType = MyAVSrcType_e::None;

    quint64 m_poll = 0;          // the start poll that timerDoPlay belongs to
    bool m_pollResuming = false; // the poll's resume is under way
    bool m_pollFirst = true;     // the poll has not resumed yet
    class GuardedSleep;
    std::list<GuardedSleep *> m_sleepers;                  // suspended in sleepWhileAlive or a fade
    std::list<std::unique_ptr<ClockTimer>> m_cacheTimers; // jobs waiting to copy their stream
    quint64 m_fadeGen = 0;       // the newest fade
    bool m_fadeRunning = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
