// test-label: search
// The data-initialisation page and its checks: the system's ffmpeg and ffprobe found
// on PATH or not (a file that merely has a size is no program), what the page says and
// when it closes on the test clock, and the shader copy that only fills an empty folder.
#include "app/shell/init_data_page.h"
#include "manager/ffmpeg_helper.h"
#include "quillon/manager/route.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// PATH as a test sets it, put back afterwards.
struct PathGuard {
    QByteArray old = qgetenv("PATH");
    explicit PathGuard(const QString &path) { qputenv("PATH", path.toLocal8Bit()); }
    ~PathGuard() { qputenv("PATH", old); }
};

// A folder with the system's tools linked in (those the test asks for).
struct ToolFolder {
    QTemporaryDir dir;
    explicit ToolFolder(const QStringList &tools)
    {
        for (const QString &t : tools)
            QFile::link(QStandardPaths::findExecutable(t), dir.filePath(t));
    }
};

struct Stack {
    MyRoute_c nav;
    Stack()
    {
        QList<MyRoutePage_c> routes;
        for (const char *name : {"/home/music", "/global/initData"}) {
            MyRoutePage_c r;
            r.name = QString::fromLatin1(name);
            routes << r;
        }
        nav.setRoutes(routes);
        nav.open(QStringLiteral("/home/music"));
    }
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class InitDataPageTest : public QObject {
    Q_OBJECT
private slots:
    void init() { FFMpegHelper::to().initialize(); InitDataPage::setPending({}); }
    void toolsOnPath_data();
    void toolsOnPath();
    void pageWithTools();
    void pageWithoutTools();
    void shaders();
};

void InitDataPageTest::toolsOnPath_data()
{
    QTest::addColumn<QStringList>("linked");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("both") << QStringList{"ffmpeg", "ffprobe"} << QStringList{};
    QTest::newRow("no ffprobe") << QStringList{"ffmpeg"} << QStringList{"ffprobe"};
    QTest::newRow("none") << QStringList{} << QStringList{"ffmpeg", "ffprobe"};
}

void InitDataPageTest::toolsOnPath()
{
    QFETCH(QStringList, linked);
    QFETCH(QStringList, missing);
    QVERIFY2(!QStandardPaths::findExecutable("ffprobe").isEmpty(), "the machine's ffmpeg package is needed");
    ToolFolder tools(linked);
    PathGuard path(tools.dir.path());
    QCOMPARE(wait(Tessary_c::missingTools(FFMpegHelper::to())), missing);
    QCOMPARE(wait(FFMpegHelper::to().isFFMpegPresent()), missing.isEmpty());
}

void InitDataPageTest::pageWithTools()
{
    ManualClock clock;
    ToolFolder tools({"ffmpeg", "ffprobe"});
    PathGuard path(tools.dir.path());
    Stack s;
    auto closed = s.nav.toNamed(QStringLiteral("/global/initData"));
    InitDataPage page(&s.nav, &FFMpegHelper::to());
    page.start();
    QVERIFY(page.loading());
    clock.advance(InitDataPage::startDelayMs);
    QTRY_VERIFY(!page.loading());
    QCOMPARE(page.message(), QStringLiteral("已完成"));
    QCOMPARE(s.nav.currentRoute(), QStringLiteral("/global/initData"));
    clock.advance(InitDataPage::closeDelayMs);
    QCOMPARE(s.nav.currentRoute(), QStringLiteral("/home/music"));
    QCOMPARE(wait(std::move(closed)), QVariant(true));

    // a page opened during the closing delay stays: the page closes only itself
    Stack moved;
    auto second = moved.nav.toNamed(QStringLiteral("/global/initData"));
    InitDataPage again(&moved.nav, &FFMpegHelper::to());
    again.start();
    clock.advance(InitDataPage::startDelayMs);
    QTRY_VERIFY(!again.loading());
    moved.nav.open(QStringLiteral("/home/music"));
    clock.advance(InitDataPage::closeDelayMs);
    QCOMPARE(moved.nav.stackNames(), (QStringList{"/home/music", "/global/initData", "/home/music"}));
    moved.nav.clear();
    QCOMPARE(wait(std::move(second)), QVariant());
}

void InitDataPageTest::pageWithoutTools()
{
    ManualClock clock;
    QTemporaryDir empty;
    // a non-empty file named like the tool, but no program: not taken, not run
    writeFile(empty.filePath("ffmpeg"), "#!/bin/sh\ntouch ran\n");
    PathGuard path(empty.path());
    Stack s;
    auto closed = s.nav.toNamed(QStringLiteral("/global/initData"));
    InitDataPage page(&s.nav, &FFMpegHelper::to());
    page.start();
    clock.advance(InitDataPage::startDelayMs);
    QTRY_VERIFY(!page.loading());
    QVERIFY(page.isMissing());
    QVERIFY(page.message().contains(QStringLiteral("ffmpeg、ffprobe")));
    QVERIFY(page.message().contains(QStringLiteral("sudo apt install ffmpeg")));
    // it waits for the user
    clock.advance(10 * InitDataPage::closeDelayMs);
    QCOMPARE(s.nav.currentRoute(), QStringLiteral("/global/initData"));
    page.skip();
    QCOMPARE(wait(std::move(closed)), QVariant(false));
    QVERIFY(!QFileInfo::exists(QDir::current().filePath("ran")));
}

void InitDataPageTest::shaders()
{
    QTemporaryDir source, home;
    writeFile(source.filePath("low/Anime4K_Clamp_Highlights.glsl"), "//!HOOK MAIN\n");
    writeFile(source.filePath("high/Anime4K_Clamp_Highlights.glsl"), "//!HOOK MAIN\n// high\n");
    writeFile(source.filePath("high/readme.txt"), "not a shader");
    // a folder not there yet: both sets copied, as data
    const QString fresh = home.filePath("anime4k/windows");
    QVERIFY(wait(Tessary_c::ensureInitAnime4K(fresh, source.path())));
    QFile high(fresh + "/high/Anime4K_Clamp_Highlights.glsl");
    QVERIFY(high.open(QIODevice::ReadOnly));
    QCOMPARE(high.readAll(), QByteArray("//!HOOK MAIN\n// high\n"));
    QVERIFY(!(high.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)));
    QVERIFY(!QFileInfo::exists(fresh + "/high/readme.txt"));
    // a folder holding only a "low" folder is left as it is
    const QString partial = home.filePath("partial");
    QVERIFY(QDir().mkpath(partial + "/low"));
    QVERIFY(!wait(Tessary_c::ensureInitAnime4K(partial, source.path())));
    QVERIFY(!QFileInfo::exists(partial + "/high"));
    QVERIFY(QDir(partial + "/low").isEmpty());
    // nothing packaged: nothing copied, nothing made
    const QString none = home.filePath("none");
    QVERIFY(!wait(Tessary_c::ensureInitAnime4K(none, home.filePath("missing"))));
}

WVN_TEST_MAIN(InitDataPageTest)
#include "init_data_page_test.moc"
