#pragma once

#include "quillon/util/clock.h"
#include "store/playlists/song_list.h"

#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>

class PlaylistStore;

// What the queue's rows act on: the store's queue (a tap plays a row, the edit's save
// replaces it), unless the page's touch lock is on.
struct MusicWarpQueueTarget {
    PlaylistStore *store = nullptr;
    std::function<bool()> isLocked;
};

// The now-playing queue as a song list: the playing list's copy in the player's one
// song list, with edit mode, reordering and removal. Changes go to the queue only,
// never to the list it was copied from.
class MusicWarpQueueSongs final : public WvnPlaylistSongs {
    Q_OBJECT
public:
    using Queue = MusicWarpQueueTarget;
    MusicWarpQueueSongs(WvnSongListStore *controller, PlaylistEntity_c queue, Queue target = {},
                        QObject *parent = nullptr);

    MyListHooks_c hooks() const override;
    // The checked rows, last first and each once; then the queue is saved.
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks) override;

    // The options of the queue's list over its controller and what it acts on.
    static Options queueOptions(WvnSongListStore *queueController, const Queue &target);
    // Removes `index` from `from`, then (when `from` is another list) the first entry of
    // the song's id in the queue's controller; true when the queue lost a row.
    static bool removeFromQueue(WvnSongListStore &from, WvnSongListStore &queue, const SongEntity_c &song, int index);
};

// The queue's controller for the process and the list view over it, following the store.
class MusicWarpQueue final : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QObject *songs READ songs NOTIFY songsChanged)
    Q_PROPERTY(bool hasQueue READ hasQueue NOTIFY listChanged)
    Q_PROPERTY(QString queueName READ queueName NOTIFY listChanged)
    Q_PROPERTY(int playingRow READ playingRow NOTIFY playingRowChanged)
public:
    // `viewWidth`: the width the queue's list first lays out in (half of it beside the cover).
    MusicWarpQueue(MusicWarpQueueSongs::Queue target, double viewWidth, QObject *parent = nullptr);
    ~MusicWarpQueue() override;

    WvnPlaylistSongs *songs() const { return m_songs.get(); }
    WvnSongListStore *controller() const { return m_ctl.get(); }
    // The store's queue changed: its songs, and a new view when another list plays.
    void queueChanged(const PlaylistEntity_c &queue);
    // The playing song changed: the highlighted row, and in 500 ms the list scrolls to it.
    void songChanged();
    // whether a change of song scrolls the queue to it
    bool scrollsOnSongChange() const;
    void stopTimers() { m_scroll.cancel(); }
    // For pictures of edit mode: opens it once the queue has songs.
    void openEditOnceFilled() { m_editWhenFilled = true; }

    // --- the queue sub-page over the store
    bool hasQueue() const;
    QString queueName() const;
    int playingRow() const;
    // Plays a row of the queue, unless the page's touch lock is on.
    Q_INVOKABLE void playRow(int row);
    // The queue's list scrolls to the playing song.
    Q_INVOKABLE void queueToPlaying();
    // Takes one row out of the queue (that row only, even when the song is there twice).
    Q_INVOKABLE void removeRow(int row);
    // The positions as they are removed: last first, each once.
    static QList<int> removalOrder(QList<int> positions);

signals:
    void songsChanged();
    void listChanged();
    void playingRowChanged();

private:
    MusicWarpQueueSongs::Queue m_target;
    std::unique_ptr<WvnSongListStore> m_ctl;
    std::unique_ptr<MusicWarpQueueSongs> m_songs;
    qint64 m_pid = -2;
    bool m_editWhenFilled = false;
    ClockTimer m_scroll;
};
