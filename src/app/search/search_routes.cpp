#include "app/search/search_page.h"
#include "app/shell/route_table.h"

using RouteRows::page;

QList<MyRoutePage_c> searchRoutes()
{
    MyRoutePage_c r = page(QStringLiteral("/search"), QStringLiteral("SearchPage.qml"));
    r.middleware = {SearchMiddleware_c::shared()};
    // the page with canned answers in each kind, for people to look at
    const auto demo = [](SearchType_e kind, const QString &text) {
        return page(QStringLiteral("/dev/search/") + SearchTypeCodes::toCode(kind), QStringLiteral("SearchPage.qml"),
                    {{QStringLiteral("demoKind"), int(kind)}, {QStringLiteral("demoText"), text}});
    };
    return {r, demo(SearchType_e::LocalSong, QStringLiteral("北岸")), demo(SearchType_e::Playlist, QStringLiteral("夜")),
            demo(SearchType_e::User, QStringLiteral("alice")), demo(SearchType_e::BiliVideo, QStringLiteral("晴天"))};
}
