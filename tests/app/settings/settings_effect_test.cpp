// test-label: shell
// Every setting row that the interface settings page writes changes what the running
// program does or shows: each of the page's rows is flipped through the page itself,
// and when the settings table changed, the row's consumer (the window frame, the lists,
// the now-playing page, the start plan…) must answer differently than before. The
// margins page moves the page stack of the real window.
#include "app/nowplaying/full_screen_video.h"
#include "app/nowplaying/music_warp.h"
#include "app/nowplaying/music_warp_middleware.h"
#include "app/nowplaying/music_warp_queue.h"
#include "app/nowplaying/playback_views.h"
#include "app/playlists/songs_page.h"
#include "app/settings/cache_manager_page.h"
#include "app/settings/lyric_setting_page.h"
#include "app/settings/music_play_settings.h"
#include "app/settings/setting_pages.h"
#include "app/shell/app_root.h"
#include "app/shell/first_page.h"
#include "app/shell/main_drawer.h"
#include "app/shell/route_table.h"
#include "app/shell/window_frame.h"
#include "database/manager/database.h"
#include "database/sql/singletion.h"
#include "fakes/fake_service.h"
#include "manager/file_cache_manager.h"
#include "manager/mpv_engine.h"
#include "manager/net_manager.h"
#include "manager/player_ports.h"
#include "platform/file_shell.h"
#include "quillon/componets/global/kit.h"
#include "quillon/componets/global/setting_list.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "store/lyric/barrage_overlay.h"
#include "store/lyric/lyric_store.h"
#include "store/playback/audio_store.h"
#include "store/playback/music_warp_background.h"
#include "store/playlists/playlist_ports.h"
#include "store/playlists/playlist_store.h"
#include "store/playlists/song_list.h"
#include "store/shell/global_store.h"
#include "store/shell/setting_store.h"
#include "store/shell/theme_store.h"
#include "store/sources/src_store.h"
#include "support/player_doubles.h"
#include "support/root_rig.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using Probe = std::function<QVariant()>;

// Every stored settings row as text, to tell whether a tap wrote one.
QMap<qint64, QString> storedRows()
{
    QMap<qint64, QString> out;
    const auto rows = wait(WvnDataBase::singletion().findAll());
    for (const SingletionEntityDB &r : rows.value_or(QList<SingletionEntityDB>()))
        out.insert(r.id, r.info.data.value_or(QString()));
    return out;
}

// A list of songs as a page makes it, to see how lists come out now.
std::unique_ptr<WvnSongListStore> freshList()
{
    MyListOptions_c o;
    o.layoutType = std::nullopt;
    o.hideItemLeadingMs = 400;
    o.widthForAutoAnalysis = 3000; // a wide view: the automatic layout is the grid
    return WvnPlaylistSongs::makeController({SongEntity_c(1, QStringLiteral("歌"), QString())}, std::move(o));
}

// An engine property of the running player.
Probe engineProperty(const QString &name)
{
    return [name] {
        return QVariant(AudioStore::to()->player->mkPlayer()->propertyString(name).value_or(QStringLiteral("<none>")));
    };
}

// Empty shader files for every Anime4K mode, so that the player applies a chosen chain.
void makeAnime4KShaders()
{
    for (const QString &mode : MyMpvProperty_Anime4K_e::modes)
        for (QString f : MyMpvProperty_Anime4K_e::toContent(mode).split(u':', Qt::SkipEmptyParts)) {
            f.replace(QStringLiteral("{?}"), AudioStore::anime4KShaderFolder());
            QDir().mkpath(QFileInfo(f).absolutePath());
            QFile file(f);
            file.open(QIODevice::WriteOnly);
        }
}

// Starts no desktop lyric process (under the tests the program is the test executable):
// records what the overlay would have launched.
struct RecordingOverlayLauncher final : IOverlayProcess {
    QStringList launches;
    bool start(const QString &program, const QStringList &args, const QProcessEnvironment &,
               std::function<void(bool)>) override
    {
        launches << program + u' ' + args.join(u' ');
        return true;
    }
};

// Whether the desktop lyric is on, and how many processes it launched so far.
Probe overlayShown(const RecordingOverlayLauncher &launcher)
{
    return [&launcher] {
        WvnBarrageOverlay *o = WvnLyricSettingPage::ports().overlay;
        return o ? QVariant(QStringLiteral("%1 %2").arg(o->isShow()).arg(launcher.launches.size())) : QVariant();
    };
}

// Answers every folder dialog with one folder.
struct FixedFolderShell final : IFileShell {
    QString folder;
    QCoro::Task<std::optional<QString>> pickFolder(QString, QString) override { co_return folder; }
    bool revealFile(const QString &) override { return false; }
};

} // namespace

class SettingsEffectTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyInterfaceRowChangesTheProgram();
    void marginsMoveThePagesOfTheWindow();
    void everyPlaybackRowChangesTheProgram();
    void everyLyricRowChangesTheProgram();
    void everyThemeRowChangesTheProgram();
    void everyPermissionRowChangesTheProgram();
    void everyCacheRowChangesTheProgram();
    void everyDrawerAndVideoRowChangesTheProgram();

private:
    // Flips a row of the page through its own control: a switch by a tap, a choice by
    // choosing another value in its sheet.
    void flip(MySimpleListController *page, int index);
    // Flips each row of a page and asks the consumer of each row that wrote a setting:
    // a row without a probe, or whose probe answers as before, fails.
    // A row in `flips` is flipped by its own steps (a sheet with a control of its own).
    void checkRows(MySimpleListController *rows, const QMap<QString, Probe> &probes,
                   const QMap<QString, std::function<void()>> &flips = {});

    RecordingOverlayLauncher m_launcher; // outlives the rig's overlay
    std::unique_ptr<RootRig> m_rig;
    WvnAppRoot *m_root = nullptr;
};

void SettingsEffectTest::initTestCase()
{
    // the autoplay row plays a file: no sound device is opened for it
    MpvEngine::setStartOptions({{QStringLiteral("ao"), QStringLiteral("null")}});
    m_rig = std::make_unique<RootRig>();
    m_root = &m_rig->root;
    QVERIFY(m_rig->start(m_root->storeSteps(), m_root->firstBuildSteps(), {}));
    MySheets::get().setOverlayReady(true);
    WvnBarrageOverlay *overlay = WvnLyricSettingPage::ports().overlay;
    QVERIFY(overlay);
    overlay->setProcess(&m_launcher);
    // the player's settings reach the engine as at a start, so that its properties answer
    for (const WvnStartStep &step : m_root->startHookSteps())
        if (step.name == QStringLiteral("AudioStore.initDo"))
            QCoro::waitFor(step.run());
    QTRY_COMPARE(engineProperty(QStringLiteral("hwdec"))(), QVariant(m_root->audioStore->mpvHwdec.value()));
}

void SettingsEffectTest::cleanupTestCase()
{
    MySheets::get().resetForTests();
    m_rig.reset();
}

void SettingsEffectTest::flip(MySimpleListController *page, int index)
{
    const MySettingListItemData_c row = page->list().at(index);
    const qsizetype open = MySheets::get().sheets().size();
    page->tap(index);
    // sheets open within the tap: without one, a switch flipped or the row acted at once
    // (a page of its own, a system request); one that opens later is caught as left open
    if (MySheets::get().sheets().size() == open)
        return;
    MySheet *sheet = MySheets::get().top();
    const QList<int> selected = sheet->selectedRows();
    if (selected.isEmpty()) {
        if (sheet->hasConfirm()) // a question: yes
            sheet->confirm();
        else // not a choice: a list to read (the shortcuts)
            MySheets::get().close(sheet);
        QTRY_VERIFY(!MySheets::get().sheets().contains(sheet));
        return;
    }
    // a choice: its sheet lists the values with the current one selected
    const int count = int(sheet->controller()->list().size());
    int other = 0;
    while (other < count && selected.contains(other))
        ++other;
    QVERIFY2(other < count, qPrintable(row.title));
    sheet->tapRow(other);
    QTRY_VERIFY(!MySheets::get().sheets().contains(sheet));
}

void SettingsEffectTest::checkRows(MySimpleListController *rows, const QMap<QString, Probe> &probes,
                                   const QMap<QString, std::function<void()>> &flips)
{
    QStringList unprobed, unchanged;
    for (int i = 0; i < rows->list().size(); ++i) {
        const QString title = rows->list().at(i).title;
        if (rows->list().at(i).trailing == MySettingTrailing_e::Arrow && !rows->list().at(i).trailingText.isEmpty())
            continue; // a page of its own
        const Probe probe = probes.value(title);
        const QVariant before = probe ? probe() : QVariant();
        const auto stored = storedRows();
        const qsizetype open = MySheets::get().sheets().size(); // a dialog's own rows keep it open
        if (flips.contains(title))
            flips.value(title)();
        else
            flip(rows, i);
        // a switch that spins (the desktop lyric) writes when it stops
        QTRY_VERIFY(i >= rows->list().size() || !rows->list().at(i).switchLoading);
        settleDatabase();
        QTRY_VERIFY2(MySheets::get().sheets().size() == open,
                     qPrintable(title + QStringLiteral(" left open: ") +
                                (MySheets::get().top() ? MySheets::get().top()->title() : QString())));
        if (storedRows() == stored)
            continue; // writes no setting (a list of the shortcuts, say)
        if (!probe)
            unprobed << title;
        // the engine may take the value a moment later (it starts on first use)
        else if (!QTest::qWaitFor([&] { return probe() != before; }, 30000))
            unchanged << title + QStringLiteral(": ") + before.toString();
    }
    QVERIFY2(unprobed.isEmpty(), qPrintable(QStringLiteral("rows without a probe: ") + unprobed.join(u',')));
    QVERIFY2(unchanged.isEmpty(), qPrintable(QStringLiteral("rows that change nothing: ") + unchanged.join(u'\n')));
}

void SettingsEffectTest::everyInterfaceRowChangesTheProgram()
{
    WvnAppRoot &root = *m_root;
    // where each row's value lands, asked of the part of the program that reads it
    const QMap<QString, Probe> probes{
        {QStringLiteral("窗口置顶"), [this] { return QVariant(m_rig->layer.onTop); }},
        {QStringLiteral("沉浸模式"), [&root] { return QVariant(root.windowFrame()->showTitleBar()); }},
        {QStringLiteral("方形歌曲图"), [&root] { return QVariant(root.musicWarp()->cover()->squareIcon()); }},
        {QStringLiteral("歌曲图旋转"), [] { return QVariant(WvnNowPlaying::get().rotateSetting()); }},
        {QStringLiteral("歌曲图波浪"), [] { return QVariant(WvnNowPlaying::get().pulseSetting()); }},
        {QStringLiteral("歌曲图上下滑切歌"), [&root] { return QVariant(root.musicWarp()->cover()->swipeSwitchSong()); }},
        // both take effect on lists made after the change (the row says so)
        {QStringLiteral("在歌曲列表中显示歌曲图"), [] { return QVariant(freshList()->hideItemLeading()); }},
        {QStringLiteral("列表边界渐变"), [] { return QVariant(freshList()->edgeFade()); }},
        {QStringLiteral("列表网格布局"), [] { return QVariant(int(freshList()->useLayoutType())); }},
        // an offline start asks the service nothing: the start hook's probe of it
        {QStringLiteral("离线启动『塔文』"), [this, &root] {
             const int before = m_rig->service.count(QString::fromLatin1(GlobalStore::availablePath));
             for (const WvnStartStep &step : root.startHookSteps())
                 if (step.name == QStringLiteral("GlobalStore.initDo"))
                     QCoro::waitFor(step.run());
             return QVariant(m_rig->service.count(QString::fromLatin1(GlobalStore::availablePath)) - before);
         }},
        {QStringLiteral("App启动位置"), [&root] {
             WvnFirstPageInput in;
             in.lastStartAppVersion = WvnFirstPage::appVersion;
             in.startPageName = root.settingStore->startPageNameOrHome();
             const WvnFirstPagePlan plan = WvnFirstPage::choose(in);
             return QVariant(plan.home + u'|' + plan.open.join(u','));
         }},
        {QStringLiteral("标题栏退出按钮点击效果"), [this] {
             int closes = 0;
             MyGlobalStoreBase::setCloseHandler([&closes] { ++closes; });
             m_rig->layer.visible = true;
             const bool asks = m_root->windowFrame()->close();
             MyGlobalStoreBase::setCloseHandler({});
             return QVariant(QStringLiteral("%1 %2 %3").arg(asks).arg(!m_rig->layer.visible).arg(closes));
         }},
        {QStringLiteral("显示迷你歌词"), [&root] {
             const int type = root.musicWarp()->cover()->miniLyricShowType();
             return QVariant(QStringLiteral("%1 %2").arg(MusicWarpCover::miniLyricShown(type, true))
                                 .arg(MusicWarpCover::miniLyricShown(type, false)));
         }},
        {QStringLiteral("歌单播放位置记录"), [&root] {
             PlaylistEntity_c list;
             list.pid = 201;
             list.song = {SongEntity_c(5, QStringLiteral("记住的"), QString())};
             root.playlistStore->songlistScrollPostion.insert(QStringLiteral("201"), SonglistItemScrollPostion_c{5, 30});
             return QVariant(WvnPlaylistSongs::getScrollToLastIndex(list).has_value());
         }},
    };

    QObject owner;
    auto *made = qobject_cast<WvnUISettingPage *>(WvnRoute_c::to().makeState(QStringLiteral("/setting/ui"), &owner));
    QVERIFY(made);
    WvnUISettingPage &page = *made;
    checkRows(page.controller(), probes);
}

void SettingsEffectTest::marginsMoveThePagesOfTheWindow()
{
    QQuickWindow *window = m_root->mainWindow();
    QVERIFY(window);
    window->resize(1000, 800);
    QQuickItem *stack = window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
    QVERIFY(stack);
    // where the stack is drawn in the window (its loader carries the margins)
    const auto x = [stack] { return stack->mapToScene(QPointF()).x(); };
    const auto y = [stack] { return stack->mapToScene(QPointF()).y(); };
    QCOMPARE(x(), 0.0);
    QCOMPARE(stack->width(), 1000.0);
    // made as the route makes it, from the root's stores
    QObject owner;
    auto *made = qobject_cast<WvnWindowPaddingPage *>(WvnRoute_c::to().makeState(QStringLiteral("/setting/ui/windowPadding"), &owner));
    QVERIFY(made);
    WvnWindowPaddingPage &page = *made;
    // ten steps of the left margin and five of the top one, as the page's buttons make them
    for (int i = 0; i < 10; ++i)
        QVERIFY(page.stepUp(WvnWindowPaddingPage::Left));
    for (int i = 0; i < 5; ++i)
        QVERIFY(page.stepUp(WvnWindowPaddingPage::Top));
    QTRY_COMPARE(qRound(x()), 100);
    QCOMPARE(qRound(y()), 40);
    QCOMPARE(qRound(stack->width()), 900);
    QCOMPARE(qRound(stack->height()), 760);
    page.reset(WvnWindowPaddingPage::Left);
    page.reset(WvnWindowPaddingPage::Top);
    QTRY_COMPARE(x(), 0.0);
    QCOMPARE(y(), 0.0);
}

void SettingsEffectTest::everyPlaybackRowChangesTheProgram()
{
    WvnAppRoot &root = *m_root;
    makeAnime4KShaders();
    const auto ports = WvnSongListPorts::get();
    WvnSongListPorts::get().openUrl = [](const QString &) {};
    const QMap<QString, Probe> probes{
        {QStringLiteral("切换上一曲时重新播放"),
         [&root] { return QVariant(root.playlistStore->queue().restartsOnPrevAt(PlayQueue::restartAfterMs)); }},
        // the start step that resumes or pauses the restored queue (a song open: with
        // nothing open the engine neither plays nor reports playing)
        {QStringLiteral("自动播放"), [&root] {
             static QTemporaryDir dir;
             if (!root.audioStore->player->mkPlayer()->hasMedia())
                 QCoro::waitFor(root.audioStore->player->openMedia(makeSineWav(dir.path(), QStringLiteral("auto.wav"), 3)));
             for (const WvnStartStep &step : root.startHookSteps())
                 if (step.name == QStringLiteral("startPlayback"))
                     QCoro::waitFor(step.run());
             return engineProperty(QStringLiteral("pause"))();
         }},
        // read when the lists load at start: a fresh load schedules the scan or not
        {QStringLiteral("自动更新本地歌曲"), [] {
             PlaylistStore fresh;
             wait(fresh.initDo());
             return QVariant(fresh.autoScanPending());
         }},
        {QStringLiteral("自动进入播放页面"), [] { return QVariant(WvnPlaylistSongs::opensMusicWarpAfterPlay()); }},
        {QStringLiteral("自动滚动到当前歌曲"), [&root] { return QVariant(root.musicWarp()->queue()->scrollsOnSongChange()); }},
        {QStringLiteral("进入歌单时自动滚动"), [&root] {
             PlaylistEntity_c playing;
             playing.pid = root.playlistStore->slistPid();
             return QVariant(WvnSongsPage::isQueueListToScroll(playing, root.playlistStore, root.settingStore));
         }},
        {QStringLiteral("播放失败时切换歌曲"),
         [&root] { return QVariant(int(static_cast<const IPlayerPlaylistPort *>(root.playlistStore)->switchNextWhenPlayFaild())); }},
        // the walk of the random mode
        {QStringLiteral("随机播放模式"), [&root] {
             PlaylistStore &pl = *root.playlistStore;
             const MyPlayModel_e was = pl.playModel;
             pl.playModel.assign(MyPlayModel_e::Rand);
             const QVariant out = QStringLiteral("%1 %2").arg(int(pl.queue().effectiveModel())).arg(pl.queue().keepsRandomOrder());
             pl.playModel.assign(was);
             return out;
         }},
        {QStringLiteral("音量淡入淡出"), [&root] {
             const MyVolumeFadeType_e f = static_cast<const IPlayerAudioStorePort *>(root.audioStore)->volumeFade();
             return QVariant(QStringLiteral("%1 %2").arg(WvnPlaybackEnums::fadesOnPlayPause(f)).arg(WvnPlaybackEnums::fadesOnSwitch(f)));
         }},
        // what the player asks when it opens a song
        {QStringLiteral("视频画面支持"), [&root] { return QVariant(static_cast<const IPlayerAudioStorePort *>(root.audioStore)->isEnableMv()); }},
        {QStringLiteral("Bili歌曲MV"),
         [&root] { return QVariant(static_cast<const IPlayerAudioStorePort *>(root.audioStore)->isEnableAutoBiliMV()); }},
        {QStringLiteral("视频填充方式"), [&root] {
             QStringList out;
             for (const auto &[name, value] : FullScreenVideo::fitProperties(root.audioStore->videoConfig.value().fit))
                 out << name + u'=' + value;
             return QVariant(out.join(u' '));
         }},
        {QStringLiteral("『Anime4K』实时画质提升"), engineProperty(QStringLiteral("glsl-shaders"))},
        {QStringLiteral("『Anime4K』提升模式"), engineProperty(QStringLiteral("glsl-shaders"))},
        // a video cover in immersion, landscape and portrait: whether the full-screen video opens
        {QStringLiteral("自动进入全屏视频MV"), [&root] {
             QString out;
             for (const bool landscape : {true, false})
                 out += QString::number(int(MuiscWarpMiddleware_c::coverAction(MyIconShowType_e::Video, false, landscape,
                     !landscape, 2, root.audioStore->autoFullScreen, MyImmersionModel_e::Enable)));
             return QVariant(out);
         }},
        {QStringLiteral("解码-硬件加速"), engineProperty(QStringLiteral("hwdec"))},
        {QStringLiteral("固定输出采样率"), engineProperty(QStringLiteral("audio-samplerate"))},
        {QStringLiteral("回放增益"), engineProperty(QStringLiteral("replaygain"))},
        {QStringLiteral("音调矫正"), engineProperty(QStringLiteral("audio-pitch-correction"))},
        {QStringLiteral("音乐独占输出"), engineProperty(QStringLiteral("audio-exclusive"))},
    };
    WvnMusicPlaySettingPage::setRouteOpener([](const QString &) {});
    QObject owner;
    auto *made = qobject_cast<WvnMusicPlaySettingPage *>(WvnRoute_c::to().makeState(QStringLiteral("/setting/musicplay"), &owner));
    QVERIFY(made);
    WvnMusicPlaySettingPage &page = *made;
    checkRows(page.controller(), probes);
    checkRows(page.libmkController(), probes);
    WvnMusicPlaySettingPage::setRouteOpener({});
    WvnSongListPorts::get() = ports;
}

void SettingsEffectTest::everyLyricRowChangesTheProgram()
{
    WvnAppRoot &root = *m_root;
    const QMap<QString, Probe> probes{
        {QStringLiteral("悬浮歌词"), overlayShown(m_launcher)},
        // what the player asks when a song has no lyric bound, or a lyric was read from the file
        {QStringLiteral("自动匹配歌词"), [&root] { return QVariant(static_cast<const IPlaylistLyricPort *>(root.lyricStore)->autoGetLyricOn()); }},
        {QStringLiteral("自动缓存并上传歌词"),
         [&root] { return QVariant(static_cast<const IPlaylistLyricPort *>(root.lyricStore)->cacheAndUploadOn()); }},
    };
    WvnLyricSettingPage::setRouteOpener([](const QString &) {});
    QObject owner;
    auto *made = qobject_cast<WvnLyricSettingPage *>(WvnRoute_c::to().makeState(QStringLiteral("/setting/lyric"), &owner));
    QVERIFY(made);
    WvnLyricSettingPage &page = *made;
    checkRows(page.controller(), probes);
    WvnLyricSettingPage::setRouteOpener({});
}

void SettingsEffectTest::everyThemeRowChangesTheProgram()
{
    WvnAppRoot &root = *m_root;
    const QMap<QString, Probe> probes{
        // the tint of the pictures in a night theme
        {QStringLiteral("降低图片亮度"), [&root] {
             ThemeStore &t = *root.themeStore;
             const MyThemeIndex_e was = t.index;
             t.index = MyThemeIndex_e::tavrinNight;
             const std::unique_ptr<MyKit> kit(MyKit::create(nullptr, nullptr));
             const QVariant tint = kit->svgImageTint(QVariant());
             t.index = was;
             return tint;
         }},
        {QStringLiteral("播放页面背景样式"), [&root] { return QVariant(root.musicWarp()->cover()->backgroundKind()); }},
    };
    QObject owner;
    auto *made = qobject_cast<WvnThemeSettingPage *>(WvnRoute_c::to().makeState(QStringLiteral("/setting/theme"), &owner));
    QVERIFY(made);
    WvnThemeSettingPage &page = *made;
    checkRows(page.controller(), probes);

    // the weather dialog's switches: the weathers the now-playing page draws by day and by night
    const Probe drawn = [] {
        QSet<int> day, night;
        for (int i = 0; i < 300; ++i) {
            day << int(MusicWarpBackgroundType_c::getLightWeather());
            night << int(MusicWarpBackgroundType_c::getNightWeather());
        }
        const auto text = [](const QSet<int> &kinds) {
            QList<int> sorted(kinds.begin(), kinds.end());
            std::sort(sorted.begin(), sorted.end());
            QStringList out;
            for (int k : sorted)
                out << QString::number(k);
            return out.join(u',');
        };
        return QVariant(text(day) + u'|' + text(night));
    };
    QMap<QString, Probe> weather;
    detach(page.showWeatherDialog(), "test.weather");
    QTRY_VERIFY(page.weatherRows());
    for (const MySettingListItemData_c &r : page.weatherRows()->list())
        weather.insert(r.title, drawn);
    checkRows(page.weatherRows(), weather);
    MySheets::get().close(MySheets::get().top());
    QTRY_VERIFY(MySheets::get().sheets().isEmpty());
}

void SettingsEffectTest::everyPermissionRowChangesTheProgram()
{
    // asking for a permission is no setting of ours: a row that writes one needs its probe
    QObject owner;
    auto *made = qobject_cast<WvnPermissionSettingPage *>(WvnRoute_c::to().makeState(QStringLiteral("/setting/systemPermission"), &owner));
    QVERIFY(made);
    WvnPermissionSettingPage &page = *made;
    checkRows(page.controller(), {});
}

void SettingsEffectTest::everyCacheRowChangesTheProgram()
{
    WvnAppRoot &root = *m_root;
    SrcStore *src = root.srcStore;
    IPlayerSrcPort *player = src;
    QTemporaryDir folders;
    FixedFolderShell shell;
    IFileShell *const systemShell = IFileShell::get();
    IFileShell::install(&shell);
    // what a clean without force takes: marks in both file caches, and the memory of pictures
    const Probe cleaned = [src] {
        bool memory = false;
        SrcStore::setImageMemoryCacheClearer([&memory] { memory = true; });
        QStringList marks;
        for (WvnFileCacheManager_c *cache : {&src->audioCache(), &src->imageCache()}) {
            QDir().mkpath(cache->getCacheDirPath());
            QFile mark(cache->getCacheDirPath() + QStringLiteral("/mark"));
            mark.open(QIODevice::WriteOnly);
            marks << mark.fileName();
        }
        wait(src->clearCache(false));
        SrcStore::setImageMemoryCacheClearer({});
        return QVariant(QStringLiteral("%1 %2 %3").arg(memory).arg(QFile::exists(marks[0])).arg(QFile::exists(marks[1])));
    };
    const Probe cacheFolder = [player] { return QVariant(player->audioCache().getCacheDirPath()); };
    const Probe limit = [player] { return QVariant(player->getCacheConfig().durationLimitSeconds()); };
    const Probe networkMusic = [player] { return QVariant(player->getCacheConfig().doCacheNetworkMusic); };
    const QMap<QString, Probe> probes{
        {QStringLiteral("自定义缓存位置"), cacheFolder},
        {QStringLiteral("缓存时长限制"), limit},
        {QStringLiteral("缓存网络加载的歌曲"), networkMusic},
        {QStringLiteral("网络加载完成后播放"),
         [&root] { return QVariant(static_cast<const IPlayerAudioStorePort *>(root.audioStore)->isPlayAfterLoadComplete()); }},
        {QStringLiteral("选中清理本地歌曲图片缓存"), cleaned},
        {QStringLiteral("选中清理网络图片缓存"), cleaned},
        {QStringLiteral("选中清理网络音乐缓存"), cleaned},
        {QStringLiteral("恢复默认设置"), [=] {
             return QVariant(QStringList{cacheFolder().toString(), limit().toString(), networkMusic().toString(),
                                         cleaned().toString()});
         }},
        // where a downloaded file is saved
        {QStringLiteral("自定义下载位置"),
         [src] { return QVariant(wait(src->saveFile(QStringLiteral("歌.mp3"), {}, false)).value_or(QString())); }},
    };
    WvnCacheManagerPage page(src, root.audioStore, nullptr);
    // the length sheet has a wheel of its own: turn it, then confirm
    const QMap<QString, std::function<void()>> flips{
        {QStringLiteral("缓存时长限制"), [&page, src] {
             const QList<MySettingListItemData_c> rows = page.cacheController()->list();
             int i = 0;
             while (i < rows.size() && rows.at(i).title != QStringLiteral("缓存时长限制"))
                 ++i;
             page.cacheController()->tap(i);
             QTRY_VERIFY(MySheets::get().top());
             page.turnLimit(int(src->cacheConfig->durationLimitSeconds()) + 60);
             MySheets::get().top()->confirm();
         }},
    };
    shell.folder = folders.filePath(QStringLiteral("缓存"));
    QDir().mkpath(shell.folder);
    checkRows(page.cacheController(), probes, flips);
    shell.folder = folders.filePath(QStringLiteral("下载"));
    QDir().mkpath(shell.folder);
    checkRows(page.downloadController(), probes);
    IFileShell::install(systemShell);
}

void SettingsEffectTest::everyDrawerAndVideoRowChangesTheProgram()
{
    makeAnime4KShaders();
    const QMap<QString, Probe> probes{
        {QStringLiteral("悬浮歌词"), overlayShown(m_launcher)},
        {QStringLiteral("沉浸模式"), [this] { return QVariant(m_root->windowFrame()->showTitleBar()); }},
        {QStringLiteral("[Anime4K] 实时画质提升"), engineProperty(QStringLiteral("glsl-shaders"))},
    };
    // the drawer's ways out (other pages, the end of the program) are no settings
    const std::function<void()> stay = [] {};
    checkRows(m_root->mainDrawer()->controller(), probes,
              {{QStringLiteral("使用帮助"), stay}, {QStringLiteral("关于塔文"), stay}, {QStringLiteral("退出应用"), stay}});
    MySimpleListController more;
    more.update_list(m_root->fullScreenVideo()->moreRows());
    checkRows(&more, probes);
}

WVN_TEST_MAIN(SettingsEffectTest)
#include "settings_effect_test.moc"
