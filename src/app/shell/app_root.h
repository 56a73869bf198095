#pragma once

#include "app/shell/app_stores.h"
#include "app/shell/start_steps.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AudioStore;
class GlobalStore;
class IMainWindowPort;
class MsgStore;
class MyLogger;
class WebdavStore;
class MusicCloudStore;
class IWindowEffectLayer;
class MprisTaskbar;
class WvnAudioHandler;
class IUserSettingsPort;
class IPlaylistUserPort;
class IPlaylistViewPort;
class IThemeMusicWarpPort;
class IMusicWarpWorld;
class IPlaylistDrivePort;
class CloudDriveTokenPort;
class LyricStore;
class PluginsStore;
class WvnScriptManager;
class WvnPluginsWiring;
class IPlaylistLibraryPort;
class ILyricCloudPort;
class LocalLibrary;
class MusicWarp;
class FullScreenVideo;
class IWindowLayer;
class ISettingWindowPort;
class WvnLyricSource;
class QQmlApplicationEngine;
class SettingStore;
class SrcStore;
class PlaylistStore;
class ThemeStore;
class UserStore;
class WvnTray_c;
class WvnSheetAgreement;
class WvnOverlayHub;
class WvnWindowFrame;
class TabsPage;
class MainDrawer;
class WvnUserView;
class MusicPage;

// The application root: the one place that makes the stores, in one order, and
// installs every port between the layers; then it loads what needs the stores, opens
// the window and runs the start hook.
//
// A failure before the application's window exists (stores, first-build loading, the
// window's QML) shows the error view instead. In the start hook every step runs and is
// logged whatever the others did, and the window ends up shown with a page.
class WvnAppRoot : public QObject {
    Q_OBJECT
public:
    static constexpr int windowWidth = 960;
    static constexpr int windowHeight = 540;

    explicit WvnAppRoot(QObject *parent = nullptr);
    ~WvnAppRoot() override;

    // The store creation order: opening the database, then each store made and its
    // ports installed. Stores that do not exist yet join this table when they do.
    QList<WvnStartStep> storeSteps();
    // The loading that needs the stores, before the window.
    QList<WvnStartStep> firstBuildSteps();
    // After the window's QML is loaded.
    QList<WvnStartStep> startHookSteps();

    // Starts compiling the window's QML on the engine's loader thread, so that it is
    // ready when the window is made after the stores; start() does it at the latest.
    void compileMainWindowAhead();

    // Runs the three tables with the window between; false when the error view shows.
    QCoro::Task<bool> start();
    QCoro::Task<bool> start(QList<WvnStartStep> stores, QList<WvnStartStep> firstBuild, QList<WvnStartStep> hook);

    // The error view in place of the application, shown at the main window's size.
    void showErrorView(const QString &error, const QString &trace);

    // A later start's arguments: the window comes to the front and the files play.
    void onSecondStart(const QStringList &arguments);
    // Files named on a command line as paths any process can open: relative ones against
    // the folder the start ran in, "file:" addresses as the local files they name.
    static QStringList commandLineFiles(const QStringList &arguments, const QString &startDir);

    // Ends the process after the player let its engine go.
    QCoro::Task<> shutdown(int code = 0);

    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    QQuickWindow *mainWindow() const { return m_window; }
    QQuickWindow *errorWindow() const { return m_errorWindow; }
    IWindowLayer *windowLayer() const { return m_layer; }
    const QList<WvnStepOutcome> &hookOutcomes() const { return m_hookOutcomes; }

    // A window layer of the test's own, used instead of the real window's.
    void setWindowLayer(IWindowLayer *layer) { m_layer = layer; }
    // Whether the window is shown, and the tray and the media controls made (tests run
    // without them).
    void setShowWindow(bool on) { m_showWindow = on; }
    void setUseTray(bool on) { m_useTray = on; }
    // Off: a first start does not ask for the agreement now (a picture of a page is wanted).
    void setAskAgreement(bool on) { m_askAgreement = on; }

    GlobalStore *globalStore = nullptr;
    SrcStore *srcStore = nullptr;
    SettingStore *settingStore = nullptr;
    ThemeStore *themeStore = nullptr;
    AudioStore *audioStore = nullptr;
    UserStore *userStore = nullptr;
    PlaylistStore *playlistStore = nullptr;
    LyricStore *lyricStore = nullptr;
    LocalLibrary *localLibrary = nullptr;
    MsgStore *msgStore = nullptr;
    PluginsStore *pluginsStore = nullptr;
    WvnScriptManager *scriptManager = nullptr;
    WebdavStore *webdavStore = nullptr;
    MusicCloudStore *musicCloudStore = nullptr;

    // The stores, the navigator and the network manager, filled once the stores are made;
    // the navigator hands it to the states of the pages it makes.
    const AppStores &stores() const { return m_stores; }
    // The now-playing page's state, the views' MusicWarpState (none before the stores).
    MusicWarp *musicWarp() const { return m_musicWarp; }
    FullScreenVideo *fullScreenVideo() const { return m_fullScreenVideo; }
    // The views' singletons of the shell, made over the stores (none before them).
    WvnWindowFrame *windowFrame() const { return m_windowFrame; }
    TabsPage *tabsPage() const { return m_tabsPage; }
    MainDrawer *mainDrawer() const { return m_drawer; }
    WvnUserView *userView() const { return m_userView; }
    MusicPage *musicPage() const { return m_musicPage; }

    static const MyLogger &log(); // "App"

signals:
    void startFinished(bool ok);

private:
    void installDrivePorts();
    void fillStores();
    void installMusicWarp();
    void installShellViews();
    AppStores m_stores;
    MusicWarp *m_musicWarp = nullptr;
    FullScreenVideo *m_fullScreenVideo = nullptr;
    WvnWindowFrame *m_windowFrame = nullptr;
    TabsPage *m_tabsPage = nullptr;
    MainDrawer *m_drawer = nullptr;
    WvnUserView *m_userView = nullptr;
    MusicPage *m_musicPage = nullptr;

private:
    bool loadMainWindow();
    void installPorts();
    QCoro::Task<> initDesktopWindow();
    void startDesktopSystemTray();
    void initDesktopSystemTray();
    void initMediaControls();
    QCoro::Task<> chooseFirstPage();
    // What the first page is chosen by, read side by side.
    struct FirstPageReads {
        QCoro::Task<bool> ffmpegPresent;
        QCoro::Task<> contentType;
        QCoro::Task<> rowIcon;
    };
    FirstPageReads readForFirstPage();
    // The first start's agreement; true when accepted (declining ends the process).
    QCoro::Task<bool> askFirstStartAgreement();
    QCoro::Task<> startPlayback();
    void ensureShownWithPage();
    QQmlApplicationEngine &ensureEngine();
    // The picture chooser's ways to the user: sign-in check, crop page, temporary file.
    void installImagePicker();

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickWindow> m_errorWindow;
    std::unique_ptr<IWindowLayer> m_ownLayer;
    std::unique_ptr<IWindowEffectLayer> m_effectLayer;
    IWindowLayer *m_layer = nullptr;
    std::unique_ptr<WvnTray_c> m_tray;
    std::unique_ptr<MprisTaskbar> m_taskbar;
    std::unique_ptr<WvnAudioHandler> m_audioHandler;
    std::unique_ptr<IMainWindowPort> m_windowShown;
    std::unique_ptr<ISettingWindowPort> m_settingWindow;
    std::unique_ptr<IUserSettingsPort> m_userSettings;
    std::unique_ptr<IPlaylistUserPort> m_playlistUser;
    std::unique_ptr<IPlaylistViewPort> m_playlistView;
    std::unique_ptr<IThemeMusicWarpPort> m_themeMusicWarp;
    std::unique_ptr<IMusicWarpWorld> m_musicWarpWorld;
    // the lyric lists' source over the lyric store's tracker
    std::unique_ptr<WvnLyricSource> m_lyricSource;
    std::unique_ptr<IPlaylistDrivePort> m_playlistDrives;
    std::unique_ptr<CloudDriveTokenPort> m_driveTokens;
    std::unique_ptr<IPlaylistLibraryPort> m_playlistLibrary;
    std::unique_ptr<ILyricCloudPort> m_lyricCloud;
    std::unique_ptr<WvnSheetAgreement> m_agreement;
    std::unique_ptr<WvnPluginsWiring> m_pluginsWiring;
    // the desktop lyric's controller and the ports it serves
    std::unique_ptr<WvnOverlayHub> m_overlay;
    void installOverlay();
    bool m_showWindow = true;
    bool m_useTray = true;
    bool m_askAgreement = true;
    bool m_started = false;
    bool m_compiledAhead = false;
    // the tray is set up once the window has drawn its first page
    bool m_trayAfterFrame = false;
    QStringList m_pendingHandOver;
    QList<WvnStepOutcome> m_hookOutcomes;
    // started as the first build loads, so that they are in when the start hook shows the window
    std::optional<FirstPageReads> m_firstPageReads;
};
