#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

class QQmlEngine;
class QJSEngine;

// The playback views' arithmetic for QML: the fills, rings, time texts, waveform
// preview points, equaliser slider and background colours. The views only draw.
class WvnPlaybackViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // the drag preview every progress bar shows: -1 for none
    Q_PROPERTY(double viewValue READ viewValue NOTIFY viewValueChanged)
public:
    static WvnPlaybackViews *create(QQmlEngine *, QJSEngine *);
    static WvnPlaybackViews &get();
    ~WvnPlaybackViews() override;

    double viewValue() const { return m_viewValue; }
    // A drag shows its fraction; 300 ms after the last move the position shows again.
    Q_INVOKABLE void previewDrag(double fraction);
    void clearPreview();

    Q_INVOKABLE double playedFill(double positionMs, double durationMs, bool isBuffering) const;
    Q_INVOKABLE double bufferedFill(double bufferFraction, bool isBuffering) const;
    Q_INVOKABLE int ringProgress(double fraction) const;
    Q_INVOKABLE double sweepAngle(double progress) const;
    Q_INVOKABLE QString timeText(double ms, bool minuteLayout) const;
    Q_INVOKABLE QString bubbleText(double durationMs, double fraction) const;
    Q_INVOKABLE QVariantList wavePoints(const QVariantList &levels, double barWidth) const;
    Q_INVOKABLE double waveTop(const QVariantList &points) const;
    Q_INVOKABLE int hoveredIndex(int points, double fraction) const;
    Q_INVOKABLE int playIndex(int points, double positionMs, double durationMs) const;
    Q_INVOKABLE double gainFill(double value, double min, double max) const;
    Q_INVOKABLE double gainAt(double fraction, double min, double max) const;
    Q_INVOKABLE QString gainText(double value) const;
    // background colours of a palette (invalid colours are absent)
    Q_INVOKABLE QVariantList gradientColors(const QVariantList &palette, bool isDay) const;
    Q_INVOKABLE QColor maskTileColor(int index, const QVariantList &palette) const;
    Q_INVOKABLE int maskTilesAcross(double widthUnits) const;

    // the cover icon: {rotate, pulse}, and where a paused turn settles (0 or 1)
    Q_INVOKABLE QVariantMap iconMotion(bool circle, bool rotateSetting, bool pulseSetting) const;
    Q_INVOKABLE double settleTurn(double turn) const;
    // a weather scene by its type's name, and `count` particles' seeds {x, delay, speed, size} in 0..1
    Q_INVOKABLE QVariantMap weatherScene(const QString &name) const;
    Q_INVOKABLE QVariantList particleSeeds(int count) const;
    // the music animation's curves
    Q_INVOKABLE QVariantList siriCurve(double width, double height, double amplitude, double frequency,
                                       double phase, double attenuation) const;
    Q_INVOKABLE QVariantList siri7Lines() const;
    Q_INVOKABLE QVariantList siri9Curves() const;

signals:
    void viewValueChanged();

private:
    explicit WvnPlaybackViews(QObject *parent = nullptr);
    double m_viewValue = -1;
    class Debounce;
    std::unique_ptr<Debounce> m_debounce;
};
