// test-label: foundation
#include "support/test_support.h"

#include "quillon/store/store.h"

#include <QSignalSpy>

namespace {

// A store whose load calls a setter and then waits, so a test can look at it while the load is
// still under way.
class DemoStore : public MyStore {
public:
    int value = 0;
    int written = 0;
    // Calls update() on every call, even when v equals the current value, so holding back notices
    // is left to the base class.
    void setValue(int v)
    {
        value = v;
        ++written; // stands for the settings row
        update();
    }
    QCoro::Task<> initDo() override
    {
        co_await MyStore::initDo();
        // Must come before finishLoad(): the update() inside the setter then falls within the
        // load, which is the case the test checks.
        setValue(7);
        // The coroutine suspends here and hands control back to the caller, with written already 1
        // and the load unfinished until the clock moves on 100 ms.
        co_await Clock::sleep(std::chrono::milliseconds(100)); // the database read
        finishLoad();
    }
};

} // namespace

class StoreTest : public QObject {
    Q_OBJECT
private slots:
    void noticesHeldBackUntilLoaded()
    {
        ManualClock clock;
        DemoStore s;
        QSignalSpy spy(&s, &MyStore::changed);
        // An update before initDo() is held back as well, not just one made during the load.
        s.update({QStringLiteral("LyricList")});
        QCOMPARE(spy.count(), 0);
        auto task = s.initDo();
        QCOMPARE(s.written, 1); // the setter wrote during the load...
        QCOMPARE(spy.count(), 0); // ...but no view refreshed
        clock.advance(100);
        QVERIFY(s.isLoaded());
        // Two updates were held back, this test's LyricList and the one from setValue(7), yet the
        // end of the load sends a single notice.
        QCOMPARE(spy.count(), 1);
        s.update({QStringLiteral("PlayModel")});
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.last().first().toStringList(), QStringList{"PlayModel"});
    }

    void loadPlan_data()
    {
        QTest::addColumn<int>("plan");
        QTest::addColumn<bool>("cacheOk");
        QTest::addColumn<int>("netCode"); // 0 success, -1 out of reach, other: a service code
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("steps");
        using P = MyLoadPlain_e;
        QTest::newRow("OnlyCache") << int(P::OnlyCache) << true << 0 << true << "cache";
        QTest::newRow("OnlyCache fails") << int(P::OnlyCache) << false << 0 << false << "cache";
        QTest::newRow("OnlyNet") << int(P::OnlyNet) << true << -1 << false << "net";
        // The net would fail here, so a true result can only come from the cache.
        QTest::newRow("CacheOrNet cache ok") << int(P::CacheOrNet) << true << -1 << true << "cache";
        QTest::newRow("CacheOrNet falls to net") << int(P::CacheOrNet) << false << 0 << true << "cache,net";
        QTest::newRow("NetOrCache net ok") << int(P::NetOrCache) << false << 0 << true << "net";
        // A service code is an answer from the net, so the cache is not tried although it would
        // succeed; only -1 leads on to it.
        QTest::newRow("NetOrCache service code") << int(P::NetOrCache) << true << 4004 << false << "net";
        QTest::newRow("NetOrCache timeout") << int(P::NetOrCache) << true << -1 << true << "net,cache";
        QTest::newRow("NetOrCache timeout, no cache") << int(P::NetOrCache) << false << -1 << false << "net,cache";
    }
    void loadPlan()
    {
        QFETCH(int, plan);
        QFETCH(bool, cacheOk);
        QFETCH(int, netCode);
        QFETCH(bool, result);
        QFETCH(QString, steps);
        QStringList ran;
        auto byCache = [&]() -> QCoro::Task<bool> {
            ran << "cache";
            co_return cacheOk;
        };
        auto byNet = [&](MyObj_c<bool> *box) -> QCoro::Task<bool> {
            ran << "net";
            // The box tells the loader that the net was out of reach. With -1 it is set and
            // NetOrCache goes on to the cache; with 4004 both box and result stay false and the
            // plan ends after "net".
            if (netCode == -1 && box)
                box->value = true;
            co_return netCode == 0;
        };
        QCOMPARE(QCoro::waitFor(MyLoadPlain_c::inline_load(byCache, byNet, MyLoadPlain_e(plan))), result);
        QCOMPARE(ran.join(','), steps);
    }

    void animationLevels()
    {
        MySettingStoreBase s;
        using L = MyAnimatedLevel_e;
        QCOMPARE(s.animatedLevel, L::Height);
        for (auto [set, expect] : {std::pair{L::Disable, false}, {L::Low, true}, {L::Medium, true}, {L::Height, true}}) {
            s.setUseAnimatedLevel(set, false);
            QCOMPARE(s.isUseAnimated(L::Low), expect);
        }
        s.setUseAnimatedLevel(L::Undefined, false);
        QVERIFY(s.isUseAnimated(L::Undefined));
        QVERIFY(!s.isUseAnimated(L::Disable));
        // Stored text must be a number that names a level: "50" is a number without a level and
        // "abc" is no number, so both give an empty result.
        QCOMPARE(MyAnimatedLevel_c::fromStored(QStringLiteral("30")).value(), L::Medium);
        QVERIFY(!MyAnimatedLevel_c::fromStored(QStringLiteral("50")));
        QVERIFY(!MyAnimatedLevel_c::fromStored(QStringLiteral("abc")));
    }

    void rebuildReachesTheNotifier()
    {
        // SIGNAL() is matched by name at run time, so a renamed signal still compiles and shows up
        // only as a count of 0. The spy must exist before the level is set.
        QSignalSpy spy(MyGlobalStoreBase::rebuildNotifier(), SIGNAL(rebuild()));
        MySettingStoreBase s;
        s.setUseAnimatedLevel(MyAnimatedLevel_e::Low);
        QCOMPARE(spy.count(), 1);
    }
};

WVN_TEST_MAIN(StoreTest)
#include "store_test.moc"
