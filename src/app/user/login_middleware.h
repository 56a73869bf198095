#pragma once

#include "quillon/manager/route.h"

#include <memory>

// The guard of "/user/login". The page serves a signed-in person too (to change
// account), so it lets every visit through; the QQ answer handler it would install
// has no sign-in to serve in this program, so nothing is kept.
class LoginMiddleware_c : public MyRouteMiddleware {
public:
    static const std::shared_ptr<LoginMiddleware_c> &shared();

    std::optional<QString> redirect(const QString &route) override;

    // No QQ sign-in exists here: both keep nothing.
    static void relisten() {}
    static void clearListen() {}
};
