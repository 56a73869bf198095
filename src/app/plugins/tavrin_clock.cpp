#include "app/plugins/tavrin_clock.h"

#include "quillon/store/store.h"
#include "quillon/store/theme_store_base.h"
#include "store/plugins/plugins_store.h"

#include <QPointer>
#include <QQmlEngine>

WvnPlugins *WvnPlugins::create(QQmlEngine *, QJSEngine *)
{
    static WvnPlugins *self = new WvnPlugins();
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
    return !MyGlobalStoreBase::hasTheme_s() || !MyGlobalStoreBase::theme_s()->isNight();
}

// Shared by every clock page: the pending hide and the guard against quick repeats.
struct ClockControlTimers {
    ClockTimer hide;
    ClockTimer guard;
    QPointer<WvnTavrinClock> owner;
};
ClockControlTimers &controlTimers()
{
    static ClockControlTimers t;
    return t;
}

} // namespace

WvnTavrinClock::WvnTavrinClock(QObject *parent)
    : QObject(parent)
    , m_startS(Clock::get().nowMs() / 1000)
{
    m_light = themeIsLight();
    // the minute hand keeps the colour it was first drawn with
    m_minuteColor = m_light ? QColor::fromRgba(0xFF465A6E) : QColor::fromRgba(0xFF4B555F);
    loopTime();
    if (PluginsStore *store = PluginsStore::to())
        detach(store->initTavrinClockConfig(), "TavrinClock.initConfig");
}

WvnTavrinClock::~WvnTavrinClock()
{
    ClockControlTimers &t = controlTimers();
    if (t.owner == this) {
        t.hide.cancel();
        t.owner = nullptr;
    }
}

double WvnTavrinClock::hourAngleAt(const QDateTime &local)
{
    return local.time().hour() / 12.0 * 360.0;
}

double WvnTavrinClock::minuteAngleAt(const QDateTime &local)
{
    return local.time().minute() / 60.0 * 360.0;
}

double WvnTavrinClock::secondAngleAt(qint64 epochSeconds, qint64 startEpochSeconds)
{
    // the start's own place on the dial, then six degrees for every second since; small
    // numbers, so the scene graph's float angles stay exact
    const qint64 startInMinute = ((startEpochSeconds % 60) + 60) % 60;
    return double(startInMinute + (epochSeconds - startEpochSeconds)) * 6.0;
}

QString WvnTavrinClock::dateTextAt(const QDateTime &local)
{
    static const QString days[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
        QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};
    const QDate d = local.date();
    return QString::number(d.month()) + QStringLiteral("月") + QString::number(d.day()) + QStringLiteral("日  周")
        + days[qBound(1, d.dayOfWeek(), 7) - 1];
}

double WvnTavrinClock::faceSide(double width, double height)
{
    const double side = std::min(width, height);
    return width < height ? side * 0.8 : side * 0.7;
}

QString WvnTavrinClock::digitalText() const
{
    return m_now.toString(QStringLiteral("HH")) + QStringLiteral(" : ") + m_now.toString(QStringLiteral("mm"));
}

void WvnTavrinClock::loopTime()
{
    m_nowMs = Clock::get().nowMs();
    m_now = QDateTime::fromMSecsSinceEpoch(m_nowMs);
    emit timeChanged();
    scheduleTick();
}

void WvnTavrinClock::scheduleTick()
{
    m_tick.start(refreshMs, [this] { loopTime(); });
}

void WvnTavrinClock::flushTheme()
{
    const bool light = themeIsLight();
    if (light == m_light)
        return;
    m_light = light;
    emit styleChanged();
}

void WvnTavrinClock::setHidden(bool hidden)
{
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
    if (t.guard.isActive())
        return;
    const QPointer<WvnTavrinClock> self = this;
    t.owner = this;
    t.hide.start(hideAfterMs, [self] {
        if (self)
            self->setHidden(true);
    });
    t.guard.start(guardMs, [] {});
    setHidden(false);
}
