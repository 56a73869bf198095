#pragma once

#include "overlay/overlay_ports.h"

#include <QFont>
#include <QPointer>
#include <QStringList>

#include <memory>

class QQuickWindow;

// Text laid out in the kit's font family.
class QtOverlayTextMeasurer final : public IOverlayTextMeasurer {
public:
    QSizeF measure(const QString &text, double pixelSize, bool bold, double shadowBlur) const override;
};

// The lyric window through Qt's window calls. It and its screen mask show only while the
// desktop composites: without a compositing manager their see-through pixels would be
// an opaque black layer over other programs.
class QtOverlayWindow final : public IOverlayWindow {
public:
    explicit QtOverlayWindow(QQuickWindow *window);
    QSizeF viewSize() const override;
    void setSize(QSize size) override;
    void setPosition(QPoint topLeft) override;
    void setScreenMask(QColor color) override;
    // A window drawn over this one at its place (the barrage band), kept above the mask too.
    void setAbove(QWindow *above) { m_above = above; }
    // The lyric is ready to be seen.
    void show();
    void setDesktopComposites(bool composites);
    ~QtOverlayWindow() override;

private:
    void apply();
    void raiseAbove();
    QPointer<QQuickWindow> m_window;
    QPointer<QWindow> m_above;
    std::unique_ptr<QQuickWindow> m_mask; // made when the mask is first shown
    QColor m_maskColor;
    bool m_shown = false;
    bool m_composites = true;
};

namespace WvnOverlayProcess {
// The window's flags: frameless, on top, clicks pass through, focus never taken, and
// left alone by the window manager: no frame of its own to take the clicks, no place in
// the taskbar, and it stays above the windows the manager stacks.
Qt::WindowFlags windowFlags();
// The port of "<marker> <port>"; none (and a log line) for anything else.
std::optional<quint16> portOf(const QStringList &args);
// The desktop lyric's process, in an application that exists: runs until the main
// process closes the connection or says to end; the exit code (0 whenever it ends).
int run(const QStringList &args);
} // namespace WvnOverlayProcess
