#pragma once

#include "store/playback/music_warp_background.h"

#include <QByteArray>
#include <QColor>

#include <optional>

// The swatches of a picture: its dominant colour and the light and dark, vibrant
// and muted colours that stand out in it; a swatch the picture lacks is absent.
struct WvnPalette_c {
    std::optional<QColor> dominant;
    std::optional<QColor> lightVibrant;
    std::optional<QColor> darkVibrant;
    std::optional<QColor> lightMuted;
    std::optional<QColor> darkMuted;

    // From RGBA bytes, rows of width * 4 bytes; none for no pixels. Pure work, for a
    // worker thread.
    static std::optional<WvnPalette_c> fromRgba(const QByteArray &rgba, int width, int height);
    // The cover colours the theme store keeps: the dominant colour or 0xFF7CC4E5; the
    // vibrant ones, else the main colour 30 darker; the light muted one, else a
    // near-white from the light vibrant one; the dark muted one as it is.
    static WvnCoverColors_c coverColors(const WvnPalette_c &palette);
};
