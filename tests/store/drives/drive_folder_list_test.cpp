// test-label: drives
#include "support/test_support.h"
#include "support/wait.h"

#include "quillon/componets/global/list_prompts.h"
#include "quillon/manager/popup.h"
#include "store/drives/drive_folder_list.h"
#include "store/playlists/song_list.h"
#include "support/file_fixture.h"
#include "support/popup_double.h"

namespace {

// Checks the drive folder list in two forms: the local-disk list over real files in a temporary
// directory, and a drive list fed by an in-memory loader with injected operations. Each test first
// loads the list, through onReflush() or the list's own init(), then finds rows by name and awaits
// menus or add calls. Songs sent to a playlist land in m_appended through the appendToOther port,
// which the fixture installs before each test and clears after it. Notices are read from the
// shared popup, so it is reset at the same time.
QStringList titles(const QList<MyListMenuItem_c> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.title;
    return out;
}

// Looks a row up by name so that the tests don't depend on how the listing sorts files and
// folders; a name that isn't listed gives -1.
int rowOf(const OutDriveFolderList &list, const QString &name)
{
    for (int i = 0; i < list.store().count(); ++i)
        if (list.store().list()[i].name == name)
            return i;
    return -1;
}

} // namespace

class DriveFolderListTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void localListOnARealTree();
    void addsFilesAndFoldersToAPlaylist();
    void driveOperationsShowWhenGiven();
    void removesTheEntryAskedAbout();

private:
    QTemporaryDir m_dir;
    QList<QList<SongEntity_c>> m_appended;
};

void DriveFolderListTest::init()
{
    MyPopup::get().resetForTests();
    m_appended.clear();
    // One call adds one batch, so the size of m_appended counts calls and not songs. Returning
    // true reports the append as done.
    WvnSongListPorts::get().appendToOther = [this](QList<SongEntity_c> songs) -> QCoro::Task<bool> {
        m_appended << songs;
        co_return true;
    };
}

void DriveFolderListTest::cleanup()
{
    // The lambda set in init() captures this fixture, while the port is reached through get() and
    // outlives it, so it has to be taken out again.
    WvnSongListPorts::get().appendToOther = {};
}

void DriveFolderListTest::localListOnARealTree()
{
    writeTestFile(m_dir.path() + "/t/a/1.mp3");
    writeTestFile(m_dir.path() + "/t/a/2.flac");
    writeTestFile(m_dir.path() + "/t/a/readme.txt");
    writeTestFile(m_dir.path() + "/t/b/1.mp3");
    LocalFolderList list;
    MyDirEntity_c root;
    root.entryId = m_dir.path() + "/t";
    root.name = "t";
    root.kind = MyDirType_e::Dir;
    list.resetRoot(root);
    QVERIFY(wait(list.onReflush()));
    QCOMPARE(list.store().count(), 2);
    QVERIFY(wait(list.openFolder(rowOf(list, "a"))));
    QCOMPARE(list.folderPath(), m_dir.path() + "/t/a");
    const QList<MyDirEntity_c> &rows = list.store().list();
    QCOMPARE(rows.size(), 3);
    // Ids count up from 1000000 within the folder just listed, so 1.mp3 and 2.flac differ by one.
    QCOMPARE(rows[rowOf(list, "1.mp3")].song->sid, 1000000);
    QCOMPARE(rows[rowOf(list, "2.flac")].song->sid, 1000001);
    QVERIFY(!rows[rowOf(list, "readme.txt")].song); // listed, no song, nothing plays
    // the list menu of the local disks: no help, no download, no drive operations
    const auto menu = wait(list.onMenuTap({}, false));
    QCOMPARE(titles(*menu), (QStringList{"添加到歌单", "添加到播放列表"}));
    const auto item = wait(list.onItemMenu(rowOf(list, "1.mp3"), {}));
    QCOMPARE(titles(*item->entries), (QStringList{"添加到歌单", "添加到播放列表"}));
    // up, then the other folder: its first song has the same id
    list.onFolderUpTap();
    // The tap up isn't awaited, so the root's rows have to be back in the store by the time
    // rowOf() looks for "b".
    QVERIFY(wait(list.openFolder(rowOf(list, "b"))));
    // Ids start over in each folder: a/1.mp3 had 1000000 as well, so an id alone doesn't tell
    // songs of two folders apart.
    QCOMPARE(list.store().list().first().song->sid, 1000000);
}

void DriveFolderListTest::addsFilesAndFoldersToAPlaylist()
{
    writeTestFile(m_dir.path() + "/p/x.mp3");
    writeTestFile(m_dir.path() + "/p/sub/y.mp3");
    // z.mp3 lies under .wavenest and must not turn up among the names collected from "sub" below.
    writeTestFile(m_dir.path() + "/p/sub/.wavenest/z.mp3");
    writeTestFile(m_dir.path() + "/p/empty/notes.txt");
    LocalFolderList list;
    MyDirEntity_c root;
    root.entryId = m_dir.path() + "/p";
    root.name = "p";
    root.kind = MyDirType_e::Dir;
    list.resetRoot(root);
    QVERIFY(wait(list.onReflush()));
    // nothing ticked
    wait(list.addCheckedToOther());
    // Without a tick the call asks for a choice and turns edit mode on, so that rows can be ticked
    // next.
    QCOMPARE(MyPopup::get().slotText(), QStringLiteral("请选择希望添加的歌曲"));
    QVERIFY(list.store().isEdit());
    // a file and a folder ticked: the file's song, then the folder's songs
    list.store().setChecks({rowOf(list, "x.mp3"), rowOf(list, "sub")});
    wait(list.addCheckedToOther());
    // Size 1 says two things: the call with nothing ticked sent no batch, and the file's song and
    // the folder's songs travel together in one.
    QCOMPARE(m_appended.size(), 1);
    QStringList names;
    for (const SongEntity_c &s : m_appended.first())
        names << s.name;
    QCOMPARE(names, (QStringList{"x", "y"}));
    // a folder without songs says so
    wait(list.addEntryToOther(list.store().list()[rowOf(list, "empty")]));
    // Still 1: a folder that yields no songs never reaches the port, not even with an empty batch.
    QCOMPARE(m_appended.size(), 1);
    QTRY_COMPARE(MyPopup::get().slotText(), QStringLiteral("该文件夹内没有歌曲"));
}

// Menu entries follow from the operations that are set. With the six given here and the download
// flag, the list menu has seven entries where the local list has two, and the item menu has six.
void DriveFolderListTest::driveOperationsShowWhenGiven()
{
    int created = 0;
    OutDriveFolderList::DriveOptions o;
    o.ops.createDir = [&created](QString) -> QCoro::Task<bool> {
        ++created;
        co_return true;
    };
    o.ops.upload = []() -> QCoro::Task<> { co_return; };
    o.ops.uploadDisabled = true;
    o.ops.search = [] {};
    o.ops.rename = [](MyDirEntity_c, QString, QString) -> QCoro::Task<bool> { co_return true; };
    o.ops.viewInfo = [](MyDirEntity_c) -> QCoro::Task<> { co_return; };
    o.ops.remove = [](QList<int>) -> QCoro::Task<std::optional<MyListCtrlBehavior_e>> { co_return std::nullopt; };
    // Download is switched on by a flag of the base options, not by an operation of its own, and
    // brings an entry into both menus.
    o.base.enableDownload = true;
    const auto loader = [](MyDirEntity_c) -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
        MyDirEntity_c song;
        song.entryId = "/s.mp3";
        song.name = "s.mp3";
        song.song = SongEntity_c(1, "s", "");
        song.song->audio = {SongAudioSrc_c("x", SongAudioSrcInfo_c(MySrcType_e::Webdav))};
        co_return QList<MyDirEntity_c>{song};
    };
    MyDirEntity_c root;
    root.entryId = "/";
    root.kind = MyDirType_e::Dir;
    OutDriveFolderList list(root, loader, o);
    QVERIFY(wait(list.init()));
    const auto menu = wait(list.onMenuTap({}, false));
    QCOMPARE(titles(*menu), (QStringList{"上传歌曲", "创建文件夹", "搜索", "添加到歌单", "添加到播放列表", "帮助", "下载"}));
    QVERIFY(!menu->first().enabled); // a disabled upload shows, without action
    const auto item = wait(list.onItemMenu(0, {}));
    QCOMPARE(titles(*item->entries), (QStringList{"添加到歌单", "添加到播放列表", "重命名", "下载", "详情", "删除"}));
    // hasUpload() tells that the operation is set and uploadEnabled() that it may be used, so a
    // disabled upload gives true and false.
    QVERIFY(list.hasUpload() && !list.uploadEnabled());
}

void DriveFolderListTest::removesTheEntryAskedAbout()
{
    // The id is derived from the name, so an entry built again for update_list() below counts as
    // the same one that the loader returned.
    const auto entry = [](const QString &name) {
        MyDirEntity_c e;
        e.entryId = u'/' + name;
        e.name = name;
        return e;
    };
    QList<QList<int>> removed;
    OutDriveFolderList::DriveOptions o;
    o.ops.remove = [&removed](QList<int> rows) -> QCoro::Task<std::optional<MyListCtrlBehavior_e>> {
        removed << rows;
        co_return MyListCtrlBehavior_e::None;
    };
    const auto loader = [entry](MyDirEntity_c) -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
        co_return QList<MyDirEntity_c>{entry("a.txt"), entry("b.txt")};
    };
    MyDirEntity_c root;
    root.entryId = "/";
    root.kind = MyDirType_e::Dir;
    OutDriveFolderList list(root, loader, o);
    QVERIFY(wait(list.init()));
    MyListPrompts &prompts = MyListPrompts::get();
    // Opens the row's item menu, fires its last entry, the delete one, and returns once the
    // question is showing. Nothing is removed until answerAlert() is called.
    const auto ask = [&list, &prompts](int row) {
        const auto menu = wait(list.onItemMenu(row, {}));
        QCOMPARE(menu->entries->last().title, QStringLiteral("删除"));
        menu->entries->last().action();
        QTRY_VERIFY(prompts.alertOpen());
    };
    // an entry comes in on top while the question is open: the one asked about goes
    ask(1);
    // b.txt was row 1 when the question opened and is row 2 now. The removal must therefore
    // receive 2; the remembered index 1 would hit a.txt.
    list.store().update_list({entry("new.txt"), entry("a.txt"), entry("b.txt")});
    prompts.answerAlert(true);
    QTRY_COMPARE(removed, QList<QList<int>>{{2}});
    // the entry asked about has gone meanwhile: nothing is removed, a notice says so
    ScriptedPopup popup;
    // Row 0 is new.txt at this point, and the update below drops it from the list.
    ask(0);
    list.store().update_list({entry("a.txt"), entry("b.txt")});
    prompts.answerAlert(true);
    QTRY_COMPARE(popup.toasts(), QStringList{MyListBaseStore::changedTip()});
    QCOMPARE(removed.size(), 1);
    prompts.resetForTests();
}

// The test class is declared in a .cpp file, so moc's output has to be included after it for the
// Q_OBJECT code to be built.
WVN_TEST_MAIN(DriveFolderListTest)
#include "drive_folder_list_test.moc"
