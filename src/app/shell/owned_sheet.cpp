/*
 * Shows a bottom sheet over a caller's object, waits until it closes and then deletes that object.
 */
#include "app/shell/owned_sheet.h"

#include "app/shell/route_table.h"
#include "quillon/manager/sheet.h"

#include <QPointer>

QCoro::Task<> showOwnedSheet(QString title, QString qmlFile, QString property, QObject *owned, QString textConfirm)
{
    // The object may be destroyed elsewhere while the sheet is open; the guard is then null and
    // nothing is deleted twice.
    QPointer<QObject> guard(owned);
    MyBottomSheetOptions options;
    options.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    options.contentProperties = {{property, QVariant::fromValue<QObject *>(owned)}};
    if (!textConfirm.isEmpty()) {
        options.textConfirm = textConfirm;
        options.onConfirm = [] {
            // The sheet is looked up at the press, when the one being confirmed is on top.
            if (MySheet *top = MySheets::get().top())
                MySheets::get().close(top);
        };
    }
    auto showing = MySheets::showBottomSheet(title, WvnRoute_c::shellPage(qmlFile), std::move(options));
    co_await showing;
    if (guard)
        guard->deleteLater();
}
