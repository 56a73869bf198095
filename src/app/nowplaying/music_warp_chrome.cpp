/*
 * Decides when the page's controls show, and works out the dismiss drag, the bar height and the
 * immersion menu. Pointer moves and leaving go through setIsHideMax, while a pause bypasses it and
 * reveals directly; both end in setHiddenValue, which sends the change signals. Two timers shape
 * this: one hides the controls after a reveal, the other limits how often a reveal counts. The
 * drag, height and face calculations use only their arguments.
 */
#include "app/nowplaying/music_warp_chrome.h"

#include "quillon/util/async.h"
#include "quillon/util/random.h"
#include "store/shell/setting_store.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- hidden controls

MusicWarpChrome::MusicWarpChrome(SettingStore *setting, QObject *parent)
    : QObject(parent)
    , m_setting(setting)
{
    if (setting)
        connect(setting, &SettingStore::immersionModelChanged, this, [this] {
            // controlsHidden also depends on the mode, so its signal goes out with the mode's own.
            emit immersionChanged();
            emit controlsHiddenChanged();
        });
}

MyImmersionModel_e MusicWarpChrome::immersion() const
{
    // With no settings store the page behaves as OnlyHide.
    const SettingStore *s = m_setting;
    return s ? s->immersionModelRow.value() : MyImmersionModel_e::OnlyHide;
}

void MusicWarpChrome::setHiddenValue(bool hidden)
{
    if (m_isHiddenMax == hidden)
        return;
    // Taken before the flag changes: if the mode makes controlsHidden come out the same either
    // way, only isHiddenMaxChanged is sent.
    const bool before = controlsHidden();
    m_isHiddenMax = hidden;
    emit isHiddenMaxChanged();
    if (before != controlsHidden())
        emit controlsHiddenChanged();
}

void MusicWarpChrome::setIsHideMax(bool hidden)
{
    if (hidden) {
        // While paused a hide request is ignored, so the pointer leaving keeps the controls up.
        if (!m_paused)
            setHiddenValue(true);
        return;
    }
    // During the guard a reveal is dropped whole: neither the countdown nor the flag is touched,
    // even if the controls were hidden meanwhile.
    if (m_revealGuard.isActive())
        return;
    if (!m_paused)
        m_hideTimer.start(hideAfterMs, [this] { setHiddenValue(true); });
    // The callback is empty because only isActive() of this timer is used.
    m_revealGuard.start(revealGuardMs, [] {});
    setHiddenValue(false);
}

void MusicWarpChrome::setPaused(bool paused)
{
    // A repeated state must stop here, or each player signal would restart the countdown.
    if (m_paused == paused)
        return;
    m_paused = paused;
    if (paused) {
        m_hideTimer.cancel();
        setHiddenValue(false);
    } else if (!m_isHiddenMax) {
        m_hideTimer.start(hideAfterMs, [this] { setHiddenValue(true); });
    }
}

void MusicWarpChrome::pointerMoved(QPointF position)
{
    if (m_pointer.moved(position))
        setIsHideMax(false);
}

void MusicWarpChrome::pointerLeft()
{
    m_pointer.left();
    setIsHideMax(true);
}

void MusicWarpChrome::setIsLockTap(bool lock)
{
    if (m_isLockTap == lock)
        return;
    m_isLockTap = lock;
    emit isLockTapChanged();
}

void MusicWarpChrome::stopTimers()
{
    m_hideTimer.cancel();
    m_revealGuard.cancel();
}

// ---------------------------------------------------------------- drag to dismiss

double MusicWarpChrome::dragValue(double value, double delta, double viewHeight)
{
    // Avoids dividing by zero before the view has a height. Otherwise a drag of 80 in a view 800
    // high adds 0.1.
    if (viewHeight <= 0)
        return value;
    return std::clamp(value + delta / viewHeight, dragTop, 1.0);
}

MusicWarpDismiss_c MusicWarpChrome::dismissDecision(double value, std::optional<double> velocity)
{
    // The further the drag, the less speed a fling needs: at 0.4 the limit is 480, so 500 closes.
    // At 0.1 or less no speed does.
    const bool fling = velocity && value > 0.1 && *velocity > 2400 * (0.6 - value);
    if (value < 0.5 && !fling)
        return {false, 200};
    // Faster releases close sooner: 500 gives k = 0.5 and 225 ms, 1000 or more gives 150 ms, and
    // no velocity gives 300 ms.
    const double k = std::min(1.0, velocity ? std::abs(*velocity) / 1000 : 0.0);
    return {true, int(std::trunc(150 * (2 - k)))};
}

QVariantMap MusicWarpChrome::dismiss(double value, double velocity) const
{
    // NaN stands for no velocity. Passed on as a number it would make std::min return 1.0 and pick
    // the shortest duration.
    const MusicWarpDismiss_c d
        = dismissDecision(value, std::isnan(velocity) ? std::nullopt : std::optional<double>(velocity));
    return {{QStringLiteral("close"), d.close}, {QStringLiteral("duration"), d.durationMs}};
}

// ---------------------------------------------------------------- bars

QVariantList MusicWarpChrome::immersionMenuItems() const
{
    QVariantList out;
    // These values are the ones immersionMenuChosen switches on; keep both in step.
    for (int v : immersionMenu(immersion())) {
        const QString text = v == 1 ? QStringLiteral("沉浸") : v == 2 ? QStringLiteral("仅隐藏") : QStringLiteral("触摸锁定");
        out.append(QVariantMap{{QStringLiteral("value"), v}, {QStringLiteral("text"), text}});
    }
    return out;
}

double MusicWarpChrome::ctrlBarHeight(bool hidden, MyImmersionModel_e model, bool column, double viewHeight)
{
    // Disable ignores `hidden`, and its row height is fixed. In the other modes a row grows too: a
    // view 2000 high gives 300.
    if (model == MyImmersionModel_e::Disable)
        return column ? std::max(0.15 * viewHeight, 250.0) : 230.0;
    if (hidden)
        return 70;
    return std::max(0.15 * viewHeight, column ? 250.0 : 230.0);
}

QList<int> MusicWarpChrome::immersionMenu(MyImmersionModel_e model)
{
    // Choice 2 sets OnlyHide, so it is left out when that mode is already on.
    if (model == MyImmersionModel_e::OnlyHide)
        return {1, 4};
    return {1, 2, 4};
}

void MusicWarpChrome::immersionMenuChosen(int value)
{
    SettingStore *s = m_setting;
    switch (value) {
    case 1:
        if (s)
            detach(s->shiftImmersionModel(), "MusicWarp.shiftImmersionModel");
        return;
    case 2:
        if (s)
            detach(s->setImmersionModel(MyImmersionModel_e::OnlyHide), "MusicWarp.setImmersionModel");
        return;
    case 4:
        setIsLockTap(!m_isLockTap);
        return;
    default:
        return;
    }
}

void MusicWarpChrome::faceTapped()
{
    // With the touch lock on, a tap only unlocks; the mode changes on the next one.
    if (m_isLockTap) {
        setIsLockTap(false);
        return;
    }
    if (SettingStore *s = m_setting)
        detach(s->shiftImmersionModel(), "MusicWarp.shiftImmersionModel");
}

QString MusicWarpChrome::faceSvg(bool light, int draw)
{
    // Light draws 0 to 2 map to faces 1 to 3, clamped beyond that; the dark set has two faces, so
    // draws 1 and 2 share one.
    if (light)
        return QStringLiteral("face_l_%1").arg(std::clamp(draw, 0, 2) + 1);
    return draw == 0 ? QStringLiteral("face_d_1") : QStringLiteral("face_d_3");
}

QString MusicWarpChrome::randomFace() const
{
    return faceSvg(immersion() == MyImmersionModel_e::Enable, MyRandom::get().nextInt(3));
}
