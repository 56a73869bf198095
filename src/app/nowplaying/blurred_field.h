#pragma once

#include "store/playback/music_warp_background.h"

#include <QImage>
#include <QQuickImageProvider>
#include <QString>

#include <optional>

// The now-playing page's field of cover colours blurred soft, drawn on the CPU for
// scenes that draw no blur: the tiles painted a few pixels each, blurred there, and
// scaled up by the view. A palette and a size make one URL, so the image cache keeps
// one picture per cover and window size.
class BlurredField {
public:
    static const QString providerName; // "warpfield"

    struct Spec {
        int across = 1;
        int rows = 1;
        double radiusTiles = 0; // the blur's reach in tile widths
        WvnCoverColors_c palette;
    };

    // The field of a view `width` by `height` pixels with `unit` pixels to a design unit;
    // "" when there is nothing to draw.
    static QString url(const WvnCoverColors_c &palette, double width, double height, double unit);
    static std::optional<Spec> fromId(const QString &id);
    // The tiles as the blurred view lays them out, blurred, each tile 12 by 8 pixels.
    static QImage draw(const Spec &spec);
};

class BlurredFieldProvider final : public QQuickImageProvider {
public:
    BlurredFieldProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
