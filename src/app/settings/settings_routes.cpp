#include "app/shell/route_table.h"
#include "app/settings/log_page.h"
#include "app/settings/log_upload.h"
#include "app/settings/lyric_setting_page.h"

using RouteRows::page;

namespace {
QObject *logUploadDemo()
{
    static auto *demo = new WvnLogUpload(); // kept for the process: the route list is built more than once
    return demo;
}
} // namespace

QList<MyRoutePage_c> settingsRoutes()
{
    return {
        page(QStringLiteral("/setting/musicplay"), QStringLiteral("MusicPlaySettingPage.qml")),
        // the settings menu and its pages
        page(QStringLiteral("/setting"), QStringLiteral("SettingPage.qml")),
        page(QStringLiteral("/setting/systemPermission"), QStringLiteral("PermissionSettingPage.qml")),
        page(QStringLiteral("/setting/ui"), QStringLiteral("UISettingPage.qml")),
        page(QStringLiteral("/setting/ui/windowPadding"), QStringLiteral("WindowPaddingSettingPage.qml")),
        page(QStringLiteral("/setting/theme"), QStringLiteral("ThemeSettingPage.qml")),
        page(QStringLiteral("/setting/about"), QStringLiteral("AboutPage.qml")),
        // the lyric page and its four style pages; the overlay's three show its range mask
        page(QStringLiteral("/setting/lyric"), QStringLiteral("LyricSettingPage.qml")),
        [] {
            auto r = page(QStringLiteral("/setting/lyric/desktopStyle"), QStringLiteral("LyricStylePage.qml"), {{QStringLiteral("style"), QStringLiteral("desktop")}});
            r.middleware = {LyricBarrageStyleMiddleware_c::shared()};
            return r;
        }(),
        [] {
            auto r = page(QStringLiteral("/setting/lyric/statuBarStyle"), QStringLiteral("LyricStylePage.qml"), {{QStringLiteral("style"), QStringLiteral("statuBar")}});
            r.middleware = {LyricBarrageStyleMiddleware_c::shared()};
            return r;
        }(),
        [] {
            auto r = page(QStringLiteral("/setting/lyric/barrageStyle"), QStringLiteral("LyricStylePage.qml"), {{QStringLiteral("style"), QStringLiteral("barrage")}});
            r.middleware = {LyricBarrageStyleMiddleware_c::shared()};
            return r;
        }(),
        page(QStringLiteral("/setting/lyric/scrollStyle"), QStringLiteral("LyricStylePage.qml"), {{QStringLiteral("style"), QStringLiteral("scroll")}}),
        page(QStringLiteral("/setting/openSourceLicense"), QStringLiteral("OpenSourceLicensePage.qml")),
        // the theme page's follow-time sheet, for people to look at
        MyRoutePage_c{QStringLiteral("/dev/sheets/themeTime"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/ThemeTimeSheet.qml"))}, {QStringLiteral("contentTitle"), QStringLiteral("切换白昼模式时间")}}},
        page(QStringLiteral("/setting/musicplay/eq"), QStringLiteral("EqSettingPage.qml")),
        page(QStringLiteral("/setting/hideSetting/libmpvConsole"), QStringLiteral("LibmpvConsolePage.qml")),
        page(QStringLiteral("/setting/cacheManager"), QStringLiteral("CacheManagerPage.qml")),
        page(QStringLiteral("/setting/hideSetting"), QStringLiteral("HideSettingPage.qml")),
        page(QStringLiteral("/setting/hideSetting/log"), QStringLiteral("LogPage.qml")),
        page(QStringLiteral("/setting/hideSetting/serverNetworkSetting"), QStringLiteral("ServerNetWorkSettingPage.qml")),
        // a log record's details and the playback information sheet, for people to look at
        MyRoutePage_c{QStringLiteral("/dev/sheets/logRecord"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/LogRecordSheet.qml"))}, {QStringLiteral("contentTitle"), QStringLiteral("网络请求错误")}, {QStringLiteral("contentProperties"), QVariantMap{{QStringLiteral("when"), QStringLiteral("2026-12-15 06:26:59.125")}, {QStringLiteral("whenColor"), QStringLiteral("#66CCFF")}, {QStringLiteral("level"), QStringLiteral("SEVERE")}, {QStringLiteral("levelColor"), QStringLiteral("#EBC2CE")}, {QStringLiteral("msgs"), QStringList{QStringLiteral("connectionError: HostNotFoundError"), QStringLiteral("{\"url\":\"https://example.com/api/global/available\",\"method\":\"GET\",\"headers\":\"Referer: https://example.com/\"}")}}}}}},
        // the upload sheet as it stands before its upload starts
        MyRoutePage_c{QStringLiteral("/dev/sheets/logUpload"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/LogUploadSheet.qml"))}, {QStringLiteral("contentTitle"), QStringLiteral("上传日志")}, {QStringLiteral("contentProperties"), QVariantMap{{QStringLiteral("upload"), QVariant::fromValue<QObject *>(logUploadDemo())}}}}},
        MyRoutePage_c{QStringLiteral("/dev/sheets/playInfo"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/PlayInfoSheet.qml"))}, {QStringLiteral("contentTitle"), QStringLiteral("当前音乐播放信息")}, {QStringLiteral("contentProperties"), QVariantMap{{QStringLiteral("lines"), WvnHideSettingPage::playInfoLines(nullptr, nullptr)}}}}},
    };
}
