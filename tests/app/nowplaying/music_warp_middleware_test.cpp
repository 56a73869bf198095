// test-label: nowplaying
// The now-playing route's middleware: its entry and dispose steps in order and on
// time, the open flag after the opening transition, and the cover-kind worker's
// decision and 400 ms wait, against a recording world.
#include "app/nowplaying/music_warp_middleware.h"
#include "support/test_support.h"

// These let the three enums be used as column types in coverAction_data.
Q_DECLARE_METATYPE(MyIconShowType_e)
Q_DECLARE_METATYPE(MyAutoFullScreen_e)
Q_DECLARE_METATYPE(MusicWarpCoverAct_e)

namespace {
// Stands in for the app around the middleware. Actions are appended to calls in the order they
// happen, with a bool written as 0 or 1, while queries are answered from the public fields and
// leave no trace. A test can therefore set the state and compare the whole list, and a surplus or
// misplaced action fails it.
class RecordingWorld final : public IMusicWarpWorld {
public:
    QStringList calls;
    // Three states: column, row, or nothing when there is no navigation.
    std::optional<bool> column = true;
    bool landscape = false;
    bool portrait = true;
    bool shown = false;
    bool hidesHere = false;
    // With kind switched to Video, these defaults match the "always, immersion" row of the table
    // and give OpenVideo. The worker tests therefore have to change nothing but kind.
    MyIconShowType_e kind = MyIconShowType_e::Photo;
    MyAutoFullScreen_e mode = MyAutoFullScreen_e::AwalyWhenFullScreen;
    MyImmersionModel_e model = MyImmersionModel_e::Enable;
    int index = 2;
    QString route = QStringLiteral("/musicWarp");

    std::optional<bool> isColumnLayout() const override { return column; }
    bool isLandscape() const override { return landscape; }
    bool isPortrait() const override { return portrait; }
    void setShowSimpleLyric(bool show) override { calls << QStringLiteral("simpleLyric %1").arg(show); }
    void setIsHideMax(bool hidden) override { calls << QStringLiteral("hideMax %1").arg(hidden); }
    void msgHide() override { calls << QStringLiteral("msgHide"); }
    void msgShow() override { calls << QStringLiteral("msgShow"); }
    bool overlayShown() const override { return shown; }
    bool overlayHidesHere() const override { return hidesHere; }
    void sendOverlayVisible(bool show) override { calls << QStringLiteral("overlay %1").arg(show); }
    void resetAudioWave() override { calls << QStringLiteral("wave 0"); }
    void disposePageCtrl() override { calls << QStringLiteral("disposePageCtrl"); }
    // The length of the opening transition, which is the moment the open flag is expected to turn
    // true.
    int routeAnimatedDurationMs() const override { return 400; }
    MyIconShowType_e coverKind() const override { return kind; }
    MyAutoFullScreen_e autoFullScreen() const override { return mode; }
    MyImmersionModel_e immersion() const override { return model; }
    int currentIndex() const override { return index; }
    QString currentRoute() const override { return route; }
    void back() override { calls << QStringLiteral("back"); }
    void openFullScreenVideo() override { calls << QStringLiteral("video"); }
};
} // namespace

// The tests that involve time install a ManualClock before building the middleware, so delays
// elapse just when advance is called. Each of them installs nullptr again at its end, because the
// clock is a local variable and must not stay installed after the test returns.
class MusicWarpMiddlewareTest : public QObject {
    Q_OBJECT
private slots:
    void entryAndDisposeStepsInOrder();
    void overlayStaysWhenItsStyleSaysSo();
    void noNavigationCountsAsRow();
    void coverAction_data();
    void coverAction();
    void coverChangesInsideTheWaitActOnceOnTheKindAtItsEnd();
    void workerActsOnlyWhileThePageExists();
};

void MusicWarpMiddlewareTest::entryAndDisposeStepsInOrder()
{
    ManualClock clock;
    Clock::install(&clock);
    RecordingWorld world;
    world.shown = true;
    world.hidesHere = true;
    MuiscWarpMiddleware_c m(&world);
    QCOMPARE(m.redirect(QStringLiteral("/musicWarp")), std::nullopt);
    // These three steps run inside redirect itself, before the clock has moved. hideMax is 1
    // because the world reports a column layout.
    QCOMPARE(world.calls, (QStringList{"simpleLyric 0", "hideMax 1", "wave 0"}));
    QVERIFY(!MuiscWarpMiddleware_c::isMusicWarpOpen());
    clock.advance(300);
    // mid(3) skips the three immediate steps. Hiding the message and the overlay is delayed by 300
    // ms and is checked here at exactly that point.
    QCOMPARE(world.calls.mid(3), (QStringList{"msgHide", "overlay 0"}));
    // 300 + 99 = 399 ms since the entry, one short of the 400 ms transition; the next 1 ms
    // completes it.
    clock.advance(99);
    QVERIFY(!MuiscWarpMiddleware_c::isMusicWarpOpen()); // still sliding in
    clock.advance(1);
    QVERIFY(MuiscWarpMiddleware_c::isMusicWarpOpen());

    world.calls.clear();
    m.onPageDisposed(QStringLiteral("/musicWarp"));
    // The flag drops as soon as the page is disposed, without waiting for the delayed steps.
    QVERIFY(!MuiscWarpMiddleware_c::isMusicWarpOpen());
    QCOMPARE(world.calls, (QStringList{"disposePageCtrl", "simpleLyric 1"}));
    clock.advance(300);
    // Leaving mirrors the entry: two steps at once, then the message and the overlay come back
    // after 300 ms.
    QCOMPARE(world.calls.mid(2), (QStringList{"msgShow", "overlay 1"}));
    Clock::install(nullptr);
}

void MusicWarpMiddlewareTest::overlayStaysWhenItsStyleSaysSo()
{
    ManualClock clock;
    Clock::install(&clock);
    RecordingWorld world;
    world.shown = true;
    world.hidesHere = false;
    world.column = false;
    MuiscWarpMiddleware_c m(&world);
    m.redirect(QStringLiteral("/musicWarp"));
    // Goes well past both the 300 ms and the 400 ms marks, so the full comparison below also
    // proves that no "overlay 0" comes late.
    clock.advance(1000);
    QCOMPARE(world.calls, (QStringList{"simpleLyric 0", "hideMax 0", "wave 0", "msgHide"}));
    // shown again on leaving even though this page did not hide it
    world.calls.clear();
    m.onPageDisposed(QStringLiteral("/musicWarp"));
    clock.advance(300);
    QVERIFY(world.calls.contains("overlay 1"));
    Clock::install(nullptr);
}

void MusicWarpMiddlewareTest::noNavigationCountsAsRow()
{
    ManualClock clock;
    Clock::install(&clock);
    RecordingWorld world;
    world.column = std::nullopt;
    MuiscWarpMiddleware_c m(&world);
    m.redirect(QStringLiteral("/musicWarp"));
    // A missing layout must give the same result as row, hideMax 0. Reading the empty optional as
    // column would give 1.
    QVERIFY(world.calls.contains("hideMax 0"));
    // The clock is never advanced in this test, so the delayed steps of entry and exit do not run;
    // just the immediate ones matter.
    m.onPageDisposed(QStringLiteral("/musicWarp"));
    Clock::install(nullptr);
}

// Each row is one call of the decision. Neighbouring rows often differ in a single input, which
// shows what that input decides.
void MusicWarpMiddlewareTest::coverAction_data()
{
    QTest::addColumn<MyIconShowType_e>("kind");
    QTest::addColumn<bool>("onVideoPage");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<int>("index");
    QTest::addColumn<MyAutoFullScreen_e>("mode");
    QTest::addColumn<MyImmersionModel_e>("model");
    QTest::addColumn<MusicWarpCoverAct_e>("expected");
    using K = MyIconShowType_e;
    using M = MyAutoFullScreen_e;
    using I = MyImmersionModel_e;
    using A = MusicWarpCoverAct_e;
    // Going back ignores the settings: it happens even with Never and Disable.
    QTest::newRow("photo on the video page goes back") << K::Photo << true << true << false << 2 << M::Never << I::Disable << A::Back;
    QTest::newRow("video on the video page stays") << K::Video << true << true << false << 2 << M::AwalyWhenFullScreen << I::Enable << A::None;
    QTest::newRow("always, immersion") << K::Video << false << false << true << 2 << M::AwalyWhenFullScreen << I::Enable << A::OpenVideo;
    // The mode would allow opening, but OnlyHide is not full immersion, so the video does not open
    // on its own.
    QTest::newRow("always, hide only: never by itself") << K::Video << false << true << false << 2 << M::AwalyWhenFullScreen << I::OnlyHide << A::None;
    QTest::newRow("never") << K::Video << false << true << false << 2 << M::Never << I::Enable << A::None;
    // Index 1 is enough in landscape. The index starts to matter in the portrait rows below.
    QTest::newRow("landscape only, landscape") << K::Video << false << true << false << 1 << M::OnlyHFullScreen << I::Enable << A::OpenVideo;
    QTest::newRow("landscape only, portrait cover") << K::Video << false << false << true << 2 << M::OnlyHFullScreen << I::Enable << A::None;
    QTest::newRow("portrait only, on the lyric") << K::Video << false << false << true << 1 << M::OnlyVFullScreen << I::Enable << A::None;
    // Differs from the row above in the index alone: 1 is the lyric and gives None, 2 is the cover
    // and opens the video.
    QTest::newRow("portrait only, on the cover") << K::Video << false << false << true << 2 << M::OnlyVFullScreen << I::Enable << A::OpenVideo;
    // Landscape and portrait are both false here, so portrait must be read as its own input and
    // not taken as "not landscape".
    QTest::newRow("no navigation, cover page, portrait mode") << K::Video << false << false << false << 2 << M::OnlyVFullScreen << I::Enable << A::None;
    // Off the video page a photo gives None; Back is meant for the case where the video page is
    // showing.
    QTest::newRow("photo") << K::Photo << false << true << false << 2 << M::AwalyWhenFullScreen << I::Enable << A::None;
}

void MusicWarpMiddlewareTest::coverAction()
{
    QFETCH(MyIconShowType_e, kind);
    QFETCH(bool, onVideoPage);
    QFETCH(bool, landscape);
    QFETCH(bool, portrait);
    QFETCH(int, index);
    QFETCH(MyAutoFullScreen_e, mode);
    QFETCH(MyImmersionModel_e, model);
    QFETCH(MusicWarpCoverAct_e, expected);
    // The decision is static and gets everything as arguments, so this test needs neither a world
    // nor a clock.
    QCOMPARE(MuiscWarpMiddleware_c::coverAction(kind, onVideoPage, landscape, portrait, index, mode, model), expected);
}

void MusicWarpMiddlewareTest::coverChangesInsideTheWaitActOnceOnTheKindAtItsEnd()
{
    ManualClock clock;
    Clock::install(&clock);
    RecordingWorld world;
    MuiscWarpMiddleware_c m(&world);
    m.redirect(QStringLiteral("/musicWarp"));
    // Drops the entry steps, leaving the list to what the worker does.
    world.calls.clear();
    // a video that turns back into a photo within 400 ms never opens the video page
    world.kind = MyIconShowType_e::Video;
    m.coverKindChanged();
    clock.advance(200);
    // The change to video came at 0 ms and this one at 200 ms. When the wait ends the kind is
    // Photo, so the kind must be read then and not remembered from the first change.
    world.kind = MyIconShowType_e::Photo;
    m.coverKindChanged();
    // Long enough for a wait counted from either change to finish, so nothing is left pending for
    // the second half.
    clock.advance(1000);
    QVERIFY(!world.calls.contains("video"));
    // two changes to video inside the wait open it once
    world.kind = MyIconShowType_e::Video;
    m.coverKindChanged();
    m.coverKindChanged();
    // Both changes fall on the same instant. Nothing may happen at 399 ms, and at 400 ms there is
    // one opening, not one per change.
    clock.advance(399);
    QVERIFY(!world.calls.contains("video"));
    clock.advance(1);
    QCOMPARE(world.calls.count("video"), 1);
    m.onPageDisposed(QStringLiteral("/musicWarp"));
    Clock::install(nullptr);
}

void MusicWarpMiddlewareTest::workerActsOnlyWhileThePageExists()
{
    ManualClock clock;
    Clock::install(&clock);
    RecordingWorld world;
    // The kind stays Video throughout, so the missing page is the one reason left for the video
    // not to open.
    world.kind = MyIconShowType_e::Video;
    MuiscWarpMiddleware_c m(&world);
    // A change reported before redirect is dropped. It is not kept for the page that opens later
    // either.
    m.coverKindChanged(); // no page
    clock.advance(1000);
    QVERIFY(!world.calls.contains("video"));
    m.redirect(QStringLiteral("/musicWarp"));
    m.coverKindChanged();
    // The wait is still running when the page goes, and the 1000 ms that follow would cover its
    // end. Disposal therefore has to stop the pending action.
    m.onPageDisposed(QStringLiteral("/musicWarp")); // gone inside the wait
    clock.advance(1000);
    QVERIFY(!world.calls.contains("video"));
    Clock::install(nullptr);
}

WVN_TEST_MAIN(MusicWarpMiddlewareTest)
#include "music_warp_middleware_test.moc"
