#pragma once

#include "entity/song_entity.h"
#include "quillon/util/json_fwd.h"
#include "quillon/util/src_image.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// What the video-site client reads from the site: plain values that it builds and
// hands out. Readers take what a reply has and leave the defaults for the rest: a
// missing or mistyped text is empty, a missing or mistyped number its default, so a
// hostile reply gives odd records but never an error.
//
// Times: every `created_time` here is in milliseconds since the epoch, whichever call
// filled it (the search sends milliseconds, every other call seconds), so songs and
// views see one unit.

// One part ("P") of a video.
struct BiliVideoInfoPagesItem_c {
    qint64 duration = 0; // ms
    MySrcImage_c pic;    // the part's first frame, else the video's cover
    QString part;
    qint64 page = 0;     // from 1

    // "duration" (s), "first_frame", "part", "page"
    static BiliVideoInfoPagesItem_c fromJson(const Json &j);
};

enum class BiliUpFolderType_e { Season, Series };

struct BiliUpFolderEntity_c;

// A video, or one part of one taken as a record (getList).
struct BiliVideoInfoEntity_c {
    qint64 attr = 0; // the site's state; in favourites 9 marks a video that is gone
    QString bvid;
    QString title;
    QString own;     // the uploader's name
    MySrcImage_c pic;
    qint64 playNum = 0;
    qint64 duration = 0; // ms
    QList<BiliVideoInfoPagesItem_c> pages;
    std::shared_ptr<const BiliUpFolderEntity_c> upSeason; // the season the video belongs to
    qint64 created_time = 0; // ms since the epoch

    BiliVideoInfoEntity_c() = default;
    BiliVideoInfoEntity_c(QString bvid, MySrcImage_c pic, qint64 attr = 0, QString title = {}, QString own = {},
                          qint64 playNum = 0, qint64 duration = 0, qint64 created_time = 0);

    // The site's video object ("/x/web-interface/view"'s data): parts and season included.
    static BiliVideoInfoEntity_c fromJson(const Json &j);
    // One record per part, then the season's videos.
    QList<BiliVideoInfoEntity_c> getList() const;
};

// An uploader's season (collection) or series.
struct BiliUpFolderEntity_c {
    MySrcImage_c cover;
    qint64 id = -1;
    qint64 mid = -1;
    QString name;
    qint64 total = 0;
    BiliUpFolderType_e type = BiliUpFolderType_e::Season;
    QList<BiliVideoInfoEntity_c> videos; // only for the season a video lookup gives
};

struct BiliUpInfoEntity_c {
    qint64 mid = -1;
    QString name;
};

// A favourites folder.
struct BiliStarFolderEntity_c {
    qint64 id = -1; // media id
    qint64 mediaCount = 0;
    QString title;
    QString intro;
};

// An audio track of the site.
struct BiliAudioInfoEntity_c {
    QString uname;
    QString title;
    MySrcImage_c cover;
    qint64 duration = 0; // seconds, as the site gives it
    qint64 passtime = 0; // ms since the epoch (the site sends seconds)

    static BiliAudioInfoEntity_c fromJson(const Json &j);
};

// The bound account as the site describes it.
struct BiliUserInfo_c {
    qint64 mid = -1;
    QString uname;
    QString rank;
};

// How videos, parts and audio tracks become songs: one Bili audio source whose text
// is the BV id (or AU id) and whose first extra value is the part number.
namespace BiliSongs {
// One part of a video. `forPlaylist` also sets the last-listened time (to the video's
// publish time), as songs added to a playlist carry it.
SongEntity_c partSong(const BiliVideoInfoEntity_c &video, const BiliVideoInfoPagesItem_c &part, bool forPlaylist);
// A video taken whole: part 1 with the video's title, cover and duration.
SongEntity_c videoSong(const BiliVideoInfoEntity_c &video, bool forPlaylist);
// An audio track by its AU id ("AU123").
SongEntity_c audioSong(const QString &auid, const BiliAudioInfoEntity_c &track);
} // namespace BiliSongs

// Tolerant readers of the site's JSON, shared by the client's calls.
namespace BiliJson {
const Json *member(const Json &j, const char *key); // none unless j is an object holding key
const Json *object(const Json &j, const char *key); // the member when it is an object
const Json *array(const Json &j, const char *key);  // the member when it is an array
QString text(const Json &j, const char *key);       // empty unless a text
std::optional<qint64> optNumber(const Json &j, const char *key); // an integral value, or a whole real
qint64 number(const Json &j, const char *key, qint64 def = 0);
// seconds to ms; non-finite or absurd values give 0
qint64 secondsToMs(qint64 s);
// a picture of the site (kind Bili) from a text member; the empty Undefined image otherwise
MySrcImage_c picture(const Json &j, const char *key);
} // namespace BiliJson
