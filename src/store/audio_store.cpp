/*
 * Keeps the playback settings, passes them to the audio player and stores each in its own settings
 * row. onInit publishes the instance and connects the player; initDo then reads the rows in one
 * request and applies most of them through the same setters the interface uses, so restoring a
 * value also sends it to the engine where that setter does so. The equaliser bands and the last
 * position are not part of that: they are read later, by initEQ and initCurrent. Engine calls and
 * row writes are asynchronous, and many are started without waiting for their result.
 */
#include "store/audio_store.h"

#include "entity/record_json.h"

#include "database/manager/database.h"
#include "database/parse.h"
#include "store/src_store.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Set by onInit, not by the constructor, so to() answers null before that and again after onClose.
AudioStore *g_instance = nullptr;

// The texts that the audio effects 1 to 3 put into "af".
QString effectChain(int effect)
{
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

AudioStore::AudioStore(QObject *parent)
    : MyStore(parent)
{
    player = new WvnAudioPlayer_c(this);
    player->ports.audioStore = this;
}

AudioStore::~AudioStore()
{
    // Cleared only while it still points here, so destroying an old store does not unpublish a
    // newer one.
    if (g_instance == this)
        g_instance = nullptr;
}

AudioStore *AudioStore::to()
{
    return g_instance;
}

void AudioStore::sendProperty(const QString &name, const QString &value)
{
    // the store does not look at the engine's answer
    detach(player->setMKPlayerProperty(name, value), "AudioStore.setMKPlayerProperty");
}

// The write is started and not awaited. A value of none is passed on as it is; setAudioEffect uses
// that for "no effect".
void AudioStore::writeRow(qint64 key, std::optional<QString> value)
{
    WvnDataBase::setSingle(std::move(value), key);
}

// ---------------------------------------------------------------- lifecycle

void AudioStore::onInit()
{
    g_instance = this;
    // A second call ends here, before the signals would be connected twice and each change handled
    // twice.
    if (srcTypeWorker) {
        EntityLog::audioStore().severe(MyLogItem(QStringLiteral("AudioStore.onInit"), {QStringLiteral("srcTypeWorker set twice")}));
        return;
    }
    // A video source changes the icon only while enableMv is on; with it off, the icon type stays
    // as it was. Any other kind of source goes back to the photo.
    srcTypeWorker = std::make_unique<MyEventDebounce_c<MyAVSrcType_e>>(200, [this](const MyAVSrcType_e &type) {
        if (type == MyAVSrcType_e::Video) {
            if (enableMv)
                setIconShowType(MyIconShowType_e::Video);
        } else {
            setIconShowType(MyIconShowType_e::Photo);
        }
    });
    connect(player, &WvnAudioPlayer_c::srcTypeChanged, this, [this] { srcTypeWorker->notify(player->srcType()); });
    connect(player, &WvnAudioPlayer_c::currentChanged, this, &AudioStore::onPlayerProgress);
    // the source store is made before this one
    if (!player->ports.src)
        player->ports.src = SrcStore::to();
    initAudioFocusEvent();
    installPlayerCallbacks();
}

void AudioStore::initAudioFocusEvent()
{
    // The lambda captures nothing and takes the store as an argument on purpose. A coroutine
    // copies its parameters into its own frame, but captures live in the lambda object, which is
    // gone once this method returns while the coroutine may still be waiting.
    const auto run = [](AudioStore *self) -> QCoro::Task<> {
        co_await self->player->initDo();
        // there is no platform audio session to follow here
        co_await self->player->getAudioSessionAsync();
    };
    detach(run(this), "AudioStore.initAudioFocusEvent");
}

QCoro::Task<> AudioStore::initDo()
{
    co_await MyStore::initDo();

    // The order of the keys is free, but a key must be listed here to be restored: the lookup
    // below finds a row by the key's position in this list.
    static const QList<qint64> keys{RowSpeed,
                                    RowLoudnessEnhancer,
                                    RowIgnoreSuspend,
                                    RowIgnoreDurk,
                                    RowEqualizer,
                                    RowVolume,
                                    RowAudioExclusive,
                                    RowHwdec,
                                    RowAudioSamplerate,
                                    RowAudioPitchCorrection,
                                    RowForwordRewindStep,
                                    RowVolumeFade,
                                    RowPitch,
                                    RowEnableMv,
                                    RowAutoFullScreen,
                                    RowAutoBiliMV,
                                    RowMVAnime4K,
                                    RowMVAnime4KMode,
                                    RowPlayAfterLoadComplete,
                                    RowAudioGainSendBehavior,
                                    RowAudioGainSendType,
                                    RowShowLyricBtn,
                                    RowVideoConfig,
                                    RowAudioEffect};
    const auto read = co_await WvnDataBase::singletion().gets(keys);
    const auto row = [&](qint64 key) -> std::optional<SingletionEntityDB> {
        const qsizetype i = keys.indexOf(key);
        // A failed read, a key not in the list and an answer shorter than the list all come out as
        // no row, so the setting keeps its default.
        if (!read || i < 0 || i >= read->size())
            return std::nullopt;
        return read->at(i);
    };
    using P = WvnParse_c;

    // The value is carried out of the callback first, because the callback is a plain lambda and
    // cannot await the player. Volume and pitch below do the same.
    std::optional<double> speed;
    P::parseSingletionEntityDB_double(row(RowSpeed), [&](double v) { speed = v; });
    if (speed && *speed != 1) {
        auto task = player->setSpeed(*speed);
        co_await task;
    }
    P::parseSingletionEntityDB_bool(
        row(RowLoudnessEnhancer), [this](bool v) { loudnessEnhancer_setEnable(v); }, !loudnessEnhancerEnable);
    P::parseSingletionEntityDB_bool(
        row(RowIgnoreSuspend), [this](bool v) { setEnableIgnoreSuspend(v); }, !enableIgnoreSuspend);
    P::parseSingletionEntityDB_bool(
        row(RowIgnoreDurk), [this](bool v) { setEnableIgnoreDurk(v); }, !enableIgnoreDurk);
    // False leaves the bands alone for now. Only the switch is restored here; the filter chain is
    // built at the first playback, see firstPlayDo.
    P::parseSingletionEntityDB_bool(
        row(RowEqualizer), [this](bool v) { setEnableEqualizer(v, false); }, !enableEqualizer);
    std::optional<double> volume;
    P::parseSingletionEntityDB_double(row(RowVolume), [&](double v) { volume = v; });
    if (volume && *volume != 1) {
        auto task = player->setVolume(*volume);
        co_await task;
    }
    P::parseSingletionEntityDB_bool(
        row(RowAudioExclusive), [this](bool v) { setEnableAudioExclusive(v); }, !enableAudioExclusive);
    // Called with or without a row, unlike its neighbours, so the engine gets a decoding mode at
    // every start.
    setMpvProperty_hwdec(P::value(row(RowHwdec)).value_or(QStringLiteral("auto-safe")));
    P::parseSingletionEntityDB_int(row(RowAudioSamplerate), [this](qint64 v) { setMpvProperty_audioSamplerate(v); });
    P::parseSingletionEntityDB_bool(
        row(RowAudioPitchCorrection), [this](bool v) { setMpvProperty_AudioPitchCorrection(v); },
        !mpvAudioPitchCorrection);
    P::parseSingletionEntityDB_double(row(RowForwordRewindStep), [this](double v) { setForwordRewindStep(v); });
    P::parseSingletionEntityDB_fromInt(
        row(RowVolumeFade), &WvnPlaybackEnums::fadeToEnum, [this](MyVolumeFadeType_e v) { setVolumeFade(v); });
    std::optional<double> pitch;
    P::parseSingletionEntityDB_double(row(RowPitch), [&](double v) { pitch = v; });
    if (pitch) {
        auto task = player->setPitch(*pitch, false);
        co_await task;
    }
    P::parseSingletionEntityDB_bool(row(RowEnableMv), [this](bool v) { setEnableMv(v); }, !enableMv);
    P::parseSingletionEntityDB_fromInt(row(RowAutoFullScreen), &MyAudioSettingEnums::autoFullScreenToEnum,
                                       [this](MyAutoFullScreen_e v) { setAutoFullScreen(v); });
    P::parseSingletionEntityDB_bool(
        row(RowAutoBiliMV), [this](bool v) { setEnableAutoBiliMV(v); }, !enableAutoBiliMV);
    // The switch is restored before the mode, because setMVAnime4KMode sends an empty chain while
    // the switch is off.
    P::parseSingletionEntityDB_bool(
        row(RowMVAnime4K), [this](bool v) { setEnableMVAnime4K(v); }, !enableMVAnime4K);
    if (const auto mode = P::value(row(RowMVAnime4KMode)))
        setMVAnime4KMode(*mode);
    P::parseSingletionEntityDB_bool(
        row(RowPlayAfterLoadComplete), [this](bool v) { setDoPlayAfterLoadComplete(v); }, !doPlayAfterLoadComplete);
    P::parseSingletionEntityDB_fromInt(row(RowAudioGainSendBehavior), &WvnPlaybackEnums::gainBehaviorToEnum,
                                       [this](MyAudioGainSendBehavior_e v) { setAudioGainSendBehavior(v); });
    P::parseSingletionEntityDB_fromInt(row(RowAudioGainSendType), &WvnPlaybackEnums::gainTypeToEnum,
                                       [this](MyAudioGainSendType_e v) { setAudioGainSendType(v); });
    P::parseSingletionEntityDB_bool(
        row(RowShowLyricBtn), [this](bool v) { setIsShowLyricBtn(v); }, !isShowLyricBtn);
    // Assigned directly, so restoring the video settings does not write their row again;
    // saveVideoConfig does that on request.
    if (const auto text = P::value(row(RowVideoConfig)))
        videoConfig = WvnVideoConfig_c::fromJsonStr(*text);
    // Must come after the stored pitch: effects 4 and 5 work by setting the pitch, and restoring
    // the pitch later would overwrite them.
    P::parseSingletionEntityDB_int(row(RowAudioEffect), [this](qint64 v) { setAudioEffect(int(v)); });

    finishLoad();
    EntityLog::audioStore().config(MyLogItem(QStringLiteral("AudioStore.initDo"), QStringList()));
}

QCoro::Task<> AudioStore::onClose()
{
    // The player is shut down while to() still answers this store, so code that runs during the
    // shutdown can reach it.
    co_await player->dispose();
    disposeRotationController();
    disposeWaveController();
    if (g_instance == this)
        g_instance = nullptr;
}

// ---------------------------------------------------------------- playback

QCoro::Task<> AudioStore::initCurrent()
{
    if (hasInitCurrent)
        co_return;
    // taken at once, so two songs reporting their durations quickly seek only once
    hasInitCurrent = true;
    const QList<qint64> keys{RowCurrent};
    const auto rows = co_await WvnDataBase::singletion().gets(keys);
    std::optional<qint64> ms;
    if (rows && !rows->isEmpty())
        WvnParse_c::parseSingletionEntityDB_int(rows->first(), [&](qint64 v) { ms = v; });
    // Without a stored position nothing is sought, and the flag set above stays set, so later
    // calls do not read the row again.
    if (ms) {
        auto seek = player->setCurrent(*ms);
        co_await seek;
    }
}

void AudioStore::firstPlayDo()
{
    if (!isFirstPlay)
        return;
    isFirstPlay = false;
    // The speed already in force is sent once more when playback first begins.
    detach(player->setSpeed(player->speed()), "AudioStore.firstPlayDo");
    // initDo restored only the equaliser's switch; this is where the stored bands are read and
    // turned into a filter chain.
    m_firstPlayEQ.start(500, [this] { detach(initEQ(false), "AudioStore.initEQ"); });
}

void AudioStore::setIconSrc(std::optional<MySrcImage_c> src)
{
    // Stored before the signals go out, so a handler that reads iconSrc sees the new image.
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

QVariantAnimation *AudioStore::initRotationController()
{
    // Created on first use and then shared; after a dispose the next call makes a new one. It is
    // returned without being started, so the caller has to start it. One turn takes 15 seconds,
    // and a loop count of -1 repeats it until it is stopped.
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

QVariantAnimation *AudioStore::initWaveController()
{
    if (!m_waveController) {
        // No loop count is set, so it keeps Qt's default of one pass: 0 to 1 in 5 seconds, then it
        // stops.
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
    // Deleted at once rather than on the next event loop pass. Deleting null does nothing, so a
    // repeated dispose is harmless.
    delete m_rotationController.data();
    m_rotationController.clear();
}

void AudioStore::disposeWaveController()
{
    delete m_waveController.data();
    m_waveController.clear();
    // Sent even when no wave animation existed.
    emit pulseAnimationsDropped();
}

// ---------------------------------------------------------------- setters

QCoro::Task<> AudioStore::loudnessEnhancer_setEnable(std::optional<bool> value)
{
    // No value means toggle. The new state is worked out first but put into the field only after
    // the engine call has returned, unlike the setters built on assignSwitch, which change the
    // field at once.
    const bool v = value.value_or(!loudnessEnhancerEnable);
    auto send = player->setMKPlayerProperty(QStringLiteral("replaygain"), v ? QStringLiteral("track")
                                                                              : QStringLiteral("no"));
    co_await send;
    loudnessEnhancerEnable = v;
    update();
    writeRow(RowLoudnessEnhancer, boolText(v));
}

// The shared path of the on/off settings: a given value is taken, none flips the field. With the
// field true and no value, it becomes false, listeners are updated, false is written to the row
// and false is returned. Callers that also inform the engine use the returned state, since their
// own argument may be none.
bool AudioStore::assignSwitch(bool &field, std::optional<bool> value, qint64 row)
{
    field = value.value_or(!field);
    update();
    writeRow(row, boolText(field));
    return field;
}

// The caller must have changed its field already: update() runs here, and listeners would
// otherwise read the old value.
void AudioStore::assignCode(int code, qint64 row)
{
    update();
    writeRow(row, QString::number(code));
}

void AudioStore::setEnableIgnoreSuspend(std::optional<bool> value)
{
    assignSwitch(enableIgnoreSuspend, value, RowIgnoreSuspend);
}

void AudioStore::setEnableIgnoreDurk(std::optional<bool> value)
{
    assignSwitch(enableIgnoreDurk, value, RowIgnoreDurk);
}

QCoro::Task<> AudioStore::setEnableEqualizer(bool value, bool doInitEQ)
{
    // Set before initEQ, which reads this switch to choose between the stored bands and an empty
    // list.
    enableEqualizer = value;
    update();
    if (doInitEQ)
        co_await initEQ();
    // Awaited, unlike the writes through writeRow, so whoever awaits this method also waits for
    // the row.
    co_await WvnDataBase::setSingle(boolText(value), RowEqualizer);
}

void AudioStore::setEnableAudioExclusive(std::optional<bool> value)
{
    const bool on = assignSwitch(enableAudioExclusive, value, RowAudioExclusive);
    sendProperty(QStringLiteral("audio-exclusive"), on ? QStringLiteral("yes") : QStringLiteral("no"));
}

void AudioStore::setMpvProperty_hwdec(const QString &value)
{
    // An unknown mode becomes "no" before it is used, so the field, the engine and the row agree
    // on the same value.
    mpvHwdec = MyMpvProperty_hwdec_e::isKnown(value) ? value : QStringLiteral("no");
    update();
    sendProperty(QStringLiteral("hwdec"), mpvHwdec);
    writeRow(RowHwdec, mpvHwdec);
}

void AudioStore::setMpvProperty_audioSamplerate(qint64 value)
{
    // The range is checked before the cast, because narrowing could turn a bad number into a valid
    // rate: 4295011396 is 2^32 + 44100 and would become 44100. A value out of range or not known
    // is replaced by 0.
    const bool known = value >= INT_MIN && value <= INT_MAX && MyMpvProperty_audioSamplerate_e::isKnown(int(value));
    mpvAudioSamplerate = known ? int(value) : 0;
    update();
    sendProperty(QStringLiteral("audio-samplerate"), QString::number(mpvAudioSamplerate));
    writeRow(RowAudioSamplerate, QString::number(mpvAudioSamplerate));
}

void AudioStore::setMpvProperty_AudioPitchCorrection(std::optional<bool> value)
{
    const bool on = assignSwitch(mpvAudioPitchCorrection, value, RowAudioPitchCorrection);
    sendProperty(QStringLiteral("audio-pitch-correction"), on ? QStringLiteral("yes") : QStringLiteral("no"));
}

void AudioStore::setForwordRewindStep(double seconds)
{
    // NaN has to be caught on its own. It compares false with everything, so the negative check
    // below would let it through, while a step of -5 becomes 0.
    if (std::isnan(seconds))
        return;
    forwordRewindStep = seconds < 0 ? 0.0 : seconds;
    update();
    writeRow(RowForwordRewindStep, wvnRealText(forwordRewindStep));
}

void AudioStore::setVolumeFade(MyVolumeFadeType_e value)
{
    volumeFadeType = value;
    assignCode(WvnPlaybackEnums::toCode(value), RowVolumeFade);
}

void AudioStore::setEnableMv(std::optional<bool> value)
{
    assignSwitch(enableMv, value, RowEnableMv);
}

void AudioStore::setAutoFullScreen(MyAutoFullScreen_e value)
{
    autoFullScreen = value;
    assignCode(MyAudioSettingEnums::toCode(value), RowAutoFullScreen);
}

void AudioStore::setEnableAutoBiliMV(std::optional<bool> value)
{
    assignSwitch(enableAutoBiliMV, value, RowAutoBiliMV);
}

void AudioStore::setEnableMVAnime4K(std::optional<bool> value)
{
    const bool on = assignSwitch(enableMVAnime4K, value, RowMVAnime4K);
    // Switching off sends the mode "no" without saving it, so mvAnime4KMode and its row keep the
    // user's choice and switching on again brings it back. The field has already changed at this
    // point, which matters because the called method reads it.
    detach(setMVAnime4KMode(on ? mvAnime4KMode : QStringLiteral("no"), false), "AudioStore.setMVAnime4KMode");
}

QString AudioStore::anime4KShaderFolder()
{
    return SrcStore::getPrivateDirectory() + QStringLiteral("/wavenest/") + QStringLiteral("anime4k/")
        + QStringLiteral("windows");
}

// The mode is taken by value because this is a coroutine: it is used after the first wait, when a
// referenced text of the caller might be gone.
QCoro::Task<> AudioStore::setMVAnime4KMode(QString mode, bool saveMode)
{
    if (saveMode) {
        mvAnime4KMode = mode;
        update();
        co_await WvnDataBase::setSingle(mode, RowMVAnime4KMode);
    }
    QString chain = MyMpvProperty_Anime4K_e::toContent(mode);
    // While the switch is off, a newly chosen mode is still saved above, but the engine gets an
    // empty chain.
    if (!enableMVAnime4K) {
        chain.clear();
    } else if (!chain.isEmpty()) {
        // the engine takes a path list with this platform's separator
        const QString folder = anime4KShaderFolder();
        // Split before the folder is filled in, because a Windows path such as C:/data has a colon
        // of its own and would be cut in two. For instance, {?}/a.glsl:{?}/b.glsl gives two files,
        // each gets the folder, and they are joined again with ";" on Windows or ":" on Linux.
        QStringList files = chain.split(u':');
        QStringList missing;
        for (QString &f : files) {
            f.replace(QStringLiteral("{?}"), folder);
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
    // An empty chain is sent too; skipping it would leave the shaders of the previous mode in
    // place.
    co_await player->setMKPlayerProperty(QStringLiteral("glsl-shaders"), chain);
}

void AudioStore::setDoPlayAfterLoadComplete(std::optional<bool> value)
{
    assignSwitch(doPlayAfterLoadComplete, value, RowPlayAfterLoadComplete);
}

void AudioStore::setAudioGainSendBehavior(MyAudioGainSendBehavior_e value)
{
    audioGainSendBehavior_ = value;
    assignCode(WvnPlaybackEnums::toCode(value), RowAudioGainSendBehavior);
}

void AudioStore::setAudioGainSendType(MyAudioGainSendType_e value)
{
    audioGainSendType = value;
    assignCode(WvnPlaybackEnums::toCode(value), RowAudioGainSendType);
    detach(player->setAudioSessionConfig(value), "AudioStore.setAudioGainSendType");
}

void AudioStore::setIsShowLyricBtn(std::optional<bool> value)
{
    // Does the work of assignSwitch by hand, so that the taskbar is refreshed between the change
    // of the field and update(). The taskbar port may be absent.
    isShowLyricBtn = value.value_or(!isShowLyricBtn);
    if (player->ports.taskbar)
        player->ports.taskbar->cUpdateState();
    update();
    writeRow(RowShowLyricBtn, boolText(isShowLyricBtn));
}

void AudioStore::saveVideoConfig()
{
    writeRow(RowVideoConfig, JsonHelper::dump(videoConfig.toJson()));
}

QCoro::Task<> AudioStore::setAudioEffect(std::optional<int> effect)
{
    // Effects 4 and 5 change the pitch instead of "af", so the pitch goes back to 1 before another
    // choice is applied. Going from 4 to 5 sends 1 and then 0.92. This test needs the previous
    // effect, which is why the field is assigned only near the end.
    if (audioEffect == 4 || audioEffect == 5) {
        auto reset = player->setPitch(1, false);
        co_await reset;
    }
    if (!effect) {
        co_await player->setMKPlayerProperty(QStringLiteral("af"), QString());
    } else if (*effect >= 1 && *effect <= 3) {
        co_await player->setMKPlayerProperty(QStringLiteral("af"), effectChain(*effect));
    } else if (*effect == 4 || *effect == 5) {
        auto shift = player->setPitch(*effect == 4 ? 1.08 : 0.92, false);
        co_await shift;
    } else {
        co_return; // not an effect: field and row stay
    }
    audioEffect = effect;
    update();
    // No effect is written as a row value of none, not as a text.
    writeRow(RowAudioEffect, effect ? std::optional<QString>(QString::number(*effect)) : std::nullopt);
}

QCoro::Task<> AudioStore::initEQ(bool doSetWhenEmpty)
{
    // With the equaliser off, an empty list goes through setEQlist, which replaces the chain kept
    // under the equaliser's name with an empty one. The stored bands are neither read nor changed.
    if (!enableEqualizer) {
        auto task = setEQlist(QList<MyEQConfigItem_c>(), doSetWhenEmpty);
        co_await task;
        co_return;
    }
    const QList<qint64> keys{RowEQList};
    const auto rows = co_await WvnDataBase::singletion().gets(keys);
    const std::optional<QString> text = rows && !rows->isEmpty() ? WvnParse_c::value(rows->first()) : std::nullopt;
    // No row, an empty text or anything but a JSON array returns early and leaves the current
    // chain alone, which differs from the switched-off case above.
    if (!text || text->isEmpty())
        co_return;
    const auto json = JsonHelper::tryParse(*text);
    if (!json || !json->is_array())
        co_return;
    // Filled completely before it is used: if the third of five items cannot be read, none of the
    // five is applied.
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
    // The switch is checked here as well, so bands passed by another caller while the equaliser is
    // off still give an empty chain.
    const QString chain = enableEqualizer ? MyEQConfigItem_c::toFilterChain(bands) : QString();
    // The chain is put under the equaliser's name first; the call after it takes no chain, only
    // the flag for the empty case.
    player->mkProperty.setAf(QString::fromLatin1(equalizerAfName), chain);
    co_await player->setMKProperty_af(doSetWhenEmpty);
}
