#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The user store's own settings rows (sign-in, record, cookie, renewed drive tokens).
namespace UserRows {
enum class Stamp { Change, ChangeAndSync };
QCoro::Task<std::optional<QString>> read(qint64 key);
void write(qint64 key, const QString &value, Stamp stamp = Stamp::ChangeAndSync);
void remove(QList<qint64> keys);
} // namespace UserRows
