/*
 * Passes severe reports to one process-wide sink, held in an atomic so that setting it and
 * reporting may happen on different threads.
 */
#include "platform/platform_log.h"

#include <QDebug>

#include <atomic>

namespace {
std::atomic<PlatformLog::Sink> g_sink{nullptr};
}

void PlatformLog::setSevereSink(Sink sink)
{
    g_sink.store(sink);
}

void PlatformLog::severe(const QString &prefix, const QStringList &messages)
{
    // Loaded once, so the pointer tested is also the pointer called.
    if (const Sink sink = g_sink.load())
        sink(prefix, messages);
    else
        qCritical().noquote() << prefix << messages.join(QStringLiteral("; "));
}
