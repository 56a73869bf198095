/*
 * Reads the operating system's version details on a worker thread and keeps them as one JSON text
 * for the whole process. Until initDeviceInfo has stored that text, deviceUA answers none.
 */
#include "quillon/util/wvn_global_util.h"

#include "platform/device_info.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"

#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace {
std::optional<QString> g_deviceUA;
}

std::optional<QString> WvnGlobalUtil_c::deviceUA()
{
    return g_deviceUA;
}

Json WvnGlobalUtil_c::deviceInfoJson(const OsVersionInfo &info)
{
    Json j = Json::object();
    j["majorVersion"] = info.majorVersion;
    j["buildLab"] = info.kernelRelease;
    j["buildLabEx"] = info.kernelVersion;
    j["buildNumber"] = info.buildNumber;
    j["platformId"] = 0;
    j["minorVersion"] = info.minorVersion;
    j["csdVersion"] = QString();
    j["displayVersion"] = info.versionId;
    j["productName"] = info.productName;
    j["releaseId"] = info.codename;
    j["deviceId"] = info.deviceId;
    return j;
}

QCoro::Task<> WvnGlobalUtil_c::initDeviceInfo()
{
    if (g_deviceUA) {
        MyLogger::global().warning(MyLogItem(QStringLiteral("initDeviceInfo"), {QStringLiteral("already set")}));
        co_return;
    }
    QFuture<OsVersionInfo> reading = QtConcurrent::run(&DeviceInfo::read);
    const OsVersionInfo info = co_await reading;
    // Checked again because a second call may have passed the first check while this one was
    // waiting for the worker; the text stored first stays.
    if (!g_deviceUA)
        g_deviceUA = JsonHelper::dump(deviceInfoJson(info));
}

void WvnGlobalUtil_c::resetForTests()
{
    g_deviceUA.reset();
}
