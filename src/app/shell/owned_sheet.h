#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// A bottom sheet at the largest size whose content view `qmlFile` gets `owned` as its
// property `property`; `owned` is deleted once the sheet has closed. With `textConfirm`
// the sheet has that confirm button (pressing it closes the sheet). Completes on close.
QCoro::Task<> showOwnedSheet(QString title, QString qmlFile, QString property, QObject *owned,
                             QString textConfirm = {});
