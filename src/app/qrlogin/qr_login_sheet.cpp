#include "app/qrlogin/qr_login_sheet.h"

#include "app/shell/route_table.h"
#include "plugin/qrlogin/qr_image.h"
#include "quillon/manager/sheet.h"

#include <QPainter>
#include <QPointer>

QCoro::Task<> showQrLoginSheet(QString title, std::shared_ptr<IQrLoginSource> source)
{
    QPointer<QrLoginMachine> machine = new QrLoginMachine(std::move(source), &MySheets::get());
    // the sheet this opening makes, to close it when the sign-in ends
    auto opened = std::make_shared<QPointer<MySheet>>();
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

void QrCodeView::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    // whole pixels per module, centred; the white block around it is the view's
    const int modules = m_image.width();
    const int side = int(qMin(width(), height()));
    const int scale = qMax(1, side / modules);
    const int drawn = modules * scale;
    const QRect target(int((width() - drawn) / 2), int((height() - drawn) / 2), drawn, drawn);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, m_image);
}
