/*
 * Turns loosely typed corner values into radii, resolves a decoration's lengths into radii for a
 * given box, and derives a faded copy and a one-line text from it. Lengths keep pixels and design
 * units apart until radiiAt applies the factor, while debugText prints both parts unscaled. None
 * of the decoration's methods here change it.
 */
#include "quillon/store/theme_decoration.h"

#include <QStringList>
#include <algorithm>

std::optional<MyCorners_c> MyCorners_c::fromVariant(const QVariant &v)
{
    // Strings skip the list branch and are parsed as one number, so "8" gives 8 on all four
    // corners.
    if (v.canConvert<QVariantList>() && v.typeId() != QMetaType::QString) {
        const QVariantList l = v.toList();
        if (l.size() != 4)
            return std::nullopt;
        MyCorners_c c;
        MyLen_c *targets[] = {&c.topLeft, &c.topRight, &c.bottomLeft, &c.bottomRight};
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            // One entry that isn't a number rejects the whole list; fractions are stored and only
            // truncated on reading.
            const double r = l[i].toDouble(&ok);
            if (!ok)
                return std::nullopt;
            *targets[i] = MyLen_c::pixels(r);
        }
        return c;
    }
    bool ok = false;
    const double r = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return all(MyLen_c::pixels(r));
}

MyDecoration_c MyDecoration_c::transparentTwin() const
{
    MyDecoration_c twin = *this;
    // Only alpha changes, so a fade keeps its hue.
    if (twin.color)
        twin.color->setAlpha(0);
    for (MyShadow_c &s : twin.shadows)
        s.color.setAlpha(0);
    twin.corners.reset();
    twin.border.reset();
    return twin;
}

QList<double> MyDecoration_c::radiiAt(double factor, double width, double height) const
{
    // A circle ignores corners and isn't truncated: a 25 by 40 box gives 12.5.
    if (isCircle()) {
        const double r = std::min(width, height) / 2;
        return {r, r, r, r};
    }
    if (!corners)
        return {0, 0, 0, 0};
    // a radius never exceeds half the side it sits on
    const double limit = std::min(width, height) / 2;
    // Truncation comes before the clamp: 10px+2du at factor 1.5 reads 13, then drops to 10 in a 40
    // by 20 box. The inner max keeps the upper bound from falling below 0 for a negative size,
    // which std::clamp doesn't allow.
    const auto read
        = [&](const MyLen_c &r) { return std::clamp(MyCorners_c::read(r, factor), 0.0, std::max(0.0, limit)); };
    return {read(corners->topLeft), read(corners->topRight), read(corners->bottomLeft), read(corners->bottomRight)};
}

namespace {

QString lenText(const MyLen_c &l)
{
    if (l.du == 0)
        return QString::number(l.px);
    if (l.px == 0)
        return QString::number(l.du) + QStringLiteral("du");
    return QString::number(l.px) + u'+' + QString::number(l.du) + QStringLiteral("du");
}

QString colorText(const QColor &c)
{
    // Padding restores leading zeros lost in the number: transparent red prints as 0x00FF0000.
    return QStringLiteral("0x") + QString::number(c.rgba(), 16).toUpper().rightJustified(8, u'0');
}

} // namespace

QString MyDecoration_c::debugText() const
{
    QStringList parts;
    parts << (isCircle() ? QStringLiteral("circle") : QStringLiteral("rect"));
    parts << QStringLiteral("fill ") + (color ? colorText(*color) : QStringLiteral("none"));
    if (!gradient.isEmpty()) {
        QStringList g;
        for (const QColor &c : gradient)
            g << colorText(c);
        parts << (gradientDiagonal ? QStringLiteral("diagonal gradient ") : QStringLiteral("gradient ")) + g.join(u',');
    }
    if (border)
        parts << QStringLiteral("border ") + lenText(border->width) + u' ' + colorText(border->color);
    if (corners)
        parts << QStringLiteral("corners ") + lenText(corners->topLeft) + u'/' + lenText(corners->topRight) + u'/'
                + lenText(corners->bottomLeft) + u'/' + lenText(corners->bottomRight);
    // Passing all five texts to one arg call fills the placeholders in a single pass.
    for (const MyShadow_c &s : shadows)
        parts << QStringLiteral("shadow %1 (%2,%3) blur %4 spread %5")
                     .arg(colorText(s.color), lenText(s.dx), lenText(s.dy), lenText(s.blur), lenText(s.spread));
    return parts.join(QStringLiteral("; "));
}

QVariant myDecorationOrNull(const std::optional<MyDecoration_c> &d)
{
    return d ? QVariant::fromValue(*d) : QVariant();
}
