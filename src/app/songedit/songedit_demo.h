#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

// The song editor's sheets over generated data, for people to look at
// ("/dev/songedit/…"): the source list, the details of a recorded probe, the local
// picker over 10,000 songs and the part picker of a video of 12 parts.
class WvnSongEditDemo : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit WvnSongEditDemo(QObject *parent = nullptr) : QObject(parent) {}
    // "srclist", "details", "picker" or "part"
    Q_INVOKABLE void show(const QString &kind);
};
