#pragma once
// A taskbar that records what it is sent, and doubles of the handler's ports.

#include "manager/audio_handler.h"
#include "platform/taskbar.h"

#include <QList>
#include <QStringList>

struct RecordingTaskbar : ITaskbar {
    bool startResult = true;
    ITaskbarControl *control = nullptr;
    QList<QList<TaskbarButton_c>> buttons;
    QList<TaskbarProgressState_e> progressStates;
    QList<QPair<qint64, qint64>> progressValues;
    QStringList titles;
    QList<TaskbarPlayback_c> playbacks;
    QList<std::optional<TaskbarMedia_c>> media;
    QList<qint64> seeks;

    bool start(QString *why) override
    {
        // The reason is written only on failure and only when the caller passed somewhere to put
        // it.
        if (!startResult && why)
            *why = QStringLiteral("no desktop");
        return startResult;
    }
    void setControl(ITaskbarControl *c) override { control = c; }
    void setButtons(const QList<TaskbarButton_c> &b) override { buttons << b; }
    void setProgressState(TaskbarProgressState_e s) override { progressStates << s; }
    void setProgressValue(qint64 completed, qint64 total) override { progressValues << qMakePair(completed, total); }
    void setTitle(const QString &title) override { titles << title; }
    void setPlayback(const TaskbarPlayback_c &p) override { playbacks << p; }
    void setMedia(const std::optional<TaskbarMedia_c> &m) override { media << m; }
    void seeked(qint64 positionUs) override { seeks << positionUs; }

    // Calls to the window's taskbar entry.
    int windowCalls() const
    {
        // Playback, media and seek records are left out, so a test can tell updates of the
        // window's entry from the rest.
        return int(buttons.size() + progressStates.size() + progressValues.size() + titles.size());
    }
    void clear()
    {
        // Empties the records only: startResult and the control pointer survive, so a test can
        // clear between steps and go on using the same control.
        buttons.clear();
        progressStates.clear();
        progressValues.clear();
        titles.clear();
        playbacks.clear();
        media.clear();
        seeks.clear();
    }
};

struct RecordingQueue : IAudioHandlerQueuePort {
    int previous = 0;
    int next = 0;
    void previousSong() override { ++previous; }
    void nextSong() override { ++next; }
};

struct FakeWindow : IMainWindowPort {
    bool visible = true;
    bool isWindowVisible() const override { return visible; }
};
