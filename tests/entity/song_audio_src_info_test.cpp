// test-label: records
#include "entity/lyric_entity.h"
#include "entity/song_audio_src_info.h"
#include "quillon/util/logger.h"
#include "quillon/util/src_image.h"
#include "support/test_support.h"

using Q = MyAudioQuality_e;

namespace {

// Builds sources whose text is their position, so a test can tell which one was picked even when
// qualities repeat: (SQ, HQ, HQ) gets the texts 0, 1 and 2.
QList<SongAudioSrc_c> withQualities(const QList<Q> &qualities)
{
    QList<SongAudioSrc_c> list;
    for (qsizetype i = 0; i < qualities.size(); ++i) {
        SongAudioSrcInfo_c info(MySrcType_e::UrlLink);
        info.quality = qualities[i];
        list << SongAudioSrc_c(QString::number(i), info);
    }
    return list;
}

} // namespace

// Tests the audio and video source records: their quality choice, their JSON and their text form,
// which is the info as JSON followed directly by the source text. A slot ending in _data fills the
// table for the slot of the same name.
class SongAudioSrcInfoTest : public QObject {
    Q_OBJECT
private slots:
    void qualityTable();
    void switchQuality_data();
    void switchQuality();
    void qualityFromBitRate();
    void videoPicksHighestBitRate();
    void audioInfoJson();
    void cachedTextFollowsEveryChange_data();
    void cachedTextFollowsEveryChange();
    void infoReading_data();
    void infoReading();
    void refusedKindsKeepTheirText_data();
    void refusedKindsKeepTheirText();
    void addInfosHelpers();
    void videoInfoJson();
};

void SongAudioSrcInfoTest::qualityTable()
{
    struct Row {
        Q q;
        int code;
        const char *name;
        QString view;
    };
    const QList<Row> rows {{Q::Undefined, 0, "undefined", u"未知"_qs}, {Q::Lower, 1, "lower", u"尽量低"_qs},
        {Q::Standard, 10, "standard", u"标准"_qs}, {Q::HQ, 20, "hq", u"HQ"_qs}, {Q::SQ, 30, "sq", u"SQ"_qs},
        {Q::Hifi, 40, "hires", u"HiRes"_qs}, {Q::Upper, 100, "upper", u"尽量高"_qs}};
    // Checks the codes in both directions, because the JSON of a source holds the code and not the
    // name: HQ is written as 20 and has to be read back as HQ.
    for (const auto &r : rows) {
        QCOMPARE(MyAudioQuality_c::toCode(r.q), r.code);
        QCOMPARE(MyAudioQuality_c::toEnum(r.code), std::optional(r.q));
        QCOMPARE(MyAudioQuality_c::toName(r.q), QString::fromLatin1(r.name));
        QCOMPARE(MyAudioQuality_c::toViewName(r.q), r.view);
    }
    // A code between two known ones is not rounded to a neighbour: 25 lies between HQ and SQ and
    // gives no value.
    QVERIFY(!MyAudioQuality_c::toEnum(25));
    QCOMPARE(MyAudioQuality_c::logName(Q::Hifi), u"MyAudioQuality_e.Hifi"_qs);
    // The result is the difference of the codes, 30 - 20 = 10, so its sign gives the order and
    // zero means the same quality.
    QCOMPARE(MyAudioQuality_c::compareTo(Q::SQ, Q::HQ), 10);
    QCOMPARE(MyAudioQuality_c::compareTo(Q::HQ, Q::HQ), 0);
}

void SongAudioSrcInfoTest::switchQuality_data()
{
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QList<Q>>("qualities");
    QTest::addColumn<int>("picked"); // position in the list, -1 for none
    const auto row = [](const char *name, Q wanted, QList<Q> qs, int picked) {
        QTest::newRow(name) << int(wanted) << qs << picked;
    };
    // a source of exactly the wanted quality wins
    row("HQ from (Standard, HQ): the HQ", Q::HQ, {Q::Standard, Q::HQ}, 1);
    row("HQ from (Standard, HQ, HQ): the first HQ", Q::HQ, {Q::Standard, Q::HQ, Q::HQ}, 1);
    row("HQ from (SQ, Standard, HQ): the HQ", Q::HQ, {Q::SQ, Q::Standard, Q::HQ}, 2);
    // otherwise the last above the wanted one, else the first
    row("HQ from (Standard, SQ, Hifi): the last above", Q::HQ, {Q::Standard, Q::SQ, Q::Hifi}, 2);
    // Nothing reaches Hifi (40), so the first source is taken, although SQ (30) at position 1
    // would be nearer than HQ (20).
    row("Hifi from (HQ, SQ): the first", Q::Hifi, {Q::HQ, Q::SQ}, 0);
    row("Standard from (Lower, Undefined): the first", Q::Standard, {Q::Lower, Q::Undefined}, 0);
    // Undefined is not looked up as an exact match: the Undefined source at position 1 is passed
    // over for the first in the list.
    row("Undefined: the first", Q::Undefined, {Q::SQ, Q::Undefined, Q::Hifi}, 0);
    row("Undefined ignores an Undefined source", Q::Undefined, {Q::SQ, Q::Undefined}, 0);
    // Upper asks for the best quality present, and the first of equals wins: SQ stands at 1 and 2,
    // so 1 is picked.
    row("Upper from (HQ, SQ, SQ): the first SQ", Q::Upper, {Q::HQ, Q::SQ, Q::SQ}, 1);
    row("Upper ignores an Upper source", Q::Upper, {Q::Upper, Q::Hifi}, 0);
    // Lower is the mirror of Upper: Standard (10) is the lowest present, at 1 and 2, and the
    // earlier one is picked.
    row("Lower from (SQ, Standard, Standard): the first Standard", Q::Lower, {Q::SQ, Q::Standard, Q::Standard}, 1);
    row("empty list", Q::HQ, {}, -1);
}

void SongAudioSrcInfoTest::switchQuality()
{
    QFETCH(int, wanted);
    QFETCH(QList<Q>, qualities);
    QFETCH(int, picked);
    const auto list = withQualities(qualities);
    const auto pick = MyAudioQuality_c::switchQuality(Q(wanted), list);
    // An empty list yields no pick, so the row has to end here, before the source is dereferenced.
    if (picked < 0) {
        QVERIFY(!pick);
        return;
    }
    QVERIFY(pick);
    QCOMPARE(pick->src, QString::number(picked));
}

void SongAudioSrcInfoTest::qualityFromBitRate()
{
    // The limits count in units of 1024 and differ in which side they belong to: 1411 * 1024 is
    // already Hifi and one bit less is SQ, whereas 320 * 1024 is still HQ and one bit more is SQ.
    QCOMPARE(MyAudioQuality_c::fromBitRate(1411 * 1024), Q::Hifi);
    QCOMPARE(MyAudioQuality_c::fromBitRate(1411 * 1024 - 1), Q::SQ);
    QCOMPARE(MyAudioQuality_c::fromBitRate(320 * 1024), Q::HQ);
    QCOMPARE(MyAudioQuality_c::fromBitRate(320 * 1024 + 1), Q::SQ);
    QCOMPARE(MyAudioQuality_c::fromBitRate(128 * 1024), Q::Standard);
    // Without a size or a duration there is no bit rate to work out, so the quality stays
    // Undefined; a zero duration must not end up as a divisor.
    QCOMPARE(MyAudioQuality_c::getQuality_bySizeDur(0, 60000), Q::Undefined);
    QCOMPARE(MyAudioQuality_c::getQuality_bySizeDur(8000000, 0), Q::Undefined);
    // 9.6 MB in four minutes is 320 000 bit/s, which is 312.5 by 1024: HQ
    QCOMPARE(MyAudioQuality_c::getQuality_bySizeDur(9600000LL * 8, 240000), Q::HQ);
    // The size is given in bits and the duration in milliseconds: 320 000 000 bits in 200 seconds
    // are 1 600 000 bit/s, which is 1562.5 by 1024 and so above the 1411 of Hifi.
    QCOMPARE(MyAudioQuality_c::getQuality_bySizeDur(40000000LL * 8, 200000), Q::Hifi);
}

void SongAudioSrcInfoTest::videoPicksHighestBitRate()
{
    QList<SongVideoSrc_c> list;
    // The sources get the texts 0 to 3 from the length of the list so far, with the rates 1000,
    // none, 3000 and 3000.
    for (const std::optional<double> b :
        {std::optional(1000.0), std::optional<double>(), std::optional(3000.0), std::optional(3000.0)}) {
        SongVideoSrcInfo_c info(MySrcType_e::Bili);
        info.bitrate = b;
        list << SongVideoSrc_c(QString::number(list.size()), info);
    }
    // A source without a bit rate does not win, and of the two with 3000 the earlier one, 2, is
    // taken.
    QCOMPARE(MyVideoQuality_c::switchQuality(list)->src, u"2"_qs);
    QVERIFY(!MyVideoQuality_c::switchQuality({}));
    QCOMPARE(MyVideoQuality_c::qualityToName(), u"upper"_qs);
}

void SongAudioSrcInfoTest::audioInfoJson()
{
    const SongAudioSrcInfo_c info(MySrcType_e::Local, 1024, 60000, Q::HQ);
    // Fields without a value, such as the hashes and the file name, are left out, while addInfos
    // is written as a text that itself holds a JSON list, hence the quotes around the brackets.
    QCOMPARE(JsonHelper::dump(info.toJson()),
        uR"({"type":"local","size":1024,"duration":60000,"quality":20,"addInfos":"[]"})"_qs);
    const SongAudioSrc_c src(u"D:/a.mp3"_qs, info);
    const auto back = SongAudioSrc_c::fromString(src.toString());
    QVERIFY(back == src);
    QCOMPARE(back.hashCode(), src.hashCode());
    // A record with nothing set writes an empty object, without even the addInfos text.
    QCOMPARE(JsonHelper::dump(SongAudioSrcInfo_c().toJson()), u"{}"_qs);

    // equality compares fields: records that differ only where the hash does not look are not equal
    SongAudioSrcInfo_c a(MySrcType_e::Local);
    SongAudioSrcInfo_c b(MySrcType_e::Local);
    // The field now holds a null text, which is not the same as holding no value, so the two
    // records must differ.
    a.hash_md5 = QString();
    QVERIFY(!(a == b));
    // The record's type counts as well: an audio info and a plain info of the same kind are not
    // equal.
    QVERIFY(!(SongAudioSrcInfo_c(MySrcType_e::Local) == MySrcInfo_c(MySrcType_e::Local)));
}

// A text form built once is reused until anything changes, even a change that keeps
// the sum of the fields' hashes (two values swapped, extra values reordered).
void SongAudioSrcInfoTest::cachedTextFollowsEveryChange_data()
{
    QTest::addColumn<int>("change");
    // The position of a name is the case number in the switch of the test, so names and cases have
    // to be kept in the same order.
    const QStringList changes{u"size and duration swapped"_qs, u"extra values reordered"_qs,
        u"hashes swapped"_qs, u"file name and drive id swapped"_qs, u"quality"_qs, u"kind"_qs, u"text"_qs,
        u"through a shared info record"_qs, u"video height and width swapped"_qs, u"lyric offset -0.0"_qs};
    for (int i = 0; i < changes.size(); ++i)
        QTest::newRow(qPrintable(changes[i])) << i;
}

void SongAudioSrcInfoTest::cachedTextFollowsEveryChange()
{
    QFETCH(int, change);
    // Values that get swapped below must differ from each other, such as size 1 and duration 2;
    // with equal ones a swap would change nothing and the final count would fail.
    SongAudioSrcInfo_c info(MySrcType_e::Local, 1, 2, Q::HQ, u"f"_qs, u"g"_qs, u"m"_qs, u"n"_qs);
    info.addInfos = QStringList{u"1"_qs, u"2"_qs};
    SongAudioSrc_c audio(u"a.mp3"_qs, info);
    SongVideoSrcInfo_c videoInfo(MySrcType_e::UrlLink);
    videoInfo.height = 720;
    videoInfo.width = 1280;
    SongVideoSrc_c video(u"v"_qs, videoInfo);
    MySrc_c<SongAppendLyricInfo_c> lyric(u"5"_qs, SongAppendLyricInfo_c(MySrcType_e::MyId, 0.0));
    // The texts have to be built before the change: this fills the caches, and without it an
    // outdated text could not show up afterwards.
    const QString before[] = {audio.toString(), video.toString(), lyric.toString()};
    switch (change) {
    case 0: std::swap(audio.info->size, audio.info->duration); break;
    case 1: std::swap(audio.info->addInfos[0], audio.info->addInfos[1]); break;
    case 2: std::swap(audio.info->hash_md5, audio.info->hash_sha1); break;
    case 3: std::swap(audio.info->fileName, audio.info->appInfo1); break;
    case 4: audio.info->quality = Q::SQ; break;
    case 5: audio.info->type = MySrcType_e::UrlLink; break;
    case 6: audio.src = u"b.mp3"_qs; break;
    case 7: {
        // The image locator points to the same info record as the audio source, so a kind set
        // through it must also appear in the text of audio, which has no part in the assignment.
        auto shared = MySrcImage_c::fromMySrc(audio);
        (void)shared.toString();
        shared.info->type = MySrcType_e::UrlLink;
        break;
    }
    case 8: std::swap(video.info->height, video.info->width); break;
    // 0.0 and -0.0 compare equal as numbers but are written differently, so a cache that checked
    // its values with a plain comparison would keep the old text.
    case 9: lyric.info->offset = -0.0; break;
    }
    // a fresh locator of the same values has nothing cached
    const QString after[] = {audio.toString(), video.toString(), lyric.toString()};
    const QString fresh[] = {SongAudioSrc_c(audio.src, *audio.info).toString(),
        SongVideoSrc_c(video.src, *video.info).toString(), MySrc_c<SongAppendLyricInfo_c>(lyric.src, *lyric.info).toString()};
    int changed = 0;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(after[i], fresh[i]);
        changed += after[i] != before[i];
    }
    // A change touches one of the three locators: swapping height and width, for example, alters
    // the video text and must leave the audio and lyric texts as they were.
    QCOMPARE(changed, 1);
    // The UTF-8 form is asked for separately, since it has to follow the change just as the text
    // does.
    QCOMPARE(audio.toUtf8(), SongAudioSrc_c(audio.src, *audio.info).toUtf8());
}

void SongAudioSrcInfoTest::infoReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("quality");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QStringList>("addInfos");
    QTest::addColumn<int>("severe");
    // 25 is no known code, which gives Undefined without a log record. The missing size reads as
    // -1.
    QTest::newRow("unknown quality code")
        << R"({"type":"local","quality":25})" << int(Q::Undefined) << qint64(-1) << QStringList() << 0;
    QTest::newRow("addInfos as text") << R"({"type":"bili","size":5,"quality":30,"addInfos":"[\"3\",\"x\"]"})"
                                      << int(Q::SQ) << qint64(5) << QStringList {"3", "x"} << 0;
    // A real list is accepted as well as the text form that the writer produces, with the same
    // result.
    QTest::newRow("addInfos as a list") << R"({"type":"bili","size":5,"quality":30,"addInfos":["3","x"]})" << int(Q::SQ)
                                        << qint64(5) << QStringList {"3", "x"} << 0;
    // A number is ignored silently, in contrast to the last row, where a text that parses to
    // something other than a list is logged.
    QTest::newRow("addInfos a number: none")
        << R"({"type":"bili","addInfos":7})" << int(Q::Undefined) << qint64(-1) << QStringList() << 0;
    // Reading stops at the 4, so "3" is kept and "5" is lost, but the quality of 20 in the same
    // record is still taken.
    QTest::newRow("addInfos broken midway: logged, read so far")
        << R"({"type":"bili","quality":20,"addInfos":["3",4,"5"]})" << int(Q::HQ) << qint64(-1) << QStringList {"3"}
        << 1;
    QTest::newRow("addInfos text not a list")
        << R"({"type":"bili","addInfos":"{}"})" << int(Q::Undefined) << qint64(-1) << QStringList() << 1;
}

void SongAudioSrcInfoTest::infoReading()
{
    QFETCH(QString, text);
    QFETCH(int, quality);
    QFETCH(qint64, size);
    QFETCH(QStringList, addInfos);
    QFETCH(int, severe);
    LogCapture log;
    // The source text follows the closing brace directly, so the reader has to find the end of the
    // JSON itself and leave exactly BV1 as the source.
    const auto src = SongAudioSrc_c::fromString(text + u"BV1"_qs);
    QCOMPARE(src.src, u"BV1"_qs);
    QCOMPARE(int(src.info->quality), quality);
    QCOMPARE(src.info->size, size);
    QCOMPARE(src.info->addInfos, addInfos);
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"json['addInfos']解析失败"_qs), severe);
    // The log has a first record to look at just in the rows that expect a failure.
    if (severe)
        QCOMPARE(log.records.first().loggerName, u"PlaylistStore"_qs);
}

void SongAudioSrcInfoTest::refusedKindsKeepTheirText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("severe");
    // For this kind the JSON in front is not split off: the whole text, braces included, becomes
    // the source, and nothing is logged.
    QTest::newRow("mylink carries no info") << R"({"type":"mylink","size":1}https://my/a.mp3)" << 0;
    QTest::newRow("localCache carries no info") << R"({"type":"localCache"}/cache/a)" << 0;
    // Here the kind is known but size is a text, so the info is given up with one log record and
    // the whole input is kept as the source.
    QTest::newRow("wrong type after a known kind") << R"({"type":"local","size":"big"}D:/a.mp3)" << 1;
}

void SongAudioSrcInfoTest::refusedKindsKeepTheirText()
{
    QFETCH(QString, text);
    QFETCH(int, severe);
    LogCapture log;
    const auto src = SongAudioSrc_c::fromString(text);
    QCOMPARE(src.src, text);
    // Counted before the readings below, which parse the same text again and could log once more.
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"Json解析错误"_qs), severe);
    // written again it is the same text, however often it is saved
    QCOMPARE(src.toString(), text);
    // Reading and writing a second time must not put another JSON prefix in front, or the text
    // would grow with each save.
    QCOMPARE(SongAudioSrc_c::fromString(src.toString()).toString(), text);
    // the same holds for a video source
    QCOMPARE(SongVideoSrc_c::fromString(text).toString(), text);
}

void SongAudioSrcInfoTest::addInfosHelpers()
{
    SongAudioSrcInfo_c info(MySrcType_e::Bili);
    // With no extra values yet, the item is appended; once there are some, the call below replaces
    // the first and leaves those behind it, so (1, b) becomes (2, b).
    info.setAddInfoItem(u"1"_qs);
    QCOMPARE(info.addInfos, QStringList {u"1"_qs});
    info.addInfos << u"b"_qs;
    info.setAddInfoItem(u"2"_qs);
    QCOMPARE(info.addInfos, (QStringList {u"2"_qs, u"b"_qs}));

    SongAudioSrcInfo_c h(MySrcType_e::Local);
    // A null text is a value in the field but does not count as a hash; either of the two hashes
    // with real text is enough.
    h.hash_md5 = QString();
    QVERIFY(!h.hasHash());
    h.hash_sha1 = u"ab"_qs;
    QVERIFY(h.hasHash());

    const QList<SongAudioSrc_c> list {SongAudioSrc_c(u"a"_qs, info)};
    // The info records have to be copied along with the list: the 9 written into the copy must not
    // replace the 2 in the source.
    auto copies = SongAudioSrcInfo_c::copySrcList(list);
    copies[0].info->addInfos[0] = u"9"_qs;
    QCOMPARE(list[0].info->addInfos[0], u"2"_qs);
}

void SongAudioSrcInfoTest::videoInfoJson()
{
    SongVideoSrcInfo_c v(MySrcType_e::Bili);
    v.width = 1920;
    v.size = 10;
    // Unlike the audio record, the video record writes its unset fields as null. The width is kept
    // as a real number, so 1920 comes out as 1920.0, while size stays whole.
    QCOMPARE(JsonHelper::dump(v.toJson()),
        uR"({"type":"bili","size":10,"duration":null,"bitrate":null,"height":null,"width":1920.0,"fps":null,"add_biliPage":null})"_qs);
    const SongVideoSrc_c src(u"u"_qs, v);
    QVERIFY(SongVideoSrc_c::fromString(src.toString()) == src);
    // a whole number given for a real reads as the real
    const auto read = SongVideoSrc_c::fromString(uR"({"type":"bili","height":720}u)"_qs);
    QCOMPARE(*read.info->height, 720.0);
    // A field missing from the JSON stays without a value and does not become zero.
    QVERIFY(!read.info->width);
}

WVN_TEST_MAIN(SongAudioSrcInfoTest)
#include "song_audio_src_info_test.moc"
