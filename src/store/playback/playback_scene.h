#pragma once

#include "store/playback/music_warp_background.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

// What the now-playing views animate, decided here so the views only draw: the
// cover icon's rotation and pulse, the weather scenes and the Siri-style curves.
class WvnPlaybackScene {
public:
    struct IconMotion {
        bool rotate = false;
        bool pulse = false;
        bool operator==(const IconMotion &) const = default;
    };
    // Rotation and pulse exist only for a circle, each under its own setting.
    static IconMotion iconMotion(bool circle, bool rotateSetting, bool pulseSetting);
    // Where a turn (0..1) settles when the song stops playing: past half a turn it
    // finishes the turn (1), otherwise it turns back to the start (0).
    static double settleTurn(double turn);

    // One weather scene: falling particles (snow or rain), clouds, a sun, haze.
    struct Weather {
        QString particle;      // "snow", "rain" or "" for none
        int particles = 0;     // how many fall at once
        int clouds = 0;        // cloud puffs drifting across
        bool sun = false;
        bool moon = false;
        bool lightning = false;
        double haze = 0;       // opacity of a veil over the sky, 0..1
        QColor skyTop;
        QColor skyBottom;
        QColor particleColor;
        QColor cloudColor;
        QColor hazeColor;
    };
    static Weather weather(WeatherType_e type);
    static Weather weather(const QString &name); // a weather type's name; none: a clear day

    // An iOS-7 style curve: the sine of `frequency` shifted by `phase`, damped towards
    // both ends, scaled by amplitude (0..1) over half the height and divided by the
    // curve's attenuation; `samples` points across the width.
    static QList<QPointF> siriCurve(double width, double height, double amplitude, double frequency, double phase,
                                    double attenuation, int samples);
    // The iOS-7 lines: attenuation and opacity of each, back to front.
    struct SiriLine {
        double attenuation;
        double opacity;
    };
    static const QList<SiriLine> &siri7Lines();
    // The iOS-9 curves: colour, frequency factor and phase offset of each.
    struct Siri9Curve {
        QColor color;
        double frequency;
        double phase;
        double amplitude;
    };
    static const QList<Siri9Curve> &siri9Curves();
};
