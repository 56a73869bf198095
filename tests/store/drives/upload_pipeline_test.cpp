// test-label: drives
#include "support/test_support.h"
#include "support/wait.h"

#include "quillon/manager/popup.h"
#include "store/drives/upload_pipeline.h"
#include "support/file_fixture.h"

#include <QMap>
#include <QSignalSpy>

namespace {

// A drive that keeps its files in memory, side by side like a cloud drive (every
// write gets a new id), records what it was asked, and can hold a song's transfer
// open until the pipeline cancels it.
class RecordingDrive : public IUploadDrive {
public:
    // Any stored object, info.json included. Several may share a name, since the id is the key.
    struct File {
        QString name;
        QByteArray bytes;
    };
    QMap<QString, File> files; // by id
    QStringList calls;
    QSet<QString> failNames;     // song files whose put fails
    QString holdName;            // this song's put waits for its cancel token
    std::function<void(const SongFile &)> beforeSend; // what happens to the file just before it goes
    QStringList removed;         // files taken back
    // True while uploadSongFile() sits in its wait, so a test knows the moment at which a pause
    // cuts a transfer.
    bool holding = false;
    bool infoEverAbsent = false; // after the first song-info file went in
    // Matters only while an info file exists; without one, readSongsInfo() returns before looking
    // at it.
    bool unreadableInfo = false;
    // Raised before each use, so ids start at 1 and the key "0" stays free for files that a test
    // plants by hand.
    int nextId = 0;

    // More than one id can come back, because a new info file is put beside the old one before the
    // old one is removed.
    QStringList infoIds() const
    {
        QStringList out;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            if (it->name == "info.json")
                out << it.key();
        return out;
    }
    // Run after putSongsInfo() and removeSongsInfo() have changed the files. hadInfo remembers
    // that an info file existed, so a folder that starts without one is no absence; only going
    // from some to none sets infoEverAbsent, which then stays set.
    void watchInfo()
    {
        if (hadInfo && infoIds().isEmpty())
            infoEverAbsent = true;
        hadInfo = hadInfo || !infoIds().isEmpty();
    }
    // Reads the last info file in key order. No file at all and JSON that doesn't parse both give
    // an empty list.
    QList<SongEntity_c> infoSongs() const
    {
        const QStringList ids = infoIds();
        return ids.isEmpty() ? QList<SongEntity_c>()
                             : SongEntity_c::listFromJsonStr(QString::fromUtf8(files[ids.last()].bytes)).value_or(QList<SongEntity_c>());
    }

    QCoro::Task<std::optional<MySrcPlain_c>> uploadIconFile(QString name, QByteArray bytes, MyProgressFn) override
    {
        // Logged as "icon" and not as "put", so the tests' filters on "put" don't count icons.
        calls << "icon " + name;
        files.insert(QString::number(++nextId), File{name, bytes});
        co_return MySrcPlain_c(QString::number(nextId), MySrcInfo_c(MySrcType_e::AliDrive));
    }
    // An empty Uploaded means that nothing arrived, whether the transfer was cut by a pause or
    // failed. The call is logged before either case is looked at, so calls counts attempts and not
    // successes.
    QCoro::Task<Uploaded> uploadSongFile(SongFile file, MyCancelToken cancel, MyProgressFn progress) override
    {
        calls << "put " + file.fileName;
        if (file.fileName == holdName) {
            holding = true;
            // Looks at the token every 5 ms. The co_await hands control back in between, so the
            // test can go on and pause the pipeline.
            while (!cancel.isCancelled())
                co_await Clock::sleep(std::chrono::milliseconds(5));
            holding = false;
            // Holds one time only: the next attempt at the same song has to go through.
            holdName.clear();
            co_return Uploaded{};
        }
        if (failNames.contains(file.fileName))
            co_return Uploaded{};
        // Comes before the file is read, so bytes that the hook rewrites are the ones that go up,
        // while the digests in SongFile were taken earlier.
        if (beforeSend)
            beforeSend(file);
        const std::unique_ptr<QIODevice> in = file.open();
        // A null device is taken as an empty file here, not as a failed transfer.
        const QByteArray bytes = in ? in->readAll() : QByteArray();
        progress(bytes.size(), bytes.size());
        const QString id = QString::number(++nextId);
        files.insert(id, File{file.fileName, bytes});
        // Size and digests are copied from SongFile and not taken from the bytes read;
        // holdsRecorded() later compares this size with what is stored.
        SongAudioSrcInfo_c info(MySrcType_e::AliDrive, file.size);
        info.hash_md5 = file.md5;
        info.hash_sha1 = file.sha1;
        info.fileName = file.fileName;
        co_return Uploaded{SongAudioSrc_c(id, info), id};
    }
    // An id that is gone and bytes of another length both count as not held. The content is not
    // compared.
    QCoro::Task<bool> holdsRecorded(SongAudioSrc_c recorded) override
    {
        const auto it = files.constFind(recorded.src);
        co_return it != files.constEnd() && it->bytes.size() == recorded.info->size;
    }
    QCoro::Task<> removeUploaded(QString id) override
    {
        removed << id;
        files.remove(id);
        co_return;
    }
    bool hasSongsInfo() const override { return true; }
    QCoro::Task<DriveSongsInfo_c> readSongsInfo() override
    {
        calls << "read info";
        DriveSongsInfo_c r;
        // Filled in before the state is settled, so even an unreadable info file is reported as
        // being there.
        r.fileIds = infoIds();
        if (r.fileIds.isEmpty())
            co_return r;
        if (unreadableInfo) {
            r.state = DriveSongsInfo_c::State::Unreadable;
            co_return r;
        }
        r.state = DriveSongsInfo_c::State::Read;
        r.songs = infoSongs();
        co_return r;
    }
    // Adds a file next to the earlier one instead of overwriting it. The folder thus holds two
    // info files until removeSongsInfo() is called, and that order is what infoFileNeverAbsent()
    // relies on.
    QCoro::Task<std::optional<QString>> putSongsInfo(QByteArray json) override
    {
        calls << "put info";
        files.insert(QString::number(++nextId), File{"info.json", json});
        watchInfo();
        co_return QString::number(nextId);
    }
    QCoro::Task<bool> removeSongsInfo(QStringList ids) override
    {
        calls << "remove info " + ids.join(',');
        for (const QString &id : ids)
            files.remove(id);
        watchInfo();
        co_return true;
    }

private:
    bool hadInfo = false;
};

// Every song made here has the id 1000000, so the queue can only tell them apart by their source
// path. Without a name given, the name is left empty for the pipeline to fill in.
SongEntity_c localSong(const QString &path, const QString &name = {}, const QString &artist = {})
{
    SongEntity_c s(1000000, name, artist);
    s.audio = {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))};
    return s;
}

// Sets createdLyrics alone. Its empty list means "loaded, none there" and lets the run go on,
// whereas an empty optional pauses it, as lyricsUnavailablePauses() shows.
UploadSteps quietSteps()
{
    UploadSteps s;
    s.createdLyrics = []() -> QCoro::Task<std::optional<QList<LyricEntity_c>>> { co_return QList<LyricEntity_c>(); };
    return s;
}

using S = OutDriveUploadItemState_e;

QList<S> states(const OutDriveUploadController_c &c)
{
    QList<S> out;
    for (const auto &item : c.uploadList())
        out << item.state;
    return out;
}

} // namespace

class UploadPipelineTest : public QObject {
    Q_OBJECT
private slots:
    void init() { MyPopup::get().resetForTests(); }
    void queuesOnceAndUploadsInOrder();
    void failedPutGoesOn();
    void pauseMidItemWaits();
    void knownDigestIsNotSentAgain();
    void sameNamesOfOneQueueStayApart();
    void changedWhileSendingFails();
    void twoRunsKeepEachOthersRecords();
    void infoFileNeverAbsent();
    void unreadableInfoIsKept();
    void sameLyricIsCreatedOnce();
    void lyricsUnavailablePauses();
    void missingFileFails();

private:
    // Qt Test runs all test functions on one object, so they share this directory, and files such
    // as a.mp3 are written again by several of them.
    QTemporaryDir m_dir;
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.path() + "/" + name;
        writeTestFile(path, bytes);
        return path;
    }
    // The spy is set up before start() so that a run which ends at once isn't missed. A timeout
    // marks the test as failed but returns only from this helper; the caller's next lines still
    // run.
    static void runToEnd(OutDriveUploadController_c &c)
    {
        QSignalSpy ended(&c, &OutDriveUploadController_c::runEnded);
        c.start();
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
    }
};

void UploadPipelineTest::queuesOnceAndUploadsInOrder()
{
    auto drive = std::make_shared<RecordingDrive>();
    QList<QString> successes;
    int ends = 0;
    // The second argument is called when a run ends, the third for a song that was sent, with its
    // queue item and its new drive entry.
    OutDriveUploadController_c c(drive, [&ends](OutDriveUploadController_c &) { ++ends; },
        [&successes](OutDriveUploadEntity_c item, MyDirEntity_c entry) -> QCoro::Task<> {
            successes << entry.song->name + "|" + item.song.artist;
            co_return;
        }, quietSteps());
    const QString a = file("a.mp3", "aaa"), b = file("b.flac", "bbbb");
    // the same source twice in one call, then again in a second call: queued once
    c.addUploadSongList({localSong(a, "晴天", "周杰伦"), localSong(a), localSong(b)});
    c.addUploadSongList({localSong(b, "other")});
    c.addUploadSongList({SongEntity_c(1, "no source", "")});
    // Five songs went in; two repeat a source and one has none. The first one with a source wins,
    // so b.flac keeps its empty name and "other" is dropped.
    QCOMPARE(c.count(), 2);
    // The index is -1 before the first start and ends at the item count, one past the last item,
    // as the 2 below shows.
    QCOMPARE(c.nowIndex(), -1);
    wait(c.initDo());
    runToEnd(c);
    QCOMPARE(states(c), (QList<S>{S::Success, S::Success}));
    QCOMPARE(c.uploadState(), OutDriveUploadState_e::Stop);
    QCOMPARE(c.nowIndex(), 2);
    QCOMPARE(ends, 1);
    // a song without a name takes its file's base name
    QCOMPARE(successes, (QList<QString>{"晴天|周杰伦", "b|"}));
    QCOMPARE(c.noticeText(), QStringLiteral("正在上传：2/2"));
    c.start(); // stopped is final
    QCOMPARE(c.uploadState(), OutDriveUploadState_e::Stop);
}

void UploadPipelineTest::failedPutGoesOn()
{
    auto drive = std::make_shared<RecordingDrive>();
    drive->failNames = {"b.mp3"};
    OutDriveUploadController_c c(drive, {}, {}, quietSteps());
    c.addUploadSongList({localSong(file("a.mp3", "1")), localSong(file("b.mp3", "22")), localSong(file("c.mp3", "333"))});
    wait(c.initDo());
    runToEnd(c);
    QCOMPARE(states(c), (QList<S>{S::Success, S::Faild, S::Success}));
    QCOMPARE(c.uploadState(), OutDriveUploadState_e::Stop); // a failed item does not hold the queue
    // the song-info file holds the two that went up
    QCOMPARE(drive->infoSongs().size(), 2);
}

void UploadPipelineTest::pauseMidItemWaits()
{
    auto drive = std::make_shared<RecordingDrive>();
    drive->holdName = "b.mp3";
    int ends = 0;
    OutDriveUploadController_c c(drive, [&ends](OutDriveUploadController_c &) { ++ends; }, {}, quietSteps());
    c.addUploadSongList({localSong(file("a.mp3", "1")), localSong(file("b.mp3", "22")), localSong(file("c.mp3", "333"))});
    wait(c.initDo());
    c.start();
    // The pause has to hit an open transfer, so the test waits for the drive to report it; a.mp3
    // is through by then.
    QTRY_VERIFY_WITH_TIMEOUT(drive->holding, 20000);
    QCOMPARE(c.nowIndex(), 1);
    QCOMPARE(c.currentItemState(), S::UPloadingFile);
    c.pause();
    // A pause ends the run as well, so the end callback comes although two songs are still
    // waiting.
    QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 20000);
    // the cut item waits at its place; the song-info file has the song done so far
    QCOMPARE(states(c), (QList<S>{S::Success, S::Wait, S::Wait}));
    QCOMPARE(c.nowIndex(), 1);
    QCOMPARE(c.uploadState(), OutDriveUploadState_e::Pause);
    QCOMPARE(drive->infoSongs().size(), 1);
    // resumed, it starts again at that item
    runToEnd(c);
    QCOMPARE(states(c), (QList<S>{S::Success, S::Success, S::Success}));
    // One put that was cut and one from the beginning after the resume.
    QCOMPARE(drive->calls.filter("put b.mp3").size(), 2);
    QCOMPARE(drive->infoSongs().size(), 3);
}

void UploadPipelineTest::knownDigestIsNotSentAgain()
{
    auto drive = std::make_shared<RecordingDrive>();
    QList<QString> entries;
    OutDriveUploadController_c c(drive, {}, [&entries](OutDriveUploadEntity_c, MyDirEntity_c e) -> QCoro::Task<> {
        entries << e.name;
        co_return;
    }, quietSteps());
    // two paths with the same bytes: the second is the same file
    c.addUploadSongList({localSong(file("one.mp3", "same")), localSong(file("copy.mp3", "same"))});
    wait(c.initDo());
    runToEnd(c);
    QCOMPARE(states(c), (QList<S>{S::Success, S::Success}));
    // The first filter takes the puts, the second drops "put info" from them.
    QCOMPARE(drive->calls.filter("put ").filter(".mp3").size(), 1);
    // The copy ends in Success but brings no second entry, since nothing new lies on the drive.
    QCOMPARE(entries, QList<QString>{"one.mp3"});

    // a later queue over the same folder reads the digests from the song-info file:
    // not sent while the drive still holds the recorded file
    const auto runAgain = [&] {
        // A new controller each time, because one that has stopped can't be started again. It
        // knows the digest only from the info file.
        OutDriveUploadController_c again(drive, {}, {}, quietSteps());
        again.addUploadSongList({localSong(file("third.mp3", "same"))});
        wait(again.initDo());
        runToEnd(again);
        return states(again);
    };
    QCOMPARE(runAgain(), QList<S>{S::Success});
    QCOMPARE(drive->calls.filter("put third.mp3").size(), 0);
    // Recognising the file adds no second record for it.
    QCOMPARE(drive->infoSongs().size(), 1);
    // gone from the drive (removed here or elsewhere): "成功" only once it is there again
    const QString recorded = drive->infoSongs().first().audio.first().src;
    // Taken out directly, without the pipeline knowing: the info file still names this id, but
    // holdsRecorded() now answers false.
    drive->files.remove(recorded);
    QCOMPARE(runAgain(), QList<S>{S::Success});
    QCOMPARE(drive->calls.filter("put third.mp3").size(), 1);
    // The old record stays and the new upload adds its own behind it, so the last one is the one
    // whose file exists.
    QCOMPARE(drive->infoSongs().size(), 2);
    QVERIFY(drive->files.contains(drive->infoSongs().last().audio.first().src));
}

void UploadPipelineTest::sameNamesOfOneQueueStayApart()
{
    auto drive = std::make_shared<RecordingDrive>();
    OutDriveUploadController_c c(drive, {}, {}, quietSteps());
    QDir(m_dir.path()).mkpath("cd1");
    QDir(m_dir.path()).mkpath("cd2");
    // The third file is really called "01 (1).mp3", but the second has been given that name by
    // then, so it moves on to "01 (2).mp3".
    c.addUploadSongList({localSong(file("cd1/01.mp3", "first disc")), localSong(file("cd2/01.mp3", "second disc")),
                         localSong(file("cd2/01 (1).mp3", "a third"))});
    wait(c.initDo());
    runToEnd(c);
    QCOMPARE(drive->calls.filter("put ").filter(".mp3"),
             (QStringList{"put 01.mp3", "put 01 (1).mp3", "put 01 (2).mp3"}));
    QStringList files;
    for (const SongEntity_c &s : drive->infoSongs())
        files << s.audio.first().info->fileName.value_or(QString());
    QCOMPARE(files, (QStringList{"01.mp3", "01 (1).mp3", "01 (2).mp3"}));
}

void UploadPipelineTest::changedWhileSendingFails()
{
    auto drive = std::make_shared<RecordingDrive>();
    const QString path = file("live.mp3", "digested bytes");
    // rewritten in place at the same size after the digests were taken
    drive->beforeSend = [](const IUploadDrive::SongFile &f) {
        // Both texts are 14 bytes long, so a comparison of sizes alone would not notice the
        // change.
        if (f.path.endsWith("live.mp3"))
            writeTestFile(f.path, "DIGESTED BYTES");
    };
    OutDriveUploadController_c c(drive, {}, {}, quietSteps());
    c.addUploadSongList({localSong(path), localSong(file("calm.mp3", "calm"))});
    wait(c.initDo());
    runToEnd(c);
    QCOMPARE(states(c), (QList<S>{S::Faild, S::Success}));
    QCOMPARE(drive->removed.size(), 1); // what went up of it is taken back
    // The record is that of calm.mp3; the song that changed leaves none.
    QCOMPARE(drive->infoSongs().size(), 1);
    // unchanged, it goes
    drive->beforeSend = {};
    drive->removed.clear();
    OutDriveUploadController_c again(drive, {}, {}, quietSteps());
    // The file still holds the rewritten bytes. The new queue takes its digests afresh, so they
    // match what is sent.
    again.addUploadSongList({localSong(path)});
    wait(again.initDo());
    runToEnd(again);
    QCOMPARE(states(again), QList<S>{S::Success});
    QVERIFY(drive->removed.isEmpty());
}

void UploadPipelineTest::twoRunsKeepEachOthersRecords()
{
    auto drive = std::make_shared<RecordingDrive>();
    // both read the folder's song-info file before either wrote it
    OutDriveUploadController_c a(drive, {}, {}, quietSteps()), b(drive, {}, {}, quietSteps());
    a.addUploadSongList({localSong(file("ra.mp3", "a"), "甲")});
    b.addUploadSongList({localSong(file("rb.mp3", "b"), "乙")});
    wait(a.initDo());
    wait(b.initDo());
    runToEnd(a);
    // When b was prepared the folder had no records. For 甲 to survive, b has to take in what a
    // wrote in the meantime before it puts its own info file.
    runToEnd(b);
    QStringList names;
    for (const SongEntity_c &s : drive->infoSongs())
        names << s.name;
    QCOMPARE(names, (QStringList{"甲", "乙"}));
}

void UploadPipelineTest::infoFileNeverAbsent()
{
    auto drive = std::make_shared<RecordingDrive>();
    // an earlier upload left a song-info file
    const QString before = SongEntity_c::listToJsonStr({SongEntity_c(-1, "old", "x")});
    drive->files.insert("0", {"info.json", before.toUtf8()});
    // The insert above went past putSongsInfo(), so the watcher is told here that an info file
    // exists from the start.
    drive->watchInfo();
    // One song fails in each run, so the info file is also kept up when a queue is only partly
    // successful.
    drive->failNames = {"bad.mp3"};
    // The second round starts from the info file that the first one wrote, so records have to add
    // up across runs.
    for (int run = 0; run < 2; ++run) {
        OutDriveUploadController_c c(drive, {}, {}, quietSteps());
        c.addUploadSongList({localSong(file(QStringLiteral("s%1.mp3").arg(run), QByteArray::number(run))),
                             localSong(file("bad.mp3", "bad"))});
        wait(c.initDo());
        runToEnd(c);
    }
    QVERIFY(!drive->infoEverAbsent);
    QCOMPARE(drive->infoIds().size(), 1); // the old ones went, after the new one was there
    const int put = drive->calls.lastIndexOf("put info");
    // The removal must be the very next call after the last put. value() gives an empty string
    // past the end of the log, so a put with no removal behind it fails the check instead of
    // reading out of range.
    QVERIFY(put >= 0 && drive->calls.value(put + 1).startsWith("remove info"));
    QStringList names;
    for (const SongEntity_c &s : drive->infoSongs())
        names << s.name;
    QCOMPARE(names, (QStringList{"old", "s0", "s1"}));
}

void UploadPipelineTest::unreadableInfoIsKept()
{
    auto drive = std::make_shared<RecordingDrive>();
    drive->files.insert("0", {"info.json", "not json"});
    drive->unreadableInfo = true;
    OutDriveUploadController_c c(drive, {}, {}, quietSteps());
    c.addUploadSongList({localSong(file("u.mp3", "u"))});
    wait(c.initDo());
    runToEnd(c);
    // still unreadable at the end: the file stays as it was rather than lose its records
    QCOMPARE(drive->infoIds(), QStringList{"0"});
    QCOMPARE(drive->calls.filter("put info").size(), 0);
}

void UploadPipelineTest::sameLyricIsCreatedOnce()
{
    auto drive = std::make_shared<RecordingDrive>();
    UploadSteps steps = quietSteps();
    LyricSrcEntity_c lyric;
    lyric.lrc << LyricSrcItemEntity_c{1.0, QStringLiteral("第一行")};
    int added = 0;
    // Finds the same lyric whatever song is asked about, which sets up the duplicate.
    steps.findLyric = [lyric](SongAudioSrc_c) -> QCoro::Task<std::optional<LyricSrcEntity_c>> { co_return lyric; };
    steps.addLyric = [&added](LyricEntity_c record) -> QCoro::Task<std::optional<qint64>> {
        ++added;
        // The id of the record just created; it comes back as the text "77" in each song's
        // lyric.src.
        co_return 77;
    };
    QList<QString> bindings;
    OutDriveUploadController_c c(drive, {}, [&bindings](OutDriveUploadEntity_c, MyDirEntity_c e) -> QCoro::Task<> {
        bindings << e.song->lyric.src;
        co_return;
    }, steps);
    c.addUploadSongList({localSong(file("l1.mp3", "1")), localSong(file("l2.mp3", "2"))});
    wait(c.initDo());
    runToEnd(c);
    // The second song finds the record made for the first, so there is one creation and two
    // bindings to it.
    QCOMPARE(added, 1);
    QCOMPARE(bindings, (QList<QString>{"77", "77"}));
}

void UploadPipelineTest::lyricsUnavailablePauses()
{
    auto drive = std::make_shared<RecordingDrive>();
    UploadSteps steps;
    // An empty optional is a list that couldn't be loaded. Going on without it would mean not
    // knowing which lyrics already exist.
    steps.createdLyrics = []() -> QCoro::Task<std::optional<QList<LyricEntity_c>>> { co_return std::nullopt; };
    int ends = 0;
    OutDriveUploadController_c c(drive, [&ends](OutDriveUploadController_c &) { ++ends; }, {}, steps);
    c.addUploadSongList({localSong(file("p.mp3", "p"))});
    QSignalSpy toasts(&MyPopup::get(), &MyPopup::toastShown);
    c.start();
    QTRY_COMPARE_WITH_TIMEOUT(c.uploadState(), OutDriveUploadState_e::Pause, 20000);
    // The first argument of the first toast. value() gives an empty result when there was none, so
    // the comparison fails instead of reading out of range.
    QCOMPARE(toasts.value(0).value(0).toString(), QStringLiteral("加载创建的歌词列表失败"));
    QCOMPARE(states(c), QList<S>{S::Wait});
    // "put" also matches "put info", so this rules out the song and the info file alike.
    QVERIFY(drive->calls.filter("put").isEmpty());
    // the run ended: whoever holds the upload's slot is told, and may free it
    QCOMPARE(ends, 1);
    QVERIFY(!c.isRunning());
}

void UploadPipelineTest::missingFileFails()
{
    auto drive = std::make_shared<RecordingDrive>();
    OutDriveUploadController_c c(drive, {}, {}, quietSteps());
    SongEntity_c remote(1, "remote", "");
    remote.audio = {SongAudioSrc_c("https://x/y.mp3", SongAudioSrcInfo_c(MySrcType_e::UrlLink))};
    // Three songs with nothing to send: a path that doesn't exist, a file of zero bytes, and a
    // link instead of a local file. The link is queued because it has a source, unlike the song
    // without one in queuesOnceAndUploadsInOrder().
    c.addUploadSongList({localSong(m_dir.path() + "/gone.mp3"), localSong(file("empty.mp3", "")), remote});
    wait(c.initDo());
    runToEnd(c);
    QCOMPARE(states(c), (QList<S>{S::Faild, S::Faild, S::Faild}));
    // Even with each item failed the queue runs to its end and stops; it doesn't pause.
    QCOMPARE(c.uploadState(), OutDriveUploadState_e::Stop);
}

WVN_TEST_MAIN(UploadPipelineTest)
#include "upload_pipeline_test.moc"
