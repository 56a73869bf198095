#include "quillon/util/async.h"

#include "quillon/util/logger.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QString>

namespace {

template<typename T>
QCoro::Task<> runDetached(QCoro::Task<T> task, const char *what)
{
    try {
        co_await std::move(task);
    } catch (const WvnObjectGone &e) {
        MyLogger::global().info(MyLogItem(QString::fromUtf8(what), {QString::fromUtf8(e.what())}));
    } catch (const std::exception &e) {
        MyLogger::global().severe(MyLogItem(QString::fromUtf8(what), {QString::fromUtf8(e.what())}));
    } catch (...) {
        MyLogger::global().severe(MyLogItem(QString::fromUtf8(what), {QStringLiteral("unknown exception")}));
    }
}

} // namespace

template<typename T>
void detach(QCoro::Task<T> task, const char *what)
{
    // the wrapper is eager and owns its frame; dropping its handle lets it run on
    runDetached(std::move(task), what);
}

template void detach<void>(QCoro::Task<void>, const char *);
template void detach<bool>(QCoro::Task<bool>, const char *);
template void detach<int>(QCoro::Task<int>, const char *);
template void detach<QString>(QCoro::Task<QString>, const char *);

// ---------------------------------------------------------------- SerialGate

SerialGate::Holder::~Holder()
{
    if (!m_gate)
        return;
    if (const auto alive = m_gateAlive.lock(); alive && *alive)
        m_gate->release();
}

bool SerialGate::Awaiter::await_ready() const noexcept
{
    if (gate->m_held)
        return false;
    gate->m_held = true;
    return true;
}

void SerialGate::Awaiter::await_suspend(std::coroutine_handle<> h)
{
    gate->m_waiting.push_back(h);
}

SerialGate::~SerialGate()
{
    // steps still waiting belong to their tasks; they are not resumed into a gate that has gone
    *m_alive = false;
}

void SerialGate::release()
{
    if (m_waiting.empty()) {
        m_held = false;
        return;
    }
    // the gate stays held: it passes to the first waiting step
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    const std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [next, alive] {
            if (const auto a = alive.lock(); a && *a)
                next.resume();
        },
        Qt::QueuedConnection);
}
