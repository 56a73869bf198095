#include "quillon/componets/global/theme_store_qml.h"

#include <QJSEngine>
#include "quillon/util/async.h"

namespace {
// Views loaded before the application registers its theme store (the shell while
// that store is still to come, tools) show the built-in theme that WAVENEST_THEME
// names ("tavrinNight", …), else the base theme. It is never registered as the
// application's store.
MyThemeStoreBase *fallbackStore()
{
    static MyThemeStoreBase *store = [] {
        auto *s = new MyThemeStoreBase(false); // lives as long as the process
        const QString name = qEnvironmentVariable("WAVENEST_THEME");
        for (MyThemeIndex_e index : MyThemeIndex_c::all) {
            static const char *const names[] = {"None", "tavrinLight", "tavrinNight", "NormalLight", "NormalNight",
                "SimplicityLight", "SimplicityNight", "GlassLight", "GlassNight"};
            if (!name.isEmpty() && name.compare(QLatin1String(names[int(index)]), Qt::CaseInsensitive) == 0)
                detach(s->setIndex(index, false), "fallback theme");
        }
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
