/*
 * Turns a route's context back into the stores a page state is built from, with one shared empty
 * set as fallback.
 */
#include "app/shell/app_stores.h"

const AppStores &AppStores::of(const MyRouteContext *context)
{
    static const AppStores none;
    const auto *stores = dynamic_cast<const AppStores *>(context);
    return stores ? *stores : none;
}

MyRoutePage_c::MakeState routeState(MakePageState make)
{
    return [make = std::move(make)](const MyRouteContext *context, QObject *parent) {
        return make(AppStores::of(context), parent);
    };
}
