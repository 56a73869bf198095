/*
 * Steps the player's volume over time in one coroutine that a newer run() or a cancel() can end
 * between its awaits. Each fade holds a ticket from m_fades and compares it after every await but
 * the last, so a superseded fade returns without touching the volume again.
 */
#include "manager/volume_fade.h"

#include "manager/audio_player.h"

namespace {

// Volumes are sums of fifths; a little slack keeps 0.6000000000000001 from ending a fade early.
constexpr double kFadeSlack = 1e-9;

} // namespace

VolumeFade::VolumeFade(WvnAudioPlayer_c &player, Sleep sleep)
    : m_player(player)
    , m_sleep(std::move(sleep))
{
}

bool VolumeFade::cancel()
{
    if (!m_running)
        return false;
    m_fades.invalidate();
    m_running = false;
    return true;
}

QCoro::Task<> VolumeFade::run(double target, double start, Step onBeforeDown, Step onAfterDown)
{
    cancel();
    const Generation::Ticket fade = m_fades.next();
    m_running = true;
    const auto cancelled = [this, fade] { return !m_fades.isCurrent(fade); };

    // A fifth of the way, signed: from 1 to 0 it is -0.2, giving 0.8, 0.6, 0.4, 0.2 and 0. Equal
    // ends give 0, and the loop stops after one nap.
    const double step = (target - start) / 5;
    co_await m_player.setVolume(start, false);
    if (cancelled())
        co_return;
    if (onBeforeDown) {
        co_await onBeforeDown();
        if (cancelled())
            co_return;
    }
    int n = 5;
    while (true) {
        auto nap = m_sleep(100);
        co_await nap;
        if (cancelled())
            co_return;
        if (step > 0) {
            if (!(m_player.volume() <= 1 - step + kFadeSlack))
                break;
        } else if (step < 0) {
            if (!(m_player.volume() + step >= -kFadeSlack))
                break;
        } else {
            break;
        }
        if (n <= 0)
            break;
        --n;
        co_await m_player.setVolume(m_player.volume() + step, false);
        if (cancelled())
            co_return;
    }
    if (onAfterDown) {
        co_await onAfterDown();
        if (cancelled())
            co_return;
    }
    // Cleared before the last await, so a cancel() during the restore returns false.
    m_running = false;
    co_await m_player.setVolume(m_player.volumeUserLast(), false, true);
}
