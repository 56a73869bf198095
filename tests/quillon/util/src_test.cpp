// test-label: foundation
#include "quillon/util/logger.h"
#include "support/test_support.h"

#include "quillon/util/json.h"
#include "quillon/util/src.h"

namespace {

// A kind-specific record with a text field, as the drive and WebDAV records have.
class PathInfo : public MySrcInfo_c {
public:
    // A field added to a record has to appear in toJson, oFromJson, hashCode and fieldsJson, or it
    // is lost on a round trip or ignored when records are told apart.
    QString path;
    Json toJson() const override
    {
        Json j = MySrcInfo_c::toJson();
        // An empty object from the base means the locator is written as bare text. Adding path to
        // it would put an object without a type in front of that text, and reading it back would
        // take the object as part of the source.
        if (!j.empty())
            j["path"] = path;
        return j;
    }
    bool oFromJson(const Json &map) override
    {
        // The base decides first; when it refuses the map, path keeps its old value.
        if (!MySrcInfo_c::oFromJson(map))
            return false;
        path = JsonHelper::str(map, "path");
        return true;
    }
    qint64 hashCode() const override { return MyHash::add(MySrcInfo_c::hashCode(), MyHash::text(path)); }
    // Unlike toJson, this adds path even when the base object is empty.
    Json fieldsJson() const override
    {
        Json j = MySrcInfo_c::fieldsJson();
        j["path"] = path;
        return j;
    }
    // Copies the full PathInfo. Without this override a copy made through the base pointer would
    // lose path.
    std::shared_ptr<MySrcInfo_c> clone() const override { return std::make_shared<PathInfo>(*this); }
};

} // namespace

// The stored form under test is a JSON object holding the kind, followed directly by the source
// text. The tests read and write it through fromString and toString.
class SrcTest : public QObject {
    Q_OBJECT
private slots:
    void everyKindRoundTrips_data();
    void everyKindRoundTrips();
    void edgeTexts_data();
    void edgeTexts();
    void bracesInInfoFieldsReadBackEqual();
    void equalityComparesFieldsNotHashes();
    void toStringFollowsChanges();
    void textsRoundTrip_data();
    void textsRoundTrip();
    void movedFromHasInfo();
    void typeTexts();
};

void SrcTest::everyKindRoundTrips_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("stored");
    // These texts are the stored format and are matched exactly, including the capitals in
    // LocalCacheId and the spelling "assest".
    const QList<std::pair<MySrcType_e, const char *>> kinds{
        {MySrcType_e::Bili, "bili"},         {MySrcType_e::UrlLink, "link"},
        {MySrcType_e::AliDrive, "aliDrive"}, {MySrcType_e::BaiduPan, "baiduPan"},
        {MySrcType_e::Webdav, "webdav"},     {MySrcType_e::MyLink, "mylink"},
        {MySrcType_e::MyId, "myid"},         {MySrcType_e::MyCos, "mycos"},
        {MySrcType_e::Local, "local"},       {MySrcType_e::LocalCache, "localCache"},
        {MySrcType_e::LocalCacheId, "LocalCacheId"}, {MySrcType_e::Asset, "assest"},
        {MySrcType_e::Disable, "disable"},
    };
    // The source holds a closing and then an opening brace, so the reader has to stop at the end
    // of the first object and take the rest as it is.
    for (const auto &[k, text] : kinds)
        QTest::newRow(text) << int(k) << QStringLiteral("{\"type\":\"%1\"}D:/音乐/a}b{c.mp3").arg(QLatin1String(text));
    QTest::newRow("Undefined is the bare text") << int(MySrcType_e::Undefined) << QStringLiteral("D:/a.mp3");
}

void SrcTest::everyKindRoundTrips()
{
    QFETCH(int, kind);
    QFETCH(QString, stored);
    const auto s = MySrcPlain_c::fromString(stored);
    QCOMPARE(int(s.info->type), kind);
    QCOMPARE(s.toString(), stored);
    const auto again = MySrcPlain_c::fromString(s.toString());
    QVERIFY(again == s);
    // The two locators were parsed separately, so this checks that equal contents give equal
    // hashes.
    QCOMPARE(again.hashCode(), s.hashCode());
}

void SrcTest::edgeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("src");
    QTest::addColumn<int>("kind");
    // Expected number of SEVERE records with the JSON error prefix.
    QTest::addColumn<int>("severe");
    const int undef = int(MySrcType_e::Undefined);
    QTest::newRow("empty") << "" << "" << undef << 0;
    QTest::newRow("object only") << R"({"type":"local"})" << "" << int(MySrcType_e::Local) << 0;
    // The object stays in the source text when its kind is unknown, so writing the locator again
    // loses nothing.
    QTest::newRow("unknown kind keeps all") << R"({"type":"ftp"}x)" << R"({"type":"ftp"}x)" << undef << 0;
    QTest::newRow("no kind keeps all") << R"({"a":1}x)" << R"({"a":1}x)" << undef << 0;
    // No end of the object is found, so the whole text is the source and nothing is logged. In the
    // next row the braces do close, but the content is not JSON, and that is logged.
    QTest::newRow("never closed") << R"({"type":"local"x)" << R"({"type":"local"x)" << undef << 0;
    QTest::newRow("bad JSON logs once") << R"({type:local}x)" << R"({type:local}x)" << undef << 1;
    QTest::newRow("kind not a text logs") << R"({"type":5}x)" << R"({"type":5}x)" << undef << 1;
    // The object ends at its own closing brace. A search for the last brace would swallow the URL.
    QTest::newRow("brace in a URL after the object") << R"({"type":"link"}http://h/p?q={a})"
                                                     << "http://h/p?q={a}" << int(MySrcType_e::UrlLink) << 0;
    // The escaped quote does not end the string, so the brace after it is still string content.
    // The object ends after b" and leaves "c".
    QTest::newRow("escaped quote and brace in a string") << R"({"type":"local","n":"a\"}b"}c)" << "c"
                                                         << int(MySrcType_e::Local) << 0;
    // no UTF-8 form: refused, never read as the text with "?" that it would be written as
    QTest::newRow("a lone surrogate in the text") << QStringLiteral(R"({"type":"local"}/m/a)") + QChar(0xD800) + ".mp3"
                                                  << "" << undef << 0;
    // The refusal covers the whole text: the kind "local" is dropped together with the source.
    QTest::newRow("a lone surrogate in the object")
        << QStringLiteral(R"({"type":"local","n":")") + QChar(0xDC00) + QStringLiteral(R"("}/m/a.mp3)") << "" << undef
        << 0;
    QTest::newRow("a bare text ending in a high surrogate") << QStringLiteral("/m/a") + QChar(0xD83C) << "" << undef
                                                            << 0;
}

void SrcTest::edgeTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, src);
    QFETCH(int, kind);
    QFETCH(int, severe);
    LogCapture logs;
    const auto s = MySrcPlain_c::fromString(text);
    QCOMPARE(s.src, src);
    QCOMPARE(int(s.info->type), kind);
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("Json解析错误")), severe);
}

void SrcTest::bracesInInfoFieldsReadBackEqual()
{
    // The last case is a null string. Qt compares it equal to an empty one, so the check on path
    // holds either way.
    for (const QString &path : {QStringLiteral("/music/a}b.mp3"), QStringLiteral("/{x}/\"q\"/\\}.flac"),
                                QStringLiteral("}}}{{"), QString()}) {
        MySrc_c<PathInfo> s;
        s.src = QStringLiteral("12");
        // Needed for path to be written: with an Undefined kind toString gives the bare source and
        // the record's fields are not stored.
        s.info->type = MySrcType_e::MyId;
        s.info->path = path;
        const QString text = s.toString();
        const auto back = MySrc_c<PathInfo>::fromString(text);
        QCOMPARE(back.info->path, path);
        QCOMPARE(back.src, QStringLiteral("12"));
        QVERIFY(back == s);
        QCOMPARE(back.toString(), text);
    }
}

void SrcTest::equalityComparesFieldsNotHashes()
{
    MySrc_c<PathInfo> a(QStringLiteral("x"), PathInfo{});
    a.info->type = MySrcType_e::Webdav;
    a.info->path = QStringLiteral("/a");
    MySrc_c<PathInfo> b = a; // a copy holds its own record
    b.info->path = QStringLiteral("/b");
    // Source and kind are the same; path is the one difference.
    QVERIFY(!(a == b));
    QCOMPARE(a.info->path, QStringLiteral("/a"));
    // a plain locator equals another plain one of the same kind and text
    MySrcPlain_c p(QStringLiteral("x"), MySrcInfo_c(MySrcType_e::Webdav));
    MySrcPlain_c q(QStringLiteral("x"), MySrcInfo_c(MySrcType_e::Webdav));
    QVERIFY(p == q);
    QVERIFY(!(p == a)); // a record with more fields is not the bare kind
    q.info->type = MySrcType_e::Local;
    QVERIFY(!(p == q));
}

void SrcTest::toStringFollowsChanges()
{
    // The text has to be built from the current fields on each call. One kept from the first call
    // would still name a.mp3 after src changes.
    MySrcPlain_c s(QStringLiteral("D:/a.mp3"), MySrcInfo_c(MySrcType_e::Local));
    QCOMPARE(s.toString(), QStringLiteral(R"({"type":"local"}D:/a.mp3)"));
    s.src = QStringLiteral("D:/b.mp3");
    QCOMPARE(s.toString(), QStringLiteral(R"({"type":"local"}D:/b.mp3)"));
    s.info->type = MySrcType_e::Undefined;
    QCOMPARE(s.toString(), QStringLiteral("D:/b.mp3"));
    QCOMPARE(MySrcPlain_c().toString(), QString());
}

// What is read writes back to the same text, and what is written reads back to
// the same locator, whatever the text looks like.
void SrcTest::textsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("src");
    const int undef = int(MySrcType_e::Undefined);
    // The source itself starts with something that reads as a typed object. The empty kind in
    // front shields it: without that prefix the rest would read back as a Local locator with
    // source "x".
    QTest::newRow("empty kind before a typed object")
        << R"({"type":""}{"type":"local"}x)" << undef << R"({"type":"local"}x)";
    QTest::newRow("empty kind before an empty kind") << R"({"type":""}{"type":""}x)" << undef << R"({"type":""}x)";
    QTest::newRow("typed object before a typed object")
        << R"({"type":"link"}{"type":"local"}x)" << int(MySrcType_e::UrlLink) << R"({"type":"local"}x)";
    // No shield is needed here, because {"a":1} has no kind and is kept as source text anyway.
    QTest::newRow("an object that is no info") << R"({"a":1}x)" << undef << R"({"a":1}x)";
    QTest::newRow("bare") << "x{" << undef << "x{";
}

void SrcTest::textsRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, src);
    const auto read = MySrcPlain_c::fromString(text);
    QCOMPARE(int(read.info->type), kind);
    QCOMPARE(read.src, src);
    QCOMPARE(read.toString(), text);
    // and the same locator built by hand
    const MySrcPlain_c made(src, MySrcInfo_c(MySrcType_e(kind)));
    const auto back = MySrcPlain_c::fromString(made.toString());
    QCOMPARE(back.src, src);
    QCOMPARE(int(back.info->type), kind);
    QCOMPARE(made.toString(), text);
    QCOMPARE(QString::fromUtf8(made.toUtf8()), text);
}

void SrcTest::movedFromHasInfo()
{
    MySrc_c<PathInfo> a(QStringLiteral("x"), PathInfo{});
    a.info->type = MySrcType_e::Local;
    MySrc_c<PathInfo> b(std::move(a));
    // A moved-from locator still has a record, so calls that go through info do not meet a null
    // pointer.
    QVERIFY(a.info);
    QCOMPARE(a.toString(), a.src); // usable: an empty kind writes the bare text
    MySrc_c<PathInfo> c;
    c = std::move(b);
    QVERIFY(b.info);
    // The kind survived both moves, and path is written even though it is empty.
    QCOMPARE(c.toString(), QStringLiteral(R"({"type":"local","path":""}x)"));
    (void)b.toString();
}

void SrcTest::typeTexts()
{
    // No text at all gives no kind, while an empty text is the valid kind Undefined.
    QCOMPARE(MySrcTypeStr_e::toType(std::optional<QString>()), std::nullopt);
    QCOMPARE(MySrcTypeStr_e::toType(QStringLiteral("")).value(), MySrcType_e::Undefined);
    QCOMPARE(MySrcTypeStr_e::toType(QStringLiteral("localcacheid")), std::nullopt); // case matters
    QCOMPARE(MySrcTypeStr_e::logName(MySrcType_e::Local), QStringLiteral("MySrcType_e.Local"));
}


WVN_TEST_MAIN(SrcTest)
#include "src_test.moc"
