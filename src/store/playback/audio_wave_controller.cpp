/*
 * Turns the playback position into the values the music animation draws with, and keeps the chosen
 * kind and the progress spectrum switch in settings rows. positionStep takes a level from the
 * waveform through levelAt and hands it to setValue, which maps it to amplitude and speed or to
 * the cover's scale. setValue ignores levels until init has started a kind that draws; reading the
 * rows with initDatabase sets the kind but does not start it.
 */
#include "store/playback/audio_wave_controller.h"

#include "quillon/util/async.h"
#include "quillon/util/setting_keys/playback.h"
#include "quillon/util/settings_rows.h"

AudioWaveController::AudioWaveController(QObject *parent)
    : QObject(parent)
{
}

// The codes are what the settings row holds and do not follow the enum's order: None is index 0
// but code "4". Changing one would make rows already saved read as another kind.
QString AudioWaveController::toCode(AudioWaveType_e type)
{
    switch (type) {
    case AudioWaveType_e::None: return QStringLiteral("4");
    case AudioWaveType_e::IOS_Siri_7: return QStringLiteral("1");
    case AudioWaveType_e::IOS_Siri_9: return QStringLiteral("2");
    case AudioWaveType_e::IconScale: return QStringLiteral("3");
    }
    return QStringLiteral("1");
}

// Searches by toCode, so the two directions cannot disagree: "2" gives IOS_Siri_9, while "9"
// matches nothing and falls through to the default.
AudioWaveType_e AudioWaveController::fromCode(const std::optional<QString> &code)
{
    for (auto t : {AudioWaveType_e::None, AudioWaveType_e::IOS_Siri_7, AudioWaveType_e::IOS_Siri_9,
                   AudioWaveType_e::IconScale})
        if (code && *code == toCode(t))
            return t;
    return AudioWaveType_e::IOS_Siri_7;
}

QString AudioWaveController::toLabel(AudioWaveType_e type)
{
    switch (type) {
    case AudioWaveType_e::None: return QStringLiteral("无");
    case AudioWaveType_e::IOS_Siri_7: return QStringLiteral("Siri-7");
    case AudioWaveType_e::IOS_Siri_9: return QStringLiteral("Siri-9");
    case AudioWaveType_e::IconScale: return QStringLiteral("鼓面");
    }
    return {};
}

QString AudioWaveController::toDepict(AudioWaveType_e type)
{
    switch (type) {
    case AudioWaveType_e::None:
        return QStringLiteral("• 不显示动效，但仍会提取音频信息用于『音乐进度条频谱』等功能，因此仍会有一些性能负担。\n"
                              "• 在『设置-插件』移除『音乐动效』插件可完全移除相关的功能和性能负担");
    case AudioWaveType_e::IconScale:
        return QStringLiteral("在播放页面时让歌曲图跟随音乐节奏振动，播放视频画面时将禁用该效果");
    case AudioWaveType_e::IOS_Siri_7:
    case AudioWaveType_e::IOS_Siri_9:
        break;
    }
    return {};
}

QList<AudioWaveController::PageRow_c> AudioWaveController::pageRows(std::optional<AudioWaveType_e> current)
{
    QList<PageRow_c> rows;
    for (AudioWaveType_e t : {AudioWaveType_e::None, AudioWaveType_e::IOS_Siri_7, AudioWaveType_e::IOS_Siri_9,
                              AudioWaveType_e::IconScale}) {
        // An empty current equals no kind, so every row then offers its use button.
        const bool inUse = current == t;
        rows << PageRow_c{t, toLabel(t), toDepict(t), inUse,
                          inUse ? QStringLiteral("正在使用") : QStringLiteral(" 使用 ")};
    }
    return rows;
}

QCoro::Task<> AudioWaveController::initDatabase()
{
    auto *rows = ISettingsRowsPort::get();
    if (!rows)
        co_return;
    auto reading = rows->getRows({WvnSettingKey::AudioWaveType, WvnSettingKey::ShowProgressWave});
    const auto values = co_await reading;
    // A failed or incomplete read leaves both fields as they were and emits nothing.
    if (!values || values->size() != 2)
        co_return;
    m_type = fromCode(values->at(0));
    // A missing row reads as off, which matches setShowProgressWave removing the row when it
    // switches off.
    m_showProgressWave = values->at(1) == QStringLiteral("true");
    emit typeChanged();
    emit showProgressWaveChanged();
}

void AudioWaveController::disposeController()
{
    m_hasDrawing = false;
    m_amplitude = 0;
    m_speed = 0;
    m_frequency = 0;
    m_color = QColor();
    m_scale = scaleRest;
    emit levelChanged();
}

void AudioWaveController::init(AudioWaveType_e type, bool save)
{
    // Must come before the kind's own values are set, since it resets speed, frequency and colour,
    // and a kind sets only those it needs.
    disposeController();
    m_type = type;
    switch (type) {
    case AudioWaveType_e::IOS_Siri_7:
        m_speed = 0.1;
        m_frequency = 6;
        m_color = QColor::fromRgba(0xFFA3B4CE);
        break;
    case AudioWaveType_e::IOS_Siri_9:
        m_speed = 0.2;
        break;
    case AudioWaveType_e::IconScale:
        m_scale = scaleRest;
        break;
    case AudioWaveType_e::None:
        break;
    }
    m_hasDrawing = type != AudioWaveType_e::None;
    // Frequency and colour are announced by this signal too, so it has to follow their assignment.
    emit typeChanged();
    emit levelChanged();
    if (save)
        if (auto *rows = ISettingsRowsPort::get())
            detach(rows->setRow(WvnSettingKey::AudioWaveType, toCode(type)), "AudioWaveController.init");
}

void AudioWaveController::setValue(double level)
{
    if (!m_hasDrawing)
        return;
    switch (m_type) {
    case AudioWaveType_e::None:
        return;
    case AudioWaveType_e::IOS_Siri_7:
        m_amplitude = level / 2;
        // The cap of 0.1 is reached at level 1; a level of 0.5 gives amplitude 0.25 and speed
        // 0.05.
        m_speed = qMin(level / 10, 0.1);
        break;
    case AudioWaveType_e::IOS_Siri_9:
        // Silence stays flat while a positive level is lifted by 0.3 up to 1. This adds to the
        // lift in positionStep: a column at 0.2 of the peak arrives here as 0.5 and gives
        // amplitude 0.8.
        m_amplitude = level > 0 ? qMin(level + 0.3, 1.0) : 0.0;
        m_speed = qMin(level / 6, 0.16);
        break;
    case AudioWaveType_e::IconScale:
        // Zero means rest, the middle of the scale range, and not the smallest cover.
        m_scale = level == 0 ? scaleRest : level;
        break;
    }
    emit levelChanged();
}

void AudioWaveController::setShowProgressWave()
{
    m_showProgressWave = !m_showProgressWave;
    emit showProgressWaveChanged();
    if (auto *rows = ISettingsRowsPort::get())
        detach(rows->setRow(WvnSettingKey::ShowProgressWave,
                            m_showProgressWave ? std::optional<QString>(QStringLiteral("true")) : std::nullopt),
               "AudioWaveController.setShowProgressWave");
}

// Picks the column by position and divides it by the highest column. With 100 columns, 12345 ms
// gives 123, which wraps to column 23.
std::optional<double> AudioWaveController::levelAt(qint64 positionMs, const WvnAudioWaveImage_c &wave)
{
    const qsizetype columns = wave.list.size();
    if (columns == 0)
        return std::nullopt;
    // whole tenths of a second, wrapping past the last column
    qint64 column = (positionMs * 1000 / 100000) % columns;
    // The remainder keeps the sign of a negative position: -250 ms gives -2, which becomes column
    // 98 of 100.
    if (column < 0)
        column += columns;
    qint64 top = 0;
    for (qint64 v : wave.list)
        top = qMax(top, v);
    // A waveform of zeros has no peak to divide by and counts as silence.
    if (top <= 0)
        return 0.0;
    return double(wave.list[column]) / double(top);
}

void AudioWaveController::positionStep(qint64 positionMs, bool pageOpen, bool playing, const WvnAudioWaveImage_c &wave)
{
    if (!pageOpen || !playing || m_type == AudioWaveType_e::None)
        return;
    const std::optional<double> level = levelAt(positionMs, wave);
    if (!level)
        return;
    // Lifts quiet passages so they still move the drawing: 0.1 becomes 0.4, and 0.7 or more
    // becomes 1. Silence stays 0, which setValue treats apart.
    setValue(*level <= 0 ? 0.0 : qMin(*level + 0.3, 1.0));
}
