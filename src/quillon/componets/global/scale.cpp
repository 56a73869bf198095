#include "quillon/componets/global/scale.h"

#include <QJSEngine>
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
