#pragma once

#include "quillon/util/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>
#include <qcoro/qcorotask.h>

class AudioStore;
class PlaylistStore;
struct SongEntity_c;

// The control bar under every sub-page: the playing song's text, play and pause, the
// previous and next song, the play model and the favourite button.
class MusicWarpControls final : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QObject *player READ player CONSTANT)
    Q_PROPERTY(QString songName READ songName NOTIFY songChanged)
    Q_PROPERTY(QString songArtist READ songArtist NOTIFY songChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool isFavory READ isFavory NOTIFY songChanged)
    Q_PROPERTY(QString playModelIcon READ playModelIcon NOTIFY playModelChanged)
public:
    MusicWarpControls(AudioStore *audio, PlaylistStore *playlist, QObject *parent = nullptr);

    QObject *player() const;
    QString songName() const;
    QString songArtist() const;
    bool isPlaying() const;
    bool isFavory() const;
    QString playModelIcon() const;

    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void prevSong();
    Q_INVOKABLE void nextSong();
    Q_INVOKABLE void changePlayModel();
    // Adds or removes the playing song from the favourites; busy until 500 ms after.
    Q_INVOKABLE void toggleFavory();
    void stopTimers() { m_favoryTimer.cancel(); }

signals:
    void songChanged();
    void playingChanged();
    void playModelChanged();

private:
    QCoro::Task<> favory(PlaylistStore *store, SongEntity_c song, bool remove);

    QPointer<AudioStore> m_audio;
    QPointer<PlaylistStore> m_playlist;
    bool m_favoryBusy = false;
    ClockTimer m_favoryTimer;
};
