#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> lyricRoutes()
{
    return {
        // the lyric list and its two sheets on a generated lyric
        page(QStringLiteral("/dev/lyric"), QStringLiteral("LyricDemoPage.qml")),
        page(QStringLiteral("/dev/lyric/picker"), QStringLiteral("LyricDemoPage.qml"), {{QStringLiteral("sheet"), QStringLiteral("picker")}}),
        page(QStringLiteral("/dev/lyric/offset"), QStringLiteral("LyricDemoPage.qml"), {{QStringLiteral("sheet"), QStringLiteral("offset")}}),
        // the user's cloud lyrics, the information forms (a lyric record to edit) and the
        // timing editor (the lyric record); the dev routes show generated lyrics
        page(QStringLiteral("/lyrics"), QStringLiteral("LyricsPage.qml")),
        page(QStringLiteral("/lyric/addlyric"), QStringLiteral("LyricInfoPage.qml"), {{QStringLiteral("editing"), false}}),
        page(QStringLiteral("/lyric/editlyric"), QStringLiteral("LyricInfoPage.qml"), {{QStringLiteral("editing"), true}}),
        page(QStringLiteral("/lyric/srcEditList"), QStringLiteral("LyricSrcEditPage.qml")),
        page(QStringLiteral("/dev/lyrics"), QStringLiteral("LyricsPage.qml"), {{QStringLiteral("demoLyrics"), 40}}),
        page(QStringLiteral("/dev/lyric/srcEditList"), QStringLiteral("LyricSrcEditPage.qml"), {{QStringLiteral("demoLines"), 40}}),
    };
}
