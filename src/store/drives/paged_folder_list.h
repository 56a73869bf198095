#pragma once

#include "store/drives/drive_folder_list.h"

#include <QHash>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One page of a drive folder: its entries and the marker of the next page; the empty
// marker means the folder has no further page.
struct DrivePage_c {
    QList<MyDirEntity_c> entries;
    QString next;
};

// A drive folder list whose folders come page by page: a folder opens with its first
// page, "load more" appends the next, select-all and the folder walk load every
// remaining page (one page each `pause` at the fastest) with the loading box's count
// and " 中止 ". The cloud drives are this list with their own page call.
class PagedFolderList : public OutDriveFolderList {
    Q_OBJECT
    // false while a drive search's results are shown in place of the folder
    Q_PROPERTY(bool isCrudeList READ isCrudeList NOTIFY crudeChanged)
public:
    // A page of a folder after `marker` (none: the first page); none when it failed.
    using PageFn = std::function<QCoro::Task<std::optional<DrivePage_c>>(MyDirEntity_c folder,
                                                                        std::optional<QString> marker, int size)>;
    // The entries a drive search found; none when it failed.
    using SearchFn = std::function<QCoro::Task<std::optional<QList<MyDirEntity_c>>>(QString text)>;
    struct Paging {
        int firstPageSize = 20;
        int allPageSize = 100;
        std::chrono::milliseconds pause{400};
    };

    PagedFolderList(MyDirEntity_c root, PageFn page, Paging paging, DriveOptions options, QObject *parent = nullptr);

    const Paging &paging() const { return m_paging; }
    // A folder's next-page marker; none before its first page loaded (or when it failed).
    std::optional<QString> marker(const QString &folderId) const;
    bool isCrudeList() const { return m_crude; }

    // Loads one page into the folder's entries (sorted within the page): the first
    // page replaces them, a later one is appended without the entries the folder holds
    // already (a page shifts when the folder changed between two requests). A later
    // page that adds nothing, or that names its own marker as the next, ends the
    // folder's paging. False when the page failed, and when it came for a folder list
    // that is no longer current (read again, or paged on by another load meanwhile).
    QCoro::Task<bool> cLoadDir(MyDirEntity_c &folder, std::optional<QString> marker, int size);
    // Loads every remaining page of a folder. `onSizeUpdate` gets the count of entries
    // so far after each page and stops the load with false. False when the folder's
    // first page could not be had.
    QCoro::Task<bool> cLoadDirAll(MyDirEntity_c &folder, bool doUpdate = true, bool showLoading = true,
                                  std::function<bool(int)> onSizeUpdate = {});
    // The entries of every page of a folder (the folder walk's loader): the walk's box
    // counts the entries read and its " 中止 " ends the folder's paging.
    QCoro::Task<std::optional<QList<MyDirEntity_c>>> loadAllEntries(MyDirEntity_c folder, DriveWalkProgress *progress);

    // Select all: everything loaded is picked after every page came; again: none.
    QCoro::Task<> checkAllDo();
    // Searches the drive; the empty text shows the open folder again.
    Q_INVOKABLE void searchDrive(const QString &text);
    QCoro::Task<> searchDriveDo(QString text);
    void setSearch(SearchFn fn) { m_search = std::move(fn); }

    // The list of the drive's search sheet: a new list of the same drive that starts on
    // the folder this one shows, with what it loaded of it.
    virtual std::unique_ptr<PagedFolderList> makeSearchList() const = 0;
    // Starts on `from`'s open folder (its entries and its next-page marker).
    void startAt(const PagedFolderList &from);

    // Picking songs: a tapped file is handed to `tap` instead of playing, and the
    // playing mark shows what `picked` says. Folders open as ever.
    void setPickMode(std::function<bool(const MyDirEntity_c &)> picked, std::function<void(const MyDirEntity_c &)> tap);
    bool isPickMode() const { return bool(m_pickTap); }

    MyListHooks_c hooks() const override;
    bool selected(int index) override;
    void onItemTap(int index) override;
    void onPositionTap() override;
    QCoro::Task<MyListLoadResult_e> onLoadMore() override;
    void onCheckAllTap() override;
    QCoro::Task<bool> onReflush() override;

signals:
    void crudeChanged();

private:
    void showIfCurrent(const MyDirEntity_c &folder);
    void setCrude(bool on);

    PageFn m_page;
    SearchFn m_search;
    std::function<bool(const MyDirEntity_c &)> m_picked;
    std::function<void(const MyDirEntity_c &)> m_pickTap;
    Paging m_paging;
    QHash<QString, QString> m_markers;
    // per folder: moves on with every first page asked for, so a later page of the list before is dropped
    QHash<QString, quint64> m_firstPages;
    bool m_crude = true;
    Generation m_searches;
    AliveToken m_alive;
};
