// test-label: foundation
#include "support/test_support.h"

#include "platform/folders.h"
#include "quillon/util/logger.h"

#include <QDir>
#include <QFile>

#include <qcoro/qcorotask.h>

class LoggerTest : public QObject {
    Q_OBJECT

    QString logDir() const { return Folders::documents() + "/wavenest/log"; }

    void restart();
    static QByteArray readAll(const QString &path);
    static void writeFile(const QString &path, const QByteArray &bytes);

private slots:
    void firstStartCreatesEmptyFiles();
    void recordFormatAndRouting();
    void trimAtStart_data();
    void trimAtStart();
    void readBack_data();
    void readBack();
    void contentThatIsNotAnObjectBecomesItsText();
    void credentialsNeverReachTheFiles();
};

void LoggerTest::restart()
{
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
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void LoggerTest::firstStartCreatesEmptyFiles()
{
    QDir(logDir()).removeRecursively();
    restart();
    QVERIFY(QFile::exists(logDir() + "/error.log"));
    QVERIFY(QFile::exists(logDir() + "/info.log"));
    QCOMPARE(QFileInfo(logDir() + "/info.log").size(), 0);
    QVERIFY(MyLogger::errLogFile().endsWith("/wavenest//log/error.log"));
}

void LoggerTest::recordFormatAndRouting()
{
    QDir(logDir()).removeRecursively();
    restart();
    MyLogger::global().config(MyLogItem(QStringLiteral("Init App"), {QStringLiteral("args: [a, 晴天]")}));
    MyLogger("PlaylistStore").info(MyLogItem());
    MyLogger("MyNet_c").warning(MyLogItem(QStringLiteral("w"), {}));
    MyLogger::global().severe(MyLogItem(QStringLiteral("s"), {QStringLiteral("x")}));
    MyLogger::flush();

    const QByteArray info = readAll(MyLogger::infoLogFile());
    const QByteArray sep = "\r\n\r\n----TavrinMusic----\r\n\r\n\n";
    QVERIFY(info.endsWith(sep));
    QCOMPARE(info.count(sep), 2);
    // keys in order, message and content equal, non-ASCII written as is
    const QByteArray first = info.left(info.indexOf(sep));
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
    QTest::newRow("one byte more is cut") << qint64(7340032) << qint64(3670016);
    QTest::newRow("small file stays") << qint64(10) << qint64(10);
}

void LoggerTest::trimAtStart()
{
    QFETCH(qint64, size);
    QFETCH(qint64, expected);
    MyLogger::shutdown();
    QByteArray bytes(size, 'a');
    // mark the bytes so the kept tail can be told from the head
    for (qint64 i = 0; i < size; i += 4096)
        bytes[i] = char('0' + (i / 4096) % 10);
    writeFile(logDir() + "/error.log", bytes);
    restart();
    const QByteArray after = readAll(logDir() + "/error.log");
    QCOMPARE(qint64(after.size()), expected);
    QCOMPARE(after, bytes.right(expected));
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
            QCOMPARE(list[0].sequenceNumber, -1);
            QVERIFY(!list[0].content.prefix);
            QVERIFY(!list[0].content.msg);
            QCOMPARE(list[1].content.msg.value(), QStringList{"m"});
        }
    }
}

void LoggerTest::contentThatIsNotAnObjectBecomesItsText()
{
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
    QVERIFY(err.contains("access_token=***&x=1"));
    QVERIFY(err.contains("Referer"));
    const QString headers = MyLogRecord::readFile(MyLogger::errLogFile()).last().content.msg->last();
    QVERIFY2(headers.endsWith("JwtUser: ***\\nUser-Agent: ua\\n\",\"uri\":\"u\"}"), qPrintable(headers));
}


WVN_TEST_MAIN(LoggerTest)
#include "logger_test.moc"
