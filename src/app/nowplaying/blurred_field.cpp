/*
 * Draws the cover-colour field as a small picture that the view stretches. url() packs the tile
 * grid, the blur radius and five colours into an image URL; the engine hands the part after the
 * provider's name to requestImage(), which parses it with fromId() and paints it with draw(). The
 * URL is the only link between the two halves, so url() and fromId() must agree on the order and
 * form of its parts.
 */
#include "app/nowplaying/blurred_field.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

const QString BlurredField::providerName = QStringLiteral("warpfield");

namespace {

constexpr int kTileW = 12;
constexpr int kTileH = 8;
// Bounds what an id can ask for: 64 tiles each way is a picture of 768 by 512 pixels.
constexpr int kMaxTiles = 64;
// the blur the GPU draws, in pixels of the view
constexpr double kBlurRadius = 64;

QString colourText(const std::optional<QColor> &c)
{
    // no '#': it would start the URL's fragment
    return c ? c->name(QColor::HexArgb).mid(1) : QStringLiteral("none");
}

// ok is only ever cleared, never set, so one flag can gather the result of all five colours.
std::optional<QColor> colourOf(const QString &text, bool *ok)
{
    if (text == QLatin1String("none"))
        return std::nullopt;
    // QColor also reads shorter and longer hex forms; the length test admits only the eight digits
    // colourText() writes.
    const QColor c(QLatin1Char('#') + text);
    *ok = *ok && c.isValid() && text.size() == 8;
    return c;
}

// One pass of a box blur along rows (or columns), the edge pixels repeated.
void boxPass(std::vector<float> &px, int w, int h, int r, bool alongRows)
{
    const int n = alongRows ? w : h;
    const int lines = alongRows ? h : w;
    std::vector<float> line(size_t(n) * 4);
    for (int l = 0; l < lines; ++l) {
        // Finds the four floats of pixel i on the current line. Clamping i is what repeats the
        // edge pixels.
        const auto at = [&](int i) -> float * {
            i = std::clamp(i, 0, n - 1);
            const int x = alongRows ? i : l;
            const int y = alongRows ? l : i;
            return &px[(size_t(y) * w + x) * 4];
        };
        float sum[4] = {0, 0, 0, 0};
        for (int i = -r; i <= r; ++i)
            for (int c = 0; c < 4; ++c)
                sum[c] += at(i)[c];
        const float scale = 1.0f / float(2 * r + 1);
        // A running sum makes the cost independent of r. With r = 1 and values 3, 6, 9 it starts
        // at 3+3+6 = 12 and writes 4, then drops a 3, takes in the 9 and writes 18 / 3 = 6.
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < 4; ++c)
                line[size_t(i) * 4 + c] = sum[c] * scale;
            const float *out = at(i - r);
            const float *in = at(i + r + 1);
            for (int c = 0; c < 4; ++c)
                sum[c] += in[c] - out[c];
        }
        // Copied back only now, because the running sum still needs the unblurred values while the
        // line is worked out.
        for (int i = 0; i < n; ++i)
            std::copy_n(&line[size_t(i) * 4], 4, at(i));
    }
}

} // namespace

QString BlurredField::url(const WvnCoverColors_c &palette, double width, double height, double unit)
{
    // Written as negated comparisons so that NaN is refused too.
    if (!(width > 0) || !(height > 0) || !(unit > 0))
        return QString();
    const int across = MusicWarpBackgroundType_c::maskTilesAcross(width / unit);
    const double tileWidth = width / across;
    // Tiles are 1.5 times as wide as high, like kTileW to kTileH. Rounding up covers the bottom
    // edge: 10 tiles across 1200 pixels are 80 high, so a height of 700 needs 9 rows.
    const int rows = int(std::ceil(height / (tileWidth / 1.5)));
    const QStringList colours{colourText(palette.main), colourText(palette.lightVibrant), colourText(palette.darkVibrant),
                              colourText(palette.lightMuted), colourText(palette.darkMuted)};
    return QStringLiteral("image://%1/%2/%3/%4/%5")
        .arg(providerName)
        .arg(across)
        .arg(rows)
        .arg(kBlurRadius / tileWidth, 0, 'f', 3)
        .arg(colours.join(u','));
}

std::optional<BlurredField::Spec> BlurredField::fromId(const QString &id)
{
    const QStringList parts = id.split(u'/');
    if (parts.size() != 4)
        return std::nullopt;
    bool ok = true;
    bool okAcross = false, okRows = false, okRadius = false;
    Spec s;
    s.across = parts[0].toInt(&okAcross);
    s.rows = parts[1].toInt(&okRows);
    s.radiusTiles = parts[2].toDouble(&okRadius);
    const QStringList colours = parts[3].split(u',');
    // The negated radius test also catches NaN. These limits must hold before draw() sizes its
    // buffers from the numbers.
    if (!okAcross || !okRows || !okRadius || colours.size() != 5 || s.across < 1 || s.rows < 1
        || s.across > kMaxTiles || s.rows > kMaxTiles || !(s.radiusTiles >= 0) || s.radiusTiles > kMaxTiles)
        return std::nullopt;
    s.palette = {colourOf(colours[0], &ok), colourOf(colours[1], &ok), colourOf(colours[2], &ok),
                 colourOf(colours[3], &ok), colourOf(colours[4], &ok)};
    return ok ? std::optional<Spec>(s) : std::nullopt;
}

QImage BlurredField::draw(const Spec &spec)
{
    const int w = spec.across * kTileW;
    const int h = spec.rows * kTileH;
    QImage tiles(w, h, QImage::Format_ARGB32_Premultiplied);
    tiles.fill(Qt::transparent);
    {
        QPainter p(&tiles);
        // Tiles are numbered row by row from the top left; one without a colour stays transparent.
        for (int i = 0; i < spec.across * spec.rows; ++i)
            if (const auto c = MusicWarpBackgroundType_c::maskTileColor(i, spec.palette))
                p.fillRect((i % spec.across) * kTileW, (i / spec.across) * kTileH, kTileW, kTileH, *c);
    }
    // three box passes come close to a Gaussian whose spread is the box's radius
    const int r = int(std::lround(spec.radiusTiles * kTileW / 2));
    // The radius is half the reach in picture pixels: 0.533 tiles give 0.533 * 12 / 2, rounded to
    // 3. Below 1 there is nothing to blur.
    if (r < 1)
        return tiles;
    std::vector<float> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(tiles.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            float *o = &px[(size_t(y) * w + x) * 4];
            // The channels stay multiplied by alpha during the blur, so transparent tiles do not
            // darken their neighbours.
            o[0] = float(qAlpha(line[x]));
            o[1] = float(qRed(line[x]));
            o[2] = float(qGreen(line[x]));
            o[3] = float(qBlue(line[x]));
        }
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(px, w, h, r, true);
        boxPass(px, w, h, r, false);
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float *o = &px[(size_t(y) * w + x) * 4];
            const auto v = [](float f) { return std::clamp(int(std::lround(f)), 0, 255); };
            const int a = v(o[0]);
            // Rounding may lift a colour above its alpha, which a premultiplied pixel must not
            // have, hence the min.
            line[x] = qRgba(std::min(v(o[1]), a), std::min(v(o[2]), a), std::min(v(o[3]), a), a);
        }
    }
    return out;
}

BlurredFieldProvider::BlurredFieldProvider()
    // drawn on the engine's loader threads, never the UI thread
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

QImage BlurredFieldProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    // An id that does not parse gives a null image and an empty size.
    const auto spec = BlurredField::fromId(id);
    const QImage image = spec ? BlurredField::draw(*spec) : QImage();
    if (size)
        *size = image.size();
    return image;
}
