// test-label: library
// test-timeout: 600
#include "quillon/util/setting_keys/library.h"
#include "support/failing_vfs.h"
#include "support/file_fixture.h"
#include "support/scan_drain.h"
#include "support/wait.h"
#include "support/media_fixture.h"
#include "support/popup_double.h"
#include "support/test_support.h"

#include "database/manager/database.h"
#include "manager/media_probe.h"
#include "platform/file_shell.h"
#include "platform/folders.h"
#include "quillon/componets/global/list_prompts.h"
#include "quillon/util/settings_rows.h"
#include "store/library/local_library.h"
#include "app/library/local_songs.h"
#include "app/library/local_scan_sheet.h"

#include <algorithm>
#include <functional>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

// The folder dialog answers the preset folders in turn; reveals are recorded.
class FakeFileShell final : public IFileShell {
public:
    // The fake is the process-wide shell for as long as it lives, so a test declares it as a local
    // before the code that asks for a folder. The destructor puts back nullptr, not an earlier
    // shell, so two fakes must not overlap.
    FakeFileShell() { install(this); }
    ~FakeFileShell() override { install(nullptr); }
    // Each call takes one answer from the front of the list. With the list empty it returns
    // nullopt, so a test that sets no answers gets no folder rather than a hang.
    QCoro::Task<std::optional<QString>> pickFolder(QString, QString startIn) override
    {
        startedIn << startIn;
        if (answers.isEmpty())
            co_return std::nullopt;
        co_return answers.takeFirst();
    }
    // Returns true for whatever path it is given, so a false from the view's revealAt has to come
    // from the view's own checks.
    bool revealFile(const QString &path) override
    {
        revealed << path;
        return true;
    }
    QStringList answers;
    QStringList revealed;
    // One entry per call, added before the answer is looked up, so a pick that returns nothing is
    // recorded too.
    QStringList startedIn;
};

// Builds a song with exactly one audio source, which is why the tests may read audio.first()
// without a check. The type defaults to Local; passing another one makes a song that deletion has
// to leave alone even though its path is a real file.
SongEntity_c localSong(qint64 sid, const QString &name, const QString &artist, const QString &album,
                       const QString &path, MySrcType_e type = MySrcType_e::Local)
{
    SongInfoEntity_c info;
    info.album = album;
    SongEntity_c s(sid, name, artist, info);
    s.audio = {SongAudioSrc_c(path, SongAudioSrcInfo_c(type))};
    return s;
}

QStringList titlesOf(const QList<MyListMenuItem_c> &items)
{
    QStringList out;
    for (const auto &i : items)
        out << i.title;
    return out;
}

// Installs song list ports for one test and takes them away after it.
struct SongPortsScope {
    // A full copy of the shared ports, taken when the scope is declared. Declare the scope before
    // changing a port, otherwise the changed port is what gets restored.
    WvnSongListPorts saved = WvnSongListPorts::get();
    ~SongPortsScope() { WvnSongListPorts::get() = saved; }
};

QStringList namesOf(const QList<MyDirEntity_c> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.name;
    return out;
}

} // namespace

// Qt Test calls init() and cleanup() around each test slot, and around each data row of
// tabRestore, so the members below start fresh each time. The database and the encoded sample file
// are made once in initTestCase() and shared; init() only empties the database.
class LocalSongsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void autoScanTipsAndBusyFlag();
    void cacheLoadTakesTheReadyList();
    void deletingSelectedFiles();
    void deletingChosenPositionsOnly();
    void deletingOneFile();
    void deletingTheMenusSong();
    void deletingAfterTheListMoved();
    void deletingWhenTheListCannotBeSaved();
    void ignoringSongsAppendsPaths();
    void ignoringAFolderAndAnAlbum();
    void searchThenIgnoreNarrowed();
    void folderStackKeepsOffsets();
    void tabRestore_data();
    void tabRestore();
    void tabRestoreStopsWhenThePageCloses();
    void categoryTabRefusedWhileScanning();
    void scanSheetEndToEnd();
    void manualPathChecks();
    void revealOpensTheFolder();
    void songsTabMenus();
    void sortAndIgnoreFromASearch();
    void albumsByTrack();
    void categoryItemMenus();

private:
    // songs in three folders under the temporary music folder, filed and stored
    void useLibrary(int n, bool makeFiles);
    // Answers for the view's outside calls: each question is confirmed, files are really removed
    // unless listed in m_locked, and playing does nothing.
    LocalSongsPorts ports();
    // the songs a fresh library reads from the database
    static qsizetype storedSongCount();

    QTemporaryDir m_dir;
    QString m_media;
    QString m_music;
    // Time moves only when a test calls advance(), so delays and polls are stepped through exactly
    // and not waited for.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<LocalLibrary> m_lib;
    // Holds a raw pointer to m_lib, so it is declared after it and has to be destroyed first.
    std::unique_ptr<WvnLocalSongs> m_view;
    // Paths that removeFile refuses, for tests of a deletion that fails for some files.
    QStringList m_locked;
    int m_confirms = 0;
    std::function<void()> m_whileAsked; // runs while the confirmation is open
};

// The failing file layer is installed before the database is opened so that later switching it on
// can reach the database's writes. The sample file is encoded once here, as the scan tests need up
// to 200 real audio files and can copy it.
void LocalSongsTest::initTestCase()
{
    FailingVfs::install(); // a test makes the disk refuse writes
    QVERIFY(wait(WvnDataBase::initDataBase()));
    m_media = m_dir.filePath("media");
    // The artist and album tags matter: after a scan the artists and albums tabs can only have an
    // entry if the probe finds them in the file.
    QVERIFY(makeMedia(m_media + "/one.mp3", toneInput(1) + QStringList{"-metadata", "artist=歌手", "-metadata",
        "album=专辑", "-c:a", "libmp3lame", "-b:a", "32k"}));
}

// Scan work still running could use the database, so it is drained before the connection is
// closed.
void LocalSongsTest::cleanupTestCase()
{
    drainScanWork();
    WvnDataBase::closeForTests();
}

// Brings back every piece of state that outlives a test: database rows, the music folder, the
// shared tip text and the switches read by ports(). The manual clock is installed before the
// library is made, so nothing built here starts on real time.
void LocalSongsTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    m_lib = std::make_unique<LocalLibrary>();
    m_music = m_dir.filePath("music");
    // Removed and made again, since files left by one test would be counted by the next one's
    // scan.
    QDir(m_music).removeRecursively();
    QDir().mkpath(m_music);
    m_locked.clear();
    m_confirms = 0;
    m_whileAsked = {};
    LocalSongsTip::get().set(QString());
}

// The order is the reverse of what depends on what: scan work ends first, then the view goes, then
// the library it points to. The clock is uninstalled before it is freed, so the global pointer
// does not dangle.
void LocalSongsTest::cleanup()
{
    drainScanWork();
    m_view.reset();
    m_lib.reset();
    Clock::install(nullptr);
    m_clock.reset();
}

// Returns a new set of ports on each call. The lambdas capture this, so one set may serve several
// views in a test, and a test can replace a single port before building its view.
LocalSongsPorts LocalSongsTest::ports()
{
    LocalSongsPorts p;
    // The hook runs between the question and the yes, which is the moment when a real list could
    // change under an open dialog.
    p.confirm = [this](QString, QString) -> QCoro::Task<bool> {
        ++m_confirms;
        // The hook is moved out before it is called, so it runs for one question only and a later
        // confirmation in the same test is answered plainly.
        if (m_whileAsked)
            std::exchange(m_whileAsked, {})();
        co_return true;
    };
    // An empty result means the file was removed; a string is the reason it was not. Locked paths
    // are refused before the disk is touched, so their files are still there for the test to
    // check.
    p.removeFile = [this](const QString &path) -> std::optional<QString> {
        if (m_locked.contains(path))
            return QStringLiteral("locked by another program");
        return QFile::remove(path) ? std::nullopt : std::optional<QString>(QStringLiteral("remove failed"));
    };
    p.play = [](PlaylistEntity_c, SongEntity_c, bool) -> QCoro::Task<bool> { co_return true; };
    return p;
}

// Reads through a separate LocalLibrary, so the count comes from what was saved and not from the
// lists m_lib holds in memory. Scanning is off, because a scan could change the count. A failed
// load gives -1, which no expected count can match.
qsizetype LocalSongsTest::storedSongCount()
{
    LocalLibrary reread;
    LocalSongsLoadOptions o;
    o.doScan = false;
    if (!wait(reread.load_localSongs(SongHashCalcType_e::None, false, true, o)))
        return -1;
    return reread.localSongsList.song.size();
}

// Folder and artist both repeat every 3 songs, the album every 2. Song i has sid i + 1, so i = 4
// is song4 with sid 5 in b/deep/c, by amy, on Al1. Six songs thus give two per folder and per
// artist and three per album, and the expected numbers in the tests follow from this.
void LocalSongsTest::useLibrary(int n, bool makeFiles)
{
    // The middle folder is nested so that its shown name, c, differs from its path. The folders b
    // and deep hold no songs themselves and so do not appear in the folders tab.
    const QStringList folders{m_music + "/a", m_music + "/b/deep/c", m_music + "/d"};
    // The mixed case tells a sort that ignores case (amy, Bob, Cy) from one by code point, which
    // would put amy last.
    const QStringList artists{"Bob", "amy", "Cy"};
    const QStringList albums{"Al1", "Al2"};
    QList<SongEntity_c> songs;
    QList<std::pair<SongEntity_c, QString>> byFolder, byArtist, byAlbum;
    for (int i = 0; i < n; ++i) {
        const QString folder = folders[i % folders.size()];
        const QString path = folder + QStringLiteral("/s%1.mp3").arg(i);
        // The content is not audio: deletion only needs a file to exist, while the scan tests copy
        // the encoded sample instead. Tests that only ignore, sort or browse pass false and work
        // on paths with nothing behind them.
        if (makeFiles) {
            QDir().mkpath(folder);
            writeTestFile(path, "audio");
        }
        const SongEntity_c s = localSong(i + 1, QStringLiteral("song%1").arg(i), artists[i % artists.size()],
                                         albums[i % albums.size()], path);
        songs << s;
        byFolder.append({s, folder});
        byArtist.append({s, s.artist});
        byAlbum.append({s, *s.info.album});
    }
    WvnLocalFileConfig_c &c = m_lib->localFileConfig.edit();
    // The songs have to lie under a scanned folder, because deletion refuses files outside these
    // paths.
    c.paths = {m_music};
    m_lib->localSongsList.song = songs;
    // Marks the list as ready without a load. The restore tests set it back to false to act out a
    // library that is still loading.
    m_lib->localSongsList.songAvailable = true;
    m_lib->folderCategory.fileSongs(byFolder);
    m_lib->artistCategory.fileSongs(byArtist);
    m_lib->albumCategory.fileSongs(byAlbum);
    // The categories and the song list are stored as well as set in memory, so a second
    // LocalLibrary can read the same songs back.
    for (WvnSongsCategory_c *cat : {&m_lib->folderCategory, &m_lib->artistCategory, &m_lib->albumCategory})
        QVERIFY(wait(cat->saveSidFloders()));
    QVERIFY(wait(m_lib->saveLocalSonglist()));
    // The view comes last, when the library is complete, since tests read m_view->songs() straight
    // after this call.
    m_view = std::make_unique<WvnLocalSongs>(m_lib.get(), nullptr, ports());
}

// Follows the tip text and the busy flag through a first scan, a repeated one, a timed message and
// a scan without a view.
void LocalSongsTest::autoScanTipsAndBusyFlag()
{
    for (int i = 0; i < 3; ++i)
        QVERIFY(QFile::copy(m_media + "/one.mp3", m_music + QStringLiteral("/t%1.mp3").arg(i)));
    m_lib->localFileConfig.edit().paths = {m_music};
    // -1 means no minimum size, the value the scan sheet stores when its small-file switch is off.
    // The sample copies are far below the 500 KB minimum and would otherwise be skipped.
    m_lib->localFileConfig.edit().limitSize = -1.0;
    m_view = std::make_unique<WvnLocalSongs>(m_lib.get(), nullptr, ports());
    LocalSongsTip &tip = LocalSongsTip::get();
    // the scan may end before the first await suspends, so the tips are read as they pass
    QStringList tips;
    // Declared after tips, so it is destroyed first and takes the connection with it; the lambda
    // can never write to a list that is gone.
    QObject context;
    QObject::connect(&tip, &LocalSongsTip::textChanged, &context, [&] { tips << tip.text(); });

    auto task = WvnLocalSongs::loadSongs(m_view.get(), m_lib.get(), LoadLocalSongsType_e::AutoScan);
    // The coroutine runs on this thread up to its first suspension, so the first tip has to be
    // there before anything is awaited.
    QVERIFY(!tips.isEmpty());
    QCOMPARE(tips.first(), QStringLiteral("正在扫描本地歌曲..."));
    const std::optional<bool> ok = wait(std::move(task));
    QCOMPARE(ok, std::optional<bool>(true));
    QVERIFY(!m_view->isScanning());
    QCOMPARE(m_view->songCount(), 3);
    QCOMPARE(tip.text(), QStringLiteral("扫描完成：新增3首"));
    // what the scan did stays to be read until the next scan says it is scanning
    m_clock->advance(60 * 60 * 1000);
    QCOMPARE(tip.text(), QStringLiteral("扫描完成：新增3首"));
    tips.clear();
    // The same three files are known by now, so this scan succeeds and reports 0 new songs.
    QCOMPARE(wait(WvnLocalSongs::loadSongs(m_view.get(), m_lib.get(), LoadLocalSongsType_e::AutoScan)),
             std::optional<bool>(true));
    QCOMPARE(tips.first(), QStringLiteral("正在扫描本地歌曲..."));
    QCOMPARE(tip.text(), QStringLiteral("扫描完成：新增0首"));

    // a view scanning again when the 5 s of a failed load's words end keeps them
    tip.showFor(QStringLiteral("扫描完成"), [] { return true; });
    m_clock->advance(LocalSongsTip::tipMs);
    QCOMPARE(tip.text(), QStringLiteral("扫描完成"));

    // without a view (the start-up scan): the loading tip only, cleared at the end
    tip.set(QString());
    tips.clear();
    auto headless = WvnLocalSongs::loadSongs(nullptr, m_lib.get(), LoadLocalSongsType_e::AutoScan);
    QCOMPARE(wait(std::move(headless)), std::optional<bool>(true));
    // Exactly two changes: the scanning text and the clearing. A result text in between would make
    // the list longer and fail.
    QCOMPARE(tips, QStringList({QStringLiteral("正在扫描本地歌曲..."), QString()}));
    QCOMPARE(tip.text(), QString());
    QCOMPARE(loadLocalSongsTypeText(LoadLocalSongsType_e::AutoScan), QStringLiteral("LoadLocalSongsType_e.AutoScan"));
}

// Covers both paths of TryLoadCache: a library whose list is ready, and one that has to read the
// database.
void LocalSongsTest::cacheLoadTakesTheReadyList()
{
    useLibrary(4, false);
    // Empties only the view; the library still holds its 4 songs, so a count of 4 afterwards can
    // only have come from there.
    m_view->songs().update_list({});
    const auto result = wait(WvnLocalSongs::loadSongs(m_view.get(), m_lib.get(), LoadLocalSongsType_e::TryLoadCache));
    // No value means that nothing had to be loaded, as against true for a load that succeeded. The
    // second half of the test gets true.
    QVERIFY(!result);
    QCOMPARE(m_view->songCount(), 4);
    QCOMPARE(LocalSongsTip::get().text(), QString());

    // not yet loaded: read from the stored rows, busy meanwhile
    auto fresh = std::make_unique<LocalLibrary>();
    // Declared after fresh, so it is destroyed before the library it points to.
    WvnLocalSongs view(fresh.get(), nullptr, ports());
    auto task = WvnLocalSongs::loadSongs(&view, fresh.get(), LoadLocalSongsType_e::TryLoadCache);
    // Checked before the task is awaited, while the read is under way; once awaited, the flag has
    // to be down again.
    QVERIFY(view.isScanning());
    QCOMPARE(wait(std::move(task)), std::optional<bool>(true));
    QVERIFY(!view.isScanning());
    QCOMPARE(view.songCount(), 4);
}

// Deletes 25 files of which one is refused, and checks that the view, the library and the disk
// agree on the one that is left.
void LocalSongsTest::deletingSelectedFiles()
{
    useLibrary(25, true);
    ScriptedPopup popup;
    // Song 9 lies in folder a, as 9 % 3 is 0. It sits in the middle of the selection, so the files
    // after it have to be deleted in spite of the failure.
    const QString locked = m_view->songs().list()[9].audio.first().src;
    m_locked << locked;
    QList<int> all;
    for (int i = 0; i < 25; ++i)
        all << i;
    const auto behavior = wait(m_view->files()->deleteSelectedFiles(all));
    // One refused file does not turn the outcome into None: 24 songs left the list, so it still
    // has to be saved and redrawn.
    QCOMPARE(behavior, std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(popup.toasts().last(), QStringLiteral("共25 | 24删除成功, 1删除失败"));
    QCOMPARE(m_view->songCount(), 1);
    QCOMPARE(m_view->songs().list().first().audio.first().src, locked);
    QCOMPARE(m_lib->localSongsList.song.size(), 1);
    QVERIFY(QFile::exists(locked));
    // entryList does not go into subfolders, so the three folders are counted one by one and added
    // up.
    QCOMPARE(QDir(m_music + "/a").entryList(QDir::Files).size() + QDir(m_music + "/d").entryList(QDir::Files).size()
                 + QDir(m_music + "/b/deep/c").entryList(QDir::Files).size(),
             1);
    QVERIFY(!m_lib->folderCategory.isLoaded()); // rebuilt on the next visit
    QVERIFY(popup.shown().contains(QStringLiteral("loading:正在删除歌曲文件...")));

    // nothing selected
    QCOMPARE(wait(m_view->files()->deleteSelectedFiles({})), std::optional(MyListCtrlBehavior_e::OpenAndUpdate));
    QCOMPARE(popup.toasts().last(), QStringLiteral("请选中要删除的本地歌曲"));
}

// Checks that positions are honoured in whatever order they come, and that the type and the place
// of a file each rule out deletion on their own.
void LocalSongsTest::deletingChosenPositionsOnly()
{
    useLibrary(9, true);
    ScriptedPopup popup;
    // a song outside the scanned folders, and one that is not a local file
    const QString outside = m_dir.filePath("elsewhere.mp3");
    writeTestFile(outside, "x");
    QList<SongEntity_c> songs = m_view->songs().list();
    songs[4] = localSong(100, "outside", "", "", outside);
    // Its path is an existing file inside the scanned folder, so the source type is the only thing
    // that protects it. The file belongs to song0, and losing it would show at once.
    songs[5] = localSong(101, "remote", "", "", m_music + "/a/s0.mp3", MySrcType_e::Undefined);
    m_view->songs().update_list(songs);
    // The paths are kept before the deletion, because the positions mean other songs afterwards.
    const QString p2 = songs[2].audio.first().src;
    const QString p7 = songs[7].audio.first().src;
    // Given high to low. Of the 9 songs, those at 2 and 7 go and 0, 1, 3, 4, 5, 6, 8 stay, so old
    // position 4 becomes 3 and old position 5 becomes 4.
    wait(m_view->files()->deleteSelectedFiles({7, 2}));
    QVERIFY(!QFile::exists(p2));
    QVERIFY(!QFile::exists(p7));
    QCOMPARE(m_view->songCount(), 7);
    QCOMPARE(popup.toasts().last(), QStringLiteral("共2 | 2删除成功, 0删除失败"));

    // the rule: only local files inside the scanned folders are touched
    wait(m_view->files()->deleteSelectedFiles({3, 4})); // positions moved: 3 is "outside", 4 is "remote"
    QVERIFY(QFile::exists(outside));
    QVERIFY(QFile::exists(m_music + "/a/s0.mp3"));
    // Files left alone by the rule count as failures in the toast and their songs stay in the
    // list, hence still 7.
    QCOMPARE(popup.toasts().last(), QStringLiteral("共2 | 0删除成功, 2删除失败"));
    QCOMPARE(m_view->songCount(), 7);
}

// The ticked positions have to be turned into songs before the question is asked, because the list
// can change while it is open.
void LocalSongsTest::deletingAfterTheListMoved()
{
    useLibrary(6, true);
    ScriptedPopup popup;
    // A copy of the list as the user saw it; the hook and the checks below refer to it after the
    // view's own list has changed.
    const QList<SongEntity_c> shown = m_view->songs().list();
    const QString ticked = shown[1].audio.first().src;
    const QString leaving = shown[4].audio.first().src;
    // while the question is open a scan re-sorts the list and one ticked song leaves it
    m_whileAsked = [this, &shown] {
        QList<SongEntity_c> moved = shown;
        std::reverse(moved.begin(), moved.end());
        moved.removeAt(1); // shown[4]
        // The library and the view both get the new list, as after a real scan; changing one alone
        // would leave them in disagreement.
        m_lib->localSongsList.setSongs(moved);
        m_view->songs().update_list(moved);
    };
    wait(m_view->files()->deleteSelectedFiles({1, 4}));
    QVERIFY(!QFile::exists(ticked));
    QVERIFY(QFile::exists(leaving));
    for (int i : {0, 2, 3, 5})
        QVERIFY(QFile::exists(shown[i].audio.first().src));
    // The song that left is counted apart, neither deleted nor failed: 2 asked for, 1 deleted, 0
    // failed, 1 no longer listed. With one gone by the hook and one deleted, 4 of 6 remain.
    QCOMPARE(popup.toasts().last(), QStringLiteral("共2 | 1删除成功, 0删除失败，1首已不在列表中"));
    QCOMPARE(m_view->songCount(), 4);
}

// A single deletion has its own messages. A file that is already missing changes nothing and its
// song stays in the list; an existing one is removed from the disk, the view and the library.
void LocalSongsTest::deletingOneFile()
{
    useLibrary(3, true);
    ScriptedPopup popup;
    const QString path = m_view->songs().list()[1].audio.first().src;
    // Removed behind the view's back, so the list still names a file that is no longer there.
    QVERIFY(QFile::remove(path));
    QCOMPARE(wait(m_view->files()->deleteFileAt(1)), std::optional(MyListCtrlBehavior_e::None));
    QCOMPARE(popup.toasts().last(), QStringLiteral("该歌曲文件不存在"));
    QCOMPARE(m_view->songCount(), 3);

    const QString other = m_view->songs().list()[0].audio.first().src;
    QCOMPARE(wait(m_view->files()->deleteFileAt(0)), std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    QCOMPARE(popup.toasts().last(), QStringLiteral("已删除"));
    QVERIFY(!QFile::exists(other));
    QCOMPARE(m_view->songCount(), 2);
    QCOMPARE(m_lib->localSongsList.song.size(), 2);
}

// "删除文件" deletes the song its menu was opened on: a scan re-sorting the rows under
// the open menu, or taking the song away while the question is open, deletes nothing else.
void LocalSongsTest::deletingTheMenusSong()
{
    useLibrary(4, true);
    ScriptedPopup popup;
    const QList<SongEntity_c> shown = m_view->songs().list();
    // The rows are built for the song at position 1 at this moment; their actions have to keep
    // hold of that song and not of the number.
    const QList<MyListMenuItem_c> menu = m_view->files()->fileMenuRows(1);
    QCOMPARE(menu.first().title, QStringLiteral("删除文件"));
    QList<SongEntity_c> moved = shown;
    // The order becomes 3, 2, 1, 0, which puts song2 at position 1. An action working by position
    // would delete the wrong file.
    std::reverse(moved.begin(), moved.end());
    m_view->songs().update_list(moved);
    menu.first().action();
    // The action returns nothing to wait for and the deletion goes on as a coroutine, so the
    // result is polled for.
    QTRY_VERIFY(!QFile::exists(shown[1].audio.first().src));
    for (int i : {0, 2, 3})
        QVERIFY(QFile::exists(shown[i].audio.first().src));
    QTRY_COMPARE(m_view->songCount(), 3);

    // gone from the list while the question was open: the file stays
    const SongEntity_c asked = m_view->songs().list()[0];
    m_whileAsked = [this] {
        QList<SongEntity_c> left = m_view->songs().list();
        left.removeFirst();
        m_view->songs().update_list(left);
    };
    // The song is named by sid and path together, and it is looked up again after the answer;
    // since it is no longer listed, the yes has no effect.
    QCOMPARE(wait(m_view->files()->deleteFileOf(asked.sid, asked.audio.first().src)), std::optional(MyListCtrlBehavior_e::None));
    QVERIFY(QFile::exists(asked.audio.first().src));
    // One question for the menu action and one for the direct call, so the second deletion stopped
    // after the question and not before it.
    QCOMPARE(m_confirms, 2);
}

// The files go, the list cannot be saved: the toast says so, and the list shown is the
// one stored, never a success over a list that was not written.
void LocalSongsTest::deletingWhenTheListCannotBeSaved()
{
    useLibrary(3, true);
    ScriptedPopup popup;
    // Switched on only after useLibrary, whose own saves have to succeed.
    FailingVfs::setFailing(true);
    QCOMPARE(wait(m_view->files()->deleteSelectedFiles({0})), std::optional(MyListCtrlBehavior_e::None));
    QVERIFY2(popup.toasts().last().contains(QStringLiteral("保存歌曲列表失败")), qPrintable(popup.toasts().last()));
    // The failed save left the list at 3 songs, so position 1 is still song1, whose file exists.
    // Had the list been shortened, this would delete song2.
    QCOMPARE(wait(m_view->files()->deleteFileAt(1)), std::optional(MyListCtrlBehavior_e::None));
    QCOMPARE(popup.toasts().last(), QStringLiteral("文件已删除，但保存歌曲列表失败"));
    // Writes work again before the rows are read back, so the last check sees what is stored and
    // not the effect of the failing disk.
    FailingVfs::setFailing(false);
    QCOMPARE(m_view->songCount(), 3);
    QCOMPARE(m_lib->localSongsList.song.size(), 3);
    QCOMPARE(storedSongCount(), 3);
}

// Ignoring songs records their paths and takes them out of the lists; no files are made here, as
// the disk plays no part in it.
void LocalSongsTest::ignoringSongsAppendsPaths()
{
    useLibrary(6, false);
    const QString p1 = m_view->songs().list()[1].audio.first().src;
    const QString p4 = m_view->songs().list()[4].audio.first().src;
    // The artists are loaded first, so that finding them not loaded at the end proves the ignoring
    // dropped them.
    wait(m_view->initCategorayRoot(LocalSongsShowType_e::Aritsts));
    QVERIFY(m_lib->artistCategory.isLoaded());
    const auto behavior = wait(m_view->onRemoveDo({1, 4}));
    QCOMPARE(behavior, std::optional(MyListCtrlBehavior_e::SaveAndUpdate));
    // For positions 1 and 4 the path of the higher one is stored first.
    QCOMPARE(m_lib->localFileConfig->ignorePaths, (QStringList{p4, p1}));
    QCOMPARE(m_view->songCount(), 4);
    QCOMPARE(m_lib->localSongsList.song.size(), 4);
    QVERIFY(!m_lib->artistCategory.isLoaded() && !m_lib->folderCategory.isLoaded()
            && !m_lib->albumCategory.isLoaded());
    // the stored list lost them too
    QCOMPARE(storedSongCount(), 4);
}

// A folder is ignored by one path, an album by the path of each of its songs. Both are done in a
// row, so the second has to add to the first one's entry and not replace it.
void LocalSongsTest::ignoringAFolderAndAnAlbum()
{
    useLibrary(9, false);
    wait(m_view->clickToCategory(LocalSongsShowType_e::Folders));
    QCOMPARE(m_view->showType(), LocalSongsShowType_e::Folders);
    MySongDirList &folders = *m_view->folders();
    // named by the last part of the path, identified by all of it; natural order
    QCOMPARE(namesOf(folders.store().list()), (QStringList{"a", "c", "d"}));
    QCOMPARE(folders.store().list()[1].entryId, m_music + "/b/deep/c");
    QCOMPARE(folders.itemDepict(1), QStringLiteral("• %1\n• 包含3首歌曲").arg(m_music + "/b/deep/c"));
    QCOMPARE(folders.onRemoveDoItemTip(1), QStringLiteral("c（包含3首）"));

    // Of 9 songs, 1, 4 and 7 are in c, so 6 remain, while the ignore list grows by a single path.
    wait(folders.onRemoveDo({1}));
    QCOMPARE(m_lib->localFileConfig->ignorePaths, (QStringList{m_music + "/b/deep/c"}));
    QCOMPARE(m_lib->localSongsList.song.size(), 6);
    QCOMPARE(m_view->songCount(), 6);
    QCOMPARE(namesOf(folders.store().list()), (QStringList{"a", "d"}));

    // the artists tab rebuilt: the ignored songs are gone from it
    wait(m_view->clickToCategory(LocalSongsShowType_e::Aritsts));
    int songsShown = 0;
    // An entry may carry no song list, so the pointer is tested before its size is read.
    for (const auto &e : m_view->artists()->store().list())
        songsShown += e.songs ? int(e.songs->size()) : 0;
    QCOMPARE(songsShown, 6);
    QCOMPARE(m_view->artists()->itemDepict(0).startsWith(QStringLiteral("• 包含")), true); // no path line here

    // an album: each of its songs' paths
    wait(m_view->clickToCategory(LocalSongsShowType_e::Album));
    MySongDirList &albums = *m_view->albums();
    QCOMPARE(namesOf(albums.store().list()), (QStringList{"Al1", "Al2"}));
    // Starts with the folder path already stored. Of the remaining songs 0, 2, 3, 5, 6, 8 the odd
    // ones, 3 and 5, are on Al2, so the list ends with 3 paths in the album's own order.
    QStringList expected = m_lib->localFileConfig->ignorePaths;
    for (const auto &s : *albums.store().list()[1].songs)
        expected << s.audio.first().src;
    wait(albums.onRemoveDo({1}));
    QCOMPARE(m_lib->localFileConfig->ignorePaths, expected);
    // One of the expected paths is the folder from before, hence the minus 1: 6 - (3 - 1) leaves 4
    // songs.
    QCOMPARE(m_lib->localSongsList.song.size(), 6 - (expected.size() - 1));
}

// Positions count in the narrowed list while a search is active, and removing has to follow that.
void LocalSongsTest::searchThenIgnoreNarrowed()
{
    useLibrary(6, false);
    wait(m_view->clickToCategory(LocalSongsShowType_e::Aritsts));
    MySongDirList &artists = *m_view->artists();
    QCOMPARE(namesOf(artists.store().list()), (QStringList{"amy", "Bob", "Cy"}));
    // Matches Bob in another case, so the search does not tell upper from lower case.
    artists.search(QStringLiteral("BO"));
    QCOMPARE(namesOf(artists.store().list()), (QStringList{"Bob"}));
    artists.search(QStringLiteral("y")); // narrows what the first search left: nothing
    QCOMPARE(artists.store().count(), 0);
    // An empty text brings back the full list, which is the way out of a search that narrowed to
    // nothing.
    artists.search(QString());
    QCOMPARE(artists.store().count(), 3);
    artists.search(QStringLiteral("cy"));
    // Collected before the ignoring, because the entry is gone afterwards. They are the paths of
    // songs 2 and 5.
    QStringList cyPaths;
    for (const auto &s : *artists.store().list()[0].songs)
        cyPaths << s.audio.first().src;
    // Position 0 is Cy in the narrowed list but amy in the full one, so a mix-up of the two would
    // ignore the wrong artist.
    wait(artists.onRemoveDo({0}));
    QCOMPARE(m_lib->localFileConfig->ignorePaths, cyPaths);
    for (const auto &s : m_lib->localSongsList.song)
        QVERIFY(s.artist != "Cy");
    QCOMPARE(m_lib->localSongsList.song.size(), 4);
}

// Opening a folder puts the root's scroll offset aside, and going up asks for it again; changing
// tabs throws the stack away.
void LocalSongsTest::folderStackKeepsOffsets()
{
    useLibrary(6, false);
    wait(m_view->clickToCategory(LocalSongsShowType_e::Folders));
    MySongDirList &folders = *m_view->folders();
    QSignalSpy offsets(&folders, &MyDirBrowser::scrollOffsetRequested);
    QVERIFY(folders.isFolderRoot());
    folders.onFolderUpTap(); // nothing at the root
    // True means the browser had nothing to go back from, so the page may handle it. Inside a
    // folder the same call goes up one level and returns false.
    QVERIFY(folders.backRequested());
    folders.setScrollOffset(120);
    QVERIFY(wait(folders.openFolder(2)));
    QCOMPARE(folders.folderPath(), QStringLiteral("d"));
    // Folder d holds songs 2 and 5 of the six.
    QCOMPARE(folders.store().count(), 2);
    QVERIFY(folders.store().list()[0].isFile());
    QVERIFY(!folders.backRequested());
    // The offset set before the folder was opened is requested again by the back step.
    QCOMPARE(offsets.last().first().toDouble(), 120.0);
    QCOMPARE(folders.folderPath(), QString());
    QCOMPARE(namesOf(folders.store().list()), (QStringList{"a", "c", "d"}));
    // entering the tab again starts at its root
    QVERIFY(wait(folders.openFolder(0)));
    wait(m_view->clickToCategory(LocalSongsShowType_e::Aritsts));
    wait(m_view->clickToCategory(LocalSongsShowType_e::Folders));
    QVERIFY(folders.isFolderRoot());
}

// Rows of stored setting text, number of songs and expected tab. Numbers outside the tabs and text
// that is no number fall back to the songs tab, and so does a stored tab when the library has no
// songs.
void LocalSongsTest::tabRestore_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("songs");
    QTest::addColumn<int>("tab");
    QTest::newRow("artists") << "3" << 6 << int(LocalSongsShowType_e::Aritsts);
    QTest::newRow("albums") << "4" << 6 << int(LocalSongsShowType_e::Album);
    QTest::newRow("songs") << "1" << 6 << int(LocalSongsShowType_e::Songs);
    QTest::newRow("zero") << "0" << 6 << int(LocalSongsShowType_e::Songs);
    QTest::newRow("five") << "5" << 6 << int(LocalSongsShowType_e::Songs);
    QTest::newRow("letters") << "abc" << 6 << int(LocalSongsShowType_e::Songs);
    QTest::newRow("empty library") << "2" << 0 << int(LocalSongsShowType_e::Songs);
}

// Runs the restore against a list that arrives late, moving the manual clock through the polls.
void LocalSongsTest::tabRestore()
{
    QFETCH(QString, stored);
    QFETCH(int, songs);
    QFETCH(int, tab);
    useLibrary(songs, false);
    // The value is stored before the restore starts, since that is where initContentType() finds
    // the tab to open.
    QVERIFY(wait(ISettingsRowsPort::get()->setRow(WvnSettingKey::LocalSongsShowType, stored)));
    // the list is not there yet: the restore polls
    m_lib->localSongsList.songAvailable = false;
    bool done = false;
    // Without captures: parameters are copied into the coroutine's frame, whereas captures live in
    // the lambda object and would be lost if that ended first. The flag shows that the restore
    // finished without having to block on it.
    auto run = [](WvnLocalSongs *v, bool *done) -> QCoro::Task<> {
        co_await v->initContentType();
        *done = true;
    };
    auto task = run(m_view.get(), &done);
    // Three polls pass while the list is not ready, and the restore has to keep waiting after each
    // of them.
    m_clock->advance(WvnLocalSongs::restorePollMs * 3);
    QVERIFY(!done);
    m_lib->localSongsList.songAvailable = true;
    m_clock->advance(WvnLocalSongs::restorePollMs);
    // the songs tab waits for the page to come in before it scrolls
    for (int i = 0; i < 200 && !done; ++i) {
        QTest::qWait(5);
        m_clock->advance(WvnLocalSongs::firstLoadDelayMs / 4);
    }
    wait(std::move(task));
    QVERIFY(done);
    QCOMPARE(int(m_view->showType()), tab);
    if (tab == int(LocalSongsShowType_e::Aritsts))
        QCOMPARE(namesOf(m_view->artists()->store().list()), (QStringList{"amy", "Bob", "Cy"}));
}

// A sleeping poll must neither change the tab of a closed page nor touch a view that has been
// destroyed.
void LocalSongsTest::tabRestoreStopsWhenThePageCloses()
{
    useLibrary(6, false);
    QVERIFY(wait(ISettingsRowsPort::get()->setRow(WvnSettingKey::LocalSongsShowType, "3")));
    m_lib->localSongsList.songAvailable = false;
    bool done = false;
    auto run = [](WvnLocalSongs *v, bool *done) -> QCoro::Task<> {
        co_await v->initContentType();
        *done = true;
    };
    auto task = run(m_view.get(), &done);
    m_clock->advance(WvnLocalSongs::restorePollMs);
    QVERIFY(!done);
    // Closed while the poll sleeps. The list then becomes ready, so the closing is the only thing
    // that can stop the stored artists tab from opening.
    m_view->close();
    m_lib->localSongsList.songAvailable = true;
    m_clock->advance(WvnLocalSongs::restorePollMs);
    QVERIFY(done); // the poll ended without acting
    // Still the songs tab, although 3 is stored and there are songs to show.
    QCOMPARE(m_view->showType(), LocalSongsShowType_e::Songs);
    wait(std::move(task));

    // a page that goes away while the poll sleeps: the poll ends with it
    m_lib->localSongsList.songAvailable = false;
    auto view = std::make_unique<WvnLocalSongs>(m_lib.get(), nullptr, ports());
    bool done2 = false;
    auto task2 = run(view.get(), &done2);
    // The coroutine still holds the raw pointer, so when it wakes it has to find out that the view
    // is gone without reading from it.
    view.reset();
    m_clock->advance(WvnLocalSongs::restorePollMs);
    QVERIFY(done2);
    wait(std::move(task2));
}

// A category tab is refused with a toast while songs are loading, and the same call goes through
// once the scan is over.
void LocalSongsTest::categoryTabRefusedWhileScanning()
{
    useLibrary(3, false);
    ScriptedPopup popup;
    // a scan of a folder that waits on the probes
    for (int i = 0; i < 3; ++i)
        QVERIFY(QFile::copy(m_media + "/one.mp3", m_music + QStringLiteral("/x%1.mp3").arg(i)));
    auto scanning = WvnLocalSongs::loadSongs(m_view.get(), m_lib.get(), LoadLocalSongsType_e::AutoScan);
    // Makes sure the scan is still running, without which the refusal below would prove nothing.
    QVERIFY(m_lib->isLoadingLocalSongs());
    wait(m_view->clickToCategory(LocalSongsShowType_e::Folders));
    QCOMPARE(m_view->showType(), LocalSongsShowType_e::Songs);
    QCOMPARE(popup.toasts().last(), QStringLiteral("请等待扫描本地歌曲完成..."));
    // pulling to refresh during a scan does nothing more
    QVERIFY(wait(m_view->onReflush()));
    wait(std::move(scanning));
    wait(m_view->clickToCategory(LocalSongsShowType_e::Folders));
    QCOMPARE(m_view->showType(), LocalSongsShowType_e::Folders);
}

// Goes the whole way from an empty list to the sheet, a picked folder, the scan and the filled
// tabs, then scans again with a size limit that drops everything.
void LocalSongsTest::scanSheetEndToEnd()
{
    FakeFileShell shell;
    const QString folder = m_music + "/collection";
    for (int i = 0; i < 200; ++i) {
        // Four folders with 50 files each. The files have distinct names but equal content and
        // tags, so 200 songs at the end also shows that equal content is not merged.
        const QString sub = folder + QStringLiteral("/f%1").arg(i % 4);
        QDir().mkpath(sub);
        QVERIFY(QFile::copy(m_media + "/one.mp3", sub + QStringLiteral("/t%1.mp3").arg(i)));
    }
    shell.answers = {folder};
    m_view = std::make_unique<WvnLocalSongs>(m_lib.get(), nullptr, ports());
    QSignalSpy sheets(m_view.get(), &WvnLocalSongs::scanSheetRequested);
    // the empty list's pull opens the sheet
    QVERIFY(wait(m_view->onReflush()));
    QCOMPARE(sheets.size(), 1);

    WvnLocalScanSheet sheet(m_lib.get(), m_view.get());
    QVERIFY(sheet.incremental());
    // With false the picked folder joins the scanned paths and not the ignored ones.
    QVERIFY(wait(sheet.addFolderDo(false)));
    QCOMPARE(sheet.paths(), QStringList{folder});
    QCOMPARE(shell.startedIn, QStringList{Folders::music()}); // the music folder, not the working one
    // Has to be set before scanDo(), which stores the choice as the limit of -1 checked below.
    sheet.setIgnoreSmall(false);
    QSignalSpy closes(&sheet, &WvnLocalScanSheet::closeRequested);
    auto scanning = sheet.scanDo();
    // Checked before the scan is awaited, so the close request cannot have come from its end.
    QCOMPARE(closes.size(), 1); // the sheet closes at once; the scan goes on
    QVERIFY(m_view->isScanning());
    QVERIFY(wait(std::move(scanning)));
    QCOMPARE(m_lib->localFileConfig->limitSize, -1.0);
    // Only a lower bound, as a walk may see more than the audio files; the number probed is exact.
    QVERIFY(m_lib->scanFilesSeen() >= 200);
    QCOMPARE(m_lib->scanFilesProbed(), 200);
    QCOMPARE(m_view->songCount(), 200);
    QCOMPARE(LocalSongsTip::get().text(), QStringLiteral("扫描完成：新增200首"));

    wait(m_view->clickToCategory(LocalSongsShowType_e::Folders));
    // The folder collection holds no songs itself and is not listed, only its four subfolders.
    QCOMPARE(namesOf(m_view->folders()->store().list()), (QStringList{"f0", "f1", "f2", "f3"}));
    wait(m_view->clickToCategory(LocalSongsShowType_e::Aritsts));
    QVERIFY(m_view->artists()->store().count() >= 1);
    wait(m_view->clickToCategory(LocalSongsShowType_e::Album));
    QVERIFY(m_view->albums()->store().count() >= 1);
    // the switch turned on stores the 500 KB minimum
    sheet.setIgnoreSmall(true);
    wait(sheet.scanDo());
    QCOMPARE(m_lib->localFileConfig->limitSize, 512000.0);
    // Songs found by the earlier scan are dropped too, so the new limit applies to the whole list
    // and not only to new files.
    QCOMPARE(m_view->songCount(), 0); // the generated files are all below it
}

// The sheet works without a view here, since checking and editing paths needs only the library.
void LocalSongsTest::manualPathChecks()
{
    WvnLocalScanSheet sheet(m_lib.get(), nullptr);
    // what a scan without folders walks here, in this platform's words
    QVERIFY(sheet.findBySoft());
    QVERIFY2(!sheet.pathsTip().contains(QStringLiteral("C:")), qPrintable(sheet.pathsTip()));
    QVERIFY(sheet.pathsTip().contains(QStringLiteral("已挂载的磁盘")));
    const QString file = m_music + "/a.txt";
    writeTestFile(file, "x");
    // The check returns the message to show, and an empty string when the path can be used. A path
    // to a file gets the same answer as one that does not exist.
    QCOMPARE(sheet.checkManualPath(QString()), QStringLiteral("请输入文件夹路径"));
    QCOMPARE(sheet.checkManualPath(file), QStringLiteral("该文件夹不存在"));
    QCOMPARE(sheet.checkManualPath(m_music + "/none"), QStringLiteral("该文件夹不存在"));
    QCOMPARE(sheet.checkManualPath(m_music), QString());
    // addPath does not ask whether the folder exists; that is left to checkManualPath.
    QVERIFY(sheet.addPath("/x/one"));
    QVERIFY(sheet.addPath(m_music));
    // The path added second is listed first, so position 1 below is /x/one.
    QCOMPARE(sheet.paths(), (QStringList{m_music, "/x/one"}));
    sheet.removePath(1);
    sheet.addPath("/x/ignored", true);
    QCOMPARE(sheet.paths(), QStringList{m_music});
    QCOMPARE(sheet.ignorePaths(), QStringList{"/x/ignored"});
    sheet.closed();
    // closing saved the shorter list
    LocalLibrary reread;
    // A new library has to load its settings before they can be compared; this reads what closed()
    // stored.
    wait(reread.initDo());
    QCOMPARE(reread.localFileConfig->paths, QStringList{m_music});
}

// The song files are not made, so the path is handed to the shell without asking whether it
// exists.
void LocalSongsTest::revealOpensTheFolder()
{
    FakeFileShell shell;
    useLibrary(2, false);
    QVERIFY(m_view->files()->revealAt(1));
    QCOMPARE(shell.revealed, QStringList{m_view->songs().list()[1].audio.first().src});
    // With 2 songs, position 5 is out of range. The fake would have said true, so the view refused
    // it itself.
    QVERIFY(!m_view->files()->revealAt(5));
}

void LocalSongsTest::songsTabMenus()
{
    useLibrary(6, false);
    WvnPlaylistSongs *view = m_view->songsView();
    QVERIFY(view);
    // a song's menu: the song list's rows, then the file's own two; named by the song
    const auto answer = wait(view->onItemMenu(1, {}));
    QVERIFY(answer && answer->entries);
    QCOMPARE(answer->title, std::optional(QStringLiteral("song1")));
    QVERIFY(!answer->depict);
    const QStringList rows = titlesOf(*answer->entries);
    QCOMPARE(rows.first(), QStringLiteral("播放"));
    QVERIFY(rows.contains(QStringLiteral("忽略扫描歌曲")));
    QCOMPARE(rows.mid(rows.size() - 2), (QStringList{"删除文件", "歌曲文件所在位置"}));
    // The last row carries the file's path as its second line, so the user sees where the file is
    // before opening the folder.
    QCOMPARE(answer->entries->last().depict, m_view->songs().list()[1].audio.first().src);
    QVERIFY(!rows.contains(QStringLiteral("下载")) && !rows.contains(QStringLiteral("自动任务")));

    // the list menu: rescan and sort first, file deletion last; the two first wait for a scan
    SongPortsScope scope;
    WvnSongListPorts::get().showSort = [](MySortOrder_e, WvnLocalFileSortType_e)
        -> QCoro::Task<std::optional<std::pair<WvnLocalFileSortType_e, MySortOrder_e>>> { co_return std::nullopt; };
    auto menu = wait(view->onMenuTap({}, false));
    QVERIFY(menu);
    QCOMPARE(titlesOf(*menu).mid(0, 2), (QStringList{"重新扫描歌曲", "排序"}));
    QCOMPARE(titlesOf(*menu).last(), QStringLiteral("删除歌曲文件"));
    QCOMPARE((*menu)[1].icon, QStringLiteral("sort_alt"));
    QCOMPARE((*menu)[1].depict, QStringLiteral("按 名称、时间或大小 重新排序"));
    QVERIFY((*menu)[0].enabled && (*menu)[1].enabled);
    // Set by hand, without a scan. The rows stay in the menu but are disabled and have no action,
    // so they cannot start anything even if tapped; the menu is built anew to see it.
    m_view->setScanning(true);
    menu = wait(view->onMenuTap({}, false));
    QVERIFY(!(*menu)[0].enabled && !(*menu)[0].action && !(*menu)[1].enabled && !(*menu)[1].action);
    m_view->setScanning(false);

    // a tap plays in the library's list, not in edit mode
    int plays = 0;
    LocalSongsPorts p = ports();
    p.play = [&plays](PlaylistEntity_c list, SongEntity_c, bool) -> QCoro::Task<bool> {
        // A play from any other list adds 100, so it fails the comparison with 1 and cannot pass
        // for the right one.
        plays += list.pid == PlaylistEntity_c::pidLocalSongs ? 1 : 100;
        co_return true;
    };
    // The view gets its ports when it is built, so a changed port needs a new view. The pointer
    // named view belonged to the old one and must not be used from here on.
    m_view = std::make_unique<WvnLocalSongs>(m_lib.get(), nullptr, p);
    m_view->songsView()->onItemTap(2);
    QTRY_COMPARE(plays, 1);
    m_view->songs().ensureEditOpen();
    m_view->songsView()->onItemTap(2);
    // That something does not happen cannot be polled for, so a play has 20 ms to show up before
    // the count is checked.
    QTest::qWait(20);
    QCOMPARE(plays, 1);
}

// Sorting comes first and sets the order that the ignoring part relies on.
void LocalSongsTest::sortAndIgnoreFromASearch()
{
    useLibrary(6, false);
    SongPortsScope scope;
    // Starts with values that differ from the expected ones, so the checks can pass only if the
    // port was called.
    std::pair<MySortOrder_e, WvnLocalFileSortType_e> offered{MySortOrder_e::Desc, WvnLocalFileSortType_e::Size};
    // The port takes order then key but returns key then order.
    WvnSongListPorts::get().showSort = [&offered](MySortOrder_e order, WvnLocalFileSortType_e key)
        -> QCoro::Task<std::optional<std::pair<WvnLocalFileSortType_e, MySortOrder_e>>> {
        offered = {order, key};
        co_return std::pair(WvnLocalFileSortType_e::Name, MySortOrder_e::Desc);
    };
    // the sheet starts from the stored sort; the choice is stored and shown
    wait(m_view->sortDo());
    QCOMPARE(offered.first, MySortOrder_e::Asc);
    QCOMPARE(offered.second, WvnLocalFileSortType_e::Name);
    QCOMPARE(m_lib->localFileConfig->order, MySortOrder_e::Desc);
    QCOMPARE(m_view->songs().list().first().name, QStringLiteral("song5"));
    QCOMPARE(m_view->songs().list().last().name, QStringLiteral("song0"));

    // ignoring one song from a search's list: gone from both lists and the library
    const SongEntity_c target = m_view->songs().list()[2];
    auto search = WvnPlaylistSongs::makeController({m_view->songs().list()[0], target});
    QVERIFY(!wait(m_view->ignoreOne(*search, target, 1)));
    QCOMPARE(search->count(), 1);
    QCOMPARE(m_view->songCount(), 5);
    for (const auto &s : m_view->songs().list())
        QVERIFY(s.sid != target.sid);
    QCOMPARE(m_lib->localSongsList.song.size(), 5);
    QCOMPARE(m_lib->localFileConfig->ignorePaths, QStringList{target.audio.first().src});
    // once only
    wait(m_view->ignoreOne(*search, target, 5));
    QCOMPARE(m_lib->localFileConfig->ignorePaths.size(), 1);
}

// Checks the two sort functions on made-up input first, then the same order through the albums
// tab.
void LocalSongsTest::albumsByTrack()
{
    const auto withTrack = [](qint64 sid, std::optional<qint64> track) {
        SongInfoEntity_c info;
        info.track = track;
        return SongEntity_c(sid, QStringLiteral("s%1").arg(sid), QString(), info);
    };
    // tracks ascending, songs without one last in the order they had
    const QList<SongEntity_c> songs = WvnLocalSongs::byTrack(
        {withTrack(1, std::nullopt), withTrack(2, 3), withTrack(3, 1), withTrack(4, std::nullopt), withTrack(5, 2)});
    QList<qint64> sids;
    for (const auto &s : songs)
        sids << s.sid;
    QCOMPARE(sids, (QList<qint64>{3, 5, 2, 1, 4}));

    // album rows: folders first, then track, then natural name order
    const auto entry = [&withTrack](QString name, MyDirType_e kind, std::optional<qint64> track = std::nullopt) {
        MyDirEntity_c e;
        e.name = std::move(name);
        e.kind = kind;
        if (track)
            e.song = withTrack(9, track);
        return e;
    };
    // Al2 comes before Al10 because digits compare as a number. The files follow by track, c with
    // 1 and b with 2, and a without one is last although its name would put it first.
    const QList<MyDirEntity_c> ordered = WvnLocalSongs::albumOrder({entry("Al10", MyDirType_e::Dir),
        entry("b", MyDirType_e::File, 2), entry("Al2", MyDirType_e::Dir), entry("a", MyDirType_e::File),
        entry("c", MyDirType_e::File, 1)});
    QCOMPARE(namesOf(ordered), (QStringList{"Al2", "Al10", "c", "b", "a"}));

    // an album opens on its songs in track order, and plays them so
    useLibrary(4, false);
    QList<SongEntity_c> library = m_lib->localSongsList.song;
    QList<std::pair<SongEntity_c, QString>> byAlbum;
    for (int i = 0; i < library.size(); ++i) {
        // Four songs get the tracks 4, 3, 2, 1, the reverse of the library's order, so an album
        // left unsorted would be noticed.
        library[i].info.track = library.size() - i;
        byAlbum.append({library[i], QStringLiteral("One")});
    }
    m_lib->localSongsList.song = library;
    // Clears the filing under Al1 and Al2 made by useLibrary, so that the new album is the only
    // one.
    m_lib->albumCategory.reset();
    m_lib->albumCategory.fileSongs(byAlbum);
    wait(m_view->clickToCategory(LocalSongsShowType_e::Album));
    MySongDirList &albums = *m_view->albums();
    QCOMPARE(namesOf(albums.store().list()), QStringList{"One"});
    QVERIFY(wait(albums.openFolder(0)));
    QCOMPARE(namesOf(albums.store().list()), (QStringList{"song3", "song2", "song1", "song0"}));
}

// Runs through the menus of folders, songs and the list itself, with the playlist port recording
// what it is handed.
void LocalSongsTest::categoryItemMenus()
{
    // 36 songs give 12 for each folder and each artist.
    useLibrary(36, false);
    SongPortsScope scope;
    // Emptied so that the exact row lists below do not depend on a port set elsewhere.
    WvnSongListPorts::get().appendToOther = nullptr;
    QList<SongEntity_c> queued;
    WvnSongListPorts::get().appendToPlaylist = [&queued](QList<SongEntity_c> songs) { queued << songs; };
    ScriptedPopup popup;
    wait(m_view->clickToCategory(LocalSongsShowType_e::Folders));
    MySongDirList &folders = *m_view->folders();
    // a folder of 12 songs: its path and count, no play and no details
    auto answer = wait(folders.onItemMenu(1, {}));
    QVERIFY(answer && answer->entries);
    QCOMPARE(answer->title, std::optional(QStringLiteral("c")));
    QCOMPARE(answer->depict, std::optional(QStringLiteral("• %1\n• 包含12首歌曲").arg(m_music + "/b/deep/c")));
    QCOMPARE(titlesOf(*answer->entries), (QStringList{"添加到播放列表", "忽略扫描"}));
    // The songs are in queued as soon as the action returns, so this needs no polling.
    answer->entries->first().action();
    QCOMPARE(queued.size(), 12);

    // the search sheet's list starts with what the tab shows and ignores on itself
    wait(m_view->clickToCategory(LocalSongsShowType_e::Aritsts));
    QObject owner;
    MySongDirList *found = m_view->newSearchList(m_view->artists(), &owner);
    QCOMPARE(namesOf(found->store().list()), namesOf(m_view->artists()->store().list()));
    QCOMPARE(found->showType(), LocalSongsShowType_e::Aritsts);
    // Narrows the sheet's own list; the tab's list is a separate one.
    found->search(QStringLiteral("AMY"));
    QCOMPARE(namesOf(found->store().list()), QStringList{"amy"});
    wait(m_view->clickToCategory(LocalSongsShowType_e::Folders));

    // "忽略扫描" asks with the entry's line and ignores that folder alone
    QSignalSpy asked(&MyListPrompts::get(), &MyListPrompts::alertShown);
    // The menu was built before the tabs were changed twice, and its action still has to mean
    // folder c.
    answer->entries->last().action();
    QTRY_COMPARE(asked.size(), 1);
    QCOMPARE(MyListPrompts::get().alertText(), QStringLiteral("c（包含12首）"));
    // Until this answer nothing is ignored; afterwards the work goes on as a coroutine, hence the
    // polling below.
    MyListPrompts::get().answerAlert(true);
    QTRY_COMPARE(m_lib->localFileConfig->ignorePaths, QStringList{m_music + "/b/deep/c"});
    QCOMPARE(namesOf(folders.store().list()), (QStringList{"a", "d"}));

    // a song: play first; on the artists tab no path line
    QVERIFY(wait(folders.openFolder(0)));
    answer = wait(folders.onItemMenu(0, {}));
    QCOMPARE(titlesOf(*answer->entries), (QStringList{"播放", "添加到播放列表", "忽略扫描"}));
    wait(m_view->clickToCategory(LocalSongsShowType_e::Aritsts));
    QVERIFY(!m_view->artists()->itemDepict(0).contains(m_music));

    // the list menu: search first; adding with nothing ticked opens edit mode and says so
    auto menu = wait(folders.onMenuTap({}, false));
    QVERIFY(menu);
    QCOMPARE(titlesOf(*menu).mid(0, 2), (QStringList{"搜索", "添加到播放列表"}));
    QSignalSpy searched(&folders, &MySongDirList::searchRequested);
    (*menu)[0].action();
    QCOMPARE(searched.size(), 1);
    (*menu)[1].action();
    // The menu was built outside edit mode, so with nothing ticked the action opens that mode for
    // the user to choose.
    QVERIFY(folders.store().isEdit());
    QCOMPARE(popup.toasts().last(), QStringLiteral("请选择要添加的歌曲"));

}

// The class is declared in a .cpp file, so its generated meta-object code has to be included after
// it; without that the slots could not be found and the test would not link.
WVN_TEST_MAIN(LocalSongsTest)
#include "local_songs_test.moc"
