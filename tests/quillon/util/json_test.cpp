// test-label: foundation
#include "quillon/util/logger.h"
#include "support/test_support.h"

#include "entity/lyric_entity.h"
#include "entity/script_entity.h"
#include "entity/song_entity.h"
#include "quillon/util/json.h"
#include "quillon/util/response.h"

#include <limits>

namespace {

// Arrays or objects nested `depth` deep around `core`.
QString nested(int depth, bool objects = false, const QString &core = QString())
{
    QString open = objects ? QStringLiteral("{\"a\":") : QStringLiteral("[");
    QString close = objects ? QStringLiteral("}") : QStringLiteral("]");
    // Objects need some value at the core, arrays do not. At depth 2 the results are {"a":{"a":1}}
    // and [[]].
    QString inner = core.isEmpty() ? (objects ? QStringLiteral("1") : QString()) : core;
    return open.repeated(depth) + inner + close.repeated(depth);
}

QString jsonText(const QString &text)
{
    // dump() adds the quotes and escapes, so the result can be placed in a larger JSON text as a
    // string value.
    return QString::fromStdString(Json(text.toStdString()).dump());
}

// Must stay above JsonHelper::maxDepth, or the texts meant to be refused would parse.
constexpr int kHostile = 20000;

} // namespace

// Checks that JSON from outside is read within limits: nesting depth, 64-bit range, many members
// and broken UTF-16. JsonHelper is tested directly, and the entity and response readers are fed
// the same deep nesting to show that they go through it. tryParse() reports a refusal with an
// empty result and parse() with an exception. LogCapture must exist before the reading starts, as
// the tests count the warnings it has seen.
class JsonTest : public QObject {
    Q_OBJECT
private slots:
    void depthLimit();
    void hostileNestingIsRefused_data();
    void hostileNestingIsRefused();
    void integersOutOfRange_data();
    void integersOutOfRange();
    void manyMembers();
    void unpairedSurrogatesAreRefused_data();
    void unpairedSurrogatesAreRefused();
};

void JsonTest::depthLimit()
{
    // at the limit a value is built and can be copied, compared and written
    for (bool objects : {false, true}) {
        const QString text = nested(JsonHelper::maxDepth, objects);
        const Json j = JsonHelper::parse(text);
        const Json copy = j;
        QVERIFY(copy == j);
        // The output must equal the input character for character, so writing adds no spaces and
        // loses no level.
        QCOMPARE(JsonHelper::dump(copy), text);
    }
    // one more is refused, with one clear line, by both readers
    LogCapture logs;
    const QString deeper = nested(JsonHelper::maxDepth + 1);
    QVERIFY(!JsonHelper::tryParse(deeper));
    QVERIFY_THROWS_EXCEPTION(Json::parse_error, JsonHelper::parse(deeper));
    // One warning comes from tryParse() and one from parse().
    QCOMPARE(logs.count(MyLogLevel::WARNING, QStringLiteral("JSON refused")), 2);
    // braces inside texts are not nesting
    QVERIFY(JsonHelper::tryParse(jsonText(nested(kHostile))));
}

// Every reader of outside JSON goes through the helper; none of them may crash.
void JsonTest::hostileNestingIsRefused_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("text");
    QTest::newRow("a service reply's data")
        << "reply" << QStringLiteral("{\"code\":200,\"data\":%1,\"tip\":\"\"}").arg(nested(kHostile));
    // The nesting is wrapped three times: audio is a text holding an array, the array holds a
    // text, and that text is an object followed directly by the file name. The depth shows up only
    // when the innermost text is parsed.
    QTest::newRow("a stored song's addInfos")
        << "song"
        << QStringLiteral("{\"sid\":1,\"name\":\"a\",\"audio\":%1}")
               .arg(jsonText(QStringLiteral("[%1]").arg(jsonText(
                   QStringLiteral("{\"type\":\"local\",\"addInfos\":%1}a.mp3").arg(nested(kHostile))))));
    // Here addInfos is itself a text, so the object around it parses well and the refusal comes
    // one step later.
    QTest::newRow("a stored song's addInfos as text")
        << "song"
        << QStringLiteral("{\"sid\":1,\"audio\":%1}")
               .arg(jsonText(QStringLiteral("[%1]").arg(jsonText(
                   QStringLiteral("{\"type\":\"local\",\"addInfos\":%1}a.mp3").arg(jsonText(nested(kHostile)))))));
    QTest::newRow("a lyric's tag") << "lyric" << QStringLiteral("{\"ti\":%1,\"lrc\":[]}").arg(nested(kHostile, true));
    QTest::newRow("a lyric's lines as text")
        << "lyric" << QStringLiteral("{\"lrc\":%1}").arg(jsonText(nested(kHostile)));
    QTest::newRow("a task's work data")
        << "script"
        << QStringLiteral("{\"list\":[{\"type\":20,\"conditionlist\":[],\"worklist\":[{\"type\":110,\"data\":%1}]}]}")
               .arg(nested(kHostile, true));
}

void JsonTest::hostileNestingIsRefused()
{
    QFETCH(QString, reader);
    QFETCH(QString, text);
    LogCapture logs;
    if (reader == u"reply") {
        // A refused reply is turned into a response with code -1 instead of an exception.
        QCOMPARE(MyResponse_c::fromJsonStr(text).code, -1);
    } else if (reader == u"song") {
        const SongEntity_c s = SongEntity_c::fromJsonStr(text);
        // The song may lose the entry or keep it with empty addInfos; both outcomes pass.
        for (const auto &a : s.audio)
            QVERIFY(a.info->addInfos.isEmpty());
    } else if (reader == u"lyric") {
        const LyricSrcEntity_c l = LyricEntity_c::src_fromJsonStr(text);
        QVERIFY(l.lrc.isEmpty());
        // In one row the refused tag must be left out, in the other there was none, so the check
        // holds for both.
        QVERIFY(!l.data.contains("ti"));
    } else {
        const ScriptEntity_c s = ScriptEntity_c::fromJsonStr(text);
        QVERIFY(!s.list || s.list->isEmpty() || s.list->first().worklist.isEmpty());
    }
    // At least one warning, not exactly one, because a reader may try more than one text on its
    // way.
    QVERIFY(logs.count(MyLogLevel::WARNING, QStringLiteral("JSON refused")) >= 1);
}

void JsonTest::integersOutOfRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<qint64>("value");
    QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
    // -2^63 is a power of two and so exact as a double, which is why this real still fits.
    QTest::newRow("smallest as a real") << "-9223372036854775808.0" << true << std::numeric_limits<qint64>::min();
    QTest::newRow("whole real") << "50.0" << true << qint64(50);
    // 2^63 is one more than the largest qint64, and converting such a double to it would be
    // undefined in C++.
    QTest::newRow("2^63 as a real") << "9223372036854775808.0" << false << qint64(0);
    QTest::newRow("large real") << "1e300" << false << qint64(0);
    QTest::newRow("large negative real") << "-9.3e18" << false << qint64(0);
    QTest::newRow("beyond 2^63") << "9223372036854775808" << false << qint64(0);
    // The parser holds this as an unsigned number. A plain cast to qint64 would turn it into -1
    // without any error.
    QTest::newRow("2^64 - 1") << "18446744073709551615" << false << qint64(0);
}

void JsonTest::integersOutOfRange()
{
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QFETCH(qint64, value);
    const Json j = JsonHelper::parse(QStringLiteral("{\"n\":%1}").arg(text));
    if (fits)
        QCOMPARE(JsonHelper::integer(j, "n"), value);
    else
        QVERIFY_THROWS_EXCEPTION(Json::type_error, JsonHelper::integer(j, "n"));
}

// An object of many members reads in time linear in its size (the ordered map's own
// insert searches every member, hours for this one), in order, a repeated key's later
// value at its first place.
void JsonTest::manyMembers()
{
    constexpr int n = 200000;
    QByteArray text = "[{\"k0\":\"first\"";
    for (int i = 1; i < n; ++i)
        text += ",\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    text += ",\"k0\":\"again\",\"k17\":{\"x\":1,\"x\":2}},{\"a\":1,\"b\":2,\"a\":3}]";
    const std::optional<Json> j = JsonHelper::tryParse(text);
    QVERIFY(j);
    const Json &wide = (*j)[0];
    // The second k0 and k17 replace values and add no members, so the count stays at n.
    QCOMPARE(wide.size(), size_t(n));
    QCOMPARE(wide.begin().key(), std::string("k0"));
    QVERIFY(wide["k0"] == Json("again"));
    // The value that replaces k17 is an object with a repeated key of its own, so the rule must
    // hold at inner levels too.
    QVERIFY(wide["k17"] == Json::parse(R"({"x":2})"));
    QCOMPARE((--wide.end()).key(), "k" + std::to_string(n - 1));
    // "a" comes first because it was seen first, but carries 3, its later value.
    QCOMPARE(JsonHelper::dump((*j)[1]), QStringLiteral(R"({"a":3,"b":2})"));
}

// A text with a lone surrogate has no UTF-8 form: it is refused, never read with "?" in
// its place (which would then be written back as if it had been read).
void JsonTest::unpairedSurrogatesAreRefused_data()
{
    QTest::addColumn<QString>("text");
    // The surrogate is added as a QChar, which puts the single UTF-16 unit into the string as it
    // is.
    QTest::newRow("a lone high surrogate") << QStringLiteral("{\"a\":\"x") + QChar(0xD800) + QStringLiteral("y\"}");
    QTest::newRow("a lone low surrogate") << QStringLiteral("{\"a\":\"") + QChar(0xDC00) + QStringLiteral("\"}");
    // The lone unit stands after a complete object, so the whole text must be checked and not just
    // the strings in it.
    QTest::newRow("high at the end") << QStringLiteral("{\"a\":1}") + QChar(0xDBFF);
    // This text is plain ASCII. The lone surrogate appears when the parser reads the escape, so a
    // check of the input's characters alone would let it pass.
    QTest::newRow("escaped, alone") << QStringLiteral(R"({"a":"\ud800"})");
}

void JsonTest::unpairedSurrogatesAreRefused()
{
    QFETCH(QString, text);
    QVERIFY(!JsonHelper::tryParse(text));
    QVERIFY_THROWS_EXCEPTION(Json::parse_error, JsonHelper::parse(text));
    // a pair stays itself
    const QString pair = QStringLiteral("{\"a\":\"🎵\"}");
    // The note takes two UTF-16 units in a QString, and dump() writes it back as a character, not
    // as an escape.
    QCOMPARE(JsonHelper::dump(JsonHelper::parse(pair)), pair);
}

WVN_TEST_MAIN(JsonTest)
#include "json_test.moc"
