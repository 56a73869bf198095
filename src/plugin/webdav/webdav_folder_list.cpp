/*
 * Merges WebDAV folder listings with the song records kept in each folder's info file, and carries
 * out the changes a user makes there. An operation gets the connection's client from the store,
 * sends its request and then brings the rows in line with the server. The open folder's id is read
 * before the first await, because another folder may be open when the answer arrives; rows are
 * refreshed only while the original one is shown. A rename or removal that succeeds on the server
 * is followed up in the info file, so its locators keep pointing at real files. An alive watch is
 * tested after awaits before members are touched again.
 */
#include "plugin/webdav/webdav_folder_list.h"

#include "plugin/webdav/webdav_store.h"
#include "quillon/componets/global/list_prompts.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/files.h"
#include "quillon/util/parse.h"
#include "quillon/util/logger.h"
#include "quillon/util/random.h"
#include "store/drives/drive_names.h"

namespace {

// Cuts at the last dot, so "a.b.mp3" gives "a.b"; a name without a dot, or with its only dot in
// front like ".mp3", stays whole. cLoadDir looks stored songs up by this text, so it has to agree
// with the keys made there by getFileName.
QString withoutExt(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// Shown for a new folder and for a rename when isSafeSegment refuses the name. The name becomes
// one segment of a server path, where a slash would address a different folder.
const QString kBadName = QStringLiteral("名称不能包含“/”“\\”，也不能是“.”或“..”");

MyDirBrowser::Options webdavOptions()
{
    MyDirBrowser::Options o;
    o.enableDownload = true;
    o.loadFailedTip = QString(); // the listing says itself why it failed
    return o;
}

} // namespace

// The base is constructed first and copies `record` into the loader before m_record takes it over
// by move. The loader captures nothing but that copy, while the operations capture `this`; they
// are therefore empty at first and set in the body, once the object exists.
WebdavFolderList::WebdavFolderList(WebdavEntity_c record, std::function<QCoro::Task<>()> upload, QObject *parent)
    : OutDriveFolderList(
          [] {
              MyDirEntity_c root;
              // The server path of the link itself. Entry ids are such paths below the link, with
              // a "/" at the end for folders.
              root.entryId = QStringLiteral("/");
              root.name = MyDirEntity_c::rootName;
              root.kind = MyDirType_e::Dir;
              return root;
          }(),
          [record](MyDirEntity_c folder) -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
              WebdavStore *store = WebdavStore::to();
              if (!store)
                  co_return std::nullopt;
              auto getting = store->clientOf(record.id);
              const WebdavStore::ClientAnswer answer = co_await getting;
              // The reason is shown here, since the empty optional cannot carry it. An empty list
              // would mean a folder without entries.
              if (!answer.client) {
                  MyPopup::showSWinToast(WebdavStore::failureTip(answer.why));
                  co_return std::nullopt;
              }
              co_return co_await cLoadDir(answer.client, std::move(folder), record);
          },
          DriveOptions{webdavOptions(), DriveFolderOps{}, true, walkPause}, parent)
    , m_record(std::move(record))
{
    DriveFolderOps ops;
    ops.rename = [this](MyDirEntity_c e, QString from, QString to) { return renameEntry(std::move(e), from, to); };
    ops.viewInfo = [this](MyDirEntity_c e) { return viewInfo(std::move(e)); };
    ops.createDir = [this](QString name) { return createDir(std::move(name)); };
    ops.remove = [this](QList<int> checks) { return removeChecked(std::move(checks)); };
    ops.upload = std::move(upload);
    setOps(std::move(ops));
}

// Gets the client before listing, so a connection failure is told once and init() is not started.
// The store caches the client it made, so the loader's own clientOf call during init() finds it
// instead of connecting a second time.
QCoro::Task<bool> WebdavFolderList::openRoot()
{
    WebdavStore *store = WebdavStore::to();
    const auto alive = m_alive.watch();
    list()->setIsAllShimmer(true);
    // Without a store this stays without a client, and the failure branch below ends the
    // placeholder rows as for a failed connection.
    WebdavStore::ClientAnswer answer;
    if (store) {
        auto getting = store->clientOf(m_record.id);
        answer = co_await getting;
        if (!alive)
            co_return false;
    }
    if (!answer.client) {
        MyPopup::showSWinToast(WebdavStore::failureTip(answer.why));
        list()->setIsAllShimmer(false);
        co_return false;
    }
    auto loading = init();
    const bool ok = co_await loading;
    // The list may have gone while the root was loading; `ok` is a local and can be returned
    // either way.
    if (alive)
        list()->setIsAllShimmer(false);
    co_return ok;
}

// Gives null without a store or a usable client. The reason for a failure is dropped on this way;
// code that shows it asks clientOf instead.
QCoro::Task<std::shared_ptr<WebdavClient>> WebdavFolderList::client()
{
    WebdavStore *store = WebdavStore::to();
    if (!store)
        co_return std::shared_ptr<WebdavClient>();
    co_return co_await store->getClient(m_record.id);
}

// Static and fed by value, so it needs no list object to survive its awaits. Entries keep the
// listing's order; a file that isSongFile accepts also gets a song, filled from the stored record
// of the same base name or else built from the listing.
QCoro::Task<std::optional<QList<MyDirEntity_c>>> WebdavFolderList::cLoadDir(std::shared_ptr<WebdavClient> client,
                                                                           MyDirEntity_c folder, WebdavEntity_c record)
{
    WebdavStore *store = WebdavStore::to();
    // both at once: the song-info file and the listing
    auto infoReading = store ? store->tryReadSongsInfo(record, folder.entryId)
                             : []() -> QCoro::Task<DriveSongsInfo_c> { co_return DriveSongsInfo_c{}; }();
    // A QCoro task runs up to its first suspension as soon as it is created, so both requests are
    // under way before either is awaited. Awaiting the first before creating the second would put
    // them one after the other.
    auto listing = client->list(folder.entryId);
    const DriveSongsInfo_c info = co_await infoReading;
    const DavResult<QList<WebdavEntry_c>> listed = co_await listing;
    // Only a failed listing ends the load. An info file that is absent or unreadable gives no
    // songs, and the files then appear with what the listing says about them.
    if (!listed) {
        MyPopup::showSWinToast(QStringLiteral("加载文件列表失败：") + listed.tip());
        WebdavStore::logger().severe(
            MyLogItem(QStringLiteral("加载文件列表失败"), {listed.error, QString::number(record.id)}));
        co_return std::nullopt;
    }
    // the stored songs by the base name of their file; the later of two wins
    QHash<QString, SongEntity_c> known;
    for (const SongEntity_c &s : WebdavStore::trustedSongs(info.songs, record.id)) {
        // The first source and its path can be used unchecked, because trustedSongs drops songs
        // that have no source on this connection.
        const WebdavSrc_c locator = WebdavSrc_c::fromString(s.audio.first().src);
        known.insert(MyFiles::getFileName(locator.info->path, true), s);
    }
    QList<MyDirEntity_c> out;
    for (const WebdavEntry_c &e : *listed.value) {
        MyDirEntity_c entry;
        entry.entryId = e.path;
        entry.name = e.name;
        entry.kind = e.isDir ? MyDirType_e::Dir : MyDirType_e::File;
        if (!e.isDir && MyLocalDirLoader::isSongFile(e.name)) {
            const QString base = withoutExt(e.name);
            SongEntity_c song;
            // Widened before the addition: 2147483647 + 1000000 is 2148483647, which no longer
            // fits 32 bits. The id is drawn anew on each load, for stored songs too.
            song.sid = qint64(MyRandom::get().nextInt(0x7fffffff)) + 1000000;
            if (known.contains(base)) {
                // Copied field by field instead of as a whole, which keeps the id drawn above and
                // lets the file's base name stand in for an empty stored name.
                const SongEntity_c &stored = known[base];
                song.name = stored.name.isEmpty() ? base : stored.name;
                song.artist = stored.artist;
                song.icon = stored.icon;
                song.info = stored.info;
                song.lyric = stored.lyric;
                // The stored locators are taken as they are, which is why a rename has to rewrite
                // them in the info file.
                song.audio = stored.audio;
            } else {
                song = SongEntity_c(song.sid, base, QString());
                song.info.listen_num = 0;
                if (e.created)
                    song.info.created_time = e.created->toSecsSinceEpoch();
                if (e.modified)
                    song.info.lasted_time = e.modified->toSecsSinceEpoch();
                SongAudioSrcInfo_c ai(MySrcType_e::Webdav, e.size, -1, MyAudioQuality_e::Undefined, e.name);
                // Two layers: the outer source has the type Webdav, and its text is itself a
                // locator holding the connection id and the path. pruneSongsInfo takes it apart
                // again to find the path.
                song.audio = {SongAudioSrc_c(WebdavStore::locatorText(record.id, e.path), ai)};
            }
            entry.song = std::move(song);
        }
        out << entry;
    }
    co_return out;
}

// The client's mkdir also succeeds for a folder that is already there, so an existing name ends in
// a reload and true as well.
QCoro::Task<bool> WebdavFolderList::createDir(QString name)
{
    if (!DriveNames::isSafeSegment(name)) {
        MyPopup::showSWinToast(kBadName);
        co_return false;
    }
    const auto alive = m_alive.watch();
    // the folder open when asked, whatever is open once the client is there
    const QString folder = stack().currentId();
    auto getting = client();
    std::shared_ptr<WebdavClient> c = co_await getting;
    if (!alive || !c)
        co_return false;
    auto making = c->mkdir(WebdavClient::join(folder, name));
    const DavResult<bool> made = co_await making;
    if (!alive)
        co_return false;
    if (!made) {
        WebdavStore::logger().severe(MyLogItem(QStringLiteral("webdav 创建文件夹失败"), {made.error, folder, name}));
        MyPopup::showSWinToast(QStringLiteral("创建文件夹失败：") + made.tip());
        co_return false;
    }
    reloadIfOpen(folder);
    co_return true;
}

// Moves the entry on the server first and then adjusts its song record. The result speaks for the
// move alone: a record that cannot be read or written afterwards does not turn it into false.
QCoro::Task<bool> WebdavFolderList::renameEntry(MyDirEntity_c entry, QString oldName, QString newName)
{
    if (!DriveNames::isSafeSegment(newName)) {
        MyPopup::showSWinToast(kBadName);
        co_return false;
    }
    const auto alive = m_alive.watch();
    const QString folder = stack().currentId();
    auto getting = client();
    std::shared_ptr<WebdavClient> c = co_await getting;
    if (!alive || !c)
        co_return false;
    // Folder paths carry a closing slash: in "/m/", renaming folder "a" to "b" moves "/m/a/" to
    // "/m/b/", while a file goes from "/m/a" to "/m/b".
    const QString suffix = entry.isDir() ? QStringLiteral("/") : QString();
    const QString from = WebdavClient::join(folder, oldName) + suffix;
    const QString to = WebdavClient::join(folder, newName) + suffix;
    auto moving = c->move(from, to);
    const DavResult<bool> moved = co_await moving;
    if (!alive)
        co_return false;
    if (!moved) {
        WebdavStore::logger().severe(MyLogItem(QStringLiteral("webdav 重命名失败"), {moved.error, folder, oldName, newName}));
        MyPopup::showSWinToast(QStringLiteral("重命名失败：") + moved.tip());
        co_return false;
    }
    WebdavStore *store = WebdavStore::to();
    if (entry.song && !entry.song->audio.isEmpty() && store) {
        auto reading = store->tryReadSongsInfo(m_record, folder);
        DriveSongsInfo_c info = co_await reading;
        if (!alive)
            co_return true;
        // Writing replaces the whole file, so it is done only after a successful read. Over an
        // unreadable file it would wipe records that could not be seen.
        if (info.state == DriveSongsInfo_c::State::Read) {
            for (SongEntity_c &s : info.songs) {
                // Matched by the first audio source, which the row shares with its stored record;
                // a song's title may differ from its file name.
                if (s.audio.isEmpty() || !SongEntity_c::contrastAudioSrc(s.audio.first(), entry.song->audio.first()))
                    continue;
                SongAudioSrc_c moved = s.audio.first();
                // The copy keeps the source's other details and changes only the locator, to the
                // full new path.
                moved.src = WebdavStore::locatorText(m_record.id, to);
                s.audio = {moved};
                auto writing = store->setWebdavSongsInfo(m_record, folder, info.songs);
                co_await writing;
                break;
            }
        }
    }
    if (alive)
        reloadIfOpen(folder);
    co_return true;
}

// Deletes one entry after another, and a failure does not stop the rest. What could be removed
// leaves the rows and the info file, the folder is listed again, and the failures are reported
// together at the end.
QCoro::Task<std::optional<MyListCtrlBehavior_e>> WebdavFolderList::removeChecked(QList<int> checks)
{
    const auto alive = m_alive.watch();
    // the ticked entries by path, before anything is awaited: the rows may change meanwhile
    const QString folder = stack().currentId();
    // Sorted here and then walked backwards: ticks 2, 0, 5 are deleted as 5, 2, 0. Failures are
    // prepended below, which puts them back into row order for the message.
    std::sort(checks.begin(), checks.end());
    QStringList paths;
    for (auto it = checks.crbegin(); it != checks.crend(); ++it)
        if (*it >= 0 && *it < store().count())
            paths << store().list()[*it].entryId;
    auto getting = client();
    std::shared_ptr<WebdavClient> c = co_await getting;
    if (!alive || !c)
        co_return MyListCtrlBehavior_e::None;
    QStringList failed, removed;
    for (const QString &path : std::as_const(paths)) {
        auto removing = c->remove(path);
        const DavResult<bool> done = co_await removing;
        if (!alive)
            co_return std::nullopt;
        if (done) {
            removed << path;
        } else {
            failed.prepend(path);
            WebdavStore::logger().severe(
                MyLogItem(QStringLiteral("webdav文件删除失败"), {QString::number(m_record.id), done.error}));
        }
    }
    if (stack().currentId() == folder) {
        // Rows are dropped by id, not by the ticked index, since the list may have been reloaded
        // or reordered during the deletions.
        QList<MyDirEntity_c> rows = store().list();
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&removed](const MyDirEntity_c &e) { return removed.contains(e.entryId); }),
                   rows.end());
        store().update_list(rows);
    }
    // the song-info file forgets what is gone, so nothing is taken for uploaded that is not there
    if (!removed.isEmpty()) {
        auto pruning = pruneSongsInfo(folder, removed);
        co_await pruning;
        if (!alive)
            co_return std::nullopt;
    }
    // read again, superseding a refresh started before the removal that would bring the rows back
    if (stack().currentId() == folder) {
        auto listing = onReflush();
        co_await listing;
        if (!alive)
            co_return std::nullopt;
    }
    if (!failed.isEmpty()) {
        QString text = QStringLiteral("• 以下文件删除失败");
        // The number is filled in before the path, so a "%1" inside a file name is not taken for a
        // placeholder.
        for (int i = 0; i < failed.size(); ++i)
            text += QStringLiteral("\n%1.%2").arg(i + 1).arg(failed[i]);
        MyAlertOptions o;
        o.contentStr = text;
        // Detached, so the caller has its answer while the alert is still open. The options are
        // passed as a parameter because parameters live in the coroutine's frame, whereas captures
        // would vanish with the temporary lambda.
        detach([](MyAlertOptions o) -> QCoro::Task<> {
            auto asking = MySheets::showAlert(QStringLiteral("文件删除失败"), std::move(o));
            co_await asking;
        }(std::move(o)), "WebdavFolderList.removeFailed");
    }
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

QCoro::Task<> WebdavFolderList::pruneSongsInfo(QString folder, QStringList removed)
{
    WebdavStore *store = WebdavStore::to();
    if (!store)
        co_return;
    const auto alive = m_alive.watch();
    auto reading = store->tryReadSongsInfo(m_record, folder);
    const DriveSongsInfo_c info = co_await reading;
    if (!alive || info.state != DriveSongsInfo_c::State::Read)
        co_return;
    // A removed folder "/m/x/" takes "/m/x/a.mp3" with it but leaves "/m/xy.mp3", thanks to the
    // closing slash. A removed file matches only its exact path.
    const auto gone = [&removed](const QString &path) {
        for (const QString &r : removed)
            if (path == r || (r.endsWith(u'/') && path.startsWith(r)))
                return true;
        return false;
    };
    QList<SongEntity_c> kept;
    for (const SongEntity_c &s : info.songs) {
        // Works on the file's full list, not on trustedSongs, so records without audio or with
        // another kind of first source are written back unchanged. The emptiness test has to come
        // before first().
        const bool lost = !s.audio.isEmpty() && s.audio.first().info->type == MySrcType_e::Webdav
                          && gone(WebdavSrc_c::fromString(s.audio.first().src).info->path);
        if (!lost)
            kept << s;
    }
    // Equal counts mean that nothing was dropped, which saves a needless write.
    if (kept.size() == info.songs.size())
        co_return;
    auto writing = store->setWebdavSongsInfo(m_record, folder, kept);
    co_await writing;
}

void WebdavFolderList::reloadIfOpen(const QString &folder)
{
    if (stack().currentId() == folder)
        reload();
}

QCoro::Task<> WebdavFolderList::viewInfo(MyDirEntity_c entry)
{
    // Copied, like the entry, so the log line after the awaits reads no member of the list.
    const qint64 id = m_record.id;
    auto showing = MySheets::showListInfo([this, alive = m_alive.watch(), entry, id]()
                                              -> QCoro::Task<QList<MySettingListItemData_c>> {
        QList<MySettingListItemData_c> rows;
        if (!alive)
            co_return rows;
        auto getting = client();
        std::shared_ptr<WebdavClient> c = co_await getting;
        if (!c)
            co_return rows;
        auto asking = c->props(entry.entryId);
        const DavResult<WebdavEntry_c> p = co_await asking;
        if (!p) {
            MyPopup::showSWinToast(QStringLiteral("文件信息读取失败"));
            WebdavStore::logger().severe(
                MyLogItem(QStringLiteral("webdav文件信息读取失败"), {QString::number(id), entry.entryId, p.error}));
            co_return rows;
        }
        const auto row = [](const QString &title, const QString &value) {
            MySettingListItemData_c r;
            r.title = title;
            r.infoCross = value;
            return r;
        };
        // A time the server did not send becomes an empty text; the others are shown in local
        // time.
        const auto time = [](const std::optional<QDateTime> &t) {
            return t ? t->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
        };
        rows << row(QStringLiteral("文件名"), p.value->name) << row(QStringLiteral("路径"), p.value->path)
             << row(QStringLiteral("大小"), MyParse_c::formatFileSizeToStr(p.value->size))
             << row(QStringLiteral("类型"), p.value->mime) << row(QStringLiteral("创建时间"), time(p.value->created))
             << row(QStringLiteral("修改时间"), time(p.value->modified));
        co_return rows;
    }, entry.name);
    co_await showing;
}
