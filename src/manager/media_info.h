#pragma once

#include "quillon/util/json.h"

#include <QList>
#include <QString>

#include <optional>

// One stream object of a probe result, with tolerant readers.
class WvnStreamInformation_c {
public:
    Json json;

    explicit WvnStreamInformation_c(Json j = Json::object())
        : json(std::move(j))
    {
    }

    std::optional<QString> getCodecType() const;
    std::optional<qint64> getChannels() const;
    std::optional<QString> getBitsPerRawSample() const;
    // "num/den" as their quotient (0.0 unless both are above 0), a plain number as it is.
    std::optional<double> getFps() const;
    std::optional<QString> getSampleRate() const;
    std::optional<QString> getChannelLayout() const;
    std::optional<QString> getSampleFmt() const;

    bool operator==(const WvnStreamInformation_c &) const = default;
};

// What ffprobe prints for a file or URL (-show_format -show_streams -show_chapters),
// kept whole, with tolerant readers for the fields the rest of the program shows.
class WvnMediaInfo_c {
public:
    Json json;

    explicit WvnMediaInfo_c(Json j = Json::object())
        : json(std::move(j))
    {
    }

    // Whole seconds, cut toward zero; none when missing or not a number.
    std::optional<qint64> tryGetDuration() const;
    // Kilobits per second (bits / 1024); none when missing or not an integer.
    std::optional<double> tryGetBitrate() const;

    // The longest tag text kept; a longer one is cut. Lyrics are whole texts, with room of their own.
    static constexpr qsizetype maxTagChars = 4096;
    static constexpr qsizetype maxLyricChars = qsizetype(1) << 20;

    // A tag by its key as given, in lower case, capitalised, then the first key that
    // contains it (ignoring case); the container's tags first, then those of the first
    // audio stream (where Ogg files keep theirs); none without a match. At most
    // maxChars characters of it.
    std::optional<QString> getTagProperty(const QString &key, qsizetype maxChars = maxTagChars) const;
    std::optional<QString> getTagTitle() const { return getTagProperty(QStringLiteral("TITLE")); }
    std::optional<QString> getTagArtist() const { return getTagProperty(QStringLiteral("ARTIST")); }
    std::optional<QString> getTagAlbum() const { return getTagProperty(QStringLiteral("ALBUM")); }
    std::optional<QString> getTagTrack() const { return getTagProperty(QStringLiteral("TRACK")); }
    std::optional<QString> getTagLyric() const { return getTagProperty(QStringLiteral("LYRICS"), maxLyricChars); }
    std::optional<QString> getTagYear() const;

    QList<WvnStreamInformation_c> getStreams() const;
    QList<WvnStreamInformation_c> getAudioStreams() const;

    std::optional<QString> getFormatName() const;
    std::optional<QString> getFormatLongName() const;
    std::optional<QString> getSize() const;

    bool operator==(const WvnMediaInfo_c &) const = default;

private:
    std::optional<QString> formatText(const char *key) const;
};
