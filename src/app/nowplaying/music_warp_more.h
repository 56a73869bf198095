#pragma once

#include "app/shell/app_stores.h"

#include "quillon/util/async.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

class AudioStore;
class SettingStore;
class QQmlEngine;
class QJSEngine;

// What the more-actions sub-page shows, from the player's values at a moment.
namespace MusicWarpMoreText {
// The stream block's two lines; empty while the stream's format is unknown.
QStringList info(const QVariantMap &params, std::optional<double> bitrate, int forcedSampleRate);
// "125" for a volume of 1.25
QString volumeTag(double volume);
QString volumePercent(double volume); // "125%"
QString speed(double speed);           // "速度 1.00"
QString pitch(double pitch);           // "音调 1.00"
QString step(double seconds);          // "步长：5.0秒"
// The audio tracks of mpv's track list, and the one the selection names.
QVariantList audioTracks(const QVariantList &tracks);
QVariantMap currentAudioTrack(const QVariantMap &selection);
// "分轨 1.Main/2"; empty when the selection or the list is unknown
QString trackButton(const std::optional<QVariantMap> &selection, const std::optional<QVariantList> &tracks);
QString trackRow(const QVariantMap &track); // "1: Main", "auto: [无]（默认）"
QString trackLanguage(const QVariantMap &track);
QString deviceButton(const QString &name); // "输出设备 " and the name's first 6 characters
} // namespace MusicWarpMoreText

// The stepper sheets of the page: volume with gain, speed, pitch with its voice
// presets, and the seek step. Each applies a choice to the player or the audio store
// at once; the middle button (no value) sets the kind's default.
class MusicWarpMoreSheet final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString valueText READ valueText NOTIFY valueChanged)
    Q_PROPERTY(QString svgName READ svgName CONSTANT)
    Q_PROPERTY(double interval READ interval CONSTANT)
    Q_PROPERTY(double littleInterval READ littleInterval CONSTANT)
    // [{text, value}] under the stepper (the pitch's voices)
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)
public:
    enum class Kind { Volume, Speed, Pitch, Step };
    Q_ENUM(Kind)

    MusicWarpMoreSheet(Kind kind, AudioStore *audio, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    double value() const;
    QString valueText() const;
    QString svgName() const;
    double interval() const;
    double littleInterval() const;
    QVariantList presets() const;
    QString title() const;
    QString depict() const;

    // The value a choice sets: the kind's default without one, otherwise the value
    // rounded to hundredths (repeated steps never drift); the setters clamp it.
    static double target(Kind kind, const std::optional<double> &chosen);
    QCoro::Task<> apply(std::optional<double> chosen);
    // QML: a number, or null for the default
    Q_INVOKABLE void choose(const QVariant &value);

    static QCoro::Task<> show(Kind kind, AudioStore *audio);

signals:
    void valueChanged();

private:
    Kind m_kind;
    QPointer<AudioStore> m_audio;
};

// The more-actions sub-page's state: the player's and the stores' values as the page
// shows them, and its actions. Views bind it as the singleton MusicWarpMoreState.
class MusicWarpMore final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MusicWarpMoreState)
    QML_SINGLETON
    Q_PROPERTY(bool infoShown READ infoShown NOTIFY infoChanged)
    Q_PROPERTY(QStringList infoLines READ infoLines NOTIFY infoChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(QString volumeTag READ volumeTag NOTIFY volumeChanged)
    Q_PROPERTY(bool wakelock READ wakelock NOTIFY wakelockChanged)
    Q_PROPERTY(QString speedText READ speedText NOTIFY speedChanged)
    Q_PROPERTY(QString pitchText READ pitchText NOTIFY pitchChanged)
    Q_PROPERTY(QString trackText READ trackText NOTIFY infoChanged)
    Q_PROPERTY(QString deviceText READ deviceText NOTIFY infoChanged)
    Q_PROPERTY(bool deviceChoosable READ deviceChoosable NOTIFY infoChanged)
    Q_PROPERTY(QString stepText READ stepText NOTIFY stepChanged)
public:
    // Follows the audio and setting stores it is given (null: none).
    explicit MusicWarpMore(const AppStores &stores, QObject *parent = nullptr);
    // The engine's MusicWarpMoreState: the one the root provided for it, else (an engine of
    // a test's own) one over no stores that the engine owns.
    static MusicWarpMore *create(QQmlEngine *engine, QJSEngine *);
    // Makes this the MusicWarpMoreState of `engine`'s views.
    void provideTo(QQmlEngine *engine);

    bool infoShown() const { return !infoLines().isEmpty(); }
    QStringList infoLines() const;
    double volume() const;
    QString volumeTag() const { return MusicWarpMoreText::volumeTag(volume()); }
    bool wakelock() const;
    QString speedText() const;
    QString pitchText() const;
    QString trackText() const; // empty: no track button
    QString deviceText() const; // empty: no device button
    bool deviceChoosable() const;
    QString stepText() const;

    // The mute button: mutes a sounding player, restores a silent one.
    QCoro::Task<> muteTap();
    // The bar: 0..100 %, never the gain.
    QCoro::Task<> setVolumeFraction(double fraction);
    QCoro::Task<> seekBack();
    QCoro::Task<> seekForward();
    QCoro::Task<> toggleWakelock();
    QCoro::Task<> flushWakelock();
    // The simple choices; the chosen track or device goes to the engine.
    QCoro::Task<> chooseTrack();
    QCoro::Task<> chooseDevice();

    Q_INVOKABLE void tapMute();
    Q_INVOKABLE void barVolume(double fraction);
    Q_INVOKABLE void tapSeekBack();
    Q_INVOKABLE void tapSeekForward();
    Q_INVOKABLE void tapWakelock();
    // The page was built: follows the running stores when it follows none, and reads
    // the keep-awake state.
    Q_INVOKABLE void firstBuild();
    Q_INVOKABLE void tapTrack();
    Q_INVOKABLE void tapDevice();
    Q_INVOKABLE void tapClocking();
    // the stepper sheets: MusicWarpMoreSheet::Kind
    Q_INVOKABLE void showSheet(int kind);

signals:
    void infoChanged();
    void volumeChanged();
    void wakelockChanged();
    void speedChanged();
    void pitchChanged();
    void stepChanged();

private:
    QPointer<AudioStore> m_audio;
    QPointer<SettingStore> m_settings;
};
