#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include "quillon/store/theme.h"
#include "store/playback/audio_wave_controller.h"

#include <QMetaObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;
class AudioStore;
class MyRoute_c;
class PlaylistStore;
class SettingStore;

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
    // A bar's tap or drag seeks the player it shows: the real player, the now-playing
    // feed, or a page's own player with a seek(fraction, checkEnd) of its own.
    Q_INVOKABLE void seek(QObject *player, double fraction, bool checkEnd);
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
    // The played fill's colours for a theme: one that stands out on the theme's track
    // (on the page's background where the track has no colour).
    static QList<QColor> playedColours(const MyThemeData_c &theme);
    // The now-playing page's waveform overlay for a music-animation type (-1 without the
    // plug-in) and the song's waveform columns: 1 the iOS-7 lines, 2 the iOS-9 curves,
    // 0 nothing (none, the cover's beat, or no waveform yet).
    static int overlayKindOf(int type, int columns);
    Q_INVOKABLE int waveOverlayKind(int type, int columns) const { return overlayKindOf(type, columns); }
    Q_INVOKABLE QVariantList playedGradient(const MyThemeData_c &theme) const;
    // The waveform page's chart: each point smoothed with its two neighbours each side.
    Q_INVOKABLE QVariantList waveChart(const QVariantList &levels) const;
    // background colours of a palette (invalid colours are absent)
    Q_INVOKABLE QVariantList gradientColors(const QVariantList &palette, bool isDay) const;
    Q_INVOKABLE QColor maskTileColor(int index, const QVariantList &palette) const;
    // The same field blurred on the CPU, for scenes that draw no blur: a picture URL
    // for a view of that size in pixels ("" for none).
    Q_INVOKABLE QString blurredField(const QVariantList &palette, double width, double height, double unit) const;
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

// What the playback views show of the real player, so that a page drops them in with
// no wiring: the player's values under the names the views read (current, duration,
// cacheLength, isLoading), the current song, its cover, its waveform and the time
// layout. The root binds the stores once they exist; unbound, every value is at rest.
class WvnNowPlaying : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool bound READ bound NOTIFY boundChanged)
    Q_PROPERTY(double current READ current NOTIFY currentChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double cacheLength READ cacheLength NOTIFY cacheLengthChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(double sid READ sid NOTIFY songChanged) // -1 without a song
    Q_PROPERTY(QString name READ name NOTIFY songChanged)
    Q_PROPERTY(QString artist READ artist NOTIFY songChanged)
    // the cover's picture URL ("" without one) and a key that changes when it must reload
    Q_PROPERTY(QString cover READ cover NOTIFY coverChanged)
    Q_PROPERTY(QString coverKey READ coverKey NOTIFY coverChanged)
    // the playing song's waveform levels ([] while unknown)
    Q_PROPERTY(QVariantList wave READ wave NOTIFY waveChanged)
    // the progress bar may preview the waveform: the plug-in's controller asks for it
    Q_PROPERTY(bool progressWave READ progressWave NOTIFY waveControllerChanged)
    Q_PROPERTY(AudioWaveController *waveController READ waveController NOTIFY waveControllerChanged)
    Q_PROPERTY(bool minuteLayout READ minuteLayout NOTIFY settingsChanged)
    Q_PROPERTY(bool rotateSetting READ rotateSetting NOTIFY settingsChanged)
    Q_PROPERTY(bool pulseSetting READ pulseSetting NOTIFY settingsChanged)
public:
    static WvnNowPlaying *create(QQmlEngine *, QJSEngine *);
    static WvnNowPlaying &get();
    ~WvnNowPlaying() override;

    // Any store may be null; bind(nullptr, ...) unbinds. The cover opens the now-playing
    // page on `navigator` (none: it opens nothing).
    void bind(AudioStore *audio, PlaylistStore *playlist, SettingStore *settings, MyRoute_c *navigator = nullptr);
    void setWaveController(AudioWaveController *controller);

    bool bound() const;
    double current() const;
    double duration() const;
    double cacheLength() const;
    bool isLoading() const;
    bool playing() const;
    double sid() const;
    QString name() const;
    QString artist() const;
    QString cover() const;
    QString coverKey() const;
    QVariantList wave() const { return m_wave; }
    bool progressWave() const;
    AudioWaveController *waveController() const;
    bool minuteLayout() const;
    bool rotateSetting() const;
    bool pulseSetting() const;

    // A tap seeks exactly; a drag (checkEnd) stays 5 s off the end.
    Q_INVOKABLE void seek(double fraction, bool checkEnd);
    Q_INVOKABLE void playOrPause();
    // The now-playing page, from a clickable cover.
    Q_INVOKABLE void openPage();
    // The play button of a sheet's player block: its own song (the song's JSON text,
    // "" for none) starts in the current list when it is not the playing one; else
    // play or pause.
    Q_INVOKABLE void helpTap(const QString &songJson);
    enum class HelpAction_e { PlayOrPause, PlaySong };
    static HelpAction_e helpAction(std::optional<qint64> songSid, std::optional<qint64> currentSid);
    // The choice of the time layout; a chosen value is stored and rebuilds the application.
    Q_INVOKABLE void switchTimeType();
    // The music animation page: the kinds' rows {type, label, depict, inUse, button},
    // a kind chosen (inert for the one in use or without a controller), the spectrum switch.
    Q_INVOKABLE QVariantList audioWaveRows() const;
    Q_INVOKABLE void useAudioWave(int type);
    Q_INVOKABLE void toggleProgressWave();
    static QCoro::Task<> switchTimeTypeDo(SettingStore *settings);
    static QString timeTypeName(bool minuteLayout);
    static QString timeTypeExample(bool minuteLayout);

signals:
    void boundChanged();
    void currentChanged();
    void durationChanged();
    void cacheLengthChanged();
    void isLoadingChanged();
    void stateChanged();
    void songChanged();
    void coverChanged();
    void waveChanged();
    void waveControllerChanged();
    void settingsChanged();

private:
    explicit WvnNowPlaying(QObject *parent = nullptr);
    void reloadWave();
    void onAudioChanged(const QStringList &ids);

    QPointer<AudioStore> m_audio;
    QPointer<PlaylistStore> m_playlist;
    QPointer<SettingStore> m_settings;
    QPointer<MyRoute_c> m_navigator;
    QPointer<AudioWaveController> m_waveController;
    QList<QMetaObject::Connection> m_connections;
    QVariantList m_wave;
};
