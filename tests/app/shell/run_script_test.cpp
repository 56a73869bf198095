// test-label: shell
// scripts/run as the README gives it to a newcomer: it installs what is missing, builds
// and starts the player as the user who runs it; started as root it installs and stops
// there, so the player never runs as root.
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

class RunScriptTest : public QObject {
    Q_OBJECT
private slots:
    void playerNeverRunsAsRoot_data();
    void playerNeverRunsAsRoot();
    void readmeSaysNotToRunAsRoot();
};

namespace {

QString sourceDir()
{
    return qEnvironmentVariable("WVN_SOURCE_DIR");
}

bool writeTool(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("#!/bin/sh\n" + body) < 0)
        return false;
    f.close();
    return f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

} // namespace

void RunScriptTest::playerNeverRunsAsRoot_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("done");
    QTest::newRow("a user") << "1000" << 0 << QStringList{"setup", "build", "player 歌.mp3"};
    QTest::newRow("root") << "0" << 1 << QStringList{"setup"};
}

void RunScriptTest::playerNeverRunsAsRoot()
{
    QFETCH(QString, uid);
    QFETCH(int, exitCode);
    QFETCH(QStringList, done);
    QVERIFY2(!sourceDir().isEmpty(), "WVN_SOURCE_DIR names the sources");
    // the script in a tree of its own, beside stand-ins for what it runs
    QTemporaryDir tree;
    const QString log = tree.filePath(QStringLiteral("log"));
    QVERIFY(QDir().mkpath(tree.filePath("scripts")));
    QVERIFY(QFile::copy(sourceDir() + QStringLiteral("/scripts/run"), tree.filePath("scripts/run")));
    QVERIFY(writeTool(tree.filePath("scripts/setup"), "echo setup >> \"$LOG\"\n"));
    QVERIFY(writeTool(tree.filePath("build-release/src/wavenest"), "echo \"player $*\" >> \"$LOG\"\n"));
    QVERIFY(writeTool(tree.filePath("bin/id"), "[ \"$1\" = -u ] && echo \"$FAKE_UID\"\n"));
    QVERIFY(writeTool(tree.filePath("bin/cmake"), "[ \"$1\" = --build ] && echo build >> \"$LOG\"\nexit 0\n"));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), tree.filePath("bin") + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("LOG"), log);
    env.insert(QStringLiteral("FAKE_UID"), uid);
    run.setProcessEnvironment(env);
    run.start(QStringLiteral("bash"), {tree.filePath("scripts/run"), QStringLiteral("歌.mp3")});
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), exitCode);
    QFile written(log);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), done);
    if (uid == QLatin1String("0"))
        QVERIFY(run.readAllStandardError().contains("does not run as root"));
}

void RunScriptTest::readmeSaysNotToRunAsRoot()
{
    QFile readme(sourceDir() + QStringLiteral("/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    QVERIFY(!text.contains(QStringLiteral("as root or with sudo")));
    // the two commands, each as a line of its own
    QVERIFY(text.contains(QStringLiteral("\n    scripts/run\n")));
    QVERIFY(text.contains(QStringLiteral("\n    scripts/test\n")));
}

WVN_TEST_MAIN(RunScriptTest)
#include "run_script_test.moc"
