#include "manager/local_file_walk.h"

#include "platform/volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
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
        for (const QString &entry : m_request.entries) {
            if (cancelled())
                break;
            const QString path = QDir::cleanPath(entry);
            const QString name = nameOf(path);
            if (name.startsWith(u'$') || (m_request.fullLimit && name.startsWith(u'.')))
                continue;
            if (WvnLocalFileWalk::isIgnored(path, m_ignore))
                continue;
            struct stat st;
            if (::stat(QFile::encodeName(path).constData(), &st) != 0)
                continue; // a starting entry that is gone gives nothing
            if (S_ISDIR(st.st_mode))
                walkFolder(path, st);
            else if (S_ISREG(st.st_mode))
                addFile(path, QFileInfo(path).absolutePath(), st);
        }
        if (m_progress)
            m_progress(m_result.seen);
        return std::move(m_result);
    }

private:
    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    void addFile(const QString &path, const QString &folder, const struct stat &st)
    {
        ++m_result.seen;
        if (m_progress && m_result.seen % 512 == 0)
            m_progress(m_result.seen);
        if (WvnLocalFileWalk::isIgnored(path, m_ignore))
            return;
        WvnLocalFileEntry e;
        e.path = path;
        e.folder = folder;
        e.size = qint64(st.st_size);
        e.changeTimeMs = changeTimeMs(st);
        e.allowed = m_request.config.isAllow_fileEXT(path) && m_request.config.isAllow_sizeOf(e.size);
        m_result.files.push_back(std::move(e));
    }

    // Depth first; in each folder its files by name, then its folders by name.
    void walkFolder(const QString &start, const struct stat &startStat)
    {
        if (!m_visited.insert({startStat.st_dev, startStat.st_ino}).second)
            return;
        std::vector<QString> stack{start};
        while (!stack.empty() && !cancelled()) {
            const QString folder = std::move(stack.back());
            stack.pop_back();
            const QByteArray encoded = QFile::encodeName(folder);
            DIR *dir = ::opendir(encoded.constData());
            if (!dir) {
                m_result.failures.push_back({errnoText(errno), folder});
                continue;
            }
            const int fd = ::dirfd(dir);
            std::vector<QByteArray> names;
            errno = 0;
            while (const dirent *d = ::readdir(dir)) {
                if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
                    names.emplace_back(d->d_name);
            }
            if (errno != 0)
                m_result.failures.push_back({errnoText(errno), folder});
            std::sort(names.begin(), names.end());
            std::vector<QString> folders;
            for (const QByteArray &name : names) {
                struct stat st;
                // links followed; a broken link is neither file nor folder
                if (::fstatat(fd, name.constData(), &st, 0) != 0)
                    continue;
                const QString path = folder + u'/' + QFile::decodeName(name);
                if (S_ISREG(st.st_mode)) {
                    addFile(path, folder, st);
                } else if (S_ISDIR(st.st_mode)) {
                    if (WvnLocalFileWalk::isIgnored(path, m_ignore))
                        continue;
                    if (m_visited.insert({st.st_dev, st.st_ino}).second)
                        folders.push_back(path);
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
