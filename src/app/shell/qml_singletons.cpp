/*
 * Keeps the instances given for QML singletons as dynamic properties on the engine itself, under a
 * prefixed name, so each engine looks up its own set.
 */
#include "app/shell/qml_singletons.h"

#include <QByteArray>
#include <QPointer>
#include <QQmlEngine>

namespace {
QByteArray singletonKey(const char *name)
{
    return QByteArray("wavenest.singleton.") + name;
}
} // namespace

void QmlSingletons::provide(QQmlEngine *engine, const char *name, QObject *instance)
{
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    // Held as a QPointer, so a lookup after the instance is deleted gives null.
    engine->setProperty(singletonKey(name).constData(), QVariant::fromValue(QPointer<QObject>(instance)));
}

QObject *QmlSingletons::provided(QQmlEngine *engine, const char *name)
{
    return engine ? engine->property(singletonKey(name).constData()).value<QPointer<QObject>>().data() : nullptr;
}
