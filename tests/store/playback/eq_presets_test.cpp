// test-label: player
// The equaliser's presets: their stored form, the export and import texts, and a
// stored list that is partly or wholly unreadable.
#include "database/manager/database.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/setting_keys/playback.h"
#include "store/playback/eq_presets.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

namespace {

// Tests of the equaliser presets, from their text forms to their rows in the settings table.
// Presets and bands are written to JSON and read back, exported as frequency/gain pairs and merged
// from imported text. Many checks reduce a band list to its frequencies or gains through the two
// helpers here and compare those. Reading is tested for damage as well: an entry that can't be
// read is set aside and written back, while the presets around it stay usable. A simple merge kept
// in this file serves as the model for the real one.
QList<double> eqFrequencies(const QList<MyEQConfigItem_c> &bands)
{
    QList<double> out;
    for (const auto &b : bands)
        out << b.centerFrequency;
    return out;
}

QList<double> eqGains(const QList<MyEQConfigItem_c> &bands)
{
    QList<double> out;
    for (const auto &b : bands)
        out << b.gain;
    return out;
}

// Each pair in turn: before the first band of a higher frequency, onto one of the same, or at the end.
void eqMergeOneByOne(QList<MyEQConfigItem_c> &bands, const QList<QPair<double, double>> &pairs)
{
    for (const auto &[frequency, gain] : pairs) {
        qsizetype i = 0;
        // Stops at the first band that is not lower, even if the list is out of order. With bands
        // 50, 20 and a pair for 20 it stops at 50, so a second 20 is inserted in front and the
        // later one stays untouched.
        while (i < bands.size() && bands[i].centerFrequency < frequency)
            ++i;
        // Comparing doubles exactly is fine here, as the frequencies used are whole numbers.
        if (i < bands.size() && bands[i].centerFrequency == frequency)
            bands[i].gain = gain;
        else
            bands.insert(i, MyEQConfigPage_c::band(frequency, gain));
    }
}

QString eqJsonQuoted(const QString &text)
{
    // Dumping a JSON string adds the quotes and escapes, so the result can be placed as a value
    // inside other JSON text.
    return JsonHelper::dump(Json(text.toStdString()));
}

// A preset's "list" is JSON text inside a JSON string, hence the double escaping: the stored text
// has \" around each inner key.
const QString kEqGoodPreset = QStringLiteral(
    "{\"name\":\"人声\",\"depict\":\"\",\"list\":\"[{\\\"centerFrequency\\\":1000.0,\\\"gain\\\":3.0,"
    "\\\"width\\\":200.0,\\\"width_type\\\":\\\"h\\\"}]\"}");

} // namespace

class EqPresetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void storedForm();
    void readingPresets_data();
    void readingPresets();
    void exportText();
    void importText();
    void mergeMatchesOneByOne();
    void storedBandsAreChecked_data();
    void storedBandsAreChecked();
    void unreadableEntriesAreKept();
    void rows();
};

void EqPresetsTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

void EqPresetsTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
}

void EqPresetsTest::cleanupTestCase()
{
    // Closed once after the last test; the tests share one open database and init only empties it.
    WvnDataBase::closeForTests();
}

void EqPresetsTest::storedForm()
{
    const QList<MyEQConfigPage_c> builtIn = MyEQConfigPage_c::builtIn();
    QCOMPARE(builtIn.size(), 1);
    QCOMPARE(builtIn[0].name, QStringLiteral("自定义预设"));
    QCOMPARE(eqFrequencies(builtIn[0].list), (QList<double>{31, 62, 250, 1000, 2000, 4000, 8000}));
    // Seven bands, all at gain 0, so the built-in preset changes nothing until it is edited.
    QCOMPARE(eqGains(builtIn[0].list), QList<double>(7, 0.0));

    MyEQConfigPage_c p;
    p.name = QStringLiteral("低音");
    // band() takes only frequency and gain; the width of 200 and the type "h" in the text below
    // are filled in by it.
    p.list = {MyEQConfigPage_c::band(31, -2.5)};
    // "list" is the bands' JSON text, numbers as reals
    const QString text = JsonHelper::dump(p.toJson());
    // The whole text is compared, so the order of the keys counts too, as does 31 being written as
    // 31.0.
    QCOMPARE(text, QStringLiteral("{\"name\":\"低音\",\"depict\":\"\",\"list\":\"[{\\\"centerFrequency\\\":31.0,"
                                  "\\\"gain\\\":-2.5,\\\"width\\\":200.0,\\\"width_type\\\":\\\"h\\\"}]\"}"));
    const MyEQConfigPage_c back = MyEQConfigPage_c::fromJson(JsonHelper::parse(text));
    QCOMPARE(back.name, p.name);
    QCOMPARE(eqGains(back.list), QList<double>{-2.5});
    QCOMPARE(back.list[0].width_type, QStringLiteral("h"));
}

void EqPresetsTest::readingPresets_data()
{
    QTest::addColumn<QString>("entry");
    // For rows with false here, name and bands are only placeholders and are not compared.
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bands");
    QTest::newRow("no name, no depict") << "{\"list\":\"[]\"}" << true << "[未知]" << 0;
    // A "list" that parses to something other than an array counts as an empty list, while one
    // that doesn't parse at all makes the preset unreadable.
    QTest::newRow("list JSON but no array") << "{\"name\":\"a\",\"list\":\"{}\"}" << true << "a" << 0;
    // A band without keys still counts as a band, since missing values are filled in.
    QTest::newRow("band keys missing") << "{\"name\":\"a\",\"list\":\"[{}]\"}" << true << "a" << 1;
    QTest::newRow("list missing") << "{\"name\":\"a\"}" << false << "" << 0;
    QTest::newRow("list not text") << "{\"name\":\"a\",\"list\":[]}" << false << "" << 0;
    QTest::newRow("list not JSON") << "{\"name\":\"a\",\"list\":\"[{\"}" << false << "" << 0;
    QTest::newRow("band not an object") << "{\"name\":\"a\",\"list\":\"[1]\"}" << false << "" << 0;
    QTest::newRow("preset not an object") << "7" << false << "" << 0;
}

void EqPresetsTest::readingPresets()
{
    QFETCH(QString, entry);
    QFETCH(bool, readable);
    // Has to exist before decode runs, or the error line would be missed.
    LogCapture log;
    // The brackets turn the entry into a stored list of one. The list itself therefore reads in
    // every row, and a bad entry shows only in kept and in the log.
    const MyEQPageListRead_c r = MyEQPageListRead_c::decode(QLatin1Char('[') + entry + QLatin1Char(']'));
    QCOMPARE(r.state, MyEQPageListRead_c::State::Read);
    QCOMPARE(r.pages.size(), readable ? 1 : 0);
    QCOMPARE(r.kept.size(), readable ? 0 : 1);
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("json 解析错误")), readable ? 0 : 1);
    if (readable) {
        QTEST(r.pages[0].name, "name");
        QTEST(int(r.pages[0].list.size()), "bands");
    }
}

void EqPresetsTest::exportText()
{
    // Gives n bands at 100, 200, 300 and so on, with gains alternating between 0 and -1.5.
    const auto bands = [](int n) {
        QList<MyEQConfigItem_c> out;
        for (int i = 0; i < n; ++i)
            out << MyEQConfigPage_c::band(100 * (i + 1), i % 2 ? -1.5 : 0);
        return out;
    };
    // A line break follows each third pair, so seven bands give breaks after 250 and 4000 and none
    // at the end.
    QCOMPARE(MyEQConfigPage_c::exportText(MyEQConfigPage_c::builtIn()[0].list),
             QStringLiteral("31.00/0.00; 62.00/0.00; 250.00/0.00; \n1000.00/0.00; 2000.00/0.00; 4000.00/0.00; \n8000.00/0.00; "));
    QCOMPARE(MyEQConfigPage_c::exportText(bands(4)),
             QStringLiteral("100.00/0.00; 200.00/-1.50; 300.00/0.00; \n400.00/-1.50; "));
    // The break comes after a full group, not between groups: six bands give two breaks, and the
    // second one ends the text.
    QCOMPARE(MyEQConfigPage_c::exportText(bands(6)).count(u'\n'), 2);
    QVERIFY(MyEQConfigPage_c::exportText(bands(6)).endsWith(u'\n'));
    // the export reads back as the same bands
    QList<MyEQConfigItem_c> again;
    MyEQConfigPage_c::mergeBands(again, MyEQConfigPage_c::parseImport(MyEQConfigPage_c::exportText(bands(5))));
    QCOMPARE(eqFrequencies(again), eqFrequencies(bands(5)));
    QCOMPARE(eqGains(again), eqGains(bands(5)));
}

void EqPresetsTest::importText()
{
    const auto imported = [](const QString &text) {
        // Imports start from the seven built-in bands, so frequencies not named in the text keep
        // their gain of 0.
        QList<MyEQConfigItem_c> bands = MyEQConfigPage_c::builtIn()[0].list;
        MyEQConfigPage_c::mergeBands(bands, MyEQConfigPage_c::parseImport(text));
        return bands;
    };
    // Four pairs, each with a different sign between frequency and gain and separated by a
    // semicolon, a space or a line break. 31 and 62 change existing bands, 125 goes in before 250,
    // 16000 is appended, and its gain of 30 is cut to 20.
    const QList<MyEQConfigItem_c> b = imported(QStringLiteral("31/20;62:-3 125=4.5\n16000,30"));
    QCOMPARE(eqFrequencies(b), (QList<double>{31, 62, 125, 250, 1000, 2000, 4000, 8000, 16000}));
    QCOMPARE(eqGains(b), (QList<double>{20, -3, 4.5, 0, 0, 0, 0, 0, 20}));
    QCOMPARE(eqFrequencies(imported(QStringLiteral("50000/5"))).last(), 50000.0);
    // Text without a single pair leaves the bands as they were.
    QCOMPARE(eqFrequencies(imported(QStringLiteral("abc"))), eqFrequencies(MyEQConfigPage_c::builtIn()[0].list));
    // a pair needs its end: "62/3x" is no pair; a first band of an empty list is appended
    QVERIFY(MyEQConfigPage_c::parseImport(QStringLiteral("62/3x")).isEmpty());
    QList<MyEQConfigItem_c> empty;
    MyEQConfigPage_c::mergeBands(empty, {{440, -25}});
    QCOMPARE(eqGains(empty), QList<double>{-25}); // merge takes the gain as given; the parse clamps
    QCOMPARE(MyEQConfigPage_c::parseImport(QStringLiteral("440/-25")).first().second, -20.0);
}

// The one-sort merge gives what taking the pairs one by one gives, also on bands out of
// order (the frequency editor keeps a band's place) and with repeated frequencies.
void EqPresetsTest::mergeMatchesOneByOne()
{
    // A fixed seed, so a failing round can be reproduced.
    quint32 x = 7;
    // The unsigned product wraps by definition. Shifting by 8 drops the low bits, which vary least
    // in such a generator, and leaves at most 24 bits, so the int is never negative and the result
    // lies in 0 to n - 1.
    auto next = [&x](int n) { return int((x = x * 1664525u + 1013904223u) >> 8) % n; };
    for (int round = 0; round < 500; ++round) {
        QList<MyEQConfigItem_c> bands;
        // Up to seven bands at 0 to 110 in steps of 10, unsorted and often repeated.
        for (int i = next(8); i > 0; --i)
            bands << MyEQConfigPage_c::band(next(12) * 10, next(5));
        QList<QPair<double, double>> pairs;
        for (int i = next(10); i > 0; --i)
            pairs.append({next(14) * 10, next(40) - 20});
        // Copied before the merge, because both ways change their list in place.
        QList<MyEQConfigItem_c> expected = bands;
        eqMergeOneByOne(expected, pairs);
        MyEQConfigPage_c::mergeBands(bands, pairs);
        QCOMPARE(eqFrequencies(bands), eqFrequencies(expected));
        QCOMPARE(eqGains(bands), eqGains(expected));
    }
}

// A stored band reaches the engine as read: a gain out of range is clamped as the
// editors clamp it, a frequency no editor takes makes the list unreadable.
void EqPresetsTest::storedBandsAreChecked_data()
{
    QTest::addColumn<QString>("band");
    // A NaN never equals anything, itself included, so the test has to ask qIsNaN instead of
    // comparing.
    QTest::addColumn<double>("gain"); // NaN: refused
    QTest::newRow("a huge gain") << R"({"centerFrequency":1000.0,"gain":1e308})" << 20.0;
    QTest::newRow("a huge loss") << R"({"centerFrequency":1000.0,"gain":-1e308})" << -20.0;
    QTest::newRow("a gain in range") << R"({"centerFrequency":1000.0,"gain":-3.5})" << -3.5;
    QTest::newRow("a negative frequency") << R"({"centerFrequency":-1.0,"gain":3.0})" << qQNaN();
}

void EqPresetsTest::storedBandsAreChecked()
{
    QFETCH(QString, band);
    QFETCH(double, gain);
    const Json j = JsonHelper::parse(band);
    if (qIsNaN(gain)) {
        // The single band throws; decode, given a list with the same band below, does not pass the
        // exception on but keeps the entry aside.
        QVERIFY_THROWS_EXCEPTION(Json::type_error, MyEQConfigItem_c::fromJson(j));
        // a preset holding it is kept out of the page and written back as it was
        const QString stored = QStringLiteral(R"([{"name":"坏的","list":%1}])").arg(eqJsonQuoted(QLatin1Char('[') + band + QLatin1Char(']')));
        const MyEQPageListRead_c r = MyEQPageListRead_c::decode(stored);
        QVERIFY(r.pages.isEmpty());
        QCOMPARE(r.kept.size(), 1);
        return;
    }
    QCOMPARE(MyEQConfigItem_c::fromJson(j).gain, gain);
    // The filter text ends with the clamped gain at two decimals, for example ":g=20.00" for
    // 1e308.
    QVERIFY(MyEQConfigItem_c::toFilterChain({MyEQConfigItem_c::fromJson(j)})
                .endsWith(QStringLiteral(":g=%1").arg(gain, 0, 'f', 2)));
}

void EqPresetsTest::unreadableEntriesAreKept()
{
    // The preset itself is valid JSON, but its "list" text breaks off after [{" and can't be
    // parsed.
    const QString bad = QStringLiteral("{\"name\":\"坏的\",\"list\":\"[{\"}");
    const QString stored = QLatin1Char('[') + kEqGoodPreset + QLatin1Char(',') + bad + QLatin1Char(',') + kEqGoodPreset
        + QLatin1Char(']');
    LogCapture log;
    const MyEQPageListRead_c r = MyEQPageListRead_c::decode(stored);
    QCOMPARE(r.state, MyEQPageListRead_c::State::Read);
    QCOMPARE(r.pages.size(), 2);
    // keptAt holds positions in the stored list: the bad entry stood at 1, between two good ones.
    QCOMPARE(r.keptAt, QList<int>{1});
    QVERIFY(!r.error.isEmpty());
    QVERIFY(log.containsText(QStringLiteral("坏的")));
    // the stored index follows its preset; the unreadable one's gives the first
    QCOMPARE(r.pageIndex(0), 0);
    QCOMPARE(r.pageIndex(1), 0);
    // Stored position 2 becomes page 1, because one unreadable entry before it has dropped out.
    QCOMPARE(r.pageIndex(2), 1);
    // written back after the presets, as it was
    QVERIFY(wait(MyEQConfigPage_c::savePagelist(r.pages, r.kept)));
    const QString again = settingRow(WvnSettingKey::EQPageList).value_or(QString());
    QCOMPARE(JsonHelper::parse(again).size(), std::size_t(3));
    // The bad entry has moved from position 1 to the end. Both sides are parsed and dumped again,
    // so only content is compared, not spacing.
    QCOMPARE(JsonHelper::dump(JsonHelper::parse(again)[2]), JsonHelper::dump(JsonHelper::parse(bad)));

    // a row that is no list at all is unreadable, and says so
    for (const QString &text : {QStringLiteral("[{"), QStringLiteral("{\"name\":\"a\"}"), QStringLiteral("null")}) {
        const MyEQPageListRead_c whole = MyEQPageListRead_c::decode(text);
        QCOMPARE(whole.state, MyEQPageListRead_c::State::Unreadable);
        QVERIFY(whole.pages.isEmpty());
    }
    QCOMPARE(MyEQPageListRead_c::decode(QString()).state, MyEQPageListRead_c::State::Missing);
}

void EqPresetsTest::rows()
{
    QCOMPARE(wait(MyEQConfigPage_c::loadPagelist()).state, MyEQPageListRead_c::State::Missing);
    QVERIFY(!wait(MyEQConfigPage_c::loadEQPageIndex()));
    QVERIFY(wait(MyEQConfigPage_c::saveEQPageIndex(2)));
    QCOMPARE(wait(MyEQConfigPage_c::loadEQPageIndex()), std::optional<qint64>(2));
    // Overwrites the saved 2 with text that is no number; loading must then give no index rather
    // than 0.
    QVERIFY(wait(WvnDataBase::setSingle(QStringLiteral("zwei"), WvnSettingKey::EQPageIndex)));
    QVERIFY(!wait(MyEQConfigPage_c::loadEQPageIndex()));

    QVERIFY(wait(MyEQConfigPage_c::saveEQlist({MyEQConfigPage_c::band(31, 3)})));
    // The current bands are stored as a plain array, not as text inside a string like a preset's
    // "list".
    QCOMPARE(settingRow(WvnSettingKey::EQList),
             QStringLiteral("[{\"centerFrequency\":31.0,\"gain\":3.0,\"width\":200.0,\"width_type\":\"h\"}]"));
    QVERIFY(wait(MyEQConfigPage_c::savePagelist(MyEQConfigPage_c::builtIn())));
    const MyEQPageListRead_c r = wait(MyEQConfigPage_c::loadPagelist());
    QCOMPARE(r.state, MyEQPageListRead_c::State::Read);
    QCOMPARE(r.pages[0].name, QStringLiteral("自定义预设"));
    QCOMPARE(r.pages[0].list.size(), 7);
}

WVN_TEST_MAIN(EqPresetsTest)
#include "eq_presets_test.moc"
