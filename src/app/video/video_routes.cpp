/*
 * Lists the routes of the video-site settings page and of the pages for looking at its parts. Rows
 * with a state carry a function that builds the page's object from the app's stores under the
 * given parent; the QR sheet rows carry only fixed properties.
 */
#include "app/shell/route_table.h"
#include "app/video/bili_setting_page.h"
#include "app/video/bili_video_list.h"

using RouteRows::page;

namespace {

// Shows the QR content inside the sheet gallery page: the outer map configures the gallery, and
// the nested contentProperties map holds the url and tip meant for the content.
MyRoutePage_c qrSheet(QString name, const QString &url, const QString &tip)
{
    return MyRoutePage_c{std::move(name), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")),
        {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), WvnRoute_c::shellPage(QStringLiteral("QrLoginSheetContent.qml"))},
         {QStringLiteral("contentTitle"), QStringLiteral("扫码登录Bili")},
         {QStringLiteral("contentProperties"), QVariantMap{{QStringLiteral("url"), url}, {QStringLiteral("tip"), tip}}}}};
}

// Returns a maker, not an object, so a new state is built on each call; the real and the demo
// route differ only in the captured flag.
MakePageState biliSetting(bool demo)
{
    return [demo](const AppStores &s, QObject *parent) {
        auto *state = new BilibiliSetting(s.user, s.bili, parent);
        state->setDemo(demo);
        return state;
    };
}

} // namespace

QList<MyRoutePage_c> videoRoutes()
{
    return {
        page(QStringLiteral("/plugins/bilibiliSetting"), QStringLiteral("BilibiliSettingPage.qml"), biliSetting(false)),
        // for people to look at: the video list on generated videos, the settings page with
        // an account shown, the QR sheet with a code and while it waits for one
        page(QStringLiteral("/dev/biliVideos"), QStringLiteral("BiliVideosDemoPage.qml"),
             [](const AppStores &s, QObject *parent) {
                 return new BiliVideosDemo(PlaylistViewStores::of(s), s.bili, parent);
             }),
        page(QStringLiteral("/dev/biliSettingBound"), QStringLiteral("BilibiliSettingPage.qml"), biliSetting(true)),
        qrSheet(QStringLiteral("/dev/sheets/qrLogin"), QStringLiteral("https://passport.example.test/qrcode?key=0123456789abcdef"),
                QStringLiteral("请在Bili客户端确认登录")),
        qrSheet(QStringLiteral("/dev/sheets/qrLoginWait"), QString(), QString()),
    };
}
