#pragma once
// An X display as anyone on it sees it: the screen as shown (a compositing manager's
// result where one runs), its windows, what its window manager holds.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QRect>

#include <cstdint>

struct xcb_connection_t;

class XDesktop {
public:
    using Window = std::uint32_t;
    // the display named, or $DISPLAY
    explicit XDesktop(const QByteArray &display = {});
    ~XDesktop();
    XDesktop(const XDesktop &) = delete;
    XDesktop &operator=(const XDesktop &) = delete;
    bool ok() const { return m_root != 0; }

    QImage grab(const QRect &r) const;
    QImage grabScreen() const;
    // The mapped windows of that title anywhere under the root (inside a manager's frame
    // too), in screen coordinates.
    QList<QPair<Window, QRect>> windowsTitled(const QByteArray &title) const;
    QRect unitedRect(const QByteArray &title) const;
    // Left alone by the window manager: not framed and not in its client list, which is
    // what taskbars list.
    bool unmanaged(Window w) const;
    // A window manager names itself on the root window.
    bool managerUp() const;
    // A compositing manager owns the first screen's compositing selection.
    bool compositorUp() const;

private:
    std::uint32_t atom(const char *name) const;
    QByteArray property(Window w, const char *name, std::uint32_t type) const;
    void collect(Window parent, const QByteArray &title, QList<QPair<Window, QRect>> &out, int depth) const;
    xcb_connection_t *m_c;
    Window m_root = 0;
    QSize m_size;
};
