// test-label: playback
// The playback views' link to the real player: values at rest while unbound, the
// sheet player's button, the time-layout choice, the music animation page's rows.
#include "app/playback_views.h"
#include "database/db_test_util.h"
#include "quillon/componets/global/scale.h"
#include "quillon/manager/sheet.h"
#include "store/audio_store.h"
#include "store/audio_wave_controller.h"
#include "store/setting_store.h"
#include "support/memory_settings_rows.h"
#include "support/test_support.h"

#include <QSignalSpy>

namespace {

// Drives the process-wide WvnNowPlaying by hand: a test binds a store or a controller to it,
// changes that source, and reads the values back through the views' getters. Sheets it opens land
// on the shared MySheets stack, where top() gives the one in front, or null with none open. Both
// singletons outlive a test, so cleanup() empties the stack and unbinds, and a test that binds a
// local object also detaches it before that object leaves scope.
MySheet *top() { return MySheets::get().top(); }

} // namespace

class PlaybackViewsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void restWhileUnbound();
    void followsTheAudioStore();
    void helpButton_data();
    void helpButton();
    void timeLayoutChoice();
    void audioWavePage();
};

// Runs before each test and each data row. The fixed factor and window size keep one test's
// geometry from reaching the next.
void PlaybackViewsTest::init()
{
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(true);
    MyScale::get().setFactor(1);
    MyScale::get().setWindowSize(1000, 2000);
}

// Also runs after a failed check, so a test that returned early still leaves the singleton unbound
// for the next one.
void PlaybackViewsTest::cleanup()
{
    MySheets::get().resetForTests();
    WvnNowPlaying::get().bind(nullptr, nullptr, nullptr);
    WvnNowPlaying::get().setWaveController(nullptr);
}

void PlaybackViewsTest::restWhileUnbound()
{
    const WvnNowPlaying &m = WvnNowPlaying::get();
    QVERIFY(!m.bound());
    QCOMPARE(m.current(), 0.0);
    QCOMPARE(m.duration(), 0.0);
    QVERIFY(!m.playing());
    QCOMPARE(m.sid(), -1.0);
    QCOMPARE(m.cover(), QString());
    QVERIFY(m.wave().isEmpty());
    QVERIFY(!m.progressWave());
    QVERIFY(!m.minuteLayout());
    // nothing to act on: no crash, nothing opens
    WvnNowPlaying::get().seek(0.5, true);
    WvnNowPlaying::get().playOrPause();
    WvnNowPlaying::get().switchTimeType();
    QVERIFY(!top());
}

void PlaybackViewsTest::followsTheAudioStore()
{
    AudioStore audio;
    WvnNowPlaying &m = WvnNowPlaying::get();
    QSignalSpy covers(&m, &WvnNowPlaying::coverChanged);
    m.bind(&audio, nullptr, nullptr);
    QVERIFY(m.bound());
    QCOMPARE(m.cover(), QString());
    // Binding may announce a cover by itself. Emptied here, the spy can be filled only by what
    // follows.
    covers.clear();
    // a new cover: the views follow the store's notice
    audio.setIconSrc(MySrcImage_c(QStringLiteral("/covers/a.jpg"), MySrcInfo_c(MySrcType_e::Local)));
    // Sent by hand: the signal carries the name of the changed field, and the views act on that
    // name.
    emit audio.changed({QStringLiteral("iconSrc")});
    QVERIFY(!covers.isEmpty());
    QVERIFY(!m.cover().isEmpty());
    // Kept to show further down that a waveform notice leaves the cover's key alone.
    const QString key = m.coverKey();
    // the waveform arrives under its own notice
    QSignalSpy waves(&m, &WvnNowPlaying::waveChanged);
    WvnAudioWaveImage_c wave(512, 30);
    wave.list = {3, 1, 2};
    audio.player->audioWave = wave;
    emit audio.changed({QStringLiteral("audioWave")});
    QCOMPARE(waves.size(), 1);
    // The values come through in the order stored, neither sorted nor scaled.
    QCOMPARE(m.wave(), (QVariantList{3, 1, 2}));
    QCOMPARE(m.coverKey(), key);
    // The store's player still holds a wave here, so the empty list below comes from the
    // unbinding.
    m.bind(nullptr, nullptr, nullptr);
    QVERIFY(m.wave().isEmpty());
    wait(audio.onClose());
}

// song is the sheet's own song, current the one in the player, and either may be absent. PlaySong
// is due when song is set and differs from current: 6 against 5, or 6 against nothing.
void PlaybackViewsTest::helpButton_data()
{
    using A = WvnNowPlaying::HelpAction_e;
    QTest::addColumn<std::optional<qint64>>("song");
    QTest::addColumn<std::optional<qint64>>("current");
    QTest::addColumn<A>("action");
    QTest::newRow("no song of its own") << std::optional<qint64>() << std::optional<qint64>(5) << A::PlayOrPause;
    QTest::newRow("its song plays") << std::optional<qint64>(5) << std::optional<qint64>(5) << A::PlayOrPause;
    QTest::newRow("another song plays") << std::optional<qint64>(6) << std::optional<qint64>(5) << A::PlaySong;
    QTest::newRow("nothing plays") << std::optional<qint64>(6) << std::optional<qint64>() << A::PlaySong;
}

void PlaybackViewsTest::helpButton()
{
    QFETCH(std::optional<qint64>, song);
    QFETCH(std::optional<qint64>, current);
    QFETCH(WvnNowPlaying::HelpAction_e, action);
    QCOMPARE(WvnNowPlaying::helpAction(song, current), action);
}

// switchTimeTypeDo() has its sheet open by the time the call returns, then waits for an answer.
// The task is therefore kept while the test works on the sheet, and awaited afterwards.
void PlaybackViewsTest::timeLayoutChoice()
{
    // Takes the settings' writes in memory, keyed by the setting's number, so the test can look at
    // them.
    MemorySettingsRows rows;
    SettingStore settings;
    auto choosing = WvnNowPlaying::switchTimeTypeDo(&settings);
    QVERIFY(top());
    const QList<MySettingListItemData_c> list = top()->controller()->list();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].title, QStringLiteral("[时:]分:秒（默认）"));
    QCOMPARE(list[1].title, QStringLiteral("分:秒"));
    // The two layouts part at one hour: 1 h 27 min 37 s is 01:27:37 here and 60 + 27 = 87 minutes,
    // 87:37, in the second. 03:07 reads the same in both.
    QCOMPARE(list[0].infoCross, QStringLiteral("示例『03:07』、『01:27:37』"));
    QCOMPARE(list[1].infoCross, QStringLiteral("示例『03:07』、『87:37』"));
    QCOMPARE(top()->selectedRows(), QList<int>{0});
    top()->tapRow(1);
    wait(std::move(choosing));
    QVERIFY(settings.get_enableMinuteAudioDuration());
    QVERIFY(rows.rows.contains(qint64(WvnSettingKey::EnableMinuteAudioDuration)));

    // dismissed: nothing changes
    auto dismissed = WvnNowPlaying::switchTimeTypeDo(&settings);
    // The marked row follows the setting just saved, so it is now row 1.
    QCOMPARE(top()->selectedRows(), QList<int>{1});
    top()->dismiss();
    wait(std::move(dismissed));
    QVERIFY(settings.get_enableMinuteAudioDuration());
}

void PlaybackViewsTest::audioWavePage()
{
    MemorySettingsRows rows;
    WvnNowPlaying &m = WvnNowPlaying::get();
    // without the plug-in's controller nothing is in use and nothing can be chosen
    for (const QVariant &r : m.audioWaveRows())
        QVERIFY(!r.toMap().value("inUse").toBool());
    m.useAudioWave(int(AudioWaveType_e::IconScale));
    m.toggleProgressWave();
    QVERIFY(!m.progressWave());

    AudioWaveController controller;
    m.setWaveController(&controller);
    // A new controller starts with the type shown in row 1.
    QCOMPARE(m.audioWaveRows().at(1).toMap().value("inUse").toBool(), true);
    m.useAudioWave(int(AudioWaveType_e::IconScale));
    QCOMPARE(controller.type(), AudioWaveType_e::IconScale);
    // The choice is already written when useAudioWave() returns, as the text of a number; row 3 is
    // then the one marked as in use.
    QCOMPARE(rows.rows.value(1130026), QStringLiteral("3"));
    QCOMPARE(m.audioWaveRows().at(3).toMap().value("button").toString(), QStringLiteral("正在使用"));
    // the switch of the progress bar's spectrum
    m.toggleProgressWave();
    QVERIFY(m.progressWave());
    // Detached while the controller still exists. Its switch was on, so the false below shows that
    // the value at rest takes over.
    m.setWaveController(nullptr);
    QVERIFY(!m.progressWave());
}

WVN_TEST_MAIN(PlaybackViewsTest)
#include "playback_views_test.moc"
