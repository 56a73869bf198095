#pragma once

#include "entity/dir_entity.h"
#include "entity/playlist_entity.h"
#include "quillon/componets/global/list_store.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "quillon/util/event.h"
#include "entity/local_file_config.h"
#include "store/drives/dir_browser.h"
#include "store/playlists/song_list.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class LocalLibrary;
class WvnSongsCategory_c;

// How a load of the local-songs view runs.
enum class LoadLocalSongsType_e { TryLoadCache, ShowPopupScan, AutoScan };
QString loadLocalSongsTypeText(LoadLocalSongsType_e type); // "LoadLocalSongsType_e.AutoScan"

// The local songs page's tabs, with their stored codes 1 to 4.
enum class LocalSongsShowType_e { Songs = 0, Folders = 1, Aritsts = 2, Album = 3 };
struct LocalSongsShowType_c {
    static std::optional<LocalSongsShowType_e> toEnum(qint64 code);
    static int toCode(LocalSongsShowType_e type) { return int(type) + 1; }
};

// What the views ask of the world around them; tests answer in their place.
struct LocalSongsPorts {
    // an alert with a confirm button; true when confirmed
    std::function<QCoro::Task<bool>(QString title, QString content)> confirm;
    // the storage permission (always there on a desktop)
    std::function<QCoro::Task<bool>()> storagePermission;
    // deletes a file; the error text when it could not
    std::function<std::optional<QString>(const QString &path)> removeFile;
    // the scan sheet, opened for a rescan; resolves when it closes
    std::function<QCoro::Task<>()> showScanSheet;
    // plays a song of a list; the queue's answer
    std::function<QCoro::Task<bool>(PlaylistEntity_c list, SongEntity_c song, bool isMustResetSlist)> play;
};

// The tip line above the local-songs lists: one text for every view. What a scan did
// stays until the next scan; a failed load's words go 5 s after, unless the view that
// set them is scanning again.
class LocalSongsTip : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    static constexpr qint64 tipMs = 5000;
    static LocalSongsTip &get();
    QString text() const { return m_text; }
    void set(const QString &text);
    // shows the text, and clears it after 5 s unless `stillScanning` says otherwise then
    void showFor(const QString &text, std::function<bool()> stillScanning);

signals:
    void textChanged();

private:
    QString m_text;
    ClockTimer m_timer;
};

// A song folder list of the page: the category's entries in a folder browser whose
// remove action is the page's ignore action, with its search over the shown entries.
class MySongDirList : public MyDirBrowser {
    Q_OBJECT
    Q_PROPERTY(int showType READ showTypeIndex CONSTANT)
public:
    using IgnoreAction = std::function<QCoro::Task<std::optional<MyListCtrlBehavior_e>>(
        MySongDirList &list, QList<int> checks)>;
    MySongDirList(LocalSongsShowType_e type, IgnoreAction ignore, QString ignoreTitle, Options options,
                  QObject *parent = nullptr);

    LocalSongsShowType_e showType() const { return m_type; }
    int showTypeIndex() const { return int(m_type); }
    // The stack becomes the root alone, showing its children.
    void initDo(MyDirEntity_c root);
    // Shows the entries of the list that match the keyword (a second search narrows
    // the first); an empty keyword shows the current folder's entries again.
    Q_INVOKABLE void search(const QString &keyword);
    // "• path" on the folders tab, "• 包含n首歌曲" for an entry with songs.
    QString itemDepict(int index) const;
    QString ignoreTitle() const { return m_ignoreTitle; }

    MyListHooks_c hooks() const override;
    void onItemTap(int index) override;
    QString onRemoveDoItemTip(int index) override;
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks) override;
    QCoro::Task<std::optional<MyListMenuAnswer_c>> onItemMenu(int index, QList<MyListMenuItem_c> entries) override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;
    bool selected(int index) override;
    void onPositionTap() override;

    // The songs an entry stands for: its own song, else its folder's songs.
    static QList<SongEntity_c> songsOf(const MyDirEntity_c &entry);
    // The songs of the checked entries, in ticked order.
    QList<SongEntity_c> checkedSongs() const;
    // Scrolls to the playing song when the queue plays this level's list (pid 103)
    // and scrolling on entering a list is on.
    void scrollToPlaying();

signals:
    // the list menu's "搜索": the page opens the search sheet over this list
    void searchRequested();

private:
    LocalSongsShowType_e m_type;
    IgnoreAction m_ignore;
    QString m_ignoreTitle;
    ClockTimer m_scrollTimer;
    AliveToken m_alive;
};

class WvnLocalSongs;

// The songs tab: the song list over the local library's list, whose removal leaves a
// file out of later scans, with the rescan, sort and file deletion of the local songs.
class WvnPlaylistLocalSongs : public WvnPlaylistSongs {
public:
    WvnPlaylistLocalSongs(WvnLocalSongs &owner, WvnSongListStore *controller, PlaylistEntity_c list, Options options);

    MyListHooks_c hooks() const override;
    bool selected(int index) override;
    void onItemTap(int index) override;
    QCoro::Task<std::optional<MyListMenuAnswer_c>> onItemMenu(int index, QList<MyListMenuItem_c> entries) override;
    QCoro::Task<bool> onReflush() override;
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks) override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;

protected:
    PlaylistEntity_c playList() const override;

private:
    WvnLocalSongs &m_owner;
};

// The local songs page and its songs view: the load and scan of the local library
// into the songs list, the tip line, the four tabs with the last one restored, the
// three category lists, ignoring songs for later scans and deleting song files.
class WvnLocalSongs : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(WvnPlaylistSongs *songsView READ songsView CONSTANT)
    Q_PROPERTY(int showType READ showTypeIndex NOTIFY showTypeChanged)
    Q_PROPERTY(MyListBaseStore *songs READ songsList CONSTANT)
    Q_PROPERTY(MySongDirList *folders READ folders CONSTANT)
    Q_PROPERTY(MySongDirList *artists READ artists CONSTANT)
    Q_PROPERTY(MySongDirList *albums READ albums CONSTANT)
    Q_PROPERTY(int songCount READ songCount NOTIFY songsChanged)
public:
    static constexpr qint64 restorePollMs = 300;
    static constexpr qint64 firstLoadDelayMs = 400;

    explicit WvnLocalSongs(LocalLibrary *library, LocalSongsPorts ports = {}, QObject *parent = nullptr);
    ~WvnLocalSongs() override;

    // The load of the view (or, without one, of the start-up scan): none for the sheet
    // and for a cache load that found the list ready.
    static QCoro::Task<std::optional<bool>> loadSongs(QPointer<WvnLocalSongs> view, LocalLibrary *library,
                                                      LoadLocalSongsType_e type = LoadLocalSongsType_e::TryLoadCache);
    Q_INVOKABLE void requestLoad(int type);

    bool isScanning() const { return m_isScanning; }
    LocalSongsShowType_e showType() const { return m_showType; }
    int showTypeIndex() const { return int(m_showType); }
    MyListStore<SongEntity_c> &songs() const { return *m_songs; }
    MyListBaseStore *songsList() const { return m_songs.get(); }
    WvnPlaylistSongs *songsView() const { return m_songsView.get(); }
    MySongDirList *folders() const { return m_folders.get(); }
    MySongDirList *artists() const { return m_artists.get(); }
    MySongDirList *albums() const { return m_albums.get(); }
    int songCount() const { return m_songs->count(); }
    LocalLibrary *library() const { return m_library; }

    // The tabs. A category tab is refused while a load or scan runs.
    Q_INVOKABLE void clickTo(int showType);
    void clickToSongs();
    QCoro::Task<> clickToCategory(LocalSongsShowType_e type);
    // Waits for the list (every 300 ms) and opens the stored tab; stops when the page goes.
    QCoro::Task<> initContentType();
    // The page's first load, a moment after it shows; and the restore of its tab.
    void start();
    // The page closes: its polls and timers stop.
    Q_INVOKABLE void close();
    // Rebuilds a category tab's root from its category index (loaded when empty).
    QCoro::Task<> initCategorayRoot(LocalSongsShowType_e type);

    // The play control: a random song in random play, else the first.
    Q_INVOKABLE void playAll();
    // Deletes the files of the checked songs; the toast counts them.
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> deleteSelectedFiles(QList<int> checks);
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> deleteFileAt(int index);
    // "删除文件" of the song with this sid and file: asks, then finds it again; a song
    // gone or changed meanwhile is left alone.
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> deleteFileOf(qint64 sid, QString path);
    // Shows the song's file in its folder.
    Q_INVOKABLE bool revealAt(int index);
    // Whether the deletion may touch this file: a local source with an absolute path
    // inside the folders that are scanned.
    bool mayDelete(const SongEntity_c &song) const;
    // removes the song's file when it may go; a refusal or failure is logged
    bool removeSongFile(const SongEntity_c &song, const QString &path);

    // The category tabs' ignore action, on the entries of the list it started on.
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> ignoreEntries(MySongDirList &list, QList<int> checks);

    // A list for the search sheet of a category tab: the same kind of list and ignore
    // action, starting with the entries the tab shows.
    Q_INVOKABLE MySongDirList *newSearchList(MySongDirList *from, QObject *owner);

    // The songs tab's hooks (its song list view hands them here).
    bool selected(int index);
    void onItemTap(int index);
    // The two rows the songs tab adds to a song's menu: delete the file, show it.
    QList<MyListMenuItem_c> fileMenuRows(int index);
    QCoro::Task<bool> onReflush();
    // Ignores the checked songs in later scans.
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onRemoveDo(QList<int> checks);
    // Ignores one song of a list showing the local songs (the tab's or a search's).
    QCoro::Task<bool> ignoreOne(WvnSongListStore &store, SongEntity_c song, int index);
    // The list menu: rescan and sort first, the song list's rows, file deletion last.
    QList<MyListMenuItem_c> wrapListMenu(QList<MyListMenuItem_c> entries);
    // "排序": the sort sheet with the stored order; the choice is stored and applied.
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> sortDo();

    static QList<MyListRole_c<SongEntity_c>> songRoles();
    // The albums tab's order: folders first, then by track number (those with one
    // first), then by name in natural order; stable.
    static QList<MyDirEntity_c> albumOrder(QList<MyDirEntity_c> entries);
    // An album's songs by track number, those without one last, otherwise as they were.
    static QList<SongEntity_c> byTrack(QList<SongEntity_c> songs);
    static QString firstPath(const SongEntity_c &song);
    // The song shown with this sid and file, if any.
    std::optional<SongEntity_c> shownSong(qint64 sid, const QString &path) const;

signals:
    void isScanningChanged();
    void showTypeChanged();
    // the page opens the scan sheet for this view
    void scanSheetRequested();
    void songsChanged();

public:
    void setScanning(bool on);

private:
    friend class WvnLocalScanSheet;
    void setShowType(LocalSongsShowType_e type);
    void takeLibrarySongs();
    MySongDirList *listOf(LocalSongsShowType_e type) const;
    WvnSongsCategory_c *categoryOf(LocalSongsShowType_e type) const;
    // the category lists load again from the library when next shown
    void clearCategories();
    // Writes the library's list; when that fails the list goes back to `stored` (what the
    // database still holds) and shows it.
    QCoro::Task<bool> saveOrRestore(QList<SongEntity_c> stored, bool storedAvailable);
    QCoro::Task<bool> playIn(PlaylistEntity_c list, SongEntity_c song, bool reset);

    LocalLibrary *m_library;
    LocalSongsPorts m_ports;
    bool m_isScanning = false;
    LocalSongsShowType_e m_showType = LocalSongsShowType_e::Songs;
    std::unique_ptr<MyListStore<SongEntity_c>> m_songs;
    std::unique_ptr<WvnPlaylistLocalSongs> m_songsView;
    std::unique_ptr<MySongDirList> m_folders;
    std::unique_ptr<MySongDirList> m_artists;
    std::unique_ptr<MySongDirList> m_albums;
    MySongDirList::IgnoreAction m_ignoreAction;
    MyDirBrowser::Options m_dirOptions;
    ClockTimer m_firstLoad;
    bool m_closed = false;
    AliveToken m_alive;
};

// One opening of the scan sheet: the folders to scan and to leave out (changed in the
// configuration at once), the switches (written into it when the scan starts), and
// the scan itself, which goes on after the sheet closed.
class WvnLocalScanSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ignoreSmall READ ignoreSmall WRITE setIgnoreSmall NOTIFY changed)
    Q_PROPERTY(bool incremental READ incremental WRITE setIncremental NOTIFY changed)
    Q_PROPERTY(bool calcHash READ calcHash WRITE setCalcHash NOTIFY changed)
    Q_PROPERTY(bool findBySoft READ findBySoft NOTIFY changed)
    Q_PROPERTY(QString pathsTip READ pathsTip NOTIFY changed)
    Q_PROPERTY(QStringList paths READ paths NOTIFY changed)
    Q_PROPERTY(QStringList ignorePaths READ ignorePaths NOTIFY changed)
    Q_PROPERTY(bool scanning READ scanning NOTIFY progressChanged)
    Q_PROPERTY(qint64 filesSeen READ filesSeen NOTIFY progressChanged)
    Q_PROPERTY(qint64 filesToProbe READ filesToProbe NOTIFY progressChanged)
    Q_PROPERTY(qint64 filesProbed READ filesProbed NOTIFY progressChanged)
public:
    static constexpr double smallLimit = 512000.0;

    WvnLocalScanSheet(LocalLibrary *library, WvnLocalSongs *view, QObject *parent = nullptr);

    bool ignoreSmall() const { return m_ignoreSmall; }
    void setIgnoreSmall(bool on);
    bool incremental() const { return m_incremental; }
    void setIncremental(bool on);
    bool calcHash() const { return m_hash == SongHashCalcType_e::Increment; }
    void setCalcHash(bool on);
    bool findBySoft() const { return m_find == WvnLocalFileFindType_e::BySoft; }
    // The line under an empty list of folders: what a scan without folders walks here.
    QString pathsTip() const;
    QStringList paths() const;
    QStringList ignorePaths() const;
    bool scanning() const;
    qint64 filesSeen() const;
    qint64 filesToProbe() const;
    qint64 filesProbed() const;

    // "添加目录": the system's folder picker; a second tap within 2 s offers advice.
    Q_INVOKABLE void addFolder(bool ignore = false);
    QCoro::Task<bool> addFolderDo(bool ignore);
    // The manual entry's check: the toast text, empty when the path is accepted.
    Q_INVOKABLE QString checkManualPath(const QString &text) const;
    // An accepted path goes first in its list.
    Q_INVOKABLE bool addPath(const QString &path, bool ignore = false);
    Q_INVOKABLE void removePath(int index, bool ignore = false);
    // "扫描": writes the switches, starts the scan and asks the sheet to close.
    Q_INVOKABLE void scan();
    QCoro::Task<bool> scanDo();
    // The sheet closed, however it closed: the configuration is saved.
    Q_INVOKABLE void closed();

signals:
    void changed();
    void progressChanged();
    void closeRequested();
    // the view opens the text-input page for a path typed by hand
    void manualEntryRequested(bool ignore);

private:
    QPointer<LocalLibrary> m_library;
    QPointer<WvnLocalSongs> m_view;
    bool m_ignoreSmall = false;
    bool m_incremental = true;
    SongHashCalcType_e m_hash = SongHashCalcType_e::None;
    WvnLocalFileFindType_e m_find = WvnLocalFileFindType_e::BySoft;
    std::unique_ptr<MyEventRepeat_c> m_repeat;
    AliveToken m_alive;
};
