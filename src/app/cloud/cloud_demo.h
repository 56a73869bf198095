#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

// The music cloud's and WebDAV's sheets over generated rows ("/dev/cloudSheet/…"), for
// people to look at; nothing is sent. Kinds: "picker", "chosen", "search", "webdav".
class WvnCloudPickerDemo : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit WvnCloudPickerDemo(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void show(const QString &kind);
};
