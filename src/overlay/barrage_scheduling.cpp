/*
 * Computes the lyric window's geometry from the theme's styles and books lanes for barrage lines.
 * The reference sides come first: setReferenceSides() stores them, and the font size, the
 * orientation and the band height are derived from them. init() then divides the band height by a
 * measured line height to get the lanes. For a new line, startLane() gives the wanted lane,
 * busyTimeMs() the time it is blocked, and getIndex() makes the booking.
 */
#include "overlay/barrage_scheduling.h"

#include "store/shell/theme_store.h"

#include <algorithm>
#include <cmath>

QString WvnBarrageScheduling_c::sampleText()
{
    return QStringLiteral("你好, 世界 Hello World!");
}

WvnBarrageScheduling_c::WvnBarrageScheduling_c(const ThemeStore *theme, const IOverlayWindow *window,
                                               const IOverlayTextMeasurer *measurer)
    : m_theme(theme)
    , m_window(window)
    , m_measurer(measurer)
{
}

void WvnBarrageScheduling_c::setReferenceSides()
{
    // the screen, not the window: the window is sized from these, and a band's view
    // would shrink the text it is measured for
    const std::optional<QSizeF> screen = displaySize ? displaySize() : std::nullopt;
    // Without a screen, or with an empty one, the window's view stands in.
    const QSizeF size = screen && !screen->isEmpty() ? *screen : view();
    deviceMaxLine = std::max(size.width(), size.height());
    deviceMinLine = std::min(size.width(), size.height());
}

CantrelOverlayType_e WvnBarrageScheduling_c::kind() const
{
    return m_theme->lyricOverlayType.value();
}

bool WvnBarrageScheduling_c::isVector() const
{
    // a portrait screen; a window of the width of a landscape screen's short side is not one
    const std::optional<QSizeF> screen = displaySize ? displaySize() : std::nullopt;
    // A screen of 1080 by 1920 gives 1080 - 1080 = 0 and counts as portrait; 1920 by 1080 gives
    // 840 and doesn't. A nearly square screen, with sides less than 100 apart, counts as portrait
    // too.
    const double d = (screen && !screen->isEmpty() ? screen->width() : view().width()) - deviceMinLine;
    return d > -100 && d < 100;
}

double WvnBarrageScheduling_c::screenWidth() const
{
    return view().width();
}

double WvnBarrageScheduling_c::screenHeight() const
{
    return isVector() ? deviceMaxLine : deviceMinLine;
}

double WvnBarrageScheduling_c::fontSize() const
{
    double size = 0;
    switch (kind()) {
    case CantrelOverlayType_e::Barrage: size = m_theme->lyricBarrageStyle->fontSize; break;
    case CantrelOverlayType_e::statuBar: size = m_theme->lyricStatuBarStyle->fontSize; break;
    case CantrelOverlayType_e::Desktop: size = m_theme->lyricDesktopStyle->fontSize; break;
    case CantrelOverlayType_e::Gradient: return 0; // no style: nothing is measured or drawn
    }
    // Styles are written for a short side of 1080: a size of 30 becomes 60 on a screen whose short
    // side is 2160.
    return deviceMinLine / 1080.0 * size;
}

double WvnBarrageScheduling_c::barrageHeight() const
{
    // A height of 0 makes bandHeight() 0 as well, so init() leaves the other kinds without lanes.
    if (kind() != CantrelOverlayType_e::Barrage)
        return 0;
    const auto &b = m_theme->lyricBarrageStyle.value();
    return isVector() ? b.vBarrageHight : b.hBarrageHight;
}

double WvnBarrageScheduling_c::barrageDy() const
{
    const bool v = isVector();
    switch (kind()) {
    case CantrelOverlayType_e::Barrage: return v ? m_theme->lyricBarrageStyle->vBarrageDy : m_theme->lyricBarrageStyle->hBarrageDy;
    case CantrelOverlayType_e::statuBar:
        return v ? m_theme->lyricStatuBarStyle->vBarrageDyPx : m_theme->lyricStatuBarStyle->hBarrageDyPx;
    case CantrelOverlayType_e::Desktop: return v ? m_theme->lyricDesktopStyle->vBarrageDy : m_theme->lyricDesktopStyle->hBarrageDy;
    case CantrelOverlayType_e::Gradient: break;
    }
    return 0;
}

double WvnBarrageScheduling_c::barrageDx() const
{
    const bool v = isVector();
    switch (kind()) {
    case CantrelOverlayType_e::statuBar:
        return v ? m_theme->lyricStatuBarStyle->vBarrageDx : m_theme->lyricStatuBarStyle->hBarrageDx;
    case CantrelOverlayType_e::Desktop: return v ? m_theme->lyricDesktopStyle->vBarrageDx : m_theme->lyricDesktopStyle->hBarrageDx;
    default: break;
    }
    return 0;
}

double WvnBarrageScheduling_c::barrageWidth() const
{
    switch (kind()) {
    case CantrelOverlayType_e::statuBar: return m_theme->lyricStatuBarStyle->widthPercent;
    case CantrelOverlayType_e::Desktop: return isVector() ? m_theme->lyricDesktopStyle->vWidth : m_theme->lyricDesktopStyle->hWidth;
    default: break;
    }
    return 0;
}

double WvnBarrageScheduling_c::desktopRowsHeight() const
{
    const auto &d = m_theme->lyricDesktopStyle.value();
    const double size = fontSize();
    if (size <= 0)
        return 0;
    // With two lines measured at 40 and a caption at 27 the block is 2 * 40 + 27 = 107 high. A
    // negative lyricNum counts as 0.
    double h = m_measurer->measure(sampleText(), size, d.isBlod, 0).height() * double(std::max<qint64>(0, d.lyricNum));
    if (d.showAppendInfo)
        h += m_measurer->measure(sampleText(), size / 1.5, d.isBlod, 0).height();
    return h;
}

std::optional<OverlayPlacement> WvnBarrageScheduling_c::placement(QSize full) const
{
    switch (kind()) {
    case CantrelOverlayType_e::Desktop: {
        const auto &d = m_theme->lyricDesktopStyle.value();
        // what the block draws, held to the screen's height
        const double h = desktopBlockHeight > 0 ? desktopBlockHeight : desktopRowsHeight();
        OverlayPlacement p;
        // Rounded up so that a fraction of a pixel doesn't cut the last row. The inner max keeps
        // the upper bound from falling below 1, which std::clamp requires.
        p.size = QSize(qRound(full.width() * d.hWidth), std::clamp(int(std::ceil(h)), 1, std::max(1, full.height())));
        // Maps a share of 0 to 1 onto an alignment of -1 to 1: 0.25 becomes -0.5, and 0.5 is the
        // centre.
        p.alignX = d.hBarrageDx * 2 - 1;
        p.alignY = d.hBarrageDy * 2 - 1;
        return p;
    }
    case CantrelOverlayType_e::Barrage: {
        const auto &b = m_theme->lyricBarrageStyle.value();
        OverlayPlacement p;
        p.size = QSize(full.width(), qRound(full.height() * b.hBarrageHight));
        p.alignX = 0;
        p.alignY = b.hBarrageDy * 2 - 1;
        return p;
    }
    case CantrelOverlayType_e::statuBar:
    case CantrelOverlayType_e::Gradient: break;
    }
    return std::nullopt;
}

bool WvnBarrageScheduling_c::init()
{
    const double size = fontSize();
    lineHeight = size > 0 ? m_measurer->measure(sampleText(), size, false, laneShadowBlur).height() : 0;
    // Only whole lanes count: a band of 432 with lines of 50 has 8. The line height is stored even
    // when the count, and so the bookings, stay the same.
    const int count = lineHeight > 0 ? int(bandHeight() / lineHeight) : 0;
    if (count == laneList.size())
        return false;
    laneList = QList<WvnBarrageSchedulingItem_c>(std::max(0, count));
    return true;
}

WvnBarrageScheduling_c::Booking WvnBarrageScheduling_c::getIndex(int start, qint64 tag, qint64 busyMs, qint64 nowMs)
{
    Booking b;
    const int count = int(laneList.size());
    if (count == 0)
        return b;
    // startLane() can return a negative lane when the text is higher than the band, so the start
    // is held to the lanes there are.
    start = std::clamp(start, 0, count - 1);
    const qint64 until = nowMs + busyMs;
    int best = start;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;
        WvnBarrageSchedulingItem_c &lane = laneList[i];
        if (nowMs - lane.busyUntil > freeAfterMs) {
            lane = {until, tag};
            b.lane = i;
            return b;
        }
        // A strict comparison, so among equals the lane met first from `start` wins.
        if (lane.busyUntil < laneList[best].busyUntil)
            best = i;
    }
    WvnBarrageSchedulingItem_c &lane = laneList[best];
    // The old line is evicted only if it is still entering. At time 10000, lanes busy until 11000,
    // 9000 and 10500 are none of them free for over 2000 ms; the second is taken, and since 9000
    // has passed its line may stay. Without that lane, the one busy until 10500 would be taken and
    // its line evicted.
    if (nowMs - lane.busyUntil <= 0)
        b.evictTag = lane.tag;
    lane = {until, tag};
    b.lane = best;
    return b;
}

int WvnBarrageScheduling_c::startLane(double textHeight, double percent) const
{
    if (lineHeight <= 0)
        return 0;
    // A band of 400 and a text of 40 leave 360; half of that over a line height of 45 is lane 4.
    return int((bandHeight() - textHeight) * percent / 100 / lineHeight);
}

qint64 WvnBarrageScheduling_c::busyTimeMs(double textWidth) const
{
    if (textWidth <= 0)
        return 0;
    // The inverse is the text's share of the whole path: a text of 250 on a view of 1000 gives 1 /
    // 5. The factors below come to about 10000 ms, the crossing time, so this line blocks its lane
    // for about 2000 ms.
    const double travel = screenWidth() / textWidth + 1;
    return qint64(std::min(1 / travel, 1.0) * double(cycleMs) * 0.8333333333333334);
}
