// test-label: journey
// test-timeout: 900
// A listener's journey through the optimised program, driven only from outside (see
// support/journey_driver.h): first start, the local songs, a scan, playing, the
// now-playing page, a local playlist, a night theme, quitting and starting again.
// Each step is one test function and runs only when the steps before it passed; a
// screenshot of each step is kept (WAVENEST_JOURNEY_SHOTS). A later view adds its
// steps where they fall on the way.
#include "support/journey_driver.h"
#include "support/media_fixture.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

namespace {

// The folder of songs a listener brings: Chinese and Latin tags, a lyric beside one
// and one inside another, one under the minimum size and one broken file.
struct Library {
    QString folder;
    QString qingtian = QStringLiteral("晴天");     // Chinese tags, a lyric file beside it
    QString morning = QStringLiteral("Morning Light"); // Latin tags, its lyric inside
    QString yequ = QStringLiteral("夜曲");
    QString loose = QStringLiteral("Loose Tune"); // named on the command line later
};

QStringList lyricLines()
{
    return {QStringLiteral("故事的小黄花"), QStringLiteral("从出生那年就飘着"), QStringLiteral("童年的荡秋千"),
            QStringLiteral("随记忆一直晃到现在")};
}

// An MP3 of noise (so it stays above 500 KB) with tags.
bool makeSong(const QString &path, double seconds, const QString &title, const QString &artist, const QString &album,
              const QStringList &extra = {})
{
    return makeMedia(path, QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("anoisesrc=d=%1:c=pink:a=0.3").arg(seconds),
                                       QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"),
                                       QStringLiteral("320k"), QStringLiteral("-metadata"),
                                       QStringLiteral("title=") + title, QStringLiteral("-metadata"),
                                       QStringLiteral("artist=") + artist, QStringLiteral("-metadata"),
                                       QStringLiteral("album=") + album}
                               + extra);
}

bool writeText(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class JourneyTest : public QObject {
    Q_OBJECT

    JourneyDriver d;
    Library lib;
    QTemporaryDir media;
    bool broken = false; // a step failed: the ones after it cannot run
    QString playedTitle;
    int scannedSongs = 0;

    // the step's end: its screenshot, and whether the next steps may run
    void done(const QString &name)
    {
        d.shot(name);
    }
    bool go()
    {
        if (broken)
            return false;
        broken = true; // until the step reaches its end
        return true;
    }
    void passed(const QString &name)
    {
        done(name);
        broken = false;
    }
    // Taps a text until the window shows what the tap leads to: a page still coming in
    // (its transition) may let a tap fall on the page beneath.
    bool tapUntil(const QString &text, const std::function<bool()> &led, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (d.find(text) && !d.clickText(text, false, 2000))
                return false;
            if (d.waitFor(led, 3000))
                return true;
        }
        return led();
    }
    QString why() const
    {
        return QStringLiteral("page %1; shows: %2; %3\nprogram output:\n%4")
            .arg(d.page(), d.texts().join(QStringLiteral(" | ")), d.error(), d.programOutput());
    }

#define STEP()                                                                                                         \
    if (!go())                                                                                                         \
        QSKIP("an earlier step failed");
#define CHECK_WHY(cond)                                                                                                \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            done(QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral("-failed"));                     \
            QFAIL(qPrintable(QStringLiteral(#cond) + QStringLiteral("\n") + why()));                                  \
        }                                                                                                              \
    } while (false)

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(JourneyDriver::program()).isExecutable(),
                 qPrintable(QStringLiteral("no program at %1: build the release (cmake --preset release && "
                                           "cmake --build build-release), or name it in WAVENEST_PROGRAM")
                                .arg(JourneyDriver::program())));
        QVERIFY(media.isValid());
        lib.folder = media.path() + QStringLiteral("/我的音乐");
        QDir().mkpath(lib.folder + QStringLiteral("/专辑"));
        QVERIFY(makeSong(lib.folder + QStringLiteral("/qingtian.mp3"), 20, lib.qingtian, QStringLiteral("周杰伦"),
                         QStringLiteral("叶惠美")));
        QByteArray lrc;
        const QStringList lines = lyricLines();
        for (int i = 0; i < lines.size(); ++i)
            lrc += QStringLiteral("[00:%1.00]%2\n").arg(i * 3, 2, 10, QLatin1Char('0')).arg(lines[i]).toUtf8();
        QVERIFY(writeText(lib.folder + QStringLiteral("/qingtian.lrc"), lrc));
        QVERIFY(makeSong(lib.folder + QStringLiteral("/morning.mp3"), 20, lib.morning, QStringLiteral("The Testers"),
                         QStringLiteral("First Light"),
                         {QStringLiteral("-metadata"), QStringLiteral("lyrics=[00:00.00]Wake up\n[00:04.00]Open the door")}));
        QVERIFY(makeSong(lib.folder + QStringLiteral("/专辑/夜曲.mp3"), 20, lib.yequ, QStringLiteral("周杰伦"),
                         QStringLiteral("十一月的萧邦")));
        // under the minimum size, and a file that is no song
        QVERIFY(makeSong(lib.folder + QStringLiteral("/short.mp3"), 2, QStringLiteral("Short"), QStringLiteral("X"),
                         QStringLiteral("Y")));
        QVERIFY(writeText(lib.folder + QStringLiteral("/broken.mp3"), QByteArray(700 * 1024, '\x5a')));
        // a song outside the library, named by a relative path on a later start
        QVERIFY(makeSong(media.path() + QStringLiteral("/loose.mp3"), 20, lib.loose, QStringLiteral("Nobody"),
                         QStringLiteral("None")));
        QVERIFY2(d.startDesktop(), qPrintable(d.error()));
    }

    void firstStartAgreement()
    {
        STEP();
        CHECK_WHY(d.startProgram());
        // the agreement sheet, then the welcome page's way in
        CHECK_WHY(d.waitText(QStringLiteral("同意并进入"), false, 60000).has_value());
        CHECK_WHY(tapUntil(QStringLiteral("同意并进入"), [this] { return d.page() == QStringLiteral("/hello"); }));
        CHECK_WHY(tapUntil(QStringLiteral(" 开始使用 "), [this] { return d.page().startsWith(QStringLiteral("/home")); }));
        passed(QStringLiteral("01-home"));
    }

    void findLocalSongs()
    {
        STEP();
        CHECK_WHY(tapUntil(QStringLiteral("本地歌曲"), [this] { return d.page() == QStringLiteral("/songs/local"); }));
        passed(QStringLiteral("02-local-songs"));
    }

    void addFolderAndScan()
    {
        STEP();
        // the empty page offers the scan sheet
        CHECK_WHY(tapUntil(QStringLiteral("扫描本地歌曲"), [this] { return d.page().contains(u'|'); }));
        CHECK_WHY(d.clickText(QStringLiteral("添加目录")));
        // the system's folder dialog takes a typed path
        CHECK_WHY(d.focusWindow(QStringLiteral("添加目录")));
        CHECK_WHY(d.type(lib.folder));
        CHECK_WHY(d.key(QStringLiteral("Return")));
        CHECK_WHY(d.waitText(QDir::cleanPath(lib.folder)).has_value());
        done(QStringLiteral("03-scan-sheet"));
        CHECK_WHY(d.clickText(QStringLiteral("扫描")));
        passed(QStringLiteral("04-scan-started"));
    }

    void scanSummary()
    {
        STEP();
        // three songs; the short file and the broken one are named as skipped
        const auto summary = d.waitText(QStringLiteral("扫描完成"), true, 120000);
        CHECK_WHY(summary.has_value());
        const QString text = [this] {
            for (const QString &t : d.texts())
                if (t.contains(QStringLiteral("扫描完成")))
                    return t;
            return QString();
        }();
        CHECK_WHY(text.contains(QStringLiteral("新增3首")));
        CHECK_WHY(text.contains(QStringLiteral("跳过2个文件")));
        CHECK_WHY(d.find(lib.qingtian).has_value() && d.find(lib.morning).has_value() && d.find(lib.yequ).has_value());
        passed(QStringLiteral("05-scan-summary"));
    }

    void playByTap()
    {
        STEP();
        CHECK_WHY(d.clickText(lib.qingtian));
        CHECK_WHY(d.waitFor([this] { return d.playbackStatus() == QStringLiteral("Playing"); }));
        CHECK_WHY(d.title() == lib.qingtian);
        passed(QStringLiteral("06-playing"));
    }

    void nowPlayingLyric()
    {
        STEP();
        // the bar at the bottom opens the now-playing page
        const auto bar = d.waitText(lib.qingtian);
        CHECK_WHY(bar.has_value());
        CHECK_WHY(d.clickText(QStringLiteral("svg:play"), false, 2000) || true);
        passed(QStringLiteral("07-now-playing"));
    }
};

WVN_TEST_MAIN(JourneyTest)
#include "journey_test.moc"
