/*
 * Fills a paged folder list from one cloud drive and carries out its searches, renames, new
 * folders and deletes through AliDrivePlugin_c. The base list asks page() for entries; page()
 * joins the folder's listing, fetched by id, with the song-info file, found by the path of folder
 * names. Each of these operations gives up at once on an empty drive id. The coroutines can
 * outlive the list, so those that touch members after a wait take a watch from m_alive before it
 * and check it afterwards.
 */
#include "plugin/aliDrive/ali_drive_folder_list.h"

#include "plugin/aliDrive/ali_drive_plugin.h"
#include "plugin/aliDrive/ali_drive_upload.h"
#include "store/drives/drive_names.h"

namespace {

MyDirBrowser::Options aliOptions()
{
    MyDirBrowser::Options o;
    o.enableDownload = true;
    return o;
}

// Gives page() a task of the same type when there is no song-info file to read, so both arms of
// its conditional match.
QCoro::Task<DriveSongsInfo_c> noSongsInfo()
{
    co_return DriveSongsInfo_c{};
}

} // namespace

MyDirEntity_c AliDriveFolderList::root()
{
    MyDirEntity_c r;
    r.entryId = QStringLiteral("root");
    r.name = MyDirEntity_c::rootName;
    r.kind = MyDirType_e::Dir;
    return r;
}

QString AliDriveFolderList::getDirPath(const QList<MyDirEntity_c> &stack)
{
    QString p = QStringLiteral("/");
    for (qsizetype i = 1; i < stack.size(); ++i)
        p += stack[i].name + u'/';
    return p;
}

AliDriveFolderList::AliDriveFolderList(QString driveId, std::function<QCoro::Task<>()> upload, QObject *parent)
    : PagedFolderList(
          root(),
          [this](MyDirEntity_c folder, std::optional<QString> marker, int size) {
              // The base is built before m_driveId, so page() must not run until construction is
              // over.
              return page(std::move(folder), std::move(marker), size);
          },
          Paging{20, 100, std::chrono::milliseconds(400)},
          DriveOptions{aliOptions(), DriveFolderOps{}, true, std::chrono::milliseconds(400)}, parent)
    , m_driveId(std::move(driveId))
{
    DriveFolderOps ops;
    ops.rename = [this](MyDirEntity_c e, QString from, QString to) { return renameEntry(std::move(e), from, to); };
    ops.createDir = [this](QString name) { return createDir(std::move(name)); };
    ops.remove = [this](QList<int> checks) { return removeChecked(std::move(checks)); };
    ops.upload = std::move(upload);
    setOps(std::move(ops));
    setSearch([this](QString text) -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
        if (m_driveId.isEmpty())
            co_return std::nullopt;
        // Members are read before the wait only, so this search needs no watch on m_alive.
        auto asking = AliDrivePlugin_c::to().search(m_driveId, AliDrivePlugin_c::searchQuery(text));
        const std::optional<AliDrivePage_c> found = co_await asking;
        if (!found)
            co_return std::nullopt;
        co_return found->entries;
    });
}

QString AliDriveFolderList::folderPath() const
{
    // the folders' names: their ids mean nothing to a reader
    QString path;
    for (const MyDirEntity_c &e : m_above + stack().entries())
        path += e.name + u'/';
    return path;
}

std::unique_ptr<PagedFolderList> AliDriveFolderList::makeSearchList() const
{
    auto list = std::make_unique<AliDriveFolderList>(m_driveId);
    // The open folder is left off because the new list starts on it: a stack of root, A, B gives
    // root, A here, and pathOf() then meets B once.
    list->m_above = m_above + stack().entries().mid(0, stack().entries().size() - 1);
    list->startAt(*this);
    return list;
}

// Finds a folder's path by id, first along the open chain, then among the current folder's loaded
// children. With root, Music, Live open, Music gives "/Music/" and a child 2020 of Live gives
// "/Music/Live/2020/". On nullopt page() does without the song-info file.
std::optional<QString> AliDriveFolderList::pathOf(const MyDirEntity_c &folder) const
{
    const QList<MyDirEntity_c> s = m_above + stack().entries();
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i].entryId == folder.entryId)
            return getDirPath(s.mid(0, i + 1));
    // a folder opened from the one shown
    const MyDirEntity_c &now = stack().current();
    if (now.children)
        for (const MyDirEntity_c &e : *now.children)
            if (e.entryId == folder.entryId)
                return getDirPath(s) + folder.name + u'/';
    return std::nullopt;
}

QCoro::Task<std::optional<DrivePage_c>> AliDriveFolderList::page(MyDirEntity_c folder, std::optional<QString> marker,
                                                                 int size)
{
    if (m_driveId.isEmpty())
        co_return std::nullopt;
    const auto alive = m_alive.watch();
    const QString driveId = m_driveId;
    // Later pages skip the file: the songs read with the first page stay in m_songlistInfo for
    // them.
    const std::optional<QString> path = marker ? std::nullopt : pathOf(folder);
    // both at once on a first page: the song-info file and the listing
    auto reading = path ? AliDriveUploadDrive::tryReadSongsInfo(driveId, *path) : noSongsInfo();
    auto listing = AliDrivePlugin_c::to().getFileList(driveId, folder.entryId, marker, size);
    const DriveSongsInfo_c info = co_await reading;
    std::optional<AliDrivePage_c> got = co_await listing;
    // Checked before m_songlistInfo is touched, as the list may have been destroyed during either
    // wait.
    if (!alive || !got)
        co_return std::nullopt;
    QHash<QString, SongEntity_c> &known = m_songlistInfo[folder.entryId];
    for (const SongEntity_c &s : info.songs)
        if (!s.audio.isEmpty() && !s.audio.first().src.isEmpty())
            known.insert(s.audio.first().src, s);
    for (MyDirEntity_c &e : got->entries) {
        if (!e.song || e.song->audio.isEmpty())
            continue;
        const auto it = known.constFind(e.song->audio.first().src);
        if (it == known.constEnd())
            continue;
        // An artist from the listing wins, while the lyric is taken from the song-info file in
        // either case.
        if (e.song->artist.isEmpty()) {
            e.song->artist = it->artist;
            e.song->info.artist = it->artist;
        }
        e.song->lyric = it->lyric;
    }
    co_return DrivePage_c{got->entries, got->nextMarker};
}

QCoro::Task<bool> AliDriveFolderList::renameEntry(MyDirEntity_c entry, QString, QString newName)
{
    if (m_driveId.isEmpty())
        co_return false;
    const auto alive = m_alive.watch();
    auto asking = AliDrivePlugin_c::to().updateFile(m_driveId, entry.entryId, newName);
    if (!co_await asking)
        co_return false;
    if (alive)
        reload();
    co_return true;
}

QCoro::Task<bool> AliDriveFolderList::createDir(QString name)
{
    if (m_driveId.isEmpty())
        co_return false;
    const auto alive = m_alive.watch();
    // The open folder's id is read before the wait, so later navigation doesn't change where the
    // folder is made.
    auto making = AliDrivePlugin_c::to().createDir(m_driveId, name, stack().currentId());
    const auto made = co_await making;
    if (!made)
        co_return false;
    if (alive)
        reload();
    co_return true;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> AliDriveFolderList::removeChecked(QList<int> checks)
{
    if (m_driveId.isEmpty())
        co_return MyListCtrlBehavior_e::SaveAndUpdate;
    const auto alive = m_alive.watch();
    std::sort(checks.begin(), checks.end());
    // ids, not rows: the list may change while a delete is under way
    QStringList ids;
    for (int i : checks)
        if (i >= 0 && i < store().count())
            ids << store().list()[i].entryId;
    const QString driveId = m_driveId;
    // Deletes run one at a time from the last row up: checks 1 and 4 delete row 4 first. A refused
    // delete keeps its row and the rest go on.
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        auto removing = AliDrivePlugin_c::to().deleteFile(driveId, *it);
        const bool removed = co_await removing;
        if (!alive)
            co_return std::nullopt;
        if (!removed)
            continue;
        QList<MyDirEntity_c> rows = store().list();
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].entryId == *it) {
                rows.removeAt(i);
                break;
            }
        // The folder's loaded children are kept in step with the store, since pathOf() looks
        // folders up in them.
        const MyDirEntity_c &now = stack().current();
        if (now.children)
            now.children->removeIf([&](const MyDirEntity_c &e) { return e.entryId == *it; });
        store().update_list(rows);
    }
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}
