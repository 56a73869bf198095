// test-label: lyric
#include "cantrel/cantrel.h"
#include "cantrel/global_util.h"
#include "quillon/util/random.h"
#include "support/lrc_reference.h"
#include "support/test_support.h"

#include <QStringEncoder>

#include <unicode/ucnv.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// "time content" per line, joined by "|".
QString linesText(const QList<LyricSrcItemEntity_c> &lines)
{
    QStringList out;
    // QString::number prints a double with six significant digits, so the row of
    // 9223372036854775807 minutes reads 5.53402e+20 and times that differ only beyond the sixth
    // digit look alike. Untimed lines show as -1, the time they carry in the list.
    for (const auto &l : lines)
        out << QString::number(l.time) + u' ' + l.content;
    return out.join(u'|');
}

QByteArray gbk(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *conv = ucnv_open("GBK", &status);
    // GBK takes at most two bytes for a UTF-16 unit, and the extra byte leaves room for the
    // terminating zero that ICU adds. The returned count leaves that zero out, so truncating to it
    // gives the bare text bytes.
    QByteArray out(text.size() * 2 + 1, '\0');
    const int32_t n = ucnv_fromUChars(conv, out.data(), int32_t(out.size()),
        reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status);
    ucnv_close(conv);
    // ICU calls do nothing once status holds an error, so this one check covers the opening of the
    // converter as well as the conversion.
    if (U_FAILURE(status))
        qFatal("GBK cannot encode the fixture");
    out.truncate(n);
    return out;
}

// A tag name without digits for each number.
QString letters(int i)
{
    QString s;
    // Writes the number in base 26, lowest digit first; the do loop lets 0 give one letter. So 0
    // is "a", 25 is "z", 26 is "ab" and 4999 is "hkh". Different numbers give different names,
    // since the last letter is "a" only for 0. Digits would not do: the decode table expects
    // [a1:02] to be read as text.
    do {
        s += QChar(u'a' + i % 26);
        i /= 26;
    } while (i > 0);
    return s;
}

bool isAscii(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

QByteArray utf16(const QString &text, bool bigEndian, bool mark)
{
    QStringEncoder enc(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
        mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return enc.encode(text);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot ending in
// _data for the rows of its namesake.
class CantrelTest : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void parseOneLine();
    void decodeBytes_data();
    void decodeBytes();
    void jsonForm();
    void encodeAndFormat();
    void offsetTime();
    void generalOperations();
    void mutatedInputs();
};

// Each row gives a text, its tags as dumped JSON and its lines in the form of linesText. Both
// results are compared as strings, so the order of tags and of lines is part of what a row
// expects.
void CantrelTest::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("lines");
    const QString none = QStringLiteral("{}");
    QTest::newRow("tags and a line") << "[ti:Song]\n[ar:Singer]\n[00:01.00]a" << R"({"ti":"Song","ar":"Singer"})"
                                     << "1 a";
    QTest::newRow("two stamps, one text") << "[00:12.34][00:15.00]chorus" << none << "12.34 chorus|15 chorus";
    QTest::newRow("stamps apart by white space") << "[00:02] [00:01]\tx" << none << "1 x|2 x";
    QTest::newRow("text before the stamp") << "chorus[00:12.34]" << none << "12.34 chorus";
    QTest::newRow("stamp alone") << "[00:12.34]" << none << "";
    QTest::newRow("stamp and spaces") << "[00:12.34]  \t " << none << "";
    QTest::newRow("spaces and tabs") << " \t  " << none << "";
    // An untimed line has the time -1 but is not sorted by it: it keeps to the timed line written
    // before it. Here plain follows b, so it ends up behind 2 b. In the next row nothing timed
    // comes before it and it stays in front.
    QTest::newRow("untimed after a timed line") << "[00:02]b\nplain\n[00:01]a" << none << "1 a|2 b|-1 plain";
    QTest::newRow("untimed at the front") << "plain\n[00:01]a" << none << "-1 plain|1 a";
    // The fraction is divided by ten for each character it has: 5 is 5/10, 1234 is 1234/10000 and
    // 500 is 500/1000. A sign counts as a character in this, so the +5 further down is 5/100.
    QTest::newRow("tenths") << "[00:01.5]a" << none << "1.5 a";
    QTest::newRow("ten-thousandths") << "[00:01.1234]a" << none << "1.1234 a";
    QTest::newRow("thousandths") << "[01:02.500]a" << none << "62.5 a";
    QTest::newRow("colon before the fraction") << "[01:02:50]a" << none << "62.5 a";
    QTest::newRow("hundredths with a zero") << "[01:02.05]a" << none << "62.05 a";
    QTest::newRow("signs count as digits") << "[+1:+2.+5]a" << none << "62.05 a";
    QTest::newRow("negative minutes") << "[-1:30.00]a" << none << "0 a";
    // The sum would be 5 - 0.05 = 4.95, yet 0 is expected, so a negative part sets the whole stamp
    // to 0, not only a sum that falls below 0.
    QTest::newRow("negative fraction") << "[00:05.-5]a" << none << "0 a";
    QTest::newRow("seconds past 59") << "[00:75]a" << none << "75 a";
    QTest::newRow("hours as minutes") << "[90:00]a" << none << "5400 a";
    // A part beyond the 64-bit range counts as 0, whatever its sign, so only the 1 second is left.
    // That is why the long negative minutes in the next row do not turn the stamp to 0 as -1
    // minute does.
    QTest::newRow("minutes too long for 64 bits") << "[99999999999999999999:01]a" << none << "1 a";
    QTest::newRow("negative part too long counts as 0") << "[-99999999999999999999:01]a" << none << "1 a";
    QTest::newRow("largest minutes") << "[9223372036854775807:00]a" << none << "5.53402e+20 a";
    QTest::newRow("fraction of a hundred digits")
        << QStringLiteral("[00:01.%1]a").arg(QString(100, u'0') + u'5') << none << "1 a";
    QTest::newRow("offset is a tag, no shift") << "[offset:500]\n[00:01]a" << R"({"offset":"500"})"
                                               << "1 a";
    // None of these names leaves a tag. The JSON form holds the lines under lrc, so a tag of that
    // name would collide with them; the other two names are empty or blank.
    QTest::newRow("lrc and empty tags") << "[lrc:x]\n[:x]\n[ :y]" << none << "";
    QTest::newRow("tag after a stamp") << "[00:01.00]Hello [chorus:x]" << R"({"chorus":"x"})"
                                       << "";
    // The inner opening bracket starts the tag, while the value runs to the last closing one,
    // which gives the name x and the value y].
    QTest::newRow("brackets inside a tag") << "[ti:[x:y]]" << R"({"x":"y]"})"
                                           << "";
    QTest::newRow("tag value untrimmed") << "[ti: Song ]\n[ ar :b]" << R"({"ti":" Song ","ar ":"b"})"
                                         << "";
    QTest::newRow("repeated tag keeps its place") << "[ti:a]\n[ar:b]\n[ti:c]" << R"({"ti":"c","ar":"b"})"
                                                  << "";
    QTest::newRow("metadata lines") << "[ar:周杰伦]\n[al:叶惠美]\n[by:x]\n[length: 03:20]\n[00:01]a"
                                    << R"({"ar":"周杰伦","al":"叶惠美","by":"x","length":" 03:20"})"
                                    << "1 a";
    QTest::newRow("text on both sides") << "Hi [00:01.00] there" << none << "1 there";
    QTest::newRow("a second run stays text") << "[00:01]a [00:02]b" << none << "1 a [00:02]b";
    QTest::newRow("white space after the run") << "[00:01]\u3000a  " << none << "1 a  ";
    QTest::newRow("out of order") << "[00:03]c\n[00:01]a\n[00:02]b" << none << "1 a|2 b|3 c";
    // For the sort, times less than a millisecond apart are ties: x, y and z stay as written
    // although 1.0009 is the largest, while w is half a second earlier and moves to the front.
    QTest::newRow("under a millisecond apart keep their order")
        << "[00:01.0009]x\n[00:01.0001]y\n[00:01]z\n[00:00.5]w" << none << "0.5 w|1.0009 x|1.0001 y|1 z";
    QTest::newRow("CRLF") << "[ti:t]\r\n[00:02]b\r\n\r\n[00:01]a\r\n" << R"({"ti":"t"})"
                          << "1 a|2 b";
    QTest::newRow("lone CR") << "[00:01]a\r[00:02]b" << none << "1 a|2 b";
    QTest::newRow("blank lines") << "\n\n[00:01]a\n\n\n" << none << "1 a";
    QTest::newRow("translation lines") << "[00:01.00]Hello\n[00:01.00]你好\n[00:03.00]Bye\n[00:03.00]再见" << none
                                       << "1 Hello|1 你好|3 Bye|3 再见";
    QTest::newRow("untimed translation") << "[00:01]Hello\n你好\n[00:02]Bye" << none << "1 Hello|-1 你好|2 Bye";
    QTest::newRow("not stamps are text")
        << "[1:02:03:04]x\n[00:01.]y\n[a1:02]z\n[ 00:01]w\n[00:01\n[00：01]v" << none
        << "-1 [1:02:03:04]x|-1 [00:01.]y|-1 [a1:02]z|-1 [ 00:01]w|-1 [00:01|-1 [00：01]v";
    QTest::newRow("full-width digits are no digits") << "[１:２]a" << R"({"１":"２"})"
                                                     << "";
    QTest::newRow("empty") << "" << none << "";
}

void CantrelTest::decode()
{
    QFETCH(QString, text);
    QFETCH(QString, tags);
    QFETCH(QString, lines);
    const LyricSrcEntity_c lyric = Cantrel_c::decodeLrcString(text);
    QCOMPARE(JsonHelper::dump(lyric.data), tags);
    QCOMPARE(linesText(lyric.lrc), lines);
    if (isAscii(text))
        QCOMPARE(lyric, referenceDecodeLrc(text));
}

void CantrelTest::parseOneLine()
{
    using T = Cantrel_c::ParseLyricType_e;
    // The parser of a single line reports the nameless tag as present and empty. It is left out
    // only when the whole lyric is put together, as the decode table expects.
    const auto tag = Cantrel_c::_decodeLrcStrLine(u"[:x]");
    QVERIFY(tag);
    QCOMPARE(tag->type, T::Info);
    QCOMPARE(tag->tag, std::optional(QString())); // present and empty
    QCOMPARE(tag->content, u"x"_qs);

    const auto run = Cantrel_c::_decodeLrcStrLine(u"[00:02.50][00:01]a");
    QVERIFY(run && run->type == T::Lrc && !run->tag);
    QCOMPARE(run->times, QList<double>({2.5, 1.0}));
    // A line without a stamp gives an empty list of times here, not -1. It loses white space at
    // both ends, whereas text after a stamp keeps what trails it.
    QCOMPARE(Cantrel_c::_decodeLrcStrLine(u"\ta ")->times, QList<double>());
    QCOMPARE(Cantrel_c::_decodeLrcStrLine(u"\ta ")->content, u"a"_qs);
    QVERIFY(!Cantrel_c::_decodeLrcStrLine(u"[00:01]"));
    QVERIFY(!Cantrel_c::_decodeLrcStrLine(u""));

    // exact values, not only their printed form
    QCOMPARE(Cantrel_c::_decodeLrcStrLine(u"[01:02.05]a")->times.first(), 62 + 0.05);
    QCOMPARE(Cantrel_c::_decodeLrcStrLine(u"[00:01.1234]a")->times.first(), 1 + 1234 / 10000.0);
}

void CantrelTest::decodeBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString text = QStringLiteral("[ti:晴天]\r\n[ar:周杰伦]\r\n[00:01.00]故事的小黄花\r\n[00:05.50]从出生那年就飘着\r\n");
    QTest::newRow("UTF-8") << text.toUtf8() << text;
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << text;
    QTest::newRow("UTF-16 LE with a mark") << utf16(text, false, true) << text;
    QTest::newRow("UTF-16 BE with a mark") << utf16(text, true, true) << text;
    QTest::newRow("UTF-16 LE without a mark") << utf16(text, false, false) << text;
    QTest::newRow("UTF-16 BE without a mark") << utf16(text, true, false) << text;
    // The UTF-32 LE mark is FF FE 00 00 and starts with the two bytes of the UTF-16 LE mark, so a
    // reader that tried the shorter one first would take these bytes for UTF-16.
    QStringEncoder utf32(QStringConverter::Utf32LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-32 LE with a mark") << QByteArray(utf32.encode(text)) << text;
    QTest::newRow("GBK") << gbk(text) << text;
    // GBK bytes of even length that also read as assigned UTF-16 characters
    const QString even = QStringLiteral("[by:abc]\n[00:09.20]童年的荡秋千\n");
    QTest::newRow("GBK that looks like UTF-16") << gbk(even) << even;
}

void CantrelTest::decodeBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Cantrel_c::lrcBytesToText(bytes).text, std::optional(text));
    const auto lyric = Cantrel_c::decodeLrcBytes(bytes);
    QVERIFY(lyric);
    QCOMPARE(*lyric, Cantrel_c::decodeLrcString(text));
    // Two empty lyrics would be equal too, so the comparison above means something only if lines
    // came out.
    QVERIFY(!lyric->lrc.isEmpty());
}

void CantrelTest::jsonForm()
{
    const auto lyric = Cantrel_c::decodeLrcString(u"[ti:晴天]\n[00:01.50]a\n[ar:x]\n[00:00]b\nc");
    const QString text = lyric.toJsonStr();
    QCOMPARE(text,
        uR"({"ti":"晴天","ar":"x","lrc":[{"time":0.0,"content":"b"},{"time":-1.0,"content":"c"},{"time":1.5,"content":"a"}]})"_qs);
    QCOMPARE(LyricEntity_c::src_fromJsonStr(text), lyric);

    // bytes nobody can read give none, and say why
    const auto d = Cantrel_c::lrcBytesToText(QByteArray("[\x81"));
    QVERIFY(!d.text);
    QCOMPARE(d.failures.size(), 2);
    QVERIFY(!Cantrel_c::decodeLrcBytes(QByteArray("[\x81")));

    // many distinct tags: each kept once, in first-seen order
    QString many;
    // Each round adds a tag of its own and then repeats ka, which the first round created with the
    // value 0. The result must be 5000 tags, with ka still in front but holding last, and khkh at
    // the end.
    for (int i = 0; i < 5000; ++i)
        many += u"[k"_qs + letters(i) + u':' + QString::number(i) + u"]\n"_qs + u"[ka:last]\n"_qs;
    const LyricSrcEntity_c tagged = Cantrel_c::decodeLrcString(many);
    QCOMPARE(LyricEntity_c::src_fromJsonStr(tagged.toJsonStr()), tagged);
    const Json &tags = tagged.data;
    QCOMPARE(qsizetype(tags.size()), 5000);
    QCOMPARE(tags.begin().key(), std::string("ka"));
    QCOMPARE(tags.at("ka").get<std::string>(), std::string("last"));
    QCOMPARE(tags.get_ref<const Json::object_t &>().back().first, ("k" + letters(4999)).toStdString());
}

void CantrelTest::encodeAndFormat()
{
    const QList<LyricSrcItemEntity_c> lines {{-1, u"a"_qs}, {0, u"b"_qs}, {62.5, u"c"_qs}, {6000.5, u"d"_qs}};
    QCOMPARE(Cantrel_c::encodeLrcString(lines), u"[00:00.00]a\n[00:00.00]b\n[01:02.50]c\n[100:00.50]d\n"_qs);
    QCOMPARE(Cantrel_c::encodeLrcString({}), QString());

    // Negative, NaN and infinite times give zero. Hundredths are cut, not rounded: 59.999 gives
    // 59.99, where rounding would yield 60 seconds.
    const QList<std::pair<double, QString>> times {{-1, "00:00.00"}, {0, "00:00.00"}, {qQNaN(), "00:00.00"},
        {qInf(), "00:00.00"}, {62.5, "01:02.50"}, {59.999, "00:59.99"}, {0.05, "00:00.05"}, {600, "10:00.00"},
        {6000.5, "100:00.50"}};
    for (const auto &[x, text] : times)
        QCOMPARE(Cantrel_c::formatLyricTimeStr(x), text);
    // the largest times are written in full
    const QString largest = Cantrel_c::formatLyricTimeStr(std::numeric_limits<double>::max());
    // The largest double is about 1.8e308 seconds, or 3.0e306 minutes, a number of 307 digits. The
    // colon, two digits of seconds, the dot and two of hundredths add 6.
    QCOMPARE(largest.size(), 307 + 6);
    QVERIFY(largest.endsWith(u":08.00"_qs));

    // written lines read back as they were, to the hundredth
    QList<LyricSrcItemEntity_c> timed {{1.25, u"x"_qs}, {61.5, u"y"_qs}, {3599.99, u"z"_qs}};
    // Binary rounding must not cost a hundredth when the digits are cut: 3599.99 has only an
    // approximate double and still has to be written with .99.
    QCOMPARE(linesText(Cantrel_c::decodeLrcString(Cantrel_c::encodeLrcString(timed)).lrc), linesText(timed));
}

void CantrelTest::offsetTime()
{
    QList<LyricSrcItemEntity_c> lines {{-1, "a"}, {0, "b"}, {1, "c"}, {5, "d"}};
    // Only times above 0 move: a at -1 and b at 0 stay, d goes from 5 to 3, and c lands on 1 - 2 =
    // -1, the value of an untimed line. From then on c no longer moves, so the later shift by 0.5
    // changes d alone.
    Cantrel_c::offsetTime(lines, -2);
    QCOMPARE(linesText(lines), u"-1 a|0 b|-1 c|3 d"_qs);
    Cantrel_c::offsetTime(lines, 0);
    QCOMPARE(linesText(lines), u"-1 a|0 b|-1 c|3 d"_qs);
    Cantrel_c::offsetTime(lines, 0.5);
    QCOMPARE(linesText(lines), u"-1 a|0 b|-1 c|3.5 d"_qs);
}

void CantrelTest::generalOperations()
{
    QList<int> two {2, 1};
    const std::function<int(const int &, const int &)> cmp = [](const int &a, const int &b) { return a - b; };
    const QList<int> sorted = GlobalUtil_c::mergeSort(two, cmp);
    QCOMPARE(two, QList<int>({1, 2})); // swapped in place
    QCOMPARE(sorted, two);
    // stable: ties keep their order
    QList<std::pair<int, char>> items {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {0, 'e'}};
    const std::function<int(const std::pair<int, char> &, const std::pair<int, char> &)> byKey
        = [](const auto &a, const auto &b) { return a.first - b.first; };
    const auto stable = GlobalUtil_c::mergeSort(items, byKey);
    QString order;
    for (const auto &[k, c] : stable)
        order += QLatin1Char(c);
    QCOMPARE(order, u"ebdac"_qs);

    // Only spaces and tabs are cut, and only at the ends. Cutting stops at the full-width space
    // U+3000, so the plain space before it stays, and a line feed is kept as well.
    QCOMPARE(GlobalUtil_c::stringRemoveBetweenSpace(u" \t a \u3000\t "_qs), u"a \u3000"_qs);
    QCOMPARE(GlobalUtil_c::stringRemoveBetweenSpace(u" \t"_qs), QString());
    QCOMPARE(GlobalUtil_c::stringRemoveBetweenSpace(QString()), QString());
    QCOMPARE(GlobalUtil_c::stringRemoveBetweenSpace(u"\na\n"_qs), u"\na\n"_qs);
}

// Random edits of lyric texts give the lyric that the regular expressions give, and
// never crash. The long run of this is the fuzz target; a short one runs here.
void CantrelTest::mutatedInputs()
{
    const QStringList seeds {u"[ti:Song]\n[00:01.00][00:03.50]story\r\nhello\n[01:02:50]b"_qs,
        u"[00:12.34]x [a:b] [00:1.5]\t\v y\f"_qs, u"[+1:-2.+3]z\r\r[lrc:q]\n[:]\n[ar: x ]"_qs,
        u"chorus[00:02]  \n[00:01]a[00:03]\n  \t\n[99999999999999999999:1.05]"_qs};
    const QString alphabet = u"[]:.+-0123456789 \t\r\n\v\fab"_qs;
    MyRandom &rnd = MyRandom::get();
    rnd.seed(20240517);
    int compared = 0;
    for (int round = 0; round < 1500; ++round) {
        QString s = seeds[rnd.nextInt(int(seeds.size()))];
        const int edits = 1 + rnd.nextInt(8);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the length: inserting there appends, removing there does
            // nothing, and replacing needs the check in case 2 because there is no character to
            // assign. The + 1 also keeps the bound above 0 once s is empty.
            const int at = rnd.nextInt(int(s.size()) + 1);
            const QChar c = alphabet[rnd.nextInt(int(alphabet.size()))];
            switch (rnd.nextInt(4)) {
            case 0:
                s.insert(at, c);
                break;
            case 1:
                s.remove(at, 1);
                break;
            case 2:
                if (at < s.size())
                    s[at] = c;
                break;
            default:
                s.insert(at, s.mid(rnd.nextInt(int(s.size()) + 1), 12));
                break;
            }
        }
        const LyricSrcEntity_c lyric = Cantrel_c::decodeLrcString(s);
        for (const auto &line : lyric.lrc)
            QVERIFY2((line.time == -1 || line.time >= 0) && std::isfinite(line.time) && !line.content.isEmpty(),
                qPrintable(s));
        QCOMPARE(LyricEntity_c::src_fromJsonStr(lyric.toJsonStr()), lyric);
        // The seeds and the alphabet are pure ASCII, so the reference applies to the texts made
        // from them without the isAscii check that decode() needs.
        const LyricSrcEntity_c expected = referenceDecodeLrc(s);
        if (!(lyric == expected))
            QFAIL(qPrintable(u"differs from the expressions: "_qs + s + u"\n  got "_qs + lyric.toJsonStr()
                + u"\n  expected "_qs + expected.toJsonStr()));
        ++compared;
    }
    QCOMPARE(compared, 1500);
    // and text beyond ASCII never crashes
    for (int round = 0; round < 1000; ++round) {
        QString s = u"[ti:晴天]\n[00:01.00]故事\u3000[00:02]\u2028x\uFEFF"_qs;
        // The inserted unit can be zero or half of a surrogate pair, so the text need not be valid
        // UTF-16.
        for (int e = 0; e < 6; ++e)
            s.insert(rnd.nextInt(int(s.size()) + 1), QChar(char16_t(rnd.nextInt(0x10000))));
        QVERIFY(LyricEntity_c::src_fromJsonStr(Cantrel_c::decodeLrcString(s).toJsonStr()).lrc.size() >= 0);
    }
}

WVN_TEST_MAIN(CantrelTest)
#include "cantrel_test.moc"
