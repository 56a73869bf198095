/*
 * Maps each folder kind to a path, either under one redirected base or at the system's standard
 * location. path() looks up the base at each call, so redirect() affects later calls but not paths
 * already handed out. Folders are not created here.
 */
#include "platform/folders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// The environment is read once, at first use; after that only redirect() changes the value,
// through the returned reference.
QString &base()
{
    static QString b = qEnvironmentVariable("WAVENEST_FOLDERS");
    return b;
}

const char *kindName(Folders::Kind kind)
{
    switch (kind) {
    case Folders::Kind::Documents: return "documents";
    case Folders::Kind::Temporary: return "temp";
    case Folders::Kind::Downloads: return "downloads";
    case Folders::Kind::Cache: return "cache";
    case Folders::Kind::Config: return "config";
    case Folders::Kind::Data: return "data";
    case Folders::Kind::Music: return "music";
    }
    return "other";
}

QString systemPath(Folders::Kind kind)
{
    switch (kind) {
    case Folders::Kind::Documents:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case Folders::Kind::Temporary:
        return QDir::tempPath();
    case Folders::Kind::Downloads:
        return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    case Folders::Kind::Cache:
        // the user's cache folder, not /tmp: /tmp may live in memory and is emptied at boot
        return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/TavrinMusic";
    case Folders::Kind::Config:
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/TavrinMusic";
    case Folders::Kind::Data:
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/TavrinMusic";
    case Folders::Kind::Music:
        return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    }
    return {};
}

} // namespace

QString Folders::path(Kind kind)
{
    // With the base "/tmp/t/", Cache becomes "/tmp/t/cache": cleanPath removes the doubled slash.
    // The program's own subfolder is added only to system paths.
    if (!base().isEmpty())
        return QDir::cleanPath(base() + "/" + kindName(kind));
    return QDir::cleanPath(systemPath(kind));
}

void Folders::redirect(const QString &b)
{
    base() = b;
}

QString Folders::redirectedBase()
{
    return base();
}
