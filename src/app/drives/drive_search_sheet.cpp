#include "app/drives/drive_search_sheet.h"

#include "app/shell/owned_sheet.h"
#include "quillon/manager/sheet.h"

#include <QPointer>

DriveSearchSheet::DriveSearchSheet(std::unique_ptr<PagedFolderList> list, QObject *parent)
    : QObject(parent)
    , m_list(std::move(list))
{
}

DriveSearchSheet::~DriveSearchSheet() = default;

void DriveSearchSheet::search(const QString &text)
{
    detach(searchDo(text), "DriveSearchSheet.search");
}

QCoro::Task<> DriveSearchSheet::searchDo(QString text)
{
    const Generation::Ticket ticket = m_searches.next();
    const auto alive = m_alive.watch();
    m_searching = true;
    emit searchingChanged();
    auto searching = m_list->searchDriveDo(std::move(text));
    co_await searching;
    if (!alive || !m_searches.isCurrent(ticket))
        co_return;
    m_searching = false;
    emit searchingChanged();
}

void DriveSearchSheet::show(std::unique_ptr<PagedFolderList> list)
{
    auto *sheet = new DriveSearchSheet(std::move(list), &MySheets::get());
    detach(showOwnedSheet(QStringLiteral("搜索歌曲"), QStringLiteral("DriveSearchSheetContent.qml"), QStringLiteral("sheet"),
                          sheet),
           "DriveSearchSheet.show");
}

void DriveSearchSheet::attach(PagedFolderList &list)
{
    QPointer<PagedFolderList> owner(&list);
    list.setSearchTap([owner] {
        if (owner)
            show(owner->makeSearchList());
    });
}
