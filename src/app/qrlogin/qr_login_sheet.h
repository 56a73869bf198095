#pragma once

#include "plugin/qrlogin/qr_login.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <memory>

// Opens the QR sign-in sheet titled `title` over a fresh machine of `source` and runs
// its loop; completes when the sheet has closed (by the user, or by the machine once the
// sign-in has ended). Closing the sheet stops the loop. Shared by every QR sign-in.
QCoro::Task<> showQrLoginSheet(QString title, std::shared_ptr<IQrLoginSource> source);

// The QR code of a text, drawn here (QrImage), or the picture of a code that a service
// handed out; scaled by whole steps without smoothing, so the modules stay sharp.
class QrCodeView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // a QImage, shown in place of the text's code; anything else shows the text's
    Q_PROPERTY(QVariant picture READ picture WRITE setPicture NOTIFY textChanged)
public:
    explicit QrCodeView(QQuickItem *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QVariant picture() const { return m_picture.isNull() ? QVariant() : QVariant(m_picture); }
    void setPicture(const QVariant &picture);
    void paint(QPainter *painter) override;

signals:
    void textChanged();

private:
    QString m_text;
    QImage m_image;   // the text's code, one pixel a module
    QImage m_picture; // a service's picture
};
