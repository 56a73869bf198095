#pragma once

#include <QString>

// Which scene graph draws the desktop lyric. The lines fly all the time, so a GL
// rasteriser in software redraws the whole window on every frame; Qt's software
// renderer repaints only what moved, at a tenth of the cost there.
namespace OverlayRender {

// A GL renderer string of a rasteriser that runs on the CPU (llvmpipe, softpipe, swrast…).
bool isSoftwareGl(const QString &renderer);

// Before the first window: the software renderer when GL is missing or drawn on the
// CPU; a renderer named in QT_QUICK_BACKEND stays as given.
void choose();

} // namespace OverlayRender
