#pragma once

#include "cantrel/overlay_type.h"
#include "entity/barrage_msg.h"
#include "entity/lyric_entity.h"
#include "entity/song_audio_src_info.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

// What the lyric line tracking needs of its neighbours. The application root
// installs them; one left empty means that part is missing, and the tracking
// skips what needs it.

// The desktop lyric: its shown flag, the chosen kind with the styles' own offsets
// (the theme's records), and the sender to its process.
class ILyricOverlayPort {
public:
    virtual ~ILyricOverlayPort() = default;
    // True while the desktop lyric process is connected and shown.
    virtual bool isShowOverlay() const = 0;
    virtual CantrelOverlayType_e lyricOverlayType() const = 0;
    // The offsetTime in seconds of one style record (Barrage, statuBar or Desktop).
    virtual double styleOffsetTime(CantrelOverlayType_e style) const = 0;
    // Writes the message to the desktop lyric process; dropped when none is connected.
    virtual void outData(BarrageMsg_c message) = 0;
};

// The lyric list's scroll controller.
class ILyricListScrollPort {
public:
    virtual ~ILyricListScrollPort() = default;
    // Brings a line into view; the line the list settles on, none when no list is attached.
    virtual QCoro::Task<std::optional<int>> scrollToIndex(
        int index, bool continuous, std::optional<int> beforeIndex, int shiftIndex) = 0;
};

// The maker's lyric service and the user's cloud lyrics, for the lyric store's search.
class ILyricCloudPort {
public:
    virtual ~ILyricCloudPort() = default;
    // The text of a cloud lyric (or its offline copy); none when it cannot be had.
    virtual QCoro::Task<std::optional<LyricSrcEntity_c>> loadCloudLyric(qint64 lrcid, bool doErrTip) = 0;
    // The service's candidates for a song; empty when none or on failure.
    virtual QCoro::Task<QList<LyricEntity_c>> load_recommend_lyric(QString text, SongAudioSrc_c songSrc,
        std::optional<QString> md5, std::optional<QString> sha1) = 0;
    // Creates a lyric on the service without showing errors, not awaited; nothing when signed out.
    virtual void createLyricSilently(LyricEntity_c lyric) = 0;
    // Offline start is off and the service's last reported status is 200.
    virtual bool canUpload() const = 0;
};
