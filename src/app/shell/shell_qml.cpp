#include "app/shell/shell_qml.h"

#include <QQmlEngine>

MsgStore *MsgStoreForeign::create(QQmlEngine *engine, QJSEngine *)
{
    MsgStore *store = MsgStore::to();
    if (!store)
        return new MsgStore(engine); // stands in; the engine owns it
    QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
    return store;
}
