/*
 * Connects the stored setting rows with the values the program runs on and with the effects of
 * changing them. The constructor registers the store, copies row defaults into the base's fields
 * and binds rows to load callbacks, which mostly go through the same setters as later changes.
 * initDo reads the start rows, handles the first start and the version, applies the settings and
 * restores the now-playing sub-page before it reports the load as finished. The remaining methods
 * place the window on the current display and pass keep-awake and permission requests to ports
 * that may be absent.
 */
#include "store/shell/setting_store.h"

#include "platform/keep_awake.h"
#include "platform/permissions.h"
#include "quillon/store/store_setting_impl.h"
#include "quillon/util/logger.h"
#include "quillon/util/settings_rows.h"
#include "quillon/util/url.h"
#include "store/playback/audio_store.h"
#include "store/shell/theme_store.h"
#include "quillon/util/setting_keys/shell.h"

#include <algorithm>

template class MyStoreSetting<MyAnimatedLevel_e>;
template class MyStoreSetting<MyImmersionModel_e>;
template class MyStoreSetting<MyListLayoutType_e>;
template class MyStoreSetting<MusicWarpMiniLyricShowType_e>;
template class MyStoreSetting<MusicWarpBackgroundType_e>;
template class MyStoreSetting<std::optional<QString>>;

namespace {

SettingStore *g_settingStore = nullptr;

const QString kHomeMusic = QStringLiteral("/home/music");

// For enums stored as position plus one: with N at 4, code 1 gives the value 0, code 4 gives the
// value 3, and 0 or 5 gives none. N has to be kept in step with the number of enumerators, as
// nothing here checks it.
template<class E, int N> std::optional<E> fromOne(qint64 code)
{
    if (code < 1 || code > N)
        return std::nullopt;
    return E(code - 1);
}

} // namespace

// ---------------------------------------------------------------- codes

std::optional<MyAnimatedLevel_e> MySettingStoreCodes::animatedLevelToEnum(qint64 code)
{
    switch (code) {
    case 10: return MyAnimatedLevel_e::Disable;
    case 20: return MyAnimatedLevel_e::Low;
    case 30: return MyAnimatedLevel_e::Medium;
    case 40: return MyAnimatedLevel_e::Height;
    default: return std::nullopt;
    }
}

// The codes are spelled out and do not depend on the order of the enumerators. immersionToEnum has
// to stay the exact inverse, or a saved mode would come back as another one.
int MySettingStoreCodes::toCode(MyImmersionModel_e v)
{
    switch (v) {
    case MyImmersionModel_e::Enable: return 1;
    case MyImmersionModel_e::Disable: return 2;
    case MyImmersionModel_e::OnlyHide: return 3;
    }
    // Reached only by a value outside the enum, which is then coded like OnlyHide.
    return 3;
}

std::optional<MyImmersionModel_e> MySettingStoreCodes::immersionToEnum(qint64 code)
{
    switch (code) {
    case 1: return MyImmersionModel_e::Enable;
    case 2: return MyImmersionModel_e::Disable;
    case 3: return MyImmersionModel_e::OnlyHide;
    default: return std::nullopt;
    }
}

// The inverse of listLayoutToEnum, so a new layout needs a code in both; with a code only here,
// its saved row would be read as none.
int MySettingStoreCodes::toCode(MyListLayoutType_e v)
{
    switch (v) {
    case MyListLayoutType_e::Auto: return 1;
    case MyListLayoutType_e::ListBox: return 10;
    case MyListLayoutType_e::GridBox: return 20;
    }
    return 1;
}

std::optional<MyListLayoutType_e> MySettingStoreCodes::listLayoutToEnum(qint64 code)
{
    switch (code) {
    case 1: return MyListLayoutType_e::Auto;
    case 10: return MyListLayoutType_e::ListBox;
    case 20: return MyListLayoutType_e::GridBox;
    default: return std::nullopt;
    }
}

std::optional<MusicWarpMiniLyricShowType_e> MySettingStoreCodes::miniLyricToEnum(qint64 code)
{
    return fromOne<MusicWarpMiniLyricShowType_e, 4>(code);
}

std::optional<MusicWarpBackgroundType_e> MySettingStoreCodes::backgroundToEnum(qint64 code)
{
    return fromOne<MusicWarpBackgroundType_e, 4>(code);
}

QString MySettingStoreCodes::toName(MyImmersionModel_e v)
{
    switch (v) {
    case MyImmersionModel_e::Enable: return QStringLiteral("开启");
    case MyImmersionModel_e::OnlyHide: return QStringLiteral("仅隐藏");
    case MyImmersionModel_e::Disable: return QStringLiteral("关闭");
    }
    return {};
}

QString MySettingStoreCodes::toDepict(MyImmersionModel_e v)
{
    switch (v) {
    case MyImmersionModel_e::Enable: return QStringLiteral("全屏显示，并且播放页面一段时间不操作后隐藏部分按钮。");
    case MyImmersionModel_e::OnlyHide: return QStringLiteral("播放页面一段时间不操作后隐藏部分按钮。");
    case MyImmersionModel_e::Disable: return {};
    }
    return {};
}

// An unset name and an empty one are treated alike: neither has a text to store.
std::optional<QString> MySettingCodec<std::optional<QString>>::text(const std::optional<QString> &v)
{
    if (!v || v->isEmpty())
        return std::nullopt;
    return *v;
}

// The outer optional says whether the text could be read, the inner one is the setting's value.
// Empty text is therefore unreadable, not a setting that was chosen to be none.
std::optional<std::optional<QString>> MySettingCodec<std::optional<QString>>::value(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return std::optional<QString>(text);
}

// ---------------------------------------------------------------- the store

const QString SettingStore::appBranchStr = QStringLiteral("Main");
const QString SettingStore::appBranchName = QStringLiteral("Main/塔文");

const MyLogger &SettingStore::mylog()
{
    static const MyLogger log(QStringLiteral("SettingStore"));
    return log;
}

SettingStore::SettingStore(QObject *parent)
    : MySettingStoreBase(parent)
{
    // Registered before initDo runs, so to() already returns a store whose rows may still hold
    // their defaults.
    g_settingStore = this;
    // the base's own defaults, kept in their rows
    immersionModel = immersionModelRow;
    animatedLevel = animatedLevelRow;
    isShowIconInSongs = isShowIconInSongsRow;
    isShowListMask = isShowListMaskRow;
    listLayoutType = listLayoutTypeRow;

    // stored values reach the store through its setters, each only when it differs
    // from the default; what a setter must not do at load is said beside it
    animatedLevelRow.loadWith([this](MyAnimatedLevel_e v) { setUseAnimatedLevel(v, false); });
    // The false given to this setter and its siblings keeps a loaded row from rebuilding the whole
    // app.
    enable_icon_wave.loadWith([this](bool v) { setEnable_icon_wave(v, false); });
    autoStartPlay.loadWith([this](bool v) { setAutoStartPlay(v); });
    autoIntoMusicWarp.loadWith([this](bool v) { setAutoIntoMusicWarp(v); });
    // the start hook applies it to the window
    immersionModelRow.loadWith([this](MyImmersionModel_e v) {
        immersionModel = v;
        immersionModelRow.assign(v);
    });
    startPageName.loadWith([this](const std::optional<QString> &v) { setStartPageName(v); });
    // only a stored "true" asks the platform
    isWakelock.loadWith([this](bool v) {
        if (v)
            detach(setWakelock(true), "SettingStore.initDo");
    });
    enable_icon_rotate.loadWith([this](bool v) { setEnable_icon_rotate(v, false); });
    isShowIconInSongsRow.loadWith([this](bool v) { setIsShowIconInSongs(v); });
    isShowListMaskRow.loadWith([this](bool v) { setIsShowListMask(v); });
    showSquareIcon.loadWith([this](bool v) { setShowSquareIcon(v); });
    listLayoutTypeRow.loadWith([this](MyListLayoutType_e v) { setListLayoutType(v); });
    musicWarpMiniLyricShowType.loadWith([this](MusicWarpMiniLyricShowType_e v) { setMusicWarpMiniLyricShowType(v); });
    // awaited by the load
    musicWarpBackgroundType.loadWith(
        [this](MusicWarpBackgroundType_e v) { m_loadingBackground.emplace(setMusicWarpBackgroundType(v)); });
    // The setter is a coroutine, so its task is detached here; it has no await inside and does not
    // hold up the load.
    offlineInitApp.loadWith([this](bool v) { detach(setOfflineInitApp(v), "SettingStore.initDo"); });
    enableIconUpDownSwitchSong.loadWith([this](bool v) { setEnableIconUpDownSwitchSong(v); });
    enableMinuteAudioDuration.loadWith([this](bool v) { setEnableMinuteAudioDuration(v, false); });
    // The setter for this row takes no value and only toggles, so the loaded value is assigned
    // directly.
    autoScrollToCurrentPlaySong.loadWith([this](bool v) { autoScrollToCurrentPlaySong.assign(v); });
}

SettingStore::~SettingStore()
{
    if (g_settingStore == this)
        g_settingStore = nullptr;
}

SettingStore *SettingStore::to()
{
    return g_settingStore;
}

QCoro::Task<> SettingStore::initDo()
{
    co_await MySettingStoreBase::initDo();
    // The store may be destroyed while one of the following awaits is suspended. The watch is a
    // local of this coroutine, so it can still be asked afterwards, before any member is touched
    // again.
    const auto alive = m_alive.watch();
    auto read = readSettings({WvnSettingKey::FirstStartApp, WvnSettingKey::LastStartAppVersion,
                              WvnSettingKey::MusicWarpIndex});
    const MySettingRows rows = co_await read;
    if (!alive)
        co_return;
    ISettingsRowsPort *port = ISettingsRowsPort::get();

    // a failed read is no first start: the agreement would ask again for nothing
    if (rows.isRead() && !rows.exists(WvnSettingKey::FirstStartApp)) {
        isFirstStartApp = true;
        if (port) {
            // The row is marked now, before the user has answered the agreement;
            // firstStartApp_todo takes the mark away again on a refusal.
            auto marking = port->markRow(WvnSettingKey::FirstStartApp);
            co_await marking;
            if (!alive)
                co_return;
        }
    }
    // Uses the rows read above, so this is the version of the previous start even though the
    // current one is written next. Text that is not a number counts as the current version, and a
    // missing row leaves the member as it was.
    if (const auto text = rows.text(WvnSettingKey::LastStartAppVersion))
        lastStartAppVersion = MySettingCodec<int>::value(*text).value_or(appVersion);
    // Detached, so the start does not wait for the write.
    if (port)
        detach(port->setRow(WvnSettingKey::LastStartAppVersion, QString::number(appVersion)), "SettingStore.initDo");

    // The callback of the background setting can leave its task in m_loadingBackground, which is
    // awaited further down so that the load does not finish before it.
    applySettings(rows);

    // the now-playing page has four sub-pages in its column form, three otherwise
    if (const auto text = rows.text(WvnSettingKey::MusicWarpIndex); text && musicWarp) {
        const auto index = MySettingCodec<int>::value(*text);
        // The highest index the present layout has. A saved 3 is restored in the column form and
        // ignored otherwise, where 2 is the last; negative or unreadable values are ignored too.
        const int last = musicWarp->isColumnLayout() ? 3 : 2;
        if (index && *index >= 0 && *index <= last)
            musicWarp->setCurrentIndex(*index);
    }
    if (m_loadingBackground) {
        // Moved into a local first, so the running task belongs to this coroutine and not to the
        // store, which may be destroyed during the await.
        auto loading = std::move(*m_loadingBackground);
        m_loadingBackground.reset();
        co_await loading;
        if (!alive)
            co_return;
    }

    mylog().info(MyLogItem(QStringLiteral("Init - SettingStore"),
        {QStringLiteral("lastStartAppVersion ") + QString::number(lastStartAppVersion),
         QStringLiteral("nowAppVersion ") + QString::number(appVersion), QStringLiteral("Public")}));
    finishLoad();
}

// Shows the agreement and closes the application unless the user confirms it. Without an agreement
// port nothing can be confirmed, so that counts as a refusal: the first-start mark is removed and
// the application closes.
QCoro::Task<> SettingStore::firstStartApp_todo()
{
    bool accepted = false;
    const auto alive = m_alive.watch();
    if (agreement) {
        ISettingAgreementPort::Dialog d;
        d.title = QStringLiteral("用户协议和隐私政策");
        d.text = QStringLiteral(
            "• 欢迎您使用塔文！我们非常重视您的个人信息和隐私保护，我们将通过隐私政策来帮助您了解我们收集、使用、存储、共享和保护个人信息的情况，以及您的权利。\n"
            "• 在使用塔文之前，请仔细阅读《用户协议》和《隐私政策》\n"
            "• 我们即将向您申请以下权限以帮助我们向您提供服务：\n"
            "  • 显示悬浮窗: 用于显示歌词弹幕、状态栏歌词、桌面歌词等悬浮歌词功能\n"
            "  • 外部存储读写: 用于读取本地音乐、视频MV\n"
            "  • 显示通知: 用于显示音乐等信息的通知\n");
        d.confirmText = QStringLiteral("同意并进入");
        d.cancelText = QStringLiteral(" 退出 ");
        d.userAgreementLink = QStringLiteral("《用户协议》");
        d.userAgreementUrl = MyUrl_e::myWebOrigin + QStringLiteral("/agreement/user");
        d.privacyPolicyLink = QStringLiteral("《隐私政策》");
        d.privacyPolicyUrl = MyUrl_e::myWebOrigin + QStringLiteral("/agreement/privacy");
        auto asking = agreement->askAgreement(std::move(d));
        accepted = co_await asking;
    }
    // A store destroyed while the dialog was open also ends here, without closing the application.
    if (!alive || accepted)
        co_return;
    // the next start asks again
    if (ISettingsRowsPort *port = ISettingsRowsPort::get()) {
        // Awaited before closing, because a mark that survived the exit would make the next start
        // skip the question.
        auto removing = port->setRow(WvnSettingKey::FirstStartApp, std::nullopt);
        co_await removing;
    }
    MyGlobalStoreBase::closeApp();
}

// ---------------------------------------------------------------- setters

void SettingStore::setAutoStartPlay(std::optional<bool> value)
{
    autoStartPlay.set(toggled(value, autoStartPlay));
}

void SettingStore::setAutoIntoMusicWarp(std::optional<bool> value)
{
    autoIntoMusicWarp.set(toggled(value, autoIntoMusicWarp));
}

void SettingStore::setIsShowIconInSongs(std::optional<bool> value)
{
    isShowIconInSongs = toggled(value, isShowIconInSongs);
    // The row is set from the field after the change, so the value that readers use and the stored
    // one stay equal.
    isShowIconInSongsRow.set(isShowIconInSongs);
}

void SettingStore::setIsShowListMask(std::optional<bool> value)
{
    isShowListMask = toggled(value, isShowListMask);
    isShowListMaskRow.set(isShowListMask);
    emit listLookChanged();
}

void SettingStore::setShowSquareIcon(std::optional<bool> value)
{
    showSquareIcon.set(toggled(value, showSquareIcon));
}

void SettingStore::setEnableIconUpDownSwitchSong(std::optional<bool> value)
{
    enableIconUpDownSwitchSong.set(toggled(value, enableIconUpDownSwitchSong));
}

QCoro::Task<> SettingStore::setOfflineInitApp(std::optional<bool> value)
{
    offlineInitApp.set(toggled(value, offlineInitApp));
    co_return;
}

void SettingStore::setAutoScrollToCurrentPlaySong()
{
    autoScrollToCurrentPlaySong.set(!autoScrollToCurrentPlaySong);
}

void SettingStore::disposeIconAnimation(bool wave)
{
    // The setters also run while settings load, when there may be no audio store yet; then there
    // is no controller to release.
    AudioStore *audio = AudioStore::to();
    if (!audio)
        return;
    if (wave)
        audio->disposeWaveController();
    else
        audio->disposeRotationController();
}

void SettingStore::setEnable_icon_wave(std::optional<bool> value, bool doRebuild)
{
    const bool on = toggled(value, enable_icon_wave);
    // The new value is in memory before the controller is released and the app rebuilt, so rebuilt
    // views already read it. The row is written last and detached, so a slow write does not delay
    // the change on screen.
    enable_icon_wave.assign(on);
    if (!on)
        disposeIconAnimation(true);
    if (doRebuild)
        MyGlobalStoreBase::rebuildApp();
    detach(enable_icon_wave.save(), "SettingStore.setEnable_icon_wave");
}

void SettingStore::setEnable_icon_rotate(std::optional<bool> value, bool doRebuild)
{
    const bool on = toggled(value, enable_icon_rotate);
    // Same order as for the wave: value, controller, rebuild, then the detached write.
    enable_icon_rotate.assign(on);
    if (!on)
        disposeIconAnimation(false);
    if (doRebuild)
        MyGlobalStoreBase::rebuildApp();
    detach(enable_icon_rotate.save(), "SettingStore.setEnable_icon_rotate");
}

void SettingStore::setEnableMinuteAudioDuration(std::optional<bool> value, bool reBuild)
{
    enableMinuteAudioDuration.assign(toggled(value, enableMinuteAudioDuration));
    update();
    if (reBuild)
        MyGlobalStoreBase::rebuildApp();
    detach(enableMinuteAudioDuration.save(), "SettingStore.setEnableMinuteAudioDuration");
}

void SettingStore::setUseAnimatedLevel(MyAnimatedLevel_e level, bool doRebuild)
{
    MySettingStoreBase::setUseAnimatedLevel(level, doRebuild);
    // The row's value follows the field even for Undefined, which then exists only in memory.
    animatedLevelRow.assign(level);
    // Undefined has no stored code
    if (level != MyAnimatedLevel_e::Undefined)
        detach(animatedLevelRow.save(), "SettingStore.setUseAnimatedLevel");
}

QCoro::Task<> SettingStore::setImmersionModel(MyImmersionModel_e model, bool doRebuild)
{
    immersionModel = model;
    immersionModelRow.assign(model);
    update();
    // Full screen belongs to Enable alone, so both other modes make the window leave it. For those
    // two the theme's system style is set again, after the window has been told.
    if (window)
        window->setFullScreen(model == MyImmersionModel_e::Enable);
    if (model != MyImmersionModel_e::Enable)
        if (ThemeStore *theme = ThemeStore::to())
            theme->reSetSystemStyle();
    if (doRebuild)
        MyGlobalStoreBase::rebuildApp();
    // Unlike in the wave and rotation setters the write is awaited, so the task ends only when the
    // save has.
    auto write = immersionModelRow.save();
    co_await write;
}

// Switches between Enable and OnlyHide. Disable also goes to Enable, and no call of this method
// leads back to Disable.
QCoro::Task<> SettingStore::shiftImmersionModel()
{
    const auto next = immersionModel == MyImmersionModel_e::Enable ? MyImmersionModel_e::OnlyHide
                                                                    : MyImmersionModel_e::Enable;
    co_await setImmersionModel(next, true);
}

void SettingStore::setStartPageName(std::optional<QString> name)
{
    // The home page is kept as no name at all: an empty name and "/home/music" both become none,
    // so the default has a single stored form.
    if (name && (name->isEmpty() || *name == kHomeMusic))
        name.reset();
    startPageName.set(std::move(name));
}

void SettingStore::setListLayoutType(MyListLayoutType_e layout)
{
    listLayoutType = layout;
    listLayoutTypeRow.set(layout);
}

void SettingStore::setMusicWarpMiniLyricShowType(MusicWarpMiniLyricShowType_e type)
{
    musicWarpMiniLyricShowType.set(type);
}

QCoro::Task<> SettingStore::setMusicWarpBackgroundType(MusicWarpBackgroundType_e type)
{
    const auto alive = m_alive.watch();
    musicWarpBackgroundType.assign(type);
    // The weather choice is loaded before the change is announced and saved, so views told of
    // WeatherAuto can already find it. If the store is destroyed during the wait, nothing is
    // announced or saved. Without the now-playing port the type is taken over at once.
    if (type == MusicWarpBackgroundType_e::WeatherAuto && musicWarp) {
        auto loading = musicWarp->loadWeatherChoice();
        co_await loading;
        if (!alive)
            co_return;
    }
    update();
    detach(musicWarpBackgroundType.save(), "SettingStore.setMusicWarpBackgroundType");
}

void SettingStore::setIgnoreVersion(int version)
{
    // The mark only moves up: with 12 stored, 10 and 12 change nothing, while 13 is saved.
    if (version > ignoreVersion)
        ignoreVersion.set(version);
}

void SettingStore::setIgnoreNotice(int id)
{
    // Same rule as for versions: a lower or equal id leaves the stored one alone.
    if (id > ignoreNoticeId)
        ignoreNoticeId.set(id);
}

// ---------------------------------------------------------------- keep awake

QCoro::Task<bool> SettingStore::setWakelock(bool on)
{
    const auto alive = m_alive.watch();
    // Without a keep-awake port there is nothing to ask, and the flush below then stores false
    // whatever was requested.
    if (keepAwake) {
        auto asking = keepAwake->setKeepAwake(on);
        co_await asking;
        if (!alive)
            co_return false;
    }
    // The setting and the result come from the state reported after the request, so a request to
    // stay awake that had no effect ends as false.
    co_return co_await flushIsWakelock();
}

QCoro::Task<bool> SettingStore::flushIsWakelock()
{
    const bool on = keepAwake && keepAwake->isKeepAwake();
    isWakelock.set(on);
    co_return on;
}

// ---------------------------------------------------------------- window placement

const IDisplayGeometry &SettingStore::displays() const
{
    // An installed geometry takes precedence. Otherwise a Qt-based one is created at the first
    // call and kept for the store's lifetime; the const_cast is there because const methods such
    // as getDisplaySize lead here.
    if (m_displays)
        return *m_displays;
    auto *self = const_cast<SettingStore *>(this);
    if (!self->m_ownDisplays)
        self->m_ownDisplays = std::make_unique<QtDisplayGeometry>();
    return *m_ownDisplays;
}

// The current display is the first one that contains the cursor. When none does, the primary
// display is used, and that can be none as well.
std::optional<WvnDisplay_c> SettingStore::currentDisplay(const IDisplayGeometry &geometry)
{
    const QPoint cursor = geometry.cursorPos();
    for (const WvnDisplay_c &d : geometry.displays())
        if (d.geometry.contains(cursor))
            return d;
    return geometry.primary();
}

QPoint SettingStore::calcWindowPosition(QSize windowSize, QPointF alignment, const WvnDisplay_c &display)
{
    // The usable area if the display reports one, else the whole display.
    const QRect area = display.available.value_or(display.geometry);
    const double ax = std::clamp(alignment.x(), -1.0, 1.0);
    const double ay = std::clamp(alignment.y(), -1.0, 1.0);
    // An alignment of -1 is the left edge, 0 the middle and 1 the right edge of the free width. In
    // an area 1920 wide starting at 0, a window 400 wide lands at 0, 760 or 1520.
    const int x = area.x() + int((area.width() - windowSize.width()) * (ax + 1) / 2);
    const int y = area.y() + int(area.height() * (ay + 1) / 2);
    // kept where it can be seen and grabbed: inside the usable area, its top-left
    // corner first when it is larger than the area
    const int maxX = area.x() + std::max(0, area.width() - windowSize.width());
    // The inner max keeps the upper limit from falling below the area's start when the window is
    // larger than the area; std::clamp has undefined behaviour if its limits are reversed.
    const int maxY = area.y() + std::max(0, area.height() - windowSize.height());
    return {std::clamp(x, area.x(), maxX), std::clamp(y, area.y(), maxY)};
}

QPoint SettingStore::calcWindowPosition(QSize windowSize, QPointF alignment) const
{
    const auto display = currentDisplay(displays());
    // Without a display the answer is the point (0, 0), which a caller cannot tell from a computed
    // corner.
    if (!display)
        return {};
    return calcWindowPosition(windowSize, alignment, *display);
}

// Measures the whole display, not the usable area that window placement works with. Without a
// display the result is an invalid QSize, whose width and height are -1.
QSize SettingStore::getDisplaySize() const
{
    const auto display = currentDisplay(displays());
    return display ? display->geometry.size() : QSize();
}

void SettingStore::setWindosAlignment(QPointF alignment)
{
    if (!window)
        return;
    // The port may be installed while its window does not exist yet; with no size there is no
    // position to compute, so nothing moves.
    const auto size = window->windowSize();
    if (!size)
        return;
    window->moveWindow(calcWindowPosition(*size, alignment));
}

QCoro::Task<bool> SettingStore::requestPermission(MySystemPermission_e permission, bool, bool)
{
    // Without a permission port there is nobody to ask, and the caller may go on.
    if (!permissions)
        co_return true;
    // Each listed permission sets its own value in the switch; this first one would serve only a
    // value without a case.
    WvnPermission_e asked = WvnPermission_e::Notification;
    switch (permission) {
    case MySystemPermission_e::SystemNotification: asked = WvnPermission_e::Notification; break;
    case MySystemPermission_e::SystemAudio: asked = WvnPermission_e::AudioFiles; break;
    case MySystemPermission_e::SystemVideo: asked = WvnPermission_e::VideoFiles; break;
    case MySystemPermission_e::SystemStorage: asked = WvnPermission_e::Storage; break;
    case MySystemPermission_e::SystemStorageA13: asked = WvnPermission_e::StorageExtra; break;
    }
    auto asking = permissions->request(asked);
    const WvnPermissionAnswer_e answer = co_await asking;
    // Any answer other than Granted is logged with the permission's number and does not stop the
    // caller.
    if (answer != WvnPermissionAnswer_e::Granted)
        mylog().info(MyLogItem(QStringLiteral("requestPermission"), {QStringLiteral("refused ") + QString::number(int(permission))}));
    co_return true;
}
