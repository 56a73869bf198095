#include "app/lyric/lyric_editor.h"
#include "app/lyric/lyric_pages.h"
#include "app/shell/route_table.h"
#include "store/playback/audio_store.h"

using RouteRows::page;

namespace {
QObject *makeLyricsPage(const AppStores &s, QObject *parent)
{
    return new WvnLyricsPage(s.lyric, s.navigator, parent);
}

QObject *makeLyricInfoEditor(const AppStores &s, QObject *parent)
{
    return new WvnLyricInfoEditor(s.lyric, s.navigator, parent);
}

QObject *makeLyricSrcEditPage(const AppStores &s, QObject *parent)
{
    return new WvnLyricSrcEditPage(s.lyric, s.audio ? s.audio->player : nullptr, s.navigator, parent);
}
} // namespace

QList<MyRoutePage_c> lyricRoutes()
{
    return {
        // the lyric list and its two sheets on a generated lyric
        page(QStringLiteral("/dev/lyric"), QStringLiteral("LyricDemoPage.qml")),
        page(QStringLiteral("/dev/lyric/picker"), QStringLiteral("LyricDemoPage.qml"), {{QStringLiteral("sheet"), QStringLiteral("picker")}}),
        page(QStringLiteral("/dev/lyric/offset"), QStringLiteral("LyricDemoPage.qml"), {{QStringLiteral("sheet"), QStringLiteral("offset")}}),
        // the user's cloud lyrics, the information forms (a lyric record to edit) and the
        // timing editor (the lyric record); the dev routes show generated lyrics
        page(QStringLiteral("/lyrics"), QStringLiteral("LyricsPage.qml"), makeLyricsPage),
        page(QStringLiteral("/lyric/addlyric"), QStringLiteral("LyricInfoPage.qml"), makeLyricInfoEditor, {{QStringLiteral("editing"), false}}),
        page(QStringLiteral("/lyric/editlyric"), QStringLiteral("LyricInfoPage.qml"), makeLyricInfoEditor, {{QStringLiteral("editing"), true}}),
        page(QStringLiteral("/lyric/srcEditList"), QStringLiteral("LyricSrcEditPage.qml"), makeLyricSrcEditPage),
        page(QStringLiteral("/dev/lyrics"), QStringLiteral("LyricsPage.qml"), makeLyricsPage, {{QStringLiteral("demoLyrics"), 40}}),
        page(QStringLiteral("/dev/lyric/srcEditList"), QStringLiteral("LyricSrcEditPage.qml"), makeLyricSrcEditPage, {{QStringLiteral("demoLines"), 40}}),
    };
}
