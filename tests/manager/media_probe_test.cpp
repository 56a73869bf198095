// test-label: media
// test-timeout: 600
#include "quillon/util/logger.h"
#include "support/test_support.h"
#include "support/wait.h"

#include "manager/ffmpeg_helper.h"
#include "manager/media_coder.h"
#include "manager/media_probe.h"
#include "support/file_fixture.h"
#include "support/media_fixture.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QString dumped(const std::optional<Json> &j)
{
    return j ? JsonHelper::dump(*j) : QStringLiteral("<none>");
}

// Makes the record that localSong turns into a song. The tool's JSON and the in-process JSON both
// pass through here, so two songs made for one file can differ only by what the probes said.
WvnMediaCoder_c::LocalFile localFile(const QString &path, const std::optional<Json> &json)
{
    const QFileInfo fi(path);
    // The fields are filled by position: path, size, change time in milliseconds, info. The time
    // is that of the last metadata change, not of the last write, and sameAsFfprobe expects the
    // same value in lasted_time.
    WvnMediaCoder_c::LocalFile f{fi.absoluteFilePath(), fi.size(), fi.metadataChangeTime().toMSecsSinceEpoch(),
                                 std::nullopt};
    // Without JSON the info stays absent, which is a different case from an info built on an empty
    // object.
    if (json)
        f.info = WvnMediaInfo_c(*json);
    return f;
}

// Nests the tags as a probe does, {"format":{"tags":{...}}}. There is no "streams" key, so a value
// found through this object can only come from the container's tags.
Json tagsOf(Json tags)
{
    Json j = Json::object();
    j["format"] = Json::object();
    // Moved, not copied: longTagsAreCut passes tags of many megabytes.
    j["format"]["tags"] = std::move(tags);
    return j;
}

} // namespace

// Compares the in-process probe with ffprobe, then checks the readers that work on the JSON. The
// media files are made once in initTestCase and reused; the probe choice and the read limit live
// outside this object, so a slot that changes one has to put it back for the slots after it.
class MediaProbeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameAsFfprobe_data();
    void sameAsFfprobe();
    void manyInOrder();
    void notRegularFiles();
    void readsAreBounded();
    void tagProperty_data();
    void tagProperty();
    void numbers();
    void longTagsAreCut();
    void streamReaders_data();
    void streamReaders();

private:
    // Created in initTestCase; destroying it removes the folder with the files named below.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_cover;
    // Differs from the cover in colour, so a file holding both has two distinct pictures.
    QString m_back;
    // Its title tag is "plain", the same word as its base name.
    QString m_mp3;
    // Has no title tag, so its song can get the name "plain" from the file name alone. The "<cut>"
    // row takes its bytes from here too.
    QString m_flac;
};

// Runs once before the other slots. If a check fails here, Qt Test doesn't run the tests, which
// would otherwise work on files that don't exist.
void MediaProbeTest::initTestCase()
{
    FFMpegHelper::to().initialize();
    m_dir = std::make_unique<QTemporaryDir>();
    m_cover = m_dir->filePath("cover.png");
    m_back = m_dir->filePath("back.png");
    QVERIFY(makePicture(m_cover, "red"));
    QVERIFY(makePicture(m_back, "blue", 32, 32));
    m_mp3 = m_dir->filePath("plain.mp3");
    m_flac = m_dir->filePath("plain.flac");
    QVERIFY(makeMedia(m_mp3, toneInput() + QStringList{"-metadata", "title=plain"}));
    QVERIFY(makeMedia(m_flac, toneInput()));
}

// The coder is one shared object, so the in-process way is set again here whatever the last test
// left behind.
void MediaProbeTest::cleanupTestCase()
{
    WvnMediaCoder_c::to().setLocalProbe(WvnMediaCoder_c::LocalProbe_e::InProcess);
}

// Each row gives a file to make and the song expected from it. Where no title can be read, the
// expected name is the file's name without its extension; an empty artist means that none was
// given.
void MediaProbeTest::sameAsFfprobe_data()
{
    // args: ffmpeg's arguments before the output; "<bytes>" writes `bytes` instead,
    // "<cut>" the first 3000 bytes of a FLAC file
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("bytes");
    // Whether the probes give a JSON object at all, which is not the same as finding sound: the
    // empty FLAC file expects one, the file of noise doesn't.
    QTest::addColumn<bool>("probed");
    QTest::addColumn<QString>("name"); // of the song
    QTest::addColumn<QString>("artist");

    const QStringList tone = toneInput();
    // Goes after the tone's arguments, because "-map 0" means the tone and "-map 1" the picture.
    // With "-c:v copy" the picture is stored as it is instead of being encoded again.
    const QStringList cover{"-i", "<cover>", "-map", "0", "-map", "1", "-c:v", "copy"};
    QTest::newRow("mp3 ID3v2.3, Chinese tags")
        << "v23.mp3"
        << tone + QStringList{"-id3v2_version", "3", "-metadata", "title=晴天", "-metadata", "artist=周杰伦",
                              "-metadata", "album=叶惠美", "-metadata", "track=3"}
        << QByteArray() << true << "晴天" << "周杰伦";
    QTest::newRow("mp3 ID3v2.4, track of a total")
        << "v24.mp3" << tone + QStringList{"-id3v2_version", "4", "-metadata", "title=Four", "-metadata", "track=4/12"}
        << QByteArray() << true << "Four" << "";
    // Two titles in one file: the picture stream is called "Album cover" and the container
    // "Covered". The song must take the container's.
    QTest::newRow("mp3 with a cover")
        << "cover.mp3"
        << tone + cover
               + QStringList{"-id3v2_version", "3", "-metadata:s:v", "title=Album cover", "-metadata:s:v",
                             "comment=Cover (front)", "-metadata", "title=Covered"}
        << QByteArray() << true << "Covered" << "";
    QTest::newRow("flac TITLE") << "upper.flac" << tone + QStringList{"-metadata", "TITLE=Upper"} << QByteArray() << true
                                << "Upper" << "";
    // Here the tone is input 0 and the pictures are inputs 1 and 2, so each needs its own -map to
    // get into the file.
    QTest::newRow("flac, front and back covers")
        << "covers.flac"
        << tone
               + QStringList{"-i", "<cover>", "-i", "<back>", "-map", "0", "-map", "1", "-map", "2", "-c:v", "copy",
                             "-disposition:v", "attached_pic", "-metadata", "title=双封面", "-metadata",
                             "ARTIST=乐队"}
        << QByteArray() << true << "双封面" << "乐队";
    // There is no plain title, so the name comes from the looser match on a key that contains
    // TITLE, the rule that tagProperty checks by itself.
    QTest::newRow("flac TITLESORT only") << "sort.flac" << tone + QStringList{"-metadata", "TITLESORT=Sorted"}
                                         << QByteArray() << true << "Sorted" << "";
    QTest::newRow("ogg vorbis, Title on the stream")
        << "cap.ogg" << tone + QStringList{"-c:a", "libvorbis", "-metadata", "Title=Capital"} << QByteArray() << true
        << "Capital" << "";
    QTest::newRow("opus, title") << "low.opus" << tone + QStringList{"-c:a", "libopus", "-metadata", "title=lower"}
                                 << QByteArray() << true << "lower" << "";
    QTest::newRow("m4a") << "a.m4a"
                         << tone + QStringList{"-c:a", "aac", "-metadata", "title=M4A", "-metadata", "artist=某人"}
                         << QByteArray() << true << "M4A" << "某人";
    // The picture is in the file but no title is, so the name falls back to the file's, here with
    // characters outside ASCII.
    QTest::newRow("m4a with a cover, untitled")
        << "封面.m4a" << tone + cover + QStringList{"-c:a", "aac", "-disposition:v", "attached_pic"} << QByteArray()
        << true << "封面" << "";
    QTest::newRow("wav with INFO tags") << "info.wav" << tone + QStringList{"-metadata", "title=WavTitle"}
                                        << QByteArray() << true << "WavTitle" << "";
    // Both the copied metadata and the ID3v2 header are switched off, which leaves no title. The
    // space inside the file name has to survive in the song's name.
    QTest::newRow("untagged mp3: named after its file")
        << "无标签 song.mp3" << tone + QStringList{"-map_metadata", "-1", "-write_id3v2", "0"} << QByteArray() << true
        << "无标签 song" << "";
    // The file name and the tags name different songs, so the row fails if the file name is
    // preferred to the title.
    QTest::newRow("Chinese file name") << "晴天 - 周杰伦.flac"
                                       << tone + QStringList{"-metadata", "title=七里香", "-metadata", "artist=周杰伦"}
                                       << QByteArray() << true << "七里香" << "周杰伦";
    // a song's header is read by the demuxer its extension names; a file that is not
    // what its name says is probed as the tool would
    QTest::newRow("flac named .mp3") << "flac.mp3" << tone + QStringList{"-f", "flac", "-metadata", "title=伪装"}
                                     << QByteArray() << true << "伪装" << "";
    // longer than a read: the mp3 reader's search for a frame reads it again and again
    QTest::newRow("long flac named .mp3") << "long.mp3" << toneInput(120) + QStringList{"-f", "flac", "-metadata", "title=伪装"}
                                          << QByteArray() << true << "伪装" << "";
    // The reverse of the rows above: MP3 data under a name that promises another container. "-f
    // mp3" overrides the format ffmpeg would pick from the extension.
    QTest::newRow("mp3 named .m4a") << "mp3.m4a" << tone + QStringList{"-f", "mp3", "-metadata", "title=Mislabeled"}
                                    << QByteArray() << true << "Mislabeled" << "";
    QTest::newRow("wav named .ogg") << "wav.ogg" << tone + QStringList{"-f", "wav"} << QByteArray() << true << "wav"
                                    << "";
    QTest::newRow("a format without streams") << "meta.txt" << QStringList{"<bytes>"}
                                              << QByteArray(";FFMETADATA1\ntitle=元数据\n") << true << "元数据" << "";
    // as the tool writes text that is no UTF-8, or a character its decoder refuses
    QTest::newRow("tags that are no UTF-8")
        << "bad.txt" << QStringList{"<bytes>"}
        << QByteArray(";FFMETADATA1\ntitle=a\xff" "b\xef\xbf\xbf" "c\xed\xa0\x80" "坏\nartist=好\xc0\xaf\n") << true
        << QStringLiteral("a\uFFFDb\uFFFDc\uFFFD坏") << QStringLiteral("好\uFFFD");
    // Neither probe gets an object from this, yet sameAsFfprobe still expects a song: a regular
    // file that can't be probed is listed under its file name.
    QTest::newRow("broken: noise") << "broken.mp3" << QStringList{"<bytes>"}
                                   << QByteArray(4000, '\x5a') << false << "broken" << "";
    // Unlike noise, a file of no bytes does give an object, and the in-process probe has to agree
    // with the tool on that too.
    QTest::newRow("broken: empty") << "empty.flac" << QStringList{"<bytes>"} << QByteArray() << true << "empty" << "";
    QTest::newRow("broken: cut short") << "cut.flac" << QStringList{"<cut>"} << QByteArray() << false << "cut" << "";
    // The name has no extension to choose a format by, hence "-f". Read as an option instead of a
    // file, it would make the tool's run go wrong.
    QTest::newRow("hostile name: -i") << "-i" << tone + QStringList{"-f", "mp3", "-metadata", "title=dash"}
                                      << QByteArray() << true << "dash" << "";
    // With no dot in it, the whole text is the song's name. sameAsFfprobe also writes files called
    // "a" and "b", which is what the concat protocol would look for.
    QTest::newRow("hostile name: concat:a|b") << "concat:a|b" << tone + QStringList{"-f", "flac"} << QByteArray()
                                              << true << "concat:a|b" << "";
    QTest::newRow("hostile name: http:") << "http:x.mp3" << tone + QStringList{"-metadata", "title=colon"}
                                         << QByteArray() << true << "colon" << "";
    QTest::newRow("hostile name: a newline") << "a\nb.mp3" << tone + QStringList{"-metadata", "title=nl"}
                                             << QByteArray() << true << "nl" << "";
}

// Every format: the in-process probe gives ffprobe's JSON object, and the song
// records made through either way are the same.
void MediaProbeTest::sameAsFfprobe()
{
    QFETCH(QString, file);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, probed);
    QFETCH(QString, name);
    QFETCH(QString, artist);

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    // The markers count only as the whole list; a list with more in it goes to ffmpeg.
    if (args == QStringList{"<bytes>"}) {
        writeTestFile(path, bytes);
    } else if (args == QStringList{"<cut>"}) {
        writeTestFile(path, fileBytes(m_flac).left(3000));
    } else {
        // replaceInStrings changes args itself and returns it, so the calls can be chained. Rows
        // without a placeholder pass through unchanged.
        args.replaceInStrings("<cover>", m_cover).replaceInStrings("<back>", m_back);
        QVERIFY(makeMedia(path, args));
    }
    // files a protocol or an option would reach instead
    writeTestFile(dir.filePath("a"), "a");
    writeTestFile(dir.filePath("b"), "b");

    // The reference answer. toolInput turns the path into the form the tool is given; the "file:"
    // prefix checked below shows up in both results.
    const std::optional<Json> tool = wait(FFMpegHelper::to().runProbe(FFMpegHelper::toolInput(path)));
    const std::optional<Json> inProcess = WvnMediaProbe_c::probe(path);
    QVERIFY2(tool == inProcess, qPrintable(QStringLiteral("ffprobe: %1\nin process: %2").arg(dumped(tool), dumped(inProcess))));
    // Two absent results are equal as well, so the check above would pass if both probes failed.
    // The row says which outcome is meant.
    QCOMPARE(bool(inProcess), probed);
    if (inProcess) {
        // The reported name keeps its "file:" prefix, so code that reads it must not take it for a
        // bare path.
        QCOMPARE((*inProcess)["format"]["filename"].get<QString>(), QStringLiteral("file:") + path);
        QVERIFY(wait(WvnMediaProbe_c::probeAsync(path)) == inProcess);
    }

    // Worked out once and handed to each localSong call below, so the cover can't be the reason
    // for a difference between the songs.
    const MySrcPlain_c cover = WvnMediaCoder_c::getAudioIconLocalCacheId(SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local)));
    const SongEntity_c fromTool = WvnMediaCoder_c::localSong(localFile(path, tool), cover);
    QVERIFY(WvnMediaCoder_c::localSong(localFile(path, inProcess), cover) == fromTool);
    // the probe cut down to what a record reads makes the same record
    const std::optional<Json> songTags = WvnMediaProbe_c::probeSongTags(path);
    // The reduced probe isn't compared with the full JSON. It has to succeed exactly when
    // probeForSong does and lead to the same song.
    QCOMPARE(bool(songTags), bool(WvnMediaProbe_c::probeForSong(path)));
    QVERIFY(WvnMediaCoder_c::localSong(localFile(path, songTags), cover) == fromTool);
    // Checked on the tool's song alone, since the other records were just found equal to it.
    QCOMPARE(fromTool.name, name);
    QCOMPARE(fromTool.artist, artist);

    // the whole road of a local song, its cover awaited
    const auto song = wait(WvnMediaCoder_c::to().loadLocalSongInfo(path));
    // Holds for the broken rows too: a failed probe leaves a song without media details, not an
    // absent song.
    QVERIFY(song);
    // A copy, because the icon may have to be cleared while fromTool stays as the reference.
    SongEntity_c expected = fromTool;
    if (!WvnMediaCoder_c::readTagPicture(path).readable)
        expected.icon = MySrcPlain_c(); // a file its tag reader cannot read has no cover
    QVERIFY(*song == expected);
    QCOMPARE(song->name, name);
    QCOMPARE(song->info.name, name);
    // The same id is expected in each row, so sid can't be used to tell local songs apart.
    QCOMPARE(song->sid, 1000000);
    QCOMPARE(song->audio.size(), 1);
    QCOMPARE(song->audio[0].src, path);
    QCOMPARE(song->audio[0].info->type, MySrcType_e::Local);
    QCOMPARE(song->audio[0].info->size, QFileInfo(path).size());
    // The source keeps the full file name with its extension, while the song's name drops it.
    QCOMPARE(song->audio[0].info->fileName, std::optional<QString>(file));
    QCOMPARE(song->info.lasted_time, std::optional<qint64>(QFileInfo(path).metadataChangeTime().toMSecsSinceEpoch()));
    // A present zero, which is not the same as an absent value.
    QCOMPARE(song->info.created_time, std::optional<qint64>(0));
}

// A batch gives one result per input, in the order of the inputs. A missing file leaves an empty
// place and a path given twice is answered twice, so callers can match results to paths by index.
void MediaProbeTest::manyInOrder()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.mp3");
    const auto results = wait(WvnMediaProbe_c::probeMany({m_mp3, missing, m_flac, m_mp3}));
    QCOMPARE(results.size(), 4);
    QVERIFY(results[0] == WvnMediaProbe_c::probe(m_mp3));
    QVERIFY(!results[1]);
    // The third result belongs to the FLAC file. Had the missing file been dropped from the list,
    // the last MP3 would stand here.
    QCOMPARE((*results[2])["format"]["format_name"].get<QString>(), QStringLiteral("flac"));
    QVERIFY(results[3] == results[0]);

    // ffprobe as the way for local files makes the same songs
    WvnMediaCoder_c::to().setLocalProbe(WvnMediaCoder_c::LocalProbe_e::Tool);
    const auto byTool = wait(WvnMediaCoder_c::to().loadLocalSongInfos({m_flac, missing, m_mp3}, false));
    // Set back before the second load. Otherwise both lists would come from the tool and comparing
    // them would prove nothing.
    WvnMediaCoder_c::to().setLocalProbe(WvnMediaCoder_c::LocalProbe_e::InProcess);
    const auto songs = wait(WvnMediaCoder_c::to().loadLocalSongInfos({m_flac, missing, m_mp3}, false));
    QVERIFY(songs == byTool);
    QCOMPARE(songs.size(), 3);
    QCOMPARE(songs[0]->name, QStringLiteral("plain")); // the FLAC file is named after its file
    QVERIFY(!songs[1]);
    QCOMPARE(songs[2]->name, QStringLiteral("plain"));
    // The duration is held twice, in the song's info and in its source's info, and the two have to
    // agree.
    QCOMPARE(songs[2]->info.duration, std::optional<qint64>(2000));
    QCOMPARE(songs[2]->audio[0].info->duration, 2000);
    QVERIFY(songs[2]->audio[0].info->quality != MyAudioQuality_e::Undefined);

    // a caller that keeps its list (the files handed in at start) shares it with the workers
    const QStringList held(64, m_mp3);
    // Four rounds of 64 entries make 256 loads. A clash between workers over the shared list need
    // not show in a single round.
    for (int round = 0; round < 4; ++round) {
        const auto many = wait(WvnMediaCoder_c::to().loadLocalSongInfos(held, false));
        QCOMPARE(many.size(), held.size());
        for (const auto &song : many)
            QVERIFY(song && song->audio.size() == 1 && song->audio[0].src == m_mp3);
    }
}

// A pipe would block a worker for ever; neither it nor a folder is opened.
void MediaProbeTest::notRegularFiles()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.mp3");
    // encodeName gives the bytes the system call needs; the temporary array lives until the call
    // has returned, so constData stays valid.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!WvnMediaProbe_c::probe(fifo));
    QVERIFY(!WvnMediaProbe_c::probe(dir.path()));
    QVERIFY(!WvnMediaProbe_c::probe(QString()));
    // No song at all, in contrast to a regular file with unreadable content, which is still listed
    // under its name.
    QVERIFY(!wait(WvnMediaCoder_c::to().loadLocalSongInfo(fifo)));
    QVERIFY(!wait(WvnMediaCoder_c::to().loadLocalSongInfo(dir.path())));
    // the scan's records open the file before they look at it: a pipe must not wait for a writer
    const auto records = wait(WvnMediaCoder_c::to().loadLocalSongInfos({fifo, dir.path(), m_mp3}, false));
    // The refused entries keep their places, and the good file after them is still loaded.
    QCOMPARE(records.size(), 3);
    QVERIFY(!records[0] && !records[1]);
    QVERIFY(records[2] && records[2]->info.duration);
}

// Gigabytes of zeros named .mp3 keep a reader looking for a frame for minutes: the
// probe gives up after a bounded read, and the file is skipped with the reason told.
void MediaProbeTest::readsAreBounded()
{
    QTemporaryDir dir;
    const QString zeros = dir.filePath("zeros.mp3");
    {
        // The inner scope closes the file before a probe opens it.
        QFile f(zeros);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Without the cast, 3 << 30 would overflow a 32-bit int; as qint64 it is 3221225472 bytes.
        QVERIFY(f.resize(qint64(3) << 30)); // sparse: no disk taken
    }
    WvnMediaProbe_c::setReadLimit(qint64(4) << 20);
    // The limit applies to the whole process. A failing check returns from the function early, and
    // the guard restores the limit on that path too.
    const auto restore = qScopeGuard([] { WvnMediaProbe_c::setReadLimit(WvnMediaProbe_c::defaultReadLimit); });
    // Both ways in are tried, the one for songs and the full one, and each must stop at the limit
    // by itself.
    for (const bool header : {true, false}) {
        QString why;
        QVERIFY(!(header ? WvnMediaProbe_c::probeForSong(zeros, &why) : WvnMediaProbe_c::probe(zeros, &why)));
        // 4 << 20 is 4194304, so the reason states the limit that was in force.
        QCOMPARE(why, QStringLiteral("no media found in the first 4194304 bytes"));
    }
    // Starts after the direct probes, so the count below covers the batch load alone.
    LogCapture logs;
    const auto songs = wait(WvnMediaCoder_c::to().loadLocalSongInfos({zeros, m_mp3}, false));
    // Giving up at the limit leaves an empty place, while the short file of noise in sameAsFfprobe
    // still becomes a song.
    QVERIFY(!songs[0]);
    QVERIFY(songs[1] && songs[1]->info.duration);
    // Exactly one warning for two files: the skipped one is reported once and the good one not at
    // all.
    QCOMPARE(logs.count(MyLogLevel::WARNING, QStringLiteral("歌曲文件已跳过")), 1);
    QVERIFY(logs.containsText(zeros));
}

// The rows fix the order of the search: the key as given, in lower case or capitalised comes
// first, and only then a key that merely contains it in whatever case.
void MediaProbeTest::tagProperty_data()
{
    QTest::addColumn<QString>("tags"); // the format's tags as JSON
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<none>"
    QTest::newRow("as given") << R"({"TITLE":"a"})" << "TITLE" << "a";
    QTest::newRow("lower case") << R"({"title":"a"})" << "TITLE" << "a";
    QTest::newRow("capitalised") << R"({"Title":"a"})" << "TITLE" << "a";
    QTest::newRow("contained, ignoring case") << R"({"encoder":"x","TITLESORT":"s"})" << "TITLE" << "s";
    // Position in the object decides between two containing keys. In an object sorted by key,
    // "TITLESORT" would come first, since capitals sort before small letters, and the answer would
    // be 2.
    QTest::newRow("the first containing key") << R"({"sorttitle":"1","TITLESORT":"2"})" << "TITLE" << "1";
    // The exact key stands second in the object and still wins, so the search can't stop at the
    // first containing key.
    QTest::newRow("exact beats contained") << R"({"TITLESORT":"s","title":"t"})" << "TITLE" << "t";
    QTest::newRow("none") << R"({"artist":"x"})" << "TITLE" << "<none>";
    // A tag's value need not be a string; the number 7 is returned as the text "7".
    QTest::newRow("a number as text") << R"({"track":7})" << "TRACK" << "7";
}

void MediaProbeTest::tagProperty()
{
    QFETCH(QString, tags);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const WvnMediaInfo_c info(tagsOf(JsonHelper::parse(tags)));
    const auto value = info.getTagProperty(key);
    QCOMPARE(value.value_or(QStringLiteral("<none>")), expected);
}

// A tag is outside text: a 10 MB title becomes a song's name of a few thousand
// characters, never half a character; a lyric keeps its own, larger room.
void MediaProbeTest::longTagsAreCut()
{
    // 10 << 20 is 10485760 characters.
    const QString huge = QString(u'长').repeated(10 << 20);
    // The note sign takes two UTF-16 units. After maxTagChars - 1 letters its first half falls on
    // the last allowed place and its second half just beyond it.
    const QString pairAtTheCut = QString(u'a').repeated(WvnMediaInfo_c::maxTagChars - 1) + QStringLiteral("🎵tail");
    // A line has 13 characters, so 2000 of them make 26000, and getTagLyric must return them all,
    // the last line break included.
    const QString lyric = QStringLiteral("[00:01.00]一行\n").repeated(2000);
    Json tags = Json::object();
    tags["title"] = huge.toStdString();
    tags["artist"] = pairAtTheCut.toStdString();
    tags["album"] = huge.toStdString();
    tags["lyrics"] = lyric.toStdString();
    // The info is handed in ready-made, so the path need not lead to a real file.
    WvnMediaCoder_c::LocalFile file{QStringLiteral("/m/a.mp3"), 1, 0, WvnMediaInfo_c(tagsOf(tags))};
    const SongEntity_c song = WvnMediaCoder_c::localSong(file, MySrcPlain_c());
    QCOMPARE(song.name, huge.left(WvnMediaInfo_c::maxTagChars));
    // One character short of the limit: keeping the full length would leave half of the pair at
    // the end.
    QCOMPARE(song.artist, pairAtTheCut.left(WvnMediaInfo_c::maxTagChars - 1));
    QCOMPARE(song.info.album->size(), WvnMediaInfo_c::maxTagChars);
    QCOMPARE(file.info->getTagLyric(), std::optional<QString>(lyric));
}

void MediaProbeTest::numbers()
{
    // The audio stream comes second, after a video stream, and the only title sits on it. The
    // container has a date but no title.
    Json j = JsonHelper::parse(QStringLiteral(
        R"({"streams":[{"codec_type":"video"},{"codec_type":"audio","channels":2,"tags":{"TITLE":"on the stream"}}],)"
        R"("format":{"duration":"215.979000","bit_rate":"320000","tags":{"DATE":"2003"}}})"));
    WvnMediaInfo_c info(j);
    // The fraction is cut off, not rounded: 215.979 gives 215.
    QCOMPARE(info.tryGetDuration(), std::optional<qint64>(215));
    // Divided by 1024, not by 1000: 320000 / 1024 = 312.5.
    QCOMPARE(info.tryGetBitrate(), std::optional<double>(312.5));
    // The year has no key of its own here; it is read from DATE.
    QCOMPARE(info.getTagYear(), std::optional<QString>("2003"));
    // a tag the container lacks is read from the first audio stream
    QCOMPARE(info.getTagTitle(), std::optional<QString>("on the stream"));
    QCOMPARE(info.getStreams().size(), 2);
    QCOMPARE(info.getAudioStreams().size(), 1);
    QCOMPARE(info.getAudioStreams()[0].getChannels(), std::optional<qint64>(2));

    // what the probe writes is read from its bytes; any other text as a number's text
    const std::pair<const char *, std::optional<qint64>> durations[] = {
        {"-3.5", -3}, {" 7.9 ", 7}, {"1e3", 1000}, {"0x10", std::nullopt}, {"12abc", std::nullopt},
        {"inf", std::nullopt}, {"9.3e18", std::nullopt}};
    // The cut is towards zero, so -3.5 gives -3 and not -4. The whole text must be a decimal
    // number, which rules out "0x10" and "12abc", and 9.3e18 is above the largest qint64, about
    // 9.22e18, so it gives nothing instead of overflowing.
    for (const auto &[text, whole] : durations) {
        j["format"]["duration"] = text;
        QCOMPARE(WvnMediaInfo_c(j).tryGetDuration(), whole);
    }
    j["format"]["duration"] = "N/A";
    // The bit rate has to be a whole number in the text, although the result is a double. A
    // duration may have a fraction.
    j["format"]["bit_rate"] = "320000.5";
    QVERIFY(!WvnMediaInfo_c(j).tryGetDuration());
    QVERIFY(!WvnMediaInfo_c(j).tryGetBitrate());
    // A missing key ends like an unreadable one, with no value.
    j["format"].erase("bit_rate");
    QVERIFY(!WvnMediaInfo_c(j).tryGetBitrate());
    // An object without "streams" gives an empty list, so callers can loop over it without a
    // check.
    QCOMPARE(WvnMediaInfo_c(Json::object()).getStreams().size(), 0);
    QVERIFY(!WvnMediaInfo_c(Json::object()).getTagTitle());
}

// The rate is text of the form "a/b" or a plain number. A zero denominator counts as 0, while text
// that is no rate gives no value, written as -1 in the rows.
void MediaProbeTest::streamReaders_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("fps"); // -1: none
    // About 29.97. The expected value is written as the same division, not as a rounded decimal.
    QTest::newRow("a fraction") << "30000/1001" << 30000.0 / 1001;
    QTest::newRow("ffprobe's 0/0") << "0/0" << 0.0;
    QTest::newRow("a zero denominator") << "5/0" << 0.0;
    QTest::newRow("a plain number") << "25" << 25.0;
    QTest::newRow("not numbers") << "a/b" << -1.0;
    QTest::newRow("two slashes") << "1/2/3" << -1.0;
}

void MediaProbeTest::streamReaders()
{
    QFETCH(QString, rate);
    QFETCH(double, fps);
    Json s = Json::object();
    s["avg_frame_rate"] = rate;
    const auto value = WvnStreamInformation_c(s).getFps();
    QCOMPARE(value.value_or(-1.0), fps);
    // A missing rate is absent, not 0, so it can be told from the "0/0" above.
    QVERIFY(!WvnStreamInformation_c(Json::object()).getFps());
}

// The class with Q_OBJECT is declared in a .cpp file, so moc's output has to be included below;
// without it the program doesn't link.
WVN_TEST_MAIN(MediaProbeTest)
#include "media_probe_test.moc"
