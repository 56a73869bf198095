#pragma once

#include "quillon/util/json_fwd.h"

#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <optional>

// The bound video-site account: its refresh token and the cookies that authenticate
// requests made on the user's behalf.
struct BiliToken_c {
    QString token;
    QList<QNetworkCookie> cookies;

    static BiliToken_c fromJson(const Json &map); // a non-text "token" throws
    static BiliToken_c fromJsonStr(const QString &text);
    Json toJson() const; // {"token", "cookies": [Set-Cookie values]}
    // The cookies as a Cookie header value; none without cookies.
    std::optional<QString> getCookieStr() const;
    bool operator==(const BiliToken_c &) const = default;
};

// The common shape of the two drive tokens: a leading text field whose key differs,
// the access and refresh tokens and the expiry in epoch seconds.
struct DriveToken_c {
    QString accessToken;
    QString reflushToken;
    qint64 expires = 0;
    bool operator==(const DriveToken_c &) const = default;

    // When a token given now for `lifetimeS` seconds ends: a lifetime out of reason
    // (negative, or longer than ten years) is taken as its bound, so no sum overflows.
    static qint64 expiresAfter(qint64 nowS, qint64 lifetimeS);

protected:
    void readCommon(const Json &map);
    void writeCommon(Json &j) const;
};

struct AliDriveToken_c : DriveToken_c {
    QString type; // the first word of the authorization value

    static AliDriveToken_c fromJson(const Json &map);
    static AliDriveToken_c fromJsonStr(const QString &text);
    Json toJson() const;
    std::optional<QString> getAuthorization() const;
    bool operator==(const AliDriveToken_c &) const = default;
};

struct BaiduPanToken_c : DriveToken_c {
    QString scope;

    static BaiduPanToken_c fromJson(const Json &map);
    static BaiduPanToken_c fromJsonStr(const QString &text);
    Json toJson() const;
    std::optional<QString> getAuthorization() const;
    bool operator==(const BaiduPanToken_c &) const = default;
};
