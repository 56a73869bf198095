// test-label: foundation
#include "quillon/util/logger.h"
#include "support/memory_settings_rows.h"
#include "support/test_support.h"

#include "quillon/store/store_setting_impl.h"

#include <QMetaProperty>
#include <QSignalSpy>

// A type of a later store: an enumeration stored as a code counted from 1.
enum class DemoFade_e { Never, Always, Sometimes };

namespace {

int demoCode(DemoFade_e v)
{
    return int(v) + 1;
}
std::optional<DemoFade_e> demoFade(qint64 code)
{
    if (code < 1 || code > 3)
        return std::nullopt;
    return DemoFade_e(code - 1);
}

constexpr qint64 kFlag = 9000001;
constexpr qint64 kStep = 9000002;
constexpr qint64 kMode = 9000003;
constexpr qint64 kEffect = 9000004;
constexpr qint64 kFade = 9000005;
constexpr qint64 kExtra = 9000006;

} // namespace

template<> struct MySettingCodec<DemoFade_e> : MySettingCodes<DemoFade_e, &demoCode, &demoFade> {};
template class MyStoreSetting<DemoFade_e>;

// A store as a later one declares its settings: a property beside each value views bind.
class SettingDemoStore : public MyStore {
    Q_OBJECT
public:
    WVN_SETTING_PROPERTY(bool, flag)
    MyStoreSetting<bool> flag{this, kFlag, false, &SettingDemoStore::flagChanged};
    WVN_SETTING_PROPERTY(double, step)
    MyStoreSetting<double> step{this, kStep, 5.0, &SettingDemoStore::stepChanged};
    MyStoreSetting<QString> mode{this, kMode, QStringLiteral("a"), MyStoreSettingLoad_e::Always};
    MyStoreSetting<std::optional<int>> effect{this, kEffect, std::nullopt};
    MyStoreSetting<DemoFade_e> fade{this, kFade, DemoFade_e::Always};

    QStringList applied; // the setters the load called, "name=value"

    SettingDemoStore()
    {
        // a store's setter applies the value (and would write it back)
        flag.loadWith([this](bool v) {
            flag.assign(v);
            applied << QStringLiteral("flag=%1").arg(v);
        });
        mode.loadWith([this](const QString &v) {
            mode.assign(v);
            applied << QStringLiteral("mode=") + v;
        });
        effect.loadWith([this](const std::optional<int> &v) {
            effect.assign(v);
            applied << QStringLiteral("effect=%1").arg(*v);
        });
    }
    QCoro::Task<> initDo() override
    {
        co_await MyStore::initDo();
        auto load = loadSettings();
        co_await load;
        finishLoad();
    }
    QCoro::Task<MySettingRows> read(QList<qint64> more) { return readSettings(std::move(more)); }
};

namespace {

// The row texts of every setting, as they would be stored now.
QString texts(const SettingDemoStore &s)
{
    return QStringList{MySettingCodec<bool>::text(s.flag), MySettingCodec<double>::text(s.step), s.mode,
                       MySettingCodec<std::optional<int>>::text(s.effect).value_or("none"),
                       MySettingCodec<DemoFade_e>::text(s.fade)}
        .join(u' ');
}

} // namespace

class StoreSettingTest : public QObject {
    Q_OBJECT
private slots:
    void loadRules_data();
    void loadRules();
    void oneReadForAllAndMore();
    void settersWriteTheirRowsInOrder();
    void viewsFollowTheProperties();
    void storeGoneDuringRead();
};

void StoreSettingTest::loadRules_data()
{
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QString>("stored"); // "-": no row
    QTest::addColumn<QString>("values"); // flag step mode effect fade, as stored texts
    QTest::addColumn<QStringList>("applied");
    const QString defaults = "false 5.0 a none 2";
    const QStringList modeDefault{"mode=a"}; // sent at every load
    QTest::newRow("no rows") << kFlag << "-" << defaults << modeDefault;
    QTest::newRow("true reaches the setter") << kFlag << "true" << "true 5.0 a none 2"
                                             << QStringList{"flag=1", "mode=a"};
    QTest::newRow("the default calls nothing") << kFlag << "false" << defaults << modeDefault;
    QTest::newRow("True is no truth value") << kFlag << "True" << defaults << modeDefault;
    QTest::newRow("a real, assigned quietly") << kStep << " 7.5 " << "false 7.5 a none 2" << modeDefault;
    QTest::newRow("not a number") << kStep << "abc" << defaults << modeDefault;
    QTest::newRow("a stored default is sent again") << kMode << "a" << defaults << modeDefault;
    QTest::newRow("stored text") << kMode << "high2" << "false 5.0 high2 none 2" << QStringList{"mode=high2"};
    QTest::newRow("an effect") << kEffect << "3" << "false 5.0 a 3 2" << QStringList{"mode=a", "effect=3"};
    QTest::newRow("an effect past int") << kEffect << "4294967296" << defaults << modeDefault;
    QTest::newRow("a known code") << kFade << "3" << "false 5.0 a none 3" << modeDefault;
    QTest::newRow("an unknown code") << kFade << "7" << defaults << modeDefault;
}

void StoreSettingTest::loadRules()
{
    QFETCH(qint64, key);
    QFETCH(QString, stored);
    QFETCH(QString, values);
    QFETCH(QStringList, applied);
    MemorySettingsRows rows;
    if (stored != "-")
        rows.rows.insert(key, stored);
    SettingDemoStore s;
    QCoro::waitFor(s.initDo());
    QCOMPARE(texts(s), values);
    QCOMPARE(s.applied, applied); // in declaration order
    QVERIFY(rows.writes.isEmpty()); // a load writes nothing itself
}

void StoreSettingTest::oneReadForAllAndMore()
{
    MemorySettingsRows rows;
    rows.rows = {{kFlag, "true"}, {kExtra, "x"}, {kEffect, "2"}};
    SettingDemoStore s;
    const MySettingRows read = QCoro::waitFor(s.read({kExtra}));
    QCOMPARE(rows.reads, 1);
    QVERIFY(read.isRead());
    QCOMPARE(read.text(kExtra), QStringLiteral("x"));
    QCOMPARE(read.text(kEffect), QStringLiteral("2"));
    QCOMPARE(read.text(kStep), std::nullopt);
    QCOMPARE(texts(s), QStringLiteral("false 5.0 a none 2")); // read, not applied

    // a failed read keeps every default; a value that must reach the engine still goes
    rows.failReads = true;
    SettingDemoStore failed;
    QCoro::waitFor(failed.initDo());
    QVERIFY(failed.isLoaded());
    QCOMPARE(texts(failed), QStringLiteral("false 5.0 a none 2"));
    QCOMPARE(failed.applied, QStringList{"mode=a"});

    // without a database nothing is read and the load still ends
    MemorySettingsRows::install(nullptr);
    SettingDemoStore alone;
    QCoro::waitFor(alone.initDo());
    QVERIFY(alone.isLoaded());
    QCOMPARE(alone.applied, QStringList{"mode=a"});
}

void StoreSettingTest::settersWriteTheirRowsInOrder()
{
    MemorySettingsRows rows;
    SettingDemoStore s;
    QCoro::waitFor(s.initDo());
    using W = QPair<qint64, std::optional<QString>>;

    s.flag.set(true);
    s.step.set(2);
    s.step.set(0.25);
    s.fade.set(DemoFade_e::Never);
    s.effect.set(4);
    s.effect.set(std::nullopt); // none deletes the row
    s.mode.assign("quiet");     // assign alone writes nothing
    QCOMPARE(rows.writes, (QList<W>{{kFlag, "true"}, {kStep, "2.0"}, {kStep, "0.25"}, {kFade, "1"},
                                    {kEffect, "4"}, {kEffect, std::nullopt}}));
    QVERIFY(!rows.rows.contains(kEffect));

    // a change in place is written by commit, with the notices
    rows.writes.clear();
    QSignalSpy notices(&s, &MyStore::changed);
    s.mode.edit() += "!";
    QVERIFY(QCoro::waitFor(s.mode.commit()));
    QCOMPARE(notices.count(), 1);
    QVERIFY(QCoro::waitFor(s.flag.save())); // save alone: the row, no notice
    QCOMPARE(notices.count(), 1);
    QCOMPARE(rows.writes, (QList<W>{{kMode, "quiet!"}, {kFlag, "true"}}));

    // the next run loads what was written
    SettingDemoStore next;
    QCoro::waitFor(next.initDo());
    QCOMPARE(texts(next), QStringLiteral("true 0.25 quiet! none 1"));

    // without a database a write reports failure and the value stays
    MemorySettingsRows::install(nullptr);
    QVERIFY(!QCoro::waitFor(s.flag.save()));
    s.flag.set(false);
    QCOMPARE(s.flag.value(), false);
}

void StoreSettingTest::viewsFollowTheProperties()
{
    MemorySettingsRows rows;
    rows.rows.insert(kStep, "9.0");
    SettingDemoStore s;
    const QMetaProperty flag = s.metaObject()->property(s.metaObject()->indexOfProperty("flag"));
    const QMetaProperty step = s.metaObject()->property(s.metaObject()->indexOfProperty("step"));
    QVERIFY(flag.isValid() && flag.hasNotifySignal() && !flag.isWritable());
    QCOMPARE(flag.read(&s), QVariant(false));
    QSignalSpy flagSpy(&s, &SettingDemoStore::flagChanged);
    QSignalSpy stepSpy(&s, &SettingDemoStore::stepChanged);
    QSignalSpy notices(&s, &MyStore::changed);

    // a loaded value reaches a bound view; the store's notice waits for the end of the load
    QCoro::waitFor(s.initDo());
    QCOMPARE(stepSpy.count(), 1);
    QCOMPARE(step.read(&s), QVariant(9.0));
    QCOMPARE(notices.count(), 1);

    s.flag.set(true);
    QCOMPARE(flagSpy.count(), 1);
    QCOMPARE(flag.read(&s), QVariant(true));
    QCOMPARE(notices.count(), 2);
    s.flag.set(true); // no change: no property notice, the row is written again
    QCOMPARE(flagSpy.count(), 1);
    QCOMPARE(rows.writes.size(), 2);
}

void StoreSettingTest::storeGoneDuringRead()
{
    ManualClock clock;
    LogCapture log;
    MemorySettingsRows rows;
    rows.rows.insert(kFlag, "true");
    rows.readDelayMs = 100;
    auto *s = new SettingDemoStore;
    detach(s->initDo(), "DemoStore.initDo");
    delete s;
    clock.advance(100);
    QCOMPARE(log.count(MyLogLevel::SEVERE), 0);
    QCOMPARE(log.count(MyLogLevel::INFO, QStringLiteral("DemoStore.initDo")), 1);
    QVERIFY(rows.writes.isEmpty());
}

WVN_TEST_MAIN(StoreSettingTest)
#include "store_setting_test.moc"
