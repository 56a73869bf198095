#pragma once

#include "quillon/util/src.h"

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// A location on a WebDAV connection: the kind (MyId in a WebDAV locator) and the
// server path, relative to the connection's link or a full web URL.
class WebdavSrcInfo_c final : public MySrcInfo_c {
public:
    QString path;

    explicit WebdavSrcInfo_c(MySrcType_e type = MySrcType_e::Undefined, QString path = {})
        : MySrcInfo_c(type)
        , path(std::move(path))
    {
    }

    Json toJson() const override;
    bool oFromJson(const Json &map) override;
    qint64 hashCode() const override;
    Json fieldsJson() const override;
    bool sameFields(const MySrcInfo_c &other) const override;
    std::shared_ptr<MySrcInfo_c> clone() const override { return std::make_shared<WebdavSrcInfo_c>(*this); }
    WebdavSrcInfo_c copyWith() const { return *this; }

    // Whether a path is a full http or https address rather than one under a link.
    static bool isWebUrl(const QString &path);
    // The address of a path under a connection's link: each segment percent-encoded on
    // its own ("#", "?" and "%" are part of a name), a full web address taken as it is;
    // an invalid URL when it makes none. Every request to a file is made from this.
    static QUrl urlUnder(const QString &link, const QString &path);
};

// A WebDAV locator: its text is the decimal id of the connection.
using WebdavSrc_c = MySrc_c<WebdavSrcInfo_c>;

// The path and connection id of a WebDAV locator's text as WebdavSrc_c::fromString
// reads them, for the form this program writes (a flat object of plain strings, then
// the id), read without a JSON parser: views into `text`. None for any other form,
// which the full reader takes.
struct WebdavSrcParts {
    QStringView path;
    QStringView src;
    static std::optional<WebdavSrcParts> simple(const QString &text);
};

// The app information of a connection: only a kind, carried for the service.
class WebdavAppInfo_c : public MySrcInfo_c {
public:
    using MySrcInfo_c::MySrcInfo_c;
    std::shared_ptr<MySrcInfo_c> clone() const override { return std::make_shared<WebdavAppInfo_c>(*this); }
};

// A WebDAV connection as the service keeps it.
struct WebdavEntity_c {
    qint64 id = -1;
    qint64 uid = -1;
    qint64 access = -1; // 200 public, 0 private
    qint64 state = -1;
    QString name;
    QString depict;
    QString link;
    QString username;
    QString passwd;
    QString selfSignedCertPEM;
    MySrc_c<WebdavAppInfo_c> appinfo;
    qint64 created_time = 0;
    qint64 lasted_time = 0;

    static WebdavEntity_c fromJson(const Json &map); // a value of the wrong type throws
    static WebdavEntity_c fromJsonStr(const QString &text);
    Json toJson() const;
    QString toString() const;
    WebdavEntity_c copyWith() const { return *this; }
    bool operator==(const WebdavEntity_c &) const = default;
};
