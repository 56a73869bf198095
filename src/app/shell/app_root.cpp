#include "app/shell/app_root.h"

#include "app/drives/cloud_drive_pages.h"
#include "app/drives/upload_sheet.h"
#include "app/shell/text_input_page.h"
#include "plugin/cloud/music_cloud_store.h"
#include "plugin/webdav/webdav_store.h"
#include "store/drives/drive_folder_list.h"

#include "app/nowplaying/clocking_view.h"
#include "app/nowplaying/full_screen_video.h"
#include "app/plugins/plugins_wiring.h"
#include "store/plugins/plugins_store.h"
#include "store/plugins/script_manager.h"
#include "app/shell/first_page.h"
#include "app/shell/file_dialogs.h"
#include "app/shell/first_frame.h"
#include "app/shell/image_views.h"
#include "app/lyric/lyric_sheets.h"
#include "app/lyric/lyric_views.h"
#include "app/lyric/overlay_hub.h"
#include "app/settings/lyric_setting_page.h"
#include "app/shell/main_drawer.h"
#include "app/shell/tabs_page.h"
#include "app/nowplaying/music_warp.h"
#include "app/nowplaying/music_warp_middleware.h"
#include "app/nowplaying/music_warp_more.h"
#include "app/nowplaying/playback_views.h"
#include "app/library/local_songs_page.h"
#include "app/download/download_src_page.h"
#include "app/shell/route_table.h"
#include "app/playlists/playlist_views.h"
#include "app/playlists/songs_page.h"
#include "app/library/song_list_views.h"
#include "app/user/user_info_page.h"
#include "app/shell/tray.h"
#include "app/shell/window_frame.h"
#include "app/settings/about_page.h"
#include "app/settings/update_views.h"
#include "app/server/server_manage.h"
#include "app/search/search_page.h"
#include "app/shell/init_data_page.h"
#include "database/manager/database.h"
#include "manager/image_chooser.h"
#include "manager/audio_handler.h"
#include "manager/audio_player.h"
#include "manager/clocking.h"
#include "app/shell/first_page.h"
#include "app/shell/home_pages.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/setting_keys/shell.h"
#include "quillon/util/settings_rows.h"
#include "manager/ffmpeg_helper.h"
#include "manager/image_loader.h"
#include "plugin/aliDrive/ali_drive_plugin.h"
#include "plugin/baidupan/baidu_pan_plugin.h"
#include "plugin/bili/bili_plugin.h"
#include "manager/view_str.h"
#include "platform/file_shell.h"
#include "platform/keep_awake.h"
#include "platform/permissions.h"
#include "platform/mpris_taskbar.h"
#include "platform/window_effect.h"
#include "store/shell/msg_store.h"
#include "platform/window_layer.h"
#include "quillon/componets/global/scale.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "store/playback/audio_store.h"
#include "store/playback/download_src_controller.h"
#include "store/shell/global_store.h"
#include "store/lyric/lyric_cloud.h"
#include "store/lyric/lyric_store.h"
#include "store/library/local_library.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"
#include "store/playlists/song_list.h"
#include "store/sources/src_store.h"
#include "store/shell/theme_store.h"
#include "store/user/user_store.h"

#include "manager/media_coder.h"
#include "manager/net_manager.h"
#include "quillon/util/async.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QQuickItem>
#include <QDir>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include "app/songedit/songedit_install.h"
#include "app/songedit/song_import.h"
#include "app/cloud/local_song_pick_port.h"
#include "app/drives/drive_song_picker.h"
#include "app/webdav/webdav_picker.h"
#include "quillon/util/logger.h"

#include <QFileInfo>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>

#include <stdexcept>

namespace {

// A step that throws its failure, so the runner logs it with the step's name.
[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

// The setting store's values the user store reads at start-up and in its log.
class SettingStoreUserPort final : public IUserSettingsPort {
public:
    explicit SettingStoreUserPort(const SettingStore *store)
        : m_store(store)
    {
    }
    bool offlineInitApp() const override { return m_store->offlineInitApp.value(); }
    qint64 lastStartAppVersion() const override { return m_store->lastStartAppVersion; }

private:
    const SettingStore *m_store;
};

// The signed-in user as the playlist store asks for it.
class UserStorePlaylistPort final : public IPlaylistUserPort {
public:
    explicit UserStorePlaylistPort(const UserStore *store)
        : m_store(store)
    {
    }
    bool isSignedIn() const override { return m_store->isLogin(); }
    qint64 uid() const override { return m_store->uid(); }

private:
    const UserStore *m_store;
};

// The now-playing views follow each new song: its cover (extracted again once) and
// the background.
class ThemeStorePlaylistViewPort final : public IPlaylistViewPort {
public:
    ThemeStorePlaylistViewPort(ThemeStore *store, AudioStore *audio)
        : m_store(store)
        , m_audio(audio)
    {
    }
    void flushMusicWarpBackground() override
    {
        detach(m_store->flushMusicWarpBackground(), "ThemeStore.flushMusicWarpBackground");
    }
    void songSourceReady(const SongEntity_c &song) override
    {
        m_audio->iconLoadTried = false;
        m_audio->setIconSrc(MySrcImage_c::fromMySrc(song.icon));
    }

private:
    ThemeStore *m_store;
    AudioStore *m_audio;
};

// What the theme store's background state reads: the setting, the audio store's
// cover, and the cover's picture from its file (covers are files of the media tools).
class ThemeMusicWarpPort final : public IThemeMusicWarpPort {
public:
    ThemeMusicWarpPort(const SettingStore *settings, const AudioStore *audio, const PlaylistStore *playlist,
                       WvnMediaCoder_c *coder)
        : m_settings(settings)
        , m_audio(audio)
        , m_playlist(playlist)
        , m_coder(coder)
    {
    }
    MusicWarpBackgroundType_e backgroundType() const override { return m_settings->musicWarpBackgroundType; }
    std::optional<MySrcImage_c> coverSrc() const override { return m_audio->iconSrc; }
    QString playingCoverText() const override
    {
        const auto song = m_playlist->ssong();
        return song ? song->icon.toString() : QString();
    }
    void loadCover(MySrcImage_c src, std::function<void(std::optional<QImage>)> done) override
    {
        std::optional<QString> path;
        if (src.info && src.info->type == MySrcType_e::LocalCacheId)
            path = m_coder->imageCachePath(src.src);
        else if (src.info && (src.info->type == MySrcType_e::Local || src.info->type == MySrcType_e::LocalCache))
            path = src.src;
        if (!path) {
            done(std::nullopt);
            return;
        }
        detach([](QString file, std::function<void(std::optional<QImage>)> done) -> QCoro::Task<> {
            auto reading = QtConcurrent::run([file] {
                QImageReader reader(file);
                reader.setAutoTransform(true);
                return reader.read();
            });
            const QImage image = co_await reading;
            done(image.isNull() ? std::nullopt : std::optional<QImage>(image));
        }(*path, std::move(done)),
               "ThemeStore.loadCover");
    }

private:
    const SettingStore *m_settings;
    const AudioStore *m_audio;
    const PlaylistStore *m_playlist;
    WvnMediaCoder_c *m_coder;
};

// The bound drives as the playlist store asks for them.
class UserStoreDrivePort final : public IPlaylistDrivePort {
public:
    explicit UserStoreDrivePort(UserStore *store)
        : m_store(store)
    {
    }
    QCoro::Task<std::optional<QString>> baiduPanAccessToken() override
    {
        return m_store->getBaiduPanAuthorization();
    }

private:
    UserStore *m_store;
};

// The local library as the playlist store asks for it: its file rules and its list.
class LocalLibraryPlaylistPort final : public IPlaylistLibraryPort {
public:
    explicit LocalLibraryPlaylistPort(LocalLibrary *library)
        : m_library(library)
    {
    }
    QCoro::Task<bool> isAllow(QString path) override
    {
        const WvnLocalFileConfig_c config = m_library->localFileConfig.value();
        auto allowing = config.isAllow(path);
        co_return co_await allowing;
    }
    QCoro::Task<std::optional<QList<SongEntity_c>>> localSongs() override
    {
        QPointer<LocalLibrary> library = m_library;
        auto loading = library->load_localSongs(SongHashCalcType_e::None, false, true, cacheOnly());
        const bool ok = co_await loading;
        if (!ok || !library)
            co_return std::nullopt;
        // a copy: QCoro's return_value moves from an lvalue of another type than the
        // task's, which would empty the library's own list
        QList<SongEntity_c> songs = library->localSongsList.song;
        co_return songs;
    }
    // the stored list first, so the songs show at once, then a scan of what changed
    QCoro::Task<> autoScanAtStart() override
    {
        QPointer<LocalLibrary> library = m_library;
        auto cached = WvnLocalSongs::loadSongs(nullptr, library, LoadLocalSongsType_e::TryLoadCache);
        co_await cached;
        if (!library)
            co_return;
        auto scanning = WvnLocalSongs::loadSongs(nullptr, library, LoadLocalSongsType_e::AutoScan);
        co_await scanning;
    }

private:
    static LocalSongsLoadOptions cacheOnly()
    {
        LocalSongsLoadOptions o;
        o.doScan = false;
        return o;
    }
    QPointer<LocalLibrary> m_library;
};

// Whether the main window shows, as the media controls ask.
class LayerWindowPort final : public IMainWindowPort {
public:
    explicit LayerWindowPort(IWindowLayer *layer)
        : m_layer(layer)
    {
    }
    bool isWindowVisible() const override { return m_layer && m_layer->isVisible(); }

private:
    IWindowLayer *m_layer;
};

// The setting store's window: the main window's size, place and full screen.
class LayerSettingWindowPort final : public ISettingWindowPort {
public:
    LayerSettingWindowPort(IWindowLayer *layer, QWindow *window)
        : m_layer(layer)
        , m_window(window)
    {
    }
    std::optional<QSize> windowSize() const override
    {
        return m_window ? std::optional(m_window->size()) : std::nullopt;
    }
    void moveWindow(QPoint topLeft) override
    {
        if (m_window)
            m_window->setPosition(topLeft);
    }
    void setFullScreen(bool on) override
    {
        if (m_layer)
            m_layer->setFullScreen(on);
    }

private:
    IWindowLayer *m_layer;
    QPointer<QWindow> m_window;
};

} // namespace

const MyLogger &WvnAppRoot::log()
{
    static const MyLogger logger(QStringLiteral("App"));
    return logger;
}

WvnAppRoot::WvnAppRoot(QObject *parent)
    : QObject(parent)
{
}

WvnAppRoot::~WvnAppRoot()
{
    m_pluginsWiring.reset();
    if (m_stores.navigator && m_stores.navigator->context() == &m_stores)
        m_stores.navigator->setContext(nullptr);
    if (globalStore) {
        globalStore->window = nullptr;
        globalStore->shareList = nullptr;
    }
    if (settingStore)
        settingStore->window = nullptr;
    if (audioStore) {
        audioStore->player->ports().playlist = nullptr;
        audioStore->player->ports().taskbar = nullptr;
        audioStore->onSongCompleted = nullptr;
    }
    if (playlistStore) {
        playlistStore->ports = {};
        WvnClocking_c::install({});
        playlistStore->onClose();
    }
    if (m_stores.coder)
        m_stores.coder->setLocalCoverOwner({});
    WvnLyricViews::get().setCurrent(nullptr);
    m_lyricSource.reset(); // before the tracker it listens to
    if (lyricStore) {
        if (audioStore)
            audioStore->player->ports().lyric = nullptr;
        lyricStore->onClose();
    }
    if (themeStore) {
        themeStore->effectLayer = nullptr;
        themeStore->musicWarp = nullptr;
    }
    if (settingStore)
        settingStore->musicWarp = nullptr;
    MuiscWarpMiddleware_c::shared()->setWorld(nullptr);
    m_musicWarpWorld.reset();
    if (m_musicWarp)
        m_musicWarp->disconnectStores();
    WvnNowPlaying::get().bind(nullptr, nullptr, nullptr);
    if (audioStore)
        audioStore->onIconExtracted = nullptr;
    if (userStore) {
        userStore->ports.playlist = nullptr;
        userStore->ports.lyric = nullptr;
        userStore->ports.webdav = nullptr;
        userStore->ports.drives = nullptr;
        MyNet_c::setSignInPort(nullptr);
        WvnNetManager_c::setAccountTokensPort(nullptr);
    }
    MyImagePicker_c::setPorts({});
    if (m_overlay) {
        IOverlaySwitchPort::install(nullptr);
        WvnLyricSettingPage::setPorts({});
        LyricBarrageStyleMiddleware_c::shared()->send = nullptr;
        m_drawer->ports.isShowOverlay = nullptr;
        m_drawer->ports.toggleOverlay = nullptr;
        if (lyricStore)
            lyricStore->tracker().overlay = nullptr;
        if (themeStore)
            themeStore->overlay = nullptr;
        if (globalStore)
            globalStore->barrage = nullptr;
        if (audioStore)
            audioStore->barrage = nullptr;
        m_overlay.reset();
    }
    WvnPlaylistViewPorts::get().musicPageType = nullptr;
    WvnNetManager_c::setWebdavClientsPort(nullptr);
    installCloudDrivePorts(nullptr);
    if (userStore)
        userStore->ports.drives = nullptr;
    m_driveTokens.reset();
    SearchSources::install({});
    ServerManageMiddleware_c::setUserSource({});
    ServerManageMiddleware_c::setNavigator(nullptr);
    OutDriveUploadController_c::sheetOpener() = {};
    DriveViewsPort::get() = {};
    m_engine.reset();
}

// The desktop lyric: one controller behind every store's port, the drawer's switch and
// the automated tasks' switch.
void WvnAppRoot::installOverlay()
{
    m_overlay = std::make_unique<WvnOverlayHub>(themeStore, playlistStore);
    m_overlay->tracker = &lyricStore->tracker();
    m_overlay->isPlaying = [audio = QPointer<AudioStore>(audioStore)] {
        return audio && audio->state() == WvnAudioState_e::Play;
    };
    lyricStore->tracker().overlay = m_overlay.get();
    themeStore->overlay = m_overlay.get();
    globalStore->barrage = m_overlay.get();
    audioStore->barrage = m_overlay.get();
    IOverlaySwitchPort::install(&m_overlay->controller());
    m_drawer->ports.isShowOverlay = [hub = m_overlay.get()] { return hub->isShowOverlay(); };
    m_drawer->ports.toggleOverlay = [hub = m_overlay.get()] { return hub->toggle(); };
    WvnLyricSettingPage::setPorts({&m_overlay->controller(), [hub = m_overlay.get()] { return hub->toggle(); },
                                   [hub = m_overlay.get()] { hub->sendDesktopAppendInfo(); }});
    LyricBarrageStyleMiddleware_c::shared()->send = [hub = m_overlay.get()](const BarrageMsg_c &m) { hub->outData(m); };
}

void WvnAppRoot::installDrivePorts()
{
    // the WebDAV store: the user's sign-in hooks, the way to a connection's client
    if (webdavStore) {
        QPointer<UserStore> users(userStore);
        QPointer<SettingStore> settings(settingStore);
        webdavStore->isSignedIn = [users] { return users && users->isLogin(); };
        webdavStore->offlineStart = [settings] { return settings && settings->offlineInitApp.value(); };
        userStore->ports.webdav = webdavStore;
        WvnNetManager_c::setWebdavClientsPort(webdavStore);
    }
    // the cloud drives: their authorizations, and the user store's renewals through them
    installCloudDrivePorts(userStore);
    m_driveTokens = std::make_unique<CloudDriveTokenPort>(m_stores.aliDrive, m_stores.baiduPan);
    userStore->ports.drives = m_driveTokens.get();
    // the drive views: the upload task sheet, the text input page, help sheets
    OutDriveUploadController_c::sheetOpener() = [](OutDriveUploadController_c *c) {
        detach(WvnDriveUploadSheet::showUploadList(c), "OutDriveBottomSheet.showUploadList");
    };
    DriveViewsPort &views = DriveViewsPort::get();
    views.showHelp = [](QString title, QString markdown) { MySheets::get().help(title, markdown); };
    views.askText = [navigator = QPointer<MyRoute_c>(m_stores.navigator)](
                        QString title, QString tip, QString text, std::function<QCoro::Task<bool>(QString)> confirm) {
        detach([](QPointer<MyRoute_c> navigator, QString title, QString tip, QString text,
                  std::function<QCoro::Task<bool>(QString)> confirm) -> QCoro::Task<> {
            if (!navigator)
                co_return;
            TextInputPageOptions o;
            o.title = title;
            o.tip = tip;
            o.text = text;
            // a false answer keeps the page open for the text to be mended
            o.onConfirmAsync = [confirm](TextInputPageArg_c *arg) -> QCoro::Task<> {
                const QPointer<TextInputPageArg_c> page(arg);
                const QString value = arg->bindStr() ? arg->bindStr()->value() : QString();
                auto asking = confirm(value);
                if (co_await asking && page)
                    page->close();
            };
            auto arg = std::make_unique<TextInputPageArg_c>(o);
            auto opening = navigator->toNamed(QStringLiteral("/global/textInput"), QVariant::fromValue<QObject *>(arg.get()));
            co_await opening;
        }(navigator, title, tip, text, confirm), "DriveViews.askText");
    };
}

void WvnAppRoot::installImagePicker()
{
    MyImagePicker_c::Ports ports;
    ports.assertLogin = [this] { return userStore && userStore->assertLoginDoAlert(); };
    // made before the stores' context is filled: its navigator is read when the page opens
    ports.edit = [this](EditImagePageArg_c arg) {
        return [](QPointer<MyRoute_c> navigator, EditImagePageArg_c arg) -> QCoro::Task<std::optional<QByteArray>> {
            if (!navigator)
                co_return std::nullopt;
            auto opening = navigator->toNamed(QStringLiteral("/global/editImage"), WvnEditImage::toVariant(arg));
            const QVariant result = co_await opening;
            if (result.metaType() != QMetaType::fromType<QByteArray>())
                co_return std::nullopt;
            co_return result.toByteArray();
        }(m_stores.navigator, std::move(arg));
    };
    ports.tempFilePath = [this] { return srcStore ? srcStore->getTempFileSavePath() : QString(); };
    ports.choose = [](QString title, QString depict, bool enableEmpty) {
        return WvnImageChooser_c::choose(std::move(title), std::move(depict), enableEmpty, &WvnImages::pickPictureFile);
    };
    MyImagePicker_c::setPorts(std::move(ports));
}

QQmlApplicationEngine &WvnAppRoot::ensureEngine()
{
    if (!m_engine) {
        // the shell's own controls are drawn on the Basic style, unless the user names
        // one (else the platform's default, Fusion here, whose plug-ins load as well).
        // Named through the environment the controls' plug-in reads when the page stack
        // first imports it: the program itself does not link the controls' library.
        if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
            qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
        m_engine = std::make_unique<QQmlApplicationEngine>();
        WvnImages::install(m_engine.get());
        WvnFileDialogs::install(m_engine.get());
    }
    return *m_engine;
}

// ---------------------------------------------------------------- the three tables

QList<WvnStartStep> WvnAppRoot::storeSteps()
{
    return {
        {QStringLiteral("WvnDataBase.initDataBase"),
         [this]() -> QCoro::Task<> {
             QString error;
             auto open = WvnDataBase::initDataBase(&error);
             if (!co_await open)
                 fail(error);
         }},
        {QStringLiteral("GlobalStore"),
         [this]() -> QCoro::Task<> {
             globalStore = new GlobalStore(this);
             co_return;
         }},
        {QStringLiteral("SrcStore"),
         [this]() -> QCoro::Task<> {
             srcStore = new SrcStore(this);
             // the video shaders are data copied into an empty folder, when a package ships them
             SrcStore::setShaderInstaller([](QString folder) {
                 detach(Tessary_c::ensureInitAnime4K(std::move(folder), Tessary_c::packagedShaderFolder()),
                        "Tessary_c.ensureInitAnime4K");
             });
             auto init = srcStore->onInit();
             co_await init;
             auto load = srcStore->initDo();
             co_await load;
         }},
        {QStringLiteral("SettingStore"),
         [this]() -> QCoro::Task<> {
             settingStore = new SettingStore(this);
             settingStore->keepAwake = new ScreenSaverKeepAwake(QDBusConnection::sessionBus(), settingStore);
             static DesktopPermissions permissions; // stateless; lives as long as the process
             settingStore->permissions = &permissions;
             co_return;
         }},
        {QStringLiteral("ThemeStore"),
         [this]() -> QCoro::Task<> {
             themeStore = new ThemeStore(true, this);
             co_return;
         }},
        {QStringLiteral("AudioStore"),
         [this]() -> QCoro::Task<> {
             audioStore = new AudioStore(this);
             // the player's ports are the root's to install, before the store starts its player
             audioStore->player->ports().src = srcStore;
             co_return;
         }},
        {QStringLiteral("UserStore"),
         [this]() -> QCoro::Task<> {
             userStore = new UserStore(this);
             userStore->buildInstance();
             installImagePicker();
             co_return;
         }},
        {QStringLiteral("PlaylistStore"),
         [this]() -> QCoro::Task<> {
             playlistStore = new PlaylistStore(this);
             wvnInstallSongListPorts(playlistStore);
             wvnInstallPlaylistViewPorts({playlistStore, userStore, settingStore});
             co_return;
         }},
        {QStringLiteral("LyricStore"),
         [this]() -> QCoro::Task<> {
             lyricStore = new LyricStore(this);
             co_return;
         }},
        {QStringLiteral("LocalLibrary"),
         [this]() -> QCoro::Task<> {
             localLibrary = new LocalLibrary(this);
             auto load = localLibrary->initDo();
             co_await load;
         }},
        {QStringLiteral("WebdavStore"),
         [this]() -> QCoro::Task<> {
             webdavStore = new WebdavStore(this);
             co_return;
         }},
        {QStringLiteral("MusicCloudStore"),
         [this]() -> QCoro::Task<> {
             musicCloudStore = new MusicCloudStore(this);
             co_return;
         }},
        {QStringLiteral("MsgStore"),
         [this]() -> QCoro::Task<> {
             msgStore = new MsgStore(this);
             msgStore->buildInstance();
             co_return;
         }},
        {QStringLiteral("PluginsStore"),
         [this]() -> QCoro::Task<> {
             // made last; the task runtime exists with it but starts only when its plug-in is on
             pluginsStore = new PluginsStore(this);
             scriptManager = new WvnScriptManager(this);
             co_return;
         }},
        {QStringLiteral("ports"),
         [this]() -> QCoro::Task<> {
             fillStores();
             installShellViews();
             installPorts();
             audioStore->onInit();
             installMusicWarp();
             wvnProvidePlaylistViews(m_stores, &ensureEngine(), this);
             (new WvnSongListViews(settingStore, this))->provideTo(&ensureEngine());
             co_return;
         }},
        {QStringLiteral("GlobalStore.initStore"),
         [this]() -> QCoro::Task<> {
             GlobalStore::initStore(globalStore);
             MyGlobalStoreBase::setTheme_s(themeStore);
             MyGlobalStoreBase::setSetting_s(settingStore);
             co_return;
         }},
    };
}

void WvnAppRoot::fillStores()
{
    m_stores.global = globalStore;
    m_stores.src = srcStore;
    m_stores.setting = settingStore;
    m_stores.theme = themeStore;
    m_stores.audio = audioStore;
    m_stores.user = userStore;
    m_stores.playlist = playlistStore;
    m_stores.lyric = lyricStore;
    m_stores.library = localLibrary;
    m_stores.msg = msgStore;
    m_stores.plugins = pluginsStore;
    m_stores.scripts = scriptManager;
    m_stores.webdav = webdavStore;
    m_stores.musicCloud = musicCloudStore;
    m_stores.navigator = &WvnRoute_c::to();
    m_stores.navigator->setContext(&m_stores);
    m_stores.bili = &BiliPlugin_c::to();
    m_stores.aliDrive = &AliDrivePlugin_c::to();
    m_stores.baiduPan = &BaiduPanPlugin_c::to();
    m_stores.coder = &WvnMediaCoder_c::to();
    m_stores.ffmpeg = &FFMpegHelper::to();
    m_stores.images = &WvnImageLoader_c::to();
}

// The now-playing page's state over the stores, once each is registered: the views'
// MusicWarpState, the setting store's stored sub-page, its route's middleware; the
// states of its "more" sub-page and of the full-screen video page.
void WvnAppRoot::installMusicWarp()
{
    m_musicWarp = new MusicWarp(m_stores, this);
    m_musicWarp->provideTo(&ensureEngine());
    m_fullScreenVideo = new FullScreenVideo(m_stores, this);
    m_fullScreenVideo->provideTo(&ensureEngine());
    (new MusicWarpMore(m_stores, this))->provideTo(&ensureEngine());
    settingStore->musicWarp = m_musicWarp;
    // its lyric's desktop-lyric button toggles through the drawer, whose switch shows it
    m_musicWarp->lyric()->overlayTap()->setAction([drawer = QPointer<MainDrawer>(m_drawer)] {
        return drawer ? drawer->onLyricBarrageTap() : []() -> QCoro::Task<> { co_return; }();
    });
    m_musicWarpWorld = m_musicWarp->makeWorld();
    MuiscWarpMiddleware_c::shared()->setWorld(m_musicWarpWorld.get());
}

// The shell's QML singletons over the stores: the window's frame, the tabs page, the
// drawer, the user block, the music page and the pictures' URLs.
void WvnAppRoot::installShellViews()
{
    m_windowFrame = new WvnWindowFrame(m_stores, this);
    m_windowFrame->provideTo(&ensureEngine());
    m_tabsPage = new TabsPage(m_stores, this);
    m_tabsPage->provideTo(&ensureEngine());
    m_drawer = new MainDrawer(m_stores, this);
    m_drawer->provideTo(&ensureEngine());
    m_userView = new WvnUserView(m_stores, this);
    m_userView->provideTo(&ensureEngine());
    m_musicPage = new MusicPage(m_stores, this);
    m_musicPage->provideTo(&ensureEngine());
    // the playlist picker starts on the collection the music page shows
    WvnPlaylistViewPorts::get().musicPageType = [page = QPointer<MusicPage>(m_musicPage)] {
        return page ? page->playlistContentType() : PlayListContentType_e::Mine;
    };
    (new WvnImages(m_stores, this))->provideTo(&ensureEngine());
}

void WvnAppRoot::installPorts()
{
    // the playlist store is the player's queue, takes the handed-over files and is the
    // sleep timer's queue; the end of a song moves it on
    PlaylistStore *queue = playlistStore;
    queue->player = audioStore->player;
    audioStore->player->ports().playlist = queue;
    globalStore->shareList = queue;
    audioStore->onSongCompleted = [queue] { queue->notifyMustToNextSong(false); };
    WvnClocking_c::install({audioStore->player, queue, &WvnClockingView::get()});
    m_drawer->ports.showSetClocking = [] { WvnClockingView::get().showSetClocking(); };
    // the first start's agreement asks through the sheets
    m_agreement = std::make_unique<WvnSheetAgreement>();
    settingStore->agreement = m_agreement.get();
    // the user store signs in again when the service answers 4000, and gives the
    // drive and video-site requests the bound accounts' tokens
    MyNet_c::setSignInPort(userStore);
    WvnNetManager_c::setAccountTokensPort(userStore);
    m_userSettings = std::make_unique<SettingStoreUserPort>(settingStore);
    userStore->ports.settings = m_userSettings.get();
    // the playlist store loads the user's catalogue after a sign-in and drops it at sign-out
    userStore->ports.playlist = queue;
    m_playlistUser = std::make_unique<UserStorePlaylistPort>(userStore);
    queue->ports.user = m_playlistUser.get();
    // the now-playing background follows each new song and each extracted cover
    m_playlistView = std::make_unique<ThemeStorePlaylistViewPort>(themeStore, audioStore);
    queue->ports.view = m_playlistView.get();
    m_themeMusicWarp = std::make_unique<ThemeMusicWarpPort>(settingStore, audioStore, queue, m_stores.coder);
    themeStore->musicWarp = m_themeMusicWarp.get();
    audioStore->onIconExtracted = [theme = themeStore] {
        detach(theme->flushMusicWarpBackground(), "ThemeStore.flushMusicWarpBackground");
    };
    // the playback views follow the real player
    WvnNowPlaying::get().bind(audioStore, queue, settingStore, m_stores.navigator);
    m_playlistDrives = std::make_unique<UserStoreDrivePort>(userStore);
    queue->ports.drives = m_playlistDrives.get();
    // the lyric store holds the playing song's lyric: the queue clears it and picks the
    // next, the player drops a matched lyric of a long song, sign-out drops cloud lyrics
    queue->ports.lyric = lyricStore;
    audioStore->player->ports().lyric = lyricStore;
    userStore->ports.lyric = lyricStore;
    // the lyric service's calls; found lyrics are uploaded only when the service is up
    // and the start was not offline
    m_lyricCloud = std::make_unique<LyricCloudService>(m_playlistUser.get(), [this] {
        return !settingStore->offlineInitApp && globalStore->serverAvailable() == 200;
    });
    lyricStore->cloud = m_lyricCloud.get();
    lyricStore->onInit(audioStore->player);
    // the download queue writes each song's lyric beside it and opens its page from the notice
    DownloadSrcController *downloads = srcStore->getDownloadController();
    downloads->ports().findLyric = [lyrics = QPointer<LyricStore>(lyricStore)](
                                       SongEntity_c song, SongAudioSrc_c source) -> QCoro::Task<LyricSearchResult_c> {
        if (!lyrics)
            return []() -> QCoro::Task<LyricSearchResult_c> { co_return LyricSearchResult_c(); }();
        return lyrics->findSongLyric(std::move(song), std::move(source));
    };
    downloads->onView = [] { detach(openDownloadPage(), "DownloadSrc.view"); };
    WvnSongListPorts::get().download = [downloads = QPointer<DownloadSrcController>(downloads)](
                                           QList<SongEntity_c> songs) {
        if (downloads)
            downloads->addDownloadSongList(songs);
    };
    // "绑定歌词" of a list's song menu
    WvnSongListPorts::get().pickLyric = [lyrics = QPointer<LyricStore>(lyricStore),
                                            lists = QPointer<PlaylistStore>(playlistStore)](SongEntity_c song) {
        return WvnLyricSheets::showSelectSongLyric(lyrics, lists, std::move(song));
    };
    m_lyricSource = std::make_unique<WvnTrackerLyricSource>(&lyricStore->tracker(), audioStore->player);
    WvnLyricViews::get().setCurrent(m_lyricSource.get());
    queue->ports.settings = m_userSettings.get();
    m_playlistLibrary = std::make_unique<LocalLibraryPlaylistPort>(localLibrary);
    // the local songs page shows this library; folders are picked with the desktop's dialog
    UserInfoMiddleware_c::setSignedIn([user = QPointer<UserStore>(userStore)] { return user && user->isLogin(); });
    // a local song's cover is made from its file when a view first shows it
    m_stores.coder->setLocalCoverOwner([library = QPointer<LocalLibrary>(localLibrary),
                                        playlists = QPointer<PlaylistStore>(playlistStore)](const QString &key) {
        std::optional<SongAudioSrc_c> audio = library ? library->audioOfCover(key) : std::nullopt;
        // a file handed on the command line, or of another list that plays: its cover too
        if (!audio && playlists)
            for (const SongEntity_c &s : playlists->slist().song)
                if (s.icon.src == key && s.icon.info->type == MySrcType_e::LocalCacheId && !s.audio.isEmpty())
                    return std::optional<SongAudioSrc_c>(s.audio.first());
        return audio;
    });
    // every import and source kind opens its area's picker (bound before the add menu
    // reads them); the upload pages pick local songs through the local picker
    SongImport::Pickers &pickers = SongImport::Pickers::get();
    pickers.webdav = [this] { return WvnWebdavPicker::showSelectSongs(webdavStore, userStore, true); };
    pickers.aliDrive = [this] { return showSelectAliDriveSongs(userStore, m_stores.aliDrive, m_stores.navigator); };
    pickers.baiduPan = &showSelectBaiduPanSongs;
    pickers.musicCloud = SongPickerBinds::musicCloud(m_stores);
    SongEditorPorts::get().pickWebdav = [this] { return WvnWebdavPicker::showSelectSongs(webdavStore, userStore, false); };
    SongEditorPorts::get().pickMusicCloud = SongPickerBinds::musicCloud(m_stores);
    LocalSongPickPort::bound() = SongPickerBinds::localSongs(m_stores);
    // the song editor's pickers, the details sheet and the add menu's imports
    installSongEdit(m_stores);
    if (!IFileShell::get())
        IFileShell::install(&desktopFileShell());
    queue->ports.library = m_playlistLibrary.get();
    queue->onInit();
    // the about page's update entries, the notice button and the start-up checks ask the service
    WvnAboutPage::setUpdates(WvnUpdateViews::aboutUpdates(settingStore, m_stores.navigator));
    WvnNoticeButton::get().attach(settingStore);
    // the search page's kinds search the stores and the video site
    SearchSources::install(SearchSources::program(m_stores));
    // the administration pages' guard asks the user store who is signed in
    ServerManageMiddleware_c::setUserSource(ServerManageMiddleware_c::userSourceOf(userStore));
    ServerManageMiddleware_c::setNavigator(m_stores.navigator);
    installOverlay();
    installDrivePorts();
    m_pluginsWiring = std::make_unique<WvnPluginsWiring>(m_stores, &m_overlay->controller());
    m_pluginsWiring->install();
    // Installed where they land: the settings rows (by the database), the image cache
    // (by the source store), the sources' addressing (by the audio store). Still to
    // come with their stores: the WebDAV clients (WebDAV store), the taskbar and
    // desktop-lyric ports; the user store's WebDAV and drive ports.
}

QList<WvnStartStep> WvnAppRoot::firstBuildSteps()
{
    return {
        {QStringLiteral("ThemeStore.initDo"),
         [this]() -> QCoro::Task<> {
             auto load = themeStore->initDo();
             co_await load;
         }},
        {QStringLiteral("WvnTranslations"),
         []() -> QCoro::Task<> {
             WvnTranslations::get().setTables(MyViewStr_c::keys());
             WvnTranslations::get().followApplicationLocale();
             co_return;
         }},
        {QStringLiteral("WvnRoute_c.initRouteList"),
         []() -> QCoro::Task<> {
             WvnRoute_c::initRouteList();
             co_return;
         }},
        {QStringLiteral("MyUrl_e.initDo"),
         [this]() -> QCoro::Task<> {
             auto load = MyUrl_e::initDo();
             co_await load;
             // made here, not with the other stores: it takes the stored service address
             // when it is made
             m_stores.net = &WvnNetManager_c::to();
         }},
        {QStringLiteral("SettingStore.initDo"),
         [this]() -> QCoro::Task<> {
             auto load = settingStore->initDo();
             co_await load;
         }},
        {QStringLiteral("PluginsStore.initDo"),
         [this]() -> QCoro::Task<> {
             auto load = pluginsStore->initDo();
             co_await load;
             m_pluginsWiring->afterPluginsLoaded();
         }},
    };
}

QList<WvnStartStep> WvnAppRoot::startHookSteps()
{
    return {
        {QStringLiteral("initDesktopSystemTray"),
         [this]() -> QCoro::Task<> {
             startDesktopSystemTray();
             co_return;
         }},
        {QStringLiteral("initDesktopWindow"),
         [this]() -> QCoro::Task<> {
             auto show = initDesktopWindow();
             co_await show;
         }},
        {QStringLiteral("SettingStore.setImmersionModel"),
         [this]() -> QCoro::Task<> {
             // the stored mode was read without touching the window
             if (settingStore->immersionModel != MyImmersionModel_e::OnlyHide) {
                 auto apply = settingStore->setImmersionModel(settingStore->immersionModel, false);
                 co_await apply;
             }
         }},
        {QStringLiteral("chooseFirstPage"),
         [this]() -> QCoro::Task<> {
             auto choose = chooseFirstPage();
             co_await choose;
         }},
        {QStringLiteral("WvnGlobalUtil_c.initDeviceInfo"),
         []() -> QCoro::Task<> {
             auto read = WvnGlobalUtil_c::initDeviceInfo();
             co_await read;
         }},
        {QStringLiteral("UserStore.initDo"),
         [this]() -> QCoro::Task<> {
             auto load = userStore->initDo();
             co_await load;
         }},
        {QStringLiteral("AudioStore.initDo"),
         [this]() -> QCoro::Task<> {
             auto load = audioStore->initDo();
             co_await load;
         }},
        {QStringLiteral("LyricStore.initDo"),
         [this]() -> QCoro::Task<> {
             auto load = lyricStore->initDo();
             co_await load;
         }},
        {QStringLiteral("PlaylistStore.initDo"),
         [this]() -> QCoro::Task<> {
             // plays the files named at start, else restores the last queue
             auto load = playlistStore->initDo();
             co_await load;
         }},
        {QStringLiteral("GlobalStore.initDo"),
         [this]() -> QCoro::Task<> {
             // an offline start asks the service nothing
             auto load = globalStore->initDo(settingStore->offlineInitApp);
             co_await load;
         }},
        {QStringLiteral("WvnBarrageOverlay.init"),
         [this]() -> QCoro::Task<> {
             // turns the desktop lyric on again when it was on at the last exit
             m_overlay->setWindow(m_window);
             auto init = m_overlay->controller().init(true);
             co_await init;
         }},
        {QStringLiteral("startPlayback"),
         [this]() -> QCoro::Task<> {
             auto play = startPlayback();
             co_await play;
         }},
        {QStringLiteral("SettingStore.checkUpdateAndNotice"),
         [this]() -> QCoro::Task<> {
             // not awaited: the start does not wait for the service or for the sheets
             if (!settingStore->offlineInitApp)
                 detach(WvnUpdateViews::startupChecks(*settingStore, m_stores.navigator), "SettingStore.checkUpdateAndNotice");
             co_return;
         }},
        {QStringLiteral("AliDrivePlugin_c.getUserDriveInfo"),
         [this]() -> QCoro::Task<> {
             // not awaited: the drive account is fetched quietly when a drive is bound
             if (pluginsStore && pluginsStore->enableAliDrive())
                 detach([](AliDrivePlugin_c *drive, bool offline, bool bound) -> QCoro::Task<> {
                     auto fetching = fetchAliDriveAccountAtStart(drive, offline, bound);
                     co_await fetching;
                 }(m_stores.aliDrive, settingStore->offlineInitApp, userStore && userStore->user().alidriveToken.has_value()),
                        "AliDrivePlugin_c.getUserDriveInfo");
             co_return;
         }},
    };
}

// ---------------------------------------------------------------- running them

QCoro::Task<bool> WvnAppRoot::start()
{
    co_return co_await start(storeSteps(), firstBuildSteps(), startHookSteps());
}

QCoro::Task<bool> WvnAppRoot::start(QList<WvnStartStep> stores, QList<WvnStartStep> firstBuild,
                                    QList<WvnStartStep> hook)
{
    compileMainWindowAhead();
    auto creating = WvnStartSteps::runUntilFailure(stores, log());
    if (const auto failed = co_await creating) {
        showErrorView(failed->error, QStringLiteral("initStore: ") + failed->name);
        emit startFinished(false);
        co_return false;
    }
    // Read while the first build loads: in when the start hook shows the window, the
    // first page opens in the same turn, and the window's first frame draws it rather
    // than an empty window.
    m_firstPageReads = readForFirstPage();
    auto loading = WvnStartSteps::runUntilFailure(firstBuild, log());
    if (const auto failed = co_await loading) {
        showErrorView(failed->error, QStringLiteral("initMaterialApp: ") + failed->name);
        emit startFinished(false);
        co_return false;
    }
    if (!loadMainWindow()) {
        emit startFinished(false);
        co_return false;
    }
    auto hooking = WvnStartSteps::runAll(hook, log());
    m_hookOutcomes = co_await hooking;
    ensureShownWithPage();
    m_started = true;
    if (!m_pendingHandOver.isEmpty())
        onSecondStart(std::exchange(m_pendingHandOver, {}));
    emit startFinished(true);
    co_return true;
}

void WvnAppRoot::compileMainWindowAhead()
{
    // The window's QML and its imports compile on the engine's loader thread while this
    // thread makes the stores; the window itself is still made after them, from the
    // compiled type.
    if (m_compiledAhead)
        return;
    m_compiledAhead = true;
    QQmlApplicationEngine &engine = ensureEngine();
    auto *window = new QQmlComponent(&engine, WvnRoute_c::shellPage(QStringLiteral("Main.qml")),
                                     QQmlComponent::Asynchronous, &engine);
    // The tabs page, the first page of nearly every start, compiles next on that thread,
    // still while the stores load: opened uncompiled, its push would wait for it. Begun
    // beside the window's, it would hold the window back.
    const auto compileTabs = [engine = &engine] {
        new QQmlComponent(engine, WvnRoute_c::shellPage(QStringLiteral("TabsPage.qml")), QQmlComponent::Asynchronous,
                          engine);
    };
    if (!window->isLoading()) {
        compileTabs();
        return;
    }
    auto *once = new QObject(window);
    connect(window, &QQmlComponent::statusChanged, once, [once, compileTabs](QQmlComponent::Status status) {
        if (status == QQmlComponent::Loading)
            return;
        compileTabs();
        once->deleteLater();
    });
}

bool WvnAppRoot::loadMainWindow()
{
    QQmlApplicationEngine &engine = ensureEngine();
    QStringList errors;
    const auto conn = connect(&engine, &QQmlApplicationEngine::warnings, this, [&errors](const QList<QQmlError> &list) {
        for (const QQmlError &e : list)
            errors << e.toString();
    });
    // the design unit of the window's first size, before its items bind to it: set after
    // them, every text would be laid out again
    MyScale::get().setWindow(windowWidth, windowHeight, themeStore->windowScan);
    engine.setInitialProperties({{QStringLiteral("router"), QVariant::fromValue<QObject *>(m_stores.navigator)},
                                 {QStringLiteral("width"), windowWidth},
                                 {QStringLiteral("height"), windowHeight}});
    engine.load(WvnRoute_c::shellPage(QStringLiteral("Main.qml")));
    disconnect(conn);
    // The engine's first load adds a file selector. No file of ours is chosen by platform
    // or locale, and the selector would look for such variants of every file loaded after.
    for (QQmlAbstractUrlInterceptor *interceptor : engine.urlInterceptors())
        engine.removeUrlInterceptor(interceptor);
    m_window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().last());
    if (!m_window) {
        showErrorView(errors.isEmpty() ? QStringLiteral("the main window did not load") : errors.join(u'\n'),
                      QStringLiteral("Main.qml"));
        return false;
    }
    if (!m_layer) {
        m_ownLayer = std::make_unique<QWindowLayer>(m_window);
        m_layer = m_ownLayer.get();
    }
    globalStore->window = m_layer;
    m_settingWindow = std::make_unique<LayerSettingWindowPort>(m_layer, m_window);
    settingStore->window = m_settingWindow.get();
    // the theme's window effects reach this window; applied once it is shown
    m_effectLayer = std::make_unique<QtWindowEffectLayer>(m_window);
    themeStore->effectLayer = m_effectLayer.get();
    // design units follow the window's size and the user's window scale
    const auto rescale = [this] {
        MyScale::get().setWindow(m_window->width(), m_window->height(), themeStore->windowScan);
    };
    connect(m_window, &QWindow::widthChanged, this, rescale);
    connect(m_window, &QWindow::heightChanged, this, rescale);
    connect(themeStore, &MyThemeStoreBase::viewChanged, this, rescale);
    rescale();
    // the window manager's close (Alt+F4, the taskbar) follows the title bar's exit policy
    m_window->installEventFilter(new WvnWindowCloseFilter(m_windowFrame, m_window));
    // its first frame that shows a page makes the layers over the pages and the tray: made
    // before, they would hold that frame back. A window whose page does not come in a
    // second gets them then.
    auto *untilDrawn = new QObject(m_window);
    const auto drawn = [this, untilDrawn] {
        if (!m_window || m_window->property("firstFrameDrawn").toBool())
            return;
        m_window->setProperty("firstFrameDrawn", true);
        untilDrawn->deleteLater();
        if (m_trayAfterFrame)
            initDesktopSystemTray();
    };
    FirstFrame::afterFrameShowing(m_window, [window = m_window.data()] { return FirstFrame::showsPage(window); },
                                  untilDrawn, drawn);
    QTimer::singleShot(std::chrono::seconds(1), untilDrawn, drawn);
    return true;
}

void WvnAppRoot::showErrorView(const QString &error, const QString &trace)
{
    log().severe(MyLogItem(QStringLiteral("MyErrorMain"), {error, trace}));
    if (m_window)
        m_window->hide();
    QQmlApplicationEngine &engine = ensureEngine();
    engine.setInitialProperties({{QStringLiteral("error"), error},
                                 {QStringLiteral("stackTrace"), trace},
                                 {QStringLiteral("width"), windowWidth},
                                 {QStringLiteral("height"), windowHeight}});
    engine.load(WvnRoute_c::shellPage(QStringLiteral("ErrorView.qml")));
    m_errorWindow = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().last());
    if (!m_errorWindow)
        return;
    QWindowLayer layer(m_errorWindow);
    layer.setSizeCentered(QSize(windowWidth, windowHeight));
    if (m_showWindow)
        layer.show();
}

// ---------------------------------------------------------------- the start hook's steps

void WvnAppRoot::startDesktopSystemTray()
{
    // The tray's and the media controls' bus calls would hold the window's first frame
    // back: they follow it (see loadMainWindow).
    if (!m_window || !m_showWindow || m_window->property("firstFrameDrawn").toBool())
        initDesktopSystemTray();
    else
        m_trayAfterFrame = true;
}

void WvnAppRoot::initDesktopSystemTray()
{
    if (!m_useTray || m_tray)
        return;
    WvnTray_c::Actions a;
    a.prev = [this] {
        if (playlistStore)
            playlistStore->previousSong();
    };
    a.playOrPause = [this] { detach(audioStore->player->playOrPause(std::nullopt, true), "tray playOrPause"); };
    a.next = [this] {
        if (playlistStore)
            playlistStore->nextSong();
    };
    a.toggleOverlay = [this] { detach(m_drawer->onLyricBarrageTap(), "tray toggleOverlay"); };
    a.showWindow = [] { GlobalStore::desktopShowWindow(); };
    a.hideWindow = [] { GlobalStore::desktopHideWindow(); };
    a.quit = [] { MyGlobalStoreBase::closeApp(); };
    m_tray = WvnTray_c::create(a, this);
    initMediaControls();
}

// The desktop's media controls (MPRIS2): they follow the player and drive the queue.
void WvnAppRoot::initMediaControls()
{
    if (m_taskbar)
        return;
    m_taskbar = std::make_unique<MprisTaskbar>();
    QString why;
    if (!m_taskbar->start(&why))
        log().info(MyLogItem(QStringLiteral("media controls"), {why}));
    m_taskbar->setWindow(m_window);
    m_taskbar->setRaiseHandler([] { GlobalStore::desktopShowWindow(); });
    m_taskbar->setQuitHandler([] { MyGlobalStoreBase::closeApp(); });
    m_audioHandler = std::make_unique<WvnAudioHandler>(*audioStore->player, *m_taskbar);
    m_audioHandler->queue = playlistStore;
    m_windowShown = std::make_unique<LayerWindowPort>(m_layer);
    m_audioHandler->window = m_windowShown.get();
    audioStore->player->ports().taskbar = m_audioHandler.get();
    m_audioHandler->init();
}

QCoro::Task<> WvnAppRoot::initDesktopWindow()
{
    if (!m_layer)
        fail(QStringLiteral("no window"));
    m_layer->setFrameless(true);
    m_layer->setSizeCentered(QSize(windowWidth, windowHeight));
    // before the window is shown: a see-through background asks for its alpha channel
    // only while the window does not exist yet
    auto effect = themeStore->updateWindowBackgroundStyle();
    co_await effect;
    if (m_showWindow)
        GlobalStore::desktopShowWindow();
}

WvnAppRoot::FirstPageReads WvnAppRoot::readForFirstPage()
{
    // read side by side; the music page opens on the collection chosen last
    return {m_stores.ffmpeg->isFFMpegPresent(), m_musicPage->initPlaylistContentType(),
            WvnSongsPageState::initShowRowIcon()};
}

QCoro::Task<> WvnAppRoot::chooseFirstPage()
{
    FirstPageReads reads = m_firstPageReads ? std::move(*m_firstPageReads) : readForFirstPage();
    m_firstPageReads.reset();
    WvnFirstPageInput in;
    in.ffmpegPresent = co_await reads.ffmpegPresent;
    co_await reads.contentType;
    co_await reads.rowIcon;
    in.isFirstStartApp = settingStore->isFirstStartApp;
    in.lastStartAppVersion = settingStore->lastStartAppVersion;
    in.startPageName = settingStore->startPageNameOrHome();
    const WvnFirstPagePlan plan = WvnFirstPage::choose(in);
    if (plan.initData)
        log().warning(MyLogItem(QStringLiteral("FFMpegHelper.isFFMpegPresent"), {QStringLiteral("ffmpeg or ffprobe is missing")}));
    auto opening = WvnFirstPage::openPages(plan, [this] { return askFirstStartAgreement(); }, m_stores.navigator);
    co_await opening;
}

QCoro::Task<bool> WvnAppRoot::askFirstStartAgreement()
{
    if (!m_askAgreement || !MySheets::get().overlayReady()) {
        // nobody can be asked without a window: the next start with one asks
        log().warning(MyLogItem(QStringLiteral("first start"), {QStringLiteral("no sheet layer; the agreement waits for the next start")}));
        if (ISettingsRowsPort *port = ISettingsRowsPort::get()) {
            auto unmarking = port->setRow(WvnSettingKey::FirstStartApp, std::nullopt);
            co_await unmarking;
        }
        co_return true;
    }
    auto asking = settingStore->firstStartApp_todo();
    co_await asking;
    co_return m_agreement && m_agreement->accepted();
}

QCoro::Task<> WvnAppRoot::startPlayback()
{
    if (playlistStore && playlistStore->hasInitIntent()) {
        // the files named at start play; the position saved at the last exit is not for them
        audioStore->hasInitCurrent = true;
        co_return;
    }
    if (settingStore && settingStore->autoStartPlay) {
        MyPopup::showSWinToast(QStringLiteral("开始自动播放"));
        auto resume = audioStore->player->resume();
        co_await resume;
        co_return;
    }
    auto pause = audioStore->player->pause(false);
    co_await pause;
}

void WvnAppRoot::ensureShownWithPage()
{
    if (!m_window)
        return;
    if (m_stores.navigator->depth() == 0) {
        log().warning(MyLogItem(QStringLiteral("start hook"), {QStringLiteral("no page opened; the music page opens")}));
        m_stores.navigator->open(QStringLiteral("/home/music"));
    }
    if (m_showWindow && m_layer && !m_layer->isVisible()) {
        log().warning(MyLogItem(QStringLiteral("start hook"), {QStringLiteral("the window was not shown")}));
        m_layer->show();
    }
}

QStringList WvnAppRoot::commandLineFiles(const QStringList &arguments, const QString &startDir)
{
    QStringList paths;
    const QDir dir(startDir);
    for (const QString &a : arguments) {
        if (a.isEmpty()) {
            paths << a;
            continue;
        }
        const QUrl url(a);
        if (url.isLocalFile()) {
            paths << QDir::cleanPath(url.toLocalFile());
            continue;
        }
        // another scheme (a stream) is not a path of this machine, unless such a file is there
        if (url.isValid() && url.scheme().size() > 1 && !QFileInfo(a).isAbsolute()
            && !QFileInfo::exists(dir.absoluteFilePath(a))) {
            paths << a;
            continue;
        }
        paths << QDir::cleanPath(dir.absoluteFilePath(a));
    }
    return paths;
}

void WvnAppRoot::onSecondStart(const QStringList &arguments)
{
    log().info(MyLogItem(QStringLiteral("second start"), {QStringLiteral("args: [") + arguments.join(QStringLiteral(", ")) + u']'}));
    if (!m_started) {
        m_pendingHandOver << arguments;
        return;
    }
    GlobalStore::desktopShowWindow();
    if (!arguments.isEmpty() && globalStore && globalStore->shareList)
        globalStore->shareList->playShareList(commandLineFiles(arguments, QDir::currentPath()));
}

QCoro::Task<> WvnAppRoot::shutdown(int code)
{
    if (m_overlay && m_overlay->controller().isShow()) {
        // the lyric process ends on its command; the row keeps "true" for the next start
        m_overlay->controller().outData(BarrageMsg_c{BarrageMsg_c::cmdEnd, Json("")});
    }
    if (audioStore) {
        auto close = audioStore->onClose();
        co_await close;
    }
    MyLogger::flush();
    QCoreApplication::exit(code);
}
