/*
 * Builds the route table of the song editor: two song forms and a set of demo pages. The forms
 * share one QML page and one kind of state object, and only the `editing` property tells a new
 * song from an edited copy. The demo rows share another page, need no state object, and select
 * their sheet through the `demo` property.
 */
#include "app/shell/route_table.h"
#include "app/songedit/song_editor.h"

using RouteRows::page;

QList<MyRoutePage_c> songeditRoutes()
{
    // Captures nothing, so the stores are read when a page is made, not when the table is built.
    // The new editor gets the given parent, which deletes it as a QObject child.
    const MakePageState editor = [](const AppStores &s, QObject *parent) { return new WvnSongEditor(s.navigator, parent); };
    // In each demo row the last path segment equals the `demo` value, as in "/dev/songedit/star"
    // with "star"; keep the two in step when adding a row.
    return {
        // the song forms: a new song, and a copy of the song handed in
        page(QStringLiteral("/playlist/addsong"), QStringLiteral("SongEditorPage.qml"), editor, {{QStringLiteral("editing"), false}}),
        page(QStringLiteral("/playlist/editsong"), QStringLiteral("SongEditorPage.qml"), editor, {{QStringLiteral("editing"), true}}),
        // the editor's sheets over generated data, for people to look at
        page(QStringLiteral("/dev/songedit/srclist"), QStringLiteral("SongEditDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("srclist")}}),
        page(QStringLiteral("/dev/songedit/details"), QStringLiteral("SongEditDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("details")}}),
        page(QStringLiteral("/dev/songedit/picker"), QStringLiteral("SongEditDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("picker")}}),
        page(QStringLiteral("/dev/songedit/part"), QStringLiteral("SongEditDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("part")}}),
        page(QStringLiteral("/dev/songedit/collection"), QStringLiteral("SongEditDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("collection")}}),
        page(QStringLiteral("/dev/songedit/batch"), QStringLiteral("SongEditDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("batch")}}),
        page(QStringLiteral("/dev/songedit/batchParts"), QStringLiteral("SongEditDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("batchParts")}}),
        page(QStringLiteral("/dev/songedit/star"), QStringLiteral("SongEditDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("star")}}),
        page(QStringLiteral("/dev/songedit/starFolder"), QStringLiteral("SongEditDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("starFolder")}}),
        page(QStringLiteral("/dev/songedit/up"), QStringLiteral("SongEditDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("up")}}),
        page(QStringLiteral("/dev/songedit/upVideos"), QStringLiteral("SongEditDemoPage.qml"), {{QStringLiteral("demo"), QStringLiteral("upVideos")}}),
    };
}
