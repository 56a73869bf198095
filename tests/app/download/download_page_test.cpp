// test-label: download
// The download page's logic over the source store's queue: rows and state pictures
// as the queue runs, the bar's controls, the current item's progress, the "下载位置"
// entry, and a queue that outlives its page.
#include "app/download/download_src_page.h"
#include "app/shell/route_table.h"
#include "database/manager/database.h"
#include "quillon/manager/popup.h"
#include "store/sources/src_store.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

// Each test gets a fresh store, a manual clock and a temporary folder. Songs are put on the queue
// that queue() has set up, runToEnd moves time on until the queue stops, and the page is then
// compared with the queue's items. Time has to be moved by hand, so a test can look at the page
// before the queue has gone further.
class DownloadPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsFollowTheQueue();
    void barAndClear();
    void menuOpensTheDownloadFolder();
    void queueOutlivesThePage();

private:
    SongEntity_c song(const QString &name, const QString &file) const;
    // The store's queue saving into the temporary folder by copying.
    DownloadSrcController &queue();
    void runToEnd();

    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SrcStore> m_store;
    QString m_audio;
    // Only the path is set in init; the folder itself is not created by the fixture.
    QString m_base;
};

void DownloadPageTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

void DownloadPageTest::init()
{
    // The database is opened once for the whole run, so whatever an earlier test stored is cleared
    // before a new store is made.
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    m_clock = std::make_unique<ManualClock>();
    // The clock is installed before the store is created and stays owned by m_clock.
    Clock::install(m_clock.get());
    MyPopup::get().resetForTests();
    m_dir = std::make_unique<QTemporaryDir>();
    m_audio = m_dir->filePath(QStringLiteral("a.mp3"));
    QFile f(m_audio);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The length equals the size that song() declares. The file is closed when f goes out of scope
    // at the end of init, so the bytes are on disk before a test copies them.
    f.write(QByteArray(2048, 'x'));
    m_base = m_dir->filePath(QStringLiteral("down"));
    m_store = std::make_unique<SrcStore>();
}

// The store goes first, while the clock is still installed, and the clock is uninstalled before it
// is freed so that no dangling pointer stays behind.
void DownloadPageTest::cleanup()
{
    m_store.reset();
    Clock::install(nullptr);
    m_clock.reset();
    MyPopup::get().resetForTests();
    // The opener is static and the one from the menu test refers to a local list, so it must not
    // stay set after that test.
    WvnDownloadSrcPage::setFolderOpener({});
}

SongEntity_c DownloadPageTest::song(const QString &name, const QString &file) const
{
    SongEntity_c s(0, name, QStringLiteral("歌手"));
    s.audio = {SongAudioSrc_c(file, SongAudioSrcInfo_c(MySrcType_e::Local, 2048))};
    return s;
}

DownloadSrcController &DownloadPageTest::queue()
{
    DownloadSrcController &q = *m_store->getDownloadController();
    DownloadSrcController::Ports p;
    // The path is captured by value, so the callback does not depend on the fixture's member.
    p.basePath = [base = m_base]() -> std::optional<QString> { return base; };
    p.save = [](SongAudioSrc_c source, QString target,
                DownloadSrcController::ProgressFn progress) -> QCoro::Task<std::optional<QString>> {
        progress(1, 2);
        // QFile::copy fails when the source is missing and never overwrites an existing target.
        // Both end here as no value, which tells the queue that the save failed.
        if (!QFile::copy(source.src, target))
            co_return std::nullopt;
        co_return target;
    };
    q.setPorts(p);
    return q;
}

// Each pass moves the manual clock by 100 ms and lets the event loop run for 2 ms of real time.
// The limit of 1000 passes makes a queue that never stops fail the check at the end instead of
// hanging the run.
void DownloadPageTest::runToEnd()
{
    DownloadSrcController &q = *m_store->getDownloadController();
    // the clock drives the queue's pauses; the database's thread answers meanwhile
    for (int i = 0; i < 1000 && q.running(); ++i) {
        m_clock->advance(100);
        QTest::qWait(2);
    }
    QVERIFY(!q.running());
}

void DownloadPageTest::rowsFollowTheQueue()
{
    // made as its route makes it, from the test's source store
    AppStores stores;
    stores.src = m_store.get();
    MyRoute_c nav;
    nav.setRoutes(downloadRoutes());
    nav.setContext(&stores);
    // The cast gives null if the route makes some other type, which the check below catches. No
    // parent is passed, so the unique_ptr is the owner.
    std::unique_ptr<WvnDownloadSrcPage> made(qobject_cast<WvnDownloadSrcPage *>(nav.makeState(QStringLiteral("/DownloadSrc"), nullptr)));
    QVERIFY(made);
    WvnDownloadSrcPage &page = *made;
    page.init();
    QVERIFY(!page.hasItems());
    QCOMPARE(page.list()->count(), 0);

    DownloadSrcController &q = queue();
    QList<double> progress;
    // Values are collected at each signal because the steps in between are gone by the time the
    // queue has stopped.
    connect(&page, &WvnDownloadSrcPage::progressChanged, this, [&] { progress << page.progress(); });
    const SongEntity_c good = song(QStringLiteral("晴天"), m_audio);
    // The three songs lead to three different ends: the first is copied, the second finds the
    // first one's file already there, and the third has a source that does not exist.
    q.addDownloadSongList({good, good, song(QStringLiteral("gone"), m_dir->filePath(QStringLiteral("no.mp3")))});
    QVERIFY(page.hasItems());
    QCOMPARE(page.state(), 1);
    QCOMPARE(page.list()->count(), 3);
    runToEnd();

    QCOMPARE(page.state(), 0);
    // After the last item the index is one past the end, so with three rows it is 3. That is also
    // why selected(3) holds below although there is no such row.
    QCOMPARE(page.currentIndex(), 3);
    QVERIFY(progress.contains(0.45)); // 10 + 70 × 1/2 of 100
    QVERIFY(progress.contains(1.0));
    // saved: blue tick; already there: pink tick; failed: pink cross
    const QStringList expected[] = {{QStringLiteral("right"), QStringLiteral("#66CCFF")},
        {QStringLiteral("right"), QStringLiteral("#EBC2CE")}, {QStringLiteral("cancel"), QStringLiteral("#EBC2CE")}};
    MyListModel *model = page.list()->model();
    const QHash<int, QByteArray> names = model->roleNames();
    // roleNames maps numbers to names, so the role is found by a reverse lookup.
    const int svgRole = names.key("stateSvg");
    const int colorRole = names.key("stateColor");
    for (int i = 0; i < 3; ++i) {
        const QModelIndex at = model->index(i);
        QCOMPARE((QStringList{at.data(svgRole).toString(), at.data(colorRole).toString()}), expected[i]);
    }
    // No row is left waiting after a full run, so this state is checked through the static
    // functions.
    QCOMPARE(WvnDownloadSrcPage::stateSvg(DownloadSrcItemState_e::Wait), QStringLiteral("refresh"));
    QCOMPARE(WvnDownloadSrcPage::stateColor(DownloadSrcItemState_e::Wait), QStringLiteral("#66CCFF"));
    // the item being worked on is the list's selected one
    QVERIFY(!page.selected(0));
    QVERIFY(page.selected(3));
    // no edit mode, no checks; the locate button shows
    QCOMPARE(page.hooks().onEditOpen, MyListCtrlBtnState_e::Hide);
    QVERIFY(!page.hooks().enableCheck);
    QVERIFY(page.list()->hasPosition());
}

void DownloadPageTest::barAndClear()
{
    WvnDownloadSrcPage page(m_store.get(), nullptr, nullptr, nullptr);
    page.init();
    DownloadSrcController &q = queue();
    q.addDownloadSongList({song(QStringLiteral("one"), m_audio), song(QStringLiteral("two"), m_audio)});
    page.pause();
    // The state shows the pause at once, although the first item is still being worked on.
    QCOMPARE(page.state(), 0);
    runToEnd(); // the item in progress finishes, the run stops after it
    QCOMPARE(q.items[0].state, DownloadSrcItemState_e::Success);
    QCOMPARE(q.items[1].state, DownloadSrcItemState_e::Wait);
    QCOMPARE(page.currentIndex(), 1);

    page.start();
    QCOMPARE(page.state(), 1);
    page.pause();
    // The item that start took up may finish first, so clear meets a queue that has stopped.
    runToEnd();
    // cleared while paused: no rows and no bar
    page.clear();
    QVERIFY(!page.hasItems());
    QCOMPARE(page.list()->count(), 0);
    QCOMPARE(page.currentIndex(), -1);
    QCOMPARE(page.state(), 0);
}

void DownloadPageTest::menuOpensTheDownloadFolder()
{
    MyDownloadConfig_c config = m_store->downloadConfig.value();
    config.basePath = m_base;
    m_store->downloadConfig.set(config);
    WvnDownloadSrcPage page(m_store.get(), nullptr, nullptr, nullptr);
    const QString folder = page.downloadFolder();
    QVERIFY2(folder.endsWith(QStringLiteral("/music/")), qPrintable(folder));
    page.init();
    QStringList opened;
    WvnDownloadSrcPage::setFolderOpener([&](const QString &f) { opened << f; });
    MyListMenuItem_c ownEntry;
    ownEntry.title = QStringLiteral("own");
    // The caller's entry is passed in to check that the page puts its own entry in front and keeps
    // the other.
    const auto entries = wait(page.onMenuTap({ownEntry}, false));
    QVERIFY(entries.has_value());
    QCOMPARE(entries->size(), 2);
    QCOMPARE(entries->first().title, QStringLiteral("下载位置"));
    QCOMPARE(entries->first().depict, folder);
    QCOMPARE(entries->at(1).title, QStringLiteral("own"));
    entries->first().action();
    QCOMPARE(opened, QStringList{folder});
    // The test makes no such folder itself, so it has to exist by the time the opener is given its
    // path.
    QVERIFY(QFileInfo(folder).isDir());
}

void DownloadPageTest::queueOutlivesThePage()
{
    DownloadSrcController &q = queue();
    {
        // The block destroys the page while its song is still on the queue, as no clock time has
        // passed since it was added.
        WvnDownloadSrcPage page(m_store.get(), nullptr, nullptr, nullptr);
        page.init();
        q.addDownloadSongList({song(QStringLiteral("one"), m_audio)});
    }
    // the page's callbacks stay on the queue and reach nothing
    q.addDownloadSongList({song(QStringLiteral("two"), m_audio)});
    runToEnd();
    QCOMPARE(q.items[1].state, DownloadSrcItemState_e::Success);

    // the notice's "查看" opens the page through the queue's handler
    MyPopup::get().resetForTests();
    int views = 0;
    q.onView = [&] { ++views; };
    MySnackBar *bar = nullptr;
    // The connection must be made before the next song is added, because the bar is expected as
    // soon as that call returns.
    connect(&MyPopup::get(), &MyPopup::snackBarQueued, this, [&](MySnackBar *b) { bar = b; });
    q.addDownloadSongList({song(QStringLiteral("three"), m_audio)});
    QVERIFY(bar);
    QCOMPARE(bar->buttonText(), QStringLiteral("查看"));
    // The bar is announced when queued and can be shown later, so the clock is moved up to 5000 ms
    // until it is, and only then is the button pressed.
    for (int i = 0; i < 50 && bar->state() != MySnackBar::State::Shown; ++i)
        m_clock->advance(100);
    bar->pressButton();
    QCOMPARE(views, 1);
    // The third song is still on the queue, so it is run to its end before cleanup destroys the
    // store.
    runToEnd();
}

WVN_TEST_MAIN(DownloadPageTest)
#include "download_page_test.moc"
