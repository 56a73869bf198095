// test-label: baidupan
// The pick-songs state over the second drive's fake: taps pick instead of playing,
// select-all over a search result or over every page of a folder, and the review
// sheet's removal; the list page's search sheet.
#include "app/drives/drive_search_sheet.h"
#include "app/drives/drive_song_picker.h"
#include "fakes/fake_baidu_pan.h"
#include "manager/net_manager.h"
#include "plugin/baidupan/baidu_pan_folder_list.h"
#include "plugin/baidupan/baidu_pan_plugin.h"
#include "quillon/util/url.h"
#include "support/clock_drive.h"
#include "support/popup_double.h"
#include "support/test_support.h"

#include <QTest>

namespace {

int rowOf(PagedFolderList &list, const QString &id)
{
    for (int i = 0; i < list.store().count(); ++i)
        if (list.store().list()[i].entryId == id)
            return i;
    return -1;
}

} // namespace

class DriveSongPickerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tapsPickSongFiles();
    void selectAllRules();
    void selectAllLooksAtSongFilesShown();
    void searchSheetOfTheListPage();

private:
    FakeBaiduPanRig m_rig;
    std::unique_ptr<DriveSongPicker> m_picker;
};

void DriveSongPickerTest::init()
{
    m_rig.setUp();
    m_rig.pan->items << FakeBaiduPan::Item{QStringLiteral("/甲"), true, 6, 1, 0}
                     << FakeBaiduPan::Item{QStringLiteral("/乙"), true, 6, 2, 0}
                     << FakeBaiduPan::Item{QStringLiteral("/说明.txt"), false, 4, 3, 10};
    m_rig.pan->addSongs(QStringLiteral("/甲"), 3);
    m_rig.pan->addSongs(QStringLiteral("/乙"), 150);
    m_picker = std::make_unique<DriveSongPicker>(std::make_unique<BaiduPanFolderList>(), QStringLiteral("选择歌曲"));
    QVERIFY(driveValue(m_picker->files()->init(), *m_rig.clock));
}

void DriveSongPickerTest::cleanup()
{
    m_picker.reset();
    m_rig.tearDown();
}

void DriveSongPickerTest::tapsPickSongFiles()
{
    PagedFolderList &files = *m_picker->files();
    ScriptedPopup popups;
    // a file that is no song is not picked
    files.onItemTap(rowOf(files, QStringLiteral("/说明.txt")));
    QCOMPARE(popups.toasts(), QStringList{"请选择歌曲文件"});
    QCOMPARE(m_picker->pickedCount(), 0);
    // a folder opens; its song files are picked and unpicked by a tap, nothing plays
    QVERIFY(driveValue(files.openFolder(rowOf(files, QStringLiteral("/甲"))), *m_rig.clock));
    files.onItemTap(0);
    files.onItemTap(2);
    QCOMPARE(m_picker->pickedCount(), 2);
    QVERIFY(files.selected(0));
    QVERIFY(!files.selected(1));
    files.onItemTap(0);
    QCOMPARE(m_picker->pickedNames(), QStringList{"song 002.mp3"});
    files.onItemTap(1);
    // the review sheet's removal unpicks in the list at once
    WvnChosenSongs review([&] { return m_picker->chosenSongs(); },
                          [&](const QList<ChosenSong_c> &rest) { m_picker->keepChosen(rest); });
    m_rig.clock->advance(WvnChosenSongs::loadDelayMs);
    QCOMPARE(review.list()->count(), 2);
    review.removeRow(0);
    QVERIFY(!files.selected(2));
    QVERIFY(files.selected(1));
    QCOMPARE(m_picker->pickedNames(), QStringList{"song 001.mp3"});
}

void DriveSongPickerTest::selectAllRules()
{
    PagedFolderList &files = *m_picker->files();
    // a search shown: only its song files, and no folder page is read
    QVERIFY(driveDone(files.searchDriveDo(QStringLiteral("song 00")), *m_rig.clock));
    const int lists = int(m_rig.pan->listDirs.size());
    QVERIFY(driveDone(m_picker->selectAllDo(), *m_rig.clock));
    QCOMPARE(m_picker->pickedCount(), files.store().count());
    QCOMPARE(m_rig.pan->listDirs.size(), lists);
    // again: everything unpicked
    QVERIFY(driveDone(m_picker->selectAllDo(), *m_rig.clock));
    QCOMPARE(m_picker->pickedCount(), 0);

    // picks in one folder, then select-all in another: only the other's song files
    QVERIFY(driveDone(files.searchDriveDo(QString()), *m_rig.clock));
    QVERIFY(driveValue(files.openFolder(rowOf(files, QStringLiteral("/甲"))), *m_rig.clock));
    files.onItemTap(0);
    files.onFolderUpTap();
    QVERIFY(driveValue(files.openFolder(rowOf(files, QStringLiteral("/乙"))), *m_rig.clock));
    QCOMPARE(files.store().count(), 100);
    QVERIFY(driveDone(m_picker->selectAllDo(), *m_rig.clock));
    QCOMPARE(files.store().count(), 150);
    QCOMPARE(m_picker->pickedCount(), 150);
    for (const MyDirEntity_c &e : m_picker->picked())
        QVERIFY(e.entryId.startsWith(QStringLiteral("/乙/")));
}

// " 全选 " unpicks only when every song file shown is picked: picks elsewhere of the
// same number, and folders among the rows, do not decide it.
void DriveSongPickerTest::selectAllLooksAtSongFilesShown()
{
    m_rig.pan->items << FakeBaiduPan::Item{QStringLiteral("/丙"), true, 6, 4, 0}
                     << FakeBaiduPan::Item{QStringLiteral("/丁"), true, 6, 5, 0}
                     << FakeBaiduPan::Item{QStringLiteral("/丁/子"), true, 6, 6, 0};
    m_rig.pan->addSongs(QStringLiteral("/丙"), 2);
    m_rig.pan->addSongs(QStringLiteral("/丁"), 2);
    m_picker = std::make_unique<DriveSongPicker>(std::make_unique<BaiduPanFolderList>(), QStringLiteral("选择歌曲"));
    PagedFolderList &files = *m_picker->files();
    QVERIFY(driveValue(files.init(), *m_rig.clock));
    QVERIFY(driveValue(files.openFolder(rowOf(files, QStringLiteral("/甲"))), *m_rig.clock));
    files.onItemTap(0);
    files.onItemTap(1);
    files.onFolderUpTap();
    // two picks elsewhere, a folder of two songs: its songs are picked, not everything unpicked
    QVERIFY(driveValue(files.openFolder(rowOf(files, QStringLiteral("/丙"))), *m_rig.clock));
    QVERIFY(driveDone(m_picker->selectAllDo(), *m_rig.clock));
    QCOMPARE(m_picker->pickedCount(), 2);
    for (const MyDirEntity_c &e : m_picker->picked())
        QVERIFY(e.entryId.startsWith(QStringLiteral("/丙/")));
    files.onFolderUpTap();
    // a sub-folder among the rows: once both songs are picked, " 全选 " unpicks
    QVERIFY(driveValue(files.openFolder(rowOf(files, QStringLiteral("/丁"))), *m_rig.clock));
    QCOMPARE(files.store().count(), 3);
    QVERIFY(driveDone(m_picker->selectAllDo(), *m_rig.clock));
    QCOMPARE(m_picker->pickedCount(), 2);
    QVERIFY(driveDone(m_picker->selectAllDo(), *m_rig.clock));
    QCOMPARE(m_picker->pickedCount(), 0);
}

// The menu's "搜索" opens a sheet whose own list starts on the open folder (its next
// page where the page's list left off) and searches under it; an answer to an older
// search that comes last is dropped.
void DriveSongPickerTest::searchSheetOfTheListPage()
{
    m_picker.reset();
    BaiduPanFolderList page;
    DriveSearchSheet::attach(page);
    QVERIFY(driveValue(page.init(), *m_rig.clock));
    QVERIFY(driveValue(page.openFolder(rowOf(page, QStringLiteral("/乙"))), *m_rig.clock));
    const auto menu = driveValue(page.onMenuTap({}, false), *m_rig.clock);
    QVERIFY(menu);
    QVERIFY(std::any_of(menu->begin(), menu->end(), [](const MyListMenuItem_c &e) { return e.title == "搜索"; }));

    DriveSearchSheet sheet(page.makeSearchList());
    auto &files = static_cast<PagedFolderList &>(*sheet.files());
    QCOMPARE(files.stack().currentId(), QStringLiteral("/乙"));
    QCOMPARE(files.store().count(), 100);
    QCOMPARE(driveValue(files.onLoadMore(), *m_rig.clock), MyListLoadResult_e::NoMore);
    QCOMPARE(files.store().count(), 150);
    QCOMPARE(m_rig.pan->listStarts.last(), qint64(100));

    // the first search's answer is held back and comes after the second's
    const QString file = QStringLiteral("/rest/2.0/xpan/file");
    m_rig.http->once(file, FakeReply::json(Json {{"errno", 0}, {"list", Json::array()}}).delayed(300));
    const int asked = m_rig.http->count(file);
    bool firstDone = false;
    auto first = [](DriveSearchSheet &s, bool &done) -> QCoro::Task<> {
        co_await s.searchDo(QStringLiteral("旧的"));
        done = true;
    }(sheet, firstDone);
    QVERIFY(sheet.searching());
    QVERIFY(stepClockUntil(*m_rig.clock, [&] { return m_rig.http->count(file) > asked; }));
    QVERIFY(driveDone(sheet.searchDo(QStringLiteral("song 00")), *m_rig.clock));
    QVERIFY(stepClockUntil(*m_rig.clock, [&] { return firstDone; }));
    QVERIFY(!sheet.searching());
    QVERIFY(!files.isCrudeList());
    QCOMPARE(m_rig.pan->searchKeys.last(), QStringLiteral("song 00"));
    QCOMPARE(m_rig.http->requestsTo(file).last().query.queryItemValue("dir", QUrl::FullyDecoded), QStringLiteral("/乙"));
    // the empty text shows the folder again; the page's list was never touched
    QVERIFY(driveDone(sheet.searchDo(QString()), *m_rig.clock));
    QCOMPARE(files.store().count(), 150);
    QVERIFY(page.isCrudeList());
    QCOMPARE(page.store().count(), 100);
}

WVN_TEST_MAIN(DriveSongPickerTest)
#include "drive_song_picker_test.moc"
