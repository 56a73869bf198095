#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The desktop's view of the player: the main window's taskbar entry (buttons, title,
// progress) and the system's media controls (what plays, its state, and the buttons
// and media keys that drive it). One interface per platform, and a recording fake.

enum class TaskbarAction_e { Previous, Play, Pause, Next };

// A button of the taskbar entry; a click runs its action through the control.
struct TaskbarButton_c {
    QString icon; // asset path
    QString tooltip;
    int flags = 0; // the platform's button flags (4: no background)
    TaskbarAction_e action = TaskbarAction_e::Play;
    bool operator==(const TaskbarButton_c &) const = default;
};

enum class TaskbarProgressState_e { None = 0, Indeterminate = 1, Normal = 2 };

enum class TaskbarStatus_e { Stopped, Playing, Paused };

// The state the media controls show; the platform sends only what changed.
struct TaskbarPlayback_c {
    TaskbarStatus_e status = TaskbarStatus_e::Stopped;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;
    double volume = 1;
    double rate = 1;
    double minimumRate = 1;
    double maximumRate = 1;
    bool operator==(const TaskbarPlayback_c &) const = default;
};

// What plays, as the media controls show it.
struct TaskbarMedia_c {
    QString trackId; // a D-Bus object path, new for every opened song
    QString title;
    QStringList artists;
    QString album;
    std::optional<qint64> lengthUs;
    QString artUrl; // a local file's URL; empty when there is none
    bool operator==(const TaskbarMedia_c &) const = default;
};

// What the desktop asks of the player: buttons, media keys, seeks.
class ITaskbarControl {
public:
    virtual ~ITaskbarControl() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playPause() = 0;
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    // Moves the position by an offset; past the end moves to the next song.
    virtual void seekBy(qint64 offsetUs) = 0;
    // Moves to a position of the current song.
    virtual void seekTo(qint64 positionUs) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setRate(double rate) = 0;
    virtual qint64 positionUs() const = 0;
};

class ITaskbar {
public:
    virtual ~ITaskbar() = default;

    // Connects to the desktop; false with the reason when it cannot, and the
    // taskbar then does nothing.
    virtual bool start(QString *why) = 0;
    // Where clicks and media keys go; nullptr: nowhere.
    virtual void setControl(ITaskbarControl *control) = 0;

    // The window's taskbar entry (sent only while the window is shown).
    virtual void setButtons(const QList<TaskbarButton_c> &buttons) = 0;
    virtual void setProgressState(TaskbarProgressState_e state) = 0;
    virtual void setProgressValue(qint64 completed, qint64 total) = 0;
    virtual void setTitle(const QString &title) = 0;

    // The system's media controls (sent whether the window is shown or not).
    virtual void setPlayback(const TaskbarPlayback_c &playback) = 0;
    virtual void setMedia(const std::optional<TaskbarMedia_c> &media) = 0;
    // The position jumped (a seek), not by playing on.
    virtual void seeked(qint64 positionUs) = 0;
};
