#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QDBusServiceWatcher;
class StatusNotifierObject;
class DBusMenuObject;

// One entry of the tray's menu; a separator has no text. An entry without an action
// is shown disabled (its part of the program is missing).
struct WvnTrayEntry {
    QString text;
    std::function<void()> action;
    bool isSeparator() const { return text.isEmpty(); }
};

// The system tray icon as a status notifier item on the session bus, its menu exported
// beside it: a click shows the window, the menu holds the entries. The desktop's tray
// finds it through the watcher, which it registers with whenever the watcher appears.
class WvnTray_c : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> prev, playOrPause, next, toggleOverlay, showWindow, hideWindow, quit;
    };
    // The nine entries in their order.
    static QList<WvnTrayEntry> entries(const Actions &actions);

    // None when there is no session bus. With no desktop tray yet, the item waits for one.
    static std::unique_ptr<WvnTray_c> create(const Actions &actions, QObject *parent = nullptr);
    ~WvnTray_c() override;

    // The item's own name on the bus, as the watcher is told it.
    QString busName() const { return m_busName; }

private:
    WvnTray_c(const Actions &actions, QObject *parent);
    bool exportObjects();
    void requestName();
    void registerWithWatcher();

    QDBusConnection m_bus;
    QString m_busName;
    StatusNotifierObject *m_item = nullptr;
    DBusMenuObject *m_menu = nullptr;
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_exported = false;
    bool m_nameOwned = false;
};
