#pragma once

#include "manager/audio_player.h"
#include "manager/audio_wave_cache.h"
#include "manager/player_ports.h"
#include "quillon/store/store.h"
#include "quillon/util/src_image.h"
#include "store/playback/audio_settings.h"
#include "store/lyric/barrage_port.h"
#include "quillon/util/setting_keys/playback.h"

#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <optional>

// The store of playback: the one player and every playback setting that is not a
// play-queue setting, restored at start-up and written back on each change.
class AudioStore : public MyStore, public IPlayerAudioStorePort {
    Q_OBJECT
    Q_PROPERTY(WvnAudioPlayer_c *player READ playerObject CONSTANT)
    Q_PROPERTY(WvnPlayback::MyIconShowType_e iconShowType READ iconShowType NOTIFY iconShowTypeChanged)

public:
    // The equaliser's entry in the player's filter map.
    static constexpr const char *equalizerAfName = "equalizer";

    explicit AudioStore(QObject *parent = nullptr);
    ~AudioStore() override;

    // The registered store (null before onInit and after onClose).
    static AudioStore *to();

    // --- fields
    WvnAudioPlayer_c *player = nullptr;
    int errorCount = 0;
    bool hasInitCurrent = false;
    bool isFirstPlay = true;
    std::unique_ptr<MyEventDebounce_c<MyAVSrcType_e>> srcTypeWorker;
    std::optional<MySrcImage_c> iconSrc;
    std::function<void()> onSongCompleted;
    // The desktop lyric process; none while it does not exist.
    IBarragePort *barrage = nullptr;

    // --- settings, each in its row; declared in the order the load applies them
    // The volume, speed and pitch the user chose: views set them here, the player follows,
    // and a value read at start is not written back.
    MyStoreSetting<double> speedSetting{this, WvnSettingKey::PlayerSpeed, 1.0};
    MyStoreSetting<double> volumeSetting{this, WvnSettingKey::PlayerVolume, 1.0};
    MyStoreSetting<double> pitchSetting{this, WvnSettingKey::PlayerPitch, 1.0};
    WVN_SETTING_PROPERTY(bool, loudnessEnhancerEnable)
    MyStoreSetting<bool> loudnessEnhancerEnable{
        this, WvnSettingKey::LoudnessEnhancer, false, &AudioStore::loudnessEnhancerEnableChanged};
    WVN_SETTING_PROPERTY(bool, enableIgnoreSuspend)
    MyStoreSetting<bool> enableIgnoreSuspend{
        this, WvnSettingKey::IgnoreSuspend, false, &AudioStore::enableIgnoreSuspendChanged};
    WVN_SETTING_PROPERTY(bool, enableIgnoreDurk)
    MyStoreSetting<bool> enableIgnoreDurk{this, WvnSettingKey::IgnoreDurk, false, &AudioStore::enableIgnoreDurkChanged};
    WVN_SETTING_PROPERTY(bool, enableEqualizer)
    MyStoreSetting<bool> enableEqualizer{this, WvnSettingKey::Equalizer, false, &AudioStore::enableEqualizerChanged};
    WVN_SETTING_PROPERTY(bool, enableAudioExclusive)
    MyStoreSetting<bool> enableAudioExclusive{
        this, WvnSettingKey::AudioExclusive, false, &AudioStore::enableAudioExclusiveChanged};
    // the engine's own default differs, so the value is sent at every load
    WVN_SETTING_PROPERTY(QString, mpvHwdec)
    MyStoreSetting<QString> mpvHwdec{this, WvnSettingKey::MpvHwdec, QStringLiteral("auto-safe"),
                                     &AudioStore::mpvHwdecChanged, MyStoreSettingLoad_e::Always};
    WVN_SETTING_PROPERTY(int, mpvAudioSamplerate)
    MyStoreSetting<int> mpvAudioSamplerate{
        this, WvnSettingKey::MpvAudioSamplerate, 0, &AudioStore::mpvAudioSamplerateChanged};
    WVN_SETTING_PROPERTY(bool, mpvAudioPitchCorrection)
    MyStoreSetting<bool> mpvAudioPitchCorrection{
        this, WvnSettingKey::MpvAudioPitchCorrection, true, &AudioStore::mpvAudioPitchCorrectionChanged};
    WVN_SETTING_PROPERTY(double, forwordRewindStep) // seconds
    MyStoreSetting<double> forwordRewindStep{
        this, WvnSettingKey::ForwordRewindStep, 5.0, &AudioStore::forwordRewindStepChanged};
    // views read it as volumeFade, the name the player asks by
    Q_PROPERTY(WvnPlayback::MyVolumeFadeType_e volumeFade READ volumeFade NOTIFY volumeFadeChanged)
    MyStoreSetting<MyVolumeFadeType_e> volumeFadeType{
        this, WvnSettingKey::VolumeFade, MyVolumeFadeType_e::Awaly, &AudioStore::volumeFadeChanged};
    WVN_SETTING_PROPERTY(bool, enableMv)
    MyStoreSetting<bool> enableMv{this, WvnSettingKey::EnableMv, true, &AudioStore::enableMvChanged};
    WVN_SETTING_PROPERTY(WvnAudioSettings::MyAutoFullScreen_e, autoFullScreen)
    MyStoreSetting<MyAutoFullScreen_e> autoFullScreen{
        this, WvnSettingKey::AutoFullScreen, MyAutoFullScreen_e::OnlyHFullScreen, &AudioStore::autoFullScreenChanged};
    WVN_SETTING_PROPERTY(bool, enableAutoBiliMV)
    MyStoreSetting<bool> enableAutoBiliMV{this, WvnSettingKey::AutoBiliMV, false, &AudioStore::enableAutoBiliMVChanged};
    WVN_SETTING_PROPERTY(bool, enableMVAnime4K)
    MyStoreSetting<bool> enableMVAnime4K{this, WvnSettingKey::MVAnime4K, false, &AudioStore::enableMVAnime4KChanged};
    WVN_SETTING_PROPERTY(QString, mvAnime4KMode)
    MyStoreSetting<QString> mvAnime4KMode{
        this, WvnSettingKey::MVAnime4KMode, QStringLiteral("low4"), &AudioStore::mvAnime4KModeChanged};
    WVN_SETTING_PROPERTY(bool, doPlayAfterLoadComplete)
    MyStoreSetting<bool> doPlayAfterLoadComplete{
        this, WvnSettingKey::PlayAfterLoadComplete, false, &AudioStore::doPlayAfterLoadCompleteChanged};
    Q_PROPERTY(WvnPlayback::MyAudioGainSendBehavior_e audioGainSendBehavior READ audioGainSendBehavior
                   NOTIFY audioGainSendBehaviorChanged)
    MyStoreSetting<MyAudioGainSendBehavior_e> audioGainSendBehavior_{this, WvnSettingKey::AudioGainSendBehavior,
        MyAudioGainSendBehavior_e::SendAndCheck, &AudioStore::audioGainSendBehaviorChanged};
    WVN_SETTING_PROPERTY(WvnPlayback::MyAudioGainSendType_e, audioGainSendType)
    MyStoreSetting<MyAudioGainSendType_e> audioGainSendType{
        this, WvnSettingKey::AudioGainSendType, MyAudioGainSendType_e::Music, &AudioStore::audioGainSendTypeChanged};
    WVN_SETTING_PROPERTY(bool, isShowLyricBtn)
    MyStoreSetting<bool> isShowLyricBtn{this, WvnSettingKey::ShowLyricBtn, false, &AudioStore::isShowLyricBtnChanged};
    WVN_SETTING_PROPERTY(WvnVideoConfig_c, videoConfig)
    MyStoreSetting<WvnVideoConfig_c> videoConfig{
        this, WvnSettingKey::VideoConfig, WvnVideoConfig_c(), &AudioStore::videoConfigChanged};
    // 1 to 5; none removes the row
    Q_PROPERTY(int audioEffect READ audioEffectCode NOTIFY audioEffectChanged) // 0 for none
    MyStoreSetting<std::optional<int>> audioEffect{
        this, WvnSettingKey::AudioEffect, std::nullopt, &AudioStore::audioEffectChanged};
    int audioEffectCode() const { return audioEffect->value_or(0); }

    WvnAudioPlayer_c *playerObject() const { return player; }
    MyIconShowType_e iconShowType() const { return m_iconShowType; }

    // --- the player's observable values
    double speed() const { return player->speed(); }
    WvnAudioState_e state() const { return player->state(); }
    qint64 current() const { return player->current(); }
    qint64 duration() const { return player->duration(); }
    bool isLoading() const { return player->isLoading(); }
    double volume() const { return player->volume(); }
    double cacheLength() const { return player->cacheLength(); }

    // --- lifecycle
    void onInit();
    QCoro::Task<> initDo() override;
    QCoro::Task<> onClose();

    // --- playback
    QCoro::Task<> initCurrent() override;
    void firstPlayDo();
    void setIconSrc(std::optional<MySrcImage_c> src);
    // The cover drawn from the song's own file when its cover failed to load: at most
    // once per song start, dropped when the song changed during its waits.
    QCoro::Task<> tryLoadIcon();
    bool iconLoadTried = false;
    // Raised when an extracted cover keeps the shown source's text: the picture's key changes.
    Q_PROPERTY(int iconReloadCount READ iconReloadCount NOTIFY iconReloadCountChanged)
    int iconReloadCount() const { return m_iconReloadCount; }
    // The now-playing background follows a new cover (installed by the root).
    std::function<void()> onIconExtracted;
    void updateAudioInfo() override;
    QVariantAnimation *initRotationController();
    QVariantAnimation *initWaveController();
    void disposeRotationController();
    void disposeWaveController();

    // --- the user's volume, speed and pitch: the player moves, then the row is kept.
    // A volume drag writes its row once, when it has settled.
    QCoro::Task<> setVolume(double value, bool enableGain = false);
    QCoro::Task<> muteVolume();
    QCoro::Task<> resumeVolume();
    QCoro::Task<> setSpeed(double value);
    QCoro::Task<> setPitch(double value);
    void setUserVolume(double value) override { detach(setVolume(value), "AudioStore.setVolume"); }
    void setUserSpeed(double value) override { detach(setSpeed(value), "AudioStore.setSpeed"); }
    void keepPosition(qint64 ms) override;
    // How long a volume must rest before its row is written.
    static constexpr qint64 volumeSettleMs = 500;
    // The volume a mute comes back to.
    double volumeBeforeMute() const { return m_volumeBeforeMute; }

    // --- setters; a truth value left out toggles the field
    QCoro::Task<> loudnessEnhancer_setEnable(std::optional<bool> value = std::nullopt);
    void setEnableIgnoreSuspend(std::optional<bool> value = std::nullopt);
    void setEnableIgnoreDurk(std::optional<bool> value = std::nullopt);
    QCoro::Task<> setEnableEqualizer(bool value, bool doInitEQ = true);
    void setEnableAudioExclusive(std::optional<bool> value = std::nullopt);
    void setMpvProperty_hwdec(const QString &value);
    void setMpvProperty_audioSamplerate(qint64 value);
    void setMpvProperty_AudioPitchCorrection(std::optional<bool> value = std::nullopt);
    void setForwordRewindStep(double seconds);
    void setVolumeFade(MyVolumeFadeType_e value);
    void setEnableMv(std::optional<bool> value = std::nullopt);
    void setAutoFullScreen(MyAutoFullScreen_e value);
    void setEnableAutoBiliMV(std::optional<bool> value = std::nullopt);
    void setEnableMVAnime4K(std::optional<bool> value = std::nullopt);
    QCoro::Task<> setMVAnime4KMode(QString mode, bool saveMode = true);
    void setDoPlayAfterLoadComplete(std::optional<bool> value = std::nullopt);
    void setAudioGainSendBehavior(MyAudioGainSendBehavior_e value);
    void setAudioGainSendType(MyAudioGainSendType_e value);
    void setIsShowLyricBtn(std::optional<bool> value = std::nullopt);
    void saveVideoConfig();
    QCoro::Task<> setAudioEffect(std::optional<int> effect);
    QCoro::Task<> initEQ(bool doSetWhenEmpty = true);
    QCoro::Task<> setEQlist(QList<MyEQConfigItem_c> bands, bool doSetWhenEmpty = true);

    // The waveform of the playing song's source, given the local file opened for it;
    // the memory map, the waveform rows and the drawing are audioWaveCache's.
    QCoro::Task<std::optional<WvnAudioWaveImage_c>> getAudioWave(SongEntity_c song, SongAudioSrc_c audioSrc,
                                                                 SongAudioSrc_c openedSrc, qint64 durationMs) override;
    void updateAudioWave(WvnAudioWaveImage_c wave) override;
    // The playing song's waveform while the music-animation plug-in is on.
    const std::optional<WvnAudioWaveImage_c> &audioWave() const { return m_audioWave; }
    static QCoro::Task<bool> post_addAudioWave(WvnAudioWaveImage_c wave, std::optional<QString> key,
                                               std::optional<SongAudioSrc_c> audioSrc, qint64 durationMs,
                                               SongInfoEntity_c info, std::optional<qint64> size);
    WvnAudioWaveCache_c audioWaveCache;

    // The folder the Anime4K shader files are read from.
    static QString anime4KShaderFolder();

    // --- what the player asks of its store
    MyVolumeFadeType_e volumeFade() const override { return volumeFadeType; }
    MyAudioGainSendBehavior_e audioGainSendBehavior() const override { return audioGainSendBehavior_; }
    bool isEnableAutoBiliMV() const override { return enableAutoBiliMV; }
    bool isEnableMv() const override { return enableMv; }
    bool isPlayAfterLoadComplete() const override { return doPlayAfterLoadComplete; }

    // --- the policy at the player's turns
    // (final, completed): final gives the media up, completed counts it as ended.
    QCoro::Task<ErrorAnswer> onPlayerError(bool engineError) override;
    // "无法播放『歌名』：文件不存在：/path" and the like.
    static QString openFailureText(const QString &song, const QString &why);
    void onPlayerComplete() override;
    void onPlayerPlaying() override;
    void onPlayerPause() override;
    void onPlayerResolved() override;
    // Playback moved on after a start of playing: the errors before it are forgiven.
    void onPlayerProgress();

signals:
    void iconShowTypeChanged();
    void iconReloadCountChanged();
    void volumeFadeChanged();
    void audioGainSendBehaviorChanged();
    void audioEffectChanged();
    // The cover view drops its cached image / its cached pulse animations.
    void coverImageDropped();
    void pulseAnimationsDropped();

private:
    void setIconShowType(MyIconShowType_e v);
    void initAudioFocusEvent();
    void sendProperty(const QString &name, const QString &value);
    // Toggles the setting without a value; the value it took.
    static bool toggled(const MyStoreSetting<bool> &setting, std::optional<bool> value)
    {
        return value.value_or(!setting);
    }

    MyIconShowType_e m_iconShowType = MyIconShowType_e::Photo;
    int m_iconReloadCount = 0;
    AliveToken m_iconAlive;
    QPointer<QVariantAnimation> m_rotationController;
    QPointer<QVariantAnimation> m_waveController;
    ClockTimer m_firstPlayEQ;
    ClockTimer m_volumeSettle; // the volume's row waits for the drag to rest
    double m_volumeBeforeMute = 1;
    std::optional<WvnAudioWaveImage_c> m_audioWave;
    // The player took a value: the setting holds it; `write` keeps the row.
    void follow(MyStoreSetting<double> &setting, double taken, bool write);
    std::optional<qint64> m_playingFrom; // the position playing last started from, until it moves on
};
