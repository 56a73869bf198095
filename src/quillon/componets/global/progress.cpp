/*
 * Turns pointer positions on a track into fractions from 0 to 1 and reports them as signals.
 * Pointer input passes through fractions(), which also remembers pointer and track for the bubble.
 * A move emits moving at once and hands the pair to a throttle that emits changed, while a tap
 * emits both directly. A release counts only after a move has started a drag.
 */
#include "quillon/componets/global/progress.h"

#include <algorithm>
#include <cmath>

MyProgressFractions_c MyProgressFractions_c::at(MyDirection_e direction, QPointF p, const QRectF &track)
{
    const double left = track.left(), top = track.top(), w = track.width(), h = track.height();
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    MyProgressFractions_c f;
    switch (direction) {
    case MyDirection_e::LeftToRight:
    case MyDirection_e::RightToLeft:
        f = {ratio(p.x() - left, w), ratio(p.y() - top, h)};
        break;
    case MyDirection_e::TopToBottom:
        f = {ratio(p.x() - left, h), ratio(p.y() - top, w)};
        break;
    case MyDirection_e::BottomToTop:
        f = {ratio(p.x() - left, h), ratio(top - p.y(), w)};
        break;
    }
    // std::clamp would let NaN through, so non-finite values are caught first; infinity becomes 0,
    // not 1.
    const auto clamp = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return {clamp(f.x), clamp(f.y)};
}

MyProgressControl::MyProgressControl(QObject *parent)
    : QObject(parent)
{
}

MyProgressControl::~MyProgressControl() = default;

void MyProgressControl::setDirection(MyDirection_e d)
{
    if (d == m_direction)
        return;
    m_direction = d;
    emit directionChanged();
}

void MyProgressControl::setInteractive(bool on)
{
    if (on == m_interactive)
        return;
    m_interactive = on;
    // Hidden before the signal below, so its listeners already see bubbleVisible as false.
    if (!on)
        setBubble(false);
    emit interactiveChanged();
}

void MyProgressControl::setShowPosition(bool on)
{
    if (on == m_showPosition)
        return;
    m_showPosition = on;
    if (!on)
        setBubble(false);
    emit showPositionChanged();
}

void MyProgressControl::setBubble(bool on)
{
    if (on == m_bubble)
        return;
    m_bubble = on;
    emit bubbleChanged();
}

MyProgressFractions_c MyProgressControl::fractions(QPointF pointer, QRectF track)
{
    // a track not laid out yet has no fractions, and nothing is remembered
    if (!track.isValid())
        return {};
    m_track = track;
    m_pointer = pointer;
    return MyProgressFractions_c::at(m_direction, pointer, track);
}

void MyProgressControl::tap(QPointF pointer, QRectF track)
{
    if (!m_interactive)
        return;
    const MyProgressFractions_c f = fractions(pointer, track);
    // With the flag cleared, a release that follows the tap emits nothing.
    m_dragging = false;
    emit moving(f.x, f.y, false);
    emit changed(f.x, f.y, false);
}

void MyProgressControl::move(QPointF pointer, QRectF track)
{
    if (!m_interactive)
        return;
    const MyProgressFractions_c f = fractions(pointer, track);
    // Fractions are clamped, so dragging on past the track's end repeats the same pair and stays
    // silent. The initial m_last of -1, -1 matches no fraction, so a first move gets through
    // unless hover has already stored the same pair.
    if (f.x == m_last.first && f.y == m_last.second)
        return;
    m_last = {f.x, f.y};
    m_dragging = true;
    if (m_showPosition) {
        setBubble(true);
        // setBubble signals only when visibility flips, so a bubble already shown needs this to
        // follow the pointer.
        emit bubbleChanged(); // the pointer moved
    }
    emit moving(f.x, f.y, true);
    if (!m_moveThrottle)
        m_moveThrottle = std::make_unique<MyEventThrottle_c<std::pair<double, double>>>(
            throttleMs, [this](const std::pair<double, double> &v) { emit changed(v.first, v.second, true); }, false);
    m_moveThrottle->notify(m_last);
}

void MyProgressControl::release(QPointF pointer, QRectF track)
{
    if (!m_interactive || !m_dragging)
        return;
    m_dragging = false;
    if (m_moveThrottle)
        m_moveThrottle->flush();
    // Computed from the release point, not from m_last, so released can differ from the last
    // changed.
    const MyProgressFractions_c f = fractions(pointer, track);
    emit released(f.x, f.y);
}

void MyProgressControl::hover(QPointF pointer, QRectF track)
{
    if (!m_interactive || !m_showPosition)
        return;
    const MyProgressFractions_c f = fractions(pointer, track);
    m_last = {f.x, f.y};
    setBubble(true);
    emit bubbleChanged();
}

void MyProgressControl::hideBubble()
{
    setBubble(false);
}

double MyProgressControl::bubbleTop(double trackTop, double factor)
{
    // With factor 1, a track top of 95 gives 5 and the bubble goes to 295; a top of 100 gives 10
    // and it stays above.
    const double above = trackTop - 90 * factor;
    return above < 10 ? trackTop + 200 * factor : above;
}

double MyProgressBar_c::fraction(double length)
{
    return std::isfinite(length) ? std::clamp(length, 0.0, 1.0) : 0.0;
}
