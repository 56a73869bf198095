#pragma once

#include "entity/lyric_entity.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "store/lyric/lyric_ports.h"

#include <QMarginsF>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// What the controller moves: a lazily built list of rows. The view implements it;
// each call starts an animation and returns at once, the controller times it.
class ILyricScrollTarget {
public:
    virtual ~ILyricScrollTarget() = default;
    // False before the first layout or while the list is not on screen.
    virtual bool hasScrollPosition() const = 0;
    // Animates (legacy easing) until row index's leading edge is alignY below the viewport's top.
    virtual void animateToItem(int index, qint64 ms, double alignY, QMarginsF insets) = 0;
    // Animates (linear) to a scroll position; negative is above the top of the list.
    virtual void animateToPosition(double y, qint64 ms) = 0;
    // Animates (legacy easing) to the end of the list.
    virtual void animateToEnd(qint64 ms) = 0;
};

// The scroll mechanics of one lyric list: brings a line to the middle, steps over
// short jumps line by line, and pauses following the playback for a while when
// the user scrolls by hand. Time is the installed Clock's.
class LyricScrollController final : public ILyricListScrollPort {
public:
    using GetLength = std::function<std::optional<int>()>;
    using StepAction = std::function<void(int)>;

    static constexpr qint64 scrollMs = 300;
    static constexpr qint64 pauseGuardMs = 300;
    static constexpr qint64 resumeMs = 5000;

    explicit LyricScrollController(GetLength getLength);
    ~LyricScrollController() override;

    ILyricScrollTarget *target = nullptr;
    std::optional<QMarginsF> listInsets; // copied from the view on every layout
    double listHeight = 0;               // the viewport's height; 0 until the first layout
    // Shown-line setter that the port's scrolls step with (the lyric store's set_slrcShowIndex).
    StepAction portStepAction;

    bool enableAutoScroll() const { return m_enableAutoScroll; }
    qint64 scrollSeq() const { return m_scrollSeq; }
    bool isPauseGuarded() const { return m_pauseTimer.isActive(); }

    // Brings line index to the middle; a jump of 2 or 3 lines from beforeIndex steps
    // line by line (continuous only), calling step with each line stepped to. Shift
    // is 1 for a lyric without translation lines, else 0.
    QCoro::Task<> listScrollToIndex(int index, bool continuous, StepAction step, int shift,
        std::optional<int> beforeIndex = std::nullopt);
    QCoro::Task<> listScrollTo(int index, qint64 ms);
    void listScrollToEnd(qint64 ms = scrollMs);
    void listScrollToTop();

    void pauseAutoScroll();
    void resumeAutoScroll();
    void dispose();

    // The lyric store's port: steps with portStepAction; the line the list settled on,
    // none when nothing scrolled or a newer request took over.
    QCoro::Task<std::optional<int>> scrollToIndex(
        int index, bool continuous, std::optional<int> beforeIndex, int shiftIndex) override;

    // Where a tap on line a seeks, in ms: the line's time (or the last timed line
    // before it) less the lyric offset, put 50 to 100 ms inside the line.
    static qint64 tapSeekMs(const QList<LyricSrcItemEntity_c> &lines, int a, double lyricOffset, double speed);

private:
    QCoro::Task<std::optional<int>> scrollToIndexImpl(
        int index, bool continuous, StepAction step, int shift, std::optional<int> beforeIndex);
    bool hasPosition() const { return target && target->hasScrollPosition(); }

    GetLength m_getLength;
    bool m_enableAutoScroll = true;
    qint64 m_scrollSeq = 0;
    ClockTimer m_resumeTimer;
    ClockTimer m_pauseTimer;
    AliveToken m_alive;
};
