#pragma once

#include "entity/playlist_entity.h"
#include "entity/song_entity.h"
#include "manager/player_ports.h"
#include "quillon/util/async.h"
#include "store/playlist_ports.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class WvnAudioPlayer_c;

// The play queue of files handed to the program (named at start, handed over by a
// later start): the temporary list pid 103, played in order with wrap-around.
// It is the player's play queue until the playlist store exists, which then takes
// both of its roles in the application root.
class WvnShareListQueue_c final : public QObject, public IPlayerPlaylistPort,
                                   public IShareListPort, public IPlayQueueControls {
    Q_OBJECT
public:
    explicit WvnShareListQueue_c(WvnAudioPlayer_c *player, QObject *parent = nullptr);

    void playShareList(QStringList paths) override;
    // Loads the files that are readable audio and plays the first; false when none is.
    QCoro::Task<bool> load(QStringList paths);
    // Makes a song of the list current and plays it; false when it did not open.
    QCoro::Task<bool> playAt(int index);

    void prev_click() override;
    void next_click() override;

    const std::optional<PlaylistEntity_c> &list() const { return m_list; }
    int index() const { return m_index; }

    // --- the player's play queue
    std::optional<qint64> currentSongSid() const override;
    std::shared_ptr<const SongEntity_c> currentSong() const override { return m_song; }
    std::optional<PlaylistEntity_c> currentPlaylist() const override { return m_list; }
    QCoro::Task<Resolved> mediaSrcToUrl(SongAudioSrc_c source) override;
    MyAbilityState_e switchNextWhenPlayFaild() const override { return MyAbilityState_e::Auto; }
    void songSrcAvailableShiftItemNum(const SongEntity_c &, int, int) override {}
    QCoro::Task<bool> post_playlist_addListen(PlaylistEntity_c, QString) override;
    bool hasInitIntent() const override { return m_initIntent; }
    bool isSonglistAutoScroll() const override { return false; }
    void songlistScrollPostion_addTime(qint64) override {}
    void notifyMustToNextSong(bool leaveRepeated) override;

signals:
    void songStarted(const QString &path);

private:
    WvnAudioPlayer_c *m_player;
    std::optional<PlaylistEntity_c> m_list;
    std::shared_ptr<const SongEntity_c> m_song;
    int m_index = -1;
    bool m_initIntent = false;
    Generation m_loads;
    Generation m_starts;
    AliveToken m_alive;
};
