#pragma once

#include "fakes/fake_service.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The video site on a FakeService, all four of its hosts on the one port (point every
// WAVENEST_BILI_*_BASE at it with pointBasesHere): the navigation keys, the main
// site's anonymous cookies, video view, search, part list, play URLs, audio tracks,
// favourites, an uploader's seasons, series and videos, the account record and QR
// sign-in. Signed calls are checked as the site checks them: a w_rid that is not the
// MD5 of the query before it and the mixin key of the fake's keys, keys out of order,
// or no wts get code -403 and no "data".
class FakeVideoSite {
public:
    static constexpr const char *pageListPath = "/x/player/pagelist";
    static constexpr const char *playUrlPath = "/x/player/playurl";
    static constexpr const char *audioUrlPath = "/audio/music-service-c/web/url";
    static constexpr const char *navPath = "/x/web-interface/nav";
    static constexpr const char *navOldPath = "/nav";
    static constexpr const char *viewPath = "/x/web-interface/view";
    static constexpr const char *searchPath = "/x/web-interface/wbi/search/type";
    static constexpr const char *audioInfoPath = "/audio/music-service-c/web/song/info";
    static constexpr const char *favFoldersPath = "/x/v3/fav/folder/created/list-all";
    static constexpr const char *favInfoPath = "/x/v3/fav/folder/info";
    static constexpr const char *favListPath = "/x/v3/fav/resource/list";
    static constexpr const char *upInfoPath = "/x/space/wbi/acc/info";
    static constexpr const char *upFoldersPath = "/x/polymer/space/seasons_series_list";
    static constexpr const char *seasonPath = "/x/polymer/space/seasons_archives_list";
    static constexpr const char *seriesPath = "/x/series/archives";
    static constexpr const char *upVideosPath = "/x/space/wbi/arc/search";
    static constexpr const char *accountPath = "/x/member/web/account";
    static constexpr const char *qrGeneratePath = "/x/passport-login/web/qrcode/generate";
    static constexpr const char *qrPollPath = "/x/passport-login/web/qrcode/poll";

    // The key pair the navigation hands out, and the mixin key the site derives from it.
    static constexpr const char *imgKey = "7cd084941338484aae1ad9425b84077c";
    static constexpr const char *subKey = "4932caff0ff746eab6f01bf08b70ac45";
    static constexpr const char *mixinKey = "ea1db124af3c7062474693fa704f4ff8";

    explicit FakeVideoSite(FakeService &service);

    // Points the client's four site addresses at the fake (environment variables).
    void pointBasesHere() const;
    static void clearBases();

    // ---- play (the playlist store's resolution)
    struct Page {
        qint64 page = 1;
        qint64 cid = 0;
    };
    // Pages of a video by BV id; a video not here is answered with code -404 and no "data".
    QHash<QString, QList<Page>> pages;
    // The "data" of a play URL answer by cid; a cid not here gets no "data".
    QHash<qint64, Json> playData;
    // The "data" of an audio song by its number.
    QHash<qint64, Json> audioData;
    // A DASH answer: audio streams of these bandwidths (bits per second), best first as
    // the site sends them, each URL with the deadline in its query; one video stream.
    // The streams' host is `streamBase` (a place that serves nothing by default).
    static Json dashData(const QList<qint64> &bandwidths, qint64 deadline, double seconds,
                         const QString &streamBase = QStringLiteral("https://upos.example.test"));

    // ---- navigation keys and cookies
    bool navHasKeys = true;        // false: neither navigation answer has "wbi_img"
    bool navOldOnly = false;       // true: the first navigation path fails (status 500)
    // Set-Cookie lines of the main site's root, each its own header line.
    QList<QByteArray> rootCookies;

    // ---- videos and search
    QHash<QString, Json> views;      // the "data" of a video by BV id
    QHash<QString, Json> audioInfos; // the "data" of an audio track by its number as text
    QList<Json> searchResults;       // "data"."result" of every search

    // ---- favourites
    QHash<QString, Json> starFolders;         // "data" of the folders of a user id (text)
    QHash<QString, Json> starFolderInfos;     // "data" of a folder by media id (text)
    QList<Json> starMedias;                   // every entry of every folder; paged by pn and ps
    QSet<qint64> failStarPages;               // these pages answer status 500

    // ---- an uploader
    QHash<qint64, Json> upInfos;              // "data" of an uploader by mid
    QList<Json> upSeries;                     // metas of the series and seasons, paged by page_num,
    QList<Json> upSeasons;                    //   page_size: series first within a page
    std::optional<qint64> upFolderTotal;      // the total reported (default: their count)
    QList<Json> archives;                     // a season's or series' videos, paged
    std::optional<qint64> archivesTotal;      // the total reported (default: their count)
    QSet<qint64> failArchivePages;            // these pages answer status 500
    QList<Json> upVideos;                     // an uploader's own videos, paged by pn and ps
    std::optional<qint64> upVideoCount;       // the count reported (default: their count)

    // ---- the account and QR sign-in
    std::optional<Json> account;              // "data" of the account record; needs SESSDATA
    int qrGenerateFailures = 0;               // so many code requests fail before one works
    int qrGenerated = 0;                      // codes handed out ("qr-key-1", …)
    struct QrPoll {
        qint64 code = 86101;
        std::optional<QString> refreshToken;
        QList<QByteArray> setCookies;         // Set-Cookie lines of this answer
    };
    QList<QrPoll> qrPolls;                    // answered in turn; the last one repeats

    // ---- paging as the site can do it
    // A page past the last one answers the last full page again, as a site that keeps
    // its pages full (and a count it never reaches) does.
    bool pagesRepeat = false;
    // Runs before a page of favourites, a season or series, or an uploader's videos is
    // answered (path, page number), so a test can change the list between two pages.
    std::function<void(const QString &path, qint64 page)> beforePage;

    // Whether a request to a signed path carried a valid signature.
    static bool signatureValid(const FakeRequest &r);
    // The number of signed requests refused so far.
    int refusedSignatures = 0;

private:
    FakeService &m_service;
};
