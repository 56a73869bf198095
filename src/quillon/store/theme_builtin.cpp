// The nine built-in themes: their colours, and the decoration builders of each family.
// Builders compute from their size argument on every call, in logical pixels: plain
// divisions, corners truncated towards zero, lower bounds taken with a maximum.
#include "quillon/store/theme.h"

#include <algorithm>
#include <cmath>

namespace {

using Shape = MyBoxShape_e;

// px and du record the unit together with the number, so du(10) and px(10) are different lengths
// and may be mixed within one decoration.
constexpr MyLen_c px(double v)
{
    return MyLen_c::pixels(v);
}
constexpr MyLen_c du(double n)
{
    return MyLen_c::units(n);
}
// Colours are written 0xAARRGGBB: 0x19505050 is the grey 0x50 at alpha 0x19, 25 of 255 or about 10
// %. Converting such a number straight to QColor would drop the alpha and make it opaque. Several
// builders below have a bool parameter also called c, which hides this function inside them.
QColor c(quint32 argb)
{
    return myArgb(argb);
}

// a shadow given in design units, and one in logical pixels
MyShadow_c shDu(quint32 color, double dx, double dy, double blur = 0, double spread = 0)
{
    // Filled by position: colour, x offset, y offset, blur, spread. A positive offset moves the
    // shadow right and down, a negative one left and up.
    return {c(color), du(dx), du(dy), du(blur), du(spread)};
}
MyShadow_c shPx(quint32 color, double dx, double dy, double blur = 0, double spread = 0)
{
    return {c(color), px(dx), px(dy), px(blur), px(spread)};
}

// Cuts the fraction instead of rounding: 22.5 becomes 22, and 11.9 becomes 11.
double whole(double v)
{
    return std::trunc(v);
}

// The common base of the filled decorations here. An absent fill or absent corners are passed on
// as absent, which item() and circle() rely on for the corners.
MyDecoration_c box(std::optional<QColor> fill, std::optional<MyCorners_c> corners, QList<MyShadow_c> shadows = {})
{
    MyDecoration_c d;
    d.color = fill;
    d.corners = corners;
    d.shadows = std::move(shadows);
    return d;
}

// Takes a raw colour number as an exact match. Without this overload the number would still
// compile by converting to QColor, which ignores alpha, and the glass fills such as 0x7F2F363E
// would turn opaque.
MyDecoration_c box(quint32 fill, std::optional<MyCorners_c> corners, QList<MyShadow_c> shadows = {})
{
    return box(c(fill), corners, std::move(shadows));
}

// A button keeps the shape it is given: a circle has no corners.
MyDecoration_c button(quint32 fill, Shape shape, double radius, QList<MyShadow_c> shadows = {})
{
    // The corners are set first for any shape and taken away again for a circle, so callers can
    // pass the same radius without looking at the shape.
    MyDecoration_c d = box(fill, MyCorners_c::allPixels(radius), std::move(shadows));
    if (shape == Shape::Circle) {
        d.shape = Shape::Circle;
        d.corners.reset();
    }
    return d;
}

// A wide glass button becomes a pill; a square one keeps smaller corners.
double glassCorner(double size, double width)
{
    // Square means exactly equal. Size 40 and width 40 give 40 / 4 = 10; size 40 and width 120
    // give 40 / 2 = 20, half the height and so fully round ends. A width of 40.5 already counts as
    // wide.
    return size == width ? whole(size / 4) : whole(size / 2);
}

MyBorder_c border(MyLen_c width, quint32 color)
{
    // The record holds the colour first, while this helper takes the width first.
    return {c(color), width};
}

// ------------------------------------------------------------ buttons

MyDecoration_c tavrinLightBtnShadow(double s, double, Shape shape, bool c)
{
    // On a content block the button is a flat fill with no shadows; elsewhere it is raised. The
    // corner is a quarter of the size in both cases, so 48 gives 12.
    if (c)
        return button(0xFFF3F4F5, shape, s / 4);
    // The raised look comes from opposite offsets: a faint dark shadow to the lower right, a
    // near-white one to the upper left, and an unblurred white copy that draws a crisp edge.
    return button(0xFFFAFCFE, shape, s / 4,
        {shDu(0x19505050, 16, 16, 20, 8), shDu(0xFFFBFCFD, -16, -16, 20, 12), shDu(0xFFFFFFFF, -6, -6)});
}

MyDecoration_c tavrinNightBtnShadow(double s, double, Shape shape, bool c)
{
    // The fill is the same in both branches, so on a content block a button differs by having
    // neither shadows nor border.
    if (c)
        return button(0xFF323741, shape, s / 4);
    // The last shadow is in pixels while the others are in design units, which keeps the bright
    // edge at one logical pixel.
    MyDecoration_c d = button(0xFF323741, shape, s / 4,
        {shDu(0xFF19191E, 10, 10, 20, 4), shDu(0xFF3F4451, -10, -10, 16, 8), shPx(0xFF4B4B55, -1, -1)});
    d.border = border(du(8), 0xFF353B45);
    return d;
}

MyDecoration_c normalLightBtnShadow(double s, double, Shape shape, bool c)
{
    // This family is flat: the flag switches between two fills, and neither case has a shadow.
    return button(c ? 0xFFFFFFFF : 0xFFF7F8FC, shape, s / 4);
}

MyDecoration_c normalNightBtnShadow(double s, double, Shape shape, bool)
{
    // The flag has no name because it is not used; the signature still has to fit
    // MyBtnDecorationFn.
    return button(0xFF2F363E, shape, s / 4);
}

MyDecoration_c simplicityLightBtnShadow(double s, double, Shape shape, bool c)
{
    if (c)
        return button(0xFFFAFAFA, shape, s / 4);
    return button(0xFFFFFFFF, shape, s / 4, {shPx(0xCCE6EBF5, 3, 2, 10, 3), shPx(0xCCFCFCFF, -3, -2, 10, 3)});
}

MyDecoration_c simplicityNightBtnShadow(double s, double, Shape shape, bool c)
{
    if (c)
        return button(0xFF0F1419, shape, s / 4);
    // Zero offsets spread the glow evenly on all sides, in place of the light-and-shade pair used
    // by the light theme.
    return button(0xFF0F1419, shape, s / 4, {shDu(0xFF3F4451, 0, 0, 24, 8)});
}

MyDecoration_c glassLightBtnShadow(double s, double w, Shape shape, bool c)
{
    // Alpha 0xB2 is 178 of 255, about 70 %, in both fills, so the background shows through. The
    // glass builders are the ones that use the width, through glassCorner.
    return button(c ? 0xB2FAFAFA : 0xB2FFFFFF, shape, glassCorner(s, w));
}

MyDecoration_c glassNightBtnShadow(double s, double w, Shape shape, bool)
{
    return button(0x7F2F363E, shape, glassCorner(s, w));
}

MyDecoration_c lightBtnSelected(double s, double, Shape shape, bool)
{
    // Shared by tavrinLight and simplicityLight, so an edit here changes the selected button of
    // both.
    return button(0xFF66CCFF, shape, s / 4, {shPx(0x7F66CCFF, 2, 2, 10, 2), shPx(0xB2FFFFFF, -2, -2, 10, 2)});
}

MyDecoration_c tavrinNightBtnSelected(double s, double, Shape shape, bool)
{
    // The same blue fill as the light version, but shadows taken from the dark surface colours,
    // since a white highlight would glare there.
    return button(0xFF66CCFF, shape, s / 4,
        {shDu(0xFF19191E, 6, 6, 20, 8), shDu(0xFF3F4451, -6, -6, 20, 8), shPx(0xFF4B4B55, -1, -1)});
}

MyDecoration_c normalBtnSelected(double s, double, Shape shape, bool)
{
    // Serves both normalLight and normalNight, the one selected style shared between a light and a
    // night theme.
    return button(0xFF66CCFF, shape, s / 4);
}

MyDecoration_c simplicityNightBtnSelected(double s, double, Shape shape, bool)
{
    return button(0xFF66CCFF, shape, s / 4, {shDu(0x7F66CCFF, 0, 0, 20, 8)});
}

MyDecoration_c glassLightBtnSelected(double s, double w, Shape shape, bool)
{
    // Calls glassCorner with the same arguments as the unselected glass button, so the outline
    // does not jump when a button is selected.
    return button(0xB266CCFF, shape, glassCorner(s, w));
}

MyDecoration_c glassNightBtnSelected(double s, double w, Shape shape, bool)
{
    return button(0x7F66CCFF, shape, glassCorner(s, w));
}

// ------------------------------------------------------------ inputs

MyDecoration_c input(quint32 fill, double h, QList<MyShadow_c> shadows = {})
{
    // The corner is a sixth of the height: a field 48 high gets 8. The input builders below all go
    // through here, so this ratio holds for the eight styled themes.
    return box(fill, MyCorners_c::allPixels(h / 6), std::move(shadows));
}

MyDecoration_c tavrinLightInput(double h, bool c)
{
    // Within content the field loses its shadows and takes the same fill as a tavrin light button
    // on a content block, 0xFFF3F4F5.
    if (c)
        return input(0xFFF3F4F5, h);
    return input(
        0xFFFAFCFE, h, {shDu(0x19505050, 16, 16, 20, 8), shDu(0xFFFBFCFD, -16, -16, 20, 12), shPx(0xFFFFFFFF, -1, -1)});
}

MyDecoration_c tavrinNightInput(double h, bool c)
{
    if (c)
        return input(0xFF2F363E, h);
    // Offsets, blur and spread are in design units, so they do not grow with the height of the
    // field; the corner does.
    return input(
        0xFF2F363E, h, {shDu(0xFF19191E, 12, 12, 30, 4), shDu(0xFF3F4451, -12, -12, 20, 8), shPx(0xFF4B4B55, -1, -1)});
}

MyDecoration_c normalLightInput(double h, bool c)
{
    return input(c ? 0xFFFFFFFF : 0xFFFAFAFC, h);
}
MyDecoration_c normalNightInput(double h, bool c)
{
    // Within content the field is darker than outside, 0xFF0F0F0F against 0xFF2F363E, so it stands
    // out from a block by its fill alone.
    return input(c ? 0xFF0F0F0F : 0xFF2F363E, h);
}

MyDecoration_c simplicityLightInput(double h, bool c)
{
    if (c)
        return input(0xFFFAFAFA, h);
    return input(0xFFFFFFFF, h, {shPx(0xB2DDE8FC, 3, 2, 10, 3), shPx(0xB2FFFFFF, -3, -2, 10, 3)});
}

MyDecoration_c simplicityNightInput(double h, bool c)
{
    // Both cases are black; the flag decides whether the glow around the field is drawn.
    if (c)
        return input(0xFF000000, h);
    return input(0xFF000000, h, {shDu(0xFF282832, 0, 0, 24, 8)});
}

MyDecoration_c glassLightInput(double h, bool c)
{
    // Within content the field is opaque, and elsewhere it is half transparent: alpha 0x80 is 128
    // of 255.
    return input(c ? 0xFFFAFAFA : 0x80FFFFFF, h);
}
MyDecoration_c glassNightInput(double h, bool)
{
    return input(0x7F2F363E, h);
}

// ------------------------------------------------------------ list rows and grid items

enum class ItemKind { List, Grid };

// Selected: the decoration with 40 du corners (grid 50 du); not selected: its transparent twin.
MyDecoration_c item(ItemKind kind, bool selected, MyDecoration_c d)
{
    // Returns before the corners are set, so the twin is made from the decoration as it was passed
    // in. The callers here pass no corners and leave them to the line below.
    if (!selected)
        return d.transparentTwin();
    d.corners = MyCorners_c::all(du(kind == ItemKind::List ? 40 : 50));
    return d;
}

MyItemDecorationFn tavrinLightItem(ItemKind kind)
{
    return [kind](bool selected) {
        // Grid items get a softer upper-left highlight, blur 30 instead of 20. The kind is
        // captured by value because the returned function outlives this call.
        const double glowBlur = kind == ItemKind::List ? 20 : 30;
        return item(kind, selected,
            box(0xFFFAFCFE, std::nullopt,
                {shDu(0x19505050, 16, 16, 20, 8), shDu(0xFFFAFAFA, -16, -16, glowBlur, 12), shPx(0xFFFFFFFF, -1, -1)}));
    };
}

MyItemDecorationFn tavrinNightItem(ItemKind kind)
{
    return [kind](bool selected) {
        // Rows and grid items differ in offset, blur and spread, but both lists have three shadows
        // with the light one at index 1, which the adjustment further down depends on.
        QList<MyShadow_c> shadows;
        if (kind == ItemKind::List)
            shadows = {shPx(0xFF19191E, 3, 3, 10, 1), shPx(0xFF3F4451, -3, -3, 8, 2), shPx(0xFF4B4B55, -1, -1)};
        else
            shadows = {shPx(0xFF19191E, 4, 4, 14, 4), shPx(0xFF3F4451, -3, -3, 12, 4), shPx(0xFF4B4B55, -1, -1)};
        MyDecoration_c d = item(kind, selected, box(0xFF2F363E, std::nullopt, shadows));
        // These changes come after item() so that they apply to one state each. A selected item
        // gains a border its twin does not get, and an unselected row has its light shadow's
        // spread cut from 2 to 1 pixel. Indexing shadows[1] requires transparentTwin to keep the
        // list of shadows; emptying it there would read past the end.
        if (selected)
            d.border = border(du(10), 0xFF353B45);
        else if (kind == ItemKind::List)
            d.shadows[1].spread = px(1);
        return d;
    };
}

MyItemDecorationFn flatItem(ItemKind kind, quint32 fill, QList<MyShadow_c> shadows = {})
{
    // Captures by value, so the fill and the shadow list live inside the returned function. Each
    // call builds a new decoration from them, and no state is kept between calls.
    return [=](bool selected) { return item(kind, selected, box(fill, std::nullopt, shadows)); };
}

QList<MyShadow_c> simplicityLightSoft()
{
    // The same two shadows are written out again in simplicityLightInput, so rows and raised
    // inputs match as long as both places are changed together.
    return {shPx(0xB2DDE8FC, 3, 2, 10, 3), shPx(0xB2FFFFFF, -3, -2, 10, 3)};
}

// ------------------------------------------------------------ covers and video frames

MyDecoration_c withRadii(MyDecoration_c d, const MyCorners_c &radii)
{
    // Replaces the corners and keeps the rest, which lets the rectangular covers reuse the shadows
    // of the round ones.
    d.corners = radii;
    return d;
}

MyDecoration_c nightPhoto(double s)
{
    // Round because of corners of half the size, not through Shape::Circle; replacing the corners
    // is then enough to get a rectangle. Size 300 gives corners 150, blur 15 and spread 5.
    return box(0xFF0F0F0F, MyCorners_c::allPixels(s / 2), {shPx(0x992F363E, 0, 0, s / 20, s / 60)});
}

MyDecoration_c lightPhoto(double s)
{
    // The offset of the white edge grows with the size but stays at 1.5 or more: 300 gives 2,
    // while 150 would give 1 and is raised to 1.5. The limit takes over below 225.
    const double m = std::max(s / 150, 1.5);
    return box(0xFFF2F2F9, MyCorners_c::allPixels(s / 2),
        {shPx(0x19282828, s / 26, s / 26, s / 22, s / 57), shPx(0xFFFAFBFE, -s / 30, -s / 30, s / 20, s / 40),
            shPx(0xFFFFFFFF, -m, -m)});
}

MyDecoration_c tavrinNightPhoto(double s, double corner, double m)
{
    // The shadows scale with s, while the caller decides the corner and the edge offset m, because
    // circle, rectangle and video differ in just those two. Size 300 gives offsets of 7.5, blur 20
    // and spreads of 6 and 10.
    return box(0xFF2F363E, MyCorners_c::allPixels(corner),
        {shPx(0xCC19191E, s / 40, s / 40, s / 15, s / 50), shPx(0xCC3F4451, -s / 40, -s / 40, s / 15, s / 30),
            shPx(0xFF50505A, -m, -m)});
}

MyThemeIconDecoration_c iconStyle(std::function<MyDecoration_c(double)> circle,
    std::function<MyDecoration_c(const MyCorners_c &, double)> rect,
    std::function<MyDecoration_c(double, double)> video, quint32 border)
{
    MyThemeIconDecoration_c r;
    r.photoCircleDecorationFn = std::move(circle);
    r.photoRectDecorationFn = std::move(rect);
    r.videoDecorationFn = std::move(video);
    // Photo and video frames share one border colour in the themes built here; the record has two
    // fields so that they can differ.
    r.photoBorderColor = r.videoBorderColor = c(border);
    return r;
}

MyThemeIconDecoration_c nightIcon()
{
    return iconStyle(&MyThemeIconDecoration_c::defNightPhotoCircleDecoration,
        &MyThemeIconDecoration_c::defNightPhotoRectDecoration, &MyThemeIconDecoration_c::defNightVideoDecoration,
        0xFF2F363E);
}

MyThemeIconDecoration_c lightIcon()
{
    return iconStyle(&MyThemeIconDecoration_c::defLightPhotoCircleDecoration,
        &MyThemeIconDecoration_c::defLightPhotoRectDecoration, &MyThemeIconDecoration_c::defLightVideoDecoration,
        0xFFF7F8FC);
}

MyThemeIconDecoration_c tavrinNightIcon()
{
    // The edge of the circle has no lower limit, unlike the rectangle and the video: at size 150
    // it is 150 / 300 = 0.5 here, while the rectangle uses 1.
    return iconStyle([](double s) { return tavrinNightPhoto(s, s / 2, s / 300); },
        [](const MyCorners_c &radii, double s) {
            // The corner of 0 is a placeholder that withRadii overwrites at once with the radii
            // asked for.
            return withRadii(tavrinNightPhoto(s, 0, std::max(s / 300, 1.0)), radii);
        },
        [](double h, double) { return tavrinNightPhoto(h, h / 8, std::max(h / 250, 1.0)); }, 0xFF353B45);
}

// ------------------------------------------------------------ image frames

// shared by the light members: frame colours and the index icon's border in the frame colour
MyThemeImageStyle_c imageStyle(quint32 frame, quint32 frameBg, quint32 ring)
{
    // Leaves frameShadowsFn and indexIconDecorationFn empty, so each caller has to set both.
    // tavrinNightImage starts from here as well, not just the light themes.
    MyThemeImageStyle_c r;
    r.frameColor = c(frame);
    r.frameBgColor = c(frameBg);
    r.ringColor = c(ring);
    // Captures the number and not the record, so the border keeps this frame colour even if
    // frameColor is changed on a copy later.
    r.indexIconBorderFn = [frame](double) { return border(du(7), frame); };
    return r;
}

MyDecoration_c circle(quint32 fill, QList<MyShadow_c> shadows)
{
    // Passes no corners because a circle has none, the same rule that button() keeps.
    MyDecoration_c d = box(fill, std::nullopt, std::move(shadows));
    d.shape = Shape::Circle;
    return d;
}

MyThemeImageStyle_c tavrinLightImage()
{
    MyThemeImageStyle_c r = imageStyle(0xFFF7F8FC, 0xFFF2F2F9, 0xFFFFFFFF);
    r.frameShadowsFn = [](double s) {
        // Offset o and spread k are both s / 40, but k falls back to 1 for an empty size. The blur
        // factor d is at least 1. For s = 320: o = 8, k = 8, d = 2, m = 2, so the blurs are 16 and
        // 12. For s = 80: o = 2, k = 2, and d and m are raised to 1, giving blurs of 8 and 6.
        const double o = s / 40, k = s > 0 ? s / 40 : 1, d = std::max(k / 4, 1.0), m = std::max(s / 160, 1.0);
        return QList<MyShadow_c> {
            shPx(0x19000000, o, o, 8 * d, k), shPx(0xFFFFFFFF, -o, -o, 6 * d, k), shPx(0xFFFFFFFF, -m, -m)};
    };
    r.indexIconDecorationFn = [](double) {
        // Fixed design units, because the icon's size argument is ignored: the shadow stays the
        // same however large the icon is drawn.
        return circle(0xFFF7F8FC,
            {shDu(0x19000000, 12, 12, 24, 12), shDu(0xFFFFFFFF, -12, -12, 24, 12), shPx(0xFFFFFFFF, -1, -1)});
    };
    return r;
}

MyThemeImageStyle_c tavrinNightImage()
{
    MyThemeImageStyle_c r = imageStyle(0xFF353B45, 0xFF2F363E, 0xFF1E231E);
    r.frameShadowsFn = [](double s) {
        // Same scheme as the light frame with a heavier dark side. For s = 400: o = 10, k = 10, d
        // = 2.5, m = 2, so the dark shadow has blur 25 and spread 15, the light one blur 20 and
        // spread 10.
        const double o = s / 40, k = s > 0 ? s / 40 : 1, d = std::max(k / 4, 1.0), m = std::max(s / 200, 1.0);
        return QList<MyShadow_c> {
            shPx(0xFF19191E, o, o, 10 * d, 1.5 * k), shPx(0xFF3F4451, -o, -o, 8 * d, k), shPx(0xFF4B4B55, -m, -m)};
    };
    r.indexIconDecorationFn = [](double) {
        return circle(0xFF2F363E,
            {shDu(0xFF19191E, 10, 10, 30, 14), shDu(0xFF3F4451, -10, -10, 24, 10), shPx(0xFF4B4B55, -1, -1)});
    };
    return r;
}

MyThemeImageStyle_c normalLightImage()
{
    MyThemeImageStyle_c r = imageStyle(0xFFFAFAFC, 0xFFF7F8FC, 0xFFFFFFFF);
    r.frameShadowsFn = [](double s) {
        // No fallback for size 0 here: offsets, blur and spread become 0 and the one-pixel edge
        // remains. For s = 160 the offset is 8, the dark shadow has blur 20 and spread 10, and the
        // light one blur 30 and spread 5.
        const double o = s / 20, m = std::max(s / 144, 1.0);
        return QList<MyShadow_c> {shPx(0x26656D78, o, o, s / 8, s / 16), shPx(0x7FFFFFFF, -o, -o, 3 * s / 16, s / 32),
            shPx(0xFFFFFFFF, -m, -m)};
    };
    r.indexIconDecorationFn = [](double) {
        return circle(0xFFF7F8FC, {shDu(0x4C656D78, 0, 0, 30, 0), shPx(0xFFFFFFFF, -1, -1)});
    };
    return r;
}

MyDecoration_c softIndexIcon(double)
{
    // Used by the simplicity and the glass light images, so both change together. The unnamed size
    // is there to match indexIconDecorationFn.
    return circle(
        0xFFF7F8FC, {shDu(0x26656D78, 10, 10, 16, 8), shDu(0xB2FFFFFF, -16, -16, 16, 8), shPx(0xFFFFFFFF, -1, -1)});
}

MyThemeImageStyle_c simplicityLightImage()
{
    MyThemeImageStyle_c r = imageStyle(0xFFF7F8FC, 0xFFE3F8FB, 0xFFFFFFFF);
    r.frameShadowsFn = [](double s) {
        // Offsets scale with the size, but blur 20 and spread 3 are fixed. The edge offset stays
        // at 1.5 up to size 216, where s / 144 reaches the same value.
        const double o = s / 20, m = std::max(s / 144, 1.5);
        return QList<MyShadow_c> {
            shPx(0x26656D78, o, o, 20, 3), shPx(0x7FFFFFFF, -o, -o, 20, 3), shPx(0xFFFFFFFF, -m, -m)};
    };
    r.indexIconDecorationFn = &softIndexIcon;
    return r;
}

MyThemeImageStyle_c glassLightImage()
{
    MyThemeImageStyle_c r = imageStyle(0xFFF6F6FA, 0xFFF7F8FC, 0xFFFFFFFF);
    r.frameShadowsFn = [](double s) {
        // A halo without offset that grows with the frame: size 100 gives blur 20 and spread 10.
        // The white edge stays at one pixel at any size.
        return QList<MyShadow_c> {shPx(0xFFF2F2F9, 0, 0, 0.2 * s, 0.1 * s), shPx(0xFFFFFFFF, -1, -1)};
    };
    r.indexIconDecorationFn = &softIndexIcon;
    return r;
}

// ------------------------------------------------------------ progress tracks

MyDecoration_c outline(MyLen_c width, quint32 color, MyLen_c corners)
{
    // Sets no fill on purpose of its use: it is laid over a track or a card, and an opaque fill
    // would cover what is underneath.
    MyDecoration_c d;
    d.border = border(width, color);
    d.corners = MyCorners_c::all(corners);
    return d;
}

MyThemeProgress_c tavrinNightProgress()
{
    // Starts from the shared night progress, so the bar colour and the outline come from there and
    // just the gradient and the track are replaced below.
    MyThemeProgress_c r = MyThemeProgress_c::buildNight();
    r.barGradient = {c(0xFF1E231E), c(0xFF1E231E)};
    r.trackDecorationFn = [] {
        return box(0xFF2F363E, MyCorners_c::all(du(35)),
            {shPx(0xFF19191E, 3, 3, 10, 1.5), shPx(0xFF3F4451, -3, -3, 8, 1), shPx(0xFF4B4B55, -1, -1)});
    };
    return r;
}

// ------------------------------------------------------------ favourites card

MyDecoration_c withGradient(MyDecoration_c d, QList<QColor> gradient)
{
    d.gradient = std::move(gradient);
    return d;
}

MyThemeFavoryListDecoration_c plainLightCard()
{
    MyThemeFavoryListDecoration_c r;
    // No gradient and no foreground builder, so this card is a flat fill with a soft, even glow.
    r.cardDecorationFn = [] { return box(0xFFF0F0FA, MyCorners_c::all(du(40)), {shDu(0xFFFAFAFF, 0, 0, 16, 10)}); };
    return r;
}

MyThemeFavoryListDecoration_c raisedLightCard(double highlightBlur)
{
    MyThemeFavoryListDecoration_c r;
    // The blur is the one difference between the users of this card, 8 in tavrinLight and 10 in
    // simplicityLight. It is captured by value because the function runs long after this call has
    // returned.
    r.cardDecorationFn = [highlightBlur] {
        return withGradient(
            box(0xFFF2F2F9, MyCorners_c::all(du(40)),
                {shPx(0x19000000, 4, 4, 10, 2), shPx(0xFFFFFFFF, -4, -4, highlightBlur, 2), shPx(0xFFFFFFFF, -1, -1)}),
            {c(0x3366CCFF), c(0x66C4F4FE)});
    };
    // The outline uses 40 design units for its corners, the same as the card. If one changes
    // without the other, the line leaves the edge of the card.
    r.cardForegroundDecorationFn = [] { return outline(du(10), 0xFFF7F8FC, du(40)); };
    return r;
}

MyThemeFavoryListDecoration_c tavrinNightCard()
{
    MyThemeFavoryListDecoration_c r;
    r.cardDecorationFn = [] {
        // The fill is the light 0xFFF2F2F9 although the theme is dark and its main text colour,
        // 0xFFDDE8FC, is light too. Text on this card should therefore use favoryCardContentColor
        // and not the main text colour directly.
        return withGradient(
            box(0xFFF2F2F9, MyCorners_c::all(du(40)),
                {shPx(0xFF19191E, 3, 3, 12, 2), shPx(0xFF3F4451, -3, -3, 12, 5), shPx(0xFF4B4B55, -1, -1)}),
            {c(0x330C1741), c(0x3342397C), c(0x19FE8BB7)});
    };
    r.cardForegroundDecorationFn = [] { return outline(du(12), 0xFF353B45, du(40)); };
    return r;
}

// ------------------------------------------------------------ colours of a theme

MyThemeColors_c named(const std::array<quint32, 18> &v)
{
    // Value i goes to the colour at fields[i], so the position in a row is its meaning: the first
    // three are the shimmer colours, the fourth the pill. More than 18 values do not compile, but
    // fewer do, and the rest become 0, which is fully transparent black.
    MyThemeColors_c r;
    for (size_t i = 0; i < v.size(); ++i)
        r.*MyThemeColors_c::fields[i] = c(v[i]);
    return r;
}

MyThemeSwitchDecoration_c switches(
    quint32 bg, quint32 offDot, quint32 textBg, quint32 dropBtn, quint32 dropMenu, quint32 dropSelected)
{
    // Fills the record by position, so the parameters here and the fields in theme.h must keep the
    // same order.
    return {c(bg), c(offDot), c(textBg), c(dropBtn), c(dropMenu), c(dropSelected)};
}

MyThemeContentDecoration_c content(quint32 btn, quint32 block, quint32 list, quint32 listInner)
{
    return {c(btn), c(block), c(list), c(listInner)};
}

MyThemeMusicWarp_c warp(bool raised, quint32 pageBg)
{
    return {raised, c(pageBg)};
}

// ------------------------------------------------------------ toolkit themes

MyThemeData_c::Fields baseToolkit()
{
    // The light defaults from which all nine toolkit themes start. The two button sizes are not
    // set here and keep the defaults of the struct.
    MyThemeData_c::Fields f;
    f.isDark = false;
    f.cardColor = c(0xFFFFFFFF);
    f.primaryColor = c(0xFF66CCFF);
    f.primaryColorLight = c(0xFFA3B4CE);
    f.primaryColorDark = c(0xFF656D78);
    f.focusColor = c(0xFFFFFFFF);
    f.highlightColor = c(0xFF66CCFF);
    f.disabledColor = c(0xFFA3B4CE);
    f.scaffoldBackgroundColor = c(0xFFF7F8FC);
    f.secondaryHeaderColor = c(0xFFFFFFFF);
    f.shadowColor = c(0xFFFFFFFF);
    // Transparent splash and button colours mean that presses add no tint of their own.
    f.splashColor = QColor(Qt::transparent);
    f.cursorColor = c(0xFF66CCFF);
    f.selectionColor = c(0xFFBAE2F4);
    f.selectionHandleColor = c(0xFF66CCFF);
    f.buttonHighlightColor = QColor(Qt::transparent);
    f.buttonSplashColor = QColor(Qt::transparent);
    f.iconColor = c(0xFFA3B4CE);
    f.appBarBackgroundColor = c(0xFFF7F8FC);
    f.appBarIconColor = c(0xFFA3B4CE);
    f.appBarDarkStatusIcons = true;
    f.bottomNavBackgroundColor = c(0xFFF7F8FC);
    f.bottomNavSelectedColor = c(0xFF66CCFF);
    f.bottomNavUnselectedColor = c(0xFFA3B4CE);
    return f;
}

// The part of the toolkit theme that varies between themes. Rows are filled by position, and
// several neighbours are plain numbers, so two swapped values would still compile.
struct Overrides {
    bool dark;
    // An empty optional keeps the base colour. The page, app bar and bottom bar colours are not
    // optional, so each row has to state them.
    std::optional<quint32> card;
    quint32 pageBg;
    quint32 appBarBg;
    std::optional<quint32> selection;
    quint32 bottomNavBg;
    std::optional<quint32> shadow;
};

// A copy of the base toolkit theme with its row of overrides and the theme's own record.
MyThemeData_c toolkit(const Overrides &o, MyTheme_c::Fields record)
{
    // Whatever the row does not cover, such as focusColor or the app bar's icon colour, keeps its
    // base value in night themes as well.
    MyThemeData_c::Fields f = baseToolkit();
    f.isDark = o.dark;
    if (o.card)
        f.cardColor = c(*o.card);
    f.primaryColor = c(0xFF66CCFF);
    f.scaffoldBackgroundColor = c(o.pageBg);
    f.appBarBackgroundColor = c(o.appBarBg);
    // Dark status icons go with light themes and light icons with dark ones, so this is derived
    // from the flag and cannot disagree with it.
    f.appBarDarkStatusIcons = !o.dark;
    if (o.selection)
        f.selectionColor = c(*o.selection);
    f.bottomNavBackgroundColor = c(o.bottomNavBg);
    if (o.shadow)
        f.shadowColor = c(*o.shadow);
    // The record is moved in, so the caller's copy is spent afterwards; it has to be complete
    // before toolkit() is called.
    f.extension = MyTheme_c(std::move(record));
    return MyThemeData_c(std::move(f));
}

// What the light members of normal, simplicity and glass share (simplicity's colours).
MyTheme_c::Fields lightMember()
{
    // Leaves the favourites card, the image style and the five decoration builders empty. Each
    // theme that starts from here has to set them, or its views get null decorations.
    MyTheme_c::Fields r;
    r.switchDecoration = switches(0xFFF2F2F9, 0xFFFFFFFF, 0xFFFAFAFA, 0xFFFAFAFA, 0xFFFFFFFF, 0xFFF7F8FC);
    r.contentDecoration = content(0xFFFFFFFF, 0xFFFFFFFF, 0xFFF2F2F9, 0xFFFAFAFA);
    r.iconDecoration = lightIcon();
    r.progress = MyThemeProgress_c::buildLight();
    r.musicWarp = warp(false, 0xFFF0F5FF);
    r.loadingOverlayStyle = MyLoadingStyle_e::Light;
    r.colors = named({0x80000000, 0x33000000, 0x4D000000, 0xFFFAFAFA, 0xFF656D78, 0xFF656D78, 0xFFFFFFFF, 0xFFEBC2CE,
        0xFFFAFAFA, 0xFFFFFFFF, 0xB3000000, 0xFFFAFAFA, 0xFFEBC2CE, 0xB2FFFFFF, 0xFF66CCFF, 0xFF3C3C3C, 0xFF656D78,
        0xFF969696});
    return r;
}

// What the night members of normal, simplicity and glass share: covers, frames,
// progress, card, page and (normal's and simplicity's) colours.
MyTheme_c::Fields nightMember()
{
    // Unlike lightMember, this also fills the card and the image style, so a night theme has just
    // the five decoration builders left to add.
    MyTheme_c::Fields r;
    r.switchDecoration = switches(0xFF0F0F0F, 0xFF000000, 0xFF0F0F0F, 0xFF0F0F0F, 0xFF181B1F, 0xFF000000);
    r.contentDecoration = content(0xFF2F363E, 0xFF181B1F, 0xFF141E18, 0xFF0F1419);
    r.iconDecoration = nightIcon();
    r.progress = MyThemeProgress_c::buildNight();
    r.favoryListDecoration = MyThemeFavoryListDecoration_c::buildNight();
    r.imageStyle = MyThemeImageStyle_c::defNight();
    r.musicWarp = warp(false, 0xFF000000);
    r.loadingOverlayStyle = MyLoadingStyle_e::Dark;
    r.colors = named({0xFFBAE2F4, 0xFFA3B4CE, 0x4D000000, 0xFF000000, 0xFFDDE8FC, 0xFFDDE8FC, 0xFFFFFFFF, 0xFFEBC2CE,
        0xFF000000, 0xFF2F363E, 0x80656D78, 0xFF000000, 0xFFEBC2CE, 0x33BAE2F4, 0xFF66CCFF, 0xFFDDE8FC, 0xFFDDE8FC,
        0xFF656D78});
    return r;
}

// In field order: dark, card, page, app bar, selection, bottom bar, shadow. NormalNight and
// GlassNight use it unchanged, and SimplicityNight alters a copy.
constexpr Overrides kNightOverrides {true, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFFA3B4CE};
// The empty optionals keep the base card, selection and shadow colours, so a light theme differs
// from the base in its record more than in its toolkit part.
constexpr Overrides kLightOverrides {
    false, std::nullopt, 0xFFF7F8FC, 0xFFF7F8FC, std::nullopt, 0xFFF7F8FC, std::nullopt};

} // namespace

// ---------------------------------------------------------------- shared styles

MyDecoration_c MyThemeIconDecoration_c::defNightPhotoCircleDecoration(double s)
{
    return nightPhoto(s);
}

MyDecoration_c MyThemeIconDecoration_c::defNightPhotoRectDecoration(const MyCorners_c &radii, double s)
{
    // The corners of nightPhoto, half the size, are replaced here; its glow still depends on s.
    return withRadii(nightPhoto(s), radii);
}

MyDecoration_c MyThemeIconDecoration_c::defNightVideoDecoration(double h, double)
{
    // Corners are an eighth of the height: 240 gives corners 30, blur 12 and spread 4. The width
    // is not used, so wide and narrow videos of one height look alike.
    return box(0xFF2F363E, MyCorners_c::allPixels(h / 8), {shPx(0x992F363E, 0, 0, h / 20, h / 60)});
}

MyDecoration_c MyThemeIconDecoration_c::defLightPhotoCircleDecoration(double s)
{
    return lightPhoto(s);
}

MyDecoration_c MyThemeIconDecoration_c::defLightPhotoRectDecoration(const MyCorners_c &radii, double s)
{
    return withRadii(lightPhoto(s), radii);
}

MyDecoration_c MyThemeIconDecoration_c::defLightVideoDecoration(double h, double)
{
    // The edge is at least one pixel, which applies up to height 250. Height 400 gives an edge of
    // 1.6, offsets of 10, a dark shadow with blur 20 and spread 10, and a white one with blur 40
    // and spread 8.
    const double m = std::max(h / 250, 1.0);
    return box(0xFFF2F2F9, MyCorners_c::allPixels(h / 8),
        {shPx(0x19000000, h / 40, h / 40, h / 20, h / 40), shPx(0xFFFFFFFF, -h / 40, -h / 40, h / 10, h / 50),
            shPx(0xFFFFFFFF, -m, -m)});
}

MyDecoration_c MyThemeProgress_c::defBoxDecoration()
{
    return MyDecoration_c();
}

MyThemeProgress_c MyThemeProgress_c::buildNight()
{
    MyThemeProgress_c r;
    r.barColor = c(0xFF282832);
    r.barGradient = {c(0xFF141E18), c(0xFF141E18)};
    r.trackDecorationFn = [] { return box(0xFF1E2832, MyCorners_c::all(du(35)), {shDu(0x992F363E, 0, 0, 8, 6)}); };
    // The outline repeats the track's corner of 35 design units so that the two edges coincide;
    // change them together.
    r.trackForegroundDecorationFn = [] { return outline(du(8), 0xFF353B45, du(35)); };
    return r;
}

MyThemeProgress_c MyThemeProgress_c::buildLight()
{
    // Bar colour and gradient stay empty, so the light themes leave the look of the bar itself to
    // the view.
    MyThemeProgress_c r;
    r.trackDecorationFn = [] {
        return box(0xFFF2F2F9, MyCorners_c::all(du(35)),
            {shPx(0x19000000, 3, 3, 10, 1.5), shPx(0xFFFFFFFF, -2, -2, 8, 1), shPx(0xFFFFFFFF, -1, -1)});
    };
    r.trackForegroundDecorationFn = [] { return outline(du(8), 0xFFF7F8FC, du(35)); };
    return r;
}

MyThemeFavoryListDecoration_c MyThemeFavoryListDecoration_c::buildNight()
{
    MyThemeFavoryListDecoration_c r;
    r.cardDecorationFn = [] {
        // The three gradient stops have alpha 0x33, 51 of 255 or 20 %, so they tint and do not
        // cover.
        return withGradient(box(0xFF000000, MyCorners_c::all(du(40)), {shPx(0xFF2F363E, 0, 0, 8, 4)}),
            {c(0x330C1741), c(0x3342397C), c(0x33FE8BB7)});
    };
    r.cardForegroundDecorationFn = [] { return outline(du(10), 0xFF2F363E, du(40)); };
    return r;
}

MyThemeImageStyle_c MyThemeImageStyle_c::defNight()
{
    MyThemeImageStyle_c r;
    r.frameColor = c(0xFF2F363E);
    r.frameBgColor = c(0xFF000000);
    r.ringColor = c(0xFF141E18);
    // Blur and spread follow the frame: size 300 gives 15 and 10. Size 0 gives no glow at all, as
    // there is no lower limit.
    r.frameShadowsFn = [](double s) { return QList<MyShadow_c> {shPx(0xB22F363E, 0, 0, s / 20, s / 30)}; };
    r.indexIconBorderFn = &MyThemeImageStyle_c::defNightIndexIconBorder;
    r.indexIconDecorationFn = &MyThemeImageStyle_c::defNightIndexIconDecoration;
    return r;
}

MyBorder_c MyThemeImageStyle_c::defNightIndexIconBorder(double)
{
    return border(du(7), 0xFF2F363E);
}

MyDecoration_c MyThemeImageStyle_c::defNightIndexIconDecoration(double s)
{
    // Uses the same colour and the same fractions of the size as the frame glow in defNight, so
    // icon and frame match when drawn at their own sizes.
    return circle(0xFF2F363E, {shPx(0xB22F363E, 0, 0, s / 20, s / 30)});
}

// ---------------------------------------------------------------- the nine themes

MyThemeData_c MyTheme_c::getBaseTheme()
{
    // Sets no card, no button, input or item builders and no bar colour. Code that runs with this
    // theme has to accept null decorations.
    Fields r;
    r.switchDecoration = switches(0xFFF2F2F9, 0xFFFFFFFF, 0xFFFAFAFA, 0xFFFAFAFA, 0xFFFFFFFF, 0xFFF7F8FC);
    r.contentDecoration = content(0xFFFFFFFF, 0xFFFFFFFF, 0xFFF2F2F9, 0xFFFAFAFA);
    r.iconDecoration = lightIcon();
    // Sets the track builder to one that returns a default decoration, so asking for the track
    // gives a value here, while the foreground has no builder.
    r.progress.trackDecorationFn = &MyThemeProgress_c::defBoxDecoration;
    r.imageStyle = MyThemeImageStyle_c::defNight();
    r.musicWarp = warp(false, 0xFFF0F5FF);
    r.loadingOverlayStyle = MyLoadingStyle_e::Light;
    r.colors = named({0x80000000, 0x33000000, 0x4D000000, 0xFFF7F8FC, 0xFFA3B4CE, 0xFFA3B4CE, 0xFFFFFFFF, 0xFFEBC2CE,
        0xFFF2F2F9, 0xFFFFFFFF, 0xB2656D78, 0xFFF7F8FC, 0xFFEBC2CE, 0xB2FFFFFF, 0xFF66CCFF, 0xFF3C3C3C, 0xFF656D78,
        0xFF969696});
    // Takes the toolkit defaults as they are, without a row of overrides. tavrinLight builds on
    // this result, so changes here reach that theme too.
    MyThemeData_c::Fields f = baseToolkit();
    f.extension = MyTheme_c(std::move(r));
    return MyThemeData_c(std::move(f));
}

MyThemeData_c MyTheme_c::tavrinLight()
{
    Fields r;
    r.switchDecoration = switches(0xFFF2F2F9, 0xFFFFFFFF, 0xFFF5F5F5, 0xFFF5F5F5, 0xFFFFFFFF, 0xFFF7F8FC);
    r.contentDecoration = content(0xFFFAFAFA, 0xFFFAFAFA, 0xFFF2F2F9, 0xFFF5F5F5);
    r.iconDecoration = lightIcon();
    r.progress = MyThemeProgress_c::buildLight();
    r.favoryListDecoration = raisedLightCard(8);
    r.imageStyle = tavrinLightImage();
    r.musicWarp = warp(true, 0xFFF0F5FF);
    r.btnShadowDecorationFn = &tavrinLightBtnShadow;
    r.btnSelectedDecorationFn = &lightBtnSelected;
    r.inputDecorationFn = &tavrinLightInput;
    r.listItemDecorationFn = tavrinLightItem(ItemKind::List);
    r.gridItemDecorationFn = tavrinLightItem(ItemKind::Grid);
    r.loadingOverlayStyle = MyLoadingStyle_e::Light;
    r.colors = named({0x80000000, 0x33000000, 0x4D000000, 0xFFF5F5F5, 0xFF52555A, 0xFF656D78, 0xFFFFFFFF, 0xFFEBC2CE,
        0xFFF5F5F5, 0xFFFFFFFF, 0xB2656D78, 0xFFF5F5F5, 0xFFEBC2CE, 0xB2FFFFFF, 0xFF66CCFF, 0xFF3C3C3C, 0xFF656D78,
        0xFF969696});
    // the toolkit part is the base theme's, app bar included
    return getBaseTheme().copyWith([&](MyThemeData_c::Fields &f) {
        // The callback moves the record out of r, which it captures by reference. That works
        // because copyWith runs it before this function returns, and it must run once: a second
        // run would store an emptied record. The extension is replaced whole, so nothing of the
        // base record remains.
        f.isDark = false;
        f.extension = MyTheme_c(std::move(r));
    });
}

MyThemeData_c MyTheme_c::tavrinNight()
{
    Fields r;
    r.switchDecoration = switches(0xFF23282D, 0xFF2F363E, 0xFF23282D, 0xFF2F363E, 0xFF2A3138, 0xFF23282D);
    r.contentDecoration = content(0xFF000000, 0xFF2A3138, 0xFF2A3138, 0xFF2F363E);
    r.iconDecoration = tavrinNightIcon();
    r.progress = tavrinNightProgress();
    r.favoryListDecoration = tavrinNightCard();
    r.imageStyle = tavrinNightImage();
    r.musicWarp = warp(true, 0xFF2F363E);
    // The two button builders, the input and the two item builders are what the base theme lacks;
    // assigning all five is what makes the decoration calls return values in this theme.
    r.btnShadowDecorationFn = &tavrinNightBtnShadow;
    r.btnSelectedDecorationFn = &tavrinNightBtnSelected;
    r.inputDecorationFn = &tavrinNightInput;
    r.listItemDecorationFn = tavrinNightItem(ItemKind::List);
    r.gridItemDecorationFn = tavrinNightItem(ItemKind::Grid);
    r.loadingOverlayStyle = MyLoadingStyle_e::Dark;
    r.colors = named({0xFFBAE2F4, 0xFFA3B4CE, 0x4D000000, 0xFF2F363E, 0xFFDDE8FC, 0xFFDDE8FC, 0xFFFFFFFF, 0xFF000000,
        0xFF2F363E, 0xFF000000, 0xB3000000, 0xFF2F363E, 0xFFEBC2CE, 0x33BAE2F4, 0xFF66CCFF, 0xFFDDE8FC, 0xFFDDE8FC,
        0xFF656D78});
    // Has a row of its own because page, app bar and bottom bar share the grey 0xFF2F363E, also
    // this theme's background colour, where the shared night row is black.
    return toolkit({true, 0xFF000000, 0xFF2F363E, 0xFF2F363E, 0xFF141E18, 0xFF2F363E, 0xFFA3B4CE}, std::move(r));
}

MyThemeData_c MyTheme_c::normalLight()
{
    // Starts from the shared light record and then replaces parts of it; the assignments have to
    // follow this line or they would be lost. Covers, progress, page colour and loading style
    // remain as shared.
    Fields r = lightMember();
    r.switchDecoration = switches(0xFFF2F2F9, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFF7F8FC);
    r.contentDecoration = content(0xFFFAFAFC, 0xFFFAFAFC, 0xFFFAFAFC, 0xFFF5F5F5);
    r.favoryListDecoration = plainLightCard();
    r.imageStyle = normalLightImage();
    r.btnShadowDecorationFn = &normalLightBtnShadow;
    r.btnSelectedDecorationFn = &normalBtnSelected;
    r.inputDecorationFn = &normalLightInput;
    r.listItemDecorationFn = flatItem(ItemKind::List, 0xFFFAFAFC);
    r.gridItemDecorationFn = flatItem(ItemKind::Grid, 0xFFFAFAFC);
    // Replaces all 18 colours at once, so a colour changed in lightMember does not reach this
    // theme and has to be changed here as well.
    r.colors = named({0x80000000, 0x33000000, 0x4D000000, 0xFFFFFFFF, 0xFF656D78, 0xFF656D78, 0xFFFFFFFF, 0xFFEBC2CE,
        0xFFFFFFFF, 0xFFF7F8FC, 0xB3000000, 0xFFFFFFFF, 0xFFEBC2CE, 0xB2FFFFFF, 0xFF66CCFF, 0xFF3C3C3C, 0xFF656D78,
        0xFF969696});
    // Works on a copy of the constant row. Page and bottom bar become white, while the app bar
    // keeps 0xFFF7F8FC.
    Overrides o = kLightOverrides;
    o.pageBg = 0xFFFFFFFF;
    o.bottomNavBg = 0xFFFFFFFF;
    return toolkit(o, std::move(r));
}

MyThemeData_c MyTheme_c::normalNight()
{
    // Adds nothing but builders: colours, card, frames and toolkit row are the shared night ones,
    // so edits to those show here directly.
    Fields r = nightMember();
    r.btnShadowDecorationFn = &normalNightBtnShadow;
    r.btnSelectedDecorationFn = &normalBtnSelected;
    r.inputDecorationFn = &normalNightInput;
    r.listItemDecorationFn = flatItem(ItemKind::List, 0xFF2F363E);
    r.gridItemDecorationFn = flatItem(ItemKind::Grid, 0xFF2F363E);
    return toolkit(kNightOverrides, std::move(r));
}

MyThemeData_c MyTheme_c::simplicityLight()
{
    Fields r = lightMember();
    // Colours, switches and content come from lightMember untouched, which makes this the theme
    // that shows its values as they are.
    r.favoryListDecoration = raisedLightCard(10);
    r.imageStyle = simplicityLightImage();
    r.btnShadowDecorationFn = &simplicityLightBtnShadow;
    r.btnSelectedDecorationFn = &lightBtnSelected;
    r.inputDecorationFn = &simplicityLightInput;
    r.listItemDecorationFn = flatItem(ItemKind::List, 0xFFFFFFFF, simplicityLightSoft());
    r.gridItemDecorationFn = flatItem(ItemKind::Grid, 0xFFFFFFFF, simplicityLightSoft());
    return toolkit(kLightOverrides, std::move(r));
}

MyThemeData_c MyTheme_c::simplicityNight()
{
    Fields r = nightMember();
    r.btnShadowDecorationFn = &simplicityNightBtnShadow;
    r.btnSelectedDecorationFn = &simplicityNightBtnSelected;
    r.inputDecorationFn = &simplicityNightInput;
    // Rows and grid items get the same fill and glow; they differ in the corners that item() adds
    // when selected.
    r.listItemDecorationFn = flatItem(ItemKind::List, 0xFF191E23, {shDu(0xB20F1419, 0, 0, 16, 12)});
    r.gridItemDecorationFn = flatItem(ItemKind::Grid, 0xFF191E23, {shDu(0xB20F1419, 0, 0, 16, 12)});
    Overrides o = kNightOverrides;
    // Black selection on a black page would be invisible, so the selection colour alone departs
    // from the shared night row.
    o.selection = 0xFF2F363E;
    return toolkit(o, std::move(r));
}

MyThemeData_c MyTheme_c::glassLight()
{
    Fields r = lightMember();
    // Changes one switch colour to alpha 0xB2 and keeps the other five from the shared record.
    r.switchDecoration.switchBgColor = c(0xB2F2F2F9);
    r.favoryListDecoration = plainLightCard();
    r.imageStyle = glassLightImage();
    r.btnShadowDecorationFn = &glassLightBtnShadow;
    r.btnSelectedDecorationFn = &glassLightBtnSelected;
    r.inputDecorationFn = &glassLightInput;
    r.listItemDecorationFn = flatItem(ItemKind::List, 0x80FFFFFF);
    r.gridItemDecorationFn = flatItem(ItemKind::Grid, 0x80FFFFFF);
    return toolkit(kLightOverrides, std::move(r));
}

MyThemeData_c MyTheme_c::glassNight()
{
    Fields r = nightMember();
    r.switchDecoration = switches(0xFF0A0A0A, 0xFF000000, 0xFF0A0A0A, 0xFF0A0A0A, 0xFF181B1F, 0xFF000000);
    // The content block is 0xB2181B1F here, the shared night colour at about 70 % opacity, so the
    // page shows through it.
    r.contentDecoration = content(0xFF2F363E, 0xB2181B1F, 0xFF141E18, 0xFF0A0A0A);
    r.btnShadowDecorationFn = &glassNightBtnShadow;
    r.btnSelectedDecorationFn = &glassNightBtnSelected;
    r.inputDecorationFn = &glassNightInput;
    r.listItemDecorationFn = flatItem(ItemKind::List, 0x7F2F363E);
    r.gridItemDecorationFn = flatItem(ItemKind::Grid, 0x7F2F363E);
    // Two single colours are overwritten after the shared row was applied: the pill goes from
    // opaque black to half transparent, and the barrier's alpha from 0x80 to 0x7F. The other 16
    // follow nightMember.
    r.colors.pillColor = c(0x7F000000);
    r.colors.barrierColor = c(0x7F656D78);
    return toolkit(kNightOverrides, std::move(r));
}

MyThemeData_c MyTheme_c::build(MyThemeIndex_e index)
{
    // There is no default label, so a compiler that checks enum switches can point out a newly
    // added theme that has no case yet.
    switch (index) {
    case MyThemeIndex_e::None:
        return getBaseTheme();
    case MyThemeIndex_e::tavrinLight:
        return tavrinLight();
    case MyThemeIndex_e::tavrinNight:
        return tavrinNight();
    case MyThemeIndex_e::NormalLight:
        return normalLight();
    case MyThemeIndex_e::NormalNight:
        return normalNight();
    case MyThemeIndex_e::SimplicityLight:
        return simplicityLight();
    case MyThemeIndex_e::SimplicityNight:
        return simplicityNight();
    case MyThemeIndex_e::GlassLight:
        return glassLight();
    case MyThemeIndex_e::GlassNight:
        return glassNight();
    }
    // Reached when the value is not one of the enumerators, for example after a cast from a stray
    // integer; the base theme is the answer then, as for None.
    return getBaseTheme();
}
