#pragma once

#include <QQuickItem>
#include <QString>

// An item by object name in the visual tree below `under` (a Repeater's items have
// no QObject parent there, so findChild misses them).
inline QQuickItem *findQuickItem(QQuickItem *under, const QString &name)
{
    for (QQuickItem *child : under->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findQuickItem(child, name))
            return found;
    }
    return nullptr;
}
