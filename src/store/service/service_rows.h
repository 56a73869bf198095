#pragma once

#include "quillon/util/json_fwd.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The stores' offline copies of the service's answers in settings rows: the last
// answer is written without waiting, and read back (one more use counted) only when
// the service could not be reached.
namespace ServiceRows {
// Integers of a JSON array, taking integer texts too; none when the value is no array.
std::optional<QList<qint64>> intsOf(const Json &data);
// The settings row of a key with one more use counted (written back without waiting).
QCoro::Task<std::optional<QString>> readCountedRow(qint64 key);
// Stores the value in the row with its change and sync times now; not waited for.
void writeSyncedRow(qint64 key, QString value);
} // namespace ServiceRows
