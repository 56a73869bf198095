#pragma once

#include <QColor>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <optional>

// A see-through effect behind the main window's content.
enum class WindowEffectKind_e { Disabled, Transparent, Acrylic, Mica };

struct WindowEffect_c {
    WindowEffectKind_e kind = WindowEffectKind_e::Disabled;
    std::optional<QColor> tint; // Transparent only
    std::optional<bool> dark;   // none: the platform's default
    bool operator==(const WindowEffect_c &) const = default;
};

// Where the window effect goes. It keeps the request and applies what the platform can.
class IWindowEffectLayer {
public:
    virtual ~IWindowEffectLayer() = default;
    virtual void setEffect(const WindowEffect_c &effect) = 0;
    // What was asked last.
    virtual WindowEffect_c requested() const = 0;
    // What is in force.
    virtual WindowEffect_c applied() const = 0;
};

// The effect on a Qt window. Blurred backgrounds (acrylic, mica) have no form here;
// a transparent background shows through only under a compositor, so without one,
// and for the blurred kinds, the window keeps its own background.
class QtWindowEffectLayer final : public IWindowEffectLayer {
public:
    using CompositorCheck = std::function<bool()>;

    // `compositor` tells whether a compositor runs; the desktop is asked when none is given.
    explicit QtWindowEffectLayer(QWindow *window, CompositorCheck compositor = {});

    void setEffect(const WindowEffect_c &effect) override;
    WindowEffect_c requested() const override { return m_requested; }
    WindowEffect_c applied() const override { return m_applied; }

    // Wayland always composites; on X11 a compositor owns the _NET_WM_CM_S<screen> selection.
    static bool desktopHasCompositor();

private:
    QPointer<QWindow> m_window;
    CompositorCheck m_compositor;
    QColor m_ownColor; // the window's colour without an effect
    WindowEffect_c m_requested;
    WindowEffect_c m_applied;
};
