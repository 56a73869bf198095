/*
 * Keeps the installed plug-ins and turns the features they stand for on and off. At start initDo
 * reads the stored rows, fills the map and runs each record's start hook; install and remove
 * change the database row before the map, so a refused write leaves the map as it was. The hooks
 * go through one table by tag, where most kinds just set a flag, while the screen mask also loads
 * settings and the music animation owns a controller. Much of the work is in coroutines, which may
 * resume after the store is gone, so an alive watch or a QPointer is checked after many waits.
 */
#include "store/plugins/plugins_store.h"

#include "database/manager/database.h"
#include "database/sql/plugin.h"
#include "entity/record_json.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/setting_keys/plugins.h"
#include "quillon/util/settings_rows.h"
#include "store/playback/audio_wave_controller.h"
#include "store/service/service_call.h"
#include "quillon/util/logger.h"

namespace {

// Set by the constructor and cleared by the destructor, so to() gives null before a store exists
// and after it is gone.
PluginsStore *g_pluginsStore = nullptr;

// What installing, loading and removing a kind does besides its switch.
struct PluginHooks {
    // Tags in the table are positive; -1 marks the entry for an unknown tag, which callers detect
    // with a test for below 0.
    qint64 tag;
    bool noticeOnInstall = false;  // the Bilibili notice before it installs
    bool screenMask = false;       // loads or drops the mask's configuration
    bool audioWave = false;        // the music animation's controller instead of a plain switch
};

// Both the table and the fallback are static, so a returned reference stays valid across the waits
// of the hooks that hold it. For example, {4, false, true} gives tag 4 the mask hook, and {8,
// false, false, true} gives tag 8 the controller.
const PluginHooks &hooksOf(qint64 tag)
{
    static const PluginHooks table[] = {
        {1, true}, {2}, {3}, {4, false, true}, {5}, {6}, {7}, {8, false, false, true}, {9}, {10},
    };
    static const PluginHooks none{-1};
    for (const PluginHooks &h : table)
        if (h.tag == tag)
            return h;
    return none;
}

const QString kBiliNotice = QStringLiteral(
    "• 该插件仅供学习使用，您应当在下载后的24小时内移除它。\n• 用于接入b站视频作为音源，如果您喜欢这些视频请前往b站为up主们送上3连吧！\n");

// Starts the write and does not wait for it, so callers learn nothing of its outcome. Without a
// settings port the new value lives in memory alone.
void writeSettingRow(qint64 key, QString value)
{
    if (ISettingsRowsPort *rows = ISettingsRowsPort::get())
        detach(rows->setRow(key, std::move(value)), "PluginsStore.writeRow");
}

// A plug-in row the database refused: the step is undone, logged and told.
void tellRowNotSaved(const MyPluginItem_c &item, const QString &step)
{
    PluginsStore::mylog().severe(MyLogItem(QStringLiteral("plug-in row not saved"), {step, QString::number(item.tag)}));
    // Both values go in through one arg() call, so a plug-in name that itself contains %2 is not
    // filled in a second time.
    MyPopup::showSWinToast(QStringLiteral("『%1』%2失败：无法保存").arg(item.name, step));
}

QCoro::Task<std::optional<QString>> readSettingRow(qint64 key)
{
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    // A missing port looks to the caller like a missing row, and the defaults then apply.
    if (!rows)
        co_return std::nullopt;
    auto reading = rows->getRow(key);
    co_return co_await reading;
}

} // namespace

PluginsStore::PluginsStore(QObject *parent)
    : MyStore(parent)
{
    g_pluginsStore = this;
    buildInstance();
}

PluginsStore::~PluginsStore()
{
    // A store created later may have taken over the pointer; destroying the older one must not
    // clear it.
    if (g_pluginsStore == this)
        g_pluginsStore = nullptr;
}

PluginsStore *PluginsStore::to()
{
    return g_pluginsStore;
}

const MyLogger &PluginsStore::mylog()
{
    static const MyLogger log(QStringLiteral("PluginsStore"));
    return log;
}

void PluginsStore::buildInstance()
{
    m_flags.clear();
    m_tavrinClockShowIcon = false;
    installedPlugins.clear();
}

void PluginsStore::setFlag(qint64 tag, bool on)
{
    // An absent tag reads as off, so switching off something never switched on changes nothing and
    // sends no signal. All the enable properties share flagsChanged, so each emission makes their
    // bindings read again.
    if (flag(tag) == on)
        return;
    m_flags[tag] = on;
    emit flagsChanged();
}

// Returns a copy, so a later install or removal does not change what the caller holds.
std::optional<MyPluginItem_c> PluginsStore::installed(qint64 tag) const
{
    const auto it = installedPlugins.constFind(tag);
    if (it == installedPlugins.constEnd())
        return std::nullopt;
    return *it;
}

// The parser gets a callback instead of a ready answer, because the tag to look up is inside the
// JSON and not known here.
std::optional<MyPluginItem_c> PluginsStore::autoSwitchInit(const Json &json) const
{
    return MyPluginItem_c::fromJson(json, [this](qint64 tag) { return hasInstall(tag); });
}

std::optional<MyPluginItem_c> PluginsStore::autoSwitchInitByJsonStr(const QString &text) const
{
    return MyPluginItem_c::fromJsonStr(text, [this](qint64 tag) { return hasInstall(tag); });
}

std::optional<MyPluginItem_c> PluginsStore::autoSwitchInitByTag(qint64 tag) const
{
    return MyPluginItem_c::baseInit(tag, hasInstall(tag));
}

QCoro::Task<> PluginsStore::initDo()
{
    beginLoad();
    // The watch is taken before the first wait. Once it reports the store gone, no member may be
    // touched, which is why those exits also skip finishLoad.
    const AliveToken::Watch alive = m_alive.watch();
    if (WvnDataBase::isOpen()) {
        const QList<qint64> &tags = MyPluginItem_c::supportPluginTags();
        auto reading = WvnDataBase::plugins().gets(tags);
        const auto rows = co_await reading;
        if (!alive)
            co_return;
        // A failed read leaves rows empty and the loop does not run; loading still finishes, with
        // no plug-ins installed.
        for (qsizetype i = 0; rows && i < rows->size(); ++i) {
            const auto &row = rows->at(i);
            if (!row || !row->info.data)
                continue;
            std::optional<MyPluginItem_c> item = autoSwitchInitByJsonStr(*row->info.data);
            // a row that cannot be read stays where it is, and its plug-in counts as not installed
            if (!item)
                continue;
            // The parser asked hasInstall before this record was in the map, so the mark is set by
            // hand: the existence of the row is the proof of installation.
            item->isInstalled = true;
            installedPlugins.insert(item->tag, *item);
            // The record is already in the map, so hasInstall is true while the hook runs. The
            // hook takes the item by reference, which is valid because item lives in this frame
            // until the wait ends.
            auto starting = onInit(*item);
            co_await starting;
            if (!alive)
                co_return;
        }
    }
    finishLoad();
}

QCoro::Task<std::optional<QList<MyPluginItem_c>>> PluginsStore::getPluginList(QList<qint64> tags)
{
    // No tags gives an empty list without a request, which differs from the none that reports a
    // failed one.
    if (tags.isEmpty())
        co_return QList<MyPluginItem_c>{};
    Json query = Json::object();
    query["appVersion"] = MyPluginItem_c::appVersion;
    Json tagList = Json::array();
    for (qint64 t : tags)
        tagList.push_back(t);
    query["tag"] = std::move(tagList);
    MyErrTipStr_c errs = MyErrTipStr_c::shared();
    errs.addAll({{4010, QStringLiteral("未输入歌单ID")}, {4011, QStringLiteral("插件信息获取失败")}});
    const AliveToken::Watch alive = m_alive.watch();
    // asked on opening the manager, not by the user: a failure lists the built-in ones quietly
    auto asking = ServiceCall::get(QStringLiteral("/api/plugins/get/pluginList"), std::move(query), std::move(errs), false);
    const ServiceCall::Env env = co_await asking;
    // The alive test comes first because the code below uses the store again, through
    // autoSwitchInit.
    if (!alive || !env->isSuccess())
        co_return std::nullopt;
    // an answer that is not a list of descriptors is a failed request, not a crash
    if (!env->data.is_array()) {
        mylog().warning(MyLogItem(QStringLiteral("getPluginList"), {QStringLiteral("data is not a list"), env->toString()}));
        co_return std::nullopt;
    }
    QList<MyPluginItem_c> out;
    for (const Json &e : env->data) {
        // The try sits inside the loop, so one malformed descriptor is logged and dropped while
        // the others are kept.
        try {
            if (auto item = autoSwitchInit(e))
                out << *item;
        } catch (const std::exception &ex) {
            mylog().warning(MyLogItem(QStringLiteral("getPluginList"), {EntityLog::what(ex), JsonHelper::toText(e)}));
        }
    }
    co_return out;
}

QCoro::Task<QList<MyPluginItem_c>> PluginsStore::getSupportPluginList()
{
    const QList<qint64> &tags = MyPluginItem_c::supportPluginTags();
    auto asking = getPluginList(tags);
    // A failed request counts as an empty answer, so the loop below falls back to the built-in
    // descriptor for each tag.
    const QList<MyPluginItem_c> answer = (co_await asking).value_or(QList<MyPluginItem_c>{});
    // one row per supported tag, whatever the answer holds: a full answer may repeat a
    // tag or miss one, and an installed plug-in must keep the row that removes it
    QList<MyPluginItem_c> out;
    for (qint64 tag : tags) {
        // The first match wins and the order comes from the supported tags. With supported tags 1,
        // 2, 3 and an answer holding 2 twice, the result is the built-in 1, the first answered 2
        // and the built-in 3.
        const auto it = std::find_if(answer.begin(), answer.end(), [tag](const MyPluginItem_c &i) { return i.tag == tag; });
        if (it != answer.end())
            out << *it;
        else if (auto builtin = autoSwitchInitByTag(tag))
            out << *builtin;
    }
    co_return out;
}

// Serves both a first install and an update of an installed plug-in. The item is taken by value,
// so it lives in the coroutine's frame through all the waits and the hooks can safely refer to it.
QCoro::Task<> PluginsStore::install(MyPluginItem_c item)
{
    const AliveToken::Watch alive = m_alive.watch();
    if (!item.fitsApp()) {
        MyAlertOptions o;
        o.contentStr = item.incompatibleText();
        auto alerting = MySheets::showAlert(QStringLiteral("该插件和当前app版本不兼容"), std::move(o));
        co_await alerting;
        co_return;
    }
    // the switch of a tag the table does not know is never turned on
    if (!MyPluginItem_c::kind(item.tag) || !isSupport(item.tag))
        co_return;
    bool go = true;
    // An update skips the hook: its feature is already running, and the install notice need not be
    // shown again.
    if (!hasInstall(item.tag)) {
        auto hooking = onInstall(item);
        go = co_await hooking;
        if (!alive)
            co_return;
    }
    if (!go)
        co_return;
    // Still false after a first install's hook, because the map is filled only at the end. It
    // decides below whether a failed write has something to undo.
    const bool updating = hasInstall(item.tag);
    item.isInstalled = true;
    // the row first: a plug-in that would be gone at the next start is not installed now
    if (WvnDataBase::isOpen()) {
        auto writing = WvnDataBase::plugins().sets(QList<PluginEntityDB>{PluginEntityDB::fromCreate(item.toJson(), item.tag)});
        const bool written = (co_await writing).has_value();
        if (!alive)
            co_return;
        if (!written) {
            tellRowNotSaved(item, QStringLiteral("安装"));
            // The hook has already switched a new plug-in's feature on, so onRemove switches it
            // off again. A failed update leaves the feature running and the earlier descriptor in
            // the map.
            if (!updating) {
                auto undoing = onRemove(item);
                co_await undoing;
            }
            co_return;
        }
    }
    // On an update this replaces the earlier descriptor under the same tag.
    installedPlugins.insert(item.tag, item);
    update();
}

QCoro::Task<> PluginsStore::remove(MyPluginItem_c item)
{
    if (item.tag <= 0)
        co_return;
    const AliveToken::Watch alive = m_alive.watch();
    // the row first: a plug-in whose row stays would be back at the next start
    if (WvnDataBase::isOpen()) {
        auto deleting = WvnDataBase::plugins().removes({item.tag});
        const bool deleted = (co_await deleting).has_value();
        if (!alive)
            co_return;
        // Stopping here leaves the feature on and the record in the map, in line with the row that
        // is still stored.
        if (!deleted) {
            tellRowNotSaved(item, QStringLiteral("移除"));
            co_return;
        }
    }
    auto hooking = onRemove(item);
    co_await hooking;
    if (!alive)
        co_return;
    // The record goes last, so hasInstall still answers true while the remove hook runs.
    installedPlugins.remove(item.tag);
    update();
}

// The item is a reference, so the caller must keep it alive until the task has finished; install
// does so by awaiting it.
QCoro::Task<bool> PluginsStore::onInstall(const MyPluginItem_c &item)
{
    const PluginHooks &h = hooksOf(item.tag);
    // A kind without hooks is no obstacle: the answer is true and nothing is switched.
    if (h.tag < 0)
        co_return true;
    if (h.noticeOnInstall) {
        MyAlertOptions o;
        o.contentStr = kBiliNotice;
        o.textConfirm = QStringLiteral(" 关闭 ");
        // The kind is dereferenced without a test; install has already turned away tags that have
        // none. The feature starts only after the alert's task has finished.
        auto alerting = MySheets::showAlert(MyPluginItem_c::kind(item.tag)->name, std::move(o));
        co_await alerting;
    }
    auto starting = onInit(item);
    co_await starting;
    co_return true;
}

QCoro::Task<> PluginsStore::onInit(const MyPluginItem_c &item)
{
    const PluginHooks &h = hooksOf(item.tag);
    if (h.tag < 0)
        co_return;
    // setEnableAudioWave sets the flag itself, so this branch returns before the plain setFlag. It
    // is detached so that loading the controller's data does not hold up the start of the other
    // plug-ins.
    if (h.audioWave) {
        detach(setEnableAudioWave(true), "PluginsStore.setEnableAudioWave");
        co_return;
    }
    // The flag goes on before the mask's configuration has been read; until then maskLoaded is
    // false and the mask getters give their fallbacks.
    setFlag(item.tag, true);
    if (h.screenMask)
        detach(initScreenMaskConfig(), "PluginsStore.initScreenMaskConfig");
}

QCoro::Task<> PluginsStore::onRemove(const MyPluginItem_c &item)
{
    const PluginHooks &h = hooksOf(item.tag);
    if (h.tag < 0)
        co_return;
    if (h.audioWave) {
        detach(setEnableAudioWave(false), "PluginsStore.setEnableAudioWave");
        if (ports.clearAudioWaveCache)
            ports.clearAudioWaveCache();
        co_return;
    }
    setFlag(item.tag, false);
    if (h.screenMask) {
        // Only the copy in memory is dropped. The settings row stays, so installing the mask again
        // brings back the earlier configuration.
        screenMaskConfig.reset();
        emit screenMaskChanged();
    }
}

// ---------------------------------------------------------------- the music animation

QObject *PluginsStore::audioWaveObject() const
{
    return m_audioWave.data();
}

void PluginsStore::disposeAudioWave()
{
    if (!m_audioWave)
        return;
    // The controller is shut down at once, but deleteLater frees it only when control returns to
    // the event loop. The pointer is cleared before the signal, so listeners read null and not the
    // object on its way out.
    m_audioWave->disposeController();
    m_audioWave->deleteLater();
    m_audioWave = nullptr;
    emit audioWaveControllerChanged();
}

// Switching on while already on replaces the controller, since the old one is disposed of in
// either case. Tag 8 here must stay the one marked audioWave in the hooks table.
QCoro::Task<> PluginsStore::setEnableAudioWave(bool on)
{
    setFlag(8, on);
    disposeAudioWave();
    if (!on)
        co_return;
    // The store is the parent, so the controller is deleted with it and this QPointer turns null.
    QPointer<AudioWaveController> controller = new AudioWaveController(this);
    m_audioWave = controller;
    emit audioWaveControllerChanged();
    auto loading = controller->initDatabase();
    co_await loading;
    // a later switch replaced or removed this controller meanwhile
    if (!controller || m_audioWave != controller)
        co_return;
    controller->init(controller->type(), false);
}

// ---------------------------------------------------------------- the clock's picture

QCoro::Task<> PluginsStore::setTavrinClockShowIcon(std::optional<bool> value)
{
    // With no value given, the fallback is the opposite of the current state, which makes the call
    // a flip.
    m_tavrinClockShowIcon = value.value_or(!m_tavrinClockShowIcon);
    emit tavrinClockShowIconChanged();
    update();
    writeSettingRow(WvnSettingKey::TavrinClockShowIcon,
        m_tavrinClockShowIcon ? QStringLiteral("true") : QStringLiteral("false"));
    // Nothing is awaited here; this statement is what makes the function a coroutine that can
    // return a Task.
    co_return;
}

void PluginsStore::flipTavrinClockShowIcon()
{
    detach(setTavrinClockShowIcon(std::nullopt), "PluginsStore.setTavrinClockShowIcon");
}

QCoro::Task<> PluginsStore::initTavrinClockConfig()
{
    const AliveToken::Watch alive = m_alive.watch();
    auto reading = readSettingRow(WvnSettingKey::TavrinClockShowIcon);
    const std::optional<QString> row = co_await reading;
    // Any other text, or no row, leaves the flag as it is, which is off after buildInstance. The
    // setter also writes the same "true" back to the row.
    if (alive && row && *row == QLatin1String("true")) {
        auto setting = setTavrinClockShowIcon(true);
        co_await setting;
    }
}

// ---------------------------------------------------------------- the screen mask

QCoro::Task<> PluginsStore::initScreenMaskConfig()
{
    const AliveToken::Watch alive = m_alive.watch();
    auto reading = readSettingRow(WvnSettingKey::ScreenMaskConfig);
    const std::optional<QString> row = co_await reading;
    if (!alive)
        co_return;
    // A missing or empty row gives the default configuration, so a first use needs no stored
    // settings.
    screenMaskConfig = (!row || row->isEmpty()) ? ScreenMaskConfig_c() : ScreenMaskConfig_c::fromJsonStr(*row);
    emit screenMaskChanged();
}

// The edit is held by value in the coroutine's frame, so the colour or fraction it captured
// survives the wait for the configuration.
QCoro::Task<> PluginsStore::setScreenMaskConfig(std::function<void(ScreenMaskConfig_c &)> edit)
{
    const AliveToken::Watch alive = m_alive.watch();
    // Editing without loading first would start from no saved values and then overwrite the stored
    // row.
    if (!screenMaskConfig) {
        auto loading = initScreenMaskConfig();
        co_await loading;
        // Checked again because removing the plug-in during the wait may have reset the
        // configuration.
        if (!alive || !screenMaskConfig)
            co_return;
    }
    edit(*screenMaskConfig);
    emit screenMaskChanged();
    update();
    // The overlay receives the whole configuration after the edit, the same content that is
    // written to the row, not just the changed field.
    if (ports.overlay)
        ports.overlay(1200, screenMaskConfig->toJson());
    writeSettingRow(WvnSettingKey::ScreenMaskConfig, JsonHelper::dump(screenMaskConfig->toJson()));
}

void PluginsStore::loadScreenMask()
{
    detach(initScreenMaskConfig(), "PluginsStore.initScreenMaskConfig");
}

void PluginsStore::flipMaskEnable()
{
    // The flip happens inside the edit, so it reverses the value found after loading and not the
    // fallback shown before it.
    detach(setScreenMaskConfig([](ScreenMaskConfig_c &c) { c.enable = !c.enable; }), "PluginsStore.maskEnable");
}

void PluginsStore::setMaskColor(const QColor &color)
{
    detach(setScreenMaskConfig([color](ScreenMaskConfig_c &c) { c.color = color; }), "PluginsStore.maskColor");
}

void PluginsStore::pickMaskColor()
{
    // The store comes in as a parameter because parameters are copied into the coroutine's frame,
    // while captures would be gone with the temporary lambda at the first wait.
    detach([](QPointer<PluginsStore> store) -> QCoro::Task<> {
        const QColor start = store ? store->maskColor() : QColor::fromRgba(0xFF000000);
        // The callback holds its own QPointer, so a colour chosen after the store is gone is
        // ignored.
        auto picking = MySheets::showSelectColor(start, [store](const QColor &c) {
            if (store)
                store->setMaskColor(c);
        }, {}, QStringLiteral("选择颜色"));
        co_await picking;
    }(this),
           "PluginsStore.pickMaskColor");
}

void PluginsStore::askResetMaskColor()
{
    detach([](QPointer<PluginsStore> store) -> QCoro::Task<> {
        MyAlertOptions o;
        o.onConfirm = [store]() -> std::optional<QVariant> {
            // The alert is closed before the colour changes, and it closes even if the store no
            // longer exists.
            MySheets::get().back();
            if (store)
                store->setMaskColor(QColor::fromRgba(0xFF000000));
            return std::nullopt;
        };
        auto asking = MySheets::showAlert(QStringLiteral("是否恢复默认颜色"), std::move(o));
        co_await asking;
    }(this),
           "PluginsStore.resetMaskColor");
}

// The fraction is handed to the configuration's own setOpacity as it comes; no range check is made
// here.
void PluginsStore::setMaskOpacity(double fraction)
{
    detach(setScreenMaskConfig([fraction](ScreenMaskConfig_c &c) { c.setOpacity(fraction); }), "PluginsStore.maskOpacity");
}
