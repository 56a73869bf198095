#pragma once

#include "manager/audio_wave_image.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace WvnAudioWave {
Q_NAMESPACE
// The music animation's kinds, in the order the page lists them.
enum class AudioWaveType_e { None, IOS_Siri_7, IOS_Siri_9, IconScale };
Q_ENUM_NS(AudioWaveType_e)
} // namespace WvnAudioWave
using WvnAudioWave::AudioWaveType_e;

// The music animation: the chosen kind and the values its drawing follows (a Siri
// style waveform's amplitude and speed, or the cover's beat scale), fed with the
// level of the song's waveform at the playback position.
class AudioWaveController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int type READ typeIndex NOTIFY typeChanged)
    Q_PROPERTY(bool showProgressWave READ showProgressWave NOTIFY showProgressWaveChanged)
    Q_PROPERTY(double amplitude READ amplitude NOTIFY levelChanged)
    Q_PROPERTY(double speed READ speed NOTIFY levelChanged)
    Q_PROPERTY(double frequency READ frequency NOTIFY typeChanged)
    Q_PROPERTY(QColor color READ color NOTIFY typeChanged)
    // IconScale: 0..1, the cover's scale runs from 0.8 to 1.2 over it; 0.5 at rest
    Q_PROPERTY(double scale READ scale NOTIFY levelChanged)
public:
    static constexpr qint64 scaleAnimationMs = 100;
    static constexpr double scaleRest = 0.5;

    explicit AudioWaveController(QObject *parent = nullptr);

    // "1".."4"; any other code or none reads as IOS_Siri_7
    static QString toCode(AudioWaveType_e type);
    static AudioWaveType_e fromCode(const std::optional<QString> &code);
    static QString toLabel(AudioWaveType_e type);
    // The page's secondary text of a kind ("" for the kinds without one).
    static QString toDepict(AudioWaveType_e type);
    // The page's button of a kind: the kind in use reads "正在使用" and is inert.
    struct PageRow_c {
        AudioWaveType_e type;
        QString label;
        QString depict;
        bool inUse = false;
        QString button;
    };
    // The four kinds in order; none in use without a controller.
    static QList<PageRow_c> pageRows(std::optional<AudioWaveType_e> current);

    // Reads the kind and the spectrum switch in one request.
    QCoro::Task<> initDatabase();
    // Releases the previous kind's drawing values and starts the kind's own.
    void init(AudioWaveType_e type, bool save);
    void disposeController();
    void setValue(double level);
    // On: "true" in its row; off: the row is removed.
    void setShowProgressWave();

    // The waveform's column at a position (tenths of a second, wrapping around), and
    // its level against the largest count; none without columns.
    static std::optional<double> levelAt(qint64 positionMs, const WvnAudioWaveImage_c &wave);
    // The position step: fed only while the page is open and the song plays.
    void positionStep(qint64 positionMs, bool pageOpen, bool playing, const WvnAudioWaveImage_c &wave);

    AudioWaveType_e type() const { return m_type; }
    int typeIndex() const { return int(m_type); }
    bool showProgressWave() const { return m_showProgressWave; }
    bool hasDrawing() const { return m_hasDrawing; }
    double amplitude() const { return m_amplitude; }
    double speed() const { return m_speed; }
    double frequency() const { return m_frequency; }
    QColor color() const { return m_color; }
    double scale() const { return m_scale; }

signals:
    void typeChanged();
    void showProgressWaveChanged();
    void levelChanged();

private:
    AudioWaveType_e m_type = AudioWaveType_e::IOS_Siri_7;
    bool m_showProgressWave = false;
    bool m_hasDrawing = false;
    double m_amplitude = 0;
    double m_speed = 0;
    double m_frequency = 0;
    QColor m_color;
    double m_scale = scaleRest;
};
