#pragma once

#include "store/shell/setting_store.h"

#include <QColor>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The animated weather scenes a now-playing background can show.
enum class WeatherType_e {
    heavySnow, middleSnow, lightSnow, cloudy, overcast, sunny,
    heavyRainy, cloudyNight, lightRainy, middleRainy, thunder, sunnyNight,
    hazy, foggy, dusty,
};

// The cover's palette as the theme store keeps it; a colour may be absent.
struct WvnCoverColors_c {
    std::optional<QColor> main;
    std::optional<QColor> lightVibrant;
    std::optional<QColor> darkVibrant;
    std::optional<QColor> lightMuted;
    std::optional<QColor> darkMuted;
};

// One stop of the gradient background: a colour with its opacity applied.
struct WvnGradientStop_c {
    QColor color;
    bool operator==(const WvnGradientStop_c &) const = default;
};

// The now-playing background types' texts and codes, the weather codes and the
// process-wide weather choice, and the colours the backgrounds draw with.
class MusicWarpBackgroundType_c {
public:
    static QString toName(MusicWarpBackgroundType_e type);
    static QString toDepict(MusicWarpBackgroundType_e type);
    // 1..4; any other code gives none
    static std::optional<MusicWarpBackgroundType_e> toEnum(qint64 code);
    static int toCode(MusicWarpBackgroundType_e type) { return int(type) + 1; }

    static int weatherTypeToInt(WeatherType_e type);
    static std::optional<WeatherType_e> weatherTypeToEnum(qint64 code);
    // The scene's name as the views know it ("heavySnow").
    static QString weatherTypeName(WeatherType_e type);

    static const QList<WeatherType_e> &dayChoices();
    static const QList<WeatherType_e> &nightChoices();
    static QList<WeatherType_e> lightWeather();
    static QList<WeatherType_e> nightWeather();

    // Splits into day and night choices in the given order (others dropped); refused,
    // changing nothing, when either part is empty. Otherwise the parts are used and
    // the whole list's codes are written to the row.
    static bool setUseWeatherType(const QList<WeatherType_e> &list);
    // The first call reads the stored choice; later calls wait for nothing.
    static QCoro::Task<> initUseWeatherType();
    // A random element of the day / night types in use.
    static WeatherType_e getLightWeather();
    static WeatherType_e getNightWeather();
    // Back to the defaults, not loaded (tests).
    static void resetForTests();

    // The row's text of a choice: a JSON array of codes.
    static QString weatherCodesText(const QList<WeatherType_e> &list);

    // The gradient background's stops for a palette under a day or a night theme.
    static QList<WvnGradientStop_c> gradientColors(const WvnCoverColors_c &palette, bool isDay);
    // The blurred field's tile i: a colour of the palette picked by a generator seeded
    // by the tile alone; none (transparent) when that colour is absent.
    static std::optional<QColor> maskTileColor(qint64 index, const WvnCoverColors_c &palette);
    // The tile grid: tiles across a width (each at most 400 units wide), and a tile's
    // height for that many across; the ratio of width to height is 1.5.
    static int maskTilesAcross(double widthUnits);
};
