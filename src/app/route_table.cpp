#include "app/route_table.h"

#include "app/log_page.h"
#include "app/login_middleware.h"
#include "app/music_warp_middleware.h"

MyRoute_c &WvnRoute_c::to()
{
    static MyRoute_c *navigator = new MyRoute_c(); // lives as long as the process
    return *navigator;
}

QUrl WvnRoute_c::shellPage(const QString &file)
{
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/") + file);
}

QList<MyRoutePage_c> WvnRoute_c::routeList()
{
    const auto page = [](QString name, const QString &file, QVariantMap properties = {}) {
        MyRoutePage_c r;
        r.name = std::move(name);
        r.page = shellPage(file);
        r.properties = std::move(properties);
        return r;
    };
    return {
        page(MyRoute_c::unknownRoute, QStringLiteral("UnknownPage.qml")),
        page(QStringLiteral("/home/user"), QStringLiteral("TabsPage.qml"), {{QStringLiteral("tabIndex"), 0}}),
        page(QStringLiteral("/home/music"), QStringLiteral("TabsPage.qml"), {{QStringLiteral("tabIndex"), 1}}),
        [&page] {
            // signed in or not, the page opens: it also changes account
            MyRoutePage_c r = page(QStringLiteral("/user/login"), QStringLiteral("LoginPage.qml"));
            r.middleware = {LoginMiddleware_c::shared()};
            return r;
        }(),
        page(QStringLiteral("/hello"), QStringLiteral("HelloPage.qml")),
        // the tabs page with its drawer open, for people to look at
        page(QStringLiteral("/dev/drawer"), QStringLiteral("TabsPage.qml"),
             {{QStringLiteral("tabIndex"), 0}, {QStringLiteral("openDrawer"), true}}),
        [&page] {
            // a dialog over the page beneath, which stays visible
            MyRoutePage_c r = page(QStringLiteral("/global/textInput"), QStringLiteral("TextInputPage.qml"));
            r.opaque = false;
            r.fullscreenDialog = true;
            return r;
        }(),
        // every kit component on one page, for people who work on the kit
        MyRoutePage_c{QStringLiteral("/dev/kit"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/KitGallery.qml")), {}},
        // the list framework on 10,000 rows, for people to look at
        page(QStringLiteral("/dev/lists"), QStringLiteral("ListDemoPage.qml")),
        // the song list on 10,000 generated songs, for people to look at
        page(QStringLiteral("/dev/songlist"), QStringLiteral("SongListDemoPage.qml")),
        page(QStringLiteral("/song/history"), QStringLiteral("HistorySongsPage.qml")),
        // a collection of 40 generated playlists as a list and a grid, for people to look at
        page(QStringLiteral("/dev/playlists"), QStringLiteral("PlaylistsDemoPage.qml")),
        page(QStringLiteral("/dev/playlists/pick"), QStringLiteral("PlaylistsDemoPage.qml"), {{QStringLiteral("pick"), true}}),
        // the playback views on a made-up song, for people to look at
        page(QStringLiteral("/dev/playback"), QStringLiteral("PlaybackDemoPage.qml")),
        // the music animation's kinds, and the playing song's waveform
        page(QStringLiteral("/plugins/audioWave"), QStringLiteral("AudioWavePage.qml")),
        page(QStringLiteral("/plugins/audioWave/view"), QStringLiteral("AudioWaveView.qml")),
        // the lyric list and its two sheets on a generated lyric
        page(QStringLiteral("/dev/lyric"), QStringLiteral("LyricDemoPage.qml")),
        page(QStringLiteral("/dev/lyric/picker"), QStringLiteral("LyricDemoPage.qml"), {{QStringLiteral("sheet"), QStringLiteral("picker")}}),
        page(QStringLiteral("/dev/lyric/offset"), QStringLiteral("LyricDemoPage.qml"), {{QStringLiteral("sheet"), QStringLiteral("offset")}}),
        // the crop page of the picture chooser; its result is the cropped picture's bytes
        page(QStringLiteral("/global/editImage"), QStringLiteral("EditImagePage.qml")),
        page(QStringLiteral("/dev/editImage"), QStringLiteral("EditImagePage.qml"),
             {{QStringLiteral("demoAsset"), QStringLiteral("images/music_icon.png")}}),
        page(QStringLiteral("/setting/localFileView"), QStringLiteral("LocalFileView.qml")),
        [&page] {
            // the playing song over the whole window; the main window shows beneath while
            // the page is dragged down
            MyRoutePage_c r = page(QStringLiteral("/musicWarp"), QStringLiteral("MusicWarpPage.qml"),
                                   {{QStringLiteral("slidesOwn"), true}});
            r.middleware = {MuiscWarpMiddleware_c::shared()};
            r.opaque = false;
            r.fullscreenDialog = true;
            return r;
        }(),
        // the playing song's picture over the whole window, above the now-playing page
        page(QStringLiteral("/musicWarp/fullScreenVideo"), QStringLiteral("FullScreenVideoPage.qml")),
        // the same with its controls held up and the frame-step panel open, for people to look at
        page(QStringLiteral("/dev/fullScreenVideo"), QStringLiteral("FullScreenVideoPage.qml"),
             {{QStringLiteral("holdControls"), true}, {QStringLiteral("showMoreBtn"), true}}),
        page(QStringLiteral("/songs/local"), QStringLiteral("LocalSongsPage.qml")),
        // one playlist's songs; the argument is the playlist record
        page(QStringLiteral("/songs"), QStringLiteral("SongsPage.qml")),
        // the songs page over 30 generated songs, a local list and another user's protected one
        page(QStringLiteral("/dev/songs"), QStringLiteral("SongsPage.qml"), {{QStringLiteral("demoSongs"), 30}}),
        page(QStringLiteral("/dev/songs/net"), QStringLiteral("SongsPage.qml"),
             {{QStringLiteral("demoSongs"), 30}, {QStringLiteral("demoNet"), true}}),
        // the playlist forms: a content type to create, a playlist record to edit
        page(QStringLiteral("/playlist/addlist"), QStringLiteral("PlaylistEditorPage.qml"), {{QStringLiteral("editing"), false}}),
        page(QStringLiteral("/playlist/editlist"), QStringLiteral("PlaylistEditorPage.qml"), {{QStringLiteral("editing"), true}}),
        // the local songs page over generated songs, each tab and the scan sheet, for people to look at
        page(QStringLiteral("/dev/songs/local"), QStringLiteral("LocalSongsPage.qml"), {{QStringLiteral("demoSongs"), 40}}),
        page(QStringLiteral("/dev/songs/local/folders"), QStringLiteral("LocalSongsPage.qml"), {{QStringLiteral("demoSongs"), 40}, {QStringLiteral("tab"), 1}}),
        page(QStringLiteral("/dev/songs/local/artists"), QStringLiteral("LocalSongsPage.qml"), {{QStringLiteral("demoSongs"), 40}, {QStringLiteral("tab"), 2}}),
        page(QStringLiteral("/dev/songs/local/albums"), QStringLiteral("LocalSongsPage.qml"), {{QStringLiteral("demoSongs"), 40}, {QStringLiteral("tab"), 3}}),
        // each kind of sheet drawn in both shapes (Content 0, Alert 1, Select 2, Color 3)
        MyRoutePage_c{QStringLiteral("/dev/sheets/alert"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 1}}},
        MyRoutePage_c{QStringLiteral("/dev/sheets/select"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 2}}},
        MyRoutePage_c{QStringLiteral("/dev/sheets/content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}}},
        MyRoutePage_c{QStringLiteral("/dev/sheets/color"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 3}}},
        page(QStringLiteral("/DownloadSrc"), QStringLiteral("DownloadSrcPage.qml")),
        // the download page over a queue of its own with items in every state
        page(QStringLiteral("/dev/download"), QStringLiteral("DownloadSrcPage.qml"), {{QStringLiteral("demoSongs"), 8}}),
        // the user's cloud lyrics, the information forms (a lyric record to edit) and the
        // timing editor (the lyric record); the dev routes show generated lyrics
        page(QStringLiteral("/lyrics"), QStringLiteral("LyricsPage.qml")),
        page(QStringLiteral("/lyric/addlyric"), QStringLiteral("LyricInfoPage.qml"), {{QStringLiteral("editing"), false}}),
        page(QStringLiteral("/lyric/editlyric"), QStringLiteral("LyricInfoPage.qml"), {{QStringLiteral("editing"), true}}),
        page(QStringLiteral("/lyric/srcEditList"), QStringLiteral("LyricSrcEditPage.qml")),
        page(QStringLiteral("/dev/lyrics"), QStringLiteral("LyricsPage.qml"), {{QStringLiteral("demoLyrics"), 40}}),
        page(QStringLiteral("/dev/lyric/srcEditList"), QStringLiteral("LyricSrcEditPage.qml"), {{QStringLiteral("demoLines"), 40}}),
        page(QStringLiteral("/setting/musicplay"), QStringLiteral("MusicPlaySettingPage.qml")),
        page(QStringLiteral("/plugins/audioEffect"), QStringLiteral("AudioEffectPage.qml")),
        // the settings menu and its pages
        page(QStringLiteral("/setting"), QStringLiteral("SettingPage.qml")),
        page(QStringLiteral("/setting/systemPermission"), QStringLiteral("PermissionSettingPage.qml")),
        page(QStringLiteral("/setting/ui"), QStringLiteral("UISettingPage.qml")),
        page(QStringLiteral("/setting/ui/windowPadding"), QStringLiteral("WindowPaddingSettingPage.qml")),
        page(QStringLiteral("/setting/theme"), QStringLiteral("ThemeSettingPage.qml")),
        page(QStringLiteral("/setting/about"), QStringLiteral("AboutPage.qml")),
        page(QStringLiteral("/setting/openSourceLicense"), QStringLiteral("OpenSourceLicensePage.qml")),
        // the theme page's follow-time sheet, for people to look at
        MyRoutePage_c{QStringLiteral("/dev/sheets/themeTime"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/ThemeTimeSheet.qml"))}, {QStringLiteral("contentTitle"), QStringLiteral("切换白昼模式时间")}}},
        MyRoutePage_c{QStringLiteral("/dev/sheets/clocking"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/ClockingSheet.qml"))}, {QStringLiteral("contentTitle"), QStringLiteral("定时停止播放")}}},
        page(QStringLiteral("/setting/musicplay/eq"), QStringLiteral("EqSettingPage.qml")),
        page(QStringLiteral("/setting/hideSetting/libmpvConsole"), QStringLiteral("LibmpvConsolePage.qml")),
        page(QStringLiteral("/setting/cacheManager"), QStringLiteral("CacheManagerPage.qml")),
        page(QStringLiteral("/setting/hideSetting"), QStringLiteral("HideSettingPage.qml")),
        page(QStringLiteral("/setting/hideSetting/log"), QStringLiteral("LogPage.qml")),
        // a log record's details and the playback information sheet, for people to look at
        MyRoutePage_c{QStringLiteral("/dev/sheets/logRecord"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/LogRecordSheet.qml"))}, {QStringLiteral("contentTitle"), QStringLiteral("网络请求错误")}, {QStringLiteral("contentProperties"), QVariantMap{{QStringLiteral("when"), QStringLiteral("2026-12-15 06:26:59.125")}, {QStringLiteral("whenColor"), QStringLiteral("#66CCFF")}, {QStringLiteral("level"), QStringLiteral("SEVERE")}, {QStringLiteral("levelColor"), QStringLiteral("#EBC2CE")}, {QStringLiteral("msgs"), QStringList{QStringLiteral("connectionError: HostNotFoundError"), QStringLiteral("{\"url\":\"https://example.com/api/global/available\",\"method\":\"GET\",\"headers\":\"Referer: https://example.com/\"}")}}}}}},
        MyRoutePage_c{QStringLiteral("/dev/sheets/playInfo"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/PlayInfoSheet.qml"))}, {QStringLiteral("contentTitle"), QStringLiteral("当前音乐播放信息")}, {QStringLiteral("contentProperties"), QVariantMap{{QStringLiteral("lines"), WvnHideSettingPage::playInfoLines(nullptr, nullptr)}}}}},
    };
}

void WvnRoute_c::initRouteList()
{
    to().setRoutes(routeList());
}

QCoro::Task<QVariant> WvnRoute_c::toNamed(QString name, QVariant arguments)
{
    return to().toNamed(std::move(name), std::move(arguments));
}

void WvnRoute_c::back(QVariant result)
{
    to().back(result);
}

QString WvnRoute_c::currentRoute()
{
    return to().currentRoute();
}
