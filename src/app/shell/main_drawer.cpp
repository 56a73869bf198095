#include "app/shell/main_drawer.h"

#include "app/shell/route_table.h"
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

// The immersion models in their order, each with its name and description.
QCoro::Task<> chooseImmersion()
{
    const QVariantList values{int(MyImmersionModel_e::OnlyHide), int(MyImmersionModel_e::Enable),
                              int(MyImmersionModel_e::Disable)};
    const MyImmersionModel_e current = SettingStore::to() ? SettingStore::to()->immersionModel : MyImmersionModel_e::OnlyHide;
    MySelectSimpleOptions o;
    o.selectValue = int(current);
    o.toInfoCross = [](const QVariant &v) { return MySettingStoreCodes::toDepict(MyImmersionModel_e(v.toInt())); };
    o.onTap = [](const QVariant &v) -> QCoro::Task<std::optional<bool>> {
        if (SettingStore *s = SettingStore::to()) {
            auto setting = s->setImmersionModel(MyImmersionModel_e(v.toInt()));
            co_await setting;
        }
        co_return true;
    };
    auto choosing = MySheets::showSelectSimple(
        values, QStringLiteral("沉浸模式"),
        [](const QVariant &v) { return MySettingStoreCodes::toName(MyImmersionModel_e(v.toInt())); }, std::move(o));
    co_await choosing;
}

} // namespace

MainDrawer &MainDrawer::get()
{
    static MainDrawer *drawer = new MainDrawer(); // lives as long as the process
    return *drawer;
}

MainDrawer *MainDrawer::create(QQmlEngine *, QJSEngine *)
{
    MainDrawer *d = &get();
    QJSEngine::setObjectOwnership(d, QJSEngine::CppOwnership);
    return d;
}

void MainDrawer::attachStores()
{
    if (m_attached)
        return;
    m_attached = true;
    if (SettingStore *s = SettingStore::to())
        connect(s, &SettingStore::immersionModelChanged, this, &MainDrawer::rebuildRows);
    if (SrcStore *s = SrcStore::to())
        connect(s, &SrcStore::isCleanWhenExitChanged, this, &MainDrawer::cleanOptionChanged);
}

MySimpleListController *MainDrawer::controller()
{
    if (!m_controller) {
        m_controller = new MySimpleListController(this);
        attachStores();
        rebuildRows();
        m_controller->setIsAllShimmer();
    }
    return m_controller;
}

void MainDrawer::rebuildRows()
{
    if (!m_controller)
        return;
    const auto lead = [](MySettingListItemData_c row, const char *icon) {
        row.leaderSvgName = QString::fromLatin1(icon);
        return row;
    };
    const bool shown = ports.isShowOverlay && ports.isShowOverlay();
    QList<MySettingListItemData_c> rows;
    MySettingListItemData_c barrage = lead(MySettingListItemData_c::buildSwitchBool(shown, QStringLiteral("悬浮歌词"),
                     [this](bool) { detach(onLyricBarrageTap(), "MainDrawer.onLyricBarrageTap"); }),
        "lyric");
    barrage.switchLoading = m_lyricBarrageLoading;
    rows << barrage;
    const MyImmersionModel_e model = SettingStore::to() ? SettingStore::to()->immersionModel : MyImmersionModel_e::OnlyHide;
    rows << lead(MySettingListItemData_c::buildSwitchText(MySettingStoreCodes::toName(model), QStringLiteral("沉浸模式"),
                     [] { detach(chooseImmersion(), "MainDrawer.immersion"); }),
                 "star2");
    MySettingListItemData_c clocking;
    clocking.title = QStringLiteral("定时停止");
    clocking.leaderSvgName = QStringLiteral("time");
    clocking.onTap = [this](MySimpleListController *, const MySettingListItemData_c &, int) {
        if (ports.showSetClocking)
            ports.showSetClocking();
    };
    rows << clocking;
    const auto route = [](const char *title, const char *icon, const char *name) {
        MySettingListItemData_c r;
        r.title = QString::fromUtf8(title);
        r.leaderSvgName = QString::fromLatin1(icon);
        const QString target = QString::fromLatin1(name);
        r.onTap = [target](MySimpleListController *, const MySettingListItemData_c &, int) {
            WvnRoute_c::to().open(target);
        };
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
    co_await Clock::sleep(std::chrono::milliseconds(lyricBarrageHoldMs));
    m_lyricBarrageLoading = false;
    emit lyricBarrageChanged();
    rebuildRows(); // the switch shows the overlay's actual state
}

int MainDrawer::cleanOption() const
{
    const SrcStore *s = SrcStore::to();
    return int(s ? s->isCleanWhenExit.value() : CleanCacheType_e::No);
}

QString MainDrawer::cleanDepict() const
{
    switch (CleanCacheType_e(cleanOption())) {
    case CleanCacheType_e::All:
        return QStringLiteral("• 清理所有缓存");
    case CleanCacheType_e::OnlyLongTimeNotUse:
        return QStringLiteral("• 仅清理近期未用的缓存");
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
    return {item("不", CleanCacheType_e::No), item("近期未用", CleanCacheType_e::OnlyLongTimeNotUse),
            item("所有", CleanCacheType_e::All)};
}

void MainDrawer::alertExitApp()
{
    attachStores();
    emit exitDialogRequested();
}

void MainDrawer::setCleanOption(int option)
{
    if (option < int(CleanCacheType_e::No) || option > int(CleanCacheType_e::OnlyLongTimeNotUse))
        return;
    if (SrcStore *s = SrcStore::to())
        s->setIsCleanWhenExit(CleanCacheType_e(option));
}

void MainDrawer::confirmExit()
{
    if (m_exitBusy)
        return;
    detach(runExit(), "MainDrawer.confirmExit");
}

QCoro::Task<> MainDrawer::runExit()
{
    m_exitBusy = true;
    emit exitBusyChanged();
    if (SrcStore *s = SrcStore::to()) {
        auto cleaning = s->cleanWhenExit();
        co_await cleaning;
    }
    m_exitBusy = false;
    emit exitBusyChanged();
    // this exit always ends the process, whatever the title bar's policy
    MyGlobalStoreBase::closeApp();
}

void MainDrawer::themeTap(bool drawnNight)
{
    ThemeStore *t = ThemeStore::to();
    if (!t)
        return;
    detach(drawnNight ? t->useLight() : t->useNight(), "MainDrawer.themeTap");
}

void MainDrawer::openSetting()
{
    WvnRoute_c::to().open(QStringLiteral("/setting"));
}
