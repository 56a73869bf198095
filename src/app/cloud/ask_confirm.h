#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

// Small prompts the cloud views share.

// An alert with a cancel and a confirm button; true when confirm was pressed
// (defined beside the cloud list, its first user).
QCoro::Task<bool> askConfirm(QString title, QString content, QString textCancel = {}, QString textConfirm = {});

// A row menu's "删除": asks "确认删除?" about `name`, then runs `remove` when confirmed
// and `owner` is still there.
void confirmThenRemove(QPointer<QObject> owner, QString name, std::function<QCoro::Task<>()> remove, const char *what);
