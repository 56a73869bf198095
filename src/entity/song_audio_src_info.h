#pragma once

#include "quillon/util/src.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// Audio quality, from the lowest wish to the highest; only the stored code is written.
enum class MyAudioQuality_e { Undefined, Lower, Standard, HQ, SQ, Hifi, Upper };

class SongAudioSrcInfo_c;
class SongVideoSrcInfo_c;
using SongAudioSrc_c = MySrc_c<SongAudioSrcInfo_c>;
using SongVideoSrc_c = MySrc_c<SongVideoSrcInfo_c>;

class MyAudioQuality_c {
public:
    static int toCode(MyAudioQuality_e q);
    static std::optional<MyAudioQuality_e> toEnum(qint64 code);
    static QString toName(MyAudioQuality_e q); // "hq", as in cache file names
    static QString toViewName(MyAudioQuality_e q); // "HQ", as shown
    static QString logName(MyAudioQuality_e q); // "MyAudioQuality_e.HQ"
    static int compareTo(MyAudioQuality_e a, MyAudioQuality_e b);

    // The class of a measured bit rate in bits per second.
    static MyAudioQuality_e fromBitRate(double bitsPerSecond);
    static MyAudioQuality_e getQuality_bySizeDur(qint64 bits, qint64 ms);

    // The source to play for a wanted quality; a source of exactly that quality wins.
    static std::optional<SongAudioSrc_c> switchQuality(MyAudioQuality_e quality, const QList<SongAudioSrc_c> &list);
    // The same choice as a position in the list; -1 for an empty list.
    static qsizetype switchQualityIndex(MyAudioQuality_e quality, const QList<MyAudioQuality_e> &qualities);
};

enum class MyVideoQuality_e { Upper };

class MyVideoQuality_c {
public:
    // The stream with the highest bit rate (absent counts as 0); the earliest among equals.
    static std::optional<SongVideoSrc_c> switchQuality(const QList<SongVideoSrc_c> &list);
    static QString qualityToName(MyVideoQuality_e = MyVideoQuality_e::Upper) { return QStringLiteral("upper"); }
};


// The info of an audio source.
class SongAudioSrcInfo_c final : public MySrcInfo_c {
public:
    qint64 size = -1; // bytes
    qint64 duration = -1; // ms
    MyAudioQuality_e quality = MyAudioQuality_e::Undefined;
    std::optional<QString> appInfo1; // drive id (AliDrive), stored name (Baidu Pan)
    std::optional<QString> fileName;
    std::optional<QString> hash_md5;
    std::optional<QString> hash_sha1;
    QStringList addInfos; // the first is the part number of a video-site source

    explicit SongAudioSrcInfo_c(MySrcType_e type = MySrcType_e::Undefined, qint64 size = -1, qint64 duration = -1,
        MyAudioQuality_e quality = MyAudioQuality_e::Undefined, std::optional<QString> fileName = {},
        std::optional<QString> appInfo1 = {}, std::optional<QString> hash_md5 = {},
        std::optional<QString> hash_sha1 = {});

    // Only these kinds carry audio info in a stored text.
    static bool carriesInfo(MySrcType_e type);

    Json toJson() const override;
    bool oFromJson(const Json &map) override;
    qint64 hashCode() const override;
    Json fieldsJson() const override;
    bool sameFields(const MySrcInfo_c &other) const override;
    std::shared_ptr<MySrcInfo_c> clone() const override { return std::make_shared<SongAudioSrcInfo_c>(*this); }
    SongAudioSrcInfo_c copyWith() const { return *this; }

    bool hasHash() const;
    bool setAddInfoItem(const QString &text);
    std::optional<QString> firstAddInfo() const;

    static QList<SongAudioSrc_c> copySrcList(const QList<SongAudioSrc_c> &list);

private:
    void appendOwn(Json &j) const;
};

// The info of a video source.
class SongVideoSrcInfo_c final : public MySrcInfo_c {
public:
    std::optional<qint64> size;
    std::optional<qint64> duration; // ms
    std::optional<double> bitrate; // bits per second
    std::optional<double> height;
    std::optional<double> width;
    std::optional<double> fps;
    std::optional<qint64> add_biliPage;

    explicit SongVideoSrcInfo_c(MySrcType_e type = MySrcType_e::Undefined)
        : MySrcInfo_c(type)
    {
    }

    Json toJson() const override;
    bool oFromJson(const Json &map) override;
    qint64 hashCode() const override;
    Json fieldsJson() const override;
    bool sameFields(const MySrcInfo_c &other) const override;
    std::shared_ptr<MySrcInfo_c> clone() const override { return std::make_shared<SongVideoSrcInfo_c>(*this); }
    SongVideoSrcInfo_c copyWith() const { return *this; }

    static QList<SongVideoSrc_c> copySrcList(const QList<SongVideoSrc_c> &list);

private:
    void appendOwn(Json &j) const;
};
