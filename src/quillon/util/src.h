#pragma once

#include "quillon/util/hash.h"
#include "quillon/util/json_fwd.h"

#include <QString>

#include <QByteArray>

#include <cstring>
#include <memory>
#include <optional>
#include <utility>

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

// A file on this computer (not an asset, not a stream).
inline bool mySrcIsFile(MySrcType_e t)
{
    return t == MySrcType_e::Local || t == MySrcType_e::LocalCache || t == MySrcType_e::LocalCacheId;
}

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
    // The same class with every field equal: what keeps a locator's cached text form.
    // The base compares fieldsJson(); a record with fields of its own may compare them directly.
    virtual bool sameFields(const MySrcInfo_c &other) const;

    bool operator==(const MySrcInfo_c &o) const { return equals(o); }
};

// Reals compared as they are written: -0.0 is not 0.0.
inline bool sameReal(const std::optional<double> &a, const std::optional<double> &b)
{
    return a.has_value() == b.has_value() && (!a || std::memcmp(&*a, &*b, sizeof(double)) == 0);
}

// The last text form a locator built and exactly what it was built from: the text
// and a snapshot of the info record. Fields are public and an info record may be
// shared (an image locator and a plain one), so any change is seen by comparing.
struct MySrcTextCache {
    QString src;
    std::shared_ptr<const MySrcInfo_c> info; // none: nothing built yet
    QByteArray utf8;
    QString text;
    bool hasText = false; // `text` is made from `utf8` when first asked for
};

// The text form of (src, info) as UTF-8 and as text, reusing `cache` while it is current.
const QByteArray &mySrcTextUtf8(const QString &src, const MySrcInfo_c &info, MySrcTextCache &cache);
const QString &mySrcText(const QString &src, const MySrcInfo_c &info, MySrcTextCache &cache);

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
        , m_cache(o.m_cache)
    {
    }
    MySrc_c &operator=(const MySrc_c &o)
    {
        if (this != &o) {
            src = o.src;
            info = std::static_pointer_cast<Info>(o.info->clone());
            m_cache = o.m_cache;
        }
        return *this;
    }
    // A moved-from locator still holds an info record: every reader may rely on one.
    MySrc_c(MySrc_c &&o) noexcept
        : src(std::move(o.src))
        , info(std::exchange(o.info, std::make_shared<Info>()))
        , m_cache(std::move(o.m_cache))
    {
    }
    MySrc_c &operator=(MySrc_c &&o) noexcept
    {
        if (this != &o) {
            src = std::move(o.src);
            info.swap(o.info);
            m_cache = std::move(o.m_cache);
        }
        return *this;
    }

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

    QString toString() const { return mySrcText(src, *info, m_cache); }
    // The same text form as UTF-8, for writers that nest it in JSON.
    QByteArray toUtf8() const { return mySrcTextUtf8(src, *info, m_cache); }

    MySrc_c copyWith() const { return MySrc_c(src, std::static_pointer_cast<Info>(info->clone())); }

    qint64 hashCode() const { return MyHash::add(info->hashCode(), MyHash::text(src)); }

    template<class O>
    bool operator==(const MySrc_c<O> &o) const
    {
        return src == o.src && info->equals(*o.info);
    }

private:
    mutable MySrcTextCache m_cache;
};

// Reads the leading info object of a text form into `info`; answers what becomes `src`.
QString srcAfterInfo(const QString &text, MySrcInfo_c &info);

// The index just past the "}" that closes the "{" at text[0], or -1; braces inside
// JSON strings (escaped quotes included) do not count.
qsizetype leadingJsonObjectEnd(QStringView text);

using MySrcPlain_c = MySrc_c<MySrcInfo_c>;
