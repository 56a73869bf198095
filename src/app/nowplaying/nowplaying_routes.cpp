#include "app/shell/route_table.h"
#include "app/nowplaying/music_warp_middleware.h"

using RouteRows::page;

QList<MyRoutePage_c> nowplayingRoutes()
{
    return {
        // the playback views on a made-up song, for people to look at
        page(QStringLiteral("/dev/playback"), QStringLiteral("PlaybackDemoPage.qml")),
        // the music animation's kinds, and the playing song's waveform
        page(QStringLiteral("/plugins/audioWave"), QStringLiteral("AudioWavePage.qml")),
        page(QStringLiteral("/plugins/audioWave/view"), QStringLiteral("AudioWaveView.qml")),
        [] {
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
        MyRoutePage_c{QStringLiteral("/dev/sheets/clocking"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Dev/SheetGallery.qml")), {{QStringLiteral("kind"), 0}, {QStringLiteral("content"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/ClockingSheet.qml"))}, {QStringLiteral("contentTitle"), QStringLiteral("定时停止播放")}}},
    };
}
