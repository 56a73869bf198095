#pragma once

#include "quillon/componets/global/list_model.h"
#include "store/drives/upload_pipeline.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

class MySheet;

// "歌曲上传任务": the queue of an upload with each item's state, the current item's
// progress, the status line and the buttons the controller's state offers. The
// decisions are here; DriveUploadSheetContent.qml lays them out.
class WvnDriveUploadSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showUploadList")
    Q_PROPERTY(QString tipText READ tipText NOTIFY changed)
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)
    // the queue's rows: rowIndex, name, artist, stateText, stateColor; a row changes on its own
    Q_PROPERTY(QAbstractItemModel *rows READ rowsModel CONSTANT)
    Q_PROPERTY(int nowIndex READ nowIndex NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)
public:
    explicit WvnDriveUploadSheet(OutDriveUploadController_c *controller, QObject *parent = nullptr);
    ~WvnDriveUploadSheet() override;

    static QString stateText(OutDriveUploadItemState_e s);
    static QString statusText(OutDriveUploadState_e state, int nowIndex, int count, OutDriveUploadItemState_e item,
                              const QString &songName);
    // The buttons of a controller state: {key, text}; keys "start", "stop", "pause", "done".
    static QVariantList buttonsFor(OutDriveUploadState_e state);

    QString tipText() const;
    QVariantList buttons() const;
    QVariantList rows() const;
    QAbstractItemModel *rowsModel() const { return m_rows; }
    int nowIndex() const;
    double progress() const;
    QString progressText() const;
    bool uploading() const;

    Q_INVOKABLE void press(const QString &key);
    // The sheet it shows in: "已完成" closes that one, and it may be let go once done.
    void setPanel(MySheet *panel);
    // The sheet; done when it has closed. Opening it while it is open shows the one there.
    static QCoro::Task<> showUploadList(QPointer<OutDriveUploadController_c> controller);

signals:
    void changed();
    // the list scrolls to this row
    void scrollTo(int index);

private:
    QVariantMap rowAt(int i) const;
    void refreshRow(int i);
    void refreshRows();
    void followState();

    QPointer<OutDriveUploadController_c> m_c;
    QPointer<MySheet> m_panel;
    MyRecordListModel<QVariantMap> *m_rows = nullptr;
    int m_shownIndex = -1;
};
