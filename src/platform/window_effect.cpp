#include "platform/window_effect.h"

#include <QGuiApplication>
#include <QVariant>

#include <xcb/xcb.h>

#include <cstdlib>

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
        m_window->setProperty("color", applied.tint.value_or(QColor(Qt::transparent)));
    } else if (m_ownColor.isValid()) {
        m_window->setProperty("color", m_ownColor);
    }
}

bool QtWindowEffectLayer::desktopHasCompositor()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform != QLatin1String("xcb"))
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    int screen = 0;
    if (const char *display = std::getenv("DISPLAY")) {
        // ":0.1" names screen 1
        const QByteArray d(display);
        const int dot = d.lastIndexOf('.');
        if (dot > d.lastIndexOf(':'))
            screen = d.mid(dot + 1).toInt();
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t *atom
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t a = atom->atom;
    std::free(atom);
    if (a == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr);
    const bool present = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return present;
}
