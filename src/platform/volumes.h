#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The places where a user keeps files: the home folder and the real mounted volumes,
// never the system's virtual or memory file systems.
class Volumes {
public:
    // Whether a mounted file system can hold a user's files: not a virtual, memory or
    // system file system (proc, sysfs, tmpfs, …), nor mounted under /proc, /sys, /dev,
    // /run, /boot or /snap.
    static bool isStorageVolume(const QString &rootPath, const QByteArray &fileSystemType);
    // The mounted volumes that pass isStorageVolume, by path.
    static QStringList storageVolumeRoots();

    // Where a scan of "every drive" starts: the home folder first, then every storage
    // volume apart from the system's root and the volumes that hold the home folder.
    // None without a home folder.
    static std::optional<QStringList> scanRoots();
    static std::optional<QStringList> scanRoots(const QString &home, const QStringList &volumeRoots);

    // Whether a path is the folder or lies below it (whole path segments: "/a/Live"
    // holds "/a/Live/x" but not "/a/Live2").
    static bool isAtOrBelow(const QString &path, const QString &folder);
};
