#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <QString>

// What the desktop lyric's window needs of the desktop, each behind a small
// interface so placement and lanes are computed without a screen (the displays and the
// cursor are platform/display_geometry.h's).

// Laid out on one line.
class IOverlayTextMeasurer {
public:
    virtual ~IOverlayTextMeasurer() = default;
    virtual QSizeF measure(const QString &text, double pixelSize, bool bold, double shadowBlur) const = 0;
};

class IOverlayWindow {
public:
    virtual ~IOverlayWindow() = default;
    // The size of the view inside the window, logical pixels.
    virtual QSizeF viewSize() const = 0;
    virtual void setSize(QSize size) = 0;
    virtual void setPosition(QPoint topLeft) = 0;
    // The screen mask: a layer of the colour over the whole screen, below the lyric and
    // passing clicks through; an invalid colour takes it away.
    virtual void setScreenMask(QColor color) = 0;
};
