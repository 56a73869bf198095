#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class QQmlApplicationEngine;

// The file and folder choosers, made in the window's QML engine: the desktop's own
// dialog where its platform theme offers one, else Qt Quick's over the window. They
// keep the program on Qt Quick alone, without the widget library.
namespace WvnFileDialogs {
// The engine the dialogs are made in and whose window they open over.
void install(QQmlApplicationEngine *engine);
// The folder chosen, or none when the user cancelled or the dialog could not open
// (no engine or no window).
QCoro::Task<std::optional<QString>> pickFolder(QString title, QString startIn);
// One existing file, among `nameFilters` ("图片 (*.jpg *.png)").
QCoro::Task<std::optional<QString>> pickFile(QString title, QString startIn, QStringList nameFilters);
// Every object a Qt Quick popup shows: its items hang under its content, header and
// footer in the item tree, not under the popup in the object tree.
QObjectList popupParts(QObject *popup);
} // namespace WvnFileDialogs
