/*
 * Turns an alpha mask into a blurred, single-coloured shadow image. The mask becomes floats from 0
 * to 1, is blurred in place by repeated box passes, and is then written out as premultiplied
 * colour. The output has the mask's size, so blur running past the edges is cut off; reachOf tells
 * how far it extends.
 */
#include "quillon/componets/global/shadow_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One pass of a box blur of radius r along rows (or columns), zeros beyond the edges.
void boxBlur(const std::vector<float> &src, std::vector<float> &dst, int w, int h, int r, bool horizontal)
{
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    const int step = horizontal ? 1 : w;
    const float scale = 1.0f / float(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        const int base = horizontal ? line * w : line;
        float acc = 0;
        // The sum starts with the window around pixel 0, that is pixels 0 to r. Each later step
        // adds one pixel and drops one, so the cost does not grow with the radius.
        for (int i = 0; i <= std::min(r, len - 1); ++i)
            acc += src[base + i * step];
        for (int i = 0; i < len; ++i) {
            dst[base + i * step] = acc * scale;
            const int add = i + r + 1;
            const int drop = i - r;
            if (add < len)
                acc += src[base + add * step];
            if (drop >= 0)
                acc -= src[base + drop * step];
        }
    }
}

// Three box blurs in each direction come within a few percent of a Gaussian.
void gaussianBlur(std::vector<float> &a, int w, int h, double sigma)
{
    const int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = int(std::floor(ideal));
    // Widths must be odd to centre on a pixel.
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    // The first m passes use the narrower box. For sigma 2, ideal is about 4.12, so the widths are
    // 3 and 5 and m is 2, giving radii 1, 1 and 2.
    const int m = int(std::round((12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4)));
    std::vector<float> tmp(a.size());
    for (int i = 0; i < n; ++i) {
        const int r = ((i < m ? wl : wu) - 1) / 2;
        // A radius of 0 would change nothing. Each full round ends back in a, so skipping one
        // leaves the result in place.
        if (r <= 0)
            continue;
        boxBlur(a, tmp, w, h, r, true);
        boxBlur(tmp, a, w, h, r, false);
    }
}

} // namespace

namespace ShadowBlur {

double sigmaOf(double blurRadius)
{
    // A radius of 10 gives a sigma of about 6.27 and a reach of about 18.8.
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

double reachOf(double blurRadius)
{
    return 3 * sigmaOf(blurRadius);
}

QImage coloured(const QImage &mask, const QColor &color, double sigma)
{
    const int w = mask.width(), h = mask.height();
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull() || out.isNull())
        return {};
    out.setDevicePixelRatio(mask.devicePixelRatio());
    const QImage alpha = mask.format() == QImage::Format_Alpha8 ? mask : mask.convertToFormat(QImage::Format_Alpha8);
    std::vector<float> a(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar *line = alpha.constScanLine(y);
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = line[x] / 255.0f;
    }
    // Sigma counts the mask's own pixels, not logical ones. At 0 the mask keeps its sharp edge.
    if (sigma > 0)
        gaussianBlur(a, w, h, sigma);
    const float ca = color.alphaF(), cr = color.redF(), cg = color.greenF(), cb = color.blueF();
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The running sums can drift slightly outside 0 to 1 by rounding, hence the clamp. The
            // colour parts are multiplied by the resulting alpha because the image format is
            // premultiplied.
            const float v = std::clamp(a[size_t(y) * w + x], 0.0f, 1.0f) * ca;
            line[x] = qRgba(int(cr * v * 255 + 0.5f), int(cg * v * 255 + 0.5f), int(cb * v * 255 + 0.5f),
                int(v * 255 + 0.5f));
        }
    }
    return out;
}

} // namespace ShadowBlur
