/*
 * Holds the states behind the task sheet, the add and edit pages and the small editors for single
 * values. Tasks are edited as copies: the sheet opens a page to create or change one task and
 * builds a new record only when it is confirmed. The page collects conditions and works through
 * pickers, which ask first for a kind and then for that kind's data. Results travel back as
 * optionals, where nullopt means that the user left without a value. The coroutine that shows a
 * sheet owns its state and reads the result after the sheet has closed.
 */
#include "app/plugins/script_views.h"

#include "app/shell/app_stores.h"
#include "app/shell/route_table.h"
#include "app/shell/text_input_page.h"
#include "entity/script_texts.h"
#include "manager/audio_player.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"
#include "store/playback/audio_store.h"
#include "store/plugins/script_manager.h"
#include "store/user/user_store.h"

#include <cmath>

namespace {

void closeTopScriptSheet()
{
    // Closes whichever sheet is on top, so it fits only while the caller's own sheet is the
    // topmost one. With no sheet open it does nothing.
    if (MySheet *top = MySheets::get().top())
        MySheets::get().close(top);
}

QVariantMap conditionRow(const ScriptCondition_c &c, ScriptType_e task)
{
    return {{QStringLiteral("title"), ScriptTexts::conditionName(c.type, task)},
        {QStringLiteral("depict"), ScriptTexts::conditionDepict(c.type, c.data)}};
}

QVariantMap workRow(const ScriptWork_c &w)
{
    return {{QStringLiteral("title"), ScriptTexts::workName(w.type)},
        {QStringLiteral("depict"), ScriptTexts::workDepict(w.type, w.data)}};
}

} // namespace

// ---------------------------------------------------------------- the sheet

WvnScriptSheet::WvnScriptSheet(ScriptEntity_c record, ScriptType_e kind, WvnScriptManager *scripts, MyRoute_c *navigator,
                               qint64 pid, bool foreign, QObject *parent)
    : QObject(parent)
    , m_record(std::move(record))
    , m_kind(kind)
    , m_pid(pid)
    , m_foreign(foreign)
    , m_scripts(scripts)
    , m_navigator(navigator)
{
    // A record without a list counts as an empty one. Each entry gets an id of its own, which
    // editDo() needs because row numbers shift.
    for (const ScriptItem_c &item : m_record.list.value_or(QList<ScriptItem_c>{}))
        m_entries << Entry{m_nextId++, item};
}

QVariantList WvnScriptSheet::rows() const
{
    QVariantList out;
    for (const Entry &e : m_entries)
        out << QVariantMap{{QStringLiteral("condition"), ScriptTexts::conditionListName(e.item)},
            {QStringLiteral("work"), ScriptTexts::workListName(e.item)}};
    return out;
}

const QList<ScriptItem_c> &WvnScriptSheet::tasks() const
{
    // The cache is rebuilt at each call and returned by reference, so a caller that needs the list
    // beyond the next call has to copy it.
    m_tasksCache.clear();
    for (const Entry &e : m_entries)
        m_tasksCache << e.item;
    return m_tasksCache;
}

bool WvnScriptSheet::allowed() const
{
    // A list that is not foreign needs no permission; a foreign one without a runtime counts as
    // not allowed.
    return !m_foreign || (m_scripts && m_scripts->isAllowed(m_pid));
}

void WvnScriptSheet::setAllowed(bool on)
{
    if (!m_foreign)
        return;
    if (m_scripts)
        m_scripts->setAllowed(m_pid, on);
    // Sent even when there is no runtime, so that a switch in the view falls back to what
    // allowed() reports.
    emit changed();
}

void WvnScriptSheet::add()
{
    if (!m_foreign)
        detach(addDo(), "WvnScriptSheet.add");
}

QCoro::Task<> WvnScriptSheet::addDo()
{
    if (!m_navigator)
        co_return;
    const QPointer<WvnScriptSheet> self = this;
    // The argument is the bare code of the kind. The page tells a new task from an edited one by
    // the argument's type: a number here, a ScriptItem_c in editDo().
    auto opening = m_navigator->toNamed(QStringLiteral("/script/addscript"), QVariant(ScriptCodes::toCode(m_kind)));
    const QVariant result = co_await opening;
    // Any other result type means that the page was left without saving, and the list stays as it
    // is. The sheet itself may also be gone after the wait.
    if (!self || result.metaType() != QMetaType::fromType<ScriptItem_c>())
        co_return;
    m_entries << Entry{m_nextId++, result.value<ScriptItem_c>()};
    emit changed();
}

void WvnScriptSheet::edit(int row)
{
    if (!m_foreign)
        detach(editDo(row), "WvnScriptSheet.edit");
}

QCoro::Task<> WvnScriptSheet::editDo(int row)
{
    if (row < 0 || row >= m_entries.size() || !m_navigator)
        co_return;
    const QPointer<WvnScriptSheet> self = this;
    // The row may be out of date after the wait, so the entry is found again by id. With ids 5, 6
    // and 7, editing row 2 while row 0 is removed still changes id 7, by then at row 1. If the
    // entry itself was removed, the result is dropped.
    const quint64 id = m_entries[row].id;
    // the page edits its own copy; it comes back only when saved
    auto opening = m_navigator->toNamed(QStringLiteral("/script/editscript"), QVariant::fromValue(m_entries[row].item));
    const QVariant result = co_await opening;
    if (!self || result.metaType() != QMetaType::fromType<ScriptItem_c>())
        co_return;
    for (Entry &e : m_entries)
        if (e.id == id) {
            e.item = result.value<ScriptItem_c>();
            emit changed();
        }
}

void WvnScriptSheet::remove(int row)
{
    if (m_foreign || row < 0 || row >= m_entries.size())
        return;
    m_entries.removeAt(row);
    emit changed();
}

void WvnScriptSheet::confirm()
{
    // For a foreign list the result stays empty and the caller sees no change; its permission was
    // already stored by setAllowed().
    if (!m_foreign)
        m_result = m_record.copyWith(tasks());
    closeTopScriptSheet();
}

QCoro::Task<std::optional<ScriptEntity_c>> WvnScriptSheet::show(std::unique_ptr<WvnScriptSheet> sheet)
{
    // The sheet's content and the confirm callback get bare pointers to the state. They stay valid
    // because the unique_ptr lives in this coroutine's frame until the wait below is over.
    WvnScriptSheet *state = sheet.get();
    MyBottomSheetOptions o;
    o.sizeBuilder = [](double h) { return std::optional<MySize_c>(MySheetRules::bottomSheetMaxSize(h)); };
    o.contentProperties.insert(QStringLiteral("sheet"), QVariant::fromValue<QObject *>(state));
    o.onConfirm = [state] { state->confirm(); };
    auto showing = MySheets::showBottomSheet(QStringLiteral("自动任务"), WvnRoute_c::shellPage(QStringLiteral("ScriptSheetContent.qml")), std::move(o));
    co_await showing;
    // Read only after the wait, since confirm() sets the result before it closes the sheet;
    // closing it in another way gives nullopt.
    co_return sheet->result();
}

QCoro::Task<std::optional<ScriptEntity_c>> WvnScriptSheet::showForSong(const AppStores &stores, ScriptEntity_c record)
{
    auto showing = show(std::make_unique<WvnScriptSheet>(std::move(record), ScriptType_e::Song, stores.scripts, stores.navigator));
    co_return co_await showing;
}

QCoro::Task<std::optional<ScriptEntity_c>> WvnScriptSheet::showForPlaylist(const AppStores &stores, ScriptEntity_c record,
                                                                           PlaylistEntity_c list)
{
    const UserStore *user = stores.user;
    // Local lists count as own. Any other list is opened as foreign, where add, edit and remove do
    // nothing and only the permission can be changed.
    const bool own = ScriptListOwner_c::of(list, user && user->isLogin() ? std::optional(user->uid()) : std::nullopt).ownOrLocal;
    auto showing = show(std::make_unique<WvnScriptSheet>(std::move(record), ScriptType_e::Playlist, stores.scripts,
                                                         stores.navigator, list.pid, !own));
    co_return co_await showing;
}

// ---------------------------------------------------------------- the add and edit pages

WvnScriptEditPage::WvnScriptEditPage(AudioStore *audio, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_audio(audio)
    , m_navigator(navigator)
{
    // A new page counts as one for a song task until setRouteArgument() names another kind.
    m_item.type = ScriptType_e::Song;
}

void WvnScriptEditPage::setRouteArgument(const QVariant &argument)
{
    m_argument = argument;
    // The argument's type chooses the mode. A task is taken over as a copy to edit; anything else
    // is read as the code of a kind for a new, empty task and leaves m_editing as it was. A
    // missing or unreadable code, or a kind other than Playlist and Song, ends up as Song.
    if (argument.metaType() == QMetaType::fromType<ScriptItem_c>()) {
        m_item = argument.value<ScriptItem_c>();
        m_editing = true;
    } else {
        bool ok = false;
        const int code = argument.toInt(&ok);
        const ScriptType_e kind = ok ? ScriptCodes::scriptType(code) : ScriptType_e::Undefined;
        m_item = ScriptItem_c();
        m_item.type = (kind == ScriptType_e::Playlist || kind == ScriptType_e::Song) ? kind : ScriptType_e::Song;
    }
    emit changed();
}

void WvnScriptEditPage::setEditing(bool on)
{
    // An unchanged value sends no signal.
    if (m_editing == on)
        return;
    m_editing = on;
    emit changed();
}

QString WvnScriptEditPage::title() const
{
    return m_editing ? QStringLiteral("修改自动任务") : QStringLiteral("创建自动任务");
}

QString WvnScriptEditPage::buttonText() const
{
    return m_editing ? QStringLiteral("修改") : QStringLiteral("创建");
}

QVariantList WvnScriptEditPage::conditionRows() const
{
    QVariantList out;
    for (const ScriptCondition_c &c : m_item.conditionlist)
        out << conditionRow(c, m_item.type);
    return out;
}

QVariantList WvnScriptEditPage::workRows() const
{
    QVariantList out;
    for (const ScriptWork_c &w : m_item.worklist)
        out << workRow(w);
    return out;
}

void WvnScriptEditPage::addCondition()
{
    detach(addConditionDo(), "WvnScriptEditPage.addCondition");
}

QCoro::Task<> WvnScriptEditPage::addConditionDo()
{
    const AliveToken::Watch alive = m_alive.watch();
    // The kinds on offer depend on the task's own kind. The page may be destroyed while the picker
    // is open, so the alive token is tested before the condition is added.
    auto picking = WvnScriptPickers::showSelectCondition(ScriptTexts::enableConditions(m_item.type), m_item.type, m_audio);
    const std::optional<ScriptCondition_c> c = co_await picking;
    if (!alive || !c)
        co_return;
    m_item.conditionlist << *c;
    emit changed();
}

void WvnScriptEditPage::addWork()
{
    detach(addWorkDo(), "WvnScriptEditPage.addWork");
}

QCoro::Task<> WvnScriptEditPage::addWorkDo()
{
    const AliveToken::Watch alive = m_alive.watch();
    auto picking = WvnScriptPickers::showSelectWork(ScriptTexts::enableWorks(m_item.type), m_audio, m_navigator);
    const std::optional<ScriptWork_c> w = co_await picking;
    // An empty result means that the picker was left without a choice, and the task keeps its
    // works as they are.
    if (!alive || !w)
        co_return;
    m_item.worklist << *w;
    emit changed();
}

void WvnScriptEditPage::removeCondition(int row)
{
    if (row < 0 || row >= m_item.conditionlist.size())
        return;
    m_item.conditionlist.removeAt(row);
    emit changed();
}

void WvnScriptEditPage::removeWork(int row)
{
    if (row < 0 || row >= m_item.worklist.size())
        return;
    m_item.worklist.removeAt(row);
    emit changed();
}

void WvnScriptEditPage::submit()
{
    // A task needs at least one condition and one work before done() is sent. Conditions are
    // tested first, so an empty task gets only the message about them.
    if (m_item.conditionlist.isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("请选择触发条件"));
        return;
    }
    if (m_item.worklist.isEmpty()) {
        MyPopup::showSWinToast(QStringLiteral("请选择执行结果"));
        return;
    }
    emit done(QVariant::fromValue(m_item));
}

// ---------------------------------------------------------------- pickers

namespace WvnScriptPickers {

namespace {

// A select sheet of trigger or work kinds: a tapped kind runs its editor; an editor left
// without a value keeps the sheet open, else the kind and its data come back.
template<class Item, class Kind>
QCoro::Task<std::optional<Item>> selectKind(QList<Kind> kinds, QString title, std::function<QString(Kind)> name,
    std::function<QString(Kind)> depict, Kind (*fromCode)(qint64),
    std::function<QCoro::Task<std::optional<Json>>(Kind)> editor)
{
    // The kinds pass through the generic select sheet as their number codes; fromCode turns each
    // code back before the texts or the editor are asked for it.
    QVariantList values;
    for (Kind k : kinds)
        values << ScriptCodes::toCode(k);
    // Shared by this coroutine and the tap handler: the handler writes the finished item and this
    // function reads it after the sheet has closed.
    auto picked = std::make_shared<std::optional<Item>>();
    MySelectSimpleOptions o;
    o.toInfoCross = [depict, fromCode](const QVariant &v) { return depict(fromCode(v.toInt())); };
    o.onTap = [picked, fromCode, editor](const QVariant &v) -> QCoro::Task<std::optional<bool>> {
        const Kind kind = fromCode(v.toInt());
        auto editing = editor(kind);
        const std::optional<Json> data = co_await editing;
        if (!data)
            co_return false;
        Item item;
        item.type = kind;
        item.data = *data;
        *picked = item;
        co_return true;
    };
    auto showing = MySheets::showSelectSimple(values, std::move(title),
        [name, fromCode](const QVariant &v) { return name(fromCode(v.toInt())); }, o);
    const std::optional<QVariant> chosen = co_await showing;
    if (!chosen)
        co_return std::nullopt;
    // The chosen value is just the code of the kind, so it only tells that a choice was made. The
    // item with its data is the one the handler stored.
    co_return *picked;
}

} // namespace

QCoro::Task<std::optional<ScriptCondition_c>> showSelectCondition(QList<ScriptConditionType_e> kinds, ScriptType_e task,
                                                                  AudioStore *audio)
{
    // The editor runs at a later tap, when the store may be gone. The guarded pointer then turns
    // into null, which the time editor reads as position 0.
    const QPointer<AudioStore> player(audio);
    auto showing = selectKind<ScriptCondition_c, ScriptConditionType_e>(std::move(kinds), QStringLiteral("选择条件"),
        [task](ScriptConditionType_e k) { return ScriptTexts::conditionName(k, task); },
        [](ScriptConditionType_e k) { return ScriptTexts::conditionDepict(k); }, &ScriptCodes::conditionType,
        [player](ScriptConditionType_e k) { return editCondition(k, player); });
    co_return co_await showing;
}

QCoro::Task<std::optional<ScriptWork_c>> showSelectWork(QList<ScriptWorkType_e> kinds, AudioStore *audio,
                                                        MyRoute_c *navigator)
{
    const QPointer<AudioStore> player(audio);
    // If the navigator is gone by the time of the tap, pickText() gives nullopt, so a work that
    // needs a text cannot be chosen and the select sheet stays open.
    const QPointer<MyRoute_c> nav(navigator);
    auto showing = selectKind<ScriptWork_c, ScriptWorkType_e>(std::move(kinds), QStringLiteral("选择结果"),
        [](ScriptWorkType_e k) { return ScriptTexts::workName(k); },
        [](ScriptWorkType_e k) { return ScriptTexts::workDepict(k); }, &ScriptCodes::workType,
        [player, nav](ScriptWorkType_e k) { return editWork(k, player, nav); });
    co_return co_await showing;
}

QCoro::Task<std::optional<Json>> editCondition(ScriptConditionType_e kind, AudioStore *audio)
{
    // Kinds without a value return an empty object, not nullopt, because nullopt stands for an
    // editor that was left and would keep the select sheet open.
    if (kind != ScriptConditionType_e::Seek)
        co_return Json::object();
    auto picking = pickTime(QStringLiteral("选择触发的时间点"), audio);
    const std::optional<qint64> ms = co_await picking;
    if (!ms)
        co_return std::nullopt;
    co_return Json{{"seek", *ms}};
}

QCoro::Task<std::optional<Json>> editWork(ScriptWorkType_e kind, AudioStore *audio, MyRoute_c *navigator)
{
    using W = ScriptWorkType_e;
    // Each case that asks for a value returns it as an object with a single key and passes nullopt
    // on when the user leaves. The remaining kinds need no value and return an empty object.
    switch (kind) {
    case W::Seek: {
        auto picking = pickTime(QStringLiteral("选择跳转的时间点"), audio);
        const std::optional<qint64> ms = co_await picking;
        if (!ms)
            co_return std::nullopt;
        co_return Json{{"seek", *ms}};
    }
    case W::SendAppNotify:
    case W::SendOverlayLyric: {
        auto asking = pickText(navigator);
        const std::optional<QString> text = co_await asking;
        if (!text)
            co_return std::nullopt;
        Json data = Json::object();
        // The two text works share one input page and differ only in the key under which the text
        // is stored.
        data[kind == W::SendAppNotify ? "sendAppNotify" : "sendOverlayLyric"] = *text;
        co_return data;
    }
    case W::PlayLoopModel: {
        auto choosing = MySheets::showSelectSimple(QVariantList{1, 2, 3}, QStringLiteral("选择播放模式"),
            [](const QVariant &v) { return ScriptTexts::playModeName(v.toInt()); });
        const std::optional<QVariant> mode = co_await choosing;
        if (!mode)
            co_return std::nullopt;
        co_return Json{{"playLoopModel", mode->toInt()}};
    }
    case W::SetVolume:
    case W::SetSpeed: {
        // One sheet serves both works; the flag picks its range, its steps and the key of its
        // result. This frame owns it until the wait is over, so the pointers given out below stay
        // valid.
        auto sheet = std::make_unique<WvnScriptStepSheet>(kind == W::SetSpeed);
        MyBottomSheetOptions o;
        o.contentProperties.insert(QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet.get()));
        WvnScriptStepSheet *state = sheet.get();
        o.onConfirm = [state] { state->confirm(); };
        auto showing = MySheets::showBottomSheet(kind == W::SetSpeed ? QStringLiteral("调整播放速度") : QStringLiteral("调整音量"),
            WvnRoute_c::shellPage(QStringLiteral("ScriptStepSheetContent.qml")), std::move(o));
        co_await showing;
        co_return sheet->result;
    }
    default:
        co_return Json::object();
    }
}

QCoro::Task<std::optional<qint64>> pickTime(QString title, AudioStore *audio)
{
    auto sheet = std::make_unique<WvnScriptTimeSheet>(audio);
    WvnScriptTimeSheet *state = sheet.get();
    MyBottomSheetOptions o;
    o.sizeBuilder = [](double h) { return std::optional<MySize_c>(MySheetRules::bottomSheetMaxSize(h)); };
    o.contentProperties.insert(QStringLiteral("sheet"), QVariant::fromValue<QObject *>(state));
    // A value can come from this button or from usePlayerPosition(), which confirms by itself.
    // Both set the result before closing the sheet; otherwise it stays empty.
    o.onConfirm = [state] { state->confirm(); };
    auto showing = MySheets::showBottomSheet(std::move(title), WvnRoute_c::shellPage(QStringLiteral("ScriptTimeSheetContent.qml")), std::move(o));
    co_await showing;
    co_return sheet->result;
}

QCoro::Task<std::optional<QString>> pickText(MyRoute_c *navigator)
{
    if (!navigator)
        co_return std::nullopt;
    // Filled by the confirm callback and read once the page has closed. If the user goes back
    // without confirming, it is still nullopt.
    auto text = std::make_shared<std::optional<QString>>();
    TextInputPageOptions o;
    o.title = QStringLiteral("请输入内容");
    o.maxLines = 1;
    o.onConfirm = [text](TextInputPageArg_c *arg) {
        // A missing binding is treated like an empty text.
        const QString value = arg->bindStr() ? arg->bindStr()->value() : QString();
        // an empty text is refused and the page stays open
        if (value.isEmpty())
            return;
        *text = value;
        arg->close();
    };
    // The page gets only a bare pointer to this argument, so the object has to stay alive in this
    // frame until the route returns.
    auto arg = std::make_unique<TextInputPageArg_c>(o);
    auto opening = navigator->toNamed(QStringLiteral("/global/textInput"), QVariant::fromValue<QObject *>(arg.get()));
    co_await opening;
    co_return *text;
}

} // namespace WvnScriptPickers

// ---------------------------------------------------------------- the editors

WvnScriptTimeSheet::WvnScriptTimeSheet(AudioStore *audio, QObject *parent)
    : QObject(parent)
    , m_audio(audio)
{
}

qint64 WvnScriptTimeSheet::playerPositionMs() const
{
    const AudioStore *audio = m_audio;
    // A negative position is raised to 0, and without a store or a player the answer is 0 as well.
    return audio && audio->player ? std::max<qint64>(0, audio->player->current()) : 0;
}

void WvnScriptTimeSheet::usePlayerPosition()
{
    // The position has to be stored first, because confirm() takes its result from m_ms.
    m_ms = playerPositionMs();
    confirm();
}

void WvnScriptTimeSheet::confirm()
{
    result = m_ms;
    closeTopScriptSheet();
}

// Speed starts at 1.0 and volume at 100, the same values to which step() resets.
WvnScriptStepSheet::WvnScriptStepSheet(bool speed, QObject *parent)
    : QObject(parent)
    , m_speed(speed)
    , m_value(speed ? 1.0 : 100.0)
{
}

QString WvnScriptStepSheet::valueText() const
{
    // Speed shows two decimals, as in 1.25, while volume is cut to a whole number and shown as
    // 80%.
    return m_speed ? QString::number(m_value, 'f', 2) : QString::number(qint64(m_value)) + u'%';
}

void WvnScriptStepSheet::step(int which)
{
    // Speed moves by 0.25 or 0.01 between 0.25 and 3.0; volume moves by 10 or 1 between 0 and 130.
    const double big = m_speed ? 0.25 : 10;
    const double small = m_speed ? 0.01 : 1;
    const double lo = m_speed ? 0.25 : 0;
    const double hi = m_speed ? 3.0 : 130;
    double v = m_value;
    // The sign gives the direction and the size gives the step: 2 is a large one, 1 a small one.
    // Any other number, 0 included, resets the value.
    switch (which) {
    case -2: v -= big; break;
    case -1: v -= small; break;
    case 1: v += small; break;
    case 2: v += big; break;
    default: v = m_speed ? 1.0 : 100.0; break;
    }
    // whole hundredths, so repeated steps do not drift
    v = std::round(std::clamp(v, lo, hi) * 100.0) / 100.0;
    // At the end of the range nothing is sent. A large step from speed 2.9 gives 3.15, which is
    // clamped to 3.0; one more large step stays at 3.0 and leaves the view alone.
    if (v != m_value) {
        m_value = v;
        emit changed();
    }
}

void WvnScriptStepSheet::confirm()
{
    // The key has to match the work that editWork() was asked for. Volume is stored as a whole
    // number, speed as a decimal one.
    if (m_speed)
        result = Json{{"setSpeed", m_value}};
    else
        result = Json{{"setVolume", qint64(m_value)}};
    closeTopScriptSheet();
}

namespace WvnScriptGallery {

QVariant sampleTask()
{
    // The sample is parsed from JSON by ScriptItem_c::fromJson. One condition has no data and the
    // other has a time in milliseconds, where 90000 is one minute and thirty seconds.
    return QVariant::fromValue(ScriptItem_c::fromJson(JsonHelper::parse(QStringLiteral(
        R"({"type":30,"conditionlist":[{"type":100},{"type":103,"data":{"seek":90000}}],)"
        R"("worklist":[{"type":141,"data":{"setVolume":80}},{"type":142,"data":{"setSpeed":1.25}},{"type":130,"data":{"sendAppNotify":"晚安"}}]})"))));
}

QObject *taskSheet()
{
    // Made at the first call and kept from then on, so a row removed in one showing is still
    // missing in the next. With no navigator, add() and edit() open nothing.
    static WvnScriptSheet *sheet = [] {
        ScriptEntity_c record;
        record.list = QList<ScriptItem_c>{sampleTask().value<ScriptItem_c>(),
            ScriptItem_c::fromJson(JsonHelper::parse(QStringLiteral(
                R"({"type":30,"conditionlist":[{"type":110}],"worklist":[{"type":121},{"type":151}]})")))};
        return new WvnScriptSheet(record, ScriptType_e::Song, nullptr, nullptr);
    }();
    return sheet;
}

QObject *timeSheet()
{
    // Without an audio store the player's position reads as 0 here.
    static WvnScriptTimeSheet *sheet = new WvnScriptTimeSheet(nullptr);
    return sheet;
}

QObject *volumeSheet()
{
    // The flag false picks the volume form, which starts at 100%.
    static WvnScriptStepSheet *sheet = new WvnScriptStepSheet(false);
    return sheet;
}

} // namespace WvnScriptGallery
