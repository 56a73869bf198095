#include "quillon/util/clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <limits>

namespace {

class RealClock final : public Clock {
public:
    RealClock() { m_elapsed.start(); }

    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    qint64 nowUs() const override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    qint64 monotonicMs() const override { return m_elapsed.elapsed(); }

    TimerId startTimer(qint64 ms, std::function<void()> fn) override
    {
        const TimerId id = ++m_next;
        auto *t = new QTimer;
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
        QObject::connect(t, &QTimer::timeout, t, [this, id, t, fn = std::move(fn)] {
            m_timers.remove(id);
            t->deleteLater();
            fn();
        });
        m_timers.insert(id, t);
        t->start(int(qBound<qint64>(0, ms, qint64(std::numeric_limits<int>::max()))));
        return id;
    }

    void cancelTimer(TimerId id) override
    {
        // never its own timeout (that removes it first), so it can go now; a deferred
        // delete would never run for a timer cancelled while the application shuts down
        if (QTimer *t = m_timers.take(id))
            delete t;
    }

private:
    QElapsedTimer m_elapsed;
    TimerId m_next = 0;
    QHash<TimerId, QTimer *> m_timers;
};

RealClock &realClock()
{
    // never destroyed: a request that ends during the program's exit still cancels its timer here
    static RealClock *c = new RealClock;
    return *c;
}

Clock *g_clock = nullptr;

} // namespace

Clock &Clock::get()
{
    return g_clock ? *g_clock : realClock();
}

void Clock::install(Clock *clock)
{
    g_clock = clock;
}

void ClockTimer::start(qint64 ms, std::function<void()> fn)
{
    cancel();
    std::weak_ptr<bool> alive = m_alive;
    m_clock = &Clock::get();
    m_id = m_clock->startTimer(ms, [this, alive, fn = std::move(fn)] {
        if (alive.expired())
            return;
        m_id = 0;
        fn();
    });
}

void ClockTimer::cancel()
{
    if (m_id) {
        // a test's clock may be gone once replaced; the real one never is
        if (m_clock == &Clock::get() || m_clock == &realClock())
            m_clock->cancelTimer(m_id);
        m_id = 0;
    }
}
