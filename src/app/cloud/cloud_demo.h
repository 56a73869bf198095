#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

// The cloud views' sheets over generated rows, for people to look at: "cloud" and
// "chosen" (the music cloud's picker, and its chosen songs over it), "search",
// "webdav", "drive"; nothing is sent.
class WvnCloudPickerDemo : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit WvnCloudPickerDemo(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void show(const QString &kind);
};
