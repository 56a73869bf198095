/*
 * Implements a hand-driven clock and a log recorder, both active from construction to destruction.
 * The clock installs itself as the program's clock and keeps its timers in a map sorted by due
 * time and then id, so advance() only has to take the first entry until none is due.
 */
#include "support/test_support.h"
#include "quillon/util/logger.h"
#include "quillon/util/log_record.h"

ManualClock::ManualClock(qint64 startMs)
    : m_epochMs(startMs)
{
    Clock::install(this);
}

ManualClock::~ManualClock()
{
    Clock::install(nullptr);
}

Clock::TimerId ManualClock::startTimer(qint64 ms, std::function<void()> fn)
{
    const TimerId id = ++m_next;
    // A negative delay counts as zero, and the rising id keeps timers due at the same moment in
    // the order they were started.
    m_timers.emplace(Key{m_mono + qMax<qint64>(0, ms), id}, std::move(fn));
    return id;
}

void ManualClock::cancelTimer(TimerId id)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->first.id == id) {
            m_timers.erase(it);
            return;
        }
    }
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_mono + ms;
    for (;;) {
        QCoreApplication::processEvents();
        auto it = m_timers.begin();
        if (it == m_timers.end() || it->first.due > target)
            break;
        // Time stands at the due moment while the callback runs: in advance(100), a timer due at
        // 30 that starts one of 50 ms gives it due time 80, so it fires in the same call.
        m_mono = it->first.due;
        auto fn = std::move(it->second);
        // Removed before the call, so the callback can start or cancel timers without touching an
        // iterator in use.
        m_timers.erase(it);
        fn();
    }
    m_mono = target;
    QCoreApplication::processEvents();
}

LogCapture::LogCapture()
{
    m_id = MyLogger::addListener([this](const MyLogRecord &r) { records.push_back(r); });
}

LogCapture::~LogCapture()
{
    MyLogger::removeListener(m_id);
}

int LogCapture::count(const MyLogLevel &level, const QString &prefix) const
{
    int n = 0;
    for (const auto &r : records)
        if (r.level == level && (prefix.isEmpty() || r.content.prefix.value_or(QString()) == prefix))
            ++n;
    return n;
}

bool LogCapture::containsText(const QString &text) const
{
    for (const auto &r : records)
        if (r.message.contains(text))
            return true;
    return false;
}
