// test-label: drives
#include "support/test_support.h"
#include "support/wait.h"

#include "quillon/manager/popup.h"
#include "store/drives/dir_browser.h"
#include "store/drives/folder_walk.h"
#include "support/file_fixture.h"

#include <QSet>

using namespace std::chrono_literals;

namespace {

// l1/…/l7, each level with one song and a ".wavenest" folder holding a song, a text
// file beside the songs.
QString makeTree(const QTemporaryDir &dir)
{
    QString path = dir.path() + "/top";
    for (int level = 1; level <= 7; ++level) {
        // The path grows with each round, so the folders nest instead of lying side by side.
        path += QStringLiteral("/l%1").arg(level);
        writeTestFile(path + QStringLiteral("/song%1.mp3").arg(level));
        writeTestFile(path + "/notes.txt");
        writeTestFile(path + "/.wavenest/hidden.mp3");
    }
    // Returns l1 and not top, so the number in a song's name equals the level at which the walk
    // finds it.
    return dir.path() + "/top/l1";
}

MyDirEntity_c folderEntry(const QString &path)
{
    MyDirEntity_c e;
    e.entryId = path;
    e.name = QFileInfo(path).fileName();
    e.kind = MyDirType_e::Dir;
    return e;
}

QStringList names(const QList<SongEntity_c> &songs)
{
    QStringList out;
    for (const SongEntity_c &s : songs)
        out << s.name;
    return out;
}

// Lists real folders and adds one to *loads per folder, so tests can tell which folders were
// opened from the count. The counter belongs to the caller and must outlive the walk.
DriveFolderWalk::Loader localLoader(int *loads)
{
    return [loads](MyDirEntity_c folder, DriveWalkProgress *) {
        ++*loads;
        return MyLocalDirLoader::load(std::move(folder));
    };
}

} // namespace

class FolderWalkTest : public QObject {
    Q_OBJECT
private slots:
    void init() { MyPopup::get().resetForTests(); }
    void fiveLevelsNeverHidden();
    void stopKeepsWhatWasFound();
    void failedFolderAddsNothing();
    void boxShowsCountAndStops();
};

void FolderWalkTest::fiveLevelsNeverHidden()
{
    QTemporaryDir dir;
    const QString top = makeTree(dir);
    int loads = 0;
    // a song file handed in beside the folder counts too, once
    MyDirEntity_c loose;
    loose.entryId = "x";
    loose.name = "loose";
    loose.song = SongEntity_c(1, "loose", "");
    const DriveFolderWalk::Result r =
        wait(DriveFolderWalk::gather({folderEntry(top), loose}, localLoader(&loads), 0ms, nullptr));
    QVERIFY(!r.stopped);
    // The order is level by level: l1 is listed and gives song1, the loose file follows as the
    // next entry handed in, and only then come l2 to l5.
    QCOMPARE(names(r.songs), (QStringList{"song1", "loose", "song2", "song3", "song4", "song5"}));
    QCOMPARE(loads, 5); // levels six and seven are never listed, nor any ".wavenest"
    // the local listing numbers a folder's songs from 1000000, anew in each folder
    QCOMPARE(r.songs.first().sid, 1000000);
    // Index 2 is song2, the first song of l2, as the loose one sits at index 1.
    QCOMPARE(r.songs[2].sid, 1000000);
}

void FolderWalkTest::stopKeepsWhatWasFound()
{
    QTemporaryDir dir;
    const QString top = makeTree(dir);
    DriveWalkProgress progress;
    int loads = 0;
    DriveFolderWalk::Loader inner = localLoader(&loads);
    // the user stops while the third folder is being listed
    DriveFolderWalk::Loader loader = [&](MyDirEntity_c folder, DriveWalkProgress *p) {
        // The inner loader raises loads, so 2 here means that l1 and l2 are done and l3 is about
        // to be listed.
        if (loads == 2)
            progress.stop();
        return inner(std::move(folder), p);
    };
    const DriveFolderWalk::Result r = wait(DriveFolderWalk::gather({folderEntry(top)}, loader, 0ms, &progress));
    QVERIFY(r.stopped);
    QCOMPARE(names(r.songs), (QStringList{"song1", "song2", "song3"})); // the listing under way finishes
    QCOMPARE(loads, 3);
    // The progress object counts songs, not folders, and agrees with the list returned, including
    // the song that came in after the stop.
    QCOMPARE(progress.found(), 3);
}

void FolderWalkTest::failedFolderAddsNothing()
{
    int loads = 0;
    DriveFolderWalk::Loader loader = [&loads](MyDirEntity_c, DriveWalkProgress *)
        -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
        ++loads;
        // An empty optional stands for a listing that failed, as opposed to a folder with nothing
        // in it.
        co_return std::nullopt;
    };
    const DriveFolderWalk::Result r =
        wait(DriveFolderWalk::gather({folderEntry("/a"), folderEntry("/b")}, loader, 0ms, nullptr));
    QVERIFY(r.songs.isEmpty());
    QVERIFY(!r.stopped);
    // The second folder is still asked for after the first one failed, and a failure does not
    // count as a stop.
    QCOMPARE(loads, 2);
}

void FolderWalkTest::boxShowsCountAndStops()
{
    QTemporaryDir dir;
    const QString top = makeTree(dir);
    int loads = 0;
    QStringList details;
    // The count in the box changes as the walk goes on, so each change is recorded as it happens
    // rather than read once at the end.
    connect(&MyPopup::get(), &MyPopup::loadingDetailChanged, this,
            [&details] { details << MyPopup::get().loadingDetail(); });
    DriveFolderWalk::Loader inner = localLoader(&loads);
    DriveFolderWalk::Loader loader = [&](MyDirEntity_c folder, DriveWalkProgress *p) {
        // l1 has been listed by now, so the press falls just before l2, which still runs to its
        // end.
        if (loads == 1)
            MyPopup::get().pressLoadingStop(); // " 中止 " in the box
        return inner(std::move(folder), p);
    };
    // Checked first so that the Loading state found afterwards is known to come from
    // gatherShowing().
    QCOMPARE(MyPopup::get().slot(), MyPopup::Slot::Empty);
    const DriveFolderWalk::Result r = wait(DriveFolderWalk::gatherShowing({folderEntry(top)}, loader, 0ms));
    QVERIFY(r.stopped);
    // song1 and song2: the folder under way at the press still counts, l3 is never opened.
    QCOMPARE(r.songs.size(), 2);
    // The box is still showing when gatherShowing() returns, even after a stop, so a caller can't
    // take the return to mean that it has closed.
    QCOMPARE(MyPopup::get().slot(), MyPopup::Slot::Loading);
    QCOMPARE(MyPopup::get().slotText(), QStringLiteral("正在加载..."));
    QVERIFY(details.contains(QStringLiteral("『2』")));
}

WVN_TEST_MAIN(FolderWalkTest)
#include "folder_walk_test.moc"
