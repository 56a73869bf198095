#pragma once

#include "entity/song_audio_src_info.h"
#include "quillon/util/async.h"
#include "manager/file_cache_manager.h"
#include "manager/playback_settings.h"
#include "manager/player_ports.h"
#include "manager/source_resolver.h"
#include "manager/taskbar_item.h"
#include "manager/volume_fade.h"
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

    using ErrorAnswer = IPlayerAudioStorePort::ErrorAnswer;
    using Step = std::function<QCoro::Task<>()>;
    // Called with (the song's source, the audio source about to open) before the engine opens it.
    using SourceReady = std::function<QCoro::Task<>(SongAudioSrc_c songSrc, SongAudioSrc_c audioSrc)>;

    using ParsedAVSrc = SourceResolver::ParsedAVSrc;
    using CacheSrc = SourceResolver::CacheSrc;

    explicit WvnAudioPlayer_c(QObject *parent = nullptr);
    ~WvnAudioPlayer_c() override;

    // The parts the root installs around the player.
    WvnPlayerPorts &ports() { return m_ports; }
    const WvnPlayerPorts &ports() const { return m_ports; }
    MpvEngine *mkPlayer() const { return m_mkPlayer; }
    WvnVideoOutput_c *videoCtrl() const { return m_videoCtrl; }

    // --- the opened song
    // The song whose error is being handled.
    const std::optional<qint64> &errorSid() const { return m_errorSid; }
    int audioSrcIndex() const { return m_audioSrcIndex; }
    const std::optional<SongAudioSrc_c> &playingAudioSrc() const { return m_playingAudioSrc; }
    const std::optional<SongVideoSrc_c> &playingVideoSrc() const { return m_playingVideoSrc; }
    // The streams waiting to be copied into the cache.
    const std::optional<WvnMediaSrcLockCache_c> &audioLockCache() const { return m_audioLockCache; }
    const std::optional<WvnMediaSrcLockCache_c> &videoLockCache() const { return m_videoLockCache; }

    // --- what the engine and the openings reported
    // The user's volume, which a fade comes back to.
    double volumeUserLast() const { return m_volumeUserLast; }
    // Why the newest opening of a song found nothing to play ("文件不存在", …); none while
    // it opened or is still opening.
    const std::optional<QString> &openFailure() const { return m_openFailure; }
    const std::optional<double> &audioBitrate() const { return m_audioBitrate; }
    const QVariantMap &audioParams() const { return m_audioParams; }
    const std::optional<QString> &audioDevice() const { return m_audioDevice; }
    const std::optional<QVariantList> &audioDevices() const { return m_audioDevices; }
    const std::optional<QVariantMap> &track() const { return m_track; }
    const std::optional<QVariantList> &tracks() const { return m_tracks; }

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
    // Replaces the named filter chain and sends the joined chains to the engine.
    QCoro::Task<> setAfChain(QString name, QString chain, bool force = false);
    QCoro::Task<> setAudioTrack(QString id);
    // The platform audio-focus object; there is none on this desktop.
    QCoro::Task<std::optional<QVariant>> getAudioSessionAsync();
    QCoro::Task<bool> setAudioSessionActive();
    QCoro::Task<bool> setAudioSessionConfig(MyAudioGainSendType_e configuration);
    // Opens a media in the engine, paused; the position goes back to zero.
    QCoro::Task<bool> openMedia(QString uri, MyHeaders headers = {});
    // While set, a media opened before the engine has started waits for the first play
    // (the queue restored at start shows its song without loading the engine).
    void setOpenWithoutEngine(bool on) { m_openWithoutEngine = on; }

    // --- playback control
    void doPlay();
    void createTimerDoPlay(std::unique_ptr<MyPeriodicTimer> timer);
    void removeTimerDoPlay();
    QCoro::Task<> resume(std::optional<bool> doAnimiated = std::nullopt, bool autoHandleDurationToNextSong = false);
    QCoro::Task<> pause(std::optional<bool> doAnimiated = std::nullopt, bool autoHandleDurationToNextSong = false);
    QCoro::Task<> stop(std::optional<bool> doAnimiated = std::nullopt);
    QCoro::Task<> playOrPause(std::optional<bool> doAnimiated = std::nullopt, bool autoHandleDurationToNextSong = false);
    QCoro::Task<> animatedVolumeChange(double target, double start, Step onBeforeDown = {}, Step onAfterDown = {});
    // The volume, speed and pitch the engine plays at; their settings (and rows) are the
    // audio store's, which sets them here.
    QCoro::Task<> setVolume(double value, bool doFlushVolumeUserLast = true, bool enableGain = false);
    QCoro::Task<> setSpeed(double value);
    QCoro::Task<> shiftSpeed(double delta);
    QCoro::Task<> setPitch(double value);
    QCoro::Task<> setCurrent(qint64 ms, bool checkEnd = false);
    QCoro::Task<> shiftCurrent(qint64 offsetMs, bool checkEnd = false);
    QCoro::Task<> setCurrentPercent(double fraction, bool checkEnd = false);
    bool _handleDurationToNextSong();

    // --- opening a song
    // Opens the first of the song's sources that opens, paused; true when one did.
    QCoro::Task<bool> resetSource(qint64 sid, QList<SongAudioSrc_c> sources, SourceReady onReady, QString artist,
                                  std::optional<MySrcImage_c> icon, QString name, MyAudioQuality_e quality);
    // Opens one source; false also when a newer opening has begun meanwhile (the
    // newest opening always wins). Without a ticket it is an opening of its own.
    QCoro::Task<bool> _resetAudioSource(SongAudioSrc_c source, SourceReady onReady, MyAudioQuality_e quality,
                                        bool enableAutoBiliMV, bool enableMv, QString artist,
                                        std::optional<MySrcImage_c> icon, QString name,
                                        std::optional<Generation::Ticket> opening = std::nullopt);
    QCoro::Task<ParsedAVSrc> parseAVSrc(SongAudioSrc_c source, MyAudioQuality_e quality, bool enableAutoBiliVideo,
                                        bool enableVideo, MyVideoQuality_e videoQuality = MyVideoQuality_e::Upper);
    // Which opening of a song the engine holds now: a step that waited (a sheet, a timer)
    // acts on the media only while it is still the one it was asked about.
    Generation::Ticket openingTicket() const { return m_openings.current(); }
    // Stopped: the position stays 0 until the media moves again.
    bool isStopped() const { return m_stopped; }
    // Asked to play since the current song began to open.
    bool isPlayAsked() const { return m_playAsked; }
    // The local-copy search over this player's audio cache.
    QCoro::Task<CacheSrc> tryGetCacheSrc(SongAudioSrc_c source, std::optional<qint64> audioSrcKey = std::nullopt,
                                         bool enableVideo = true, bool enableAutoBiliVideo = true);
    // The road from a source to the engine, over this player's ports.
    SourceResolver &resolver() { return m_resolver; }

    // --- engine reports
    void onPlayingReport(bool playing);
    void onCompletedReport(bool completed);
    void onPositionReport(qint64 ms);
    void onBufferReport(qint64 ms);
    void onVolumeReport(double engineVolume);
    void onErrorReport(const QString &prefix, const QString &text);
    void onAudioBitrateReport(double bitsPerSecond);
    void onVideoHeightReport(const QVariant &height);
    void onTracksReport(const QVariantList &list);
    void updateSrcTypeFromEngine();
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
    bool m_openWithoutEngine = false;
    friend struct PlayerTestAccess; // tests stage an opened song without opening one

    WvnPlayerPorts m_ports;
    MpvEngine *m_mkPlayer = nullptr;
    WvnVideoOutput_c *m_videoCtrl = nullptr;
    std::unique_ptr<MyPeriodicTimer> m_timerDoPlay;
    std::optional<qint64> m_errorSid;
    std::optional<QList<SongAudioSrc_c>> m_audioSrcList;
    int m_audioSrcIndex = 0;
    std::optional<SongAudioSrc_c> m_playingAudioSrc;
    std::optional<SongVideoSrc_c> m_playingVideoSrc;
    MyObj_c<MyAudioQuality_e> m_playingQuality{MyAudioQuality_e::Undefined};
    MyMKProperty_c m_mkProperty;
    MyEventThrottle_c<qint64> m_currentTimeThrottle;
    std::optional<WvnMediaSrcLockCache_c> m_audioLockCache;
    std::optional<WvnMediaSrcLockCache_c> m_videoLockCache;

    // An observable value changes, and says so, only when it differs.
    template<typename T> void assign(T &field, const T &value, void (WvnAudioPlayer_c::*changed)())
    {
        if (field != value) {
            field = value;
            emit(this->*changed)();
        }
    }
    // A download-first source fetched whole; none when the song changed meanwhile
    // (the opening then ends quietly) or when the fetch failed.
    struct Downloaded {
        std::optional<WvnOpenMedia_c> media;
        bool abandoned = false;
    };
    QCoro::Task<Downloaded> downloadFirst(SongAudioSrc_c audio, qint64 key, MyAudioQuality_e quality);
    QCoro::Task<bool> openResolved(SourceResolver::Ready ready, MyAudioQuality_e quality, bool doCache,
                                   QString artist, std::optional<MySrcImage_c> icon, QString name,
                                   Generation::Ticket opening);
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
    QCoro::Task<> startPollTick(Generation::Ticket poll);
    QCoro::Task<> resumeStep();
    QCoro::Task<> pauseStep();
    QCoro::Task<> stopStep();
    bool decideFade(std::optional<bool> doAnimiated) const;
    MyVolumeFadeType_e volumeFade() const;

    bool m_isLoading = false;
    double m_cacheLength = 1;
    double m_volume = 1;
    double m_speed = 1;
    int m_rateRequests = 0; // rate changes sent, not yet answered by the engine
    qint64 m_current = 0;
    qint64 m_duration = 0;
    WvnAudioState_e m_state = WvnAudioState_e::Pause;
    double m_pitch = 1;
    MyAVSrcType_e m_srcType = MyAVSrcType_e::None;
    // the picture is decoded only while a view is attached, so a video track counts too
    bool m_videoOut = false;
    bool m_videoTrack = false;

    SourceResolver m_resolver{m_ports};
    bool m_playAsked = false;
    bool m_stopped = false;      // stopped: the position stays 0 until the media moves again
    Generation m_openings;       // the newest opening of a song
    Generation m_polls;          // the start poll that timerDoPlay belongs to
    bool m_pollResuming = false; // the poll's resume is under way
    bool m_pollFirst = true;     // the poll has not resumed yet
    class GuardedSleep;
    std::list<GuardedSleep *> m_sleepers;                  // suspended in sleepWhileAlive or a fade
    std::list<std::unique_ptr<ClockTimer>> m_cacheTimers; // jobs waiting to copy their stream
    double m_volumeUserLast = 1;
    std::optional<QString> m_openFailure;
    std::optional<double> m_audioBitrate;
    QVariantMap m_audioParams;
    std::optional<QString> m_audioDevice;
    std::optional<QVariantList> m_audioDevices;
    std::optional<QVariantMap> m_track;
    std::optional<QVariantList> m_tracks;
    VolumeFade m_fade{*this, [this](qint64 ms) { return sleepWhileAlive(ms); }};
    TaskbarItem m_taskbarItem{m_ports};
    AliveToken m_alive;
};
