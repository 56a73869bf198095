#pragma once

#include "app/nowplaying/pointer_moves.h"
#include "quillon/store/store.h"
#include "quillon/util/clock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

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
    QML_ANONYMOUS
    Q_PROPERTY(bool isHiddenMax READ isHiddenMax NOTIFY isHiddenMaxChanged)
    Q_PROPERTY(bool isLockTap READ isLockTap WRITE setIsLockTap NOTIFY isLockTapChanged)
    // 0 Enable, 1 OnlyHide, 2 Disable
    Q_PROPERTY(int immersionModel READ immersionIndex NOTIFY immersionChanged)
    // the controls may hide (immersion Enable or OnlyHide)
    Q_PROPERTY(bool canHide READ canHide NOTIFY immersionChanged)
    // the controls are hidden now
    Q_PROPERTY(bool controlsHidden READ controlsHidden NOTIFY controlsHiddenChanged)
public:
    static constexpr qint64 hideAfterMs = 3000;
    static constexpr qint64 revealGuardMs = 500;
    static constexpr double dragTop = -0.07;

    // The immersion model and the menu's choices are the setting store's.
    explicit MusicWarpChrome(SettingStore *setting, QObject *parent = nullptr);

    MyImmersionModel_e immersion() const;
    int immersionIndex() const { return int(immersion()); }
    bool canHide() const { return immersion() != MyImmersionModel_e::Disable; }
    bool isHiddenMax() const { return m_isHiddenMax; }
    bool controlsHidden() const { return canHide() && m_isHiddenMax; }
    // Hiding is at once; a reveal restarts the 3 s countdown at most once per 500 ms.
    Q_INVOKABLE void setIsHideMax(bool hidden);
    // The pointer over the page: only a move to a new place reveals (hover repeats at a
    // resting place are none); leaving hides at once.
    Q_INVOKABLE void pointerMoved(QPointF position);
    Q_INVOKABLE void pointerLeft();
    // While playback is paused the controls stay shown (the listener is about to use
    // them); playing again starts the 3 s countdown.
    void setPaused(bool paused);
    bool isLockTap() const { return m_isLockTap; }
    void setIsLockTap(bool lock);
    Q_INVOKABLE void toggleLockTap() { setIsLockTap(!m_isLockTap); }
    void stopTimers();

    // --- drag to dismiss (fractions of the view height)
    static double dragValue(double value, double delta, double viewHeight);
    static MusicWarpDismiss_c dismissDecision(double value, std::optional<double> velocity);
    Q_INVOKABLE double drag(double value, double delta, double viewHeight) const
    {
        return dragValue(value, delta, viewHeight);
    }
    // {close, duration} for a view; a velocity of NaN is none
    Q_INVOKABLE QVariantMap dismiss(double value, double velocity) const;

    // --- bars (design units)
    static double ctrlBarHeight(bool hidden, MyImmersionModel_e model, bool column, double viewHeight);
    Q_INVOKABLE double ctrlBarHeight(bool column, double viewHeight) const
    {
        return ctrlBarHeight(isHiddenMax(), immersion(), column, viewHeight);
    }
    // the immersion menu's item values: 1 immersion, 2 hide only, 4 touch lock
    static QList<int> immersionMenu(MyImmersionModel_e model);
    Q_INVOKABLE QVariantList immersionMenuItems() const;
    Q_INVOKABLE void immersionMenuChosen(int value);
    // the right button: unlock, or the next immersion model
    Q_INVOKABLE void faceTapped();
    static QString faceSvg(bool light, int draw);
    Q_INVOKABLE QString randomFace() const;

signals:
    void isHiddenMaxChanged();
    void controlsHiddenChanged();
    void isLockTapChanged();
    void immersionChanged();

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
