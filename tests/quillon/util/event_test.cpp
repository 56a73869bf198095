// test-label: foundation
#include "support/test_support.h"

#include "quillon/util/event.h"
#include "quillon/util/json.h"

// Checks the timing and delivery rules of the event helpers: throttles, debounce, one-shot,
// repeat, serial line and listener stream, plus the choice of a JSON reader and the slow flag on a
// finished task. A test that depends on time creates a ManualClock first, gives the helper a
// callback that records into local variables, then steps the clock with advance() and compares the
// record. Exact times such as 1000 or 2100 can be expected because the test alone moves the clock.
// The recording locals have to be declared before the calls that may write to them, as the
// callbacks hold references.
class EventTest : public QObject {
    Q_OBJECT
private slots:
    void trailingThrottle()
    {
        ManualClock clock;
        QList<std::pair<qint64, int>> got;
        // With false the value is delivered at the end of the period. The 1 opens the period at 0
        // ms; the 2 at 200 ms and the 3 at 900 ms just replace the waiting value, so a single
        // delivery of 3 comes at 1000 ms.
        MyEventThrottle_c<int> t(1000, [&](const int &v) { got.push_back({clock.monotonicMs(), v}); }, false);
        // The result tells whether the call opened a period (true) or fell into a running one
        // (false).
        QVERIFY(t.notify(1));
        clock.advance(200);
        QVERIFY(!t.notify(2));
        clock.advance(700);
        QVERIFY(!t.notify(3));
        clock.advance(100);
        QCOMPARE(got, (QList<std::pair<qint64, int>>{{1000, 3}}));
        clock.advance(100);
        QVERIFY(t.notify(4)); // 1.1 s starts a new period
        clock.advance(1000);
        QCOMPARE(got.size(), 2);
        // The second period opened at 1100 ms, so its value is due at 1100 + 1000 = 2100 ms.
        QCOMPARE(got[1], (std::pair<qint64, int>{2100, 4}));
    }

    void leadingThrottle()
    {
        ManualClock clock;
        QList<int> got;
        // With true the opening value is delivered inside notify() itself, and values that arrive
        // during the next 300 ms are dropped, not kept for later.
        MyEventThrottle_c<int> t(300, [&](const int &v) { got.push_back(v); }, true);
        QVERIFY(t.notify(1));
        QCOMPARE(got, QList<int>{1});
        QVERIFY(!t.notify(2));
        clock.advance(1000);
        QCOMPARE(got, QList<int>{1}); // nothing delivered after the period either
        QVERIFY(t.notify(3));
        QCOMPARE(got, (QList<int>{1, 3}));
    }

    void clearDropsThePendingValue()
    {
        ManualClock clock;
        QList<int> got;
        MyEventThrottle_c<int> t(1000, [&](const int &v) { got.push_back(v); }, false);
        t.notify(1);
        clock.advance(500);
        // clear(9) at 500 ms ends the running period and delivers its own argument at once, in
        // place of the waiting 1.
        t.clear(9);
        QCOMPARE(got, QList<int>{9});
        // This goes well past 1000 ms, the end of the old period, so a timer left running by
        // clear() would show up as a second entry.
        clock.advance(2000);
        QCOMPARE(got, QList<int>{9});
        QVERIFY(t.notify(2)); // a new period can start at once
    }

    void debounce()
    {
        ManualClock clock;
        QList<std::pair<qint64, int>> got;
        MyEventDebounce_c<int> d(300, [&](const int &v) { got.push_back({clock.monotonicMs(), v}); });
        for (int i = 0; i <= 10; ++i) {
            // Notices come 100 ms apart, less than the 300 ms of quiet needed, so each one pushes
            // the delivery back. The last, i = 10, comes at 1000 ms, hence the single delivery of
            // 10 at 1300 ms.
            d.notify(i);
            clock.advance(100);
        }
        clock.advance(1000);
        QCOMPARE(got, (QList<std::pair<qint64, int>>{{1300, 10}}));
    }

    void once()
    {
        int runs = 0;
        MyEventOnce_c o([&] { ++runs; });
        QVERIFY(o.notify());
        QVERIFY(!o.notify());
        QCOMPARE(runs, 1);
    }

    void repeat()
    {
        ManualClock clock;
        int runs = 0;
        // The action does not suspend, so waitFor() on notify() can finish without a step of the
        // clock.
        MyEventRepeat_c r([&]() -> QCoro::Task<> {
            ++runs;
            co_return;
        });
        // 2.5 s apart: never
        QVERIFY(!QCoro::waitFor(r.notify()));
        clock.advance(2500);
        QVERIFY(!QCoro::waitFor(r.notify()));
        // The refused notice at 2500 ms could still be the first of a pair, so another 2.5 s must
        // pass before the notice at 5000 ms can start afresh.
        clock.advance(2500);
        QCOMPARE(runs, 0);
        // 1 s apart: once; a third 1 s later starts a new pair
        QVERIFY(!QCoro::waitFor(r.notify()));
        clock.advance(1000);
        QVERIFY(QCoro::waitFor(r.notify()));
        QCOMPARE(runs, 1);
        // The run at 6000 ms used up its pair. The notice at 7000 ms is refused though it is just
        // 1 s later, and the one at 8000 ms pairs with it.
        clock.advance(1000);
        QVERIFY(!QCoro::waitFor(r.notify()));
        QCOMPARE(runs, 1);
        clock.advance(1000);
        QVERIFY(QCoro::waitFor(r.notify()));
        QCOMPARE(runs, 2);
    }

    void serialQueue()
    {
        ManualClock clock;
        QList<int> handled;
        MyEventLine_c<int> line([&](int v) -> QCoro::Task<bool> {
            handled.push_back(v);
            co_await Clock::sleep(std::chrono::milliseconds(100));
            co_return v == 2; // true drops what waits behind
        });
        bool firstRan = false;
        QList<bool> later;
        // The first notify() works through the line itself, so its task is still suspended in the
        // handler's sleep while 2, 3 and 4 are added. Those three calls finish at once with false.
        QCoro::connect(line.notify(1), this, [&](bool r) { firstRan = r; });
        for (int v : {2, 3, 4})
            QCoro::connect(line.notify(v), this, [&](bool r) { later.push_back(r); });
        QCOMPARE(later, (QList<bool>{false, false, false}));
        // Four items of 100 ms would fit into this step. That 3 and 4 are not handled is therefore
        // due to the true returned for 2 and not to lack of time.
        clock.advance(1000);
        QVERIFY(firstRan);
        QCOMPARE(handled, (QList<int>{1, 2}));
        QVERIFY(!line.isRunning());
        QCOMPARE(line.size(), 0);
    }

    void serialQueueKeepsAFailedItem()
    {
        int calls = 0;
        MyEventLine_c<int> line([&](int) -> QCoro::Task<bool> {
            if (++calls == 1)
                throw std::runtime_error("boom");
            co_return false;
        });
        // A throwing action does not escape from notify(): the call still reports that it ran the
        // line.
        QVERIFY(QCoro::waitFor(line.notify(7)));
        QCOMPARE(line.size(), 1); // stays first, handled again on the next run
        // This run takes the kept 7 first and then the 8, which makes 1 + 2 = 3 calls.
        QVERIFY(QCoro::waitFor(line.notify(8)));
        QCOMPARE(calls, 3);
        QCOMPARE(line.size(), 0);
    }

    // A holder destroyed while its action is suspended: the action finishes and
    // nothing touches the holder's memory (the sanitizer sees any write to it).
    void holdersMayGoWhileTheirActionRuns()
    {
        ManualClock clock;
        int finished = 0;
        int marker = 7; // captured by value: lives in the holder's copy of the action
        // A coroutine lambda reads its captures through the lambda object, not from its own frame.
        // Reading marker after the sleep is valid only while the action object lives, so the
        // object has to outlast the holder that is reset below.
        auto repeat = std::make_unique<MyEventRepeat_c>([&finished, marker]() -> QCoro::Task<> {
            co_await Clock::sleep(std::chrono::milliseconds(100));
            finished += marker;
        });
        std::optional<bool> ran;
        // This notice is the first of the pair; the next one, at the same clock time, starts the
        // action.
        QVERIFY(!QCoro::waitFor(repeat->notify()));
        QCoro::connect(repeat->notify(), this, [&](bool r) { ran = r; });
        repeat.reset();

        auto line = std::make_unique<MyEventLine_c<int>>([&finished, marker](int v) -> QCoro::Task<bool> {
            co_await Clock::sleep(std::chrono::milliseconds(100));
            finished += marker * v;
            co_return false;
        });
        std::optional<bool> lineRan;
        QCoro::connect(line->notify(1), this, [&](bool r) { lineRan = r; });
        // The throwing action covers the error path, where a line would otherwise keep its item,
        // after the line itself is gone.
        auto failing = std::make_unique<MyEventLine_c<int>>([&finished, marker](int v) -> QCoro::Task<bool> {
            co_await Clock::sleep(std::chrono::milliseconds(100));
            finished += marker * v;
            throw std::runtime_error("boom");
        });
        std::optional<bool> failingRan;
        QCoro::connect(failing->notify(2), this, [&](bool r) { failingRan = r; });
        line.reset();
        failing.reset();

        clock.advance(100);
        QCOMPARE(ran, std::optional<bool>(true));
        QCOMPARE(lineRan, std::optional<bool>(true));
        QCOMPARE(failingRan, std::optional<bool>(true));
        QCOMPARE(finished, 7 + 7 + 14);
    }

    void stream()
    {
        MyStream_c<int> s;
        QList<QString> calls;
        const int a = s.addListener([&](const int &v) { calls.push_back(QStringLiteral("a%1").arg(v)); });
        const int b = s.addListener([&](const int &v) {
            calls.push_back(QStringLiteral("b%1").arg(v));
            // The guard adds the third listener during the first notice alone. It takes id 3,
            // which is why the next id below is 4 even though id 1 has been removed.
            if (v == 1)
                s.addListener([&](const int &w) { calls.push_back(QStringLiteral("c%1").arg(w)); });
        });
        QCOMPARE(a, 1);
        QCOMPARE(b, 2);
        s.notify(1);
        QCOMPARE(calls, (QStringList{"a1", "b1", "c1"})); // added during the walk: called too
        QVERIFY(s.removeListener(a));
        QVERIFY(!s.removeListener(a));
        QVERIFY(!s.removeListener(99));
        QVERIFY(!s.removeListener(std::nullopt));
        QCOMPARE(s.addListener([](const int &) {}), 4); // ids are never reused

        // a listener that removes itself during a notice does not hide the next one
        MyStream_c<int> once;
        QStringList heard;
        std::optional<int> first;
        // The listener reads the id through a reference when it is called, by which time the
        // assignment is done.
        first = once.addListener([&](const int &) {
            once.removeListener(first);
            heard << QStringLiteral("first");
        });
        once.addListener([&](const int &) { heard << QStringLiteral("second"); });
        once.notify(1);
        once.notify(2);
        QCOMPARE(heard, (QStringList{"first", "second", "second"}));
    }

    void autoFromJson()
    {
        std::function<QString(const Json &)> fromMap = [](const Json &j) { return QStringLiteral("map:") + JsonHelper::str(j, "a"); };
        std::function<QString(const QString &)> fromText = [](const QString &t) { return QStringLiteral("text:") + t; };
        QCOMPARE(MyObj_c<int>::autoFromJson(Json{{"a", "x"}}, fromMap, fromText).value(), QStringLiteral("map:x"));
        // This is a JSON string that happens to hold braces: it goes to the text reader as it
        // stands and is not parsed into an object.
        QCOMPARE(MyObj_c<int>::autoFromJson(Json("{}"), fromMap, fromText).value(), QStringLiteral("text:{}"));
        QVERIFY(!MyObj_c<int>::autoFromJson(Json(""), fromMap, fromText));
        QVERIFY(!MyObj_c<int>::autoFromJson(Json(nullptr), fromMap, fromText));
        QVERIFY(!MyObj_c<int>::autoFromJson(Json(5), fromMap, fromText));
    }

    void doEventFlagsSlowFutures()
    {
        ManualClock clock;
        auto slowTask = [](int ms) -> QCoro::Task<int> {
            co_await Clock::sleep(std::chrono::milliseconds(ms));
            co_return ms;
        };
        // The two values sit on either side of the limit: 499 ms is not slow, 500 ms is.
        for (int ms : {499, 500}) {
            std::optional<bool> slow;
            QCoro::connect(MyEventControl_c::doEvent(slowTask(ms), [](int v, bool s) { return std::pair{v, s}; }), this,
                           [&](std::pair<int, bool> r) { slow = r.second; });
            clock.advance(ms);
            QVERIFY(slow.has_value());
            QCOMPARE(*slow, ms >= 500);
        }
    }
};

WVN_TEST_MAIN(EventTest)
#include "event_test.moc"
