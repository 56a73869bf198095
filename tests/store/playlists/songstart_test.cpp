// test-label: songstart
// test-timeout: 240
#include "database/manager/database.h"
#include "database/sql/lyric_cache.h"
#include "database/sql/record_rows.h"
#include "manager/mpv_engine.h"
#include "store/playback/audio_store.h"
#include "store/lyric/lyric_store.h"
#include "store/playlists/playlist_store.h"
#include "store/sources/src_store.h"
#include "support/media_fixture.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

SongEntity_c songOf(qint64 sid, const QString &path)
{
    return SongEntity_c(sid, QStringLiteral("歌%1").arg(sid), QStringLiteral("歌手"), std::nullopt, {},
                        {SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local))});
}

PlaylistEntity_c localList(const QList<SongEntity_c> &songs)
{
    PlaylistEntity_c l;
    l.pid = 205;
    l.type = 101;
    l.state = 200;
    l.access = 200;
    l.setSongs(songs);
    return l;
}

int historyRows()
{
    return int(wait(HistorySongEntityDB::findNewestFirst()).value_or(QList<HistorySongEntityDB>()).size());
}

QList<qint64> cacheCodes(const SongEntity_c &song)
{
    QList<qint64> codes;
    const auto rows = wait(LyricCacheEntityDB::findByAudioSrcKeyOrHash(SongEntity_c::audioSrcToKey(song.audio.first())));
    for (const LyricCacheEntityDB &row : rows.value_or(QList<LyricCacheEntityDB>()))
        codes << row.lyricSrcType;
    return codes;
}

// The stores wired as the application root wires them, on the real clock and engine.
struct Rig {
    SrcStore src;
    AudioStore audio;
    PlaylistStore store;
    LyricStore lyric;
    Rig()
    {
        WvnAudioPlayer_c *player = audio.player;
        player->ports().playlist = &store;
        player->ports().lyric = &lyric;
        store.player = player;
        store.ports.lyric = &lyric;
        audio.onSongCompleted = [this] { store.notifyMustToNextSong(false); };
        audio.onInit();
        store.onInit();
        lyric.onInit(player);
    }
    ~Rig()
    {
        audio.onSongCompleted = nullptr;
        lyric.onClose();
        store.onClose();
        wait(audio.onClose());
    }
};

} // namespace

// Two generated songs played in a list through libmpv (null output, in real time):
// each song's lyric is found in its tags or beside it, cached and found in the cache
// on the next play; the current line follows the position; the history keeps each
// start once; the end of the first song starts the second.
class SongStartTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void lyricsCacheAndHistoryAcrossAList();

private:
    QTemporaryDir m_dir;
    QString m_inner;
    QString m_outer;
};

void SongStartTest::initTestCase()
{
    MpvEngine::setStartOptions({{"ao", "null"}});
    QVERIFY(wait(WvnDataBase::initDataBase()));
    m_inner = m_dir.filePath(QStringLiteral("内嵌.flac"));
    m_outer = m_dir.filePath(QStringLiteral("outer.flac"));
    QVERIFY(makeMedia(m_inner, toneInput(5) + QStringList{QStringLiteral("-metadata"),
                                                         QStringLiteral("LYRICS=[00:00.00]一\n[00:01.00]二\n[00:02.00]三")}));
    // long enough that a loaded machine cannot play it through and on while the test
    // looks at its second start
    QVERIFY(makeMedia(m_outer, toneInput(40)));
    QFile lrc(m_dir.filePath(QStringLiteral("outer.lrc")));
    QVERIFY(lrc.open(QIODevice::WriteOnly));
    lrc.write("[00:00.00]one\n[00:00.50]two\n");
    lrc.close();
}

void SongStartTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void SongStartTest::lyricsCacheAndHistoryAcrossAList()
{
    Rig r;
    const PlaylistEntity_c list = localList({songOf(1, m_inner), songOf(2, m_outer)});
    const SongEntity_c &inner = list.song.at(0);
    const SongEntity_c &outer = list.song.at(1);
    QCOMPARE(historyRows(), 0);

    // the embedded tag, then the line that follows the position
    QVERIFY(wait(r.store.play_ssong(list, inner, false)));
    QTRY_VERIFY_WITH_TIMEOUT(r.lyric.slrcSourceType() == LyricSourceType_e::Inner, 5000);
    QCOMPARE(r.lyric.slrc()->src.lrc.size(), 3);
    QCOMPARE(r.lyric.slrc()->src.lrc.at(1).content, QStringLiteral("二"));
    QTRY_COMPARE_WITH_TIMEOUT(r.lyric.tracker().slrcIndex(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(r.lyric.tracker().slrcIndex(), 2, 5000);
    QCOMPARE(cacheCodes(inner), (QList<qint64>{1}));
    // 3 s after the start: one history row
    QTRY_COMPARE_WITH_TIMEOUT(historyRows(), 1, 5000);

    // the end of the first song starts the second, whose lyric lies beside it
    QTRY_COMPARE_WITH_TIMEOUT(r.store.ssongSid(), qint64(2), 8000);
    QTRY_VERIFY_WITH_TIMEOUT(r.lyric.slrcSourceType() == LyricSourceType_e::Out, 5000);
    QCOMPARE(r.lyric.slrc()->src.lrc.size(), 2);
    QCOMPARE(cacheCodes(outer), (QList<qint64>{2}));
    QTRY_COMPARE_WITH_TIMEOUT(historyRows(), 2, 5000);

    // the same song again: its lyric from the cache, and no second history row
    QVERIFY(wait(r.store.play_ssong(list, outer, false)));
    QTRY_VERIFY_WITH_TIMEOUT(r.lyric.slrcSourceType() == LyricSourceType_e::OutCache, 5000);
    QCOMPARE(r.lyric.slrc()->src.lrc.at(0).content, QStringLiteral("one"));
    QTest::qWait(3500);
    QCOMPARE(historyRows(), 2);

    // the first song from the cache too; the cache still holds one row of each
    QVERIFY(wait(r.store.play_ssong(list, inner, false)));
    QTRY_VERIFY_WITH_TIMEOUT(r.lyric.slrcSourceType() == LyricSourceType_e::InnerCache, 5000);
    QCOMPARE(r.lyric.slrc()->src.lrc.size(), 3);
    QCOMPARE(cacheCodes(inner), (QList<qint64>{1}));
    QCOMPARE(cacheCodes(outer), (QList<qint64>{2}));
    QTRY_COMPARE_WITH_TIMEOUT(historyRows(), 3, 5000);
    wait(r.audio.player->pause(false));
}

WVN_TEST_MAIN(SongStartTest)
#include "songstart_test.moc"
