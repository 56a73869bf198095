#pragma once

#include <QStringList>

// What the shell asks of the play queue: the files handed to the program, and the
// previous and next buttons of the tray and media keys. The playlist store offers
// both; the application root installs whichever play queue the program has.

class IShareListPort {
public:
    virtual ~IShareListPort() = default;
    // Plays the paths it accepts as the temporary list (pid 103), the first at once.
    virtual void playShareList(QStringList paths) = 0;
};

class IPlayQueueControls {
public:
    virtual ~IPlayQueueControls() = default;
    virtual void prev_click() = 0;
    // A user's move: leaves a song that repeat-one would repeat.
    virtual void next_click() = 0;
};
