#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

class QDBusPendingCallWatcher;
class QDBusMessage;

// Whether the desktop asks applications for a dark look, and when that changes.
class ColorScheme : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isDark() const = 0;

    // The desktop's preference (the portal's setting, else the palette), made on first use.
    static ColorScheme &system();

signals:
    // isDark() changed
    void changed();
};

// The desktop portal's "color-scheme" setting (org.freedesktop.portal.Settings),
// followed through its change signal; where the portal is absent or states no
// preference, the application palette's window colour decides.
class PortalColorScheme final : public ColorScheme {
    Q_OBJECT
public:
    static constexpr const char *portalService = "org.freedesktop.portal.Desktop";

    explicit PortalColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(),
        const QString &service = QString::fromLatin1(portalService), QObject *parent = nullptr);

    bool isDark() const override;
    // The portal's answer: 0 no preference, 1 dark, 2 light; none until it answered.
    std::optional<uint> portalValue() const { return m_value; }

    // Dark when the palette's window colour is dark.
    static bool paletteIsDark();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onSettingChanged(const QDBusMessage &msg);

private:
    void readInitial(bool readOne);
    void onInitialReply(QDBusPendingCallWatcher *w, bool readOne);
    void apply(std::optional<uint> value);

    QDBusConnection m_bus;
    QString m_service;
    std::optional<uint> m_value;
    bool m_changedSeen = false; // a change signal is newer than any pending first answer
    bool m_dark = false;
};
