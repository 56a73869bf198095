#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QtGlobal>

// The arithmetic of the progress views: the fills and rings, the time texts, the
// waveform preview's points and the equaliser band's slider. The views draw it.
class AudioProgressMath {
public:
    // Played fill: a drag preview (0 or more) wins; a duration under one second gives
    // 0 while buffering, else 0.5; otherwise whole seconds over whole seconds.
    static double playedFill(double viewValue, qint64 positionMs, qint64 durationMs, bool isBuffering);
    // Buffered fill: the fraction when above 0; else 0 while buffering, else 0.77.
    static double bufferedFill(double bufferFraction, bool isBuffering);
    // A ring's integer progress 0..100 of a fraction.
    static int ringProgress(double fraction);
    // The ring's sweep in radians: 100 is a full turn.
    static double sweepAngle(double progress);

    // Hours only when there is one, then two-digit minutes and seconds ("1:27:37",
    // "03:07"); with the minute layout total minutes ("87:37").
    static QString timeText(qint64 ms, bool minuteLayout);
    // The bubble over the bar: the duration times the fraction, default layout.
    static QString bubbleText(qint64 durationMs, double fraction);

    // The preview's points: at most one per 4 pixels of the bar, each the mean of its
    // bucket of the waveform; empty for an empty waveform or a bar under 4 pixels.
    static QList<double> wavePoints(const QList<qint64> &levels, double barWidth);
    // The largest point, at least 1.
    static double waveTop(const QList<double> &points);
    static int hoveredIndex(int points, double fraction);
    // -1 when the duration is unknown
    static int playIndex(int points, qint64 positionMs, qint64 durationMs);

    // The equaliser band: the fill of a gain, and the gain at a fraction of the bar.
    static double gainFill(double value, double min, double max);
    static double gainAt(double fraction, double min, double max);
    // "3.5 db"
    static QString gainText(double value);

    // The played fill's colours over a track of colour `track`: the theme's bar gradient
    // when every stop stands out on the track (3:1, as for any graphic), else the accent
    // when it does, else the accent made lighter on a dark track or darker on a light one
    // until it does (black or white at the end). A night theme's near-black gradient
    // would vanish on its dark track.
    static QList<QColor> playedGradient(const QList<QColor> &themeGradient, const QColor &accent, const QColor &track);
    // The contrast ratio of two opaque colours by their relative luminance, 1..21.
    static double contrast(const QColor &a, const QColor &b);
    static constexpr double fillContrast = 3.0;
    // The waveform page's heights: 0.25, 0.4, 0.5, 0.4, 0.25 of the counts around each
    // point whose two neighbours on both sides exist (1 < i < n - 2); the counts elsewhere.
    static QList<double> waveChart(const QList<qint64> &levels);
};
