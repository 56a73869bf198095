/*
 * Turns positions, waveform levels and gains into the fills, indexes, texts and colours that the
 * progress views draw. The functions are static and keep no state, so they can be called in any
 * order. For the waveform preview, wavePoints reduces the levels to bars, waveTop finds their
 * scale, and hoveredIndex and playIndex map a fraction or a time onto the same number of bars.
 */
#include "store/playback/audio_progress.h"

#include "quillon/store/theme.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

double AudioProgressMath::playedFill(double viewValue, qint64 positionMs, qint64 durationMs, bool isBuffering)
{
    if (viewValue >= 0)
        return qBound(0.0, viewValue, 1.0);
    // Both times are cut to whole seconds, so the fill moves in one-second steps: 90500 of 200000
    // ms gives 90 / 200 = 0.45. The check below also keeps the divisor from being zero.
    const qint64 durationS = durationMs / 1000;
    if (durationS < 1)
        return isBuffering ? 0.0 : 0.5;
    const qint64 positionS = qMax<qint64>(0, positionMs) / 1000;
    return qBound(0.0, double(positionS) / double(durationS), 1.0);
}

double AudioProgressMath::bufferedFill(double bufferFraction, bool isBuffering)
{
    if (bufferFraction > 0)
        return qMin(bufferFraction, 1.0);
    return isBuffering ? 0.0 : 0.77;
}

int AudioProgressMath::ringProgress(double fraction)
{
    // The cast cuts off the fraction, so 0.999 gives 99 and the ring is full only at 1.
    return qBound(0, int(fraction * 100), 100);
}

double AudioProgressMath::sweepAngle(double progress)
{
    return progress / 50.0 * M_PI;
}

QString AudioProgressMath::timeText(qint64 ms, bool minuteLayout)
{
    const qint64 total = qMax<qint64>(0, ms) / 1000;
    const qint64 seconds = total % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // The padding is a minimum width and never shortens, so 125 minutes reads "125:00".
    if (minuteLayout)
        return two(total / 60) + QLatin1Char(':') + two(seconds);
    const qint64 hours = total / 3600;
    // For 5257 seconds there are 87 full minutes; less the whole hour that leaves 27, hence
    // "1:27:37".
    const qint64 minutes = total / 60 % 60;
    const QString ms_ = two(minutes) + QLatin1Char(':') + two(seconds);
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + ms_ : ms_;
}

QString AudioProgressMath::bubbleText(qint64 durationMs, double fraction)
{
    return timeText(qint64(double(durationMs) * qBound(0.0, fraction, 1.0)), false);
}

QList<double> AudioProgressMath::wavePoints(const QList<qint64> &levels, double barWidth)
{
    const qsizetype length = levels.size();
    // Never more points than levels, so the step below is at least 1. Ten levels on a 16 pixel bar
    // give 4 points and a step of 2.5, with buckets 0-1, 2-4, 5-6 and 7-9.
    const qsizetype n = qMin<qsizetype>(length, qMax<qint64>(0, qint64(barWidth)) / 4);
    QList<double> points;
    if (n <= 0)
        return points;
    points.reserve(n);
    const double step = double(length) / double(n);
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype s = qsizetype(step * double(i));
        // the last bucket runs to the end of the list, its last sample included
        const qsizetype e = qMin(length, qsizetype(step * double(i + 1)));
        if (s + 1 < e) {
            double sum = 0;
            for (qsizetype k = s; k < e; ++k)
                sum += double(levels[k]);
            points << sum / double(e - s);
        } else {
            points << double(levels[s]);
        }
    }
    return points;
}

double AudioProgressMath::waveTop(const QList<double> &points)
{
    // Starting at 1 keeps the result usable as a divisor when the list is empty or all zero.
    double top = 1;
    for (double p : points)
        top = qMax(top, p);
    return top;
}

int AudioProgressMath::hoveredIndex(int points, double fraction)
{
    return int(double(points) * qBound(0.0, fraction, 1.0));
}

int AudioProgressMath::playIndex(int points, qint64 positionMs, qint64 durationMs)
{
    if (durationMs <= 0)
        return -1;
    // Multiplied in 64 bits before dividing, so the ratio is not cut to 0: 50 points at 30000 of
    // 120000 ms give 12.
    return int(qint64(points) * qMax<qint64>(0, positionMs) / durationMs);
}

double AudioProgressMath::gainFill(double value, double min, double max)
{
    if (max <= min)
        return 0;
    return qBound(0.0, (value - min) / (max - min), 1.0);
}

double AudioProgressMath::gainAt(double fraction, double min, double max)
{
    // The inverse of gainFill: from -12 to 12 a gain of 6 fills 0.75, and 0.75 * 24 - 12 is 6
    // again.
    return qBound(0.0, fraction, 1.0) * (max - min) + min;
}

QString AudioProgressMath::gainText(double value)
{
    return QString::number(value, 'f', 1) + QStringLiteral(" db");
}

double AudioProgressMath::contrast(const QColor &a, const QColor &b)
{
    return myContrastRatio(a, b);
}

QList<QColor> AudioProgressMath::playedGradient(const QList<QColor> &themeGradient, const QColor &accent,
                                                const QColor &track)
{
    const QColor base = track.isValid() ? track : QColor(Qt::white);
    const auto standsOut = [&](const QColor &c) { return contrast(c, base) >= fillContrast; };
    // The emptiness test is needed because all_of is true for an empty list, which would return a
    // gradient without colours.
    if (!themeGradient.isEmpty() && std::all_of(themeGradient.begin(), themeGradient.end(), standsOut))
        return themeGradient;
    if (accent.isValid() && standsOut(accent))
        return {accent, accent};
    QColor c = accent.isValid() ? accent.toHsl() : QColor(Qt::gray).toHsl();
    // towards the end of the lightness scale away from the track, keeping the hue
    const bool lighter = myRelativeLuminance(base) < 0.18;
    // Fifty steps of 0.02 cover the whole lightness scale, so the loop ends at the latest at its
    // far end.
    for (int i = 0; i < 50 && !standsOut(c); ++i) {
        const double l = std::clamp(c.lightnessF() + (lighter ? 0.02 : -0.02), 0.0, 1.0);
        c.setHslF(c.hslHueF(), c.hslSaturationF(), l, c.alphaF());
    }
    // Either end clears the required 3: at a luminance of 0.18 white gives 1.05 / 0.23 and black
    // 0.23 / 0.05, both about 4.6.
    if (!standsOut(c))
        c = lighter ? QColor(Qt::white) : QColor(Qt::black);
    const QColor fill = c.toRgb();
    return {fill, fill};
}

QList<double> AudioProgressMath::waveChart(const QList<qint64> &levels)
{
    const qsizetype n = levels.size();
    QList<double> out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        // The weights add up to 1.8, so five counts of 10 become 10, 10, 18, 10, 10. Lists shorter
        // than five come back unchanged.
        if (i > 1 && i < n - 2)
            out << 0.25 * double(levels[i - 2]) + 0.4 * double(levels[i - 1]) + 0.5 * double(levels[i])
                    + 0.4 * double(levels[i + 1]) + 0.25 * double(levels[i + 2]);
        else
            out << double(levels[i]);
    }
    return out;
}
