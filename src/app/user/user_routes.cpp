#include "app/shell/route_table.h"
#include "app/user/account_pages.h"
#include "app/user/login_middleware.h"
#include "app/user/user_info_page.h"

using RouteRows::page;

namespace {
// An account form's state over the user store and the navigator.
template <class Form>
MakePageState accountForm()
{
    return [](const AppStores &s, QObject *parent) { return new Form(s.user, s.navigator, parent); };
}
} // namespace

QList<MyRoutePage_c> userRoutes()
{
    return {
        [] {
            // signed in or not, the page opens: it also changes account
            MyRoutePage_c r = page(QStringLiteral("/user/login"), QStringLiteral("LoginPage.qml"), accountForm<LoginPage>());
            r.middleware = {LoginMiddleware_c::shared()};
            return r;
        }(),
        [] {
            MyRoutePage_c r = page(QStringLiteral("/user/info"), QStringLiteral("UserInfoPage.qml"),
                [](const AppStores &s, QObject *parent) { return new UserInfoPage(s.user, s.playlist, s.navigator, parent); });
            r.middleware = {UserInfoMiddleware_c::shared()};
            return r;
        }(),
        page(QStringLiteral("/user/reset/name"), QStringLiteral("ResetUserNamePage.qml"), accountForm<ResetUserNamePage>()),
        page(QStringLiteral("/user/bindEmail"), QStringLiteral("UserBindEmailPage.qml"), accountForm<UserBindEmail>()),
        page(QStringLiteral("/user/retrieve"), QStringLiteral("UserRetrievePage.qml"), accountForm<UserRetrieve>()),
        page(QStringLiteral("/user/resetPasswd"), QStringLiteral("UserResetPasswdPage.qml"), accountForm<UserResetPasswd>()),
        // reached from the service's answer to a QQ sign-in; nothing here obtains a QQ token
        page(QStringLiteral("/user/login/signup/qq"), QStringLiteral("SignUpByQQPage.qml"), accountForm<SignUpByQQPage>()),
    };
}
