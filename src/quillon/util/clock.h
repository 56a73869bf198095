#pragma once

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

// The source of time for every timer, delay and time stamp of the program.
// The real clock runs on Qt timers; tests install a clock they advance by hand,
// so behaviour over seconds or minutes runs in microseconds.
class Clock {
public:
    using TimerId = quint64;
    virtual ~Clock() = default;

    virtual qint64 nowMs() const = 0;       // milliseconds since the Unix epoch
    virtual qint64 nowUs() const = 0;       // microseconds since the Unix epoch
    virtual qint64 monotonicMs() const = 0; // never goes back
    qint64 nowS() const { return nowMs() / 1000; } // seconds since the Unix epoch

    // A one-shot timer on the calling (UI) thread; a non-zero id.
    virtual TimerId startTimer(qint64 ms, std::function<void()> fn) = 0;
    // Cancelling an expired or unknown id does nothing.
    virtual void cancelTimer(TimerId id) = 0;

    // The installed clock (the real one unless a test installed another).
    static Clock &get();
    // Installs a clock; nullptr restores the real one. The caller keeps ownership.
    static void install(Clock *clock);

    // co_await Clock::sleep(500ms)
    struct SleepAwaiter {
        qint64 ms;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const
        {
            Clock::get().startTimer(ms, [h] { h.resume(); });
        }
        void await_resume() const noexcept {}
    };
    static SleepAwaiter sleep(std::chrono::milliseconds d) { return SleepAwaiter{d.count()}; }
};

// A one-shot timer that cancels itself when replaced or destroyed.
class ClockTimer {
public:
    ClockTimer() = default;
    ~ClockTimer() { cancel(); }
    ClockTimer(const ClockTimer &) = delete;
    ClockTimer &operator=(const ClockTimer &) = delete;

    void start(qint64 ms, std::function<void()> fn);
    void cancel();
    bool isActive() const { return m_id != 0; }

private:
    Clock::TimerId m_id = 0;
    Clock *m_clock = nullptr; // the clock the timer runs on, which a test may since have replaced
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
