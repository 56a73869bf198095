/*
 * Turns the program's clock into hand angles, texts and decorations for the clock page, and
 * decides when its controls show. Each tick reads the time, works out the second hand from the
 * last whole second, signals the change and arms the next tick. The style is one of two fixed
 * sets, swapped only when flushTheme finds that the theme's lightness has changed. The timers that
 * hide the controls are static and shared between clock pages, so a page records itself as their
 * owner and gives them up in its destructor.
 */
#include "app/plugins/tavrin_clock.h"

#include "quillon/store/store.h"
#include "quillon/store/theme_store_base.h"
#include "store/plugins/plugins_store.h"

#include <QPointer>
#include <QQmlEngine>

WvnPlugins *WvnPlugins::create(QQmlEngine *, QJSEngine *)
{
    static WvnPlugins *self = new WvnPlugins();
    // QML would otherwise take ownership of a singleton returned by create() and delete it with
    // its engine, but this static object is handed out again on each call.
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

QObject *WvnPlugins::store() const
{
    return PluginsStore::to();
}

namespace {

bool themeIsLight()
{
    // Without a theme the clock counts as light; that test comes first, so theme_s() is not
    // dereferenced then.
    return !MyGlobalStoreBase::hasTheme_s() || !MyGlobalStoreBase::theme_s()->isNight();
}

MyShadow_c clockShadow(quint32 argb, double dx, double dy, double blur, double spread)
{
    return {myArgb(argb), MyLen_c::units(dx), MyLen_c::units(dy), MyLen_c::units(blur), MyLen_c::units(spread)};
}

// A raised shape: its fill, an optional border and diagonal gradient, the dark shadow
// to the lower right, the pale one to the upper left and a one-pixel highlight.
MyDecoration_c raised(quint32 fill, std::optional<quint32> border, QList<quint32> gradient, MyShadow_c dark,
                      MyShadow_c pale, quint32 highlight, std::optional<double> radius)
{
    MyDecoration_c d;
    d.color = myArgb(fill);
    if (border)
        d.border = MyBorder_c{myArgb(*border), MyLen_c::units(20)};
    for (quint32 c : gradient)
        d.gradient << myArgb(c);
    d.gradientDiagonal = true;
    // The highlight is offset in pixels while the other shadows use units, so it does not follow
    // the unit scale.
    d.shadows = {dark, pale, MyShadow_c{myArgb(highlight), MyLen_c::pixels(-1), MyLen_c::pixels(-1), {}, {}}};
    // No radius means a circle, not square corners: face and dial pass nullopt, the panel passes
    // 100.
    if (radius)
        d.corners = MyCorners_c::all(MyLen_c::units(*radius));
    else
        d.shape = MyBoxShape_e::Circle;
    return d;
}

QVariant handDecoration(QColor color, bool circle = false)
{
    MyDecoration_c d;
    d.color = color;
    if (circle)
        d.shape = MyBoxShape_e::Circle;
    else
        d.corners = MyCorners_c::all(MyLen_c::units(15));
    d.shadows = {clockShadow(0x19000000, 4, 4, 10, 0)};
    return QVariant::fromValue(d);
}

const QColor kHourHand = myArgb(0xFFFFC800);
const QColor kSecondHand = myArgb(0xFFFF0000);

// Shared by every clock page: the pending hide and the guard against quick repeats.
struct ClockControlTimers {
    ClockTimer hide;
    ClockTimer guard;
    QPointer<WvnTavrinClock> owner;
};
// Built on first use and kept after a page is gone, so callbacks stored here must not rely on a
// page still existing.
ClockControlTimers &controlTimers()
{
    static ClockControlTimers t;
    return t;
}

} // namespace

MyTavrinClockStyle_c MyTavrinClockStyle_c::defLightStyle()
{
    MyTavrinClockStyle_c s;
    s.background = myArgb(0xFFE1EBF5);
    s.tick = myArgb(0xFFCDDAE3);
    s.text = myArgb(0xFF5C6066);
    s.face = raised(0xFFEBF2FA, 0xFFEBF5FC, {0xFFDCE6EB, 0xFFEBF2F7, 0xFFFAFCFF}, clockShadow(0x19282828, 30, 30, 36, 14),
        clockShadow(0xFFF5FAFF, -24, -24, 40, 16), 0xFFFFFFFF, std::nullopt);
    s.dial = raised(0xFFF1F5FA, std::nullopt, {}, clockShadow(0x19282828, 24, 24, 30, 12),
        clockShadow(0xFFF5FAFF, -24, -24, 30, 12), 0xFFFFFFFF, std::nullopt);
    s.panel = raised(0xFFEAEDF1, 0xFFEBF5FC, {0xFFDCE6EB, 0xFFEBF2F7, 0xFFF3F4FA, 0xFFFAFCFF},
        clockShadow(0x19282828, 24, 24, 30, 12), clockShadow(0xFFFAFBFE, -20, -20, 36, 10), 0xFFFFFFFF, 100);
    return s;
}

MyTavrinClockStyle_c MyTavrinClockStyle_c::defNightStyle()
{
    MyTavrinClockStyle_c s;
    s.background = myArgb(0xFF2F363E);
    s.tick = myArgb(0xFF4B505A);
    s.text = myArgb(0xFFDDE8FC);
    s.face = raised(0xFF2A323A, 0xFF283237, {0xFF1E231E, 0xFF2A3138, 0xFF373C41}, clockShadow(0xFF232323, 28, 28, 40, 8),
        clockShadow(0xFF3C3C4B, -20, -20, 36, 10), 0xFF4B4B55, std::nullopt);
    s.dial = raised(0xFF2A323A, std::nullopt, {}, clockShadow(0xFF232323, 24, 24, 36, 10),
        clockShadow(0xFF3C3C4B, -16, -16, 36, 8), 0xFF4B4B55, std::nullopt);
    s.panel = raised(0xFF2A323A, 0xFF283237, {0xFF1E231E, 0xFF2A3138, 0xFF2A3138, 0xFF373C41},
        clockShadow(0xFF232323, 24, 24, 36, 8), clockShadow(0xFF3C3C4B, -20, -20, 30, 10), 0xFF4B4B55, 100);
    return s;
}

WvnTavrinClock::WvnTavrinClock(QObject *parent)
    : QObject(parent)
{
    m_nowS = Clock::get().nowMs() / 1000;
    // Equal seconds make a step of zero, which puts the hand straight on its place without
    // animation: second 42 gives 252 degrees.
    m_second = secondHandAfter(0, m_nowS, m_nowS);
    m_light = themeIsLight();
    m_style = m_light ? MyTavrinClockStyle_c::defLightStyle() : MyTavrinClockStyle_c::defNightStyle();
    // the minute hand keeps the colour it was first drawn with
    m_minuteColor = m_light ? QColor::fromRgba(0xFF465A6E) : QColor::fromRgba(0xFF4B555F);
    loopTime();
    if (PluginsStore *store = PluginsStore::to())
        detach(store->initTavrinClockConfig(), "TavrinClock.initConfig");
}

WvnTavrinClock::~WvnTavrinClock()
{
    ClockControlTimers &t = controlTimers();
    // If another page has since taken the timers over, its pending hide must survive this one's
    // end. The guard is left to run out in either case.
    if (t.owner == this) {
        t.hide.cancel();
        t.owner = nullptr;
    }
}

double WvnTavrinClock::hourAngleAt(const QDateTime &local)
{
    // Afternoon hours go past a full turn: 15:30 gives 465 degrees, which looks the same as 105.
    return (local.time().hour() + local.time().minute() / 60.0) / 12.0 * 360.0;
}

double WvnTavrinClock::minuteAngleAt(const QDateTime &local)
{
    return local.time().minute() / 60.0 * 360.0;
}

WvnTavrinClock::SecondHand WvnTavrinClock::secondHandAfter(double angle, qint64 fromS, qint64 toS)
{
    const qint64 step = toS - fromS;
    // From 354 degrees at second 59, a one-second step gives 360, not 0. The angle thus keeps
    // growing until a step of zero, backwards or over the limit resets it.
    if (step > 0 && step <= animatedStepS)
        return {angle + double(step) * 6.0, true};
    // its own place on the dial: small numbers, so the scene graph's float angles stay exact
    return {double(((toS % 60) + 60) % 60) * 6.0, false};
}

QString WvnTavrinClock::dateTextAt(const QDateTime &local)
{
    static const QString days[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
        QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};
    const QDate d = local.date();
    // Qt numbers Monday 1 to Sunday 7 and gives 0 for an invalid date; the bound keeps the index
    // inside the table.
    return QString::number(d.month()) + QStringLiteral("月") + QString::number(d.day()) + QStringLiteral("日  周")
        + days[qBound(1, d.dayOfWeek(), 7) - 1];
}

double WvnTavrinClock::faceSide(double width, double height)
{
    const double side = std::min(width, height);
    // A square view counts as wide. 600 by 1000 gives 480, 1000 by 600 gives 420.
    return width < height ? side * 0.8 : side * 0.7;
}

QString WvnTavrinClock::digitalText() const
{
    return m_now.toString(QStringLiteral("HH")) + QStringLiteral(" : ") + m_now.toString(QStringLiteral("mm"));
}

void WvnTavrinClock::loopTime()
{
    const qint64 nowMs = Clock::get().nowMs();
    m_now = QDateTime::fromMSecsSinceEpoch(nowMs);
    const qint64 nowS = nowMs / 1000;
    // Several ticks fall within one second; the hand moves only when the whole second changes,
    // while m_now is refreshed every time.
    if (nowS != m_nowS) {
        const SecondHand next = secondHandAfter(m_second.angle, m_nowS, nowS);
        m_nowS = nowS;
        const bool animatedChanged = next.animated != m_second.animated;
        // Stored before the signal, so that a handler reading secondAnimated gets the new value.
        m_second = next;
        if (animatedChanged)
            emit secondStepChanged();
    }
    emit timeChanged();
    scheduleTick();
}

void WvnTavrinClock::scheduleTick()
{
    m_tick.start(refreshMs, [this] { loopTime(); });
}

void WvnTavrinClock::flushTheme()
{
    // Nothing in this class listens for theme changes, so the style stays as it is until this is
    // called. The minute hand's colour is deliberately not touched, as its property is CONSTANT.
    const bool light = themeIsLight();
    if (light == m_light)
        return;
    m_light = light;
    m_style = light ? MyTavrinClockStyle_c::defLightStyle() : MyTavrinClockStyle_c::defNightStyle();
    emit styleChanged();
}

QColor WvnTavrinClock::faceBorderColor() const
{
    return m_style.face.border ? m_style.face.border->color : m_style.face.fillColor();
}

QVariant WvnTavrinClock::hourHandDecoration() const
{
    return handDecoration(kHourHand);
}

QVariant WvnTavrinClock::minuteHandDecoration() const
{
    return handDecoration(m_minuteColor);
}

QVariant WvnTavrinClock::secondHandDecoration() const
{
    return handDecoration(kSecondHand);
}

QVariant WvnTavrinClock::centreDecoration() const
{
    return handDecoration(kSecondHand, true);
}

void WvnTavrinClock::setHidden(bool hidden)
{
    // Signals only real changes, so a late hide on controls already hidden goes unnoticed.
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    emit controlsHiddenChanged();
}

void WvnTavrinClock::setIsHideMax(bool hidden)
{
    ClockControlTimers &t = controlTimers();
    if (hidden) {
        setHidden(true);
        return;
    }
    // Shown at 0 ms, further calls are ignored until 500 ms; one at 600 ms is accepted and sets
    // the hide for 3600 ms. Hiding is handled above and never held back by the guard.
    if (t.guard.isActive())
        return;
    // The timer belongs to the shared static set, so its callback holds a guarded pointer instead
    // of a bare this.
    const QPointer<WvnTavrinClock> self = this;
    t.owner = this;
    t.hide.start(hideAfterMs, [self] {
        if (self)
            self->setHidden(true);
    });
    // The callback is empty because only isActive() matters here.
    t.guard.start(guardMs, [] {});
    setHidden(false);
}
