/*
 * Answers display questions straight from Qt at each call, caching nothing, so a changed screen
 * layout shows up in the next answer.
 */
#include "platform/display_geometry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {
WvnDisplay_c of(const QScreen *s)
{
    return {s->geometry(), s->availableGeometry()};
}
} // namespace

std::optional<WvnDisplay_c> QtDisplayGeometry::primary() const
{
    // Without a screen there is no primary display, hence the empty result.
    if (const QScreen *s = QGuiApplication::primaryScreen())
        return of(s);
    return std::nullopt;
}

QList<WvnDisplay_c> QtDisplayGeometry::displays() const
{
    QList<WvnDisplay_c> out;
    for (const QScreen *s : QGuiApplication::screens())
        out << of(s);
    return out;
}

QPoint QtDisplayGeometry::cursorPos() const
{
    return QCursor::pos();
}
