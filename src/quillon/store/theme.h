/*
 * Describes one look of the application as two nested values: MyThemeData_c holds the window-level
 * colours and carries a MyTheme_c, which holds the application's own colours and decoration
 * builders. MyTheme_c::build takes a MyThemeIndex_e and picks a static builder, which fills a
 * Fields struct and hands it over behind a shared pointer to const, so copies share one record.
 * Decorations are not stored ready-made: std::function members compute them from a size on
 * request, and Q_INVOKABLE wrappers hand the result to QML as a QVariant. Properties are CONSTANT,
 * so a binding follows a theme change through replacement of the whole value.
 */
#pragma once

#include "quillon/store/theme_decoration.h"

#include <QColor>
#include <QList>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>
#include <array>
#include <functional>
#include <memory>
#include <optional>

// The application's look: the nine built-in themes, each a toolkit theme
// (MyThemeData_c) carrying one MyTheme_c of colours, sub-records of colours and
// decoration builders. Records are immutable values; a theme change builds new ones.
// Views read them from the theme store (QML singleton MyThemeStore: `.theme`, `.themeData`).

enum class MyThemeIndex_e {
    // A real choice for MyTheme_c::build, which answers it with the base theme, and one of the
    // nine entries counted by MyThemeIndex_c::all.
    None,
    tavrinLight,
    tavrinNight,
    NormalLight,
    NormalNight,
    SimplicityLight,
    SimplicityNight,
    GlassLight,
    GlassNight,
};

// Stored codes of the themes; code 6 is not used.
class MyThemeIndex_c {
public:
    // The result is optional while MyTheme_c::build takes a plain MyThemeIndex_e, so a caller has
    // to settle what "no theme" means, for instance by falling back to None, before it can build.
    static std::optional<MyThemeIndex_e> toEnum(std::optional<qint64> code);
    static int toCode(MyThemeIndex_e index); // None: -1
    static bool isLight(MyThemeIndex_e index);
    static bool isNight(MyThemeIndex_e index);
    // The length 9 counts None as well as the eight styled themes. A new enumerator needs this
    // length, its entry and a case in MyTheme_c::build changed together; a slot left out of the
    // initialiser would be zero, which is None again.
    static const std::array<MyThemeIndex_e, 9> all;
};

namespace MyLoadingStyleNs {
// Gives the namespace a meta-object of its own. Q_ENUM_NS below needs it in the same namespace,
// and without the pair QML could not see Light and Dark by name.
Q_NAMESPACE
QML_NAMED_ELEMENT(MyLoadingStyle)
enum class MyLoadingStyle_e { Light, Dark };
Q_ENUM_NS(MyLoadingStyle_e)
} // namespace MyLoadingStyleNs
using MyLoadingStyleNs::MyLoadingStyle_e;

// An aggregate filled by position: switches() in theme_builtin.cpp passes six colours in the order
// of the fields. They share one type, so reordering the fields still compiles and silently swaps
// colours in the themes.
class MyThemeSwitchDecoration_c {
    Q_GADGET
    QML_VALUE_TYPE(myThemeSwitchDecoration)
    Q_PROPERTY(QColor switchBgColor MEMBER switchBgColor CONSTANT)
    Q_PROPERTY(QColor switchOffDotColor MEMBER switchOffDotColor CONSTANT)
    Q_PROPERTY(QColor textSwitchBgColor MEMBER textSwitchBgColor CONSTANT)
    Q_PROPERTY(QColor dropdownBtnColor MEMBER dropdownBtnColor CONSTANT)
    Q_PROPERTY(QColor dropdownMenuColor MEMBER dropdownMenuColor CONSTANT)
    Q_PROPERTY(QColor dropdownSelectedColor MEMBER dropdownSelectedColor CONSTANT)
    Q_PROPERTY(int defBorderWidth READ defBorderWidthDu CONSTANT)
public:
    QColor switchBgColor;
    QColor switchOffDotColor;
    QColor textSwitchBgColor;
    QColor dropdownBtnColor;
    QColor dropdownMenuColor;
    QColor dropdownSelectedColor;

    // design units: the rolling switch's border when its caller gives none
    static constexpr int defBorderWidth = 10;
    // The property reads through this getter because defBorderWidth is a compile-time constant of
    // the class and not a field of the object. Being static, it also takes no place in the
    // positional initialisation of the six colours.
    int defBorderWidthDu() const { return defBorderWidth; }
};

// Also filled by position, by content(), in the order button, block, list, inner list. The colours
// may be translucent: glassNight gives the block alpha 0xB2, so what lies behind it shows through.
class MyThemeContentDecoration_c {
    Q_GADGET
    QML_VALUE_TYPE(myThemeContentDecoration)
    Q_PROPERTY(QColor contentBtnColor MEMBER contentBtnColor CONSTANT)
    Q_PROPERTY(QColor contentBlockColor MEMBER contentBlockColor CONSTANT)
    Q_PROPERTY(QColor contentListColor MEMBER contentListColor CONSTANT)
    Q_PROPERTY(QColor contentListInnerColor MEMBER contentListInnerColor CONSTANT)
public:
    QColor contentBtnColor;
    QColor contentBlockColor;
    QColor contentListColor;
    QColor contentListInnerColor;
};

// Cover and video frames of the now-playing page.
class MyThemeIconDecoration_c {
    Q_GADGET
    QML_VALUE_TYPE(myThemeIconDecoration)
    Q_PROPERTY(QColor photoBorderColor MEMBER photoBorderColor CONSTANT)
    Q_PROPERTY(QColor videoBorderColor MEMBER videoBorderColor CONSTANT)
public:
    // Makes the frame of a round cover from its size in logical pixels; corners, shadow offsets
    // and blur are all fractions of that size.
    std::function<MyDecoration_c(double size)> photoCircleDecorationFn;
    // The radii replace the corners, while size still sets the shadows. Passing a wrong size
    // therefore leaves the outline right and the shadow out of proportion.
    std::function<MyDecoration_c(const MyCorners_c &radii, double size)> photoRectDecorationFn;
    QColor photoBorderColor;
    // Height comes first and width second, the reverse of the usual order. The built-in builders
    // derive everything from the height and ignore the width, so swapped arguments give no error,
    // just wrong corners.
    std::function<MyDecoration_c(double height, double width)> videoDecorationFn;
    QColor videoBorderColor;

    // A std::function member cannot be called from QML, so this and the two wrappers after it are
    // the way in for views. Sizes are logical pixels, as in the builders.
    Q_INVOKABLE QVariant photoCircleDecoration(double size) const;
    // radii: one number or [topLeft, topRight, bottomLeft, bottomRight], logical pixels
    Q_INVOKABLE QVariant photoRectDecoration(const QVariant &radii, double size) const;
    Q_INVOKABLE QVariant videoDecoration(double height, double width) const;

    // The six static functions are stored by address in the std::function members by nightIcon()
    // and lightIcon(), so their parameters have to stay in step with those members.
    static MyDecoration_c defNightPhotoCircleDecoration(double size);
    static MyDecoration_c defNightPhotoRectDecoration(const MyCorners_c &radii, double size);
    static MyDecoration_c defNightVideoDecoration(double height, double width);
    static MyDecoration_c defLightPhotoCircleDecoration(double size);
    static MyDecoration_c defLightPhotoRectDecoration(const MyCorners_c &radii, double size);
    static MyDecoration_c defLightVideoDecoration(double height, double width);
};

// The bar may have a flat colour, a gradient, both or neither. buildNight sets both; buildLight
// and the base theme set neither, so a view needs its own fallback for the bar.
class MyThemeProgress_c {
    Q_GADGET
    QML_VALUE_TYPE(myThemeProgress)
    Q_PROPERTY(QVariant barColor READ barColorOrNull CONSTANT)
    Q_PROPERTY(QVariantList barGradient READ barGradientList CONSTANT)
public:
    // Empty means the theme names no bar colour, which is different from a transparent or black
    // one; QML gets it through barColorOrNull.
    std::optional<QColor> barColor;
    // The night themes store two equal stops, which draw as one flat colour but still count as a
    // gradient being present.
    QList<QColor> barGradient; // empty: none
    std::function<MyDecoration_c()> trackDecorationFn;
    // Drawn as an outline around the track, so its corners have to match those of
    // trackDecorationFn. The base theme leaves it empty.
    std::function<MyDecoration_c()> trackForegroundDecorationFn;

    QVariant barColorOrNull() const;
    QVariantList barGradientList() const;
    Q_INVOKABLE QVariant trackDecoration() const;
    Q_INVOKABLE QVariant trackForegroundDecoration() const;

    static MyDecoration_c defBoxDecoration(); // an empty rectangle
    // Also the starting point of the tavrin night progress, which replaces the gradient and the
    // track and keeps the bar colour and the outline. A change to those two reaches that theme
    // too.
    static MyThemeProgress_c buildNight();
    static MyThemeProgress_c buildLight();
};

// Both builders may be empty. The base theme sets neither, and the plain light card of NormalLight
// and GlassLight has no foreground, so a view has to cope with either one missing.
class MyThemeFavoryListDecoration_c {
    Q_GADGET
    QML_VALUE_TYPE(myThemeFavoryListDecoration)
public:
    std::function<MyDecoration_c()> cardDecorationFn;
    std::function<MyDecoration_c()> cardForegroundDecorationFn;

    Q_INVOKABLE QVariant cardDecoration() const;
    Q_INVOKABLE QVariant cardForegroundDecoration() const;

    // Used by NormalNight, SimplicityNight and GlassNight; tavrinNight builds a card of its own
    // and is not touched by changes here.
    static MyThemeFavoryListDecoration_c buildNight();
};

class MyThemeImageStyle_c {
    Q_GADGET
    QML_VALUE_TYPE(myThemeImageStyle)
    Q_PROPERTY(QColor frameColor MEMBER frameColor CONSTANT)
    Q_PROPERTY(QColor frameBgColor MEMBER frameBgColor CONSTANT)
    Q_PROPERTY(QColor ringColor MEMBER ringColor CONSTANT)
public:
    QColor frameColor;
    QColor frameBgColor;
    QColor ringColor;
    // Returns a bare list of shadows and not a decoration, so the caller combines it with a frame
    // whose fill and corners it picks itself.
    std::function<QList<MyShadow_c>(double size)> frameShadowsFn;
    // The size is part of the signature, but the built-in borders ignore it and answer with 7
    // design units in the frame colour.
    std::function<MyBorder_c(double size)> indexIconBorderFn;
    std::function<MyDecoration_c(double size)> indexIconDecorationFn;

    Q_INVOKABLE QVariantList frameShadows(double size) const;
    Q_INVOKABLE QVariant indexIconBorder(double size) const;
    Q_INVOKABLE QVariant indexIconDecoration(double size) const;

    // the night style: None, NormalNight, SimplicityNight, GlassNight
    static MyThemeImageStyle_c defNight();
    static MyBorder_c defNightIndexIconBorder(double size);
    static MyDecoration_c defNightIndexIconDecoration(double size);
};

// Filled by position as {raised, page colour} in warp(), so the two members have to keep this
// order.
class MyThemeMusicWarp_c {
    Q_GADGET
    QML_VALUE_TYPE(myThemeMusicWarp)
    Q_PROPERTY(bool raisedPlayBtn MEMBER raisedPlayBtn CONSTANT)
    Q_PROPERTY(QColor pageBgColor MEMBER pageBgColor CONSTANT)
public:
    // True in tavrinLight and tavrinNight and false in the other seven themes.
    bool raisedPlayBtn = false;
    QColor pageBgColor;
};

// The named colours of a theme (the ones that copyWith and lerp touch), in field order.
struct MyThemeColors_c {
    // First of 18 colours whose order is shared by fields and by the rows of numbers given to
    // named(). Inserting, removing or moving one means changing all of these and
    // MyThemeColorChanges_c too.
    QColor shimmerBaseColor;
    QColor shimmerHighlightColor;
    QColor shimmerItemColor;
    QColor pillColor;
    QColor btnShadowColor;
    QColor iconColor;
    QColor btnSelectedColor;
    QColor btnDisabledColor;
    QColor bgColor;
    QColor tagColor;
    QColor barrierColor;
    QColor bottomSheetColor;
    QColor errorColor;
    QColor waveColor;
    QColor accentColor;
    QColor textMainColor;
    QColor textInnerLineColor;
    QColor textCrossColor;

    // Member pointers in declaration order let code treat the struct as an array: named() writes
    // value i through fields[i]. Index 3, for example, is pillColor, so the fourth number of a row
    // becomes the pill colour.
    static const std::array<QColor MyThemeColors_c::*, 18> fields;
    // Compares the 18 colours one by one with QColor's own equality, which also compares the
    // colour model: the same visible colour held as HSV and as RGB counts as different.
    bool operator==(const MyThemeColors_c &) const = default;
};

// A copyWith argument: each colour given replaces the receiver's.
struct MyThemeColorChanges_c {
    // An empty optional means "leave this colour alone". An optional holding a default QColor is
    // not empty, so it counts as a given, invalid colour.
    std::optional<QColor> shimmerBaseColor;
    std::optional<QColor> shimmerHighlightColor;
    std::optional<QColor> shimmerItemColor;
    std::optional<QColor> pillColor;
    std::optional<QColor> btnShadowColor;
    std::optional<QColor> iconColor;
    std::optional<QColor> btnSelectedColor;
    std::optional<QColor> btnDisabledColor;
    std::optional<QColor> bgColor;
    std::optional<QColor> tagColor;
    std::optional<QColor> barrierColor;
    std::optional<QColor> bottomSheetColor;
    std::optional<QColor> errorColor;
    std::optional<QColor> waveColor;
    std::optional<QColor> accentColor;
    std::optional<QColor> textMainColor;
    std::optional<QColor> textInnerLineColor;
    std::optional<QColor> textCrossColor;

    // Entry i has to name the same colour as entry i of MyThemeColors_c::fields, since the two
    // lists are parallel. A mismatch would compile and apply a change to the wrong colour.
    static const std::array<std::optional<QColor> MyThemeColorChanges_c::*, 18> fields;
};

// Each channel a + (b − a) × t, truncated and clamped to 0..255.
QColor myLerpColor(const QColor &a, const QColor &b, double t);
// The relative luminance of an opaque colour, 0..1, and the contrast ratio of two, 1..21.
double myRelativeLuminance(const QColor &c);
// The range 1..21 is that of the ratio (lighter + 0.05) / (darker + 0.05) on relative luminances:
// white on black gives 1.05 / 0.05 = 21, and two equal colours give 1.
double myContrastRatio(const QColor &a, const QColor &b);

using MyBtnDecorationFn
    = std::function<MyDecoration_c(double size, double width, MyBoxShape_e shape, bool isInContentBlock)>;
using MyInputDecorationFn = std::function<MyDecoration_c(double height, bool isInContent)>;
using MyItemDecorationFn = std::function<MyDecoration_c(bool selected)>;

// The two classes refer to each other. A declaration is enough for the return types of the static
// builders, whereas MyThemeData_c holds a MyTheme_c by value and so must be defined after it.
class MyThemeData_c;

class MyTheme_c {
    Q_GADGET
    QML_VALUE_TYPE(myTheme)
    Q_PROPERTY(MyThemeSwitchDecoration_c switchDecoration READ switchDecoration CONSTANT)
    Q_PROPERTY(MyThemeContentDecoration_c contentDecoration READ contentDecoration CONSTANT)
    Q_PROPERTY(MyThemeIconDecoration_c iconDecoration READ iconDecoration CONSTANT)
    Q_PROPERTY(MyThemeProgress_c progress READ progress CONSTANT)
    Q_PROPERTY(MyThemeFavoryListDecoration_c favoryListDecoration READ favoryListDecoration CONSTANT)
    Q_PROPERTY(MyThemeImageStyle_c imageStyle READ imageStyle CONSTANT)
    Q_PROPERTY(MyThemeMusicWarp_c musicWarp READ musicWarp CONSTANT)
    Q_PROPERTY(MyLoadingStyleNs::MyLoadingStyle_e loadingOverlayStyle READ loadingOverlayStyle CONSTANT)
    Q_PROPERTY(QColor shimmerBaseColor READ shimmerBaseColor CONSTANT)
    Q_PROPERTY(QColor shimmerHighlightColor READ shimmerHighlightColor CONSTANT)
    Q_PROPERTY(QColor shimmerItemColor READ shimmerItemColor CONSTANT)
    Q_PROPERTY(QColor pillColor READ pillColor CONSTANT)
    Q_PROPERTY(QColor btnShadowColor READ btnShadowColor CONSTANT)
    Q_PROPERTY(QColor iconColor READ iconColor CONSTANT)
    Q_PROPERTY(QColor btnSelectedColor READ btnSelectedColor CONSTANT)
    Q_PROPERTY(QColor btnDisabledColor READ btnDisabledColor CONSTANT)
    Q_PROPERTY(QColor bgColor READ bgColor CONSTANT)
    Q_PROPERTY(QColor tagColor READ tagColor CONSTANT)
    Q_PROPERTY(QColor barrierColor READ barrierColor CONSTANT)
    Q_PROPERTY(QColor bottomSheetColor READ bottomSheetColor CONSTANT)
    Q_PROPERTY(QColor errorColor READ errorColor CONSTANT)
    Q_PROPERTY(QColor waveColor READ waveColor CONSTANT)
    Q_PROPERTY(QColor accentColor READ accentColor CONSTANT)
    Q_PROPERTY(QColor textMainColor READ textMainColor CONSTANT)
    Q_PROPERTY(QColor textInnerLineColor READ textInnerLineColor CONSTANT)
    Q_PROPERTY(QColor textCrossColor READ textCrossColor CONSTANT)
    Q_PROPERTY(QColor favoryCardContentColor READ favoryCardContentColor CONSTANT)
public:
    // Every field, in the record's order; a builder left empty means "no decoration".
    struct Fields {
        MyThemeSwitchDecoration_c switchDecoration;
        MyThemeContentDecoration_c contentDecoration;
        MyThemeIconDecoration_c iconDecoration;
        MyThemeProgress_c progress;
        MyThemeFavoryListDecoration_c favoryListDecoration;
        MyThemeImageStyle_c imageStyle;
        MyThemeMusicWarp_c musicWarp;
        // Width matters to the glass themes, which choose a pill or a small corner by comparing it
        // with size. isInContentBlock asks for the flatter variant used on top of a content block,
        // where a theme has one.
        MyBtnDecorationFn btnShadowDecorationFn;
        // Shares the signature of btnShadowDecorationFn, but the built-in versions ignore
        // isInContentBlock: a selected button looks the same inside and outside a block.
        MyBtnDecorationFn btnSelectedDecorationFn;
        MyInputDecorationFn inputDecorationFn;
        // Called for unselected rows as well. The builder then returns a transparent twin of the
        // selected look instead of nothing.
        MyItemDecorationFn listItemDecorationFn;
        MyItemDecorationFn gridItemDecorationFn;
        MyLoadingStyle_e loadingOverlayStyle = MyLoadingStyle_e::Light;
        MyThemeColors_c colors;
    };

    // Leaves the builders empty and the colours invalid, so it is a placeholder value and not a
    // usable look.
    MyTheme_c(); // the empty record a QVariant needs; every theme builder fills all fields
    explicit MyTheme_c(Fields fields);

    // The reference lives as long as some copy of the record does. Taken from a temporary, as in
    // MyTheme_c::build(index).extension().fields(), it dangles once the full expression ends, so
    // keep the theme value first.
    const Fields &fields() const { return *d; }
    // Two values are the same record (not just equal colours).
    bool isSameRecord(const MyTheme_c &o) const { return d == o.d; }

    // The sub-record getters return references into the shared record and follow the same lifetime
    // rule as fields(); the colour getters below return copies.
    const MyThemeSwitchDecoration_c &switchDecoration() const { return d->switchDecoration; }
    const MyThemeContentDecoration_c &contentDecoration() const { return d->contentDecoration; }
    const MyThemeIconDecoration_c &iconDecoration() const { return d->iconDecoration; }
    const MyThemeProgress_c &progress() const { return d->progress; }
    const MyThemeFavoryListDecoration_c &favoryListDecoration() const { return d->favoryListDecoration; }
    const MyThemeImageStyle_c &imageStyle() const { return d->imageStyle; }
    const MyThemeMusicWarp_c &musicWarp() const { return d->musicWarp; }
    MyLoadingStyle_e loadingOverlayStyle() const { return d->loadingOverlayStyle; }
    const MyThemeColors_c &colors() const { return d->colors; }

    QColor shimmerBaseColor() const { return d->colors.shimmerBaseColor; }
    QColor shimmerHighlightColor() const { return d->colors.shimmerHighlightColor; }
    QColor shimmerItemColor() const { return d->colors.shimmerItemColor; }
    QColor pillColor() const { return d->colors.pillColor; }
    QColor btnShadowColor() const { return d->colors.btnShadowColor; }
    QColor iconColor() const { return d->colors.iconColor; }
    QColor btnSelectedColor() const { return d->colors.btnSelectedColor; }
    QColor btnDisabledColor() const { return d->colors.btnDisabledColor; }
    QColor bgColor() const { return d->colors.bgColor; }
    QColor tagColor() const { return d->colors.tagColor; }
    QColor barrierColor() const { return d->colors.barrierColor; }
    QColor bottomSheetColor() const { return d->colors.bottomSheetColor; }
    QColor errorColor() const { return d->colors.errorColor; }
    QColor waveColor() const { return d->colors.waveColor; }
    QColor accentColor() const { return d->colors.accentColor; }
    QColor textMainColor() const { return d->colors.textMainColor; }
    QColor textInnerLineColor() const { return d->colors.textInnerLineColor; }
    // The text and icon colour on the favourites card: the main text colour unless the
    // card's own fill makes it hard to read (a night theme may draw a light card).
    QColor favoryCardContentColor() const;
    QColor textCrossColor() const { return d->colors.textCrossColor; }

    // The five decoration builders; null where the theme has none.
    // size and width in logical pixels (a button's height and its content-width estimate).
    Q_INVOKABLE QVariant btnShadowDecoration(
        double size, double width, MyBoxShapeNs::MyBoxShape_e shape, bool isInContentBlock) const;
    Q_INVOKABLE QVariant btnSelectedDecoration(
        double size, double width, MyBoxShapeNs::MyBoxShape_e shape, bool isInContentBlock) const;
    Q_INVOKABLE QVariant inputDecoration(double height, bool isInContent) const;
    // Null comes from the base theme, which has no item builders. In the other eight themes false
    // still yields a decoration, the transparent one.
    Q_INVOKABLE QVariant listItemDecoration(bool selected) const;
    Q_INVOKABLE QVariant gridItemDecoration(bool selected) const;

    // MyThemeColorChanges_c names colours and nothing else, so the builders, the sub-records and
    // the loading style cannot be altered through it.
    MyTheme_c copyWith(const MyThemeColorChanges_c &changes) const;
    // The receiver with its colours moved towards the other record's; the receiver
    // itself when the other value is not a MyTheme_c.
    MyTheme_c lerp(const QVariant &other, double t) const;

    // The builders of the nine themes (toolkit theme with this record as its extension).
    static MyThemeData_c getBaseTheme();
    // Each of these functions assembles its record afresh. Building the same theme twice gives
    // equal colours but separate records, so isSameRecord tells the two apart.
    static MyThemeData_c tavrinLight();
    static MyThemeData_c tavrinNight();
    static MyThemeData_c normalLight();
    static MyThemeData_c normalNight();
    static MyThemeData_c simplicityLight();
    static MyThemeData_c simplicityNight();
    static MyThemeData_c glassLight();
    static MyThemeData_c glassNight();
    static MyThemeData_c build(MyThemeIndex_e index);

private:
    // The accessors dereference this without a check, so each constructor has to leave it pointing
    // at a Fields. Pointing to const is what makes it harmless for copies to share one record.
    std::shared_ptr<const Fields> d;
};

// The toolkit theme: what the window and its standard parts take, with the
// application's own record as its one extension.
class MyThemeData_c {
    Q_GADGET
    QML_VALUE_TYPE(myThemeData)
    Q_PROPERTY(bool isDark READ isDark CONSTANT)
    Q_PROPERTY(QColor cardColor READ cardColor CONSTANT)
    Q_PROPERTY(QColor primaryColor READ primaryColor CONSTANT)
    Q_PROPERTY(QColor primaryColorLight READ primaryColorLight CONSTANT)
    Q_PROPERTY(QColor primaryColorDark READ primaryColorDark CONSTANT)
    Q_PROPERTY(QColor focusColor READ focusColor CONSTANT)
    Q_PROPERTY(QColor highlightColor READ highlightColor CONSTANT)
    Q_PROPERTY(QColor disabledColor READ disabledColor CONSTANT)
    Q_PROPERTY(QColor scaffoldBackgroundColor READ scaffoldBackgroundColor CONSTANT)
    Q_PROPERTY(QColor secondaryHeaderColor READ secondaryHeaderColor CONSTANT)
    Q_PROPERTY(QColor shadowColor READ shadowColor CONSTANT)
    Q_PROPERTY(QColor cursorColor READ cursorColor CONSTANT)
    Q_PROPERTY(QColor selectionColor READ selectionColor CONSTANT)
    Q_PROPERTY(QColor selectionHandleColor READ selectionHandleColor CONSTANT)
    Q_PROPERTY(QColor iconColor READ iconColor CONSTANT)
    Q_PROPERTY(QColor appBarBackgroundColor READ appBarBackgroundColor CONSTANT)
    Q_PROPERTY(QColor appBarIconColor READ appBarIconColor CONSTANT)
    Q_PROPERTY(bool appBarDarkStatusIcons READ appBarDarkStatusIcons CONSTANT)
    Q_PROPERTY(QColor bottomNavBackgroundColor READ bottomNavBackgroundColor CONSTANT)
    Q_PROPERTY(QColor bottomNavSelectedColor READ bottomNavSelectedColor CONSTANT)
    Q_PROPERTY(QColor bottomNavUnselectedColor READ bottomNavUnselectedColor CONSTANT)
    Q_PROPERTY(MyTheme_c extension READ extension CONSTANT)
public:
    // A plain, mutable form of the theme that builders fill before it is frozen inside
    // MyThemeData_c. Members without a Q_PROPERTY above, such as splashColor and the button
    // values, are reached from C++ through fields().
    struct Fields {
        bool isDark = false;
        QColor cardColor;
        QColor primaryColor;
        QColor primaryColorLight;
        QColor primaryColorDark;
        QColor focusColor;
        QColor highlightColor;
        QColor disabledColor;
        QColor scaffoldBackgroundColor;
        QColor secondaryHeaderColor;
        QColor shadowColor;
        QColor splashColor;
        QColor cursorColor;
        QColor selectionColor;
        QColor selectionHandleColor;
        // The built-in themes do not touch the two button sizes, so 88 and 36 hold for all nine.
        double buttonMinWidth = 88;
        double buttonHeight = 36;
        QColor buttonHighlightColor;
        QColor buttonSplashColor;
        QColor iconColor;
        // app bar: no elevation and a centred title in every theme
        QColor appBarBackgroundColor;
        QColor appBarIconColor;
        // Describes the icons and not the theme: dark icons belong on a light bar, so toolkit()
        // sets it to the opposite of its dark flag.
        bool appBarDarkStatusIcons = true; // the system overlay style: dark icons on transparent bars
        QColor bottomNavBackgroundColor;
        QColor bottomNavSelectedColor;
        QColor bottomNavUnselectedColor;
        // Starts as the empty MyTheme_c record, so a builder that forgets to assign it produces a
        // theme with invalid colours and no decorations.
        MyTheme_c extension;
    };

    MyThemeData_c();
    explicit MyThemeData_c(Fields fields);
    const Fields &fields() const { return *d; }

    bool isDark() const { return d->isDark; }
    QColor cardColor() const { return d->cardColor; }
    QColor primaryColor() const { return d->primaryColor; }
    QColor primaryColorLight() const { return d->primaryColorLight; }
    QColor primaryColorDark() const { return d->primaryColorDark; }
    QColor focusColor() const { return d->focusColor; }
    QColor highlightColor() const { return d->highlightColor; }
    QColor disabledColor() const { return d->disabledColor; }
    QColor scaffoldBackgroundColor() const { return d->scaffoldBackgroundColor; }
    QColor secondaryHeaderColor() const { return d->secondaryHeaderColor; }
    QColor shadowColor() const { return d->shadowColor; }
    QColor cursorColor() const { return d->cursorColor; }
    QColor selectionColor() const { return d->selectionColor; }
    QColor selectionHandleColor() const { return d->selectionHandleColor; }
    QColor iconColor() const { return d->iconColor; }
    QColor appBarBackgroundColor() const { return d->appBarBackgroundColor; }
    QColor appBarIconColor() const { return d->appBarIconColor; }
    bool appBarDarkStatusIcons() const { return d->appBarDarkStatusIcons; }
    QColor bottomNavBackgroundColor() const { return d->bottomNavBackgroundColor; }
    QColor bottomNavSelectedColor() const { return d->bottomNavSelectedColor; }
    QColor bottomNavUnselectedColor() const { return d->bottomNavUnselectedColor; }
    const MyTheme_c &extension() const { return d->extension; }

    // Hands the callback a mutable copy of the fields and wraps the result in a new value; the
    // receiver is const and keeps its own. tavrinLight uses it to put its record on the base
    // theme.
    MyThemeData_c copyWith(const std::function<void(Fields &)> &change) const;

private:
    std::shared_ptr<const Fields> d;
};
