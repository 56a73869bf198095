#pragma once

#include "entity/dir_entity.h"
#include "entity/tokens.h"
#include "quillon/util/json_fwd.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class MyLogger;

// A page of a folder listing: the entries and the next start offset (-1: no further page).
struct BaiduPanPage_c {
    QList<MyDirEntity_c> entries;
    qint64 nextStart = -1;
};

// The bound account as the drive's user-info call gives it.
struct BaiduPanUserInfo_c {
    QString baiduName;
    QString avatarUrl;
    qint64 vipType = -1;
    // "普通用户", "会员", "超级会员" or "未知"
    QString vipText() const;
};

// The drive's open API for one access token (host: WvnNetManager_c::baiduPanBase()).
// Every call sends the token in its query, as the drive demands, and the drive's user
// agent; a reply whose "errno" is not 0 is an error carrying "errmsg". Nothing throws.
class BaiduPanApi {
public:
    struct Error {
        qint64 errnoValue = 0;
        QString errmsg;
    };
    template<class T> struct Result {
        std::optional<T> value;
        Error error;
        explicit operator bool() const { return value.has_value(); }
    };

    explicit BaiduPanApi(QString accessToken);
    const QString &accessToken() const { return m_token; }

    QCoro::Task<Result<Json>> list(QString dir, qint64 start, int limit);
    QCoro::Task<Result<Json>> search(QString dir, QString key);
    QCoro::Task<Result<Json>> userInfo();

private:
    QCoro::Task<Result<Json>> call(QString path, Json query);
    QString m_token;
};

// The one client of the drive: the API object made from the bound token (rebuilt when
// the token was renewed), listings with offset paging, search, errno texts, the
// binding URL and token renewal on the maker's service.
class BaiduPanPlugin_c {
public:
    // The bound account's access token, renewed first when due or forced (with
    // `rejected`, the token the drive just refused, only while it is still the
    // account's); none when no drive is bound or the renewal failed.
    using AuthorizationFn =
        std::function<QCoro::Task<std::optional<QString>>(bool doReflush, std::optional<QString> rejected)>;

    static BaiduPanPlugin_c &to();
    static void resetForTests();
    static void setAuthorization(AuthorizationFn fn);
    static const MyLogger &logger(); // "BaiduPanPlugin_c"

    // The API object of the current token: asked for at each use, so a renewed token
    // makes a new object; none when no drive is bound.
    QCoro::Task<std::shared_ptr<BaiduPanApi>> getPlugin(bool doReflush = false,
                                                        std::optional<QString> rejected = std::nullopt);
    // The drive refused the token itself (its errno -6 or 111).
    static bool isTokenRefused(qint64 errnoValue) { return errnoValue == -6 || errnoValue == 111; }
    void disposePlugin() { m_api.reset(); }

    QCoro::Task<std::optional<BaiduPanToken_c>> refreshAccessToken(QString refreshToken);
    QCoro::Task<std::optional<BaiduPanPage_c>> getFileList(int pageSize, QString dir, qint64 start);
    QCoro::Task<std::optional<QList<MyDirEntity_c>>> search(QString dir, QString key);
    QCoro::Task<std::optional<BaiduPanUserInfo_c>> getUserInfo(bool doErrTip);
    // The page the user authorises the maker's service on; none when it cannot be had
    // or is not a web address that may be opened (https, or http on the loopback).
    QCoro::Task<std::optional<QString>> getBindUrl(double viewWidth, double viewHeight);

    static bool respIsSuccess(const QString &errmsg, qint64 errnoValue);
    static QString errnoText(qint64 errnoValue);
    static void catchPluginException(const QString &error, bool showTip, const QString &text);
    static bool isOpenableUrl(const QString &url);
    // A user's search text for the drive: double quotes become blanks, at most 28 characters.
    static QString searchKey(const QString &text);

    static QList<MyDirEntity_c> parseItems(const Json &items);
    static MyDirEntity_c parseItem(const Json &item);

private:
    BaiduPanPlugin_c() = default;
    // A call of the API with the current token; a token the drive refuses is renewed
    // (once for every call refused with it) and the call goes once more. None when no
    // drive is bound.
    using ApiCall = std::function<QCoro::Task<BaiduPanApi::Result<Json>>(std::shared_ptr<BaiduPanApi>)>;
    QCoro::Task<std::optional<BaiduPanApi::Result<Json>>> callApi(ApiCall call);
    std::shared_ptr<BaiduPanApi> m_api;
};
