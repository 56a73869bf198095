#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The system's file dialogs and file manager: picking a folder, and showing a file in
// its folder. The application root installs the system's; tests install a fake that
// answers preset paths.
class IFileShell {
public:
    virtual ~IFileShell() = default;
    // The folder the user chose, the dialog opening in `startIn`; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickFolder(QString title, QString startIn) = 0;
    // Opens the file's folder with the file selected where the file manager can; the
    // file itself is never opened. False when nothing could be asked to show it.
    virtual bool revealFile(const QString &path) = 0;

    static IFileShell *get();
    static void install(IFileShell *shell);
};

// The file manager's ShowItems over the session bus, else the folder opened by its
// handler. The folder dialog needs the widgets, so the application's shell supplies it.
bool revealFileInFolder(const QString &path);
