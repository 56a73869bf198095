/*
 * Holds the process-wide file shell pointer and shows a file in its folder. The file manager is
 * asked over D-Bus first; the desktop's folder handler is used when there is no session bus or the
 * call fails.
 */
#include "platform/file_shell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
// Not owned: install() neither deletes the previous shell nor takes over the new one.
IFileShell *g_shell = nullptr;
}

IFileShell *IFileShell::get()
{
    return g_shell;
}

void IFileShell::install(IFileShell *shell)
{
    g_shell = shell;
}

bool revealFileInFolder(const QString &path)
{
    const QFileInfo info(path);
    // A relative path would depend on the working directory, so it is refused.
    if (path.isEmpty() || !info.isAbsolute())
        return false;
    const QString file = info.absoluteFilePath();
    const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
        // asked without waiting; without a file manager on the bus the folder opens instead
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        // The reply arrives after this function has returned true, so the lambda holds its own
        // copy of the folder.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher *w) {
            if (w->isError())
                QDesktopServices::openUrl(folder);
            w->deleteLater();
        });
        return true;
    }
    // the folder, never the file: opening the file would play or run it
    return QDesktopServices::openUrl(folder);
}
