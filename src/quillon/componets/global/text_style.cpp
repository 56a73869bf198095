/*
 * Turns a text's kind and whatever was named for it into a finished MyTextStyle_c, with gaps
 * filled from the current theme and the scale. Calls from QML come in through MyText: namedOf()
 * reads a map into Named for getTextStyle(), and styleOf() and sizeOf() prepare the arguments of
 * resolve(). Shadow styles are mapped to stored codes, names and shadow lists, and followShadow()
 * passes a style on to SoftShadowText.
 */
#include "quillon/componets/global/text_style.h"

#include "quillon/componets/global/scale.h"
#include "quillon/componets/global/soft_shadow_text.h"
#include "quillon/store/theme_store_base.h"

#include <QFont>
#include <QJSEngine>

const QString MyTextStyles_c::family = QStringLiteral("HarmonyOS_Sans");

std::optional<MyTextShadowStyle_e> MyTextShadowStyle_c::fromCode(std::optional<qint64> code)
{
    // A missing code counts as 0 and so lands in the default with the unknown ones.
    switch (code.value_or(0)) {
    case 1:
        return MyTextShadowStyle_e::None;
    case 10:
        return MyTextShadowStyle_e::BlackShadow;
    case 20:
        return MyTextShadowStyle_e::LightShimmer;
    default:
        return std::nullopt;
    }
}

int MyTextShadowStyle_c::toCode(MyTextShadowStyle_e style)
{
    switch (style) {
    case MyTextShadowStyle_e::None:
        return 1;
    case MyTextShadowStyle_e::BlackShadow:
        return 10;
    case MyTextShadowStyle_e::LightShimmer:
        return 20;
    }
    // Reached by a value outside the enum, such as a cast integer; it gets the code of None.
    return 1;
}

QString MyTextShadowStyle_c::toName(MyTextShadowStyle_e style)
{
    switch (style) {
    case MyTextShadowStyle_e::None:
        return QStringLiteral(" 无 ");
    case MyTextShadowStyle_e::BlackShadow:
        return QStringLiteral("暗色阴影");
    case MyTextShadowStyle_e::LightShimmer:
        return QStringLiteral("亮色微光");
    }
    // shadowStyleName() casts whatever integer it gets, so an unknown one ends here with an empty
    // name.
    return QString();
}

std::optional<QList<MyTextShadow_c>> MyTextShadowStyle_c::getTextShadow(MyTextShadowStyle_e style)
{
    if (style == MyTextShadowStyle_e::BlackShadow) {
        static const QList<MyTextShadow_c> black {
            {QColor::fromRgba(0xFF081020), MyScale::get().u(2), MyScale::get().u(2), MyScale::get().u(10)}};
        return black;
    }
    if (style == MyTextShadowStyle_e::LightShimmer) {
        static const QList<MyTextShadow_c> light {{QColor(Qt::white), 0, 0, MyScale::get().u(4)}};
        return light;
    }
    // None and unknown values end here alike; namedOf() makes an empty list of it.
    return std::nullopt;
}

// The result holds plain values: after a change of theme or scale it has to be asked for again.
MyTextStyle_c MyTextStyles_c::getTextStyle(Kind kind, const Named &named)
{
    const MyTheme_c &t = MyThemeStoreBase::currentTheme();
    const bool main = kind == Kind::Main;
    MyTextStyle_c s;
    s.color = named.color.value_or(main ? t.textMainColor() : t.textCrossColor());
    // A fontSize is taken as pixels untouched, and design units alone pass through the scale:
    // fontSize 30 with rFontSize 60 gives 30.
    s.pixelSize = named.fontSize
        ? *named.fontSize
        : MyScale::get().u(named.rFontSize.value_or(main ? mainDefaultFontSize : crossDefaultFontSize));
    s.weight = named.fontWeight.value_or(main ? 700 : 400);
    s.family = family;
    s.letterSpacing = named.letterSpacing;
    s.shadows = named.shadows;
    return s;
}

MyTextStyle_c MyTextStyles_c::resolve(Kind kind, const std::optional<MyTextStyle_c> &style, std::optional<int> rFontSize)
{
    if (style)
        return *style;
    Named named;
    named.rFontSize = rFontSize;
    return getTextStyle(kind, named);
}

// ---------------------------------------------------------------- QML

MyText::MyText(QObject *parent)
    : QObject(parent)
{
    // fontOf() does this too, but a style's family can also reach a text that doesn't go through
    // it.
    SoftShadowText::substituteFamily();
}

MyText *MyText::create(QQmlEngine *, QJSEngine *engine)
{
    return new MyText(engine);
}

namespace {
MyTextStyles_c::Named namedOf(const QVariantMap &m)
{
    MyTextStyles_c::Named n;
    // Absent, null and unreadable entries count as not named: "18" gives 18, "big" gives nothing
    // and the default stands.
    const auto number = [&](const char *key) -> std::optional<double> {
        const QVariant v = m.value(QLatin1String(key));
        bool ok = false;
        const double d = v.toDouble(&ok);
        return v.isValid() && !v.isNull() && ok ? std::optional<double>(d) : std::nullopt;
    };
    const QVariant color = m.value(QStringLiteral("color"));
    if (color.isValid() && !color.isNull()) {
        // A string that names no colour converts to an invalid one, and the theme's colour is
        // used.
        const QColor c = color.value<QColor>();
        if (c.isValid())
            n.color = c;
    }
    n.fontSize = number("fontSize");
    if (const auto w = number("fontWeight"))
        n.fontWeight = int(*w);
    if (const auto r = number("rFontSize"))
        n.rFontSize = int(*r);
    if (const auto l = number("letterSpacing"))
        n.letterSpacing = *l;
    // Takes the enum's number, not the stored code: 1 is BlackShadow here, while fromCode() reads
    // 1 as None.
    if (const auto s = number("shadowStyle"))
        n.shadows = MyTextShadowStyle_c::getTextShadow(MyTextShadowStyle_e(int(*s))).value_or(QList<MyTextShadow_c>());
    return n;
}

std::optional<MyTextStyle_c> styleOf(const QVariant &v)
{
    // Compares the exact type, so null or any other value from QML falls back to the kind's style.
    if (v.metaType() == QMetaType::fromType<MyTextStyle_c>())
        return v.value<MyTextStyle_c>();
    return std::nullopt;
}

std::optional<int> sizeOf(int rFontSize)
{
    return rFontSize > 0 ? std::optional<int>(rFontSize) : std::nullopt;
}
} // namespace

MyTextStyle_c MyText::mainStyle(const QVariantMap &named) const
{
    return MyTextStyles_c::getTextStyle(MyTextStyles_c::Kind::Main, namedOf(named));
}

MyTextStyle_c MyText::crossStyle(const QVariantMap &named) const
{
    return MyTextStyles_c::getTextStyle(MyTextStyles_c::Kind::Cross, namedOf(named));
}

MyTextStyle_c MyText::resolveMain(const QVariant &style, int rFontSize) const
{
    return MyTextStyles_c::resolve(MyTextStyles_c::Kind::Main, styleOf(style), sizeOf(rFontSize));
}

MyTextStyle_c MyText::resolveCross(const QVariant &style, int rFontSize) const
{
    return MyTextStyles_c::resolve(MyTextStyles_c::Kind::Cross, styleOf(style), sizeOf(rFontSize));
}

QString MyText::shadowStyleName(int style) const
{
    return MyTextShadowStyle_c::toName(MyTextShadowStyle_e(style));
}

QVariantList MyText::shadowStyles() const
{
    return {int(MyTextShadowStyle_e::None), int(MyTextShadowStyle_e::BlackShadow),
        int(MyTextShadowStyle_e::LightShimmer)};
}

void MyText::followShadow(QQuickItem *text, const MyTextStyle_c &style) const
{
    SoftShadowText::follow(text, style);
}
