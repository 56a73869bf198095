#pragma once

#include "cantrel/lyric_style.h"
#include "platform/window_effect.h"
#include "quillon/store/theme_store_base.h"
#include "quillon/util/json_fwd.h"
#include "quillon/util/setting_codec.h"
#include "store/playback/cover_palette.h"
#include "quillon/util/setting_keys/shell.h"

#include <QImage>

#include <functional>

class ILyricOverlayPort;

// What the now-playing background's state needs of the stores around it.
class IThemeMusicWarpPort {
public:
    virtual ~IThemeMusicWarpPort() = default;
    // The setting store's background kind.
    virtual MusicWarpBackgroundType_e backgroundType() const = 0;
    // The audio store's cover source; none when there is none.
    virtual std::optional<MySrcImage_c> coverSrc() const = 0;
    // The text of the playing song's cover, for the time-out's log line.
    virtual QString playingCoverText() const = 0;
    // Decodes a cover at device pixel ratio 1 off the UI thread; calls `done` once on
    // the UI thread with the picture, or with none when it cannot be read.
    virtual void loadCover(MySrcImage_c src, std::function<void(std::optional<QImage>)> done) = 0;
};

// The foreground colours over the blurred background.
struct MusicWarpMaskStyle_c {
    QColor text = Qt::white;
    QColor icon = Qt::white;
    QColor buttonBar = QColor(255, 255, 255, 128);
};

// The stored texts of the theme store's rows.
struct MyThemeSettingCodes {
    static int toCode(MyThemeUseModel_e v) { return MyThemeUseModel_c::toCode(v); }
    static std::optional<MyThemeUseModel_e> useModelToEnum(qint64 code) { return MyThemeUseModel_c::fromCode(code); }
    static int toCode(MyThemeIndex_e v) { return MyThemeIndex_c::toCode(v); }
    static std::optional<MyThemeIndex_e> indexToEnum(qint64 code) { return MyThemeIndex_c::toEnum(code); }
    static int toCode(MyThemeWindowBackgroundStyle_e v) { return MyThemeWindowBackgroundStyle_c::toCode(v); }
    static std::optional<MyThemeWindowBackgroundStyle_e> styleToEnum(qint64 code)
    {
        return MyThemeWindowBackgroundStyle_c::toEnum(code);
    }
    static int toCode(CantrelOverlayType_e v) { return CantrelOverlayType_c::toCode(v); }
    static std::optional<CantrelOverlayType_e> overlayToEnum(qint64 code) { return CantrelOverlayType_c::toEnum(code); }
};

template<> struct MySettingCodec<MyThemeUseModel_e>
    : MySettingCodes<MyThemeUseModel_e, &MyThemeSettingCodes::toCode, &MyThemeSettingCodes::useModelToEnum> {};
template<> struct MySettingCodec<MyThemeIndex_e>
    : MySettingCodes<MyThemeIndex_e, &MyThemeSettingCodes::toCode, &MyThemeSettingCodes::indexToEnum> {};
template<> struct MySettingCodec<MyThemeWindowBackgroundStyle_e>
    : MySettingCodes<MyThemeWindowBackgroundStyle_e, &MyThemeSettingCodes::toCode, &MyThemeSettingCodes::styleToEnum> {};
template<> struct MySettingCodec<CantrelOverlayType_e>
    : MySettingCodes<CantrelOverlayType_e, &MyThemeSettingCodes::toCode, &MyThemeSettingCodes::overlayToEnum> {};

// A record stored as its JSON text. A text that does not parse reads as the record's
// defaults (its reader logs it), so a setter that writes back normalises the row.
template<class R> struct MyJsonRecordCodec {
    static QString text(const R &r);
    static std::optional<R> value(const QString &text) { return R::fromJsonStr(text); }
};
// A lyric style read from its row is held to the setters' limits: a row written by hand
// (a line count of 10^8, say) would otherwise reach the views as it stands.
template<class R> struct MyLyricStyleCodec : MyJsonRecordCodec<R> {
    static std::optional<R> value(const QString &text) { return R::fromJsonStr(text).limited(); }
};
template<> struct MySettingCodec<CantrelBarrageStyle_c> : MyLyricStyleCodec<CantrelBarrageStyle_c> {};
template<> struct MySettingCodec<CantrelStatuBarStyle_c> : MyLyricStyleCodec<CantrelStatuBarStyle_c> {};
template<> struct MySettingCodec<CantrelDesktopStyle_c> : MyLyricStyleCodec<CantrelDesktopStyle_c> {};
template<> struct MySettingCodec<CantrelScrollStyle_c> : MyLyricStyleCodec<CantrelScrollStyle_c> {};
template<> struct MySettingCodec<MyPadding_c> : MyJsonRecordCodec<MyPadding_c> {};
// No pictures: no row.
template<> struct MySettingCodec<MyThemeBackgroundImg_c> {
    static std::optional<QString> text(const MyThemeBackgroundImg_c &r);
    static std::optional<MyThemeBackgroundImg_c> value(const QString &text)
    {
        return MyThemeBackgroundImg_c::fromJsonStr(text);
    }
};

// The application's theme store: the theme base's choices kept in their rows, the
// window effect, and the desktop lyric's kind and styles. One per process: the main
// process loads and writes rows; the lyric process's store (isLoadSettings off) reads
// none, writes none and sends nothing: it is filled by the main process's messages.
class ThemeStore : public MyThemeStoreBase {
    Q_OBJECT
    Q_PROPERTY(int lyricOverlayType READ lyricOverlayTypeCode NOTIFY lyricOverlayTypeChanged)
    // the now-playing background: invalid colours stand for absent ones
    Q_PROPERTY(QColor coverMainColor READ coverMainColor NOTIFY coverColorsChanged)
    Q_PROPERTY(QColor coverLightVibrant READ coverLightVibrant NOTIFY coverColorsChanged)
    Q_PROPERTY(QColor coverDarkVibrant READ coverDarkVibrant NOTIFY coverColorsChanged)
    Q_PROPERTY(QColor coverLightMuted READ coverLightMuted NOTIFY coverColorsChanged)
    Q_PROPERTY(QColor coverDarkMuted READ coverDarkMuted NOTIFY coverColorsChanged)
    Q_PROPERTY(bool hasMaskStyle READ hasMaskStyle NOTIFY maskStyleChanged)
    Q_PROPERTY(QString weatherName READ weatherName NOTIFY weatherTypeChanged)
public:
    explicit ThemeStore(bool isLoadSettings = true, QObject *parent = nullptr);
    ~ThemeStore() override;

    // The store of the process; nullptr while none exists.
    static ThemeStore *to();

    // --- ports, installed by the application root
    // Where the window effect goes; none: no window.
    IWindowEffectLayer *effectLayer = nullptr;
    // The desktop lyric process; none while the overlay does not exist.
    ILyricOverlayPort *overlay = nullptr;

    // --- rows, declared in the order the load applies them
    MyStoreSetting<int> lightTimeRow{this, WvnSettingKey::ThemeLightTime, 7 * 60};  // minutes after midnight
    MyStoreSetting<int> nightTimeRow{this, WvnSettingKey::ThemeNightTime, 18 * 60};
    MyStoreSetting<MyThemeIndex_e> lightIndexRow{this, WvnSettingKey::ThemeLightIndex, MyThemeIndex_e::SimplicityLight};
    MyStoreSetting<MyThemeIndex_e> nightIndexRow{this, WvnSettingKey::ThemeNightIndex, MyThemeIndex_e::tavrinNight};
    MyStoreSetting<MyThemeUseModel_e> useModelRow{
        this, WvnSettingKey::ThemeUseModel, MyThemeUseModel_e::followSystem, MyStoreSettingLoad_e::Always};
    MyStoreSetting<CantrelOverlayType_e> lyricOverlayType{this, WvnSettingKey::LyricOverlayType,
        CantrelOverlayType_e::Barrage, &ThemeStore::lyricOverlayTypeChanged, MyStoreSettingLoad_e::WhenStored};
    MyStoreSetting<CantrelBarrageStyle_c> lyricBarrageStyle{this, WvnSettingKey::LyricBarrageStyle,
        CantrelBarrageStyle_c(), &ThemeStore::lyricBarrageStyleChanged, MyStoreSettingLoad_e::WhenStored};
    MyStoreSetting<CantrelStatuBarStyle_c> lyricStatuBarStyle{this, WvnSettingKey::LyricStatuBarStyle,
        CantrelStatuBarStyle_c(), &ThemeStore::lyricStatuBarStyleChanged, MyStoreSettingLoad_e::WhenStored};
    MyStoreSetting<CantrelDesktopStyle_c> lyricDesktopStyle{this, WvnSettingKey::LyricDesktopStyle,
        CantrelDesktopStyle_c(), &ThemeStore::lyricDesktopStyleChanged, MyStoreSettingLoad_e::WhenStored};
    MyStoreSetting<CantrelScrollStyle_c> lyricScrollStyle{
        this, WvnSettingKey::LyricScrollStyle, CantrelScrollStyle_c(), &ThemeStore::lyricScrollStyleChanged};
    MyStoreSetting<bool> nightImageForegroundRow{this, WvnSettingKey::NightImageForegroundColor, true};
    MyStoreSetting<MyPadding_c> windowPaddingRow{
        this, WvnSettingKey::WindowPadding, MyPadding_c(), MyStoreSettingLoad_e::WhenStored};
    MyStoreSetting<double> windowScanRow{this, WvnSettingKey::WindowScan, 1.0, MyStoreSettingLoad_e::WhenStored};
    MyStoreSetting<MyThemeBackgroundImg_c> lightBackgroundImgRow{
        this, WvnSettingKey::LightBackgroundImg, MyThemeBackgroundImg_c()};
    MyStoreSetting<MyThemeBackgroundImg_c> nightBackgroundImgRow{
        this, WvnSettingKey::NightBackgroundImg, MyThemeBackgroundImg_c()};
    MyStoreSetting<MyThemeWindowBackgroundStyle_e> windowBackgroundStyleRow{
        this, WvnSettingKey::WindowBackgroundStyle, MyThemeWindowBackgroundStyle_e::None};

    // The scale a row may hold: the range of the scale page.
    static constexpr double minWindowScan = 0.5;
    static constexpr double maxWindowScan = 1.5;

    QCoro::Task<> initDo() override;

    // --- theme
    QCoro::Task<> setIndex(MyThemeIndex_e index, bool doForceUpdate) override;
    // Hands the theme's system bar style to the platform; a desktop window has none.
    void reSetSystemStyle() {}
    QCoro::Task<> setUseModel(MyThemeUseModel_e model, bool doRebuild = true) override;
    bool setLightIndex(MyThemeIndex_e index) override;
    bool setNightIndex(MyThemeIndex_e index) override;
    QCoro::Task<> setFollowingTimeToLightTime(QTime time);
    QCoro::Task<> setFollowingTimeToNightTime(QTime time);
    QCoro::Task<> setEnableNightImageForegroundColor(bool enable, bool doForceUpdate = true) override;
    QCoro::Task<> setWindowPadding(MyPadding_c padding, bool doRebuild = true) override;
    QCoro::Task<> setWindowScan(double scale, bool doRebuild = true) override;
    // After the caller changed the pictures in place: a rebuild, and the row (removed when both are empty).
    void saveLightBackgroundImg();
    void saveNightBackgroundImg();

    // --- window effect
    // A change between two effects shows at once; from or to None it waits for the next start.
    QCoro::Task<> setWindowBackgroundStyle(MyThemeWindowBackgroundStyle_e style) override;
    QCoro::Task<> updateWindowBackgroundStyle() override;
    // The effect of a window style under a theme.
    static WindowEffect_c effectFor(MyThemeWindowBackgroundStyle_e style, MyThemeIndex_e index);

    // --- now-playing background
    IThemeMusicWarpPort *musicWarp = nullptr;
    static constexpr qint64 coverLoadTimeoutMs = 15000;
    WvnCoverColors_c coverColors;
    std::optional<MusicWarpMaskStyle_c> musicWarpMaskStyle;
    std::optional<WeatherType_e> weatherType;
    // Clears the mask colours and refreshes what the background kind draws with.
    QCoro::Task<> flushMusicWarpBackground();
    // A weather for the current theme: the day list for a light theme, else the night list.
    void setWeatherType();
    // The cover's palette, computed on a worker; a cover that is no longer current by
    // then changes nothing; one that does not load in 15 s is logged and dropped.
    QCoro::Task<> getIconColor();
    void setIconColor(const WvnPalette_c &palette);
    QColor coverMainColor() const { return coverColors.main.value_or(QColor()); }
    QColor coverLightVibrant() const { return coverColors.lightVibrant.value_or(QColor()); }
    QColor coverDarkVibrant() const { return coverColors.darkVibrant.value_or(QColor()); }
    QColor coverLightMuted() const { return coverColors.lightMuted.value_or(QColor()); }
    QColor coverDarkMuted() const { return coverColors.darkMuted.value_or(QColor()); }
    bool hasMaskStyle() const { return musicWarpMaskStyle.has_value(); }
    QString weatherName() const
    {
        return weatherType ? MusicWarpBackgroundType_c::weatherTypeName(*weatherType) : QString();
    }

    // --- desktop lyric. In the main process a setter sends its command to the lyric
    // process and writes its row (unless writeRow is off: a slider still moving); with
    // isMainApp off (the lyric process) it only assigns.
    static constexpr qint64 cmdInitData = 5;
    static constexpr qint64 cmdOverlayType = 1002;
    static constexpr qint64 cmdBarrageStyle = 1110;
    static constexpr qint64 cmdStatuBarStyle = 1120;
    static constexpr qint64 cmdDesktopStyle = 1130;
    void setLyricOverlayType(CantrelOverlayType_e kind, bool isMainApp = true);
    void setLyricBarrageStyle(CantrelBarrageStyle_c style, bool isMainApp = true, bool writeRow = true);
    void setLyricStatuBarStyle(CantrelStatuBarStyle_c style, bool isMainApp = true, bool writeRow = true);
    void setLyricDesktopStyle(CantrelDesktopStyle_c style, bool isMainApp = true, bool writeRow = true);
    // After the caller changed lyricScrollStyle in place: notice and row, nothing sent.
    void saveLyricScrollStyle();
    // {"lyricOverlayType", "lyricBarrageStyle", "lyricStatuBarStyle", "lyricDesktopStyle"}: command 5's content.
    Json getBarrageInitData() const;
    // In the lyric process: applies command 5's content. A missing, null or unreadable
    // part leaves its value; then the barrage lanes are recomputed (lyricStylesInitialized).
    void barrageInitDo(const Json &data);
    // The offsetTime of the style of a kind, in seconds; 0 for the gradient kind, which has no style.
    double lyricStyleOffsetTime(CantrelOverlayType_e kind) const;
    int lyricOverlayTypeCode() const { return CantrelOverlayType_c::toCode(lyricOverlayType); }

signals:
    void lyricOverlayTypeChanged();
    void lyricBarrageStyleChanged();
    void lyricStatuBarStyleChanged();
    void lyricDesktopStyleChanged();
    void lyricScrollStyleChanged();
    // The lyric process's lane scheduler recomputes its lanes.
    void lyricStylesInitialized();
    void coverColorsChanged();
    void maskStyleChanged();
    void weatherTypeChanged();

private:
    // Whether this setter call reaches the lyric process and the rows.
    bool actsAsMain(bool isMainApp) const { return isMainApp && isLoadSettings; }
    void send(qint64 cmd, Json content);
    QCoro::Task<> setFollowingTimeAt(bool day, QTime time);
    AliveToken m_alive;
    Generation m_covers;
    // the newest analysis set the colours: the mask may follow
    bool m_maskAllowed = false;
};
