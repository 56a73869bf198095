/*
 * Runs a countdown that stops playback, optionally slowing it on the way or letting the current
 * song finish. setClock() replaces any running timer, and the constructor starts the ticking; each
 * tick lowers the time left, moves the speed and refreshes the task message. At the end the timer
 * either pauses the player or sets the queue's stop flag, which stopAtSongEnd() later acts on. One
 * timer exists at a time, held in g_clocking, and the player, queue and view come from install(),
 * which has to run first for them to be used.
 */
#include "manager/clocking.h"

#include "manager/audio_player.h"
#include "quillon/manager/popup.h"
#include "quillon/util/async.h"
#include "quillon/util/parse.h"

#include <algorithm>
#include <cmath>

namespace {

const QString labelText_setClocking = QStringLiteral("定时停止播放");
const QString tip_setClocking_start = QStringLiteral("后停止播放");
const QString tip_setClocking_stop = QStringLiteral("后停止播放");
const QString tip_setClocking_doStop = QStringLiteral("倒计时结束，停止播放");
const QString tip_setClocking_length0 = QStringLiteral("请选择定时时长");

// the value of 0.9 - 0.8 in double arithmetic, so the steps match the ramp's own
constexpr double sleepSpeedSpan = 0.09999999999999998;

// The service pointers are not owned here, and each is tested before use. g_serial numbers the
// timers so that a late callback can tell its own from a newer one.
WvnClocking_c::Services g_services;
std::unique_ptr<WvnClocking_c> g_clocking;
quint64 g_serial = 0;

MyStream_c<const WvnClocking_c *> &changes()
{
    static MyStream_c<const WvnClocking_c *> stream;
    return stream;
}

void setInstance(std::unique_ptr<WvnClocking_c> next)
{
    // the old timer goes only after the new one is in place: its destructor may run
    // while one of its own steps is on the stack
    std::unique_ptr<WvnClocking_c> old = std::move(g_clocking);
    g_clocking = std::move(next);
    // Listeners get null once a timer has ended; to() already returns the same value at this
    // point.
    changes().notify(g_clocking.get());
    old.reset();
}

WvnAudioPlayer_c *player()
{
    return g_services.player;
}

} // namespace

void WvnClocking_c::install(Services services)
{
    g_services = services;
}

WvnClocking_c *WvnClocking_c::to()
{
    return g_clocking.get();
}

MyStream_c<const WvnClocking_c *> &WvnClocking_c::instanceChanges()
{
    return changes();
}

QString WvnClocking_c::formatLength(qint64 ms)
{
    // The formatter is given microseconds, hence the factor of 1000.
    return MyParse_c::formatDurationToStr(ms * 1000, MyFormatDurationType_e::AutoHM, MySeparatorType_e::Char);
}

bool WvnClocking_c::sameSpeed(double a, double b)
{
    // the engine reports the speed back as a double; equal within rounding is the same speed
    return std::abs(a - b) < 1e-9;
}

bool WvnClocking_c::setClock(qint64 lengthMs, bool waitSongComplete, bool sleepMode)
{
    // Whole seconds count: 999 ms gives 0 and is refused before the running timer is touched. It
    // also keeps the divisor in tick() at 1 or more.
    const qint64 seconds = lengthMs / 1000;
    if (seconds < 1) {
        MyPopup::showSWinToast(tip_setClocking_length0);
        return false;
    }
    const QString text = formatLength(lengthMs);
    // The old timer ends first, so its request to restore the speed and its clearing of the stop
    // flag come before the new timer's own setup.
    if (g_clocking)
        g_clocking->cancle();
    auto *view = g_services.view;
    int msgId = 0;
    if (view) {
        msgId = view->insertTask(QStringLiteral("setClocking"), text + QStringLiteral(" ") + tip_setClocking_stop, [] {
            if (auto *v = g_services.view) {
                v->spreadClose();
                v->showSetClocking();
            }
        });
    }
    // The constructor already arms the timer and, in sleep mode, sets the start speed;
    // setInstance() then publishes it.
    setInstance(std::make_unique<WvnClocking_c>(msgId, lengthMs, sleepMode, waitSongComplete));
    if (view)
        view->showSnackBar(labelText_setClocking, text + QStringLiteral(" ") + tip_setClocking_start);
    return true;
}

WvnClocking_c::WvnClocking_c(int msgId_, qint64 durationMs, bool sleepMode_, bool waitSongComplete_)
    : msgId(msgId_)
    , sleepMode(sleepMode_)
    , waitSongComplete(waitSongComplete_)
    , duration(durationMs)
    , remaining(durationMs)
    , m_serial(++g_serial)
{
    init();
}

WvnClocking_c::~WvnClocking_c() = default;

bool WvnClocking_c::isTicking() const
{
    return m_timer.isActive();
}

void WvnClocking_c::init()
{
    if (auto *q = g_services.queue)
        q->setStopAfterCurrentSong(false);
    remaining = duration;
    // the deadline lies 30 s before the end of the chosen length
    endTime = Clock::get().nowMs() - 30000 + duration;
    initSleepSpeedDown();
    arm();
}

void WvnClocking_c::arm()
{
    m_timer.start(tickMs, [this] { tick(); });
}

void WvnClocking_c::initSleepSpeedDown()
{
    auto *p = player();
    if (!p)
        return;
    // saveSpeed is what playback returns to afterwards, and sleepSpeed is the last speed set by
    // the ramp. Comparing the player with sleepSpeed tells the ramp's own change from the user's.
    if (sleepMode) {
        // turned on again while the ramp runs: the user's own speed is the saved one still
        if (!(sleepSpeed && sameSpeed(p->speed(), *sleepSpeed)))
            saveSpeed = p->speed();
        detach(p->setSpeed(sleepSpeedStart), "WvnClocking_c.initSleepSpeedDown");
        sleepSpeed = sleepSpeedStart;
    } else if (sleepSpeed && sameSpeed(p->speed(), *sleepSpeed)) {
        detach(p->setSpeed(saveSpeed), "WvnClocking_c.initSleepSpeedDown");
        sleepSpeed.reset();
    }
}

void WvnClocking_c::tick()
{
    // Re-arming comes first because finish() below may cancel the timer or destroy this object,
    // after which arm() could no longer be called.
    arm();
    remaining -= tickMs;
    auto *p = player();
    // If the user picks another speed, it no longer equals sleepSpeed and the ramp leaves it
    // alone.
    if (sleepMode && p && (!sleepSpeed || sameSpeed(p->speed(), *sleepSpeed))) {
        // In whole seconds: 300 left of 600 gives 0.5, so the speed is the end speed plus half the
        // span, about 0.05 above it. The clamp holds the result within the ramp's two ends.
        const double fraction = double(remaining / 1000) / double(duration / 1000);
        const double speed = std::clamp(sleepSpeedEnd + fraction * sleepSpeedSpan, sleepSpeedEnd, sleepSpeedStart);
        sleepSpeed = speed;
        detach(p->setSpeed(speed), "WvnClocking_c.tick");
    }
    // views show the time left
    if (g_clocking.get() == this)
        changes().notify(this);
    auto *view = g_services.view;
    if (view && view->hasTask(msgId)) {
        const QString text = formatLength(remaining);
        view->setTaskMessage(msgId, text.isEmpty() ? QStringLiteral("即将停止播放")
                                                   : text + QStringLiteral(" ") + tip_setClocking_stop);
    }
    // remaining counts ticks while endTime follows the clock, so ticks that come late don't
    // prolong the timer; whichever runs out first ends it.
    if (remaining / 1000 > 0 && Clock::get().nowMs() < endTime)
        return;

    if (waitSongComplete) {
        if (auto *q = g_services.queue)
            q->setStopAfterCurrentSong(true);
        // The instance stays, with its sleep speed, until the song ends. Passing true would clear
        // the stop flag just set.
        finish(false);
        if (view) {
            const quint64 serial = m_serial;
            view->showSnackBar(labelText_setClocking, QStringLiteral("当前歌曲播放完将停止播放"),
                               WvnSnackButton_c{QStringLiteral("取消"), [serial] {
                                                    // a late click must not end a timer set since
                                                    if (g_clocking && g_clocking->m_serial == serial)
                                                        g_clocking->cancle();
                                                }});
        }
        return;
    }
    finishPause();
    finishSleepSpeedMode();
    finish(); // this timer is gone from here on
}

void WvnClocking_c::finishPause()
{
    if (auto *p = player())
        detach(p->pause(), "WvnClocking_c.finishPause");
    if (auto *view = g_services.view)
        view->showSnackBar(labelText_setClocking, tip_setClocking_doStop);
}

// Gives back the saved speed if the player still runs at the ramp's; a speed the user chose
// meanwhile stays.
void WvnClocking_c::finishSleepSpeedMode()
{
    auto *p = player();
    if (p && sleepSpeed && sameSpeed(p->speed(), *sleepSpeed))
        detach(p->setSpeed(saveSpeed), "WvnClocking_c.finishSleepSpeedMode");
    sleepSpeed.reset();
}

// With removeInstance true this may destroy the object, so a caller must not touch its members
// afterwards.
void WvnClocking_c::finish(bool removeInstance)
{
    if (auto *view = g_services.view)
        view->removeTask(msgId);
    m_timer.cancel();
    if (!removeInstance)
        return;
    if (auto *q = g_services.queue)
        q->setStopAfterCurrentSong(false);
    if (g_clocking.get() == this)
        setInstance(nullptr);
}

// Playback goes on: the speed is restored and the timer removed, with no pause.
void WvnClocking_c::cancle()
{
    finishSleepSpeedMode();
    finish();
}

bool WvnClocking_c::stopAtSongEnd()
{
    auto *q = g_services.queue;
    if (!q || !q->stopAfterCurrentSong())
        return false;
    // Cleared at once so that one request stops one song. The flag alone is enough to stop:
    // without a timer the player is still paused below. The result tells the caller whether a stop
    // was due.
    q->setStopAfterCurrentSong(false);
    if (auto *c = g_clocking.get()) {
        c->finishPause();
        c->finishSleepSpeedMode();
        c->finish();
    } else if (auto *p = player()) {
        detach(p->pause(), "WvnClocking_c.stopAtSongEnd");
    }
    return true;
}

void WvnClocking_c::setWaitSongComplete(bool value)
{
    // tick() reads this when time runs out, so a change before then takes effect without
    // restarting the timer.
    if (auto *c = g_clocking.get())
        c->waitSongComplete = value;
    auto *q = g_services.queue;
    if (!value && q && q->stopAfterCurrentSong()) {
        // the deadline has passed while the song plays out: stop now
        if (auto *p = player())
            detach(p->pause(), "WvnClocking_c.setWaitSongComplete");
        if (auto *view = g_services.view)
            view->showSnackBar(labelText_setClocking, tip_setClocking_doStop);
    }
}

void WvnClocking_c::setSleepMode(bool value)
{
    if (auto *c = g_clocking.get()) {
        c->sleepMode = value;
        // Turned on midway, the ramp begins at its start speed, and the next tick moves it to the
        // value for the time left.
        if (value)
            c->initSleepSpeedDown();
        else
            c->finishSleepSpeedMode();
    }
}
