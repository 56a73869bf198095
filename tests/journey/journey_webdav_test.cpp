// test-label: journey
// test-timeout: 900
// A listener's way to songs on a WebDAV server, driven only from outside (see
// support/journey_driver.h), with the maker's service met by its loopback fakes
// (support/journey_service.h) and a real server (rclone) started here: sign in, the
// WebDAV plug-in, a connection added and checked, its folders browsed, a song whose
// name holds "#" played with the lyric beside it, a local song uploaded and the
// finished upload's sheet closed.
// Each step is one test function and runs only when the steps before it passed; a
// screenshot of each step is kept (WAVENEST_JOURNEY_SHOTS).
#include "support/dav_server.h"
#include "support/journey_driver.h"
#include "support/journey_steps.h"
#include "support/journey_service.h"
#include "support/media_fixture.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

// A minute of noise with tags: above the scan's 500 KB, and long enough not to end
// while a slow machine works through a step.
bool makeDavSong(const QString &path, const QString &title)
{
    return makeMedia(path, {"-f", "lavfi", "-i", "anoisesrc=d=60:c=pink:a=0.3", "-ac", "2", "-b:a", "160k",
                            "-metadata", "title=" + title, "-metadata", "artist=WebDAV"});
}

const QString kFolder = QStringLiteral("专辑 #1");
const QString kSong = QStringLiteral("Why #1");     // its name holds "#"
const QString kUpload = QStringLiteral("上传 的歌"); // a local song that goes up
const QStringList kLyric{QStringLiteral("井号也是名字"), QStringLiteral("问号也是"), QStringLiteral("百分号也是")};

} // namespace

class JourneyWebdavTest : public JourneySteps {
    Q_OBJECT

    JourneyService service;
    RcloneDav dav;
    QTemporaryDir media;
    // typed: Latin, as xdotool types it (its keymap swap for other letters races the window)
    const QString connectionName = QStringLiteral("Home songs");

public:
    JourneyWebdavTest() : JourneySteps(QStringLiteral("webdav-")) {}

private:
    // Types into an input (by its object name), replacing what it holds: only once the
    // input has the caret, so no key goes to the field before it.
    bool fill(const QString &input, const QString &text, bool secret = false)
    {
        const QString name = QStringLiteral("name:") + input;
        return d.waitFor([&] {
            if (!reveal(name, true))
                return false;
            const std::optional<QPoint> at = d.waitRest(name, false, 5000);
            if (!at || !d.click(*at)
                || !d.waitFor([&] { return d.value(input, QStringLiteral("activeFocus")) == QStringLiteral("true"); },
                              3000))
                return false;
            return d.key(QStringLiteral("ctrl+a")) && d.type(text)
                && (secret || d.waitText(text, false, 3000).has_value());
        }, 60000);
    }
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(JourneyDriver::program()).isExecutable(),
                 qPrintable(QStringLiteral("no program at %1: build it, or name it in WAVENEST_PROGRAM")
                                .arg(JourneyDriver::program())));
        QVERIFY(media.isValid());
        // on the server: a folder holding a song whose name holds "#", its lyric beside it
        QString error;
        QVERIFY2(dav.start(&error), qPrintable(error));
        const QString served = media.path() + QStringLiteral("/served.mp3");
        QVERIFY(makeDavSong(served, kSong));
        QVERIFY(dav.putFile(kFolder + u'/' + kSong + QStringLiteral(".mp3"), fileBytes(served)));
        QByteArray lrc;
        for (int i = 0; i < kLyric.size(); ++i)
            lrc += QStringLiteral("[00:%1.00]%2\n").arg(i * 3, 2, 10, QLatin1Char('0')).arg(kLyric[i]).toUtf8();
        QVERIFY(dav.putFile(kFolder + u'/' + kSong + QStringLiteral(".lrc"), lrc));
        // at home: a song to upload, in a folder the scan is pointed at
        QVERIFY(makeDavSong(media.path() + QStringLiteral("/mine/") + kUpload + QStringLiteral(".mp3"), kUpload));
        QVERIFY2(d.startDesktop(), qPrintable(d.error()));
        QVERIFY2(service.pointProgram(d, &error), qPrintable(error));
    }

    void firstStart()
    {
        STEP();
        CHECK_WHY(throughFirstStart());
        passed(QStringLiteral("01-home"));
    }

    void scanTheSongToUpload()
    {
        STEP();
        CHECK_WHY(tapUntil(QStringLiteral("本地歌曲"), [this] { return d.page() == QStringLiteral("/songs/local"); }));
        CHECK_WHY(tapUntil(QStringLiteral("扫描本地歌曲"), [this] { return d.page().contains(u'|'); }));
        CHECK_WHY(addScanFolder(media.path() + QStringLiteral("/mine")));
        CHECK_WHY(d.clickText(QStringLiteral("扫描")));
        CHECK_WHY(d.waitText(QStringLiteral("扫描完成"), true, 120000).has_value());
        CHECK_WHY(d.waitText(kUpload).has_value());
        passed(QStringLiteral("02-scanned"));
        CHECK_WHY(backHome());
    }

    void signInToTheService()
    {
        STEP();
        CHECK_WHY(service.signIn(d));
        passed(QStringLiteral("03-signed-in"));
    }

    void installTheWebdavPlugIn()
    {
        STEP();
        CHECK_WHY(backHome());
        CHECK_WHY(tapUntil(QStringLiteral("插件"), [this] { return d.page() == QStringLiteral("/plugins/manager"); }));
        CHECK_WHY(reveal(QStringLiteral("name:pluginBtn3"), true));
        CHECK_WHY(tapUntil(QStringLiteral("name:pluginBtn3"),
                           [this] { return d.find(QStringLiteral("安装完成"), true).has_value(); }));
        done(QStringLiteral("04-installed"));
        // the whole view is built again with the plug-in: its tile on the home tab
        CHECK_WHY(backHome());
        CHECK_WHY(d.waitText(QStringLiteral("webdav"), false, 30000).has_value());
        passed(QStringLiteral("05-webdav-tile"));
    }

    void addAndCheckAConnection()
    {
        STEP();
        CHECK_WHY(tapUntil(QStringLiteral("webdav"), [this] { return d.page() == QStringLiteral("/webdav"); }));
        CHECK_WHY(tapUntil(QStringLiteral("添加连接"), [this] { return d.page() == QStringLiteral("/webdav/addwebdav"); }));
        CHECK_WHY(fill(QStringLiteral("webdavName"), connectionName));
        CHECK_WHY(fill(QStringLiteral("webdavLink"), dav.davUrl()));
        CHECK_WHY(fill(QStringLiteral("webdavUser"), DavServer::user));
        CHECK_WHY(fill(QStringLiteral("webdavPasswd"), DavServer::password, true)); // it shows dots
        CHECK_WHY(d.find(connectionName).has_value());
        CHECK_WHY(reveal(QStringLiteral("name:webdavTest"), true) && d.clickText(QStringLiteral("name:webdavTest")));
        CHECK_WHY(d.waitText(QStringLiteral("webdav服务器正常可用"), false, 60000).has_value());
        done(QStringLiteral("06-checked"));
        CHECK_WHY(reveal(QStringLiteral("name:webdavSave"), true));
        CHECK_WHY(tapUntil(QStringLiteral("name:webdavSave"), [this] { return d.page() == QStringLiteral("/webdav"); }));
        CHECK_WHY(d.waitText(connectionName, false, 30000).has_value());
        CHECK_WHY(service.webdav().records.size() == 1);
        passed(QStringLiteral("07-connection"));
    }

    void browseAndPlayTheHashSong()
    {
        STEP();
        CHECK_WHY(tapUntil(connectionName, [this] { return d.page() == QStringLiteral("/webdav/folders"); }));
        CHECK_WHY(tapUntil(kFolder, [this] { return d.find(kSong + QStringLiteral(".mp3")).has_value(); }));
        done(QStringLiteral("08-folder"));
        CHECK_WHY(tapUntil(kSong + QStringLiteral(".mp3"), [this] { return d.title() == kSong; }));
        CHECK_WHY(d.waitFor([this] { return d.playbackStatus() == QStringLiteral("Playing"); }, 60000));
        CHECK_WHY(d.waitFor([this] { return d.positionUs() > 0; }, 60000));
        passed(QStringLiteral("09-playing"));
    }

    void itsLyricShows()
    {
        STEP();
        // the now-playing page (it may have opened on play), from the page's header that
        // shows the playing song; the current line follows the song
        CHECK_WHY(d.page().startsWith(QStringLiteral("/musicWarp"))
                  || tapUntil(kSong,
                              [this] { return d.page().startsWith(QStringLiteral("/musicWarp")); }));
        QString seen;
        const bool shows = d.waitFor([&] {
            seen = d.value(QStringLiteral("nowPlayingLyricLine"), QStringLiteral("shownLine"));
            return kLyric.contains(seen);
        }, 60000);
        if (!shows)
            QFAIL(qPrintable(QStringLiteral("the lyric line stays at \"%1\"\n").arg(seen) + why()));
        passed(QStringLiteral("10-lyric"));
        CHECK_WHY(d.waitFor([this] {
            if (!d.page().startsWith(QStringLiteral("/musicWarp")))
                return true;
            d.key(QStringLiteral("Escape"));
            return d.waitFor([this] { return !d.page().startsWith(QStringLiteral("/musicWarp")); }, 3000);
        }, 30000));
    }

    void uploadASongAndCloseTheSheet()
    {
        STEP();
        CHECK_WHY(d.page() == QStringLiteral("/webdav/folders"));
        // the upload button leads to the local songs; the one picked goes to the open folder
        CHECK_WHY(tapUntil(QStringLiteral("name:webdavUpload"),
                           [this] { return d.find(QStringLiteral("name:pickerRow_0")).has_value(); }));
        CHECK_WHY(d.clickText(QStringLiteral("name:pickerRow_0")));
        CHECK_WHY(d.clickText(QStringLiteral("name:pickerConfirm")));
        CHECK_WHY(d.waitText(QStringLiteral("歌曲上传任务"), false, 30000).has_value());
        CHECK_WHY(d.waitText(QStringLiteral("已全部完成上传"), true, 180000).has_value());
        CHECK_WHY(d.find(QStringLiteral("成功")).has_value());
        done(QStringLiteral("11-uploaded"));
        CHECK_WHY(tapUntil(QStringLiteral("name:uploadBtn_done"),
                           [this] { return !d.find(QStringLiteral("歌曲上传任务")).has_value(); }));
        CHECK_WHY(noSheet());
        // on the server, and in the folder's listing
        CHECK_WHY(dav.davExists(kFolder + u'/' + kUpload + QStringLiteral(".mp3")));
        CHECK_WHY(d.waitText(kUpload + QStringLiteral(".mp3"), false, 30000).has_value());
        passed(QStringLiteral("12-sheet-closed"));
    }
};

WVN_TEST_MAIN(JourneyWebdavTest)
#include "journey_webdav_test.moc"
