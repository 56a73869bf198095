import Quillon

// The popup service's layer, loaded by its address (Main.qml) after the window's first
// frame: a type named in the window itself would compile with the window, before it.
MyPopupLayer {}
