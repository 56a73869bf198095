#include "app/shell/file_dialogs.h"

#include "quillon/util/logger.h"

#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <qcoro/qcorosignal.h>

namespace {

QPointer<QQmlApplicationEngine> g_engine;

// Ends once with the dialog's answer: accepted, rejected, or the dialog gone. It lives
// in the waiting frame, not in the dialog: QCoro resumes through a queued call to it.
class DialogEnd : public QObject {
    Q_OBJECT
public:
    explicit DialogEnd(QObject *dialog)
    {
        connect(dialog, SIGNAL(accepted()), this, SLOT(onAccepted()));
        connect(dialog, SIGNAL(rejected()), this, SLOT(onRejected()));
        connect(dialog, &QObject::destroyed, this, &DialogEnd::onRejected);
    }
signals:
    void ended(bool accepted);
private slots:
    void onAccepted() { end(true); }
    void onRejected() { end(false); }

private:
    void end(bool accepted)
    {
        if (!std::exchange(m_ended, true))
            emit ended(accepted);
    }
    bool m_ended = false;
};

// The window the dialog belongs to: the engine's last shown window (the main window,
// or the error view when the start failed).
QQuickWindow *ownerWindow()
{
    if (!g_engine)
        return nullptr;
    QQuickWindow *found = nullptr;
    for (QObject *o : g_engine->rootObjects())
        if (auto *w = qobject_cast<QQuickWindow *>(o); w && w->isVisible())
            found = w;
    return found;
}

QCoro::Task<std::optional<QString>> run(QByteArray type, QVariantMap properties, const char *answer)
{
    const QPointer<QQuickWindow> window = ownerWindow();
    if (!window) {
        MyLogger::global().warning(MyLogItem(QStringLiteral("fileDialog"), {QStringLiteral("no window to open over")}));
        co_return std::nullopt;
    }
    QQmlComponent component(g_engine.data());
    component.setData("import QtQuick.Dialogs\n" + type + " {}\n", QUrl());
    properties.insert(QStringLiteral("parentWindow"), QVariant::fromValue<QObject *>(window));
    QPointer<QObject> dialog = component.createWithInitialProperties(properties);
    if (!dialog) {
        MyLogger::global().warning(MyLogItem(QStringLiteral("fileDialog"), {component.errorString()}));
        co_return std::nullopt;
    }
    // the window owns it: closing the program while it shows ends the wait
    dialog->setParent(window);
    DialogEnd end(dialog);
    const QObjectList before = window->children();
    const QPointer<QQuickItem> focused = window->activeFocusItem();
    QMetaObject::invokeMethod(dialog, "open");
    // Qt Quick's own dialog is a popup the window keeps after the dialog goes
    QList<QPointer<QObject>> popups;
    for (QObject *o : window->children())
        if (o != dialog && !before.contains(o) && o->inherits("QQuickPopup"))
            popups << o;
    // the dialog and the popups it left in the window go together, whichever way it ends
    const auto drop = [&dialog, &popups] {
        if (dialog)
            dialog->deleteLater();
        for (const QPointer<QObject> &popup : popups)
            if (popup)
                popup->deleteLater();
    };
    if (!dialog->property("visible").toBool()) { // neither the desktop's nor Qt Quick's could show
        MyLogger::global().warning(MyLogItem(QStringLiteral("fileDialog"), {QStringLiteral("the dialog did not open")}));
        drop();
        co_return std::nullopt;
    }
    const bool accepted = co_await qCoro(&end, &DialogEnd::ended);
    // the keys go back where they were (the page's shortcuts), not to the closed popup
    if (focused && !focused->hasActiveFocus())
        focused->forceActiveFocus();
    if (!dialog)
        co_return std::nullopt;
    const QUrl chosen = dialog->property(answer).toUrl();
    drop();
    if (!accepted || !chosen.isLocalFile())
        co_return std::nullopt;
    co_return QDir::cleanPath(chosen.toLocalFile());
}

QUrl folderUrl(const QString &path)
{
    // never the process's working folder: the caller's, else the home folder
    return QUrl::fromLocalFile(path.isEmpty() ? QDir::homePath() : path);
}

} // namespace

void WvnFileDialogs::install(QQmlApplicationEngine *engine)
{
    g_engine = engine;
}

QCoro::Task<std::optional<QString>> WvnFileDialogs::pickFolder(QString title, QString startIn)
{
    return run("FolderDialog",
               {{QStringLiteral("title"), title},
                {QStringLiteral("currentFolder"), folderUrl(startIn)},
                {QStringLiteral("acceptLabel"), QStringLiteral("选择")},
                {QStringLiteral("rejectLabel"), QStringLiteral("取消")}},
               "selectedFolder");
}

QCoro::Task<std::optional<QString>> WvnFileDialogs::pickFile(QString title, QString startIn, QStringList nameFilters)
{
    return run("FileDialog",
               {{QStringLiteral("title"), title},
                {QStringLiteral("currentFolder"), folderUrl(startIn)},
                {QStringLiteral("nameFilters"), nameFilters},
                {QStringLiteral("acceptLabel"), QStringLiteral("打开")},
                {QStringLiteral("rejectLabel"), QStringLiteral("取消")},
                {QStringLiteral("fileMode"), 0}}, // FileDialog.OpenFile
               "selectedFile");
}

#include "file_dialogs.moc"
