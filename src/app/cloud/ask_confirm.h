#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// An alert with a cancel and a confirm button; true when confirm was pressed
// (defined beside the cloud list, its first user).
QCoro::Task<bool> askConfirm(QString title, QString content, QString textCancel = {}, QString textConfirm = {});
