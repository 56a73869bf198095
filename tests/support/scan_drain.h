#pragma once

#include "manager/media_probe.h"

#include <QCoreApplication>
#include <QThreadPool>

// The background work a scan leaves (probes, covers) runs out before the next test.
inline void drainScanWork()
{
    for (int i = 0; i < 5; ++i) {
        WvnMediaProbe_c::pool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
