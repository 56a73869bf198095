/*
 * Runs a search through a function given at construction and shows the outcome in a folder list
 * the sheet owns. The ways to open it differ in that function: a cloud list asks its drive, a
 * filtering list narrows its entries on the spot. Results reach the list through that function,
 * while the code here tracks whether a search is running.
 */
#include "app/drives/drive_search_sheet.h"

#include "app/shell/owned_sheet.h"
#include "quillon/manager/sheet.h"

#include <QPointer>

DriveSearchSheet::DriveSearchSheet(std::unique_ptr<OutDriveFolderList> list, SearchFn search, QObject *parent)
    : QObject(parent)
    , m_list(std::move(list))
    , m_search(std::move(search))
{
}

DriveSearchSheet::DriveSearchSheet(std::unique_ptr<PagedFolderList> list, QObject *parent)
    : QObject(parent)
{
    // Taken before the move, the pointer stays good because the sheet owns the list alongside the
    // search function.
    PagedFolderList *drive = list.get();
    m_list = std::move(list);
    m_search = [drive](QString text) { return drive->searchDriveDo(std::move(text)); };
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
    auto searching = m_search(std::move(text));
    co_await searching;
    // Liveness is tested first, since m_searches is gone with the sheet. If "b" starts while "a"
    // runs, the end of "a" returns here and the flag stays true until "b" ends.
    if (!alive || !m_searches.isCurrent(ticket))
        co_return;
    m_searching = false;
    emit searchingChanged();
}

void DriveSearchSheet::show(std::unique_ptr<PagedFolderList> list)
{
    PagedFolderList *drive = list.get();
    show(std::move(list), [drive](QString text) { return drive->searchDriveDo(std::move(text)); });
}

void DriveSearchSheet::showFiltering(std::unique_ptr<OutDriveFolderList> list)
{
    OutDriveFolderList *files = list.get();
    show(std::move(list), [files](QString text) -> QCoro::Task<> {
        files->search(text);
        co_return;
    });
}

void DriveSearchSheet::show(std::unique_ptr<OutDriveFolderList> list, SearchFn search)
{
    auto *sheet = new DriveSearchSheet(std::move(list), std::move(search), &MySheets::get());
    detach(showOwnedSheet(QStringLiteral("搜索歌曲"), QStringLiteral("DriveSearchSheetContent.qml"), QStringLiteral("sheet"),
                          sheet),
           "DriveSearchSheet.show");
}

void DriveSearchSheet::attach(PagedFolderList &list)
{
    // Held weakly, so a tap after the list is gone opens nothing.
    QPointer<PagedFolderList> owner(&list);
    list.setSearchTap([owner] {
        if (owner)
            show(owner->makeSearchList());
    });
}
