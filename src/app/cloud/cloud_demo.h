#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

// "/dev/cloudPicker" and "/dev/webdavPicker": the pickers over generated rows, for
// people to look at; nothing is sent.
class WvnCloudPickerDemo : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit WvnCloudPickerDemo(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void show(const QString &kind);
};
