// test-label: songedit
// The details sheet's rows from a recorded probe (lyric counts, bit rate, the digests,
// a converted source, redaction) and from one live ffprobe run over a loopback link
// that carries a password and a token; and the local picker's choice rules.
#include "app/songedit/local_song_picker.h"
#include "app/songedit/song_details.h"
#include "fakes/fake_service.h"
#include "manager/ffmpeg_helper.h"
#include "manager/media_coder.h"
#include "manager/net_manager.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/json.h"
#include "quillon/util/parse.h"
#include "support/media_fixture.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

QMap<QString, QString> detailMap(const QList<MySettingListItemData_c> &rows)
{
    QMap<QString, QString> out;
    for (const auto &r : rows)
        out.insert(r.title, r.infoCross);
    return out;
}

QStringList detailTitles(const QList<MySettingListItemData_c> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.title;
    return out;
}

SongEntity_c pickerSong(qint64 sid, const QString &name, const QString &path)
{
    SongEntity_c s(sid, name, QStringLiteral("人"));
    if (!path.isEmpty())
        s.audio = {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))};
    return s;
}

QStringList chosenNames(const LocalSongPicker &p)
{
    QStringList out;
    for (const auto &s : p.chosen())
        out << s.name;
    return out;
}

} // namespace

class SongDetailsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { MyPopup::get().resetForTests(); }
    void embeddedLyric_data();
    void embeddedLyric();
    void rowsFromARecordedProbe();
    void digestRows_data();
    void digestRows();
    void unprobeableSource();
    void liveProbeOfALinkWithSecrets();
    void pickerSingle();
    void pickerMultiple();
    void pickerSelectAllFollowsTheSearch();
    void pickerMarksBySourceText();
    void pickerStartAndConfirm();
    void pickerMarksTheEditorsFile();
};

void SongDetailsTest::embeddedLyric_data()
{
    QTest::addColumn<QVariant>("lyric");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << QVariant() << "无";
    QTest::newRow("a CR LF b") << QVariant(QStringLiteral("a\r\nb")) << "有（4字 / 3行）";
    QTest::newRow("empty text") << QVariant(QString()) << "有（0字 / 1行）";
}

void SongDetailsTest::embeddedLyric()
{
    QFETCH(QVariant, lyric);
    QFETCH(QString, shown);
    const std::optional<QString> text = lyric.isValid() ? std::optional(lyric.toString()) : std::nullopt;
    QCOMPARE(SongDetails::embeddedLyric(text), shown);
}

void SongDetailsTest::rowsFromARecordedProbe()
{
    // what ffprobe prints: numbers as text, a video stream (the cover) before the audio
    const Json probe = JsonHelper::tryParse(QString::fromUtf8(R"j({
      "streams": [{"codec_type": "video", "codec_name": "mjpeg"},
                  {"codec_type": "audio", "sample_rate": "44100", "channels": 2, "channel_layout": "stereo",
                   "sample_fmt": "fltp", "bits_per_raw_sample": "16"}],
      "format": {"format_name": "mp3", "format_long_name": "MP2/3 (MPEG audio layer 2/3)", "duration": "200.9",
                 "size": "8040000", "bit_rate": "320000",
                 "tags": {"title": "晴天", "ARTIST": "周杰伦", "lyrics": "a\r\nb", "date": "2003"}}})j")).value();
    const SongAudioSrc_c own(QStringLiteral("https://dav:s3cret@music.example.com/a.mp3?token=T0PSECRET&x=1"),
                             SongAudioSrcInfo_c(MySrcType_e::UrlLink));
    const SongAudioSrc_c cached(QStringLiteral("/cache/a.mp3"), SongAudioSrcInfo_c(MySrcType_e::LocalCache));
    const auto rows = SongDetails::rows(own, cached, WvnMediaInfo_c(probe), 12);
    const auto m = detailMap(rows);
    QCOMPARE(detailTitles(rows), (QStringList{"标题", "艺术家", "专辑", "内嵌歌词", "外置歌词", "音源", "转换音源", "大小",
                                              "时长", "音轨", "年份", "编码", "比特率", "位深", "采样格式", "采样率",
                                              "音频声道布局", "音频声道数量"}));
    QCOMPARE(m["标题"], QStringLiteral("晴天"));
    QCOMPARE(m["艺术家"], QStringLiteral("周杰伦"));
    QCOMPARE(m["专辑"], QString()); // the sheet writes 『未知』 into empty values
    QCOMPARE(m["内嵌歌词"], QStringLiteral("有（4字 / 3行）"));
    QCOMPARE(m["外置歌词"], QStringLiteral("有（12行）"));
    QCOMPARE(m["比特率"], QStringLiteral("312.50 kbps"));
    QCOMPARE(m["时长"], QStringLiteral("03:20"));
    QCOMPARE(m["大小"], MyParse_c::formatFileSizeToStr(8040000));
    QCOMPARE(m["年份"], QStringLiteral("2003"));
    QCOMPARE(m["编码"], QStringLiteral("mp3 | MP2/3 (MPEG audio layer 2/3)"));
    QCOMPARE(m["采样率"], QStringLiteral("44100"));
    QCOMPARE(m["音频声道数量"], QStringLiteral("2"));
    QCOMPARE(m["位深"], QStringLiteral("16"));
    // the link is shown without its password and token
    QVERIFY(m["音源"].contains(QStringLiteral("music.example.com/a.mp3")));
    for (const QString &secret : {QStringLiteral("s3cret"), QStringLiteral("T0PSECRET")})
        QVERIFY2(!m["音源"].contains(secret), qPrintable(m["音源"]));
    QVERIFY(m["转换音源"].endsWith(QStringLiteral("/cache/a.mp3")));

    // a file probed where it lies has no converted row; no lyric file reads 无
    const auto plain = detailMap(SongDetails::rows(cached, cached, WvnMediaInfo_c(probe), std::nullopt));
    QVERIFY(!plain.contains(QStringLiteral("转换音源")));
    QCOMPARE(plain["外置歌词"], QStringLiteral("无"));
    // a probe without numbers leaves the values empty
    const auto bare = detailMap(SongDetails::rows(cached, cached, WvnMediaInfo_c(JsonHelper::tryParse(
        QString::fromUtf8(R"j({"format": {"size": "big", "duration": "n/a"}})j")).value()), 0));
    QCOMPARE(bare["大小"], QString());
    QCOMPARE(bare["时长"], QString());
    QCOMPARE(bare["比特率"], QString());
    QCOMPARE(bare["采样率"], QString());
}

void SongDetailsTest::digestRows_data()
{
    QTest::addColumn<QString>("md5");
    QTest::addColumn<QString>("sha1");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("none") << "" << "" << QStringList{};
    QTest::newRow("MD5 only") << "d41d8" << "" << QStringList{"摘要 MD5"};
    QTest::newRow("both") << "d41d8" << "da39a" << QStringList{"摘要 MD5", "摘要 SHA1"};
}

void SongDetailsTest::digestRows()
{
    QFETCH(QString, md5);
    QFETCH(QString, sha1);
    QFETCH(QStringList, rows);
    SongAudioSrcInfo_c info(MySrcType_e::Local);
    if (!md5.isEmpty())
        info.hash_md5 = md5;
    if (!sha1.isEmpty())
        info.hash_sha1 = sha1;
    const SongAudioSrc_c own(QStringLiteral("/m/a.flac"), info);
    QStringList got;
    for (const QString &t : detailTitles(SongDetails::rows(own, own, WvnMediaInfo_c(), 0)))
        if (t.startsWith(QStringLiteral("摘要")))
            got << t;
    QCOMPARE(got, rows);
}

void SongDetailsTest::unprobeableSource()
{
    ScriptedPopup popup;
    const auto rows = wait(SongDetails::build(SongAudioSrc_c(QStringLiteral("BV1xx411c7mD"),
                                                             SongAudioSrcInfo_c(MySrcType_e::Bili)),
                                              &WvnMediaCoder_c::to(), nullptr));
    QVERIFY(rows.isEmpty());
    QCOMPARE(popup.toasts(), QStringList{"读取歌曲信息失败"});
    // a song without a source opens nothing
    MySheets::get().setOverlayReady(true);
    wait(SongDetails::showSongInfo(SongEntity_c(1, QStringLiteral("空"), QString()), &WvnMediaCoder_c::to(), nullptr));
    QVERIFY(!MySheets::get().top());
    QCOMPARE(popup.toasts().last(), QStringLiteral("缺少音源"));
    MySheets::get().setOverlayReady(false);
}

void SongDetailsTest::liveProbeOfALinkWithSecrets()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tone.mp3"));
    QVERIFY(makeMedia(file, toneInput(2) + QStringList{"-metadata", "title=测试音", "-b:a", "128k"}));
    FakeService http;
    http.on(QStringLiteral("/tone.mp3"), FakeReply::bytes(fileBytes(file), "audio/mpeg"));
    WvnNetManager_c::resetForTests();
    QUrl link(http.url(QStringLiteral("/tone.mp3?access_token=T0PSECRET")));
    link.setUserName(QStringLiteral("dav"));
    link.setPassword(QStringLiteral("s3cret"));
    const SongAudioSrc_c source(link.toString(), SongAudioSrcInfo_c(MySrcType_e::UrlLink));
    const auto rows = wait(SongDetails::build(source, &WvnMediaCoder_c::to(), nullptr));
    const auto m = detailMap(rows);
    QCOMPARE(m["标题"], QStringLiteral("测试音"));
    QCOMPARE(m["时长"], QStringLiteral("00:02"));
    QVERIFY(m["编码"].startsWith(QStringLiteral("mp3 | ")));
    QCOMPARE(m["音频声道数量"], QStringLiteral("1"));
    for (const auto &r : rows)
        for (const QString &secret : {QStringLiteral("s3cret"), QStringLiteral("T0PSECRET")})
            QVERIFY2(!r.infoCross.contains(secret), qPrintable(r.title + u'=' + r.infoCross));
    QVERIFY(http.count(QStringLiteral("/tone.mp3")) >= 1);
}

void SongDetailsTest::pickerSingle()
{
    LocalSongPicker p({pickerSong(1, "A", "/m/a.flac"), pickerSong(2, "B", "/m/b.flac")}, SongPickOptions{});
    p.tap(0);
    p.tap(1);
    QCOMPARE(chosenNames(p), QStringList{"B"});
    p.tap(1);
    QVERIFY(p.chosen().isEmpty());
    p.confirm();
    QVERIFY(!p.result()); // nothing chosen: like closing
}

void SongDetailsTest::pickerMultiple()
{
    SongPickOptions o;
    o.multiple = true;
    LocalSongPicker p({pickerSong(1, "A", "/m/a.flac"), pickerSong(2, "B", "/m/b.flac"), pickerSong(3, "C", "/m/c.flac"),
                       pickerSong(4, "无源", QString())},
                      o);
    ScriptedPopup popup;
    for (int i : {0, 1, 2, 1, 3})
        p.tap(i);
    QCOMPARE(chosenNames(p), (QStringList{"A", "C"}));
    QCOMPARE(popup.toasts(), QStringList{"这首歌曲不可用"});
    QCOMPARE(p.countText(), QStringLiteral("已选『2』"));
    QCOMPARE(p.firstChosenRow(), 0);
    // the chosen list's "subtract" unmarks the song in the list
    p.removeChosen(0);
    QCOMPARE(chosenNames(p), QStringList{"C"});
    QVERIFY(!p.isChosen(p.shown()[0]));
    p.confirm();
    QCOMPARE(p.result()->songs.size(), 1);
}

void SongDetailsTest::pickerSelectAllFollowsTheSearch()
{
    SongPickOptions o;
    o.multiple = true;
    LocalSongPicker p({pickerSong(1, "晴天", "/m/1.flac"), pickerSong(2, "晴天二", "/m/2.flac"),
                       pickerSong(3, "雨天", "/m/3.flac"), pickerSong(4, "晴天三", "/m/4.flac")},
                      o);
    p.tap(2); // 雨天, dropped by the select all below
    p.search(QStringLiteral("晴天"));
    QCOMPARE(p.shown().size(), 3);
    QCOMPARE(p.allButtonText(), QStringLiteral(" 全选 "));
    p.allTap();
    QCOMPARE(chosenNames(p), (QStringList{"晴天", "晴天二", "晴天三"}));
    QCOMPARE(p.allButtonText(), QStringLiteral("取消全选"));
    QVERIFY(p.allButtonHighlighted());
    p.search(QString());
    QCOMPARE(p.allButtonText(), QStringLiteral(" 全选 "));
    p.search(QStringLiteral("晴天"));
    p.allTap();
    QVERIFY(p.chosen().isEmpty());
}

void SongDetailsTest::pickerMarksBySourceText()
{
    // two records of one file (a rescan gave a new sid): one mark for both
    SongPickOptions o;
    o.multiple = true;
    LocalSongPicker p({pickerSong(1, "A", "/m/a.flac"), pickerSong(7, "A again", "/m/a.flac"),
                       pickerSong(2, "B", "/m/b.flac")},
                      o);
    p.tap(0);
    QVERIFY(p.isChosen(p.shown()[1]));
    QVERIFY(!p.isChosen(p.shown()[2]));
    QCOMPARE(LocalSongPicker::markKey(p.shown()[0]), LocalSongPicker::markKey(p.shown()[1]));
    QVERIFY(LocalSongPicker::markKey(p.shown()[0]) != LocalSongPicker::markKey(p.shown()[2]));
}

void SongDetailsTest::pickerStartAndConfirm()
{
    const SongEntity_c start = pickerSong(-1, QString(), "/m/b.flac");
    SongPickOptions o;
    o.startSongs = {start};
    o.loadInfo = true;
    LocalSongPicker p({pickerSong(1, "A", "/m/a.flac"), pickerSong(2, "B", "/m/b.flac")}, o);
    QVERIFY(p.isChosen(p.shown()[1]));
    QVERIFY(p.loadInfo());
    p.setLoadInfo(false);
    p.confirm();
    QVERIFY(p.result());
    QVERIFY(p.result()->songs.first() == start); // handed back unchanged
    QVERIFY(!p.result()->loadInfo);
}

void SongDetailsTest::pickerMarksTheEditorsFile()
{
    // the library's rows carry the file's size and duration; the editor's song only its
    // kind and path: the file is still the one marked, and the position button finds it
    QList<SongEntity_c> rows;
    for (int i = 0; i < 5; ++i) {
        SongEntity_c s = pickerSong(i + 1, QStringLiteral("歌%1").arg(i), QStringLiteral("/m/%1.flac").arg(i));
        s.audio[0] = SongAudioSrc_c(s.audio[0].src, SongAudioSrcInfo_c(MySrcType_e::Local, 4000000 + i, 180000 + i));
        rows << s;
    }
    ScriptedPopup popup;
    LocalSongPicker none(rows, SongPickOptions{});
    QCOMPARE(none.firstChosenRow(), -1);
    QCOMPARE(popup.toasts(), QStringList{"还没有选择歌曲"});
    SongPickOptions o;
    o.startSongs = {pickerSong(-1, QString(), "/m/3.flac")};
    LocalSongPicker p(rows, o);
    QVERIFY(p.isChosen(p.shown()[3]));
    QCOMPARE(p.firstChosenRow(), 3);
    // another kind at the same path is another song
    SongEntity_c link = pickerSong(-1, QString(), "/m/3.flac");
    link.audio[0].info->type = MySrcType_e::UrlLink;
    QVERIFY(LocalSongPicker::markKey(link) != LocalSongPicker::markKey(rows[3]));
}

WVN_TEST_MAIN(SongDetailsTest)
#include "song_details_test.moc"
