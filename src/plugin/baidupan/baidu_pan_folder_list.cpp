/*
 * Adapts the offset paging of BaiduPanPlugin_c to the marker paging of PagedFolderList. A folder's
 * entryId is its path, so it serves directly as the directory to list and to search under.
 */
#include "plugin/baidupan/baidu_pan_folder_list.h"

#include "plugin/baidupan/baidu_pan_plugin.h"

MyDirEntity_c BaiduPanFolderList::root()
{
    MyDirEntity_c r;
    r.entryId = QStringLiteral("/");
    r.name = MyDirEntity_c::rootName;
    r.kind = MyDirType_e::Dir;
    return r;
}

BaiduPanFolderList::BaiduPanFolderList(QObject *parent)
    : PagedFolderList(
          root(),
          [](MyDirEntity_c folder, std::optional<QString> marker, int size)
              -> QCoro::Task<std::optional<DrivePage_c>> {
              // No marker means the first page, at offset 0. A full page of 100 from there comes
              // back with nextStart 100, which travels as the marker "100" and is parsed here on
              // the next call.
              const qint64 start = marker ? marker->toLongLong() : 0;
              auto listing = BaiduPanPlugin_c::to().getFileList(size, folder.entryId, start);
              const std::optional<BaiduPanPage_c> got = co_await listing;
              if (!got)
                  co_return std::nullopt;
              // the offset as the marker; the empty one ends the folder
              co_return DrivePage_c{got->entries, got->nextStart < 0 ? QString() : QString::number(got->nextStart)};
          },
          Paging{100, 1000, std::chrono::milliseconds(400)},
          DriveOptions{MyDirBrowser::Options{}, DriveFolderOps{}, false, std::chrono::milliseconds(400)}, parent)
{
    setSearch([this](QString text) -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
        // The folder is read when the search runs, so a search follows the folder open at that
        // moment.
        auto asking = BaiduPanPlugin_c::to().search(stack().currentId(), BaiduPanPlugin_c::searchKey(text));
        co_return co_await asking;
    });
}

std::unique_ptr<PagedFolderList> BaiduPanFolderList::makeSearchList() const
{
    auto list = std::make_unique<BaiduPanFolderList>();
    list->startAt(*this);
    return list;
}
