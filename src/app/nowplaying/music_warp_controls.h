#pragma once

#include "quillon/util/clock.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

class PlaylistStore;
struct SongEntity_c;

// The control bar under every sub-page: the playing song's text, play and pause, the
// previous and next song, the play model and the favourite button.
class MusicWarpControls final : public QObject {
    Q_OBJECT
public:
    static QObject *player();
    static QString songName();
    static QString songArtist();
    static bool isPlaying();
    static bool isFavory();
    static QString playModelIcon();

    static void playOrPause();
    static void prevSong();
    static void nextSong();
    static void changePlayModel();
    // Adds or removes the playing song from the favourites; busy until 500 ms after.
    void toggleFavory();
    void stopTimers() { m_favoryTimer.cancel(); }

private:
    QCoro::Task<> favory(PlaylistStore *store, SongEntity_c song, bool remove);

    bool m_favoryBusy = false;
    ClockTimer m_favoryTimer;
};
