#pragma once

#include "app/shell/app_stores.h"

#include <QObject>

class QQmlEngine;

// The instances the application root made for an engine's QML singletons: a singleton's
// create() takes the one provided for its engine, so none is a process-wide static and
// each is made over the root's stores.
namespace QmlSingletons {
// `instance` becomes the singleton `name` of `engine`'s views; the engine does not own it.
void provide(QQmlEngine *engine, const char *name, QObject *instance);
// The one provided for `name`, none when the engine is not the root's (a test's own).
QObject *provided(QQmlEngine *engine, const char *name);

// A type's create(): the instance provided for the engine, else one over no stores that
// the engine owns.
template <class T>
T *instanceFor(QQmlEngine *engine, const char *name)
{
    if (auto *made = qobject_cast<T *>(provided(engine, name)))
        return made;
    return new T(AppStores::of(nullptr));
}
} // namespace QmlSingletons
