#pragma once

#include "entity/local_file_config.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

// One regular file the walk met (links followed) that the configuration accepts
// (extension and size): a song to be.
struct WvnLocalFileEntry {
    QString path;   // absolute, as walked (links not resolved)
    QString folder; // absolute path of the folder that holds it
    qint64 size = 0;
    qint64 changeTimeMs = 0; // status change time, as the song records keep it
};

// The walk of the local-song scan: every regular file below the starting entries,
// links followed, each folder (by its identity on disk) walked once, so overlapping
// starts and link loops end; ignored paths (whole segments) are neither walked nor
// given. It never enters /proc, /sys or /dev, nor follows a link up to a chosen
// folder or one of its ancestors. Only the files the configuration accepts are kept;
// the others are counted. Blocking: run it on a worker.
class WvnLocalFileWalk {
public:
    struct Request {
        QStringList entries; // folders or files to start from, absolute
        // Starting entries named "$…" are skipped; with fullLimit also those named ".…"
        // (the top of a volume).
        bool fullLimit = false;
        QStringList ignorePaths;
        WvnLocalFileConfig_c config;
        // Each kept file as it is found, on the walking thread, before the walk ends.
        std::function<void(const WvnLocalFileEntry &)> onFile;
    };
    struct Failure {
        QString error;
        QString path;
    };
    struct Result {
        QList<WvnLocalFileEntry> files; // in walking order
        QList<Failure> failures;        // folders that could not be listed
        qint64 seen = 0;                // regular files met, ignored ones included
        qint64 refusedByExtension = 0;  // files of a kind the configuration does not take
        qint64 refusedBySize = 0;       // of a taken kind, but below the configured size
    };
    // Called on the walking thread now and then with the files seen so far.
    using Progress = std::function<void(qint64 seen)>;
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;

    static Result walk(const Request &request, const Progress &progress = {}, const CancelFlag &cancel = {});

    // The direct entries of each folder, as starting entries for a walk with fullLimit.
    static QStringList listRoots(const QStringList &roots, QList<Failure> *failures = nullptr);

    // Ignore entries as the walk compares them: clean absolute texts without a final "/".
    static QStringList normaliseIgnorePaths(const QStringList &ignorePaths);
    static bool isIgnored(const QString &path, const QStringList &normalisedIgnorePaths);
};
