/*
 * Turns a requested window effect into what the window can show, and keeps both. Each request
 * starts from a disabled effect and becomes transparent only when the compositor check passes at
 * that moment; the result is then written to the window's "color" property.
 */
#include "platform/window_effect.h"

#include "platform/desktop_compositor.h"

#include <QVariant>

QtWindowEffectLayer::QtWindowEffectLayer(QWindow *window, CompositorCheck compositor)
    : m_window(window)
    , m_compositor(compositor ? std::move(compositor) : CompositorCheck(&QtWindowEffectLayer::desktopHasCompositor))
{
    // a QQuickWindow has a colour; a plain window draws its own background
    if (m_window)
        m_ownColor = m_window->property("color").value<QColor>();
}

void QtWindowEffectLayer::setEffect(const WindowEffect_c &effect)
{
    m_requested = effect;
    // A refused kind loses its tint as well, while the dark setting is carried over whatever the
    // kind.
    WindowEffect_c applied;
    applied.dark = effect.dark;
    if (effect.kind == WindowEffectKind_e::Transparent && m_compositor()) {
        applied.kind = WindowEffectKind_e::Transparent;
        applied.tint = effect.tint;
    }
    m_applied = applied;
    if (!m_window)
        return;
    if (applied.kind == WindowEffectKind_e::Transparent) {
        // the alpha channel can be asked for only before the window exists
        if (!m_window->handle()) {
            QSurfaceFormat format = m_window->format();
            format.setAlphaBufferSize(8);
            m_window->setFormat(format);
        }
        // Without a tint the background is fully transparent.
        m_window->setProperty("color", applied.tint.value_or(QColor(Qt::transparent)));
    } else if (m_ownColor.isValid()) {
        // Undoes an earlier tint; a window that had no colour at construction is left alone.
        m_window->setProperty("color", m_ownColor);
    }
}

bool QtWindowEffectLayer::desktopHasCompositor()
{
    // An unknown answer counts as no compositor.
    return DesktopCompositor::present().value_or(false);
}
