#include "quillon/componets/global/theme_store_qml.h"

#include <QJSEngine>

MyThemeStoreBase *MyThemeStoreForeign::create(QQmlEngine *, QJSEngine *)
{
    MyThemeStoreBase *store = MyGlobalStoreBase::theme_s();
    // the store belongs to the application, never to an engine
    QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
    return store;
}
