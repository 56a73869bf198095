// test-label: journey
// test-timeout: 900
// A listener's journey through the optimised program, driven only from outside (see
// support/journey_driver.h): first start, the plug-ins offline, the local songs, a scan,
// playing, the now-playing page, a local playlist with an import and a removal, a night
// theme, quitting and starting again, and the developer's log upload.
// Each step is one test function and runs only when the steps before it passed; a
// screenshot of each step is kept (WAVENEST_JOURNEY_SHOTS). A later view adds its
// steps where they fall on the way.
#include "support/journey_driver.h"
#include "support/journey_steps.h"
#include "support/media_fixture.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QtTest>

namespace {

constexpr double kSongSeconds = 60;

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

// An MP3 of noise (so it stays above 500 KB) with tags. A minute long: a song must not
// end while a slow machine works through a step.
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

class JourneyTest : public JourneySteps {
    Q_OBJECT

    Library lib;
    QTemporaryDir media;
    QString playedTitle;
    int scannedSongs = 0;
    int lightLightness = -1;
    QString playlistName = QStringLiteral("Commute");
    QStringList added; // the songs put in the local list
    QString notAdded;

    // The tabs page's second tab (the lists), with the local lists chosen.
    bool openLocalLists()
    {
        // a tap while the page above still slides out may miss the tab: tap until it shows
        if (!backHome()
            || !tapUntil(QStringLiteral("name:tab1"), [this] { return d.find(QStringLiteral("本地歌单")).has_value(); }))
            return false;
        return tapUntil(QStringLiteral("本地歌单"), [this] { return d.find(QStringLiteral("svg:addition")).has_value(); });
    }
    // A song's menu (a right click on its row) adds it to the local list. A sheet that
    // still rises may take a click on the entry beside the one aimed at: then whatever
    // opened is closed and the whole way is tried again (adding is free of duplicates).
    bool addToPlaylist(const QString &song)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!closeSheets())
                return false;
            const auto row = d.waitRest(song);
            if (!row || !d.click(*row, 3))
                return false;
            if (!d.waitRest(QStringLiteral("添加到其他歌单"), false, 10000)
                || !d.clickText(QStringLiteral("添加到其他歌单"), false, 2000)
                || !d.waitFor([this] { return d.page().contains(QStringLiteral("添加到歌单")); }, 10000))
                continue;
            if (!d.waitRest(playlistName, false, 10000) || !d.clickText(playlistName, false, 2000))
                continue;
            if (d.waitText(QStringLiteral("已添加"), true, 10000))
                return true;
        }
        return false;
    }
    // Whether a text shows among the rows of the song list on top (the page's header
    // shows the playing song's name too).
    bool inSongList(const QString &text) const
    {
        const auto list = d.box(QStringLiteral("name:songList"));
        const auto at = d.find(text);
        return list && at && list->contains(*at);
    }
    // The list's page shows exactly the two songs added.
    bool playlistHoldsTwo()
    {
        if (!openLocalLists())
            return false;
        if (!tapUntil(playlistName, [this] { return inSongList(added.value(0)); }))
            return false;
        return d.waitFor([this] { return inSongList(added.value(1)); }) && !inSongList(notAdded);
    }
    // How light the window is (0 dark .. 255 light): what tells a night theme from a light one.
    int windowLightness() const
    {
        const QImage screen = d.grab();
        const QRect w = d.windowRect().intersected(screen.rect());
        if (w.isEmpty())
            return -1;
        qint64 sum = 0;
        int n = 0;
        for (int y = w.top(); y < w.bottom(); y += 7)
            for (int x = w.left(); x < w.right(); x += 7) {
                sum += qGray(screen.pixel(x, y));
                ++n;
            }
        return n ? int(sum / n) : -1;
    }
    // A word about the network that nobody asked for shows now.
    bool networkWordShows() const
    {
        return d.find(QStringLiteral("未知网络错误")).has_value() || d.find(QStringLiteral("无法连接服务器")).has_value();
    }
    // The count a local list's row shows.
    QString countShown(const QString &list) const
    {
        return d.value(QStringLiteral("songCount_") + list, QStringLiteral("text"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(programMissing().isEmpty(), qPrintable(programMissing()));
        QVERIFY(media.isValid());
        lib.folder = media.path() + QStringLiteral("/mymusic"); // typed into the folder dialog
        QDir().mkpath(lib.folder + QStringLiteral("/专辑"));
        QVERIFY(makeSong(lib.folder + QStringLiteral("/qingtian.mp3"), kSongSeconds, lib.qingtian, QStringLiteral("周杰伦"),
                         QStringLiteral("叶惠美")));
        QByteArray lrc;
        const QStringList lines = lyricLines();
        for (int i = 0; i < lines.size(); ++i)
            lrc += QStringLiteral("[00:%1.00]%2\n").arg(i * 3, 2, 10, QLatin1Char('0')).arg(lines[i]).toUtf8();
        QVERIFY(writeText(lib.folder + QStringLiteral("/qingtian.lrc"), lrc));
        QVERIFY(makeSong(lib.folder + QStringLiteral("/morning.mp3"), kSongSeconds, lib.morning, QStringLiteral("The Testers"),
                         QStringLiteral("First Light"),
                         {QStringLiteral("-metadata"), QStringLiteral("lyrics=[00:00.00]Wake up\n[00:04.00]Open the door")}));
        QVERIFY(makeSong(lib.folder + QStringLiteral("/专辑/夜曲.mp3"), kSongSeconds, lib.yequ, QStringLiteral("周杰伦"),
                         QStringLiteral("十一月的萧邦")));
        // under the minimum size, and a file that is no song
        QVERIFY(makeSong(lib.folder + QStringLiteral("/short.mp3"), 2, QStringLiteral("Short"), QStringLiteral("X"),
                         QStringLiteral("Y")));
        QVERIFY(writeText(lib.folder + QStringLiteral("/broken.mp3"), QByteArray(700 * 1024, '\x5a')));
        // a song outside the library, named by a relative path on a later start
        QVERIFY(makeSong(media.path() + QStringLiteral("/loose.mp3"), kSongSeconds, lib.loose, QStringLiteral("Nobody"),
                         QStringLiteral("None")));
        QVERIFY2(d.startDesktop(), qPrintable(d.error()));
    }

    void firstStartAgreement()
    {
        STEP();
        CHECK_WHY(throughFirstStart());
        passed(QStringLiteral("01-home"));
    }

    void pluginsOfflineSayNothing()
    {
        STEP();
        // the plug-in manager asks the service for its catalogue on its own: offline it
        // lists the built-in plug-ins and says nothing about the network
        CHECK_WHY(tapUntil(QStringLiteral("插件"), [this] { return d.page() == QStringLiteral("/plugins/manager"); }));
        CHECK_WHY(d.waitText(QStringLiteral("Bilibili"), false, 30000).has_value());
        CHECK_WHY(!networkWordShows());
        passed(QStringLiteral("02-plugins-offline"));
        CHECK_WHY(backHome());
    }

    void findLocalSongs()
    {
        STEP();
        CHECK_WHY(tapUntil(QStringLiteral("本地歌曲"), [this] { return d.page() == QStringLiteral("/songs/local"); }));
        passed(QStringLiteral("02b-local-songs"));
    }

    void addFolderAndScan()
    {
        STEP();
        // the empty page offers the scan sheet
        CHECK_WHY(tapUntil(QStringLiteral("扫描本地歌曲"), [this] { return d.page().contains(u'|'); }));
        // the folder dialog (Qt Quick's over the window: this desktop offers none of its
        // own): the music folder's path typed in its location field (Ctrl+L) and entered;
        // "选择" then chooses the folder shown, not its first sub-folder (a tap while the
        // sheet still slides in may miss its button: tapped again)
        const auto dialogShows = [this] {
            return d.value(QStringLiteral("dialogTitleBarLabel"), QStringLiteral("text")) == QStringLiteral("添加目录");
        };
        bool dialog = false;
        for (int i = 0; i < 4 && !dialog; ++i)
            dialog = d.clickText(QStringLiteral("添加目录")) && d.waitFor(dialogShows, 10000);
        CHECK_WHY(dialog);
        CHECK_WHY(d.key(QStringLiteral("ctrl+l")));
        CHECK_WHY(d.type(lib.folder));
        CHECK_WHY(d.key(QStringLiteral("Return")));
        CHECK_WHY(d.waitText(QStringLiteral("专辑")).has_value()); // the folder's own sub-folder listed
        CHECK_WHY(d.clickText(QStringLiteral("选择")));
        CHECK_WHY(d.waitFor([&] { return !dialogShows(); }, 10000));
        CHECK_WHY(d.waitText(QDir::cleanPath(lib.folder)).has_value());
        CHECK_WHY(!d.find(QDir::cleanPath(lib.folder) + QStringLiteral("/专辑")).has_value());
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
        // the minimum size's effect, with the way to turn it off
        CHECK_WHY(text.contains(QStringLiteral("1个小于500KB")) && text.contains(QStringLiteral("“忽略小于500KB的歌曲”")));
        // on the line above the list, not in it
        const std::optional<QRect> line = d.box(QStringLiteral("name:scanTip"));
        const std::optional<QRect> list = d.box(QStringLiteral("name:localSongsList"));
        CHECK_WHY(line && list && line->bottom() <= list->top() + 1);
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

    void pauseNextSeekVolume()
    {
        STEP();
        // Space on the tabs page pauses and plays again
        CHECK_WHY(backHome());
        CHECK_WHY(d.key(QStringLiteral("space")));
        CHECK_WHY(d.waitFor([this] { return d.playbackStatus() == QStringLiteral("Paused"); }));
        CHECK_WHY(d.key(QStringLiteral("space")));
        CHECK_WHY(d.waitFor([this] { return d.playbackStatus() == QStringLiteral("Playing"); }));
        // the next song
        const QString before = d.title();
        CHECK_WHY(d.mprisCall(QStringLiteral("Next")));
        CHECK_WHY(d.waitFor([this, before] { return !d.title().isEmpty() && d.title() != before; }));
        playedTitle = d.title();
        // the volume, as MPRIS2 sets and reads it
        CHECK_WHY(d.mprisSet(QStringLiteral("Volume"), 0.4));
        CHECK_WHY(d.waitFor([this] { return qAbs(d.mpris(QStringLiteral("Volume")).toDouble() - 0.4) < 0.02; }));
        passed(QStringLiteral("07-next-volume"));
    }

    void nowPlayingSeekAndLyric()
    {
        STEP();
        // the first song again, whose lyric lies beside it; Ctrl+Enter opens the now-playing page
        CHECK_WHY(d.clickText(QStringLiteral("name:tab0")));
        CHECK_WHY(tapUntil(QStringLiteral("本地歌曲"), [this] { return d.page() == QStringLiteral("/songs/local"); }));
        // what the scan did is still there to be read, long after the scan
        CHECK_WHY(d.waitText(QStringLiteral("扫描完成"), true, 5000).has_value());
        CHECK_WHY(tapUntil(lib.qingtian, [this] { return d.title() == lib.qingtian; }));
        CHECK_WHY(backHome());
        playedTitle = lib.qingtian;
        // Ctrl+Enter on the tabs page opens the now-playing page
        CHECK_WHY(d.key(QStringLiteral("ctrl+Return")));
        CHECK_WHY(d.waitFor([this] { return d.page().startsWith(QStringLiteral("/musicWarp")); }));
        // a click on the progress bar seeks there, once the page has come to rest (it
        // slides in, so a box read during the slide lies below the bar)
        std::optional<QRect> bar, before;
        CHECK_WHY(d.waitFor([this, &bar, &before] {
            before = bar;
            bar = d.box(QStringLiteral("name:nowPlayingProgress"));
            return bar.has_value() && before.has_value() && *bar == *before;
        }));
        const qint64 length = d.metadata().value(QStringLiteral("mpris:length")).toLongLong();
        CHECK_WHY(length > 30000000);
        CHECK_WHY(d.click(QPoint(bar->left() + int(bar->width() * 0.6), bar->center().y())));
        CHECK_WHY(d.waitFor([this, length] { return d.positionUs() > length / 2; }));
        done(QStringLiteral("08-seek"));
        // back near the start, the current lyric line follows the song
        CHECK_WHY(d.click(QPoint(bar->left() + int(bar->width() * 0.04), bar->center().y())));
        CHECK_WHY(d.waitFor([this, length] { return d.positionUs() < length / 4; }));
        const QStringList lines = lyricLines();
        const auto shown = [this] {
            return d.value(QStringLiteral("nowPlayingLyricLine"), QStringLiteral("shownLine"));
        };
        QString seen;
        const auto showing = [&](const QString &line) {
            seen = shown();
            return seen == line;
        };
        if (!d.waitFor([&] { return showing(lines[1]); }, 30000))
            QFAIL(qPrintable(QStringLiteral("the lyric line stays at \"%1\"").arg(seen)));
        if (!d.waitFor([&] { return showing(lines[3]); }, 30000))
            QFAIL(qPrintable(QStringLiteral("the lyric line stays at \"%1\"").arg(seen)));
        done(QStringLiteral("09-now-playing-lyric"));
        // paused, the controls stay where the listener rests the pointer, past the 3 s
        // after which they hide while playing, and a click there plays again
        CHECK_WHY(d.mprisCall(QStringLiteral("Pause")));
        CHECK_WHY(d.waitFor([this] { return d.playbackStatus() == QStringLiteral("Paused"); }));
        const std::optional<QPoint> play = d.waitRest(QStringLiteral("name:nowPlayingPlay"));
        CHECK_WHY(play.has_value() && d.moveTo(*play));
        QTest::qWait(4500);
        CHECK_WHY(d.find(QStringLiteral("name:nowPlayingPlay")).has_value());
        CHECK_WHY(d.click(*play));
        CHECK_WHY(d.waitFor([this] { return d.playbackStatus() == QStringLiteral("Playing"); }));
        passed(QStringLiteral("09b-paused-controls"));
        d.key(QStringLiteral("Escape"));
        d.waitFor([this] { return !d.page().startsWith(QStringLiteral("/musicWarp")); });
    }


    void searchFindsALocalSong()
    {
        STEP();
        CHECK_WHY(backHome());
        // the search capsule opens the search page, and so does the "/" key
        CHECK_WHY(tapUntil(QStringLiteral("name:searchBar"), [this] { return d.page() == QStringLiteral("/search"); }));
        CHECK_WHY(backHome());
        CHECK_WHY(d.key(QStringLiteral("slash")));
        CHECK_WHY(d.waitPage(QStringLiteral("/search")));
        CHECK_WHY(d.clickText(QStringLiteral("name:kind1")));
        CHECK_WHY(d.clickText(QStringLiteral("name:searchInput")));
        CHECK_WHY(d.type(QStringLiteral("Morning")));
        CHECK_WHY(d.key(QStringLiteral("Return")));
        // the scanned song is found, the others are not
        CHECK_WHY(d.waitFor([this] { return d.find(lib.morning).has_value() && !d.find(lib.yequ).has_value(); }));
        passed(QStringLiteral("10-search"));
        CHECK_WHY(backHome());
    }


    void localPlaylistWithTwoSongs()
    {
        STEP();
        // the "+" of the local lists makes one
        CHECK_WHY(openLocalLists());
        CHECK_WHY(d.makeLocalList(playlistName));
        // two songs from the local songs, each by its row's menu
        CHECK_WHY(backHome() && d.clickText(QStringLiteral("name:tab0")));
        CHECK_WHY(tapUntil(QStringLiteral("本地歌曲"), [this] { return d.page() == QStringLiteral("/songs/local"); }));
        CHECK_WHY(d.waitText(lib.qingtian).has_value());
        // the playing song's row (highlighted) and another
        const QString playing = d.title();
        CHECK_WHY(!playing.isEmpty());
        added = QStringList{playing, playing == lib.yequ ? lib.morning : lib.yequ};
        for (const QString &song : {lib.qingtian, lib.morning, lib.yequ})
            if (!added.contains(song))
                notAdded = song;
        CHECK_WHY(addToPlaylist(added[0]));
        CHECK_WHY(d.waitFor([this] { return d.page() == QStringLiteral("/songs/local"); }));
        CHECK_WHY(addToPlaylist(added[1]));
        CHECK_WHY(d.waitFor([this] { return d.page() == QStringLiteral("/songs/local"); }));
        CHECK_WHY(playlistHoldsTwo());
        passed(QStringLiteral("11-playlist"));
        CHECK_WHY(backHome());
    }

    void playlistCountFollowsImportAndRemoval()
    {
        STEP();
        // the third song imported on the list's page, then removed there: the lists show
        // each count at once
        CHECK_WHY(openLocalLists());
        CHECK_WHY(d.waitFor([this] { return countShown(playlistName) == QStringLiteral("2"); }));
        CHECK_WHY(tapUntil(playlistName, [this] { return inSongList(added.value(0)); }));
        CHECK_WHY(tapUntil(QStringLiteral("name:ctrl_add"),
                           [this] { return d.find(QStringLiteral("导入本地歌曲")).has_value(); }));
        CHECK_WHY(tapUntil(QStringLiteral("导入本地歌曲"),
                           [this] { return d.page().contains(QStringLiteral("选择本地歌曲")); }));
        CHECK_WHY(d.waitRest(notAdded).has_value() && d.clickText(notAdded));
        CHECK_WHY(tapUntil(QStringLiteral("name:pickerConfirm"), [this] { return inSongList(notAdded); }));
        CHECK_WHY(openLocalLists());
        CHECK_WHY(d.waitFor([this] { return countShown(playlistName) == QStringLiteral("3"); }));
        done(QStringLiteral("11b-imported"));
        // the song's menu (a right click on its row) removes it, once confirmed
        CHECK_WHY(tapUntil(playlistName, [this] { return inSongList(notAdded); }));
        const auto row = d.waitRest(notAdded);
        CHECK_WHY(row && d.click(*row, 3));
        // "删除" lies below the menu's first rows: scrolled to, a notch past, at rest
        CHECK_WHY(d.waitText(QStringLiteral("播放")).has_value() && reveal(QStringLiteral("删除")));
        const QRect win = d.windowRect();
        CHECK_WHY(d.click(win.center(), 5));
        CHECK_WHY(tapUntil(QStringLiteral("删除"), [this] { return d.find(QStringLiteral("确定")).has_value(); }));
        CHECK_WHY(tapUntil(QStringLiteral("确定"), [this] { return !inSongList(notAdded); }));
        CHECK_WHY(openLocalLists());
        CHECK_WHY(d.waitFor([this] { return countShown(playlistName) == QStringLiteral("2"); }));
        passed(QStringLiteral("11c-removed"));
        CHECK_WHY(backHome());
    }

    void nightTheme()
    {
        STEP();
        CHECK_WHY(backHome());
        lightLightness = windowLightness();
        CHECK_WHY(lightLightness > 128);
        // F12 on the tabs page switches day and night for this run
        CHECK_WHY(d.key(QStringLiteral("F12")));
        CHECK_WHY(d.waitFor([this] { return windowLightness() < lightLightness / 2; }));
        CHECK_WHY(d.key(QStringLiteral("F12")));
        CHECK_WHY(d.waitFor([this] { return windowLightness() > 128; }));
        // the theme page's mode is kept: the drawer's settings, "主题", "固定夜间"
        CHECK_WHY(openSettings());
        CHECK_WHY(tapUntil(QStringLiteral("主题"), [this] { return d.page() == QStringLiteral("/setting/theme"); }));
        // its menu opens beside the button with whole entries; the last one is scrolled to
        CHECK_WHY(tapUntil(QStringLiteral("name:useModel"), [this] { return d.find(QStringLiteral("跟随时间")).has_value(); }));
        const auto inMenu = [this](const QString &entry) {
            const std::optional<QRect> menu = d.box(QStringLiteral("name:dropdownMenuList"));
            const std::optional<QPoint> at = d.waitRest(entry, false, 3000);
            return menu && at && menu->contains(*at);
        };
        CHECK_WHY(d.waitFor([&] {
            if (inMenu(QStringLiteral("固定夜间")))
                return true;
            const std::optional<QRect> menu = d.box(QStringLiteral("name:dropdownMenuList"));
            return menu && d.click(menu->center(), 5) && false;
        }));
        CHECK_WHY(tapUntil(QStringLiteral("固定夜间"), [this] { return windowLightness() < lightLightness / 2; }));
        passed(QStringLiteral("12-night-theme"));
        // back from the settings, the drawer that led there has closed: ≡ is where it was
        CHECK_WHY(backToTabs());
        CHECK_WHY(d.waitFor([this] { return d.find(QStringLiteral("name:searchBar")).has_value(); }));
        CHECK_WHY(!drawerOpen());
    }

    void quitByClose()
    {
        STEP();
        // what plays now is what the next start shows, once it has played the 3 s after
        // which a started song is kept: wait for a song past that and away from its end (the
        // one playing may end during the wait), then hold it there
        CHECK_WHY(d.waitFor([this] {
            const qint64 length = d.metadata().value(QStringLiteral("mpris:length")).toLongLong();
            const qint64 at = d.positionUs();
            return !d.title().isEmpty() && at > 5000000 && length - at > 15000000;
        }, 90000));
        CHECK_WHY(d.mprisCall(QStringLiteral("Pause")));
        CHECK_WHY(d.waitFor([this] { return d.playbackStatus() == QStringLiteral("Paused"); }));
        playedTitle = d.title();
        CHECK_WHY(!playedTitle.isEmpty());
        // the window's own close asks: "退出应用" ends the program
        CHECK_WHY(tapUntil(QStringLiteral("name:closeButton"),
                           [this] { return d.find(QStringLiteral("后台播放")).has_value(); }));
        // the alert may still rise under the first click
        CHECK_WHY(tapUntil(QStringLiteral("退出应用"), [this] { return !d.programRunning(); }));
        const std::optional<int> code = d.waitProgramEnd(60000);
        CHECK_WHY(code.has_value() && *code == 0);
        passed(QStringLiteral("13-closed"));
    }

    void startAgainAsItWas()
    {
        STEP();
        CHECK_WHY(d.startProgram());
        // the last song is there again, paused where it was
        CHECK_WHY(d.waitFor([this] { return d.title() == playedTitle; }, 60000));
        // the song comes back before the first page has settled, and a tap while the page
        // is still being pushed is not taken: tapped again until the home tab shows
        CHECK_WHY(tapUntil(QStringLiteral("name:tab0"), [this] { return d.find(QStringLiteral("本地歌曲")).has_value(); }));
        CHECK_WHY(tapUntil(QStringLiteral("本地歌曲"), [this] { return d.page() == QStringLiteral("/songs/local"); }));
        // the library as it was
        CHECK_WHY(d.waitText(lib.qingtian, false, 30000).has_value());
        CHECK_WHY(d.find(lib.morning).has_value() && d.find(lib.yequ).has_value());
        CHECK_WHY(!d.find(QStringLiteral("『空空如也』")).has_value());
        // still at night
        CHECK_WHY(windowLightness() < lightLightness / 2);
        done(QStringLiteral("14-library-again"));
        // the local list with its two songs
        CHECK_WHY(playlistHoldsTwo());
        passed(QStringLiteral("15-playlist-again"));
    }

    void fileArgumentPlays()
    {
        STEP();
        // a second start with a relative path hands it over and ends; the running one plays it
        const int code = d.runSecondStart({QStringLiteral("loose.mp3")}, media.path());
        CHECK_WHY(code == 0);
        CHECK_WHY(d.waitFor([this] { return d.title() == lib.loose; }, 60000));
        CHECK_WHY(d.waitFor([this] { return d.playbackStatus() == QStringLiteral("Playing"); }));
        passed(QStringLiteral("16-file-argument"));
    }

    void hiddenSettingsSendLogs()
    {
        STEP();
        // the about page's logo, held down, leads to the developer's pages
        CHECK_WHY(backHome());
        CHECK_WHY(openSettings());
        CHECK_WHY(reveal(QStringLiteral("关于")));
        CHECK_WHY(tapUntil(QStringLiteral("关于"), [this] { return d.page() == QStringLiteral("/setting/about"); }));
        // a press that lands while the page still settles is not held: press again
        CHECK_WHY(d.waitFor([this] {
            const std::optional<QPoint> logo = d.waitRest(QStringLiteral("name:aboutLogo"), false, 5000);
            return logo && d.press(*logo, 1500) && d.waitPage(QStringLiteral("/setting/hideSetting"), 5000);
        }, 60000));
        // the service moves to a port of this machine where nobody answers, so the logs
        // go nowhere outside
        CHECK_WHY(tapUntil(QStringLiteral("自定义服务器"),
                           [this] { return d.page() == QStringLiteral("/setting/hideSetting/serverNetworkSetting"); }));
        // a person clicks the field again, a little lower, when a click did not give it
        // the caret; select-all makes each try replace the whole text
        int tries = 0;
        CHECK_WHY(d.waitFor([this, &tries] {
            const std::optional<QRect> box = d.box(QStringLiteral("name:baseUrlInput"));
            if (!box || !d.waitRest(QStringLiteral("name:baseUrlInput"), false, 5000))
                return false;
            const QPoint at(box->center().x(), box->center().y() + (tries++ % 3) * box->height() / 8);
            return d.click(at) && d.key(QStringLiteral("ctrl+a")) && d.type(QStringLiteral("http://127.0.0.1:9/"))
                && d.waitText(QStringLiteral("http://127.0.0.1:9/"), false, 3000).has_value();
        }, 90000));
        CHECK_WHY(d.key(QStringLiteral("Return")));
        // applied: the three headers follow the base URL
        CHECK_WHY(d.waitText(QStringLiteral("http://127.0.0.1:9"), false).has_value());
        CHECK_WHY(reveal(QStringLiteral("name:saveServerBtn")));
        CHECK_WHY(tapUntil(QStringLiteral("name:saveServerBtn"),
                           [this] { return d.page() == QStringLiteral("/setting/hideSetting"); }));
        // "上传日志" opens its sheet; the upload runs to its end (refused) and then the
        // button closes the sheet
        CHECK_WHY(tapUntil(QStringLiteral("上传日志"),
                           [this] { return d.find(QStringLiteral("name:logUploadDone")).has_value(); }));
        done(QStringLiteral("17-log-upload"));
        CHECK_WHY(d.waitFor([this] { return !d.find(QStringLiteral("正在上传日志...")).has_value(); }, 120000));
        CHECK_WHY(tapUntil(QStringLiteral("name:logUploadDone"),
                           [this] { return !d.find(QStringLiteral("name:logUploadDone")).has_value(); }));
        CHECK_WHY(d.page() == QStringLiteral("/setting/hideSetting"));
        passed(QStringLiteral("18-log-upload-closed"));
        CHECK_WHY(backHome());
    }
};

WVN_TEST_MAIN(JourneyTest)
#include "journey_test.moc"
