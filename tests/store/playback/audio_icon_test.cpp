// test-label: playback
// The cover drawn from the song's own file: once per song start, by the real ffmpeg,
// dropped when the song changed during its waits.
#include "database/db_test_util.h"
#include "entity/src_image_extend.h"
#include "manager/cache_config.h"
#include "manager/file_cache_manager.h"
#include "manager/media_coder.h"
#include "store/playback/audio_store.h"
#include "support/media_fixture.h"
#include "support/player_doubles.h"
#include "support/test_support.h"

#include <QSignalSpy>

namespace {

// Plays through the cover extraction of AudioStore::tryLoadIcon on a generated song with an
// embedded picture. Each test writes the song straight into the player's list, index and playing
// source, then starts the task and steps a manual clock through its waits while ffmpeg runs in
// real time. The outcome is read from the store's icon, the cover file in the image cache and the
// fake taskbar. The manual clock must be installed before the task starts and removed before it
// goes out of scope.
SongAudioSrc_c localSrc(const QString &path, MySrcType_e kind = MySrcType_e::Local)
{
    return SongAudioSrc_c(path, SongAudioSrcInfo_c(kind));
}

// Rebuilds the path where the cover of this source is expected, from the image cache folder and
// the source's cache id, so a test can check the file without asking the store.
QString coverFileOf(const SongAudioSrc_c &owner)
{
    return MyCacheConfig_c().getCacheDir(WvnFileCacheManager_c::imageDirName) + u'/'
        + WvnMediaCoder_c::getAudioIconLocalCacheId(owner).src;
}

// Runs the extraction on the test clock: the 2 s wait, the real ffmpeg, the 500 ms wait.
void drive(ManualClock &clock, QCoro::Task<> &task)
{
    // Ends the first wait. ffmpeg then works in real time, which the manual clock cannot hurry, so
    // the loop polls for up to 2000 × 10 ms = 20 s. It stops once the task is done or has set its
    // next timer; advancing the clock before that timer exists would leave the task suspended.
    clock.advance(2000);
    for (int i = 0; i < 2000 && !task.isReady() && clock.pendingTimers() == 0; ++i)
        QTest::qWait(10);
    clock.advance(500);
    wait(std::move(task));
}

} // namespace

class AudioIconTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void extractsOncePerSong();
    void songChangedDuringWait();
    void skippedKinds();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_song;
};

void AudioIconTest::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString cover = m_dir->filePath("cover.png");
    QVERIFY(makePicture(cover, "red"));
    m_song = m_dir->filePath("song.m4a");
    // Input 0 is the tone and input 1 the picture. The attached_pic disposition marks the picture
    // stream as cover art instead of an ordinary video track.
    QVERIFY(makeMedia(m_song, toneInput(1) + QStringList{"-i", cover, "-map", "0", "-map", "1", "-c:a", "aac",
                                                          "-c:v", "copy", "-disposition:v", "attached_pic"}));
}

void AudioIconTest::extractsOncePerSong()
{
    ManualClock clock;
    Clock::install(&clock);
    AudioStore store;
    const SongAudioSrc_c src = localSrc(m_song);
    PlayerTestAccess::audioSrcList(*store.player) = QList<SongAudioSrc_c>{src};
    PlayerTestAccess::audioSrcIndex(*store.player) = 0;
    PlayerTestAccess::playingAudioSrc(*store.player) = src;
    int flushed = 0;
    store.onIconExtracted = [&flushed] { ++flushed; };
    QSignalSpy reloads(&store, &AudioStore::iconReloadCountChanged);
    FakeTaskbarPort taskbar;
    store.player->ports().taskbar = &taskbar;
    // The hook is set on the class and not on this store, so it would outlast the test; it is
    // cleared again at the end.
    MySrcImageExtend_c::setImageCachePath([](const QString &key) { return WvnMediaCoder_c::to().imageCachePath(key); });

    auto first = store.tryLoadIcon();
    drive(clock, first);
    QVERIFY(store.iconSrc);
    QCOMPARE(store.iconSrc->info->type, MySrcType_e::LocalCacheId);
    // FF D8 are the first two bytes of a JPEG, so the cover is checked by content and not only by
    // the file's existence.
    QVERIFY(fileBytes(coverFileOf(src)).startsWith("\xff\xd8"));
    QCOMPARE(flushed, 1);
    // the media controls get the extracted file as their art
    QCOMPARE(taskbar.covers.size(), 1);
    QCOMPARE(QUrl(taskbar.covers[0].first).toLocalFile(), coverFileOf(src));
    QCOMPARE(reloads.size(), 0);

    // the picture fails again in the same song: no second extraction
    auto again = store.tryLoadIcon();
    QVERIFY(again.isReady());
    QCOMPARE(flushed, 1);

    // the next start of the same song: the file exists, no wait; the same text reloads
    store.onPlayerResolved();
    // Nothing advances the manual clock here, so a wait of 2 s or 500 ms inside the task would
    // never end. Finishing at all shows that the existing file skips both.
    wait(store.tryLoadIcon());
    QCOMPARE(flushed, 2);
    QCOMPARE(store.iconReloadCount(), 1);
    QCOMPARE(taskbar.covers.size(), 2);
    // taskbar is declared after store and so is destroyed first; the port must let go of it before
    // that.
    store.player->ports().taskbar = nullptr;
    MySrcImageExtend_c::setImageCachePath(nullptr);
    Clock::install(nullptr);
    wait(store.onClose());
}

void AudioIconTest::songChangedDuringWait()
{
    ManualClock clock;
    Clock::install(&clock);
    AudioStore store;
    // Uses a source of its own, because extractsOncePerSong already leaves a cover for m_song and
    // the check that no file exists needs one without.
    const QString other = m_dir->filePath("other.m4a");
    QVERIFY(QFile::copy(m_song, other));
    const SongAudioSrc_c src = localSrc(other);
    PlayerTestAccess::audioSrcList(*store.player) = QList<SongAudioSrc_c>{src};
    PlayerTestAccess::audioSrcIndex(*store.player) = 0;
    PlayerTestAccess::playingAudioSrc(*store.player) = src;
    auto task = store.tryLoadIcon();
    // The task is now suspended in its 2 s wait, as the clock has not moved. Replacing the playing
    // source here makes it wake up to a different song.
    PlayerTestAccess::playingAudioSrc(*store.player) = localSrc(m_dir->filePath("next.mp3"));
    clock.advance(2000);
    wait(std::move(task));
    QVERIFY(!store.iconSrc);
    QVERIFY(!QFileInfo::exists(coverFileOf(src)));
    Clock::install(nullptr);
    wait(store.onClose());
}

void AudioIconTest::skippedKinds()
{
    AudioStore store;
    // The path is the same valid song for each kind, so the kind alone causes the skip.
    for (MySrcType_e kind : {MySrcType_e::Bili, MySrcType_e::Asset, MySrcType_e::Disable}) {
        const SongAudioSrc_c src = localSrc(m_song, kind);
        PlayerTestAccess::audioSrcList(*store.player) = QList<SongAudioSrc_c>{src};
        PlayerTestAccess::audioSrcIndex(*store.player) = 0;
        PlayerTestAccess::playingAudioSrc(*store.player) = src;
        // Announces a new song start for each kind. Without it a repeated tryLoadIcon returns at
        // once, as extractsOncePerSong shows, and the later kinds would test nothing.
        store.onPlayerResolved();
        auto task = store.tryLoadIcon();
        // Ready without any event loop or clock step: the kind is rejected before the first wait,
        // yet the attempt still counts as made.
        QVERIFY(task.isReady());
        QVERIFY(store.iconLoadTried);
    }
    QVERIFY(!store.iconSrc);
    wait(store.onClose());
}

WVN_TEST_MAIN(AudioIconTest)
#include "audio_icon_test.moc"
