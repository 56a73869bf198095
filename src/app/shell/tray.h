#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

// One entry of the tray's menu; a separator has no text. An entry without an action
// is shown disabled (its part of the program is missing).
struct WvnTrayEntry {
    QString text;
    std::function<void()> action;
    bool isSeparator() const { return text.isEmpty(); }
};

// The system tray icon: a click shows the window, the menu holds the entries.
class WvnTray_c : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> prev, playOrPause, next, toggleOverlay, showWindow, hideWindow, quit;
    };
    // The nine entries in their order.
    static QList<WvnTrayEntry> entries(const Actions &actions);

    // None when the desktop has no tray or the process is not a widget application.
    static std::unique_ptr<WvnTray_c> create(const Actions &actions, QObject *parent = nullptr);
    ~WvnTray_c() override;

private:
    WvnTray_c(const Actions &actions, QObject *parent);
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_icon = nullptr;
};
