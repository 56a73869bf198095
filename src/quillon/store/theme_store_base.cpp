/*
 * Keeps the chosen look in memory and pushes changes of it to listeners, popups and, when asked, a
 * rebuild of the application. Whatever the trigger (a chosen model, a system signal or a clock
 * tick), a light or night switch goes through useLight() or useNight() into setIndex(), which
 * stores the index and its record before it emits. setUseModel() stops the old follow source,
 * applies a theme, then starts the new source. Steps that go on after a wait check m_alive, and
 * setUseModel() also reads useModel again, because the store or the choice may have changed
 * meanwhile. The code tables and JSON readers turn stored values into these types.
 */
#include "quillon/store/theme_store_base.h"

#include "platform/color_scheme.h"
#include "quillon/componets/global/scale.h"
#include "quillon/manager/popup.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {
// One minute, matching minutesOf(), which ignores seconds; a switch can therefore come up to about
// a minute after the set time.
constexpr qint64 kFollowTimeTickMs = 60 * 1000;

int minutesOf(const QTime &t)
{
    return t.hour() * 60 + t.minute();
}
} // namespace

const MyLogger &MyThemeStoreBase::mylog()
{
    static const MyLogger log(QStringLiteral("ThemeStore"));
    return log;
}

// ---------------------------------------------------------------- codes

int MyThemeUseModel_c::toCode(MyThemeUseModel_e model)
{
    switch (model) {
    case MyThemeUseModel_e::Light:
        return 1;
    case MyThemeUseModel_e::Night:
        return 2;
    case MyThemeUseModel_e::followSystem:
        return 3;
    case MyThemeUseModel_e::followTime:
        return 4;
    }
    // Reached only by a value outside the enumerators; 3 is the code of followSystem, the same
    // fallback that fromCode() uses.
    return 3;
}

MyThemeUseModel_e MyThemeUseModel_c::fromCode(std::optional<qint64> code)
{
    switch (code.value_or(0)) {
    case 1:
        return MyThemeUseModel_e::Light;
    case 2:
        return MyThemeUseModel_e::Night;
    case 4:
        return MyThemeUseModel_e::followTime;
    // Code 3 lands here along with missing and unknown codes, so it needs no case of its own.
    default:
        return MyThemeUseModel_e::followSystem;
    }
}

QString MyThemeUseModel_c::toName(MyThemeUseModel_e model)
{
    switch (model) {
    case MyThemeUseModel_e::Light:
        return QStringLiteral("固定白昼");
    case MyThemeUseModel_e::Night:
        return QStringLiteral("固定夜间");
    case MyThemeUseModel_e::followSystem:
        return QStringLiteral("跟随系统");
    case MyThemeUseModel_e::followTime:
        return QStringLiteral("跟随时间");
    }
    return {};
}

std::optional<MyThemeWindowBackgroundStyle_e> MyThemeWindowBackgroundStyle_c::toEnum(std::optional<qint64> code)
{
    // A missing code reads as 0, which no style uses. Unlike the model codes there is no default
    // style here: the caller gets nullopt and decides.
    switch (code.value_or(0)) {
    case 1:
        return MyThemeWindowBackgroundStyle_e::None;
    case 2:
        return MyThemeWindowBackgroundStyle_e::Transparent;
    case 3:
        return MyThemeWindowBackgroundStyle_e::TransparentColor;
    case 4:
        return MyThemeWindowBackgroundStyle_e::Acrylic;
    case 5:
        return MyThemeWindowBackgroundStyle_e::Mica;
    default:
        return std::nullopt;
    }
}

int MyThemeWindowBackgroundStyle_c::toCode(MyThemeWindowBackgroundStyle_e style)
{
    // Depends on the order of the enumerators: None is 0 and gives 1, Mica is 4 and gives 5.
    // Reordering them or inserting one would break the match with toEnum() and change the meaning
    // of stored codes.
    return int(style) + 1;
}

QString MyThemeWindowBackgroundStyle_c::toName(MyThemeWindowBackgroundStyle_e style)
{
    switch (style) {
    case MyThemeWindowBackgroundStyle_e::None:
        return QStringLiteral("默认");
    case MyThemeWindowBackgroundStyle_e::Transparent:
        return QStringLiteral("透明");
    case MyThemeWindowBackgroundStyle_e::TransparentColor:
        return QStringLiteral("半透明");
    case MyThemeWindowBackgroundStyle_e::Acrylic:
        return QStringLiteral("模糊 • 毛玻璃");
    case MyThemeWindowBackgroundStyle_e::Mica:
        return QStringLiteral("模糊 • 云母");
    }
    return {};
}

// ---------------------------------------------------------------- margins and pictures

Json MyPadding_c::toJson() const
{
    return Json {{"top", top}, {"bottom", bottom}, {"left", left}, {"right", right}};
}

MyPadding_c MyPadding_c::fromJsonStr(const QString &text)
{
    const auto j = JsonHelper::tryParse(text);
    if (!j || !j->is_object()) {
        MyThemeStoreBase::mylog().severe(
            MyLogItem(QStringLiteral("json 解析错误"), {QStringLiteral("margins: not an object")}));
        return {};
    }
    // Starts with four zeros, so a key absent from the object simply keeps 0 and is not an error.
    MyPadding_c p;
    double *targets[] = {&p.top, &p.bottom, &p.left, &p.right};
    const char *keys[] = {"top", "bottom", "left", "right"};
    for (int i = 0; i < 4; ++i) {
        const auto it = j->find(keys[i]);
        if (it == j->end())
            continue;
        // One value of the wrong type drops the margins already read too, so a half-read set is
        // never returned.
        if (!it->is_number()) {
            MyThemeStoreBase::mylog().severe(MyLogItem(QStringLiteral("json 解析错误"),
                {QStringLiteral("margins: %1 is not a number").arg(QLatin1String(keys[i]))}));
            return {};
        }
        *targets[i] = it->get<double>();
    }
    // margins that leave no view would hide every page, the settings page with it
    const auto fraction = [](double v) { return std::isfinite(v) && v >= 0 && v < 1; };
    // Each margin must lie in [0, 1) and each opposite pair must sum to less than 1. Top 0.5 with
    // bottom 0.4 leaves a tenth of the height and passes; 0.5 with 0.5 leaves nothing and is
    // refused. isfinite() also turns away NaN and infinity.
    if (!fraction(p.top) || !fraction(p.bottom) || !fraction(p.left) || !fraction(p.right) || p.top + p.bottom >= 1
        || p.left + p.right >= 1) {
        MyThemeStoreBase::mylog().severe(
            MyLogItem(QStringLiteral("json 解析错误"), {QStringLiteral("margins out of range"), text}));
        return {};
    }
    return p;
}

Json MyThemeBackgroundImg_c::toJson() const
{
    // An absent picture is written as null rather than left out; fromJsonStr() takes null and a
    // missing key alike as no picture.
    const auto text = [](const std::optional<MySrcImage_c> &s) { return s ? Json(s->toString()) : Json(nullptr); };
    return Json {{"img", text(img)}, {"musicWarpImg", text(musicWarpImg)}};
}

MyThemeBackgroundImg_c MyThemeBackgroundImg_c::fromJsonStr(const QString &text)
{
    const auto j = JsonHelper::tryParse(text);
    if (!j || !j->is_object()) {
        MyThemeStoreBase::mylog().severe(
            MyLogItem(QStringLiteral("json 解析错误"), {QStringLiteral("background pictures: not an object")}));
        return {};
    }
    MyThemeBackgroundImg_c r;
    const std::pair<const char *, std::optional<MySrcImage_c> *> fields[]
        = {{"img", &r.img}, {"musicWarpImg", &r.musicWarpImg}};
    for (const auto &[key, target] : fields) {
        const auto it = j->find(key);
        if (it == j->end() || it->is_null())
            continue;
        // Returns an empty set even if the other picture was already read, as the margins reader
        // does.
        if (!it->is_string()) {
            MyThemeStoreBase::mylog().severe(MyLogItem(QStringLiteral("json 解析错误"),
                {QStringLiteral("background pictures: %1 is not text").arg(QLatin1String(key))}));
            return {};
        }
        *target = MySrcImage_c::fromMySrc(MySrcPlain_c::fromString(QString::fromStdString(it->get<std::string>())));
    }
    return r;
}

// ---------------------------------------------------------------- the store

MyThemeStoreBase::MyThemeStoreBase(bool isLoadSettings, QObject *parent)
    : MyStore(parent)
    , isLoadSettings(isLoadSettings)
    , m_themeData(MyTheme_c::getBaseTheme())
{
    // The view's size is computed from the window's size on demand, so a change of scale or window
    // must be announced as a view change for bound properties to be read again.
    connect(&MyScale::get(), &MyScale::changed, this, &MyThemeStoreBase::viewChanged);
    // the style and the pictures change through update(); the picture in use also with the theme
    connect(this, &MyStore::changed, this, &MyThemeStoreBase::windowBackgroundChanged);
    connect(this, &MyThemeStoreBase::themeChanged, this, &MyThemeStoreBase::windowBackgroundChanged);
}

MyThemeStoreBase::~MyThemeStoreBase() = default;

const MyTheme_c &MyThemeStoreBase::currentTheme()
{
    // Static, so the returned reference stays valid after the call, and the base theme is built
    // only once.
    static const MyTheme_c base = MyTheme_c::getBaseTheme().extension();
    return MyGlobalStoreBase::hasTheme_s() ? MyGlobalStoreBase::theme_s()->theme() : base;
}

void MyThemeStoreBase::setColorScheme(ColorScheme *scheme)
{
    // Must be read before the cancel, which clears the connection that isFollowingSystem() tests.
    // Following then resumes on the new source; the theme itself is not evaluated again until that
    // source signals a change.
    const bool following = isFollowingSystem();
    cancleFollowSystem();
    m_colorScheme = scheme;
    if (following)
        setFollowingSystem();
}

QCoro::Task<> MyThemeStoreBase::setIndex(MyThemeIndex_e newIndex, bool doForceUpdate)
{
    // Index and record are both set before anything is emitted or started, so a slot that reads
    // isNight() or theme() sees the new theme.
    index = newIndex;
    m_themeData = MyTheme_c::build(newIndex);
    // the effect picks its dark variant for night themes
    detach(updateWindowBackgroundStyle(), "updateWindowBackgroundStyle");
    emit themeChanged();
    // The colour depends on isNight(), so it can change with the theme although its setting did
    // not.
    emit imageForegroundColorChanged();
    MyPopup::setStyle();
    if (doForceUpdate)
        MyGlobalStoreBase::rebuildApp();
    // A desktop window has no system overlay style to hand over.
    co_return;
}

void MyThemeStoreBase::setThemeData(MyThemeData_c data)
{
    m_themeData = std::move(data);
    // The image foreground colour and the day or night state come from index, which is untouched,
    // so this one signal is enough.
    emit themeChanged();
}

QCoro::Task<> MyThemeStoreBase::useLight(bool doForceUpdate)
{
    co_await setIndex(lightIndex, doForceUpdate);
}

QCoro::Task<> MyThemeStoreBase::useNight(bool doForceUpdate)
{
    co_await setIndex(nightIndex, doForceUpdate);
}

QCoro::Task<> MyThemeStoreBase::setUseModel(MyThemeUseModel_e model, bool doRebuild)
{
    // The old source is stopped while useModel still names it. Choosing the same model again also
    // passes here, so following restarts instead of running twice.
    if (useModel == MyThemeUseModel_e::followSystem)
        cancleFollowSystem();
    else if (useModel == MyThemeUseModel_e::followTime)
        cancleFollowTime();
    // Set before the first wait, so that an overlapping call cancels the right source and this one
    // can see it was overtaken.
    useModel = model;
    // The watch is a local of the coroutine and can be asked after a wait even if the store has
    // been destroyed; members may be touched only once it reads as alive.
    const auto alive = m_alive.watch();
    switch (model) {
    case MyThemeUseModel_e::Light:
        co_await useLight(doRebuild);
        break;
    case MyThemeUseModel_e::Night:
        co_await useNight(doRebuild);
        break;
    case MyThemeUseModel_e::followSystem:
        co_await followingSystem(doRebuild);
        if (!alive)
            co_return;
        // a newer call may have chosen another model meanwhile
        if (useModel == MyThemeUseModel_e::followSystem)
            setFollowingSystem();
        break;
    case MyThemeUseModel_e::followTime: {
        const auto point = co_await followingTime(doRebuild);
        if (!alive)
            co_return;
        // Same check as for the system: without it an overtaken call would start the timer under
        // another model. The point may be none, when the right theme was already showing, and this
        // clears an older record.
        if (useModel == MyThemeUseModel_e::followTime) {
            setLastFollowTimePoint(point);
            setFollowingTime();
        }
        break;
    }
    }
    if (alive)
        update();
}

bool MyThemeStoreBase::setLightIndex(MyThemeIndex_e newIndex)
{
    if (!MyThemeIndex_c::isLight(newIndex))
        return false;
    lightIndex = newIndex;
    // Applying the current model again lets that model decide whether the new index is shown now.
    // With a fixed night model, for example, a new light index is only kept for later.
    detach(setUseModel(useModel, true), "setLightIndex");
    return true;
}

bool MyThemeStoreBase::setNightIndex(MyThemeIndex_e newIndex)
{
    if (!MyThemeIndex_c::isNight(newIndex))
        return false;
    nightIndex = newIndex;
    // The mirror of setLightIndex(): the model in use decides whether the new night index appears
    // at once.
    detach(setUseModel(useModel, true), "setNightIndex");
    return true;
}

QCoro::Task<> MyThemeStoreBase::followingSystem(bool doForceUpdate)
{
    ColorScheme &scheme = m_colorScheme ? *m_colorScheme : ColorScheme::system();
    if (scheme.isDark())
        co_await useNight(doForceUpdate);
    else
        co_await useLight(doForceUpdate);
}

void MyThemeStoreBase::setFollowingSystem()
{
    // Dropping an earlier connection first keeps one at most; two would switch and rebuild twice
    // for one system change.
    cancleFollowSystem();
    ColorScheme &scheme = m_colorScheme ? *m_colorScheme : ColorScheme::system();
    // With this as the context object, Qt drops the connection when the store is destroyed, so the
    // lambda cannot run on a dead store.
    m_systemConnection
        = connect(&scheme, &ColorScheme::changed, this, [this] { detach(followingSystem(), "followingSystem"); });
}

void MyThemeStoreBase::cancleFollowSystem()
{
    if (m_systemConnection)
        disconnect(m_systemConnection);
    // isFollowingSystem() reads this handle, so an empty one means not following.
    m_systemConnection = {};
}

MyThemeStoreBase::FollowPeriod MyThemeStoreBase::followPeriodAt(const QDateTime &now) const
{
    const int d = minutesOf(lightTime);
    const int n = minutesOf(nightTime);
    const int t = minutesOf(now.time());
    const QDate today = now.date();
    // Seconds are dropped so that the start is identical for every moment of one period;
    // onFollowTimeTick() compares starts for equality.
    const auto at = [](QDate day, QTime time) { return QDateTime(day, QTime(time.hour(), time.minute())); };
    if (d <= n) {
        // day is [D, N), the rest is night; with D equal to N it is always night
        if (d <= t && t < n)
            return {1, true, at(today, lightTime)};
        // After midnight the night still belongs to the evening before. With 07:00 and 18:00, both
        // 20:00 on Monday and 03:00 on Tuesday give point 2 starting Monday 18:00, so midnight
        // does not look like a new period.
        return {2, false, t >= n ? at(today, nightTime) : at(today.addDays(-1), nightTime)};
    }
    // the night begins after midnight: night is [N, D), the rest is day
    if (n <= t && t < d)
        return {3, false, at(today, nightTime)};
    // With day from 07:00 and night from 01:00, 00:30 is still yesterday's day and starts at
    // yesterday's 07:00, while 02:00 falls in the night branch above.
    return {4, true, t >= d ? at(today, lightTime) : at(today.addDays(-1), lightTime)};
}

QCoro::Task<std::optional<int>> MyThemeStoreBase::followingTime(bool doForceUpdate, std::optional<int> notDoPoint)
{
    const FollowPeriod period = followPeriodAt(QDateTime::fromMSecsSinceEpoch(Clock::get().nowMs()));
    const MyThemeIndex_e wanted = period.day ? lightIndex : nightIndex;
    // None means no switch was made: either the wanted theme is showing, or this period's switch
    // is the one the caller asked not to repeat. An empty notDoPoint equals no point and blocks
    // nothing.
    if (wanted == index || notDoPoint == period.point)
        co_return std::nullopt;
    if (period.day)
        co_await useLight(doForceUpdate);
    else
        co_await useNight(doForceUpdate);
    co_return period.point;
}

void MyThemeStoreBase::setLastFollowTimePoint(std::optional<int> point)
{
    m_lastPoint = point;
    // The point alone cannot tell one evening from the next, so the start of the period is kept
    // beside it. With an empty point the start is ignored.
    m_lastPointPeriod = followPeriodAt(QDateTime::fromMSecsSinceEpoch(Clock::get().nowMs())).start;
}

void MyThemeStoreBase::setFollowingTime()
{
    m_followTimer.start(kFollowTimeTickMs, [this] { onFollowTimeTick(); });
}

void MyThemeStoreBase::onFollowTimeTick()
{
    setFollowingTime(); // periodic: the next tick first
    // A switch holds only for the period it was made in: the same code a day later is
    // another period, whose switch must still happen.
    const auto now = QDateTime::fromMSecsSinceEpoch(Clock::get().nowMs());
    // If the 18:00 switch was recorded as point 2 and another theme is then set through
    // setIndex(), ticks until 07:00 pass 2 and leave it alone. The next evening has the same point
    // but a new start, so it switches again.
    const bool current = m_lastPoint && m_lastPointPeriod == followPeriodAt(now).start;
    // The lambda captures nothing on purpose: captures live in the lambda object, which ends with
    // this function, while parameters are kept in the coroutine's frame across a wait.
    const auto run = [](MyThemeStoreBase *self, std::optional<int> notDo) -> QCoro::Task<> {
        const auto alive = self->m_alive.watch();
        const auto point = co_await self->followingTime(true, notDo);
        // No point means no switch, and the earlier record must then stand, or the next tick would
        // forget that this period was already handled.
        if (alive && point)
            self->setLastFollowTimePoint(point);
    };
    auto task = run(this, current ? m_lastPoint : std::nullopt);
    detach(std::move(task), "followingTime");
}

void MyThemeStoreBase::cancleFollowTime()
{
    m_followTimer.cancel();
    // Forgotten so that a later return to following the clock is not held back by an old switch.
    m_lastPoint.reset();
}

QCoro::Task<> MyThemeStoreBase::setWindowBackgroundStyle(MyThemeWindowBackgroundStyle_e style)
{
    windowBackgroundStyle = style;
    update();
    co_return;
}

QCoro::Task<> MyThemeStoreBase::initWindowsBackgroundStyle(MyThemeWindowBackgroundStyle_e style)
{
    // Chosen and applied style are set together and update() is not called, so setting the initial
    // style announces no change; setWindowBackgroundStyle() sets the chosen one alone.
    windowBackgroundStyle = style;
    appliedWindowBackgroundStyle = style;
    co_return;
}

QCoro::Task<> MyThemeStoreBase::updateWindowBackgroundStyle()
{
    // Nothing to apply at this level; setIndex() calls it virtually, so an override is reached
    // from there.
    co_return;
}

void MyThemeStoreBase::viewSettingChanged(bool doRebuild)
{
    // Margins and scale share this path: bound views are told first, and a rebuild, if wanted,
    // comes last and finds the new values in place.
    emit viewChanged();
    update();
    if (doRebuild)
        MyGlobalStoreBase::rebuildApp();
}

QCoro::Task<> MyThemeStoreBase::setWindowPadding(MyPadding_c padding, bool doRebuild)
{
    windowPadding = padding;
    viewSettingChanged(doRebuild);
    co_return;
}

QCoro::Task<> MyThemeStoreBase::setWindowScan(double scale, bool doRebuild)
{
    windowScan = scale;
    viewSettingChanged(doRebuild);
    co_return;
}

QCoro::Task<> MyThemeStoreBase::setEnableNightImageForegroundColor(bool enable, bool doForceUpdate)
{
    enableNightImageForegroundColor = enable;
    emit imageForegroundColorChanged();
    update();
    // Under a light theme the colour is none whatever the flag says, so a rebuild would show no
    // difference.
    if (doForceUpdate && isNight())
        MyGlobalStoreBase::rebuildApp();
    co_return;
}

double MyThemeStoreBase::viewHeight() const
{
    // Margins are fractions, so a window 1000 high with top 0.1 and bottom 0.2 leaves a view of
    // 700.
    return MyScale::get().windowHeight() * (1 - windowPadding.top - windowPadding.bottom);
}

double MyThemeStoreBase::viewWidth() const
{
    return MyScale::get().windowWidth() * (1 - windowPadding.left - windowPadding.right);
}

double MyThemeStoreBase::viewMinLine() const
{
    return std::min(viewHeight(), viewWidth());
}

std::optional<MySrcImage_c> MyThemeStoreBase::getBackgroundImg() const
{
    // Any index that is not light takes the night set.
    return isLight() ? lightBackgroundImg.img : nightBackgroundImg.img;
}

bool MyThemeStoreBase::hasWindowBackground() const
{
    return windowBackgroundStyle != MyThemeWindowBackgroundStyle_e::None || getBackgroundImg().has_value();
}

std::optional<MySrcImage_c> MyThemeStoreBase::getMusicWarpBackgroundImg() const
{
    return isLight() ? lightBackgroundImg.musicWarpImg : nightBackgroundImg.musicWarpImg;
}

std::optional<QColor> MyThemeStoreBase::imageForegroundColor() const
{
    if (isNight() && enableNightImageForegroundColor)
        return nightImageForegroundColor;
    return std::nullopt;
}

QVariant MyThemeStoreBase::imageForegroundColorOrNull() const
{
    const auto c = imageForegroundColor();
    // An empty QVariant arrives in QML as undefined, which lets a binding tell no colour from a
    // transparent one.
    return c ? QVariant::fromValue(*c) : QVariant();
}
