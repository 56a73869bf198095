#pragma once

#include "store/drives/paged_folder_list.h"

// The bound drive in the drive folder list by folder path: pages of 100 (1000 when
// loading a whole folder), search under the open folder; no upload, rename, new
// folder or delete.
class BaiduPanFolderList : public PagedFolderList {
    Q_OBJECT
public:
    explicit BaiduPanFolderList(QObject *parent = nullptr);
    static MyDirEntity_c root(); // "/", "根目录"
    std::unique_ptr<PagedFolderList> makeSearchList() const override;
};
