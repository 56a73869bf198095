#pragma once

#include "cantrel/overlay_type.h"
#include "overlay/overlay_ports.h"
#include "platform/display_geometry.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ThemeStore;

// One lane of the barrage band.
struct WvnBarrageSchedulingItem_c {
    qint64 busyUntil = 0; // ms since the epoch until which its last line is still entering
    qint64 tag = -1;      // the last line given this lane
};

// Where the lyric window goes: its size and its alignment (-1 to 1 on both axes).
struct OverlayPlacement {
    QSize size;
    double alignX = 0;
    double alignY = 0;
};

// The desktop lyric's geometry (reference sides, sizes from the current kind's style)
// and the barrage lanes. Pure: the view's size, the text measure and the time come
// from outside.
class WvnBarrageScheduling_c {
public:
    static constexpr qint64 freeAfterMs = 2000;
    static constexpr qint64 evictAfterMs = 100;
    static constexpr qint64 cycleMs = 12000;
    static constexpr qint64 lineLifeMs = 11000;
    // a line's right end reaches the band's left edge this long after it entered
    static constexpr qint64 lineCrossMs = 10000;
    static constexpr double laneShadowBlur = 5;
    static constexpr double lineShadowBlur = 4;
    static QString sampleText(); // "你好, 世界 Hello World!"

    WvnBarrageScheduling_c(const ThemeStore *theme, const IOverlayWindow *window, const IOverlayTextMeasurer *measurer);

    // --- geometry
    double deviceMaxLine = 0;
    double deviceMinLine = 0;
    // The screen the window is on (full size); none: the window's own view stands in.
    std::function<std::optional<QSizeF>()> displaySize;
    // The long and short sides of the screen (of the view without one).
    void setReferenceSides();
    CantrelOverlayType_e kind() const;
    bool isVector() const;
    double screenWidth() const;
    double screenHeight() const;
    // deviceMinLine / 1080 × the current style's size; 0 in the gradient kind
    double fontSize() const;
    double barrageHeight() const;
    double barrageDy() const;
    double barrageDx() const;
    double barrageWidth() const;
    double bandHeight() const { return screenHeight() * barrageHeight(); }

    // The desktop block's height as the view laid it out (its rows at the scaled size,
    // wrapped lines, the caption row); 0 until the view reports it.
    double desktopBlockHeight = 0;
    // The desktop block's height before the view laid it out: its rows on one line each.
    double desktopRowsHeight() const;
    // The window for the current kind on a display of that full size; none where the
    // kind keeps the window as it is. The desktop window is as high as its block.
    std::optional<OverlayPlacement> placement(QSize display) const;

    // --- lanes
    double lineHeight = 0;
    QList<WvnBarrageSchedulingItem_c> laneList;
    // Measures the line height again; the lanes are replaced when their count changed
    // (true then), else they keep their bookings.
    bool init();
    struct Booking {
        int lane = 0;
        std::optional<qint64> evictTag; // a line still entering that loses its lane in 100 ms
    };
    // Books the first lane from `start` on (wrapping) that has been free for over 2 s,
    // else the one that frees soonest.
    Booking getIndex(int start, qint64 tag, qint64 busyMs, qint64 nowMs);
    // The lane a line of that height would like at that percentage of the band's free height.
    int startLane(double textHeight, double percent) const;
    // How long a line of that width blocks its lane: the time to move by its own width.
    qint64 busyTimeMs(double textWidth) const;

private:
    QSizeF view() const { return m_window ? m_window->viewSize() : QSizeF(); }
    const ThemeStore *m_theme;
    const IOverlayWindow *m_window;
    const IOverlayTextMeasurer *m_measurer;
};
