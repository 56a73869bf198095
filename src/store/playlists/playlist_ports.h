#pragma once

#include "entity/script_entity.h"
#include "entity/song_entity.h"
#include "store/user/user_ports.h"

#include <QList>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

// The playlist store's ports: what the shell and the user store ask of it, and what
// it asks of the stores beside it. The application root installs each; a port left
// empty means that part of the program does not exist (yet), and the store skips it.

// What the shell asks of the play queue: files named at start, handed over by a later
// start or dropped on the window.
class IShareListPort {
public:
    virtual ~IShareListPort() = default;
    // Plays the paths it accepts as the temporary list (pid 103), the first at once.
    virtual void playShareList(QStringList paths) = 0;
};

// The signed-in user, as the user store knows it.
class IPlaylistUserPort {
public:
    virtual ~IPlaylistUserPort() = default;
    virtual bool isSignedIn() const = 0;
    virtual qint64 uid() const = 0;
};

// The bound cloud drives, as the user store keeps them.
class IPlaylistDrivePort {
public:
    virtual ~IPlaylistDrivePort() = default;
    // The Baidu Pan access token, renewed when due; none when the drive is not bound.
    virtual QCoro::Task<std::optional<QString>> baiduPanAccessToken() = 0;
};

// What the lyric search found for a song; every part may be missing.
struct LyricSearchResult_c {
    std::optional<qint64> lrcid;
    std::optional<LyricSrcEntity_c> src;
    std::optional<qint64> type; // 101 file, 110 WebDAV file, 200 cloud
    std::optional<LyricSourceType_e> sourceType;
    std::optional<LyricSrcInfo_c> src_info;
    std::optional<SongLyricSrc_c> lyricSrc;
};

// The lyric store: the current lyric and the search for a song's lyric.
class IPlaylistLyricPort {
public:
    virtual ~IPlaylistLyricPort() = default;
    // Before a song opens: its lyric is not the last song's.
    virtual void clear_slrc() = 0;
    // After a restart from the beginning: the lyric list scrolls to its current line.
    virtual void reScrollToCurrentLine() = 0;
    // A new song's source is about to open: the desktop lyric drops its lines
    // (status-bar and desktop kinds only).
    virtual void clearOverlayLines() = 0;
    // The search through the song's binding, the cache and the audio; never throws.
    virtual QCoro::Task<LyricSearchResult_c> load_lyric_src_fromSong(SongEntity_c song, SongAudioSrc_c songSrc,
        SongAudioSrc_c openedSrc, bool doErrTip, bool doUploadLyric, bool enableCache) = 0;
    // Makes the lyric of a binding current; none leaves no lyric, with that kind.
    virtual QCoro::Task<bool> set_slrc(std::optional<SongLyricSrc_c> binding,
        std::optional<LyricSourceType_e> kind) = 0;
    virtual void set_slrc_bySrc(LyricSrcEntity_c lyric, std::optional<LyricSourceType_e> kind,
        std::optional<qint64> lrcid, std::optional<SongLyricSrc_c> lyricSrc, std::optional<LyricSrcInfo_c> srcInfo,
        qint64 type) = 0;
    // The service's first matching lyric for a search text; none without a match.
    virtual QCoro::Task<std::optional<LyricSrcEntity_c>> autoMatchLyric(QString text, SongAudioSrc_c songSrc) = 0;
    // The automatic-match setting, and the cache-and-upload setting.
    virtual bool autoGetLyricOn() const = 0;
    virtual bool cacheAndUploadOn() const = 0;
};

// The automated tasks bound to the current song and to the current list.
class IPlaylistScriptPort {
public:
    virtual ~IPlaylistScriptPort() = default;
    virtual void bindSongScript(const ScriptEntity_c &tasks) = 0;
    virtual void disposeSongScript() = 0;
    virtual void bindPlaylistScript(const ScriptEntity_c &tasks) = 0;
    virtual void disposePlaylistScript() = 0;
    // The owner's tasks were saved while bound: the new ones take the old ones' place at
    // once, without the Init and Dispose triggers a new song or list fires.
    virtual void rebindSongScript(const ScriptEntity_c &tasks) = 0;
    virtual void rebindPlaylistScript(const ScriptEntity_c &tasks) = 0;
};

// The local library (the local-songs list and its file rules).
class IPlaylistLibraryPort {
public:
    virtual ~IPlaylistLibraryPort() = default;
    // The local-file rules (extension, minimum size) allow the file.
    virtual QCoro::Task<bool> isAllow(QString path) = 0;
    // The local songs from their rows, without a scan; none when they cannot be read.
    virtual QCoro::Task<std::optional<QList<SongEntity_c>>> localSongs() = 0;
    // The scan asked for at start: the stored list, then a scan of what changed.
    virtual QCoro::Task<> autoScanAtStart() = 0;
};

// The views beside the queue.
class IPlaylistViewPort {
public:
    virtual ~IPlaylistViewPort() = default;
    // The now-playing page's background follows the new song.
    virtual void flushMusicWarpBackground() = 0;
    // A source of the song is about to open: the cover follows it, and may be extracted once again.
    virtual void songSourceReady(const SongEntity_c &song) = 0;
};

struct PlaylistStorePorts {
    IPlaylistUserPort *user = nullptr;
    IPlaylistLyricPort *lyric = nullptr;
    IPlaylistScriptPort *scripts = nullptr;
    IPlaylistLibraryPort *library = nullptr;
    IPlaylistViewPort *view = nullptr;
    IPlaylistDrivePort *drives = nullptr;
    IUserSettingsPort *settings = nullptr; // the offline start skips the sign-in's service loads
};
