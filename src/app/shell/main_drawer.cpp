/*
 * Holds the state behind the drawer and its exit dialog, and turns taps into calls on the stores,
 * the navigator and the ports. The row list is made on first request, then rebuilt whole from the
 * current state when the immersion model changes and when the lyric toggle starts or ends. Stores
 * are held by guarded pointers and checked before use, so a drawer without them still shows its
 * rows with default values. Exit takes two steps: alertExitApp() only asks the view for the
 * dialog, and confirmExit() cleans and then ends the process.
 */
#include "app/shell/main_drawer.h"

#include "app/shell/qml_singletons.h"
#include "manager/cache_config.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "store/shell/setting_store.h"
#include "store/sources/src_store.h"
#include "store/shell/theme_store.h"

#include <QJSEngine>

using WvnCache::CleanCacheType_e;

namespace {
// The setting store's value of the immersion model, the first one without it.
MyImmersionModel_e immersionOf(const SettingStore *settings)
{
    return settings ? settings->immersionModel : MyImmersionModel_e::OnlyHide;
}
} // namespace

// The immersion models in their order, each with its name and description.
QCoro::Task<> MainDrawer::chooseImmersion()
{
    const QVariantList values{int(MyImmersionModel_e::OnlyHide), int(MyImmersionModel_e::Enable),
                              int(MyImmersionModel_e::Disable)};
    MySelectSimpleOptions o;
    o.selectValue = int(immersionOf(m_setting));
    o.toInfoCross = [](const QVariant &v) { return MySettingStoreCodes::toDepict(MyImmersionModel_e(v.toInt())); };
    o.onTap = [settings = m_setting](const QVariant &v) {
        // The store and the model are passed as parameters because a coroutine keeps copies of
        // those in its own frame; captures would die with this temporary closure while the setting
        // is still being awaited.
        return [](QPointer<SettingStore> settings, MyImmersionModel_e model) -> QCoro::Task<std::optional<bool>> {
            if (settings) {
                auto setting = settings->setImmersionModel(model);
                co_await setting;
            }
            co_return true;
        }(settings, MyImmersionModel_e(v.toInt()));
    };
    auto choosing = MySheets::showSelectSimple(
        values, QStringLiteral("沉浸模式"),
        [](const QVariant &v) { return MySettingStoreCodes::toName(MyImmersionModel_e(v.toInt())); }, std::move(o));
    co_await choosing;
}

MainDrawer::MainDrawer(const AppStores &stores, QObject *parent)
    : QObject(parent)
    , m_setting(stores.setting)
    , m_src(stores.src)
    , m_theme(stores.theme)
    , m_navigator(stores.navigator)
{
    // The immersion row carries the model's name as text fixed when it was built, so a change
    // needs new rows.
    if (m_setting)
        connect(m_setting, &SettingStore::immersionModelChanged, this, &MainDrawer::rebuildRows);
    // Changes of the clean option reach the views along this path alone; setCleanOption() emits
    // nothing itself.
    if (m_src)
        connect(m_src, &SrcStore::isCleanWhenExitChanged, this, &MainDrawer::cleanOptionChanged);
}

MainDrawer *MainDrawer::create(QQmlEngine *engine, QJSEngine *)
{
    // The name has to match the one in provideTo(), under which the application's drawer was
    // registered.
    return QmlSingletons::instanceFor<MainDrawer>(engine, "MainDrawerState");
}

void MainDrawer::provideTo(QQmlEngine *engine)
{
    QmlSingletons::provide(engine, "MainDrawerState", this);
}

void MainDrawer::open(const QString &route)
{
    if (m_navigator)
        m_navigator->open(route);
}

MySimpleListController *MainDrawer::controller()
{
    if (!m_controller) {
        // Assigned before rebuildRows(), which returns at once while there is no controller. Being
        // a child of the drawer, it goes with it, and later calls return the same one, as the
        // CONSTANT property promises.
        m_controller = new MySimpleListController(this);
        rebuildRows();
        m_controller->setIsAllShimmer();
    }
    return m_controller;
}

void MainDrawer::rebuildRows()
{
    // Nothing is lost by skipping: controller() builds the rows from the state of that moment when
    // a view first asks.
    if (!m_controller)
        return;
    const auto lead = [](MySettingListItemData_c row, const char *icon) {
        row.leaderSvgName = QString::fromLatin1(icon);
        return row;
    };
    // Read once per rebuild, so a port set after the rows were built shows in the switch only at
    // the next rebuild.
    const bool shown = ports.isShowOverlay && ports.isShowOverlay();
    QList<MySettingListItemData_c> rows;
    // The handler ignores the switch's new value: the port can only toggle, and the rebuild
    // afterwards shows what came of it.
    MySettingListItemData_c barrage = lead(MySettingListItemData_c::buildSwitchBool(shown, QStringLiteral("悬浮歌词"),
                     [this](bool) { detach(onLyricBarrageTap(), "MainDrawer.onLyricBarrageTap"); }),
        "lyric");
    barrage.switchLoading = m_lyricBarrageLoading;
    rows << barrage;
    const MyImmersionModel_e model = immersionOf(m_setting);
    rows << lead(MySettingListItemData_c::buildSwitchText(MySettingStoreCodes::toName(model), QStringLiteral("沉浸模式"),
                     [this] { detach(chooseImmersion(), "MainDrawer.immersion"); }),
                 "star2");
    MySettingListItemData_c clocking;
    clocking.title = QStringLiteral("定时停止");
    clocking.leaderSvgName = QStringLiteral("time");
    clocking.onTap = [this](MySimpleListController *, const MySettingListItemData_c &, int) {
        // Looked up at the tap, so a port filled in after the rows were built still works.
        if (ports.showSetClocking)
            ports.showSetClocking();
    };
    rows << clocking;
    const auto route = [this](const char *title, const char *icon, const char *name) {
        MySettingListItemData_c r;
        r.title = QString::fromUtf8(title);
        r.leaderSvgName = QString::fromLatin1(icon);
        // Kept as a string and captured by value, because the tap comes long after this helper and
        // its arguments are gone.
        const QString target = QString::fromLatin1(name);
        r.onTap = [this, target](MySimpleListController *, const MySettingListItemData_c &, int) { open(target); };
        return r;
    };
    rows << route("使用帮助", "help", "/hello") << route("关于塔文", "info", "/setting/about");
    MySettingListItemData_c exit;
    exit.title = QStringLiteral("退出应用");
    exit.leaderSvgName = QStringLiteral("exit");
    exit.onTap = [this](MySimpleListController *, const MySettingListItemData_c &, int) { alertExitApp(); };
    rows << exit;
    m_controller->update_list(std::move(rows));
    m_controller->notify();
}

QCoro::Task<> MainDrawer::onLyricBarrageTap()
{
    // a second toggle while one runs would undo it before the switch could show it
    if (m_lyricBarrageLoading)
        co_return;
    m_lyricBarrageLoading = true;
    emit lyricBarrageChanged();
    rebuildRows(); // the switch spins
    if (ports.toggleOverlay) {
        auto toggling = ports.toggleOverlay();
        co_await toggling;
    }
    // The hold starts after the toggle has finished, so the two add up: a toggle of 200 ms keeps
    // the switch loading for about 700 ms. Without the port it is 500 ms.
    co_await Clock::sleep(std::chrono::milliseconds(lyricBarrageHoldMs));
    m_lyricBarrageLoading = false;
    emit lyricBarrageChanged();
    rebuildRows(); // the switch shows the overlay's actual state
}

int MainDrawer::cleanOption() const
{
    return int(m_src ? m_src->isCleanWhenExit.value() : CleanCacheType_e::No);
}

QString MainDrawer::cleanDepict() const
{
    switch (CleanCacheType_e(cleanOption())) {
    case CleanCacheType_e::All:
        return QStringLiteral("• 清理所有缓存");
    case CleanCacheType_e::OnlyLongTimeNotUse:
        return QStringLiteral("• 仅清理近期未用的缓存");
    // No shares the final return with a value outside the enum, so the text is never empty.
    case CleanCacheType_e::No:
        break;
    }
    return QStringLiteral("• 不清理缓存");
}

QVariantList MainDrawer::cleanOptions() const
{
    const auto item = [](const char *text, CleanCacheType_e v) {
        return QVariantMap{{QStringLiteral("text"), QString::fromUtf8(text)}, {QStringLiteral("value"), int(v)}};
    };
    // This is the order shown, which need not be that of the enum's numbers; the view has to send
    // back an entry's value, not its position.
    return {item("不", CleanCacheType_e::No), item("近期未用", CleanCacheType_e::OnlyLongTimeNotUse),
            item("所有", CleanCacheType_e::All)};
}

void MainDrawer::alertExitApp()
{
    emit exitDialogRequested();
}

void MainDrawer::setCleanOption(int option)
{
    // The view sends a plain integer. The check relies on No being the lowest and
    // OnlyLongTimeNotUse the highest number of the enum; an entry added beyond them would be
    // silently refused.
    if (option < int(CleanCacheType_e::No) || option > int(CleanCacheType_e::OnlyLongTimeNotUse))
        return;
    if (m_src)
        m_src->setIsCleanWhenExit(CleanCacheType_e(option));
}

void MainDrawer::confirmExit()
{
    if (m_exitBusy)
        return;
    // A QCoro task runs at once up to its first suspension, so m_exitBusy is already set when this
    // returns and a second press finds it.
    detach(runExit(), "MainDrawer.confirmExit");
}

QCoro::Task<> MainDrawer::runExit()
{
    m_exitBusy = true;
    emit exitBusyChanged();
    if (SrcStore *s = m_src) {
        // Cleaning may outlast the drawer. The process must end all the same, but then without
        // touching members or emitting signals.
        const QPointer<MainDrawer> self(this);
        auto cleaning = s->cleanWhenExit();
        co_await cleaning;
        if (!self) {
            MyGlobalStoreBase::closeApp();
            co_return;
        }
    }
    m_exitBusy = false;
    emit exitBusyChanged();
    // this exit always ends the process, whatever the title bar's policy
    MyGlobalStoreBase::closeApp();
}

void MainDrawer::themeTap(bool drawnNight)
{
    // The choice follows what the button showed when pressed, not the store's present state: drawn
    // as night, it asks for day.
    if (m_theme)
        detach(drawnNight ? m_theme->useLight() : m_theme->useNight(), "MainDrawer.themeTap");
}

void MainDrawer::openSetting()
{
    open(QStringLiteral("/setting"));
}
