// test-label: records
#include "entity/song_entity.h"
#include "entity/webdav_entity.h"
#include "quillon/util/logger.h"
#include "quillon/util/random.h"
#include "support/test_support.h"

namespace {

// Written by hand from the record formats: the info, the source lists and the
// sources themselves are JSON texts inside JSON texts.
const char kSongText[]
    = R"({"sid":12345678,"name":"晴天","artist":"周杰伦","info":"{\"name\":\"晴天\",\"artist\":\"周杰伦\",\"album\":\"叶惠美\",\"track\":3,\"listen_num\":7,\"duration\":269000,\"created_time\":0,\"lasted_time\":1700000000000,\"append_time\":1700000001000}","icon":"{\"type\":\"local\"}D:/covers/晴天.jpg","audio":"[\"{\\\"type\\\":\\\"local\\\",\\\"size\\\":31457280,\\\"duration\\\":269000,\\\"quality\\\":40,\\\"addInfos\\\":\\\"[]\\\",\\\"fileName\\\":\\\"晴天.flac\\\",\\\"hash_md5\\\":\\\"9e107d9d372bb6826bd81d3542a419d6\\\",\\\"hash_sha1\\\":\\\"2fd4e1c67a2d28fced849ee1bb76e7391b93eb12\\\"}D:/音乐/晴天.flac\",\"{\\\"type\\\":\\\"bili\\\",\\\"size\\\":-1,\\\"duration\\\":-1,\\\"quality\\\":20,\\\"addInfos\\\":\\\"[\\\\\\\"2\\\\\\\"]\\\"}BV1xx411c7mD\",\"{\\\"type\\\":\\\"webdav\\\",\\\"size\\\":-1,\\\"duration\\\":-1,\\\"quality\\\":0,\\\"addInfos\\\":\\\"[]\\\"}{\\\"type\\\":\\\"myid\\\",\\\"path\\\":\\\"/歌/a}b.mp3\\\"}12\",\"{\\\"type\\\":\\\"aliDrive\\\",\\\"size\\\":1024,\\\"duration\\\":-1,\\\"quality\\\":0,\\\"addInfos\\\":\\\"[]\\\",\\\"appInfo1\\\":\\\"drive-9f\\\"}file-77\",\"https://example.com/a.mp3\"]","video":"[\"{\\\"type\\\":\\\"bili\\\",\\\"size\\\":null,\\\"duration\\\":null,\\\"bitrate\\\":2000000.0,\\\"height\\\":1080.0,\\\"width\\\":1920.0,\\\"fps\\\":30.0,\\\"add_biliPage\\\":2}https://upos.example/v.m4s\"]","lyric":"{\"type\":\"myid\",\"offset\":0.5}4242","script":{"list":[{"type":30,"conditionlist":[{"type":100,"data":{}}],"worklist":[{"type":141,"data":{"setVolume":80}}]}]}})";

// Builds a source whose info holds just its type; size, duration and the rest keep their defaults,
// which the text shows as -1 and quality 0. Callers fill in more through the info pointer
// afterwards.
SongAudioSrc_c audioSrc(const QString &text, MySrcType_e type)
{
    return SongAudioSrc_c(text, SongAudioSrcInfo_c(type));
}

// The same song as kSongText, built through the C++ types. The two must be changed together, value
// by value. The order of the audio list matters too: the tests below reach for the webdav source
// at index 2 and the Bili source at index 1.
SongEntity_c severalKinds()
{
    SongInfoEntity_c info {.name = u"晴天"_qs,
        .artist = u"周杰伦"_qs,
        .album = u"叶惠美"_qs,
        .track = 3,
        .listen_num = 7,
        .duration = 269000,
        .created_time = 0,
        .lasted_time = 1700000000000,
        .append_time = 1700000001000};

    QList<SongAudioSrc_c> audio;
    // The one source here with a file name and both hashes. Its std::nullopt leaves an optional
    // field unset, and an unset optional writes no key at all, so the text for this source has no
    // appInfo1. Hifi is written as the number 40.
    audio << SongAudioSrc_c(u"D:/音乐/晴天.flac"_qs,
        SongAudioSrcInfo_c(MySrcType_e::Local, 31457280, 269000, MyAudioQuality_e::Hifi, u"晴天.flac"_qs, std::nullopt,
            u"9e107d9d372bb6826bd81d3542a419d6"_qs, u"2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"_qs));
    // Size and duration stay unset and appear as -1 in the text; HQ appears as 20.
    auto bili = audioSrc(u"BV1xx411c7mD"_qs, MySrcType_e::Bili);
    bili.info->quality = MyAudioQuality_e::HQ;
    // The extra values are a list of texts that is itself stored as JSON text. It sits inside the
    // info text, which sits inside the audio text, hence the three backslashes or more before its
    // quotes in the fixture.
    bili.info->setAddInfoItem(u"2"_qs);
    audio << bili;
    // The "}" in the path is there on purpose. A webdav text is an info object followed directly
    // by the id, so a reader that ended the object at the first "}" would cut the path at "/歌/a"
    // and take the rest for the id.
    const WebdavSrc_c inner(u"12"_qs, WebdavSrcInfo_c(MySrcType_e::MyId, u"/歌/a}b.mp3"_qs));
    // A webdav source nests one locator in another: the outer text is the webdav info followed by
    // the whole inner text, giving two objects in a row and then 12.
    audio << audioSrc(inner.toString(), MySrcType_e::Webdav);
    auto ali = audioSrc(u"file-77"_qs, MySrcType_e::AliDrive);
    ali.info->size = 1024;
    ali.info->appInfo1 = u"drive-9f"_qs;
    audio << ali;
    // An Undefined source is written as its bare text with no info object in front, which is why
    // the last audio entry in the fixture is just the URL.
    audio << audioSrc(u"https://example.com/a.mp3"_qs, MySrcType_e::Undefined);

    // Unlike an audio source, a video source with no size or duration writes null for them, not
    // -1. The bitrate, height, width and fps come out as floating-point numbers (1080 as 1080.0),
    // while add_biliPage stays a whole number.
    SongVideoSrcInfo_c v(MySrcType_e::Bili);
    v.bitrate = 2000000;
    v.height = 1080;
    v.width = 1920;
    v.fps = 30;
    v.add_biliPage = 2;

    // The script is written as a nested object, not as a text like info and audio. Its enum values
    // go out as numbers: Song as 30, StartPlay as 100, SetVolume as 141. The condition sets no
    // data, and the text then holds an empty object for it.
    ScriptItem_c task;
    task.type = ScriptType_e::Song;
    ScriptCondition_c start;
    start.type = ScriptConditionType_e::StartPlay;
    task.conditionlist << start;
    task.worklist << ScriptWork_c {.type = ScriptWorkType_e::SetVolume, .data = Json {{"setVolume", 80}}};

    return SongEntity_c(12345678, u"晴天"_qs, u"周杰伦"_qs, info,
        MySrcPlain_c(u"D:/covers/晴天.jpg"_qs, MySrcInfo_c(MySrcType_e::Local)), audio,
        {SongVideoSrc_c(u"https://upos.example/v.m4s"_qs, v)},
        SongLyricSrc_c(u"4242"_qs, SongAppendLyricInfo_c(MySrcType_e::MyId, 0.5)),
        ScriptEntity_c {.list = QList<ScriptItem_c> {task}});
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. As this Q_OBJECT class is declared in a .cpp, the moc file has to be included at the
// end, or the program does not link.
class SongEntityTest : public QObject {
    Q_OBJECT
private slots:
    void severalKindsWriteExactlyAndReadBack();
    void directTextIsTheDumpsBytes();
    void partlyBrokenAudioKeepsWhatWasRead();
    void readerFallbacks_data();
    void readerFallbacks();
    void listReader();
    void audioSrcToKey_data();
    void audioSrcToKey();
    void contrastAudioSrc_data();
    void contrastAudioSrc();
    void audioSrcName_data();
    void audioSrcName();
    void randSidAvoidsTakenIds();
    void copyIsDeep();
};

// Writing is checked against the hand-written text and reading against the hand-built song, each
// on its own. A plain round trip would still pass if the writer and the reader shared the same
// mistake.
void SongEntityTest::severalKindsWriteExactlyAndReadBack()
{
    const QString fixture = QString::fromUtf8(kSongText);
    const SongEntity_c song = severalKinds();
    QCOMPARE(song.toJsonStr(), fixture);

    // The capture starts before the read, so the zero records below show that a complete text is
    // read without one complaint.
    LogCapture log;
    const SongEntity_c back = SongEntity_c::fromJsonStr(fixture);
    QCOMPARE(log.records.size(), 0);
    QVERIFY(back == song);
    QCOMPARE(back.audio.size(), 5);
    QCOMPARE(back.getAudioSrcType(2), MySrcType_e::Webdav);
    // The webdav source keeps its inner locator as text, so it is parsed once more here to show
    // that the path survived with its "}".
    QCOMPARE(WebdavSrc_c::fromString(back.audio[2].src).info->path, u"/歌/a}b.mp3"_qs);
    QCOMPARE(back.audio[1].info->addInfos, QStringList {u"2"_qs});
    QCOMPARE(*back.lyric.info->offset, 0.5);
    // Writing the song that was read must give the same bytes again, which also pins the key order
    // and the number forms such as 0.5 and 1080.0.
    QCOMPARE(back.toJsonStr(), fixture);

    // the stored list, written twice (the second time from cached text forms), is the same bytes
    const QList<SongEntity_c> two {song, back};
    // The list text is the song texts joined by a bare comma between brackets, with no spaces or
    // line breaks.
    const QByteArray list = '[' + fixture.toUtf8() + ',' + fixture.toUtf8() + ']';
    QCOMPARE(SongEntity_c::listToJsonUtf8(two), list);
    QCOMPARE(SongEntity_c::listToJsonUtf8(two), list);
    QCOMPARE(SongEntity_c::listToJsonStr(two), QString::fromUtf8(list));

    // written song by song, the list is the same bytes as the whole list's value dumped,
    // before and past the point where the text is sized from its first songs
    for (int n : {0, 1, 16, 17, 40}) {
        QList<SongEntity_c> songs;
        // Each third song, from i = 0 on, is the full one and the others are short, so the sizes
        // are uneven. For n = 17 that makes six full songs (0, 3, 6, 9, 12, 15) and eleven short
        // ones.
        for (int i = 0; i < n; ++i)
            songs << (i % 3 ? SongEntity_c(i, u"歌 %1"_qs.arg(i), u"a"_qs) : song);
        QCOMPARE(SongEntity_c::listToJsonUtf8(songs), JsonHelper::dumpUtf8(SongEntity_c::listToJson(songs)));
    }
}

// The text written without the JSON value is the dump's, byte for byte, whatever the
// texts hold: escapes, control characters, text that is no UTF-16, absent fields.
void SongEntityTest::directTextIsTheDumpsBytes()
{
    // Beside the full song come a default one, with nothing set, and one with a negative id and
    // null texts, so unset fields are compared as well.
    QList<SongEntity_c> songs {severalKinds(), SongEntity_c(), SongEntity_c(-7, QString(), QString())};
    const QString awkward = u"引号\" 反斜杠\\ 制表\t 换行\n 回车\r \b\f \x01\x1f\x7f é 😀"_qs;
    SongEntity_c odd(99999999, awkward, awkward);
    // The album lies in the info text, which is JSON inside the song's JSON, so its quotes and
    // control characters are escaped twice. The name and artist set above are escaped once.
    odd.info.album = awkward;
    odd.info.track = -1;
    odd.info.duration = 0;
    // Both the path and the file name go one level deeper, into the info text of an entry of the
    // audio text, so the escapes pile up further.
    odd.audio << SongAudioSrc_c(u"/音乐/\"a\"\\b\x02.mp3"_qs,
        SongAudioSrcInfo_c(MySrcType_e::Local, 10, 20, MyAudioQuality_e::Hifi, awkward));
    odd.icon = MySrcPlain_c(awkward, MySrcInfo_c(MySrcType_e::LocalCacheId));
    songs << odd;
    // lone surrogates, at the end and inside
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    songs << SongEntity_c(1, QString(u"前"_qs) + high, QString(low) + u"后"_qs);
    // The 中 keeps the two halves apart. Side by side they would form one valid character, U+1F600,
    // and the song would no longer test unpaired surrogates.
    songs << SongEntity_c(2, QString(high) + u"中"_qs + low, QString(high));
    // The dump of the JSON value is the reference here, so a difference points at the direct
    // writer.
    for (const SongEntity_c &song : std::as_const(songs))
        QCOMPARE(song.toJsonUtf8(), JsonHelper::dumpUtf8(song.toJson()));
    // The loop would also pass if both writers were wrong in the same way; this ties the direct
    // one to the hand-written text.
    QCOMPARE(severalKinds().toJsonUtf8(), QByteArray(kSongText));
}

// The sources are read in order and reading ends at the first entry that is not a text. The number
// 5 is third, so the two before it are kept, and D:/c.mp3 after it is lost although it is well
// formed.
void SongEntityTest::partlyBrokenAudioKeepsWhatWasRead()
{
    Json j {{"sid", 1}, {"name", "a"}, {"audio", R"(["{\"type\":\"local\"}D:/a.mp3","D:/b.mp3",5,"D:/c.mp3"])"}};
    LogCapture log;
    const SongEntity_c song = SongEntity_c::fromJson(j);
    QCOMPARE(song.audio.size(), 2);
    QCOMPARE(song.audio[0].src, u"D:/a.mp3"_qs);
    QCOMPARE(song.audio[1].src, u"D:/b.mp3"_qs);
    // The failure is logged once for the whole audio text, not once for each entry that was lost.
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"json 解析错误"_qs), 1);
    QCOMPARE(log.records.first().loggerName, u"PlaylistStore"_qs);
    // The last part of the logged message is the raw audio text, so the log still holds the
    // entries that the song lost.
    QCOMPARE(log.records.first().content.msg->last(), QString::fromStdString(j["audio"].get<std::string>()));
}

// Absent and null fields, and an empty audio text, count as "not given": they take defaults and
// log nothing. A value of the wrong type or a text that does not parse logs one error.
void SongEntityTest::readerFallbacks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("sid");
    QTest::addColumn<int>("audioCount");
    QTest::addColumn<QString>("infoName");
    QTest::addColumn<int>("severe");
    QTest::newRow("no audio, no sid, default info from name")
        << R"({"name":"n","artist":"a"})" << qint64(-1) << 0 << "n" << 0;
    QTest::newRow("empty audio text") << R"({"sid":3,"name":"n","audio":""})" << qint64(3) << 0 << "n" << 0;
    QTest::newRow("null audio and info") << R"({"sid":3,"name":"n","audio":null,"info":null})" << qint64(3) << 0 << "n"
                                         << 0;
    // The info is parsed apart from the song, so its failure costs just the info: the id 3 is
    // still there. The song's name fills the info only when the info is absent or null, not when
    // it is broken.
    QTest::newRow("info not JSON: empty info, not the song's name")
        << R"({"sid":3,"name":"n","info":""})" << qint64(3) << 0 << "" << 1;
    // A wrong type in one of the song's own fields drops the fields that were fine as well: the
    // name "n" is not carried into the info.
    QTest::newRow("sid as a text: every default") << R"({"sid":"3","name":"n"})" << qint64(-1) << 0 << "" << 1;
    QTest::newRow("audio not a text: every default") << R"({"sid":3,"audio":["a"]})" << qint64(-1) << 0 << "" << 1;
    QTest::newRow("not an object") << R"([1])" << qint64(-1) << 0 << "" << 1;
}

void SongEntityTest::readerFallbacks()
{
    QFETCH(QString, text);
    QFETCH(qint64, sid);
    QFETCH(int, audioCount);
    QFETCH(QString, infoName);
    QFETCH(int, severe);
    LogCapture log;
    const SongEntity_c song = SongEntity_c::fromJsonStr(text);
    QCOMPARE(song.sid, sid);
    QCOMPARE(song.audio.size(), audioCount);
    QCOMPARE(song.info.name, infoName);
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"json 解析错误"_qs), severe);
    // The two getters differ when there is no source: getAudioSrc hands out an Undefined source
    // with an empty text, so its result can be used directly, while tryGetAudioSrc returns
    // nothing.
    if (audioCount == 0) {
        const auto first = song.getAudioSrc();
        QCOMPARE(first.info->type, MySrcType_e::Undefined);
        QVERIFY(first.src.isEmpty());
        QVERIFY(song.isAudioSrcEmpty());
        QVERIFY(!song.tryGetAudioSrc());
    }
}

void SongEntityTest::listReader()
{
    LogCapture log;
    // An object in place of the array and a list with one bad song both give no list, and each
    // logs one error, which makes the two counted below.
    QVERIFY(!SongEntity_c::listFromJsonStr(u"{}"_qs));
    QVERIFY(!SongEntity_c::listFromJsonStr(uR"([{"sid":1},{"sid":"x"}])"_qs)); // one bad song loses the list
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"json 解析错误"_qs), 2);
    // An empty array is a successful read of zero songs, distinct from the missing result of a
    // failed read.
    QCOMPARE(SongEntity_c::listFromJsonStr(u"[]"_qs)->size(), 0);
    const QList<SongEntity_c> songs {severalKinds(), SongEntity_c(7, u"b"_qs, u"c"_qs)};
    QVERIFY(*SongEntity_c::listFromJsonStr(SongEntity_c::listToJsonStr(songs)) == songs);
}

// The expected keys are fixed literals, so a change in how a key is put together, even one that
// stays consistent with itself, fails here.
void SongEntityTest::audioSrcToKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("extra"); // appInfo1 for AliDrive, the first extra value for Bili
    QTest::addColumn<QString>("key");
    const int local = int(MySrcType_e::Local);
    QTest::newRow("Latin name") << "D:/music/Sunny Day.mp3" << local << ""
                                << "fa4c6c05636225097be02184995e9a05";
    // characters above U+00FF give only their low byte
    QTest::newRow("Chinese name") << "D:/音乐/周杰伦 - 晴天.flac" << local << ""
                                  << "1dbf76914f670bc58ee8c067480f9500";
    QTest::newRow("outside the BMP: both surrogates") << "D:/🎵.mp3" << local << ""
                                                      << "65ca801525cbff50ba37173f6cc059bc";
    QTest::newRow("Undefined: the text alone") << "https://example.com/a.mp3" << int(MySrcType_e::Undefined) << ""
                                               << "6c4feed592bf22030af62183e99fadc1";
    // The text is the same as in the row before, so the different key comes from the kind alone.
    QTest::newRow("UrlLink: kind text first") << "https://example.com/a.mp3" << int(MySrcType_e::UrlLink) << ""
                                              << "5558bef5ae6d5bde3b3a6ff7f9a8dcbb";
    QTest::newRow("Bili: the part between") << "BV1xx411c7mD" << int(MySrcType_e::Bili) << "1"
                                            << "be9f1145d4313edb4242bd075f3d59f5";
    QTest::newRow("AliDrive: the drive id between") << "file-77" << int(MySrcType_e::AliDrive) << "drive-9f"
                                                    << "71aeab1f9f49071a1f0cf1c6af6dd736";
    QTest::newRow("Webdav: inner kind, path and id")
        << R"({"type":"myid","path":"/歌/晴天.mp3"}12)" << int(MySrcType_e::Webdav) << ""
        << "a062b5c3fbff4acfdf40e48256ae2f8e";
    QTest::newRow("MyId") << "5d41402abc4b2a76b9719d911017c592_aaf4c61ddcc5e8a2dabede0f3b482cd9aea9434d"
                          << int(MySrcType_e::MyId) << ""
                          << "18be3a6896cbaae8b5e7768aa9e1c35f";
}

void SongEntityTest::audioSrcToKey()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, extra);
    QFETCH(QString, key);
    auto src = audioSrc(text, MySrcType_e(kind));
    // The extra column has a meaning for two kinds only; for Bili an empty value leaves the list
    // of extra values untouched rather than adding an empty text.
    if (src.info->type == MySrcType_e::AliDrive)
        src.info->appInfo1 = extra;
    if (src.info->type == MySrcType_e::Bili && !extra.isEmpty())
        src.info->setAddInfoItem(extra);
    QCOMPARE(SongEntity_c::audioSrcToKey(src), key);
    // a Bili source without extra values keys like one with an empty first value
    if (src.info->type == MySrcType_e::Bili) {
        auto none = audioSrc(text, MySrcType_e::Bili);
        auto empty = none;
        empty.info->setAddInfoItem(QString());
        QCOMPARE(SongEntity_c::audioSrcToKey(none), SongEntity_c::audioSrcToKey(empty));
    }
}

// Both sides are given as stored texts and read with fromString, so a row can also show how the
// text form influences the comparison.
void SongEntityTest::contrastAudioSrc_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    // The size differs (absent against 9) and the sources still match: it describes the file and
    // does not identify it.
    QTest::newRow("same local") << R"({"type":"local"}D:/a.mp3)"
                                << R"({"type":"local","size":9}D:/a.mp3)" << true;
    QTest::newRow("kinds differ") << R"({"type":"local"}D:/a.mp3)"
                                  << R"({"type":"link"}D:/a.mp3)" << false;
    // The inner locators are compared by their parsed values. A comparison of the raw texts would
    // call these two different.
    QTest::newRow("webdav, key order differs") << R"({"type":"webdav"}{"type":"myid","path":"/a.mp3"}12)"
                                               << R"({"type":"webdav"}{"path":"/a.mp3","type":"myid"}12)" << true;
    QTest::newRow("webdav, other connection") << R"({"type":"webdav"}{"type":"myid","path":"/a.mp3"}12)"
                                              << R"({"type":"webdav"}{"type":"myid","path":"/a.mp3"}13)" << false;
    // An absent drive id is not a wildcard: it does not match a source that names a drive.
    QTest::newRow("aliDrive, drive absent and given") << R"({"type":"aliDrive"}f1)"
                                                      << R"({"type":"aliDrive","appInfo1":"d"}f1)" << false;
    QTest::newRow("aliDrive, same drive") << R"({"type":"aliDrive","appInfo1":"d"}f1)"
                                          << R"({"type":"aliDrive","appInfo1":"d","size":3}f1)" << true;
    QTest::newRow("bili, other part") << R"({"type":"bili","addInfos":"[\"1\"]"}BV1)"
                                      << R"({"type":"bili","addInfos":"[\"2\"]"}BV1)" << false;
    // In the same way, no list of extra values and a list holding one empty text are told apart.
    QTest::newRow("bili, no part and empty part") << R"({"type":"bili"}BV1)"
                                                  << R"({"type":"bili","addInfos":"[\"\"]"}BV1)" << false;
}

// The comparison is run in both directions, since its result must not depend on the order of the
// arguments. Two absent sources count as the same, one absent source never matches a present one.
void SongEntityTest::contrastAudioSrc()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    const auto sa = SongAudioSrc_c::fromString(a);
    const auto sb = SongAudioSrc_c::fromString(b);
    QCOMPARE(SongEntity_c::contrastAudioSrc(sa, sb), same);
    QCOMPARE(SongEntity_c::contrastAudioSrc(sb, sa), same);
    QVERIFY(SongEntity_c::contrastAudioSrc(std::nullopt, std::nullopt));
    QVERIFY(!SongEntity_c::contrastAudioSrc(std::optional(sa), std::nullopt));
}

void SongEntityTest::audioSrcName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    // Backslashes separate folders just like slashes. In the raw string they need no doubling,
    // because the path stands after the JSON object and not inside it.
    QTest::newRow("local, backslashes") << R"({"type":"local"}C:\music\晴天.mp3)"
                                        << "晴天.mp3";
    // Separators at the end are dropped first, so the name is the last folder and not an empty
    // text.
    QTest::newRow("trailing separators") << "C:/music/"
                                         << "music";
    // The stored name may itself be a path: its last part is taken, and the link text behind the
    // object is ignored. In the next row the stored name is empty, so the name comes from the text
    // again.
    QTest::newRow("baiduPan stored name wins") << R"({"type":"baiduPan","appInfo1":"/apps/x/歌.flac"}https://d/1)"
                                               << "歌.flac";
    QTest::newRow("baiduPan empty stored name") << R"({"type":"baiduPan","appInfo1":""}/apps/b.mp3)"
                                                << "b.mp3";
    // The name comes from the path in the inner info; the text itself ends in 12, which is just
    // the id.
    QTest::newRow("webdav path") << R"({"type":"webdav"}{"type":"myid","path":"/a/b c.mp3"}12)"
                                 << "b c.mp3";
    QTest::newRow("empty") << ""
                           << "";
}

void SongEntityTest::audioSrcName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(SongEntity_c::getAudioSrcName(SongAudioSrc_c::fromString(text)), name);
}

void SongEntityTest::randSidAvoidsTakenIds()
{
    MyRandom::get().seed(42);
    const qint64 first = SongEntity_c::randSid();
    QVERIFY(first >= 0 && first < 100000000);
    // The same seed makes the generator start over, so its first draw would be the id that the
    // list already holds. Without this the two draws would almost surely differ anyway and the
    // check would prove nothing.
    MyRandom::get().seed(42);
    const QList<SongEntity_c> list {SongEntity_c(first, {}, {})};
    const qint64 drawn = SongEntity_c::randSid(list);
    QVERIFY(drawn != first);
}

void SongEntityTest::copyIsDeep()
{
    SongEntity_c song = severalKinds();
    // tempIcon is set here because severalKinds leaves it empty, and an empty pointer could not
    // show whether the copy shares it.
    song.tempIcon = std::make_shared<MySrcImage_c>(u"https://t/1.jpg"_qs, MySrcInfo_c(MySrcType_e::UrlLink));
    SongEntity_c copy = song.copyWith(99);
    QCOMPARE(copy.sid, 99);
    // The exception to the deep copy: both songs point to the same temporary icon object, so a
    // change made through one is seen by the other.
    QCOMPARE(copy.tempIcon.get(), song.tempIcon.get());
    // These writes go through the info pointers. If the copy shared a record with the song, the
    // new value would turn up in the song as well.
    copy.audio[0].info->size = 1;
    copy.lyric.info->offset = 2.0;
    copy.icon.info->type = MySrcType_e::UrlLink;
    (*copy.script.list)[0].worklist[0].data["setVolume"] = 10;
    QCOMPARE(song.audio[0].info->size, 31457280);
    QCOMPARE(*song.lyric.info->offset, 0.5);
    QCOMPARE(song.icon.info->type, MySrcType_e::Local);
    // The whole text is compared last, which covers the script's volume (80, not 10) and the
    // fields not checked one by one. It also shows that tempIcon is never written, as the song has
    // one and the text is still the fixture.
    QCOMPARE(song.toJsonStr(), QString::fromUtf8(kSongText));
}

WVN_TEST_MAIN(SongEntityTest)
#include "song_entity_test.moc"
