/*
 * Lets clicks pass through the window manager's frame around windows flagged as transparent for
 * input. The frame is a separate X window that would still catch the mouse, so an event filter
 * waits until such a window is reparented and then empties the input shape of its ancestors.
 * Installing it needs a running QGuiApplication, and reparenting that happened earlier is not made
 * up for.
 */
#include "platform/x11_click_through.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Every ancestor of `window` below the root: its input shape is made empty.
void clearFrames(xcb_connection_t *c, xcb_window_t window)
{
    // Each level costs a round trip to the server; the climb ends below the root or after eight
    // levels.
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == XCB_NONE || parent == root)
            break;
        // Zero rectangles make an empty input region; what the frame draws is unchanged.
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, parent, 0, 0, 0,
                             nullptr);
        window = parent;
    }
    xcb_flush(c);
}

class ReparentFilter final : public QAbstractNativeEventFilter {
public:
    xcb_connection_t *c = nullptr;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit only marks events sent by another client, so it is masked off.
        if ((event->response_type & 0x7f) != XCB_REPARENT_NOTIFY)
            return false;
        const xcb_window_t framed = reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window;
        // The handle is tested first because winId() would create a missing native window.
        for (QWindow *w : QGuiApplication::allWindows())
            if (w->handle() && w->winId() == framed && w->flags().testFlag(Qt::WindowTransparentForInput))
                clearFrames(c, framed);
        // False lets Qt process the event as well.
        return false;
    }
};

} // namespace

void X11ClickThrough::install()
{
    static ReparentFilter filter;
    // A connection already set means the filter is installed, so later calls do nothing.
    if (filter.c || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    filter.c = x11 ? x11->connection() : nullptr;
    if (filter.c)
        qGuiApp->installNativeEventFilter(&filter);
}
