// test-label: foundation
#include "quillon/util/log_record.h"
#include "support/test_support.h"

#include "platform/folders.h"
#include "quillon/util/logger.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <qcoro/qcorotask.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// A start on a disk with 1 MiB left for any one file: the trim cannot write its tail.
int trimOnFullDisk()
{
    // By default SIGXFSZ ends a process that writes past the limit. Ignored, it lets the write
    // fail with an error that the logger can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both 1 MiB. The tail kept by a trim is about 3.5 MiB, so writing it
    // must fail.
    const rlimit limit{1 << 20, 1 << 20};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    QString err;
    // The failure is the wanted outcome, so a failed start gives 0 and a successful one 4. The 3
    // above means the limit could not be set.
    return QCoro::waitFor(MyLogger::initDo(&err)) ? 4 : 0;
}

// A fatal message ends the process right after it is logged, here while the
// writer is still busy with a large record before it.
int fatalRecord()
{
    QString err;
    if (!QCoro::waitFor(MyLogger::initDo(&err)))
        return 3;
    // The hooks have to be in place before qFatal(), since its text reaches the log through them.
    MyLogger::installHooks();
    // 4 << 20 makes about four million characters, enough to keep the writer occupied when the
    // fatal message follows.
    MyLogger::global().info(MyLogItem(QStringLiteral("large"), {QString(4 << 20, u'x')}));
    qFatal("the last words");
    // qFatal() does not return. Should this line be reached, the child exits normally, which the
    // parent takes for a failure.
    return 4;
}

int loggerChild(int argc, char **argv)
{
    // The parent test starts this same program with "--child" and a mode. The mode is the second
    // argument, and an unknown one gives 1.
    if (argc > 2 && qstrcmp(argv[2], "trim-on-full-disk") == 0)
        return trimOnFullDisk();
    if (argc > 2 && qstrcmp(argv[2], "fatal-record") == 0)
        return fatalRecord();
    return 1;
}

} // namespace

// Checks what the logger writes to info.log and error.log, how it trims them at start, how records
// are read back and how credentials are masked. The logger is shared by the whole process, so a
// test that needs empty files deletes the log folder and calls restart(), and one that plants its
// own file calls shutdown() first. After logging, flush() must come before the files are read.
// Cases that would limit or end the process run in a child started from this same program.
class LoggerTest : public QObject {
    Q_OBJECT

    QString logDir() const { return Folders::data() + "/log"; }

    void restart();
    static QByteArray readAll(const QString &path);
    static void writeFile(const QString &path, const QByteArray &bytes);

private slots:
    void firstStartCreatesEmptyFiles();
    void recordFormatAndRouting();
    void trimAtStart_data();
    void trimAtStart();
    void trimOnAFullDiskKeepsTheLog();
    void fatalRecordIsWritten();
    void readBack_data();
    void readBack();
    void contentThatIsNotAnObjectBecomesItsText();
    void credentialsNeverReachTheFiles();
    void redactionForms_data();
    void redactionForms();
};

void LoggerTest::restart()
{
    // initDo() opens and trims the files, so the running logger has to be shut down before it is
    // started anew.
    MyLogger::shutdown();
    QString err;
    QVERIFY2(QCoro::waitFor(MyLogger::initDo(&err)), qPrintable(err));
}

QByteArray LoggerTest::readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void LoggerTest::writeFile(const QString &path, const QByteArray &bytes)
{
    // The folder may have been deleted by an earlier test. The bytes are on disk when f is
    // destroyed at the end, before the caller restarts the logger.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void LoggerTest::firstStartCreatesEmptyFiles()
{
    // Deleting before the restart means that initDo() finds no folder and has to make it and both
    // files.
    QDir(logDir()).removeRecursively();
    restart();
    QVERIFY(QFile::exists(logDir() + "/error.log"));
    QVERIFY(QFile::exists(logDir() + "/info.log"));
    // Starting must not log anything by itself.
    QCOMPARE(QFileInfo(logDir() + "/info.log").size(), 0);
    QCOMPARE(MyLogger::errLogFile(), logDir() + "/error.log");
}

void LoggerTest::recordFormatAndRouting()
{
    QDir(logDir()).removeRecursively();
    restart();
    // Config (700) and info (800) go to info.log, warning and severe (1000) to error.log, so two
    // records are expected in each.
    MyLogger::global().config(MyLogItem(QStringLiteral("Init App"), {QStringLiteral("args: [a, 晴天]")}));
    MyLogger("PlaylistStore").info(MyLogItem());
    MyLogger("MyNet_c").warning(MyLogItem(QStringLiteral("w"), {}));
    MyLogger::global().severe(MyLogItem(QStringLiteral("s"), {QStringLiteral("x")}));
    // Records are written behind the caller's back by a writer that may lag, so the files are
    // complete only after this call.
    MyLogger::flush();

    const QByteArray info = readAll(MyLogger::infoLogFile());
    const QByteArray sep = "\r\n\r\n----TavrinMusic----\r\n\r\n\n";
    QVERIFY(info.endsWith(sep));
    // A separator follows each record, the last one included, so two records give two separators.
    QCOMPARE(info.count(sep), 2);
    // keys in order, message and content equal, non-ASCII written as is
    const QByteArray first = info.left(info.indexOf(sep));
    // The message is JSON held as text inside JSON, hence the escaped quotes. The comparison stops
    // at "time" because the value after it changes from run to run.
    QVERIFY2(first.startsWith(R"({"levelValue":700,"levelName":"CONFIG","message":"{\"prefix\":\"Init App\",\"msg\":[\"args: [a, 晴天]\"]}","loggerName":"Global","time":)"),
             first.constData());
    QVERIFY(first.contains(R"(,"content":"{\"prefix\":\"Init App\",\"msg\":[\"args: [a, 晴天]\"]}"})"));

    const auto infos = MyLogRecord::readFile(MyLogger::infoLogFile());
    QCOMPARE(infos.size(), 2);
    QCOMPARE(infos[0].level.value, 700);
    QCOMPARE(infos[0].content.prefix.value(), QStringLiteral("Init App"));
    QCOMPARE(infos[1].loggerName, QStringLiteral("PlaylistStore"));
    // a null prefix and list are written as "" and []
    QCOMPARE(infos[1].message, QStringLiteral(R"({"prefix":"","msg":[]})"));
    // The two info records were logged one after the other, before the warning, so their numbers
    // are neighbours.
    QCOMPARE(infos[1].sequenceNumber, infos[0].sequenceNumber + 1);

    const auto errors = MyLogRecord::readFile(MyLogger::errLogFile());
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors[0].level.name, QStringLiteral("WARNING"));
    QCOMPARE(errors[1].level.value, 1000);
}

void LoggerTest::trimAtStart_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("exactly the limit stays") << qint64(7340031) << qint64(7340031);
    // The limit is 7 * 1024 * 1024 - 1 = 7340031 bytes. One byte more is 7 MiB, and the last half
    // of that, 3670016 bytes, is kept.
    QTest::newRow("one byte more is cut") << qint64(7340032) << qint64(3670016);
    QTest::newRow("small file stays") << qint64(10) << qint64(10);
}

void LoggerTest::trimAtStart()
{
    QFETCH(qint64, size);
    QFETCH(qint64, expected);
    // The logger must let go of the file before the test replaces it.
    MyLogger::shutdown();
    QByteArray bytes(size, 'a');
    // mark the bytes so the kept tail can be told from the head
    for (qint64 i = 0; i < size; i += 4096)
        bytes[i] = char('0' + (i / 4096) % 10);
    writeFile(logDir() + "/error.log", bytes);
    restart();
    const QByteArray after = readAll(logDir() + "/error.log");
    QCOMPARE(qint64(after.size()), expected);
    // The kept tail begins at offset 3670016, which is block 896 and so marked '6', while the head
    // begins with '0'. Keeping the wrong half would be noticed.
    QCOMPARE(after, bytes.right(expected));
}

void LoggerTest::trimOnAFullDiskKeepsTheLog()
{
    MyLogger::shutdown();
    // One byte above the limit is the smallest size that sets off a trim.
    QByteArray bytes(MyLogger::trimAbove + 1, 'a');
    for (qint64 i = 0; i < bytes.size(); i += 4096)
        bytes[i] = char('0' + (i / 4096) % 10);
    writeFile(logDir() + "/error.log", bytes);
    // A file size limit holds for the whole process, so it is set in a child and not here, where
    // it would stop later tests from writing.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--child", "trim-on-full-disk"});
    // a sanitizer build's child can take a minute to start on a loaded machine
    QVERIFY(child.waitForFinished(600000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0); // the start fails, and says so
    QVERIFY(readAll(logDir() + "/error.log") == bytes);
    // Hidden files are listed as well, so a leftover with a leading dot would be found.
    QStringList files = QDir(logDir()).entryList(QDir::Files | QDir::Hidden);
    // The child may or may not have got as far as creating info.log, so it is left out of the
    // comparison.
    files.removeAll(QStringLiteral("info.log"));
    QCOMPARE(files, QStringList{"error.log"}); // and no half-written tail beside it
}

void LoggerTest::fatalRecordIsWritten()
{
    MyLogger::shutdown();
    QDir(logDir()).removeRecursively();
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--child", "fatal-record"});
    QVERIFY(child.waitForFinished(600000));
    // qFatal() aborts, which counts as a crash. An early return from fatalRecord() would be a
    // normal exit and fail here.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const auto records = MyLogRecord::readFile(logDir() + "/error.log");
    // The large record before it has the info level and went to the other file, so the fatal
    // message stands alone here.
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().content.prefix.value(), QStringLiteral("Uncaught error"));
    QCOMPARE(records.first().content.msg->first(), QStringLiteral("the last words"));
}

void LoggerTest::readBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("firstLevel");
    const QString sep = QString::fromLatin1(MyLogger::separator);
    const QString good = MyLogRecord::getJsonStr(MyLogLevel::INFO, "Global",
                                                 R"({"prefix":"p","msg":["m"]})", 3, 1000);
    QTest::newRow("first piece cut by a trim") << (QStringLiteral(R"(ame":"x","time":5})") + sep + "\n" + good + sep + "\n")
                                               << 2 << -777;
    // Pieces that are empty or just white space give no record. The level column is not looked at
    // when the count is 0.
    QTest::newRow("only separators and white space") << (sep + "\n  " + sep + "\n") << 0 << 0;
    QTest::newRow("intact") << (good + sep + "\n") << 1 << 800;
}

void LoggerTest::readBack()
{
    QFETCH(QString, text);
    QFETCH(int, records);
    QFETCH(int, firstLevel);
    const auto list = MyLogRecord::readText(text);
    QCOMPARE(list.size(), records);
    if (records) {
        QCOMPARE(list[0].level.value, firstLevel);
        if (firstLevel == -777) {
            QCOMPARE(list[0].time, 0);
            // A piece that cannot be read gets time 0, number -1 and no prefix or list, so a
            // reader can tell it from a real record.
            QCOMPARE(list[0].sequenceNumber, -1);
            QVERIFY(!list[0].content.prefix);
            QVERIFY(!list[0].content.msg);
            QCOMPARE(list[1].content.msg.value(), QStringList{"m"});
        }
    }
}

void LoggerTest::contentThatIsNotAnObjectBecomesItsText()
{
    // Text that is not a JSON object is kept as the single entry of the list, so nothing of it is
    // lost in reading.
    const auto item = MyLogItem::fromJsonStr(QStringLiteral("plain text"));
    QVERIFY(!item.prefix);
    QCOMPARE(item.msg.value(), QStringList{"plain text"});
}

void LoggerTest::credentialsNeverReachTheFiles()
{
    QDir(logDir()).removeRecursively();
    restart();
    const QString secret = QStringLiteral("S3CRET-value");
    MyLogger("MyNet_c").severe(MyLogItem(QStringLiteral("request"),
        {QStringLiteral("https://pan.example/file?method=download&access_token=%1&x=1").arg(secret),
         QStringLiteral(R"({"JwtUser":"%1","Referer":"r"})").arg(secret),
         QStringLiteral("Authorization: Basic %1\nCookie: a=%1").arg(secret),
         QStringLiteral(R"({"passwd":"%1"})").arg(secret),
         // a header list inside a JSON text: each line is found, the rest stays
         QStringLiteral(R"({"headers":"Host: h\nCookie: a=%1\nJwtUser: %1\nUser-Agent: ua\n","uri":"u"})").arg(secret)}));
    MyLogger::flush();
    const QByteArray err = readAll(MyLogger::errLogFile());
    QVERIFY(!err.contains(secret.toUtf8()));
    // The mask must end at "&": the value is replaced, while its name and the next parameter stay
    // readable.
    QVERIFY(err.contains("access_token=***&x=1"));
    QVERIFY(err.contains("Referer"));
    const QString headers = MyLogRecord::readFile(MyLogger::errLogFile()).last().content.msg->last();
    // The line ends here are the two characters backslash and n, as the headers are a text inside
    // JSON. Masking must stop there, or the User-Agent line and the uri would be lost too.
    QVERIFY2(headers.endsWith("JwtUser: ***\\nUser-Agent: ua\\n\",\"uri\":\"u\"}"), qPrintable(headers));
}

void LoggerTest::redactionForms_data()
{
    QTest::addColumn<QString>("text");   // %1 stands for the secret
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("kept");   // the rest that must stay readable
    const QString s = QStringLiteral("S3CRET-value");
    // Adds one row; without a secret of its own it uses the common one.
    auto row = [&](const char *name, const char *text, const char *kept, const QString &secret = {}) {
        QTest::newRow(name) << QString::fromUtf8(text) << (secret.isEmpty() ? s : secret) << QString::fromUtf8(kept);
    };
    // JSON bodies
    row("json token", R"({"token":"%1","uid":7})", R"("uid":7)");
    row("json access_token", R"({"access_token":"%1","expires_in":7200})", R"("expires_in":7200)");
    row("json accessToken", R"({"type":"Bearer","accessToken":"%1"})", R"("type":"Bearer")");
    row("json refresh_token, spaced", R"({ "refresh_token" : "%1", "scope":"all"})", R"("scope":"all")");
    row("json reflushToken", R"({"accessToken":"a","reflushToken":"%1","expires":9})", R"("expires":9)");
    // The value stands without quotes, so the secret has to be a number for the text to stay valid
    // JSON.
    row("json token as a number", R"({"token":%1,"n":1})", R"("n":1)", QStringLiteral("81234567890"));
    // A mask that took the escaped quote for the end of the value would leave the secret behind it
    // in the log.
    row("json value with an escaped quote", R"({"token":"ab\"%1","n":1})", R"("n":1)");
    // The closing quote is absent, so the mask must run to the end of the text.
    row("json cut short", R"({"code":1,"token":"%1)", R"({"code":1)");
    // keys written with escapes are judged as JSON reads them
    row("json key with an escape", R"({"pass\u0077ord":"%1","n":1})", R"("n":1)");
    row("json key escaped in capitals", R"({"\u0054OKEN":%1,"n":1})", R"("n":1)", QStringLiteral("81234567890"));
    row("json in json: escaped key", R"({"a":"{\"to\\u006ben\":\"%1\",\"k\":1}"})", R"(\"k\":1)");
    // escaped JSON, and JSON text inside JSON text
    row("escaped JwtUser", R"({"body":"{\"JwtUser\":\"%1\",\"uid\":7}"})", R"(\"uid\":7)");
    row("json in json: token", R"({"a":"{\"b\":\"{\\\"token\\\":\\\"%1\\\",\\\"k\\\":1}\"}"})", R"(\\\"k\\\":1)");
    row("json in json: passwd", R"({"a":"{\"b\":\"{\\\"passwd\\\":\\\"%1\\\"}\",\"c\":2}"})", R"(\"c\":2)");
    // URLs and forms
    row("url-encoded name", "https://x.test/f?access%5Ftoken=%1&x=1", "&x=1");
    row("url-encoded letters", "https://x.test/f?%74oken=%1&x=1", "&x=1");
    row("url-encoded =", "https://x.test/f?token%3D%1", "https://x.test/f?");
    // The inner URL's "&" is written %26, and the mask has to end there just as it would at a
    // plain "&".
    row("url in url, encoded", "https://a.test/r?u=https%3A%2F%2Fb.test%2Fc%3Ftoken%3D%1%26x%3D1", "%26x%3D1");
    // Encoded twice, "=" becomes %253D and "&" becomes %2526, since %25 stands for "%" itself.
    row("url in url, encoded twice", "https://a.test/r?u=https%253A%252F%252Fb.test%252Fc%253Faccess_token%253D%1%2526x",
        "%2526x");
    row("url in url, raw", "https://a.test/r?u=https://b.test/c?token=%1", "https://a.test/r?u=https://b.test/c?");
    row("token in the fragment", "https://cb.test/done#access_token=%1&expires_in=3", "&expires_in=3");
    row("user info", "https://user:%1@h.test/x", "@h.test/x");
    // The user info runs to the last "@" before the host. Ending it at the first would leave the
    // secret readable.
    row("user info with @ in it", "https://user:p@%1@h.test/x", "@h.test/x");
    row("user info of an encoded url", "https://a.test/r?u=https%3A%2F%2Fuser%3A%1%40h.test%2Fx", "%40h.test%2Fx");
    row("form body, token first", "token=%1&name=x", "&name=x");
    row("form body, passwd last", "name=x&passwd=%1", "name=x");
    // a service's message that echoes what it refused, and QR sign-in sessions
    row("bearer echoed in a message", R"({"code":"AccessTokenInvalid","message":"not valid: Bearer %1"})",
        R"({"code":"AccessTokenInvalid")");
    row("bearer escaped in JSON text", R"({"body":"{\"m\":\"bearer\t%1\"}"})", R"({"body":)");
    row("qrcode_key in a query", "https://passport.test/x/passport-login/web/qrcode/poll?qrcode_key=%1&source=web",
        "&source=web");
    // The secret is a part of the path here, with no name before it, so it can be found only by
    // its place after "qrcode".
    row("the drive's QR session in its path", "https://openapi.test/oauth/qrcode/%1/status", "/status");
    // header lines
    row("Authorization line", "Authorization: Bearer %1\nHost: h", "Host: h");
    row("Set-Cookie line", "Set-Cookie: sid=%1; Path=/", "Set-Cookie:");
    // A line that starts with white space continues the header above it, so the mask has to cover
    // it and stop at the Host line.
    row("Cookie folded over two lines", "Cookie: a=1;\r\n sid=%1\r\nHost: h", "Host: h");
    row("Cookie folded with a tab", "Cookie: a=1;\n\tsid=%1\nHost: h", "Host: h");
    row("Cookie with a tab", "Cookie:\t%1", "Cookie:");
    row("Cookie after a tab", "Host: h\tCookie: %1", "Host: h");
    row("escaped header list, folded", R"({"headers":"Host: h\nCookie: a=1;\n\tsid=%1\nUser-Agent: ua\n"})",
        R"(\nUser-Agent: ua\n)");
}

// Each form goes through a logger into the files; the secret must be in neither.
void LoggerTest::redactionForms()
{
    QFETCH(QString, text);
    QFETCH(QString, secret);
    QFETCH(QString, kept);
    QDir(logDir()).removeRecursively();
    restart();
    const QString written = text.arg(secret);
    // The same text is given as prefix and as list entry, because both are written to the file and
    // both have to be masked.
    MyLogger("MyNet_c").severe(MyLogItem(written, {written}));
    MyLogger("MyNet_c").info(MyLogItem(QStringLiteral("p"), {written}));
    MyLogger::flush();
    const QByteArray files = readAll(MyLogger::errLogFile()) + readAll(MyLogger::infoLogFile());
    QVERIFY2(!files.contains(secret.toUtf8()), files.constData());
    const auto records = MyLogRecord::readFile(MyLogger::errLogFile());
    // The folder was emptied for this row, so a second record could come only from the logger
    // itself.
    QCOMPARE(records.size(), 1);
    const QString logged = records.first().content.msg->first();
    QVERIFY2(logged.contains(kept), qPrintable(logged));
    // The prefix and the list entry must be masked in the same way, so they still match.
    QCOMPARE(records.first().content.prefix.value(), logged);
}

WVN_TEST_MAIN_WITH_CHILD(LoggerTest, loggerChild)
#include "logger_test.moc"
