#pragma once

#include "app/shell/text_input_page.h"
#include "quillon/manager/route.h"

#include <QVariantMap>

// The text input page's state as its view makes it when the route is pushed: it takes
// the record handed to the route, so its confirm runs the record's callback and the
// callback closes that page. Kept by the navigator.
inline TextInputPage *textInputPageFor(MyRoute_c &nav, const QVariantMap &pushedProperties)
{
    auto *page = new TextInputPage(&nav, &nav);
    page->setRouteArgument(pushedProperties.value(QStringLiteral("routeArgument")));
    return page;
}
