#pragma once

#include "quillon/util/clock.h"
#include "quillon/util/logger.h"

#include <QGuiApplication>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <map>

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

// The body of a test's main: runs the test class with every standard folder
// under a temporary folder.
#define WVN_TEST_RUN_(TestClass)                                                    \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                             \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                    \
    QGuiApplication app(argc, argv);                                                \
    std::setlocale(LC_NUMERIC, "C");                                                \
    QTemporaryDir home;                                                             \
    Folders::redirect(home.path());                                                 \
    qputenv("WAVENEST_FOLDERS", home.path().toUtf8());                              \
    TestClass tc;                                                                   \
    QTEST_SET_MAIN_SOURCE_PATH                                                      \
    const int rc = QTest::qExec(&tc, argc, argv);                                   \
    MyLogger::shutdown();                                                           \
    return rc;

// Runs a test class with every standard folder under a temporary folder.
#define WVN_TEST_MAIN(TestClass)                                                    \
    int main(int argc, char *argv[])                                                \
    {                                                                               \
        WVN_TEST_RUN_(TestClass)                                                    \
    }

// Like WVN_TEST_MAIN; a run whose first argument is "--child" calls
// childMain(argc, argv) instead, in the folders of the test that started it
// (WAVENEST_FOLDERS), so a test can run its own executable as a second process.
#define WVN_TEST_MAIN_WITH_CHILD(TestClass, childMain)                              \
    int main(int argc, char *argv[])                                                \
    {                                                                               \
        if (argc > 1 && qstrcmp(argv[1], "--child") == 0) {                         \
            QCoreApplication app(argc, argv);                                       \
            std::setlocale(LC_NUMERIC, "C");                                        \
            const int rc = childMain(argc, argv);                                   \
            MyLogger::shutdown();                                                   \
            return rc;                                                              \
        }                                                                           \
        WVN_TEST_RUN_(TestClass)                                                    \
    }

#include "platform/folders.h"
