/*
 * Picks the folders where a scan for the user's files starts. Mounted volumes are filtered by file
 * system type and mount point, sorted, and then put after the home folder, leaving out those that
 * hold it. Both the filter and the joining compare paths through isAtOrBelow, which works on the
 * text alone and does not resolve links.
 */
#include "platform/volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

bool Volumes::isStorageVolume(const QString &rootPath, const QByteArray &fileSystemType)
{
    static const QList<QByteArray> virtualTypes{"proc", "sysfs", "devtmpfs", "tmpfs", "devpts", "cgroup", "cgroup2",
        "securityfs", "debugfs", "tracefs", "pstore", "bpf", "mqueue", "hugetlbfs", "configfs", "fusectl", "autofs",
        "squashfs", "ramfs", "efivarfs", "binfmt_misc", "nsfs"};
    if (virtualTypes.contains(fileSystemType))
        return false;
    static const QStringList systemRoots{"/proc", "/sys", "/dev", "/run", "/boot", "/snap"};
    for (const QString &r : systemRoots)
        if (isAtOrBelow(rootPath, r))
            return false;
    return true;
}

QStringList Volumes::storageVolumeRoots()
{
    QStringList roots;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady() && isStorageVolume(v.rootPath(), v.fileSystemType()))
            roots.push_back(v.rootPath());
    // The same mount point can be listed more than once when mounts are stacked.
    roots.sort();
    roots.removeDuplicates();
    return roots;
}

std::optional<QStringList> Volumes::scanRoots()
{
    return scanRoots(QDir::homePath(), storageVolumeRoots());
}

std::optional<QStringList> Volumes::scanRoots(const QString &home, const QStringList &volumeRoots)
{
    // QDir::homePath falls back to the root when no home is set, so "/" counts as no home.
    if (home.isEmpty() || home == QLatin1String("/"))
        return std::nullopt;
    const QString cleanHome = QDir::cleanPath(home);
    QStringList out{cleanHome};
    for (const QString &root : volumeRoots) {
        // With the home "/home/u", a volume at "/home" is skipped, but one at "/home/u/usb" stays
        // a start of its own.
        const QString r = QDir::cleanPath(root);
        // the system's root is the system drive; a volume holding the home is walked from the home
        if (r == QLatin1String("/") || isAtOrBelow(cleanHome, r) || out.contains(r))
            continue;
        out.push_back(r);
    }
    return out;
}

bool Volumes::isAtOrBelow(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (folder == QLatin1String("/"))
        return path.startsWith(u'/');
    if (folder.endsWith(u'/'))
        return path.startsWith(folder) || path == folder.chopped(1);
    // The character after the prefix decides: for the folder "/a/Live", the path "/a/Live2" has
    // "2" at index 7, not a slash, and fails.
    return path == folder || (path.startsWith(folder) && path.size() > folder.size() && path[folder.size()] == u'/');
}
