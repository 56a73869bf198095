/*
 * Lets a user walk folders supplied by a loader, and supplies such a loader for the local disks.
 * Opening a folder awaits the loader, sorts the entries, pushes the folder on the stack and fills
 * the list from it; going up pops the stack and fills the list from what the parent still holds.
 * Listings sit behind shared pointers, so a folder on the stack and its row in the parent can use
 * the same one. Each load takes a generation ticket, and its result is dropped once a newer
 * request or a move to another folder makes that ticket stale.
 */
#include "store/drives/dir_browser.h"

#include "entity/local_file_config.h"
#include "manager/image_source.h"
#include "platform/volumes.h"
#include "quillon/manager/popup.h"
#include "store/playback/download_src_controller.h"
#include "store/playlists/song_list_rules.h"
#include "store/sources/src_store.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

// ---------------------------------------------------------------- stack

MyDirStack_c::MyDirStack_c(MyDirEntity_c root)
{
    // The root goes in here and up() refuses to remove it, so current() always has an element to
    // return.
    m_stack << std::move(root);
}

void MyDirStack_c::open(MyDirEntity_c folder, double scrollOffset)
{
    // The offset belongs to the list being left, not to the folder being opened; it rides in the
    // opened entry until up() pops that entry.
    folder.scrollOffset = scrollOffset;
    m_stack << std::move(folder);
}

MyDirEntity_c &MyDirStack_c::parentOfCurrent()
{
    return m_stack.size() >= 2 ? m_stack[m_stack.size() - 2] : m_stack.last();
}

std::optional<double> MyDirStack_c::up()
{
    // None tells the caller that nothing was popped, which differs from 0, the top of the parent's
    // list.
    if (isRoot())
        return std::nullopt;
    const MyDirEntity_c popped = m_stack.takeLast();
    return popped.scrollOffset.value_or(0);
}

// ---------------------------------------------------------------- browser

namespace {

// detach() takes void tasks
template<typename T> QCoro::Task<> dropResult(QCoro::Task<T> task)
{
    // The task is a by-value parameter, so it lives in this coroutine's frame until it has
    // finished.
    co_await std::move(task);
}

QString coverUrl(const MyDirEntity_c &e)
{
    // An entry's own icon wins over its song's cover; with neither the role gets an empty string.
    if (e.icon)
        return WvnImageSource_c::url(*e.icon);
    if (e.song && !e.song->icon.src.isEmpty())
        return WvnImageSource_c::url(MySrcImage_c::fromMySrc(e.song->icon));
    return QString();
}

} // namespace

QList<MyListRole_c<MyDirEntity_c>> MyDirBrowser::roles()
{
    using E = MyDirEntity_c;
    return {{"name", [](const E &e) { return QVariant(e.name); }},
        {"entryId", [](const E &e) { return QVariant(e.entryId); }},
        {"isFile", [](const E &e) { return QVariant(e.isFile()); }},
        {"hasSong", [](const E &e) { return QVariant(e.song.has_value()); }},
        {"countTag", [](const E &e) { return QVariant(e.countTag().value_or(QString())); }},
        // the second line: the song's artist, else where the entry lives
        {"subtitle", [](const E &e) { return QVariant(e.song ? e.song->artist : e.entryId); }},
        {"cover", [](const E &e) { return QVariant(coverUrl(e)); }},
        // a category's first song's cover as a locator, empty without songs
        {"firstCover", [](const E &e) {
             // The order of these tests matters: songs is null until a folder has been loaded, and
             // first() needs a list that is not empty.
             return QVariant(e.isFile() || !e.songs || e.songs->isEmpty()
                     ? QString()
                     : WvnSongListRules::cover(e.songs->first()).toString());
         }},
        // a folder shows its first song's cover over the folder picture
        {"folderCover", [](const E &e) {
             if (e.isFile() || !e.songs || e.songs->isEmpty())
                 return QVariant(QString());
             const SongEntity_c &first = e.songs->first();
             return QVariant(first.icon.src.isEmpty() ? QString()
                                                      : WvnImageSource_c::url(MySrcImage_c::fromMySrc(first.icon)));
         }}};
}

MyDirBrowser::MyDirBrowser(MyDirEntity_c root, Loader loader, Options options, QObject *parent)
    : QObject(parent)
    , m_loader(std::move(loader))
    , m_options(std::move(options))
    , m_stack(std::move(root))
    , m_list(std::make_unique<MyListStore<MyDirEntity_c>>(roles(), QList<MyDirEntity_c>()))
{
    m_list->setAdapter(this);
}

MyDirBrowser::~MyDirBrowser()
{
    m_list.reset(); // the list goes before its hooks
}

QString MyDirBrowser::folderPath() const
{
    // With root, "A" and "B" on the stack, EntryId gives the id of "B" while SecondName stays at
    // "A" however deep the user goes.
    return m_options.path == PathStyle::EntryId ? m_stack.currentId() : m_stack.secondName();
}

MyListHooks_c MyDirBrowser::hooks() const
{
    MyListHooks_c h;
    h.onItemTap = true;
    h.onItemMenu = MyListCtrlBtnState_e::Hide;
    h.onReflush = MyListEventState_e::Enable;
    h.onRemoveDoItemTip = true;
    h.onEditOpen = MyListCtrlBtnState_e::Hide;
    h.onEditSave = MyListCtrlBtnState_e::Hide;
    h.enableCheck = true;
    h.enableDrop = false;
    h.showBtnTipCount = false;
    return h;
}

QCoro::Task<std::optional<QList<MyDirEntity_c>>> MyDirBrowser::loadChildren(MyDirEntity_c folder)
{
    auto loading = m_loader(std::move(folder));
    std::optional<QList<MyDirEntity_c>> entries = co_await loading;
    // A failed read stays apart from an empty folder: none is passed on as none, and an empty list
    // goes through the sort as a valid result.
    if (!entries)
        co_return std::nullopt;
    co_return MyDirEntity_c::sortList(std::move(*entries));
}

void MyDirBrowser::show(const MyDirEntity_c &folder)
{
    // A folder without a listing shows no rows. The signal also announces the path, the root flag
    // and the loading flag, so callers update the stack and m_loading before they call this.
    m_list->update_list(folder.children ? *folder.children : QList<MyDirEntity_c>());
    emit folderChanged();
}

QCoro::Task<bool> MyDirBrowser::init()
{
    // The browser may be destroyed while the load is awaited. This token is a local of the
    // coroutine, so it can still be asked afterwards when the members cannot.
    const auto alive = m_alive.watch();
    const Generation::Ticket ticket = m_generation.next();
    m_loading = true;
    m_list->setIsAllShimmer(true);
    emit folderChanged();
    auto loading = loadChildren(m_stack.entries().first());
    std::optional<QList<MyDirEntity_c>> entries = co_await loading;
    // The alive test comes first because m_generation is itself a member; a stale result leaves
    // without touching the list or the stack.
    if (!alive || !m_generation.isCurrent(ticket))
        co_return false;
    m_loading = false;
    m_list->setIsAllShimmer(false, false);
    if (!entries) {
        if (!m_options.loadFailedTip.isEmpty())
            MyPopup::showSWinToast(m_options.loadFailedTip);
        m_list->notify();
        emit folderChanged();
        co_return false;
    }
    // The entries read are the root's, so they are stored only while current() is the root;
    // otherwise they would land in a deeper folder.
    if (m_stack.isRoot()) {
        MyDirEntity_c &root = m_stack.current();
        root.children = std::make_shared<QList<MyDirEntity_c>>(std::move(*entries));
        show(root);
    }
    co_return true;
}

QCoro::Task<bool> MyDirBrowser::openFolder(int index)
{
    if (index < 0 || index >= m_list->count())
        co_return false;
    // A copy, because the list's rows can change during the await below. The index is checked
    // again before it is used on the parent.
    MyDirEntity_c folder = m_list->list()[index];
    if (folder.isFile())
        co_return false;
    // Taken before the await: the view can report other offsets while the folder loads, and going
    // up should return to where the user opened it.
    const double offset = m_offset;
    // Null children mean never loaded. A folder loaded and found empty has a list that is not
    // null, so it opens without asking the loader again.
    if (!folder.children) {
        const auto alive = m_alive.watch();
        const Generation::Ticket ticket = m_generation.next();
        m_loading = true;
        emit folderChanged();
        auto loading = loadChildren(folder);
        std::optional<QList<MyDirEntity_c>> entries = co_await loading;
        if (!alive || !m_generation.isCurrent(ticket))
            co_return false; // the user moved on meanwhile
        m_loading = false;
        if (!entries) {
            if (!m_options.loadFailedTip.isEmpty())
                MyPopup::showSWinToast(m_options.loadFailedTip);
            emit folderChanged();
            co_return false;
        }
        // The songs are copied out before the entries are moved into the shared list, and they
        // keep the sorted order, which becomes the play order.
        QList<SongEntity_c> songs;
        for (const MyDirEntity_c &e : *entries)
            if (e.song)
                songs << *e.song;
        folder.children = std::make_shared<QList<MyDirEntity_c>>(std::move(*entries));
        folder.songs = std::make_shared<QList<SongEntity_c>>(std::move(songs));
        // the row keeps what was loaded: going back in shows it without loading again
        MyDirEntity_c &parent = m_stack.current();
        // The index comes from the displayed list, so the id confirms that the parent's row at
        // that place is the same folder. Without a match the row stays unloaded, and a later visit
        // reads the folder again.
        if (parent.children && index < parent.children->size() && (*parent.children)[index].entryId == folder.entryId)
            (*parent.children)[index] = folder;
    }
    // A folder with a kept listing opens without taking a ticket, so a load still running for
    // another folder has to be made stale here.
    m_generation.invalidate();
    m_stack.open(folder, offset);
    show(m_stack.current());
    m_offset = 0;
    // Sent after show(), so the offset applies to the new rows rather than to those being
    // replaced.
    emit scrollOffsetRequested(0);
    co_return true;
}

void MyDirBrowser::resetRoot(MyDirEntity_c root)
{
    m_generation.invalidate(); // a folder still loading belongs to the old root
    m_loading = false;
    m_stack = MyDirStack_c(std::move(root));
    m_offset = 0;
    // No loader runs here: a root that comes without children shows an empty list until init() or
    // a refresh reads it.
    show(m_stack.current());
}

void MyDirBrowser::onFolderUpTap()
{
    const std::optional<double> offset = m_stack.up();
    if (!offset) {
        if (m_loading) { // a folder being opened is no longer wanted
            m_generation.invalidate();
            m_loading = false;
            emit folderChanged();
        }
        return;
    }
    m_generation.invalidate(); // a folder still loading is no longer wanted
    m_loading = false;
    show(m_stack.current());
    // Kept as well as sent to the view, so that a folder opened before the view reports back
    // stores the right offset. A folder opened at 240 brings its parent back to 240.
    m_offset = *offset;
    emit scrollOffsetRequested(*offset);
}

bool MyDirBrowser::backRequested()
{
    if (m_stack.isRoot())
        return true;
    onFolderUpTap();
    return false;
}

void MyDirBrowser::reload()
{
    detach(dropResult(m_list->reflushDo()), "MyDirList.reload");
}

void MyDirBrowser::onItemTap(int index)
{
    if (index < 0 || index >= m_list->count())
        return;
    const MyDirEntity_c &e = m_list->list()[index];
    if (!e.isFile()) {
        detach(dropResult(openFolder(index)), "MyDirList.openFolder");
        return;
    }
    if (!e.song || !m_options.onPlay)
        return;
    // init() fills the root's children but not its songs, so this list can be null; the tapped
    // song is then played as a list of one.
    const QList<SongEntity_c> songs = m_stack.current().songs ? *m_stack.current().songs : QList<SongEntity_c>{*e.song};
    // The player needs a place among the songs, not the row: with two folders above three songs,
    // row 3 is song 1. Name, number of sources and first source must agree; of several equal songs
    // the last is taken, and 0 stands if none matches.
    int at = 0;
    for (int i = 0; i < songs.size(); ++i)
        if (songs[i].name == e.song->name && songs[i].audio.size() == e.song->audio.size()
            && (songs[i].audio.isEmpty() || songs[i].audio.first().src == e.song->audio.first().src))
            at = i;
    m_options.onPlay(songs, at);
}

QString MyDirBrowser::onRemoveDoItemTip(int index)
{
    return index >= 0 && index < m_list->count() ? m_list->list()[index].name : QString();
}

void MyDirBrowser::downloadSelected()
{
    m_list->ensureEditOpen();
    if (m_list->checkCount() == 0) {
        MyPopup::showSWinToast(QStringLiteral("请选择要下载的歌曲"));
        return;
    }
    QList<MyDirEntity_c> selected;
    // Checked positions outside the present rows are skipped, so the lookup stays within the list.
    for (int i : m_list->checkList())
        if (i >= 0 && i < m_list->count())
            selected << m_list->list()[i];
    const QList<SongEntity_c> songs = MyDirEntity_c::downloadable(selected);
    // The hook replaces the source store's queue rather than adding to it, so songs are never
    // handed to both.
    if (m_options.onDownload)
        m_options.onDownload(songs);
    else if (SrcStore *store = SrcStore::to())
        store->getDownloadController()->addDownloadSongList(songs);
}

QCoro::Task<std::optional<QList<MyListMenuItem_c>>> MyDirBrowser::onMenuTap(QList<MyListMenuItem_c> entries, bool)
{
    // Without downloads the menu goes back unchanged.
    if (!m_options.enableDownload)
        co_return entries;
    MyListMenuItem_c download;
    download.title = QStringLiteral("下载");
    download.icon = QStringLiteral("download");
    download.depict = QStringLiteral("下载选中的网络歌曲");
    // The menu row can outlive the browser that made it, so its action asks this token before it
    // touches the browser.
    const auto alive = m_alive.watch();
    download.action = [this, alive] {
        if (alive)
            downloadSelected();
    };
    entries.prepend(download);
    co_return entries;
}

QCoro::Task<bool> MyDirBrowser::onReflush()
{
    // the current folder read again; entries of folders below are dropped
    const auto alive = m_alive.watch();
    // A refresh takes a ticket like any other load, so moving to another folder meanwhile discards
    // it. On failure the old listing stays in place.
    const Generation::Ticket ticket = m_generation.next();
    auto loading = loadChildren(m_stack.current());
    std::optional<QList<MyDirEntity_c>> entries = co_await loading;
    if (!alive || !m_generation.isCurrent(ticket) || !entries)
        co_return false;
    MyDirEntity_c &current = m_stack.current();
    // Noted before the listing is stored, because afterwards children is set in both cases and the
    // parent's row could no longer be told to need linking.
    const bool shared = bool(current.children);
    QList<SongEntity_c> songs;
    for (const MyDirEntity_c &e : *entries)
        if (e.song)
            songs << *e.song;
    // into the lists the parent's row shares with the stack: going up and back in then
    // shows what this read found, not the listing from before
    if (shared) {
        *current.children = std::move(*entries);
    } else {
        current.children = std::make_shared<QList<MyDirEntity_c>>(std::move(*entries));
    }
    // Tested apart from children, since after init() the root has children but no songs list.
    if (current.songs)
        *current.songs = std::move(songs);
    else
        current.songs = std::make_shared<QList<SongEntity_c>>(std::move(songs));
    if (!shared && m_stack.entries().size() >= 2) {
        // a folder that had failed to load: its row in the parent takes the lists now
        MyDirEntity_c &parent = m_stack.parentOfCurrent();
        if (parent.children)
            for (MyDirEntity_c &row : *parent.children)
                if (row.entryId == current.entryId) {
                    // The row takes the same pointers, not copies, so the next refresh can write
                    // through them and reach the row too.
                    row.children = current.children;
                    row.songs = current.songs;
                }
    }
    show(current);
    co_return true;
}

void MyDirBrowser::forgetLoaded(const QString &folderId)
{
    // its row keeps no listing: opening it again reads it anew
    for (const MyDirEntity_c &open : m_stack.entries()) {
        if (!open.children)
            continue;
        // The stack entries are const here, but the rows lie behind a shared pointer and can still
        // be changed. Resetting a row's pointers drops only that row's hold; an entry on the stack
        // with the same lists keeps them.
        for (MyDirEntity_c &row : *open.children)
            if (row.entryId == folderId) {
                row.children.reset();
                row.songs.reset();
            }
    }
}

// ---------------------------------------------------------------- local disks

namespace {

const QRegularExpression &audioPattern()
{
    // Built once, on first use. Extensions a and b would give (?:a|b)$, so only the end of a name
    // counts, in upper or lower case.
    static const QRegularExpression re(QStringLiteral("(?:%1)$").arg(WvnLocalFileConfig_c::defaultFileEXT.join(u'|')),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

MyDirEntity_c entryOf(const QFileInfo &info)
{
    MyDirEntity_c e;
    e.entryId = info.absoluteFilePath();
    // The file name is empty for "/" and for a path ending in a slash; the full path then serves
    // as the name.
    e.name = info.fileName().isEmpty() ? e.entryId : info.fileName();
    e.kind = info.isDir() ? MyDirType_e::Dir : MyDirType_e::File;
    // A folder whose name ends like an audio file gets no song. The title drops only the last
    // extension: "a.b.mp3" becomes "a.b". Id 0 is provisional, as the folder listing numbers its
    // songs itself.
    if (!info.isDir() && audioPattern().match(info.fileName()).hasMatch()) {
        SongEntity_c song(0, info.completeBaseName(), QString());
        song.audio = {SongAudioSrc_c(e.entryId, SongAudioSrcInfo_c(MySrcType_e::Local))};
        e.song = std::move(song);
    }
    return e;
}

} // namespace

bool MyLocalDirLoader::isSongFile(const QString &name)
{
    return audioPattern().match(name).hasMatch();
}

MyDirEntity_c MyLocalDirLoader::root()
{
    MyDirEntity_c r;
    // load() recognises this id and answers with the storage places instead of reading the
    // directory.
    r.entryId = QStringLiteral("/");
    r.name = MyDirEntity_c::rootName;
    r.kind = MyDirType_e::Dir;
    return r;
}

std::optional<QList<MyDirEntity_c>> MyLocalDirLoader::list(const QString &folder)
{
    const QDir dir(folder);
    // A missing or unreadable folder gives none, so the browser can report a failure instead of
    // showing an empty folder.
    if (!dir.exists() || !QFileInfo(folder).isReadable())
        return std::nullopt;
    // Symbolic links are left out, so a link back to a parent folder cannot open an endless chain.
    // Hidden entries are absent because QDir::Hidden is not asked for.
    const QFileInfoList infos = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    QList<MyDirEntity_c> out;
    out.reserve(infos.size());
    qint64 songs = 0;
    for (const QFileInfo &info : infos) {
        MyDirEntity_c e = entryOf(info);
        // ids of a listing's songs: 1000000 and up in listing order, anew in every folder
        if (e.song)
            e.song->sid = 1000000 + songs++;
        out << std::move(e);
    }
    return out;
}

std::optional<QList<MyDirEntity_c>> MyLocalDirLoader::list(const QStringList &roots)
{
    QList<MyDirEntity_c> out;
    for (const QString &r : roots) {
        const QFileInfo info(r);
        // Places that are not directories are skipped without failing the rest, so this overload
        // may return an empty list but never none.
        if (!info.isDir())
            continue;
        MyDirEntity_c e = entryOf(info);
        // A path ending in "/0" would show a bare "0", so it gets a readable label; the entry's id
        // keeps the real path.
        if (info.fileName() == QStringLiteral("0"))
            e.name = QStringLiteral("本地存储");
        out << std::move(e);
    }
    return out;
}

QCoro::Task<std::optional<QList<MyDirEntity_c>>> MyLocalDirLoader::load(MyDirEntity_c folder)
{
    const QString id = folder.entryId;
    // The directory is read on a pool thread, which keeps a slow disk from blocking the caller.
    // The lambda captures only a copy of the id, so it shares no state with the browser.
    auto work = QtConcurrent::run([id]() -> std::optional<QList<MyDirEntity_c>> {
        if (id == QStringLiteral("/")) {
            // the places a user keeps files, not the system's root
            QStringList roots = Volumes::scanRoots().value_or(QStringList());
            if (roots.isEmpty())
                roots << QStringLiteral("/");
            return list(roots);
        }
        return list(id);
    });
    co_return co_await work;
}
