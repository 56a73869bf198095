/*
 * Tracks whether the desktop wants a dark look, starting from the palette and then following the
 * settings portal over D-Bus. The constructor subscribes to the change signal before it sends the
 * first asynchronous read, so a change in between is not missed. Read replies, change signals and
 * palette events all end in apply(), which stores the portal value and emits changed() only when
 * the resulting look differs.
 */
#include "platform/color_scheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// The portal wraps the value once (ReadOne, the signal) or twice (the older Read).
std::optional<uint> unwrap(QVariant v)
{
    // The depth limit bounds the unwrapping; a value still wrapped after three layers fails the
    // conversion below and counts as no answer.
    for (int depth = 0; depth < 3 && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint u = v.toUInt(&ok);
    // toUInt would also accept a string such as "1", so strings are refused by type.
    if (!ok || v.metaType() == QMetaType::fromType<QString>())
        return std::nullopt;
    return u;
}
} // namespace

ColorScheme &ColorScheme::system()
{
    static auto *scheme = new PortalColorScheme(QDBusConnection::sessionBus(),
        QString::fromLatin1(PortalColorScheme::portalService), QCoreApplication::instance());
    return *scheme;
}

PortalColorScheme::PortalColorScheme(QDBusConnection bus, const QString &service, QObject *parent)
    : ColorScheme(parent)
    , m_bus(std::move(bus))
    , m_service(service)
{
    // Gives isDark() a usable answer at once, before the portal replies or when the bus is not
    // connected.
    m_dark = paletteIsDark();
    if (qApp)
        qApp->installEventFilter(this);
    if (!m_bus.isConnected())
        return;
    // the message itself as the argument: a slot with typed D-Bus arguments is refused
    // while QtDBus has not yet registered its types, silently
    m_bus.connect(
        m_service, kPath, kInterface, QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QDBusMessage)));
    readInitial(true);
}

bool PortalColorScheme::paletteIsDark()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool PortalColorScheme::isDark() const
{
    return m_dark;
}

void PortalColorScheme::readInitial(bool readOne)
{
    // ReadOne answers the value itself; portals before version 2 only know Read
    QDBusMessage msg = QDBusMessage::createMethodCall(
        m_service, kPath, kInterface, readOne ? QStringLiteral("ReadOne") : QStringLiteral("Read"));
    msg << kNamespace << kKey;
    auto *w = new QDBusPendingCallWatcher(m_bus.asyncCall(msg), this);
    connect(w, &QDBusPendingCallWatcher::finished, this,
        [this, readOne](QDBusPendingCallWatcher *w) { onInitialReply(w, readOne); });
}

void PortalColorScheme::onInitialReply(QDBusPendingCallWatcher *w, bool readOne)
{
    w->deleteLater();
    // A late first reply must not overwrite the newer value that a change signal brought.
    if (m_changedSeen)
        return;
    const QDBusPendingReply<QDBusVariant> reply = *w;
    if (reply.isError()) {
        // Only an unknown method leads to a second try, and that try passes false, so the fallback
        // runs at most once.
        if (readOne && reply.error().type() == QDBusError::UnknownMethod)
            readInitial(false);
        return; // no portal: the palette decides
    }
    apply(unwrap(QVariant::fromValue(reply.value())));
}

void PortalColorScheme::onSettingChanged(const QDBusMessage &msg)
{
    const QVariantList args = msg.arguments();
    if (args.size() != 3 || args[0].toString() != kNamespace || args[1].toString() != kKey)
        return;
    m_changedSeen = true;
    apply(unwrap(args[2]));
}

void PortalColorScheme::apply(std::optional<uint> value)
{
    m_value = value;
    // Only 1 and 2 settle the look; 0, another number or no value falls back to the palette. With
    // value 0 and a window lightness of 40 the result is dark. m_value is stored before the early
    // return because eventFilter depends on it even when the look stays the same.
    const bool dark = (m_value == 1u) ? true : (m_value == 2u) ? false : paletteIsDark();
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit changed();
}

bool PortalColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    // The palette matters only without a portal preference; applying the same value again re-reads
    // the palette. The event is passed on, not consumed.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && m_value != 1u && m_value != 2u)
        apply(m_value);
    return ColorScheme::eventFilter(watched, event);
}
