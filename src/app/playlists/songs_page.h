#pragma once

#include "app/shell/home_pages.h"
#include "store/playlists/song_list.h"
#include "quillon/manager/route.h"
#include "quillon/util/once_latch.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>

class IPlaylistUserPort;
class MyRoute_c;
class PlaylistStore;
class SettingStore;
class QQmlEngine;
class QJSEngine;

// Whether the wide layout of the songs page shows the playlist's panel beside the
// list; kept in row 1300004, read once at start.
class WvnSongsPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool showRowIcon READ showRowIcon NOTIFY showRowIconChanged)
public:
    static constexpr qint64 showRowIconKey = 1300004;

    static WvnSongsPageState &get();
    static WvnSongsPageState *create(QQmlEngine *, QJSEngine *);

    bool showRowIcon() const { return m_showRowIcon; }
    // A stored "false" turns it off, any other stored text on; no row leaves it.
    static QCoro::Task<> initShowRowIcon();
    // The value, or the opposite of the current one; the row is written after.
    void setShowRowIcon(std::optional<bool> enable = std::nullopt);
    Q_INVOKABLE void toggleShowRowIcon() { setShowRowIcon(); }

signals:
    void showRowIconChanged();

private:
    WvnSongsPageState() = default;
    bool m_showRowIcon = true;
};

// The entries of the songs page's add menu ("添加歌曲"), in the order shown.
enum class WvnSongsAddEntry_e {
    LeadLocal, LeadMusicCloud, LeadAliDrive, LeadBaiduPan, LeadWebdav, SearchBili, LeadBiliStar,
    LeadBiliVideos, LeadMultiBili, LeadBiliUp, MorePlugins, CustomSong
};

// The imports the add menu starts. Each is installed by the view that owns it; an
// entry whose import is not installed (or whose page is not in the route table) is
// left out of the menu.
struct WvnSongsAddPorts {
    using Lead = std::function<QCoro::Task<std::optional<MyListCtrlBehavior_e>>(WvnSongListStore &)>;
    QHash<int, Lead> leads; // by WvnSongsAddEntry_e
    static WvnSongsAddPorts &get();
};

// The state of the page of one playlist ("/songs"), made by its route: who may change
// it, the guard of private and protected lists of others, the load (the service raced
// against the cached copy for 2 s), the resume offer, the add menu, and the panel's
// texts. QML lays it out (SongsPage.qml) around the song list view. Without the
// playlist store nothing loads; without a navigator it opens nothing.
class WvnSongsPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QVariant routeArgument READ routeArgument WRITE setRouteArgument)
    Q_PROPERTY(WvnPlaylistSongs *songs READ songs NOTIFY infoChanged)
    Q_PROPERTY(bool enableModify READ enableModify NOTIFY infoChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY infoChanged)
    Q_PROPERTY(QString name READ name NOTIFY infoChanged)
    Q_PROPERTY(QString pidText READ pidText NOTIFY infoChanged)
    Q_PROPERTY(bool isLocal READ isLocal NOTIFY infoChanged)
    Q_PROPERTY(QString depict READ depict NOTIFY infoChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY infoChanged)
    Q_PROPERTY(int access READ access NOTIFY infoChanged)
    Q_PROPERTY(int songNum READ songNum NOTIFY infoChanged)
    Q_PROPERTY(qint64 listen READ listen NOTIFY infoChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    static constexpr qint64 loadDelayMs = 500;
    static constexpr qint64 netWaitMs = 2000;
    static constexpr int scrollFromIndex = 8; // the resume offer jumps to rows from here on

    // Made while its page is pushed: the navigator's top page is the one it closes.
    WvnSongsPage(PlaylistStore *store, SettingStore *settings, MyRoute_c *navigator, QObject *parent = nullptr);
    ~WvnSongsPage() override;

    // For people to look at: a list of n generated songs, local or another user's on the service.
    Q_INVOKABLE void showDemo(int n, bool net);
    // Taken once: a playlist record, else an empty playlist.
    void setRouteArgument(const QVariant &argument);
    QVariant routeArgument() const { return QVariant::fromValue(m_playlist); }
    void setPlaylist(PlaylistEntity_c list);

    const PlaylistEntity_c &playlist() const { return m_playlist; }
    WvnPlaylistSongs *songs() const { return m_songs.get(); }
    WvnSongListStore *controller() const { return m_ctl.get(); }
    bool enableModify() const { return m_enableModify; }
    QString name() const { return m_playlist.name; }
    QString pidText() const { return QString::number(m_playlist.pid); }
    bool isLocal() const { return m_playlist.type == 101; }
    QString depict() const { return m_playlist.depict; }
    QString icon() const { return m_playlist.icon.toString(); }
    int access() const { return int(m_playlist.access); }
    int songNum() const { return int(m_playlist.song_num); }
    qint64 listen() const { return m_playlist.listen; }
    bool loading() const { return m_loading; }
    bool needsLoad() const;

    // Local lists, and lists whose owner is signed in (the uid alone survives a sign-out).
    bool computeEnableModify(const PlaylistEntity_c &list) const;

    // The start hook: the delayed load under placeholders, or the scroll and resume offer.
    Q_INVOKABLE void start();
    QCoro::Task<> startDo();
    // The load; true when the page must close.
    QCoro::Task<bool> load();
    void scrollToLastIndex();
    // The resume offer's snack bar; its button plays the remembered song.
    void offerResume();
    QCoro::Task<bool> resumeAt(SongEntity_c song, int index, qint64 seconds);

    // The add menu's entries for the plug-ins enabled, before the installed imports filter it.
    static QList<WvnSongsAddEntry_e> addMusicEntries(const WvnPluginSwitches &plugins);
    // The entries offered: those of the plug-ins whose import exists.
    QList<WvnSongsAddEntry_e> offeredEntries(const WvnPluginSwitches &plugins) const;
    static QString entryTitle(WvnSongsAddEntry_e entry);
    // The list may be changed and some import is installed.
    bool canAdd() const;
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> showAddMusic();
    // The plug-ins the add menu reads (the plug-in rows unless a test sets them).
    std::function<QCoro::Task<WvnPluginSwitches>()> pluginSwitches;
    Q_INVOKABLE void tapEmptyAdd();
    // The hand-made song: "/playlist/addsong", then at the top of the list.
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> onAddTap();
    // Removes the ticked rows (ascending), last first.
    QCoro::Task<std::optional<MyListCtrlBehavior_e>> removeChecked(QList<int> checks);
    QCoro::Task<bool> removeItem(WvnSongListStore &list, SongEntity_c song, int index);

    // Scrolls to the first row that matches when the setting is on and the list is the queue.
    template<class T>
    void autoScrollToCurrentPlaySong(const PlaylistEntity_c &list, MyListStore<T> &controller,
        const std::function<bool(const T &, int)> &test) const
    {
        if (isQueueListToScroll(list, m_store, m_settings))
            controller.scrollToFirstWhen(test);
    }
    void autoScrollToCurrentPlaySong_SongEntity(const PlaylistEntity_c &list, WvnSongListStore &controller) const;
    static bool isQueueListToScroll(const PlaylistEntity_c &list, const PlaylistStore *store, const SettingStore *settings);

signals:
    void infoChanged();
    void loadingChanged();
    void closeRequested();

private:
    const IPlaylistUserPort *user() const;
    bool hasRoute(const QString &name) const;
    void makeSongs();
    void applySongs(const QList<SongEntity_c> &songs);
    QCoro::Task<bool> loadCacheOnce();
    QCoro::Task<> askPassword();
    void setLoading(bool on);

    PlaylistEntity_c m_playlist;
    bool m_taken = false;
    bool m_enableModify = false;
    bool m_loading = false;
    bool m_started = false;
    std::unique_ptr<WvnSongListStore> m_ctl;
    std::unique_ptr<WvnPlaylistSongs> m_songs;
    std::unique_ptr<OnceLatch> m_cacheLatch; // the cache load, started at most once
    ClockTimer m_scrollTimer;
    ClockTimer m_resumeTimer;
    QPointer<PlaylistStore> m_store;
    QPointer<SettingStore> m_settings;
    QPointer<MyRoute_c> m_navigator;
    MyRoutePlace m_place; // the page this state closes
    AliveToken m_alive;
};
