#pragma once

#include "manager/playback_settings.h"
#include "quillon/util/json_fwd.h"
#include "quillon/util/setting_codec.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace WvnAudioSettings {
Q_NAMESPACE

// When a playing video may switch to full screen by itself.
enum class MyAutoFullScreen_e { Never, AwalyWhenFullScreen, OnlyHFullScreen, OnlyVFullScreen };
Q_ENUM_NS(MyAutoFullScreen_e)

// The play model of the play queue; its stored codes differ from the order.
enum class MyPlayModel_e { Order, Only, Rand };
Q_ENUM_NS(MyPlayModel_e)

} // namespace WvnAudioSettings

using WvnAudioSettings::MyAutoFullScreen_e;
using WvnAudioSettings::MyPlayModel_e;

struct MyAudioSettingEnums {
    static int toCode(MyAutoFullScreen_e v);
    static std::optional<MyAutoFullScreen_e> autoFullScreenToEnum(qint64 code);
    static QString toName(MyAutoFullScreen_e v);

    static int toCode(MyPlayModel_e v);
    static std::optional<MyPlayModel_e> playModelToEnum(qint64 code);
    static QString toName(MyPlayModel_e v);
};

// How the video fits its area.
enum class WvnVideoFit_e { Contain, Cover, Fill, FitHeight, FitWidth, ScaleDown, None };

// The video display settings.
struct WvnVideoConfig_c {
    Q_GADGET
    Q_PROPERTY(int fit READ fitCode) // -1 for none

public:
    std::optional<WvnVideoFit_e> fit; // none is shown as contain

    int fitCode() const { return fit ? int(*fit) : -1; }
    bool operator==(const WvnVideoConfig_c &) const = default;

    // A missing key, a code outside 0 to 6 or a value that is not an integer gives no fit.
    static WvnVideoConfig_c fromJson(const Json &j);
    // Logs on the playlist store's logger and gives a record without fit for a text that is not an object.
    static WvnVideoConfig_c fromJsonStr(const QString &text);
    Json toJson() const;
};

// One equaliser band.
struct MyEQConfigItem_c {
    double centerFrequency = 0.0; // Hz
    double gain = 0.0;            // dB
    double width = 200.0;         // kept, not used in the filter
    QString width_type = QStringLiteral("h");

    static constexpr double minGain = -20;
    static constexpr double maxGain = 20;

    // A value of the wrong type, or a frequency below 0, throws; a missing key keeps
    // the default; a gain is clamped to its range, as every editor keeps it.
    static MyEQConfigItem_c fromJson(const Json &j);
    Json toJson() const;
    // The filter chain of the bands whose gain is a number other than 0.
    static QString toFilterChain(const QList<MyEQConfigItem_c> &bands);
};

// Hardware decoding values of the engine, in the order the settings list them.
struct MyMpvProperty_hwdec_e {
    static const QStringList values;
    static bool isKnown(const QString &value);
    static QString ToName(const QString &value);
    static QString toDepict(const QString &value);
};

// Fixed output sample rates, ascending; 0 leaves the rate to the engine.
struct MyMpvProperty_audioSamplerate_e {
    static const QList<int> values;
    static bool isKnown(int value);
    static QString ToName(int value);
};

// Anime4K shader chains for upscaling videos.
struct MyMpvProperty_Anime4K_e {
    static const QStringList modes; // "low1" to "high6", as the settings list them
    static QString toName(const QString &mode);
    // The shader files joined by ":", each under the "{?}" placeholder of the shader folder.
    static QString toContent(const QString &mode);
};

// The stored texts of the audio settings: enumerations as their codes, the video
// config as its JSON text.
template<> struct MySettingCodec<MyAutoFullScreen_e>
    : MySettingCodes<MyAutoFullScreen_e, &MyAudioSettingEnums::toCode, &MyAudioSettingEnums::autoFullScreenToEnum> {};
template<> struct MySettingCodec<MyVolumeFadeType_e>
    : MySettingCodes<MyVolumeFadeType_e, &WvnPlaybackEnums::toCode, &WvnPlaybackEnums::fadeToEnum> {};
template<> struct MySettingCodec<MyAudioGainSendBehavior_e>
    : MySettingCodes<MyAudioGainSendBehavior_e, &WvnPlaybackEnums::toCode, &WvnPlaybackEnums::gainBehaviorToEnum> {};
template<> struct MySettingCodec<MyAudioGainSendType_e>
    : MySettingCodes<MyAudioGainSendType_e, &WvnPlaybackEnums::toCode, &WvnPlaybackEnums::gainTypeToEnum> {};
template<> struct MySettingCodec<WvnVideoConfig_c> {
    static QString text(const WvnVideoConfig_c &c);
    static std::optional<WvnVideoConfig_c> value(const QString &text) { return WvnVideoConfig_c::fromJsonStr(text); }
};
