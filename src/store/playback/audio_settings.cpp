/*
 * Converts playback settings between their typed form and the text, codes and JSON in which they
 * are stored or handed to the engine. Enumerations pass through integer codes, records through
 * JSON objects, and engine values through fixed tables that also supply display names. An unknown
 * play model code gives an empty optional, whereas a malformed equaliser band throws, so whoever
 * reads a band list must catch. Equaliser bands become one filter text, and an Anime4K mode
 * becomes a file list whose folder placeholder the caller fills in. The tables are constant, so no
 * call affects a later one.
 */
#include "store/playback/audio_settings.h"

#include "entity/record_json.h"
#include "quillon/util/logger.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- enumerations

int MyAudioSettingEnums::toCode(MyAutoFullScreen_e v)
{
    // The 4 matches the four enumerators and must stay the same here and in autoFullScreenToEnum,
    // or the two directions would cover different ranges.
    return MyCodeFromOne<MyAutoFullScreen_e, 4>::toCode(v);
}

std::optional<MyAutoFullScreen_e> MyAudioSettingEnums::autoFullScreenToEnum(qint64 code)
{
    return MyCodeFromOne<MyAutoFullScreen_e, 4>::toEnum(code);
}

QString MyAudioSettingEnums::toName(MyAutoFullScreen_e v)
{
    switch (v) {
    case MyAutoFullScreen_e::Never:
        return QStringLiteral("从不");
    case MyAutoFullScreen_e::AwalyWhenFullScreen:
        return QStringLiteral("沉浸模式时");
    case MyAutoFullScreen_e::OnlyHFullScreen:
        return QStringLiteral("横屏沉浸模式时");
    case MyAutoFullScreen_e::OnlyVFullScreen:
        return QStringLiteral("竖屏沉浸模式时");
    }
    // Reached only for a number outside the enumerators, such as one made by a cast. Leaving out a
    // default case lets the compiler warn about an enumerator without a name.
    return {};
}

// Rand is stored as 2 and Only as 3, although Only is declared first. Casting the enumerator and
// adding one would therefore swap the two in stored rows. Keep this the exact inverse of
// playModelToEnum.
int MyAudioSettingEnums::toCode(MyPlayModel_e v)
{
    switch (v) {
    case MyPlayModel_e::Order:
        return 1;
    case MyPlayModel_e::Only:
        return 3;
    case MyPlayModel_e::Rand:
        return 2;
    }
    return 1;
}

std::optional<MyPlayModel_e> MyAudioSettingEnums::playModelToEnum(qint64 code)
{
    // The switch works on the full 64 bits, so 4294967297 is unknown here instead of wrapping
    // round to 1.
    switch (code) {
    case 1:
        return MyPlayModel_e::Order;
    case 2:
        return MyPlayModel_e::Rand;
    case 3:
        return MyPlayModel_e::Only;
    default:
        return std::nullopt;
    }
}

QString MyAudioSettingEnums::toName(MyPlayModel_e v)
{
    switch (v) {
    case MyPlayModel_e::Order:
        return QStringLiteral("循环播放");
    case MyPlayModel_e::Only:
        return QStringLiteral("单曲循环");
    case MyPlayModel_e::Rand:
        return QStringLiteral("随机播放");
    }
    return {};
}

// ---------------------------------------------------------------- video config

WvnVideoConfig_c WvnVideoConfig_c::fromJson(const Json &j)
{
    WvnVideoConfig_c c;
    // For a JSON value that is not an object, find gives end, so the caller gets a record without
    // fit and no exception.
    const auto it = j.find("fit");
    if (it != j.end() && it->is_number_integer()) {
        // The code is read as 64 bits and checked before the cast, so a large number cannot be
        // narrowed into the valid range. Code 6 gives the fit None, which is not the same as
        // having no fit.
        const qint64 code = it->get<qint64>();
        if (code >= 0 && code <= 6)
            c.fit = WvnVideoFit_e(code);
    }
    return c;
}

WvnVideoConfig_c WvnVideoConfig_c::fromJsonStr(const QString &text)
{
    return RecordJson::readObjectText<WvnVideoConfig_c>(text, &WvnVideoConfig_c::fromJson, [&](const std::exception &e) {
        EntityLog::playlistStore().severe(MyLogItem(QStringLiteral("Json 解析失败"), {EntityLog::what(e), text}));
    });
}

Json WvnVideoConfig_c::toJson() const
{
    Json j = Json::object();
    // An unset fit writes no key at all, so the empty record becomes {} and reads back as unset.
    if (fit)
        j["fit"] = int(*fit);
    return j;
}

QString MySettingCodec<WvnVideoConfig_c>::text(const WvnVideoConfig_c &c)
{
    return JsonHelper::dump(c.toJson());
}

// ---------------------------------------------------------------- equaliser band

namespace {

// The numbers of a band are reals, as toJson writes them.
double realMember(const Json &j, const char *key, double def)
{
    const auto it = j.find(key);
    // A null counts as missing. The JSON library also writes null for a double that is not finite.
    if (it == j.end() || it->is_null())
        return def;
    // An integer is refused as well: 100 throws while 100.0 is read. The library dumps a double
    // with its decimal point, so text written by toJson passes.
    if (!it->is_number_float())
        throw Json::type_error::create(302, std::string("type must be a real number, but is ") + it->type_name(),
                                       &*it);
    return it->get<double>();
}

} // namespace

MyEQConfigItem_c MyEQConfigItem_c::fromJson(const Json &j)
{
    // Without this check a number or an array would pass as a band made only of defaults, because
    // find reports every key as absent in it.
    if (!j.is_object())
        throw Json::type_error::create(302, std::string("type must be object, but is ") + j.type_name(), &j);
    MyEQConfigItem_c b;
    // The check that follows negates the comparison so that NaN fails too; a frequency of exactly
    // 0 is accepted.
    b.centerFrequency = realMember(j, "centerFrequency", b.centerFrequency);
    // a stored list reaches the engine as it is read: no frequency the editors refuse
    if (!(b.centerFrequency >= 0) || !std::isfinite(b.centerFrequency))
        throw Json::type_error::create(302, "a band's frequency must be a finite number of at least 0", &j);
    // A stored gain of 35.5 becomes 20 and one of -20.5 becomes -20, so an out-of-range gain is
    // corrected while a bad frequency is refused.
    b.gain = std::clamp(realMember(j, "gain", b.gain), minGain, maxGain);
    b.width = realMember(j, "width", b.width);
    b.width_type = JsonHelper::str(j, "width_type", b.width_type);
    return b;
}

Json MyEQConfigItem_c::toJson() const
{
    Json j = Json::object();
    j["centerFrequency"] = centerFrequency;
    j["gain"] = gain;
    j["width"] = width;
    j["width_type"] = width_type;
    return j;
}

// Bands of 100 Hz at 3, 1000 Hz at 0 and 8000 Hz at -2.5 give
// "equalizer=f=100.00:g=3.00,equalizer=f=8000.00:g=-2.50". An empty list, or one with only zero
// gains, gives an empty text.
QString MyEQConfigItem_c::toFilterChain(const QList<MyEQConfigItem_c> &bands)
{
    QStringList parts;
    for (const auto &b : bands) {
        // A band with gain 0 changes nothing and is left out; a value that is not finite would put
        // nan or inf into the filter text.
        if (!std::isfinite(b.gain) || b.gain == 0 || !std::isfinite(b.centerFrequency))
            continue;
        // The 'f' format avoids exponents, and arg writes a decimal point whatever the locale, so
        // no comma can be mistaken for the separator between filters.
        parts << QStringLiteral("equalizer=f=%1:g=%2").arg(b.centerFrequency, 0, 'f', 2).arg(b.gain, 0, 'f', 2);
    }
    return parts.join(u',');
}

// ---------------------------------------------------------------- engine value tables

const QStringList MyMpvProperty_hwdec_e::values{"no", "auto", "auto-safe", "auto-copy"};

bool MyMpvProperty_hwdec_e::isKnown(const QString &value)
{
    return values.contains(value);
}

QString MyMpvProperty_hwdec_e::ToName(const QString &value)
{
    if (value == u"no")
        return QStringLiteral("关闭");
    if (value == u"auto")
        return QStringLiteral("自动（尽力尝试）");
    if (value == u"auto-safe")
        return QStringLiteral("自动（更安全）");
    if (value == u"auto-copy")
        return QStringLiteral("自动（注重质量）");
    // An unknown value still gets a visible label here, while toDepict gives an empty text for it.
    return QStringLiteral("[未知]");
}

QString MyMpvProperty_hwdec_e::toDepict(const QString &value)
{
    if (value == u"no")
        return QStringLiteral("只使用软件解码，稳定，但消耗性能！");
    if (value == u"auto")
        return QStringLiteral("会尝试使用任何能被找到的硬件加速方式中的第一种");
    if (value == u"auto-safe")
        return QStringLiteral("仅尝试被认为是'可靠'的硬件加速方式");
    if (value == u"auto-copy")
        return QStringLiteral("部分硬件加速可能导致质量损失，这个模式更注重质量");
    return {};
}

const QList<int> MyMpvProperty_audioSamplerate_e::values{0, 44100, 48000, 88200, 96000, 176400, 192000};

bool MyMpvProperty_audioSamplerate_e::isKnown(int value)
{
    return values.contains(value);
}

QString MyMpvProperty_audioSamplerate_e::ToName(int value)
{
    // Negative values share the label of 0, though isKnown accepts only 0 among them.
    return value < 1 ? QStringLiteral("不启用") : QString::number(value);
}

namespace {

// One row of the mode table: the key, the UTF-8 display name, the subfolder of the shader files
// and their base names.
struct Anime4KMode {
    const char *mode;
    const char *name;
    const char *group;
    // toContent keeps this order in the file list, so moving an entry changes the chain the engine
    // receives.
    QStringList shaders;
};

// The table is built on the first call, so it does not depend on the initialisation order of other
// statics. It is never changed afterwards, which keeps the pointers from findMode valid.
const QList<Anime4KMode> &anime4KModes()
{
    static const QList<Anime4KMode> modes{
        {"low1", "低-A", "low",
         {"Clamp_Highlights", "Restore_CNN_M", "Upscale_CNN_x2_M", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
          "Upscale_CNN_x2_S"}},
        {"low2", "低-B", "low",
         {"Clamp_Highlights", "Restore_CNN_Soft_M", "Upscale_CNN_x2_M", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
          "Upscale_CNN_x2_S"}},
        {"low3", "低-C", "low",
         {"Clamp_Highlights", "Upscale_Denoise_CNN_x2_M", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
          "Upscale_CNN_x2_S"}},
        {"low4", "低-A+A", "low",
         {"Clamp_Highlights", "Restore_CNN_M", "Upscale_CNN_x2_M", "Restore_CNN_S", "AutoDownscalePre_x2",
          "AutoDownscalePre_x4", "Upscale_CNN_x2_S"}},
        {"low5", "低-B+B", "low",
         {"Clamp_Highlights", "Restore_CNN_Soft_M", "Upscale_CNN_x2_M", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
          "Restore_CNN_Soft_S", "Upscale_CNN_x2_S"}},
        {"low6", "低-C+A", "low",
         {"Clamp_Highlights", "Upscale_Denoise_CNN_x2_M", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
          "Restore_CNN_S", "Upscale_CNN_x2_S"}},
        {"high1", "高-A", "high",
         {"Clamp_Highlights", "Restore_CNN_VL", "Upscale_CNN_x2_VL", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
          "Upscale_CNN_x2_M"}},
        {"high2", "高-B", "high",
         {"Clamp_Highlights", "Restore_CNN_Soft_VL", "Upscale_CNN_x2_VL", "AutoDownscalePre_x2",
          "AutoDownscalePre_x4", "Upscale_CNN_x2_M"}},
        {"high3", "高-C", "high",
         {"Clamp_Highlights", "Upscale_Denoise_CNN_x2_VL", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
          "Upscale_CNN_x2_M"}},
        {"high4", "高-A+A", "high",
         {"Clamp_Highlights", "Restore_CNN_VL", "Upscale_CNN_x2_VL", "Restore_CNN_M", "AutoDownscalePre_x2",
          "AutoDownscalePre_x4", "Upscale_CNN_x2_M"}},
        {"high5", "高-B+B", "high",
         {"Clamp_Highlights", "Restore_CNN_Soft_VL", "Upscale_CNN_x2_VL", "AutoDownscalePre_x2",
          "AutoDownscalePre_x4", "Restore_CNN_Soft_M", "Upscale_CNN_x2_M"}},
        {"high6", "高-C+A", "high",
         {"Clamp_Highlights", "Upscale_Denoise_CNN_x2_VL", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
          "Restore_CNN_M", "Upscale_CNN_x2_M"}},
    };
    return modes;
}

// Gives null for an unknown mode and also for "no", which has no row.
const Anime4KMode *findMode(const QString &mode)
{
    for (const auto &m : anime4KModes())
        if (mode == QLatin1String(m.mode))
            return &m;
    return nullptr;
}

} // namespace

// Each key needs a row in anime4KModes; one without it would get an empty name and an empty chain.
const QStringList MyMpvProperty_Anime4K_e::modes{"low1",  "low2",  "low3",  "low4",  "low5",  "low6",
                                                  "high1", "high2", "high3", "high4", "high5", "high6"};

QString MyMpvProperty_Anime4K_e::toName(const QString &mode)
{
    if (mode == u"no")
        return QStringLiteral("不启用");
    const Anime4KMode *m = findMode(mode);
    return m ? QString::fromUtf8(m->name) : QString();
}

// "low3" begins with
// "{?}/low/Anime4K_Clamp_Highlights.glsl:{?}/low/Anime4K_Upscale_Denoise_CNN_x2_M.glsl". An empty
// result means no shaders.
QString MyMpvProperty_Anime4K_e::toContent(const QString &mode)
{
    const Anime4KMode *m = findMode(mode);
    if (!m)
        return {};
    QStringList files;
    for (const QString &shader : m->shaders)
        files << QStringLiteral("{?}/") + QLatin1String(m->group) + QStringLiteral("/Anime4K_") + shader
                + QStringLiteral(".glsl");
    return files.join(u':');
}
