#pragma once

#include "manager/bili_ids.h"
#include "plugin/bili/bili_entities.h"
#include "quillon/util/async.h"
#include "quillon/util/headers.h"
#include "quillon/util/json_fwd.h"

#include <QDate>
#include <QList>
#include <QNetworkCookie>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The site's WBI key pair, and the key mixed from it that signs queries.
struct BiliWbi_c {
    QString imgKey;
    QString subKey;
    QString mixinKey; // 32 characters
    QDate date;       // the local date the keys were fetched on

    // Keys count for the whole local date they were fetched on, and no other.
    bool isAvailable(const QDate &today) const { return !imgKey.isEmpty() && date.isValid() && date == today; }

    // The 32-character mixin key of a key pair; none when the keys are too short.
    static std::optional<QString> mixinKeyOf(const QString &imgKey, const QString &subKey);
    // A key from its picture URL: the text between the last "/" and the last "."; none
    // when there is no such text.
    static std::optional<QString> keyFromUrl(const QString &url);
    // The signed query of `params` at Unix time `wts` (added as "wts"): values as texts
    // without !'()*, entries sorted by key, form-encoded, then "&w_rid=" and the MD5 of
    // the query followed by the mixin key. Values: texts, integers or truth values.
    static QString signQuery(Json params, const QString &mixinKey, qint64 wts);
};

// The main site's anonymous cookies, which its search demands.
struct BiliCookies_c {
    qint64 expires = 0; // ms since the epoch; the cookies count until then
    QList<QNetworkCookie> cookies;

    bool isAvailable(qint64 nowMs) const { return nowMs < expires; }
    // The cookies as a Cookie header value; none without cookies.
    std::optional<QString> getString() const;
    // Cookies of every Set-Cookie value of a reply's headers, in order; values that do
    // not parse are skipped. `expires` becomes the Expires date of the last cookie that
    // has one (Max-Age is not considered, also beside an Expires).
    static QList<QNetworkCookie> parseReplyCookies(const MyHeaders &headers, qint64 *expires = nullptr);
};

// What one poll of a QR sign-in gave.
struct BiliQrPoll_c {
    qint64 code = -1;                   // 0 signed in, 86038 expired, 86090 scanned, 86101 waiting
    std::optional<QString> refreshToken;
    QList<QNetworkCookie> cookies;      // the account's; never logged
};

// The video site's web API: one client for the process, made on first use, holding
// the signing keys and the anonymous cookies in memory. Every call completes with a
// value or with nothing, never with an error; every request goes through
// WvnNetManager_c::bili_get. The ids of the site are BiliIds'.
class BiliPlugin_c {
public:
    // Called after each page of a listing with everything gathered so far; false stops it.
    using PageFn = std::function<bool(const QList<BiliVideoInfoEntity_c> &)>;

    static BiliPlugin_c &to();
    static void resetForTests();

    const BiliWbi_c &wbi() const { return m_wbi; }
    const BiliCookies_c &cookies() const { return m_cookies; }

    // ---- signing and cookies
    // True when current keys are at hand (fetched now or earlier the same day).
    QCoro::Task<bool> flushWbi();
    // The signed query of `params` with "wts" now; none when no keys can be had.
    QCoro::Task<std::optional<QString>> encodeWbiQuery(Json params);
    // True when current anonymous cookies are at hand.
    QCoro::Task<bool> flushCookies();

    // ---- videos, audio tracks, search
    // A video with its parts and season; none on any failure.
    QCoro::Task<std::optional<BiliVideoInfoEntity_c>> getBiliVideoInfo(QString bvid);
    // An audio track by its AU id, with or without the "AU".
    QCoro::Task<std::optional<BiliAudioInfoEntity_c>> getBiliAudioInfo(QString text);
    // Video search: the videos of the first page of the site's results for a keyword,
    // in the site's order, without parts (getBiliVideoInfo loads them). Titles come
    // without the site's highlight marks, covers as full https addresses, durations and
    // publish times in milliseconds. None when the site cannot be asked or answers
    // otherwise. The search page's video type calls this.
    QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> searchType(QString keyword);

    // ---- favourites and uploaders
    QCoro::Task<std::optional<QList<BiliStarFolderEntity_c>>> getBiliUserStarListInfo(QString uid);
    QCoro::Task<std::optional<BiliStarFolderEntity_c>> getBiliStarListInfo(QString mediaId);
    QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> getBiliStarlistVideo(BiliStarFolderEntity_c folder,
                                                                                  PageFn onPageLoaded);
    QCoro::Task<std::optional<BiliUpInfoEntity_c>> getBiliUpInfo(qint64 mid);
    QCoro::Task<std::optional<QList<BiliUpFolderEntity_c>>> getBiliUpFolderlist(qint64 mid);
    QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> getBiliUpFolderSeasonVideoContent(BiliUpInfoEntity_c up,
                                                                                              qint64 seasonId);
    QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> getBiliUpFolderSeriesVodeoContent(BiliUpInfoEntity_c up,
                                                                                               qint64 seriesId);
    // The uploader's own videos, newest first, at most `maxPages` pages of 30.
    QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> getBiliUpCreatedVideos(qint64 mid, int maxPages,
                                                                                    PageFn onPageLoaded);

    // ---- the bound account
    // The bound account's record; none without a bound account or when the site refuses it.
    QCoro::Task<std::optional<BiliUserInfo_c>> getUserInfo();
    // A QR sign-in code: (the address it encodes, its key); none on failure.
    QCoro::Task<std::optional<std::pair<QString, QString>>> getLoginQrcode();
    // One poll of a QR sign-in code; none on failure.
    QCoro::Task<std::optional<BiliQrPoll_c>> tryLoginQrcode(QString key);

    // A favourites page is 20 entries, an uploader's page 30.
    static constexpr int starPageSize = 20;
    static constexpr int upPageSize = 30;
    static constexpr int upFolderPageSize = 20;

private:
    BiliPlugin_c() = default;
    // Pages of a season or series of an uploader.
    QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> upFolderVideos(BiliUpInfoEntity_c up, qint64 id,
                                                                           bool season);

    BiliWbi_c m_wbi;
    BiliCookies_c m_cookies;
    AliveToken m_alive;
};
