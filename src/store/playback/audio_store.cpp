/*
 * Ties the stored playback settings to the player that carries them out. Most setters normalise a
 * value, put it into its setting and pass it to the player, and loading sends many stored values
 * through the same setters. Volume, speed and pitch run the other way: the player is asked first
 * and the setting then takes what the player reports. Engine calls and database reads are
 * coroutines, either awaited or started with detach, so state can change across each wait. onInit
 * publishes the store and connects the player's signals, and onClose writes a pending volume
 * before it disposes of the player.
 */
#include "store/playback/audio_store.h"

#include "entity/record_json.h"

#include "database/manager/database.h"
#include "database/parse.h"
#include "quillon/store/store_setting_impl.h"
#include "store/sources/src_store.h"
#include "quillon/util/setting_keys/playback.h"
#include "quillon/util/logger.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Set by onInit and cleared by onClose or the destructor. The store is not owned through this
// pointer.
AudioStore *g_audioStore = nullptr;

// The texts that the audio effects 1 to 3 put into "af".
QString effectChain(int effect)
{
    // Effects 4 and 5 have no text here because setAudioEffect carries them out through the pitch.
    switch (effect) {
    case 1:
        return QStringLiteral("aecho=0.8:0.88:50:0.3");
    case 2:
        return QStringLiteral("aecho=0.8:0.88:500|800:0.3|0.2");
    case 3:
        return QStringLiteral("bass=f=100:g=1.5:w=10");
    default:
        return {};
    }
}

} // namespace

// Explicit instantiation emits the template's members for this type here, so code that sees only
// their declarations can link. A further setting type defined this way needs its own line.
template class MyStoreSetting<MyVolumeFadeType_e>;
template class MyStoreSetting<MyAutoFullScreen_e>;
template class MyStoreSetting<MyAudioGainSendBehavior_e>;
template class MyStoreSetting<MyAudioGainSendType_e>;
template class MyStoreSetting<WvnVideoConfig_c>;

AudioStore::AudioStore(QObject *parent)
    : MyStore(parent)
{
    // The player gets its way back to the store before the load handlers below are registered, so
    // it is in place when one of them calls the player.
    player = new WvnAudioPlayer_c(this);
    player->ports().audioStore = this;

    // the player follows the user's values as they load; the setting holds what it took
    speedSetting.loadWith([this](double v) {
        // The store and the value are parameters, not captures: parameters are copied into the
        // coroutine's frame, while captures would vanish with the lambda at the first suspension.
        // The false skips the save, as the value has just come from storage.
        detach([](AudioStore *self, double v) -> QCoro::Task<> {
            co_await self->player->setSpeed(v);
            self->follow(self->speedSetting, self->player->speed(), false);
        }(this, v), "AudioStore.initDo");
    });
    volumeSetting.loadWith([this](double v) {
        detach([](AudioStore *self, double v) -> QCoro::Task<> {
            co_await self->player->setVolume(v);
            self->follow(self->volumeSetting, self->player->volumeUserLast(), false);
        }(this, v), "AudioStore.initDo");
    });
    pitchSetting.loadWith([this](double v) {
        detach([](AudioStore *self, double v) -> QCoro::Task<> {
            co_await self->player->setPitch(v);
            self->follow(self->pitchSetting, self->player->pitch(), false);
        }(this, v), "AudioStore.initDo");
    });
    // a stored value that reaches the engine or is normalised goes through its setter
    loudnessEnhancerEnable.loadWith([this](bool v) { detach(loudnessEnhancer_setEnable(v), "AudioStore.initDo"); });
    enableAudioExclusive.loadWith([this](bool v) { setEnableAudioExclusive(v); });
    mpvHwdec.loadWith([this](const QString &v) { setMpvProperty_hwdec(v); });
    mpvAudioSamplerate.loadWith([this](int v) { setMpvProperty_audioSamplerate(v); });
    mpvAudioPitchCorrection.loadWith([this](bool v) { setMpvProperty_AudioPitchCorrection(v); });
    forwordRewindStep.loadWith([this](double v) { setForwordRewindStep(v); });
    enableMVAnime4K.loadWith([this](bool v) { setEnableMVAnime4K(v); });
    mvAnime4KMode.loadWith([this](const QString &v) { detach(setMVAnime4KMode(v), "AudioStore.initDo"); });
    audioGainSendType.loadWith([this](MyAudioGainSendType_e v) { setAudioGainSendType(v); });
    isShowLyricBtn.loadWith([this](bool v) { setIsShowLyricBtn(v); });
    // Registered after the pitch handler because effects 4 and 5 set the player's pitch too.
    audioEffect.loadWith([this](const std::optional<int> &v) { detach(setAudioEffect(v), "AudioStore.initDo"); });
}

AudioStore::~AudioStore()
{
    // The comparison keeps an old store that is being destroyed from clearing the pointer to a
    // newer one.
    if (g_audioStore == this)
        g_audioStore = nullptr;
}

// Gives null before onInit and after onClose.
AudioStore *AudioStore::to()
{
    return g_audioStore;
}

// Lets an ordinary setter start an engine write without becoming a coroutine. The setting keeps
// its value whatever the engine replies.
void AudioStore::sendProperty(const QString &name, const QString &value)
{
    // the store does not look at the engine's answer
    detach(player->setMKPlayerProperty(name, value), "AudioStore.setMKPlayerProperty");
}

// ---------------------------------------------------------------- lifecycle

void AudioStore::onInit()
{
    g_audioStore = this;
    // The worker doubles as the mark that onInit has run. A second call returns before the
    // connects, which would otherwise deliver each signal twice.
    if (srcTypeWorker) {
        EntityLog::audioStore().severe(MyLogItem(QStringLiteral("AudioStore.onInit"), {QStringLiteral("srcTypeWorker set twice")}));
        return;
    }
    srcTypeWorker = std::make_unique<MyEventDebounce_c<MyAVSrcType_e>>(200, [this](const MyAVSrcType_e &type) {
        if (type == MyAVSrcType_e::Video) {
            // The switch is read when the worker reports, not when the source changes. With it
            // off, a video source leaves the icon type as it was.
            if (enableMv)
                setIconShowType(MyIconShowType_e::Video);
        } else {
            setIconShowType(MyIconShowType_e::Photo);
        }
    });
    // The type is read at the moment of the signal and handed to the worker, so the callback does
    // not ask the player again later.
    connect(player, &WvnAudioPlayer_c::srcTypeChanged, this, [this] { srcTypeWorker->notify(player->srcType()); });
    connect(player, &WvnAudioPlayer_c::currentChanged, this, &AudioStore::onPlayerProgress);
    // the source store is made before this one
    if (!player->ports().src)
        player->ports().src = SrcStore::to();
    initAudioFocusEvent();
}

void AudioStore::initAudioFocusEvent()
{
    const auto run = [](AudioStore *self) -> QCoro::Task<> {
        // The player's own start has to complete before its audio session is requested. The store
        // comes in as a parameter because the lambda is gone once the coroutine suspends.
        co_await self->player->initDo();
        // there is no platform audio session to follow here
        co_await self->player->getAudioSessionAsync();
    };
    detach(run(this), "AudioStore.initAudioFocusEvent");
}

QCoro::Task<> AudioStore::initDo()
{
    co_await MyStore::initDo();

    // the setters started in order (the player's own values first) and not awaited
    co_await loadSettings();

    // Loading counts as finished once the handlers have been started; engine calls they detached
    // may still be running.
    finishLoad();
    EntityLog::audioStore().config(MyLogItem(QStringLiteral("AudioStore.initDo"), QStringList()));
}

QCoro::Task<> AudioStore::onClose()
{
    // a volume still settling keeps its row
    if (m_volumeSettle.isActive()) {
        // Cancelling first keeps the timer from starting a second save while this one is awaited.
        // The save also comes before the player is disposed of.
        m_volumeSettle.cancel();
        co_await volumeSetting.save();
    }
    co_await player->dispose();
    disposeRotationController();
    disposeWaveController();
    if (g_audioStore == this)
        g_audioStore = nullptr;
}

// ---------------------------------------------------------------- playback

QCoro::Task<> AudioStore::initCurrent()
{
    // The saved position is applied at most once in the life of the store; later songs start where
    // the player puts them.
    if (hasInitCurrent)
        co_return;
    // taken at once, so two songs reporting their durations quickly seek only once
    hasInitCurrent = true;
    // the position saved at the last exit is the song opening now; another one opened
    // while the row was read is left where it starts
    const QPointer<AudioStore> self(this);
    // The ticket identifies the opening in progress before the database read. If it differs
    // afterwards, another song has been opened and the saved position does not belong to it.
    const Generation::Ticket opening = player->openingTicket();
    const QList<qint64> keys{WvnSettingKey::PlayerCurrent};
    const auto rows = co_await WvnDataBase::singletion().gets(keys);
    // The store is tested first because player is reached through this, which must not be touched
    // once the store is gone.
    if (!self || player->openingTicket() != opening)
        co_return;
    // Stays empty when the read fails, the row is missing or its value is not delivered as an
    // integer, and then no seek happens. A stored 0 still seeks to 0.
    std::optional<qint64> ms;
    if (rows && !rows->isEmpty())
        WvnParse_c::parseSingletionEntityDB_int(rows->first(), [&](qint64 v) { ms = v; });
    if (ms) {
        auto seek = player->setCurrent(*ms);
        co_await seek;
    }
}

void AudioStore::firstPlayDo()
{
    if (!isFirstPlay)
        return;
    // Cleared before the work starts, so a further call does nothing.
    isFirstPlay = false;
    // Sends the speed the player already holds once more, now that playback starts.
    detach(player->setSpeed(player->speed()), "AudioStore.firstPlayDo");
    // The equaliser follows after a delay of 500. The false travels through initEQ and setEQlist
    // to the player, which receives it with the chain.
    m_firstPlayEQ.start(500, [this] { detach(initEQ(false), "AudioStore.initEQ"); });
}

// ---------------------------------------------------------------- the user's volume, speed and pitch

void AudioStore::follow(MyStoreSetting<double> &setting, double taken, bool write)
{
    // The setting takes the value the player accepted, not the one asked for: if the player cut 9
    // down to 4, the setting would hold 4. Callers pass false for write when the value came from
    // storage or will be saved later.
    setting.assign(taken);
    if (write)
        detach(setting.save(), "AudioStore.saveSetting");
}

QCoro::Task<> AudioStore::setVolume(double value, bool enableGain)
{
    // NaN is dropped before it can reach the player or the stored row.
    if (std::isnan(value))
        co_return;
    // The store can be destroyed while the player works, so its members are used again only after
    // this pointer has been tested.
    QPointer<AudioStore> self = this;
    co_await player->setVolume(value, true, enableGain);
    if (!self)
        co_return;
    follow(volumeSetting, player->volumeUserLast(), false);
    // Saving waits for volumeSettleMs, so a run of quick changes need not write a row for each
    // step. onClose saves at once if the timer is still active.
    m_volumeSettle.start(volumeSettleMs, [this] { detach(volumeSetting.save(), "AudioStore.saveSetting"); });
}

QCoro::Task<> AudioStore::muteVolume()
{
    // Muting twice must not overwrite the remembered volume with 0: from 0.6, two mutes and one
    // resume still ask for 0.6.
    if (player->volume() == 0)
        co_return;
    m_volumeBeforeMute = player->volume();
    co_await setVolume(0);
}

QCoro::Task<> AudioStore::resumeVolume()
{
    // Only a silent player is restored, so a volume raised since the mute is kept.
    if (player->volume() == 0)
        co_await setVolume(m_volumeBeforeMute);
}

QCoro::Task<> AudioStore::setSpeed(double value)
{
    if (std::isnan(value))
        co_return;
    QPointer<AudioStore> self = this;
    co_await player->setSpeed(value);
    // Unlike the volume, speed and pitch are saved right after the player has taken them.
    if (self)
        follow(speedSetting, player->speed(), true);
}

QCoro::Task<> AudioStore::setPitch(double value)
{
    if (std::isnan(value))
        co_return;
    QPointer<AudioStore> self = this;
    co_await player->setPitch(value);
    if (self)
        follow(pitchSetting, player->pitch(), true);
}

// Writes the milliseconds as decimal text under the key that initCurrent reads when the first song
// of the next run opens.
void AudioStore::keepPosition(qint64 ms)
{
    detach(WvnDataBase::setSingle(QString::number(ms), WvnSettingKey::PlayerCurrent), "AudioStore.keepPosition");
}

void AudioStore::setIconSrc(std::optional<MySrcImage_c> src)
{
    // The new source is in place before the signal, so a slot that reads it while dropping the old
    // cover sees the new one.
    iconSrc = std::move(src);
    emit coverImageDropped();
    update({QStringLiteral("iconSrc")});
}

void AudioStore::updateAudioInfo()
{
    update({QStringLiteral("audioInfo")});
}

void AudioStore::setIconShowType(MyIconShowType_e v)
{
    if (m_iconShowType != v) {
        m_iconShowType = v;
        emit iconShowTypeChanged();
    }
}

// Created on first use and reused until disposed of; the caller starts it. The value climbs evenly
// from 0 to 1 in 15 seconds and repeats without end, so after 3.75 seconds it is 0.25, a quarter
// turn.
QVariantAnimation *AudioStore::initRotationController()
{
    if (!m_rotationController) {
        auto *a = new QVariantAnimation(this);
        a->setStartValue(0.0);
        a->setEndValue(1.0); // one turn
        a->setDuration(15000);
        a->setLoopCount(-1);
        m_rotationController = a;
    }
    return m_rotationController;
}

// Runs from 0 to 1 once in 5 seconds, since the loop count stays at its default of one.
QVariantAnimation *AudioStore::initWaveController()
{
    if (!m_waveController) {
        auto *a = new QVariantAnimation(this);
        a->setStartValue(0.0);
        a->setEndValue(1.0);
        a->setDuration(5000);
        m_waveController = a;
    }
    return m_waveController;
}

void AudioStore::disposeRotationController()
{
    // Deleting null does nothing, so this also works when no controller was made or it is already
    // gone. A later init call makes a new one.
    delete m_rotationController.data();
    m_rotationController.clear();
}

void AudioStore::disposeWaveController()
{
    delete m_waveController.data();
    m_waveController.clear();
    // Sent even if no wave controller existed, so listeners can drop their own animations in
    // either case.
    emit pulseAnimationsDropped();
}

// ---------------------------------------------------------------- setters

QCoro::Task<> AudioStore::loudnessEnhancer_setEnable(std::optional<bool> value)
{
    // Decided once before the wait, so the engine and the setting get the same value even if the
    // setting changes meanwhile.
    const bool v = toggled(loudnessEnhancerEnable, value);
    auto send = player->setMKPlayerProperty(QStringLiteral("replaygain"), v ? QStringLiteral("track")
                                                                              : QStringLiteral("no"));
    co_await send;
    loudnessEnhancerEnable.set(v);
}

void AudioStore::setEnableIgnoreSuspend(std::optional<bool> value)
{
    enableIgnoreSuspend.set(toggled(enableIgnoreSuspend, value));
}

void AudioStore::setEnableIgnoreDurk(std::optional<bool> value)
{
    enableIgnoreDurk.set(toggled(enableIgnoreDurk, value));
}

QCoro::Task<> AudioStore::setEnableEqualizer(bool value, bool doInitEQ)
{
    // The switch changes before initEQ runs because initEQ and setEQlist both read it to choose
    // between the stored bands and an empty chain. The row is saved last.
    enableEqualizer.assign(value);
    update();
    if (doInitEQ)
        co_await initEQ();
    co_await enableEqualizer.save();
}

void AudioStore::setEnableAudioExclusive(std::optional<bool> value)
{
    // Set before the engine call because the next line reads the setting back to choose yes or no.
    enableAudioExclusive.set(toggled(enableAudioExclusive, value));
    sendProperty(QStringLiteral("audio-exclusive"), enableAudioExclusive ? QStringLiteral("yes") : QStringLiteral("no"));
}

void AudioStore::setMpvProperty_hwdec(const QString &value)
{
    // An unknown value turns hardware decoding off, and the setting takes that replacement too, so
    // the choice shown and the engine agree.
    mpvHwdec.set(MyMpvProperty_hwdec_e::isKnown(value) ? value : QStringLiteral("no"));
    sendProperty(QStringLiteral("hwdec"), mpvHwdec);
}

void AudioStore::setMpvProperty_audioSamplerate(qint64 value)
{
    // The range is tested before the narrowing cast: 4295011396 would otherwise become 44100 and
    // pass as known. An unlisted rate such as 44099 is replaced by 0.
    const bool known = value >= INT_MIN && value <= INT_MAX && MyMpvProperty_audioSamplerate_e::isKnown(int(value));
    mpvAudioSamplerate.set(known ? int(value) : 0);
    sendProperty(QStringLiteral("audio-samplerate"), QString::number(mpvAudioSamplerate));
}

void AudioStore::setMpvProperty_AudioPitchCorrection(std::optional<bool> value)
{
    mpvAudioPitchCorrection.set(toggled(mpvAudioPitchCorrection, value));
    sendProperty(QStringLiteral("audio-pitch-correction"),
                 mpvAudioPitchCorrection ? QStringLiteral("yes") : QStringLiteral("no"));
}

void AudioStore::setForwordRewindStep(double seconds)
{
    if (std::isnan(seconds))
        return;
    // A step of -5 becomes 0, while NaN has already returned and leaves the old step in place.
    forwordRewindStep.set(seconds < 0 ? 0.0 : seconds);
}

void AudioStore::setVolumeFade(MyVolumeFadeType_e value)
{
    volumeFadeType.set(value);
}

void AudioStore::setEnableMv(std::optional<bool> value)
{
    enableMv.set(toggled(enableMv, value));
}

void AudioStore::setAutoFullScreen(MyAutoFullScreen_e value)
{
    autoFullScreen.set(value);
}

void AudioStore::setEnableAutoBiliMV(std::optional<bool> value)
{
    enableAutoBiliMV.set(toggled(enableAutoBiliMV, value));
}

void AudioStore::setEnableMVAnime4K(std::optional<bool> value)
{
    // The switch is set first because setMVAnime4KMode reads it. Turning it off sends "no" with
    // saving disabled, so the chosen mode survives and comes back when the switch is turned on
    // again.
    enableMVAnime4K.set(toggled(enableMVAnime4K, value));
    detach(setMVAnime4KMode(enableMVAnime4K ? mvAnime4KMode.value() : QStringLiteral("no"), false),
           "AudioStore.setEnableMVAnime4K");
}

QCoro::Task<std::optional<WvnAudioWaveImage_c>> AudioStore::getAudioWave(SongEntity_c song, SongAudioSrc_c audioSrc,
                                                                         SongAudioSrc_c openedSrc, qint64 durationMs)
{
    auto getting = audioWaveCache.getAudioWave(std::move(song), std::move(audioSrc), std::move(openedSrc), durationMs);
    co_return co_await getting;
}

void AudioStore::updateAudioWave(WvnAudioWaveImage_c wave)
{
    m_audioWave = std::move(wave);
    update({QStringLiteral("audioWave")});
}

QCoro::Task<bool> AudioStore::post_addAudioWave(WvnAudioWaveImage_c wave, std::optional<QString> key,
                                                std::optional<SongAudioSrc_c> audioSrc, qint64 durationMs,
                                                SongInfoEntity_c info, std::optional<qint64> size)
{
    auto posting = WvnAudioWaveCache_c::post_addAudioWave(std::move(wave), std::move(key), std::move(audioSrc),
                                                          durationMs, std::move(info), size);
    co_return co_await posting;
}

// The result replaces "{?}" in the shader list. It has no trailing slash because each listed entry
// supplies one after the placeholder.
QString AudioStore::anime4KShaderFolder()
{
    return SrcStore::getPrivateDirectory() + QStringLiteral("/wavenest/") + QStringLiteral("anime4k/")
        + QStringLiteral("windows");
}

QCoro::Task<> AudioStore::setMVAnime4KMode(QString mode, bool saveMode)
{
    // With saveMode false only the engine is updated and the stored mode stays untouched.
    if (saveMode) {
        mvAnime4KMode.assign(mode);
        update();
        co_await mvAnime4KMode.save();
    }
    QString chain = MyMpvProperty_Anime4K_e::toContent(mode);
    // A mode can be chosen and saved while the switch is off; the engine then gets an empty list.
    if (!enableMVAnime4K) {
        chain.clear();
    } else if (!chain.isEmpty()) {
        // the engine takes a path list with this platform's separator
        const QString folder = anime4KShaderFolder();
        // Splitting comes before the folder is filled in because a Windows path has a colon after
        // its drive letter, which would cut the path in two.
        QStringList files = chain.split(u':');
        QStringList missing;
        for (QString &f : files) {
            f.replace(QStringLiteral("{?}"), folder);
            // The loop goes on after a missing file so that the warning names all of them.
            if (!QFileInfo::exists(f))
                missing << f;
        }
        if (missing.isEmpty()) {
            chain = files.join(QDir::listSeparator());
        } else {
            // an incomplete chain would stop the video; it plays unfiltered instead
            EntityLog::audioStore().warning(MyLogItem(QStringLiteral("Anime4K 着色器缺失"), missing));
            chain.clear();
        }
    }
    // An empty chain is sent as well, since that is what removes shaders set earlier.
    co_await player->setMKPlayerProperty(QStringLiteral("glsl-shaders"), chain);
}

void AudioStore::setDoPlayAfterLoadComplete(std::optional<bool> value)
{
    doPlayAfterLoadComplete.set(toggled(doPlayAfterLoadComplete, value));
}

void AudioStore::setAudioGainSendBehavior(MyAudioGainSendBehavior_e value)
{
    audioGainSendBehavior_.set(value);
}

void AudioStore::setAudioGainSendType(MyAudioGainSendType_e value)
{
    audioGainSendType.set(value);
    detach(player->setAudioSessionConfig(value), "AudioStore.setAudioGainSendType");
}

void AudioStore::setIsShowLyricBtn(std::optional<bool> value)
{
    // The value is assigned before the taskbar update so that the taskbar can read the new state.
    // The taskbar port may be null.
    isShowLyricBtn.assign(toggled(isShowLyricBtn, value));
    if (player->ports().taskbar)
        player->ports().taskbar->cUpdateState();
    update();
    detach(isShowLyricBtn.save(), "AudioStore.setIsShowLyricBtn");
}

void AudioStore::saveVideoConfig()
{
    detach(videoConfig.commit(), "AudioStore.saveVideoConfig");
}

QCoro::Task<> AudioStore::setAudioEffect(std::optional<int> effect)
{
    // Effects 4 and 5 work through the pitch and not through "af", so leaving either one puts the
    // pitch back to 1. An empty effect equals neither number.
    if (audioEffect.value() == 4 || audioEffect.value() == 5) {
        auto reset = player->setPitch(1);
        co_await reset;
    }
    if (!effect) {
        co_await player->setMKPlayerProperty(QStringLiteral("af"), QString());
    } else if (*effect >= 1 && *effect <= 3) {
        co_await player->setMKPlayerProperty(QStringLiteral("af"), effectChain(*effect));
    } else if (*effect == 4 || *effect == 5) {
        // Effect 4 raises the pitch to 1.08 and effect 5 lowers it to 0.92. This calls the player
        // directly, so pitchSetting and its row keep the user's own pitch.
        auto shift = player->setPitch(*effect == 4 ? 1.08 : 0.92);
        co_await shift;
    } else {
        co_return; // not an effect: field and row stay
    }
    // Recorded only after the engine calls, because the next change looks at this value to decide
    // whether the pitch needs resetting.
    audioEffect.set(effect);
}

// With the equaliser off it passes on an empty list without reading the database. Otherwise it
// reads the stored bands, and a missing, empty or unreadable row returns before the player is
// called.
QCoro::Task<> AudioStore::initEQ(bool doSetWhenEmpty)
{
    if (!enableEqualizer) {
        auto task = setEQlist(QList<MyEQConfigItem_c>(), doSetWhenEmpty);
        co_await task;
        co_return;
    }
    const QList<qint64> keys{WvnSettingKey::EQList};
    const auto rows = co_await WvnDataBase::singletion().gets(keys);
    const std::optional<QString> text = rows && !rows->isEmpty() ? WvnParse_c::value(rows->first()) : std::nullopt;
    if (!text || text->isEmpty())
        co_return;
    const auto json = JsonHelper::tryParse(*text);
    if (!json || !json->is_array())
        co_return;
    // Bands are collected first and handed over together, so one bad entry rejects the whole list
    // and a partial chain is never sent.
    QList<MyEQConfigItem_c> bands;
    try {
        for (const Json &e : *json)
            bands << MyEQConfigItem_c::fromJson(e);
    } catch (const std::exception &) {
        co_return; // the equaliser stays as it was
    }
    auto task = setEQlist(bands, doSetWhenEmpty);
    co_await task;
}

QCoro::Task<> AudioStore::setEQlist(QList<MyEQConfigItem_c> bands, bool doSetWhenEmpty)
{
    // The switch is read again here because it may have changed during the database read, and a
    // direct caller may pass bands while it is off.
    const QString chain = enableEqualizer ? MyEQConfigItem_c::toFilterChain(bands) : QString();
    // The chain goes to the player under the equaliser's own name. An empty one is passed on too,
    // together with doSetWhenEmpty.
    co_await player->setAfChain(QString::fromLatin1(equalizerAfName), chain, doSetWhenEmpty);
}
