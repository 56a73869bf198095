// test-label: db
// test-timeout: 600
#include "database/db_test_util.h"
#include "database/sql/local_song.h"
#include "database/sql/singletion.h"
#include "entity/song_entity.h"
#include "support/test_support.h"

#include <QProcess>
#include <QRandomGenerator>
#include <thread>

namespace {

// One step of the stream is k: A = k, then the three C keys = k in one write,
// then the local list = generation k, then B = k. So every prefix of the stream
// leaves A >= C >= list >= B >= A - 1.
constexpr qint64 kKeyA = 1300001;
constexpr qint64 kKeyB = 1300002;
constexpr qint64 kKeysC[] = {1300003, 1300004, 1300005};

// The songs of the local list of a generation carry it as their name.
QList<LocalSongEntityDB> listOf(qint64 generation)
{
    QList<LocalSongEntityDB> rows;
    for (qint64 i = 0; i < 1 + generation % 7; ++i) {
        LocalSongEntityDB r;
        r.id = 100 + i * 3;
        const QString file = QStringLiteral("song %1.mp3").arg(i);
        r.updateData(SongEntity_c(r.id, QString::number(generation), QStringLiteral("gen")), 1000, file, 10);
        rows << r;
    }
    return rows;
}

qint64 generationOf(const QString &payload)
{
    return SongEntity_c::fromJsonStr(payload).name.toLongLong();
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
    // The stream's writes are started without waiting; every 7th is waited for, so the
    // points where the queue runs dry, and with them the group commits' edges, fall
    // at every place within a step.
    for (int n = 0;; ++n) {
        std::optional<bool> ok;
        switch (n % 4) {
        case 0: {
            ++k;
            auto a = WvnDataBase::setSingle(QString::number(k), kKeyA);
            if (n % 7 == 6)
                ok = QCoro::waitFor(std::move(a));
            break;
        }
        case 1: {
            QList<SingletionEntityDB> c;
            for (qint64 key : kKeysC)
                c << SingletionEntityDB::fromCreate(QString::number(k), key);
            auto multi = WvnDataBase::singletion().sets(std::move(c));
            if (n % 7 == 6)
                ok = QCoro::waitFor(std::move(multi)).has_value();
            break;
        }
        case 2: {
            auto list = WvnDataBase::localSong().replaceAll(listOf(k));
            if (n % 7 == 6)
                ok = QCoro::waitFor(std::move(list)).has_value();
            break;
        }
        default: {
            auto b = WvnDataBase::setSingle(QString::number(k), kKeyB);
            if (n % 7 == 6)
                ok = QCoro::waitFor(std::move(b));
            break;
        }
        }
        if (ok && !*ok)
            return 4;
        // an awaited write is committed with every write before it: the test kills only
        // after a few, so each round adds steps however slow the machine is
        if (ok) {
            std::fputs("acked\n", stdout);
            std::fflush(stdout);
        }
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
    // a sanitizer build's child can take a minute to start beside other builds; a hang
    // still meets the test's own limit
    constexpr int kChildWaitMs = 600000;
    QRandomGenerator random(20240601);
    qint64 lastB = 0;
    int midStream = 0;
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setReadChannel(QProcess::StandardOutput);
        child.start(QCoreApplication::applicationFilePath(), {"--child", "crash-writer"});
        QVERIFY(child.waitForStarted(kChildWaitMs));
        while (!child.canReadLine())
            QVERIFY2(child.waitForReadyRead(kChildWaitMs), qPrintable(child.readAllStandardError()));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        for (int acked = 0; acked < 2;) {
            while (!child.canReadLine())
                QVERIFY2(child.waitForReadyRead(kChildWaitMs), qPrintable(child.readAllStandardError()));
            if (child.readLine().trimmed() == "acked")
                ++acked;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random.bounded(1, 80)));
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished(kChildWaitMs));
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
            list = generationOf(payloads.first());
            for (const QString &p : payloads)
                QCOMPARE(generationOf(p), list);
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
    // the rule was tried where it can break: some kills landed within a step
    QVERIFY2(midStream >= kRounds / 10, qPrintable(QString::number(midStream)));
}

WVN_TEST_MAIN_WITH_CHILD(DbCrashTest, crashChild)
#include "db_crash_test.moc"
