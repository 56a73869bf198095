// test-label: db
// test-timeout: 600
#include "database/db_test_util.h"
#include "database/sql/local_song.h"
#include "support/test_support.h"

#include <QProcess>
#include <QRandomGenerator>
#include <thread>

using TestLocalSongRow = LocalSongEntityDBT<TestRecCodec>;

namespace {

// One step of the stream is k: A = k, then the three C keys = k in one write,
// then the local list = generation k, then B = k. So every prefix of the stream
// leaves A >= C >= list >= B >= A - 1.
constexpr qint64 kKeyA = 1300001;
constexpr qint64 kKeyB = 1300002;
constexpr qint64 kKeysC[] = {1300003, 1300004, 1300005};

QList<TestLocalSongRow> listOf(qint64 generation)
{
    QList<TestLocalSongRow> rows;
    for (qint64 i = 0; i < 1 + generation % 7; ++i) {
        TestLocalSongRow r;
        r.id = 100 + i * 3;
        const QString file = QStringLiteral("song %1.mp3").arg(i);
        r.updateData({QStringLiteral("gen"), generation}, 1000, file, 10);
        rows << r;
    }
    return rows;
}

// Writes the stream from where the last run stopped until it is killed.
int crashWriter()
{
    if (!QCoro::waitFor(WvnDataBase::initDataBase()))
        return 2;
    QList<qint64> ids {kKeyB};
    const auto stored = QCoro::waitFor(WvnDataBase::singletion().gets(ids));
    if (!stored)
        return 3;
    qint64 k = stored->first() ? stored->first()->info.data.value_or("0").toLongLong() : 0;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    MyCollectionManager<TestLocalSongRow> local;
    for (;;) {
        QCoro::Task<bool> last;
        for (int i = 0; i < 5; ++i) { // started without waiting
            ++k;
            auto a = WvnDataBase::setSingle(QString::number(k), kKeyA);
            QList<SingletionEntityDB> c;
            for (qint64 key : kKeysC)
                c << SingletionEntityDB::fromCreate(QString::number(k), key);
            auto multi = WvnDataBase::singletion().sets(c);
            auto list = local.replaceAll(listOf(k));
            last = WvnDataBase::setSingle(QString::number(k), kKeyB);
        }
        if (!QCoro::waitFor(std::move(last)))
            return 4;
    }
}

int crashChild(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[2], "crash-writer") == 0)
        return crashWriter();
    return 1;
}

} // namespace

class DbCrashTest : public QObject {
    Q_OBJECT
private slots:
    void killedWriterLeavesAPrefix();
};

void DbCrashTest::killedWriterLeavesAPrefix()
{
    QRandomGenerator random(20240601);
    qint64 lastB = 0;
    int midStream = 0;
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setReadChannel(QProcess::StandardOutput);
        child.start(QCoreApplication::applicationFilePath(), {"--child", "crash-writer"});
        QVERIFY(child.waitForStarted(30000));
        while (!child.canReadLine())
            QVERIFY2(child.waitForReadyRead(60000), qPrintable(child.readAllStandardError()));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        std::this_thread::sleep_for(std::chrono::milliseconds(random.bounded(1, 80)));
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        RawDb raw;
        QCOMPARE(raw.one("PRAGMA integrity_check"), QStringLiteral("ok"));
        auto setting = [&](qint64 key) {
            return raw.one(QStringLiteral("SELECT info_data FROM SingletionDB WHERE id = %1").arg(key)).toLongLong();
        };
        const qint64 a = setting(kKeyA), b = setting(kKeyB);
        const qint64 c = setting(kKeysC[0]);
        for (qint64 key : kKeysC)
            QCOMPARE(setting(key), c); // one write, never half of it
        qint64 list = 0;
        const QStringList payloads = raw.column("SELECT info_data FROM LocalSongEntityDB ORDER BY id");
        if (!payloads.isEmpty()) {
            list = TestRecCodec::fromText(payloads.first()).value().n;
            for (const QString &p : payloads)
                QCOMPARE(TestRecCodec::fromText(p).value().n, list);
            QCOMPARE(payloads.size(), 1 + list % 7); // the whole list of one generation
        }
        QVERIFY2(a >= c && c >= list && list >= b && a <= b + 1,
            qPrintable(QStringLiteral("A %1, C %2, list %3, B %4").arg(a).arg(c).arg(list).arg(b)));
        QVERIFY(b >= lastB); // nothing acknowledged was lost
        if (a != b)
            ++midStream;
        lastB = b;
    }
    qInfo("%lld steps written over %d kills, %d of them between the writes of one step", lastB, kRounds, midStream);
    QVERIFY(lastB > kRounds);
}

WVN_TEST_MAIN_WITH_CHILD(DbCrashTest, crashChild)
#include "db_crash_test.moc"
