#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

class QQmlEngine;
class QJSEngine;
class MyRoute_c;

// The main page's keyboard shortcuts, in the order they are checked.
enum class WvnShortcut_e { None, OpenMusicWarp, SwitchTheme, ShiftImmersion, OpenSearch, ToggleDrawer, PlayOrPause };

// The tabs page's state for the whole run: the tab shown, the drawer, the home
// button's picture, and what its shortcuts do. Views bind it as the singleton
// TabsPageState (TabsPage is the page's view).
class TabsPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TabsPageState)
    QML_SINGLETON
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool drawerOpen READ drawerOpen WRITE setDrawerOpen NOTIFY drawerOpenChanged)
    Q_PROPERTY(QString homeIcon READ homeIcon CONSTANT)
    Q_PROPERTY(bool canSearch READ canSearch CONSTANT)
public:
    static constexpr double rowNavigationBarWidth = 400;    // design units
    static constexpr double columnNavigationBarHeight = 320; // design units

    static TabsPage &get();
    static TabsPage *create(QQmlEngine *, QJSEngine *);

    // 0 (home) or 1 (music) becomes the tab shown; any other index leaves it.
    static TabsPage &toTabsPage(int index);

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
    // A page opened over the tabs page closes the drawer: coming back shows the tabs page
    // as it was, not the drawer that pushed its bar aside (where ≡ was, the user's block).
    void followNavigator(MyRoute_c *navigator);
    // "home_1", "home_2" or "home_3", drawn once per run.
    QString homeIcon() const;
    // The search page is built: its capsule and its key ("/") lead somewhere.
    static bool canSearch();

    // toTabsPage from a view
    Q_INVOKABLE void toTab(int index) { toTabsPage(index); }
    Q_INVOKABLE void toggleDrawer() { setDrawerOpen(!m_drawerOpen); }
    Q_INVOKABLE double coverSide(double height, double unit) const { return rowCoverSide(height, unit); }
    // Runs the shortcut of a key event; true when one acted.
    Q_INVOKABLE bool keyPressed(int key, int modifiers, bool autoRepeat);
    void run(WvnShortcut_e action);

signals:
    void currentIndexChanged();
    void drawerOpenChanged();

private:
    explicit TabsPage(QObject *parent = nullptr) : QObject(parent) {}
    int m_currentIndex = 0;
    bool m_drawerOpen = false;
    QMetaObject::Connection m_navigatorLink;
    mutable QString m_homeIcon;
};
