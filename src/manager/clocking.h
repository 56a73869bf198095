#pragma once

#include "quillon/util/clock.h"
#include "quillon/util/event.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class WvnAudioPlayer_c;

// The playlist store's stop-after-this-song flag: while set, its next move to another
// song stops instead (through WvnClocking_c::stopAtSongEnd).
class IClockingQueuePort {
public:
    virtual ~IClockingQueuePort() = default;
    virtual bool stopAfterCurrentSong() const = 0;
    virtual void setStopAfterCurrentSong(bool value) = 0;
};

struct WvnSnackButton_c {
    QString text;
    std::function<void()> onClick;
};

// The running-task panel, the snack bar and the sheet (application shell and UI kit).
class IClockingViewPort {
public:
    virtual ~IClockingViewPort() = default;
    // A new panel entry; its id.
    virtual int insertTask(const QString &icon, const QString &message, std::function<void()> onTap) = 0;
    virtual bool hasTask(int id) const = 0;
    // Changes an entry's message and refreshes the panel.
    virtual void setTaskMessage(int id, const QString &message) = 0;
    virtual void removeTask(int id) = 0;
    // Collapses the panel.
    virtual void spreadClose() = 0;
    virtual void showSnackBar(const QString &title, const QString &message,
                              std::optional<WvnSnackButton_c> button = std::nullopt) = 0;
    virtual void showSetClocking() = 0;
};

// The sleep timer: stops playback after a chosen length, optionally once the current
// song has ended, optionally slowing the speed from 0.9 to 0.8 while it counts. At most
// one runs; it counts on the clock in 60 s ticks. It writes no settings rows: the sheet
// keeps the chosen length and the two switches.
class WvnClocking_c {
public:
    static constexpr qint64 tickMs = 60000;
    static constexpr double sleepSpeedStart = 0.9;
    static constexpr double sleepSpeedEnd = 0.8;

    struct Services {
        WvnAudioPlayer_c *player = nullptr;
        IClockingQueuePort *queue = nullptr;
        IClockingViewPort *view = nullptr;
    };
    // The application root installs them once; a timer needs the player.
    static void install(Services services);

    // Starts a timer, replacing a running one; false (with a toast) under one second.
    static bool setClock(qint64 lengthMs, bool waitSongComplete, bool sleepMode);
    // The running (or song-end waiting) timer.
    static WvnClocking_c *to();
    // Views follow the timer through this: the new instance (or null) after each change,
    // and the running one after each tick.
    static MyStream_c<const WvnClocking_c *> &instanceChanges();
    // The playlist store's move while stop-after-this-song is set: pauses, restores the
    // speed, ends the timer. False (and nothing done) when the flag is not set.
    static bool stopAtSongEnd();
    // The sheet's two switches, applied to a running timer.
    static void setWaitSongComplete(bool value);
    static void setSleepMode(bool value);
    // The length as the panel and the sheet show it (90 min: 1小时30分钟; under a minute: empty).
    static QString formatLength(qint64 ms);

    WvnClocking_c(int msgId, qint64 durationMs, bool sleepMode, bool waitSongComplete);
    ~WvnClocking_c();

    int msgId;
    bool sleepMode;
    bool waitSongComplete;
    qint64 duration;  // ms
    qint64 remaining; // ms
    qint64 endTime = 0;
    double saveSpeed = 1;
    std::optional<double> sleepSpeed;

    void init();
    void initSleepSpeedDown();
    void finishSleepSpeedMode();
    void finishPause();
    void finish(bool removeInstance = true);
    // Ends the timer without pausing.
    void cancle();
    bool isTicking() const;

private:
    void tick();
    static bool sameSpeed(double a, double b);

    void arm();

    ClockTimer m_timer; // the next tick
    quint64 m_serial; // tells this timer from a later one, for late clicks
};
