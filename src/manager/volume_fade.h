#pragma once

#include "quillon/util/async.h"

#include <qcoro/qcorotask.h>

#include <functional>

class WvnAudioPlayer_c;

// The volume's fade on play, pause and stop: from a start to a target in five steps of
// 100 ms on the clock, then back to the user's volume. The newest fade wins; a player
// that goes ends a fade in WvnPlayerGone.
class VolumeFade {
public:
    using Step = std::function<QCoro::Task<>()>;
    using Sleep = std::function<QCoro::Task<>(qint64 ms)>;

    // `sleep` is the player's own, which ends in WvnPlayerGone when the player goes.
    VolumeFade(WvnAudioPlayer_c &player, Sleep sleep);

    // `onBeforeDown` runs once the start volume is set, `onAfterDown` once the steps are done.
    QCoro::Task<> run(double target, double start, Step onBeforeDown = {}, Step onAfterDown = {});
    // Stops a running fade; the caller then owns the volume. True when one ran.
    bool cancel();
    bool isRunning() const { return m_running; }

private:
    WvnAudioPlayer_c &m_player;
    Sleep m_sleep;
    Generation m_fades; // the newest fade
    bool m_running = false;
};
