// test-label: foundation
#include "quillon/util/logger.h"
#include "support/test_support.h"

#include "quillon/util/async.h"

#include <QCoreApplication>
#include <QObject>

#include <memory>
#include <stdexcept>

namespace {

QCoro::Task<int> failsAfterSleep(bool gone)
{
    co_await Clock::sleep(std::chrono::milliseconds(10));
    if (gone)
        throw WvnObjectGone();
    throw std::runtime_error("boom");
}

// Holds the gate across a sleep, as a step that waits on the database does.
QCoro::Task<> holdsAcrossSleep(SerialGate *gate, bool *done)
{
    auto locking = gate->lock();
    const SerialGate::Holder held = co_await locking;
    co_await Clock::sleep(std::chrono::milliseconds(10));
    *done = true;
}

QCoro::Task<> setsAfterSleep(bool *done)
{
    co_await Clock::sleep(std::chrono::milliseconds(10));
    *done = true;
}

} // namespace

class AsyncTest : public QObject {
    Q_OBJECT
private slots:
    void detachedFailureLoggedOnce()
    {
        ManualClock clock;
        LogCapture logs;
        detach(failsAfterSleep(false), "AsyncTest");
        QCOMPARE(logs.count(MyLogLevel::SEVERE, "AsyncTest"), 0);
        clock.advance(10);
        QCOMPARE(logs.count(MyLogLevel::SEVERE, "AsyncTest"), 1);
        QVERIFY(logs.containsText("boom"));
        clock.advance(100);
        QCOMPARE(logs.count(MyLogLevel::SEVERE, "AsyncTest"), 1);
    }

    void goneIsQuiet()
    {
        ManualClock clock;
        LogCapture logs;
        detach(failsAfterSleep(true), "AsyncTest");
        clock.advance(10);
        QCOMPARE(logs.count(MyLogLevel::SEVERE, "AsyncTest"), 0);
        QCOMPARE(logs.count(MyLogLevel::INFO, "AsyncTest"), 1);
    }

    void detachedRunsToTheEnd()
    {
        ManualClock clock;
        bool done = false;
        detach(setsAfterSleep(&done), "AsyncTest");
        QVERIFY(!done);
        clock.advance(10);
        QVERIFY(done);
    }

    // A step that ends after its gate's owner has gone (the store closed while the step
    // waited) releases nothing: the gate is not touched. Under the sanitizers a release
    // into the freed gate fails here.
    void holderOutlivesItsGate()
    {
        ManualClock clock;
        bool done = false;
        auto gate = std::make_unique<SerialGate>();
        detach(holdsAcrossSleep(gate.get(), &done), "AsyncTest");
        QVERIFY(gate->isHeld());
        gate.reset();
        clock.advance(10);
        QVERIFY(done);
    }

    void aliveTokenAndGeneration()
    {
        AliveToken::Watch w;
        {
            AliveToken t;
            w = t.watch();
            QVERIFY(w.alive());
            AliveToken copy = t; // a copy is a different owner
            auto cw = copy.watch();
            t.reset();
            QVERIFY(!w.alive());
            QVERIFY(cw.alive());
            w = t.watch();
        }
        QVERIFY(!w.alive());

        Generation g;
        const auto a = g.next();
        QVERIFY(g.isCurrent(a));
        const auto b = g.next();
        QVERIFY(!g.isCurrent(a));
        QVERIFY(g.isCurrent(b));
        g.invalidate();
        QVERIFY(!g.isCurrent(b));
    }
};

WVN_TEST_MAIN(AsyncTest)
#include "async_test.moc"
