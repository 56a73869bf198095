#pragma once

#include "quillon/util/json_fwd.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

struct OsVersionInfo;

// The device information the service receives with every call.
class WvnGlobalUtil_c {
public:
    // The compact JSON text of the operating system's version fields; none until
    // initDeviceInfo has run.
    static std::optional<QString> deviceUA();

    // Reads the operating system once at start-up (off the UI thread) and keeps the text.
    static QCoro::Task<> initDeviceInfo();

    // The fields in the order the service reads them; Linux has no service pack or
    // platform id, so those stay empty or 0.
    static Json deviceInfoJson(const OsVersionInfo &info);

    static void resetForTests();
};
