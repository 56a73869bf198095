#pragma once

#include "overlay/overlay_ports.h"

#include <QList>
#include <QPoint>

// A window that records what it was told.
struct FakeOverlayWindow : IOverlayWindow {
    QSizeF view{1920, 1080};
    QList<QSize> sizes;
    QList<QPoint> positions;
    QSizeF viewSize() const override { return view; }
    void setSize(QSize s) override
    {
        sizes << s;
        view = QSizeF(s);
    }
    void setPosition(QPoint p) override { positions << p; }
    QList<QColor> masks;
    void setScreenMask(QColor color) override { masks << color; }
};

// Every character is `pixelSize` wide (bold: one more), every line 1.25 × pixelSize high.
struct FakeTextMeasurer : IOverlayTextMeasurer {
    QSizeF measure(const QString &text, double pixelSize, bool bold, double) const override
    {
        if (text.isEmpty())
            return {};
        return {text.size() * (pixelSize + (bold ? 1 : 0)), pixelSize * 1.25};
    }
};
