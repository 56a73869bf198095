#include "app/shell/route_table.h"
#include "app/user/login_middleware.h"

using RouteRows::page;

QList<MyRoutePage_c> userRoutes()
{
    return {
        [] {
            // signed in or not, the page opens: it also changes account
            MyRoutePage_c r = page(QStringLiteral("/user/login"), QStringLiteral("LoginPage.qml"));
            r.middleware = {LoginMiddleware_c::shared()};
            return r;
        }(),
    };
}
