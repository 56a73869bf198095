/*
 * Runs a QR sign-in inside a bottom sheet and paints the code it shows. The coroutine ties two
 * lifetimes together: the machine's finished signal closes the sheet, and the sheet's closing,
 * whatever caused it, ends the await and stops the machine. The view holds the code of a text and
 * a ready picture side by side, and the picture wins while it is set.
 */
#include "app/qrlogin/qr_login_sheet.h"

#include "app/shell/route_table.h"
#include "plugin/qrlogin/qr_image.h"
#include "quillon/manager/sheet.h"

#include <QPainter>

#include <cmath>
#include <QPointer>

QCoro::Task<> showQrLoginSheet(QString title, std::shared_ptr<IQrLoginSource> source)
{
    QPointer<QrLoginMachine> machine = new QrLoginMachine(std::move(source), &MySheets::get());
    // the sheet this opening makes, to close it when the sign-in ends
    auto opened = std::make_shared<QPointer<MySheet>>();
    // Connected before the sheet is asked for, so its opening is not missed; the first sheet seen
    // is kept and later ones are ignored.
    const QMetaObject::Connection watching = QObject::connect(&MySheets::get(), &MySheets::sheetOpened, machine,
        [opened](MySheet *sheet) {
            if (!*opened)
                *opened = sheet;
        });
    QObject::connect(machine, &QrLoginMachine::finished, machine, [opened] {
        if (*opened)
            MySheets::get().close(*opened);
    });
    machine->start();
    MyBottomSheetOptions options;
    options.contentProperties = {{QStringLiteral("machine"), QVariant::fromValue<QObject *>(machine.data())}};
    auto showing = MySheets::showBottomSheet(title, WvnRoute_c::shellPage(QStringLiteral("QrLoginSheetContent.qml")),
                                             std::move(options));
    co_await showing;
    QObject::disconnect(watching);
    // The machine is a child of MySheets and may be gone after the wait; the QPointer is then
    // null.
    if (machine) {
        machine->close();
        machine->deleteLater();
    }
}

QrCodeView::QrCodeView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCodeView::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    m_image = QrImage::encode(text, 1, 0);
    emit textChanged();
    update();
}

void QrCodeView::setPicture(const QVariant &picture)
{
    const QImage image = picture.canConvert<QImage>() ? picture.value<QImage>() : QImage();
    if (image == m_picture)
        return;
    m_picture = image;
    emit textChanged();
    update();
}

void QrCodeView::paint(QPainter *painter)
{
    const QImage &shown = m_picture.isNull() ? m_image : m_picture;
    if (shown.isNull())
        return;
    // whole steps of enlargement, centred; a picture larger than the view is shrunk
    // smoothly; the white block around it is the view's
    const QSizeF room(width(), height());
    const double fit = qMin(room.width() / shown.width(), room.height() / shown.height());
    // A 25-pixel code in a 210-pixel square view fits 8.4 times, so it is drawn at 8: 200 pixels
    // wide with 5 left on each side.
    const double scale = fit >= 1 ? std::floor(fit) : fit;
    const QSizeF drawn(shown.width() * scale, shown.height() * scale);
    const QRectF target(QPointF((room.width() - drawn.width()) / 2, (room.height() - drawn.height()) / 2), drawn);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, fit < 1);
    painter->drawImage(target.toAlignedRect(), shown);
}
