#pragma once

#include "quillon/util/json.h"
#include "quillon/util/src.h"

#include <QList>
#include <QString>
#include <optional>

// One lyric line.
struct LyricSrcItemEntity_c {
    double time = -1; // seconds; -1 for a line without a time
    QString content;

    static LyricSrcItemEntity_c fromJson(const Json &map); // a non-text "content" throws
    Json toJson() const;
    bool operator==(const LyricSrcItemEntity_c &) const = default;
};

// A parsed lyric: information tags and the lines in time order.
struct LyricSrcEntity_c {
    Json data = Json::object(); // tags by name, as the lyric text names them
    QList<LyricSrcItemEntity_c> lrc;

    LyricSrcEntity_c() = default;
    explicit LyricSrcEntity_c(Json tags)
        : data(tags.is_object() ? std::move(tags) : Json::object())
    {
    }

    static LyricSrcEntity_c fromJson(const Json &map); // throws on a line of the wrong type
    Json toJson() const;
    QString toJsonStr() const { return JsonHelper::dump(toJson()); }
    LyricSrcEntity_c copyWith() const { return *this; }
    bool operator==(const LyricSrcEntity_c &) const = default;
};

// Where a lyric file lives: a path, or the text form of a WebDAV locator.
class LyricSrcInfo_c final : public MySrcInfo_c {
public:
    std::optional<QString> src_position;

    // not explicit: records holding one are made with {}
    LyricSrcInfo_c()
        : MySrcInfo_c(MySrcType_e::Undefined)
    {
    }
    explicit LyricSrcInfo_c(MySrcType_e type, std::optional<QString> position = {})
        : MySrcInfo_c(type)
        , src_position(std::move(position))
    {
    }

    Json toJson() const override;
    bool oFromJson(const Json &map) override;
    qint64 hashCode() const override;
    Json fieldsJson() const override;
    bool sameFields(const MySrcInfo_c &other) const override;
    std::shared_ptr<MySrcInfo_c> clone() const override { return std::make_shared<LyricSrcInfo_c>(*this); }
    LyricSrcInfo_c copyWith() const { return *this; }
    QString toString() const { return JsonHelper::dump(toJson()); }
};

// The info of a song's lyric binding: its kind and the song's own offset in seconds.
class SongAppendLyricInfo_c final : public MySrcInfo_c {
public:
    std::optional<double> offset;

    explicit SongAppendLyricInfo_c(MySrcType_e type = MySrcType_e::Undefined, std::optional<double> offset = {})
        : MySrcInfo_c(type)
        , offset(offset)
    {
    }

    Json toJson() const override;
    bool oFromJson(const Json &map) override;
    qint64 hashCode() const override;
    Json fieldsJson() const override;
    bool sameFields(const MySrcInfo_c &other) const override;
    std::shared_ptr<MySrcInfo_c> clone() const override { return std::make_shared<SongAppendLyricInfo_c>(*this); }
    SongAppendLyricInfo_c copyWith() const { return *this; }

    static MySrc_c<SongAppendLyricInfo_c> copySrcItem(const MySrc_c<SongAppendLyricInfo_c> &binding);
};

using SongLyricSrc_c = MySrc_c<SongAppendLyricInfo_c>;

// A lyric record as the service keeps it.
struct LyricEntity_c {
    qint64 lrcid = -1;
    qint64 uid = -1;
    qint64 copyright = -1;
    qint64 state = -1;
    qint64 access = -1;
    qint64 type = -1;
    qint64 from_action = -1;
    QString name;
    QString artist;
    QString depict;
    qint64 love = 0;
    qint64 used = 0;
    bool infoAvailable = false;
    LyricSrcInfo_c src_info;
    LyricSrcEntity_c src;
    std::optional<QString> src_hash;
    bool srcAvailable = false;
    bool islove = false;
    bool isused = false;
    std::optional<qint64> created_time;
    std::optional<qint64> lasted_time;

    static LyricEntity_c fromJson(const Json &map); // a value of the wrong type throws
    static LyricEntity_c fromJsonStr(const QString &text);
    Json toJson_noSrc() const;
    QString toJsonStr_noSrc() const { return JsonHelper::dump(toJson_noSrc()); }

    // The parsed lyric of a stored text; an empty lyric (logged) on any error.
    static LyricSrcEntity_c src_fromJsonStr(const std::optional<QString> &text);
    // MD5 of the lyric's JSON text, lower-case hexadecimal.
    static QString getLrcHash(const LyricSrcEntity_c &lyric);

    LyricEntity_c copyWith() const;
    bool operator==(const LyricEntity_c &o) const;
};

// Where the current lyric came from.
enum class LyricSourceType_e { Inner, InnerCache, Out, OutCache, Local, MyId, AutoMyId, Disable };

class LyricSourceType_c {
public:
    static QString toName(std::optional<LyricSourceType_e> kind);
    static std::optional<LyricSourceType_e> tryToCacheType(std::optional<LyricSourceType_e> kind);
    // The code a lyric-cache row stores, and the kind such a code reads back as.
    static int toCacheCode(LyricSourceType_e kind);
    static std::optional<LyricSourceType_e> fromCacheCode(qint64 code);
};
