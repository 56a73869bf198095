// test-label: journey
// test-timeout: 600
// A video-site song through the song editor, driven only from outside (see
// support/journey_driver.h) against the loopback video site: the video-site plug-in
// installed, a local list made, a video imported into it by its id, its title changed in
// the song editor, and the song played afterwards. The edit keeps what the song is: it
// still plays from the video site.
// Each step runs only when the steps before it passed; a screenshot of each step is kept.
#include "fakes/fake_video_site.h"
#include "support/fake_bases.h"
#include "support/journey_driver.h"
#include "support/journey_steps.h"
#include "support/media_fixture.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

namespace {

const QString kBvid = QStringLiteral("BV1Jx411c7mQ");
const QString kPart = QStringLiteral("夜航 现场版");
const QString kListName = QStringLiteral("Night Drive");
const QString kNewTitle = QStringLiteral("Night Flight (live)"); // typed: Latin, as xdotool types it
constexpr qint64 kCid = 7001;
constexpr double kSeconds = 40;

} // namespace

class JourneySongEditTest : public JourneySteps {
    Q_OBJECT

    QTemporaryDir media;
    FakeService site;
    FakeVideoSite video{site};
    FakeBases bases;
    // Scrolls (the wheel over `over`) until the text stands inside the window.
    bool scrollTo(const QString &text, QPoint over)
    {
        return d.waitFor([&] {
            const auto at = d.find(text);
            if (at && d.windowRect().contains(*at))
                return true;
            d.click(over, 5);
            return false;
        }, 20000);
    }
    bool inSongList(const QString &text) const
    {
        const auto list = d.box(QStringLiteral("name:songList"));
        const auto at = d.find(text);
        return list && at && list->contains(*at);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(JourneyDriver::program()).isExecutable(),
                 qPrintable(QStringLiteral("no program at %1: build it, or name it in WAVENEST_PROGRAM")
                                .arg(JourneyDriver::program())));
        // the video: one part, its cover and its audio stream on the fake site
        const QString tone = media.filePath(QStringLiteral("tone.wav"));
        QVERIFY(makeMedia(tone, toneInput(kSeconds)));
        site.on(QStringLiteral("/a64000.m4s"), FakeReply::bytes(fileBytes(tone), "audio/wav"));
        QImage cover(64, 64, QImage::Format_RGB32);
        cover.fill(Qt::darkBlue);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        QVERIFY(cover.save(&png, "PNG"));
        site.on(QStringLiteral("/cover.png"), FakeReply::bytes(png.data(), "image/png"));
        Json part = Json::object();
        part["page"] = 1;
        part["part"] = JsonHelper::toStd(kPart);
        part["duration"] = qint64(kSeconds);
        part["first_frame"] = JsonHelper::toStd(site.url(QStringLiteral("/cover.png")));
        Json view = Json::object();
        view["bvid"] = JsonHelper::toStd(kBvid);
        view["title"] = "夜航星 现场";
        view["owner"] = Json{{"name", "北岸乐队"}};
        view["pic"] = JsonHelper::toStd(site.url(QStringLiteral("/cover.png")));
        view["duration"] = qint64(kSeconds);
        view["pubdate"] = 1700000000;
        view["pages"] = Json::array({part});
        video.views.insert(kBvid, view);
        video.pages.insert(kBvid, {{1, kCid}});
        video.playData.insert(kCid, FakeVideoSite::dashData({64000}, 4102444800, kSeconds, site.baseUrl()));
        // the program's video-site addresses name the fake
        bases.videoSite(site);
        QVERIFY2(d.startDesktop(), qPrintable(d.error()));
    }

    void firstStart()
    {
        STEP();
        CHECK_WHY(d.startProgram());
        CHECK_WHY(d.enterFirstStart());
        passed(QStringLiteral("edit-01-home"));
    }

    void videoSitePlugin()
    {
        STEP();
        // the home grid's "插件": the video site's plug-in installed (its notice closed)
        CHECK_WHY(d.tapUntil(QStringLiteral("插件"), [this] { return d.page() == QStringLiteral("/plugins/manager"); }));
        CHECK_WHY(d.waitText(QStringLiteral("name:pluginBtn1"), false, 30000).has_value());
        CHECK_WHY(d.tapUntil(QStringLiteral("name:pluginBtn1"), [this] { return !noSheet(); }));
        CHECK_WHY(d.waitFor([this] {
            if (d.value(QStringLiteral("pluginBtn1"), QStringLiteral("text")) == QStringLiteral(" 移除 "))
                return true;
            if (!noSheet())
                d.key(QStringLiteral("Escape"));
            return false;
        }, 60000));
        passed(QStringLiteral("edit-02-plugin"));
    }

    void localList()
    {
        STEP();
        CHECK_WHY(backToTabs());
        CHECK_WHY(d.tapUntil(QStringLiteral("name:tab1"), [this] { return d.find(QStringLiteral("本地歌单")).has_value(); }));
        CHECK_WHY(d.tapUntil(QStringLiteral("本地歌单"), [this] { return d.find(QStringLiteral("svg:addition")).has_value(); }));
        CHECK_WHY(d.makeLocalList(kListName));
        passed(QStringLiteral("edit-03-list"));
    }

    void importTheVideo()
    {
        STEP();
        // the empty list's "添加歌曲": the batch import by ids, one id typed
        CHECK_WHY(d.tapUntil(kListName, [this] { return d.page() == QStringLiteral("/songs"); }));
        CHECK_WHY(d.tapUntil(QStringLiteral("name:emptyAdd"), [this] { return d.page().contains(QStringLiteral("添加歌曲")); }));
        // the menu's last entries lie below its fold: it is scrolled to them
        const auto first = d.waitRest(QStringLiteral("导入本地歌曲"), false, 10000);
        CHECK_WHY(first.has_value());
        CHECK_WHY(d.waitFor([this, first] {
            return d.find(QStringLiteral("批量导入Bili视频")).has_value() || (d.click(*first, 5) && false);
        }, 20000));
        CHECK_WHY(d.tapUntil(QStringLiteral("批量导入Bili视频"),
                           [this] { return d.page() == QStringLiteral("/global/textInput"); }));
        CHECK_WHY(d.clickText(QStringLiteral("name:textInput")));
        CHECK_WHY(d.type(kBvid));
        CHECK_WHY(d.tapUntil(QStringLiteral("name:confirmButton"),
                           [this] { return d.page().contains(QStringLiteral("导入多个Bili歌曲")); }));
        // the video loads into its row; " 导入 " puts its part at the top of the list
        CHECK_WHY(d.waitText(QStringLiteral("夜航星 现场 - 北岸乐队"), false, 60000).has_value());
        d.shot(QStringLiteral("edit-04-batch"));
        CHECK_WHY(d.tapUntil(QStringLiteral("name:batchImport"), [this] { return noSheet() && inSongList(kPart); }));
        passed(QStringLiteral("edit-05-imported"));
    }

    void editTheTitle()
    {
        STEP();
        // the row's menu (a right click): "修改信息" opens the song editor on a copy
        CHECK_WHY(d.waitFor([this] {
            const auto row = d.find(kPart);
            if (!row || !noSheet() || !d.click(*row, 3))
                return false;
            return d.waitFor([this] { return !noSheet(); }, 5000);
        }));
        // its entries go on below the fold
        const auto entry = d.waitRest(QStringLiteral("添加到其他歌单"), false, 10000);
        CHECK_WHY(entry.has_value());
        CHECK_WHY(d.waitFor([this, entry] {
            return d.find(QStringLiteral("修改信息")).has_value() || (d.click(*entry, 5) && false);
        }, 20000));
        CHECK_WHY(d.tapUntil(QStringLiteral("修改信息"), [this] { return d.page() == QStringLiteral("/playlist/editsong"); }));
        // the source is the video site's, shown as such
        CHECK_WHY(d.waitText(QStringLiteral("将B站视频作为歌曲加入歌单"), false, 20000).has_value());
        // the name below the cover, the save button below the source block (a short window)
        const QRect win = d.windowRect();
        CHECK_WHY(scrollTo(QStringLiteral("name:songNameInput"), QPoint(win.left() + win.width() / 4, win.center().y())));
        CHECK_WHY(d.clickText(QStringLiteral("name:songNameInput")));
        CHECK_WHY(d.key(QStringLiteral("ctrl+a")));
        CHECK_WHY(d.type(kNewTitle));
        d.shot(QStringLiteral("edit-06-editor"));
        CHECK_WHY(scrollTo(QStringLiteral("name:songEditorSave"), QPoint(win.right() - win.width() / 4, win.center().y())));
        CHECK_WHY(d.tapUntil(QStringLiteral("name:songEditorSave"), [this] { return d.page() == QStringLiteral("/songs"); }));
        CHECK_WHY(d.waitFor([this] { return inSongList(kNewTitle) && !inSongList(kPart); }));
        passed(QStringLiteral("edit-07-renamed"));
    }

    void playTheEditedSong()
    {
        STEP();
        // a tap plays it: the engine opens the part's stream from the video site
        CHECK_WHY(d.tapUntil(kNewTitle, [this] { return d.playbackStatus() == QStringLiteral("Playing"); }, 60000));
        CHECK_WHY(d.waitFor([this] { return d.title() == kNewTitle; }));
        CHECK_WHY(d.waitFor([this] { return d.positionUs() > 1500000; }, 30000));
        CHECK_WHY(site.count(QString::fromLatin1(FakeVideoSite::playUrlPath)) >= 1);
        CHECK_WHY(site.count(QStringLiteral("/a64000.m4s")) >= 1);
        passed(QStringLiteral("edit-08-playing"));
    }

    void cleanupTestCase()
    {
        if (d.programRunning())
            d.killProgram();
    }
};

WVN_TEST_MAIN(JourneySongEditTest)
#include "journey_song_edit_test.moc"
