#pragma once

#include "support/test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <optional>

#include "quillon/util/net.h"

// The network client's timeouts off while alive (they run on the test's clock); for
// clients made afterwards.
struct NoNetTimeouts {
    MyNetOptions_c savedPlain = MyNet_c::dioOptions;
    MyNetOptions_c savedApi = MyNet_c::myDioOptions;
    NoNetTimeouts()
    {
        for (MyNetOptions_c *o : {&MyNet_c::dioOptions, &MyNet_c::myDioOptions}) {
            o->connectTimeoutMs = 0;
            o->receiveTimeoutMs = 0;
            o->sendTimeoutMs = 0;
        }
    }
    ~NoNetTimeouts()
    {
        MyNet_c::dioOptions = savedPlain;
        MyNet_c::myDioOptions = savedApi;
    }
};

// Moves a manual clock on by `stepMs` each real millisecond until `done` holds;
// false after a generous real-time limit.
template<class Pred>
bool stepClockUntil(ManualClock &clock, Pred done, qint64 stepMs = 100)
{
    const QDeadlineTimer limit(120000);
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QTest::qWait(1);
        if (!done())
            clock.advance(stepMs);
    }
    return true;
}

// Runs a task to its end on a manual clock: events are handled as they come and, while
// the task still waits, the clock moves on by `stepMs` each real millisecond. So pauses
// on the program's clock pass at once and replies from loopback fakes arrive whenever
// they do; the client's timeouts must be off (NoNetTimeouts), since they run on
// the same clock. Stops the program when the task has not ended within a generous
// real-time limit (its frame refers to this one).
template<class T>
std::optional<T> driveClock(QCoro::Task<T> task, ManualClock &clock, qint64 stepMs = 100)
{
    std::optional<T> out;
    bool done = false;
    auto runner = [](QCoro::Task<T> t, std::optional<T> &o, bool &d) -> QCoro::Task<> {
        o = co_await t;
        d = true;
    }(std::move(task), out, done);
    const QDeadlineTimer limit(120000);
    while (!done && !limit.hasExpired()) {
        QTest::qWait(1);
        if (!done)
            clock.advance(stepMs);
    }
    if (!done)
        qFatal("driveClock: the task did not end");
    return out;
}
