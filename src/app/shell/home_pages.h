#pragma once

#include "app/shell/app_stores.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class MyRoute_c;
class QQmlEngine;
class QJSEngine;
class AudioStore;
class PlaylistStore;
class UserStore;

// The playlist collections of the music page.
enum class PlayListContentType_e { Mine, Star, Local };

// The plug-in switches the home grid follows, one per feature.
struct WvnPluginSwitches {
    bool bili = false;        // tag 1
    bool musicCloud = false;  // tag 2
    bool webdav = false;      // tag 3
    bool screenMask = false;  // tag 4
    bool audioEffect = false; // tag 6
    bool aliDrive = false;    // tag 7
    bool audioWave = false;   // tag 8
    bool tavrinClock = false; // tag 9
    bool baiduPan = false;    // tag 10

    // From the installed plug-ins' rows (one per tag 1 to 10, none where absent): a row
    // with a descriptor switches its feature on; a tag 4 row is never read.
    static WvnPluginSwitches fromRows(const QList<std::optional<QString>> &rowsByTag);
    // Reads the plug-in rows; every switch off when the database cannot be read.
    static QCoro::Task<WvnPluginSwitches> load();
};

// One tile of the home grid.
struct HomeSrcEntry {
    QString text;
    QString picture;
    QString route;
    bool needsSignIn = false;
    bool operator==(const HomeSrcEntry &) const = default;
};

// The user block of the home page and the drawer: the name and id when signed in,
// else the guest's texts; it follows the user store. The application root makes it over
// the user store and the navigator; views bind it as the singleton WvnUserView.
class WvnUserView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isLogin READ isLogin NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QUrl iconUrl READ iconUrl NOTIFY changed)
public:
    explicit WvnUserView(const AppStores &stores, QObject *parent = nullptr);
    static WvnUserView *create(QQmlEngine *engine, QJSEngine *);
    // This one becomes the engine's WvnUserView.
    void provideTo(QQmlEngine *engine);

    bool isLogin() const;
    QString title() const;
    QString subtitle() const;
    QUrl iconUrl() const;

    Q_INVOKABLE void openInfo() const;

signals:
    void changed();

private:
    UserStore *store() const;
    QPointer<UserStore> m_store;
    QPointer<MyRoute_c> m_navigator;
};

// The home page: the user block and the grid of entries, filtered by the plug-in
// switches when the page builds; entries that need an account refuse a guest. The tabs
// page makes one for each home tab it shows.
class HomePage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomePageCtrl)
    QML_UNCREATABLE("made by TabsPageState.makeHome")
    // {text, picture}
    Q_PROPERTY(QVariantList entries READ entriesVariant NOTIFY entriesChanged)
public:
    // Over the navigator its tiles open and the user store that tells a guest.
    HomePage(MyRoute_c *navigator, UserStore *user, QObject *parent = nullptr);

    // The tiles of the plug-ins on whose pages are in the navigator's table.
    static QList<HomeSrcEntry> entriesFor(const WvnPluginSwitches &switches, const MyRoute_c &navigator);
    const QList<HomeSrcEntry> &entries() const { return m_entries; }
    QVariantList entriesVariant() const;
    void setSwitches(const WvnPluginSwitches &switches);

    // A tap on a tile; a guest on an entry that needs an account gets "请先登录账号".
    Q_INVOKABLE void tap(int index);

signals:
    void entriesChanged();

private:
    QCoro::Task<> loadSwitches();
    QList<HomeSrcEntry> entriesOf(const WvnPluginSwitches &switches) const;
    QList<HomeSrcEntry> m_entries;
    QPointer<MyRoute_c> m_navigator;
    QPointer<UserStore> m_user;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The music page's state for the run: the collection shown (kept in a settings row),
// whether the playback block shows the lyric, and the loading flag of the start. The
// application root makes it over its stores; views bind it as the singleton MusicPageState.
class MusicPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MusicPageState)
    QML_SINGLETON
    Q_PROPERTY(int playlistContentType READ contentTypeIndex WRITE setContentTypeIndex NOTIFY playlistContentTypeChanged)
    Q_PROPERTY(bool showSimpleLyric READ showSimpleLyric WRITE setShowSimpleLyric NOTIFY showSimpleLyricChanged)
    Q_PROPERTY(bool isLoadingPlaylist READ isLoadingPlaylist WRITE setIsLoadingPlaylist NOTIFY isLoadingPlaylistChanged)
    // the selector's choices in their order: {text, type}
    Q_PROPERTY(QVariantList contentTypes READ contentTypes CONSTANT)
    // the sign-in button shows instead of the collection
    Q_PROPERTY(bool needsSignIn READ needsSignIn NOTIFY stateChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playingChanged)
    // the play button's turn in degrees: half a turn while playing, when animations allow
    Q_PROPERTY(double playButtonTurn READ playButtonTurn NOTIFY playingChanged)
public:
    // What the playback block shows above its buttons.
    enum class LyricArea_e { None, Mini, List };
    // the settings row of the collection chosen last
    static constexpr qint64 playlistContentTypeKey = 1300005;

    explicit MusicPage(const AppStores &stores, QObject *parent = nullptr);
    static MusicPage *create(QQmlEngine *engine, QJSEngine *);
    // This one becomes the engine's MusicPageState.
    void provideTo(QQmlEngine *engine);

    // "1" Mine, "2" Star, "3" Local; anything else none.
    static std::optional<PlayListContentType_e> contentTypeOf(const QString &code);
    static QString codeOf(PlayListContentType_e type);

    PlayListContentType_e playlistContentType() const { return m_type; }
    // Reads the stored collection; a missing row or another text leaves Mine.
    QCoro::Task<> initPlaylistContentType();
    // Shows the collection and stores it (not awaited).
    void setPlaylistContentType(PlayListContentType_e type);
    int contentTypeIndex() const { return int(m_type); }
    void setContentTypeIndex(int index);
    bool showSimpleLyric() const { return m_showSimpleLyric; }
    void setShowSimpleLyric(bool on);
    bool isLoadingPlaylist() const { return m_isLoadingPlaylist; }
    void setIsLoadingPlaylist(bool on);
    QVariantList contentTypes() const;
    bool needsSignIn() const;
    bool isPlaying() const;
    double playButtonTurn() const;
    // By the block's inner height in design units: the lyric list when more than 400 units
    // are left above the buttons, the current line when more than 150, else nothing.
    static LyricArea_e lyricAreaOf(double innerHeightUnits);
    Q_INVOKABLE static int lyricAreaFor(double innerHeightUnits) { return int(lyricAreaOf(innerHeightUnits)); }

    Q_INVOKABLE void openLogin() const;
    Q_INVOKABLE void previous() const;
    Q_INVOKABLE void playOrPause() const;
    Q_INVOKABLE void next() const;

signals:
    void playlistContentTypeChanged();
    void showSimpleLyricChanged();
    void isLoadingPlaylistChanged();
    void stateChanged();
    void playingChanged();

private:
    void setType(PlayListContentType_e type);
    QPointer<UserStore> m_store;
    QPointer<PlaylistStore> m_playlist;
    QPointer<AudioStore> m_audio;
    QPointer<MyRoute_c> m_navigator;
    PlayListContentType_e m_type = PlayListContentType_e::Mine;
    bool m_showSimpleLyric = true;
    bool m_isLoadingPlaylist = false;
};
