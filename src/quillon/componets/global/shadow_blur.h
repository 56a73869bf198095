#pragma once

#include <QColor>
#include <QImage>

// Blurred shadows drawn on the CPU, alike for boxes and texts and on every scene-graph
// backend: a shape's coverage mask, blurred by a Gaussian, in the shadow's colour.
namespace ShadowBlur {

// A style's blur radius as the Gaussian's sigma (0.57735 · radius + 0.5; 0 for none).
double sigmaOf(double blurRadius);
// How far a blur of that radius spreads beyond the shape: 3 sigma.
double reachOf(double blurRadius);
// The coverage of an Alpha8 mask blurred by a Gaussian of `sigma` (pixels of the mask),
// in the colour, as a premultiplied image of the mask's size. The mask needs room for
// the spread: beyond its edges counts as empty.
QImage coloured(const QImage &mask, const QColor &color, double sigma);

} // namespace ShadowBlur
