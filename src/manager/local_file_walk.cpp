#include "manager/local_file_walk.h"

#include "platform/volumes.h"
#include "quillon/util/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FolderId = std::pair<dev_t, ino_t>;

qint64 changeTimeMs(const struct stat &st)
{
    return qint64(st.st_ctim.tv_sec) * 1000 + qint64(st.st_ctim.tv_nsec) / 1000000;
}

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString nameOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// The path with every link resolved; empty when it cannot be resolved.
QString realPathOf(const QString &path)
{
    char *real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real)
        return QString();
    const QString out = QFile::decodeName(real);
    std::free(real);
    return out;
}

QString childPath(const QString &folder, const QString &name)
{
    return folder == QLatin1String("/") ? folder + name : folder + u'/' + name;
}

// One folder's entries as read from disk, by name: regular files and folders, links
// followed. Nothing of it depends on the path the walk reached the folder by.
struct Listing {
    struct Entry {
        QString name;
        struct stat st;
        bool link = false;
        // where a file link or a folder leads, by its real path; empty for a way out (a
        // link into the system's folders, or up to a chosen folder or one of its
        // ancestors: a link to "/" in the music folder would walk the whole machine)
        QString real;
    };
    int openError = 0;
    int readError = 0;
    std::vector<Entry> entries;
};

// Reads the folders below the walk's starts ahead of it, each once, on the pool's
// threads: listing a folder is mostly waiting on the system, and the walk would read
// them one after the other. The walk takes each folder's entries in its own order; one
// that nobody began reading it reads itself, so it never waits on a queued task.
class ReadAhead : public std::enable_shared_from_this<ReadAhead> {
public:
    ReadAhead(QStringList chosen, QStringList ignore, WvnLocalFileWalk::CancelFlag cancel)
        : m_chosen(std::move(chosen))
        , m_ignore(std::move(ignore))
        , m_cancel(std::move(cancel))
    {
    }

    void readFrom(const FolderId &id, const QString &real) { queue(id, real); }

    // The folder's entries, read here unless they are being read or were read already.
    std::shared_ptr<const Listing> take(const FolderId &id, const QString &real)
    {
        std::shared_ptr<Slot> slot;
        bool mine = false;
        {
            std::unique_lock lock(m_mutex);
            auto it = m_slots.find(id);
            if (it == m_slots.end())
                it = m_slots.emplace(id, std::make_shared<Slot>()).first;
            slot = it->second;
            mine = slot->state == Slot::Queued;
            if (mine)
                slot->state = Slot::Reading; // its task finds it taken
            else
                m_read.wait(lock, [&slot] { return slot->state == Slot::Read; });
        }
        if (mine)
            read(*slot, real);
        // the walk takes each folder once: it holds the entries no longer than it needs them
        std::unique_lock lock(m_mutex);
        return std::exchange(slot->listing, nullptr);
    }

    void stop() { m_stopped = true; }

private:
    struct Slot {
        enum State { Queued, Reading, Read } state = Queued;
        std::shared_ptr<const Listing> listing;
    };

    bool stopped() const
    {
        return m_stopped.load(std::memory_order_relaxed) || (m_cancel && m_cancel->load(std::memory_order_relaxed));
    }

    void queue(const FolderId &id, const QString &real)
    {
        std::shared_ptr<Slot> slot;
        {
            std::lock_guard lock(m_mutex);
            auto [it, added] = m_slots.emplace(id, nullptr);
            if (!added)
                return;
            it->second = slot = std::make_shared<Slot>();
        }
        QThreadPool::globalInstance()->start([self = shared_from_this(), slot, real] {
            {
                std::lock_guard lock(self->m_mutex);
                if (slot->state != Slot::Queued)
                    return;
                slot->state = Slot::Reading;
            }
            self->read(*slot, real);
        });
    }

    // Reads the folder into its slot and queues the folders in it.
    void read(Slot &slot, const QString &real)
    {
        auto listing = std::make_shared<Listing>();
        if (!stopped())
            list(real, *listing);
        for (const Listing::Entry &e : listing->entries)
            if (S_ISDIR(e.st.st_mode) && !e.real.isEmpty() && !stopped()
                && !WvnLocalFileWalk::isIgnored(e.real, m_ignore))
                queue({e.st.st_dev, e.st.st_ino}, e.real);
        {
            std::lock_guard lock(m_mutex);
            slot.listing = std::move(listing);
            slot.state = Slot::Read;
        }
        m_read.notify_all();
    }

    void list(const QString &real, Listing &out) const
    {
        DIR *dir = ::opendir(QFile::encodeName(real).constData());
        if (!dir) {
            out.openError = errno;
            return;
        }
        const int fd = ::dirfd(dir);
        std::vector<std::pair<QByteArray, unsigned char>> names;
        errno = 0;
        while (const dirent *d = ::readdir(dir)) {
            if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
                names.emplace_back(d->d_name, d->d_type);
        }
        out.readError = errno;
        std::sort(names.begin(), names.end());
        out.entries.reserve(names.size());
        for (const auto &[name, type] : names) {
            Listing::Entry e;
            // links followed; a broken link is neither file nor folder
            if (::fstatat(fd, name.constData(), &e.st, 0) != 0)
                continue;
            if (!S_ISREG(e.st.st_mode) && !S_ISDIR(e.st.st_mode))
                continue;
            e.name = QFile::decodeName(name);
            e.link = type == DT_LNK;
            if (type == DT_UNKNOWN) {
                struct stat own;
                e.link = ::fstatat(fd, name.constData(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
            }
            const QString child = childPath(real, e.name);
            if (e.link)
                e.real = linkTarget(child);
            else if (S_ISDIR(e.st.st_mode))
                e.real = MyFiles::isSystemPath(child) ? QString() : child;
            out.entries.push_back(std::move(e));
        }
        ::closedir(dir);
    }

    // Where a link leads, unless it is a way out. Empty for a way out.
    QString linkTarget(const QString &path) const
    {
        const QString real = realPathOf(path);
        if (real.isEmpty() || MyFiles::isSystemPath(real))
            return QString();
        for (const QString &chosen : m_chosen)
            if (Volumes::isAtOrBelow(chosen, real))
                return QString();
        return real;
    }

    const QStringList m_chosen; // the real paths of the folders to walk
    const QStringList m_ignore;
    const WvnLocalFileWalk::CancelFlag m_cancel;
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;
    std::condition_variable m_read;
    std::map<FolderId, std::shared_ptr<Slot>> m_slots;
};

class Walker {
public:
    Walker(const WvnLocalFileWalk::Request &r, const WvnLocalFileWalk::Progress &p,
           const WvnLocalFileWalk::CancelFlag &c)
        : m_request(r)
        , m_ignore(WvnLocalFileWalk::normaliseIgnorePaths(r.ignorePaths))
        , m_progress(p)
        , m_cancel(c)
    {
    }

    WvnLocalFileWalk::Result run()
    {
        struct Start {
            QString path;
            QString real;
            struct stat st;
        };
        std::vector<Start> starts;
        for (const QString &entry : m_request.entries) {
            const QString path = QDir::cleanPath(entry);
            const QString name = nameOf(path);
            if (name.startsWith(u'$') || (m_request.fullLimit && name.startsWith(u'.')))
                continue;
            if (WvnLocalFileWalk::isIgnored(path, m_ignore))
                continue;
            Start start{path, realPathOf(path), {}};
            if (start.real.isEmpty() || ::stat(QFile::encodeName(path).constData(), &start.st) != 0)
                continue; // a starting entry that is gone gives nothing
            // the system's views of processes and devices hold no music, and some never end
            if (MyFiles::isSystemPath(start.real))
                continue;
            if (S_ISDIR(start.st.st_mode))
                m_chosen.push_back(start.real);
            starts.push_back(std::move(start));
        }
        m_ahead = std::make_shared<ReadAhead>(m_chosen, m_ignore, m_cancel);
        const auto stopped = qScopeGuard([this] { m_ahead->stop(); });
        for (const Start &start : starts) {
            if (cancelled())
                break;
            if (S_ISDIR(start.st.st_mode))
                walkFolder(start.path, start.real, start.st);
            else if (S_ISREG(start.st.st_mode))
                addFile(start.path, QFileInfo(start.path).absolutePath(), start.st);
        }
        if (m_progress)
            m_progress(m_result.seen);
        return std::move(m_result);
    }

private:
    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    // Only the files the configuration accepts are kept; the others are counted.
    void addFile(const QString &path, const QString &folder, const struct stat &st)
    {
        ++m_result.seen;
        if (m_progress && m_result.seen % 512 == 0)
            m_progress(m_result.seen);
        if (WvnLocalFileWalk::isIgnored(path, m_ignore))
            return;
        if (!m_request.config.isAllow_fileEXT(path)) {
            ++m_result.refusedByExtension;
            return;
        }
        if (!m_request.config.isAllow_sizeOf(qint64(st.st_size))) {
            ++m_result.refusedBySize;
            return;
        }
        WvnLocalFileEntry e;
        e.path = path;
        e.folder = folder;
        e.size = qint64(st.st_size);
        e.changeTimeMs = changeTimeMs(st);
        if (m_request.onFile)
            m_request.onFile(e);
        m_result.files.push_back(std::move(e));
    }

    // Depth first; in each folder its files by name, then its folders by name. Each
    // folder is walked once, by its identity on disk, and known by its real path. The
    // folders are read ahead on other threads; they are taken in here in this order.
    void walkFolder(const QString &start, const QString &startReal, const struct stat &startStat)
    {
        const FolderId startId{startStat.st_dev, startStat.st_ino};
        if (!m_visited.insert(startId).second)
            return;
        struct Folder {
            QString path;
            QString real;
            FolderId id;
        };
        m_ahead->readFrom(startId, startReal);
        std::vector<Folder> stack{{start, startReal, startId}};
        while (!stack.empty() && !cancelled()) {
            const Folder folder = std::move(stack.back());
            stack.pop_back();
            const std::shared_ptr<const Listing> listing = m_ahead->take(folder.id, folder.real);
            if (listing->openError != 0) {
                m_result.failures.push_back({errnoText(listing->openError), folder.path});
                continue;
            }
            if (listing->readError != 0)
                m_result.failures.push_back({errnoText(listing->readError), folder.path});
            std::vector<Folder> folders;
            for (const Listing::Entry &e : listing->entries) {
                const QString path = childPath(folder.path, e.name);
                if (S_ISREG(e.st.st_mode)) {
                    if (e.link && e.real.isEmpty())
                        continue;
                    addFile(path, folder.path, e.st);
                } else if (S_ISDIR(e.st.st_mode)) {
                    if (e.real.isEmpty() || WvnLocalFileWalk::isIgnored(path, m_ignore))
                        continue;
                    const FolderId id{e.st.st_dev, e.st.st_ino};
                    if (m_visited.insert(id).second)
                        folders.push_back({path, e.real, id});
                }
            }
            for (auto it = folders.rbegin(); it != folders.rend(); ++it)
                stack.push_back(std::move(*it));
        }
    }

    const WvnLocalFileWalk::Request &m_request;
    const QStringList m_ignore;
    const WvnLocalFileWalk::Progress &m_progress;
    const WvnLocalFileWalk::CancelFlag &m_cancel;
    QStringList m_chosen; // the real paths of the folders to walk
    std::shared_ptr<ReadAhead> m_ahead;
    std::set<FolderId> m_visited;
    WvnLocalFileWalk::Result m_result;
};

} // namespace

WvnLocalFileWalk::Result WvnLocalFileWalk::walk(const Request &request, const Progress &progress,
                                                const CancelFlag &cancel)
{
    return Walker(request, progress, cancel).run();
}

QStringList WvnLocalFileWalk::listRoots(const QStringList &roots, QList<Failure> *failures)
{
    QStringList out;
    for (const QString &root : roots) {
        QDir dir(root);
        if (!dir.exists() || !dir.isReadable()) {
            if (failures)
                failures->push_back({QStringLiteral("cannot list the folder"), root});
            continue;
        }
        const QString base = QDir::cleanPath(root);
        const QStringList names =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names)
            out << (base == QLatin1String("/") ? base + name : base + u'/' + name);
    }
    return out;
}

QStringList WvnLocalFileWalk::normaliseIgnorePaths(const QStringList &ignorePaths)
{
    QStringList out;
    for (const QString &p : ignorePaths) {
        if (p.trimmed().isEmpty())
            continue;
        out << QDir::cleanPath(QDir::fromNativeSeparators(p));
    }
    out.removeDuplicates();
    return out;
}

bool WvnLocalFileWalk::isIgnored(const QString &path, const QStringList &normalisedIgnorePaths)
{
    for (const QString &ignore : normalisedIgnorePaths)
        if (Volumes::isAtOrBelow(path, ignore))
            return true;
    return false;
}
