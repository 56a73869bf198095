// test-label: foundation
#include "quillon/util/logger.h"
#include "support/test_support.h"

#include "quillon/util/global_util.h"
#include "quillon/util/parse.h"

using F = MyFormatDurationType_e;
using S = MySeparatorType_e;

// Checks the text formatting, parsing, sorting, path and text measuring helpers of MyParse_c and
// MyGlobalUtil_c against fixed expected results. Qt Test runs the private slots as test functions.
// A slot ending in _data fills a table first, then the slot of the same name without that suffix
// runs once per row and reads its columns with QFETCH. The other slots hold their inputs inline.
// The tests share no fields, so they do not depend on running order.
class ParseTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the table by name, so a test and its _data slot must be renamed together.
    // Column names and types must also match the QFETCH calls, which look them up at run time.
    void formatNum_data();
    void formatNum();
    void formatDuration_data();
    void formatDuration();
    void formatFileSize_data();
    void formatFileSize();
    void colours();
    void intLists();
    void naturalOrder_data();
    void naturalOrder();
    void naturalOrderIsStrictWeak();
    void sortNaturalWithChinese();
    void mergeSortIsStableAndInPlaceForTwo();
    void paths();
    void textSize();
};

void ParseTest::formatNum_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("9999") << qint64(9999) << "9999";
    QTest::newRow("10000") << qint64(10000) << "1.0万";
    QTest::newRow("12345") << qint64(12345) << "1.2万";
    // The unit is picked before rounding. 99999999 is still below 100000000, so it stays in 万, and
    // 9999.9999 then rounds up to 10000.0.
    QTest::newRow("99999999") << qint64(99999999) << "10000.0万";
    QTest::newRow("100000000") << qint64(100000000) << "1.0亿";
}

void ParseTest::formatNum()
{
    QFETCH(qint64, n);
    QFETCH(QString, text);
    QCOMPARE(MyParse_c::formatNumStr(n), text);
}

void ParseTest::formatDuration_data()
{
    QTest::addColumn<qint64>("seconds");
    // The enum values travel through the table as plain int and are cast back to F and S in
    // formatDuration.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sep");
    QTest::addColumn<QString>("text");
    const qint64 a = 3 * 60 + 7, b = 3600 + 27 * 60 + 37;
    // An hour part of zero is left out here, giving 03:07 and not 00:03:07.
    QTest::newRow("3:07 hhMMSS") << a << int(F::hhMMSS) << int(S::Symbol) << "03:07";
    QTest::newRow("3:07 MMSS") << a << int(F::MMSS) << int(S::Symbol) << "03:07";
    QTest::newRow("3:07 AutoHM Char") << a << int(F::AutoHM) << int(S::Char) << "3分钟";
    QTest::newRow("1:27:37 hhMMSS") << b << int(F::hhMMSS) << int(S::Symbol) << "01:27:37";
    // MMSS has no hour part, so the hour is folded into the minutes: 5257 seconds is 87 * 60 + 37.
    QTest::newRow("1:27:37 MMSS") << b << int(F::MMSS) << int(S::Symbol) << "87:37";
    QTest::newRow("1:27:37 AutoHM Char") << b << int(F::AutoHM) << int(S::Char) << "1小时27分钟";
    QTest::newRow("1:27:37 AutoHM Symbol") << b << int(F::AutoHM) << int(S::Symbol) << "1:27";
    QTest::newRow("1:27:37 hhMMSS Char") << b << int(F::hhMMSS) << int(S::Char) << "01小时27分钟37秒";
    QTest::newRow("0 hhMMSS") << qint64(0) << int(F::hhMMSS) << int(S::Symbol) << "00:00";
    // AutoHM shows hours and minutes only, and a zero duration gives an empty text where hhMMSS
    // gives 00:00.
    QTest::newRow("0 AutoHM") << qint64(0) << int(F::AutoHM) << int(S::Symbol) << "";
}

void ParseTest::formatDuration()
{
    QFETCH(qint64, seconds);
    QFETCH(int, type);
    QFETCH(int, sep);
    QFETCH(QString, text);
    // The formatter takes microseconds. Adding 999999 puts the input just short of the next
    // second, so a formatter that rounded up would turn 03:07 into 03:08 and fail.
    QCOMPARE(MyParse_c::formatDurationToStr(seconds * 1000000 + 999999, F(type), S(sep)), text);
}

void ParseTest::formatFileSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 B";
    QTest::newRow("negative") << qint64(-5) << "0 B";
    QTest::newRow("1023") << qint64(1023) << "1023 B";
    QTest::newRow("1024") << qint64(1024) << "1 KB";
    QTest::newRow("1536") << qint64(1536) << "1.5 KB";
    QTest::newRow("1 MB") << qint64(1048576) << "1 MB";
    // 1052576 / 1048576 is about 1.004, which shows as a bare 1, without decimals.
    QTest::newRow("just above 1 MB") << qint64(1048576 + 4000) << "1 MB";
    QTest::newRow("1.25 MB") << qint64(1310720) << "1.25 MB";
    // 2047 / 1024 is about 1.999. It rounds to 2.00 and keeps both decimals, unlike the exact 1 MB
    // row, so the zeros are part of the expected text.
    QTest::newRow("1.999 KB") << qint64(2047) << "2.00 KB";
}

void ParseTest::formatFileSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(MyParse_c::formatFileSizeToStr(bytes), text);
}

void ParseTest::colours()
{
    QCOMPARE(MyParse_c::parseString2Color(QStringLiteral("#ff0000"))->rgba(), 0xffff0000u);
    QCOMPARE(MyParse_c::parseString2Color(QStringLiteral("#FFFFFF"))->rgba(), 0xffffffffu); // opaque white
    QCOMPARE(MyParse_c::parseString2Color(QStringLiteral("ffffff"))->rgba(), 0xffffffffu);
    QCOMPARE(MyParse_c::parseString2Color(QStringLiteral("ff0000ff"))->rgba(), 0xff0000ffu);
    // Three digits are not expanded as in CSS. The text is read as the number 0x000fff and made
    // opaque, giving 00, 0f, ff for red, green and blue.
    QCOMPARE(MyParse_c::parseString2Color(QStringLiteral("fff"))->rgba(), 0xff000fffu);
    // With eight digits the first pair is alpha, so this is half transparent red.
    QCOMPARE(MyParse_c::parseString2Color(QStringLiteral("80ff0000"))->rgba(), 0x80ff0000u);
    QVERIFY(!MyParse_c::parseString2Color(QStringLiteral("#xyz")));
    QVERIFY(!MyParse_c::parseString2Color(std::nullopt));
    QCOMPARE(MyParse_c::parseColor2String(*MyParse_c::parseString2Color(QStringLiteral("80FF00AA"))),
             QStringLiteral("#80ff00aa"));
    // The result lies 20 away from the second colour, on the side of the first: 230 - 20 = 210,
    // 235 - 20 = 215, 250 - 20 = 230.
    QCOMPARE(MyGlobalUtil_c::nearSetColor(QColor(200, 200, 200), QColor(230, 235, 250), 20), QColor(210, 215, 230));
    QCOMPARE(MyGlobalUtil_c::nearSetColor(std::nullopt, QColor(1, 2, 3), 20), QColor(1, 2, 3));
    // Channels stop at 0, so 10 - 30 gives 0, and the alpha of 7 is not carried over: the expected
    // colour is opaque.
    QCOMPARE(MyGlobalUtil_c::shiftColor(QColor(10, 100, 200, 7), -30), QColor(0, 70, 170));
    QCOMPARE(MyGlobalUtil_c::awaySetColor(QColor(196, 200, 250)), QColor(237, 255, 255));
}

void ParseTest::intLists()
{
    // Must exist before the parse calls below, whose log entries are counted afterwards.
    LogCapture logs;
    // Numeric strings count as integers, including hex, so "0x10" becomes 16. Items that are not
    // integers are skipped without failing the whole list.
    QCOMPARE(MyParse_c::tryParseStringToListInt(QStringLiteral(R"([1, "2", "0x10", "x", 3.5, null])")).value(),
             (QList<qint64>{1, 2, 16}));
    QVERIFY(!MyParse_c::tryParseStringToListInt(QStringLiteral("{}")));
    QVERIFY(!MyParse_c::tryParseStringToListInt(QStringLiteral("[1,")));
    // One entry for the object, which is valid JSON but no list, and one for the cut off array.
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("json 解析错误")), 2);
    std::function<std::optional<int>(qint64)> conv = [](qint64 v) -> std::optional<int> {
        return v < 3 ? std::optional<int>(int(v)) : std::nullopt;
    };
    QCOMPARE(MyParse_c::parseIntStr2Enum<int>(QStringLiteral("2"), conv).value(), 2);
    QVERIFY(!MyParse_c::parseIntStr2Enum<int>(QStringLiteral("2a"), conv));
    // Values the converter refuses are dropped and the rest keep their order: 5 is not below 3, so
    // 1 and 2 remain.
    QCOMPARE(MyParse_c::parseListIntToEnum<int>({1, 5, 2}, conv), (QList<int>{1, 2}));
}

void ParseTest::naturalOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("a9 < a10") << "a9" << "a10" << -1;
    QTest::newRow("A == a") << "A" << "a" << 0;
    QTest::newRow("digit before letter") << "2" << "b" << -1;
    QTest::newRow("dash before letter") << "-" << "a" << -1;
    QTest::newRow("zhong after b") << "中" << "b" << 1;
    QTest::newRow("zhong after z: keys compare as texts") << "中" << "z" << 1;
    QTest::newRow("prefix shorter first") << "abc" << "abcd" << -1;
    QTest::newRow("empty first") << "" << "a" << -1;
    QTest::newRow("both empty") << "" << "" << 0;
    QTest::newRow("track 2 before track 10") << "Track 2 - b" << "Track 10 - a" << -1;
    QTest::newRow("pinyin an before bei") << "安静" << "北京" << -1;
    QTest::newRow("chinese among latin") << "晴天" << "Rain" << -1;
    QTest::newRow("traditional as simplified") << "個" << "ha" << -1;
    QTest::newRow("long digit runs do not overflow") << "a9999999999999999999999999999999" << "a10000000000000000000000000000000" << -1;
    QTest::newRow("longer than any integer") << QString("9").repeated(60) << "1" + QString("0").repeated(60) << -1;
    // digit runs by value, then by length, then the text
    QTest::newRow("00 before 1") << "00" << "1" << -1;
    // The runs 00 and 0 have equal value, and their length is not used yet. The rest of the text
    // decides first, and its end comes before "a".
    QTest::newRow("00 before 0a") << "00" << "0a" << -1;
    QTest::newRow("0a before 1") << "0a" << "1" << -1;
    QTest::newRow("1 before 01") << "1" << "01" << -1;
    // 01 and 1 tie by value, so the later 1 against 2 decides. The extra zero would matter only if
    // everything else were equal, as in the row above.
    QTest::newRow("a later value before an earlier length") << "a01b1" << "a1b2" << -1;
    QTest::newRow("same pinyin, then the text") << "中" << "忠" << -1;
}

void ParseTest::naturalOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    // Only the sign of a comparison is tested, so its size is reduced to -1, 0 or 1.
    auto sgn = [](int v) { return (v > 0) - (v < 0); };
    QCOMPARE(sgn(MyGlobalUtil_c::stringCompareToWithNum(a, b)), sign);
    // Swapping the arguments must flip the sign, which catches a rule that treats its two sides
    // differently.
    QCOMPARE(sgn(MyGlobalUtil_c::stringCompareToWithNum(b, a)), -sign);
    // the prepared keys give the same order
    QCOMPARE(sgn(MyGlobalUtil_c::compareNaturalKeys(MyGlobalUtil_c::naturalKey(a), MyGlobalUtil_c::naturalKey(b))),
             sign);
}

// A strict weak order, which every sort may rely on: no text before itself, and both
// "before" and "equal" carry over from pairs to the third text.
void ParseTest::naturalOrderIsStrictWeak()
{
    // The list mixes leading zeros, signs, case and pinyin, where ordering rules can contradict
    // one another. "a" and "A" are needed so that the equality check also meets two different
    // texts.
    const QStringList names{"",   "0",  "00", "01", "1",    "0a",  "1a", "a",   "A",  "a1",  "a01", "a10",
                            "a9", "-",  "_",  "中", "忠",   "zh",  "z",  "1-1", "01-2", "b2",  "B02", "9x",
                            "10", "晴天", "Rain", "a0b", "a00b", "abc", "abcd"};
    auto cmp = [](const QString &x, const QString &y) {
        const int c = MyGlobalUtil_c::stringCompareToWithNum(x, y);
        return (c > 0) - (c < 0);
    };
    for (const QString &a : names) {
        QCOMPARE(cmp(a, a), 0);
        for (const QString &b : names) {
            QCOMPARE(cmp(a, b), -cmp(b, a));
            // Walks every ordered triple of names. A cycle such as 00 < 0a < 1 < 00 would pass any
            // pairwise check and show up only here.
            for (const QString &c : names) {
                if (cmp(a, b) < 0 && cmp(b, c) < 0)
                    QVERIFY2(cmp(a, c) < 0, qPrintable(a + " < " + b + " < " + c));
                if (cmp(a, b) == 0 && cmp(b, c) == 0)
                    QVERIFY2(cmp(a, c) == 0, qPrintable(a + " = " + b + " = " + c));
            }
        }
    }
}

void ParseTest::sortNaturalWithChinese()
{
    const QStringList names{"周杰伦 - 晴天.mp3", "10 b.mp3", "2 b.mp3", "阿桑 - 叶子.mp3", "Beyond - 海阔天空.flac",
                            "陈奕迅.mp3", "zz.mp3"};
    std::function<QString(const QString &)> self = [](const QString &s) { return s; };
    const auto sorted = MyGlobalUtil_c::sortNatural(names, self);
    // "zz" comes before 周 although "zhou" sorts before "zz" as a word. The pinyin belongs to one
    // character, so the single "z" is compared with "zhou" and, being its prefix, goes first.
    QCOMPARE(sorted, (QStringList{"2 b.mp3", "10 b.mp3", "阿桑 - 叶子.mp3", "Beyond - 海阔天空.flac", "陈奕迅.mp3",
                                  "zz.mp3", "周杰伦 - 晴天.mp3"}));
    QCOMPARE(MyGlobalUtil_c::getFirstWordPinyin(QStringLiteral("周")).value(), QStringLiteral("zhou"));
    QVERIFY(!MyGlobalUtil_c::getFirstWordPinyin(QStringLiteral("é")));
    QVERIFY(!MyGlobalUtil_c::getFirstWordPinyin(QString()));
}

void ParseTest::mergeSortIsStableAndInPlaceForTwo()
{
    using P = std::pair<int, char>;
    // Looks at the number only, so the letters reveal whether equal elements kept their order.
    std::function<int(const P &, const P &)> byFirst = [](const P &a, const P &b) { return a.first - b.first; };
    QList<P> two{{2, 'a'}, {1, 'b'}};
    const auto r = MyGlobalUtil_c::mergeSort(two, byFirst);
    // Checks the list that was passed in, not the returned one: two elements must be swapped in
    // the caller's own list.
    QCOMPARE(two, (QList<P>{{1, 'b'}, {2, 'a'}}));
    QCOMPARE(r, two);
    QList<P> eq{{1, 'x'}, {1, 'y'}};
    QCOMPARE(MyGlobalUtil_c::mergeSort(eq, byFirst), (QList<P>{{1, 'x'}, {1, 'y'}}));
    QList<P> many{{3, 'a'}, {1, 'b'}, {3, 'c'}, {2, 'd'}, {1, 'e'}};
    // The equal pairs keep their input order: b before e, and a before c.
    QCOMPARE(MyGlobalUtil_c::mergeSort(many, byFirst), (QList<P>{{1, 'b'}, {1, 'e'}, {2, 'd'}, {3, 'a'}, {3, 'c'}}));
}

void ParseTest::paths()
{
    // The escaped literal holds single and double backslashes as well as a double slash. Runs of
    // separators shrink to one forward slash.
    QCOMPARE(MyGlobalUtil_c::toUnixStandardPath(QStringLiteral("C:\\music\\\\pop//cn\\a.mp3")),
             QStringLiteral("C:/music/pop/cn/a.mp3"));
    QCOMPARE(MyGlobalUtil_c::toUnixStandardPath(QStringLiteral("/a/b")), QStringLiteral("/a/b"));
    // A plain path has no scheme, so it does not count as a full URI.
    QVERIFY(!MyGlobalUtil_c::tryParseFullUri(QStringLiteral("/home/a.mp3")));
    QCOMPARE(MyGlobalUtil_c::tryParseFullUri(QStringLiteral("https://h/a.mp3"))->host(), QStringLiteral("h"));
    QCOMPARE(MyGlobalUtil_c::tryParseFullUri(QStringLiteral("file:///a.mp3"))->scheme(), QStringLiteral("file"));
}

void ParseTest::textSize()
{
    QFont font;
    QCOMPARE(MyGlobalUtil_c::countTextWidgetSize(QString(), font), QSizeF(0, 0));
    const QSizeF one = MyGlobalUtil_c::countTextWidgetSize(QStringLiteral("晴天"), font);
    const QSizeF two = MyGlobalUtil_c::countTextWidgetSize(QStringLiteral("晴天\n晴天晴天"), font);
    QVERIFY(one.width() > 0);
    // The width follows the widest line, here the second, while the height grows with the number
    // of lines.
    QVERIFY(two.width() > one.width());
    QCOMPARE(two.height(), one.height() * 2);
    // The last argument caps the counted lines: three lines of text measure as two.
    QCOMPARE(MyGlobalUtil_c::countTextWidgetSize(QStringLiteral("a\nb\nc"), font, 2).height(), one.height() * 2);
}


// The moc include has to stay below the class, because Q_OBJECT is used in a .cpp file and the
// generated code needs the full class definition.
WVN_TEST_MAIN(ParseTest)
#include "parse_test.moc"
