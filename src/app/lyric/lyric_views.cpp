/*
 * Feeds the lyric lists in QML and turns their gestures into seeks. A source supplies the lyric,
 * the shown line, the offset and a scroll controller; the list base copies the lines into a row
 * model, derives text styles from the theme, and passes the controller's scroll orders on as
 * signals. Data flows from tracker to source to rows, while a tap goes back through the source to
 * the player. The controller reaches a list only through its raw target pointer, so a list has to
 * detach before it changes source or dies. A process-wide singleton holds the source that QML
 * shows for the playing song.
 */
#include "app/lyric/lyric_views.h"

#include "app/lyric/lyric_sheets.h"
#include "store/lyric/lyric_store.h"

#include "manager/audio_player.h"
#include "quillon/componets/global/scale.h"
#include "quillon/util/async.h"
#include "store/lyric/lyric_line_tracker.h"
#include "quillon/store/store.h"
#include "store/shell/theme_store.h"

#include <QColor>
#include <QJSEngine>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- the tracker's source

WvnTrackerLyricSource::WvnTrackerLyricSource(LyricLineTracker *tracker, WvnAudioPlayer_c *player, QObject *parent)
    : WvnLyricSource(parent)
    , m_tracker(tracker)
    , m_player(player)
    , m_controller(std::make_unique<LyricScrollController>([this]() -> std::optional<int> {
        // Asked on each call, not captured once, so the controller's line count follows the
        // tracker's present lyric.
        const auto *l = lyric();
        return l ? std::optional<int>(int(l->lrc.size())) : std::nullopt;
    }))
{
    if (!tracker)
        return;
    // The lambda holds its own QPointer, so a step that arrives after the tracker has gone does
    // nothing.
    m_controller->portStepAction = [t = m_tracker](int i) {
        if (t)
            t->set_slrcShowIndex(i);
    };
    tracker->listScroll = m_controller.get();
    connect(tracker, &LyricLineTracker::slrcShowIndexChanged, this, &WvnLyricSource::showIndexChanged);
    // a new lyric resets the current line
    connect(tracker, &LyricLineTracker::slrcIndexChanged, this, &WvnLyricSource::lyricChanged);
}

// The tracker holds this controller's address and may outlive the source, so the address is taken
// back here. The comparison leaves another source's controller in place if one was installed
// since.
WvnTrackerLyricSource::~WvnTrackerLyricSource()
{
    if (m_tracker && m_tracker->listScroll == m_controller.get())
        m_tracker->listScroll = nullptr;
}

const LyricSrcEntity_c *WvnTrackerLyricSource::lyric() const
{
    if (!m_tracker || !m_tracker->slrc())
        return nullptr;
    return &m_tracker->slrc()->src;
}

int WvnTrackerLyricSource::showIndex() const
{
    return m_tracker ? m_tracker->slrcShowIndex() : -1;
}

double WvnTrackerLyricSource::lyricOffset() const
{
    if (!m_tracker)
        return 0;
    const auto &b = m_tracker->lyricSrc();
    return (b ? b->info->offset.value_or(0) : 0) + m_tracker->offSetTime();
}

double WvnTrackerLyricSource::speed() const
{
    return m_player ? m_player->speed() : 1;
}

// The player's seek is a coroutine; it is detached, so the caller returns without waiting for it.
void WvnTrackerLyricSource::seek(qint64 ms)
{
    if (m_player)
        detach(m_player->setCurrent(ms), "LyricList.seek");
}

void WvnTrackerLyricSource::toCurrentLine()
{
    if (!m_tracker)
        return;
    m_controller->resumeAutoScroll();
    m_tracker->set_slrcIndex_byIndex(std::nullopt);
}

// ---------------------------------------------------------------- rows

void WvnLyricLines::setLyric(const LyricSrcEntity_c *lyric)
{
    beginResetModel();
    m_lines = lyric ? lyric->lrc : QList<LyricSrcItemEntity_c>();
    endResetModel();
}

// The bounds check lets setShowIndex pass neighbours that don't exist, such as -1 or -3.
void WvnLyricLines::touch(int a)
{
    if (a >= 0 && a < m_lines.size())
        emit dataChanged(index(a), index(a), {HighlightedRole});
}

// The row before the shown one can be lit as its pair, so the old and new positions each refresh
// two rows: going from 3 to 5 touches 2, 3, 4 and 5.
void WvnLyricLines::setShowIndex(int k)
{
    if (k == m_show)
        return;
    const int old = m_show;
    m_show = k;
    // a line and its translation light up together
    for (int a : {old - 1, old, k - 1, k})
        touch(a);
}

// A negative time marks an untimed line, which belongs to the line above it. With times 10, 10,
// 12, row 0 is first of a pair and row 1 is not; the last row never is.
bool WvnLyricLines::firstOfPair(int a) const
{
    if (a < 0 || a + 1 >= m_lines.size())
        return false;
    return timeOf(a + 1) < 0 || timeOf(a + 1) == timeOf(a);
}

// Being first wins over being second, so a row is never both. With three lines all at time 5, rows
// 0 and 1 are first and only row 2 is second.
bool WvnLyricLines::secondOfPair(int a) const
{
    if (firstOfPair(a) || a < 1 || a >= m_lines.size())
        return false;
    return timeOf(a) < 0 || timeOf(a) == timeOf(a - 1);
}

// Looks one row back only: with rows 3 and 4 paired, show index 4 lights both, while show index 3
// lights row 3 alone.
bool WvnLyricLines::highlighted(int a) const
{
    return a == m_show || (firstOfPair(a) && m_show - a == 1);
}

int WvnLyricLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant WvnLyricLines::data(const QModelIndex &index, int role) const
{
    const int a = index.row();
    if (!index.isValid() || a >= m_lines.size())
        return {};
    switch (role) {
    case ContentRole:
        return m_lines[a].content;
    case GapTopRole:
        return !secondOfPair(a);
    case GapBottomRole:
        return !firstOfPair(a);
    case HighlightedRole:
        return highlighted(a);
    default:
        return {};
    }
}

QHash<int, QByteArray> WvnLyricLines::roleNames() const
{
    return {{ContentRole, "content"}, {GapTopRole, "gapTop"}, {GapBottomRole, "gapBottom"},
        {HighlightedRole, "highlighted"}};
}

// ---------------------------------------------------------------- the list

namespace {

// Null both when no theme is registered and when the registered one is not a ThemeStore; callers
// then use default styles.
ThemeStore *registeredTheme()
{
    return MyGlobalStoreBase::hasTheme_s() ? qobject_cast<ThemeStore *>(MyGlobalStoreBase::theme_s()) : nullptr;
}

} // namespace

WvnLyricListBase::WvnLyricListBase(QObject *parent)
    : QObject(parent)
{
    // QML makes the list: it reads the theme store the views' theme (MyThemeStore) is
    if (auto *theme = registeredTheme())
        connect(theme, &ThemeStore::lyricScrollStyleChanged, this, &WvnLyricListBase::stylesChanged);
    // Connected through the base class, so a registered theme that is not a ThemeStore still
    // refreshes the styles.
    if (auto *theme = MyGlobalStoreBase::hasTheme_s() ? MyGlobalStoreBase::theme_s() : nullptr)
        connect(theme, &MyThemeStoreBase::themeChanged, this, &WvnLyricListBase::stylesChanged);
}

// Clears the controller's target while m_source is still usable; otherwise the controller would
// keep a pointer to a destroyed list.
WvnLyricListBase::~WvnLyricListBase()
{
    setAttached(false);
}

// Detaching has to come before m_source changes, since setAttached finds the old controller
// through it. The list stays detached afterwards, and the new controller gets its target at the
// next setAttached(true).
void WvnLyricListBase::setSource(WvnLyricSource *s)
{
    if (s == m_source)
        return;
    setAttached(false);
    disconnect(m_showConn);
    disconnect(m_lyricConn);
    m_source = s;
    if (s) {
        m_showConn = connect(s, &WvnLyricSource::showIndexChanged, this, [this] {
            m_lines.setShowIndex(showIndex());
            emit showIndexChanged();
        });
        m_lyricConn = connect(s, &WvnLyricSource::lyricChanged, this, &WvnLyricListBase::reload);
    }
    reload();
    emit sourceChanged();
}

// The tracker's source emits lyricChanged at every slrcIndexChanged, so this also runs while one
// lyric plays on; the early return then only moves the highlight. A null or empty lyric always
// takes the full reset.
void WvnLyricListBase::reload()
{
    const auto *l = m_source ? m_source->lyric() : nullptr;
    // only a different lyric resets the rows
    if (l && m_lines.rowCount() == l->lrc.size() && m_lines.rowCount() > 0
        && m_lines.data(m_lines.index(0), WvnLyricLines::ContentRole).toString() == l->lrc[0].content) {
        m_lines.setShowIndex(showIndex());
        return;
    }
    m_lines.setLyric(l);
    // setShowIndex ignores an unchanged index, and the new lyric may start at the old one's.
    // Passing through -2, which matches no row, makes the next call take effect.
    m_lines.setShowIndex(-2);
    m_lines.setShowIndex(showIndex());
    emit sourceChanged();
    emit showIndexChanged();
}

// The target is set before the check for an unchanged flag, so a repeated setAttached(true) still
// binds the current controller. Detaching clears the target only if it is this list, so another
// list that took over the controller keeps it.
void WvnLyricListBase::setAttached(bool v)
{
    auto *ctrl = m_source ? m_source->controller() : nullptr;
    if (ctrl) {
        if (v)
            ctrl->target = this;
        else if (ctrl->target == this)
            ctrl->target = nullptr;
    }
    if (m_attached == v)
        return;
    m_attached = v;
    emit attachedChanged();
}

void WvnLyricListBase::setScale(double v)
{
    if (v == m_scale)
        return;
    m_scale = v;
    emit stylesChanged();
}

void WvnLyricListBase::setWarpStyle(bool v)
{
    if (v == m_warp)
        return;
    m_warp = v;
    emit stylesChanged();
}

CantrelScrollStyle_c WvnLyricListBase::scrollStyle() const
{
    const ThemeStore *theme = registeredTheme();
    return theme ? theme->lyricScrollStyle.value() : CantrelScrollStyle_c();
}

// The size is cut to a whole number: 18 at scale 1.25 is 22.5 and becomes 22. The theme's colour
// wins, then white in warp style; otherwise the key is left out.
QVariantMap WvnLyricListBase::selectStyleArgs() const
{
    const auto s = scrollStyle();
    QVariantMap m{{QStringLiteral("rFontSize"), int(s.selectFontSize * m_scale)},
        {QStringLiteral("fontWeight"), s.isBlodSelect ? 700 : 400}};
    if (s.selectFontColor)
        m.insert(QStringLiteral("color"), QColor::fromRgba(*s.selectFontColor));
    else if (m_warp)
        m.insert(QStringLiteral("color"), QColor(Qt::white));
    return m;
}

// Same rules as selectStyleArgs, but the warp fallback is white at about half opacity (128 of
// 255), so the other lines stay dimmer than the selected one.
QVariantMap WvnLyricListBase::styleArgs() const
{
    const auto s = scrollStyle();
    QVariantMap m{{QStringLiteral("rFontSize"), int(s.fontSize * m_scale)},
        {QStringLiteral("fontWeight"), s.isBlod ? 700 : 400}};
    if (s.fontColor)
        m.insert(QStringLiteral("color"), QColor::fromRgba(*s.fontColor));
    else if (m_warp)
        m.insert(QStringLiteral("color"), QColor(255, 255, 255, 128));
    return m;
}

double WvnLyricListBase::linePadding() const
{
    return MyScale::get().u(scrollStyle().itemLinePadding) * m_scale;
}

int WvnLyricListBase::textAlign() const
{
    switch (scrollStyle().textAlign) {
    case MyTextAlign_e::Center:
        return Qt::AlignHCenter;
    case MyTextAlign_e::End:
    case MyTextAlign_e::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// The numbers are kept only in the controller, so a layout reported while there is none is
// dropped.
void WvnLyricListBase::layout(double height, double left, double top, double right, double bottom)
{
    auto *ctrl = m_source ? m_source->controller() : nullptr;
    if (!ctrl)
        return;
    ctrl->listHeight = height;
    ctrl->listInsets = QMarginsF(left, top, right, bottom);
}

// Takes the distance to the nearer edge as a share of the height. In a 600 pixel viewport a middle
// at 45 gives 0.075 / 0.15 = 0.5, one at 300 is clamped to 1, and one outside gives 0. The negated
// test also catches a NaN height.
double WvnLyricListBase::edgeOpacity(double middle, double viewHeight)
{
    if (!(viewHeight > 0))
        return 1;
    const double f = middle / viewHeight;
    constexpr double ramp = 0.15;
    return std::clamp(std::min(f, 1 - f) / ramp, 0.0, 1.0);
}

bool WvnLyricListBase::isUseAnimated() const
{
    if (!MyGlobalStoreBase::hasSetting_s())
        return true;
    return MyGlobalStoreBase::setting_s()->isUseAnimated(MyAnimatedLevel_e::Low);
}

void WvnLyricListBase::handScrolled()
{
    if (auto *ctrl = m_source ? m_source->controller() : nullptr)
        ctrl->pauseAutoScroll();
}

// An index outside the lyric is ignored before anything changes. The seek time takes the source's
// offset and speed into account, so the same line can lead to different positions.
void WvnLyricListBase::tapLine(int a)
{
    const auto *l = m_source ? m_source->lyric() : nullptr;
    if (!l || a < 0 || a >= l->lrc.size())
        return;
    if (auto *ctrl = m_source->controller())
        ctrl->resumeAutoScroll();
    m_source->seek(LyricScrollController::tapSeekMs(l->lrc, a, m_source->lyricOffset(), m_source->speed()));
}

// The insets are not passed on, as the signal has no place for them; the duration narrows to the
// int that QML receives.
void WvnLyricListBase::animateToItem(int index, qint64 ms, double alignY, QMarginsF)
{
    emit scrollToItem(index, int(ms), alignY);
}

void WvnLyricListBase::animateToPosition(double y, qint64 ms)
{
    emit scrollToPosition(y, int(ms));
}

void WvnLyricListBase::animateToEnd(qint64 ms)
{
    emit scrollToEnd(int(ms));
}

// ---------------------------------------------------------------- the current source

WvnLyricViews &WvnLyricViews::get()
{
    static auto *views = new WvnLyricViews(); // lives as long as the process
    return *views;
}

// Without C++ ownership the QML engine would delete the instance on its own shutdown, while get()
// goes on handing it out.
WvnLyricViews *WvnLyricViews::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&get(), QJSEngine::CppOwnership);
    return &get();
}

void WvnLyricViews::setCurrent(WvnLyricSource *s)
{
    if (s == m_current)
        return;
    m_current = s;
    emit currentChanged();
}
