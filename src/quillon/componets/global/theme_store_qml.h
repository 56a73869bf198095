#pragma once

#include "quillon/store/theme_store_base.h"

#include <QtQml/qqml.h>

// QML's singleton MyThemeStore: the registered theme store (MyGlobalStoreBase::theme_s).
// A wrapper, since QML would otherwise construct a store of its own through the
// store's default constructor.
struct MyThemeStoreForeign {
    Q_GADGET
    QML_FOREIGN(MyThemeStoreBase)
    QML_NAMED_ELEMENT(MyThemeStore)
    QML_SINGLETON
public:
    static MyThemeStoreBase *create(QQmlEngine *, QJSEngine *);
};
