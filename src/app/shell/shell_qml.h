#pragma once

#include "store/shell/msg_store.h"

#include <QtQml/qqml.h>

// QML's singleton MsgStore: the registered running-task store, or an empty one of its
// own when none is registered (a page loaded alone).
struct MsgStoreForeign {
    Q_GADGET
    QML_FOREIGN(MsgStore)
    QML_NAMED_ELEMENT(MsgStore)
    QML_SINGLETON
public:
    static MsgStore *create(QQmlEngine *, QJSEngine *);
};
