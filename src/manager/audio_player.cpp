/*
 * Drives one mpv engine for the rest of the program. Engine reports connected in initPlayer become
 * observable values, and the handlers pass what matters on to the store, playlist, lyric and
 * plugin ports when these are installed. Playback requests go the other way: doPlay polls until
 * the engine is ready, then resume, pause and stop run their step either inside a volume fade or
 * directly after cancelling one. m_volumeUserLast is the level those paths return to, so passing
 * fade levels must not be written to it. Coroutines suspended in a sleep are woken by the
 * destructor and end by exception, which is why m_alive is reset before anything else goes.
 */
#include "manager/audio_player.h"

#include "entity/record_json.h"

#include "manager/mpv_engine.h"
#include "manager/video_output.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/setting_codec.h"

#include <algorithm>
#include <cmath>
#include <coroutine>

namespace {

// Tells whether a source type is opened from local data, where buffering progress has no meaning;
// onBufferReport relies on it.
bool playsLocally(MySrcType_e t)
{
    return SourceResolver::openingOf(t).isLocal();
}

} // namespace

// ---------------------------------------------------------------- small helpers

// A sleep on the clock that ends in WvnPlayerGone when the player goes meanwhile;
// a player that goes wakes its sleepers at once, so none is left hanging.
class WvnAudioPlayer_c::GuardedSleep {
public:
    // The watch is taken here, while the player certainly exists, so that await_resume can later
    // ask about it without touching the player.
    GuardedSleep(WvnAudioPlayer_c *player, qint64 ms)
        : m_player(player)
        , m_alive(player->m_alive.watch())
        , m_ms(ms)
    {
    }
    // the coroutine machinery may take a copy before suspending; only that copy sleeps
    GuardedSleep(const GuardedSleep &o)
        : m_player(o.m_player)
        , m_alive(o.m_alive)
        , m_ms(o.m_ms)
    {
    }
    GuardedSleep &operator=(const GuardedSleep &) = delete;
    // The sleep suspends even for 0 ms, so the coroutine goes on only through the timer or wake().
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        m_handle = h;
        // The list holds this object's address, so it is entered only now, by the instance that
        // really sleeps; an entry made in the constructor would also list copies that never
        // suspend.
        m_player->m_sleepers.push_back(this);
        m_timer.start(m_ms, [this] {
            // Leave the list before resuming: the coroutine may run to its end and destroy this
            // object, and the destructor of the player would then wake a dangling pointer.
            m_player->m_sleepers.remove(this);
            m_handle.resume();
        });
    }
    void await_resume() const
    {
        // Only the watch is read here, since m_player may already be dangling. The exception then
        // unwinds the coroutines awaiting this sleep.
        if (!m_alive)
            throw WvnPlayerGone();
    }
    void wake()
    {
        // Without the cancel the timer could resume the same handle a second time. The list is not
        // touched, because the destructor has already emptied it.
        m_timer.cancel();
        m_handle.resume();
    }

private:
    WvnAudioPlayer_c *m_player;
    AliveToken::Watch m_alive;
    qint64 m_ms;
    std::coroutine_handle<> m_handle;
    ClockTimer m_timer;
};

// A name keeps its place when its chain changes, so the filter order is stable. With a="x" and
// b="y" the joined text is "x,y"; setting a to "" gives "y", and setting a to "z" gives "z,y", not
// "y,z".
void MyMKProperty_c::setAf(const QString &name, const QString &chain)
{
    for (auto &entry : af) {
        if (entry.first == name) {
            entry.second = chain;
            return;
        }
    }
    af.append({name, chain});
}

std::optional<QString> MyMKProperty_c::afOf(const QString &name) const
{
    for (const auto &entry : af)
        if (entry.first == name)
            return entry.second;
    // No value means the name was never set; a name whose chain was emptied answers with an empty
    // string instead.
    return std::nullopt;
}

QString MyMKProperty_c::joinedAf() const
{
    QStringList parts;
    // Empty chains are skipped so that no stray comma reaches the engine's filter list.
    for (const auto &entry : af)
        if (!entry.second.isEmpty())
            parts << entry.second;
    return parts.join(u',');
}

MyPeriodicTimer::MyPeriodicTimer(qint64 periodMs, std::function<void()> tick)
    : m_period(periodMs)
    , m_tick(std::move(tick))
{
    arm();
}

void MyPeriodicTimer::arm()
{
    m_timer.start(m_period, [this] {
        // Armed again before the tick, so a tick that calls cancel() ends the series; arming
        // afterwards would undo that cancel. The period therefore counts from the start of a tick,
        // not from its end.
        arm();
        m_tick();
    });
}

QString wvnRealText(double value)
{
    return MySettingCodec<double>::text(value);
}

QCoro::Task<> WvnAudioPlayer_c::sleepWhileAlive(qint64 ms)
{
    GuardedSleep nap(this, ms);
    co_await nap;
}

// ---------------------------------------------------------------- construction

WvnAudioPlayer_c::WvnAudioPlayer_c(QObject *parent)
    : QObject(parent)
    , m_currentTimeThrottle(1000, [this](const qint64 &ms) { onPositionTick(ms); })
{
    m_volumeUserLast = m_volume;
    initPlayer();
}

WvnAudioPlayer_c::~WvnAudioPlayer_c()
{
    // The token goes first: a sleeper woken while it still held would take the player for living
    // and carry on with its step.
    m_alive.reset();
    // each sleeper ends in WvnPlayerGone without coming back here
    for (GuardedSleep *sleeper : std::exchange(m_sleepers, {}))
        sleeper->wake();
    // Waiting cache jobs and the start poll are dropped before the engine is deleted, so neither
    // can fire against it.
    m_cacheTimers.clear();
    m_timerDoPlay.reset();
    // the render context goes before the engine it draws from
    delete m_videoCtrl;
    m_videoCtrl = nullptr;
    delete m_mkPlayer;
    m_mkPlayer = nullptr;
}

void WvnAudioPlayer_c::initPlayer()
{
    m_mkPlayer = new MpvEngine(this);
    MpvEngine *e = m_mkPlayer;
    // The reports are connected before any setting is sent below, so the engine's answers to those
    // settings find their handlers.
    connect(e, &MpvEngine::playingReport, this, &WvnAudioPlayer_c::onPlayingReport);
    connect(e, &MpvEngine::completedReport, this, &WvnAudioPlayer_c::onCompletedReport);
    connect(e, &MpvEngine::positionReport, this, &WvnAudioPlayer_c::onPositionReport);
    connect(e, &MpvEngine::durationReport, this,
            [this](qint64 ms) { detach(_onUpdateDuration(ms), "WvnAudioPlayer_c._onUpdateDuration"); });
    connect(e, &MpvEngine::bufferReport, this, &WvnAudioPlayer_c::onBufferReport);
    connect(e, &MpvEngine::bufferingReport, this, [this](bool buffering) {
        setIsLoading(buffering);
        // the start poll need not wait for its next tick once the engine is ready
        if (!buffering && m_timerDoPlay)
            detach(startPollTick(m_polls.current()), "WvnAudioPlayer_c.startPollTick");
    });
    connect(e, &MpvEngine::volumeReport, this, &WvnAudioPlayer_c::onVolumeReport);
    connect(e, &MpvEngine::rateReport, this, [this](double v) {
        // a report queued before our newest request would undo it
        if (m_rateRequests == 0)
            setSpeedValue(v);
    });
    connect(e, &MpvEngine::pitchReport, this, &WvnAudioPlayer_c::setPitchValue);
    connect(e, &MpvEngine::errorReport, this, &WvnAudioPlayer_c::onErrorReport);
    connect(e, &MpvEngine::audioBitrateReport, this, &WvnAudioPlayer_c::onAudioBitrateReport);
    // Called after the new value is stored, so the store reads the current one when it looks at
    // the getters.
    const auto info = [this] {
        if (m_ports.audioStore)
            m_ports.audioStore->updateAudioInfo();
    };
    connect(e, &MpvEngine::audioParamsReport, this, [this, info](const QVariantMap &v) {
        m_audioParams = v;
        info();
    });
    connect(e, &MpvEngine::audioDeviceReport, this, [this, info](const QString &v) {
        m_audioDevice = v;
        info();
    });
    connect(e, &MpvEngine::audioDeviceListReport, this, [this, info](const QVariantList &v) {
        m_audioDevices = v;
        info();
    });
    connect(e, &MpvEngine::videoHeightReport, this, &WvnAudioPlayer_c::onVideoHeightReport);
    connect(e, &MpvEngine::trackReport, this, [this, info](const QVariantMap &v) {
        m_track = v;
        info();
    });
    connect(e, &MpvEngine::tracksReport, this, [this, info](const QVariantList &v) {
        onTracksReport(v);
        info();
    });

    // started in this order, none awaited
    const char *const what = "WvnAudioPlayer_c.initPlayer";
    detach(e->setPlaylistModeNone(), what);
    // Only values that differ from 1 are sent. The engine counts volume in percent, so 0.8 here is
    // 80 there.
    if (m_volume != 1)
        detach(e->setVolume(m_volume * 100), what);
    if (m_speed != 1)
        detach(e->setRate(m_speed), what);
    m_videoCtrl = new WvnVideoOutput_c(e, this);
    detach(e->setProperty(QStringLiteral("audio-display"), QStringLiteral("no")), what);
    // Matches volumeGainMax: 1.3 * 100 = 130. The two limits have to change together, or the
    // engine would cap a louder volume.
    detach(e->setProperty(QStringLiteral("volume-max"), QStringLiteral("130")), what);
    // With no usable audio device mpv then plays on into a null output instead of dropping the
    // audio.
    detach(e->setProperty(QStringLiteral("audio-fallback-to-null"), QStringLiteral("yes")), what);
    detach(e->setProperty(QStringLiteral("sub"), QStringLiteral("no")), what);
    detach(e->setProperty(QStringLiteral("sub-auto"), QStringLiteral("no")), what);
}

QCoro::Task<> WvnAudioPlayer_c::initDo()
{
    co_await setAudioSessionConfig(MyAudioGainSendType_e::Music);
}

QCoro::Task<> WvnAudioPlayer_c::dispose()
{
    // The poll and the fade end first, so that neither sends a command to an engine being disposed
    // of.
    m_timerDoPlay.reset();
    m_fade.cancel();
    // the video output lets go of its render context as the engine goes
    co_await m_mkPlayer->dispose();
}

// ---------------------------------------------------------------- observable values

void WvnAudioPlayer_c::setIsLoading(bool v)
{
    assign(m_isLoading, v, &WvnAudioPlayer_c::isLoadingChanged);
}

void WvnAudioPlayer_c::setCacheLength(double v)
{
    assign(m_cacheLength, v, &WvnAudioPlayer_c::cacheLengthChanged);
}

void WvnAudioPlayer_c::setCurrentValue(qint64 ms)
{
    assign(m_current, ms, &WvnAudioPlayer_c::currentChanged);
}

void WvnAudioPlayer_c::setState(WvnAudioState_e v)
{
    assign(m_state, v, &WvnAudioPlayer_c::stateChanged);
}

void WvnAudioPlayer_c::setSrcType(MyAVSrcType_e v)
{
    assign(m_srcType, v, &WvnAudioPlayer_c::srcTypeChanged);
}

void WvnAudioPlayer_c::setVolumeValue(double v)
{
    assign(m_volume, v, &WvnAudioPlayer_c::volumeChanged);
}

void WvnAudioPlayer_c::setSpeedValue(double v)
{
    assign(m_speed, v, &WvnAudioPlayer_c::speedChanged);
}

void WvnAudioPlayer_c::setPitchValue(double v)
{
    assign(m_pitch, v, &WvnAudioPlayer_c::pitchChanged);
}

void WvnAudioPlayer_c::setDurationValue(qint64 ms)
{
    assign(m_duration, ms, &WvnAudioPlayer_c::durationChanged);
}

// ---------------------------------------------------------------- engine reports

void WvnAudioPlayer_c::onPlayingReport(bool playing)
{
    // Not playing has three meanings. After the end of a song the state stays Completed; otherwise
    // a position of 0 reads as Stop and anything else, say 42000 ms, as Pause.
    if (playing) {
        setState(WvnAudioState_e::Play);
        detach(_onPlaying(), "WvnAudioPlayer_c._onPlaying");
    } else if (m_state != WvnAudioState_e::Completed) {
        setState(m_current != 0 ? WvnAudioState_e::Pause : WvnAudioState_e::Stop);
    }
}

void WvnAudioPlayer_c::onCompletedReport(bool completed)
{
    if (!completed)
        return;
    // Set before the completion policy runs, and it keeps a following not-playing report from
    // turning the end of the song into a pause.
    setState(WvnAudioState_e::Completed);
    _onPlayerCompleteDo();
}

void WvnAudioPlayer_c::onPositionReport(qint64 ms)
{
    // stopped, the position reads 0 whatever the paused engine reports late
    if (m_stopped)
        return;
    // The value follows each report, while the ports in onPositionTick hear of it through the 1000
    // ms throttle.
    setCurrentValue(ms);
    m_currentTimeThrottle.notify(ms);
}

void WvnAudioPlayer_c::onBufferReport(qint64 ms)
{
    // The bar is full only if all that plays is local; a local audio source with a streamed video
    // still shows buffering.
    if (m_playingAudioSrc && playsLocally(m_playingAudioSrc->info->type)
        && (!m_playingVideoSrc || playsLocally(m_playingVideoSrc->info->type))) {
        setCacheLength(1.0);
        return;
    }
    // The length is not known yet, and dividing by it would give no usable fraction.
    if (m_duration <= 0) {
        setCacheLength(0.0);
        return;
    }
    // With 30000 ms buffered of 240000 ms this gives 0.125; a report beyond the duration is held
    // at 1.0.
    const double x = double(ms) / double(m_duration);
    setCacheLength(x > 1 ? 1.0 : (x > 0 ? x : 0.0));
}

void WvnAudioPlayer_c::onVolumeReport(double engineVolume)
{
    // the engine's echo of a volume just set differs from it in the last bits at most
    const double v = engineVolume / 100;
    // A real difference changes the shown volume only. m_volumeUserLast stays, so the levels a
    // fade passes through never become the level it returns to.
    if (std::abs(v - m_volume) > 1e-9)
        setVolumeValue(v);
}

void WvnAudioPlayer_c::onErrorReport(const QString &, const QString &text)
{
    EntityLog::audioStore().severe(MyLogItem(QStringLiteral("播放事件监听出现错误"), {text}));
    // The report names no song, so the one current at this moment is taken now, before the error
    // handling can wait and the queue move on.
    const std::optional<qint64> sid = m_ports.playlist ? m_ports.playlist->currentSongSid() : std::nullopt;
    detach(_onPlayError(sid, true), "WvnAudioPlayer_c._onPlayError");
}

void WvnAudioPlayer_c::onAudioBitrateReport(double bitsPerSecond)
{
    m_audioBitrate = bitsPerSecond;
    if (m_ports.audioStore)
        m_ports.audioStore->updateAudioInfo();
    m_playingQuality.value = MyAudioQuality_c::fromBitRate(bitsPerSecond);
}

void WvnAudioPlayer_c::onVideoHeightReport(const QVariant &height)
{
    m_videoOut = height.isValid() && !height.isNull();
    updateSrcTypeFromEngine();
}

void WvnAudioPlayer_c::onTracksReport(const QVariantList &list)
{
    m_tracks = list;
    // mpv lists an embedded cover as a video track marked albumart; without that test a plain song
    // with a cover would count as video.
    m_videoTrack = std::any_of(list.begin(), list.end(), [](const QVariant &t) {
        const QVariantMap m = t.toMap();
        return m.value(QStringLiteral("type")).toString() == QLatin1String("video") &&
               !m.value(QStringLiteral("albumart")).toBool();
    });
    updateSrcTypeFromEngine();
}

// Without a view attached the engine decodes no picture and reports no video size, so
// the cover area would never offer the video that would attach one: a playing video
// track (not a cover picture) counts as video as well.
void WvnAudioPlayer_c::updateSrcTypeFromEngine()
{
    setSrcType(m_videoOut || m_videoTrack ? MyAVSrcType_e::Video : MyAVSrcType_e::OnlyAudio);
}

QCoro::Task<> WvnAudioPlayer_c::_onUpdateDuration(qint64 ms)
{
    setDurationValue(ms);
    // A length under one second updates the value and starts none of the work below, so a report
    // of 0 or 999 ms triggers no caching and no wave analysis.
    if (ms < 1000)
        co_return;
    if (m_ports.audioStore && !(m_ports.playlist && m_ports.playlist->hasInitIntent()))
        detach(m_ports.audioStore->initCurrent(), "AudioStore.initCurrent");
    // 900000 ms is 15 minutes; from that length on the current lyric is cleared while
    // isAutoServiceLyric() holds.
    if (m_ports.lyric && ms >= 900000 && m_ports.lyric->isAutoServiceLyric())
        m_ports.lyric->clearCurrentLyric();
    m_taskbarItem.updateDuration(ms);
    _tryCacheSource();
    detach(_tryGetAudioWave(), "WvnAudioPlayer_c._tryGetAudioWave");
}

QCoro::Task<> WvnAudioPlayer_c::_onPlaying()
{
    // a file asked to play while it still starts is loading until its sound comes
    setIsLoading(m_mkPlayer->isBuffering());
    if (m_ports.audioStore)
        m_ports.audioStore->onPlayerPlaying();
    co_return;
}

void WvnAudioPlayer_c::onPositionTick(qint64 ms)
{
    if (m_ports.plugin)
        m_ports.plugin->notifyPlayPosition(ms);
    if (m_ports.audioStore)
        m_ports.audioStore->keepPosition(ms);
    // The playlist is given whole seconds: 61500 ms becomes 61.
    if (m_ports.playlist && m_ports.playlist->isSonglistAutoScroll())
        m_ports.playlist->songlistScrollPostion_addTime(ms / 1000);
}

// ---------------------------------------------------------------- engine access

std::optional<SongAudioSrc_c> WvnAudioPlayer_c::audioSrc() const
{
    // Covers the time before any list is set as well as an index outside it, so callers only have
    // to test the optional.
    if (!m_audioSrcList || m_audioSrcIndex < 0 || m_audioSrcIndex >= m_audioSrcList->size())
        return std::nullopt;
    return m_audioSrcList->at(m_audioSrcIndex);
}

QCoro::Task<bool> WvnAudioPlayer_c::isReadyPlay()
{
    co_return m_mkPlayer->isReadyToPlay();
}

QCoro::Task<> WvnAudioPlayer_c::setMKPlayerProperty(QString name, QString value)
{
    if (!m_mkPlayer->isValid())
        co_return;
    co_await m_mkPlayer->setProperty(name, value);
}

std::optional<int> WvnAudioPlayer_c::setMKCommand(const QString &text)
{
    // An empty answer means the command was not sent; a number is the engine's own answer.
    if (!m_mkPlayer->isValid())
        return std::nullopt;
    return m_mkPlayer->commandString(text);
}

QCoro::Task<> WvnAudioPlayer_c::setMKProperty_af(bool force)
{
    const QString joined = m_mkProperty.joinedAf();
    // Emptying the last chain needs force, because without it nothing is sent and the engine keeps
    // the filters it had.
    if (joined.isEmpty() && !force)
        co_return;
    co_await m_mkPlayer->setAudioFilters(joined);
}

QCoro::Task<> WvnAudioPlayer_c::setAfChain(QString name, QString chain, bool force)
{
    // The chain is remembered even when nothing is sent now, and goes along with the next joined
    // text.
    m_mkProperty.setAf(name, chain);
    co_await setMKProperty_af(force);
}

QCoro::Task<> WvnAudioPlayer_c::setAudioTrack(QString id)
{
    co_await m_mkPlayer->setAudioTrack(id);
}

QCoro::Task<std::optional<QVariant>> WvnAudioPlayer_c::getAudioSessionAsync()
{
    co_return std::nullopt;
}

// There is no platform audio-focus object on this desktop: a claim counts as granted
// and a configuration is not applied.
QCoro::Task<bool> WvnAudioPlayer_c::setAudioSessionActive()
{
    co_return true;
}

QCoro::Task<bool> WvnAudioPlayer_c::setAudioSessionConfig(MyAudioGainSendType_e)
{
    co_return false;
}

QCoro::Task<bool> WvnAudioPlayer_c::openMedia(QString uri, MyHeaders headers)
{
    // A new media may move the position again; left set, the flag would make onPositionReport drop
    // all its reports.
    m_stopped = false;
    if (m_openWithoutEngine && !m_mkPlayer->isStarted()) {
        // Here true means that the media was accepted, not that it opened. Nothing loads until the
        // engine starts, so the loading mark is taken off.
        m_mkPlayer->openWhenStarted(uri, headers);
        setIsLoading(false);
        co_return true;
    }
    co_return co_await m_mkPlayer->open(uri, headers) >= 0;
}

// ---------------------------------------------------------------- playback control

MyVolumeFadeType_e WvnAudioPlayer_c::volumeFade() const
{
    return m_ports.audioStore ? m_ports.audioStore->volumeFade() : MyVolumeFadeType_e::Awaly;
}

bool WvnAudioPlayer_c::decideFade(std::optional<bool> doAnimiated) const
{
    // A caller's explicit choice wins over the fade setting.
    return doAnimiated ? *doAnimiated : WvnPlaybackEnums::fadesOnPlayPause(volumeFade());
}

void WvnAudioPlayer_c::doPlay()
{
    m_playAsked = true;
    // A new ticket makes ticks of an earlier poll stale, so the flags reset below belong to this
    // poll alone.
    const Generation::Ticket poll = m_polls.next();
    m_pollResuming = false;
    m_pollFirst = true;
    createTimerDoPlay(std::make_unique<MyPeriodicTimer>(
        200, [this, poll] { detach(startPollTick(poll), "WvnAudioPlayer_c.startPollTick"); }));
    // Saves the 200 ms until the first tick when the engine is ready already.
    if (m_mkPlayer->isReadyToPlay())
        detach(startPollTick(poll), "WvnAudioPlayer_c.startPollTick");
}

void WvnAudioPlayer_c::createTimerDoPlay(std::unique_ptr<MyPeriodicTimer> timer)
{
    setIsLoading(true);
    m_timerDoPlay = std::move(timer);
}

void WvnAudioPlayer_c::removeTimerDoPlay()
{
    // No new ticket is taken; a tick still under way stops because it finds m_timerDoPlay empty.
    m_timerDoPlay.reset();
    setIsLoading(false);
}

QCoro::Task<> WvnAudioPlayer_c::startPollTick(Generation::Ticket poll)
{
    // a tick during the poll's own resume has nothing to add
    if (!m_polls.isCurrent(poll) || !m_timerDoPlay || m_pollResuming)
        co_return;
    if (!co_await isReadyPlay())
        co_return;
    // Asked again because a pause or a newer doPlay may have come in during the await.
    if (!m_polls.isCurrent(poll) || !m_timerDoPlay || m_pollResuming)
        co_return;
    // This start follows the setting for switching songs, not the one for play and pause. It is
    // handed to resume as an explicit choice, so decideFade takes it as it is.
    const bool fade = m_pollFirst && WvnPlaybackEnums::fadesOnSwitch(volumeFade());
    m_pollFirst = false;
    // A fade can outlast the 200 ms period, and ticks arriving meanwhile must not resume a second
    // time.
    m_pollResuming = true;
    co_await resume(fade);
    if (!m_polls.isCurrent(poll))
        co_return; // a newer poll owns the timer now
    m_pollResuming = false;
    // the poll ends; a file still starting is loading until its sound comes
    m_timerDoPlay.reset();
    setIsLoading(m_mkPlayer->isBuffering());
}

bool WvnAudioPlayer_c::_handleDurationToNextSong()
{
    // With a duration of 240000 ms, 239600 leaves 400 ms and moves on, while 239400 leaves 600 ms
    // and does not. Media shorter than a second never qualifies. The answer is true even without a
    // playlist, so the caller ends its own action either way.
    if (m_duration / 1000 > 0 && m_duration - m_current <= 500) {
        if (m_ports.playlist)
            m_ports.playlist->notifyMustToNextSong(false);
        return true;
    }
    return false;
}

QCoro::Task<> WvnAudioPlayer_c::resumeStep()
{
    const auto behavior = m_ports.audioStore ? m_ports.audioStore->audioGainSendBehavior()
                                           : MyAudioGainSendBehavior_e::SendAndCheck;
    if (behavior == MyAudioGainSendBehavior_e::SendAndCheck) {
        // The claim is awaited before any flag changes, so a refusal leaves the player as it was.
        // With Send it is made but not waited for, and other behaviors make none.
        if (!co_await setAudioSessionActive())
            co_return;
    } else if (behavior == MyAudioGainSendBehavior_e::Send) {
        detach(setAudioSessionActive(), "WvnAudioPlayer_c.setAudioSessionActive");
    }
    // Cleared before the play command, so position reports that arrive while it is awaited are not
    // dropped.
    m_stopped = false;
    m_playAsked = true;
    co_await m_mkPlayer->play();
    m_taskbarItem.updateState();
}

QCoro::Task<> WvnAudioPlayer_c::pauseStep()
{
    co_await m_mkPlayer->pause();
    if (m_ports.plugin)
        m_ports.plugin->setAudioWaveValue(0);
}

QCoro::Task<> WvnAudioPlayer_c::stopStep()
{
    co_await m_mkPlayer->pause();
    // Set before the position is zeroed, so a late report cannot overwrite the 0. The throttle is
    // told directly because onPositionReport ignores everything while stopped. The media stays
    // open, only paused.
    m_stopped = true;
    m_currentTimeThrottle.notify(0);
    setCurrentValue(0);
    if (m_ports.plugin)
        m_ports.plugin->setAudioWaveValue(0);
}

QCoro::Task<> WvnAudioPlayer_c::resume(std::optional<bool> doAnimiated, bool autoHandleDurationToNextSong)
{
    if (autoHandleDurationToNextSong && _handleDurationToNextSong())
        co_return;
    // Nothing is open: the current song's open failed (its file was gone at start, say)
    // or none was made. The song is opened again and plays, or fails as any song does;
    // a play sent to the empty engine would leave the player showing play in silence.
    if (!m_mkPlayer->hasMedia() && m_ports.playlist && m_ports.playlist->currentSong()) {
        m_ports.playlist->replayCurrentSong();
        co_return;
    }
    if (decideFade(doAnimiated)) {
        const Step step = [this] { return resumeStep(); };
        // Rises from 0 to the user's level, with the play command passed as the step that comes
        // before the change, so the sound starts silent.
        auto fade = animatedVolumeChange(m_volumeUserLast, 0, step);
        co_await fade;
        co_return;
    }
    // A cancelled fade leaves the volume at some level on the way. It is put back without
    // recording it as a user choice, and with gain allowed, since a user level of 1.2 would
    // otherwise be clamped to 1.0.
    if (m_fade.cancel()) {
        auto restore = setVolume(m_volumeUserLast, false, true);
        co_await restore;
    }
    co_await resumeStep();
}

QCoro::Task<> WvnAudioPlayer_c::pause(std::optional<bool> doAnimiated, bool autoHandleDurationToNextSong)
{
    if (autoHandleDurationToNextSong && _handleDurationToNextSong())
        co_return;
    if (m_ports.audioStore)
        m_ports.audioStore->onPlayerPause();
    // A start poll left running would resume the song just after this pause.
    removeTimerDoPlay();
    const bool fade = decideFade(doAnimiated);
    // The state and the taskbar change at once, while the sound may still be fading out and the
    // engine still playing.
    setState(WvnAudioState_e::Pause);
    m_taskbarItem.updateState();
    if (fade) {
        const Step step = [this] { return pauseStep(); };
        auto task = animatedVolumeChange(0, m_volumeUserLast, {}, step);
        co_await task;
        co_return;
    }
    // Here the engine pauses first and the volume comes back afterwards; the other order would let
    // the song jump to full level for a moment before it falls silent.
    const bool wasFading = m_fade.cancel();
    co_await pauseStep();
    if (wasFading) {
        auto restore = setVolume(m_volumeUserLast, false, true);
        co_await restore;
    }
}

QCoro::Task<> WvnAudioPlayer_c::stop(std::optional<bool> doAnimiated)
{
    // Same course as pause, except that the store is not told through onPlayerPause, there is no
    // jump to the next song near the end, and stopStep also zeroes the position.
    removeTimerDoPlay();
    const bool fade = decideFade(doAnimiated);
    setState(WvnAudioState_e::Stop);
    m_taskbarItem.updateState();
    if (fade) {
        const Step step = [this] { return stopStep(); };
        auto task = animatedVolumeChange(0, m_volumeUserLast, {}, step);
        co_await task;
        co_return;
    }
    const bool wasFading = m_fade.cancel();
    co_await stopStep();
    if (wasFading) {
        auto restore = setVolume(m_volumeUserLast, false, true);
        co_await restore;
    }
}

QCoro::Task<> WvnAudioPlayer_c::playOrPause(std::optional<bool> doAnimiated, bool autoHandleDurationToNextSong)
{
    // Anything but Play resumes, including Stop and Completed.
    if (m_state == WvnAudioState_e::Play)
        co_await pause(doAnimiated, autoHandleDurationToNextSong);
    else
        co_await resume(doAnimiated, autoHandleDurationToNextSong);
}

QCoro::Task<> WvnAudioPlayer_c::animatedVolumeChange(double target, double start, Step onBeforeDown, Step onAfterDown)
{
    co_await m_fade.run(target, start, std::move(onBeforeDown), std::move(onAfterDown));
}

QCoro::Task<> WvnAudioPlayer_c::setVolume(double value, bool doFlushVolumeUserLast, bool enableGain)
{
    // std::clamp lets NaN through, so it has to be turned away before the clamp.
    if (std::isnan(value))
        co_return;
    // 1.2 becomes 1.0 without gain and stays 1.2 with it, which the engine receives as 120.
    value = std::clamp(value, 0.0, enableGain ? volumeGainMax : volumeMax);
    co_await m_mkPlayer->setVolume(value * 100);
    // the user's volume first: those told of the change read it
    const bool userChanged = doFlushVolumeUserLast && m_volumeUserLast != value;
    if (doFlushVolumeUserLast)
        m_volumeUserLast = value;
    // A fade may be passing 0.5 just as the user picks 0.5: m_volume is equal already but the
    // user's level is new, so the signal is still sent for those who read volumeUserLast.
    if (m_volume != value)
        setVolumeValue(value);
    else if (userChanged)
        emit volumeChanged();
}

QCoro::Task<> WvnAudioPlayer_c::setSpeed(double value)
{
    if (std::isnan(value))
        co_return;
    value = std::clamp(value, speedMin, speedMax);
    // Shown at once, before the engine answers. While requests are pending the rate reports are
    // ignored, so with 1.5 and then 2.0 under way an arriving 1.5 cannot undo the 2.0.
    setSpeedValue(value);
    {
        // counted down however the request ends, unless the player went meanwhile
        ++m_rateRequests;
        struct Answered {
            WvnAudioPlayer_c *p;
            AliveToken::Watch alive;
            ~Answered()
            {
                if (alive)
                    --p->m_rateRequests;
            }
        } answered{this, m_alive.watch()};
        auto request = m_mkPlayer->setRate(value);
        co_await request;
    }
}

QCoro::Task<> WvnAudioPlayer_c::shiftSpeed(double delta)
{
    // Quick shifts add up because setSpeed updates m_speed before it waits: two of 0.25 from 1.0
    // give 1.5. The clamp in setSpeed limits the sum.
    co_await setSpeed(m_speed + delta);
}

QCoro::Task<> WvnAudioPlayer_c::setPitch(double value)
{
    if (std::isnan(value))
        co_return;
    value = std::clamp(value, pitchMin, pitchMax);
    // Set ahead of the engine's answer; a later pitch report replaces it with the engine's own
    // value.
    setPitchValue(value);
    co_await m_mkPlayer->setPitch(value);
}

QCoro::Task<> WvnAudioPlayer_c::setCurrent(qint64 ms, bool checkEnd)
{
    // With checkEnd the target stays at least 5 s before the end: 238000 of 240000 ms becomes
    // 235000, and in a song of 3000 ms, or while the duration is still 0, it becomes 0. Without
    // checkEnd only the lower bound is enforced here.
    qint64 target = ms;
    if (target < 0)
        target = 0;
    else if (checkEnd && m_duration - target < 5000)
        target = std::max<qint64>(0, m_duration - 5000);
    // Cleared before the seek, so that after a stop the reports of the new position get through.
    m_stopped = false;
    co_await m_mkPlayer->seek(target);
}

QCoro::Task<> WvnAudioPlayer_c::shiftCurrent(qint64 offsetMs, bool checkEnd)
{
    // After a stop m_current is 0, so the offset then counts from the start of the song.
    co_await setCurrent(m_current + offsetMs, checkEnd);
}

QCoro::Task<> WvnAudioPlayer_c::setCurrentPercent(double fraction, bool checkEnd)
{
    // NaN counts as the start, since the clamp would not remove it. With 240000 ms, 0.5 gives
    // 120000, and 1.0 with checkEnd ends up at 235000.
    const double f = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    co_await setCurrent(qint64(f * double(m_duration)), checkEnd);
}
