/*
 * Keeps the choices made on the scan sheet and runs the scan for local songs. Folder lists are
 * changed directly in the library's config, while the switches stay in this object until scanDo()
 * copies them to the config or the scan options. addFolder() goes through the platform's folder
 * picker to addPath(), and closed() saves the config. scanDo() asks the sheet to close early, so
 * the rest of it works on its own copies and weak pointers.
 */
#include "app/library/local_scan_sheet.h"

#include "app/library/local_songs.h"
#include "platform/file_shell.h"
#include "platform/folders.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/logger.h"
#include "store/library/local_library.h"
#include "store/playlists/playlist_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// detach() takes void tasks
template<typename T> QCoro::Task<> dropScanSheetResult(QCoro::Task<T> task)
{
    // The result is dropped, but an exception still travels on to detach().
    co_await std::move(task);
}

} // namespace

WvnLocalScanSheet::WvnLocalScanSheet(LocalLibrary *library, WvnLocalSongs *view, QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_view(view)
{
    if (library) {
        const WvnLocalFileConfig_c &c = library->localFileConfig;
        // Matches what scanDo() writes: smallLimit when the switch is on and -1.0 when off, which
        // reads back as off.
        m_ignoreSmall = c.limitSize > 0;
        m_hash = c.calcHashType;
        m_find = c.findType;
        connect(library, &LocalLibrary::scanProgressChanged, this, &WvnLocalScanSheet::progressChanged);
        connect(library, &LocalLibrary::localFileConfigChanged, this, &WvnLocalScanSheet::changed);
    }
    const auto alive = m_alive.watch();
    // The snack bar and the alert can outlast this sheet. The alive watch is therefore handed down
    // through the nested callbacks and tested before a signal is emitted on this object.
    m_repeat = std::make_unique<MyEventRepeat_c>([this, alive]() -> QCoro::Task<> {
        if (!alive)
            co_return;
        MySnackBarOptions o;
        o.buttonText = QStringLiteral("查看建议");
        o.onButton = [this, alive] {
            MyAlertOptions a;
            a.contentStr = QStringLiteral("若您点击[添加目录]没有反应或闪退，可在[文件管理器]中先复制出歌曲目录的路径，"
                                          "然后点击手动输入歌曲目录的路径，最后再进行扫描即可。");
            a.textConfirm = QStringLiteral("输入路径");
            a.onConfirm = [this, alive] {
                if (alive)
                    emit manualEntryRequested(false);
                return std::optional<QVariant>(true);
            };
            detach(dropScanSheetResult(MySheets::showAlert(QStringLiteral("建议帮助"), a)), "ScanSheet.advice");
        };
        MyPopup::showSnackBar(QStringLiteral("是否点击添加没有反应"), QString(), o);
        co_return;
    });
}

void WvnLocalScanSheet::setIgnoreSmall(bool on)
{
    if (m_ignoreSmall != on) {
        m_ignoreSmall = on;
        emit changed();
    }
}

void WvnLocalScanSheet::setIncremental(bool on)
{
    if (m_incremental != on) {
        m_incremental = on;
        emit changed();
    }
}

void WvnLocalScanSheet::setCalcHash(bool on)
{
    const SongHashCalcType_e t = on ? SongHashCalcType_e::Increment : SongHashCalcType_e::None;
    if (m_hash != t) {
        m_hash = t;
        emit changed();
    }
}

QStringList WvnLocalScanSheet::paths() const
{
    return m_library ? m_library->localFileConfig->paths : QStringList();
}

QStringList WvnLocalScanSheet::ignorePaths() const
{
    return m_library ? m_library->localFileConfig->ignorePaths : QStringList();
}

bool WvnLocalScanSheet::scanning() const
{
    return m_library && m_library->isLoadingLocalSongs();
}

qint64 WvnLocalScanSheet::filesSeen() const
{
    return m_library ? m_library->scanFilesSeen() : 0;
}

qint64 WvnLocalScanSheet::filesToProbe() const
{
    return m_library ? m_library->scanFilesToProbe() : 0;
}

qint64 WvnLocalScanSheet::filesProbed() const
{
    return m_library ? m_library->scanFilesProbed() : 0;
}

void WvnLocalScanSheet::addFolder(bool ignore)
{
    // Notified before the picker is opened, so a tap is reported even if no picker appears.
    // Ignored folders do not take part.
    if (!ignore)
        detach(dropScanSheetResult(m_repeat->notify()), "ScanSheet.repeat");
    detach(dropScanSheetResult(addFolderDo(ignore)), "ScanSheet.addFolder");
}

QString WvnLocalScanSheet::pathsTip() const
{
    QString tip = QStringLiteral("• 无自定义路径则自动全局扫描，可能需要非常长时间，建议指定歌曲目录位置");
    // what the walk of this platform leaves out (the home folder and mounted disks are walked)
    if (findBySoft())
        tip += QStringLiteral("\n全局扫描主目录和其他已挂载的磁盘，默认忽略 [. $ 开头] 目录和系统目录（/proc、/sys 等）");
    return tip;
}

QCoro::Task<bool> WvnLocalScanSheet::addFolderDo(bool ignore)
{
    IFileShell *shell = IFileShell::get();
    if (!shell)
        co_return false;
    const auto alive = m_alive.watch();
    // songs are looked for where the desktop keeps music
    auto picking = shell->pickFolder(QStringLiteral("添加目录"), Folders::music());
    const std::optional<QString> folder = co_await picking;
    // alive is tested first because addPath() uses members. A cancelled picker ends here without a
    // change to the lists.
    if (!alive || !folder || folder->isEmpty())
        co_return false;
    co_return addPath(*folder, ignore);
}

// Returns the message to show, or an empty string when the folder exists. addPath() makes no such
// check and would store a missing folder.
QString WvnLocalScanSheet::checkManualPath(const QString &text) const
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("请输入文件夹路径");
    if (!QFileInfo(text.trimmed()).isDir())
        return QStringLiteral("该文件夹不存在");
    return {};
}

bool WvnLocalScanSheet::addPath(const QString &path, bool ignore)
{
    if (!m_library || path.trimmed().isEmpty())
        return false;
    // Edits go to a copy that is written back whole; list refers into that copy, so changing it
    // changes c. Nothing is saved yet: that happens in closed() or when a scan starts.
    WvnLocalFileConfig_c c = m_library->localFileConfig;
    QStringList &list = ignore ? c.ignorePaths : c.paths;
    // Cleaning gives one spelling per folder, so removeAll() finds an earlier entry. With "/a" and
    // "/b" listed, adding " /b/ " leaves "/b", "/a".
    const QString p = QDir::cleanPath(path.trimmed());
    list.removeAll(p); // one entry per folder, now first
    list.prepend(p);
    m_library->localFileConfig.assign(c);
    emit changed();
    return true;
}

void WvnLocalScanSheet::removePath(int index, bool ignore)
{
    if (!m_library)
        return;
    WvnLocalFileConfig_c c = m_library->localFileConfig;
    QStringList &list = ignore ? c.ignorePaths : c.paths;
    // An index from a list that has since become shorter is ignored.
    if (index < 0 || index >= list.size())
        return;
    list.removeAt(index);
    m_library->localFileConfig.assign(c);
    emit changed();
}

void WvnLocalScanSheet::closed()
{
    if (m_library)
        m_library->saveLocalSongsConfig();
}

void WvnLocalScanSheet::scan()
{
    detach(dropScanSheetResult(scanDo()), "ScanSheet.scan");
}

QCoro::Task<bool> WvnLocalScanSheet::scanDo()
{
    // The sheet may be deleted once closeRequested() is emitted, so library and view are held in
    // local weak pointers and tested again after the wait.
    QPointer<LocalLibrary> lib = m_library;
    QPointer<WvnLocalSongs> view = m_view;
    // One scan at a time: a request during a running scan returns false and leaves its tip and
    // settings alone.
    if (!lib || lib->isLoadingLocalSongs())
        co_return false;
    LocalSongsTip &tip = LocalSongsTip::get();
    if (view)
        view->setScanning(true);
    tip.set(QStringLiteral("正在扫描本地歌曲..."));
    WvnLocalFileConfig_c c = lib->localFileConfig;
    c.limitSize = m_ignoreSmall ? smallLimit : -1.0;
    c.findType = m_find;
    c.calcHashType = m_hash;
    lib->localFileConfig.assign(c);
    lib->saveLocalSongsConfig();
    LocalSongsLoadOptions options;
    options.incrementScan = m_incremental;
    // The callback holds the weak view pointer, not the sheet. A call without a list empties the
    // songs shown.
    options.onUpdateList = [view](const std::optional<QList<SongEntity_c>> &songs) {
        if (view)
            view->songs().update_list(songs.value_or(QList<SongEntity_c>()));
    };
    options.onSuccess = [](int position, int total) {
        LocalSongsTip::get().set(QStringLiteral("正在计算摘要（%1/%2）...").arg(position).arg(total));
    };
    // The switches have all been read by now; no member of this object is used below.
    emit closeRequested(); // the scan goes on without the sheet
    bool ok = false;
    try {
        auto scanning = lib->load_localSongs(c.calcHashType, true, false, options);
        ok = co_await scanning;
    } catch (const std::exception &e) {
        // ok is still false here, and the code goes on so that the tip and the view's scanning
        // mark are reset after a failure too.
        PlaylistStore::mylog().severe(MyLogItem(QStringLiteral("扫描本地歌曲失败"), {QString::fromUtf8(e.what())}));
    }
    // what the scan did stays readable until the next scan
    tip.set(lib ? lib->lastScan().summary(ok) : QStringLiteral("扫描失败"));
    if (view) {
        view->setScanning(false);
        // After a failed scan the view keeps the songs it has.
        if (ok && lib)
            view->takeLibrarySongs();
    }
    co_return ok;
}
