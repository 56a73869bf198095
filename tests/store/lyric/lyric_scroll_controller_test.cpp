// test-label: lyric
#include "quillon/util/async.h"
#include "store/lyric/lyric_scroll_controller.h"
#include "support/test_support.h"

#include <QObject>

namespace {

// Records each animation the controller starts, with the test clock's time.
struct RecordingTarget : ILyricScrollTarget {
    struct Call {
        QString kind; // "item", "pos", "end"
        double value = 0;
        qint64 ms = 0;
        qint64 at = 0;
        double alignY = 0;
    };
    bool attached = true;
    QList<Call> calls;

    bool hasScrollPosition() const override { return attached; }
    void animateToItem(int index, qint64 ms, double alignY, QMarginsF) override
    {
        calls << Call{QStringLiteral("item"), double(index), ms, Clock::get().monotonicMs(), alignY};
    }
    void animateToPosition(double y, qint64 ms) override
    {
        calls << Call{QStringLiteral("pos"), y, ms, Clock::get().monotonicMs()};
    }
    void animateToEnd(qint64 ms) override { calls << Call{QStringLiteral("end"), 0, ms, Clock::get().monotonicMs()}; }
};

struct Rig {
    ManualClock clock;
    RecordingTarget target;
    int length = 20;
    LyricScrollController ctrl{[this]() -> std::optional<int> { return length; }};
    QList<int> steps;
    Rig()
    {
        Clock::install(&clock);
        ctrl.target = &target;
        ctrl.listHeight = 600;
    }
    ~Rig() { Clock::install(nullptr); }
    void scroll(int index, std::optional<int> before, int shift = 1, bool continuous = true)
    {
        detach(ctrl.listScrollToIndex(index, continuous, [this](int i) { steps << i; }, shift, before), "test");
    }
};

} // namespace

class LyricScrollControllerTest : public QObject {
    Q_OBJECT
private slots:
    // A jump of 2 or 3 lines steps line by line in 300 ms altogether; 1 or 4+ is one scroll.
    void steps_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("stepped");
        QTest::addColumn<QList<qint64>>("durations");
        QTest::newRow("4 to 6: two of 150") << 4 << 6 << QList<int>{5, 6} << QList<qint64>{150, 150};
        QTest::newRow("4 to 7: three of 100") << 4 << 7 << QList<int>{5, 6, 7} << QList<qint64>{100, 100, 100};
        QTest::newRow("7 to 4: back by steps") << 7 << 4 << QList<int>{6, 5, 4} << QList<qint64>{100, 100, 100};
        QTest::newRow("4 to 5: one of 300") << 4 << 5 << QList<int>{} << QList<qint64>{300};
        QTest::newRow("4 to 9: one of 300") << 4 << 9 << QList<int>{} << QList<qint64>{300};
    }
    void steps()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, stepped);
        QFETCH(QList<qint64>, durations);
        Rig r;
        r.scroll(to, from);
        r.clock.advance(1000);
        QCOMPARE(r.steps, stepped);
        QCOMPARE(r.target.calls.size(), durations.size());
        qint64 at = 0;
        for (int k = 0; k < durations.size(); ++k) {
            const auto &c = r.target.calls[k];
            QCOMPARE(c.kind, QStringLiteral("item"));
            QCOMPARE(c.ms, durations[k]);
            QCOMPARE(c.at, at); // each step starts when the one before ended
            QCOMPARE(c.alignY, 300.0);
            // without translations the line after the highlighted one sits at the middle
            QCOMPARE(int(c.value), (stepped.isEmpty() ? to : stepped[k]) + 1);
            at += c.ms;
        }
    }

    // A newer request ends an older stepping after its current step.
    void newerRequestCancelsSteps()
    {
        Rig r;
        r.scroll(7, 4); // steps of 100 ms
        const qint64 seq = r.ctrl.scrollSeq();
        r.clock.advance(50);
        r.scroll(12, 7); // one scroll of 300 ms
        QCOMPARE(r.ctrl.scrollSeq(), seq + 1);
        r.clock.advance(1000);
        QCOMPARE(r.steps, QList<int>{5}); // the older loop stopped at its next check
        QCOMPARE(r.target.calls.size(), 2);
        QCOMPARE(int(r.target.calls[1].value), 13);
        QCOMPARE(r.target.calls[1].ms, 300);
    }

    // The port reports the line it settled on; a superseded request reports none.
    void portSettles()
    {
        Rig r;
        QList<int> shown;
        r.ctrl.portStepAction = [&](int i) { shown << i; };
        std::optional<int> first = -2, second = -2;
        QObject ctx;
        QCoro::connect(r.ctrl.scrollToIndex(6, true, 4, 0), &ctx, [&](std::optional<int> v) { first = v; });
        r.clock.advance(200); // inside the second step
        QCoro::connect(r.ctrl.scrollToIndex(10, true, 6, 0), &ctx, [&](std::optional<int> v) { second = v; });
        r.clock.advance(1000);
        QCoreApplication::processEvents();
        QCOMPARE(first, std::nullopt);
        QCOMPARE(second, 10);
        QCOMPARE(shown, (QList<int>{5, 6}));
    }

    void topAndEnd_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("shift");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("line 0: to the top, linear 300") << 0 << 1 << "pos" << qint64(300);
        QTest::newRow("-1 with translations: top") << -1 << 0 << "pos" << qint64(300);
        QTest::newRow("last line: end") << 19 << 1 << "end" << qint64(300);
        QTest::newRow("beyond the end: end") << 40 << 1 << "end" << qint64(300);
        QTest::newRow("one before the last") << 18 << 1 << "end" << qint64(300);
        QTest::newRow("middle") << 10 << 0 << "item" << qint64(300);
    }
    void topAndEnd()
    {
        QFETCH(int, index);
        QFETCH(int, shift);
        QFETCH(QString, kind);
        QFETCH(qint64, ms);
        Rig r;
        r.scroll(index, std::nullopt, shift, false);
        r.clock.advance(500);
        QCOMPARE(r.target.calls.size(), 1);
        QCOMPARE(r.target.calls[0].kind, kind);
        QCOMPARE(r.target.calls[0].ms, ms);
        if (kind == QStringLiteral("pos"))
            QCOMPARE(r.target.calls[0].value, -200.0); // a third of the height above the top
    }

    // Nothing scrolls without a laid-out list, without lines, or while paused.
    void ignoredRequests()
    {
        Rig r;
        r.target.attached = false;
        r.scroll(10, std::nullopt);
        r.target.attached = true;
        r.length = 0;
        r.scroll(10, std::nullopt);
        r.length = 20;
        r.ctrl.pauseAutoScroll();
        r.scroll(10, std::nullopt);
        r.clock.advance(1000);
        QVERIFY(r.target.calls.isEmpty());
        QCOMPARE(r.ctrl.scrollSeq(), 0);
    }

    // A pause lasts 5 s from the last accepted request; requests within 300 ms of an
    // accepted one are ignored and do not renew it; a tap resumes at once.
    void pauseAndResume()
    {
        Rig r;
        r.ctrl.pauseAutoScroll();
        QVERIFY(!r.ctrl.enableAutoScroll());
        r.clock.advance(200);
        r.ctrl.pauseAutoScroll(); // a wheel event inside the guard
        r.clock.advance(4800);
        QVERIFY(r.ctrl.enableAutoScroll()); // 5 s from the first, not renewed

        r.ctrl.pauseAutoScroll();
        r.clock.advance(400);
        r.ctrl.pauseAutoScroll(); // after the guard: renews
        r.clock.advance(4700);
        QVERIFY(!r.ctrl.enableAutoScroll());
        r.clock.advance(300);
        QVERIFY(r.ctrl.enableAutoScroll());

        r.ctrl.pauseAutoScroll();
        r.ctrl.resumeAutoScroll();
        QVERIFY(r.ctrl.enableAutoScroll());
        QVERIFY(!r.ctrl.isPauseGuarded());
        r.ctrl.pauseAutoScroll(); // accepted again at once after a resume
        QVERIFY(!r.ctrl.enableAutoScroll());
        // resuming does not scroll
        r.ctrl.resumeAutoScroll();
        r.clock.advance(6000);
        QVERIFY(r.target.calls.isEmpty());
    }

    // A controller that goes while a step is suspended ends its loop quietly.
    void disposedMidStep()
    {
        ManualClock clock;
        Clock::install(&clock);
        RecordingTarget target;
        QList<int> steps;
        {
            LyricScrollController ctrl([] { return std::optional<int>(20); });
            ctrl.target = &target;
            detach(ctrl.listScrollToIndex(7, true, [&](int i) { steps << i; }, 1, 4), "test");
        }
        clock.advance(1000);
        QCOMPARE(steps, QList<int>{5});
        Clock::install(nullptr);
    }

    // Where a tap seeks: the line's time less the offset, 100 ms in at normal speed and
    // at least 50 ms in; untimed lines take the timed line before them.
    void tapSeek_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<int>("line");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("speed");
        QTest::addColumn<qint64>("ms");
        const QList<double> t{-1, 5, 10, -1, 12.34};
        QTest::newRow("+2 s offset, 10 s line, speed 1") << t << 2 << 2.0 << 1.0 << qint64(8100);
        QTest::newRow("+2 s offset, 10 s line, speed 2") << t << 2 << 2.0 << 2.0 << qint64(8050);
        QTest::newRow("speed 4: still 50 ms in") << t << 2 << 0.0 << 4.0 << qint64(10050);
        QTest::newRow("speed 0.5: 200 ms in") << t << 2 << 0.0 << 0.5 << qint64(10200);
        QTest::newRow("untimed after a timed line") << t << 3 << 0.0 << 1.0 << qint64(10100);
        QTest::newRow("untimed first line: start") << t << 0 << 0.0 << 1.0 << qint64(-900);
        QTest::newRow("time inside the offset") << t << 1 << 6.0 << 1.0 << qint64(-900);
        QTest::newRow("fraction truncated") << t << 4 << 0.0 << 1.0 << qint64(12440);
    }
    void tapSeek()
    {
        QFETCH(QList<double>, times);
        QFETCH(int, line);
        QFETCH(double, offset);
        QFETCH(double, speed);
        QFETCH(qint64, ms);
        QList<LyricSrcItemEntity_c> lines;
        for (double t : times)
            lines << LyricSrcItemEntity_c{t, QStringLiteral("x")};
        QCOMPARE(LyricScrollController::tapSeekMs(lines, line, offset, speed), ms);
    }
};

WVN_TEST_MAIN(LyricScrollControllerTest)
#include "lyric_scroll_controller_test.moc"
