#pragma once

#include <optional>

// Whether the desktop blends a window's see-through pixels with what lies beneath: a
// compositing manager does; without one an X server shows those pixels black.
namespace DesktopCompositor {
// Wayland: always; X11: whether the _NET_WM_CM_S<screen> selection has an owner; none on
// a platform that draws nowhere on a desktop (offscreen).
std::optional<bool> present();
} // namespace DesktopCompositor
