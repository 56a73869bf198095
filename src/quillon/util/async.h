#pragma once

// Three rules for asynchronous steps:
//  - a task that nobody awaits is started with detach(), which logs what escapes it;
//  - an object that can go away while one of its steps is suspended hands out
//    AliveToken watches, and the step checks alive() after each co_await;
//  - where only the newest of several overlapping requests may act, a Generation
//    hands out tickets and a step acts only while its ticket is current.
// And one of g++ 12: bind an awaitable (a lambda call, a braced temporary) to a
// local before co_await, since temporaries inside a co_await expression can be
// destroyed twice.

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <utility>

class QObject;

// Thrown into a suspended step whose owner has gone; detach() stays quiet about it.
struct WvnObjectGone : std::exception {
    const char *what() const noexcept override { return "the object has gone"; }
};

// Starts a task that nobody awaits. An exception escaping it is logged SEVERE with
// `what` as the prefix, once; WvnObjectGone is logged at INFO level only.
// Instantiated in async.cpp for void, bool, int and QString results.
template<typename T>
void detach(QCoro::Task<T> task, const char *what);

// The liveness of an owner, watched by its suspended steps. A copy of the owner
// gets a token of its own.
class AliveToken {
public:
    class Watch {
    public:
        Watch() = default;
        bool alive() const { return !m_ref.expired(); }
        explicit operator bool() const { return alive(); }

    private:
        friend class AliveToken;
        explicit Watch(std::weak_ptr<const bool> ref) : m_ref(std::move(ref)) {}
        std::weak_ptr<const bool> m_ref;
    };

    AliveToken() = default;
    AliveToken(const AliveToken &) : AliveToken() {}
    AliveToken &operator=(const AliveToken &) { return *this; }

    Watch watch() const { return Watch(m_ref); }
    // Every watch handed out so far reads as gone; later ones are alive.
    void reset() { m_ref = std::make_shared<const bool>(true); }

private:
    std::shared_ptr<const bool> m_ref = std::make_shared<const bool>(true);
};

// Newest request wins: next() supersedes every earlier ticket.
class Generation {
public:
    using Ticket = quint64;
    Ticket next() { return ++m_current; }
    bool isCurrent(Ticket t) const { return t == m_current; }
    Ticket current() const { return m_current; }
    // Supersedes every ticket without starting a request.
    void invalidate() { ++m_current; }

private:
    Ticket m_current = 0;
};

// Runs the steps that hold it one at a time, in the order they asked: a step awaits
// lock() and keeps the returned holder until it is done. A waiting step is resumed
// from the event loop, never inside the step that let go.
class SerialGate {
public:
    class Holder {
    public:
        Holder() = default;
        explicit Holder(SerialGate *gate) : m_gate(gate), m_gateAlive(gate->m_alive) {}
        Holder(Holder &&o) noexcept : m_gate(std::exchange(o.m_gate, nullptr)), m_gateAlive(std::move(o.m_gateAlive)) {}
        Holder &operator=(Holder &&) = delete;
        ~Holder();

    private:
        SerialGate *m_gate = nullptr;
        // a step may end after its gate's owner has gone: it then releases nothing
        std::weak_ptr<bool> m_gateAlive;
    };
    struct Awaiter {
        SerialGate *gate;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> h);
        Holder await_resume() const noexcept { return Holder(gate); }
    };

    SerialGate() = default;
    SerialGate(const SerialGate &) = delete;
    SerialGate &operator=(const SerialGate &) = delete;
    ~SerialGate();

    Awaiter lock() { return Awaiter{this}; }
    bool isHeld() const { return m_held; }

private:
    void release();

    bool m_held = false;
    std::deque<std::coroutine_handle<>> m_waiting;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
