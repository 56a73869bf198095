// test-label: lyric
#include "cantrel/cantrel.h"
#include "manager/audio_player.h"
#include "manager/mpv_engine.h"
#include "quillon/util/random.h"
#include "store/lyric/lyric_line_tracker.h"
#include "support/lyric_doubles.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <limits>

namespace {

LyricEntity_c lyricOf(const QString &text, qint64 lrcid = 4242)
{
    LyricEntity_c r;
    r.lrcid = lrcid;
    r.srcAvailable = true;
    r.src = Cantrel_c::decodeLrcString(text);
    return r;
}

SongLyricSrc_c trackerBinding(std::optional<double> offset)
{
    return SongLyricSrc_c(QStringLiteral("4242"), SongAppendLyricInfo_c(MySrcType_e::MyId, offset));
}

// The walk over the lines as written down: forward from the start while a line is at
// or before the position.
qsizetype walk(const QList<LyricSrcItemEntity_c> &lines, double position, double offset, std::optional<qsizetype> start)
{
    const double t = position + offset;
    if (t <= 0)
        return -1;
    qsizetype i = start && *start >= 0 ? *start : 0;
    for (; i < lines.size(); ++i)
        if (!(lines[i].time <= t || lines[i].time == -1))
            return i - 1;
    return lines.size() - 1;
}

// The real player, its position and state driven through its engine's reports; the
// desktop lyric and the lyric list are recording doubles.
struct TrackerRig {
    WvnAudioPlayer_c player;
    RecordingLyricOverlay overlay;
    RecordingLyricScroll scroll;
    LyricLineTracker tracker;
    TrackerRig()
    {
        tracker.overlay = &overlay;
        tracker.listScroll = &scroll;
        tracker.onInit(&player);
        playing(true);
    }
    ~TrackerRig() { wait(player.dispose()); }
    void at(double seconds) { emit player.mkPlayer()->positionReport(qint64(seconds * 1000)); }
    void playing(bool on) { emit player.mkPlayer()->playingReport(on); }
    void show(const QString &text, std::optional<double> songOffset = std::nullopt, qint64 lrcid = 4242)
    {
        tracker.setCurrentLyric(lyricOf(text, lrcid), trackerBinding(songOffset), true);
    }
};

const QString kSong = QStringLiteral("[00:00.50]一\n[00:02.00]二\n[00:04.00]三\n[00:10.00]四\n[00:12.00]五");

} // namespace

class LyricLineTrackerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void findItemByTime_data();
    void findItemByTime();
    void findItemByTimeMatchesTheWalk();
    void followsThePlayer();
    void offsets();
    void globalOffsetSetting_data();
    void globalOffsetSetting();
    void desktopOffsetByKind();
    void translations();
    void desktopFeed();
    void pausedAndHidden();
    void overlayStartGetsTheLineAtOnce();
    void lyricChange();
    void scrolls();
    void lateScrollAnswers();

private:
    std::unique_ptr<ManualClock> m_clock;
};

void LyricLineTrackerTest::initTestCase()
{
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "yes"}});
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

void LyricLineTrackerTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    m_clock = std::make_unique<ManualClock>();
}

void LyricLineTrackerTest::cleanup()
{
    m_clock.reset();
}

void LyricLineTrackerTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void LyricLineTrackerTest::findItemByTime_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("start"); // -2 for none
    QTest::addColumn<int>("index");
    // lines at 0.5, 1, 1 (a translation), untimed, 3
    QTest::newRow("before the first line") << 0.0 << 0.0 << -2 << -1;
    QTest::newRow("at the first line") << 0.5 << 0.0 << -2 << 0;
    QTest::newRow("a pair shares its time") << 1.0 << 0.0 << -2 << 3;
    QTest::newRow("the untimed line goes with them") << 2.9 << 0.0 << -2 << 3;
    QTest::newRow("last line to the end") << 1e9 << 0.0 << -2 << 4;
    QTest::newRow("offset shows lines earlier") << 2.0 << 1.0 << -2 << 4;
    QTest::newRow("position plus offset at 0") << 1.0 << -1.0 << -2 << -1;
    QTest::newRow("from a start") << 3.5 << 0.0 << 1 << 4;
    QTest::newRow("start below 0 is the beginning") << 0.7 << 0.0 << -1 << 0;
    QTest::newRow("start at a later line") << 0.7 << 0.0 << 4 << 3;
    QTest::newRow("start past the end") << 0.7 << 0.0 << 9 << 4;
}

void LyricLineTrackerTest::findItemByTime()
{
    QFETCH(double, position);
    QFETCH(double, offset);
    QFETCH(int, start);
    QFETCH(int, index);
    const QList<LyricSrcItemEntity_c> lines {{0.5, "a"}, {1, "b"}, {1, "b'"}, {-1, "c"}, {3, "d"}};
    const LyricTimeIndex times(lines);
    const auto from = start == -2 ? std::nullopt : std::optional<qsizetype>(start);
    QCOMPARE(times.findItemByTime(position, offset, from), qsizetype(index));
    QCOMPARE(walk(lines, position, offset, from), qsizetype(index));
}

// Binary search gives the walk's answer on any lines: unsorted, untimed, repeated.
void LyricLineTrackerTest::findItemByTimeMatchesTheWalk()
{
    MyRandom &rnd = MyRandom::get();
    rnd.seed(7);
    for (int round = 0; round < 3000; ++round) {
        QList<LyricSrcItemEntity_c> lines;
        const int n = rnd.nextInt(12);
        double t = 0;
        const bool sorted = rnd.nextBool();
        for (int i = 0; i < n; ++i) {
            t = sorted ? t + rnd.nextInt(3) * 0.5 : rnd.nextInt(8) * 0.5;
            lines.push_back(LyricSrcItemEntity_c {rnd.nextInt(5) == 0 ? -1.0 : t, u"x"_qs});
        }
        const LyricTimeIndex times(lines);
        for (int q = 0; q < 10; ++q) {
            const double position = rnd.nextInt(20) * 0.25 - 0.5;
            const double offset = rnd.nextInt(3) * 0.5 - 0.5;
            const std::optional<qsizetype> start
                = rnd.nextBool() ? std::nullopt : std::optional<qsizetype>(rnd.nextInt(n + 2) - 1);
            QCOMPARE(times.findItemByTime(position, offset, start), walk(lines, position, offset, start));
        }
    }
    // a start where the other search ended gives the same answer as a start from 0
    const LyricTimeIndex times(lyricOf(kSong).src.lrc);
    for (double p = 0; p < 14; p += 0.25) {
        const qsizetype list = times.findItemByTime(p, 0);
        QCOMPARE(times.findItemByTime(p, 0.3, list), times.findItemByTime(p, 0.3));
    }
}

void LyricLineTrackerTest::followsThePlayer()
{
    TrackerRig r;
    QSignalSpy shown(&r.tracker, &LyricLineTracker::slrcShowIndexChanged);
    r.at(1); // no lyric yet: nothing
    QCOMPARE(r.tracker.slrcIndex(), -1);
    r.show(kSong);
    r.at(0.25);
    QCOMPARE(r.tracker.slrcIndex(), -1);
    r.at(0.5);
    QCOMPARE(r.tracker.slrcIndex(), 0);
    r.at(11);
    QCOMPARE(r.tracker.slrcIndex(), 3);
    QCOMPARE(r.tracker.slrcShowIndex(), 3);
    const int notices = int(shown.size());
    r.at(11.5); // the same line: no notice
    QCOMPARE(int(shown.size()), notices);

    // the position truncated to whole milliseconds
    emit r.player.mkPlayer()->positionReport(1999);
    QCOMPARE(r.tracker.slrcIndex(), 0);
    emit r.player.mkPlayer()->positionReport(2000);
    QCOMPARE(r.tracker.slrcIndex(), 1);

    r.tracker.onClose();
    QVERIFY(!r.tracker.isFollowing());
    r.at(12);
    QCOMPARE(r.tracker.slrcIndex(), 1);
}

void LyricLineTrackerTest::offsets()
{
    TrackerRig r;
    r.show(kSong, 0.5);
    r.tracker.setOffSetTime(1);
    // a line due at 10 s shows at 8.5 s
    r.at(8.49);
    QCOMPARE(r.tracker.slrcIndex(), 2);
    r.at(8.5);
    QCOMPARE(r.tracker.slrcIndex(), 3);
    // a negative offset shows lines later
    r.tracker.setOffSetTime(-2);
    r.show(kSong, std::nullopt);
    r.at(11.99);
    QCOMPARE(r.tracker.slrcIndex(), 2);
    r.at(12);
    QCOMPARE(r.tracker.slrcIndex(), 3);
    r.at(14);
    QCOMPARE(r.tracker.slrcIndex(), 4);
}

void LyricLineTrackerTest::globalOffsetSetting_data()
{
    QTest::addColumn<double>("value"); // NaN for none
    QTest::addColumn<double>("held");
    QTest::addColumn<QString>("row");
    QTest::newRow("none") << qQNaN() << 0.0 << "0.0";
    QTest::newRow("a tenth") << 1.5 << 1.5 << "1.5";
    QTest::newRow("sums of tenths") << 0.1 + 0.2 << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("above the limit") << 900.0 << 700.0 << "700.0";
    QTest::newRow("below the limit") << -701.0 << -700.0 << "-700.0";
    QTest::newRow("infinite") << qInf() << 700.0 << "700.0";
}

void LyricLineTrackerTest::globalOffsetSetting()
{
    QFETCH(double, value);
    QFETCH(double, held);
    QFETCH(QString, row);
    LyricLineTracker tracker;
    QSignalSpy changed(&tracker, &LyricLineTracker::offSetTimeChanged);
    tracker.setOffSetTime(qIsNaN(value) ? std::nullopt : std::optional(value));
    QCOMPARE(tracker.offSetTime(), held);
    QCOMPARE(int(changed.size()), held == 0 ? 0 : 1);
    // written on every call, also when nothing changed; a stored "nan" counts as none
    tracker.setOffSetTime(qQNaN());
    tracker.setOffSetTime(held);
    QCOMPARE(settingRow(LyricLineTracker::rowOffSetTime), std::optional(row));
}

void LyricLineTrackerTest::desktopOffsetByKind()
{
    using K = CantrelOverlayType_e;
    QCOMPARE(LyricLineTracker::offsetStyleOf(K::Barrage), K::Barrage);
    QCOMPARE(LyricLineTracker::offsetStyleOf(K::statuBar), K::statuBar);
    QCOMPARE(LyricLineTracker::offsetStyleOf(K::Desktop), K::Desktop);
    QCOMPARE(LyricLineTracker::offsetStyleOf(K::Gradient), K::Desktop);

    TrackerRig r;
    r.overlay.offsets = {{K::Desktop, 0.3}, {K::Barrage, -0.3}, {K::statuBar, 9}};
    r.overlay.kind = K::Gradient;
    r.show(kSong);
    r.at(1.7); // the desktop lyric moves to a line 0.3 s before the list
    QCOMPARE(r.tracker.slrcIndex(), 0);
    QCOMPARE(r.tracker.slrcShowBarrageIndex(), 1);
    r.at(2);
    QCOMPARE(r.tracker.slrcIndex(), 1);
    // the barrage style's own offset is later
    r.overlay.kind = K::Barrage;
    r.at(4.2);
    QCOMPARE(r.tracker.slrcIndex(), 2);
    QCOMPARE(r.tracker.slrcShowBarrageIndex(), 1);
}

void LyricLineTrackerTest::translations()
{
    const auto hasTranslate = [](const QString &text) {
        return LyricLineTracker::flush_slrcHasTranslate(Cantrel_c::decodeLrcString(text));
    };
    QVERIFY(!hasTranslate(u"[00:01]a"_qs));
    // an odd and an even number of pairs, with a title line before them
    QVERIFY(hasTranslate(u"[00:01]a\n[00:01]甲\n[00:02]b\n[00:02]乙\n[00:03]c\n[00:03]丙"_qs));
    QVERIFY(hasTranslate(u"[00:01]a\n[00:01]甲\n[00:02]b\n[00:02]乙"_qs));
    QVERIFY(hasTranslate(u"[00:00]title\n[00:01]a\n[00:01]甲\n[00:02]b\n[00:02]乙"_qs));
    QVERIFY(hasTranslate(u"[00:01]a\n甲\n[00:02]b\n乙"_qs)); // untimed translations
    QVERIFY(!hasTranslate(u"[00:01]a\n[00:02]b\n[00:03]c\n[00:04]d"_qs));
    // only the lines at the middle count
    QVERIFY(hasTranslate(u"[00:01]a\n[00:02]b\n[00:02]c\n[00:04]d"_qs));
    QVERIFY(!hasTranslate(u"[00:01]a\n[00:01]b\n[00:02]c\n[00:03]d\n[00:04]e\n[00:05]f\n[00:06]g"_qs));

    TrackerRig r;
    r.show(u"[00:01]a\n[00:01]甲\n[00:02]b\n[00:02]乙"_qs);
    QVERIFY(r.tracker.slrcHasTranslate());
    r.overlay.take();
    r.at(1);
    // the list keeps a line with its translation in view; the desktop gets the pair
    QCOMPARE(r.scroll.calls.last().shiftIndex, 0);
    QCOMPARE(r.overlay.take(), QStringList({uR"({"cmd":110,"content":4243})"_qs,
                                   uR"({"cmd":102,"content":{"id":4243,"contents":["a","甲"]}})"_qs}));
    r.at(2);
    QCOMPARE(r.overlay.take().last(), uR"({"cmd":102,"content":{"id":4245,"contents":["b","乙"]}})"_qs);

    r.show(kSong);
    QVERIFY(!r.tracker.slrcHasTranslate());
    r.at(5);
    QCOMPARE(r.scroll.calls.last().shiftIndex, 1);
}

void LyricLineTrackerTest::desktopFeed()
{
    TrackerRig r;
    r.show(kSong);
    r.at(0.6);
    QCOMPARE(r.overlay.take(), QStringList({uR"({"cmd":110,"content":4242})"_qs,
                                   uR"({"cmd":101,"content":{"id":4242,"content":"一"}})"_qs}));
    r.at(0.7); // the same line: nothing
    QCOMPARE(r.overlay.take(), QStringList());
    r.at(2.1);
    QCOMPARE(r.overlay.take(), QStringList({uR"({"cmd":110,"content":4243})"_qs,
                                   uR"({"cmd":101,"content":{"id":4243,"content":"二"}})"_qs}));
    // back before the first line: the select id is below -1 neither here nor sent as a line
    r.at(0.1);
    QCOMPARE(r.overlay.take(), QStringList({uR"({"cmd":110,"content":4241})"_qs}));
    QCOMPARE(r.tracker.slrcShowBarrageIndex(), -1);

    // a local lyric (id -1) sends line 0's select id as -1, and none before it
    r.show(kSong, std::nullopt, -1);
    r.at(0.2);
    QCOMPARE(r.overlay.take(), QStringList());
    r.at(0.6);
    QCOMPARE(r.overlay.take(), QStringList({uR"({"cmd":110,"content":-1})"_qs,
                                   uR"({"cmd":101,"content":{"id":-1,"content":"一"}})"_qs}));

    // an id at the end of the integer range does not overflow
    r.show(kSong, std::nullopt, std::numeric_limits<qint64>::max());
    r.at(2.5);
    QCOMPARE(r.overlay.take().size(), 2);
    QCOMPARE(r.tracker.barrageSelectID(), std::numeric_limits<qint64>::max());
}

void LyricLineTrackerTest::pausedAndHidden()
{
    TrackerRig r;
    r.show(kSong);
    r.at(0.6);
    r.overlay.take();
    r.playing(false);
    QCOMPARE(r.player.state(), WvnAudioState_e::Pause);
    // paused: no line, but the select id still follows
    r.at(2.5);
    QCOMPARE(r.overlay.take(), QStringList({uR"({"cmd":110,"content":4243})"_qs}));
    QCOMPARE(r.tracker.slrcShowBarrageIndex(), 1);
    // playing again at that line sends the line it has not had yet, once
    r.playing(true);
    r.at(2.6);
    QCOMPARE(r.overlay.take(), QStringList({uR"({"cmd":101,"content":{"id":4243,"content":"二"}})"_qs}));
    r.at(2.7);
    QCOMPARE(r.overlay.take(), QStringList());
    // paused and resumed on the line already shown: nothing again
    r.playing(false);
    r.at(2.8);
    r.playing(true);
    r.at(2.9);
    QCOMPARE(r.overlay.take(), QStringList());

    // hidden: nothing at all
    r.overlay.shown = false;
    r.at(4.5);
    r.at(10.5);
    QCOMPARE(r.overlay.take(), QStringList());
    QCOMPARE(r.tracker.slrcIndex(), 3);
    r.overlay.shown = true;
    r.at(10.6);
    QCOMPARE(r.overlay.take(), QStringList({uR"({"cmd":110,"content":4245})"_qs,
                                   uR"({"cmd":101,"content":{"id":4245,"content":"四"}})"_qs}));
    // no overlay installed at all
    r.tracker.overlay = nullptr;
    r.at(12.5);
    QCOMPARE(r.tracker.slrcIndex(), 4);
}

void LyricLineTrackerTest::overlayStartGetsTheLineAtOnce()
{
    TrackerRig r;
    r.show(kSong);
    r.at(0.6);
    // the desktop lyric is off while the song moves on and pauses
    r.overlay.shown = false;
    r.at(2.5);
    r.playing(false);
    r.overlay.take();
    // turned on (its start data cleared it): the line it shows now and the sung one, paused as it is
    r.overlay.shown = true;
    r.tracker.resendToOverlay();
    QCOMPARE(r.overlay.take(), QStringList({uR"({"cmd":101,"content":{"id":4243,"content":"二"}})"_qs,
                                   uR"({"cmd":110,"content":4243})"_qs}));
    // hidden, or without a lyric: nothing
    r.overlay.shown = false;
    r.tracker.resendToOverlay();
    r.overlay.shown = true;
    r.tracker.setCurrentLyric(std::nullopt, std::nullopt, false);
    r.tracker.resendToOverlay();
    QCOMPARE(r.overlay.take(), QStringList());

    // a line of a megabyte travels cut to a few kilobytes, a pair's two lines alike
    const QString huge(1 << 20, u'长');
    r.show(u"[00:00.50]"_qs + huge + u"\n[00:00.50]"_qs + huge);
    r.playing(true);
    r.at(0.6);
    const QList<BarrageMsg_c> sent = r.overlay.sent;
    QCOMPARE(sent.last().cmd, 102);
    for (const Json &text : sent.last().content["contents"])
        QCOMPARE(text.get<QString>().size(), BarrageMsg_c::maxTextChars);
    QVERIFY(sent.last().toFrame().size() < 8 * 1024);
}

void LyricLineTrackerTest::lyricChange()
{
    TrackerRig r;
    r.show(kSong);
    r.at(0.6);
    r.overlay.take();
    // a new lyric: the line is none and the list goes back to the start
    r.scroll.calls.clear();
    r.show(u"[00:00.10]new\n[00:05]line"_qs);
    QCOMPARE(r.tracker.slrcIndex(), -1);
    QCOMPARE(r.scroll.calls, QList<RecordingLyricScroll::Call>({{0, false, std::nullopt, 0}}));
    QCOMPARE(r.tracker.slrcShowIndex(), 0); // where the list settled
    // its line 0 goes out although the stored index was already 0
    r.at(0.65);
    QCOMPARE(r.overlay.take(), QStringList({uR"({"cmd":110,"content":4242})"_qs,
                                   uR"({"cmd":101,"content":{"id":4242,"content":"new"}})"_qs}));

    // no lyric: nothing follows
    r.tracker.setCurrentLyric(std::nullopt, std::nullopt, false);
    r.at(6);
    QCOMPARE(r.tracker.slrcIndex(), -1);
    QCOMPARE(r.overlay.take(), QStringList());
    r.tracker.set_slrcIndex_byIndex(2);
    QCOMPARE(r.tracker.slrcIndex(), -1);
    // an empty lyric: the same
    r.tracker.setCurrentLyric(lyricOf(QString()), std::nullopt, true);
    r.at(7);
    QCOMPARE(r.tracker.slrcIndex(), -1);
}

void LyricLineTrackerTest::scrolls()
{
    TrackerRig r;
    r.show(kSong);
    r.scroll.calls.clear();
    r.at(2.5);
    r.at(4.5);
    using C = RecordingLyricScroll::Call;
    QCOMPARE(r.scroll.calls, QList<C>({{1, true, -1, 1}, {2, true, 1, 1}}));
    // out of range or unchanged: nothing
    r.tracker.set_slrcIndex_byIndex(5);
    r.tracker.set_slrcIndex_byIndex(-2);
    r.tracker.set_slrcIndex_byIndex(2);
    QCOMPARE(r.scroll.calls.size(), 2);
    // none: back to the current line, not continuous
    r.tracker.set_slrcIndex_byIndex(std::nullopt);
    QCOMPARE(r.scroll.calls.last(), C({2, false, std::nullopt, 1}));
    // -1 moves the line without a scroll
    r.tracker.set_slrcIndex_byIndex(-1);
    QCOMPARE(r.tracker.slrcIndex(), -1);
    QCOMPARE(r.scroll.calls.size(), 3);
    r.tracker.set_slrcIndex_byIndex(std::nullopt);
    QCOMPARE(r.scroll.calls.last(), C({0, false, std::nullopt, 1}));

    // the line the list settles on is the shown line
    r.scroll.settleOn = 3;
    r.tracker.set_slrcIndex_byIndex(1);
    QCOMPARE(r.tracker.slrcIndex(), 1);
    QCOMPARE(r.tracker.slrcShowIndex(), 3);
    // no list attached: the shown line stays the current one
    r.scroll.settleOn.reset();
    r.scroll.attached = false;
    r.tracker.set_slrcIndex_byIndex(4);
    QCOMPARE(r.tracker.slrcShowIndex(), 4);
    r.tracker.listScroll = nullptr;
    r.tracker.set_slrcIndex_byIndex(std::nullopt);
    QCOMPARE(r.tracker.slrcShowIndex(), 4);
}

void LyricLineTrackerTest::lateScrollAnswers()
{
    auto r = std::make_unique<TrackerRig>();
    r->show(kSong);
    r->scroll.settleAfterMs = 300;
    r->scroll.settleOn = 4;
    r->tracker.set_slrcIndex_byIndex(2);
    m_clock->advance(300);
    QCOMPARE(r->tracker.slrcShowIndex(), 4);

    // a scroll of the old lyric settles after another lyric became current: dropped
    r->tracker.set_slrcIndex_byIndex(1);
    r->scroll.settleOn.reset();
    r->show(u"[00:01]x\n[00:02]y"_qs);
    QCOMPARE(r->tracker.slrcShowIndex(), -1);
    m_clock->advance(300);
    QCOMPARE(r->tracker.slrcShowIndex(), 0); // the new lyric's own scroll to line 0

    // and after the tracker went
    r->scroll.settleOn = 1;
    r->tracker.set_slrcIndex_byIndex(1);
    r.reset();
    m_clock->advance(300);
}

WVN_TEST_MAIN(LyricLineTrackerTest)
#include "lyric_line_tracker_test.moc"
