/*
 * Tells whether a compositing manager is running: true on Wayland, nullopt on platforms other than
 * Wayland and X11. On X11 it looks for an owner of the screen's _NET_WM_CM_Sn selection, which a
 * compositing manager holds while it runs.
 */
#include "platform/desktop_compositor.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

std::optional<bool> DesktopCompositor::present()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform != QLatin1String("xcb"))
        return std::nullopt;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    int screen = 0;
    if (const char *display = std::getenv("DISPLAY")) {
        // ":0.1" names screen 1
        const QByteArray d(display);
        const int dot = d.lastIndexOf('.');
        // A dot counts only after the last colon, so "my.host:0" stays on screen 0.
        if (dot > d.lastIndexOf(':'))
            screen = d.mid(dot + 1).toInt();
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // The 1 asks only for an existing atom; XCB_ATOM_NONE then means nobody has used the name.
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
