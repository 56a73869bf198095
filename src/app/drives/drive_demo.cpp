/*
 * Fills the cloud drives' folder lists with a generated root and opens the picker and search
 * sheets over them. A kind string chooses the branch: the picker branches build a list, tap a few
 * entries as a person would and open the sheet, while the search branch narrows the list's store
 * first and then hands the list over. An unknown kind does nothing.
 */
#include "app/drives/drive_demo.h"

#include "app/drives/drive_search_sheet.h"
#include "app/drives/drive_song_picker.h"
#include "app/shell/owned_sheet.h"
#include "plugin/aliDrive/ali_drive_folder_list.h"
#include "plugin/baidupan/baidu_pan_folder_list.h"
#include "quillon/manager/sheet.h"

// Copies the given root and replaces its children, so the root's own id stays. Entry ids follow
// that id: under "/" the first folder gets "/华语", under a root with another id the bare "华语".
MyDirEntity_c WvnDriveDemo::demoRoot(const MyDirEntity_c &root, MySrcType_e type)
{
    MyDirEntity_c out = root;
    QList<MyDirEntity_c> entries;
    const QString base = root.entryId == QLatin1String("/") ? QStringLiteral("/") : QString();
    for (const QString &name : {QStringLiteral("华语"), QStringLiteral("轻音乐"), QStringLiteral("Live 现场")}) {
        MyDirEntity_c d;
        d.entryId = base + name;
        d.name = name;
        d.kind = MyDirType_e::Dir;
        entries << d;
    }
    const QStringList songs {QStringLiteral("晴天"), QStringLiteral("七里香"), QStringLiteral("稻香"),
        QStringLiteral("夜曲"), QStringLiteral("青花瓷"), QStringLiteral("告白气球"), QStringLiteral("一路向北"),
        QStringLiteral("简单爱"), QStringLiteral("以父之名"), QStringLiteral("枫"), QStringLiteral("发如雪"),
        QStringLiteral("说好的幸福呢")};
    for (int i = 0; i < songs.size(); ++i) {
        MyDirEntity_c f;
        f.entryId = base + songs[i] + QStringLiteral(".flac");
        f.name = songs[i] + QStringLiteral(".flac");
        f.kind = MyDirType_e::File;
        SongEntity_c s(1000000 + i, songs[i], QStringLiteral("周杰伦"));
        s.audio = {SongAudioSrc_c(f.entryId, SongAudioSrcInfo_c(type))};
        f.song = s;
        entries << f;
    }
    // a file that is no song: the pickers refuse it
    MyDirEntity_c note;
    note.entryId = base + QStringLiteral("歌词说明.txt");
    note.name = QStringLiteral("歌词说明.txt");
    entries << note;
    // The children are sorted here, so positions in the list need not match the order of insertion
    // above.
    out.children = std::make_shared<QList<MyDirEntity_c>>(MyDirEntity_c::sortList(entries));
    return out;
}

namespace {

std::unique_ptr<PagedFolderList> demoList(bool ali)
{
    std::unique_ptr<PagedFolderList> list;
    if (ali)
        list = std::make_unique<AliDriveFolderList>(QString());
    else
        list = std::make_unique<BaiduPanFolderList>();
    list->resetRoot(WvnDriveDemo::demoRoot(ali ? AliDriveFolderList::root() : BaiduPanFolderList::root(),
                                           ali ? MySrcType_e::AliDrive : MySrcType_e::BaiduPan));
    return list;
}

DriveSongPicker *showPickerDemo(bool ali)
{
    auto *picker = new DriveSongPicker(demoList(ali), ali ? QStringLiteral("『备份盘』") : QStringLiteral("选择歌曲"),
                                       &MySheets::get());
    const QList<MyDirEntity_c> shown = picker->files()->store().list();
    // Positions count in the shown list, and the bound check covers one with fewer than ten
    // entries. A tap toggles, so a position belongs here once: a second 6 would take that pick
    // back.
    for (int i : {4, 6, 9})
        if (i < shown.size())
            picker->tapEntry(shown[i]);
    detach(showOwnedSheet(picker->title(), QStringLiteral("DriveSongPickerContent.qml"), QStringLiteral("picker"), picker,
                          QStringLiteral("确定")),
           "WvnDriveDemo.picker");
    return picker;
}

} // namespace

void WvnDriveDemo::show(const QString &kind)
{
    if (kind == QLatin1String("aliPicker"))
        showPickerDemo(true);
    else if (kind == QLatin1String("baiduPicker"))
        showPickerDemo(false);
    else if (kind == QLatin1String("driveChosen"))
        showPickerDemo(false)->showChosen();
    else if (kind == QLatin1String("driveSearch")) {
        // the results as a search would show them: the song files that match
        auto list = demoList(false);
        const MyDirEntity_c root = list->stack().current();
        // Of the generated songs, 七里香 and 稻香 hold this character. The children can be dereferenced
        // because demoRoot fills them in.
        list->store().update_list(MyDirEntity_c::searchSongs(*root.children, QStringLiteral("香")));
        DriveSearchSheet::show(std::move(list));
    }
}
