#pragma once

#include "app/library/song_dir_list.h"
#include "entity/playlist_entity.h"
#include "quillon/componets/global/list_store.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "store/playlists/song_list.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class LocalLibrary;
class PlaylistStore;
class WvnSongsCategory_c;

// How a load of the local-songs view runs.
enum class LoadLocalSongsType_e { TryLoadCache, ShowPopupScan, AutoScan };
QString loadLocalSongsTypeText(LoadLocalSongsType_e type); // "LoadLocalSongsType_e.AutoScan"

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
    // plays a song of a list; the queue's answer (the view's queue by default)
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

class WvnLocalSongs;

// The songs tab's song files, a part of its view: deleting the checked songs' files or
// one song's (asked first; the song is found again by its identity after the question,
// and only a local file inside the scanned folders goes), and showing a file in its folder.
class LocalSongFiles : public QObject {
    Q_OBJECT
public:
    explicit LocalSongFiles(WvnLocalSongs &view);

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
    // The two rows the songs tab adds to a song's menu: delete the file, show it.
    QList<MyListMenuItem_c> fileMenuRows(int index);
    // The song shown with this sid and file, if any.
    std::optional<SongEntity_c> shownSong(qint64 sid, const QString &path) const;

private:
    WvnLocalSongs &m_view;
    AliveToken m_alive;
};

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
    Q_PROPERTY(LocalSongFiles *files READ files CONSTANT)
public:
    static constexpr qint64 restorePollMs = 300;
    static constexpr qint64 firstLoadDelayMs = 400;

    // Shows `library`; plays in, and highlights the playing song of, `queue`.
    WvnLocalSongs(LocalLibrary *library, PlaylistStore *queue, LocalSongsPorts ports = {}, QObject *parent = nullptr);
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
    // The song files of the songs tab.
    LocalSongFiles *files() const { return m_files.get(); }

    // The category tabs' ignore action, on the entries of the list it started on.
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> ignoreEntries(MySongDirList &list, QList<int> checks);

    // A list for the search sheet of a category tab: the same kind of list and ignore
    // action, starting with the entries the tab shows.
    Q_INVOKABLE MySongDirList *newSearchList(MySongDirList *from, QObject *owner);

    // The songs tab's hooks (its song list view hands them here).
    bool selected(int index);
    void onItemTap(int index);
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
    friend class LocalSongFiles;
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
    QPointer<PlaylistStore> m_queue;
    LocalSongsPorts m_ports;
    bool m_isScanning = false;
    LocalSongsShowType_e m_showType = LocalSongsShowType_e::Songs;
    std::unique_ptr<MyListStore<SongEntity_c>> m_songs;
    std::unique_ptr<WvnPlaylistLocalSongs> m_songsView;
    std::unique_ptr<MySongDirList> m_folders;
    std::unique_ptr<MySongDirList> m_artists;
    std::unique_ptr<MySongDirList> m_albums;
    std::unique_ptr<LocalSongFiles> m_files;
    MySongDirList::IgnoreAction m_ignoreAction;
    MyDirBrowser::Options m_dirOptions;
    ClockTimer m_firstLoad;
    bool m_closed = false;
    AliveToken m_alive;
};
