/*
 * Lets a test read the overlay messages sent since its last look, and answers scroll requests
 * after a delay on the test clock.
 */
#include "support/lyric_doubles.h"

#include "quillon/util/clock.h"

#include <chrono>

QStringList RecordingLyricOverlay::take()
{
    QStringList out;
    for (const auto &m : sent)
        out << m.toJsonStr();
    sent.clear();
    return out;
}

QCoro::Task<std::optional<int>> RecordingLyricScroll::scrollToIndex(
    int index, bool continuous, std::optional<int> beforeIndex, int shiftIndex)
{
    calls << Call {index, continuous, beforeIndex, shiftIndex};
    // Attachment and target are read before the wait, so changing them during it does not alter
    // this request's answer.
    const bool list = attached;
    const std::optional<int> target = settleOn ? settleOn : std::optional<int>(index);
    if (settleAfterMs > 0)
        co_await Clock::sleep(std::chrono::milliseconds(settleAfterMs));
    if (!list)
        co_return std::nullopt;
    co_return target;
}
