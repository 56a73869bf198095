// test-label: media
// test-timeout: 600
#include "quillon/util/logger.h"
#include "support/test_support.h"
#include "support/wait.h"

#include "fakes/fake_service.h"
#include "manager/ffmpeg_helper.h"
#include "manager/file_cache_manager.h"
#include "manager/media_coder.h"
#include "manager/media_probe.h"
#include "manager/net_manager.h"
#include "manager/cache_config.h"
#include "support/file_fixture.h"
#include "support/media_fixture.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <sys/stat.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/unsynchronizedlyricsframe.h>

namespace {

SongAudioSrc_c localSrc(const QString &path, MySrcType_e kind = MySrcType_e::Local)
{
    return SongAudioSrc_c(path, SongAudioSrcInfo_c(kind));
}

QString imageDir()
{
    return MyCacheConfig_c().getCacheDir(WvnFileCacheManager_c::imageDirName);
}

// The name comes from the owner alone, so a test can look for a cover, or plant an older one,
// before anything has been saved.
QString coverFileOf(const SongAudioSrc_c &owner)
{
    return imageDir() + u'/' + WvnMediaCoder_c::getAudioIconLocalCacheId(owner).src;
}

// QDir leaves dot files out unless QDir::Hidden is given, and the filter then keeps just those. A
// folder that does not exist lists as empty, so comparing with an empty list also holds when no
// cover was ever written.
QStringList hiddenFiles(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
}

// Adds picture frames to an MP3 file's ID3 tag, in order.
bool addPictures(const QString &path, const QList<QByteArray> &pictures)
{
    TagLib::MPEG::File f(QFile::encodeName(path).constData());
    if (!f.isValid())
        return false;
    // The argument true creates the ID3v2 tag when the file has none, so the pointer can be used
    // without a null check.
    TagLib::ID3v2::Tag *tag = f.ID3v2Tag(true);
    for (const QByteArray &p : pictures) {
        // The tag takes ownership of the frame in addFrame, so it is not deleted here.
        auto *frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setMimeType("image/png");
        frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        // The length is passed explicitly because picture bytes may contain zeros. An empty array
        // gives a frame with no picture data, which the "mp3 empty first" row of covers depends
        // on.
        frame->setPicture(TagLib::ByteVector(p.constData(), unsigned(p.size())));
        tag->addFrame(frame);
    }
    // Writes the ID3v2 tag alone, as version 2.4, and StripNone leaves any other tag in the file
    // as it was.
    return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4);
}

// Adds an unsynchronised lyric frame to an MP3 file's ID3 tag.
bool addLyricFrame(const QString &path, const QString &description, const QString &text)
{
    TagLib::MPEG::File f(QFile::encodeName(path).constData());
    if (!f.isValid())
        return false;
    // The frame must be declared UTF-8, since the lyric and one of the descriptions hold Chinese
    // characters that Latin-1 cannot store.
    auto *frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
    frame->setLanguage("chi");
    frame->setDescription(TagLib::String(description.toStdString(), TagLib::String::UTF8));
    frame->setText(TagLib::String(text.toStdString(), TagLib::String::UTF8));
    f.ID3v2Tag(true)->addFrame(frame);
    return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4);
}

// A coroutine that resolves every source to itself, counting the calls.
QCoro::Task<std::optional<SongAudioSrc_c>> resolveAsItIs(SongAudioSrc_c source, int *calls)
{
    // The counter belongs to the caller and must outlive the task. The source is taken by value,
    // so the coroutine frame holds its own copy.
    ++*calls;
    co_return source;
}

// One WebDAV connection at a base with Basic credentials.
class DavClients : public IWebdavClientsPort {
public:
    QString base;
    // Ignores both arguments and answers at once with the same account. The base is read at each
    // call, so a test may set it after constructing the object.
    QCoro::Task<std::optional<Client>> getClient(WebdavSrc_c, bool) override
    {
        Client c;
        c.base = base;
        c.auth = Auth::Basic;
        c.username = QStringLiteral("listener");
        c.password = QStringLiteral("pass-of-the-drive");
        co_return c;
    }
};

// A tools folder whose ffmpeg and ffprobe write their arguments to a file, then run the real ones.
void makeRecordingTools(const QString &folder, const QString &record)
{
    for (const QString name : {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")}) {
        // The real program is looked up on PATH and written into the script as a full path, so the
        // script cannot end up calling itself.
        const QString real = QStandardPaths::findExecutable(name);
        const QString path = folder + u'/' + name;
        // printf puts each argument on a line of its own, and >> lets the runs of both tools
        // gather in one record. exec replaces the shell, so output and exit status are those of
        // the real tool. The two-argument arg fills %1 and %2 in one pass and leaves %s alone.
        writeTestFile(path, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\nexec '%2' \"$@\"\n")
                                .arg(record, real)
                                .toUtf8());
        // Without the owner's execute bit the scripts could not be started as programs.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test and each row that a _data
// slot supplies. The tests work on process-wide objects, the tool helper and the media coder, so
// whatever a test sets there must be undone, in cleanup or by the test itself. The folder in m_dir
// lasts for the whole run, so media files made by one test are still there for later ones.
class MediaCoderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void headerText();
    void commandLines();
    void toolInput_data();
    void toolInput();
    void toolsPresent();
    void toolThatCannotStart();
    void failedRunGivesNothing();
    void urlProbeWithHeaders();
    void credentialsNeverOnCommandLine();
    void credentialFormsNeverOnCommandLine_data();
    void credentialFormsNeverOnCommandLine();
    void mediaInfoByAudioSrc();
    void covers_data();
    void covers();
    void failedCoverLeavesTheOldOne();
    void tagPictureOfNoRegularFile();
    void scannedRecordPath();
    void tagLyric_data();
    void tagLyric();
    void waveform();
    void waveformRefusals();
    void overlappingWaveforms();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // The two pictures differ in colour, so comparing stored bytes tells which of them was taken.
    QString m_cover;
    QString m_back;
};

void MediaCoderTest::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_cover = m_dir->filePath("cover.png");
    m_back = m_dir->filePath("back.png");
    QVERIFY(makePicture(m_cover, "red"));
    QVERIFY(makePicture(m_back, "blue", 32, 32));
}

void MediaCoderTest::init()
{
    // With no folder given the helper uses the tools on PATH, so each test starts from the real
    // ffmpeg and ffprobe.
    FFMpegHelper::to().initialize();
}

void MediaCoderTest::cleanup()
{
    // Qt Test calls cleanup after a failed test too. That matters for tests that point the helper
    // at a temporary folder, which is deleted when the test function returns.
    FFMpegHelper::to().initialize();
    // The resolver and the cover owner set by tests are lambdas that refer to local variables of
    // the test. Clearing them here keeps a later test from calling into variables that are gone.
    WvnMediaCoder_c::to().setSrcResolver({});
    WvnMediaCoder_c::to().setLocalCoverOwner({});
    // Covers are removed after each row, so one left by an earlier row cannot make a later check
    // pass.
    QDir(imageDir()).removeRecursively();
}

void MediaCoderTest::headerText()
{
    const MyHeaders headers{{"Referer", "r"}, {"User-Agent", "u"}};
    // Name and value are joined by a bare colon, and each header ends with CRLF, the last one
    // included. An empty set of headers and an absent one both give no text at all.
    QCOMPARE(FFMpegHelper::getHeaderStr(headers), std::optional<QString>("Referer:r\r\nUser-Agent:u\r\n"));
    QVERIFY(!FFMpegHelper::getHeaderStr(MyHeaders()));
    QVERIFY(!FFMpegHelper::getHeaderStr(std::nullopt));
    // mid(7) skips the fixed options from "-v" to "-show_chapters". The headers have to come
    // before "-i", because ffmpeg's tools apply an option to the input that follows it.
    QCOMPARE(FFMpegHelper::probeArguments("https://h/x", headers).mid(7),
             (QStringList{"-headers", "Referer:r\r\nUser-Agent:u\r\n", "-i", "https://h/x"}));
    QVERIFY(!FFMpegHelper::probeArguments("https://h/x", MyHeaders()).contains("-headers"));
}

void MediaCoderTest::commandLines()
{
    FFMpegCommand c;
    c.inputs = {FFMpegInput{{"-i", "file:/a", "-y"}}, FFMpegInput{{"-i", "file:/b"}}};
    c.args = {CustomArgument({"-frames:v", "1"}), CustomArgument({"out"})};
    // The inputs come first, in order, then the arguments, flattened into one list. A "-y" placed
    // in the first input therefore stays between the two inputs.
    QCOMPARE(c.toCli(), (QStringList{"-i", "file:/a", "-y", "-i", "file:/b", "-frames:v", "1", "out"}));
    QCOMPARE(FFMpegHelper::probeArguments("file:/a", std::nullopt),
             (QStringList{"-v", "quiet", "-print_format", "json", "-show_format", "-show_streams", "-show_chapters",
                          "-i", "file:/a"}));
}

void MediaCoderTest::toolInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected"); // "<abs>" + rest: the absolute path of the input
    QTest::newRow("an absolute path") << "/m/-x.mp3" << "file:/m/-x.mp3";
    // A relative name such as "-i" would be taken as an option. With the working folder /w it has
    // to become "file:/w/-i".
    QTest::newRow("an option's name") << "-i" << "<abs>";
    // Passed on bare, this name would make ffmpeg open two files through its concat protocol. The
    // file: prefix with an absolute path keeps it a plain file name.
    QTest::newRow("a protocol's name") << "concat:a|b" << "<abs>";
    // The scheme needs its two slashes to count as a URL, so this one is treated as a file name.
    // The capitals row shows that the case of the scheme does not matter and that the address is
    // passed on unchanged.
    QTest::newRow("http without slashes") << "http:x" << "<abs>";
    QTest::newRow("a URL") << "https://h.test/a.mp3?x=1" << "https://h.test/a.mp3?x=1";
    QTest::newRow("a URL in capitals") << "HTTP://h.test/a" << "HTTP://h.test/a";
}

void MediaCoderTest::toolInput()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    if (expected == "<abs>")
        expected = "file:" + QDir::current().absoluteFilePath(input);
    QCOMPARE(FFMpegHelper::toolInput(input), expected);
}

void MediaCoderTest::toolsPresent()
{
    FFMpegHelper &tools = FFMpegHelper::to();
    QVERIFY(wait(tools.isFFMpegPresent())); // Debian's, on PATH
    QTemporaryDir folder;
    tools.initialize(folder.path());
    QVERIFY(!wait(tools.isFFMpegPresent()));
    // Three stages follow: one file is empty, then both have content but no execute bit, then both
    // are executable. The last is accepted although the files hold just "x", so presence does not
    // depend on a successful run.
    writeTestFile(folder.filePath("ffmpeg"), "x");
    writeTestFile(folder.filePath("ffprobe"), QByteArray());
    QVERIFY(!wait(tools.isFFMpegPresent())); // one is empty
    writeTestFile(folder.filePath("ffprobe"), "x");
    QVERIFY(!wait(tools.isFFMpegPresent())); // a size alone makes no program
    for (const char *name : {"ffmpeg", "ffprobe"})
        QVERIFY(QFile::setPermissions(folder.filePath(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                 | QFileDevice::ExeOwner));
    QVERIFY(wait(tools.isFFMpegPresent()));
}

// A tool that cannot start gives nothing and says so once; the song is still made.
void MediaCoderTest::toolThatCannotStart()
{
    QTemporaryDir folder;
    // An empty file without the execute bit is found in the folder but cannot be started.
    writeTestFile(folder.filePath("ffprobe"), QByteArray());
    FFMpegHelper::to().initialize(folder.path());
    const QString mp3 = m_dir->filePath("start.mp3");
    QVERIFY(makeMedia(mp3, toneInput(1)));
    LogCapture logs;
    QVERIFY(!wait(FFMpegHelper::to().runProbe(FFMpegHelper::toolInput(mp3))));
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("FFmpeg 工具无法启动")), 1);

    // Forces the song to be read through ffprobe. The in-process probe would succeed here and hide
    // the broken tool.
    WvnMediaCoder_c::to().setLocalProbe(WvnMediaCoder_c::LocalProbe_e::Tool);
    const auto song = wait(WvnMediaCoder_c::to().loadLocalSongInfo(mp3));
    // cleanup does not reset this setting, and a failing QVERIFY returns from the function, so it
    // is put back before the results are checked.
    WvnMediaCoder_c::to().setLocalProbe(WvnMediaCoder_c::LocalProbe_e::InProcess);
    QVERIFY(song);
    // With no probe result the name falls back to the file name without its suffix, and the
    // duration stays unset.
    QCOMPARE(song->name, QStringLiteral("start"));
    QVERIFY(!song->info.duration);
}

void MediaCoderTest::failedRunGivesNothing()
{
    FFMpegCommand c;
    // The lavfi source generates the picture itself, so the command needs no input file and can
    // fail on its output alone.
    c.inputs = {FFMpegInput{{"-f", "lavfi", "-i", "color=c=red:s=8x8", "-y"}}};
    c.args = {CustomArgument({"-frames:v", "1", "-update", "1", "file:" + m_dir->filePath("no/such/folder/x.png")})};
    const FFMpegRun run = wait(FFMpegHelper::to().runSync(c));
    // started and ok() are separate answers: the tool did run, but its output folder does not
    // exist. The same command with a writable path then succeeds, which shows that the path was
    // the cause.
    QVERIFY(run.started);
    QVERIFY(!run.ok());
    c.args = {CustomArgument({"-frames:v", "1", "-update", "1", "file:" + m_dir->filePath("x.png")})};
    QVERIFY(wait(FFMpegHelper::to().runSync(c)).ok());
}

// A URL goes to ffprobe with its headers; header values never reach a log.
void MediaCoderTest::urlProbeWithHeaders()
{
    const QString mp3 = m_dir->filePath("served.mp3");
    QVERIFY(makeMedia(mp3, toneInput(1) + QStringList{"-metadata", "title=served"}));
    FakeService fake;
    fake.on("/a.mp3", FakeReply::bytes(fileBytes(mp3), "audio/mpeg"));
    LogCapture logs;
    const MyHeaders headers{{"Referer", "https://ref.test/"}, {"Authorization", "Bearer secret-token"}};
    const auto info = wait(WvnMediaCoder_c::to().getMediaInfo(fake.url("/a.mp3"), headers));
    QVERIFY(info);
    QCOMPARE(info->getTagTitle(), std::optional<QString>("served"));
    QCOMPARE(info->getFormatName(), std::optional<QString>("mp3"));
    // Checked before first() is called, since taking the first element of an empty list is not
    // allowed.
    QVERIFY(!fake.requestsTo("/a.mp3").isEmpty());
    QCOMPARE(fake.requestsTo("/a.mp3").first().header("Referer"), QByteArray("https://ref.test/"));
    QCOMPARE(fake.requestsTo("/a.mp3").first().header("Authorization"), QByteArray("Bearer secret-token"));
    QVERIFY(!logs.containsText("secret-token"));

    QVERIFY(!wait(WvnMediaCoder_c::to().getMediaInfo(fake.url("/missing.mp3"))));
}

// Any local user can read a tool's arguments: a source whose headers carry credentials
// is fetched by the program and the tool reads a private copy, removed after the run.
void MediaCoderTest::credentialsNeverOnCommandLine()
{
    const QString m4a = m_dir->filePath("served.m4a");
    // Input 0 is the tone and input 1 the picture. Mapping both and marking the video stream as
    // attached_pic stores the PNG as cover art rather than as a video track.
    QVERIFY(makeMedia(m4a, toneInput(1) + QStringList{"-i", m_cover, "-map", "0", "-map", "1", "-c:a", "aac", "-c:v",
                                                      "copy", "-disposition:v", "attached_pic"}));
    FakeService fake;
    fake.on("/dav/a.m4a", FakeReply::bytes(fileBytes(m4a), "audio/mp4"));
    DavClients dav;
    dav.base = fake.url("/dav");
    // The port is kept as a raw pointer to a local object. It is set back to null right after the
    // call and before any check that could leave the function, so it never outlives dav.
    WvnNetManager_c::setWebdavClientsPort(&dav);
    QTemporaryDir tools;
    const QString record = tools.filePath("args.txt");
    makeRecordingTools(tools.path(), record);
    FFMpegHelper::to().initialize(tools.path());
    // The value Basic authentication sends is the base64 of "user:password", built here from the
    // same pair DavClients hands out.
    const QByteArray authorization = "Basic " + QByteArray("listener:pass-of-the-drive").toBase64();

    // the cover comes out of a WebDAV song
    const SongAudioSrc_c song(QStringLiteral(R"({"type":"myid","path":"/a.m4a"}3)"),
                              SongAudioSrcInfo_c(MySrcType_e::Webdav));
    const auto cover = wait(WvnMediaCoder_c::to().saveSongIcon(song, song));
    WvnNetManager_c::setWebdavClientsPort(nullptr);
    QVERIFY(cover);
    // FF D8 opens a JPEG. The embedded picture is a PNG, so these bytes show that ffmpeg drew the
    // stored cover.
    QVERIFY(fileBytes(coverFileOf(song)).startsWith("\xff\xd8"));
    QCOMPARE(fake.requestsTo("/dav/a.m4a").last().header("Authorization"), authorization);

    // ffprobe too; a source without credentials still goes to the tool as a URL
    const MyHeaders bearer{{"Authorization", "Bearer token-of-the-probe"}, {"Referer", "https://ref.test/"}};
    QVERIFY(wait(FFMpegHelper::to().runProbe(fake.url("/dav/a.m4a"), bearer)));
    QCOMPARE(fake.requestsTo("/dav/a.m4a").last().header("Authorization"), QByteArray("Bearer token-of-the-probe"));
    const MyHeaders referer{{"Referer", "https://ref.test/"}};
    QVERIFY(wait(FFMpegHelper::to().runProbe(fake.url("/dav/a.m4a"), referer)));
    QCOMPARE(fake.requestsTo("/dav/a.m4a").last().header("Authorization"), QByteArray());

    const QByteArray args = fileBytes(record);
    // An empty record would satisfy the absence checks below without proving anything, so it is
    // first shown to hold arguments.
    QVERIFY(!args.isEmpty());
    // mid(6) drops "Basic " and leaves the base64 part, so the secret is found even if it stood
    // without its scheme.
    QVERIFY(!args.contains(authorization.mid(6)));
    QVERIFY(!args.contains("token-of-the-probe"));
    QVERIFY(!args.contains("Authorization"));
    QVERIFY(args.contains(fake.url("/dav/a.m4a").toUtf8())); // the plain one
    QVERIFY(args.contains("Referer:https://ref.test/"));

    // a fetch that fails runs no tool; every private copy is gone
    QFile::remove(record);
    QVERIFY(!wait(FFMpegHelper::to().runProbe(fake.url("/missing.m4a"), bearer)));
    QVERIFY(!QFile::exists(record));
    // Waits for jobs on the global pool, so that a removal still queued there is finished before
    // the folder is listed.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(QDir(MyCacheConfig_c().getCacheBasePath()).entryList({"tool-input-*"}, QDir::AllEntries | QDir::Hidden),
             QStringList());
}

void MediaCoderTest::credentialFormsNeverOnCommandLine_data()
{
    QTest::addColumn<QString>("input"); // "<url>" stands for the served file's address, "<file>" for a local copy
    QTest::addColumn<QString>("header");
    QTest::newRow("user information in the address") << "http://listener:secret-of-url@<host>/s/a.mp3" << "";
    QTest::newRow("a token parameter") << "<url>?x=1&access_token=secret-of-query" << "";
    // %77 is the letter w, so the parameter reads "password" once decoded. A comparison with the
    // raw text would miss it.
    QTest::newRow("a password parameter, encoded") << "<url>?pass%77ord=secret-of-form" << "";
    QTest::newRow("credential headers with a file") << "<file>" << "Bearer secret-of-header";
}

// Other forms of a secret: each stays off the tool's arguments, and the probe still works.
void MediaCoderTest::credentialFormsNeverOnCommandLine()
{
    QFETCH(QString, input);
    QFETCH(QString, header);
    const QString mp3 = m_dir->filePath("secret.mp3");
    // The rows share one file, made by the first of them and kept in m_dir.
    if (!QFile::exists(mp3))
        QVERIFY(makeMedia(mp3, toneInput(1)));
    FakeService fake;
    fake.on("/s/a.mp3", FakeReply::bytes(fileBytes(mp3), "audio/mpeg"));
    input.replace("<url>", fake.url("/s/a.mp3"))
        .replace("<host>", QUrl(fake.baseUrl()).authority())
        .replace("<file>", FFMpegHelper::toolInput(mp3));
    std::optional<MyHeaders> headers;
    if (!header.isEmpty())
        headers = MyHeaders{{"Authorization", header}};
    QTemporaryDir tools;
    const QString record = tools.filePath("args.txt");
    makeRecordingTools(tools.path(), record);
    FFMpegHelper::to().initialize(tools.path());

    const auto info = wait(FFMpegHelper::to().runProbe(input, headers));
    QVERIFY(info);
    QCOMPARE(WvnMediaInfo_c(*info).tryGetDuration(), std::optional<qint64>(1));
    const QByteArray args = fileBytes(record);
    QVERIFY(!args.isEmpty());
    // The four secrets all begin with "secret-of", so one check serves every row. On failure the
    // recorded arguments are printed.
    QVERIFY2(!args.contains("secret-of"), args.constData());
    QVERIFY(!args.contains("-headers"));
}

// A pipe named as a song opens only when a writer comes: the reader never waits for one.
void MediaCoderTest::tagPictureOfNoRegularFile()
{
    for (const QString name : {QStringLiteral("p.flac"), QStringLiteral("p.wav"), QStringLiteral("p.aiff"),
                               QStringLiteral("p.mp3")}) {
        const QString pipe = m_dir->filePath(name);
        // Nobody opens this pipe for writing, so a reader that simply opened it would block and
        // hang the test. Four suffixes are tried because the format reader may be chosen by file
        // name.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(!WvnMediaCoder_c::readTagPicture(pipe).readable);
    }
    QVERIFY(!WvnMediaCoder_c::readTagPicture(m_dir->path()).readable);
}

// A scan's record names its file by the clean absolute path, however the path was given.
void MediaCoderTest::scannedRecordPath()
{
    // The folder q has to exist, because the system resolves "q/../p" by walking through q.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("p")) && QDir(m_dir->path()).mkpath(QStringLiteral("q")));
    const QString path = m_dir->filePath(QStringLiteral("p/a.mp3"));
    QVERIFY(makeMedia(path, toneInput(1)));
    const QString dir = m_dir->path();
    const QStringList given{path, dir + "//p/a.mp3", dir + "/p/./a.mp3", dir + "/q/../p/a.mp3",
                            QDir::current().relativeFilePath(path)};
    const auto songs = wait(WvnMediaCoder_c::to().loadLocalSongInfos(given, false));
    // The result has one entry per given path, in the same order, even though the five paths name
    // one file. The loop relies on that to pair songs[i] with given[i].
    QCOMPARE(songs.size(), given.size());
    for (qsizetype i = 0; i < given.size(); ++i) {
        QVERIFY2(songs[i], qPrintable(given[i]));
        QCOMPARE(songs[i]->audio.first().src, path);
    }
}

void MediaCoderTest::tagLyric_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options"); // ffmpeg's, after the tone
    QTest::addColumn<QString>("frame"); // an ID3 lyric frame's description added by TagLib; "-" for none
    QTest::addColumn<bool>("byTags"); // TagLib reads the file itself
    const QString lrc = QStringLiteral("[00:00.00]一\n[00:01.00]二");
    const QStringList lyric{QStringLiteral("-metadata"), QStringLiteral("LYRICS=") + lrc};
    QTest::newRow("FLAC comment") << "c.flac" << lyric << "-" << true;
    QTest::newRow("Ogg comment on the stream") << "c.ogg" << lyric << "-" << true;
    QTest::newRow("m4a atom") << "c.m4a" << (QStringList{"-c:a", "aac"} + lyric) << "-" << true;
    // The description here is empty, which is not the same as "-": a frame is still added.
    QTest::newRow("ID3 frame without description") << "u.mp3" << QStringList() << "" << true;
    QTest::newRow("ID3 frame with a description") << "d.mp3" << QStringList() << "词" << true;
    QTest::newRow("no lyric") << "n.mp3" << QStringList{"-metadata", "title=晴天"} << "-" << true;
    QTest::newRow("a container TagLib does not read") << "c.mka" << lyric << "-" << false;
}

// TagLib finds the lyric the probe's tags give, without the probe; a file it does not
// read is probed.
void MediaCoderTest::tagLyric()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(QString, frame);
    QFETCH(bool, byTags);
    const QString path = m_dir->filePath(file);
    QVERIFY(makeMedia(path, toneInput(1) + options));
    if (frame != "-")
        QVERIFY(addLyricFrame(path, frame, QStringLiteral("[00:00.00]一\n[00:01.00]二")));
    const auto probed = WvnMediaProbe_c::probe(path);
    QVERIFY(probed);
    // The in-process probe supplies the expected value, and the two TagLib routes below must agree
    // with it.
    const std::optional<QString> expected = WvnMediaInfo_c(*probed).getTagLyric();
    // Guards against both sides agreeing on nothing: each file but n.mp3 must really give a lyric.
    QCOMPARE(expected.has_value(), file != "n.mp3");

    const auto tags = WvnMediaCoder_c::readTagLyrics(path);
    QCOMPARE(tags.has_value(), byTags);
    // For n.mp3 the tags are readable but hold no lyric. That is an answer in itself, unlike the
    // .mka file, where no tags come back and the lyric has to come from the probe.
    if (tags)
        QCOMPARE(tags->getTagLyric(), expected);
    QCOMPARE(wait(WvnMediaCoder_c::to().getLocalTagLyric(path)), expected);
    QVERIFY(!wait(WvnMediaCoder_c::to().getLocalTagLyric(path + ".gone")));
}

void MediaCoderTest::mediaInfoByAudioSrc()
{
    const QString mp3 = m_dir->filePath("by-src.mp3");
    QVERIFY(makeMedia(mp3, toneInput(1)));
    int calls = 0;
    WvnMediaCoder_c::to().setSrcResolver([&calls](SongAudioSrc_c s) { return resolveAsItIs(std::move(s), &calls); });
    // The folder stays empty, so there is no ffprobe to start. The local file further down can
    // succeed only through the in-process probe.
    QTemporaryDir noTools;
    FFMpegHelper::to().initialize(noTools.path()); // any tool run would fail and be logged
    LogCapture logs;

    // These kinds come back unchanged and without media info. The resolver count of 0 and the
    // empty log show that they are turned away before any lookup or tool run.
    for (MySrcType_e kind : {MySrcType_e::Bili, MySrcType_e::Disable, MySrcType_e::Asset}) {
        const auto [resolved, info] = wait(WvnMediaCoder_c::to().getMediaInfoByAudioSrc(localSrc("BV1xx", kind)));
        QCOMPARE(resolved.src, QStringLiteral("BV1xx"));
        QVERIFY(!info);
    }
    QVERIFY(!WvnMediaCoder_c::isSupportGetMediaInfo(std::nullopt));
    QCOMPARE(calls, 0);
    QVERIFY(logs.records.isEmpty());

    // a local file is probed in process
    const auto [resolved, info] = wait(WvnMediaCoder_c::to().getMediaInfoByAudioSrc(localSrc(mp3)));
    QCOMPARE(calls, 1);
    QCOMPARE(resolved.src, mp3);
    QVERIFY(info);
    QCOMPARE(info->tryGetDuration(), std::optional<qint64>(1));
}

void MediaCoderTest::covers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("made"); // how the file is made
    QTest::addColumn<QString>("stored"); // "cover", "back", "jpeg" (drawn by ffmpeg), "none"
    QTest::newRow("FLAC: the last picture block") << "two.flac" << "flac two" << "back";
    QTest::newRow("ID3: the first non-empty picture") << "two.mp3" << "mp3 empty first" << "cover";
    QTest::newRow("m4a: ffmpeg's frame") << "one.m4a" << "m4a cover" << "jpeg";
    QTest::newRow("no picture at all") << "none.mp3" << "mp3 plain" << "none";
}

void MediaCoderTest::covers()
{
    QFETCH(QString, file);
    QFETCH(QString, made);
    QFETCH(QString, stored);
    const QString path = m_dir->filePath(file);
    const QStringList tone = toneInput(1);
    if (made == "flac two") {
        // The maps put the red picture first and the blue one second. The last block is taken, so
        // the stored bytes must equal m_back.
        QVERIFY(makeMedia(path, tone + QStringList{"-i", m_cover, "-i", m_back, "-map", "0", "-map", "1", "-map", "2",
                                                   "-c:v", "copy", "-disposition:v", "attached_pic"}));
    } else if (made == "mp3 empty first") {
        QVERIFY(makeMedia(path, tone));
        // The order is empty, red, blue. The empty frame is skipped and the next one wins, so
        // m_cover is expected.
        QVERIFY(addPictures(path, {QByteArray(), fileBytes(m_cover), fileBytes(m_back)}));
    } else if (made == "m4a cover") {
        QVERIFY(makeMedia(path, tone + QStringList{"-i", m_cover, "-map", "0", "-map", "1", "-c:a", "aac", "-c:v",
                                                   "copy", "-disposition:v", "attached_pic"}));
    } else {
        QVERIFY(makeMedia(path, tone));
    }

    const SongAudioSrc_c src = localSrc(path);
    const auto cover = wait(WvnMediaCoder_c::to().saveSongIcon(src, src));
    // A locator is returned even for the file without a picture. Whether a cover file stands
    // behind it is checked separately below.
    QVERIFY(cover);
    QCOMPARE(cover->info->type, MySrcType_e::LocalCacheId);
    QCOMPARE(cover->src, SongEntity_c::audioSrcToKey(src));
    const QByteArray bytes = fileBytes(coverFileOf(src));
    if (stored == "cover")
        QCOMPARE(bytes, fileBytes(m_cover));
    else if (stored == "back")
        QCOMPARE(bytes, fileBytes(m_back));
    else if (stored == "jpeg")
        QVERIFY(bytes.startsWith("\xff\xd8"));
    else
        QVERIFY(!QFileInfo::exists(coverFileOf(src)));
    // A dot file left in the folder would be a cover that was begun and never finished.
    QCOMPARE(hiddenFiles(imageDir()), QStringList());

    // the song made with its cover awaited names the same locator
    const auto song = wait(WvnMediaCoder_c::to().loadLocalSongInfo(path, true));
    QVERIFY(song);
    QVERIFY(song->icon == *cover);

    // the tag readers alone
    const auto tags = wait(WvnMediaCoder_c::to().saveLocalSongIcon(src, *cover));
    QVERIFY(tags);
    QVERIFY(!wait(WvnMediaCoder_c::to().saveLocalSongIcon(localSrc(path + ".gone"), *cover)));

    // a scan's record names the cover without making it; the first view that asks makes
    // it, once, however many ask at the same time; a file without one is not read again
    QDir(imageDir()).removeRecursively();
    const auto scanned = wait(WvnMediaCoder_c::to().loadLocalSongInfos({path}, false));
    QVERIFY(scanned.first() && scanned.first()->icon == *cover);
    QVERIFY(!QFileInfo::exists(coverFileOf(src)));
    int asked = 0;
    // Maps a cover key back to the song it belongs to, and nothing for other keys. The count shows
    // how often a cover really had to be looked up.
    WvnMediaCoder_c::to().setLocalCoverOwner([&](const QString &key) -> std::optional<SongAudioSrc_c> {
        ++asked;
        return key == cover->src ? std::optional<SongAudioSrc_c>(src) : std::nullopt;
    });
    // the workers are held while both ask, so the first cannot finish before the second
    // asks (on a loaded machine it could, and the two would not be at the same time)
    QThreadPool &workers = WvnMediaProbe_c::pool();
    const int held = workers.maxThreadCount();
    QSemaphore gate;
    // One blocking job per thread fills the pool: with four threads, four jobs wait on the gate.
    // Cover work queued afterwards cannot start until the gate opens.
    for (int i = 0; i < held; ++i)
        workers.start([&gate] { gate.acquire(); });
    auto first = WvnMediaCoder_c::to().makeLocalCover(cover->src);
    auto second = WvnMediaCoder_c::to().makeLocalCover(cover->src);
    // Must come before the waits below, since neither cover could be finished while the workers
    // are held. It releases as many permits as there are waiting jobs.
    gate.release(held);
    const bool cached = wait(std::move(first));
    QCOMPARE(wait(std::move(second)), cached);
    // The second request joined the one already running instead of starting its own, so the owner
    // was asked once.
    QCOMPARE(asked, 1);
    QCOMPARE(cached, stored != "none");
    QCOMPARE(fileBytes(coverFileOf(src)), bytes);
    QCOMPARE(hiddenFiles(imageDir()), QStringList());
    QCOMPARE(wait(WvnMediaCoder_c::to().makeLocalCover(cover->src)), cached);
    // When a cover exists, the third request asks the owner again, making two. When the song is
    // known to have none, the request ends before the lookup and the count stays at one.
    QCOMPARE(asked, cached ? 2 : 1);
    // a song without a picture is known so: its views ask no more
    QCOMPARE(WvnMediaCoder_c::to().knownWithoutCover(cover->src), !cached);
    QVERIFY(!wait(WvnMediaCoder_c::to().makeLocalCover(QStringLiteral("unknown"))));
}

// A cover that cannot be drawn leaves the older one whole and nothing half-written.
void MediaCoderTest::failedCoverLeavesTheOldOne()
{
    // Port 1 on the loopback address normally has no listener, so the connection is refused at
    // once without any outside network.
    const SongAudioSrc_c stream(QStringLiteral("http://127.0.0.1:1/gone.mp3"), SongAudioSrcInfo_c(MySrcType_e::UrlLink));
    const QString target = coverFileOf(stream);
    writeTestFile(target, "older cover");
    QVERIFY(!wait(WvnMediaCoder_c::to().saveSongIcon(stream, stream)));
    QCOMPARE(fileBytes(target), QByteArray("older cover"));
    QCOMPARE(hiddenFiles(imageDir()), QStringList());

    // a cover that cannot be put in place gives none, and nothing is left behind
    const QString flac = m_dir->filePath("blocked.flac");
    QVERIFY(makeMedia(flac, toneInput(1) + QStringList{"-i", m_cover, "-map", "0", "-map", "1", "-c:v", "copy",
                                                       "-disposition:v", "attached_pic"}));
    const SongAudioSrc_c blocked = localSrc(flac);
    // The folder is not empty, so a finished cover cannot be moved over it.
    writeTestFile(coverFileOf(blocked) + "/in-the-way", "x"); // a folder stands where the cover goes
    QVERIFY(!wait(WvnMediaCoder_c::to().saveSongIcon(blocked, blocked)));
    QCOMPARE(hiddenFiles(imageDir()), QStringList());

    // a missing local file gives no cover at all
    const SongAudioSrc_c gone = localSrc(m_dir->filePath("gone.mp3"));
    // Unlike a readable file without a picture, which still gets a locator in covers, a missing
    // file gives nothing.
    QVERIFY(!wait(WvnMediaCoder_c::to().saveSongIcon(gone, gone)));
}

void MediaCoderTest::waveform()
{
    const QString flac = m_dir->filePath("minute.flac");
    QVERIFY(makeMedia(flac, toneInput(60)));
    const QString appFolder = Folders::data() + "/wavenest/";
    const auto wave = wait(WvnMediaCoder_c::to().getAudioWave(flac, 60000));
    QVERIFY(wave);
    // The width is ten columns for each whole second: 60000 ms gives 600.
    QCOMPARE(wave->width, 600);
    QCOMPARE(wave->height, 512);
    QCOMPARE(wave->list.size(), 600);
    // The peak is measured in rows of the picture, so it cannot exceed the height of 512. A value
    // above 1 shows that the tone was really drawn.
    QVERIFY(wave->maxPoint > 1);
    QVERIFY(wave->maxPoint <= 512);
    // the picture was the request's own and is gone
    QCOMPARE(QDir(appFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
    // a part of a second is cut off
    QCOMPARE(wait(WvnMediaCoder_c::to().getAudioWave(flac, 2999))->width, 20);
}

void MediaCoderTest::waveformRefusals()
{
    QVERIFY(!wait(WvnMediaCoder_c::to().getAudioWave(m_dir->filePath("missing.flac"), 60000)));
    QVERIFY(!wait(WvnMediaCoder_c::to().getAudioWave(m_cover, 999))); // under a second: no columns
    // a file ffmpeg cannot read
    const QString noise = m_dir->filePath("noise.mp3");
    // The name promises an MP3 but the bytes hold no audio, so the refusal has to come from
    // ffmpeg's failure and not from a missing file.
    writeTestFile(noise, QByteArray(3000, 'z'));
    QVERIFY(!wait(WvnMediaCoder_c::to().getAudioWave(noise, 5000)));
    QCOMPARE(QDir(Folders::data() + "/wavenest/").entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Two requests at once each draw into a picture of their own.
void MediaCoderTest::overlappingWaveforms()
{
    const QString a = m_dir->filePath("three.flac");
    const QString b = m_dir->filePath("five.flac");
    QVERIFY(makeMedia(a, toneInput(3)));
    QVERIFY(makeMedia(b, toneInput(5)));
    // Both tasks are created before either is awaited, so they overlap. The lengths differ, so a
    // mixed-up result would show in the widths, 30 against 50.
    auto first = WvnMediaCoder_c::to().getAudioWave(a, 3000);
    auto second = WvnMediaCoder_c::to().getAudioWave(b, 5000);
    const auto wa = wait(std::move(first));
    const auto wb = wait(std::move(second));
    QVERIFY(wa && wb);
    QCOMPARE(wa->width, 30);
    QCOMPARE(wb->width, 50);
}

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it is included
// at the end, after the full definition.
WVN_TEST_MAIN(MediaCoderTest)
#include "media_coder_test.moc"
