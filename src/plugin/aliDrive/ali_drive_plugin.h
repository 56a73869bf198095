#pragma once

#include "entity/dir_entity.h"
#include "entity/tokens.h"
#include "quillon/util/async.h"
#include "quillon/util/json_fwd.h"
#include "quillon/util/net.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class MyLogger;

// The account of a bound drive, from its drive-info reply.
struct AliDriveUserInfo_c {
    QString name;
    QString avatar;
    QString defaultDriveId;
    std::optional<QString> resourceDriveId;
    std::optional<QString> backupDriveId;

    static AliDriveUserInfo_c fromJson(const Json &map);
    bool operator==(const AliDriveUserInfo_c &) const = default;
};

// One page of a folder listing: the entries and the marker of the next page (the
// empty text: no further page).
struct AliDrivePage_c {
    QList<MyDirEntity_c> entries;
    QString nextMarker;
};

struct AliDriveUploaded_c {
    QString driveId;
    QString fileId;
    QString fileName;
};

struct AliDriveDownloadUrl_c {
    QString url;
    QDateTime expiration;
    QString method;
};

struct AliDriveVip_c {
    std::optional<QString> identity;
    std::optional<QString> level;
    std::optional<qint64> expire;
};

struct AliDriveQrStatus_c {
    QString status;
    std::optional<QString> authCode;
};

// The one client of the drive's open API (host: WvnNetManager_c::aliDriveBase()).
// Requests carry the bound account's authorization, which the user store renews ahead
// of expiry; the maker's service issues QR codes and exchanges tokens. Every call
// completes with a value or nothing and never throws.
class AliDrivePlugin_c {
public:
    struct PostArgs {
        bool addAuthHeader = true;
        bool autoReTry = true;
        bool doErrTip = true;
        std::optional<MyCancelToken> cancel;
    };
    // The account's authorization, renewed first when due or forced (with `rejected`,
    // the value the drive just refused, only while it is still the account's); none
    // when no drive is bound or the renewal failed. The application root installs it.
    using AuthorizationFn =
        std::function<QCoro::Task<std::optional<QString>>(bool doReflush, std::optional<QString> rejected)>;

    static AliDrivePlugin_c &to();
    static void resetForTests();
    static void setAuthorization(AuthorizationFn fn);
    static const MyLogger &logger(); // "AliDrivePlugin_c"

    static constexpr qint64 maxUploadBytes = qint64(500) << 20;
    static constexpr int expireSec = 14400;

    const std::optional<AliDriveUserInfo_c> &cachedUser() const { return m_user; }
    // The cached account goes with the binding it belongs to.
    void clearCachedUser() { m_user.reset(); }

    // ---- requests
    QCoro::Task<MyNetResp> aliPost(QString path, Json data, PostArgs args);
    QCoro::Task<MyNetResp> aliGet(QString path);
    // 200 to 399 (and, when asked, a non-empty object); failures are logged and tipped.
    static bool respIsSuccess(const MyNetResp &resp, bool checkDataMapNotEmpty = false, bool doErrTip = true);
    static void respErrTip(const MyNetResp &resp);
    static void respLog(const MyNetResp &resp);
    static void showTip(const QString &text);

    // ---- tokens and the account
    // Exchanges an authorization code (QR sign-in) or a refresh token on the maker's service.
    QCoro::Task<std::optional<AliDriveToken_c>> refreshAccessToken(std::optional<QString> authCode,
                                                                   std::optional<QString> refreshToken);
    struct InfoArgs {
        bool doErrTip = true;
        bool doReflush = false;
        bool enableReTry = true;
        bool enableReTryReflushToken = false;
    };
    QCoro::Task<std::optional<AliDriveUserInfo_c>> getUserDriveInfo(InfoArgs args);
    QCoro::Task<AliDriveVip_c> getUserVipInfo();

    // ---- files
    QCoro::Task<std::optional<AliDrivePage_c>> getFileList(QString driveId, QString parentFileId,
                                                           std::optional<QString> marker, int limit);
    QCoro::Task<std::optional<AliDrivePage_c>> search(QString driveId, QString query);
    QCoro::Task<std::optional<MyDirEntity_c>> getFileList_byPath(QString driveId, QString filePath, bool doErrTip = false);
    struct UploadArgs {
        QString checkNameMode = QStringLiteral("refuse");
        QString type = QStringLiteral("file");
        std::optional<QString> contentHashSha1;
        std::optional<MyCancelToken> cancel;
        MyProgressFn onSendProgress;
    };
    // `body` (none for a folder) must stay open until the call completes; `size` its length.
    QCoro::Task<std::optional<AliDriveUploaded_c>> uploadFile(QIODevice *body, qint64 size, QString driveId,
                                                              QString name, QString parentFileId, UploadArgs args);
    QCoro::Task<std::optional<AliDriveUploaded_c>> uploadBytes(QByteArray bytes, QString driveId, QString name,
                                                               QString parentFileId, UploadArgs args);
    QCoro::Task<std::optional<AliDriveUploaded_c>> createDir(QString driveId, QString name, QString parentFileId);
    QCoro::Task<bool> updateFile(QString driveId, QString fileId, QString name);
    QCoro::Task<bool> deleteFile(QString driveId, QString fileId, bool doErrTip = true);
    QCoro::Task<std::optional<AliDriveDownloadUrl_c>> getDownloadUrl(QString driveId, QString fileId, bool doErrTip);

    // ---- QR binding
    QCoro::Task<std::optional<std::pair<QString, QString>>> getLoginQrCodeUrl();
    QCoro::Task<std::optional<AliDriveQrStatus_c>> getLoginQrCodeStatu(QString sid);

    // ---- mapping
    static QList<MyDirEntity_c> parseFileList(const QString &driveId, const Json &items);
    static MyDirEntity_c parseFileItem(const QString &driveId, const Json &item);
    // Seconds of "duration" (a decimal text, a real or an integer) as milliseconds.
    static std::optional<qint64> durationMs(const Json &value);
    // The send time of a PUT: 20 s per MiB, at least 20 s.
    static qint64 sendTimeoutMs(qint64 bytes);
    // The song-info file of a folder path: "<path>/.wavenest/info.json".
    static QString songsInfoPath(const QString &folderPath);
    // The search query of a user's text: its double quotes become blanks and its
    // backslashes go, so the text cannot leave the quoted name.
    static QString searchQuery(const QString &text);

private:
    AliDrivePlugin_c() = default;
    QCoro::Task<std::optional<AliDrivePage_c>> listing(QString path, QString driveId, Json body);

    std::optional<AliDriveUserInfo_c> m_user;
};
