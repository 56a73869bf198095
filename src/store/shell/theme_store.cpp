/*
 * Keeps the theme choices, the window effect and the desktop lyric's styles in step with their
 * stored rows and with the lyric process. The constructor registers how loaded values reach the
 * store; initDo then runs the base's start, loads the rows and closes with finishLoad. Setters
 * change the state and, if actsAsMain allows it, write the row; most lyric setters also send a
 * command. In the lyric process barrageInitDo feeds those setters with isMainApp off, so nothing
 * is sent back or written.
 */
#include "store/shell/theme_store.h"

#include "entity/barrage_msg.h"
#include "quillon/store/store_setting_impl.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "store/lyric/lyric_ports.h"

#include <cmath>

template<class R> QString MyJsonRecordCodec<R>::text(const R &r)
{
    return JsonHelper::dump(r.toJson());
}

std::optional<QString> MySettingCodec<MyThemeBackgroundImg_c>::text(const MyThemeBackgroundImg_c &r)
{
    if (r.isEmpty())
        return std::nullopt;
    return JsonHelper::dump(r.toJson());
}

template class MyStoreSetting<MyThemeUseModel_e>;
template class MyStoreSetting<MyThemeIndex_e>;
template class MyStoreSetting<MyThemeWindowBackgroundStyle_e>;
template class MyStoreSetting<CantrelOverlayType_e>;
template class MyStoreSetting<CantrelBarrageStyle_c>;
template class MyStoreSetting<CantrelStatuBarStyle_c>;
template class MyStoreSetting<CantrelDesktopStyle_c>;
template class MyStoreSetting<CantrelScrollStyle_c>;
template class MyStoreSetting<MyPadding_c>;
template class MyStoreSetting<MyThemeBackgroundImg_c>;

namespace {

ThemeStore *g_themeStore = nullptr;

int minutesOf(QTime t)
{
    return t.hour() * 60 + t.minute();
}

// 1110 gives 18:30, the reverse of minutesOf; -1 and 1440 give none, so a row outside the day can
// be told from midnight, which is 0.
std::optional<QTime> timeOfMinutes(int minutes)
{
    if (minutes < 0 || minutes >= 24 * 60)
        return std::nullopt;
    return QTime(minutes / 60, minutes % 60);
}

} // namespace

ThemeStore::ThemeStore(bool isLoadSettings, QObject *parent)
    : MyThemeStoreBase(isLoadSettings, parent)
{
    g_themeStore = this;
    // how each row reaches the store at load; a row out of range keeps the start value
    lightTimeRow.loadWith([this](int m) {
        if (const auto t = timeOfMinutes(m)) {
            lightTime = *t;
            lightTimeRow.assign(m);
        }
    });
    nightTimeRow.loadWith([this](int m) {
        if (const auto t = timeOfMinutes(m)) {
            nightTime = *t;
            nightTimeRow.assign(m);
        }
    });
    // a theme of the other kind would make the day/night toggle show the wrong one
    lightIndexRow.loadWith([this](MyThemeIndex_e i) {
        if (MyThemeIndex_c::isLight(i)) {
            lightIndex = i;
            lightIndexRow.assign(i);
        }
    });
    nightIndexRow.loadWith([this](MyThemeIndex_e i) {
        if (MyThemeIndex_c::isNight(i)) {
            nightIndex = i;
            nightIndexRow.assign(i);
        }
    });
    // The time and index rows are declared before this one and the load follows that order, so the
    // mode finds both times and both themes in place.
    useModelRow.loadWith([this](MyThemeUseModel_e m) { detach(setUseModel(m, false), "ThemeStore.initDo"); });
    // These go through the public setters as the main process, so a loaded style is also sent to
    // an existing overlay and written back in its limited form.
    lyricOverlayType.loadWith([this](CantrelOverlayType_e k) { setLyricOverlayType(k, true); });
    lyricBarrageStyle.loadWith([this](const CantrelBarrageStyle_c &s) { setLyricBarrageStyle(s, true); });
    lyricStatuBarStyle.loadWith([this](const CantrelStatuBarStyle_c &s) { setLyricStatuBarStyle(s, true); });
    lyricDesktopStyle.loadWith([this](const CantrelDesktopStyle_c &s) { setLyricDesktopStyle(s, true); });
    nightImageForegroundRow.loadWith(
        [this](bool on) { detach(setEnableNightImageForegroundColor(on, false), "ThemeStore.initDo"); });
    windowPaddingRow.loadWith([this](const MyPadding_c &p) { detach(setWindowPadding(p), "ThemeStore.initDo"); });
    windowScanRow.loadWith([this](double v) {
        // a scale outside the page's range makes every view unusable
        if (std::isfinite(v) && v >= minWindowScan && v <= maxWindowScan)
            detach(setWindowScan(v), "ThemeStore.initDo");
    });
    lightBackgroundImgRow.loadWith([this](const MyThemeBackgroundImg_c &img) {
        lightBackgroundImg = img;
        lightBackgroundImgRow.assign(img);
    });
    nightBackgroundImgRow.loadWith([this](const MyThemeBackgroundImg_c &img) {
        nightBackgroundImg = img;
        nightBackgroundImgRow.assign(img);
    });
    // setWindowBackgroundStyle holds a change back while the applied style is None; the stored
    // style therefore enters through the base's init call.
    windowBackgroundStyleRow.loadWith([this](MyThemeWindowBackgroundStyle_e s) {
        detach(initWindowsBackgroundStyle(s), "ThemeStore.initDo");
        windowBackgroundStyleRow.assign(s);
    });
}

ThemeStore::~ThemeStore()
{
    // A store built later may have taken the pointer; the older one must not clear it.
    if (g_themeStore == this)
        g_themeStore = nullptr;
}

ThemeStore *ThemeStore::to()
{
    return g_themeStore;
}

QCoro::Task<> ThemeStore::initDo()
{
    co_await MyThemeStoreBase::initDo();
    if (!isLoadSettings) {
        setThemeData(MyTheme_c::tavrinLight());
    } else {
        const auto alive = m_alive.watch();
        auto load = loadSettings();
        co_await load;
        if (!alive)
            co_return;
    }
    // Reached with and without loading; skipped when the store died during the load.
    finishLoad();
}

// ---------------------------------------------------------------- theme

QCoro::Task<> ThemeStore::setIndex(MyThemeIndex_e newIndex, bool doForceUpdate)
{
    const auto alive = m_alive.watch();
    co_await MyThemeStoreBase::setIndex(newIndex, doForceUpdate);
    if (!alive)
        co_return;
    reSetSystemStyle();
    // The background picks its weather by light or night theme, so a new index calls for a
    // refresh. It runs detached: setIndex does not wait for it.
    if (musicWarp)
        detach(flushMusicWarpBackground(), "ThemeStore.flushMusicWarpBackground");
}

QCoro::Task<> ThemeStore::setUseModel(MyThemeUseModel_e model, bool doRebuild)
{
    const auto alive = m_alive.watch();
    co_await MyThemeStoreBase::setUseModel(model, doRebuild);
    if (alive && actsAsMain(true))
        useModelRow.set(useModel);
}

bool ThemeStore::setLightIndex(MyThemeIndex_e newIndex)
{
    if (!MyThemeStoreBase::setLightIndex(newIndex))
        return false;
    if (actsAsMain(true))
        lightIndexRow.set(lightIndex);
    return true;
}

bool ThemeStore::setNightIndex(MyThemeIndex_e newIndex)
{
    if (!MyThemeStoreBase::setNightIndex(newIndex))
        return false;
    if (actsAsMain(true))
        nightIndexRow.set(nightIndex);
    return true;
}

QCoro::Task<> ThemeStore::setFollowingTimeToLightTime(QTime time)
{
    return setFollowingTimeAt(true, time);
}

QCoro::Task<> ThemeStore::setFollowingTimeToNightTime(QTime time)
{
    return setFollowingTimeAt(false, time);
}

QCoro::Task<> ThemeStore::setFollowingTimeAt(bool day, QTime time)
{
    // whole minutes, as the row keeps them
    time = QTime(time.hour(), time.minute());
    (day ? lightTime : nightTime) = time;
    const auto alive = m_alive.watch();
    // Outside followTime the new time is just kept. In that mode the current point is worked out
    // again from the changed time and remembered.
    if (useModel == MyThemeUseModel_e::followTime) {
        const auto point = co_await followingTime(true);
        if (!alive)
            co_return;
        setLastFollowTimePoint(point);
    }
    update();
    // 07:30:45 was cut to 07:30 and goes into the row as 450.
    if (actsAsMain(true))
        (day ? lightTimeRow : nightTimeRow).set(minutesOf(time));
}

QCoro::Task<> ThemeStore::setEnableNightImageForegroundColor(bool enable, bool doForceUpdate)
{
    // Written before the await, so nothing touches the store after it and no alive watch is
    // needed; setWindowPadding and setWindowScan keep the same order.
    if (actsAsMain(true))
        nightImageForegroundRow.set(enable);
    co_await MyThemeStoreBase::setEnableNightImageForegroundColor(enable, doForceUpdate);
}

QCoro::Task<> ThemeStore::setWindowPadding(MyPadding_c padding, bool doRebuild)
{
    if (actsAsMain(true))
        windowPaddingRow.set(padding);
    co_await MyThemeStoreBase::setWindowPadding(padding, doRebuild);
}

QCoro::Task<> ThemeStore::setWindowScan(double scale, bool doRebuild)
{
    if (actsAsMain(true))
        windowScanRow.set(scale);
    co_await MyThemeStoreBase::setWindowScan(scale, doRebuild);
}

void ThemeStore::saveLightBackgroundImg()
{
    MyGlobalStoreBase::rebuildApp();
    // The caller edited lightBackgroundImg itself, so the row still holds the old pictures; it
    // must take the new ones before save writes it.
    lightBackgroundImgRow.assign(lightBackgroundImg);
    if (actsAsMain(true))
        detach(lightBackgroundImgRow.save(), "ThemeStore.saveLightBackgroundImg");
}

void ThemeStore::saveNightBackgroundImg()
{
    MyGlobalStoreBase::rebuildApp();
    nightBackgroundImgRow.assign(nightBackgroundImg);
    if (actsAsMain(true))
        detach(nightBackgroundImgRow.save(), "ThemeStore.saveNightBackgroundImg");
}

// ---------------------------------------------------------------- window effect

QCoro::Task<> ThemeStore::setWindowBackgroundStyle(MyThemeWindowBackgroundStyle_e style)
{
    const auto alive = m_alive.watch();
    co_await MyThemeStoreBase::setWindowBackgroundStyle(style);
    if (!alive)
        co_return;
    using S = MyThemeWindowBackgroundStyle_e;
    // switching the effect on or off needs a window made anew, so it waits for the next start
    if (appliedWindowBackgroundStyle != S::None && style != S::None) {
        // Set first, because updateWindowBackgroundStyle reads it. From Acrylic to Mica this runs;
        // from Acrylic to None, or None to Mica, it is skipped and the row alone carries the
        // choice.
        appliedWindowBackgroundStyle = style;
        co_await updateWindowBackgroundStyle();
        if (!alive)
            co_return;
    }
    if (actsAsMain(true))
        windowBackgroundStyleRow.set(style);
}

QCoro::Task<> ThemeStore::updateWindowBackgroundStyle()
{
    // Uses the applied style, not the chosen one, so a choice that waits for the next start does
    // not leak into the window; index gives the current theme's tint.
    if (effectLayer)
        effectLayer->setEffect(effectFor(appliedWindowBackgroundStyle, index));
    co_return;
}

WindowEffect_c ThemeStore::effectFor(MyThemeWindowBackgroundStyle_e style, MyThemeIndex_e themeIndex)
{
    using S = MyThemeWindowBackgroundStyle_e;
    const bool night = MyThemeIndex_c::isNight(themeIndex);
    WindowEffect_c e;
    switch (style) {
    case S::None:
        return e;
    case S::Transparent:
        e.kind = WindowEffectKind_e::Transparent;
        break;
    case S::TransparentColor:
        e.kind = WindowEffectKind_e::Transparent;
        // the theme None takes the night tint
        e.tint = MyThemeIndex_c::isLight(themeIndex) ? QColor(255, 255, 255, 128) : QColor(0x2F, 0x36, 0x3E, 128);
        break;
    case S::Acrylic:
        e.kind = WindowEffectKind_e::Acrylic;
        break;
    case S::Mica:
        e.kind = WindowEffectKind_e::Mica;
        break;
    }
    // The tint asks isLight and this asks isNight, so a theme that is neither gets the night tint
    // with dark off.
    e.dark = night;
    return e;
}

// ---------------------------------------------------------------- desktop lyric

void ThemeStore::send(qint64 cmd, Json content)
{
    // Dropped, not queued: an overlay that appears later can get the whole state from
    // getBarrageInitData as command 5's content.
    if (!overlay)
        return;
    BarrageMsg_c m;
    m.cmd = cmd;
    m.content = std::move(content);
    overlay->outData(std::move(m));
}

void ThemeStore::setLyricOverlayType(CantrelOverlayType_e kind, bool isMainApp)
{
    lyricOverlayType.assign(kind);
    update();
    // Ends the call in the lyric process: without this, a kind received from the main process
    // would be sent and stored again.
    if (!actsAsMain(isMainApp))
        return;
    send(cmdOverlayType, CantrelOverlayType_c::toCode(kind));
    detach(lyricOverlayType.save(), "ThemeStore.setLyricOverlayType");
}

void ThemeStore::setLyricBarrageStyle(CantrelBarrageStyle_c style, bool isMainApp, bool writeRow)
{
    lyricBarrageStyle.assign(std::move(style));
    update();
    if (!actsAsMain(isMainApp))
        return;
    // Read back from the row because style was moved into it and no longer holds the value.
    send(cmdBarrageStyle, lyricBarrageStyle->toJson());
    // With writeRow off the overlay follows but the row keeps its old text, so a run of such calls
    // must end with one that writes, or the next start brings the old style back.
    if (writeRow)
        detach(lyricBarrageStyle.save(), "ThemeStore.setLyricBarrageStyle");
}

void ThemeStore::setLyricStatuBarStyle(CantrelStatuBarStyle_c style, bool isMainApp, bool writeRow)
{
    lyricStatuBarStyle.assign(std::move(style));
    update();
    if (!actsAsMain(isMainApp))
        return;
    send(cmdStatuBarStyle, lyricStatuBarStyle->toJson());
    if (writeRow)
        detach(lyricStatuBarStyle.save(), "ThemeStore.setLyricStatuBarStyle");
}

void ThemeStore::setLyricDesktopStyle(CantrelDesktopStyle_c style, bool isMainApp, bool writeRow)
{
    lyricDesktopStyle.assign(std::move(style));
    update();
    if (!actsAsMain(isMainApp))
        return;
    send(cmdDesktopStyle, lyricDesktopStyle->toJson());
    if (writeRow)
        detach(lyricDesktopStyle.save(), "ThemeStore.setLyricDesktopStyle");
}

void ThemeStore::saveLyricScrollStyle()
{
    if (actsAsMain(true)) {
        // The style was edited inside the row, so there is nothing to assign. commit does the
        // notice and the row; the other process raises the notice itself and writes nothing.
        detach(lyricScrollStyle.commit(), "ThemeStore.saveLyricScrollStyle");
        return;
    }
    emit lyricScrollStyleChanged();
    update();
}

Json ThemeStore::getBarrageInitData() const
{
    Json j = Json::object();
    // barrageInitDo looks up these same four keys; a renamed key would there count as missing and
    // leave the old value.
    j["lyricOverlayType"] = CantrelOverlayType_c::toCode(lyricOverlayType);
    j["lyricBarrageStyle"] = lyricBarrageStyle->toJson();
    j["lyricStatuBarStyle"] = lyricStatuBarStyle->toJson();
    j["lyricDesktopStyle"] = lyricDesktopStyle->toJson();
    return j;
}

void ThemeStore::barrageInitDo(const Json &data)
{
    if (!data.is_object()) {
        mylog().severe(MyLogItem(QStringLiteral("barrageInitDo"), {QStringLiteral("not an object")}));
        // Sent even for bad data, so the listeners still set up their lanes from the styles in
        // place.
        emit lyricStylesInitialized();
        return;
    }
    const auto member = [&data](const char *key) -> const Json * {
        const auto it = data.find(key);
        return it == data.end() || it->is_null() ? nullptr : &*it;
    };
    // A code that is not an integer, or that toEnum does not know, is passed over without a log
    // line here.
    if (const Json *kind = member("lyricOverlayType"); kind && kind->is_number_integer())
        if (const auto k = CantrelOverlayType_c::toEnum(kind->get<qint64>()))
            setLyricOverlayType(*k, false);
    // one unreadable style leaves that style and the others still apply
    const auto read = [](const char *key, const Json &j, auto apply) {
        try {
            if (!j.is_object())
                throw std::runtime_error("not a JSON object");
            // apply parses before it enters the setter, so a throw from fromJson leaves the old
            // style whole.
            apply(j);
        } catch (const std::exception &e) {
            mylog().severe(MyLogItem(QStringLiteral("json 解析错误"),
                {QString::fromLatin1(key), QString::fromUtf8(e.what()), JsonHelper::dump(j)}));
        }
    };
    if (const Json *j = member("lyricBarrageStyle"))
        read("lyricBarrageStyle", *j, [this](const Json &o) { setLyricBarrageStyle(CantrelBarrageStyle_c::fromJson(o), false); });
    if (const Json *j = member("lyricStatuBarStyle"))
        read("lyricStatuBarStyle", *j,
            [this](const Json &o) { setLyricStatuBarStyle(CantrelStatuBarStyle_c::fromJson(o), false); });
    if (const Json *j = member("lyricDesktopStyle"))
        read("lyricDesktopStyle", *j, [this](const Json &o) { setLyricDesktopStyle(CantrelDesktopStyle_c::fromJson(o), false); });
    // Last, so that the lanes are worked out from all the styles that arrived.
    emit lyricStylesInitialized();
}

double ThemeStore::lyricStyleOffsetTime(CantrelOverlayType_e kind) const
{
    switch (kind) {
    case CantrelOverlayType_e::Barrage:
        return lyricBarrageStyle->offsetTime;
    case CantrelOverlayType_e::statuBar:
        return lyricStatuBarStyle->offsetTime;
    case CantrelOverlayType_e::Desktop:
        return lyricDesktopStyle->offsetTime;
    case CantrelOverlayType_e::Gradient:
        return 0;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; the
    // switch has no default, which lets the compiler point out a new kind.
    return 0;
}
