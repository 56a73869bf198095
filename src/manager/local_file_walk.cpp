#include "manager/local_file_walk.h"

#include "platform/volumes.h"
#include "quillon/util/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

    // Where a link leads, unless it is a way out: into the system's folders, or up to
    // a chosen folder or one of its ancestors (a link to "/" in the music folder would
    // walk the whole machine). Empty for a way out.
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
    // folder is walked once, by its identity on disk, and known by its real path.
    void walkFolder(const QString &start, const QString &startReal, const struct stat &startStat)
    {
        if (!m_visited.insert({startStat.st_dev, startStat.st_ino}).second)
            return;
        struct Folder {
            QString path;
            QString real;
        };
        std::vector<Folder> stack{{start, startReal}};
        while (!stack.empty() && !cancelled()) {
            const Folder folder = std::move(stack.back());
            stack.pop_back();
            const QByteArray encoded = QFile::encodeName(folder.path);
            DIR *dir = ::opendir(encoded.constData());
            if (!dir) {
                m_result.failures.push_back({errnoText(errno), folder.path});
                continue;
            }
            const int fd = ::dirfd(dir);
            std::vector<std::pair<QByteArray, unsigned char>> names;
            errno = 0;
            while (const dirent *d = ::readdir(dir)) {
                if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
                    names.emplace_back(d->d_name, d->d_type);
            }
            if (errno != 0)
                m_result.failures.push_back({errnoText(errno), folder.path});
            std::sort(names.begin(), names.end());
            std::vector<Folder> folders;
            for (const auto &[name, type] : names) {
                struct stat st;
                // links followed; a broken link is neither file nor folder
                if (::fstatat(fd, name.constData(), &st, 0) != 0)
                    continue;
                const QString path = childPath(folder.path, QFile::decodeName(name));
                bool link = type == DT_LNK;
                if (type == DT_UNKNOWN) {
                    struct stat own;
                    link = ::fstatat(fd, name.constData(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
                }
                if (S_ISREG(st.st_mode)) {
                    if (link && linkTarget(path).isEmpty())
                        continue;
                    addFile(path, folder.path, st);
                } else if (S_ISDIR(st.st_mode)) {
                    if (WvnLocalFileWalk::isIgnored(path, m_ignore))
                        continue;
                    const QString real = link ? linkTarget(path) : childPath(folder.real, QFile::decodeName(name));
                    if (real.isEmpty() || MyFiles::isSystemPath(real))
                        continue;
                    if (m_visited.insert({st.st_dev, st.st_ino}).second)
                        folders.push_back({path, real});
                }
            }
            ::closedir(dir);
            for (auto it = folders.rbegin(); it != folders.rend(); ++it)
                stack.push_back(std::move(*it));
        }
    }

    const WvnLocalFileWalk::Request &m_request;
    const QStringList m_ignore;
    const WvnLocalFileWalk::Progress &m_progress;
    const WvnLocalFileWalk::CancelFlag &m_cancel;
    QStringList m_chosen; // the real paths of the folders to walk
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
