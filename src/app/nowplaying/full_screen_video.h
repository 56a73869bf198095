#pragma once

#include "quillon/util/clock.h"
#include "store/playback/audio_settings.h"
#include "app/nowplaying/pointer_moves.h"
#include "app/shell/app_stores.h"

#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;
class AudioStore;
class MySettingListItemData_c;

Q_MOC_INCLUDE("store/playback/audio_store.h")

// What a key does on the full-screen video page.
enum class FullScreenVideoKey_e {
    None,
    PlayOrPause,
    Back,
    SeekBack,
    SeekForward,
    PrevSong,
    NextSong,
    ShiftImmersion,
    ToggleAnime4K,
    FrameStep,
    FrameBackStep,
};

// What the page drives: the player, the queue, the settings and the navigator. The
// stores' form is the default; tests record the calls.
class IFullScreenVideoActions {
public:
    virtual ~IFullScreenVideoActions() = default;
    // doAnimiated none: the fade the settings ask for; a song at its end moves on
    virtual void playOrPause(std::optional<bool> doAnimiated, bool autoHandleDurationToNextSong) = 0;
    virtual void shiftCurrent(qint64 ms) = 0;
    virtual double forwordRewindStep() const = 0; // seconds
    virtual double speed() const = 0;
    // kept out of the settings row: a held speed-up is not the user's choice of speed
    virtual void setSpeed(double speed) = 0;
    virtual void prevSong() = 0;
    virtual void nextSong() = 0;
    virtual void shiftImmersion() = 0;
    virtual bool anime4K() const = 0;
    virtual void setAnime4K(bool on) = 0;
    virtual void mpvCommand(const QString &command) = 0;
    virtual void clearBuffering() = 0;
    virtual QString currentRoute() const = 0;
    virtual void back() = 0;
};

// The full-screen video page's state for the whole run: the hidden controls and the
// cursor with their two timers, the frame-step panel, the key table, the tap area's
// long press, leaving, and the rows of its choice sheets. Views bind it as the
// singleton FullScreenVideoState.
class FullScreenVideo : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FullScreenVideoState)
    QML_SINGLETON
    Q_PROPERTY(bool isHiddenMax READ isHiddenMax NOTIFY isHiddenMaxChanged)
    Q_PROPERTY(bool isShowMoreBtn READ isShowMoreBtn WRITE setIsShowMoreBtn NOTIFY isShowMoreBtnChanged)
    // a tap's long press holds the speed up
    Q_PROPERTY(bool isSpeeding READ isSpeeding NOTIFY isSpeedingChanged)
    // the audio store whose picture the page shows
    Q_PROPERTY(AudioStore *audio READ audio CONSTANT)

public:
    static inline const QString routeName = QStringLiteral("/musicWarp/fullScreenVideo");
    // the same page with its controls held up, for people to look at
    static inline const QString devRouteName = QStringLiteral("/dev/fullScreenVideo");
    static constexpr qint64 hideAfterMs = 3000;
    static constexpr qint64 revealGuardMs = 500;
    static constexpr double longPressFactor = 3.0;
    static constexpr qint64 doubleTapMs = 300;

    // Acts on the stores it is given, unless actions are set.
    explicit FullScreenVideo(const AppStores &stores, QObject *parent = nullptr);
    // The engine's FullScreenVideoState: the one the root provided for it, else (an engine
    // of a test's own) a page over no stores that the engine owns.
    static FullScreenVideo *create(QQmlEngine *engine, QJSEngine *);
    // Makes this the FullScreenVideoState of `engine`'s views.
    void provideTo(QQmlEngine *engine);
    ~FullScreenVideo() override;

    // The stores' actions; a test's own while it is installed (nullptr: the stores').
    void setActions(IFullScreenVideoActions *actions) { m_actions = actions; }
    IFullScreenVideoActions &actions();
    AudioStore *audio() const { return m_stores.audio; }

    // --- hidden controls and cursor
    bool isHiddenMax() const { return m_isHiddenMax; }
    // Hiding is at once and leaves the timers; a reveal restarts the 3 s countdown at
    // most once per 500 ms.
    Q_INVOKABLE void setIsHideMax(bool hidden);
    // a press while hidden only reveals; true when the press was taken for that
    Q_INVOKABLE bool pressRevealed();
    // The pointer over the page: a move reveals. The scene sends hover again at the same
    // place whenever it redraws (each video frame), which is no move.
    Q_INVOKABLE void pointerMoved(QPointF position);
    // The pointer left the page: hidden at once.
    Q_INVOKABLE void pointerLeft();

    bool isShowMoreBtn() const { return m_isShowMoreBtn; }
    void setIsShowMoreBtn(bool show);

    // --- keys: the first held key of the table acts
    // A numeric keypad's plus and minus are held apart from the main keyboard's.
    static int heldCode(int key, Qt::KeyboardModifiers modifiers);
    static FullScreenVideoKey_e keyAction(const QSet<int> &held, bool control);
    // A key going down (auto-repeat too); true when the page took it.
    Q_INVOKABLE bool keyDown(int key, int modifiers);
    Q_INVOKABLE void keyUp(int key, int modifiers, bool autoRepeat);
    // The focus went elsewhere: a release there is never seen.
    Q_INVOKABLE void clearHeldKeys() { m_held.clear(); }
    void run(FullScreenVideoKey_e action);

    // --- the buttons and the tap area
    // the tap area: play or pause without a volume fade once no second tap followed
    // within 300 ms; a double tap does nothing
    Q_INVOKABLE void tapAreaTapped();
    void tapPlayOrPause();
    // the bars' play button, with the fade the settings ask for
    Q_INVOKABLE void playOrPause();
    // the frame-step panel's middle button
    Q_INVOKABLE void playOrPausePlain();
    Q_INVOKABLE void prevSong() { run(FullScreenVideoKey_e::PrevSong); }
    Q_INVOKABLE void nextSong() { run(FullScreenVideoKey_e::NextSong); }
    Q_INVOKABLE void shiftImmersion() { run(FullScreenVideoKey_e::ShiftImmersion); }
    // the frame-step panel: one frame on or back, then the controls stay up
    Q_INVOKABLE void frameStep(bool forward);
    bool isSpeeding() const { return m_speeding; }
    Q_INVOKABLE void longPressStart();
    Q_INVOKABLE void longPressEnd();
    static double heldSpeed(double speed);
    // Leaves the page; only while it is on top (a held Esc repeats).
    Q_INVOKABLE void back();

    // --- the choice sheets
    static QStringList keyHelpRows();   // title, secondary text, in turn
    static QStringList gestureHelpRows();
    QList<MySettingListItemData_c> moreRows();
    // The "更多" choice.
    Q_INVOKABLE void showMore();

    // --- the video's fit as the engine's properties (name, value), in order
    static QList<std::pair<QString, QString>> fitProperties(std::optional<WvnVideoFit_e> fit);
    // the immersion button's face: the dark set while the controls never hide
    static QString faceFor(bool immersionDisabled, int draw);
    Q_INVOKABLE QString randomFace() const;

signals:
    void isHiddenMaxChanged();
    void isShowMoreBtnChanged();
    void isSpeedingChanged();

private:
    void setHiddenValue(bool hidden);

    AppStores m_stores;
    IFullScreenVideoActions *m_actions = nullptr;
    std::unique_ptr<IFullScreenVideoActions> m_storeActions;
    bool m_isHiddenMax = true;
    bool m_isShowMoreBtn = false;
    ClockTimer m_hideTimer;
    ClockTimer m_revealGuard;
    ClockTimer m_tapWait;
    QSet<int> m_held;
    WvnPointerMoves m_pointer;
    bool m_speeding = false;
    std::optional<double> m_rememberedSpeed;
};
