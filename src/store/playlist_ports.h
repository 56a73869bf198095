#pragma once

#include "entity/script_entity.h"
#include "entity/song_entity.h"
#include "store/user_ports.h"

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

// The lyric store's current lyric.
class IPlaylistLyricPort {
public:
    virtual ~IPlaylistLyricPort() = default;
    // Before a song opens: its lyric is not the last song's.
    virtual void clear_slrc() = 0;
    // After a restart from the beginning: the lyric list scrolls to its current line.
    virtual void reScrollToCurrentLine() = 0;
};

// The automated tasks bound to the current song and to the current list.
class IPlaylistScriptPort {
public:
    virtual ~IPlaylistScriptPort() = default;
    virtual void bindSongScript(const ScriptEntity_c &tasks) = 0;
    virtual void disposeSongScript() = 0;
    virtual void bindPlaylistScript(const ScriptEntity_c &tasks) = 0;
    virtual void disposePlaylistScript() = 0;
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
};

struct PlaylistStorePorts {
    IPlaylistUserPort *user = nullptr;
    IPlaylistLyricPort *lyric = nullptr;
    IPlaylistScriptPort *scripts = nullptr;
    IPlaylistLibraryPort *library = nullptr;
    IPlaylistViewPort *view = nullptr;
    IUserSettingsPort *settings = nullptr; // the offline start skips the sign-in's service loads
};
