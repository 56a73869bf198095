#pragma once

#include "entity/procedure_entity.h"
#include "platform/display_geometry.h"
#include "quillon/store/store.h"
#include "quillon/util/setting_codec.h"
#include "store/shell/setting_ports.h"
#include "quillon/util/setting_keys/shell.h"

#include <QPointF>
#include <QSize>

#include <memory>
#include <optional>

class IKeepAwake;
class ISystemPermissions;
class MyLogger;

// The mini lyric under the cover of the now-playing page; stored 1 to 4.
enum class MusicWarpMiniLyricShowType_e { Show, Hide, Honly, Vonly };
// The now-playing page's background; stored 1 to 4.
enum class MusicWarpBackgroundType_e { None, GradientColor, WeatherAuto, MaskColorful };
// The permissions a platform may ask the user for.
enum class MySystemPermission_e { SystemNotification, SystemAudio, SystemVideo, SystemStorage, SystemStorageA13 };

struct MySettingStoreCodes {
    static int toCode(MyAnimatedLevel_e v) { return MyAnimatedLevel_c::weight(v); }
    // 10, 20, 30, 40; none for anything else (Undefined is never stored)
    static std::optional<MyAnimatedLevel_e> animatedLevelToEnum(qint64 code);
    static int toCode(MyImmersionModel_e v); // Enable 1, Disable 2, OnlyHide 3
    static std::optional<MyImmersionModel_e> immersionToEnum(qint64 code);
    static int toCode(MyListLayoutType_e v); // Auto 1, ListBox 10, GridBox 20
    static std::optional<MyListLayoutType_e> listLayoutToEnum(qint64 code);
    static int toCode(MusicWarpMiniLyricShowType_e v) { return int(v) + 1; }
    static std::optional<MusicWarpMiniLyricShowType_e> miniLyricToEnum(qint64 code);
    static int toCode(MusicWarpBackgroundType_e v) { return int(v) + 1; }
    static std::optional<MusicWarpBackgroundType_e> backgroundToEnum(qint64 code);

    static QString toName(MyImmersionModel_e v);
    static QString toDepict(MyImmersionModel_e v);
};

template<> struct MySettingCodec<MyAnimatedLevel_e>
    : MySettingCodes<MyAnimatedLevel_e, &MySettingStoreCodes::toCode, &MySettingStoreCodes::animatedLevelToEnum> {};
template<> struct MySettingCodec<MyImmersionModel_e>
    : MySettingCodes<MyImmersionModel_e, &MySettingStoreCodes::toCode, &MySettingStoreCodes::immersionToEnum> {};
template<> struct MySettingCodec<MyListLayoutType_e>
    : MySettingCodes<MyListLayoutType_e, &MySettingStoreCodes::toCode, &MySettingStoreCodes::listLayoutToEnum> {};
template<> struct MySettingCodec<MusicWarpMiniLyricShowType_e>
    : MySettingCodes<MusicWarpMiniLyricShowType_e, &MySettingStoreCodes::toCode, &MySettingStoreCodes::miniLyricToEnum> {};
template<> struct MySettingCodec<MusicWarpBackgroundType_e>
    : MySettingCodes<MusicWarpBackgroundType_e, &MySettingStoreCodes::toCode, &MySettingStoreCodes::backgroundToEnum> {};
// A text or none; none and the empty text remove the row.
template<> struct MySettingCodec<std::optional<QString>> {
    static std::optional<QString> text(const std::optional<QString> &v);
    static std::optional<std::optional<QString>> value(const QString &text);
};

// The application's general settings: interface switches, start-up behaviour,
// keep-awake, per-version bookkeeping, and the placement of this process's window.
// The five settings of MySettingStoreBase are kept in their rows here as well.
class SettingStore : public MySettingStoreBase {
    Q_OBJECT
    Q_PROPERTY(bool isFirstStartApp READ getIsFirstStartApp CONSTANT)
    Q_PROPERTY(int lastStartAppVersion READ getLastStartAppVersion CONSTANT)
public:
    // The running application's version.
    static constexpr int appVersion = WVN_VERSION_NUMBER;
    static const QString appBranchStr;  // "Main"
    static const QString appBranchName; // "Main/" and the release nickname
    static const MyLogger &mylog();     // "SettingStore"

    explicit SettingStore(QObject *parent = nullptr);
    ~SettingStore() override;

    // The store of the process; nullptr while none exists.
    static SettingStore *to();

    // --- ports, installed by the application root
    IKeepAwake *keepAwake = nullptr;
    ISettingWindowPort *window = nullptr;
    ISettingMusicWarpPort *musicWarp = nullptr;
    ISettingAgreementPort *agreement = nullptr;
    // The platform's permission service; none: nothing is asked.
    ISystemPermissions *permissions = nullptr;
    // The displays and the cursor; the desktop's unless a test sets its own.
    void setDisplayGeometry(IDisplayGeometry *geometry) { m_displays = geometry; }

    // --- bookkeeping of this start
    int lastStartAppVersion = appVersion; // the version of the previous start
    bool isFirstStartApp = false;         // no first-start marker was found
    bool getIsFirstStartApp() const { return isFirstStartApp; }
    int getLastStartAppVersion() const { return lastStartAppVersion; }

    // --- settings, each in its row; declared in the order the load applies them
    WVN_SETTING_PROPERTY(int, ignoreVersion)
    MyStoreSetting<int> ignoreVersion{this, WvnSettingKey::IgnoreVersion, appVersion, &SettingStore::ignoreVersionChanged};
    WVN_SETTING_PROPERTY(int, ignoreNoticeId)
    MyStoreSetting<int> ignoreNoticeId{this, WvnSettingKey::IgnoreNoticeId, -1, &SettingStore::ignoreNoticeIdChanged};
    Q_PROPERTY(int animatedLevel READ animatedLevelWeight NOTIFY animatedLevelChanged)
    MyStoreSetting<MyAnimatedLevel_e> animatedLevelRow{
        this, WvnSettingKey::AnimatedLevel, MyAnimatedLevel_e::Height, &SettingStore::animatedLevelChanged};
    WVN_SETTING_PROPERTY(bool, enable_icon_wave)
    MyStoreSetting<bool> enable_icon_wave{this, WvnSettingKey::EnableIconWave, false, &SettingStore::enable_icon_waveChanged};
    WVN_SETTING_PROPERTY(bool, autoStartPlay)
    MyStoreSetting<bool> autoStartPlay{this, WvnSettingKey::AutoStartPlay, false, &SettingStore::autoStartPlayChanged};
    WVN_SETTING_PROPERTY(bool, autoIntoMusicWarp)
    MyStoreSetting<bool> autoIntoMusicWarp{
        this, WvnSettingKey::AutoIntoMusicWarp, false, &SettingStore::autoIntoMusicWarpChanged};
    Q_PROPERTY(int immersionModel READ immersionModelCode NOTIFY immersionModelChanged)
    MyStoreSetting<MyImmersionModel_e> immersionModelRow{
        this, WvnSettingKey::ImmersionModel, MyImmersionModel_e::OnlyHide, &SettingStore::immersionModelChanged};
    Q_PROPERTY(QString startPageName READ startPageNameOrHome NOTIFY startPageNameChanged)
    MyStoreSetting<std::optional<QString>> startPageName{
        this, WvnSettingKey::StartPageName, std::nullopt, &SettingStore::startPageNameChanged};
    WVN_SETTING_PROPERTY(bool, isWakelock)
    MyStoreSetting<bool> isWakelock{this, WvnSettingKey::Wakelock, false, &SettingStore::isWakelockChanged};
    WVN_SETTING_PROPERTY(bool, enable_icon_rotate)
    MyStoreSetting<bool> enable_icon_rotate{
        this, WvnSettingKey::EnableIconRotate, true, &SettingStore::enable_icon_rotateChanged};
    Q_PROPERTY(bool isShowIconInSongs READ getIsShowIconInSongs NOTIFY isShowIconInSongsChanged)
    MyStoreSetting<bool> isShowIconInSongsRow{
        this, WvnSettingKey::ShowIconInSongs, true, &SettingStore::isShowIconInSongsChanged};
    Q_PROPERTY(bool isShowListMask READ getIsShowListMask NOTIFY isShowListMaskChanged)
    MyStoreSetting<bool> isShowListMaskRow{this, WvnSettingKey::ShowListMask, false, &SettingStore::isShowListMaskChanged};
    WVN_SETTING_PROPERTY(bool, showSquareIcon)
    MyStoreSetting<bool> showSquareIcon{this, WvnSettingKey::ShowSquareIcon, false, &SettingStore::showSquareIconChanged};
    Q_PROPERTY(int listLayoutType READ listLayoutTypeCode NOTIFY listLayoutTypeChanged)
    MyStoreSetting<MyListLayoutType_e> listLayoutTypeRow{
        this, WvnSettingKey::ListLayoutType, MyListLayoutType_e::Auto, &SettingStore::listLayoutTypeChanged};
    Q_PROPERTY(int musicWarpMiniLyricShowType READ miniLyricShowTypeCode NOTIFY musicWarpMiniLyricShowTypeChanged)
    MyStoreSetting<MusicWarpMiniLyricShowType_e> musicWarpMiniLyricShowType{this,
        WvnSettingKey::MusicWarpMiniLyricShowType, MusicWarpMiniLyricShowType_e::Show,
        &SettingStore::musicWarpMiniLyricShowTypeChanged};
    Q_PROPERTY(int musicWarpBackgroundType READ backgroundTypeCode NOTIFY musicWarpBackgroundTypeChanged)
    MyStoreSetting<MusicWarpBackgroundType_e> musicWarpBackgroundType{this, WvnSettingKey::MusicWarpBackgroundType,
        MusicWarpBackgroundType_e::GradientColor, &SettingStore::musicWarpBackgroundTypeChanged};
    WVN_SETTING_PROPERTY(bool, offlineInitApp)
    MyStoreSetting<bool> offlineInitApp{this, WvnSettingKey::OfflineInitApp, false, &SettingStore::offlineInitAppChanged};
    WVN_SETTING_PROPERTY(bool, enableIconUpDownSwitchSong)
    MyStoreSetting<bool> enableIconUpDownSwitchSong{this, WvnSettingKey::EnableIconUpDownSwitchSong, false,
        &SettingStore::enableIconUpDownSwitchSongChanged};
    WVN_SETTING_PROPERTY(bool, enableMinuteAudioDuration)
    MyStoreSetting<bool> enableMinuteAudioDuration{this, WvnSettingKey::EnableMinuteAudioDuration, false,
        &SettingStore::enableMinuteAudioDurationChanged};
    WVN_SETTING_PROPERTY(bool, autoScrollToCurrentPlaySong)
    MyStoreSetting<bool> autoScrollToCurrentPlaySong{this, WvnSettingKey::AutoScrollToCurrentPlaySong, false,
        &SettingStore::autoScrollToCurrentPlaySongChanged};

    // --- load and first start
    QCoro::Task<> initDo() override;
    // The agreement dialog of a first start; declining removes the marker and ends the process.
    QCoro::Task<> firstStartApp_todo();

    // --- setters; a truth value left out toggles the field
    void setAutoStartPlay(std::optional<bool> value = std::nullopt);
    void setAutoIntoMusicWarp(std::optional<bool> value = std::nullopt);
    void setIsShowIconInSongs(std::optional<bool> value = std::nullopt);
    void setIsShowListMask(std::optional<bool> value = std::nullopt);
    void setShowSquareIcon(std::optional<bool> value = std::nullopt);
    void setEnableIconUpDownSwitchSong(std::optional<bool> value = std::nullopt);
    QCoro::Task<> setOfflineInitApp(std::optional<bool> value = std::nullopt);
    void setAutoScrollToCurrentPlaySong();
    void setEnable_icon_wave(std::optional<bool> value = std::nullopt, bool doRebuild = true);
    void setEnable_icon_rotate(std::optional<bool> value = std::nullopt, bool doRebuild = true);
    void setEnableMinuteAudioDuration(std::optional<bool> value = std::nullopt, bool reBuild = true);
    void setUseAnimatedLevel(MyAnimatedLevel_e level, bool doRebuild = true) override;
    QCoro::Task<> setImmersionModel(MyImmersionModel_e model, bool doRebuild = true);
    QCoro::Task<> shiftImmersionModel();
    // None (or "/home/music" as the settings page passes none for it) removes the row.
    void setStartPageName(std::optional<QString> name);
    void setListLayoutType(MyListLayoutType_e layout);
    void setMusicWarpMiniLyricShowType(MusicWarpMiniLyricShowType_e type);
    QCoro::Task<> setMusicWarpBackgroundType(MusicWarpBackgroundType_e type);
    // Only raise the stored value.
    void setIgnoreVersion(int version);
    void setIgnoreNotice(int id);

    // --- update and notice checks (setting_store_updates.cpp)
    // Answers of the service for this run: filled by the calls below, replaced only by a
    // later successful one, never cleared.
    std::optional<ProcedureUpdateEntity_c> lastVersion;
    std::optional<ProcedureUpdateEntity_c> lowestVersion;
    std::optional<QList<ProcedureUpdateEntity_c>> versionLog;
    std::optional<ProcedureNoticeEntity_c> lastNotice;
    QCoro::Task<std::optional<ProcedureUpdateEntity_c>> getLastVersion(bool doErrTip);
    // A failure leaves a placeholder that never makes an update necessary.
    QCoro::Task<std::optional<ProcedureUpdateEntity_c>> getLowestVersion();
    // Kept as versionLog only when `from` is the running version.
    QCoro::Task<std::optional<QList<ProcedureUpdateEntity_c>>> getVersionLog(qint64 from = appVersion);
    QCoro::Task<std::optional<ProcedureNoticeEntity_c>> getLastNotice(bool doErrTip);
    // "Main" records first (the reverse of the service's order), then the others.
    QCoro::Task<std::optional<QList<ProcedureUpdateEntity_c>>> getDownloadList();
    QCoro::Task<bool> postAddVersion(ProcedureUpdateEntity_c record);
    // The running version must not go on: the lowest supported version is above it.
    QCoro::Task<bool> isNecessaryUpdate();
    // The newer version to offer, or none (already newest, ignored, or failed).
    QCoro::Task<std::optional<ProcedureUpdateEntity_c>> checkUpdate(bool doErrTip = true, bool enableIgnore = true);
    QCoro::Task<std::optional<ProcedureNoticeEntity_c>> checkNotice(bool doErrTip = true, bool enableIgnore = true);
    // A newer version than the running one is known.
    bool hasNewerVersion() const { return lastVersion && lastVersion->version > appVersion; }
    // The notice button's highlight: a notice newer than the one read.
    bool hasUnreadNotice() const { return lastNotice && lastNotice->id > ignoreNoticeId; }
    // The Markdown of a version log, newest (last) record first; "" for none.
    static QString buildVersionLogToMDText(const std::optional<QList<ProcedureUpdateEntity_c>> &records);
    // The Markdown of a notice.
    static QString buildNoticeMDText(const ProcedureNoticeEntity_c &notice);
    // "yyyy-MM-dd HH:mm" of seconds since the epoch, in local time.
    static QString dateLine(qint64 seconds);

    // --- keep the display awake
    QCoro::Task<bool> setWakelock(bool on);
    // The platform's state into isWakelock and its row; the state.
    QCoro::Task<bool> flushIsWakelock();

    // --- window placement; alignment x and y each from -1 to 1
    void setWindosAlignment(QPointF alignment);
    // The top-left corner for a window of this size at the alignment on the display under
    // the cursor, kept inside that display's usable area.
    QPoint calcWindowPosition(QSize windowSize, QPointF alignment) const;
    static QPoint calcWindowPosition(QSize windowSize, QPointF alignment, const WvnDisplay_c &display);
    // The display under the cursor, else the primary one.
    static std::optional<WvnDisplay_c> currentDisplay(const IDisplayGeometry &geometry);
    // The full size of the display under the cursor.
    QSize getDisplaySize() const;

    // Asks the platform's permission service and waits for its answer; true whatever
    // it answered (callers go on either way). The two flags change nothing.
    QCoro::Task<bool> requestPermission(
        MySystemPermission_e permission, bool doErrTip = true, bool openAppSetting = true);

    // The route name of the start page.
    QString startPageNameOrHome() const { return startPageName->value_or(QStringLiteral("/home/music")); }
    int animatedLevelWeight() const { return MyAnimatedLevel_c::weight(animatedLevel); }
    int immersionModelCode() const { return MySettingStoreCodes::toCode(immersionModel); }
    bool getIsShowIconInSongs() const { return isShowIconInSongs; }
    bool getIsShowListMask() const { return isShowListMask; }
    int listLayoutTypeCode() const { return MySettingStoreCodes::toCode(listLayoutType); }
    int miniLyricShowTypeCode() const { return MySettingStoreCodes::toCode(musicWarpMiniLyricShowType.value()); }
    int backgroundTypeCode() const { return MySettingStoreCodes::toCode(musicWarpBackgroundType.value()); }

signals:
    void animatedLevelChanged();
    void immersionModelChanged();
    void startPageNameChanged();
    void isShowIconInSongsChanged();
    void isShowListMaskChanged();
    // the update and notice answers changed (the notice button follows)
    void proceduresChanged();
    void listLayoutTypeChanged();
    void musicWarpMiniLyricShowTypeChanged();
    void musicWarpBackgroundTypeChanged();

private:
    static bool toggled(std::optional<bool> value, bool current) { return value.value_or(!current); }
    void disposeIconAnimation(bool wave);
    const IDisplayGeometry &displays() const;

    IDisplayGeometry *m_displays = nullptr;
    std::unique_ptr<IDisplayGeometry> m_ownDisplays;
    std::optional<QCoro::Task<>> m_loadingBackground;
    AliveToken m_alive;
};
