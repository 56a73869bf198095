/*
 * Moves a lyric list so that a given line sits in the middle, and holds off for a while after a
 * pause is asked for. Both public calls that scroll to a line run through scrollToIndexImpl, which
 * hands each hop to listScrollTo; that starts the view's animation and sleeps for its length. A
 * sequence number lets a newer request end an older one, and two timers drive the pause.
 */
#include "store/lyric/lyric_scroll_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

LyricScrollController::LyricScrollController(GetLength getLength)
    : m_getLength(std::move(getLength))
{
}

LyricScrollController::~LyricScrollController() = default;

QCoro::Task<> LyricScrollController::listScrollToIndex(
    int index, bool continuous, StepAction step, int shift, std::optional<int> beforeIndex)
{
    co_await scrollToIndexImpl(index, continuous, std::move(step), shift, beforeIndex);
}

QCoro::Task<std::optional<int>> LyricScrollController::scrollToIndex(
    int index, bool continuous, std::optional<int> beforeIndex, int shiftIndex)
{
    co_return co_await scrollToIndexImpl(index, continuous, portStepAction, shiftIndex, beforeIndex);
}

QCoro::Task<std::optional<int>> LyricScrollController::scrollToIndexImpl(
    int index, bool continuous, StepAction step, int shift, std::optional<int> beforeIndex)
{
    const std::optional<int> n = m_getLength ? m_getLength() : std::nullopt;
    if (!hasPosition() || !n || *n <= 0 || !m_enableAutoScroll)
        co_return std::nullopt;
    if (index == 0 || index + shift < 1) {
        listScrollToTop();
        co_return index;
    }
    // Each request takes a new number; one that wakes to find a different number gives none, since
    // a newer one has taken over.
    const qint64 seq = ++m_scrollSeq;
    const auto alive = m_alive.watch();
    index = std::min(index, *n);
    if (beforeIndex && continuous) {
        const int d = std::abs(index - *beforeIndex);
        if (d == 2 || d == 3) {
            const qint64 stepMs = scrollMs / d;
            int b = *beforeIndex;
            for (int k = 0; k < d; ++k) {
                if (m_scrollSeq != seq)
                    co_return std::nullopt;
                b += index < b ? -1 : 1;
                if (step)
                    step(b);
                auto scrolling = listScrollTo(b + shift, stepMs);
                co_await scrolling;
                if (!alive)
                    co_return std::nullopt;
            }
            co_return m_scrollSeq == seq ? std::optional<int>(b) : std::nullopt;
        }
    }
    auto scrolling = listScrollTo(index + shift, scrollMs);
    co_await scrolling;
    // The alive test comes first: once the controller is gone, m_scrollSeq may not be read.
    if (!alive || m_scrollSeq != seq)
        co_return std::nullopt;
    co_return index;
}

QCoro::Task<> LyricScrollController::listScrollTo(int index, qint64 ms)
{
    if (!hasPosition())
        co_return;
    if (index < 1) {
        listScrollToTop();
        co_return;
    }
    const std::optional<int> n = m_getLength ? m_getLength() : std::nullopt;
    if (!n)
        co_return;
    // With 10 rows, index 9 goes to the list's end in ms. Index 10 and up goes there in scrollMs,
    // so ms is reset to keep the sleep as long as the animation.
    if (index >= *n) {
        listScrollToEnd();
        ms = scrollMs;
    } else if (index >= *n - 1) {
        listScrollToEnd(ms);
    } else {
        target->animateToItem(index, ms, listHeight / 2, listInsets.value_or(QMarginsF()));
    }
    // the scroll ends when its animation does
    co_await Clock::sleep(std::chrono::milliseconds(ms));
}

void LyricScrollController::listScrollToEnd(qint64 ms)
{
    if (hasPosition())
        target->animateToEnd(ms);
}

void LyricScrollController::listScrollToTop()
{
    // above the top: the list's bounce brings it back
    if (hasPosition())
        target->animateToPosition(-listHeight / 3, scrollMs);
}

void LyricScrollController::pauseAutoScroll()
{
    // Calls within 300 ms of a pause change nothing; a later one restarts the 5 s wait. The
    // guard's callback is empty because only its running state matters.
    if (m_pauseTimer.isActive())
        return;
    m_resumeTimer.cancel();
    m_pauseTimer.start(pauseGuardMs, [] {});
    m_enableAutoScroll = false;
    m_resumeTimer.start(resumeMs, [this] { m_enableAutoScroll = true; });
}

void LyricScrollController::resumeAutoScroll()
{
    m_resumeTimer.cancel();
    m_enableAutoScroll = true;
    m_pauseTimer.cancel();
}

void LyricScrollController::dispose()
{
    m_resumeTimer.cancel();
    m_pauseTimer.cancel();
    target = nullptr;
}

qint64 LyricScrollController::tapSeekMs(
    const QList<LyricSrcItemEntity_c> &lines, int a, double lyricOffset, double speed)
{
    if (a < 0 || a >= lines.size())
        return 0;
    double t = lines[a].time - lyricOffset;
    if (t < 0) {
        for (int k = a - 1; k >= 0; --k) {
            if (lines[k].time >= 0) {
                t = lines[k].time - lyricOffset;
                break;
            }
        }
    }
    // At time 12.34, offset 0.5 and speed 2, t is 11.84 and inside is 50, which gives 11890 ms.
    const double inside = std::max(100.0 / (speed > 0 ? speed : 1.0), 50.0);
    // a time read from text may land a hair off the whole millisecond
    return qint64(std::trunc(std::round((t * 1000 + inside) * 1000) / 1000));
}
