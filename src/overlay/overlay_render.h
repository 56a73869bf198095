#pragma once

#include <QAnimationDriver>
#include <QString>
#include <QTimer>

// Which scene graph draws the desktop lyric. The lines fly all the time, so a GL
// rasteriser in software redraws the whole window on every frame; Qt's software
// renderer repaints only what moved, at a tenth of the cost there.
namespace OverlayRender {

// A GL renderer string of a rasteriser that runs on the CPU (llvmpipe, softpipe, swrast…).
bool isSoftwareGl(const QString &renderer);

// Before the first window: the software renderer when GL is missing or drawn on the
// CPU; a renderer named in QT_QUICK_BACKEND stays as given. True when the frames are
// drawn by the software renderer.
bool choose();

// Frames a second where the CPU clears and blends every moved pixel itself, which is
// most of the overlay's cost: the film rate keeps a band line's steps near 10 px
// (1920 px of band and a line crossed in 10 s) at a fifth less work than 30.
constexpr double cpuDrawnFps = 24;

// The time between two frames that the barrage's motion needs, in milliseconds: no
// more frames than the display shows (`refreshHz`; 60 when unknown), or than
// cpuDrawnFps when `cpuDrawn`, and none that would move the slowest line
// (`pxPerSecond`; none when unknown) by under a pixel.
int framePeriodMs(double refreshHz, double pxPerSecond, bool cpuDrawn = false);

// Before the first window: where no compositor paces the frames (Xvfb, a plain X
// window manager), Qt asks for the next frame 5 ms after the last while an animation
// runs, and a moving line is drawn 150 to 200 times a second. This spaces the frames
// by framePeriodMs; a QT_QPA_UPDATE_IDLE_TIME in the environment stays as given.
void paceFrames(double refreshHz, double pxPerSecond, bool cpuDrawn);

// Where the CPU draws: every animation of the thread advances once a frame period
// (framePeriodMs) instead of every 16 ms, so no animation step is computed for a frame
// that is never drawn. Install before the first window.
class FramePacedDriver final : public QAnimationDriver {
public:
    explicit FramePacedDriver(int periodMs, QObject *parent = nullptr);
    int periodMs() const { return m_timer.interval(); }

protected:
    void start() override;
    void stop() override;

private:
    QTimer m_timer;
};

} // namespace OverlayRender
