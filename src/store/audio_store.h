#pragma once

#include "manager/audio_player.h"
#include "manager/player_ports.h"
#include "quillon/store/store.h"
#include "quillon/util/src_image.h"
#include "store/audio_settings.h"
#include "store/barrage_port.h"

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
    // Settings rows, as the load reads them.
    enum Row : qint64 {
        RowSpeed = 1120002,
        RowLoudnessEnhancer = 1130000,
        RowIgnoreSuspend = 1130002,
        RowIgnoreDurk = 1130003,
        RowEqualizer = 1130005,
        RowEQList = 1130006,
        RowCurrent = 1130008,
        RowVolume = 1130009,
        RowAudioExclusive = 1130010,
        RowForwordRewindStep = 1130012,
        RowVolumeFade = 1130013,
        RowPitch = 1130016,
        RowEnableMv = 1130017,
        RowAutoFullScreen = 1130018,
        RowMVAnime4K = 1130019,
        RowAutoBiliMV = 1130020,
        RowMVAnime4KMode = 1130021,
        RowPlayAfterLoadComplete = 1130022,
        RowAudioGainSendBehavior = 1130023,
        RowAudioGainSendType = 1130024,
        RowVideoConfig = 1130025,
        RowAudioEffect = 1130027,
        RowHwdec = 1131000,
        RowAudioSamplerate = 1131002,
        RowAudioPitchCorrection = 1131003,
        RowShowLyricBtn = 12000018,
    };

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
    bool enableIgnoreDurk = false;
    bool enableIgnoreSuspend = false;
    bool loudnessEnhancerEnable = false;
    bool enableAudioExclusive = false;
    MyVolumeFadeType_e volumeFadeType = MyVolumeFadeType_e::Awaly;
    double forwordRewindStep = 5.0; // seconds
    bool enableEqualizer = false;
    bool enableMv = true;
    bool enableAutoBiliMV = false;
    bool enableMVAnime4K = false;
    QString mvAnime4KMode = QStringLiteral("low4");
    MyAutoFullScreen_e autoFullScreen = MyAutoFullScreen_e::OnlyHFullScreen;
    WvnVideoConfig_c videoConfig;
    bool doPlayAfterLoadComplete = false;
    bool isShowLyricBtn = false;
    MyAudioGainSendBehavior_e audioGainSendBehavior_ = MyAudioGainSendBehavior_e::SendAndCheck;
    MyAudioGainSendType_e audioGainSendType = MyAudioGainSendType_e::Music;
    std::unique_ptr<MyEventDebounce_c<MyAVSrcType_e>> srcTypeWorker;
    std::optional<MySrcImage_c> iconSrc;
    std::optional<int> audioEffect;
    QString mpvHwdec = QStringLiteral("auto-safe");
    int mpvAudioSamplerate = 0;
    bool mpvAudioPitchCorrection = true;
    std::function<void()> onSongCompleted;
    // The desktop lyric process; none while it does not exist.
    IBarragePort *barrage = nullptr;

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
    void updateAudioInfo() override;
    QVariantAnimation *initRotationController();
    QVariantAnimation *initWaveController();
    void disposeRotationController();
    void disposeWaveController();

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

    // The folder the Anime4K shader files are read from.
    static QString anime4KShaderFolder();

    // --- what the player asks of its store
    MyVolumeFadeType_e volumeFade() const override { return volumeFadeType; }
    MyAudioGainSendBehavior_e audioGainSendBehavior() const override { return audioGainSendBehavior_; }
    bool isEnableAutoBiliMV() const override { return enableAutoBiliMV; }
    bool isEnableMv() const override { return enableMv; }
    bool isPlayAfterLoadComplete() const override { return doPlayAfterLoadComplete; }

    // --- the player's five callbacks
    // (final, completed): final gives the media up, completed counts it as ended.
    QCoro::Task<WvnAudioPlayer_c::ErrorAnswer> onPlayerError(bool engineError);
    void onPlayerComplete();
    void onPlayerPlaying();
    void onPlayerPause();
    void onPlayerResolved();
    // Playback moved on after a start of playing: the errors before it are forgiven.
    void onPlayerProgress();

signals:
    void iconShowTypeChanged();
    // The cover view drops its cached image / its cached pulse animations.
    void coverImageDropped();
    void pulseAnimationsDropped();

private:
    void setIconShowType(MyIconShowType_e v);
    void initAudioFocusEvent();
    void installPlayerCallbacks();
    static void writeRow(qint64 key, std::optional<QString> value);
    void sendProperty(const QString &name, const QString &value);
    // The common tail of a setter: notify, and write the row without waiting.
    bool assignSwitch(bool &field, std::optional<bool> value, qint64 row);
    void assignCode(int code, qint64 row);
    static QString boolText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

    MyIconShowType_e m_iconShowType = MyIconShowType_e::Photo;
    QPointer<QVariantAnimation> m_rotationController;
    QPointer<QVariantAnimation> m_waveController;
    ClockTimer m_firstPlayEQ;
    std::optional<qint64> m_playingFrom; // the position playing last started from, until it moves on
};
