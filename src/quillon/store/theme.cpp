/*
 * Maps theme indices to integer codes, hands optional decoration builders to views as QVariants,
 * and does the colour arithmetic for themes. A theme is a handle to a constant record:
 * default-built themes share an empty one, and copyWith builds a new record instead of changing
 * the old. lerp mixes colours channel by channel and passes them to copyWith. The contrast helpers
 * serve the choice of text colour for the favory card, which first flattens translucent layers.
 */
#include "quillon/store/theme.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- indices

const std::array<MyThemeIndex_e, 9> MyThemeIndex_c::all = {
    MyThemeIndex_e::None,
    MyThemeIndex_e::tavrinLight,
    MyThemeIndex_e::tavrinNight,
    MyThemeIndex_e::NormalLight,
    MyThemeIndex_e::NormalNight,
    MyThemeIndex_e::SimplicityLight,
    MyThemeIndex_e::SimplicityNight,
    MyThemeIndex_e::GlassLight,
    MyThemeIndex_e::GlassNight,
};

// Code 6 has no index, and neither has -1, so the None that toCode turns into -1 comes back as an
// empty optional rather than as None.
std::optional<MyThemeIndex_e> MyThemeIndex_c::toEnum(std::optional<qint64> code)
{
    if (!code)
        return std::nullopt;
    switch (*code) {
    case 0:
        return MyThemeIndex_e::tavrinLight;
    case 1:
        return MyThemeIndex_e::tavrinNight;
    case 2:
        return MyThemeIndex_e::NormalLight;
    case 3:
        return MyThemeIndex_e::NormalNight;
    case 4:
        return MyThemeIndex_e::SimplicityLight;
    case 5:
        return MyThemeIndex_e::SimplicityNight;
    case 7:
        return MyThemeIndex_e::GlassLight;
    case 8:
        return MyThemeIndex_e::GlassNight;
    default:
        return std::nullopt;
    }
}

int MyThemeIndex_c::toCode(MyThemeIndex_e index)
{
    switch (index) {
    case MyThemeIndex_e::None:
        return -1;
    case MyThemeIndex_e::tavrinLight:
        return 0;
    case MyThemeIndex_e::tavrinNight:
        return 1;
    case MyThemeIndex_e::NormalLight:
        return 2;
    case MyThemeIndex_e::NormalNight:
        return 3;
    case MyThemeIndex_e::SimplicityLight:
        return 4;
    case MyThemeIndex_e::SimplicityNight:
        return 5;
    case MyThemeIndex_e::GlassLight:
        return 7;
    case MyThemeIndex_e::GlassNight:
        return 8;
    }
    return -1;
}

// None is neither light nor night, so false here does not mean that isNight is true.
bool MyThemeIndex_c::isLight(MyThemeIndex_e index)
{
    return index == MyThemeIndex_e::tavrinLight || index == MyThemeIndex_e::NormalLight
        || index == MyThemeIndex_e::SimplicityLight || index == MyThemeIndex_e::GlassLight;
}

bool MyThemeIndex_c::isNight(MyThemeIndex_e index)
{
    return index == MyThemeIndex_e::tavrinNight || index == MyThemeIndex_e::NormalNight
        || index == MyThemeIndex_e::SimplicityNight || index == MyThemeIndex_e::GlassNight;
}

// ---------------------------------------------------------------- sub-records

QVariant MyThemeIconDecoration_c::photoCircleDecoration(double size) const
{
    // An unset builder gives an invalid QVariant, since calling an empty std::function would
    // throw. The other getters that return a single decoration follow the same rule.
    return photoCircleDecorationFn ? QVariant::fromValue(photoCircleDecorationFn(size)) : QVariant();
}

QVariant MyThemeIconDecoration_c::photoRectDecoration(const QVariant &radii, double size) const
{
    // Both a builder and readable radii are needed; when the radii do not convert, the builder is
    // not called.
    const auto corners = MyCorners_c::fromVariant(radii);
    if (!photoRectDecorationFn || !corners)
        return {};
    return QVariant::fromValue(photoRectDecorationFn(*corners, size));
}

QVariant MyThemeIconDecoration_c::videoDecoration(double height, double width) const
{
    return videoDecorationFn ? QVariant::fromValue(videoDecorationFn(height, width)) : QVariant();
}

QVariant MyThemeProgress_c::barColorOrNull() const
{
    return barColor ? QVariant::fromValue(*barColor) : QVariant();
}

QVariantList MyThemeProgress_c::barGradientList() const
{
    QVariantList out;
    for (const QColor &c : barGradient)
        out << QVariant::fromValue(c);
    return out;
}

QVariant MyThemeProgress_c::trackDecoration() const
{
    return trackDecorationFn ? QVariant::fromValue(trackDecorationFn()) : QVariant();
}

QVariant MyThemeProgress_c::trackForegroundDecoration() const
{
    return trackForegroundDecorationFn ? QVariant::fromValue(trackForegroundDecorationFn()) : QVariant();
}

QVariant MyThemeFavoryListDecoration_c::cardDecoration() const
{
    return cardDecorationFn ? QVariant::fromValue(cardDecorationFn()) : QVariant();
}

QVariant MyThemeFavoryListDecoration_c::cardForegroundDecoration() const
{
    return cardForegroundDecorationFn ? QVariant::fromValue(cardForegroundDecorationFn()) : QVariant();
}

QVariantList MyThemeImageStyle_c::frameShadows(double size) const
{
    QVariantList out;
    if (frameShadowsFn) {
        for (const MyShadow_c &s : frameShadowsFn(size))
            out << QVariant::fromValue(s);
    }
    return out;
}

QVariant MyThemeImageStyle_c::indexIconBorder(double size) const
{
    return indexIconBorderFn ? QVariant::fromValue(indexIconBorderFn(size)) : QVariant();
}

QVariant MyThemeImageStyle_c::indexIconDecoration(double size) const
{
    return indexIconDecorationFn ? QVariant::fromValue(indexIconDecorationFn(size)) : QVariant();
}

// ---------------------------------------------------------------- colours

const std::array<QColor MyThemeColors_c::*, 18> MyThemeColors_c::fields = {
    &MyThemeColors_c::shimmerBaseColor,
    &MyThemeColors_c::shimmerHighlightColor,
    &MyThemeColors_c::shimmerItemColor,
    &MyThemeColors_c::pillColor,
    &MyThemeColors_c::btnShadowColor,
    &MyThemeColors_c::iconColor,
    &MyThemeColors_c::btnSelectedColor,
    &MyThemeColors_c::btnDisabledColor,
    &MyThemeColors_c::bgColor,
    &MyThemeColors_c::tagColor,
    &MyThemeColors_c::barrierColor,
    &MyThemeColors_c::bottomSheetColor,
    &MyThemeColors_c::errorColor,
    &MyThemeColors_c::waveColor,
    &MyThemeColors_c::accentColor,
    &MyThemeColors_c::textMainColor,
    &MyThemeColors_c::textInnerLineColor,
    &MyThemeColors_c::textCrossColor,
};

// The order must match MyThemeColors_c::fields entry by entry, because copyWith and lerp pair the
// tables by index. The entries share one type, so a swap still compiles and puts a colour in the
// wrong field. A new colour goes at the same place in both.
const std::array<std::optional<QColor> MyThemeColorChanges_c::*, 18> MyThemeColorChanges_c::fields = {
    &MyThemeColorChanges_c::shimmerBaseColor,
    &MyThemeColorChanges_c::shimmerHighlightColor,
    &MyThemeColorChanges_c::shimmerItemColor,
    &MyThemeColorChanges_c::pillColor,
    &MyThemeColorChanges_c::btnShadowColor,
    &MyThemeColorChanges_c::iconColor,
    &MyThemeColorChanges_c::btnSelectedColor,
    &MyThemeColorChanges_c::btnDisabledColor,
    &MyThemeColorChanges_c::bgColor,
    &MyThemeColorChanges_c::tagColor,
    &MyThemeColorChanges_c::barrierColor,
    &MyThemeColorChanges_c::bottomSheetColor,
    &MyThemeColorChanges_c::errorColor,
    &MyThemeColorChanges_c::waveColor,
    &MyThemeColorChanges_c::accentColor,
    &MyThemeColorChanges_c::textMainColor,
    &MyThemeColorChanges_c::textInnerLineColor,
    &MyThemeColorChanges_c::textCrossColor,
};

// Mixes red, green, blue and alpha separately on the 0 to 255 scale. With t = 0.25, 10 towards 21
// gives 12.75, cut to 12; with t = 2, 100 towards 200 gives 300, held at 255.
QColor myLerpColor(const QColor &a, const QColor &b, double t)
{
    const auto channel = [t](int x, int y) {
        const double v = x + (y - x) * t;
        // A NaN would pass through clamp, and converting it to int is undefined, so a t that is
        // not finite keeps the channel of `a`.
        if (!std::isfinite(v))
            return x;
        return int(std::clamp<double>(std::trunc(v), 0, 255));
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
        channel(a.alpha(), b.alpha()));
}

double myRelativeLuminance(const QColor &c)
{
    // Undoes the sRGB curve so that the weights apply to linear light; black gives 0 and white 1.
    // Alpha plays no part, so translucent colours have to be flattened first.
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double myContrastRatio(const QColor &a, const QColor &b)
{
    // The order of the arguments does not matter. The 0.05 terms keep black from dividing by zero
    // and bound the ratio: white on black is 1.05 / 0.05 = 21.
    const double la = myRelativeLuminance(a), lb = myRelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {
// `top` painted over the opaque `below` by its alpha
QColor overOpaque(const QColor &below, const QColor &top)
{
    const double a = top.alphaF();
    // Black with alpha 0.25 over white gives 1 * 0.75 + 0 * 0.25 = 0.75 per channel; the result is
    // opaque.
    const auto mix = [a](double x, double y) { return x * (1 - a) + y * a; };
    return QColor::fromRgbF(
        mix(below.redF(), top.redF()), mix(below.greenF(), top.greenF()), mix(below.blueF(), top.blueF()));
}
} // namespace

// ---------------------------------------------------------------- theme record

MyTheme_c::MyTheme_c()
{
    // Default-built themes share this record, so d is not null and the getters can read through it
    // unchecked.
    static const auto empty = std::make_shared<const Fields>();
    d = empty;
}

MyTheme_c::MyTheme_c(Fields fields)
    : d(std::make_shared<const Fields>(std::move(fields)))
{
}

QVariant MyTheme_c::btnShadowDecoration(double size, double width, MyBoxShape_e shape, bool isInContentBlock) const
{
    return d->btnShadowDecorationFn
        ? QVariant::fromValue(d->btnShadowDecorationFn(size, width, shape, isInContentBlock))
        : QVariant();
}

QVariant MyTheme_c::btnSelectedDecoration(double size, double width, MyBoxShape_e shape, bool isInContentBlock) const
{
    return d->btnSelectedDecorationFn
        ? QVariant::fromValue(d->btnSelectedDecorationFn(size, width, shape, isInContentBlock))
        : QVariant();
}

QVariant MyTheme_c::inputDecoration(double height, bool isInContent) const
{
    return d->inputDecorationFn ? QVariant::fromValue(d->inputDecorationFn(height, isInContent)) : QVariant();
}

QVariant MyTheme_c::listItemDecoration(bool selected) const
{
    return d->listItemDecorationFn ? QVariant::fromValue(d->listItemDecorationFn(selected)) : QVariant();
}

QVariant MyTheme_c::gridItemDecoration(bool selected) const
{
    return d->gridItemDecorationFn ? QVariant::fromValue(d->gridItemDecorationFn(selected)) : QVariant();
}

// Works out the opaque colours of the card from the bottom up (page, fill, gradient stops) and
// rates each text candidate by its lowest contrast over them. The first candidate in list order
// that reaches 4.5 on all of them wins, even if a later one has more contrast.
QColor MyTheme_c::favoryCardContentColor() const
{
    // White lies under a translucent page colour, and replaces an invalid one.
    const QColor page = d->colors.bgColor.isValid() ? overOpaque(Qt::white, d->colors.bgColor) : QColor(Qt::white);
    QList<QColor> card {page}; // the card's colour under each gradient stop
    if (d->favoryListDecoration.cardDecorationFn) {
        const MyDecoration_c deco = d->favoryListDecoration.cardDecorationFn();
        const QColor fill = deco.color ? overOpaque(page, *deco.color) : page;
        card = {fill};
        // With a gradient the fill is only the layer beneath the stops and is no longer rated by
        // itself.
        if (!deco.gradient.isEmpty()) {
            card.clear();
            for (const QColor &stop : deco.gradient)
                card.append(overOpaque(fill, stop));
        }
    }
    const auto worst = [&card](const QColor &text) {
        double r = 21;
        for (const QColor &c : card)
            r = std::min(r, myContrastRatio(text, c));
        return r;
    };
    // the theme's own colours first; black or white only when neither reads
    constexpr double readable = 4.5;
    const QColor candidates[] = {d->colors.textMainColor, d->colors.bgColor, QColor(Qt::black), QColor(Qt::white)};
    // The best ratio matters only with a gradient, since over one flat colour black or white
    // always reaches 4.5. Over opaque black and white stops, an opaque main text of luminance 0.2
    // rates min(0.25 / 0.05, 1.05 / 0.25) = 4.2 while black and white rate 1, so the main text is
    // returned unless bgColor does better.
    QColor best = d->colors.textMainColor;
    double bestRatio = 0;
    for (const QColor &c : candidates) {
        // Luminance ignores alpha, so a translucent candidate would be rated by a colour it does
        // not show on the card.
        if (!c.isValid() || c.alpha() != 255)
            continue;
        const double r = worst(c);
        if (r >= readable)
            return c;
        if (r > bestRatio)
            best = c, bestRatio = r;
    }
    return best;
}

MyTheme_c MyTheme_c::copyWith(const MyThemeColorChanges_c &changes) const
{
    // The whole record is copied, so the decoration builders stay as they were; a field left empty
    // in `changes` keeps its colour.
    Fields f = *d;
    for (size_t i = 0; i < MyThemeColors_c::fields.size(); ++i) {
        if (const auto &given = changes.*MyThemeColorChanges_c::fields[i])
            f.colors.*MyThemeColors_c::fields[i] = *given;
    }
    return MyTheme_c(std::move(f));
}

MyTheme_c MyTheme_c::lerp(const QVariant &other, double t) const
{
    // The type must match exactly; anything else, an invalid QVariant included, returns this theme
    // whatever t is.
    if (!other.canConvert<MyTheme_c>() || other.metaType() != QMetaType::fromType<MyTheme_c>())
        return *this;
    const MyThemeColors_c &to = other.value<MyTheme_c>().colors();
    MyThemeColorChanges_c changes;
    for (size_t i = 0; i < MyThemeColors_c::fields.size(); ++i) {
        const auto field = MyThemeColors_c::fields[i];
        // Each field is given here, so copyWith replaces all the colours. The rest of the record
        // stays from this theme even at t = 1.
        changes.*MyThemeColorChanges_c::fields[i] = myLerpColor(d->colors.*field, to.*field, t);
    }
    return copyWith(changes);
}

// ---------------------------------------------------------------- toolkit theme

MyThemeData_c::MyThemeData_c()
{
    static const auto empty = std::make_shared<const Fields>();
    d = empty;
}

MyThemeData_c::MyThemeData_c(Fields fields)
    : d(std::make_shared<const Fields>(std::move(fields)))
{
}

MyThemeData_c MyThemeData_c::copyWith(const std::function<void(Fields &)> &change) const
{
    Fields f = *d;
    // `change` edits a private copy, so themes holding the old record do not see it. It has to be
    // callable: an empty function throws here.
    change(f);
    return MyThemeData_c(std::move(f));
}
