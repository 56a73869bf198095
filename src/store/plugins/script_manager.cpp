/*
 * Runs a task's works once its conditions have each been met. Binding copies the tasks of the
 * current song or list into a record, and armTask hangs their conditions as listeners on four
 * streams. The notify calls and the bind and dispose announcements reach those listeners, fire()
 * latches the condition, and a full set of latches sends the works through runWork to the
 * installed ports. initDo must come before binding, since arming without the streams adds no
 * listener. Counters for the song and the run let delayed works and countdowns notice that their
 * moment has passed.
 */
#include "store/plugins/script_manager.h"

#include "entity/record_json.h"
#include "entity/script_texts.h"
#include "quillon/manager/popup.h"
#include "quillon/util/setting_keys/plugins.h"
#include "quillon/util/settings_rows.h"
#include "quillon/util/logger.h"

#include <QPointer>


// One armed task. latches and listenerIds run parallel to item.conditionlist, so index i means the
// same condition in all three; armTask sizes them together.
struct WvnScriptManager::BoundTask {
    ScriptItem_c item;
    QList<bool> latches;
    QList<std::optional<int>> listenerIds;
};

// Owns its tasks. Listeners hold them weakly, so dropping the record is enough to make a leftover
// listener do nothing.
struct WvnScriptManager::BoundRecord {
    QList<std::shared_ptr<BoundTask>> tasks;
};

namespace {

WvnScriptManager *g_scriptManager = nullptr;

} // namespace

WvnScriptManager::WvnScriptManager(QObject *parent)
    : QObject(parent)
{
    g_scriptManager = this;
}

WvnScriptManager::~WvnScriptManager()
{
    // A manager built later has already taken the pointer over, and destroying the older one must
    // not clear it.
    if (g_scriptManager == this)
        g_scriptManager = nullptr;
}

WvnScriptManager *WvnScriptManager::to()
{
    return g_scriptManager;
}

const MyLogger &WvnScriptManager::mylog()
{
    return EntityLog::scriptStore();
}

void WvnScriptManager::initDo()
{
    if (isStarted())
        return;
    // Starting and stopping both move the count. A countdown begun in run 1 sees 2 after stop()
    // and 3 after a restart, so it ends there although isStarted() is true again.
    ++m_run;
    m_audioState.emplace();
    m_position.emplace();
    m_bind.emplace();
    m_dispose.emplace();
}

void WvnScriptManager::stop()
{
    if (!isStarted())
        return;
    ++m_run;
    ++m_songGeneration;
    // The records go while the streams still exist, because disposeRecord takes the listeners off
    // them. m_dispose is not notified, so Dispose triggers stay silent.
    disposeRecord(std::exchange(m_song, nullptr));
    disposeRecord(std::exchange(m_playlist, nullptr));
    m_audioState.reset();
    m_position.reset();
    m_bind.reset();
    m_dispose.reset();
    m_lastPosition.reset();
}

void WvnScriptManager::notifyAudioState(WvnAudioState_e state)
{
    if (m_audioState)
        m_audioState->notify(state);
}

void WvnScriptManager::notifyPosition(qint64 ms)
{
    if (!m_position)
        return;
    // Set before notify because Seek listeners read it. With notices at 4000 and then 5000, a
    // trigger at 4500 fires on the second (4000 < 4500 <= 5000) and not on the next, where 5000 <
    // 4500 fails. The -1 for a first notice lets a trigger at 0 fire too.
    m_positionBefore = m_lastPosition.value_or(-1);
    m_lastPosition = ms;
    m_position->notify(ms);
}

QList<qsizetype> WvnScriptManager::listenerCounts() const
{
    const auto count = [](const auto &s) { return s ? s->size() : qsizetype(-1); };
    return {count(m_audioState), count(m_position), count(m_bind), count(m_dispose)};
}

// ---------------------------------------------------------------- trust

ScriptListOwner_c ScriptListOwner_c::of(const PlaylistEntity_c &list, std::optional<qint64> signedInUid)
{
    ScriptListOwner_c owner;
    owner.pid = list.pid;
    owner.ownOrLocal = list.isUsersOwn(signedInUid);
    return owner;
}

ScriptListOwner_c WvnScriptManager::currentOwner() const
{
    return ports.currentList ? ports.currentList() : ScriptListOwner_c{};
}

bool WvnScriptManager::listTrusted() const
{
    const ScriptListOwner_c owner = currentOwner();
    // Asked only when a list record is bound or rebound, so a change of permission leaves a record
    // that is already bound as it is.
    return owner.ownOrLocal || m_allowed.contains(owner.pid);
}

bool WvnScriptManager::songTrusted() const
{
    // allowing a list lets the tasks its sheet shows run, not those hidden in its songs
    return currentOwner().ownOrLocal;
}

QCoro::Task<> WvnScriptManager::loadAllowed()
{
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    if (!rows)
        co_return;
    // The manager may be destroyed during the read, so the watch is taken before it and checked
    // before any member is touched.
    const AliveToken::Watch alive = m_alive.watch();
    auto reading = rows->getRow(WvnSettingKey::ScriptAllowedLists);
    const std::optional<QString> text = co_await reading;
    if (!alive || !text)
        co_return;
    const std::optional<Json> j = JsonHelper::tryParse(*text);
    if (!j || !j->is_array()) {
        mylog().warning(MyLogItem(QStringLiteral("allowed lists"), {*text}));
        co_return;
    }
    // Entries that are not integers are skipped rather than failing the row: [12, "x", 7] adds 12
    // and 7.
    for (const Json &e : *j)
        if (e.is_number_integer())
            m_allowed.insert(e.get<qint64>());
    emit allowedChanged();
}

void WvnScriptManager::setAllowed(qint64 pid, bool on)
{
    // An unchanged choice writes nothing and emits nothing.
    if (on == m_allowed.contains(pid))
        return;
    if (on)
        m_allowed.insert(pid);
    else
        m_allowed.remove(pid);
    mylog().info(MyLogItem(QStringLiteral("allowed lists"), {QString::number(pid), on ? QStringLiteral("on") : QStringLiteral("off")}));
    Json list = Json::array();
    // A QSet has no stable order; sorting gives the same text for the same set, so 30 and 7 are
    // stored as [7,30].
    QList<qint64> sorted(m_allowed.begin(), m_allowed.end());
    std::sort(sorted.begin(), sorted.end());
    for (qint64 p : sorted)
        list.push_back(p);
    // The write is not awaited: the set in memory already counts, and the signal goes out at once.
    // Without a rows port the choice lasts as long as this object.
    if (ISettingsRowsPort *rows = ISettingsRowsPort::get())
        detach(rows->setRow(WvnSettingKey::ScriptAllowedLists, JsonHelper::dump(list)), "WvnScriptManager.setAllowed");
    emit allowedChanged();
}

// ---------------------------------------------------------------- binding

void WvnScriptManager::bindSongScript(const ScriptEntity_c &tasks)
{
    // Raised before the announcement below, so works started by Init triggers carry the new song's
    // number, while delayed works of the previous song no longer match.
    ++m_songGeneration;
    m_switchingSong = false;
    // Otherwise the new song would be compared with the old one's position: after a notice at
    // 200000, a trigger at 5000 would not count as crossed.
    m_lastPosition.reset();
    // Call disposeSongScript first. This assignment releases an earlier record without removing
    // its listeners from the streams.
    m_song = songTrusted() ? bindRecord(tasks) : nullptr;
    // Announced after arming, since an Init trigger needs its listener in place to hear it.
    if (m_song && m_bind)
        m_bind->notify(ScriptType_e::Song);
}

// Leaves m_songGeneration alone: delayed works belong to the song, and a change of list does not
// drop them.
void WvnScriptManager::bindPlaylistScript(const ScriptEntity_c &tasks)
{
    m_playlist = listTrusted() ? bindRecord(tasks) : nullptr;
    if (m_playlist && m_bind)
        m_bind->notify(ScriptType_e::Playlist);
}

void WvnScriptManager::rebindSongScript(const ScriptEntity_c &tasks)
{
    // Swaps the tasks under a playing song without announcing anything, so neither Init nor
    // Dispose triggers fire. Delayed works stay valid because the generation is unchanged, but the
    // new tasks start with clear latches.
    disposeRecord(std::exchange(m_song, nullptr));
    m_song = songTrusted() ? bindRecord(tasks) : nullptr;
}

void WvnScriptManager::rebindPlaylistScript(const ScriptEntity_c &tasks)
{
    disposeRecord(std::exchange(m_playlist, nullptr));
    m_playlist = listTrusted() ? bindRecord(tasks) : nullptr;
}

void WvnScriptManager::disposeSongScript()
{
    // Set even when no record is bound, so that a work started before the next song, for example
    // by the new list's Init, is counted as that song's.
    m_switchingSong = true;
    if (!m_song)
        return;
    // The member is emptied first, so a work that disposes again returns early. The local pointer
    // keeps the tasks alive through the announcement; the listeners hold weak pointers and would
    // otherwise find nothing to run.
    const std::shared_ptr<BoundRecord> held = std::exchange(m_song, nullptr);
    if (m_dispose)
        m_dispose->notify(ScriptType_e::Song);
    // Listeners come off after the announcement, or the Dispose triggers could not hear it.
    disposeRecord(held);
}

void WvnScriptManager::disposePlaylistScript()
{
    if (!m_playlist)
        return;
    // Same order as for the song: empty the member, announce while the tasks are held, then remove
    // the listeners.
    const std::shared_ptr<BoundRecord> held = std::exchange(m_playlist, nullptr);
    if (m_dispose)
        m_dispose->notify(ScriptType_e::Playlist);
    disposeRecord(held);
}

std::shared_ptr<WvnScriptManager::BoundRecord> WvnScriptManager::bindRecord(const ScriptEntity_c &tasks)
{
    // The record is made even for a missing or empty task list, so songBound() and playlistBound()
    // can be true with no tasks.
    auto record = std::make_shared<BoundRecord>();
    // the runtime keeps its own copy: an edit of the owner's record takes effect at its next binding
    for (const ScriptItem_c &item : tasks.list.value_or(QList<ScriptItem_c>{})) {
        auto task = std::make_shared<BoundTask>();
        task->item = item;
        record->tasks << task;
    }
    for (const auto &task : record->tasks)
        armTask(task);
    return record;
}

void WvnScriptManager::armTask(const std::shared_ptr<BoundTask> &task)
{
    const int n = int(task->item.conditionlist.size());
    task->latches = QList<bool>(n, false);
    task->listenerIds = QList<std::optional<int>>(n, std::nullopt);
    // Listeners live in the streams, so a strong pointer in them would keep a task running after
    // its record was released.
    const std::weak_ptr<BoundTask> weak = task;
    const ScriptType_e kind = task->item.type;
    for (int i = 0; i < n; ++i) {
        const ScriptCondition_c &c = task->item.conditionlist[i];
        std::optional<int> id;
        switch (c.type) {
        // These conditions get no listener, so their latch stays false and a task containing one
        // never runs its works.
        case ScriptConditionType_e::Undefined:
        case ScriptConditionType_e::LockScreen:
        case ScriptConditionType_e::UnlockScreen:
            break;
        case ScriptConditionType_e::StartPlay:
            if (m_audioState)
                id = m_audioState->addListener([this, weak, i](const WvnAudioState_e &s) {
                    if (s != WvnAudioState_e::Play)
                        return;
                    // once per binding: the listener goes before the works run
                    if (const auto t = weak.lock()) {
                        m_audioState->removeListener(t->listenerIds[i]);
                        t->listenerIds[i].reset();
                    }
                    fire(weak, i);
                });
            break;
        case ScriptConditionType_e::EveryPlay:
        case ScriptConditionType_e::Pause: {
            // EveryPlay and Pause differ only in the state they wait for, and both keep listening
            // after they fire.
            const WvnAudioState_e wanted = c.type == ScriptConditionType_e::Pause ? WvnAudioState_e::Pause : WvnAudioState_e::Play;
            if (m_audioState)
                id = m_audioState->addListener([this, weak, i, wanted](const WvnAudioState_e &s) {
                    if (s == wanted)
                        fire(weak, i);
                });
            break;
        }
        case ScriptConditionType_e::Seek: {
            // Data that gives no time leaves the condition without a listener, and the task can
            // then never complete its latches.
            const std::optional<qint64> at = ScriptData::seekMs(c.data);
            if (at && m_position)
                id = m_position->addListener([this, weak, i, at = *at](const qint64 &pos) {
                    // once where play crosses the time; again after a jump back before it
                    if (m_positionBefore < at && at <= pos)
                        fire(weak, i);
                });
            break;
        }
        case ScriptConditionType_e::Init:
        case ScriptConditionType_e::Dispose: {
            auto &stream = c.type == ScriptConditionType_e::Init ? m_bind : m_dispose;
            if (stream)
                id = stream->addListener([this, weak, i, kind](const ScriptType_e &announced) {
                    // Song and list tasks share these two streams; comparing with the task's own
                    // type keeps a list's binding from setting off a song task's Init.
                    if (announced == kind)
                        fire(weak, i);
                });
            break;
        }
        }
        // Kept at the condition's index so disposeRecord can pair the id with its type; none where
        // nothing was added.
        task->listenerIds[i] = id;
    }
}

// Undoes armTask. The switch must send each condition type to the stream that armTask used for it,
// so a new type has to be added in both places. A null record is accepted.
void WvnScriptManager::disposeRecord(const std::shared_ptr<BoundRecord> &record)
{
    if (!record)
        return;
    for (const auto &task : record->tasks) {
        for (int i = 0; i < task->item.conditionlist.size(); ++i) {
            // Clearing the id while taking it means a second disposal of the same record has no
            // old id to remove.
            const std::optional<int> id = std::exchange(task->listenerIds[i], std::nullopt);
            switch (task->item.conditionlist[i].type) {
            case ScriptConditionType_e::StartPlay:
            case ScriptConditionType_e::EveryPlay:
            case ScriptConditionType_e::Pause:
                if (m_audioState)
                    m_audioState->removeListener(id);
                break;
            case ScriptConditionType_e::Seek:
                if (m_position)
                    m_position->removeListener(id);
                break;
            case ScriptConditionType_e::Init:
                if (m_bind)
                    m_bind->removeListener(id);
                break;
            case ScriptConditionType_e::Dispose:
                if (m_dispose)
                    m_dispose->removeListener(id);
                break;
            default:
                break;
            }
        }
    }
}

void WvnScriptManager::fire(const std::weak_ptr<BoundTask> &weak, int index)
{
    const std::shared_ptr<BoundTask> task = weak.lock();
    if (!task || index < 0 || index >= task->latches.size())
        return;
    // Latches are not cleared after a run. With StartPlay and Pause, play gives [true, false], the
    // first pause completes the set and runs the works, and each later pause runs them again.
    task->latches[index] = true;
    if (!std::all_of(task->latches.begin(), task->latches.end(), [](bool b) { return b; }))
        return;
    // the works run from a copy: one of them may unbind this very task
    const QList<ScriptWork_c> works = task->item.worklist;
    for (const ScriptWork_c &w : works)
        runWork(w);
}

// ---------------------------------------------------------------- works

void WvnScriptManager::runWork(const ScriptWork_c &work)
{
    // A timer can outlive the manager; the QPointer turns null then and the work is dropped.
    const QPointer<WvnScriptManager> self = this;
    // a delayed work acts only while the song it was started for is still bound; one
    // started between two songs (a Dispose trigger, the new list's Init) is for the next
    const quint64 generation = m_switchingSong ? m_songGeneration + 1 : m_songGeneration;
    const auto later = [self, generation](qint64 ms, std::function<void(WvnScriptManager &)> fn) {
        Clock::get().startTimer(ms, [self, generation, fn = std::move(fn)] {
            if (self && self->m_songGeneration == generation)
                fn(*self);
        });
    };
    // Calling an empty std::function throws, so ports that were not installed are passed over
    // here.
    const auto call = [](const std::function<void()> &fn) {
        if (fn)
            fn();
    };
    switch (work.type) {
    case ScriptWorkType_e::Undefined:
        break;
    case ScriptWorkType_e::Play:
        call(ports.play);
        break;
    case ScriptWorkType_e::Pause:
        call(ports.pause);
        break;
    case ScriptWorkType_e::Seek:
        if (const auto ms = ScriptData::seekMs(work.data))
            later(seekDelayMs, [ms = *ms](WvnScriptManager &m) {
                if (m.ports.seek)
                    m.ports.seek(ms);
            });
        break;
    case ScriptWorkType_e::NextSong:
        call(ports.next);
        break;
    case ScriptWorkType_e::PrevSong:
        call(ports.prev);
        break;
    case ScriptWorkType_e::ThemeLight:
        // Skips the call when the theme is already light. Without the query port the theme is set
        // regardless.
        if (!(ports.isLightTheme && ports.isLightTheme()))
            call(ports.useLight);
        break;
    case ScriptWorkType_e::ThemeNight:
        if (!(ports.isNightTheme && ports.isNightTheme()))
            call(ports.useNight);
        break;
    case ScriptWorkType_e::ThemeShift:
        // Goes to night only when light is reported; any other answer, or no query port, leads to
        // light.
        if (ports.isLightTheme && ports.isLightTheme())
            call(ports.useNight);
        else
            call(ports.useLight);
        break;
    case ScriptWorkType_e::SendAppNotify:
        if (const auto text = ScriptData::shownText(work.data, "sendAppNotify"))
            MyPopup::showSnackBar(*text, QString());
        break;
    case ScriptWorkType_e::SendOverlayLyric:
        if (const auto text = ScriptData::shownText(work.data, "sendOverlayLyric"); text && ports.overlayLyric)
            ports.overlayLyric(*text);
        break;
    case ScriptWorkType_e::PlayLoopModel:
        // Codes outside 1 to 3 are ignored, not brought into range.
        if (const auto code = ScriptData::integral(work.data, "playLoopModel"); code && *code >= 1 && *code <= 3 && ports.setPlayModel)
            ports.setPlayModel(int(*code));
        break;
    case ScriptWorkType_e::SetVolume:
        // The percentage becomes a fraction and is then limited: 80 gives 0.8, 150 gives 1.3 and
        // -5 gives 0.
        if (const auto percent = ScriptData::integral(work.data, "setVolume"))
            later(valueDelayMs, [v = double(*percent) / 100.0](WvnScriptManager &m) {
                if (m.ports.setVolume)
                    m.ports.setVolume(std::clamp(v, 0.0, 1.3));
            });
        break;
    case ScriptWorkType_e::SetSpeed:
        // Limited to 0.25 through 3.0, so 5 plays at 3.0.
        if (const auto speed = ScriptData::number(work.data, "setSpeed"))
            later(valueDelayMs, [v = *speed](WvnScriptManager &m) {
                if (m.ports.setSpeed)
                    m.ports.setSpeed(std::clamp(v, 0.25, 3.0));
            });
        break;
    case ScriptWorkType_e::ExitApp:
        countdown(QStringLiteral("『自动任务』退出塔文"), QStringLiteral("即将在5秒后自动退出塔文"), true);
        break;
    case ScriptWorkType_e::HideApp:
        countdown(QStringLiteral("『自动任务』后台运行"), QStringLiteral("即将在5秒后隐藏到后台运行"), false);
        break;
    }
}

void WvnScriptManager::countdown(QString title, QString message, bool exit)
{
    // each countdown has its own mark: cancelling one leaves another running
    auto cancelled = std::make_shared<bool>(false);
    // Shared and created empty because the button's callback needs the handle before showSnackBar
    // has returned it.
    auto handle = std::make_shared<MySnackBarHandle>();
    MySnackBarOptions o;
    o.buttonText = QStringLiteral("取消");
    o.durationMs = countdownMs;
    // The mark is set before closing, because the wait below ends when the bar is gone and reads
    // the mark next.
    o.onButton = [cancelled, handle] {
        *cancelled = true;
        handle->close();
    };
    *handle = MyPopup::showSnackBar(title, message, std::move(o));
    // Everything is passed as parameters, not captured: the lambda object dies at the end of this
    // statement, while a coroutine keeps its parameters in its own frame.
    detach([](QPointer<WvnScriptManager> self, std::shared_ptr<MySnackBarHandle> handle,
               std::shared_ptr<bool> cancelled, bool exit, quint64 run) -> QCoro::Task<> {
        auto leaving = handle->whenGone();
        co_await leaving;
        // the plug-in removed meanwhile takes its countdown with it
        if (*cancelled || !self || self->m_run != run || !self->isStarted())
            co_return;
        if (!exit) {
            if (self->ports.hideWindow)
                self->ports.hideWindow();
            co_return;
        }
        // Cleaning is awaited before the app closes. The manager may go away meanwhile, so self is
        // checked again afterwards.
        if (self->ports.cleanWhenExit) {
            auto cleaning = self->ports.cleanWhenExit();
            co_await cleaning;
        }
        if (self && self->ports.closeApp)
            self->ports.closeApp();
    }(this, handle, cancelled, exit, m_run),
           "WvnScriptManager.countdown");
}
