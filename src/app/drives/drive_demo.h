#pragma once

#include "entity/dir_entity.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

// The cloud drives' sheets over generated entries, for people to look at; nothing is
// sent. Kinds: "aliPicker", "baiduPicker", "driveChosen", "driveSearch".
class WvnDriveDemo : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit WvnDriveDemo(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void show(const QString &kind);

    // A root holding three folders and twelve song files of the drive `type`.
    static MyDirEntity_c demoRoot(const MyDirEntity_c &root, MySrcType_e type);
};
