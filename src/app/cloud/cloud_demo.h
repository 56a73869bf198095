#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

// The music cloud and WebDAV pickers over generated rows (demo routes no longer listed), for
// people to look at; nothing is sent.
class WvnCloudPickerDemo : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit WvnCloudPickerDemo(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void show(const QString &kind);
};
