/*
 * Keeps the state that belongs to the whole application window and reaches it from static
 * functions through one file-level pointer. The constructor assigns the defaults, registers the
 * object and binds two settings to load callbacks; initDo then loads the settings and afterwards,
 * unless offline, asks the service for its availability. The window, lyric and play-queue ports
 * are plain pointers that may still be null, so each use checks them first. What is stored for the
 * pinned window comes from the window's own report, not from the request.
 */
#include "store/shell/global_store.h"

#include "manager/net_manager.h"
#include "platform/window_layer.h"
#include "quillon/manager/popup.h"
#include "quillon/store/store_setting_impl.h"
#include "quillon/util/response.h"
#include "store/playback/audio_store.h"
#include "store/lyric/barrage_port.h"
#include "store/sources/src_store.h"
#include "quillon/util/logger.h"

#include <QFileInfo>
#include <QUrl>

namespace {
GlobalStore *g_globalStore = nullptr;

// Ends the process through qFatal when the store is null, so the locators built on it return a
// usable pointer or do not return at all.
template<typename T>
T *located(T *store, const char *what)
{
    if (!store)
        qFatal("%s is not registered in this process", what);
    return store;
}

// The desktop lyric's command: the main window is shown (true) or hidden (false).
BarrageMsg_c mainWindowShown(bool shown)
{
    BarrageMsg_c msg;
    msg.cmd = 1008;
    msg.content = shown;
    return msg;
}

MyLogger &globalLog()
{
    static MyLogger log(QStringLiteral("GlobalStore"));
    return log;
}
} // namespace

template class MyStoreSetting<ExitAppBtnClickEventType_e>;

QString ExitAppBtnClickEventType_c::toName(ExitAppBtnClickEventType_e v)
{
    switch (v) {
    case ExitAppBtnClickEventType_e::AskForUser:
        return QStringLiteral("询问");
    case ExitAppBtnClickEventType_e::CloseApp:
        return QStringLiteral("退出");
    case ExitAppBtnClickEventType_e::HideApp:
        return QStringLiteral("后台播放");
    }
    return {};
}

// The code is the enumerator's position plus one, so CloseApp, at position 1, is stored as 2.
// Reordering the enum would change the meaning of rows already written.
int ExitAppBtnClickEventType_c::toCode(ExitAppBtnClickEventType_e v)
{
    return int(v) + 1;
}

std::optional<ExitAppBtnClickEventType_e> ExitAppBtnClickEventType_c::fromCode(qint64 code)
{
    // The range is checked on the 64-bit value before the cast, so 0 or 4 gives none and not an
    // enum value without a name.
    if (code < 1 || code > 3)
        return std::nullopt;
    return ExitAppBtnClickEventType_e(code - 1);
}

QString ExitAppBtnClickEventType_c::toText(ExitAppBtnClickEventType_e v)
{
    // Indexed by the enum's value, so this order must match the declaration order.
    static const char *const names[] = {"AskForUser", "CloseApp", "HideApp"};
    return QStringLiteral("ExitAppBtnClickEventType_e.") + QLatin1String(names[int(v)]);
}

QStringList GlobalStore::appArg;

GlobalStore::GlobalStore(QObject *parent)
    : MyGlobalStoreBase(parent)
{
    buildInstance();
    g_globalStore = this;
    // a stored policy goes through its setter, so the row is written back
    exitAppBtnClickEventType.loadWith(
        [this](ExitAppBtnClickEventType_e v) { detach(setExitAppBtnClickEventType(v), "GlobalStore.initDo"); });
    isAlwaysTop.loadWith([this](bool v) {
        // Only a stored true is applied, and without a tip; false is already what buildInstance
        // assigned.
        if (v)
            detach(setAlwaysTopWindow(true, false), "GlobalStore.initDo");
    });
}

GlobalStore::~GlobalStore()
{
    // Another instance may have registered itself since; its registration then stays.
    if (g_globalStore == this)
        g_globalStore = nullptr;
}

GlobalStore *GlobalStore::to()
{
    return g_globalStore;
}

GlobalStore *GlobalStore::global_s()
{
    return located(g_globalStore, "GlobalStore");
}

AudioStore *GlobalStore::audio_s()
{
    return located(AudioStore::to(), "AudioStore");
}

SrcStore *GlobalStore::src_s()
{
    return located(SrcStore::to(), "SrcStore");
}

void GlobalStore::buildInstance()
{
    m_serverAvailable = 200;
    isAlwaysTop.assign(false);
    exitAppBtnClickEventType.assign(ExitAppBtnClickEventType_e::AskForUser);
}

void GlobalStore::initStore(GlobalStore *global)
{
    MyGlobalStoreBase::setGlobal_s(global);
}

QCoro::Task<> GlobalStore::initDo()
{
    return initDo(false);
}

QCoro::Task<> GlobalStore::initDo(bool offline)
{
    beginLoad();
    auto load = loadSettings();
    co_await load;
    // When offline, the status keeps the value it had, at first the 200 from buildInstance.
    if (!offline) {
        auto probe = getServerAvailable();
        co_await probe;
    }
    finishLoad();
}

QCoro::Task<bool> GlobalStore::setExitAppBtnClickEventType(ExitAppBtnClickEventType_e value)
{
    exitAppBtnClickEventType.assign(value);
    update();
    // The result is whatever the save reports. The value in memory has already changed by then and
    // is not rolled back here.
    co_return co_await exitAppBtnClickEventType.save();
}

QCoro::Task<> GlobalStore::setAlwaysTopWindow(std::optional<bool> value, bool doTip)
{
    // Without a value the current state is inverted: a pinned window gives the target false.
    const bool target = value.value_or(!isAlwaysTop);
    if (window)
        window->setAlwaysOnTop(target);
    auto flush = flushAlwaysTopWindow();
    const bool now = co_await flush;
    // The tip depends on the reported state, so neither unpinning nor a request the window did not
    // take on shows it.
    if (doTip && now) {
        MySnackBarOptions o;
        o.durationMs = pinnedTipMs;
        MyPopup::showSnackBar(QStringLiteral("窗口已置顶"), QString(), o);
    }
}

QCoro::Task<bool> GlobalStore::flushAlwaysTopWindow()
{
    // Without a window the state counts as not on top, and false is what gets stored.
    const bool now = window && window->isAlwaysOnTop();
    // the row follows what the window reports, not what was asked
    isAlwaysTop.assign(now);
    update();
    // Detached, so the caller learns the state without waiting for the write.
    detach(isAlwaysTop.save(), "GlobalStore.flushAlwaysTopWindow");
    co_return now;
}

void GlobalStore::desktopShowWindow()
{
    GlobalStore *self = g_globalStore;
    if (!self || !self->window)
        return;
    self->window->show();
    if (self->barrage)
        self->barrage->outData(mainWindowShown(true));
    self->window->focus();
}

void GlobalStore::desktopHideWindow()
{
    GlobalStore *self = g_globalStore;
    if (!self || !self->window)
        return;
    if (self->barrage)
        self->barrage->outData(mainWindowShown(false));
    self->window->hide();
}

// True means the arguments reached the play queue, not that a song plays, as playShareList returns
// nothing. Arguments that find no store or queue give false and a warning in the log.
bool GlobalStore::initSongIntent()
{
    if (appArg.isEmpty())
        return false;
    GlobalStore *self = g_globalStore;
    if (!self || !self->shareList) {
        globalLog().warning(MyLogItem(QStringLiteral("GlobalStore.initSongIntent"), {QStringLiteral("no play queue")}));
        return false;
    }
    self->shareList->playShareList(appArg);
    return true;
}

// Reduces a reply to one number. An integer in the data is taken as it is, and a string is trimmed
// and parsed, so 200 and " 200 " both give 200. A missing reply, an unsuccessful envelope, text
// such as "ok" or data of another type gives 500.
qint64 GlobalStore::availabilityOf(const MyNetResp &resp)
{
    if (!resp)
        return 500;
    const auto envelope = MyResponse_c::fromResp(resp);
    if (!envelope || !envelope->isSuccess())
        return 500;
    const Json &data = envelope->data;
    if (data.is_number_integer())
        return data.get<qint64>();
    if (data.is_string()) {
        bool ok = false;
        const qint64 v = QString::fromStdString(data.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? v : 500;
    }
    return 500;
}

QCoro::Task<qint64> GlobalStore::getServerAvailable(MyHeaders header, std::optional<QString> prefix, bool doErrTip)
{
    const QString path = QString::fromLatin1(availablePath);
    if (prefix) {
        auto probe = WvnNetManager_c::to().get(MyNet_c::urlJoinPath(*prefix, path), header);
        const MyNetResp resp = co_await probe;
        co_return availabilityOf(resp);
    }
    auto ask = WvnNetManager_c::to().myGet(path, doErrTip, MyNetArgs().header(header).errTipObj(MyErrTipStr_c()));
    const MyNetResp resp = co_await ask;
    const qint64 status = availabilityOf(resp);
    // kept without a change notice, as readers ask for it when they need it
    m_serverAvailable = status;
    co_return status;
}
