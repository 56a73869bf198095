/*
 * Shows a selection sheet and turns the tapped row into one optional path. choose() builds the
 * rows, waits for the sheet and returns a shared result slot that the row handlers may have
 * filled; an untouched slot means that nothing was chosen. A shared busy flag keeps a second tap
 * from acting while the file dialog is open. A handler must store its result before it closes the
 * sheet.
 */
#include "manager/image_chooser.h"

#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"

#include <QPointer>

#include <memory>

QString WvnImageChooser_c::nameFilter()
{
    return QStringLiteral("图片 (*.jpg *.jpeg *.png *.gif *.webp *.bmp)");
}

QCoro::Task<std::optional<QString>> WvnImageChooser_c::choose(QString title, QString depict, bool enableEmpty,
                                                              PickFile pickFile)
{
    auto result = std::make_shared<std::optional<QString>>();
    // a row closes the sheet it was tapped on, and only while that sheet is on top
    auto closeIfTop = [](QPointer<MySheet> sheet) {
        if (sheet && !sheet->isClosed() && MySheets::get().top() == sheet)
            MySheets::get().back();
    };
    auto busy = std::make_shared<bool>(false);
    QList<MySettingListItemData_c> rows;
    MySettingListItemData_c local;
    local.leaderSvgName = QStringLiteral("picture_d");
    local.title = QStringLiteral("本地图片");
    local.onTap = [result, pickFile, closeIfTop, busy](MySimpleListController *, const MySettingListItemData_c &, int) {
        if (*busy)
            return; // one dialog at a time
        *busy = true;
        QPointer<MySheet> sheet = MySheets::get().top();
        // The coroutine can outlive the tap handler, so it captures nothing and takes what it
        // needs as by-value parameters, which live in its own frame; captures would die with the
        // lambda object.
        auto run = [](auto result, auto pickFile, auto closeIfTop, auto busy, QPointer<MySheet> sheet) -> QCoro::Task<> {
            std::optional<QString> path;
            if (pickFile) {
                auto picking = pickFile();
                path = co_await picking;
            }
            *busy = false;
            // An empty path counts as a cancelled dialog. Once the sheet is closed, choose() may
            // already have returned, so a late pick is dropped.
            if (path && !path->isEmpty() && sheet && !sheet->isClosed())
                *result = *path;
            closeIfTop(sheet);
        };
        detach(run(result, pickFile, closeIfTop, busy, sheet), "WvnImageChooser_c.pickFile");
    };
    rows << local;
    if (enableEmpty) {
        MySettingListItemData_c remove;
        remove.leaderSvgName = QStringLiteral("subtract");
        remove.title = QStringLiteral("移除原有图片");
        remove.onTap = [result, closeIfTop, busy](MySimpleListController *, const MySettingListItemData_c &, int) {
            if (*busy)
                return;
            *result = QString();
            closeIfTop(MySheets::get().top());
        };
        rows << remove;
    }
    auto showing = MySheets::showSelect(std::move(title), std::move(rows), std::move(depict));
    co_await std::move(showing);
    co_return *result;
}
