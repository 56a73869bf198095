// test-label: images
#include "quillon/util/logger.h"
#include "support/test_support.h"
#include "support/wait.h"

#include "fakes/fake_cos.h"
#include "manager/net_manager.h"
#include "quillon/manager/popup.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"
#include "store/drives/dir_browser.h"
#include "store/shell/image_picker.h"
#include "support/file_fixture.h"

#include <QSignalSpy>

#include <qcoro/qcorosignal.h>

namespace {

// The id is "/r/" plus the name, which is why the folder named sub later shows the path "/r/sub".
MyDirEntity_c entry(const QString &name, MyDirType_e kind = MyDirType_e::File)
{
    MyDirEntity_c e;
    e.entryId = QStringLiteral("/r/") + name;
    e.name = name;
    e.kind = kind;
    return e;
}

// Adds a song with a single audio source. Its kind is what the download test varies; the entry
// itself stays a File.
MyDirEntity_c songEntry(const QString &name, MySrcType_e kind, const QString &artist = {})
{
    MyDirEntity_c e = entry(name);
    SongEntity_c s(0, name, artist);
    s.audio = {SongAudioSrc_c(QStringLiteral("x"), SongAudioSrcInfo_c(kind))};
    e.song = s;
    return e;
}

QStringList names(const QList<MyDirEntity_c> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.name;
    return out;
}

// Lets a folder's loading finish when the test says so.
class Gate : public QObject {
    Q_OBJECT
signals:
    // A loader waits for this signal with co_await, so emitting it resumes the loader at that
    // point.
    void open();
};

} // namespace

// The browser tests pass in a coroutine as the folder loader, so no real disk is read there. The
// wait helper runs a task to its end and returns its result.
class DirBrowserTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void sortsFoldersFirstInNaturalOrder();
    void rowsTextAndSearch();
    void folderStackKeepsOffsets();
    void lateFolderIsDropped();
    void downloadKeepsDownloadableSongs();
    void uploadThroughTheService();
    void pickerFlow();
    void localDisks();

private:
    ManualClock m_clock;
};

// Qt Test calls this before each test function. The popup state is global, so a toast left by one
// test could otherwise satisfy a check in the next.
void DirBrowserTest::init()
{
    MyPopup::get().resetForTests();
}

void DirBrowserTest::sortsFoldersFirstInNaturalOrder()
{
    // Digits compare as numbers, so 9 comes before 10 and a2 before a10. Case is ignored, and the
    // Chinese names follow their pinyin: a, bei, ci.
    const QList<MyDirEntity_c> sorted = MyDirEntity_c::sortList(
        {entry("a10"), entry("词典"), entry("A1"), entry("z", MyDirType_e::Dir), entry("a2"), entry("阿里"),
         entry("北京"), entry("b", MyDirType_e::Dir), entry("10", MyDirType_e::Dir), entry("9", MyDirType_e::Dir)});
    QCOMPARE(names(sorted), (QStringList{"9", "10", "b", "z", "A1", "a2", "a10", "阿里", "北京", "词典"}));
    // stable: equal names keep their order
    MyDirEntity_c first = entry("Same");
    first.entryId = "1";
    MyDirEntity_c second = entry("same");
    second.entryId = "2";
    // Same and same tie when case is ignored, so the input order decides.
    QCOMPARE(MyDirEntity_c::sortList({first, second}).first().entryId, QStringLiteral("1"));
}

void DirBrowserTest::rowsTextAndSearch()
{
    MyDirEntity_c folder = entry("f", MyDirType_e::Dir);
    QCOMPARE(folder.countTag(), std::nullopt); // never opened
    // Five children with three songs give "3/5". Once both counts are 3, the tag shortens to "3".
    folder.children = std::make_shared<QList<MyDirEntity_c>>(QList<MyDirEntity_c>(5));
    folder.songs = std::make_shared<QList<SongEntity_c>>(QList<SongEntity_c>(3));
    QCOMPARE(folder.countTag(), std::optional<QString>("3/5"));
    folder.children->resize(3);
    QCOMPARE(folder.countTag(), std::optional<QString>("3"));

    // A match works in both directions: xabcx contains the query, and ab is contained in it. abd
    // is neither. The entry with no name is left out, although an empty text is contained in any
    // text. 歌 is found through its artist.
    const QList<MyDirEntity_c> all = {entry("ab"), entry("xabcx"), entry("abd"), entry(""),
                                      songEntry("歌", MySrcType_e::Local, "ABC乐队"), songEntry("abc", MySrcType_e::Local)};
    QCOMPARE(names(MyDirEntity_c::searchSongs(all, "ABC")), (QStringList{"ab", "xabcx", "歌", "abc"}));
    // An empty query filters nothing, so the nameless entry is back as well.
    QCOMPARE(MyDirEntity_c::searchSongs(all, "").size(), all.size());
}

void DirBrowserTest::folderStackKeepsOffsets()
{
    // Counts loader calls, to show later that reopening a folder does not load it again.
    int loads = 0;
    // The folder is taken by value because a coroutine keeps its parameters in its own frame; a
    // reference could dangle after a suspension.
    const auto loader = [&loads](MyDirEntity_c folder) -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
        ++loads;
        QList<MyDirEntity_c> out;
        if (folder.entryId == "/")
            out = {entry("b.mp3"), entry("sub", MyDirType_e::Dir), entry("a", MyDirType_e::Dir)};
        else
            out = {songEntry("x", MySrcType_e::Local), entry("y.txt"), entry("deep", MyDirType_e::Dir)};
        co_return out;
    };
    MyDirEntity_c root = MyLocalDirLoader::root();
    MyDirBrowser browser(root, loader, {});
    QVERIFY(wait(browser.init()));
    // The loader returned b.mp3 first, so the order comes from the browser. The indexes given to
    // openFolder refer to this sorted list.
    QCOMPARE(names(browser.store().list()), (QStringList{"a", "sub", "b.mp3"}));
    QVERIFY(browser.isFolderRoot());
    QCOMPARE(browser.folderPath(), QStringLiteral("/"));
    QVERIFY(browser.backRequested()); // the root lets the page close

    QSignalSpy scrolled(&browser, &MyDirBrowser::scrollOffsetRequested);
    // This is the root's position, and it is recorded when the next folder opens.
    browser.setScrollOffset(120);
    QVERIFY(wait(browser.openFolder(1)));
    QCOMPARE(browser.folderPath(), QStringLiteral("/r/sub"));
    QCOMPARE(names(browser.store().list()), (QStringList{"deep", "x", "y.txt"}));
    // The entry for sub carries 120, the offset of the list it was opened from, to be asked for
    // again when sub is left. The entry for deep gets 40 in the same way.
    QCOMPARE(browser.stack().current().scrollOffset, std::optional<double>(120));
    browser.setScrollOffset(40);
    QVERIFY(wait(browser.openFolder(0)));
    // The root, sub and deep.
    QCOMPARE(browser.stack().entries().size(), 3);

    QVERIFY(!browser.backRequested()); // one folder up, the page stays
    // Leaving deep asks for 40, where sub stood. The entry for sub still holds the root's 120,
    // which the next step up uses.
    QCOMPARE(scrolled.last().first().toDouble(), 40.0);
    QCOMPARE(browser.folderPath(), QStringLiteral("/r/sub"));
    QCOMPARE(browser.stack().current().scrollOffset, std::optional<double>(120)); // still this folder's
    browser.onFolderUpTap();
    QCOMPARE(scrolled.last().first().toDouble(), 120.0);
    QVERIFY(browser.isFolderRoot());
    browser.onFolderUpTap(); // nothing at the root
    QVERIFY(browser.isFolderRoot());

    // going back in shows what was loaded, with its tag
    QCOMPARE(browser.store().list()[1].countTag(), std::optional<QString>("1/3"));
    const int before = loads;
    QVERIFY(wait(browser.openFolder(1)));
    QCOMPARE(loads, before);
    QCOMPARE(browser.stack().current().scrollOffset, std::optional<double>(120)); // where the list stood
}

void DirBrowserTest::lateFolderIsDropped()
{
    Gate gate;
    const auto loader = [&gate](MyDirEntity_c folder) -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
        // The root loads at once so that init can finish; other folders hang until the gate opens.
        if (folder.entryId != "/")
            co_await qCoro(&gate, &Gate::open);
        QList<MyDirEntity_c> out = {entry(folder.entryId == "/" ? "slow" : "inner", MyDirType_e::Dir), entry("f")};
        co_return out;
    };
    MyDirBrowser browser(MyLocalDirLoader::root(), loader, {});
    QVERIFY(wait(browser.init()));
    // The task starts running when it is called and stops at the gate, so loading is already true
    // on the next line.
    auto opening = browser.openFolder(0);
    QVERIFY(browser.loading());
    browser.onFolderUpTap(); // nothing to go up from, but the folder is no longer wanted
    // Giving up on the folder ends the loading state at once, without waiting for the loader.
    QVERIFY(!browser.loading());
    emit gate.open();
    // The loader does deliver its list now, but the request was given up, so the result is false
    // and no folder is pushed.
    QVERIFY(!wait(std::move(opening)));
    QVERIFY(browser.isFolderRoot());
    QCOMPARE(names(browser.store().list()), (QStringList{"slow", "f"}));

    // a folder that cannot be read: the toast, and nothing moves
    const auto failing = [](MyDirEntity_c folder) -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
        if (folder.entryId == "/")
            co_return QList<MyDirEntity_c>{entry("gone", MyDirType_e::Dir)};
        // No value means the folder could not be read, which is different from an empty list.
        co_return std::nullopt;
    };
    MyDirBrowser other(MyLocalDirLoader::root(), failing, {});
    QVERIFY(wait(other.init()));
    QVERIFY(!wait(other.openFolder(0)));
    QCOMPARE(MyPopup::get().slotText(), QStringLiteral("文件列表加载失败"));
    QVERIFY(other.isFolderRoot());
}

void DirBrowserTest::downloadKeepsDownloadableSongs()
{
    QList<SongEntity_c> queued;
    // Tells a callback that never ran from one that ran with an empty list.
    bool asked = false;
    MyDirBrowser::Options options;
    options.enableDownload = true;
    options.onDownload = [&](QList<SongEntity_c> songs) {
        asked = true;
        queued = songs;
    };
    // One folder and three songs. Of these, the WebDAV song alone may be downloaded: the folder is
    // no song, and the Bili and Local sources are filtered out.
    const auto loader = [](MyDirEntity_c) -> QCoro::Task<std::optional<QList<MyDirEntity_c>>> {
        co_return QList<MyDirEntity_c>{entry("folder", MyDirType_e::Dir), songEntry("b站", MySrcType_e::Bili),
                                       songEntry("云盘", MySrcType_e::Webdav), songEntry("本地", MySrcType_e::Local)};
    };
    MyDirBrowser browser(MyLocalDirLoader::root(), loader, options);
    QVERIFY(wait(browser.init()));
    const auto menu = wait(browser.onMenuTap({}, false));
    QVERIFY(menu);
    QCOMPARE(menu->first().title, QStringLiteral("下载"));
    QCOMPARE(menu->first().depict, QStringLiteral("下载选中的网络歌曲"));

    // With no selection the action switches the list to edit mode and shows a hint, and the
    // callback is not called.
    menu->first().action(); // nothing selected
    QVERIFY(browser.list()->isEdit());
    QCOMPARE(MyPopup::get().slotText(), QStringLiteral("请选择要下载的歌曲"));
    QVERIFY(!asked);
    // All four rows are checked, so the sort order does not matter and the filter alone reduces
    // them to one.
    browser.list()->setChecks({0, 1, 2, 3});
    menu->first().action();
    QCOMPARE(queued.size(), 1);
    QCOMPARE(queued.first().name, QStringLiteral("云盘"));

    MyDirBrowser plain(MyLocalDirLoader::root(), loader, {});
    // Without enableDownload the menu is present but has no items.
    QVERIFY(wait(plain.onMenuTap({}, false))->isEmpty());
}

void DirBrowserTest::uploadThroughTheService()
{
    FakeService service;
    FakeCos cos(service);
    // The reset comes first, since it would undo a prefix set before it. Afterwards requests go to
    // the fake service.
    MyUrl_e::resetToDefaults();
    MyUrl_e::myUrl_prefix = service.prefix();
    WvnNetManager_c::resetForTests();
    QCoro::waitFor(WvnGlobalUtil_c::initDeviceInfo());

    // 2004 bytes. They are compared with the body of the PUT request below, so the upload must
    // send them unchanged.
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(2000, 'j');
    const auto source = wait(MyImagePicker_c::uploadImage(jpeg));
    QVERIFY(source);
    QCOMPARE(source->info->type, MySrcType_e::MyCos);
    QVERIFY(source->src.startsWith(QStringLiteral("https://cos.example.test/")));
    QCOMPARE(service.requestsTo(FakeCos::putPath).first().body, jpeg);
    // The loading box is checked after the manual clock has moved on by 1000, which gives a
    // delayed close the time to happen.
    m_clock.advance(1000);
    QVERIFY(MyPopup::get().slot() != MyPopup::Slot::Loading);

    // a refused upload: nothing, and the loading box goes all the same
    cos.putStatus = 500;
    // Clears what the first upload left, so the check at the end speaks for the refused one.
    MyPopup::get().resetForTests();
    QVERIFY(!wait(MyImagePicker_c::uploadImage(QByteArray("\xFF\xD8", 2) + QByteArray(900, 'k'))));
    m_clock.advance(1000);
    QVERIFY(MyPopup::get().slot() != MyPopup::Slot::Loading);
    // The network manager and the URL table are global; both are put back so that later tests do
    // not reach for this fake service.
    WvnNetManager_c::resetForTests();
    MyUrl_e::resetToDefaults();
}

void DirBrowserTest::pickerFlow()
{
    QTemporaryDir dir;
    int edits = 0;
    bool loggedIn = true;
    // Three answers are possible: no value for a dismissed dialog, an empty text to remove the
    // image, and a path for a chosen file.
    std::optional<QString> choice;
    std::optional<QByteArray> edited = QByteArray("cropped");
    EditImagePageArg_c seen;
    // Stands in for the login check, the chooser, the crop page and the temporary path. The
    // lambdas refer to locals of this test, so the ports are cleared at its end.
    MyImagePicker_c::Ports ports;
    ports.assertLogin = [&] { return loggedIn; };
    QString askedTitle;
    ports.choose = [&](QString title, QString, bool) -> QCoro::Task<std::optional<QString>> {
        askedTitle = title;
        std::optional<QString> answer = choice; // co_return moves from an lvalue
        co_return answer;
    };
    ports.edit = [&](EditImagePageArg_c arg) -> QCoro::Task<std::optional<QByteArray>> {
        ++edits;
        seen = arg;
        // A copy is returned so that edited keeps its value for the next pick.
        std::optional<QByteArray> answer = edited;
        co_return answer;
    };
    ports.tempFilePath = [&] { return dir.path() + "/temp/editImg"; };
    MyImagePicker_c::setPorts(ports);
    const auto pick = [](MyImagePicker_c::Args args) { return wait(MyImagePicker_c::localImagePicker(args)); };
    MyImagePicker_c::Args local;
    // The result is then a local file, and no login is asked for or upload made.
    local.doUpload = false;

    QVERIFY(!pick(local)); // dismissed
    QCOMPARE(askedTitle, QStringLiteral("选择图片"));
    choice = QString();
    // A present but default image means "removed", which the caller can tell from the missing
    // value of a dismissed dialog.
    QCOMPARE(pick(local), std::optional<MySrcImage_c>(MySrcImage_c())); // removed, without the crop page
    QCOMPARE(edits, 0);

    choice = dir.path() + "/a.png";
    // One ratio fills both the fixed and the initial aspect ratio of the crop page.
    local.widthHeightRatio = 1.5;
    const auto temp = pick(local);
    QVERIFY(temp);
    // Without a savePath the cropped image goes to the temporary path and is marked LocalCache.
    // With one, further down, it is marked Local.
    QCOMPARE(temp->info->type, MySrcType_e::LocalCache);
    QCOMPARE(readTestFile(temp->src), QByteArray("cropped"));
    QCOMPARE(seen.image.src, *choice);
    QCOMPARE(seen.aspectRatio, std::optional<double>(1.5));
    QCOMPARE(seen.initialAspectRatio, std::optional<double>(1.5));

    // Neither deep nor er exists yet, so saving has to create the missing folders.
    local.savePath = dir.path() + "/deep/er/out.jpg";
    const auto saved = pick(local);
    QVERIFY(saved);
    QCOMPARE(saved->info->type, MySrcType_e::Local);
    QCOMPARE(readTestFile(*local.savePath), QByteArray("cropped"));

    LogCapture logs;
    // A plain file sits where the save path needs a folder, so creating that folder must fail. The
    // failure is logged once and shown as a toast.
    writeTestFile(dir.path() + "/file", "x");
    local.savePath = dir.path() + "/file/out.jpg"; // under a file: cannot be made
    QVERIFY(!pick(local));
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("图片截取保存失败")), 1);
    QCOMPARE(MyPopup::get().slotText(), QStringLiteral("图片保存失败"));

    edited.reset(); // the crop page cancelled
    QVERIFY(!pick(local));
    loggedIn = false; // an upload needs the user signed in
    // edited is empty by now, so a pick would return nothing in any case. The unchanged count is
    // what shows that the login refusal comes before the crop page.
    const int before = edits;
    QVERIFY(!pick({}));
    QCOMPARE(edits, before);
    MyImagePicker_c::setPorts({});
}

// Uses a real temporary folder, which QTemporaryDir deletes when it goes out of scope.
void DirBrowserTest::localDisks()
{
    QTemporaryDir dir;
    writeTestFile(dir.path() + "/歌 1.mp3");
    writeTestFile(dir.path() + "/note.txt");
    QDir(dir.path()).mkpath("专辑");
    const auto entries = MyLocalDirLoader::list(dir.path());
    QVERIFY(entries);
    // The order in which a disk lists its entries is not relied on, so they are sorted before the
    // names are compared.
    const auto sorted = MyDirEntity_c::sortList(*entries);
    QCOMPARE(names(sorted), (QStringList{"专辑", "歌 1.mp3", "note.txt"}));
    QCOMPARE(sorted[0].kind, MyDirType_e::Dir);
    int songs = 0;
    for (const auto &e : sorted)
        songs += e.song ? 1 : 0;
    // note.txt is listed but carries no song; the mp3 file is the one entry that does.
    QCOMPARE(songs, 1);
    // A missing folder gives no value, not an empty list.
    QVERIFY(!MyLocalDirLoader::list(dir.path() + "/missing"));
    // The root depends on the machine running the test, so the check asks for at least one entry
    // and names none.
    const auto root = wait(MyLocalDirLoader::load(MyLocalDirLoader::root()));
    QVERIFY(root && !root->isEmpty());
}

WVN_TEST_MAIN(DirBrowserTest)
#include "dir_browser_test.moc"
