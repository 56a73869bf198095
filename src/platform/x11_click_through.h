#pragma once

// A window transparent for input on X11 lets the clicks through itself only: a
// reparenting window manager's frame around it (openbox's, say) still takes them. Once
// installed, each such window's frame, and any window the manager puts between, is made
// transparent for input too, as soon as the window is framed. Nothing elsewhere.
namespace X11ClickThrough {
void install();
}
