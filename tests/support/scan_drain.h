#pragma once

#include "manager/media_coder.h"
#include "manager/media_probe.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

// The background work a scan leaves (probes, covers, ffmpeg runs for covers) runs out
// before the next test, however slow the machine is.
inline void drainScanWork()
{
    const bool drained = QTest::qWaitFor(
        [] {
            WvnMediaProbe_c::pool().waitForDone();
            QThreadPool::globalInstance()->waitForDone();
            return WvnMediaCoder_c::backgroundCovers() == 0;
        },
        300000);
    QVERIFY2(drained, "the scan's covers did not end");
    WvnMediaProbe_c::pool().waitForDone();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
