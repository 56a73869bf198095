#include "manager/media_info.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

// The text of a member; a value of another kind as its JSON text; none when absent or null.
std::optional<QString> textOf(const Json &obj, const char *key)
{
    if (!obj.is_object())
        return std::nullopt;
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    return JsonHelper::toText(*it);
}

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

const Json *formatObject(const Json &root)
{
    if (!root.is_object())
        return nullptr;
    const auto it = root.find("format");
    return it != root.end() && it->is_object() ? &*it : nullptr;
}

} // namespace

// ---------------------------------------------------------------- streams

std::optional<QString> WvnStreamInformation_c::getCodecType() const
{
    return textOf(json, "codec_type");
}

std::optional<qint64> WvnStreamInformation_c::getChannels() const
{
    if (!json.is_object())
        return std::nullopt;
    const auto it = json.find("channels");
    if (it == json.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

std::optional<QString> WvnStreamInformation_c::getBitsPerRawSample() const
{
    return textOf(json, "bits_per_raw_sample");
}

std::optional<double> WvnStreamInformation_c::getFps() const
{
    const auto text = textOf(json, "avg_frame_rate");
    if (!text)
        return std::nullopt;
    if (text->count(u'/') == 1) {
        const qsizetype slash = text->indexOf(u'/');
        const auto num = number(text->left(slash));
        const auto den = number(text->mid(slash + 1));
        if (!num || !den)
            return std::nullopt;
        return *num > 0 && *den > 0 ? *num / *den : 0.0;
    }
    return number(*text);
}

std::optional<QString> WvnStreamInformation_c::getSampleRate() const
{
    return textOf(json, "sample_rate");
}

std::optional<QString> WvnStreamInformation_c::getChannelLayout() const
{
    return textOf(json, "channel_layout");
}

std::optional<QString> WvnStreamInformation_c::getSampleFmt() const
{
    return textOf(json, "sample_fmt");
}

// ---------------------------------------------------------------- the whole result

std::optional<QString> WvnMediaInfo_c::formatText(const char *key) const
{
    const Json *format = formatObject(json);
    return format ? textOf(*format, key) : std::nullopt;
}

namespace {

// A number the probe wrote ("12.000000") read straight from its bytes, as QString::toDouble
// reads it; none for any other text, which is left to that. A scan reads one per file.
std::optional<double> plainNumber(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const std::string &text = value.get_ref<const std::string &>();
    if (text.empty() || !(text.front() == '-' || (text.front() >= '0' && text.front() <= '9')))
        return std::nullopt;
    double v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

std::optional<qint64> WvnMediaInfo_c::tryGetDuration() const
{
    std::optional<double> v;
    if (const Json *format = formatObject(json))
        if (const auto it = format->find("duration"); it != format->end())
            v = plainNumber(*it);
    if (!v) {
        const auto text = formatText("duration");
        v = text ? number(*text) : std::nullopt;
    }
    if (!v || std::fabs(*v) >= 9.2e18)
        return std::nullopt;
    return qint64(std::trunc(*v));
}

std::optional<double> WvnMediaInfo_c::tryGetBitrate() const
{
    const auto text = formatText("bit_rate");
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 bits = text->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return double(bits) / 1024;
}

namespace {

// The lookup of one tag map: the key as given, in lower case, capitalised, then the
// first key that contains it.
std::optional<QString> lookUpTag(const Json &holder, const QString &key)
{
    const auto tagsIt = holder.find("tags");
    if (tagsIt == holder.end() || !tagsIt->is_object())
        return std::nullopt;
    const Json &tags = *tagsIt;
    // each form made only when the one before it is missing: a scan looks up four a file
    const auto exact = [&tags](const QString &k) -> const Json * {
        const auto it = tags.find(k.toStdString());
        return it != tags.end() && !it->is_null() ? &*it : nullptr;
    };
    if (const Json *v = exact(key))
        return JsonHelper::toText(*v);
    const QString lower = key.toLower();
    if (const Json *v = exact(lower))
        return JsonHelper::toText(*v);
    if (const Json *v = exact(key.left(1).toUpper() + key.mid(1).toLower()))
        return JsonHelper::toText(*v);
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (QString::fromStdString(it.key()).contains(key, Qt::CaseInsensitive) && !it->is_null())
            return JsonHelper::toText(*it);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> WvnMediaInfo_c::getTagProperty(const QString &key, qsizetype maxChars) const
{
    // a tag is outside text: a 10 MB title would be the song's name in every row and category
    const auto cut = [maxChars](std::optional<QString> value) {
        if (value && value->size() > maxChars) {
            qsizetype end = maxChars;
            if (value->at(end - 1).isHighSurrogate())
                --end; // never half a character
            value->truncate(end);
        }
        return value;
    };
    if (const Json *format = formatObject(json))
        if (auto value = lookUpTag(*format, key))
            return cut(std::move(value));
    // Ogg Vorbis and Opus keep their comments on the stream, not the container; the
    // streams are looked at in place, as a record asks for several tags
    const auto streams = json.is_object() ? json.find("streams") : json.end();
    if (streams == json.end() || !streams->is_array())
        return std::nullopt;
    for (const Json &stream : *streams)
        if (textOf(stream, "codec_type") == QLatin1String("audio"))
            return cut(lookUpTag(stream, key));
    return std::nullopt;
}

std::optional<QString> WvnMediaInfo_c::getTagYear() const
{
    if (auto year = getTagProperty(QStringLiteral("YEAR")))
        return year;
    return getTagProperty(QStringLiteral("DATE"));
}

QList<WvnStreamInformation_c> WvnMediaInfo_c::getStreams() const
{
    QList<WvnStreamInformation_c> out;
    if (!json.is_object())
        return out;
    const auto it = json.find("streams");
    if (it == json.end() || !it->is_array())
        return out;
    for (const Json &s : *it)
        out.push_back(WvnStreamInformation_c(s));
    return out;
}

QList<WvnStreamInformation_c> WvnMediaInfo_c::getAudioStreams() const
{
    QList<WvnStreamInformation_c> out;
    for (const auto &s : getStreams())
        if (s.getCodecType() == QStringLiteral("audio"))
            out.push_back(s);
    return out;
}

std::optional<QString> WvnMediaInfo_c::getFormatName() const
{
    return formatText("format_name");
}

std::optional<QString> WvnMediaInfo_c::getFormatLongName() const
{
    return formatText("format_long_name");
}

std::optional<QString> WvnMediaInfo_c::getSize() const
{
    return formatText("size");
}
