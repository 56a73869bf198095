#pragma once

#include "quillon/util/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

class AudioStore;
class PlaylistStore;
struct SongEntity_c;

// The control bar under every sub-page: the playing song's text, play and pause, the
// previous and next song, the play model and the favourite button.
class MusicWarpControls final : public QObject {
    Q_OBJECT
public:
    MusicWarpControls(AudioStore *audio, PlaylistStore *playlist, QObject *parent = nullptr);

    QObject *player() const;
    QString songName() const;
    QString songArtist() const;
    bool isPlaying() const;
    bool isFavory() const;
    QString playModelIcon() const;

    void playOrPause();
    void prevSong();
    void nextSong();
    void changePlayModel();
    // Adds or removes the playing song from the favourites; busy until 500 ms after.
    void toggleFavory();
    void stopTimers() { m_favoryTimer.cancel(); }

private:
    QCoro::Task<> favory(PlaylistStore *store, SongEntity_c song, bool remove);

    QPointer<AudioStore> m_audio;
    QPointer<PlaylistStore> m_playlist;
    bool m_favoryBusy = false;
    ClockTimer m_favoryTimer;
};
