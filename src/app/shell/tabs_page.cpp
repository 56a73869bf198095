/*
 * Holds the tabs page's state and turns its keys into actions. A key event goes through
 * keyPressed(), which asks shortcutFor() for an action and gives it to run(); that changes the
 * drawer, opens a route or starts a task on a store. The navigator and stores are weak pointers,
 * checked before their use here, so the object also works with none.
 */
#include "app/shell/tabs_page.h"

#include "app/shell/home_pages.h"
#include "app/shell/qml_singletons.h"
#include "quillon/manager/route.h"
#include "quillon/util/async.h"
#include "quillon/util/random.h"
#include "store/playback/audio_store.h"
#include "store/shell/setting_store.h"
#include "store/shell/theme_store.h"
#include "store/user/user_store.h"

#include <QQmlEngine>

#include <algorithm>

TabsPage::TabsPage(const AppStores &stores, QObject *parent)
    : QObject(parent)
    , m_navigator(stores.navigator)
    , m_setting(stores.setting)
    , m_audio(stores.audio)
    , m_theme(stores.theme)
    , m_user(stores.user)
{
    // A page opened over the tabs page closes the drawer: coming back shows the tabs page
    // as it was, not the drawer that pushed its bar aside (where ≡ was, the user's block).
    if (m_navigator)
        connect(m_navigator, &MyRoute_c::pushed, this, [this] { setDrawerOpen(false); });
}

TabsPage *TabsPage::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::instanceFor<TabsPage>(engine, "TabsPageState");
}

void TabsPage::provideTo(QQmlEngine *engine)
{
    QmlSingletons::provide(engine, "TabsPageState", this);
}

void TabsPage::toTabsPage(int index)
{
    if (index == 0 || index == 1)
        setCurrentIndex(index);
}

void TabsPage::setCurrentIndex(int index)
{
    // An unchanged value sends no signal, and the new one is stored before the signal so listeners
    // read it.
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

QString TabsPage::homeIcon() const
{
    // Drawn on the first read and then kept, as the property is declared CONSTANT and must not
    // change between reads.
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
    // Enter without Ctrl ends here as well.
    default:
        return WvnShortcut_e::None;
    }
}

double TabsPage::rowCoverSide(double height, double unit)
{
    // The 30 is in pixels and is not scaled. Height 2000 with unit 2 gives min(1000, 800) - 30 =
    // 770; height 520 with unit 1 gives min(20, 400) - 30 = -10, raised to 0.
    const double c = std::min(height - 500 * unit, 400 * unit);
    return std::max(0.0, c - 30);
}

bool TabsPage::canSearch() const
{
    return m_navigator && m_navigator->has(QStringLiteral("/search"));
}

HomePage *TabsPage::makeHome(QObject *owner) const
{
    auto *home = new HomePage(m_navigator, m_user, owner);
    // QML may otherwise take ownership of an object an invokable returns and let its garbage
    // collector delete it; here its life is left to C++.
    QQmlEngine::setObjectOwnership(home, QQmlEngine::CppOwnership);
    return home;
}

void TabsPage::open(const QString &route)
{
    if (m_navigator)
        m_navigator->open(route);
}

bool TabsPage::keyPressed(int key, int modifiers, bool autoRepeat)
{
    WvnShortcut_e action = shortcutFor(key, Qt::KeyboardModifiers(modifiers), autoRepeat);
    // Dropped before run(), so without a search page the key is reported as not handled.
    if (action == WvnShortcut_e::OpenSearch && !canSearch())
        action = WvnShortcut_e::None;
    run(action);
    return action != WvnShortcut_e::None;
}

void TabsPage::run(WvnShortcut_e action)
{
    // Called directly, OpenSearch does not ask canSearch(); that check is in keyPressed().
    switch (action) {
    case WvnShortcut_e::None:
        return;
    case WvnShortcut_e::OpenMusicWarp:
        open(QStringLiteral("/musicWarp"));
        return;
    case WvnShortcut_e::SwitchTheme:
        // The theme is read at the moment of the key press to pick the opposite one; the task is
        // not awaited.
        if (m_theme)
            detach(m_theme->isNight() ? m_theme->useLight() : m_theme->useNight(), "TabsPage.switchTheme");
        return;
    case WvnShortcut_e::ShiftImmersion:
        if (m_setting)
            detach(m_setting->shiftImmersionModel(), "TabsPage.shiftImmersionModel");
        return;
    case WvnShortcut_e::OpenSearch:
        open(QStringLiteral("/search"));
        return;
    case WvnShortcut_e::ToggleDrawer:
        toggleDrawer();
        return;
    case WvnShortcut_e::PlayOrPause:
        // The store and its player are checked separately, as either can be null.
        if (m_audio && m_audio->player)
            detach(m_audio->player->playOrPause(std::nullopt, true), "TabsPage.playOrPause");
        return;
    }
}
