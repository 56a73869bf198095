#pragma once

#include "manager/player_ports.h"
#include "quillon/util/async.h"
#include "quillon/util/src_image.h"

#include <qcoro/qcorotask.h>

#include <optional>

// What the taskbar and the system's media controls show of the playing song: its item
// (title, artist, duration, cover), the duration once the engine knows it, and the
// play state. Each is skipped while no taskbar is installed.
class TaskbarItem {
public:
    explicit TaskbarItem(const WvnPlayerPorts &ports);

    // The item of a song being opened; the cover's address and headers are looked up
    // first, and the packaged cover stands in for a song without one.
    QCoro::Task<> update(QString name, QString artist, std::optional<qint64> duration,
                         std::optional<MySrcImage_c> icon);
    void updateDuration(qint64 ms);
    void updateState();

private:
    const WvnPlayerPorts &m_ports;
    AliveToken m_alive;
};
