// test-label: overlay
// test-timeout: 600
#include "cantrel/lyric_style.h"
#include "overlay/overlay_process.h"
#include "store/lyric/barrage_overlay.h"
#include "support/overlay_child.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include "support/wait.h"

#include <QProcess>

namespace {

constexpr int kStartMs = 120000; // a sanitised process with its QML takes a while on a loaded machine

} // namespace

class OverlayProcessE2eTest : public QObject {
    Q_OBJECT
private slots:
    void showsLyricsAndEndsOnClose();
    void withoutAUsablePortItEndsAtOnce_data();
    void withoutAUsablePortItEndsAtOnce();
};

void OverlayProcessE2eTest::showsLyricsAndEndsOnClose()
{
    ChildOverlayProcess child;
    WvnBarrageOverlay overlay(&child);
    overlay.feed.initData = [] {
        return Json::object({{"lyricOverlayType", 3}, {"lyricDesktopStyle", CantrelDesktopStyle_c().toJson()}});
    };
    overlay.feed.isDesktopKind = [] { return true; };
    overlay.feed.appendInfo = [] { return std::optional<QString>(QStringLiteral("-- 晴天•周杰伦")); };
    QSignalSpy proven(&overlay, &WvnBarrageOverlay::connected);
    wait(overlay.show());
    QTRY_VERIFY_WITH_TIMEOUT(proven.count() == 1, kStartMs);
    overlay.outData(BarrageMsg_c{BarrageMsg_c::cmdLine, Json::object({{"id", 1}, {"content", "故事的小黄花"}})});
    CantrelDesktopStyle_c d;
    d.lyricNum = 3;
    d.isBlod = true;
    overlay.outData(BarrageMsg_c{BarrageMsg_c::cmdDesktopStyle, d.toJson()});
    overlay.outData(BarrageMsg_c{BarrageMsg_c::cmdLinePair, Json::object({{"id", 2}, {"contents", {"从出生那年就飘着", "tr"}}})});
    // a moment for the process to draw them before it is told to end
    QTest::qWait(1500);
    QVERIFY(child.process->state() == QProcess::Running);
    auto closing = overlay.close();
    // the event loop runs meanwhile: the command reaches the socket
    QTRY_VERIFY2_WITH_TIMEOUT(child.process->state() == QProcess::NotRunning, child.errors.constData(), kStartMs);
    wait(std::move(closing));
    // the child's leaving starts a close of its own: let it end before the overlay goes
    QTest::qWait(WvnBarrageOverlay::closeDelayMs + 200);
    QCOMPARE(child.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.process->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!overlay.isShowOverlay(), kStartMs);
    // its views loaded without a warning
    const QString err = QString::fromLocal8Bit(child.errors);
    QVERIFY2(!err.contains(QStringLiteral(".qml")) && !err.contains(QStringLiteral("QML")), qPrintable(err));
}

void OverlayProcessE2eTest::withoutAUsablePortItEndsAtOnce_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no port") << QStringList{QStringLiteral("WavenestWindowsOveraly")};
    QTest::newRow("not a number") << QStringList{QStringLiteral("WavenestWindowsOveraly"), QStringLiteral("80a")};
    QTest::newRow("port 0") << QStringList{QStringLiteral("WavenestWindowsOveraly"), QStringLiteral("0")};
    // a port where nobody listens: the connection fails
    QTest::newRow("closed port") << QStringList{QStringLiteral("WavenestWindowsOveraly"), QStringLiteral("1")};
}

void OverlayProcessE2eTest::withoutAUsablePortItEndsAtOnce()
{
    QFETCH(QStringList, args);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WVN_CHILD_GUI"), QStringLiteral("1"));
    env.insert(QString::fromLatin1(WvnBarrageOverlay::secretEnv()), QStringLiteral("s"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    QVERIFY(p.waitForFinished(kStartMs));
    QCOMPARE(p.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("wavenest overlay:")), qPrintable(err));
}

WVN_TEST_MAIN_WITH_CHILD(OverlayProcessE2eTest, runChildOverlay)
#include "overlay_process_e2e_test.moc"
