#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

// The playlist tags for views: {leadSvg, text}, an empty map for the empty box.
// PlaylistTag.qml shows one: PlaylistTag { tag: PlaylistTags.buildSongNumTag(n) }.
class PlaylistTags : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit PlaylistTags(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE static QVariantMap buildSongNumTag(double count);
    Q_INVOKABLE static QVariantMap buildListenNumTag(double count);
    Q_INVOKABLE static QVariantMap buildAccessTag(double access);
};
