// test-label: db
#include "database/db_test_util.h"
#include "database/sql/local_song.h"
#include "database/sql/lyric_cache.h"
#include "database/sql/record_rows.h"
#include "entity/lyric_entity.h"
#include "entity/playlist_entity.h"
#include "entity/webdav_entity.h"
#include "platform/data_protection.h"
#include "quillon/util/logger.h"
#include "support/test_support.h"

#include <QFile>

namespace {

// Writes records of several kinds to the database and reads them back, comparing the decoded
// record with the one put in. The cases share one opened database and nothing is cleared between
// them, so rows of an earlier case are still there for a later one. Besides the plain round trips
// they cover payloads that are not JSON, and the raw bytes of the stored file, which must not show
// credentials in clear text. Some rows are written with a separate SQLite connection to get forms
// that the normal write path is not used for here.
SongEntity_c song(qint64 sid, const QString &file)
{
    SongEntity_c s(sid, QStringLiteral("歌 %1").arg(sid), QStringLiteral("歌手"));
    s.audio << SongAudioSrc_c(QStringLiteral("/music/") + file,
        SongAudioSrcInfo_c(MySrcType_e::Local, 4096, 180000, MyAudioQuality_e::SQ, file));
    return s;
}

// A local-songs row as the playlist store writes it: the first source's duration, file name and size.
LocalSongEntityDB localRow(const SongEntity_c &s)
{
    LocalSongEntityDB row;
    row.id = s.sid;
    // The song must have at least one audio source and that source must carry its info, as song()
    // provides; both are dereferenced without a check.
    const auto &info = *s.audio.first().info;
    row.updateData(s, info.duration, info.fileName, info.size);
    return row;
}

} // namespace

class RecordRowsTest : public QObject {
    Q_OBJECT
private slots:
    // Without an init() slot the tables keep their rows from case to case. The declaration order
    // matters: badPayloads() takes the first cached lyric as its own, so it has to run before
    // lyricRowsRoundTrip() adds another.
    void initTestCase();
    void localSongsRoundTrip();
    void badPayloads();
    void credentialsOfRecordsAtRest();
    void lyricRowsRoundTrip();
    void cleanupTestCase();
};

void RecordRowsTest::initTestCase()
{
    QVERIFY(wait(WvnDataBase::initDataBase()));
}

void RecordRowsTest::localSongsRoundTrip()
{
    // The ids are out of order so that reading shows the sorting: songs[1], with id 10, comes back
    // first. The names differ only by a prefix or by letter case, so the lookup by name must match
    // exactly.
    const QList<SongEntity_c> songs {song(30, "b.mp3"), song(10, "ab.mp3"), song(20, "AB.mp3")};
    QList<LocalSongEntityDB> rows;
    for (const auto &s : songs)
        rows << localRow(s);
    QVERIFY(wait(WvnDataBase::localSong().replaceAll(rows)));

    const auto all = wait(WvnDataBase::localSong().findAll()).value();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0].id, 10);
    QCOMPARE(all[0].fileName, QStringLiteral("ab.mp3"));
    QCOMPARE(all[0].duration, 180000);
    QCOMPARE(all[0].size, 4096);
    QCOMPARE(all[0].data()->toJsonStr(), songs[1].toJsonStr());
    QCOMPARE(all[2].data()->name, QStringLiteral("歌 30"));

    const auto found = wait(LocalSongEntityDB::findByFileName("ab.mp3")).value();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].id, 10);
    QCOMPARE(found[0].data()->audio.first().src, QStringLiteral("/music/ab.mp3"));
}

void RecordRowsTest::badPayloads()
{
    // Works for different row types, as each has an id and an info payload; the text is not valid
    // JSON.
    auto badRow = [](auto row, qint64 id) {
        row.id = id;
        row.info.data = QStringLiteral("{broken");
        return row;
    };
    QVERIFY(wait(WvnDataBase::song().sets({badRow(SongEntityDB(), 201)})));
    QVERIFY(wait(WvnDataBase::historySong().sets({badRow(HistorySongEntityDB(), kAutoIncrementId)})));
    QVERIFY(wait(WvnDataBase::lyricCache().sets({badRow(LyricCacheEntityDB(), kAutoIncrementId)})));
    QVERIFY(wait(WvnDataBase::lyric().sets({badRow(LyricEntityDB(), 5)})));

    // Capturing starts after the writes, so the counts below cover only reading and decoding.
    LogCapture log;
    // a song list that does not decode is no list; the store then asks the service
    const auto list = wait(WvnDataBase::song().gets({201})).value()[0].value();
    QVERIFY(!list.data());
    QVERIFY(!list.data());
    QCOMPARE(log.count(MyLogLevel::SEVERE, "json 解析错误"), 1);
    // a history entry gives a song with every default
    const auto history = wait(HistorySongEntityDB::findNewestFirst(1)).value();
    QCOMPARE(history[0].data()->sid, SongEntity_c().sid);
    // a cached lyric reads as an empty lyric, logged once
    const auto cached = wait(WvnDataBase::lyricCache().findAll()).value();
    QCOMPARE(*cached[0].data(), LyricSrcEntity_c());
    QCOMPARE(*cached[0].data(), LyricSrcEntity_c());
    QCOMPARE(wait(WvnDataBase::lyric().gets({5})).value()[0]->data()->name, LyricEntity_c().name);
    // One message for each of the four bad rows: song list, history entry, cached lyric and cloud
    // lyric. The repeated data() calls add none.
    QCOMPARE(log.count(MyLogLevel::SEVERE), 4);
}

void RecordRowsTest::credentialsOfRecordsAtRest()
{
    WebdavEntity_c dav;
    dav.id = 41;
    dav.name = QStringLiteral("home");
    dav.link = QStringLiteral("https://dav.example/secret-path");
    dav.username = QStringLiteral("dav-user-x");
    dav.passwd = QStringLiteral("dav-pass-秘");
    auto davRow = wait(WebdavEntityDB::syncGetDB(dav, dav.id, 1000)).value();
    QVERIFY(wait(WvnDataBase::webdav().sets({davRow})));

    PlaylistEntity_c list;
    list.pid = 1000042;
    list.name = QStringLiteral("locked list");
    list.access = 100;
    list.passwd = QStringLiteral("list-pass-9");
    QVERIFY(wait(WvnDataBase::playlist().sets({PlaylistEntityDB::fromCreate(list, list.pid)})));

    const QByteArray bytes = storedBytes();
    // The list's name is stored readably, which proves that the bytes read really contain the
    // rows; otherwise the searches for secrets below would also succeed on an empty file.
    QVERIFY(bytes.contains("locked list"));
    for (const QString &secret : {dav.link, dav.username, dav.passwd, list.passwd})
        QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(secret));

    // Hiding the values at rest must not lose them: the row read back has to equal the original,
    // link, user name and password included.
    const auto davBack = wait(WvnDataBase::webdav().gets({41})).value()[0].value();
    QCOMPARE(*davBack.data(), dav);
    QCOMPARE(davBack.info.syncTime, 1000);
    const auto listBack = wait(WvnDataBase::playlist().gets({1000042})).value()[0].value();
    QCOMPARE(listBack.data()->passwd, list.passwd);
    QCOMPARE(*listBack.data(), list);

    // a password protected by an earlier version inside the record's text is opened;
    // one that no longer opens is dropped, never shown as it is
    RawDb raw;
    // Inserts the row with plain SQL, past the playlist store, so that the password stays inside
    // the JSON text. The pid fills both %1 places, id and getId. The JSON goes between single
    // quotes unescaped, so it must not contain one.
    auto storeRaw = [&](qint64 pid, const QString &passwd) {
        PlaylistEntity_c old = list;
        old.pid = pid;
        Json j = JsonHelper::parse(old.toJsonStr_noSong());
        j["passwd"] = passwd;
        raw.exec(QStringLiteral("INSERT INTO PlaylistEntityDB (id, getId, info_useNum, info_data) VALUES (%1, %1, 0, '%2')")
                     .arg(pid)
                     .arg(JsonHelper::dump(j)));
    };
    storeRaw(1000043, DataProtection::protect(QStringLiteral("old-pass")).value());
    // Carries the marker of a protected value, but what follows cannot be opened.
    storeRaw(1000044, DataProtection::marker + QStringLiteral("AAAA"));
    LogCapture log;
    const auto old = wait(WvnDataBase::playlist().gets({1000043, 1000044})).value();
    QCOMPARE(old[0]->data()->passwd, QStringLiteral("old-pass"));
    QCOMPARE(old[0]->data()->name, list.name);
    QCOMPARE(old[1]->data()->passwd, QString());
    // Only the password that fails to open gives a warning; the one opened for 1000043 is silent.
    QCOMPARE(log.count(MyLogLevel::WARNING, "database"), 1);
}

void RecordRowsTest::lyricRowsRoundTrip()
{
    LyricSrcEntity_c lyric(Json::object({{"ti", "晴天"}}));
    // The negative time must survive the round trip just like the ordinary 1.5.
    lyric.lrc << LyricSrcItemEntity_c {1.5, QStringLiteral("第一行")} << LyricSrcItemEntity_c {-1, QStringLiteral("x")};

    auto text = wait(LyricSrcEntityDB::syncGetDB(lyric, 77, 500)).value();
    QVERIFY(wait(WvnDataBase::lyricSrc().sets({text})));
    QCOMPARE(*wait(WvnDataBase::lyricSrc().gets({77})).value()[0]->data(), lyric);

    auto cached = LyricCacheEntityDB::fromCreate("{\"type\":\"local\"}/a.mp3", "key-a", lyric, 1000, "abc", {},
        LyricSourceType_c::toCacheCode(LyricSourceType_e::Inner), 99);
    QVERIFY(wait(WvnDataBase::lyricCache().sets({cached})));
    // The stored digest is "abc" and the query "ABC": the query is lowered before comparing. The
    // broken row left by badPayloads() is still in the table and must not match.
    const auto found = wait(LyricCacheEntityDB::findByAudioSrcKeyOrHash(std::nullopt, "ABC", std::nullopt)).value();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].lyricSrcType, 1);
    QCOMPARE(*found[0].data(), lyric);
}

void RecordRowsTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

// The moc output has to follow the class, since Q_OBJECT is used in a source file and not in a
// header.
WVN_TEST_MAIN(RecordRowsTest)
#include "record_rows_test.moc"
