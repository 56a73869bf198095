/*
 * Holds the state of the full-screen video page and turns keys, taps, presses and pointer moves
 * into actions. Input ends in an IFullScreenVideoActions object: the installed one if there is
 * one, otherwise an adapter over the application's stores. Keys pass from keyDown() through the
 * held set and keyAction() to run(). Timers decide when the controls hide and whether a tap
 * counts, and a long press raises the speed until it ends. Leaving through back() undoes what a
 * held press or key would leave behind.
 */
#include "app/nowplaying/full_screen_video.h"

#include "app/nowplaying/music_warp_chrome.h"
#include "app/shell/qml_singletons.h"
#include "quillon/manager/route.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"
#include "quillon/util/random.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace {

// Held apart from Qt's key codes, which stay below 0x02000000.
constexpr int kKeypadPlus = 0x7f000001;
// The keypad's plus and minus get codes of their own so that only they step frames; the same signs
// on the main keys do nothing.
constexpr int kKeypadMinus = 0x7f000002;

// Passes the actions on to the stores. A store or player may be absent: a command is then dropped
// and a question gets a neutral answer. Asynchronous calls are detached, so no caller waits for
// them.
class StoreVideoActions final : public IFullScreenVideoActions {
public:
    explicit StoreVideoActions(const AppStores &stores)
        : m_stores(stores)
    {
    }
    WvnAudioPlayer_c *player() const
    {
        // Looked up on each call instead of being kept, so a player set or changed later is the
        // one used.
        AudioStore *a = m_stores.audio;
        return a ? a->player : nullptr;
    }
    void playOrPause(std::optional<bool> doAnimiated, bool autoHandleDurationToNextSong) override
    {
        if (WvnAudioPlayer_c *p = player())
            detach(p->playOrPause(doAnimiated, autoHandleDurationToNextSong), "FullScreenVideo.playOrPause");
    }
    void shiftCurrent(qint64 ms) override
    {
        if (WvnAudioPlayer_c *p = player())
            detach(p->shiftCurrent(ms), "FullScreenVideo.shiftCurrent");
    }
    double forwordRewindStep() const override
    {
        const AudioStore *a = m_stores.audio;
        // Without an audio store a seek step is 5 seconds.
        return a ? a->forwordRewindStep.value() : 5.0;
    }
    double speed() const override
    {
        const WvnAudioPlayer_c *p = player();
        return p ? p->speed() : 1.0;
    }
    void setSpeed(double speed) override
    {
        if (WvnAudioPlayer_c *p = player())
            detach(p->setSpeed(speed), "FullScreenVideo.setSpeed");
    }
    void prevSong() override
    {
        if (PlaylistStore *p = m_stores.playlist)
            detach(p->prev_click(), "FullScreenVideo.prev");
    }
    void nextSong() override
    {
        if (PlaylistStore *p = m_stores.playlist)
            detach(p->next_click(true), "FullScreenVideo.next");
    }
    void shiftImmersion() override
    {
        if (SettingStore *s = m_stores.setting)
            detach(s->shiftImmersionModel(), "FullScreenVideo.shiftImmersionModel");
    }
    bool anime4K() const override
    {
        const AudioStore *a = m_stores.audio;
        return a && a->enableMVAnime4K.value();
    }
    void setAnime4K(bool on) override
    {
        if (AudioStore *a = m_stores.audio)
            a->setEnableMVAnime4K(on);
    }
    void mpvCommand(const QString &command) override
    {
        if (WvnAudioPlayer_c *p = player())
            p->setMKCommand(command);
    }
    void clearBuffering() override
    {
        if (WvnAudioPlayer_c *p = player())
            p->setIsLoading(false);
    }
    QString currentRoute() const override
    {
        return m_stores.navigator ? m_stores.navigator->currentRoute() : QString();
    }
    void back() override
    {
        if (m_stores.navigator)
            m_stores.navigator->back();
    }

private:
    const AppStores m_stores;
};

MySettingListItemData_c fullScreenHelpRow(QString title, QString info)
{
    MySettingListItemData_c r;
    r.title = std::move(title);
    r.infoCross = std::move(info);
    return r;
}

QList<MySettingListItemData_c> fullScreenHelpList(const QStringList &pairs)
{
    QList<MySettingListItemData_c> rows;
    // Takes the list two by two, title then explanation; an odd text at the end is left out.
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        rows << fullScreenHelpRow(pairs[i], pairs[i + 1]);
    return rows;
}

} // namespace

FullScreenVideo *FullScreenVideo::create(QQmlEngine *engine, QJSEngine *)
{
    // The name must be the same as in provideTo(), since it is what connects the two calls.
    return QmlSingletons::instanceFor<FullScreenVideo>(engine, "FullScreenVideoState");
}

void FullScreenVideo::provideTo(QQmlEngine *engine)
{
    QmlSingletons::provide(engine, "FullScreenVideoState", this);
}

FullScreenVideo::FullScreenVideo(const AppStores &stores, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_storeActions(std::make_unique<StoreVideoActions>(stores))
{
}

FullScreenVideo::~FullScreenVideo() = default;

IFullScreenVideoActions &FullScreenVideo::actions()
{
    // Asked anew at each use, so actions installed after construction take effect at once.
    return m_actions ? *m_actions : *m_storeActions;
}

// ---------------------------------------------------------------- hidden controls

void FullScreenVideo::setHiddenValue(bool hidden)
{
    // Signals only a real change, so callers may repeat a value freely.
    if (m_isHiddenMax == hidden)
        return;
    m_isHiddenMax = hidden;
    emit isHiddenMaxChanged();
}

void FullScreenVideo::setIsHideMax(bool hidden)
{
    // Hiding works at once, even while the guard runs; the guard holds back only reveals.
    if (hidden) {
        setHiddenValue(true);
        return;
    }
    // A reveal within revealGuardMs of the last accepted one is ignored as a whole: it neither
    // shows the controls nor renews the countdown.
    if (m_revealGuard.isActive())
        return;
    // Starting the countdown with every accepted reveal keeps the controls in sight while the
    // pointer goes on moving.
    m_hideTimer.start(hideAfterMs, [this] { setHiddenValue(true); });
    m_revealGuard.start(revealGuardMs, [] {});
    setHiddenValue(false);
}

bool FullScreenVideo::pressRevealed()
{
    // The result tells whether the controls were hidden at the press. It is true even when the
    // guard then keeps them hidden.
    if (!m_isHiddenMax)
        return false;
    setIsHideMax(false);
    return true;
}

void FullScreenVideo::pointerMoved(QPointF position)
{
    // The tracker decides whether the position counts as a movement; an event it turns down does
    // not reveal the controls.
    if (m_pointer.moved(position))
        setIsHideMax(false);
}

void FullScreenVideo::pointerLeft()
{
    // The tracker is told before the controls hide, so that it can judge the next position as a
    // new entry.
    m_pointer.left();
    setIsHideMax(true);
}

void FullScreenVideo::setIsShowMoreBtn(bool show)
{
    if (m_isShowMoreBtn == show)
        return;
    m_isShowMoreBtn = show;
    emit isShowMoreBtnChanged();
}

// ---------------------------------------------------------------- keys

int FullScreenVideo::heldCode(int key, Qt::KeyboardModifiers modifiers)
{
    // Only plus and minus are told apart by the keypad flag; any other key keeps its Qt code.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (key == Qt::Key_Plus)
            return kKeypadPlus;
        if (key == Qt::Key_Minus)
            return kKeypadMinus;
    }
    return key;
}

// Picks one action from all held keys in a fixed order of rank, not by which came last. With Space
// and Left both held the answer is PlayOrPause. A new key's place in this chain decides which keys
// it beats.
FullScreenVideoKey_e FullScreenVideo::keyAction(const QSet<int> &held, bool control)
{
    if (held.contains(Qt::Key_Space))
        return FullScreenVideoKey_e::PlayOrPause;
    if (held.contains(Qt::Key_Escape))
        return FullScreenVideoKey_e::Back;
    if (held.contains(Qt::Key_Left))
        return FullScreenVideoKey_e::SeekBack;
    if (held.contains(Qt::Key_Right))
        return FullScreenVideoKey_e::SeekForward;
    if (held.contains(Qt::Key_Up))
        return FullScreenVideoKey_e::PrevSong;
    if (held.contains(Qt::Key_Down))
        return FullScreenVideoKey_e::NextSong;
    if (held.contains(Qt::Key_F11))
        return FullScreenVideoKey_e::ShiftImmersion;
    // Control comes from the event's modifiers, not from the held set; A without it falls through.
    if (control && held.contains(Qt::Key_A))
        return FullScreenVideoKey_e::ToggleAnime4K;
    if (held.contains(kKeypadPlus))
        return FullScreenVideoKey_e::FrameStep;
    if (held.contains(kKeypadMinus))
        return FullScreenVideoKey_e::FrameBackStep;
    return FullScreenVideoKey_e::None;
}

bool FullScreenVideo::keyDown(int key, int modifiers)
{
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // The set ignores a key that is already in it, but the action below still runs, so a repeating
    // Left goes on seeking.
    m_held.insert(heldCode(key, mods));
    const FullScreenVideoKey_e action = keyAction(m_held, mods.testFlag(Qt::ControlModifier));
    run(action);
    // False tells the caller that the key had no meaning here.
    return action != FullScreenVideoKey_e::None;
}

void FullScreenVideo::keyUp(int key, int modifiers, bool autoRepeat)
{
    // Auto-repeat sends releases while the key is still down; these must not take it out of the
    // held set.
    if (autoRepeat)
        return;
    m_held.remove(heldCode(key, Qt::KeyboardModifiers(modifiers)));
    // a keypad key let go without its keypad flag still counts as let go
    if (key == Qt::Key_Plus)
        m_held.remove(kKeypadPlus);
    // The same for minus. Left in the set, its code would go on choosing the backward frame step
    // for later keys.
    if (key == Qt::Key_Minus)
        m_held.remove(kKeypadMinus);
}

void FullScreenVideo::run(FullScreenVideoKey_e action)
{
    IFullScreenVideoActions &a = actions();
    // Turns the step from seconds into whole milliseconds, dropping any fraction: 2.5 becomes
    // 2500. As a lambda it is worked out only for the two seeks.
    const auto stepMs = [&a] { return qint64(std::trunc(a.forwordRewindStep() * 1000)); };
    switch (action) {
    case FullScreenVideoKey_e::None:
        return;
    case FullScreenVideoKey_e::PlayOrPause:
        a.playOrPause(std::nullopt, true);
        return;
    case FullScreenVideoKey_e::Back:
        // Goes through this class's own back(), which checks the route and ends a held press, and
        // not straight to the actions.
        back();
        return;
    case FullScreenVideoKey_e::SeekBack:
        a.shiftCurrent(-stepMs());
        return;
    case FullScreenVideoKey_e::SeekForward:
        a.shiftCurrent(stepMs());
        return;
    case FullScreenVideoKey_e::PrevSong:
        a.prevSong();
        return;
    case FullScreenVideoKey_e::NextSong:
        a.nextSong();
        return;
    case FullScreenVideoKey_e::ShiftImmersion:
        a.shiftImmersion();
        return;
    case FullScreenVideoKey_e::ToggleAnime4K:
        // Reads the present state and asks for its opposite. The switch in moreRows() comes here
        // as well, so both act alike.
        a.setAnime4K(!a.anime4K());
        return;
    case FullScreenVideoKey_e::FrameStep:
        a.mpvCommand(QStringLiteral("frame-step"));
        return;
    case FullScreenVideoKey_e::FrameBackStep:
        a.mpvCommand(QStringLiteral("frame-back-step"));
        return;
    }
}

// ---------------------------------------------------------------- buttons and the tap area

void FullScreenVideo::tapAreaTapped()
{
    // A tap acts only after doubleTapMs without another. A second tap in that time cancels the
    // first and does nothing itself, so a double tap leaves playback as it was; a third starts a
    // new wait.
    if (m_tapWait.isActive()) {
        m_tapWait.cancel();
        return;
    }
    m_tapWait.start(doubleTapMs, [this] { tapPlayOrPause(); });
}

void FullScreenVideo::tapPlayOrPause()
{
    // Unlike the button and the key, a tap passes an explicit false for the animation instead of
    // leaving the choice open.
    actions().playOrPause(false, true);
}

void FullScreenVideo::playOrPause()
{
    actions().playOrPause(std::nullopt, true);
}

void FullScreenVideo::playOrPausePlain()
{
    // Differs from playOrPause() only in the second argument, which switches off the automatic
    // handling that leads to the next song.
    actions().playOrPause(std::nullopt, false);
}

void FullScreenVideo::frameStep(bool forward)
{
    IFullScreenVideoActions &a = actions();
    a.mpvCommand(forward ? QStringLiteral("frame-step") : QStringLiteral("frame-back-step"));
    // The loading flag is cleared after the command so that a single step does not leave the page
    // showing it as buffering.
    a.clearBuffering();
    // Counts as activity: the controls come into sight, subject to the guard.
    setIsHideMax(false);
}

double FullScreenVideo::heldSpeed(double speed)
{
    // The raised speed stays within the player's own limits, so near the upper limit the gain is
    // smaller than the factor.
    return std::clamp(speed * longPressFactor, WvnAudioPlayer_c::speedMin, WvnAudioPlayer_c::speedMax);
}

void FullScreenVideo::longPressStart()
{
    // a second start before the end keeps the first speed, never the raised one
    if (m_speeding)
        return;
    IFullScreenVideoActions &a = actions();
    // Must be read before setSpeed() below; afterwards the player could report the raised speed,
    // and longPressEnd() would restore that.
    m_rememberedSpeed = a.speed();
    m_speeding = true;
    emit isSpeedingChanged();
    a.setSpeed(heldSpeed(*m_rememberedSpeed));
}

void FullScreenVideo::longPressEnd()
{
    // Makes the call harmless when no press is running, which back() relies on.
    if (!m_speeding)
        return;
    m_speeding = false;
    emit isSpeedingChanged();
    // Restores the remembered speed itself. Dividing the raised one by the factor would be wrong
    // wherever heldSpeed() had clamped it.
    if (m_rememberedSpeed)
        actions().setSpeed(*m_rememberedSpeed);
}

void FullScreenVideo::back()
{
    // The route is checked before anything is changed, so a late call from another page has no
    // effect at all.
    IFullScreenVideoActions &a = actions();
    // a held Esc, or the middleware leaving at the same moment, must not pop the page beneath
    if (const QString route = a.currentRoute(); route != routeName && route != devRouteName)
        return;
    // a press still held would raise the speed for good
    longPressEnd();
    // The release of the key that led here may go to the next page. Escape left in the set would
    // make a later key count as Back.
    m_held.clear();
    a.back();
}

// ---------------------------------------------------------------- the choice sheets

QStringList FullScreenVideo::keyHelpRows()
{
    // Titles and explanations alternate, as fullScreenHelpList() expects; a new key needs both
    // texts. The list is separate from keyAction(), so a change there has to be made here too.
    return {QStringLiteral("空格"), QStringLiteral("播放/暂停"),
            QStringLiteral("ESC"), QStringLiteral("退出全屏播放"),
            QStringLiteral("F11"), QStringLiteral("进入/退出沉浸模式"),
            QStringLiteral("方向键左 <"), QStringLiteral("播放进度后退"),
            QStringLiteral("方向键右 >"), QStringLiteral("播放进度前进"),
            QStringLiteral("方向键上 ^"), QStringLiteral("上一曲"),
            QStringLiteral("方向键下 v"), QStringLiteral("下一曲"),
            QStringLiteral("Ctrl + A"), QStringLiteral("启用/关闭 Anime4K 画质提升"),
            QStringLiteral("加号按键 +"), QStringLiteral("逐帧播放"),
            QStringLiteral("减号按键 -"), QStringLiteral("逐帧回退播放")};
}

QStringList FullScreenVideo::gestureHelpRows()
{
    return {QStringLiteral("单击"), QStringLiteral("播放/暂停"), QStringLiteral("长按"), QStringLiteral("倍速播放")};
}

QList<MySettingListItemData_c> FullScreenVideo::moreRows()
{
    // Lets a row follow a signal: it connects the row's callback and returns the connection. With
    // the receiver as context, Qt drops the connection when the receiver is destroyed.
    const auto follow = [this](QObject *receiver, std::function<void()> onChange) {
        return connect(this, &FullScreenVideo::isShowMoreBtnChanged, receiver, [onChange] { onChange(); });
    };
    QList<MySettingListItemData_c> rows;
    rows << MySettingListItemData_c::buildSwitchBoolFollowing(
        this, follow, [this] { return m_isShowMoreBtn; }, QStringLiteral("显示更多操作"),
        [this] { setIsShowMoreBtn(!m_isShowMoreBtn); });
    // Installed actions do not report through the store, so there is no signal to follow then and
    // the connection stays empty. The switch still reads its value through actions().
    AudioStore *audio = m_actions ? nullptr : m_stores.audio;
    const auto anime4KFollow = [audio](QObject *receiver, std::function<void()> onChange) {
        return audio ? connect(audio, &AudioStore::enableMVAnime4KChanged, receiver, [onChange] { onChange(); })
                     : QMetaObject::Connection();
    };
    rows << MySettingListItemData_c::buildSwitchBoolFollowing(
        audio, anime4KFollow, [this] { return actions().anime4K(); }, QStringLiteral("[Anime4K] 实时画质提升"),
        [this] { run(FullScreenVideoKey_e::ToggleAnime4K); },
        QStringLiteral("显著提升视频画质，显著增加性能负担"));
    const auto helpRow = [](QString title, QStringList pairs) {
        MySettingListItemData_c r;
        r.title = title;
        r.trailing = MySettingTrailing_e::Arrow;
        // Title and texts are captured by value because the tap comes long after this function has
        // returned.
        r.onTap = [title, pairs](MySimpleListController *, const MySettingListItemData_c &, int) {
            detach(MySheets::showSelect(title, fullScreenHelpList(pairs)), "FullScreenVideo.help");
        };
        return r;
    };
    rows << helpRow(QStringLiteral("快捷操作手势"), gestureHelpRows());
    rows << helpRow(QStringLiteral("键盘快捷键"), keyHelpRows());
    return rows;
}

void FullScreenVideo::showMore()
{
    detach(MySheets::showSelect(QStringLiteral("更多"), moreRows()), "FullScreenVideo.showMore");
}

// ---------------------------------------------------------------- the picture

QList<std::pair<QString, QString>> FullScreenVideo::fitProperties(std::optional<WvnVideoFit_e> fit)
{
    // The start values show the whole picture with its proportions kept. All three properties are
    // returned each time, so changing the fit leaves nothing of the previous one behind.
    QString keepaspect = QStringLiteral("yes");
    QString panscan = QStringLiteral("0.0");
    QString unscaled = QStringLiteral("no");
    switch (fit.value_or(WvnVideoFit_e::Contain)) {
    case WvnVideoFit_e::Contain:
    // the engine fits one side only through the aspect; the whole picture stays visible
    case WvnVideoFit_e::FitHeight:
    case WvnVideoFit_e::FitWidth:
        break;
    case WvnVideoFit_e::Cover:
        // Full panscan enlarges the picture until it fills the view and crops what stands out,
        // with the proportions kept.
        panscan = QStringLiteral("1.0");
        break;
    case WvnVideoFit_e::Fill:
        // Without the aspect the picture is stretched to both sides of the view.
        keepaspect = QStringLiteral("no");
        break;
    case WvnVideoFit_e::ScaleDown:
        // A picture larger than the view is shrunk to fit, while a smaller one keeps its own size.
        unscaled = QStringLiteral("downscale-big");
        break;
    case WvnVideoFit_e::None:
        // Never scaled, so a picture larger than the view is cut off.
        unscaled = QStringLiteral("yes");
        break;
    }
    return {{QStringLiteral("keepaspect"), keepaspect},
            {QStringLiteral("panscan"), panscan},
            {QStringLiteral("video-unscaled"), unscaled}};
}

QString FullScreenVideo::faceFor(bool immersionDisabled, int draw)
{
    // The flag is turned round here: the caller says whether immersion is disabled, faceSvg()
    // wants to know whether it is on.
    return MusicWarpChrome::faceSvg(!immersionDisabled, draw);
}

QString FullScreenVideo::randomFace() const
{
    const SettingStore *s = m_stores.setting;
    // Without a setting store immersion counts as not disabled.
    const bool disabled = s && s->immersionModelRow.value() == MyImmersionModel_e::Disable;
    // Draws anew on each call, so a caller that wants a steady face has to keep the result.
    return faceFor(disabled, MyRandom::get().nextInt(3));
}
