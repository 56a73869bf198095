#pragma once

#include "quillon/util/async.h"
#include "store/drives/paged_folder_list.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
#include <memory>

// "搜索歌曲" over a cloud drive's folder list: a list of its own that starts on the
// open folder, and the drive search into it. The empty text shows that folder again;
// an answer to an older search is dropped.
class DriveSearchSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the list menu's 搜索 opens it")
    Q_PROPERTY(QObject *files READ filesObject CONSTANT)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
public:
    explicit DriveSearchSheet(std::unique_ptr<PagedFolderList> list, QObject *parent = nullptr);
    ~DriveSearchSheet() override;

    PagedFolderList *files() const { return m_list.get(); }
    QObject *filesObject() const { return m_list.get(); }
    bool searching() const { return m_searching; }

    Q_INVOKABLE void search(const QString &text);
    QCoro::Task<> searchDo(QString text);

    // Opens the sheet over `list`; it lives until the sheet closes.
    static void show(std::unique_ptr<PagedFolderList> list);
    // The list menu's "搜索" of a page's list.
    static void attach(PagedFolderList &list);

signals:
    void searchingChanged();

private:
    std::unique_ptr<PagedFolderList> m_list;
    bool m_searching = false;
    Generation m_searches;
    AliveToken m_alive;
};
