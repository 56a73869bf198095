// test-label: queue
// test-timeout: 240
#include "manager/mpv_engine.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_store.h"
#include "store/sources/src_store.h"
#include "support/file_fixture.h"
#include "support/media_fixture.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

SongEntity_c playSongOf(qint64 sid, const QString &path)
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

// The stores wired as the application root wires them, on the real clock and engine.
struct PlayRig {
    SrcStore src;
    AudioStore audio;
    PlaylistStore store;
    QList<qint64> started; // sids, as each song began to play
    bool progressed = false; // the recorded song has played on since it was recorded
    PlayRig()
    {
        WvnAudioPlayer_c *player = audio.player;
        player->ports().playlist = &store;
        store.player = player;
        audio.onSongCompleted = [this] { store.notifyMustToNextSong(false); };
        audio.onInit();
        store.onInit();
        // a start is a new song, or the same song from its beginning after it played on
        // (a loaded machine can report Play twice at one start)
        QObject::connect(player, &WvnAudioPlayer_c::currentChanged, &store, [this, player] {
            if (player->current() >= 500)
                progressed = true;
        });
        QObject::connect(player, &WvnAudioPlayer_c::stateChanged, &store, [this, player] {
            if (player->state() == WvnAudioState_e::Play
                && (started.isEmpty() || started.last() != store.ssongSid() || (player->current() < 200 && progressed))) {
                started << store.ssongSid();
                progressed = false;
            }
        });
    }
    ~PlayRig()
    {
        audio.onSongCompleted = nullptr;
        store.onClose();
        wait(audio.onClose());
    }
};

} // namespace

// A list of generated files played through libmpv with null audio output, as a song's
// end and a song's failure move the queue.
class PlaylistPlayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void playsThroughInOrderThenRepeatsOne();
    void songThatFailsToOpenIsSkipped();
    void restoredSongWithoutItsFileIsPassedOverSilently();
    void playWithNothingOpenOpensTheSongAgain();

private:
    QTemporaryDir m_dir;
    QStringList m_files;
};

void PlaylistPlayTest::initTestCase()
{
    // timed: untimed, a whole song can pass between two reports and a start goes unseen
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "no"}});
    QVERIFY(wait(WvnDataBase::initDataBase()));
    const QStringList names{QStringLiteral("一.flac"), QStringLiteral("two.mp3"), QStringLiteral("三.wav")};
    for (const QString &name : names) {
        const QString path = m_dir.filePath(name);
        QVERIFY(makeMedia(path, toneInput(1.5)));
        m_files << path;
    }
}

void PlaylistPlayTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void PlaylistPlayTest::playsThroughInOrderThenRepeatsOne()
{
    PlayRig r;
    const PlaylistEntity_c list = localList({playSongOf(1, m_files.at(0)), playSongOf(2, m_files.at(1)), playSongOf(3, m_files.at(2))});
    QVERIFY(wait(r.store.play_ssong(list, list.song.at(0), true)));
    // in order, wrapping after the last
    QTRY_VERIFY_WITH_TIMEOUT(r.started.size() >= 4, 20000);
    QCOMPARE(r.started.mid(0, 4), (QList<qint64>{1, 2, 3, 1}));
    // each end counted a success for its song
    QVERIFY(r.store.queue().songSrcAvailable().value(PlayQueue::audioKey(list.song.at(0))).succNum >= 1);

    // repeat one: the song that plays now plays again and again
    r.store.setPlayModel(MyPlayModel_e::Only);
    const int from = int(r.started.size());
    QTRY_VERIFY_WITH_TIMEOUT(r.started.size() >= from + 3, 20000);
    const qint64 repeated = r.started.at(from);
    for (int i = from; i < from + 3; ++i)
        QCOMPARE(r.started.at(i), repeated);
    wait(r.audio.player->pause(false));
}

void PlaylistPlayTest::songThatFailsToOpenIsSkipped()
{
    PlayRig r;
    // its file is gone: none of its sources opens
    const QString broken = m_dir.filePath(QStringLiteral("gone.mp3"));
    const PlaylistEntity_c list = localList({playSongOf(1, m_files.at(0)), playSongOf(2, broken), playSongOf(3, m_files.at(2))});
    QVERIFY(wait(r.store.play_ssong(list, list.song.at(0), true)));
    QTRY_VERIFY_WITH_TIMEOUT(r.started.size() >= 2, 20000);
    // the song that failed never played: after the first came the third
    QCOMPARE(r.started.mid(0, 2), (QList<qint64>{1, 3}));
    QCOMPARE(r.store.queue().songSrcAvailable().value(PlayQueue::audioKey(list.song.at(1))).faildNum, 1);
    wait(r.audio.player->pause(false));
}

// The queue restored at start opens its song without playing: when that song's file is
// gone, the queue moves to the next song, named in a toast, and nothing starts to play.
void PlaylistPlayTest::restoredSongWithoutItsFileIsPassedOverSilently()
{
    // long enough that a starved test thread still sees it play before the queue moves on
    const QString longer = m_dir.filePath(QStringLiteral("longer.mp3"));
    QVERIFY(QFile::exists(longer) || makeMedia(longer, toneInput(30)));
    ScriptedPopup toasts;
    PlayRig r;
    const PlaylistEntity_c list = localList({playSongOf(1, m_dir.filePath(QStringLiteral("gone.flac"))),
                                             playSongOf(2, longer), playSongOf(3, m_files.at(2))});
    QVERIFY(!wait(r.store.set_ssong(list, list.song.at(0), false)));
    QTRY_COMPARE_WITH_TIMEOUT(r.store.ssongSid(), 2, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!r.audio.player->isLoading(), 5000);
    QTest::qWait(1500);
    QVERIFY2(r.started.isEmpty(), qPrintable(QString::number(r.started.value(0))));
    QVERIFY(r.audio.player->state() != WvnAudioState_e::Play);
    // no sound: the position (the one saved at the last exit, when there is one) stays
    const qint64 at = r.audio.player->current();
    QTest::qWait(500);
    QCOMPARE(r.audio.player->current(), at);
    QVERIFY(toasts.toasts().value(0).startsWith(AudioStore::openFailureText(QStringLiteral("歌1"), QStringLiteral("文件不存在"))));
    // the listener's play plays the song the queue moved to
    wait(r.audio.player->playOrPause(std::nullopt, true));
    QTRY_VERIFY_WITH_TIMEOUT(r.audio.player->current() >= 300, 10000);
    // the engine's position and its play state arrive as separate events
    QTRY_COMPARE_WITH_TIMEOUT(r.started.value(0), 2, 10000);
    wait(r.audio.player->pause(false));
}

// A play while nothing is open (the song's open failed and the queue stayed on it)
// opens the song again: it fails again, told and not shown as playing, or it plays once
// its file is back.
void PlaylistPlayTest::playWithNothingOpenOpensTheSongAgain()
{
    ScriptedPopup toasts;
    PlayRig r;
    r.store.setSwitchNextWhenPlayFaild(MyAbilityState_e::Disable);
    const QString path = m_dir.filePath(QStringLiteral("back.flac"));
    const PlaylistEntity_c list = localList({playSongOf(1, path), playSongOf(2, m_files.at(1))});
    QVERIFY(!wait(r.store.set_ssong(list, list.song.at(0), false)));
    QTRY_COMPARE_WITH_TIMEOUT(toasts.toasts().size(), 1, 5000);

    wait(r.audio.player->playOrPause(std::nullopt, true));
    QTRY_COMPARE_WITH_TIMEOUT(toasts.toasts().size(), 2, 5000);
    QTest::qWait(500);
    QVERIFY(r.audio.player->state() != WvnAudioState_e::Play);
    QCOMPARE(r.store.ssongSid(), 1);

    QVERIFY(QFile::copy(m_files.at(0), path));
    wait(r.audio.player->playOrPause(std::nullopt, true));
    QTRY_VERIFY_WITH_TIMEOUT(r.audio.player->current() >= 300, 10000);
    QCOMPARE(r.audio.player->playingAudioSrc()->src, path);
    QCOMPARE(r.store.ssongSid(), 1);
    wait(r.audio.player->pause(false));
    r.store.setSwitchNextWhenPlayFaild(MyAbilityState_e::Auto);
}

WVN_TEST_MAIN(PlaylistPlayTest)
#include "playlist_play_test.moc"
