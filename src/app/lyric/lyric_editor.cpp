/*
 * Lets a user time the lines of a lyric against a playing song: an editable list of lines, a sheet
 * for setting one line's time, and the page state that joins them to the player, the lyric store
 * and the route. The page owns the controller with the lines and the list object working on it;
 * edits stay in the controller until a save hook or syncLines copies them into the page's record,
 * which is what gets posted or written to a file. init must run after the route argument is set,
 * since it builds the list from that record. Text pages, sheets, loads and saves are coroutines,
 * so code that resumes, or is called back, after a wait tests an alive token before touching its
 * object.
 */
#include "app/lyric/lyric_editor.h"

#include "app/shell/text_input_page.h"
#include "cantrel/cantrel.h"
#include "manager/audio_player.h"
#include "manager/view_str.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/clock.h"
#include "store/lyric/lyric_store.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

namespace {
// Turns a task with a result into a plain Task<>, the form the tap actions and the detached calls
// here use. The task is taken by value, so it lives in this coroutine's frame until it has
// finished.
template<class T> QCoro::Task<> dropLyricEditorResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// Cuts toward zero instead of rounding: 12.3456 s gives 12345 ms. The finite test comes after the
// multiplication, so a product that overflows to infinity also gives 0, as NaN does.
qint64 wholeMs(double seconds)
{
    const double ms = seconds * 1000;
    if (!std::isfinite(ms))
        return 0;
    // Converting a double outside the range of qint64 is undefined behaviour; the clamp keeps huge
    // values well inside it.
    return qint64(std::trunc(std::clamp(ms, -9.0e15, 9.0e15)));
}

QUrl editorContent(const char *file)
{
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/") + QLatin1String(file));
}
} // namespace

// ---------------------------------------------------------------- the time value

LyricTimeValue_c::LyricTimeValue_c(double seconds) : m_t(wholeMs(seconds)), m_start(seconds)
{
    // the wheels show nothing below zero: an untimed line starts at 0
    if (m_t < 0)
        m_t = 0;
}

// msPart() is read from the old value before the assignment replaces it, so 83450 ms with the
// wheels at 90 s becomes 90450 ms.
void LyricTimeValue_c::setWheels(qint64 seconds)
{
    m_t = seconds * 1000 + msPart();
    m_touched = true;
}

// Takes off 100 ms but stops at the start of the second: 5450 becomes 5350, 5040 becomes 5000, and
// 5000 stays. Even a press that moves nothing counts as a touch, so an untimed line is then
// confirmed with a real time.
void LyricTimeValue_c::minus100()
{
    const int m = msPart();
    m_t -= m < 100 ? m : 100;
    m_touched = true;
}

// The counterpart of minus100, stopping at 999: a part of 899 becomes 999 by the full step, while
// 950 is raised by only 49 to the same 999.
void LyricTimeValue_c::plus100()
{
    const int m = msPart();
    m_t += m + 100 > 999 ? 999 - m : 100;
    m_touched = true;
}

bool LyricTimeValue_c::setMsText(const QString &text)
{
    // At most nine digits pass, so toInt below cannot overflow. A sign is let through here, and a
    // value such as -5 is then refused by the range test.
    static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?[0-9]{1,9}\\s*$"));
    if (!integer.match(text).hasMatch())
        return false;
    const int p = text.trimmed().toInt();
    if (p < 0 || p > 999)
        return false;
    // Swaps only the millisecond part: 12345 with the text "7" becomes 12345 - 345 + 7 = 12007.
    m_t = m_t - msPart() + p;
    m_touched = true;
    return true;
}

// An untimed line starts with a negative time that the wheels show as 0. Returning the original
// value while nothing was touched keeps it untimed when the user merely confirms; after a touch
// the shown value counts, even if it is 0. An untouched time of 12.3456 comes back as 12.345,
// because m_t holds whole milliseconds.
double LyricTimeValue_c::seconds() const
{
    if (!m_touched && m_start < 0)
        return m_start;
    return double(m_t) / 1000;
}

// ---------------------------------------------------------------- the time sheet

WvnLyricTimeSheet::WvnLyricTimeSheet(double seconds, OnConfirm onConfirm, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_value(seconds)
    , m_startSeconds(m_value.wholeSeconds())
    , m_onConfirm(std::move(onConfirm))
    , m_navigator(navigator)
{
}

// Changes the value but not m_startSeconds, which stays at the second the sheet was opened with.
void WvnLyricTimeSheet::setWheels(int seconds)
{
    m_value.setWheels(seconds);
    emit changed();
}

void WvnLyricTimeSheet::minus100()
{
    m_value.minus100();
    emit changed();
}

void WvnLyricTimeSheet::plus100()
{
    m_value.plus100();
    emit changed();
}

void WvnLyricTimeSheet::editMs()
{
    detach(editMsDo(), "LyricTimeSheet.editMs");
}

// Opens the text page with the current millisecond part and waits until it closes. A refused entry
// shows a toast and leaves the page open for another try; an accepted one updates the value and
// closes the page.
QCoro::Task<> WvnLyricTimeSheet::editMsDo()
{
    const auto alive = m_alive.watch();
    MyRoute_c *nav = m_navigator;
    if (!nav)
        co_return;
    TextInputPageOptions o;
    o.title = WvnViewStr_e::labelText_editLyricTime_ms();
    o.text = QString::number(m_value.msPart());
    // The callback is stored in the page's options and could be called after this sheet is gone,
    // hence the captured token next to `this`.
    o.onConfirm = [this, alive](TextInputPageArg_c *arg) {
        if (!alive)
            return;
        if (!m_value.setMsText(arg->bindStr() ? arg->bindStr()->value() : QString())) {
            MyPopup::showSWinToast(WvnViewStr_e::tip_editLyric_timeMS_err());
            return;
        }
        emit changed();
        arg->close();
    };
    // The route gets only a raw pointer. The unique_ptr in this coroutine's frame keeps the
    // argument alive until the wait for the page is over.
    auto arg = std::make_unique<TextInputPageArg_c>(o);
    auto opening = nav->toNamed(QStringLiteral("/global/textInput"), QVariant::fromValue<QObject *>(arg.get()));
    co_await opening;
}

// Hands over the time before asking to be closed: the object belongs to the coroutine in
// showSelectLyricTime, which ends once the sheet has been shown and closed.
void WvnLyricTimeSheet::confirm()
{
    if (m_onConfirm)
        m_onConfirm(m_value.seconds());
    emit closeRequested();
}

void WvnLyricTimeSheet::cancel()
{
    emit closeRequested();
}

// ---------------------------------------------------------------- the list of lines

WvnLyricSrcEditList::WvnLyricSrcEditList(WvnLyricLineStore *controller, LyricEntity_c *lyric, SaveHook onSave,
    MenuHook onMenu, LyricStore *store, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_ctl(controller)
    , m_lyric(lyric)
    , m_onSave(std::move(onSave))
    , m_onMenu(std::move(onMenu))
    , m_store(store)
    , m_navigator(navigator)
{
    // From here on the controller calls back into this object for hooks, selection, adding,
    // removing and saving.
    m_ctl->setAdapter(this);
}

WvnLyricSrcEditList::~WvnLyricSrcEditList() = default;

// The time label is computed from the stored seconds by its role function, so changing a line's
// time needs no second update of a text.
std::unique_ptr<WvnLyricLineStore> WvnLyricSrcEditList::makeController(QList<LyricSrcItemEntity_c> lines)
{
    QList<MyListRole_c<LyricSrcItemEntity_c>> roles{
        {"timeText", [](const LyricSrcItemEntity_c &l) { return QVariant(Cantrel_c::formatLyricTimeStr(l.time)); }},
        {"content", [](const LyricSrcItemEntity_c &l) { return QVariant(l.content); }},
    };
    return std::make_unique<WvnLyricLineStore>(std::move(roles), std::move(lines));
}

// Asks the function on each call instead of keeping a pointer, so a player that has gone is seen
// as null. An unset function also gives null.
WvnAudioPlayer_c *WvnLyricSrcEditList::thePlayer() const
{
    return player ? player() : nullptr;
}

// selected() answers from m_playIndex, which the controller does not hold; it has to be told when
// the highlighted row may have changed.
void WvnLyricSrcEditList::refresh()
{
    m_ctl->selectedChanged();
    m_ctl->notify();
}

// The buttons shown here belong to the adapter overrides of this class; when one is switched on or
// off, the matching override has to fit.
MyListHooks_c WvnLyricSrcEditList::hooks() const
{
    MyListHooks_c h;
    h.selected = true;
    // the time label is the row's own (the time sheet); a tap on the text edits it
    h.onItemTap = true;
    h.onLongPress = false;
    h.onItemMenu = MyListCtrlBtnState_e::Hide;
    h.onPositionTap = MyListCtrlBtnState_e::Show;
    h.onAddTap = MyListCtrlBtnState_e::Show;
    h.onRemoveDoItemTip = true;
    h.onRemoveDo = MyListCtrlBtnState_e::Show;
    h.onEditOpen = MyListCtrlBtnState_e::Show;
    h.onEditSave = MyListCtrlBtnState_e::Show;
    h.enableDrop = false;
    return h;
}

// Takes the index as given, without a range check, since one past the last line is a valid
// position. The signal is sent only on a real change, but the rows are refreshed in either case.
void WvnLyricSrcEditList::setPlayIndex(int index)
{
    if (index != m_playIndex) {
        m_playIndex = index;
        emit playIndexChanged();
    }
    refresh();
}

// Stops at the line count, not at the last line: with 3 lines it goes from 2 to 3 and then stays
// at 3, where no row is highlighted. An index left too high by a shorter list is pulled back to
// the count.
void WvnLyricSrcEditList::playIndex_add()
{
    const int n = m_ctl->count();
    setPlayIndex(m_playIndex < n ? m_playIndex + 1 : n);
    scrollToIndex();
}

// Stops at the first line; a negative index also ends at 0.
void WvnLyricSrcEditList::playIndex_sub()
{
    setPlayIndex(m_playIndex > 0 ? m_playIndex - 1 : 0);
    scrollToIndex();
}

void WvnLyricSrcEditList::scrollToIndex()
{
    m_ctl->scrollToIndex(m_playIndex);
}

// Stamping the last of 3 lines moves the index from 2 to 3. No row has that index, so the list is
// scrolled to its end instead. insertTime calls this only when the index was on a line, which
// keeps the result within the count.
void WvnLyricSrcEditList::stepAfterStamp()
{
    setPlayIndex(m_playIndex + 1);
    if (m_playIndex < m_ctl->count())
        m_ctl->scrollToIndex(m_playIndex, -1);
    else
        m_ctl->scrollToEnd(true);
}

void WvnLyricSrcEditList::setCurrentToItem(int index)
{
    detach(setCurrentToItemDo(index), "LyricSrcEditList.play");
}

// The player is held in a QPointer because it may be destroyed during the seek; it is tested again
// before resuming.
QCoro::Task<> WvnLyricSrcEditList::setCurrentToItemDo(int index)
{
    if (index < 0 || index >= m_ctl->count())
        co_return;
    QPointer<WvnAudioPlayer_c> p = thePlayer();
    if (!p)
        co_return;
    const double t = m_ctl->list()[index].time;
    // Untimed lines hold a negative time and start from 0; a line at 12.5 s seeks to 12500 ms.
    auto seeking = p->setCurrent(t > 0 ? wholeMs(t) : 0);
    co_await seeking;
    // The state is read after the seek, so a song that is already playing gets no second start.
    if (p && p->state() != WvnPlayback::WvnAudioState_e::Play) {
        auto resuming = p->resume();
        co_await resuming;
    }
}

// Puts a changed copy of the line back through records(). The page's record does not see the new
// time until a save hook runs or syncLines copies the lines. An index outside the list is ignored.
void WvnLyricSrcEditList::setLineTime(int index, double seconds)
{
    if (index < 0 || index >= m_ctl->count())
        return;
    LyricSrcItemEntity_c line = m_ctl->list()[index];
    line.time = seconds;
    m_ctl->records().setItem(index, std::move(line));
}

void WvnLyricSrcEditList::removeRow(int index)
{
    detach(removeRowDo(index), "LyricSrcEditList.removeRow");
}

// The line is removed and the change marked before the save starts, so the save works on the
// shortened list.
QCoro::Task<> WvnLyricSrcEditList::removeRowDo(int index)
{
    if (index < 0 || index >= m_ctl->count())
        co_return;
    m_ctl->removeAt({index});
    m_ctl->setEditChange();
    // a single row's removal stays in edit mode and does not reach the page's hook
    auto saving = editSaveBare(false);
    co_await saving;
}

// Sets a flag for the length of the controller's save; onEditSave sees it and answers true without
// calling the page's hook. This object may be destroyed during the wait, so the flag is cleared
// only if the token still holds.
QCoro::Task<bool> WvnLyricSrcEditList::editSaveBare(bool doExit)
{
    const auto alive = m_alive.watch();
    m_skipSaveHook = true;
    auto saving = m_ctl->editSave(doExit);
    const bool ok = co_await saving;
    if (alive)
        m_skipSaveHook = false;
    co_return ok;
}

void WvnLyricSrcEditList::editText(int index)
{
    detach(editTextDo(index), "LyricSrcEditList.editText");
}

// Keeps a copy of the line as it was when the page opened. On confirm the text is written only if
// the row at that index still equals the copy, so a reload or removal in between cannot put the
// text on a different line.
QCoro::Task<> WvnLyricSrcEditList::editTextDo(int index)
{
    if (index < 0 || index >= m_ctl->count())
        co_return;
    const auto alive = m_alive.watch();
    TextInputPageOptions o;
    o.title = QStringLiteral("修改歌词");
    o.text = m_ctl->list()[index].content;
    const LyricSrcItemEntity_c before = m_ctl->list()[index];
    o.onConfirm = [this, alive, index, before](TextInputPageArg_c *arg) {
        if (!alive)
            return;
        // the row may have moved or gone while the page was open
        if (index < m_ctl->count() && m_ctl->list()[index] == before) {
            LyricSrcItemEntity_c line = before;
            line.content = arg->bindStr() ? arg->bindStr()->value() : QString();
            m_ctl->records().setItem(index, std::move(line));
            // The change is marked before the save, which goes the normal way through onEditSave
            // and so reaches the page's hook.
            m_ctl->setEditChange(true, false);
            detach(m_ctl->onEditSaveDo(), "LyricSrcEditList.saveText");
        }
        // Runs even when the row no longer matched: the page closes and the typed text is dropped.
        // It stays the last step because closing ends the wait that keeps the argument alive.
        if (m_navigator)
            m_navigator->back();
    };
    if (!m_navigator)
        co_return;
    auto arg = std::make_unique<TextInputPageArg_c>(o);
    auto opening = m_navigator->toNamed(QStringLiteral("/global/textInput"), QVariant::fromValue<QObject *>(arg.get()));
    co_await opening;
}

// Uses the same comparison as editTextDo: a picked time is dropped if the row has changed or gone
// while the sheet was open. Confirming an untimed line untouched writes its negative time back, so
// it stays untimed.
void WvnLyricSrcEditList::editTime(int index)
{
    if (index < 0 || index >= m_ctl->count())
        return;
    const auto alive = m_alive.watch();
    const LyricSrcItemEntity_c before = m_ctl->list()[index];
    detach(showSelectLyricTime(before.time,
               [this, alive, index, before](double seconds) {
                   if (alive && index < m_ctl->count() && m_ctl->list()[index] == before)
                       setLineTime(index, seconds);
               },
               m_navigator),
        "LyricSrcEditList.editTime");
}

// Runs the same onAddTap as the add button, here as the action given to the controller's autoSave.
void WvnLyricSrcEditList::tapEmptyAdd()
{
    detach(dropLyricEditorResult(m_ctl->autoSave([this] { return onAddTap(); })), "LyricSrcEditList.emptyAdd");
}

int WvnLyricSrcEditList::addLines(const QString &text)
{
    const QList<LyricSrcItemEntity_c> lines = Cantrel_c::decodeLrcString(text).lrc;
    if (m_ctl->count() == 0) {
        m_ctl->update_list(lines, false);
    } else {
        QList<LyricSrcItemEntity_c> all = m_ctl->list();
        int at = m_playIndex + 1;
        if (at < 0 || at > all.size())
            at = int(all.size());
        // Adding i to the place keeps the pasted lines in their order; inserting at a fixed place
        // would reverse them.
        for (int i = 0; i < lines.size(); ++i)
            all.insert(at + i, lines[i]);
        m_ctl->update_list(all, false);
    }
    return int(lines.size());
}

QCoro::Task<WvnLyricSrcEditList::Behavior> WvnLyricSrcEditList::onAddTap()
{
    const auto alive = m_alive.watch();
    // Shared between the callback and this coroutine, so the flag stays valid for whichever of
    // them lasts longer.
    auto confirmed = std::make_shared<bool>(false);
    TextInputPageOptions o;
    o.title = WvnViewStr_e::labelText_editLyric_add();
    o.tip = WvnViewStr_e::tip_editLyric_add();
    o.onConfirm = [this, alive, confirmed](TextInputPageArg_c *arg) {
        if (!alive)
            return;
        addLines(arg->bindStr() ? arg->bindStr()->value() : QString());
        *confirmed = true;
        scrollToIndex();
        // last: closing the page ends the opener's wait, which drops this callback
        if (m_navigator)
            m_navigator->back();
    };
    if (!m_navigator)
        co_return std::nullopt;
    auto arg = std::make_unique<TextInputPageArg_c>(o);
    auto opening = m_navigator->toNamed(QStringLiteral("/global/textInput"), QVariant::fromValue<QObject *>(arg.get()));
    co_await opening;
    if (!alive)
        co_return std::nullopt;
    // A page closed without confirming leaves the flag false and asks for no save. Confirming asks
    // for one, whatever number of lines addLines put in.
    co_return *confirmed ? MyListCtrlBehavior_e::SaveAndUpdate : MyListCtrlBehavior_e::None;
}

QString WvnLyricSrcEditList::onRemoveDoItemTip(int index)
{
    return index >= 0 && index < m_ctl->count() ? m_ctl->list()[index].content : QString();
}

// Sorts the checked rows, then drops duplicates and indexes outside the list, so that removeAt
// gets each row once. In a list of 5 rows, 3, 1, 3, 9 becomes 1, 3.
QCoro::Task<WvnLyricSrcEditList::Behavior> WvnLyricSrcEditList::onRemoveDo(QList<int> checks)
{
    std::sort(checks.begin(), checks.end());
    checks.erase(std::unique(checks.begin(), checks.end()), checks.end());
    QList<int> valid;
    for (const int c : checks)
        if (c >= 0 && c < m_ctl->count())
            valid << c;
    m_ctl->removeAt(valid);
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

// The action may be run after the menu was built and this object destroyed, so it tests the token
// first. The page puts this same entry into its own menu.
MyListMenuItem_c WvnLyricSrcEditList::buildMenuListBase_normal()
{
    MyListMenuItem_c item;
    item.icon = QStringLiteral("rotate");
    item.title = QStringLiteral("刷新");
    item.depict = QStringLiteral("放弃当前的修改，重新加载歌词内容");
    const auto alive = m_alive.watch();
    item.action = [this, alive] {
        if (alive)
            detach(reload(), "LyricSrcEditList.reload");
    };
    return item;
}

// Loads the lines again and replaces both the record and the list, dropping unsaved stamps and
// texts. A second call while one is running returns false at once.
QCoro::Task<bool> WvnLyricSrcEditList::reload()
{
    LyricStore *store = m_store;
    if (!store || m_reloading)
        co_return false;
    const auto alive = m_alive.watch();
    m_reloading = true;
    emit reloadingChanged();
    auto loading = store->load_lyric_src(*m_lyric);
    const std::optional<LyricSrcEntity_c> src = co_await loading;
    if (!alive)
        co_return false;
    // Cleared before the result is looked at, so a failed load does not leave the list marked as
    // reloading and block the next try.
    m_reloading = false;
    emit reloadingChanged();
    if (!src)
        co_return false;
    m_lyric->src = *src;
    m_lyric->srcAvailable = true;
    m_ctl->update_list(src->lrc);
    MyPopup::showSWinToast(QStringLiteral("已刷新"));
    co_return true;
}

// With a page hook the hook alone decides the menu and has to add the refresh entry itself.
// Without one the entry is put first, but not in edit mode.
QCoro::Task<std::optional<QList<MyListMenuItem_c>>> WvnLyricSrcEditList::onMenuTap(QList<MyListMenuItem_c> entries,
                                                                                    bool isEdit)
{
    if (m_onMenu)
        co_return m_onMenu(std::move(entries), isEdit);
    if (!isEdit)
        entries.prepend(buildMenuListBase_normal());
    co_return entries;
}

// Answers true when the hook is skipped or unset, so the controller treats the save as accepted.
// Otherwise the hook's answer decides.
QCoro::Task<bool> WvnLyricSrcEditList::onEditSave(bool isChange)
{
    if (m_skipSaveHook || !m_onSave)
        co_return true;
    co_return m_onSave(m_ctl->list(), isChange);
}

// The sheet object belongs to this coroutine, and QML gets only a raw pointer under the name
// "sheet". The wait at the end therefore keeps it alive while it is shown.
QCoro::Task<> WvnLyricSrcEditList::showSelectLyricTime(double seconds, WvnLyricTimeSheet::OnConfirm onConfirm,
    MyRoute_c *navigator)
{
    QPointer<MySheet> shown;
    auto sheet = std::make_unique<WvnLyricTimeSheet>(seconds, std::move(onConfirm), navigator);
    MyBottomSheetOptions o;
    o.sizeBuilder = [](double h) { return std::optional<MySize_c>(MySheetRules::bottomSheetMaxSize(h)); };
    o.contentProperties.insert(QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet.get()));
    // Closes whichever sheet is on top, so the time sheet has to be the topmost one when it asks
    // to be closed. The millisecond input does not disturb this, as it is opened as a route page.
    QObject::connect(sheet.get(), &WvnLyricTimeSheet::closeRequested, sheet.get(), [] {
        if (MySheet *top = MySheets::get().top())
            MySheets::get().close(top);
    });
    auto showing = MySheets::showBottomSheet(WvnViewStr_e::labelText_editLyricTime(),
                                             editorContent("LyricTimeSheetContent.qml"), std::move(o));
    co_await showing;
}

// ---------------------------------------------------------------- the page

WvnLyricSrcEditPage::WvnLyricSrcEditPage(LyricStore *store, WvnAudioPlayer_c *player, MyRoute_c *navigator,
    QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_player(player)
    , m_navigator(navigator)
{
    // The actions capture `this` without a token: the taps are members of the page and do not
    // outlive it.
    m_saveTap.setAction([this] { return dropLyricEditorResult(save()); });
    m_downloadTap.setAction([this] { return dropLyricEditorResult(download()); });
    if (navigator)
        m_place.take(*navigator);
    if (player)
        connect(player, &WvnAudioPlayer_c::stateChanged, this, &WvnLyricSrcEditPage::playingChanged);
}

// The list holds raw pointers to the controller and the record, so it is destroyed first, while
// both still exist.
WvnLyricSrcEditPage::~WvnLyricSrcEditPage()
{
    m_list.reset();
    m_ctl.reset();
}

WvnAudioPlayer_c *WvnLyricSrcEditPage::player() const
{
    return m_player;
}

bool WvnLyricSrcEditPage::playing() const
{
    const WvnAudioPlayer_c *p = player();
    return p && p->state() == WvnPlayback::WvnAudioState_e::Play;
}

// Takes only the first argument. One of another type also counts as taken and leaves the record
// empty.
void WvnLyricSrcEditPage::setRouteArgument(const QVariant &argument)
{
    if (m_taken)
        return;
    m_taken = true;
    // a copy: what was not saved stays out of the caller's record
    if (argument.metaType() == QMetaType::fromType<LyricEntity_c>())
        m_lyric = argument.value<LyricEntity_c>();
}

LyricEntity_c WvnLyricSrcEditPage::generate(int n)
{
    LyricEntity_c l;
    l.lrcid = 990100001;
    l.uid = 1;
    l.type = 200;
    l.name = QStringLiteral("晴天");
    l.artist = QStringLiteral("周杰伦");
    static const QStringList words{QStringLiteral("故事的小黄花"), QStringLiteral("从出生那年就飘着"),
        QStringLiteral("童年的荡秋千"), QStringLiteral("随记忆一直晃到现在"), QStringLiteral("Re So So Si Do Si La"),
        QStringLiteral("So La Si Si Si Si La Si La So")};
    for (int i = 0; i < n; ++i)
        l.src.lrc << LyricSrcItemEntity_c{i < n / 3 ? 12.5 + i * 3.27 : -1.0, words[i % words.size()]};
    l.srcAvailable = true;
    l.infoAvailable = true;
    return l;
}

// Builds once; later calls return at once. The controller gets a copy of the record's lines, so an
// argument set afterwards would not show. A generated lyric is marked as available and skips the
// load.
void WvnLyricSrcEditPage::init(int demo)
{
    if (m_list)
        return;
    if (demo > 0)
        m_lyric = generate(demo);
    m_ctl = WvnLyricSrcEditList::makeController(m_lyric.src.lrc);
    const auto alive = m_alive.watch();
    m_list = std::make_unique<WvnLyricSrcEditList>(
        m_ctl.get(), &m_lyric,
        [this](const QList<LyricSrcItemEntity_c> &lines, bool isChange) {
            // The list's save hook: copies the controller's lines into the record and raises
            // hasChange the first time a save reports a change. Nothing here lowers it again.
            m_lyric.src.lrc = lines;
            if (isChange && !m_hasChange) {
                m_hasChange = true;
                emit hasChangeChanged();
            }
            return true;
        },
        [this](QList<MyListMenuItem_c> entries, bool isEdit) { return menu(std::move(entries), isEdit); },
        m_store, m_navigator);
    m_list->player = [this] { return player(); };
    // Sent before the load starts, so the view can bind to the list and show its placeholders
    // meanwhile.
    emit built();
    if (!m_lyric.srcAvailable)
        detach(loadLines(), "LyricSrcEditPage.load");
}

// Fills the list for a lyric that came without its lines. If the load fails, the placeholders go
// and the list stays as it was; without a store they are never shown.
QCoro::Task<> WvnLyricSrcEditPage::loadLines()
{
    const auto alive = m_alive.watch();
    LyricStore *store = m_store;
    if (!store)
        co_return;
    m_ctl->setIsAllShimmer(true);
    auto loading = store->load_lyric_src(m_lyric);
    const std::optional<LyricSrcEntity_c> src = co_await loading;
    if (!alive)
        co_return;
    if (src) {
        // The pause is a second point at which the page can be destroyed, so the token is tested
        // again after it.
        co_await Clock::sleep(500ms);
        if (!alive)
            co_return;
        m_lyric.src = *src;
        m_lyric.srcAvailable = true;
        m_ctl->update_list(src->lrc, false);
    }
    m_ctl->setIsAllShimmer(false);
}

// Before init there is no controller, and the record's own lines stay as they are.
void WvnLyricSrcEditPage::syncLines()
{
    if (m_ctl)
        m_lyric.src.lrc = m_ctl->list();
}

QList<MyListMenuItem_c> WvnLyricSrcEditPage::menu(QList<MyListMenuItem_c> entries, bool isEdit)
{
    MyListMenuItem_c keys;
    keys.title = QStringLiteral("键盘快捷键");
    keys.depict = QStringLiteral("更轻松快捷的制作体验");
    keys.arrow = true;
    const auto alive = m_alive.watch();
    keys.action = [this, alive] {
        if (alive)
            showShortcuts();
    };
    entries << keys;
    if (!isEdit && m_list)
        entries.prepend(m_list->buildMenuListBase_normal());
    return entries;
}

// A negative index is first set to 0. Nothing is stamped past the last line, without a player or
// while the duration is 0, and that holds for copying too. A position of 83450 ms is written as
// 83.45.
void WvnLyricSrcEditPage::insertTime(bool isLastLineTime)
{
    if (!m_list)
        return;
    int i = m_list->playIndex();
    if (i < 0) {
        i = 0;
        m_list->setPlayIndex(0);
    }
    const WvnAudioPlayer_c *p = player();
    const QList<LyricSrcItemEntity_c> &lines = m_ctl->list();
    if (i < lines.size() && p && p->duration() != 0) {
        double t;
        if (!isLastLineTime)
            t = double(p->current()) / 1000;
        else
            t = i == 0 ? 0 : lines[i - 1].time;
        m_list->setLineTime(i, t);
        m_list->stepAfterStamp();
    }
    m_ctl->notify();
}

void WvnLyricSrcEditPage::shiftCurrent_add()
{
    if (WvnAudioPlayer_c *p = player())
        detach(p->shiftCurrent(shiftMs), "LyricSrcEditPage.shift");
}

void WvnLyricSrcEditPage::shiftCurrent_sub()
{
    if (WvnAudioPlayer_c *p = player())
        detach(p->shiftCurrent(-shiftMs), "LyricSrcEditPage.shift");
}

void WvnLyricSrcEditPage::playOrPause()
{
    if (WvnAudioPlayer_c *p = player())
        detach(p->playOrPause(std::nullopt, true), "LyricSrcEditPage.playOrPause");
}

void WvnLyricSrcEditPage::playCurrentLine()
{
    if (m_list)
        m_list->setCurrentToItem(m_list->playIndex());
}

// Keeps the set of held keys and acts on one of them, by the fixed order and not by which was
// pressed last. With Space held, pressing Down plays the current line again; with Right held,
// pressing Enter stamps. Other keys are not recorded and return false.
bool WvnLyricSrcEditPage::keyPressed(int key)
{
    // Both Enter keys count as one here and in keyReleased; otherwise a release could leave the
    // key in the held set.
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    static const int order[] = {Qt::Key_Return, Qt::Key_C, Qt::Key_Space, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left,
                                Qt::Key_Right};
    if (std::find(std::begin(order), std::end(order), key) == std::end(order))
        return false;
    m_held.insert(key);
    for (const int k : order) {
        if (!m_held.contains(k))
            continue;
        switch (k) {
        case Qt::Key_Return: insertTime(); break;
        case Qt::Key_C: insertTime(true); break;
        case Qt::Key_Space: playCurrentLine(); break;
        case Qt::Key_Up:
            if (m_list)
                m_list->playIndex_sub();
            break;
        case Qt::Key_Down:
            if (m_list)
                m_list->playIndex_add();
            break;
        case Qt::Key_Left: shiftCurrent_sub(); break;
        case Qt::Key_Right: shiftCurrent_add(); break;
        }
        // Leaves the loop after the first held key, so one press triggers one action.
        break;
    }
    return true;
}

// Auto-repeat sends releases while the key is still down. Ignoring them keeps the key in the held
// set until it is really let go.
void WvnLyricSrcEditPage::keyReleased(int key, bool autoRepeat)
{
    if (autoRepeat)
        return;
    m_held.remove(key == Qt::Key_Enter ? int(Qt::Key_Return) : key);
}

// These texts describe keyPressed and have to change with it. The 5 seconds are written out and
// match shiftMs, 5000 ms.
QList<std::pair<QString, QString>> WvnLyricSrcEditPage::shortcuts()
{
    return {
        {QStringLiteral("回车键 Enter"), QStringLiteral("敲入时间给当前高亮歌词")},
        {QStringLiteral("按键 C"), QStringLiteral("复制上一行的时间给当前高亮歌词")},
        {QStringLiteral("空格键 Space"), QStringLiteral("从当前高亮歌词的时间开始播放")},
        {QStringLiteral("方向键上 ^"), QStringLiteral("歌词高亮位置向上移动")},
        {QStringLiteral("方向键下 v"), QStringLiteral("歌词高亮位置向下移动")},
        {QStringLiteral("方向键左 <"), QStringLiteral("音乐播放回退5秒")},
        {QStringLiteral("方向键右 >"), QStringLiteral("音乐播放前进5秒")},
    };
}

void WvnLyricSrcEditPage::showShortcuts()
{
    QList<MySettingListItemData_c> rows;
    for (const auto &[title, explain] : shortcuts()) {
        MySettingListItemData_c row;
        row.title = title;
        row.infoCross = explain;
        rows << row;
    }
    detach(MySheets::showSelect(QStringLiteral("键盘快捷键"), rows), "LyricSrcEditPage.shortcuts");
}

QString WvnLyricSrcEditPage::helpText()
{
    return QStringLiteral(
        "* 这里您可以自制歌词。\n## 操作\n* 让当前正在播放的歌曲为您希望制作的歌词对应的歌曲。\n"
        "* 点击[添加]，将您希望制作的歌曲的歌词复制并添加进来，您将看到歌词被按行分为一个列表。\n"
        "* 当您听到歌曲播放到当前高亮的歌词行时，点击[敲入时间]即可，随后将自动向下滚动，重复这一操作。\n"
        "* 全部歌词行的时间完成后点击[保存]即可完成。\n"
        "* 如果您正在制作的是包含翻译的歌词，当移动到翻译歌词时点击[复制上一行歌词]，即可让翻译歌词的时间和原文时间一致。\n");
}

void WvnLyricSrcEditPage::showHelp()
{
    MySheets::get().help(QStringLiteral("使用帮助"), helpText());
}

// Leaves edit mode first, then copies the lines into the record and posts it. The bare save skips
// the page's hook, so syncLines is what brings the lines over. Without a store or its cloud part
// the result is false and the page stays open, as after a failed post.
QCoro::Task<bool> WvnLyricSrcEditPage::save()
{
    if (!m_ctl)
        co_return false;
    const auto alive = m_alive.watch();
    auto leaving = m_list->editSaveBare(true);
    co_await leaving;
    if (!alive)
        co_return false;
    syncLines();
    LyricStore *store = m_store;
    if (!store || !store->cloud)
        co_return false;
    auto posting = store->cloud->post_set_create_src(m_lyric);
    const bool ok = co_await posting;
    if (ok && alive)
        m_place.back(QVariant(true));
    co_return ok;
}

// Takes out characters that file names cannot hold on some systems, and dots and slashes too:
// "a/b: c?" becomes "ab c". A name made only of such characters becomes empty.
QString WvnLyricSrcEditPage::downloadName(const QString &name)
{
    QString out = name;
    static const QString forbidden = QStringLiteral("*?:\"<>|./\\");
    out.removeIf([](QChar c) { return forbidden.contains(c); });
    return out;
}

QCoro::Task<std::optional<QString>> WvnLyricSrcEditPage::download()
{
    syncLines();
    // A copy in the coroutine's frame. Nothing after the wait touches the page, so the download
    // can finish without a token even if the page has closed.
    const LyricSrcEntity_c src = m_lyric.src;
    auto writing = LyricStore::saveLyricToFile(src, downloadName(m_lyric.name));
    const std::optional<QString> file = co_await writing;
    if (!file)
        co_return std::nullopt;
    MyAlertOptions a;
    a.contentStr = QStringLiteral("歌词文件位置：") + QFileInfo(*file).absoluteFilePath();
    // The alert is not awaited, so the file's path is returned without waiting for the user to
    // dismiss it.
    detach(dropLyricEditorResult(MySheets::showAlert(QStringLiteral("歌词下载成功"), a)), "LyricSrcEditPage.downloaded");
    co_return file;
}
