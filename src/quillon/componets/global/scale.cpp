/*
 * Derives one shared factor from the window's size and the user's scale, and multiplies design
 * units by it. The three setters write the same instance and emit one signal when a stored value
 * changes. The radius builders either keep units, converted on reading, or convert at once and
 * stay fixed.
 */
#include "quillon/componets/global/scale.h"

#include <QJSEngine>
#include <algorithm>
#include <cmath>

MyScale &MyScale::get()
{
    static MyScale scale;
    return scale;
}

MyScale *MyScale::create(QQmlEngine *, QJSEngine *)
{
    // one instance for C++ and every engine; no engine may delete it
    QJSEngine::setObjectOwnership(&get(), QJSEngine::CppOwnership);
    return &get();
}

double MyScale::factorFor(double width, double height, double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    // The tighter side wins. At scale 1, a 540 by 350 window counts as 700 high: min(540 / 1080,
    // 700 / 1920) is about 0.365.
    return std::min(width / (designWidth * scale), std::max(height, minHeight) / (designHeight * scale));
}

void MyScale::setWindow(double width, double height, double scale)
{
    const double factor = factorFor(width, height, scale);
    // Compared before the members are overwritten below; afterwards the two would always match.
    const bool sizeChanged = width != m_width || height != m_height;
    m_width = width;
    m_height = height;
    // a window of no width has no factor; keep the last one
    if (std::isfinite(factor) && factor > 0 && factor != m_factor) {
        m_factor = factor;
        emit changed();
    } else if (sizeChanged) {
        emit changed();
    }
}

void MyScale::setFactor(double factor)
{
    if (!std::isfinite(factor) || factor <= 0 || factor == m_factor)
        return;
    m_factor = factor;
    emit changed();
}

void MyScale::setWindowSize(double width, double height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    emit changed();
}

MyBorderRadius MyBorderRadius::circular(int n)
{
    const MyLen_c r = MyLen_c::units(n);
    return {r, r, r, r};
}

MyBorderRadius MyBorderRadius::circularRInt(int n)
{
    const MyLen_c r = MyLen_c::pixels(MyScale::get().r(n));
    return {r, r, r, r};
}
