// test-label: records
#include "entity/lyric_entity.h"
#include "quillon/util/logger.h"
#include "support/test_support.h"

#include <QCryptographicHash>

// Checks how lyrics, lyric records and a song's link to its lyric turn into text and back. A lyric
// is a tag map with its lines kept apart; when written, both share one JSON object, with the lines
// under lrc. A record's text can leave the lyric out, so the record test puts it back by hand
// before comparing. An unreadable record text gives a default record, while a broken src costs
// just the lyric.
class LyricEntityTest : public QObject {
    Q_OBJECT
private slots:
    void parsedLyricReading_data();
    void parsedLyricReading();
    void parsedLyricWriting();
    void lyricRecord();
    void lyricRecordErrors();
    void binding_data();
    void binding();
    void sourceTypes();
};

// lrc may be an array or a text that holds one; an empty text or a number gives no lines. Whatever
// its form, lrc is kept out of the tag map.
void LyricEntityTest::parsedLyricReading_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("tags"); // the tag map as written
    QTest::addColumn<QString>("lines"); // "time content" per line, joined by "|"
    QTest::newRow("tag and lines as the text of an empty array") << R"({"ti":"晴天","lrc":"[]"})"
                                                                 << R"({"ti":"晴天"})"
                                                                 << "";
    QTest::newRow("only an empty text under lrc") << R"({"lrc":""})"
                                                  << "{}"
                                                  << "";
    QTest::newRow("a number under lrc") << R"({"lrc":5,"a":1})"
                                        << R"({"a":1})"
                                        << "";
    QTest::newRow("empty map") << "{}"
                               << "{}"
                               << "";
    // Lines keep the given order, 3 before 1.5. A time given as the text "3" is not converted but
    // reads as 0, and an empty object gives time 0 with empty content, hence the trailing space in
    // "0 ".
    QTest::newRow("lines in given order, times as reals")
        << R"({"ar":"周杰伦","lrc":[{"time":3,"content":"b"},{"time":1.5,"content":"a"},{"time":"3"},{}]})"
        << R"({"ar":"周杰伦"})"
        << "3 b|1.5 a|0 |0 ";
    QTest::newRow("lines as JSON text") << R"({"lrc":"[{\"time\":-1,\"content\":\"x\"}]"})"
                                        << "{}"
                                        << "-1 x";
}

void LyricEntityTest::parsedLyricReading()
{
    QFETCH(QString, json);
    QFETCH(QString, tags);
    QFETCH(QString, lines);
    const auto lyric = LyricSrcEntity_c::fromJson(JsonHelper::parse(json));
    QCOMPARE(JsonHelper::dump(lyric.data), tags);
    QStringList got;
    for (const auto &l : lyric.lrc)
        got << QString::number(l.time) + u' ' + l.content;
    QCOMPARE(got.join(u'|'), lines);
}

void LyricEntityTest::parsedLyricWriting()
{
    // The stale lrc tag has to give way to the real lines. It sits between ti and by here, but the
    // lines are written last, after by.
    LyricSrcEntity_c lyric(Json {{"ti", "t"}, {"lrc", "stale"}, {"by", "me"}});
    lyric.lrc << LyricSrcItemEntity_c {1, u"一"_qs} << LyricSrcItemEntity_c {-1, u""_qs};
    const QString text = lyric.toJsonStr();
    QCOMPARE(text, uR"({"ti":"t","by":"me","lrc":[{"time":1.0,"content":"一"},{"time":-1.0,"content":""}]})"_qs);
    QCOMPARE(LyricEntity_c::src_fromJsonStr(text).toJsonStr(), text);
    // a line of the wrong type fails the reader
    QVERIFY_THROWS_EXCEPTION(std::exception, LyricSrcEntity_c::fromJson(Json::parse(R"({"lrc":[1]})")));
    // A content of the wrong type throws, unlike a time of the wrong type, which the table above
    // reads as 0.
    QVERIFY_THROWS_EXCEPTION(std::exception, LyricSrcEntity_c::fromJson(Json::parse(R"({"lrc":[{"content":2}]})")));
    // The hash is MD5 over the UTF-8 bytes of the written text, so a change of key order or number
    // form would change the hash of an unchanged lyric.
    QCOMPARE(LyricEntity_c::getLrcHash(lyric),
        QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()));
}

void LyricEntityTest::lyricRecord()
{
    LyricEntity_c r;
    r.lrcid = 4242;
    r.uid = 7;
    r.copyright = 20;
    r.access = 100;
    r.type = 110;
    r.name = u"晴天"_qs;
    // src_info is stored as JSON text inside JSON, and its src_position is a text inside that,
    // which is why the innermost quotes are escaped twice in the expected text.
    r.src_info = LyricSrcInfo_c(MySrcType_e::Webdav, uR"({"type":"myid","path":"/a.lrc"}12)"_qs);
    r.src.lrc << LyricSrcItemEntity_c {1, u"x"_qs};
    r.srcAvailable = true;
    r.lasted_time = 1700000000000;
    const QString text = r.toJsonStr_noSrc();
    QCOMPARE(text,
        uR"({"lrcid":4242,"uid":7,"copyright":20,"state":-1,"access":100,"type":110,"name":"晴天","artist":"","depict":"","love":0,"used":0,"infoAvailable":false,"src_info":"{\"type\":\"webdav\",\"src_position\":\"{\\\"type\\\":\\\"myid\\\",\\\"path\\\":\\\"/a.lrc\\\"}12\"}","src_hash":null,"srcAvailable":true,"from_action":-1,"islove":false,"isused":false,"created_time":null,"lasted_time":1700000000000})"_qs);
    LyricEntity_c back = LyricEntity_c::fromJsonStr(text);
    QVERIFY(back.src.lrc.isEmpty());
    // toJsonStr_noSrc leaves the lyric out, so it is put back by hand before the records can
    // compare equal.
    back.src = r.src;
    QVERIFY(back == r);

    // the text is read from a service record too
    Json service = JsonHelper::parse(text);
    service["src"] = r.src.toJson();
    QVERIFY(LyricEntity_c::fromJson(service) == r);

    const LyricEntity_c copy = r.copyWith();
    // copyWith without arguments is not a plain copy: access goes from 100 to 200.
    QCOMPARE(copy.access, 200);
    QVERIFY(copy.src == r.src);
    QVERIFY(copy.src_info == r.src_info);
}

void LyricEntityTest::lyricRecordErrors()
{
    // One capture serves the whole slot. The three counted messages differ, two of them by just a
    // space after json, so each count stays at 1 without clearing the log.
    LogCapture log;
    const auto bad = LyricEntity_c::fromJsonStr(u"not json"_qs);
    QCOMPARE(bad.lrcid, -1);
    QCOMPARE(bad.access, -1);
    QVERIFY(bad.src.lrc.isEmpty());
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"json 解析错误"_qs), 1);
    QCOMPARE(log.records.last().loggerName, u"LyricStore"_qs);
    QCOMPARE(LyricEntity_c::fromJsonStr(uR"({"lrcid":"1"})"_qs).lrcid, -1);

    // a broken lyric text leaves the record readable
    const auto r = LyricEntity_c::fromJson(Json::parse(R"({"lrcid":5,"src":{"lrc":[3]}})"));
    QCOMPARE(r.lrcid, 5);
    QVERIFY(r.src.lrc.isEmpty());
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"json['src'] 解析错误"_qs), 1);

    QVERIFY(LyricEntity_c::src_fromJsonStr(std::nullopt).lrc.isEmpty());
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"json解析错误"_qs), 1);
}

// The text form is a JSON head followed directly by src, with nothing between them: offset 0.5 and
// "4242" give {"type":"myid","offset":0.5}4242. Undefined is written as an empty text, without
// even the head, so its offset is lost.
void LyricEntityTest::binding_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("offset"); // NaN for none
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("text");
    const double none = qQNaN();
    QTest::newRow("cloud lyric with offset") << int(MySrcType_e::MyId) << 0.5 << "4242"
                                             << R"({"type":"myid","offset":0.5}4242)";
    QTest::newRow("cloud lyric, whole offset") << int(MySrcType_e::MyId) << 1.0 << "1"
                                               << R"({"type":"myid","offset":1.0}1)";
    QTest::newRow("no offset is null") << int(MySrcType_e::MyId) << none << "4242"
                                       << R"({"type":"myid","offset":null}4242)";
    QTest::newRow("Undefined drops its offset") << int(MySrcType_e::Undefined) << 2.0 << ""
                                                << "";
    QTest::newRow("never a lyric") << int(MySrcType_e::Disable) << none << ""
                                   << R"({"type":"disable","offset":null})";
    QTest::newRow("local file") << int(MySrcType_e::Local) << -0.25 << "D:/a.lrc"
                                << R"({"type":"local","offset":-0.25}D:/a.lrc)";
}

void LyricEntityTest::binding()
{
    QFETCH(int, kind);
    QFETCH(double, offset);
    QFETCH(QString, src);
    QFETCH(QString, text);
    // NaN marks a row without an offset, since a plain double column has no none; it is turned
    // into an empty optional here.
    const SongLyricSrc_c b(
        src, SongAppendLyricInfo_c(MySrcType_e(kind), qIsNaN(offset) ? std::nullopt : std::optional(offset)));
    QCOMPARE(b.toString(), text);
    const auto back = SongLyricSrc_c::fromString(text);
    QCOMPARE(back.toString(), text);
    // For Undefined only the text can be compared: it is empty, so the offset of 2.0 cannot come
    // back.
    if (kind != int(MySrcType_e::Undefined))
        QVERIFY(back == b);
    const auto copy = SongAppendLyricInfo_c::copySrcItem(b);
    QVERIFY(copy == b);
    // Equal content is not enough: the copy needs its own info object, or a change made through
    // one would show in the other.
    QVERIFY(copy.info.get() != b.info.get());
}

void LyricEntityTest::sourceTypes()
{
    using L = LyricSourceType_e;
    QCOMPARE(LyricSourceType_c::tryToCacheType(L::Local), std::optional(L::Local));
    QCOMPARE(LyricSourceType_c::tryToCacheType(L::Out), std::optional(L::OutCache));
    QCOMPARE(LyricSourceType_c::toName(std::nullopt), u"『无』"_qs);
    QCOMPARE(LyricSourceType_c::toName(L::AutoMyId), u"自动匹配 • 云歌词"_qs);
    const QList<std::pair<qint64, std::optional<L>>> codes {{1, L::InnerCache}, {2, L::OutCache}, {3, L::MyId},
        {4, L::Local}, {5, L::AutoMyId}, {6, L::Disable}, {7, std::nullopt}, {8, std::nullopt}, {0, std::nullopt}};
    for (const auto &[code, kind] : codes)
        QCOMPARE(LyricSourceType_c::fromCacheCode(code), kind);
    // Writing does not mirror reading: Inner is written as 1, which reads back as InnerCache.
    QCOMPARE(LyricSourceType_c::toCacheCode(L::Inner), 1);
    QCOMPARE(LyricSourceType_c::toCacheCode(L::Out), 2);
}

WVN_TEST_MAIN(LyricEntityTest)
#include "lyric_entity_test.moc"
