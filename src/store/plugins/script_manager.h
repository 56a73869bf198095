#pragma once

#include "entity/playlist_entity.h"
#include "entity/script_entity.h"
#include "manager/playback_settings.h"
#include "quillon/util/async.h"
#include "quillon/util/event.h"
#include "store/playlists/playlist_ports.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class MyLogger;

// The current list as the runtime judges it: tasks travel inside the service's
// playlists, so the list tasks of a list someone else made wait until the user allows
// them, and its songs' tasks never run (the allow sheet shows only the list's own).
struct ScriptListOwner_c {
    qint64 pid = 0;
    bool ownOrLocal = true; // a local list, or one the signed-in user owns

    // none for the uid when nobody is signed in
    static ScriptListOwner_c of(const PlaylistEntity_c &list, std::optional<qint64> signedInUid);
};

// What the works act on; the application root installs each. An empty one does nothing.
struct ScriptWorkPorts {
    std::function<void()> play;
    std::function<void()> pause;
    std::function<void(qint64 ms)> seek;
    std::function<void(double fraction)> setVolume; // 1.0 is 100 %, gain allowed up to 1.3
    std::function<void(double speed)> setSpeed;
    std::function<void()> next;                     // a user's skip, without the quick-repeat guard
    std::function<void()> prev;
    std::function<void(int code)> setPlayModel;     // 1 in order, 2 random, 3 repeat one
    std::function<bool()> isLightTheme;
    std::function<bool()> isNightTheme;
    std::function<void()> useLight;
    std::function<void()> useNight;
    std::function<void(QString text)> overlayLyric;
    std::function<QCoro::Task<>()> cleanWhenExit;
    std::function<void()> closeApp;
    std::function<void()> hideWindow;
    std::function<ScriptListOwner_c()> currentList;
};

// The automated-task runtime: the tasks of the playing song and of the current list,
// armed on four listener lists (play state, position once a second, bind and dispose
// announcements); a task's works run once all of its triggers have fired.
class WvnScriptManager : public QObject, public IPlaylistScriptPort {
    Q_OBJECT
public:
    static constexpr qint64 seekDelayMs = 100;
    static constexpr qint64 valueDelayMs = 250;
    static constexpr qint64 countdownMs = 5000;

    explicit WvnScriptManager(QObject *parent = nullptr);
    ~WvnScriptManager() override;

    static WvnScriptManager *to();
    static const MyLogger &mylog(); // "ScriptStore"

    ScriptWorkPorts ports;

    // Creates the four lists; without it nothing binds and no task runs.
    void initDo();
    // Unbinds every task without a trigger firing and removes the four lists: the
    // plug-in was removed. Delayed works and countdowns under way are dropped.
    void stop();
    bool isStarted() const { return m_audioState.has_value(); }
    // The player's state and its once-a-second position (ms).
    void notifyAudioState(WvnAudioState_e state);
    void notifyPosition(qint64 ms);

    void bindSongScript(const ScriptEntity_c &tasks) override;
    void disposeSongScript() override;
    void bindPlaylistScript(const ScriptEntity_c &tasks) override;
    void disposePlaylistScript() override;
    void rebindSongScript(const ScriptEntity_c &tasks) override;
    void rebindPlaylistScript(const ScriptEntity_c &tasks) override;

    // Lists of other people whose tasks the user allowed (row 1230002); from the next song on.
    QCoro::Task<> loadAllowed();
    bool isAllowed(qint64 pid) const { return m_allowed.contains(pid); }
    void setAllowed(qint64 pid, bool on);

    // Runs one work now (its own delays apply).
    void runWork(const ScriptWork_c &work);

    // Whether a record is bound now (tests, views).
    bool songBound() const { return bool(m_song); }
    bool playlistBound() const { return bool(m_playlist); }
    // Listeners on each list: state, position, bind, dispose (-1 while absent).
    QList<qsizetype> listenerCounts() const;

    struct BoundTask;
    struct BoundRecord;

signals:
    void allowedChanged();

private:
    std::shared_ptr<BoundRecord> bindRecord(const ScriptEntity_c &tasks);
    void disposeRecord(const std::shared_ptr<BoundRecord> &record);
    void armTask(const std::shared_ptr<BoundTask> &task);
    void fire(const std::weak_ptr<BoundTask> &task, int index);
    void countdown(QString title, QString message, bool exit);
    ScriptListOwner_c currentOwner() const;
    bool listTrusted() const;
    bool songTrusted() const;

    std::optional<MyStream_c<WvnAudioState_e>> m_audioState;
    std::optional<MyStream_c<qint64>> m_position;
    std::optional<MyStream_c<ScriptType_e>> m_bind;
    std::optional<MyStream_c<ScriptType_e>> m_dispose;
    std::shared_ptr<BoundRecord> m_song;
    std::shared_ptr<BoundRecord> m_playlist;
    QSet<qint64> m_allowed;
    quint64 m_songGeneration = 0; // a delayed work of an earlier song is dropped
    bool m_switchingSong = false;  // from a song's unbinding to the next song's binding
    quint64 m_run = 0;             // each start of the runtime: a countdown of an earlier one ends nothing
    // the position notice before the one being told: a Seek trigger fires where play
    // crosses its time, whatever the speed and however far apart the notices are
    std::optional<qint64> m_lastPosition;
    qint64 m_positionBefore = -1;
    AliveToken m_alive;
};
