#pragma once

#include <qcoro/qcorotask.h>

// What the program may need the user's leave for on a platform that asks.
enum class WvnPermission_e { Notification, AudioFiles, VideoFiles, Storage, StorageExtra, Overlay };
enum class WvnPermissionAnswer_e { Granted, Denied };

// The operating system's permission service: asks for one permission and answers
// once the user (or the system) decided.
class ISystemPermissions {
public:
    virtual ~ISystemPermissions() = default;
    virtual QCoro::Task<WvnPermissionAnswer_e> request(WvnPermission_e permission) = 0;
};

// A Linux desktop has nothing to ask: notifications go over the session bus without a
// grant, files are governed by their modes, and any window may stay on top of others.
// Every request is granted at once.
class DesktopPermissions final : public ISystemPermissions {
public:
    QCoro::Task<WvnPermissionAnswer_e> request(WvnPermission_e permission) override;
};
