#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Keeps the display awake (no screen saver, no blanking) while asked to.
class IKeepAwake {
public:
    virtual ~IKeepAwake() = default;
    // Asks for the display to stay awake or not; the state afterwards.
    virtual QCoro::Task<bool> setKeepAwake(bool on) = 0;
    // Whether the display is held awake now.
    virtual bool isKeepAwake() const = 0;
};

// The desktop's screen saver service (org.freedesktop.ScreenSaver, which GNOME, KDE
// and others serve on the session bus): Inhibit gives a cookie that UnInhibit hands
// back. Overlapping requests settle on the newest one; an inhibition never outlives
// this object.
class ScreenSaverKeepAwake final : public QObject, public IKeepAwake {
    Q_OBJECT
public:
    static constexpr const char *service = "org.freedesktop.ScreenSaver";

    explicit ScreenSaverKeepAwake(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~ScreenSaverKeepAwake() override;

    QCoro::Task<bool> setKeepAwake(bool on) override;
    bool isKeepAwake() const override { return m_cookie.has_value(); }
    // Why the last call to the service failed; empty when none did.
    QString lastError() const { return m_lastError; }

signals:
    void settled();

private:
    QCoro::Task<> settle();

    QDBusConnection m_bus;
    std::optional<uint> m_cookie;
    QString m_lastError;
    bool m_wanted = false;
    bool m_busy = false;
};
