#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

// One display as the desktop describes it: its whole area and the part windows may
// use (without panels and docks), both in the virtual desktop's coordinates.
struct WvnDisplay_c {
    QRect geometry;
    std::optional<QRect> available;
    bool operator==(const WvnDisplay_c &) const = default;
};

// The displays and the mouse cursor.
class IDisplayGeometry {
public:
    virtual ~IDisplayGeometry() = default;
    virtual std::optional<WvnDisplay_c> primary() const = 0;
    virtual QList<WvnDisplay_c> displays() const = 0;
    virtual QPoint cursorPos() const = 0;
};

// From QScreen and QCursor.
class QtDisplayGeometry final : public IDisplayGeometry {
public:
    std::optional<WvnDisplay_c> primary() const override;
    QList<WvnDisplay_c> displays() const override;
    QPoint cursorPos() const override;
};
