#pragma once

#include "entity/dir_entity.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

// The live counters of a folder walk or a load of every page, shown in the loading
// box with its " 中止 " button; the stop flag is read between entries.
class DriveWalkProgress : public QObject {
    Q_OBJECT
    Q_PROPERTY(int found READ found NOTIFY changed)
    Q_PROPERTY(int loading READ loading NOTIFY changed)
    Q_PROPERTY(bool stopped READ stopped NOTIFY changed)
public:
    using QObject::QObject;
    int found() const { return m_found; }
    int loading() const { return m_loading; }
    bool stopped() const { return m_stopped; }
    // what the box shows: "『n』", n = songs found and entries of the listing under way
    QString countText() const;

    void setFound(int n);
    // a paged listing counts the entries it has read so far
    void setLoading(int n);
    Q_INVOKABLE void stop();

signals:
    void changed();

private:
    int m_found = 0;
    int m_loading = 0;
    bool m_stopped = false;
};

// The songs of whole folder trees: breadth first, at most five levels, never into a
// ".wavenest" folder, paced so each listing takes at least a pause, stoppable.
class DriveFolderWalk {
public:
    static constexpr int maxLevels = 5;
    static const QString infoDirName; // ".wavenest"

    // A folder's entries (unsorted) or none when it cannot be read; the progress is
    // there for loaders that read a folder page by page.
    using Loader = std::function<QCoro::Task<std::optional<QList<MyDirEntity_c>>>(MyDirEntity_c folder,
                                                                                 DriveWalkProgress *progress)>;
    struct Result {
        QList<SongEntity_c> songs;
        bool stopped = false;
    };

    // The walk itself. Folders that are loaded on the way keep their entries in the
    // given list (copies of a row share them); a folder that fails to load adds nothing.
    static QCoro::Task<Result> gather(QList<MyDirEntity_c> entries, Loader loader, std::chrono::milliseconds pause,
                                      DriveWalkProgress *progress);
    // The same with the loading box "正在加载..." showing the count and " 中止 ",
    // closed a second after the walk ends.
    static QCoro::Task<Result> gatherShowing(QList<MyDirEntity_c> entries, Loader loader,
                                             std::chrono::milliseconds pause);

    // Loads every page through `step` (count so far, stopped) → (count, more) with the
    // same box; true when the user stopped it.
    using PageStep = std::function<QCoro::Task<std::pair<int, bool>>(int count, bool stopped)>;
    static QCoro::Task<bool> showListLoading(PageStep step);
};
