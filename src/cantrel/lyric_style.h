#pragma once

#include "cantrel/overlay_type.h"
#include "quillon/componets/global/layout.h"
#include "quillon/componets/global/text_style.h"
#include "quillon/util/json_fwd.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The look of the lyric: one record per desktop lyric kind (barrage, status bar,
// desktop) and one for the scrolling lyric list of the main window. Each has a JSON
// form (keys in the order written below), a reader that takes the default for a
// missing or null key, and a text reader that logs bad input on the theme store's
// logger and gives the defaults. Colours are ARGB integers; none leaves the
// display's own colour.

// MyTextShadowStyle_e (the kit's) is stored as None 1, BlackShadow 10, LightShimmer 20.
// MyDirection_e (the kit's drag direction) is stored as codes 1 to 4 in its order.
// Stored codes: Start 1, Center 2, End 3; the others are written as null.
enum class MyTextAlign_e { Left, Right, Center, Justify, Start, End };

struct CantrelOverlayType_c {
    static int toCode(CantrelOverlayType_e kind);
    // 1 to 4; none for anything else.
    static std::optional<CantrelOverlayType_e> toEnum(qint64 code);
};

using MyArgb = std::optional<quint32>;

struct CantrelBarrageStyle_c {
    double fontSize = 50;
    MyArgb fontColor;
    MyArgb selectFontColor;
    double vBarrageHight = 0.2;
    double vBarrageDy = 0.2;
    double hBarrageHight = 0.2;
    double hBarrageDy = 0.2;
    bool isBlod = true;
    bool showTranslate = true;
    MyTextShadowStyle_e textShadowStyle = MyTextShadowStyle_e::LightShimmer;
    double offsetTime = 1; // seconds

    void setFontSize(std::optional<double> v);   // 9 to 120; none: 50
    void setOffsetTime(std::optional<double> v); // -700 to 700; none: 1
    void setHBarrageHeight(double v);            // 0.05 to 1
    void setHBarrageDy(double v);                // 0 to 1

    // Every limited field held to its setter's limits: a stored row may hold anything.
    CantrelBarrageStyle_c limited() const;

    bool operator==(const CantrelBarrageStyle_c &) const = default;
    // A value of the wrong JSON type throws.
    static CantrelBarrageStyle_c fromJson(const Json &j);
    static CantrelBarrageStyle_c fromJsonStr(const QString &text);
    Json toJson() const;
};

struct CantrelStatuBarStyle_c {
    double fontSize = 36;
    MyArgb fontColor;
    double hBarrageDyPx = 40;
    double vBarrageDyPx = 40;
    double hBarrageDx = 0.4;
    double vBarrageDx = 0.4;
    double widthPercent = 0.5;
    bool showTranslate = true;
    bool hideWhenPause = false;
    bool isBlod = false;
    MyTextShadowStyle_e textShadowStyle = MyTextShadowStyle_e::BlackShadow;
    double offsetTime = 0;

    void setFontSize(std::optional<double> v);   // 9 to 120; none: 36
    void setOffsetTime(std::optional<double> v); // -700 to 700; none: 0
    void setHBarrageDyPx(double v);              // 0 to 70
    void setVBarrageDyPx(double v);              // 0 to 70
    void setHBarrageDx(double v);                // 0 to 1
    void setVBarrageDx(double v);                // 0 to 1
    void setWidthPercent(double v);              // 0 to 1

    // Every limited field held to its setter's limits: a stored row may hold anything.
    CantrelStatuBarStyle_c limited() const;

    bool operator==(const CantrelStatuBarStyle_c &) const = default;
    static CantrelStatuBarStyle_c fromJson(const Json &j);
    static CantrelStatuBarStyle_c fromJsonStr(const QString &text);
    Json toJson() const;
};

struct CantrelDesktopStyle_c {
    double fontSize = 51;
    MyArgb fontColor;
    MyArgb selectFontColor;
    double vBarrageDy = 0.2;
    double hBarrageDy = 0.1;
    double vBarrageDx = 0;
    double hBarrageDx = 0;
    double vWidth = 1;
    double hWidth = 1;
    qint64 lyricNum = 2;
    bool isLocked = true;
    bool enableMuiltLine = true;
    bool isBlod = false;
    bool showTranslate = true;
    bool showAppendInfo = false;
    bool hideWhenPause = false;
    bool hideWhenInMusicWarp = false;
    MyTextAlign_e textAlign = MyTextAlign_e::Center;
    MyTextAlign_e appendInfoTextAlign = MyTextAlign_e::End;
    MyDirection_e direction = MyDirection_e::LeftToRight;
    MyTextShadowStyle_e textShadowStyle = MyTextShadowStyle_e::BlackShadow;
    double offsetTime = 1;

    void setFontSize(std::optional<double> v);   // 9 to 120; none: 51
    void setOffsetTime(std::optional<double> v); // -700 to 700; none: 1
    void setHWidth(double v);                    // 0.1 to 1
    void setLyricNum(std::optional<qint64> v);   // 1 to 7; none: 2

    // Every limited field held to its setter's limits: a stored row may hold anything.
    CantrelDesktopStyle_c limited() const;

    bool operator==(const CantrelDesktopStyle_c &) const = default;
    static CantrelDesktopStyle_c fromJson(const Json &j);
    static CantrelDesktopStyle_c fromJsonStr(const QString &text);
    Json toJson() const;
};

struct CantrelScrollStyle_c {
    double fontSize = 60;
    double selectFontSize = 75;
    MyArgb fontColor;
    MyArgb selectFontColor;
    double itemLinePadding = 50;
    bool enableMuiltLine = true;
    bool isBlod = false;
    bool isBlodSelect = true;
    MyTextShadowStyle_e textShadowStyle = MyTextShadowStyle_e::LightShimmer;
    MyTextAlign_e textAlign = MyTextAlign_e::Start;

    void setFontSize(std::optional<double> v);        // 21 to 150; none: 60
    void setSelectFontSize(std::optional<double> v);  // 21 to 150; none: 75
    void setItemLinePadding(std::optional<double> v); // 0 to 500; none: 50

    // Every limited field held to its setter's limits: a stored row may hold anything.
    CantrelScrollStyle_c limited() const;

    bool operator==(const CantrelScrollStyle_c &) const = default;
    static CantrelScrollStyle_c fromJson(const Json &j);
    static CantrelScrollStyle_c fromJsonStr(const QString &text);
    Json toJson() const;
};
