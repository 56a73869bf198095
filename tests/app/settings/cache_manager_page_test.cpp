// test-label: download
// The cache and data page over the real source store, the real database and real
// files in temporary folders: what is measured, what each clean takes and never
// touches, the folder changes and their checks, the confirmations, and a clean that
// fails part way.
#include "app/settings/cache_manager_page.h"
#include "database/manager/database.h"
#include "database/sql/singletion.h"
#include "manager/view_str.h"
#include "platform/file_shell.h"
#include "platform/permissions.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/parse.h"
#include "store/sources/src_store.h"
#include "support/file_fixture.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// 86,400,000 ms. Held as qint64 so that multiples of it are computed in 64 bits.
constexpr qint64 cacheDayMs = 24LL * 3600 * 1000;

// The folder dialog answers the preset folders in turn.
class CachePageFileShell final : public IFileShell {
public:
    // Installed for exactly as long as the object lives, so a test declares one as a local and the
    // global shell is cleared when the test returns, even after a failed check.
    CachePageFileShell() { install(this); }
    ~CachePageFileShell() override { install(nullptr); }
    // With no answers left it returns nullopt, which is how a cancelled dialog looks to the page;
    // otherwise one answer is used up per call.
    QCoro::Task<std::optional<QString>> pickFolder(QString, QString) override
    {
        if (answers.isEmpty())
            co_return std::nullopt;
        co_return answers.takeFirst();
    }
    bool revealFile(const QString &) override { return false; }
    QStringList answers;
};

// Gives the same answer to whatever permission is asked for; a test changes `answer` between taps.
struct CachePagePermissions final : ISystemPermissions {
    WvnPermissionAnswer_e answer = WvnPermissionAnswer_e::Granted;
    QCoro::Task<WvnPermissionAnswer_e> request(WvnPermission_e) override { co_return answer; }
};

// Reads a settings row straight from the database, past the store's in-memory values, so a test
// sees what was really saved. A failed query, an empty result and a null entry all come back as
// nullopt.
std::optional<QString> cacheSettingsRow(qint64 id)
{
    const auto rows = wait(WvnDataBase::singletion().gets({id}));
    if (!rows || rows->isEmpty() || !rows->first())
        return std::nullopt;
    return rows->first()->info.data;
}

// The first row with exactly this title, or -1 when there is none.
int rowOf(MySimpleListController *c, const QString &title)
{
    for (int i = 0; i < c->list().size(); ++i)
        if (c->list().at(i).title == title)
            return i;
    return -1;
}

} // namespace

// Each test gets a fresh temporary folder, manual clock, store and page, while the database is
// opened once and emptied before each test. Time in the page passes only when a test advances the
// clock, whereas its tasks run for real, which is why results are either awaited with wait() or
// polled with the QTRY macros.
class CacheManagerPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void measuresAfterTheDelay();
    void cleansTakeWhatIsTicked();
    void partialCleanKeepsRecentAndCovers();
    void movingTheFolderClearsEveryKind();
    void folderChecks_data();
    void folderChecks();
    void linkOutOfTheCacheIsNeverFollowed();
    void restoringDefaults();
    void clearingTheData();
    void oneStepAtATime();
    void durationLimit();
    void confirmationsAndPermission();
    void downloadFolder();

private:
    void fill();
    // Built from the store's current settings, not from a fixed folder: once a test changes the
    // base path, the same call names a file in the new folder. Tests that move the cache save the
    // path beforehand.
    QString audioEntry(qint64 id) const { return m_src->audioCache().getEntryDirPath(id) + "audio_hq"; }
    // Follows the current base path in the same way as audioEntry().
    QString cover() const { return m_src->imageCache().getCacheDirPath() + "/cover"; }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SrcStore> m_src;
    // Holds raw pointers to the store and to m_permissions, so it must be destroyed before them. A
    // unique_ptr lets tests rebuild the page or drop it in the middle of a task.
    std::unique_ptr<WvnCacheManagerPage> m_page;
    CachePagePermissions m_permissions;
    // How often the store asked for the in-memory image cache to be cleared, counted by the hook
    // set in init().
    int m_memoryClears = 0;
};

void CacheManagerPageTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

void CacheManagerPageTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(true);
    MyPopup::get().resetForTests();
    m_dir = std::make_unique<QTemporaryDir>();
    m_clock = std::make_unique<ManualClock>();
    // Installed before the store and the page exist, so both are created under the manual clock.
    Clock::install(m_clock.get());
    m_src = std::make_unique<SrcStore>();
    wait(m_src->initDo());
    // Points the caches into the temporary folder. Without this the cleans would work on the
    // default cache location of whoever runs the tests.
    m_src->cacheConfig.edit().basePath = m_dir->path() + "/cache";
    QVERIFY(QDir().mkpath(m_dir->path() + "/cache"));
    m_memoryClears = 0;
    SrcStore::setImageMemoryCacheClearer([this] { ++m_memoryClears; });
    m_permissions.answer = WvnPermissionAnswer_e::Granted;
    m_page = std::make_unique<WvnCacheManagerPage>(m_src.get(), nullptr, &m_permissions);
    // its first measurement, of the empty cache, is over before a test starts
    QSignalSpy measured(m_page.get(), &WvnCacheManagerPage::sizesChanged);
    // Moves the clock by exactly the delay, which sets off the first measurement; the spy is
    // already connected, so its signal is not missed. A test that sees a size change afterwards
    // knows its own action caused it.
    m_clock->advance(WvnCacheManagerPage::measureDelayMs);
    QTRY_COMPARE(measured.count(), 1);
}

// Taken down against the order of creation: the page before the store it points to, the clock
// uninstalled before it is freed, and the temporary folder last, when nothing uses its files any
// more.
void CacheManagerPageTest::cleanup()
{
    m_page.reset();
    MySheets::get().resetForTests();
    SrcStore::setImageMemoryCacheClearer({});
    m_src.reset();
    Clock::install(nullptr);
    m_clock.reset();
    m_dir.reset();
}

void CacheManagerPageTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

// audio entry 1 unused for 16 days, entry 2 for 6; one cover of 300 bytes
void CacheManagerPageTest::fill()
{
    // The sizes differ so that a total tells which files are left: 1000 + 2000 + 300 = 3300 for
    // all of them, 2300 without entry 1, and 300 for the cover alone.
    writeTestFile(audioEntry(1), QByteArray(1000, 'a'));
    writeTestFile(audioEntry(2), QByteArray(2000, 'b'));
    writeTestFile(cover(), QByteArray(300, 'c'));
    QVERIFY(wait(m_src->audioCache().addUse(1, MySrcPlain_c("1", MySrcInfo_c(MySrcType_e::LocalCacheId)))));
    // Both files were written moments ago in real time, so their age can only come from the uses
    // recorded under the manual clock: entry 1 ends up at 10 + 6 = 16 days, entry 2 at 6.
    m_clock->advance(10 * cacheDayMs);
    QVERIFY(wait(m_src->audioCache().addUse(2, MySrcPlain_c("2", MySrcInfo_c(MySrcType_e::LocalCacheId)))));
    m_clock->advance(6 * cacheDayMs);
}

void CacheManagerPageTest::measuresAfterTheDelay()
{
    fill();
    // The page from init() has already spent its delay, so a new one is built to watch the delay
    // from the start.
    m_page.reset();
    m_page = std::make_unique<WvnCacheManagerPage>(m_src.get(), nullptr, &m_permissions);
    QSignalSpy measured(m_page.get(), &WvnCacheManagerPage::sizesChanged);
    QCOMPARE(rowOf(m_page->cacheController(), "自定义缓存位置"), 0);
    QCOMPARE(m_page->cacheController()->list().first().infoCross, m_dir->path() + "/cache");
    // One millisecond short of the delay. The short real wait then gives a measurement started too
    // early the chance to show up.
    m_clock->advance(WvnCacheManagerPage::measureDelayMs - 1);
    QTest::qWait(20);
    QCOMPARE(measured.count(), 0);
    QCOMPARE(m_page->cacheSize(), 0);
    m_clock->advance(1);
    QTRY_COMPARE(measured.count(), 1);
    QCOMPARE(m_page->cacheSize(), 3300);
    QVERIFY(m_page->dbSize() > 0);
    QCOMPARE(m_page->cacheSizeText(), MyParse_c::formatFileSizeToStr(3300));

    // an older measurement finishing late never overwrites a newer one
    auto older = m_page->measure();
    // The first measurement has begun and may have counted the cover, giving 3300. It is awaited
    // last, yet the size must stay at the newer result, 1000 + 2000 = 3000.
    QFile::remove(cover());
    wait(m_page->measure());
    wait(std::move(older));
    QCOMPARE(m_page->cacheSize(), 3000);
}

void CacheManagerPageTest::cleansTakeWhatIsTicked()
{
    fill();
    // nothing ticked: nothing goes, the size stays
    m_src->cacheConfig.edit().checkAudioCache = false;
    m_src->cacheConfig.edit().checkNetworkImageCache = false;
    m_src->cacheConfig.edit().checkLocalSongImageCache = false;
    // A clean with nothing to do still counts as a success and returns true.
    QVERIFY(wait(m_page->clearAll()));
    QCOMPARE(m_page->cacheSize(), 3300);
    QCOMPARE(m_memoryClears, 0);

    // the defaults: music and network images, the covers stay
    m_src->cacheConfig.assign(MyCacheConfig_c());
    // Assigning the defaults also drops the base path, so it has to be set again before cleaning.
    m_src->cacheConfig.edit().basePath = m_dir->path() + "/cache";
    QVERIFY(wait(m_page->clearAll()));
    QVERIFY(!QFileInfo::exists(audioEntry(1)));
    QVERIFY(!QFileInfo::exists(audioEntry(2)));
    QVERIFY(QFileInfo::exists(cover()));
    // One call for the whole clean; the run with nothing ticked above made none.
    QCOMPARE(m_memoryClears, 1);
    QCOMPARE(m_page->cacheSize(), 300);
    QVERIFY(!m_page->busy());
}

void CacheManagerPageTest::partialCleanKeepsRecentAndCovers()
{
    fill();
    // Ticked on purpose, to show that the partial clean leaves the covers alone regardless of this
    // setting.
    m_src->cacheConfig.edit().checkLocalSongImageCache = true;
    QVERIFY(wait(m_page->clearPartial()));
    QVERIFY(!QFileInfo::exists(audioEntry(1)));
    QVERIFY(QFileInfo::exists(audioEntry(2)));
    QVERIFY(QFileInfo::exists(cover())); // never touched, ticked or not
    // 3300 less the 1000 bytes of entry 1, the one unused for 16 days; 6 days is still recent
    // enough to stay.
    QCOMPARE(m_page->cacheSize(), 2300);
}

void CacheManagerPageTest::movingTheFolderClearsEveryKind()
{
    fill();
    // Switched off to show that a move clears these kinds anyway, unlike clearAll(), which goes by
    // the ticks.
    m_src->cacheConfig.edit().checkAudioCache = false;
    m_src->cacheConfig.edit().checkNetworkImageCache = false;
    // Saved now, because after the move the helpers name files in the new folder.
    const QString oldAudio = audioEntry(1), oldCover = cover();
    // a folder inside a cache would be deleted by the clean before the move
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    QVERIFY(!wait(m_page->moveCacheFolder(m_src->audioCache().getEntryDirPath(1))));
    QCOMPARE(toasts.count(), 1);
    QVERIFY(QFileInfo::exists(oldAudio));

    const QString next = m_dir->path() + "/next";
    QVERIFY(QDir().mkpath(next));
    QVERIFY(wait(m_page->moveCacheFolder(next)));
    QVERIFY(!QFileInfo::exists(oldAudio));
    QVERIFY(!QFileInfo::exists(oldCover));
    QVERIFY(QFileInfo::exists(m_dir->path() + "/cache")); // the folder itself is the user's
    // The page stores the resolved path, which can differ from the one passed in when the
    // temporary folder is reached through a symbolic link.
    QCOMPARE(m_src->cacheConfig->basePath, QFileInfo(next).canonicalFilePath());
    // Row 1220000 is where the cache settings are saved; checking it shows the new folder reached
    // the database and not just the store.
    QVERIFY(cacheSettingsRow(1220000).value_or(QString()).contains(QFileInfo(next).canonicalFilePath()));
    QCOMPARE(m_page->cacheController()->list().first().infoCross, QFileInfo(next).canonicalFilePath());
    // The refused move must not have cleared anything either, so the count is one, not two.
    QCOMPARE(m_memoryClears, 1);
}

void CacheManagerPageTest::folderChecks_data()
{
    QTest::addColumn<QString>("pick");
    // FILE and RO are markers that the test swaps for real paths, and "/missing" gets the
    // temporary folder put in front. The relative and the empty path are passed on unchanged.
    QTest::newRow("missing") << "/missing";
    QTest::newRow("relative") << "cache";
    QTest::newRow("a file") << "FILE";
    QTest::newRow("read-only") << "RO";
    QTest::newRow("empty") << "";
}

void CacheManagerPageTest::folderChecks()
{
    QFETCH(QString, pick);
    fill();
    if (pick == "FILE") {
        pick = m_dir->path() + "/plain";
        writeTestFile(pick);
    } else if (pick == "RO") {
        // Permission bits do not stop root from writing, so the read-only folder would be accepted
        // and the row would prove nothing.
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        pick = m_dir->path() + "/ro";
        QVERIFY(QDir().mkpath(pick));
        // Readable and enterable but not writable, so that writing is the one thing that can fail.
        QFile::setPermissions(pick, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else if (pick == "/missing") {
        pick = m_dir->path() + pick;
    }
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    const MyCacheConfig_c before = m_src->cacheConfig;
    QVERIFY(!wait(m_page->moveCacheFolder(pick)));
    QVERIFY(!wait(m_page->setDownloadFolder(pick)));
    // One toast for each of the two refusals; the cache and the download folder are checked alike.
    QCOMPARE(toasts.count(), 2);
    QCOMPARE(m_src->cacheConfig.value(), before);
    QCOMPARE(m_src->downloadConfig->basePath, std::nullopt);
    QVERIFY(QFileInfo::exists(audioEntry(1)));
    QVERIFY(QFileInfo::exists(cover()));

    // the folder in use: nothing to clear
    QVERIFY(wait(m_page->moveCacheFolder(m_dir->path() + "/cache/")));
    // The trailing slash does not make it a different folder: the call succeeds as a move to the
    // current place and the entry survives.
    QVERIFY(QFileInfo::exists(audioEntry(1)));
}

void CacheManagerPageTest::linkOutOfTheCacheIsNeverFollowed()
{
    fill();
    const QString outside = m_dir->path() + "/outside";
    writeTestFile(outside + "/keep", "mine");
    // The path is cleaned of a trailing slash because it becomes the name of a link, and a link
    // cannot be created under a name ending in one.
    const QString audioDir = QDir::cleanPath(m_src->audioCache().getCacheDirPath());
    QVERIFY(QDir(audioDir).removeRecursively());
    QVERIFY(QFile::link(outside, audioDir));
    m_src->cacheConfig.edit().checkLocalSongImageCache = true;
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    // False because the linked audio folder could not be cleared, though the remaining ticked
    // kinds were still processed.
    QVERIFY(!wait(m_page->clearAll()));
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.first().first().toString(), QStringLiteral("部分缓存未能清理，其余已清理"));
    QCOMPARE(readTestFile(outside + "/keep"), QByteArray("mine"));
    QVERIFY(!QFileInfo::exists(cover())); // the other kinds were cleared all the same
    QVERIFY(!m_page->busy());
    // measured without walking through the link
    QCOMPARE(m_page->cacheSize(), 0);
}

void CacheManagerPageTest::restoringDefaults()
{
    fill();
    // Taken while the base path still points into the temporary folder; both parts of the test
    // check these same files after the setting has changed.
    const QString userAudio = audioEntry(2), userCover = cover();
    // no folder of the user's: nothing is cleared
    m_src->cacheConfig.edit().basePath.reset();
    // Gives the restore a changed setting to put back, apart from the folder.
    m_src->cacheConfig.edit().checkAudioCache = false;
    const QString defaultBase = m_src->cacheConfig->getCacheBasePath();
    QVERIFY(wait(m_page->restoreCacheDefaults()));
    QCOMPARE(m_src->cacheConfig.value(), MyCacheConfig_c());
    QCOMPARE(m_page->cacheController()->list().first().infoCross, defaultBase);
    QCOMPARE(m_memoryClears, 0);
    QVERIFY(QFileInfo::exists(userAudio));

    // with one: every kind in it is cleared first
    m_src->cacheConfig.edit().basePath = m_dir->path() + "/cache";
    QVERIFY(wait(m_page->restoreCacheDefaults()));
    QVERIFY(!QFileInfo::exists(userAudio));
    QVERIFY(!QFileInfo::exists(userCover));
    QCOMPARE(m_src->cacheConfig.value(), MyCacheConfig_c());
    // The cleared folder is saved as an explicit null in the settings row.
    QCOMPARE(cacheSettingsRow(1220000).value_or(QString()).contains("\"basePath\":null"), true);
}

void CacheManagerPageTest::clearingTheData()
{
    QString big(20000, QChar('x'));
    // 200 rows of 20,000 characters make about 4 MB, so the drop of more than 1,000,000 bytes
    // expected below leaves ample room for what the database keeps.
    for (qint64 id = 1; id <= 200; ++id)
        QVERIFY(wait(WvnDataBase::setSingle(big, 9000000 + id)));
    // The size from init() was taken before these rows were written, so it is measured afresh to
    // get a fair starting point.
    wait(m_page->measure());
    const qint64 before = m_page->dbSize();
    QVERIFY(wait(m_page->clearData()));
    QVERIFY(m_page->dbSize() < before - 1000000);
    // The database is emptied, not removed, so some size remains.
    QVERIFY(m_page->dbSize() > 0);
    QCOMPARE(cacheSettingsRow(9000001), std::nullopt);
}

void CacheManagerPageTest::oneStepAtATime()
{
    fill();
    // Started but not awaited: the task runs up to its first suspension and must already have
    // marked the page busy by then.
    auto first = m_page->clearAll();
    QVERIFY(m_page->busy());
    // A second step is turned down at once with false instead of being queued behind the first.
    QVERIFY(!wait(m_page->clearData()));
    QVERIFY(!wait(m_page->moveCacheFolder(m_dir->path())));
    QVERIFY(wait(std::move(first)));
    QVERIFY(!m_page->busy());
    QCOMPARE(m_src->cacheConfig->basePath, m_dir->path() + "/cache");
    QVERIFY(QFileInfo::exists(cover()));

    // the page gone mid-clean: the clean finishes, nothing touches the page
    auto orphan = m_page->clearAll();
    // Destroys the page while its task is suspended. Waiting for the task afterwards runs the rest
    // of the clean without it, so whatever the task still needs cannot live in the page.
    m_page.reset();
    wait(std::move(orphan));
}

void CacheManagerPageTest::durationLimit()
{
    // 5400 s is one hour and 1800 s left over, so 1小时30分钟. A part that is zero is dropped, as in
    // 3600, except that 0 itself still shows 0分钟 rather than an empty text.
    QCOMPARE(WvnCacheManagerPage::durationText(900), QStringLiteral("15分钟"));
    QCOMPARE(WvnCacheManagerPage::durationText(3600), QStringLiteral("1小时"));
    QCOMPARE(WvnCacheManagerPage::durationText(5400), QStringLiteral("1小时30分钟"));
    QCOMPARE(WvnCacheManagerPage::durationText(0), QStringLiteral("0分钟"));

    const int row = rowOf(m_page->cacheController(), "缓存时长限制");
    QCOMPARE(m_page->cacheController()->list().at(row).trailingText, QStringLiteral("15分钟"));
    m_page->cacheController()->tap(row);
    QTRY_VERIFY(MySheets::get().top());
    MySheet *sheet = MySheets::get().top();
    QCOMPARE(sheet->title(), QStringLiteral("缓存时长限制"));
    QCOMPARE(sheet->textConfirm(), " " + WvnViewStr_e::btn_dialog_defaultConfirm() + " ");
    // The pending value starts from the saved limit, 900 s, so confirming without turning the
    // picker would keep it.
    QCOMPARE(m_page->pendingLimitSeconds(), 900);

    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    // 240 s is 4 minutes, just under the 5 minute minimum. Confirming is refused with a toast, and
    // the saved limit stays at 900.
    m_page->turnLimit(240);
    sheet->confirm();
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.first().first().toString(), QStringLiteral("选择时长应在 5分钟 或以上"));
    QCOMPARE(MySheets::get().top(), sheet); // stays open
    QCOMPARE(m_src->cacheConfig->durationLimitSeconds(), 900);

    m_page->turnLimit(5400);
    sheet->confirm();
    QTRY_VERIFY(!MySheets::get().top());
    QCOMPARE(m_src->cacheConfig->durationLimitSeconds(), 5400);
    // Saving runs on after the sheet has closed, so the row is polled for, while the store's value
    // could be checked directly.
    QTRY_VERIFY(cacheSettingsRow(1220000).value_or(QString()).contains("\"allowCacheSongDurationLimit\":5400"));
    QTRY_COMPARE(m_page->cacheController()->list().at(row).trailingText, QStringLiteral("1小时30分钟"));
    // -1 marks that no choice is pending once the sheet is gone.
    QCOMPARE(m_page->pendingLimitSeconds(), -1);
}

void CacheManagerPageTest::confirmationsAndPermission()
{
    fill();
    CachePageFileShell shell;
    MySimpleListController *c = m_page->cacheController();

    // cancelled: nothing cleared
    c->tap(rowOf(c, "清除所有缓存"));
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("是否清除所有缓存"));
    QCOMPARE(MySheets::get().top()->contentStr(), QStringLiteral("清理选中类型的所有缓存"));
    MySheets::get().top()->cancel();
    QTRY_VERIFY(!MySheets::get().top());
    QVERIFY(QFileInfo::exists(audioEntry(1)));
    // confirmed: cleared, then the alert closes
    c->tap(rowOf(c, "清除所有缓存"));
    QTRY_VERIFY(MySheets::get().top());
    MySheets::get().top()->confirm();
    QTRY_VERIFY(!MySheets::get().top());
    QVERIFY(!QFileInfo::exists(audioEntry(1)));

    // the switch of streamed songs asks before turning off, turns on at once
    const int net = rowOf(c, "缓存网络加载的歌曲");
    // Turning the switch off goes through a question, so the setting changes after the confirm;
    // the later tap turns it on directly, with no sheet and nothing to wait for.
    c->tap(net);
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("是否关闭缓存歌曲"));
    MySheets::get().top()->confirm();
    QTRY_VERIFY(!MySheets::get().top());
    QCOMPARE(m_src->cacheConfig->doCacheNetworkMusic, false);
    QTRY_COMPARE(c->list().at(net).switchValue, false);
    c->tap(net);
    QCOMPARE(m_src->cacheConfig->doCacheNetworkMusic, true);
    QVERIFY(!MySheets::get().top());

    // the cache folder: refused permission changes nothing
    const QString next = m_dir->path() + "/next";
    QVERIFY(QDir().mkpath(next));
    const QString oldCover = cover();
    // Filled once for both attempts that follow, the refused one and the granted one.
    shell.answers = {next};
    m_permissions.answer = WvnPermissionAnswer_e::Denied;
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    c->tap(0);
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("是否修改缓存位置"));
    MySheets::get().top()->confirm();
    QTRY_COMPARE(toasts.count(), 1);
    QCOMPARE(toasts.first().first().toString(), QStringLiteral("未获得足够的权限"));
    QCOMPARE(m_src->cacheConfig->basePath, m_dir->path() + "/cache");
    QVERIFY(QFileInfo::exists(cover()));
    // The alert would close a moment later if the refusal were taken for success, so it gets some
    // time before the check that it is still there.
    QTest::qWait(20);
    QVERIFY(MySheets::get().top()); // the question stays
    MySheets::get().top()->cancel();
    QTRY_VERIFY(!MySheets::get().top());
    // granted: picked, moved, the alert closes
    m_permissions.answer = WvnPermissionAnswer_e::Granted;
    // The answer set before the refused attempt is still unused, so this move also shows that the
    // folder dialog is not opened until permission is granted. Had it been opened, the list would
    // now be empty and the pick would count as cancelled.
    c->tap(0);
    QTRY_VERIFY(MySheets::get().top());
    MySheets::get().top()->confirm();
    QTRY_VERIFY(!MySheets::get().top());
    QCOMPARE(m_src->cacheConfig->basePath, QFileInfo(next).canonicalFilePath());
    QVERIFY(!QFileInfo::exists(oldCover));
}

void CacheManagerPageTest::downloadFolder()
{
    CachePageFileShell shell;
    // Read before any change, to compare with both the first display and the one after restoring.
    const QString defaultFolder = m_src->downloadConfig->getDownloadBasePath().value_or(QString());
    MySimpleListController *d = m_page->downloadController();
    QCOMPARE(d->list().first().title, QStringLiteral("自定义下载位置"));
    QCOMPARE(d->list().first().infoCross, defaultFolder);

    d->tap(0); // cancelled dialog: nothing changes
    // The dialog has no answer and so returns nullopt. Nothing signals that the tap is over, hence
    // the short wait before checking that the setting is still unset.
    QTest::qWait(20);
    QCOMPARE(m_src->downloadConfig->basePath, std::nullopt);

    const QString folder = m_dir->path() + "/down";
    QVERIFY(QDir().mkpath(folder));
    shell.answers = {folder};
    d->tap(0);
    QTRY_COMPARE(m_src->downloadConfig->basePath, QFileInfo(folder).canonicalFilePath());
    QTRY_COMPARE(d->list().first().infoCross, QFileInfo(folder).canonicalFilePath());
    // The download settings have a row of their own, 1220001, next to the cache settings in
    // 1220000.
    QTRY_VERIFY(cacheSettingsRow(1220001).value_or(QString()).contains(QFileInfo(folder).canonicalFilePath()));

    m_page->askRestoreDownload();
    QTRY_VERIFY(MySheets::get().top());
    QCOMPARE(MySheets::get().top()->title(), QStringLiteral("是否恢复默认设置"));
    MySheets::get().top()->confirm();
    QTRY_VERIFY(!MySheets::get().top());
    // Restoring removes the custom folder instead of writing the default path into the setting,
    // and the row falls back to showing the default.
    QCOMPARE(m_src->downloadConfig->basePath, std::nullopt);
    QCOMPARE(d->list().first().infoCross, defaultFolder);
}

WVN_TEST_MAIN(CacheManagerPageTest)
#include "cache_manager_page_test.moc"
