#pragma once

#include "quillon/util/async.h"
#include "store/drives/paged_folder_list.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <memory>

// "搜索歌曲" over a drive's folder list: a list of its own that starts on the open
// folder, and the search into it (the cloud drives ask the drive, WebDAV filters the
// folder's entries). The empty text shows that folder again; an answer to an older
// search is dropped.
class DriveSearchSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the list menu's 搜索 opens it")
    Q_PROPERTY(QObject *files READ filesObject CONSTANT)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
public:
    using SearchFn = std::function<QCoro::Task<>(QString text)>;
    DriveSearchSheet(std::unique_ptr<OutDriveFolderList> list, SearchFn search, QObject *parent = nullptr);
    // Over a cloud drive's list, searching the drive.
    explicit DriveSearchSheet(std::unique_ptr<PagedFolderList> list, QObject *parent = nullptr);
    ~DriveSearchSheet() override;

    OutDriveFolderList *files() const { return m_list.get(); }
    QObject *filesObject() const { return m_list.get(); }
    bool searching() const { return m_searching; }

    Q_INVOKABLE void search(const QString &text);
    QCoro::Task<> searchDo(QString text);

    // Opens the sheet over `list`; it lives until the sheet closes.
    static void show(std::unique_ptr<OutDriveFolderList> list, SearchFn search);
    // The same with the drive's own search.
    static void show(std::unique_ptr<PagedFolderList> list);
    // The same filtering the open folder's entries.
    static void showFiltering(std::unique_ptr<OutDriveFolderList> list);
    // The list menu's "搜索" of a page's list.
    static void attach(PagedFolderList &list);

signals:
    void searchingChanged();

private:
    std::unique_ptr<OutDriveFolderList> m_list;
    SearchFn m_search;
    bool m_searching = false;
    Generation m_searches;
    AliveToken m_alive;
};
