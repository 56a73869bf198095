#pragma once

#include "cantrel/overlay_type.h"
#include "entity/barrage_msg.h"
#include "entity/lyric_entity.h"
#include "entity/song_audio_src_info.h"
#include "quillon/util/json_fwd.h"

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

// The maker's lyric service and the user's cloud lyrics. No call throws: a failure
// gives none, false or an empty list, and shows the call's text when errors are shown.
class ILyricCloudPort {
public:
    virtual ~ILyricCloudPort() = default;
    virtual bool isSignedIn() const = 0;
    // The text of a cloud lyric (or its offline copy); none when it cannot be had.
    virtual QCoro::Task<std::optional<LyricSrcEntity_c>> loadCloudLyric(qint64 lrcid, bool doErrTip) = 0;
    // The service's candidates for a song; empty when none or on failure.
    virtual QCoro::Task<QList<LyricEntity_c>> load_recommend_lyric(QString text, SongAudioSrc_c songSrc,
        std::optional<QString> md5, std::optional<QString> sha1) = 0;
    // Records in the order of the ids (their offline copies without a reply).
    virtual QCoro::Task<std::optional<QList<LyricEntity_c>>> load_lyric_bylrcids(QList<qint64> ids,
                                                                                bool doErrTip) = 0;
    // The search; a text that reads as an id puts that lyric first.
    virtual QCoro::Task<std::optional<QList<LyricEntity_c>>> load_search(QString text) = 0;
    // The user's own cloud lyrics in the user's order (their stored copies without a
    // reply); none when signed out or when they could not be had.
    virtual QCoro::Task<std::optional<QList<LyricEntity_c>>> load_created() = 0;
    // The new lyric's id; none when signed out or refused.
    virtual QCoro::Task<std::optional<qint64>> post_add_create_lyric(LyricEntity_c record, bool doErrTip) = 0;
    virtual QCoro::Task<bool> post_remove_created_lyric(LyricEntity_c record) = 0;
    virtual QCoro::Task<bool> post_order_create(QList<qint64> ids) = 0;
    virtual QCoro::Task<bool> post_set_create_info(LyricEntity_c record) = 0;
    virtual QCoro::Task<bool> post_set_create_src(LyricEntity_c record) = 0;
    // Tells the service which lyric a song uses; errors are never shown.
    virtual QCoro::Task<bool> post_addUseLyric(SongAudioSrc_c songSrc, SongLyricSrc_c binding, Json songInfo,
        std::optional<QString> md5, std::optional<QString> sha1) = 0;
    // Creates a lyric on the service without showing errors, not awaited; nothing when signed out.
    virtual void createLyricSilently(LyricEntity_c lyric) = 0;
    // Offline start is off and the service's last reported status is 200.
    virtual bool canUpload() const = 0;
};

// What the lyric picker needs of the lyric store: the service search, the user's own
// cloud lyrics, the sign-in state and loading a chosen lyric's text.
class ILyricPickerPort {
public:
    virtual ~ILyricPickerPort() = default;
    // None when the search failed (the store has shown why).
    virtual QCoro::Task<std::optional<QList<LyricEntity_c>>> searchLyrics(QString text) = 0;
    virtual QCoro::Task<QList<LyricEntity_c>> createdLyrics() = 0;
    virtual bool isSignedIn() const = 0;
    virtual QCoro::Task<std::optional<LyricSrcEntity_c>> loadLyricSrc(LyricEntity_c lyric) = 0;
    // Tells the service the song uses a cloud lyric, without waiting for its answer.
    virtual void reportUse(const LyricEntity_c &lyric, const SongLyricSrc_c &binding) = 0;
};
