/*
 * Collects the songs under a set of folders level by level, and shows a loading box whose count
 * follows the work. gather does the walking and reports to a DriveWalkProgress; its changed signal
 * refreshes the box, and the box's stop button sets a flag there that the loops look at between
 * steps. The loops don't interrupt a load: stopping takes effect once the current one returns, and
 * what was found is kept.
 */
#include "store/drives/folder_walk.h"

#include "quillon/manager/popup.h"
#include "quillon/util/clock.h"

#include <QPointer>

#include <memory>

const QString DriveFolderWalk::infoDirName = QStringLiteral(".wavenest");

QString DriveWalkProgress::countText() const
{
    return QStringLiteral("『%1』").arg(m_found + m_loading);
}

void DriveWalkProgress::setFound(int n)
{
    if (n == m_found)
        return;
    m_found = n;
    emit changed();
}

void DriveWalkProgress::setLoading(int n)
{
    if (n == m_loading)
        return;
    m_loading = n;
    emit changed();
}

void DriveWalkProgress::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    emit changed();
}

QCoro::Task<DriveFolderWalk::Result> DriveFolderWalk::gather(QList<MyDirEntity_c> entries, Loader loader,
                                                            std::chrono::milliseconds pause,
                                                            DriveWalkProgress *progress)
{
    // progress may be null or be destroyed during a wait; either way the walk goes on uncounted
    // and can no longer be stopped.
    QPointer<DriveWalkProgress> counters(progress);
    const auto stopped = [&counters] { return counters && counters->stopped(); };
    Result result;
    QList<MyDirEntity_c> level = std::move(entries);
    for (int depth = 1; depth <= maxLevels && !level.isEmpty(); ++depth) {
        QList<MyDirEntity_c> next;
        for (MyDirEntity_c &entry : level) {
            if (stopped())
                break;
            if (!entry.isDir()) {
                if (entry.song)
                    result.songs << *entry.song;
                continue;
            }
            // A songs list that is set means the folder was loaded before, so neither loader nor
            // pause applies. A failed load leaves it unset, and a later walk tries again.
            if (!entry.songs) {
                const qint64 started = Clock::get().monotonicMs();
                auto loading = loader(entry, counters.data());
                std::optional<QList<MyDirEntity_c>> listed = co_await loading;
                const qint64 spent = Clock::get().monotonicMs() - started;
                // With a pause of 70 ms, a load of 20 ms sleeps 50 more and one of 90 doesn't
                // sleep.
                if (spent < pause.count())
                    co_await Clock::sleep(std::chrono::milliseconds(pause.count() - spent));
                if (listed) {
                    QList<SongEntity_c> songs;
                    for (const MyDirEntity_c &e : *listed)
                        if (e.song)
                            songs << *e.song;
                    // the shared lists let the caller's rows keep what was loaded
                    if (entry.children)
                        *entry.children = MyDirEntity_c::sortList(std::move(*listed));
                    else
                        entry.children = std::make_shared<QList<MyDirEntity_c>>(MyDirEntity_c::sortList(std::move(*listed)));
                    if (entry.songs)
                        *entry.songs = std::move(songs);
                    else
                        entry.songs = std::make_shared<QList<SongEntity_c>>(std::move(songs));
                }
            }
            if (entry.songs)
                result.songs << *entry.songs;
            if (counters) {
                // Loading is cleared before found is raised, because the box shows their sum: with
                // 10 found and 5 loading, the other order would briefly show 20 instead of 15.
                counters->setLoading(0);
                counters->setFound(int(result.songs.size()));
            }
            // Only folders go down a level; the files' songs came in through entry.songs, and
            // adding them again would double them.
            if (entry.children)
                for (const MyDirEntity_c &child : *entry.children)
                    if (child.isDir() && child.name != infoDirName)
                        next << child;
        }
        if (stopped())
            break;
        level = std::move(next);
    }
    result.stopped = stopped();
    // Files given directly skip the update inside the loop, so the total is set once more.
    if (counters)
        counters->setFound(int(result.songs.size()));
    co_return result;
}

namespace {

// The loading box over a walk: its line follows the counters, " 中止 " stops it.
class WalkBox {
public:
    explicit WalkBox(DriveWalkProgress *progress)
    {
        // The box closes with a delay and can outlast the progress object, so its button holds a
        // guarded pointer.
        QPointer<DriveWalkProgress> p(progress);
        MyLoadingAction_c stop;
        stop.stopText = QStringLiteral(" 中止 ");
        stop.onStop = [p] {
            if (p)
                p->stop();
        };
        MyPopup::showEasyLoading(QStringLiteral("正在加载..."), false, stop);
        MyPopup::setLoadingDetail(progress->countText());
        m_conn = QObject::connect(progress, &DriveWalkProgress::changed, progress,
                                  [p] { if (p) MyPopup::setLoadingDetail(p->countText()); });
    }
    ~WalkBox() { QObject::disconnect(m_conn); }
    void close(qint64 delayMs) { MyPopup::closeEasy(delayMs); }

private:
    QMetaObject::Connection m_conn;
};

} // namespace

QCoro::Task<DriveFolderWalk::Result> DriveFolderWalk::gatherShowing(QList<MyDirEntity_c> entries, Loader loader,
                                                                   std::chrono::milliseconds pause)
{
    auto progress = std::make_unique<DriveWalkProgress>();
    // Declared after progress, box is destroyed first and cuts its connection while the sender
    // still lives.
    WalkBox box(progress.get());
    auto walking = gather(std::move(entries), std::move(loader), pause, progress.get());
    Result result = co_await walking;
    box.close(1000);
    co_return result;
}

QCoro::Task<bool> DriveFolderWalk::showListLoading(PageStep step)
{
    auto progress = std::make_unique<DriveWalkProgress>();
    WalkBox box(progress.get());
    int count = 0;
    // Each step gets the count so far and returns the new total, with false when no more is to
    // come; count is replaced, not added to.
    while (true) {
        auto stepping = step(count, progress->stopped());
        const std::pair<int, bool> got = co_await stepping;
        count = got.first;
        progress->setFound(count);
        if (!got.second || progress->stopped())
            break;
    }
    box.close(500);
    co_return progress->stopped();
}
