/*
 * Derives a small set of theme colours from a cover's RGBA pixels. fromRgba sorts sampled pixels
 * into buckets of similar colour, takes the fullest as dominant and lets best choose a swatch for
 * each of four targets. A swatch stays empty when no bucket lies in its ranges; coverColors then
 * fills most of those gaps from the colours that were found.
 */
#include "store/playback/cover_palette.h"

#include "quillon/util/global_util.h"

#include <QHash>

#include <cmath>

namespace {

struct Bucket {
    qint64 count = 0;
    qint64 r = 0, g = 0, b = 0;
    // Divides by count, so it needs a bucket holding at least one pixel; fromRgba creates a bucket
    // only when it adds one.
    QColor color() const { return QColor(int(r / count), int(g / count), int(b / count)); }
};

struct Target {
    // The lightness and saturation are the ideal that scores highest; the min and max pairs are
    // hard limits.
    double lightness;
    double minL, maxL;
    double minS, maxS;
    double saturation;
};

// One swatch: the bucket that best fits the target's lightness and saturation,
// weighted by how much of the picture it covers.
std::optional<QColor> best(const QList<Bucket> &buckets, qint64 total, const Target &t)
{
    std::optional<QColor> found;
    double bestScore = -1;
    for (const Bucket &bk : buckets) {
        const QColor c = bk.color();
        const double s = c.hslSaturationF();
        const double l = c.lightnessF();
        if (l < t.minL || l > t.maxL || s < t.minS || s > t.maxS)
            continue;
        // Lightness weighs 6, saturation 3 and coverage 1. For an ideal of lightness 0.74 and
        // saturation 1, a bucket at 0.70 and 0.8 covering a tenth scores 5.76 + 2.4 + 0.1 = 8.26.
        const double score = (1 - std::abs(s - t.saturation)) * 3 + (1 - std::abs(l - t.lightness)) * 6
            + double(bk.count) / double(total) * 1;
        if (score > bestScore) {
            bestScore = score;
            found = c;
        }
    }
    return found;
}

} // namespace

std::optional<WvnPalette_c> WvnPalette_c::fromRgba(const QByteArray &rgba, int width, int height)
{
    // The product is taken in 64 bits so large dimensions cannot overflow, and a buffer too short
    // for them is refused before any pixel is read.
    if (width <= 0 || height <= 0 || rgba.size() < qint64(width) * height * 4)
        return std::nullopt;
    // a sample grid of at most 112 x 112 is plenty for a cover
    const int stepX = qMax(1, width / 112);
    const int stepY = qMax(1, height / 112);
    QHash<int, Bucket> buckets;
    qint64 total = 0;
    const auto *p = reinterpret_cast<const uchar *>(rgba.constData());
    for (int y = 0; y < height; y += stepY) {
        for (int x = 0; x < width; x += stepX) {
            const uchar *px = p + (qint64(y) * width + x) * 4;
            // Pixels less than about half opaque count neither towards a bucket nor towards the
            // total.
            if (px[3] < 128)
                continue;
            // Five bits per channel, so shades within 8 steps can share a bucket: (255, 128, 7)
            // gives 31, 16 and 0, key 32256.
            const int key = (px[0] >> 3) << 10 | (px[1] >> 3) << 5 | (px[2] >> 3);
            Bucket &bk = buckets[key];
            ++bk.count;
            bk.r += px[0];
            bk.g += px[1];
            bk.b += px[2];
            ++total;
        }
    }
    if (total == 0)
        return std::nullopt;
    QList<Bucket> list = buckets.values();
    WvnPalette_c out;
    const Bucket *top = nullptr;
    for (const Bucket &bk : list)
        if (!top || bk.count > top->count)
            top = &bk;
    out.dominant = top->color();
    // Values follow Target's field order. Vibrant and muted ranges overlap from saturation 0.35 to
    // 0.4, so one bucket may fill both.
    out.lightVibrant = best(list, total, {0.74, 0.55, 1.0, 0.35, 1.0, 1.0});
    out.darkVibrant = best(list, total, {0.26, 0.0, 0.45, 0.35, 1.0, 1.0});
    out.lightMuted = best(list, total, {0.74, 0.55, 1.0, 0.0, 0.4, 0.3});
    out.darkMuted = best(list, total, {0.26, 0.0, 0.45, 0.0, 0.4, 0.3});
    return out;
}

WvnCoverColors_c WvnPalette_c::coverColors(const WvnPalette_c &p)
{
    WvnCoverColors_c c;
    c.main = p.dominant.value_or(QColor::fromRgba(0xFF7CC4E5));
    const QColor shifted = MyGlobalUtil_c::shiftColor(*c.main, -30);
    c.lightVibrant = p.lightVibrant.value_or(shifted);
    c.darkVibrant = p.darkVibrant.value_or(shifted);
    // Relies on lightVibrant being filled above, as the fallback is derived from it.
    c.lightMuted = p.lightMuted.value_or(MyGlobalUtil_c::awaySetColor(*c.lightVibrant));
    // Has no fallback, so it may stay empty for the reader to handle.
    c.darkMuted = p.darkMuted;
    return c;
}
