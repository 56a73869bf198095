#pragma once

#include "entity/playlist_entity.h"
#include "entity/song_entity.h"
#include "entity/song_src_cache_value.h"
#include "manager/audio_wave_image.h"
#include "manager/cache_config.h"
#include "manager/playback_settings.h"
#include "quillon/util/net.h"

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

class WvnFileCacheManager_c;

// A three-way setting; the playlist store holds only Auto or Disable for the switch on failure.
enum class MyAbilityState_e { Auto, Enable, Disable };

// What the player asks of the stores and views above it. Each of them installs its
// part into the player's ports when it starts; a port left empty means that part of
// the program does not exist (yet), and the player skips what needs it.

// The playlist store: the current song and the play queue.
class IPlayerPlaylistPort {
public:
    using Resolved = std::pair<std::optional<SongSrcCacheValue_c>, bool>; // (value, success)

    virtual ~IPlayerPlaylistPort() = default;
    virtual std::optional<qint64> currentSongSid() const = 0;
    // The current song itself: a new object whenever another song becomes current.
    virtual std::shared_ptr<const SongEntity_c> currentSong() const = 0;
    virtual std::optional<PlaylistEntity_c> currentPlaylist() const = 0;
    // The play URLs of a network source; (none, true) for kinds that need none.
    virtual QCoro::Task<Resolved> mediaSrcToUrl(SongAudioSrc_c source) = 0;
    virtual MyAbilityState_e switchNextWhenPlayFaild() const = 0;
    // Counts a success or a failure of the song's source list.
    virtual void songSrcAvailableShiftItemNum(const SongEntity_c &song, int succNum, int faildNum) = 0;
    // Reports a finished listen to the service (throttled there); true when posted.
    virtual QCoro::Task<bool> post_playlist_addListen(PlaylistEntity_c playlist, QString srcText) = 0;
    // The run's play queue came from files handed over at start-up.
    virtual bool hasInitIntent() const = 0;
    // The song-list auto-scroll setting is not None.
    virtual bool isSonglistAutoScroll() const = 0;
    virtual void songlistScrollPostion_addTime(qint64 seconds) = 0;
    // Queues a move on mustToNextSongEvent; true also leaves a song repeat-one would repeat.
    virtual void notifyMustToNextSong(bool leaveRepeated) = 0;
    // Opens the current song again and plays it: a play asked while nothing is open.
    virtual void replayCurrentSong() {}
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
    // The music-animation plug-in is on: the player then asks for each song's waveform.
    virtual bool isAudioWaveEnabled() const { return false; }
};

// The media item the taskbar and the system's media controls show.
struct WvnMediaItem_c {
    QString id = QStringLiteral("wavenest");
    QString title;
    QString artist;
    std::optional<qint64> duration; // ms
    QString coverUri;
    MyHeaders coverHeaders;
    bool playable = true;
};

// The taskbar integration.
class IPlayerTaskbarPort {
public:
    virtual ~IPlayerTaskbarPort() = default;
    virtual void cUpdateState() = 0;
    virtual void cUpdateMediaItem(WvnMediaItem_c item) = 0;
    // Replaces the duration of the current media item, when there is one.
    virtual void updateMediaItemDuration(qint64 ms) = 0;
    // Replaces the cover of the current media item, when there is one.
    virtual void updateMediaItemCover(QString uri, MyHeaders headers)
    {
        Q_UNUSED(uri);
        Q_UNUSED(headers);
    }
};

// The audio store that owns the player.
class IPlayerAudioStorePort {
public:
    using ErrorAnswer = std::optional<std::pair<bool, bool>>; // (final, completed)

    virtual ~IPlayerAudioStorePort() = default;
    virtual MyVolumeFadeType_e volumeFade() const = 0;
    virtual MyAudioGainSendBehavior_e audioGainSendBehavior() const = 0;
    // Once per run, seeks to the saved position.
    virtual QCoro::Task<> initCurrent() = 0;
    // Refreshes the views of the audio information ("audioInfo").
    virtual void updateAudioInfo() = 0;
    // Video-site videos play as MV; video support is on; WebDAV songs play once downloaded.
    virtual bool isEnableAutoBiliMV() const = 0;
    virtual bool isEnableMv() const = 0;
    virtual bool isPlayAfterLoadComplete() const = 0;
    // The waveform of the playing song's source, given the local file opened for it;
    // none where there is no waveform store.
    virtual QCoro::Task<std::optional<WvnAudioWaveImage_c>> getAudioWave(SongEntity_c song, SongAudioSrc_c audioSrc,
                                                                         SongAudioSrc_c openedSrc, qint64 durationMs);
    // The playing song's waveform while the music-animation plug-in is on: empty until
    // it is known.
    virtual void updateAudioWave(WvnAudioWaveImage_c wave) { Q_UNUSED(wave); }
    // The user's volume and speed from outside the views (the desktop's media controls,
    // the automated tasks): the store keeps them as settings and the player follows.
    virtual void setUserVolume(double value) = 0;
    virtual void setUserSpeed(double value) = 0;
    // The position, throttled, that the next start comes back to.
    virtual void keepPosition(qint64 ms) { Q_UNUSED(ms); }

    // The store's policy at the player's turns. An error of the current song: none
    // leaves the song as it is, else (final, completed).
    virtual QCoro::Task<ErrorAnswer> onPlayerError(bool engineError);
    virtual void onPlayerComplete() {}
    virtual void onPlayerPlaying() {}
    virtual void onPlayerPause() {}
    // One of the song's sources has opened.
    virtual void onPlayerResolved() {}
};

// The source store: the audio cache and the cache settings.
class IPlayerSrcPort {
public:
    virtual ~IPlayerSrcPort() = default;
    virtual WvnFileCacheManager_c &audioCache() = 0;
    virtual const MyCacheConfig_c &getCacheConfig() const = 0;
    // The packaged default cover, as a file.
    virtual QString defaultCoverPath() const = 0;
};

struct WvnPlayerPorts {
    IPlayerAudioStorePort *audioStore = nullptr;
    IPlayerPlaylistPort *playlist = nullptr;
    IPlayerLyricPort *lyric = nullptr;
    IPlayerPluginPort *plugin = nullptr;
    IPlayerTaskbarPort *taskbar = nullptr;
    IPlayerSrcPort *src = nullptr;
};
