/*
 * Asks the X server directly through xcb, as a separate client, so its answers do not depend on
 * what the toolkit under test believes. The constructor connects and notes the first screen's root
 * and size; a root of 0 marks a failed connection, which ok() reports. Properties and atoms are
 * fetched by two small helpers that the window manager and compositor checks build on, and title
 * searches walk the window tree. Each request waits for its reply, which the caller has to free.
 */
#include "support/x_desktop.h"

#include <xcb/xcb.h>

#include <cstdlib>

XDesktop::XDesktop(const QByteArray &display)
    : m_c(xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr))
{
    // xcb_connect returns an object even on failure, so the destructor can disconnect it in either
    // case.
    if (xcb_connection_has_error(m_c))
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    m_root = screen->root;
    m_size = QSize(screen->width_in_pixels, screen->height_in_pixels);
}

XDesktop::~XDesktop()
{
    xcb_disconnect(m_c);
}

QImage XDesktop::grab(const QRect &wanted) const
{
    // Clipped to the screen, because the server refuses an image request that reaches outside the
    // root window.
    const QRect r = wanted.intersected(QRect(QPoint(), m_size));
    QImage out;
    if (!ok() || r.isEmpty())
        return out;
    xcb_get_image_reply_t *img = xcb_get_image_reply(
        m_c, xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()),
                           uint16_t(r.height()), ~0u),
        nullptr);
    // Only depth 24 with four bytes a pixel is read; anything else gives a null image. The copy is
    // needed because the QImage merely wraps the reply's memory, which is freed next.
    if (img && img->depth == 24 && xcb_get_image_data_length(img) >= r.width() * r.height() * 4)
        out = QImage(xcb_get_image_data(img), r.width(), r.height(), r.width() * 4, QImage::Format_RGB32).copy();
    std::free(img);
    return out;
}

QImage XDesktop::grabScreen() const
{
    return grab(QRect(QPoint(), m_size));
}

std::uint32_t XDesktop::atom(const char *name) const
{
    // The 0 means the atom is created if the name is not yet known.
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

QByteArray XDesktop::property(Window w, const char *name, std::uint32_t type) const
{
    // The limit is in 32-bit units, so at most 16384 bytes come back. A missing property or one of
    // another type gives an empty array.
    xcb_get_property_reply_t *p = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, atom(name), type, 0, 4096), nullptr);
    QByteArray out;
    if (p)
        out = QByteArray(static_cast<const char *>(xcb_get_property_value(p)), xcb_get_property_value_length(p));
    std::free(p);
    return out;
}

QList<QPair<XDesktop::Window, QRect>> XDesktop::windowsTitled(const QByteArray &title) const
{
    QList<QPair<Window, QRect>> out;
    if (ok())
        collect(m_root, title, out, 0);
    return out;
}

QRect XDesktop::unitedRect(const QByteArray &title) const
{
    QRect r;
    // Uniting with the initial null rectangle yields the other one, so no matching window leaves a
    // null result.
    for (const auto &w : windowsTitled(title))
        r = r.united(w.second);
    return r;
}

bool XDesktop::unmanaged(Window w) const
{
    xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
    // A window that has gone gives no reply and counts as managed.
    const bool bypass = a && a->override_redirect;
    std::free(a);
    const QByteArray clients = property(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
    const auto *ids = reinterpret_cast<const xcb_window_t *>(clients.constData());
    // The property is a packed array of 32-bit ids: 12 bytes hold 3 windows.
    for (qsizetype i = 0; i < clients.size() / qsizetype(sizeof(xcb_window_t)); ++i)
        if (ids[i] == w)
            return false;
    return bypass;
}

bool XDesktop::managerUp() const
{
    return ok() && !property(m_root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty();
}

bool XDesktop::compositorUp() const
{
    if (!ok())
        return false;
    xcb_get_selection_owner_reply_t *o
        = xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, atom("_NET_WM_CM_S0")), nullptr);
    const bool owned = o && o->owner != XCB_NONE;
    std::free(o);
    return owned;
}

void XDesktop::collect(Window parent, const QByteArray &title, QList<QPair<Window, QRect>> &out, int depth) const
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, parent), nullptr);
    if (!tree)
        return;
    const xcb_window_t *kids = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        const xcb_window_t w = kids[i];
        xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
        // Viewable means mapped with every ancestor mapped too, so a hidden window's whole subtree
        // can be skipped.
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        if (!viewable)
            continue;
        // Compared byte for byte, whatever the property's type. An empty title also matches
        // windows that have no name.
        if (property(w, "_NET_WM_NAME", XCB_GET_PROPERTY_TYPE_ANY) == title) {
            xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
            // Geometry is relative to the parent, so the origin is translated to the root: a
            // borderless client at (4, 24) in a frame at (100, 50) is reported at (104, 74).
            xcb_translate_coordinates_reply_t *t
                = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, w, m_root, 0, 0), nullptr);
            if (g && t)
                out << qMakePair(Window(w), QRect(t->dst_x, t->dst_y, g->width, g->height));
            std::free(g);
            std::free(t);
        } else if (depth < 2) {
            // Depth starts at 0 for the root's children and stops at 2, so three levels are looked
            // at. A window that matched is not searched further.
            collect(w, title, out, depth + 1); // inside a manager's frame
        }
    }
    std::free(tree);
}
