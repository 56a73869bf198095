/*
 * Holds one screen saver inhibition over D-Bus and brings it in line with the latest request.
 * setKeepAwake() records the wish; a single settle() loop at a time makes the calls, and callers
 * arriving meanwhile wait for its settled() signal. The cookie doubles as the state: having one
 * means the display is held awake.
 */
#include "platform/keep_awake.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace {

const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

} // namespace

ScreenSaverKeepAwake::ScreenSaverKeepAwake(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

ScreenSaverKeepAwake::~ScreenSaverKeepAwake()
{
    // Sent without waiting for a reply, as nothing is left to receive it.
    if (m_cookie) {
        QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(service), kScreenSaverPath, kScreenSaverInterface,
                                                        QStringLiteral("UnInhibit"));
        m << *m_cookie;
        m_bus.call(m, QDBus::NoBlock);
    }
}

QCoro::Task<bool> ScreenSaverKeepAwake::setKeepAwake(bool on)
{
    m_wanted = on;
    const QPointer<ScreenSaverKeepAwake> self(this);
    if (m_busy) {
        // the running request settles on the newest wish
        co_await qCoro(this, &ScreenSaverKeepAwake::settled);
    } else {
        co_await settle();
    }
    // The object may be gone after the wait, which counts as not awake.
    co_return self && self->isKeepAwake();
}

QCoro::Task<> ScreenSaverKeepAwake::settle()
{
    m_busy = true;
    const QPointer<ScreenSaverKeepAwake> self(this);
    // The wish is compared again after each reply. If false is requested while Inhibit is pending,
    // the cookie arrives, no longer matches, and the next round hands it back; both callers then
    // get false.
    while (m_cookie.has_value() != m_wanted) {
        if (m_wanted) {
            QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(service), kScreenSaverPath, kScreenSaverInterface,
                                                            QStringLiteral("Inhibit"));
            m << QStringLiteral("TavrinMusic") << QStringLiteral("播放中");
            QDBusPendingCallWatcher watcher(m_bus.asyncCall(m));
            co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
            if (!self)
                co_return;
            const QDBusPendingReply<uint> reply = watcher;
            if (reply.isError()) {
                m_lastError = reply.error().message();
                m_wanted = false; // nothing to hold; a later request tries again
                break;
            }
            m_cookie = reply.value();
        } else {
            const uint cookie = *m_cookie;
            // Cleared before the wait, so the destructor cannot hand the same cookie back twice,
            // and a failed UnInhibit does not make the loop repeat.
            m_cookie.reset();
            QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(service), kScreenSaverPath, kScreenSaverInterface,
                                                            QStringLiteral("UnInhibit"));
            m << cookie;
            QDBusPendingCallWatcher watcher(m_bus.asyncCall(m));
            co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
            if (!self)
                co_return;
            if (watcher.isError())
                m_lastError = watcher.error().message();
        }
    }
    // Cleared before the signal, so a resumed caller can start a new round at once.
    m_busy = false;
    emit settled();
}
