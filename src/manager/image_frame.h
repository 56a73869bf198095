#pragma once

#include <algorithm>
#include <cmath>

// Sizes of the picture view's frame and of the framed illustration, in design units
// unless said otherwise; the views only lay them out.
struct WvnImageFrame_c {
    // The frame's side: the smaller of the view's width and height, a missing one (< 0) counting as -1.
    static double side(double width, double height)
    {
        return std::min(width < 0 ? -1.0 : width, height < 0 ? -1.0 : height);
    }
    // The default frame's border: a 25th of the side, at least 7 units.
    static double borderWidth(double side) { return std::max(side / 25.0, 7.0); }
    // Inner inset of the default frame when the caller gives none.
    static constexpr double defaultPadding = 4;

    // The "更换" strip: 0.15 of the height, at least 34 pixels.
    static double maskHeightPx(double heightPx) { return std::max(0.15 * heightPx, 34.0); }

    // The framed illustration of informational pages in a view of that size.
    static double pageSvgSide(double viewWidth, double viewHeight) { return std::min(viewWidth / 2, viewHeight) / 1.5; }
    static int pageSvgRadius(double side) { return int(side / 7); }
};
