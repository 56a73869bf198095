#pragma once

#include "app/shell/app_stores.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

class QQmlEngine;
class QJSEngine;
class MyRoute_c;
class AudioStore;
class HomePage;
class SettingStore;
class UserStore;
class ThemeStore;

// The main page's keyboard shortcuts, in the order they are checked.
enum class WvnShortcut_e { None, OpenMusicWarp, SwitchTheme, ShiftImmersion, OpenSearch, ToggleDrawer, PlayOrPause };

// The tabs page's state for the whole run: the tab shown, the drawer, the home
// button's picture, and what its shortcuts do. The application root makes it over its
// navigator and stores; views bind it as the singleton TabsPageState (TabsPage is the
// page's view).
class TabsPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TabsPageState)
    QML_SINGLETON
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool drawerOpen READ drawerOpen WRITE setDrawerOpen NOTIFY drawerOpenChanged)
    Q_PROPERTY(QString homeIcon READ homeIcon CONSTANT)
    Q_PROPERTY(bool canSearch READ canSearch CONSTANT)
    Q_MOC_INCLUDE("app/shell/home_pages.h")
public:
    static constexpr double rowNavigationBarWidth = 400;    // design units
    static constexpr double columnNavigationBarHeight = 320; // design units

    explicit TabsPage(const AppStores &stores, QObject *parent = nullptr);
    static TabsPage *create(QQmlEngine *engine, QJSEngine *);
    // This one becomes the engine's TabsPageState.
    void provideTo(QQmlEngine *engine);

    // 0 (home) or 1 (music) becomes the tab shown; any other index leaves it.
    void toTabsPage(int index);

    // The action of a key going down with `modifiers` held; an auto-repeat and every
    // other event act on nothing, so a held key acts once.
    static WvnShortcut_e shortcutFor(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    // The row body's cover side in pixels for a body `height` pixels high and `unit`
    // pixels per design unit: min(height − 500u, 400u) − 30, never below zero.
    static double rowCoverSide(double height, double unit);

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    bool drawerOpen() const { return m_drawerOpen; }
    void setDrawerOpen(bool open);
    // "home_1", "home_2" or "home_3", drawn once per run.
    QString homeIcon() const;
    // The search page is built: its capsule and its key ("/") lead somewhere.
    bool canSearch() const;

    // toTabsPage from a view
    Q_INVOKABLE void toTab(int index) { toTabsPage(index); }
    Q_INVOKABLE void toggleDrawer() { setDrawerOpen(!m_drawerOpen); }
    Q_INVOKABLE double coverSide(double height, double unit) const { return rowCoverSide(height, unit); }
    // Runs the shortcut of a key event; true when one acted.
    Q_INVOKABLE bool keyPressed(int key, int modifiers, bool autoRepeat);
    // The home tab's state over the navigator and the user store, owned by `owner` (the
    // tab's view, made anew each time the tab shows).
    Q_INVOKABLE HomePage *makeHome(QObject *owner) const;
    void run(WvnShortcut_e action);

signals:
    void currentIndexChanged();
    void drawerOpenChanged();

private:
    void open(const QString &route);
    QPointer<MyRoute_c> m_navigator;
    QPointer<SettingStore> m_setting;
    QPointer<AudioStore> m_audio;
    QPointer<ThemeStore> m_theme;
    QPointer<UserStore> m_user;
    int m_currentIndex = 0;
    bool m_drawerOpen = false;
    mutable QString m_homeIcon;
};
