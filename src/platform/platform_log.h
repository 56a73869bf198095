#pragma once

#include <QString>
#include <QStringList>

// Severe failures of the operating-system layer. This layer sits below the logger,
// so the logger installs itself here; until it does, reports go to qCritical.
namespace PlatformLog {
using Sink = void (*)(const QString &prefix, const QStringList &messages);
void setSevereSink(Sink sink);
void severe(const QString &prefix, const QStringList &messages);
} // namespace PlatformLog
