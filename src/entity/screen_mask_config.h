#pragma once

#include "quillon/util/json.h"

#include <QColor>
#include <QString>

// The screen mask's settings: a coloured, partly transparent layer over the screen.
struct ScreenMaskConfig_c {
    bool enable = false;
    QColor color = QColor::fromRgba(0xFF000000);
    double opacity = 0.5;

    static constexpr double maxOpacity = 0.7;

    static ScreenMaskConfig_c fromJson(const Json &map); // a wrong type throws
    // Logs what it cannot read ("json解析错误" on "PluginsStore") and gives the defaults.
    static ScreenMaskConfig_c fromJsonStr(const QString &text);
    Json toJson() const;
    // Limited to 0 .. 0.7, so the screen never goes wholly dark.
    void setOpacity(double value);
    bool isDefaultColor() const { return color.rgba() == 0xFF000000; }
    bool operator==(const ScreenMaskConfig_c &) const = default;
};
