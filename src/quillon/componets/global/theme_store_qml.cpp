#include "quillon/componets/global/theme_store_qml.h"

#include <QJSEngine>
#include "quillon/util/async.h"

std::optional<MyThemeIndex_e> myThemeIndexFromName(const QString &name)
{
    static const char *const names[] = {"None", "tavrinLight", "tavrinNight", "NormalLight", "NormalNight",
        "SimplicityLight", "SimplicityNight", "GlassLight", "GlassNight"};
    for (MyThemeIndex_e index : MyThemeIndex_c::all)
        if (index != MyThemeIndex_e::None && name.compare(QLatin1String(names[int(index)]), Qt::CaseInsensitive) == 0)
            return index;
    return std::nullopt;
}

namespace {
// Views loaded before the application registers its theme store (the shell while
// that store is still to come, tools) show the built-in theme that WAVENEST_THEME
// names ("tavrinNight", …), else the base theme. It is never registered as the
// application's store.
MyThemeStoreBase *fallbackStore()
{
    static MyThemeStoreBase *store = [] {
        auto *s = new MyThemeStoreBase(false); // lives as long as the process
        if (const auto index = myThemeIndexFromName(qEnvironmentVariable("WAVENEST_THEME")))
            detach(s->setIndex(*index, false), "fallback theme");
        return s;
    }();
    return store;
}
} // namespace

MyThemeStoreBase *MyThemeStoreForeign::create(QQmlEngine *, QJSEngine *)
{
    MyThemeStoreBase *store = MyGlobalStoreBase::hasTheme_s() ? MyGlobalStoreBase::theme_s() : fallbackStore();
    // the store belongs to the application, never to an engine
    QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
    return store;
}
