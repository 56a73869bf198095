#include "app/cloud/cloud_demo.h"

#include "app/cloud/music_cloud_picker.h"
#include "app/drives/drive_song_picker.h"
#include "app/webdav/webdav_picker.h"
#include "plugin/baidupan/baidu_pan_folder_list.h"
#include "quillon/manager/sheet.h"

void WvnCloudPickerDemo::show(const QString &kind)
{
    if (kind == QLatin1String("webdav"))
        return WvnWebdavPicker::showDemo();
    if (kind == QLatin1String("search")) {
        WvnMusicCloudList rows(false, nullptr);
        rows.setDemo(true);
        return rows.showSearch();
    }
    if (kind == QLatin1String("drive")) {
        // the second drive's picker with nothing bound: its bar, search and empty list
        auto *picker = new DriveSongPicker(std::make_unique<BaiduPanFolderList>(), QStringLiteral("选择歌曲"),
                                           &MySheets::get());
        detach([](DriveSongPicker *picker) -> QCoro::Task<> {
            auto showing = showSelectSongs(picker);
            co_await showing;
            picker->deleteLater();
        }(picker), "WvnCloudPickerDemo.drive");
        return;
    }
    WvnMusicCloudPicker::showDemo(kind == QLatin1String("chosen"));
}
