// test-label: shell
#include "platform/single_instance.h"
#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const QString kName = QStringLiteral("TavrinMusicTest");

// A later start: claims the name with its own arguments. 0 handed over, 1 first, 2 failed.
int claimChild(int argc, char **argv)
{
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromUtf8(argv[i]);
    LocalSingleInstance guard(kName, qEnvironmentVariable("WVN_SI_FOLDER"));
    switch (guard.claim(args)) {
    case ISingleInstance::Claim::HandedOver:
        return 0;
    case ISingleInstance::Claim::First:
        return 1;
    case ISingleInstance::Claim::Failed:
        break;
    }
    return 2;
}

int runChild(const QString &folder, const QStringList &args)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WVN_SI_FOLDER"), folder);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    // the child blocks on the socket while this process must answer: keep the loop turning
    // a sanitizer build's start is slow on a loaded machine; a real hang still meets the test's limit
    QDeadlineTimer deadline(600000);
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        child.waitForFinished(10);
    }
    return child.exitStatus() == QProcess::NormalExit && child.state() == QProcess::NotRunning ? child.exitCode() : -1;
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void laterStartHandsItsArgumentsOver();
    void aLeftSocketIsReplaced();
    void withoutAFirstProcessALaterOneBecomesFirst();
    void messagesAreJsonListsOfTexts();
};

void SingleInstanceTest::laterStartHandsItsArgumentsOver()
{
    QTemporaryDir dir;
    LocalSingleInstance first(kName, dir.path());
    QCOMPARE(first.claim({}), ISingleInstance::Claim::First);
    // nobody else may reach the socket
    const auto perms = QFileInfo(first.socketPath()).permissions();
    QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));

    QSignalSpy spy(&first, &ISingleInstance::received);
    const QStringList args{QStringLiteral("/music/a.flac"), QStringLiteral("/music/b c.flac"), QStringLiteral("/音乐/歌.flac")};
    QCOMPARE(runChild(dir.path(), args), 0);
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toStringList(), args);

    // an empty list is a start too: the window still comes forward
    QCOMPARE(runChild(dir.path(), {}), 0);
    QTRY_COMPARE(spy.size(), 2);
    QVERIFY(spy.at(1).at(0).toStringList().isEmpty());
}

void SingleInstanceTest::aLeftSocketIsReplaced()
{
    QTemporaryDir dir;
    {
        LocalSingleInstance crashed(kName, dir.path());
        QFile left(crashed.socketPath());
        QVERIFY(left.open(QIODevice::WriteOnly)); // what a killed process leaves behind
    }
    LocalSingleInstance first(kName, dir.path());
    QCOMPARE(first.claim({}), ISingleInstance::Claim::First);
    QSignalSpy spy(&first, &ISingleInstance::received);
    QCOMPARE(runChild(dir.path(), {QStringLiteral("x")}), 0);
    QTRY_COMPARE(spy.size(), 1);
}

void SingleInstanceTest::withoutAFirstProcessALaterOneBecomesFirst()
{
    QTemporaryDir dir;
    QCOMPARE(runChild(dir.path(), {QStringLiteral("a")}), 1);
    // and its lock went with it
    LocalSingleInstance next(kName, dir.path());
    QCOMPARE(next.claim({}), ISingleInstance::Claim::First);
}

void SingleInstanceTest::messagesAreJsonListsOfTexts()
{
    const QStringList args{QStringLiteral("a\"b"), QStringLiteral("c\\d"), QString()};
    QCOMPARE(LocalSingleInstance::decode(LocalSingleInstance::encode(args)), std::optional<QStringList>(args));
    QCOMPARE(LocalSingleInstance::decode("[1,true,\"x\"]"), std::optional<QStringList>(QStringList{"1", "true", "x"}));
    QVERIFY(!LocalSingleInstance::decode("{\"a\":1}"));
    QVERIFY(!LocalSingleInstance::decode("[\"a\""));
}

WVN_TEST_MAIN_WITH_CHILD(SingleInstanceTest, claimChild)
#include "single_instance_test.moc"
