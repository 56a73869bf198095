#pragma once

#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "quillon/util/json_fwd.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// Logs a handler of an event line that threw (the line goes on with the next one).
void logEventLineError(const QString &what);

// Delivers at most one value per period: the first at once (leading) or the
// latest when the period ends (trailing).
template<typename T>
class MyEventThrottle_c {
public:
    using Callback = std::function<void(const T &)>;
    MyEventThrottle_c(qint64 periodMs, Callback callback = {}, bool leading = false)
        : m_period(periodMs)
        , m_callback(std::move(callback))
        , m_leading(leading)
    {
    }

    bool notify(const T &value)
    {
        m_value = value;
        if (m_timer.isActive())
            return false;
        if (m_leading) {
            m_timer.start(m_period, [] {});
            if (m_callback)
                m_callback(*m_value);
        } else {
            m_timer.start(m_period, [this] {
                if (m_callback && m_value)
                    m_callback(*m_value);
            });
        }
        return true;
    }

    void clear(const T &value)
    {
        if (m_callback)
            m_callback(value);
        m_timer.cancel();
    }

    // A value held for the period's end is delivered now.
    void flush()
    {
        if (!m_timer.isActive())
            return;
        m_timer.cancel();
        if (!m_leading && m_callback && m_value)
            m_callback(*m_value);
    }

    bool isRunning() const { return m_timer.isActive(); }
    const std::optional<T> &value() const { return m_value; }

private:
    qint64 m_period;
    Callback m_callback;
    bool m_leading;
    std::optional<T> m_value;
    ClockTimer m_timer;
};

// Delivers the latest value once, one period after the last call of a burst.
template<typename T>
class MyEventDebounce_c {
public:
    using Callback = std::function<void(const T &)>;
    MyEventDebounce_c(qint64 periodMs, Callback callback)
        : m_period(periodMs)
        , m_callback(std::move(callback))
    {
    }

    void notify(const T &value)
    {
        m_value = value;
        m_timer.start(m_period, [this] {
            if (m_callback)
                m_callback(*m_value);
        });
    }

    bool isRunning() const { return m_timer.isActive(); }

private:
    qint64 m_period;
    Callback m_callback;
    std::optional<T> m_value;
    ClockTimer m_timer;
};

// Runs its action the first time only.
class MyEventOnce_c {
public:
    explicit MyEventOnce_c(std::function<void()> action)
        : m_action(std::move(action))
    {
    }
    bool notify()
    {
        if (m_done)
            return false;
        m_done = true;
        m_action();
        return true;
    }
    bool isDone() const { return m_done; }

private:
    std::function<void()> m_action;
    bool m_done = false;
};

// Runs its action on the second trigger within 2 s of the one before it.
class MyEventRepeat_c {
public:
    static constexpr qint64 windowMs = 2000;
    explicit MyEventRepeat_c(std::function<QCoro::Task<>()> action)
        : m_action(std::move(action))
    {
    }

    QCoro::Task<bool> notify();

private:
    std::function<QCoro::Task<>()> m_action;
    bool m_running = false;
    int m_count = 0;
    ClockTimer m_reset;
    AliveToken m_alive;
};

// A serial asynchronous queue: one item at a time, in arrival order. A handler
// answer of true drops this item and every item behind it.
template<typename T>
class MyEventLine_c {
public:
    using Handler = std::function<QCoro::Task<bool>(T)>;
    explicit MyEventLine_c(Handler handler)
        : m_handler(std::move(handler))
    {
    }

    QCoro::Task<bool> notify(T item)
    {
        m_queue.push_back(std::move(item));
        if (m_running)
            co_return false;
        m_running = true;
        // the holder may go while the handler runs: run from a copy, touch nothing after
        const AliveToken::Watch alive = m_alive.watch();
        const Handler handler = m_handler;
        while (!m_queue.empty()) {
            bool dropAll = false;
            try {
                auto handled = handler(m_queue.front());
                dropAll = co_await handled;
            } catch (const std::exception &e) {
                logEventLineError(QString::fromUtf8(e.what()));
                if (!alive)
                    co_return true;
                break;
            }
            if (!alive)
                co_return true;
            if (dropAll)
                m_queue.clear();
            else
                m_queue.pop_front();
        }
        m_running = false;
        co_return true;
    }

    bool isRunning() const { return m_running; }
    qsizetype size() const { return qsizetype(m_queue.size()); }

private:
    Handler m_handler;
    std::deque<T> m_queue;
    bool m_running = false;
    AliveToken m_alive;
};

class MyEventControl_c {
public:
    // Awaits the task, then hands its result and whether it took 500 ms or more to the callback.
    template<typename T, typename F>
    static auto doEvent(QCoro::Task<T> task, F callback) -> QCoro::Task<decltype(callback(std::declval<T>(), true))>
    {
        const qint64 start = Clock::get().monotonicMs();
        T result = co_await std::move(task);
        const bool slow = Clock::get().monotonicMs() - start > 499;
        co_return callback(std::move(result), slow);
    }
};

template<typename T>
struct MyStreamListener_c {
    int id;
    std::function<void(const T &)> callback;
};

// A listener list whose listeners get growing integer ids.
template<typename T>
class MyStream_c {
public:
    int addListener(std::function<void(const T &)> callback)
    {
        const int id = m_nextId++;
        m_listeners.push_back({id, std::move(callback)});
        return id;
    }

    bool removeListener(std::optional<int> id)
    {
        if (!id)
            return false;
        for (qsizetype i = 0; i < m_listeners.size(); ++i) {
            if (m_listeners[i].id == *id) {
                m_listeners.removeAt(i);
                return true;
            }
            if (m_listeners[i].id > *id)
                return false;
        }
        return false;
    }

    void notify(const T &value)
    {
        // walked by id, not by position: a listener that removes itself does not make
        // the walk skip the next one, and one added during the walk is called too
        int last = 0;
        for (;;) {
            qsizetype i = 0;
            while (i < m_listeners.size() && m_listeners[i].id <= last)
                ++i;
            if (i >= m_listeners.size())
                return;
            last = m_listeners[i].id;
            auto cb = m_listeners[i].callback;
            cb(value);
        }
    }

    qsizetype size() const { return m_listeners.size(); }

private:
    int m_nextId = 1;
    QList<MyStreamListener_c<T>> m_listeners;
};

// What a stored JSON field holds, for readers that accept an object or its JSON text.
namespace MyStoredJson {
bool isObject(const Json &stored);
std::optional<QString> nonEmptyText(const Json &stored); // none for anything but a non-empty text
} // namespace MyStoredJson

// A mutable box handed to a callee as an out-parameter.
template<typename T>
class MyObj_c {
public:
    explicit MyObj_c(T v = T())
        : value(std::move(v))
    {
    }
    T value;

    // A stored JSON field may hold a decoded object or JSON text.
    template<typename R>
    static std::optional<R> autoFromJson(const Json &stored, const std::function<R(const Json &)> &fromMap,
                                         const std::function<R(const QString &)> &fromText)
    {
        if (MyStoredJson::isObject(stored))
            return fromMap(stored);
        if (auto text = MyStoredJson::nonEmptyText(stored))
            return fromText(*text);
        return std::nullopt;
    }
};
