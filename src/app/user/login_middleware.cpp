/*
 * Hands out one shared login guard, whose redirect() never sends a visit elsewhere.
 */
#include "app/user/login_middleware.h"

const std::shared_ptr<LoginMiddleware_c> &LoginMiddleware_c::shared()
{
    static const auto guard = std::make_shared<LoginMiddleware_c>();
    return guard;
}

std::optional<QString> LoginMiddleware_c::redirect(const QString &)
{
    relisten();
    return std::nullopt;
}
