#pragma once

#include "entity/script_entity.h"
#include "entity/song_entity.h"
#include "quillon/util/src.h"

#include <QList>
#include <QString>
#include <optional>

// A song list: on the service, local, the local songs, the history or a temporary list.
struct PlaylistEntity_c {
    // The pid scheme.
    static constexpr qint64 pidLocalSongs = 101;
    static constexpr qint64 pidHistory = 102;
    static constexpr qint64 pidTemp = 103;
    static constexpr qint64 pidDriveTemp = 104;
    static constexpr qint64 pidLastQueueRow = 110;
    static constexpr qint64 pidLocalFirst = 200;
    static constexpr qint64 pidLocalLast = 298;
    static constexpr qint64 pidNetFirst = 1000000;

    qint64 pid = -1;
    qint64 uid = -1;
    MySrcPlain_c icon;
    QString name;
    qint64 state = -1; // 200 available
    qint64 access = -1; // 200 open, 100 protected by passwd
    qint64 type = -1; // 101 local, 102 history, 100 and 200 on the service
    QString passwd;
    QString depict;
    qint64 listen = 0;
    qint64 love = 0;
    qint64 star = 0;
    qint64 song_num = 0;
    bool songAvailable = false; // whether `song` holds the list's songs
    bool islove = false;
    bool isstar = false;
    std::optional<qint64> created_time;
    std::optional<qint64> lasted_time;
    QList<SongEntity_c> song;
    ScriptEntity_c script;

    static MySrcPlain_c iconFrom(const QString &iconString) { return MySrcPlain_c::fromString(iconString); }

    static PlaylistEntity_c fromJson(const Json &map); // a field of the wrong type throws
    // Reads a stored text.
    static PlaylistEntity_c fromJsonStr(const QString &text);
    // The stored form: no songs, "songAvailable" false (the database protects the access password).
    QString toJsonStr_noSong() const;

    PlaylistEntity_c copyWith(std::optional<ScriptEntity_c> script = std::nullopt,
        std::optional<QList<SongEntity_c>> song = std::nullopt, std::optional<bool> songAvailable = std::nullopt,
        std::optional<qint64> song_num = std::nullopt) const;

    void setSongs(std::optional<QList<SongEntity_c>> songs);
    bool addSong(const SongEntity_c &s);
    bool prevSong(const SongEntity_c &s);
    qsizetype addSongs(const QList<SongEntity_c> &songs);
    qsizetype prevSongs(const QList<SongEntity_c> &songs);
    static qsizetype cAddSongs(QList<SongEntity_c> &list, const QList<SongEntity_c> &songs, bool checkSameAudio);
    // The same without the audio check, the songs moved in; `taken` holds the list's
    // sids and is kept up to date, so a list filled a chunk at a time does not gather them again.
    static qsizetype cAddSongs(QList<SongEntity_c> &list, QList<SongEntity_c> &&songs, QSet<qint64> &taken);
    // Room in `list` for `more` songs, grown by half at least.
    static void cGrowFor(QList<SongEntity_c> &list, qsizetype more);
    // One song moved to the end of `list` and stamped as those are, with `now`: its sid is
    // `sid` where one was drawn for it (no song of the list has it), else a fresh one.
    static void cAddSong(QList<SongEntity_c> &list, SongEntity_c &&song, QSet<qint64> &taken, qint64 now,
                         std::optional<qint64> sid = std::nullopt);
    // Puts copies of `songs` at the front of `list` in their order, each with a fresh
    // sid; a song whose sources a song of the list (as it was) has is left out, and with
    // `dropRepeats` also one whose sources an earlier song of `songs` has. The count added.
    static qsizetype cPrevSongs(QList<SongEntity_c> &list, const QList<SongEntity_c> &songs, bool dropRepeats = false);
    bool removeFirstSongBySid(qint64 sid);
    void removeFirstSongByAudio(const QList<SongAudioSrc_c> &audio);

    static bool contrastSongAudio(const QList<SongAudioSrc_c> &a, const QList<SongAudioSrc_c> &b);
    // A hash of the fields contrastSongAudio compares: lists it finds equal hash alike, so
    // repeats are found without comparing every pair. A WebDAV locator is read once here.
    static size_t sameAudioHash(const QList<SongAudioSrc_c> &audio);
    // One of the signed-in user's own lists on the service.
    bool isNetMine(qint64 signedInUid) const;
    // A list the user owns: every list kept here (pids below the service's) and theirs on
    // the service. Only such a list's automated tasks, and its songs', are the user's own.
    bool isUsersOwn(std::optional<qint64> signedInUid) const;
    // Songs taken out of this list into one of the user's (the history, another list, the
    // queue): from a list someone else made they leave their automated tasks behind.
    QList<SongEntity_c> songsLeaving(QList<SongEntity_c> songs, std::optional<qint64> signedInUid) const;
    // Whether the play order may stay when list b is replaced by list a; `keepsRandomOrder`
    // is the playlist store's random play mode without really-random.
    static bool contrastPlaylist_resetslist(
        const PlaylistEntity_c &a, const PlaylistEntity_c &b, bool keepsRandomOrder);

    bool operator==(const PlaylistEntity_c &) const = default;
};
