// test-label: library
#include "quillon/util/logger.h"
#include "support/file_fixture.h"
#include "support/test_support.h"

#include "entity/local_file_config.h"
#include "quillon/util/json.h"

#include <QTemporaryDir>

// Checks which files a local file configuration lets in and how that configuration is stored as
// JSON. isAllow_fileEXT tests a path against the pattern that setFileEXT builds from the extension
// list, isAllow_size tests the file against limitSize, and isAllow refuses when either of them
// fails. Reading stored text is forgiving: a bad field does not cost the others. The extension
// list is written out but not taken back in, so a loaded configuration starts with the built-in
// one.
class LocalFileConfigTest : public QObject {
    Q_OBJECT
private slots:
    void extensionTest_data();
    void extensionTest();
    void emptyPatternListRefusesAll();
    void badFragmentKeepsThePattern();
    void sizeLimit();
    void jsonFormAndRoundTrip();
    void storedText_data();
    void storedText();
    void codecLoadsTheBuiltInExtensions();
};

// Matching ignores case and is tied to the end of the path with the dot included: "a.mp3.bak" ends
// in something else, and "amp3" lacks the dot.
void LocalFileConfigTest::extensionTest_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("upper case") << "/m/a.MP3" << true;
    QTest::newRow("mixed case") << "/m/a.Flac" << true;
    QTest::newRow("aiff") << "/m/a.aiff" << true;
    QTest::newRow("aif") << "/m/a.aif" << true;
    QTest::newRow("video container") << "/m/a.mkv" << true;
    QTest::newRow("backup name") << "/m/a.mp3.bak" << false;
    QTest::newRow("no dot") << "/m/amp3" << false;
    QTest::newRow("text") << "/m/a.txt" << false;
    QTest::newRow("chinese name") << "/音乐/晴天.ogg" << true;
}

void LocalFileConfigTest::extensionTest()
{
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    const WvnLocalFileConfig_c c;
    // The built-in list has 35 patterns, so adding or dropping one there means changing this
    // number.
    QCOMPARE(c.fileEXT().size(), 35);
    QCOMPARE(c.isAllow_fileEXT(path), allowed);
}

void LocalFileConfigTest::emptyPatternListRefusesAll()
{
    QTemporaryDir dir;
    // The file exists and a new configuration has no size minimum, so only the empty pattern list
    // can be behind the refusal.
    writeTestFile(dir.filePath("a.mp3"), QByteArray(10, 'x'));
    WvnLocalFileConfig_c c;
    c.setFileEXT({});
    QVERIFY(!c.fileEXTReg());
    QVERIFY(!c.isAllow_fileEXT(dir.filePath("a.mp3")));
    QVERIFY(!QCoro::waitFor(c.isAllow(dir.filePath("a.mp3"))));
}

void LocalFileConfigTest::badFragmentKeepsThePattern()
{
    LogCapture logs;
    WvnLocalFileConfig_c c;
    // The unclosed bracket makes the new list unusable, so the failure is logged once and the
    // earlier pattern is kept whole. The check below uses .flac because the new list lacks it: had
    // the good "\\.mp3" been taken alone, .flac would be refused.
    c.setFileEXT({"\\.mp3", "(unclosed"});
    QCOMPARE(logs.count(MyLogLevel::SEVERE, "初始化匹配文件后缀失败"), 1);
    QVERIFY(c.isAllow_fileEXT("/a.flac")); // the built-in pattern stayed
}

void LocalFileConfigTest::sizeLimit()
{
    QTemporaryDir dir;
    writeTestFile(dir.filePath("exact.mp3"), QByteArray(1000, 'x'));
    writeTestFile(dir.filePath("less.mp3"), QByteArray(999, 'x'));
    writeTestFile(dir.filePath("empty.mp3"), QByteArray());
    WvnLocalFileConfig_c c;
    // The minimum is inclusive: 1000 bytes pass and 999 do not. With a minimum set, a path with no
    // file behind it is refused as well.
    c.limitSize = 1000;
    QVERIFY(QCoro::waitFor(c.isAllow(dir.filePath("exact.mp3"))));
    QVERIFY(!QCoro::waitFor(c.isAllow(dir.filePath("less.mp3"))));
    QVERIFY(!QCoro::waitFor(c.isAllow_size(dir.filePath("missing.mp3"))));
    c.limitSize = -1.0;
    QVERIFY(QCoro::waitFor(c.isAllow_size(dir.filePath("empty.mp3"))));
    QVERIFY(QCoro::waitFor(c.isAllow_size(dir.filePath("missing.mp3")))); // no minimum: not even read
}

void LocalFileConfigTest::jsonFormAndRoundTrip()
{
    const WvnLocalFileConfig_c store = WvnLocalFileConfig_c::storeDefault();
    // The text is compared character by character at both ends, so key order and the form of
    // numbers are fixed: 512000 is written as 512000.0.
    const QString text = store.toString();
    QVERIFY(text.startsWith(R"({"paths":[],"ignorePaths":[],"findType":1,"limitSize":512000.0,"fileEXT":["\\.mp3",)"));
    QVERIFY(text.endsWith(R"("\\.rm"],"order":2,"type":1,"calcHashType":1})"));
    QVERIFY(WvnLocalFileConfig_c().toString().contains(R"("limitSize":-1.0)"));

    const QList<WvnLocalFileSortType_e> types{
        WvnLocalFileSortType_e::Name,       WvnLocalFileSortType_e::Artist, WvnLocalFileSortType_e::CreatedTime,
        WvnLocalFileSortType_e::ChangedTime, WvnLocalFileSortType_e::AppendTime, WvnLocalFileSortType_e::Size,
        WvnLocalFileSortType_e::FileName,   WvnLocalFileSortType_e::Rand};
    for (const auto type : types) {
        for (const auto order : {MySortOrder_e::Desc, MySortOrder_e::Asc}) {
            WvnLocalFileConfig_c c({"/i", "/音乐/Live"}, {"/m"}, WvnLocalFileFindType_e::FastBySystem, 1234.5,
                                   {"\\.wav"}, order, type, SongHashCalcType_e::Increment);
            const WvnLocalFileConfig_c back = WvnLocalFileConfig_c::fromJson(c.toJson());
            // fromJson leaves the extension list at the built-in one, so c gets that list too;
            // otherwise its .wav would make the two unequal.
            c.setFileEXT(WvnLocalFileConfig_c::defaultFileEXT); // never read back
            QCOMPARE(back, c);
        }
    }
}

void LocalFileConfigTest::storedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<double>("limitSize");
    QTest::addColumn<int>("orderCode");
    QTest::addColumn<int>("calcCode");
    QTest::addColumn<int>("severe");
    QTest::newRow("no limitSize: no minimum") << R"({"paths":["/m"]})" << QStringList{"/m"} << -1.0 << 2 << 1 << 0;
    QTest::newRow("integer limitSize is a size") << R"({"paths":["/m"],"limitSize":512000})" << QStringList{"/m"}
                                                 << 512000.0 << 2 << 1 << 0;
    // A stored 3 is read as Increment, whose own code is 2, so toCode gives 2 for a text that said
    // 3.
    QTest::newRow("calcHashType 3 is Increment") << R"({"calcHashType":3,"order":1})" << QStringList{} << -1.0 << 1
                                                 << 2 << 0;
    QTest::newRow("codes as reals") << R"({"order":1.0,"calcHashType":2.0,"limitSize":1.5})" << QStringList{} << 1.5
                                    << 1 << 2 << 0;
    // Numbers outside the known codes and a null fall back to the defaults without a log entry; a
    // value of the wrong type, as in the next row, logs one.
    QTest::newRow("unknown codes") << R"({"order":7,"type":99,"findType":5,"calcHashType":null})" << QStringList{}
                                   << -1.0 << 2 << 1 << 0;
    QTest::newRow("a text for a number keeps the folders")
        << R"({"paths":["/m","/n"],"limitSize":"big","order":1})" << QStringList{"/m", "/n"} << -1.0 << 1 << 1 << 1;
    QTest::newRow("a bad path element keeps the texts")
        << R"({"paths":["/m",3],"limitSize":10.0})" << QStringList{"/m"} << 10.0 << 2 << 1 << 1;
    QTest::newRow("not JSON: defaults") << "{paths" << QStringList{} << -1.0 << 2 << 1 << 1;
    QTest::newRow("not a map: defaults") << "[1,2]" << QStringList{} << -1.0 << 2 << 1 << 1;
}

void LocalFileConfigTest::storedText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, paths);
    QFETCH(double, limitSize);
    QFETCH(int, orderCode);
    QFETCH(int, calcCode);
    QFETCH(int, severe);
    LogCapture logs;
    const WvnLocalFileConfig_c c = WvnLocalFileConfig_c::fromJsonStr(text);
    QCOMPARE(c.paths, paths);
    QCOMPARE(c.limitSize, limitSize);
    QCOMPARE(WvnSongSort::toCode(c.order), orderCode);
    QCOMPARE(WvnLocalFileConfig_c::toCode(c.calcHashType), calcCode);
    QCOMPARE(logs.count(MyLogLevel::SEVERE, "Json 解析失败"), severe);
    // written back in the one form
    QVERIFY(c.toString().contains(QStringLiteral("\"limitSize\":%1").arg(JsonHelper::dump(Json(limitSize)))));
}

void LocalFileConfigTest::codecLoadsTheBuiltInExtensions()
{
    // The stored list has only .wav, yet .mp3 is allowed below: the codec ignores the stored list
    // just as fromJson does.
    const auto c = MySettingCodec<WvnLocalFileConfig_c>::value(R"({"fileEXT":["\\.wav"],"limitSize":1.0})");
    QVERIFY(c);
    QCOMPARE(c->fileEXT(), WvnLocalFileConfig_c::defaultFileEXT);
    QVERIFY(c->isAllow_fileEXT("/a.mp3"));
}

WVN_TEST_MAIN(LocalFileConfigTest)
#include "local_file_config_test.moc"
