/*
 * Builds the route rows for the settings part of the app. A row ties a path to a QML page and,
 * where the page needs one, to a function that makes its state object from the app's stores.
 * settingsRoutes() only describes the pages: a state comes into being when its row's function is
 * called, and it is given just the stores it works with. The two local helpers feed that list, one
 * with the lyric style rows and one with the object shown by a demo sheet. The /dev/sheets rows
 * open one gallery page with fixed content instead of a state.
 */
#include "app/shell/route_table.h"
#include "app/settings/about_page.h"
#include "app/settings/cache_manager_page.h"
#include "app/settings/eq_page.h"
#include "app/settings/log_page.h"
#include "app/settings/log_upload.h"
#include "app/settings/lyric_setting_page.h"
#include "app/settings/lyric_style_page.h"
#include "app/settings/mpv_console_page.h"
#include "app/settings/music_play_settings.h"
#include "app/settings/server_setting_page.h"
#include "app/settings/setting_pages.h"
#include "store/shell/setting_store.h"

using RouteRows::page;

namespace {
// A lyric style page: its state edits the records of `style`; the overlay's pages show
// its range mask.
MyRoutePage_c lyricStylePage(const QString &name, const QString &style, bool overlay)
{
    // The function runs after this call has returned, so it captures `style` by value; a captured
    // reference could outlive its string. The same string also goes to the page as its `style`
    // property, which keeps the QML side and the state on one name.
    auto r = page(name, QStringLiteral("LyricStylePage.qml"),
        [style](const AppStores &s, QObject *parent) {
            auto *state = new WvnLyricStylePage(s.theme, parent);
            // Set before the state is handed back, so the caller does not receive one that still
            // lacks its style.
            state->setStyle(style);
            return state;
        },
        {{QStringLiteral("style"), style}});
    // Only this branch assigns middleware; a row made with `overlay` false keeps what page() gave
    // it. Of the four callers below, desktop, statuBar and barrage come through here and scroll
    // does not.
    if (overlay)
        r.middleware = {LyricBarrageStyleMiddleware_c::shared()};
    return r;
}

// Runs while the list is being built, not when the sheet opens, because its row stores the pointer
// itself in `contentProperties`. The first settingsRoutes() call therefore creates the object,
// without a parent, and later calls put the same pointer in their rows. Nothing may delete it, or
// the static pointer and the rows would dangle.
QObject *logUploadDemo()
{
    static auto *demo = new WvnLogUpload(); // kept for the process: the route list is built more than once
    return demo;
}
} // namespace

// Returns a new list on each call. The row functions receive the stores as an argument and capture
// none, so the list can be built without any store at hand. A row given no function, such as the
// license or log page, gets no state from here.
QList<MyRoutePage_c> settingsRoutes()
{
    // Apart from the bodies of the row functions, everything in this initializer is evaluated now.
    // That includes logUploadDemo() and playInfoLines(), which is given two null pointers here and
    // so describes no real playback.
    return {
        page(QStringLiteral("/setting/musicplay"), QStringLiteral("MusicPlaySettingPage.qml"), [](const AppStores &s, QObject *parent) {
            return new WvnMusicPlaySettingPage(s.audio, s.playlist, s.setting, parent);
        }),
        // the settings menu and its pages
        page(QStringLiteral("/setting"), QStringLiteral("SettingPage.qml"),
            [](const AppStores &s, QObject *parent) { return new WvnSettingMenuPage(s.navigator, parent); }),
        page(QStringLiteral("/setting/systemPermission"), QStringLiteral("PermissionSettingPage.qml"),
            [](const AppStores &s, QObject *parent) { return new WvnPermissionSettingPage(s.setting, parent); }),
        page(QStringLiteral("/setting/ui"), QStringLiteral("UISettingPage.qml"), [](const AppStores &s, QObject *parent) {
            return new WvnUISettingPage(s.setting, s.global, s.playlist, s.navigator, parent);
        }),
        page(QStringLiteral("/setting/ui/windowPadding"), QStringLiteral("WindowPaddingSettingPage.qml"),
            [](const AppStores &s, QObject *parent) { return new WvnWindowPaddingPage(s.theme, parent); }),
        page(QStringLiteral("/setting/theme"), QStringLiteral("ThemeSettingPage.qml"),
            [](const AppStores &s, QObject *parent) { return new WvnThemeSettingPage(s.theme, s.setting, parent); }),
        page(QStringLiteral("/setting/about"), QStringLiteral("AboutPage.qml"),
            [](const AppStores &s, QObject *parent) { return new WvnAboutPage(s.navigator, parent); }),
        // the lyric page and its four style pages; the overlay's three show its range mask
        page(QStringLiteral("/setting/lyric"), QStringLiteral("LyricSettingPage.qml"),
            [](const AppStores &s, QObject *parent) { return new WvnLyricSettingPage(s.theme, s.lyric, s.navigator, parent); }),
        lyricStylePage(QStringLiteral("/setting/lyric/desktopStyle"), QStringLiteral("desktop"), true),
        lyricStylePage(QStringLiteral("/setting/lyric/statuBarStyle"), QStringLiteral("statuBar"), true),
        lyricStylePage(QStringLiteral("/setting/lyric/barrageStyle"), QStringLiteral("barrage"), true),
        lyricStylePage(QStringLiteral("/setting/lyric/scrollStyle"), QStringLiteral("scroll"), false),
        page(QStringLiteral("/setting/openSourceLicense"), QStringLiteral("OpenSourceLicensePage.qml")),
        // the theme page's follow-time sheet, for people to look at
        MyRoutePage_c{QStringLiteral("/dev/sheets/themeTime"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/ThemeTimeSheet.qml"))}, {QStringLiteral("contentTitle"), QStringLiteral("切换白昼模式时间")}}},
        page(QStringLiteral("/setting/musicplay/eq"), QStringLiteral("EqSettingPage.qml"),
            [](const AppStores &s, QObject *parent) { return new MusicEQSettingPage(s.audio, parent); }),
        page(QStringLiteral("/setting/hideSetting/libmpvConsole"), QStringLiteral("LibmpvConsolePage.qml"),
            [](const AppStores &s, QObject *parent) { return new LibmpvConsole(s.audio, parent); }),
        page(QStringLiteral("/setting/cacheManager"), QStringLiteral("CacheManagerPage.qml"), [](const AppStores &s, QObject *parent) {
            // `permissions` is read through the setting store, so that store is checked first and
            // a null pointer is passed on when it is absent. The other two stores are only handed
            // over, not dereferenced here.
            return new WvnCacheManagerPage(s.src, s.audio, s.setting ? s.setting->permissions : nullptr, parent);
        }),
        page(QStringLiteral("/setting/hideSetting"), QStringLiteral("HideSettingPage.qml"), [](const AppStores &s, QObject *parent) {
            return new WvnHideSettingPage(s.user, s.playlist, s.audio, s.navigator, parent);
        }),
        page(QStringLiteral("/setting/hideSetting/log"), QStringLiteral("LogPage.qml")),
        page(QStringLiteral("/setting/hideSetting/serverNetworkSetting"), QStringLiteral("ServerNetWorkSettingPage.qml"),
            [](const AppStores &s, QObject *parent) {
                // This page does not get the global, user and net stores directly: they are
                // wrapped in a port, made anew for each state, and only the navigator is passed
                // beside it.
                return new ServerNetWorkSettingPage(ServerSettingPort::program(s.global, s.user, s.net), s.navigator, parent);
            }),
        // a log record's details and the playback information sheet, for people to look at
        MyRoutePage_c{QStringLiteral("/dev/sheets/logRecord"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/LogRecordSheet.qml"))}, {QStringLiteral("contentTitle"), QStringLiteral("网络请求错误")}, {QStringLiteral("contentProperties"), QVariantMap{{QStringLiteral("when"), QStringLiteral("2026-12-15 06:26:59.125")}, {QStringLiteral("whenColor"), QStringLiteral("#66CCFF")}, {QStringLiteral("level"), QStringLiteral("SEVERE")}, {QStringLiteral("levelColor"), QStringLiteral("#EBC2CE")}, {QStringLiteral("msgs"), QStringList{QStringLiteral("connectionError: HostNotFoundError"), QStringLiteral("{\"url\":\"https://example.com/api/global/available\",\"method\":\"GET\",\"headers\":\"Referer: https://example.com/\"}")}}}}}},
        // the upload sheet as it stands before its upload starts
        MyRoutePage_c{QStringLiteral("/dev/sheets/logUpload"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/LogUploadSheet.qml"))}, {QStringLiteral("contentTitle"), QStringLiteral("上传日志")}, {QStringLiteral("contentProperties"), QVariantMap{{QStringLiteral("upload"), QVariant::fromValue<QObject *>(logUploadDemo())}}}}},
        MyRoutePage_c{QStringLiteral("/dev/sheets/playInfo"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/PlayInfoSheet.qml"))}, {QStringLiteral("contentTitle"), QStringLiteral("当前音乐播放信息")}, {QStringLiteral("contentProperties"), QVariantMap{{QStringLiteral("lines"), WvnHideSettingPage::playInfoLines(nullptr, nullptr)}}}}},
    };
}
