#pragma once

#include "quillon/store/theme_store_base.h"

#include <QtQml/qqml.h>
#include <optional>

// A built-in theme by its name ("tavrinNight", any case); none for another text.
std::optional<MyThemeIndex_e> myThemeIndexFromName(const QString &name);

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
