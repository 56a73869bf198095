/*
 * Builds the route rows of the search page: the real one with its guard, and four demo rows that
 * reuse its state factory but carry a kind and a text. Only "/search" gets the middleware.
 */
#include "app/search/search_page.h"
#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> searchRoutes()
{
    const MakePageState state = [](const AppStores &s, QObject *parent) { return new SearchPage(s.navigator, parent); };
    MyRoutePage_c r = page(QStringLiteral("/search"), QStringLiteral("SearchPage.qml"), state);
    r.middleware = {SearchMiddleware_c::shared()};
    // the page with canned answers in each kind, for people to look at
    const auto demo = [state](SearchType_e kind, const QString &text) {
        // The path ends in the kind's code, while demoKind is the enum's position, 1 for
        // LocalSong.
        return page(QStringLiteral("/dev/search/") + SearchTypeCodes::toCode(kind), QStringLiteral("SearchPage.qml"), state,
                    {{QStringLiteral("demoKind"), int(kind)}, {QStringLiteral("demoText"), text}});
    };
    return {r, demo(SearchType_e::LocalSong, QStringLiteral("北岸")), demo(SearchType_e::Playlist, QStringLiteral("夜")),
            demo(SearchType_e::User, QStringLiteral("alice")), demo(SearchType_e::BiliVideo, QStringLiteral("晴天"))};
}
