#pragma once

#include "store/drives/upload_pipeline.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

// "/dev/driveUpload": the task sheet over a queue caught in the middle of a run, for
// people to look at; nothing is sent.
class WvnDriveUploadDemo : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit WvnDriveUploadDemo(QObject *parent = nullptr);
    ~WvnDriveUploadDemo() override;
    Q_INVOKABLE void show();
    OutDriveUploadController_c *controller() const { return m_controller.get(); }

private:
    std::unique_ptr<OutDriveUploadController_c> m_controller;
};
