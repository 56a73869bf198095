#pragma once

#include "manager/playback_settings.h"

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <optional>

// What the player asks of the stores and views above it. Each of them installs its
// part into the player's ports when it starts; a port left empty means that part of
// the program does not exist (yet), and the player skips what needs it.

// The playlist store: the current song and the play queue.
class IPlayerPlaylistPort {
public:
    virtual ~IPlayerPlaylistPort() = default;
    virtual std::optional<qint64> currentSongSid() const = 0;
    // The run's play queue came from files handed over at start-up.
    virtual bool hasInitIntent() const = 0;
    // The song-list auto-scroll setting is not None.
    virtual bool isSonglistAutoScroll() const = 0;
    virtual void songlistScrollPostion_addTime(qint64 seconds) = 0;
    // Queues a move on mustToNextSongEvent; true also leaves a song repeat-one would repeat.
    virtual void notifyMustToNextSong(bool leaveRepeated) = 0;
};

// The lyric store's current lyric.
class IPlayerLyricPort {
public:
    virtual ~IPlayerLyricPort() = default;
    // The current lyric came from the service's automatic lookup (AutoMyId).
    virtual bool isAutoServiceLyric() const = 0;
    virtual void clearCurrentLyric() = 0;
};

// The plug-in store's music animation and the automated tasks.
class IPlayerPluginPort {
public:
    virtual ~IPlayerPluginPort() = default;
    // Feeds the running music animation, when there is one.
    virtual void setAudioWaveValue(double value) = 0;
    // The automated tasks' play-position stream, when the task manager runs.
    virtual void notifyPlayPosition(qint64 ms) = 0;
};

// The taskbar integration.
class IPlayerTaskbarPort {
public:
    virtual ~IPlayerTaskbarPort() = default;
    virtual void cUpdateState() = 0;
    // Replaces the duration of the current media item, when there is one.
    virtual void updateMediaItemDuration(qint64 ms) = 0;
};

// The audio store that owns the player.
class IPlayerAudioStorePort {
public:
    virtual ~IPlayerAudioStorePort() = default;
    virtual MyVolumeFadeType_e volumeFade() const = 0;
    virtual MyAudioGainSendBehavior_e audioGainSendBehavior() const = 0;
    // Once per run, seeks to the saved position.
    virtual QCoro::Task<> initCurrent() = 0;
    // Refreshes the views of the audio information ("audioInfo").
    virtual void updateAudioInfo() = 0;
};

struct WvnPlayerPorts {
    IPlayerAudioStorePort *audioStore = nullptr;
    IPlayerPlaylistPort *playlist = nullptr;
    IPlayerLyricPort *lyric = nullptr;
    IPlayerPluginPort *plugin = nullptr;
    IPlayerTaskbarPort *taskbar = nullptr;
};
