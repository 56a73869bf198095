// test-label: records
#include "entity/playlist_entity.h"
#include "quillon/util/logger.h"
#include "support/test_support.h"

#include <QSet>

#include <optional>

namespace {

// A song named by its one local audio source.
SongEntity_c song(const QString &path, qint64 sid = -1)
{
    return SongEntity_c(
        sid, path, {}, std::nullopt, {}, {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))});
}

QList<SongEntity_c> songs(const QString &paths)
{
    QList<SongEntity_c> out;
    for (const auto &p : paths.split(u',', Qt::SkipEmptyParts))
        out << song(p);
    return out;
}

QString pathsOf(const QList<SongEntity_c> &list)
{
    QStringList out;
    for (const auto &s : list)
        out << s.audio.first().src;
    return out.join(u',');
}

// a(1), b(2), a(3), loaded
PlaylistEntity_c startList()
{
    PlaylistEntity_c p;
    p.pid = 200;
    p.uid = 0;
    p.name = u"列表"_qs;
    p.state = p.access = 200;
    p.type = 101;
    p.setSongs(QList<SongEntity_c> {song(u"a"_qs, 1), song(u"b"_qs, 2), song(u"a"_qs, 3)});
    return p;
}

} // namespace

class PlaylistEntityTest : public QObject {
    Q_OBJECT
private slots:
    void operations_data();
    void operations();
    void readWithSongs();
    void storedFormHasNoSongs();
    void scriptAsTextOrObject();
    void copyWith();
    void ownListsAndOrderReset();
    void sameAudioHashAgreesWithTheComparison();
};

void PlaylistEntityTest::operations_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("arg"); // paths of the songs given, or the sid to remove
    QTest::addColumn<int>("result"); // count added, or 1/0 for true/false
    QTest::addColumn<QString>("after"); // paths of the list afterwards
    QTest::newRow("addSong appends even a same song") << "addSong"
                                                      << "a" << 1 << "a,b,a,a";
    QTest::newRow("prevSong puts it first") << "prevSong"
                                            << "c" << 1 << "c,a,b,a";
    QTest::newRow("addSongs skips songs already in, also from this call") << "addSongs"
                                                                          << "c,c,a,d" << 2 << "a,b,a,c,d";
    QTest::newRow("addSongs of songs all in adds nothing") << "addSongs"
                                                           << "b,a" << 0 << "a,b,a";
    QTest::newRow("prevSongs adds a block, repeats within it kept") << "prevSongs"
                                                                    << "c,c,a,d" << 3 << "c,c,d,a,b,a";
    QTest::newRow("cAddSongs without the check") << "cAddSongs"
                                                 << "a,c" << 2 << "a,b,a,a,c";
    QTest::newRow("cAddSongs with the check") << "cAddSongsChecked"
                                              << "a,c,c" << 1 << "a,b,a,c";
    QTest::newRow("cAddSongs moving the songs in") << "cAddSongsMoved"
                                                   << "a,c" << 2 << "a,b,a,a,c";
    QTest::newRow("cAddSongs given songs another list shares") << "cAddSongsShared"
                                                               << "a,c" << 2 << "a,b,a,a,c";
    QTest::newRow("cPrevSongs always checks") << "cPrevSongs"
                                              << "b,e,e" << 2 << "e,e,a,b,a";
    QTest::newRow("removeFirstSongBySid") << "removeBySid"
                                          << "3" << 1 << "a,b";
    QTest::newRow("removeFirstSongBySid, none") << "removeBySid"
                                                << "9" << 0 << "a,b,a";
    QTest::newRow("removeFirstSongByAudio, the first only") << "removeByAudio"
                                                            << "a" << 1 << "b,a";
    QTest::newRow("removeFirstSongByAudio, none") << "removeByAudio"
                                                  << "z" << 0 << "a,b,a";
}

void PlaylistEntityTest::operations()
{
    QFETCH(QString, op);
    QFETCH(QString, arg);
    QFETCH(int, result);
    QFETCH(QString, after);
    ManualClock clock;
    PlaylistEntity_c p = startList();
    p.songAvailable = false;
    QList<SongEntity_c> plain = p.song;
    const auto given = songs(arg);
    qsizetype got = -1;
    bool onRecord = true;
    std::optional<QSet<qint64>> taken; // the sids a chunked append keeps
    if (op == u"addSong")
        got = p.addSong(given.first());
    else if (op == u"prevSong")
        got = p.prevSong(given.first());
    else if (op == u"addSongs")
        got = p.addSongs(given);
    else if (op == u"prevSongs")
        got = p.prevSongs(given);
    else if (op == u"removeBySid")
        got = p.removeFirstSongBySid(arg.toLongLong());
    else if (op == u"removeByAudio") {
        const qsizetype before = p.song.size();
        p.removeFirstSongByAudio(given.first().audio);
        got = before - p.song.size();
    } else {
        onRecord = false;
        if (op == u"cAddSongs")
            got = PlaylistEntity_c::cAddSongs(plain, given, false);
        else if (op == u"cAddSongsChecked")
            got = PlaylistEntity_c::cAddSongs(plain, given, true);
        else if (op.startsWith(u"cAddSongs")) {
            QList<SongEntity_c> handed = given;
            if (op == u"cAddSongsMoved")
                handed.detach();
            taken.emplace(QSet<qint64>{1, 2, 3});
            got = PlaylistEntity_c::cAddSongs(plain, std::move(handed), *taken);
        } else
            got = PlaylistEntity_c::cPrevSongs(plain, given);
    }
    QCOMPARE(got, result);
    const QList<SongEntity_c> &list = onRecord ? p.song : plain;
    QCOMPARE(pathsOf(list), after);
    if (onRecord) {
        QCOMPARE(p.song_num, p.song.size());
        QCOMPARE(p.songAvailable, !op.startsWith(u"remove"));
    }

    // songs taken in are copies with fresh ids, stamped now; songs already there keep theirs
    QSet<qint64> sids;
    for (const auto &s : list) {
        QVERIFY(!sids.contains(s.sid));
        sids.insert(s.sid);
        if (s.sid < 1 || s.sid > 3)
            QCOMPARE(*s.info.append_time, clock.nowMs());
        else
            QVERIFY(!s.info.append_time);
    }
    if (taken)
        QCOMPARE(*taken, sids);
}

void PlaylistEntityTest::readWithSongs()
{
    const QList<SongEntity_c> three {song(u"a"_qs, 1), song(u"b"_qs, 2), song(u"c"_qs, 3)};
    Json j {{"pid", 1000001}, {"song_num", 0}, {"songAvailable", false}, {"song", SongEntity_c::listToJson(three)}};
    PlaylistEntity_c p = PlaylistEntity_c::fromJson(j);
    QCOMPARE(p.song_num, 3);
    QVERIFY(p.songAvailable);
    QVERIFY(p.song == three);

    // without "song" the counters stay as given
    p = PlaylistEntity_c::fromJson(Json {{"song_num", 7}, {"songAvailable", true}});
    QCOMPARE(p.song_num, 7);
    QVERIFY(p.songAvailable);

    // a broken song keeps those read before it and the counters of the JSON
    j["song"][1] = 5;
    LogCapture log;
    p = PlaylistEntity_c::fromJson(j);
    QCOMPARE(pathsOf(p.song), u"a"_qs);
    QCOMPARE(p.song_num, 0);
    QVERIFY(!p.songAvailable);
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"json['song'] 解析错误"_qs), 1);

    // a wrong type fails the text reader as a whole
    p = PlaylistEntity_c::fromJsonStr(uR"({"pid":"x"})"_qs);
    QCOMPARE(p.pid, -1);
    QCOMPARE(log.count(MyLogLevel::SEVERE, u"Json 解析失败"_qs), 1);
}

void PlaylistEntityTest::storedFormHasNoSongs()
{
    PlaylistEntity_c p = startList();
    p.pid = 1000002;
    p.access = 100;
    p.passwd = u"k3y9pw"_qs;
    p.icon = PlaylistEntity_c::iconFrom(uR"({"type":"local"}D:/c.jpg)"_qs);
    p.lasted_time = 1700000000000;
    // the access password is protected by the database, on its own thread
    const QString stored = p.toJsonStr_noSong();
    const Json j = JsonHelper::parse(stored);
    QStringList keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys.join(u','),
        u"pid,uid,icon,name,state,access,type,passwd,depict,listen,love,star,song_num,songAvailable,islove,isstar,"
        "created_time,lasted_time,script"_qs);
    QCOMPARE(j["passwd"].get<QString>(), u"k3y9pw"_qs);
    QVERIFY(j["songAvailable"] == Json(false));
    QVERIFY(j["song_num"] == Json(3));
    QVERIFY(j["created_time"].is_null());
    QVERIFY(j["script"].is_null());
    QCOMPARE(j["icon"].get<QString>(), uR"({"type":"local"}D:/c.jpg)"_qs);

    const PlaylistEntity_c back = PlaylistEntity_c::fromJsonStr(stored);
    QCOMPARE(back.passwd, u"k3y9pw"_qs);
    QVERIFY(back.song.isEmpty());
    QVERIFY(!back.songAvailable);
    QVERIFY(back == p.copyWith(std::nullopt, QList<SongEntity_c>(), false));

    // a password stored in the clear by an older version is read as it is
    QCOMPARE(PlaylistEntity_c::fromJsonStr(uR"({"passwd":"old1"})"_qs).passwd, u"old1"_qs);
    // an empty password stays empty
    p.passwd.clear();
    QVERIFY(JsonHelper::parse(p.toJsonStr_noSong())["passwd"] == Json(""));
}

void PlaylistEntityTest::scriptAsTextOrObject()
{
    const Json script = Json::parse(R"({"list":[{"type":20,"conditionlist":[],"worklist":[{"type":110,"data":{}}]}]})");
    const auto fromText = PlaylistEntity_c::fromJson(Json {{"script", script.dump()}});
    const auto fromObject = PlaylistEntity_c::fromJson(Json {{"script", script}});
    QVERIFY(fromText.script.list);
    QVERIFY(fromText.script == fromObject.script);
    QCOMPARE(fromText.script.list->first().worklist.first().type, ScriptWorkType_e::NextSong);
    QVERIFY(PlaylistEntity_c::fromJson(Json {{"script", R"({"list":[]})"}}).script.list->isEmpty());
    QVERIFY(!PlaylistEntity_c::fromJson(Json {{"script", ""}}).script.list);
    QVERIFY(!PlaylistEntity_c::fromJson(Json {{"script", 5}}).script.list);
}

void PlaylistEntityTest::copyWith()
{
    PlaylistEntity_c p = startList();
    // without a list: copies of the songs, same ids, and the record's flag whatever is given
    PlaylistEntity_c c = p.copyWith(std::nullopt, std::nullopt, false);
    QVERIFY(c == p);
    c.song[0].audio[0].src = u"z"_qs;
    c.song[0].name = u"z"_qs;
    QCOMPARE(p.song[0].audio[0].src, u"a"_qs);
    QCOMPARE(p.song[0].name, u"a"_qs);

    // with a list: that list, and the given flag and count
    const QList<SongEntity_c> given {song(u"q"_qs, 5)};
    ScriptEntity_c script;
    script.list.emplace();
    c = p.copyWith(script, given, false, 9);
    QVERIFY(c.song == given);
    QVERIFY(!c.songAvailable);
    QCOMPARE(c.song_num, 9);
    QVERIFY(c.script.list);
}

void PlaylistEntityTest::ownListsAndOrderReset()
{
    const auto list = [](qint64 pid, qint64 uid, qint64 type) {
        PlaylistEntity_c p;
        p.pid = pid;
        p.uid = uid;
        p.type = type;
        return p;
    };
    QVERIFY(list(1000003, 7, 100).isNetMine(7));
    QVERIFY(list(1000003, 7, 200).isNetMine(7));
    QVERIFY(!list(1000003, 7, 100).isNetMine(8));
    QVERIFY(!list(0, 7, 200).isNetMine(7));
    QVERIFY(!list(200, 7, 101).isNetMine(7));
    QVERIFY(!list(1000003, -1, 100).isNetMine(-1)); // nobody signed in

    const PlaylistEntity_c a = startList();
    PlaylistEntity_c b = startList();
    QVERIFY(PlaylistEntity_c::contrastPlaylist_resetslist(a, b, false));
    b.song[0].sid = 42; // another first song
    QVERIFY(!PlaylistEntity_c::contrastPlaylist_resetslist(a, b, false));
    QVERIFY(PlaylistEntity_c::contrastPlaylist_resetslist(a, b, true));
    b = startList();
    b.script.list = QList<ScriptItem_c> {};
    QVERIFY(!PlaylistEntity_c::contrastPlaylist_resetslist(a, b, true));
    b = startList();
    b.song.removeLast();
    QVERIFY(!PlaylistEntity_c::contrastPlaylist_resetslist(a, b, true));
}

// The same-audio hash agrees with the pairwise comparison: over every pair of a set of
// sources that differ in each field the comparison reads (and in some it does not),
// lists that compare equal hash alike, and here no two unequal ones do. WebDAV
// locators come in the program's own form (read without a JSON parser) and in others
// (escapes, unknown kinds, other values) that the full reader takes: both agree.
void PlaylistEntityTest::sameAudioHashAgreesWithTheComparison()
{
    const auto src = [](MySrcType_e kind, const QString &text) { return SongAudioSrc_c(text, SongAudioSrcInfo_c(kind)); };
    const auto dav = [&src](const QString &text) { return src(MySrcType_e::Webdav, text); };
    const auto bili = [](const QString &bvid, std::optional<QString> page, qint64 size = -1) {
        SongAudioSrcInfo_c info(MySrcType_e::Bili, size);
        if (page)
            info.addInfos = {*page};
        return SongAudioSrc_c(bvid, info);
    };
    const auto ali = [](const QString &text, std::optional<QString> drive) {
        SongAudioSrcInfo_c info(MySrcType_e::AliDrive);
        info.appInfo1 = drive;
        return SongAudioSrc_c(text, info);
    };
    const QList<SongAudioSrc_c> one{
        src(MySrcType_e::Local, u"/m/a.flac"_qs), src(MySrcType_e::Local, u"/m/b.flac"_qs),
        src(MySrcType_e::UrlLink, u"/m/a.flac"_qs), src(MySrcType_e::Undefined, u""_qs),
        src(MySrcType_e::Undefined, u"1:"_qs), src(MySrcType_e::Local, u"1:x"_qs),
        bili(u"BV1xx411c7mD"_qs, u"1"_qs), bili(u"BV1xx411c7mD"_qs, u"1"_qs, 999), bili(u"BV1xx411c7mD"_qs, u"2"_qs),
        bili(u"BV1xx411c7mD"_qs, std::nullopt), bili(u"BV1xx411c7mD"_qs, u""_qs),
        ali(u"f1"_qs, u"d1"_qs), ali(u"f1"_qs, u"d2"_qs), ali(u"f1"_qs, std::nullopt), ali(u"f1"_qs, u""_qs),
        dav(u"{\"type\":\"myid\",\"path\":\"/歌/a.mp3\"}7"_qs),
        dav(u"{ \"path\" : \"/歌/a.mp3\", \"type\" : \"myid\" }7"_qs),
        dav(u"{\"type\":\"myid\",\"path\":\"\\/歌\\/a.mp3\"}7"_qs),    // escapes: the full reader
        dav(u"{\"type\":\"myid\",\"path\":\"/歌/a.mp3\",\"size\":3}7"_qs), // a number: the full reader
        dav(u"{\"type\":\"myid\",\"path\":\"/歌/a.mp3\"}8"_qs),
        dav(u"{\"type\":\"myid\",\"path\":\"/歌/b.mp3\"}7"_qs),
        dav(u"{\"type\":\"nokind\",\"path\":\"/歌/a.mp3\"}7"_qs),          // not read: the whole text
        dav(u"{\"path\":\"/歌/a.mp3\"}7"_qs),                                   // no kind: the whole text
        dav(u"{\"type\":\"myid\",\"path\":\"/歌/a.mp3\",\"path\":\"/b\"}7"_qs), // a key twice
        dav(u"not a locator"_qs), dav(QStringLiteral("{\"type\":\"myid\",\"path\":\"/a\"}") + QChar(0xD800)),
    };
    QList<QList<SongAudioSrc_c>> lists;
    for (const auto &a : one)
        lists << QList<SongAudioSrc_c>{a};
    for (int i = 0; i + 1 < one.size(); i += 3)
        lists << QList<SongAudioSrc_c>{one[i], one[i + 1]} << QList<SongAudioSrc_c>{one[i + 1], one[i]};
    lists << QList<SongAudioSrc_c>{};
    LogCapture log; // the unreadable locators are logged as they always were
    int equalPairs = 0;
    for (int i = 0; i < lists.size(); ++i)
        for (int j = 0; j < lists.size(); ++j) {
            const bool equal = PlaylistEntity_c::contrastSongAudio(lists[i], lists[j]);
            const bool sameHash = PlaylistEntity_c::sameAudioHash(lists[i]) == PlaylistEntity_c::sameAudioHash(lists[j]);
            QVERIFY2(equal == sameHash, qPrintable(QStringLiteral("lists %1 and %2").arg(i).arg(j)));
            equalPairs += equal && i != j;
        }
    // the equal lists of other texts: the size, the spaced and the escaped and widened locators
    QVERIFY(equalPairs >= 2 + 4 * 3);
}

WVN_TEST_MAIN(PlaylistEntityTest)
#include "playlist_entity_test.moc"
