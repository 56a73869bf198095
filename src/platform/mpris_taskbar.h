#pragma once

#include "platform/taskbar.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>

class QWindow;

// The taskbar on Linux: an MPRIS2 player on the session bus, which desktops (GNOME,
// KDE, media keys) show and drive, and the song as the main window's title. The
// thumbnail buttons and the progress of the window's taskbar entry have no
// counterpart here; the media controls show the same through MPRIS2.
class MprisTaskbar final : public QObject, public ITaskbar {
    Q_OBJECT
public:
    static const QString serviceName; // org.mpris.MediaPlayer2.wavenest
    static const QString objectPath;  // /org/mpris/MediaPlayer2
    static const QString noTrack;     // the track id while nothing is loaded

    // On the session bus, or on a connection of the caller's.
    explicit MprisTaskbar(QObject *parent = nullptr);
    explicit MprisTaskbar(const QDBusConnection &connection, QObject *parent = nullptr);
    ~MprisTaskbar() override;

    // Registers the player: its object, then its name (or, when another process holds
    // the name, the name with ".instance<pid>"). False with the reason when there is
    // no bus or nothing could be registered; the taskbar then does nothing.
    bool start(QString *why) override;
    bool isActive() const { return m_active; }
    // The bus name held; empty while inactive.
    const QString &busName() const { return m_busName; }

    // The window that shows the song as its title; none: the title goes nowhere.
    void setWindow(QWindow *window);
    // What Raise and Quit do; none: the desktop is told it cannot.
    void setRaiseHandler(std::function<void()> raise);
    void setQuitHandler(std::function<void()> quit);

    void setControl(ITaskbarControl *control) override { m_control = control; }
    void setButtons(const QList<TaskbarButton_c> &) override {}
    void setProgressState(TaskbarProgressState_e) override {}
    void setProgressValue(qint64, qint64) override {}
    void setTitle(const QString &title) override;
    void setPlayback(const TaskbarPlayback_c &playback) override;
    void setMedia(const std::optional<TaskbarMedia_c> &media) override;
    void seeked(qint64 positionUs) override;

    // --- read by the bus interfaces
    ITaskbarControl *control() const { return m_control; }
    const TaskbarPlayback_c &playback() const { return m_playback; }
    const std::optional<TaskbarMedia_c> &media() const { return m_media; }
    QVariantMap metadata() const;
    QString trackId() const;
    bool canRaise() const { return bool(m_raise); }
    bool canQuit() const { return bool(m_quit); }
    void raise() const;
    void quit() const;

    static QString statusText(TaskbarStatus_e status);

private:
    void propertiesChanged(const QString &interface, const QVariantMap &changed);

    QDBusConnection m_bus;
    QObject *m_root = nullptr; // the registered object; the two interfaces are its adaptors
    class MprisPlayerAdaptor *m_player = nullptr;
    bool m_active = false;
    QString m_busName;
    ITaskbarControl *m_control = nullptr;
    TaskbarPlayback_c m_playback;
    std::optional<TaskbarMedia_c> m_media;
    QPointer<QWindow> m_window;
    std::function<void()> m_raise;
    std::function<void()> m_quit;
};
