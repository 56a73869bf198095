#include "app/shell/tabs_page.h"

#include "app/shell/route_table.h"
#include "quillon/manager/route.h"
#include "quillon/store/theme_store_base.h"
#include "quillon/util/async.h"
#include "quillon/util/random.h"
#include "store/playback/audio_store.h"
#include "store/shell/setting_store.h"

#include <QQmlEngine>

#include <algorithm>

TabsPage &TabsPage::get()
{
    static TabsPage *page = new TabsPage(); // lives as long as the process
    return *page;
}

TabsPage *TabsPage::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&get(), QQmlEngine::CppOwnership);
    return &get();
}

TabsPage &TabsPage::toTabsPage(int index)
{
    TabsPage &page = get();
    if (index == 0 || index == 1)
        page.setCurrentIndex(index);
    return page;
}

void TabsPage::setCurrentIndex(int index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

void TabsPage::setDrawerOpen(bool open)
{
    if (open == m_drawerOpen)
        return;
    m_drawerOpen = open;
    emit drawerOpenChanged();
}

void TabsPage::followNavigator(MyRoute_c *navigator)
{
    disconnect(m_navigatorLink);
    if (navigator)
        m_navigatorLink = connect(navigator, &MyRoute_c::pushed, this, [this] { setDrawerOpen(false); });
}

QString TabsPage::homeIcon() const
{
    if (m_homeIcon.isEmpty())
        m_homeIcon = QStringLiteral("home_%1").arg(MyRandom::get().nextInt(3) + 1);
    return m_homeIcon;
}

WvnShortcut_e TabsPage::shortcutFor(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    if (autoRepeat)
        return WvnShortcut_e::None;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Ctrl without Enter does not stop the checks below (Ctrl+F12 acts as F12)
    if (enter && modifiers.testFlag(Qt::ControlModifier))
        return WvnShortcut_e::OpenMusicWarp;
    switch (key) {
    case Qt::Key_F12:
        return WvnShortcut_e::SwitchTheme;
    case Qt::Key_F11:
        return WvnShortcut_e::ShiftImmersion;
    case Qt::Key_Slash:
        return WvnShortcut_e::OpenSearch;
    case Qt::Key_Escape:
        return WvnShortcut_e::ToggleDrawer;
    case Qt::Key_Space:
        return WvnShortcut_e::PlayOrPause;
    default:
        return WvnShortcut_e::None;
    }
}

double TabsPage::rowCoverSide(double height, double unit)
{
    const double c = std::min(height - 500 * unit, 400 * unit);
    return std::max(0.0, c - 30);
}

bool TabsPage::canSearch()
{
    return WvnRoute_c::to().has(QStringLiteral("/search"));
}

bool TabsPage::keyPressed(int key, int modifiers, bool autoRepeat)
{
    WvnShortcut_e action = shortcutFor(key, Qt::KeyboardModifiers(modifiers), autoRepeat);
    if (action == WvnShortcut_e::OpenSearch && !canSearch())
        action = WvnShortcut_e::None;
    run(action);
    return action != WvnShortcut_e::None;
}

void TabsPage::run(WvnShortcut_e action)
{
    switch (action) {
    case WvnShortcut_e::None:
        return;
    case WvnShortcut_e::OpenMusicWarp:
        WvnRoute_c::to().open(QStringLiteral("/musicWarp"));
        return;
    case WvnShortcut_e::SwitchTheme:
        if (MyGlobalStoreBase::hasTheme_s()) {
            MyThemeStoreBase *theme = MyGlobalStoreBase::theme_s();
            detach(theme->isNight() ? theme->useLight() : theme->useNight(), "TabsPage.switchTheme");
        }
        return;
    case WvnShortcut_e::ShiftImmersion:
        if (SettingStore *s = SettingStore::to())
            detach(s->shiftImmersionModel(), "TabsPage.shiftImmersionModel");
        return;
    case WvnShortcut_e::OpenSearch:
        WvnRoute_c::to().open(QStringLiteral("/search"));
        return;
    case WvnShortcut_e::ToggleDrawer:
        toggleDrawer();
        return;
    case WvnShortcut_e::PlayOrPause:
        if (AudioStore *a = AudioStore::to(); a && a->player)
            detach(a->player->playOrPause(std::nullopt, true), "TabsPage.playOrPause");
        return;
    }
}
