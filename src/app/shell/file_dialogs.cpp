#include "app/shell/file_dialogs.h"

#include "quillon/util/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <memory>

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

// Qt Quick's folder dialog highlights the first sub-folder of every folder it enters and
// answers that one, so "选择" added a folder nobody chose; and it greys "选择" while its
// path field is open. Over that dialog the folder shown is the one chosen until the user
// picks a sub-folder, and a typed path that names a folder is chosen as typed. The
// desktop's own dialog has none of these parts and is left alone.
class FolderChoice : public QObject {
    Q_OBJECT
public:
    FolderChoice(QObject *impl, const QString &acceptLabel)
        : m_impl(impl)
    {
        for (QObject *o : WvnFileDialogs::popupParts(impl)) {
            // the dialog names its list and path bar on itself, whatever the style draws
            if (o->inherits("QQuickFolderDialogImplAttached")) {
                m_list = o->property("folderDialogListView").value<QObject *>();
                if (auto *bar = o->property("breadcrumbBar").value<QObject *>())
                    m_field = bar->property("textField").value<QObject *>();
            } else if (o->inherits("QQuickAbstractButton") && o->property("text").toString() == acceptLabel) {
                m_accept = o;
            }
        }
        if (!m_list || !m_accept)
            return;
        connect(impl, SIGNAL(currentFolderChanged(QUrl)), this, SLOT(showFolder()));
        connect(m_accept, SIGNAL(enabledChanged()), this, SLOT(followField()));
        if (m_field) {
            connect(m_field, SIGNAL(visibleChanged()), this, SLOT(fieldShownOrHidden()));
            connect(m_field, SIGNAL(textChanged()), this, SLOT(followField()));
        }
        showFolder();
    }

    // The folder a text of the path field names, or nothing.
    static QString typedFolder(const QString &text)
    {
        const QString t = text.trimmed();
        const QString path = t.startsWith(QLatin1String("file:")) ? QUrl(t).toLocalFile() : t;
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QFileInfo(path).isDir())
            return {};
        return QDir::cleanPath(path);
    }

private slots:
    // A folder entered: nothing highlighted, the folder itself is the choice.
    void showFolder()
    {
        if (!m_impl || !m_list)
            return;
        m_list->setProperty("currentIndex", -1);
        choose(m_impl->property("currentFolder").toUrl());
        followField();
    }
    // The field closed (a click elsewhere, "选择" too, takes its focus and shuts it): a
    // typed folder is entered, as Enter would; else the choice is the highlighted
    // sub-folder or the folder shown.
    void fieldShownOrHidden()
    {
        if (m_field && !fieldOpen() && m_impl && m_list) {
            const QString typed = typedFolder(m_field->property("text").toString());
            const QUrl shown = m_impl->property("currentFolder").toUrl();
            if (!typed.isEmpty() && QUrl::fromLocalFile(typed) != shown) {
                m_impl->setProperty("currentFolder", QUrl::fromLocalFile(typed));
                return;
            }
            const auto *current = m_list->property("currentItem").value<QObject *>();
            choose(current ? current->property("file").toUrl() : m_impl->property("currentFolder").toUrl());
        }
        followField();
    }
    // While the field is open "选择" takes the folder typed there, when it names one.
    void followField()
    {
        if (!fieldOpen() || !m_accept)
            return;
        const QString typed = typedFolder(m_field->property("text").toString());
        if (!typed.isEmpty())
            choose(QUrl::fromLocalFile(typed));
        if (m_accept->property("enabled").toBool() != !typed.isEmpty())
            m_accept->setProperty("enabled", !typed.isEmpty());
    }

private:
    bool fieldOpen() const { return m_field && m_field->property("visible").toBool(); }
    void choose(const QUrl &folder)
    {
        if (m_impl && folder.isValid() && m_impl->property("selectedFolder").toUrl() != folder)
            m_impl->setProperty("selectedFolder", folder);
    }

    QPointer<QObject> m_impl;
    QPointer<QObject> m_list;
    QPointer<QObject> m_field;
    QPointer<QObject> m_accept;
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
    std::unique_ptr<FolderChoice> folderChoice;
    if (type == "FolderDialog")
        for (const QPointer<QObject> &popup : popups)
            if (popup && popup->inherits("QQuickFolderDialogImpl"))
                folderChoice = std::make_unique<FolderChoice>(popup, properties.value(QStringLiteral("acceptLabel")).toString());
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
    // never the process's working folder, which a dialog shows for a folder that is not
    // there: the caller's, else its nearest folder that is there, else the home folder
    QString folder = path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).path();
        folder = up == folder ? QString() : up;
    }
    return QUrl::fromLocalFile(folder.isEmpty() ? QDir::homePath() : folder);
}

} // namespace

QObjectList WvnFileDialogs::popupParts(QObject *popup)
{
    QObjectList out;
    QObjectList next{popup};
    for (const char *part : {"contentItem", "header", "footer"})
        if (auto *item = popup->property(part).value<QQuickItem *>())
            next << item;
    while (!next.isEmpty()) {
        QObject *o = next.takeFirst();
        if (out.contains(o))
            continue;
        out << o;
        next << o->children();
        if (auto *item = qobject_cast<QQuickItem *>(o))
            for (QQuickItem *kid : item->childItems())
                next << kid;
    }
    return out;
}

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
