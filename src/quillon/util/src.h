#pragma once

#include "quillon/util/hash.h"
#include "quillon/util/json.h"

#include <QString>

#include <memory>
#include <optional>

// The kinds of source, in their fixed order; only the stored text is ever written.
enum class MySrcType_e {
    Bili,
    UrlLink,
    AliDrive,
    BaiduPan,
    Webdav,
    MyLink,
    MyId,
    MyCos,
    Local,
    LocalCache,
    LocalCacheId,
    Asset,
    Disable,
    Undefined,
};

struct MySrcTypeStr_e {
    // The kind of a stored text; no kind for an unknown text or none.
    static std::optional<MySrcType_e> toType(const std::optional<QString> &text);
    static std::optional<MySrcType_e> toType(QStringView text);
    static std::optional<MySrcType_e> toType(const QString &text) { return toType(QStringView(text)); }
    static QString toStr(MySrcType_e type);
    static QString name(MySrcType_e type);    // "Local"
    static QString logName(MySrcType_e type); // "MySrcType_e.Local"
};

// The base of every source's info record.
class MySrcInfo_c {
public:
    MySrcType_e type = MySrcType_e::Undefined;

    explicit MySrcInfo_c(MySrcType_e t = MySrcType_e::Undefined)
        : type(t)
    {
    }
    virtual ~MySrcInfo_c() = default;

    QString typeStr() const { return MySrcTypeStr_e::toStr(type); }

    // The empty object for Undefined, else "type" first and the record's own keys after it.
    virtual Json toJson() const;
    // Reads "type" (and a derived record its own keys); false when the kind is missing or unknown.
    // A value of the wrong type throws; oFromJsonStr catches it.
    virtual bool oFromJson(const Json &map);
    // Decodes a text and reads it; logs and answers false on any error.
    bool oFromJsonStr(const QString &text);

    virtual qint64 hashCode() const;
    // Same kind and same fields, whatever the class.
    bool equals(const MySrcInfo_c &other) const;
    virtual std::shared_ptr<MySrcInfo_c> clone() const { return std::make_shared<MySrcInfo_c>(*this); }

    // Every field including the kind, Undefined or not; what equality compares.
    virtual Json fieldsJson() const;

    bool operator==(const MySrcInfo_c &o) const { return equals(o); }
};

// A source locator: a text (path, URL, id, key) with a typed info record.
// Its text form is the info record's JSON object directly followed by the text.
template<class Info = MySrcInfo_c>
class MySrc_c {
public:
    QString src;
    std::shared_ptr<Info> info;

    MySrc_c()
        : info(std::make_shared<Info>())
    {
    }
    MySrc_c(QString s, std::shared_ptr<Info> i)
        : src(std::move(s))
        , info(i ? std::move(i) : std::make_shared<Info>())
    {
    }
    MySrc_c(QString s, const Info &i)
        : src(std::move(s))
        , info(std::static_pointer_cast<Info>(i.clone()))
    {
    }
    // Copies are values: each holds its own info record.
    MySrc_c(const MySrc_c &o)
        : src(o.src)
        , info(std::static_pointer_cast<Info>(o.info->clone()))
        , m_cacheText(o.m_cacheText)
        , m_cacheHash(o.m_cacheHash)
    {
    }
    MySrc_c &operator=(const MySrc_c &o)
    {
        if (this != &o) {
            src = o.src;
            info = std::static_pointer_cast<Info>(o.info->clone());
            m_cacheText = o.m_cacheText;
            m_cacheHash = o.m_cacheHash;
        }
        return *this;
    }
    MySrc_c(MySrc_c &&) noexcept = default;
    MySrc_c &operator=(MySrc_c &&) noexcept = default;

    static MySrc_c fromString(const QString &text, std::shared_ptr<Info> fresh = {})
    {
        MySrc_c s(QString(), std::move(fresh));
        s.oFromString(text);
        return s;
    }
    static std::optional<MySrc_c> fromStringOrNull(const std::optional<QString> &text,
                                                    std::shared_ptr<Info> fresh = {})
    {
        if (!text)
            return std::nullopt;
        return fromString(*text, std::move(fresh));
    }

    void oFromString(const QString &text)
    {
        src = srcAfterInfo(text, *info);
    }

    QString toString() const
    {
        const qint64 h = hashCode();
        if (m_cacheHash && *m_cacheHash == h)
            return m_cacheText;
        const Json j = info->toJson();
        if (j.empty())
            return src;
        m_cacheText = JsonHelper::dump(j) + src;
        m_cacheHash = h;
        return m_cacheText;
    }

    MySrc_c copyWith() const { return MySrc_c(src, std::static_pointer_cast<Info>(info->clone())); }

    qint64 hashCode() const { return MyHash::add(info->hashCode(), MyHash::text(src)); }

    template<class O>
    bool operator==(const MySrc_c<O> &o) const
    {
        return src == o.src && info->equals(*o.info);
    }

private:
    mutable QString m_cacheText;
    mutable std::optional<qint64> m_cacheHash;
};

// Reads the leading info object of a text form into `info`; answers what becomes `src`.
QString srcAfterInfo(const QString &text, MySrcInfo_c &info);

// The index just past the "}" that closes the "{" at text[0], or -1; braces inside
// JSON strings (escaped quotes included) do not count.
qsizetype leadingJsonObjectEnd(QStringView text);

using MySrcPlain_c = MySrc_c<MySrcInfo_c>;
