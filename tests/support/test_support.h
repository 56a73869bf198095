#pragma once

#include "platform/folders.h"
#include "quillon/util/clock.h"
#include "quillon/util/log_record.h"
#include "quillon/util/logger.h"

#include <QGuiApplication>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <map>

// A state that arrives in a second alone can take many times that beside other builds
// and tests: every QTRY_ wait gets this many times its limit. It still ends as soon as
// the state holds, so a passing test takes no longer.
constexpr int kTryTimeoutScale = 6;
#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout)                                                     \
    const int qt_test_step = (timeout) < 350 ? (timeout) / 7 + 1 : 50;               \
    const int qt_test_timeoutValue = (timeout) * kTryTimeoutScale;                   \
    { QTRY_LOOP_IMPL(expr, qt_test_timeoutValue, qt_test_step) }                     \
    QTRY_TIMEOUT_DEBUG_IMPL(expr, qt_test_timeoutValue, qt_test_step)

// A clock that moves only when the test advances it; timers fire in due order.
class ManualClock final : public Clock {
public:
    explicit ManualClock(qint64 startMs = 1700000000000LL);
    ~ManualClock() override;

    qint64 nowMs() const override { return m_epochMs + m_mono; }
    qint64 nowUs() const override { return nowMs() * 1000; }
    qint64 monotonicMs() const override { return m_mono; }
    TimerId startTimer(qint64 ms, std::function<void()> fn) override;
    void cancelTimer(TimerId id) override;

    // Moves time on, firing every timer that falls due on the way (also ones they start).
    void advance(qint64 ms);
    // Moves the wall clock alone, as a suspend or a clock set by hand does: timers stay due when they were.
    void shiftWall(qint64 ms) { m_epochMs += ms; }
    int pendingTimers() const { return int(m_timers.size()); }

private:
    struct Key {
        qint64 due;
        TimerId id;
        bool operator<(const Key &o) const { return due != o.due ? due < o.due : id < o.id; }
    };
    qint64 m_epochMs;
    qint64 m_mono = 0;
    TimerId m_next = 0;
    std::map<Key, std::function<void()>> m_timers;
};

// Collects every log record while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QList<MyLogRecord> records;
    int count(const MyLogLevel &level, const QString &prefix = {}) const;
    bool containsText(const QString &text) const;

private:
    int m_id;
};

// Test classes of one area share one executable; each registers itself here and
// CTest runs one class per process ("<exe> <ClassName> [QTest arguments]").
namespace WvnTests {
using RunFn = int (*)(int argc, char **argv);
using ChildFn = int (*)(int argc, char **argv);
int add(const char *name, RunFn run, ChildFn child = nullptr);
} // namespace WvnTests

// Registers a test class; it runs with every standard folder under a temporary folder.
#define WVN_TEST_MAIN(TestClass)                                                    \
    static const int wvnTestRegistered_##TestClass = WvnTests::add(                 \
        #TestClass, [](int argc, char **argv) {                                     \
            TestClass tc;                                                           \
            return QTest::qExec(&tc, argc, argv);                                   \
        });

// Like WVN_TEST_MAIN; a run of the executable whose first argument is "--child"
// calls childMain(argc, argv) instead, in the folders of the test that started it
// (WAVENEST_FOLDERS), so a test can run its own executable as a second process.
#define WVN_TEST_MAIN_WITH_CHILD(TestClass, childMain)                              \
    static const int wvnTestRegistered_##TestClass = WvnTests::add(                 \
        #TestClass,                                                                 \
        [](int argc, char **argv) {                                                 \
            TestClass tc;                                                           \
            return QTest::qExec(&tc, argc, argv);                                   \
        },                                                                          \
        childMain);
