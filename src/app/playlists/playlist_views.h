#pragma once

#include "app/shell/home_pages.h"
#include "entity/playlist_entity.h"
#include "quillon/componets/global/list_store.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <memory>
#include <optional>

using WvnPlaylistListStore = MyListStore<PlaylistEntity_c>;

class MySheet;
class PlaylistStore;
class QJSEngine;
class QQmlEngine;
class SettingStore;
class UserStore;
struct AppStores;

// The stores the playlist views read: the lists, the user whose changes they follow and
// the row settings. A null one is not there (a test's view shows without it).
struct PlaylistViewStores {
    PlaylistStore *playlist = nullptr;
    UserStore *user = nullptr;
    SettingStore *setting = nullptr;

    static PlaylistViewStores of(const AppStores &stores);
};

// The playlist tags for views: {leadSvg, text}, an empty map for the empty box.
// PlaylistTag.qml shows one: PlaylistTag { tag: PlaylistTags.buildSongNumTag(n) }.
class PlaylistTags : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit PlaylistTags(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE static QVariantMap buildSongNumTag(double count);
    Q_INVOKABLE static QVariantMap buildListenNumTag(double count);
    Q_INVOKABLE static QVariantMap buildAccessTag(double access);
};

// What the playlist views hand to sheets other parts of the player own; an entry
// whose sheet is not installed is left out of the menus.
struct WvnPlaylistViewPorts {
    // the task-list sheet over a list's tasks: the new task list when confirmed, none otherwise
    std::function<QCoro::Task<std::optional<ScriptEntity_c>>(ScriptEntity_c, PlaylistEntity_c)> showControlScript;
    bool scriptPlugin = false;
    // the collection the music page shows, where the playlist picker starts (none: Mine)
    std::function<PlayListContentType_e()> musicPageType;

    static WvnPlaylistViewPorts &get();
};

// The one view of a collection of playlists: the hooks of a list controller of
// playlist records (what a tap, the star button and the item menu do, the row's
// highlight) and the collection handlers the music page plugs into its control bar.
class PlayListsDetail : public QObject, public MyListAdapter {
    Q_OBJECT
    Q_PROPERTY(MyListBaseStore *list READ listBase CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(bool showAccess READ showAccess CONSTANT)
    Q_PROPERTY(bool showPid READ showPid CONSTANT)
    Q_PROPERTY(bool showCovers READ showCovers NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString emptyButton READ emptyButton CONSTANT)
public:
    using Behavior = std::optional<MyListCtrlBehavior_e>;
    using AddFn = std::function<QCoro::Task<Behavior>()>;
    using RemoveTickedFn = std::function<QCoro::Task<Behavior>(QList<int>)>;
    using SaveFn = std::function<QCoro::Task<bool>(QList<PlaylistEntity_c>)>;
    using EditFn = std::function<QCoro::Task<Behavior>(PlaylistEntity_c, int)>;
    using RemoveFn = std::function<QCoro::Task<bool>(WvnPlaylistListStore &, PlaylistEntity_c, int)>;
    using ReflushFn = std::function<QCoro::Task<bool>()>;
    using MenuFn = std::function<QCoro::Task<std::optional<QList<MyListMenuItem_c>>>(QList<MyListMenuItem_c>, bool)>;

    struct Options {
        QString key;
        bool enableCheck = true;
        bool enableDrop = true;
        bool enable_itemScript = false;
        bool showAccess = false;
        bool showPid = false;
        bool hideItemMenu = false;                     // the item menu's record in state Hide
        std::optional<MyListCtrlBtn_c<AddFn>> onAddTap;
        std::optional<MyListCtrlBtn_c<RemoveTickedFn>> onRemoveDo;
        std::optional<MyListCtrlBtnState_e> onEditOpen;
        std::optional<MyListCtrlBtn_c<SaveFn>> onEditSave;
        std::optional<MyListCtrlBtn_c<EditFn>> onItemEdit;
        RemoveFn onItemRemoveDo;
        std::function<void(const PlaylistEntity_c &, int)> onItemTap; // none: open it
        MenuFn onMenuTap;
        std::optional<MyListEvent_c<ReflushFn>> onReflush;
        std::optional<QString> positionBtnTitle;
        std::optional<QString> removeTipTitle;
        std::function<bool(const PlaylistEntity_c &, int)> selected; // none: the playing list
        QString emptyText;   // the empty view's text
        QString emptyButton; // or a button doing what the add button does
    };

    PlayListsDetail(PlaylistViewStores stores, WvnPlaylistListStore *controller, Options options,
        QObject *parent = nullptr);
    ~PlayListsDetail() override;

    static std::unique_ptr<WvnPlaylistListStore> makeController(PlaylistViewStores stores,
        QList<PlaylistEntity_c> lists, MyListOptions_c options = {});
    // The roles every playlist row shows.
    static QList<MyListRole_c<PlaylistEntity_c>> roles();

    MyListBaseStore *listBase() const { return m_ctl; }
    WvnPlaylistListStore *controller() const { return m_ctl; }
    const Options &options() const { return m_opt; }
    QString key() const { return m_opt.key; }
    bool showAccess() const { return m_opt.showAccess; }
    bool showPid() const { return m_opt.showPid; }
    bool showCovers() const;
    QString emptyText() const { return m_opt.emptyText; }
    QString emptyButton() const { return m_opt.emptyButton; }

    // The star button of a row: "star_d", "star_l", or empty for none.
    Q_INVOKABLE QString starIcon(int index) const;
    Q_INVOKABLE void tapStar(int index);
    QCoro::Task<bool> starTap(int index);
    // The empty view's button: the add button's action.
    Q_INVOKABLE void tapEmptyButton();

    // MyListAdapter
    MyListHooks_c hooks() const override;
    bool selected(int index) override;
    void onItemTap(int index) override;
    QCoro::Task<std::optional<MyListMenuAnswer_c>> onItemMenu(int index, QList<MyListMenuItem_c> entries) override;
    QCoro::Task<bool> onReflush() override;
    void onPositionTap() override;
    QCoro::Task<Behavior> onAddTap() override;
    QString onRemoveDoItemTip(int index) override;
    QCoro::Task<Behavior> onRemoveDo(QList<int> checks) override;
    QCoro::Task<std::optional<QList<MyListMenuItem_c>>> onMenuTap(QList<MyListMenuItem_c> entries, bool isEdit) override;
    QCoro::Task<bool> onEditSave(bool isChange) override;

    // --- the collection handlers
    // Opens a list: refused in edit mode; "/songs" for one's own or a non-private
    // list, else the "拒绝访问" alert; a gone list only toasts.
    // Each works on the playlist store it is given and does nothing without one.
    static QCoro::Task<> playlist_onItemTap(PlaylistStore *store, WvnPlaylistListStore *controller,
        PlaylistEntity_c list);
    static QCoro::Task<Behavior> createdPlaylist_onAddTap(PlaylistStore *store, WvnPlaylistListStore *controller,
        PlayListContentType_e type);
    // `indexes` ascending; handled from the last to the first.
    static QCoro::Task<Behavior> playlist_onRemoveTap(PlaylistStore *store, PlayListContentType_e type,
        WvnPlaylistListStore *controller, QList<int> indexes);
    static QCoro::Task<bool> playlist_onEditSave(PlaylistStore *store, PlayListContentType_e type,
        QList<PlaylistEntity_c> lists);
    static QCoro::Task<bool> createdPlaylist_onReflush(PlaylistStore *store, WvnPlaylistListStore *controller);
    static QCoro::Task<bool> starPlaylist_onReflush(PlaylistStore *store, WvnPlaylistListStore *controller);
    static QCoro::Task<Behavior> createdPlaylist_onItemEdit(PlaylistStore *store, PlaylistEntity_c list, int index);
    // Refreshes the controller when the playing list or the signed-in user changes.
    static void initControllerWorker(PlaylistViewStores stores, MyListBaseStore &controller);

    // Whether the store's signed-in user owns the list (the flag and the uid both).
    static bool isOwnList(const PlaylistStore *store, const PlaylistEntity_c &list);

    // The store's collection of a content type.
    static QList<PlaylistEntity_c> storeLists(const PlaylistStore *store, PlayListContentType_e type);

signals:
    void changed();

private:
    PlaylistViewStores m_stores;
    WvnPlaylistListStore *m_ctl;
    Options m_opt;
    AliveToken m_alive;
};

// The favourites card's actions: the default tap and its menu. The singleton
// PlaylistFavory, made by the application root over the playlist store.
class BuildPlaylistFavory : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlaylistFavory)
    QML_SINGLETON
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString pidText READ pidText NOTIFY changed)
    Q_PROPERTY(QVariantMap songNumTag READ songNumTag NOTIFY changed)
public:
    explicit BuildPlaylistFavory(const AppStores &stores, QObject *parent = nullptr);
    // The engine's PlaylistFavory: the root's, else (an engine of a test's own) one over no store.
    static BuildPlaylistFavory *create(QQmlEngine *engine, QJSEngine *);
    QString icon() const;
    QString pidText() const;
    QVariantMap songNumTag() const;

    // opens the favourites list when signed in
    Q_INVOKABLE void tap();
    Q_INVOKABLE void openMenu();
    static QCoro::Task<> defaultTap(PlaylistStore *store);
    static QCoro::Task<> showMenu(PlaylistStore *store);

signals:
    void changed();

private:
    QPointer<PlaylistStore> m_store;
};

// The music page's three collections (Mine, Star, Local), each a list view wired to
// the collection's handlers; the items follow the store outside edit mode. A singleton
// the application root makes over its stores.
class WvnMusicPlaylists : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(PlayListsDetail *mine READ mine CONSTANT)
    Q_PROPERTY(PlayListsDetail *star READ star CONSTANT)
    Q_PROPERTY(PlayListsDetail *local READ local CONSTANT)
public:
    explicit WvnMusicPlaylists(const AppStores &stores, QObject *parent = nullptr);
    // The engine's WvnMusicPlaylists: the root's, else (an engine of a test's own) one over no stores.
    static WvnMusicPlaylists *create(QQmlEngine *engine, QJSEngine *);
    ~WvnMusicPlaylists() override;
    PlayListsDetail *mine() const { return m_views[0].get(); }
    PlayListsDetail *star() const { return m_views[1].get(); }
    PlayListsDetail *local() const { return m_views[2].get(); }
    // The store's collections into the controllers not in edit mode.
    void follow();

private:
    PlaylistViewStores m_stores;
    std::unique_ptr<WvnPlaylistListStore> m_ctls[3];
    std::unique_ptr<PlayListsDetail> m_views[3];
};

// A collection of generated playlists as a list and a grid ("/dev/playlists"), made by
// its route over the stores its views read.
class WvnPlaylistsDemo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(PlayListsDetail *lists READ lists CONSTANT)
    Q_PROPERTY(PlayListsDetail *grid READ grid CONSTANT)
public:
    explicit WvnPlaylistsDemo(PlaylistViewStores stores, QObject *parent = nullptr);
    ~WvnPlaylistsDemo() override;
    PlayListsDetail *lists() const { return m_lists.get(); }
    PlayListsDetail *grid() const { return m_grid.get(); }
    // Lists of every access, some gone, some starred, some of the signed-in user (uid 1).
    static QList<PlaylistEntity_c> generate(int n);
    // The playlist picker over generated lists (the choice is dropped).
    Q_INVOKABLE void showPicker();

private:
    PlaylistViewStores m_stores;
    QPointer<MySheet> m_picker; // closed with the page
    std::unique_ptr<WvnPlaylistListStore> m_listCtl, m_gridCtl;
    std::unique_ptr<PlayListsDetail> m_lists, m_grid;
};

// The playlist picker's state: the collection shown and the two lists, which live
// as long as the sheet; the chosen list is its answer.
class WvnSelectPlaylistSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(int contentType READ contentType WRITE setContentType NOTIFY contentTypeChanged)
    Q_PROPERTY(PlayListsDetail *local READ local CONSTANT)
    Q_PROPERTY(PlayListsDetail *mine READ mine CONSTANT)
public:
    // the lists of a collection; the playlist store's when none is given
    using Source = std::function<QList<PlaylistEntity_c>(PlayListContentType_e)>;
    WvnSelectPlaylistSheet(PlaylistViewStores stores, PlayListContentType_e type, QObject *parent = nullptr,
        Source source = {});
    ~WvnSelectPlaylistSheet() override;

    int contentType() const { return int(m_type); }
    void setContentType(int type);
    PlayListsDetail *local() const { return m_local.get(); }
    PlayListsDetail *mine() const { return m_mine.get(); }
    const std::optional<PlaylistEntity_c> &result() const { return m_result; }

    // The favourites card's tap: signed in, it is the answer; else a toast.
    Q_INVOKABLE void chooseFavory();
    void choose(PlaylistEntity_c list);

    // The sheet's starting collection: the music page's when signed in, else Local.
    static PlayListContentType_e startType(bool signedIn, PlayListContentType_e musicPage);
    // Opens the picker; the chosen list, none when closed without a choice.
    static QCoro::Task<std::optional<PlaylistEntity_c>> showSelectPlaylist(PlaylistViewStores stores, QString title,
        Source source = {});

signals:
    void contentTypeChanged();
    void chosen();

private:
    QList<PlaylistEntity_c> listsOf(PlayListContentType_e type) const;

    PlaylistViewStores m_stores;
    PlayListContentType_e m_type;
    Source m_source;
    std::unique_ptr<WvnPlaylistListStore> m_localCtl, m_mineCtl;
    std::unique_ptr<PlayListsDetail> m_local, m_mine;
    std::optional<PlaylistEntity_c> m_result;
};

// The song lists' "添加到播放列表" and "添加到其他歌单", on the stores they are given.
class SongBottomSheet {
public:
    // Appends the songs the queue lacks (by their sources); the number added.
    static int appendSongToPlaylist(PlaylistStore *store, QList<SongEntity_c> songs);
    // Picks an own or local list and puts the songs it lacks at its front; true when
    // saved (and for no songs).
    static QCoro::Task<bool> showAppendSongToList(PlaylistViewStores stores, QList<SongEntity_c> songs);
    // The same once a list is chosen (the picker's part left out), for the song lists and tests.
    static QCoro::Task<bool> appendSongsToList(PlaylistStore *store, PlaylistEntity_c list, QList<SongEntity_c> songs);
};

// Installs the playlist views' answers into the song lists' ports.
void wvnInstallPlaylistViewPorts(PlaylistViewStores stores);
// Makes the playlist views' singletons over the root's stores for `engine`'s views.
void wvnProvidePlaylistViews(const AppStores &stores, QQmlEngine *engine, QObject *owner);
