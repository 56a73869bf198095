// test-label: db
#include "database/db_test_util.h"
#include "database/parse.h"
#include "database/sql/singletion.h"
#include "quillon/util/settings_rows.h"
#include "quillon/util/url.h"
#include "support/test_support.h"

using OptText = std::optional<QString>;
using OptBool = std::optional<bool>;
// QTest::addColumn and QFETCH carry values by meta type, so both aliases are declared to Qt before
// a table uses them.
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(OptBool)

namespace {

// setSingle and localWriteResetsAndRefreshKeeps write this same row, so each begins with a write
// of its own instead of counting on an absent row.
constexpr qint64 kKey = 1200008;

// A result without a list and a list whose first entry is empty both come back as none. first()
// needs at least one entry, so this relies on gets answering with an entry even for an id that has
// no row.
std::optional<SingletionEntityDB> readRow(qint64 key = kKey)
{
    QList<qint64> ids {key};
    const auto rows = wait(WvnDataBase::singletion().gets(ids));
    return rows ? rows->first() : std::nullopt;
}

// A row as a store's load gets it: none, a row without value, or a row with the text.
std::optional<SingletionEntityDB> rowOf(const OptText &text, bool exists = true)
{
    if (!exists)
        return std::nullopt;
    SingletionEntityDB row;
    row.id = kKey;
    row.info.data = text;
    return row;
}

enum class Color { Red, Blue };

std::optional<Color> colorOf(qint64 code)
{
    if (code == 1)
        return Color::Red;
    if (code == 2)
        return Color::Blue;
    return std::nullopt;
}

} // namespace

// Checks how single settings are written, read back as typed values and time-stamped. Qt Test runs
// the slots in declaration order between initTestCase and cleanupTestCase, and the database stays
// open across them, so a row written by one slot can still be there for a later one. The two
// reader slots need no database: they work on rows that rowOf builds in memory.
class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void setSingle_data();
    void setSingle();
    void boolReader_data();
    void boolReader();
    void numberAndCodeReaders();
    void localWriteResetsAndRefreshKeeps();
    void serviceAddressesThroughTheKitsPort();
    void cleanupTestCase();
};

void SettingsTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

// The rule behind the table: the row goes away when the value is none or equals removeData, and is
// stored otherwise. "true" against "true" deletes, while "True" against "true" differs in one
// letter and is kept.
void SettingsTest::setSingle_data()
{
    QTest::addColumn<OptText>("value");
    QTest::addColumn<OptText>("removeData");
    QTest::addColumn<OptText>("stored"); // none: no row
    QTest::newRow("default value deletes") << OptText("true") << OptText("true") << OptText();
    QTest::newRow("no value deletes") << OptText() << OptText() << OptText();
    QTest::newRow("no value with removal deletes") << OptText() << OptText("x") << OptText();
    QTest::newRow("other than default is stored") << OptText("false") << OptText("true") << OptText("false");
    QTest::newRow("without removal always stored") << OptText("7") << OptText() << OptText("7");
    QTest::newRow("empty text is a value") << OptText("") << OptText("x") << OptText("");
    QTest::newRow("equality is exact") << OptText("True") << OptText("true") << OptText("True");
}

void SettingsTest::setSingle()
{
    QFETCH(OptText, value);
    QFETCH(OptText, removeData);
    QFETCH(OptText, stored);
    // Seeds the row first: a row that is gone afterwards was really deleted, and one that holds
    // the new text was really overwritten.
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("old"), kKey)));
    QVERIFY(wait(WvnDataBase::setSingle(value, kKey, removeData)));
    const auto row = readRow();
    QCOMPARE(row.has_value(), stored.has_value());
    if (row)
        QCOMPARE(row->info.data, stored);
}

// Only the exact lower-case texts count as booleans. onlyAvail narrows them further: none lets
// both through, while a value lets through just that one, so "false" with onlyAvail true does not
// reach the setter and applied stays none.
void SettingsTest::boolReader_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<OptText>("text");
    QTest::addColumn<OptBool>("onlyAvail");
    QTest::addColumn<OptBool>("applied");
    QTest::newRow("true") << true << OptText("true") << OptBool() << OptBool(true);
    QTest::newRow("false") << true << OptText("false") << OptBool() << OptBool(false);
    QTest::newRow("capital True") << true << OptText("True") << OptBool() << OptBool();
    QTest::newRow("other text") << true << OptText("1") << OptBool() << OptBool();
    QTest::newRow("false, only true wanted") << true << OptText("false") << OptBool(true) << OptBool();
    QTest::newRow("true, only false wanted") << true << OptText("true") << OptBool(false) << OptBool();
    QTest::newRow("true, only true wanted") << true << OptText("true") << OptBool(true) << OptBool(true);
    QTest::newRow("row without value") << true << OptText() << OptBool() << OptBool();
    QTest::newRow("no row") << false << OptText() << OptBool() << OptBool();
}

void SettingsTest::boolReader()
{
    QFETCH(bool, exists);
    QFETCH(OptText, text);
    QFETCH(OptBool, onlyAvail);
    QFETCH(OptBool, applied);
    OptBool got;
    int calls = 0;
    const auto result = WvnParse_c::parseSingletionEntityDB_bool(
        rowOf(text, exists),
        [&](bool v) {
            ++calls;
            got = v;
            return v ? 10 : 20;
        },
        onlyAvail);
    QCOMPARE(got, applied);
    // applied is tested for presence here, not for its value: an applied false still expects one
    // call.
    QCOMPARE(calls, applied ? 1 : 0);
    // the setter's result comes back when it was called
    QCOMPARE(result, applied ? std::optional<int>(*applied ? 10 : 20) : std::nullopt);
}

void SettingsTest::numberAndCodeReaders()
{
    std::optional<qint64> i;
    QVERIFY(WvnParse_c::parseSingletionEntityDB_int(rowOf("42"), [&](qint64 v) { i = v; }));
    QCOMPARE(i, 42);
    // The whole text has to be an integer: "4x" is not cut to 4, nor "1.5" to 1. That i still
    // holds 42 afterwards shows the setter was not called.
    QVERIFY(!WvnParse_c::parseSingletionEntityDB_int(rowOf("4x"), [&](qint64 v) { i = v; }));
    QVERIFY(!WvnParse_c::parseSingletionEntityDB_int(rowOf("1.5"), [&](qint64 v) { i = v; }));
    QCOMPARE(i, 42);

    std::optional<double> d;
    QVERIFY(WvnParse_c::parseSingletionEntityDB_double(rowOf("-1.25"), [&](double v) { d = v; }));
    QCOMPARE(d, -1.25);
    QVERIFY(!WvnParse_c::parseSingletionEntityDB_double(rowOf("abc"), [&](double v) { d = v; }));
    QVERIFY(!WvnParse_c::parseSingletionEntityDB_double(rowOf({}, false), [&](double v) { d = v; }));
    QCOMPARE(d, -1.25);

    std::optional<Color> c;
    QVERIFY(WvnParse_c::parseSingletionEntityDB_fromInt(rowOf("2"), &colorOf, [&](Color v) { c = v; }));
    QCOMPARE(c, Color::Blue);
    QVERIFY(!WvnParse_c::parseSingletionEntityDB_fromInt(rowOf("7"), &colorOf, [&](Color v) { c = v; }));
    QVERIFY(!WvnParse_c::parseSingletionEntityDB_fromInt(rowOf("blue"), &colorOf, [&](Color v) { c = v; }));
    QCOMPARE(c, Color::Blue);

    // a record parser; an asynchronous setter can be waited for through the result
    auto parser = [](const QString &t) { return JsonHelper::tryParse(t); };
    int seen = 0;
    // j is taken by value so that the coroutine owns it across a suspension. seen is held by
    // reference, so the task has to finish while this slot is still running.
    auto asyncSetter = [&seen](Json j) -> QCoro::Task<int> {
        seen = j["a"].get<int>();
        co_return seen + 1;
    };
    auto pending = WvnParse_c::parseSingletionEntityDB(rowOf("{\"a\":3}"), parser, asyncSetter);
    QVERIFY(pending);
    // The result holds the setter's task, which can be moved but not copied. Waiting for it runs
    // the setter to its end: {"a":3} sets seen to 3 and returns 4.
    QCOMPARE(wait(std::move(*pending)), 4);
    QCOMPARE(seen, 3);
    QVERIFY(!WvnParse_c::parseSingletionEntityDB(rowOf("{"), parser, asyncSetter));
}

// The clock starts at 1000 and moves by 10 before each later event: creation at 1000, a use at
// 1010, a refresh at 1020, a local change at 1030 and a setter's write at 1040. The expected times
// below are these numbers, so adding or moving an advance shifts those after it.
void SettingsTest::localWriteResetsAndRefreshKeeps()
{
    ManualClock clock(1000);
    Clock::install(&clock);
    auto &settings = WvnDataBase::singletion();

    QVERIFY(wait(settings.sets({SingletionEntityDB::fromCreate("a", kKey)})));
    auto row = readRow().value();
    QCOMPARE(row.info.createdTime, 1000);
    QVERIFY(!row.info.changeTime && !row.info.syncTime);

    clock.advance(10); // a use of the stored answer
    row.info.addUseData();
    QVERIFY(wait(settings.sets({row})));

    clock.advance(10); // a refresh from the service keeps creation and uses
    // syncGetDB hands back a row with the new text on top of the stored creation and use data, so
    // the use has to be stored before this call; the sets that follows stores the result.
    auto refreshed = wait(SingletionEntityDB::syncGetDB("b", kKey)).value();
    QVERIFY(wait(settings.sets({refreshed})));
    row = readRow().value();
    QCOMPARE(row.info.data, QStringLiteral("b"));
    QCOMPARE(row.info.createdTime, 1000);
    QCOMPARE(row.info.useNum, 1);
    QCOMPARE(row.info.useTime, 1010);
    QCOMPARE(row.info.changeTime, 1020);
    QCOMPARE(row.info.syncTime, 1020);

    clock.advance(10); // a local change stamps only the change time
    row.changeData(QStringLiteral("c"));
    QCOMPARE(row.info.changeTime, 1030);
    QCOMPARE(row.info.syncTime, 1020);

    clock.advance(10); // a setter's write replaces the row
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("d"), kKey)));
    row = readRow().value();
    QCOMPARE(row.info.createdTime, 1040);
    QCOMPARE(row.info.useNum, 0);
    QVERIFY(!row.info.useTime && !row.info.changeTime && !row.info.syncTime);

    // a refresh of a key without a row makes one
    auto fresh = wait(SingletionEntityDB::syncGetDB("e", 1200009)).value();
    QCOMPARE(fresh.id, 1200009);
    QCOMPARE(fresh.info.createdTime, 1040);
    QCOMPARE(fresh.info.syncTime, 1040);
    Clock::install(nullptr);
}

void SettingsTest::serviceAddressesThroughTheKitsPort()
{
    // the kit's service addresses live in a settings row that the open database serves
    QVERIFY(ISettingsRowsPort::get());
    MyUrl_e::myUrl_prefix = QStringLiteral("https://api.example.test/");
    QVERIFY(wait(MyUrl_e::save_myServer()));
    QVERIFY(readRow(MyUrl_e::rowMyServer)->info.data->contains(QStringLiteral("api.example.test")));
    // Wipes the prefix in memory, so that the comparison after initDo can only pass if the address
    // came back from the stored row.
    MyUrl_e::resetToDefaults();
    wait(MyUrl_e::initDo());
    QCOMPARE(MyUrl_e::myUrl_prefix, QStringLiteral("https://api.example.test/"));
    MyUrl_e::resetToDefaults();
}

void SettingsTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

WVN_TEST_MAIN(SettingsTest)
#include "settings_test.moc"
