// test-label: journey
// test-timeout: 600
// The desktop lyric on a desktop with a compositing manager, driven only from outside (see
// support/journey_steps.h): a song with its lyric beside it plays, "悬浮歌词" goes on from
// the drawer and the real screen is read back, the line count changes on the desktop
// style page while paused and the block is redrawn at once, and the lyric goes off again.
#include "support/journey_steps.h"
#include "support/media_fixture.h"
#include "support/test_support.h"
#include "support/x_desktop.h"

#include <QFile>
#include <QtTest>

namespace {

const QByteArray kLyricWindow = "TavrinMusic Lyric";

// The pixels of the screen outside the main window that differ from a picture taken
// before, and those compared.
struct Changed {
    int changed = 0;
    int compared = 0;
};

Changed changedOutside(const QImage &before, const QImage &now, const QRect &area, const QRect &mainWindow)
{
    Changed c;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (mainWindow.contains(x, y) || !before.rect().contains(x, y) || !now.rect().contains(x, y))
                continue;
            ++c.compared;
            if (before.pixel(x, y) != now.pixel(x, y))
                ++c.changed;
        }
    return c;
}

} // namespace

class JourneyDesktopLyricTest : public JourneySteps {
    Q_OBJECT

    QTemporaryDir media;
    QString song;
    QImage desktop; // the screen before the lyric showed
    QRect lyricPlace;

    QRect lyricRect() const { return XDesktop(d.display().toUtf8()).unitedRect(kLyricWindow); }
    // "悬浮歌词" in the drawer (Escape on the tabs page opens it)
    bool toggleFromDrawer()
    {
        if (!backHome() || !d.key(QStringLiteral("Escape")) || !d.waitFor([this] { return drawerOpen(); }, 10000))
            return false;
        return d.clickText(QStringLiteral("悬浮歌词"));
    }
    // The settings' "歌词" (further down its list) once the settings page has come to rest:
    // the home page beneath has a "歌词" of its own
    bool openLyricSettings()
    {
        return openSettings() && d.waitRest(QStringLiteral("音视频播放")).has_value() && reveal(QStringLiteral("歌词"))
               && tapUntil(QStringLiteral("歌词"), [this] { return d.page() == QStringLiteral("/setting/lyric"); });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(programMissing().isEmpty(), qPrintable(programMissing()));
        QVERIFY(media.isValid());
        song = media.path() + QStringLiteral("/qingtian.mp3");
        QVERIFY(makeMedia(song, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("anoisesrc=d=90:c=pink:a=0.3"), QStringLiteral("-ac"), QStringLiteral("2"),
                                 QStringLiteral("-b:a"), QStringLiteral("128k"), QStringLiteral("-metadata"),
                                 QStringLiteral("title=晴天"), QStringLiteral("-metadata"), QStringLiteral("artist=周杰伦")}));
        // a line every four seconds, so one is always current
        QByteArray lrc;
        for (int i = 0; i < 22; ++i)
            lrc += QStringLiteral("[%1:%2.00]第%3句 故事的小黄花\n")
                       .arg(i * 4 / 60, 2, 10, QLatin1Char('0'))
                       .arg(i * 4 % 60, 2, 10, QLatin1Char('0'))
                       .arg(i + 1)
                       .toUtf8();
        QFile f(media.path() + QStringLiteral("/qingtian.lrc"));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(lrc) == lrc.size());
        f.close();
        QVERIFY2(d.startDesktop(), qPrintable(d.error()));
        QVERIFY2(d.startCompositor(), qPrintable(d.error()));
    }

    void songPlays()
    {
        STEP();
        // named on the command line, it plays once the first start's agreement is taken
        CHECK_WHY(d.startProgram({song}, media.path()));
        CHECK_WHY(d.waitText(QStringLiteral("同意并进入"), false, 60000).has_value());
        CHECK_WHY(tapUntil(QStringLiteral("同意并进入"), [this] { return d.page() == QStringLiteral("/hello"); }));
        CHECK_WHY(tapUntil(QStringLiteral(" 开始使用 "), [this] { return d.page().startsWith(QStringLiteral("/home")); }));
        CHECK_WHY(d.waitFor([this] { return d.playbackStatus() == QStringLiteral("Playing") && d.title() == QStringLiteral("晴天"); }, 60000));
        passed(QStringLiteral("lyric-01-playing"));
    }

    void desktopKindChosen()
    {
        STEP();
        CHECK_WHY(openLyricSettings());
        CHECK_WHY(tapUntil(QStringLiteral("桌面歌词"), [this] {
            return d.value(QStringLiteral("overlayKindSwitch"), QStringLiteral("value")) == QStringLiteral("3");
        }));
        passed(QStringLiteral("lyric-02-desktop-kind"));
    }

    void turnedOnFromTheDrawer()
    {
        STEP();
        CHECK_WHY(backHome());
        desktop = d.grab();
        CHECK_WHY(!desktop.isNull());
        CHECK_WHY(toggleFromDrawer());
        // its window comes, and the current line on the screen with it
        CHECK_WHY(d.waitFor([this] { return !(lyricPlace = lyricRect()).isEmpty(); }, 60000));
        Changed seen;
        CHECK_WHY(d.waitFor([&] {
            lyricPlace = lyricRect();
            seen = changedOutside(desktop, d.grab(), lyricPlace, d.windowRect());
            return seen.changed > 300;
        }, 30000));
        // drawn over the desktop without hiding it: most of its place shows what was there
        CHECK_WHY(seen.compared > 10000 && seen.changed < seen.compared / 3);
        passed(QStringLiteral("lyric-03-on"));
        CHECK_WHY(backHome());
    }

    void lineCountWhilePaused()
    {
        STEP();
        CHECK_WHY(d.mprisCall(QStringLiteral("Pause")));
        CHECK_WHY(d.waitFor([this] { return d.playbackStatus() == QStringLiteral("Paused"); }));
        CHECK_WHY(openLyricSettings());
        CHECK_WHY(reveal(QStringLiteral("桌面歌词样式")));
        CHECK_WHY(tapUntil(QStringLiteral("桌面歌词样式"),
                           [this] { return d.page() == QStringLiteral("/setting/lyric/desktopStyle"); }));
        CHECK_WHY(d.waitText(QStringLiteral(" 2 句 ")).has_value());
        const int twoRows = lyricRect().height();
        CHECK_WHY(twoRows > 0);
        CHECK_WHY(tapUntil(QStringLiteral("name:stepMore_lyricNum"), [this] { return d.find(QStringLiteral(" 3 句 ")).has_value(); }));
        // no line comes while paused: the block is drawn again at once, a row higher,
        // and its range mask covers the whole of it on the screen
        CHECK_WHY(d.waitFor([&] { return lyricRect().height() > twoRows * 5 / 4; }, 20000));
        lyricPlace = lyricRect();
        const QRect lowest(lyricPlace.left(), lyricPlace.bottom() - twoRows / 4, lyricPlace.width(), twoRows / 4);
        Changed masked;
        CHECK_WHY(d.waitFor([&] {
            masked = changedOutside(desktop, d.grab(), lowest, d.windowRect());
            return masked.compared > 1000 && masked.changed > masked.compared * 9 / 10;
        }, 20000));
        passed(QStringLiteral("lyric-04-three-rows"));
    }

    void turnedOff()
    {
        STEP();
        CHECK_WHY(toggleFromDrawer());
        CHECK_WHY(d.waitFor([this] { return lyricRect().isEmpty(); }, 30000));
        // the desktop as it was
        CHECK_WHY(d.waitFor([this] { return changedOutside(desktop, d.grab(), lyricPlace, d.windowRect()).changed == 0; }, 20000));
        passed(QStringLiteral("lyric-05-off"));
    }

    void cleanupTestCase() { d.killProgram(); }
};

WVN_TEST_MAIN(JourneyDesktopLyricTest)
#include "journey_desktop_lyric_test.moc"
