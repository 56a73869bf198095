// test-label: images
#include "support/test_support.h"
#include "support/wait.h"

#include "database/manager/database.h"
#include "database/sql/song_hash.h"
#include "manager/file_cache_manager.h"
#include "quillon/manager/popup.h"
#include "store/playback/download_src_controller.h"
#include "store/sources/src_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Tests of the queue that saves songs' audio into a folder. A test builds songs with local
// sources, gives the queue a save port that copies real files, adds the songs and lets runToEnd
// move a driven clock until the run is over. It then checks item states, files, progress and call
// counts. The port and the tests share m_saves and m_duringSave, the hook through which a test
// pauses or clears the queue in the middle of a save. The last test takes the queue of a SrcStore
// and also checks lyric files, digest rows and the audio cache.
SongEntity_c song(const QString &name, const QString &artist, const QString &file, qint64 size = 1000)
{
    SongEntity_c s(0, name, artist);
    s.audio = {SongAudioSrc_c(file, SongAudioSrcInfo_c(MySrcType_e::Local, size))};
    return s;
}

} // namespace

// Qt Test runs initTestCase once, and init and cleanup around each test function and each data
// row, so the members below start fresh every time.
class DownloadQueueTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fileNames_data();
    void fileNames();
    void savesIgnoresAndFails();
    void pauseFinishesTheItemThenStops();
    void clearAndQueueWhileRunning();
    void savedSongRecords();

private:
    // Runs the queue on the driven clock until its run ends.
    void runToEnd(DownloadSrcController &queue);
    // A save port copying real files, counting calls; `hold` keeps a copy waiting.
    DownloadSrcController::Ports ports(const QString &base);

    // Installed by raw pointer, so it has to be uninstalled before it is destroyed.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_audio;
    // Counts calls of the save port, those whose copy fails included.
    int m_saves = 0;
    // Runs inside the save port before the copy, while the item is still in progress; empty means
    // no hook.
    std::function<void()> m_duringSave;
};

void DownloadQueueTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

void DownloadQueueTest::init()
{
    // The database is opened once for all tests, so rows of the test before are removed here.
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    m_clock = std::make_unique<ManualClock>();
    Clock::install(m_clock.get());
    MyPopup::get().resetForTests();
    // Replacing the pointer destroys the previous QTemporaryDir, which removes that test's files
    // from disk.
    m_dir = std::make_unique<QTemporaryDir>();
    m_audio = m_dir->filePath(QStringLiteral("a.mp3"));
    QFile f(m_audio);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 4096 bytes are enough, as nothing here decodes audio. The file is closed and flushed when f
    // leaves scope, before a test copies it.
    f.write(QByteArray(4096, 'x'));
    m_saves = 0;
    m_duringSave = nullptr;
}

void DownloadQueueTest::cleanup()
{
    // The order matters: the installed pointer is taken back before reset() destroys the clock it
    // points to.
    Clock::install(nullptr);
    m_clock.reset();
    MyPopup::get().resetForTests();
}

DownloadSrcController::Ports DownloadQueueTest::ports(const QString &base)
{
    DownloadSrcController::Ports p;
    p.basePath = [base]() -> std::optional<QString> {
        // An empty base stands for "no download folder set" and is reported as nullopt, not as an
        // empty path.
        if (base.isEmpty())
            return std::nullopt;
        return base;
    };
    // The parameters are taken by value because a coroutine keeps its own copies of them. The body
    // never awaits, so a save runs from the count to its result in one go.
    p.save = [this](SongAudioSrc_c source, QString target,
                    DownloadSrcController::ProgressFn progress) -> QCoro::Task<std::optional<QString>> {
        ++m_saves;
        if (m_duringSave)
            m_duringSave();
        if (progress)
            progress(50, 100);
        // QFile::copy returns false when the source is missing or the target exists, and it
        // creates no folders. The queue must have made the target's folder by now.
        if (!QFile::copy(source.src, target))
            co_return std::nullopt;
        co_return target;
    };
    return p;
}

void DownloadQueueTest::runToEnd(DownloadSrcController &queue)
{
    // the clock drives the queue's pauses; the database's thread answers meanwhile
    for (int i = 0; i < 1000 && queue.running(); ++i) {
        m_clock->advance(100);
        QTest::qWait(2);
    }
    QVERIFY(!queue.running());
}

void DownloadQueueTest::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("file");
    QTest::newRow("slash and colon dropped") << "AC/DC" << "a:b" << qint64(100) << "ACDC - ab.mp3";
    // Ten characters are dropped here, the dot among them, which leaves "xy".
    QTest::newRow("every refused character") << "x*?:\"<>|./\\y" << "z" << qint64(100) << "xy - z.mp3";
    // 12 * 1024 * 1024 = 12582912 is the first size that gives flac; the next row, at 12582911,
    // still gives mp3.
    QTest::newRow("12 MiB is lossless") << "s" << "a" << qint64(12582912) << "s - a.flac";
    QTest::newRow("one byte less is not") << "s" << "a" << qint64(12582911) << "s - a.mp3";
    QTest::newRow("Chinese stays") << "晴天" << "周杰伦" << qint64(-1) << "晴天 - 周杰伦.mp3";
}

void DownloadQueueTest::fileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, artist);
    QFETCH(qint64, size);
    QFETCH(QString, file);
    // The source is a.mp3 in every row, so a flac result can come only from the size, not from the
    // source's file name.
    const SongEntity_c s = song(name, artist, m_audio, size);
    QCOMPARE(DownloadSrcController::fileBaseName(s) + u'.' + DownloadSrcController::extensionFor(s.audio.first()), file);
}

void DownloadQueueTest::savesIgnoresAndFails()
{
    DownloadSrcController queue;
    const QString base = m_dir->filePath(QStringLiteral("down"));
    queue.setPorts(ports(base));
    QList<int> progress;
    queue.onProgress = [&](int, int value, int total) {
        QCOMPARE(total, 100);
        progress << value;
    };
    SongEntity_c noSource(0, QStringLiteral("empty"), QStringLiteral("x"));
    // This song has a source entry but no file behind it, so it reaches the save port and fails
    // there. The song above has no source and fails before the port.
    SongEntity_c missing = song(QStringLiteral("gone"), QStringLiteral("x"), m_dir->filePath(QStringLiteral("nope.mp3")));
    const SongEntity_c s = song(QStringLiteral("a/b"), QStringLiteral("c"), m_audio);
    QStringList notices;
    const auto listening = connect(&MyPopup::get(), &MyPopup::snackBarQueued, this,
                                   [&](MySnackBar *bar) { notices << bar->title(); });
    queue.addDownloadSongList({s, s, noSource, missing});
    // Adding starts the run at once: the state has changed before the clock moves.
    QCOMPARE(queue.state(), DownloadSrcState_e::Downloading);
    runToEnd(queue);

    QList<DownloadSrcItemState_e> states;
    for (const auto &item : queue.items)
        states << item.state;
    QCOMPARE(states, (QList<DownloadSrcItemState_e>{DownloadSrcItemState_e::Success, DownloadSrcItemState_e::Ignore,
                                                   DownloadSrcItemState_e::Faild, DownloadSrcItemState_e::Faild}));
    QVERIFY(QFileInfo(base + QStringLiteral("/music/ab - c.mp3")).isFile());
    QCOMPARE(QFileInfo(base + QStringLiteral("/music/ab - c.mp3")).size(), 4096);
    QCOMPARE(m_saves, 2); // the second copy of s found the file; the song without a source was not tried
    // The port reports 50 of 100, which arrives as 45 on the item's own scale. Only the first five
    // values are compared, since later items report into the same list.
    QCOMPARE(progress.mid(0, 5), (QList<int>{0, 5, 10, 45, 100}));
    // A run that reaches the end also rests in Pause, with the index one past the last item: 4 for
    // four songs.
    QCOMPARE(queue.state(), DownloadSrcState_e::Pause);
    QCOMPARE(queue.currentIndex(), 4);
    // The handler writes to a local list, so it is cut off before that list goes away.
    disconnect(listening);
    // One notice per added list, counting all four songs, the repeated and the failing ones too.
    QCOMPARE(notices, QStringList{QStringLiteral("已添加下载4首")});

    // without a download folder every item fails and nothing is written
    DownloadSrcController none;
    none.setPorts(ports(QString()));
    none.addDownloadSongList({song(QStringLiteral("n"), QStringLiteral("m"), m_audio)});
    runToEnd(none);
    QCOMPARE(none.items.first().state, DownloadSrcItemState_e::Faild);
    // Still 2 from the first queue: without a folder the port is not even called.
    QCOMPARE(m_saves, 2);
}

void DownloadQueueTest::pauseFinishesTheItemThenStops()
{
    DownloadSrcController queue;
    queue.setPorts(ports(m_dir->filePath(QStringLiteral("down"))));
    // The pause arrives in the middle of saving "one". That item must still finish, and only "two"
    // is held back.
    m_duringSave = [&] { queue.pause(); };
    queue.addDownloadSongList({song(QStringLiteral("one"), QStringLiteral("x"), m_audio),
                               song(QStringLiteral("two"), QStringLiteral("x"), m_audio)});
    runToEnd(queue);
    QCOMPARE(queue.items[0].state, DownloadSrcItemState_e::Success);
    QCOMPARE(queue.items[1].state, DownloadSrcItemState_e::Wait);
    // The index has already moved past the finished item, which is why start() can go on with
    // "two".
    QCOMPARE(queue.currentIndex(), 1);
    QCOMPARE(queue.state(), DownloadSrcState_e::Pause);

    // the next start begins with the following item
    m_duringSave = nullptr;
    queue.start();
    runToEnd(queue);
    QCOMPARE(queue.items[1].state, DownloadSrcItemState_e::Success);
    // One save per song: the restart did not save "one" again.
    QCOMPARE(m_saves, 2);
}

void DownloadQueueTest::clearAndQueueWhileRunning()
{
    DownloadSrcController queue;
    queue.setPorts(ports(m_dir->filePath(QStringLiteral("down"))));
    int runs = 0;
    queue.onFinish = [&](DownloadSrcController *) { ++runs; };
    queue.addDownloadSongList({song(QStringLiteral("one"), QStringLiteral("x"), m_audio)});
    // queued while the first item waits: appended to the same run
    queue.addDownloadSongList({song(QStringLiteral("two"), QStringLiteral("x"), m_audio)});
    runToEnd(queue);
    // A single finish call for both songs shows that the second add joined the run instead of
    // starting its own.
    QCOMPARE(runs, 1);
    QCOMPARE(m_saves, 2);

    queue.clearUploadList();
    // A cleared queue has index -1, unlike a finished one, whose index equals the item count, as
    // in the check for 1 below.
    QCOMPARE(queue.currentIndex(), -1);
    QVERIFY(queue.items.isEmpty());
    queue.addDownloadSongList({song(QStringLiteral("three"), QStringLiteral("x"), m_audio)});
    runToEnd(queue);
    QCOMPARE(queue.items.first().state, DownloadSrcItemState_e::Success);
    QCOMPARE(queue.currentIndex(), 1);

    // cleared while an item is saved: nothing of the old run lands on new items
    m_duringSave = [&] { queue.clearUploadList(); };
    queue.addDownloadSongList({song(QStringLiteral("four"), QStringLiteral("x"), m_audio)});
    runToEnd(queue);
    QVERIFY(queue.items.isEmpty());
    // Had the old run still advanced after the clear, the index would no longer be -1.
    QCOMPARE(queue.currentIndex(), -1);
    QCOMPARE(queue.state(), DownloadSrcState_e::Pause);
}

void DownloadQueueTest::savedSongRecords()
{
    // the source store's own queue: its audio cache records the copies
    SrcStore store;
    DownloadSrcController &queue = *store.getDownloadController();
    const QString base = m_dir->filePath(QStringLiteral("down"));
    DownloadSrcController::Ports p = ports(base);
    QList<QString> asked;
    // Asked once per saved song, in queue order; the names are noted to check that.
    p.findLyric = [&asked](SongEntity_c song, SongAudioSrc_c) -> QCoro::Task<LyricSearchResult_c> {
        asked << song.name;
        LyricSearchResult_c found;
        if (song.name == QStringLiteral("plain"))
            co_return found; // no lyric: no file
        LyricSrcEntity_c lyric;
        lyric.lrc = {{1.0, QStringLiteral("第一行")}, {2.5, QStringLiteral("第二行")}};
        found.src = lyric;
        // The 0.5 is the binding's offset in seconds, so the lines at 1.0 and 2.5 are written as
        // 1.50 and 3.00.
        found.lyricSrc = SongLyricSrc_c(QStringLiteral("7"), SongAppendLyricInfo_c(MySrcType_e::Undefined, 0.5));
        co_return found;
    };
    queue.setPorts(p);
    QList<int> progress;
    queue.onProgress = [&](int, int value, int) { progress << value; };
    QStringList toasts;
    const auto listening = connect(&MyPopup::get(), &MyPopup::toastShown, this, [&](const QString &t) { toasts << t; });

    // its own source, so its cache entry is its own
    const QString own = m_dir->filePath(QStringLiteral("h.mp3"));
    QVERIFY(QFile::copy(m_audio, own));
    SongEntity_c hashed = song(QStringLiteral("晴天"), QStringLiteral("周杰伦"), own, 4096);
    // Made-up digests that do not belong to the file's content. Finding them in the row later
    // shows that they were taken over from the source, not computed.
    hashed.audio.first().info->hash_md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    hashed.audio.first().info->hash_sha1 = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    hashed.audio.first().info->duration = 61000;
    hashed.icon = MySrcPlain_c(QStringLiteral("cover.jpg"), MySrcInfo_c(MySrcType_e::Local));
    const SongEntity_c plain = song(QStringLiteral("plain"), QStringLiteral("x"), m_audio);
    // a folder where the lyric file would go: the audio stays saved, the toast tells
    const SongEntity_c blocked = song(QStringLiteral("blocked"), QStringLiteral("x"), m_audio);
    QVERIFY(QDir().mkpath(base + QStringLiteral("/music/blocked - x.lrc")));
    queue.addDownloadSongList({hashed, plain, blocked});
    runToEnd(queue);
    disconnect(listening);

    for (const auto &item : queue.items)
        QCOMPARE(item.state, DownloadSrcItemState_e::Success);
    QCOMPARE(asked, (QList<QString>{QStringLiteral("晴天"), QStringLiteral("plain"), QStringLiteral("blocked")}));
    // With a lyric port set, 90 is reported between the audio's 45 and the final 100.
    QCOMPARE(progress.mid(0, 6), (QList<int>{0, 5, 10, 45, 90, 100}));

    // the lyric beside the audio, shifted by the binding's offset
    const QString audioFile = base + QStringLiteral("/music/晴天 - 周杰伦.mp3");
    QFile lrc(base + QStringLiteral("/music/晴天 - 周杰伦.lrc"));
    QVERIFY(lrc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(lrc.readAll());
    QVERIFY2(text.contains(QStringLiteral("[00:01.50]第一行")) && text.contains(QStringLiteral("[00:03.00]第二行")),
             qPrintable(text));
    QVERIFY(!QFileInfo::exists(base + QStringLiteral("/music/plain - x.lrc")));
    // One toast, for "blocked" only: a song without a lyric is not a failure.
    QCOMPARE(toasts, QStringList{QStringLiteral("歌词下载失败，可能该歌词名称不合法或没有文件写入权限")});

    // the digest row of the file, only for the source that records one
    QStringList paths{audioFile, base + QStringLiteral("/music/plain - x.mp3")};
    // The answer follows the order of the paths: index 0 is the hashed song, index 1 is "plain".
    const auto rows = wait(SongHashEntityDB::findByPath(paths)).value();
    // value() gives an empty optional for an index outside the list, so a short answer fails here
    // before rows[0] is touched.
    QVERIFY(rows.value(0).has_value());
    QCOMPARE(rows[0]->hash1, QStringLiteral("0123456789abcdef0123456789abcdef"));
    QCOMPARE(rows[0]->hash2, QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
    QCOMPARE(rows[0]->size, 4096);
    QCOMPARE(rows[0]->duration, 61000);
    QCOMPARE(rows[0]->icon, hashed.icon.toString());
    QVERIFY(!rows.value(1).has_value());

    // the audio cache points the source's entry at the saved file, which plays as local
    const qint64 id = WvnFileCacheManager_c::idOfKey(SongEntity_c::audioSrcToKey(hashed.audio.first()));
    const auto entry = wait(store.audioCache().getCacheEntry(id));
    QVERIFY(entry.has_value());
    QCOMPARE(entry->files, QStringList{QFileInfo(audioFile).absoluteFilePath()});
    QCOMPARE(entry->kind, MySrcType_e::Local);
    // reading the entry counts a use without waiting: let it land before the database goes
    QTest::qWait(200);
    QVERIFY(wait(WvnDataBase::songHash().findAll()).has_value());
}

WVN_TEST_MAIN(DownloadQueueTest)
#include "download_queue_test.moc"
