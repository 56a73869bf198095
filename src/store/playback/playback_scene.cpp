/*
 * Works out, as plain values, what the now-playing views draw. Each result depends on the
 * arguments alone, and the two curve tables are built once and shared. A weather scene starts from
 * a day or night base that its own case then adjusts; the lookup by name ends in the same code.
 */
#include "store/playback/playback_scene.h"

#include <QtMath>

#include <cmath>

WvnPlaybackScene::IconMotion WvnPlaybackScene::iconMotion(bool circle, bool rotateSetting, bool pulseSetting)
{
    return IconMotion{circle && rotateSetting, circle && pulseSetting};
}

double WvnPlaybackScene::settleTurn(double turn)
{
    // Exactly 0.5 is not past the half, so it goes back to 0; 0.51 goes on to 1.
    return turn > 0.5 ? 1.0 : 0.0;
}

WvnPlaybackScene::Weather WvnPlaybackScene::weather(WeatherType_e type)
{
    using W = WeatherType_e;
    Weather w;
    // The rain and thunder scenes count as night too and get the dark sky, dimmer clouds and dark
    // haze; snow, fog and dust start from the day base.
    const bool night = type == W::heavyRainy || type == W::cloudyNight || type == W::lightRainy
        || type == W::middleRainy || type == W::thunder || type == W::sunnyNight;
    w.skyTop = night ? QColor(0xFF0D1B2A) : QColor(0xFF5EA4D8);
    w.skyBottom = night ? QColor(0xFF2B3A4E) : QColor(0xFFC9E4F5);
    w.cloudColor = night ? QColor(0x80A9B6C6) : QColor(0xD0FFFFFF);
    w.particleColor = QColor(0xE6FFFFFF);
    w.hazeColor = night ? QColor(0xFF39424E) : QColor(0xFFE6E2D6);
    switch (type) {
    case W::heavySnow: w.particle = QStringLiteral("snow"); w.particles = 90; w.clouds = 3; break;
    case W::middleSnow: w.particle = QStringLiteral("snow"); w.particles = 55; w.clouds = 2; break;
    case W::lightSnow: w.particle = QStringLiteral("snow"); w.particles = 28; w.clouds = 2; break;
    case W::cloudy: w.clouds = 4; w.sun = true; break;
    case W::overcast:
        w.clouds = 6;
        w.skyTop = QColor(0xFF8FA3B3);
        w.skyBottom = QColor(0xFFD5DDE3);
        break;
    case W::sunny: w.sun = true; w.clouds = 1; break;
    case W::heavyRainy: w.particle = QStringLiteral("rain"); w.particles = 110; w.clouds = 4; break;
    case W::cloudyNight: w.clouds = 4; w.moon = true; break;
    case W::lightRainy: w.particle = QStringLiteral("rain"); w.particles = 35; w.clouds = 3; break;
    case W::middleRainy: w.particle = QStringLiteral("rain"); w.particles = 70; w.clouds = 3; break;
    case W::thunder: w.particle = QStringLiteral("rain"); w.particles = 90; w.clouds = 5; w.lightning = true; break;
    case W::sunnyNight: w.moon = true; break;
    case W::hazy: w.sun = true; w.haze = 0.45; break;
    case W::foggy: w.clouds = 2; w.haze = 0.65; break;
    case W::dusty:
        w.haze = 0.5;
        w.hazeColor = QColor(0xFFC8A97E);
        w.particle = QStringLiteral("snow"); // slow drifting grains
        w.particles = 40;
        w.particleColor = QColor(0x99B08A5A);
        break;
    }
    // Set after the switch so that the four rain scenes share one colour in place of the white
    // base.
    if (type == W::middleRainy || type == W::heavyRainy || type == W::lightRainy || type == W::thunder)
        w.particleColor = QColor(0x99D6E4F0);
    return w;
}

WvnPlaybackScene::Weather WvnPlaybackScene::weather(const QString &name)
{
    // A code that weatherTypeToEnum does not know is skipped, and a name that matches no scene
    // falls through to sunny.
    for (int code : {10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 25, 30, 31, 32}) {
        const auto type = MusicWarpBackgroundType_c::weatherTypeToEnum(code);
        if (type && MusicWarpBackgroundType_c::weatherTypeName(*type) == name)
            return weather(*type);
    }
    return weather(WeatherType_e::sunny);
}

QList<QPointF> WvnPlaybackScene::siriCurve(double width, double height, double amplitude, double frequency,
                                           double phase, double attenuation, int samples)
{
    QList<QPointF> out;
    // A single sample would divide by zero in samples - 1, as a zero attenuation would below; such
    // input gives an empty list.
    if (samples < 2 || width <= 0 || height <= 0 || attenuation == 0)
        return out;
    out.reserve(samples);
    const double mid = height / 2;
    const double reach = mid - 2; // keeps the stroke inside the box
    for (int i = 0; i < samples; ++i) {
        // Runs from -2 to 2: five samples give -2, -1, 0, 1, 2.
        const double x = -2.0 + 4.0 * i / (samples - 1);
        // At x = 1 the factor is (4/5)^4, about 0.41; at x = 2 it is (4/20)^4 = 0.0016.
        const double damp = std::pow(4.0 / (4.0 + std::pow(x, 4)), 4.0); // 1 in the middle, ~0 at the ends
        // For a height of 40, mid is 20 and reach 18, so with amplitude and attenuation 1 y stays
        // within 2 to 38.
        const double y = mid + reach * amplitude * damp * std::sin(frequency * x - phase) / attenuation;
        out.append(QPointF(width * i / (samples - 1), y));
    }
    return out;
}

const QList<WvnPlaybackScene::SiriLine> &WvnPlaybackScene::siri7Lines()
{
    // A negative attenuation mirrors the curve about the middle line: -2 gives half the height
    // upside down, 1 the full height.
    static const QList<SiriLine> lines{{-2, 0.1}, {-6, 0.2}, {4, 0.4}, {2, 0.6}, {1, 1.0}};
    return lines;
}

const QList<WvnPlaybackScene::Siri9Curve> &WvnPlaybackScene::siri9Curves()
{
    static const QList<Siri9Curve> curves{{QColor(0xB30F52A9), 1.0, 0.0, 1.0},
                                          {QColor(0xB3AD394C), 1.4, 1.3, 0.8},
                                          {QColor(0xB330DC9B), 0.7, 2.6, 0.9}};
    return curves;
}
