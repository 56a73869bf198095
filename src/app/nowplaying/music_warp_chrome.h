#pragma once

#include "app/nowplaying/pointer_moves.h"
#include "quillon/store/store.h"
#include "quillon/util/clock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QString>

#include <optional>

class SettingStore;

// The end of a drag on the page: whether it closes, and how long the slide takes.
struct MusicWarpDismiss_c {
    bool close = false;
    int durationMs = 200;
    bool operator==(const MusicWarpDismiss_c &) const = default;
};

// The page's chrome over every sub-page: the controls that hide and their timers, the
// touch lock, the immersion model's menu and face, the bars' heights and the drag that
// dismisses the page.
class MusicWarpChrome final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 hideAfterMs = 3000;
    static constexpr qint64 revealGuardMs = 500;
    static constexpr double dragTop = -0.07;

    // The immersion model and the menu's choices are the setting store's.
    explicit MusicWarpChrome(SettingStore *setting, QObject *parent = nullptr);

    MyImmersionModel_e immersion() const;
    bool canHide() const { return immersion() != MyImmersionModel_e::Disable; }
    bool isHiddenMax() const { return m_isHiddenMax; }
    bool controlsHidden() const { return canHide() && m_isHiddenMax; }
    // Hiding is at once; a reveal restarts the 3 s countdown at most once per 500 ms.
    void setIsHideMax(bool hidden);
    void pointerMoved(QPointF position);
    void pointerLeft();
    // While playback is paused the controls stay shown (the listener is about to use
    // them); playing again starts the 3 s countdown.
    void setPaused(bool paused);
    bool isLockTap() const { return m_isLockTap; }
    void setIsLockTap(bool lock);
    void stopTimers();

    // --- drag to dismiss (fractions of the view height)
    static double dragValue(double value, double delta, double viewHeight);
    static MusicWarpDismiss_c dismissDecision(double value, std::optional<double> velocity);

    // --- bars (design units)
    static double ctrlBarHeight(bool hidden, MyImmersionModel_e model, bool column, double viewHeight);
    // the immersion menu's item values: 1 immersion, 2 hide only, 4 touch lock
    static QList<int> immersionMenu(MyImmersionModel_e model);
    void immersionMenuChosen(int value);
    // the right button: unlock, or the next immersion model
    void faceTapped();
    static QString faceSvg(bool light, int draw);
    QString randomFace() const;

signals:
    void isHiddenMaxChanged();
    void controlsHiddenChanged();
    void isLockTapChanged();

private:
    void setHiddenValue(bool hidden);

    QPointer<SettingStore> m_setting;
    bool m_isHiddenMax = true;
    bool m_isLockTap = false;
    bool m_paused = false;
    ClockTimer m_hideTimer;
    WvnPointerMoves m_pointer;
    ClockTimer m_revealGuard;
};
