// test-label: nowplaying
// The more-actions sub-page over a real player: its texts, the stepper sheets' clamps
// and defaults, the volume bar's ceiling, mute and restore, seeking by the step, and
// the track and device choices.
#include "app/nowplaying/music_warp_more.h"
#include "database/manager/database.h"
#include "manager/mpv_engine.h"
#include "quillon/manager/sheet.h"
#include "store/playback/audio_store.h"
#include "support/player_doubles.h"
#include "support/popup_double.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QTemporaryDir>

namespace {

// Gives null when no sheet is open, which the tests use to prove that a tap opened nothing. The
// sheet is looked up afresh on each call.
MySheet *topSheet() { return MySheets::get().top(); }

// Builds a track in the shape the engine reports it. The type is audio, so the track button counts
// it.
QVariantMap trackOf(const QString &id, const QString &title, const QString &lang = {})
{
    return {{"id", id}, {"type", "audio"}, {"title", title}, {"lang", lang}};
}

} // namespace

// Each test that plays or sets something creates its own AudioStore, works on that store's player
// and ends by closing the store. The sheets are reached through one shared manager, so they are
// reset around every test.
class MusicWarpMoreTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void texts();
    void steppersClampAndReset();
    void volumeBarMuteAndRestore();
    void seekByTheStep();
    void trackAndDeviceChoices();

private:
    // Removes the generated sound file when the test object is destroyed, so m_song is valid for
    // as long as the tests run.
    QTemporaryDir m_dir;
    QString m_song;
};

void MusicWarpMoreTest::initTestCase()
{
    // Set before the first player is created. The null output needs no sound device, and turning
    // untimed off makes it consume audio at normal speed, so playback does not race to the end.
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "no"}});
    QVERIFY(wait(WvnDataBase::initDataBase()));
    // Ten seconds long; seekByTheStep waits for exactly this duration and computes its targets
    // from it.
    m_song = makeSineWav(m_dir.path(), "ten.wav", 10);
}

void MusicWarpMoreTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    MySheets::get().resetForTests();
    // Comes after the reset so that the sheets opened by the test find the overlay ready.
    MySheets::get().setOverlayReady(true);
}

void MusicWarpMoreTest::cleanup()
{
    MySheets::get().resetForTests();
}

void MusicWarpMoreTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void MusicWarpMoreTest::texts()
{
    namespace T = MusicWarpMoreText;
    // the engine's names; the block is absent until the format is known
    const QVariantMap params{{"format", "floatp"}, {"samplerate", 44100}, {"channels", "stereo"},
                             {"channel-count", 2}, {"hr-channels", "stereo"}};
    // 327680 / 1024 = 320.0. An output rate of 0 leaves out the arrow, while 48000 in the next
    // line adds "-> 48000". An unknown bitrate leaves the end of the second line blank.
    QCOMPARE(T::info(params, 327680.0, 0), (QStringList{"FLOATP   44100", "2:STEREO/STEREO   320.0 Kbps"}));
    QCOMPARE(T::info(params, std::nullopt, 48000), (QStringList{"FLOATP   44100 -> 48000", "2:STEREO/STEREO   "}));
    QVERIFY(T::info({{"samplerate", 44100}}, 1000.0, 0).isEmpty());
    QCOMPARE(T::volumeTag(1.25), "125");
    // 1.15 * 100 is slightly below 115 in floating point, so the value must be rounded; cutting it
    // off would show 114%.
    QCOMPARE(T::volumePercent(1.15), "115%");
    QCOMPARE(T::speed(1), "速度 1.00");
    QCOMPARE(T::pitch(0.5), "音调 0.50");
    QCOMPARE(T::step(5), "步长：5.0秒");
    // a device name longer than 6 characters is cut on the button
    QCOMPARE(T::deviceButton("pulse/alsa_output.pci"), "输出设备 pulse/");
    // the track button: id and title cut to 4, the audio tracks counted
    const QVariantList tracks{trackOf("1", "Commentary"), trackOf("2", ""), QVariantMap{{"id", 1}, {"type", "video"}}};
    // Commentary is cut to Comm, and the count is 2 because the third entry is a video track.
    QCOMPARE(T::trackButton(QVariantMap{{"audio", trackOf("1", "Commentary")}}, tracks), "分轨 1.Comm/2");
    // The limit of 4 applies to the id too, so 12345 becomes 1234, and an empty title is replaced
    // by [无].
    QCOMPARE(T::trackButton(QVariantMap{{"audio", trackOf("12345", "")}}, tracks), "分轨 1234.[无]/2");
    // Without a reported track the text is empty, even though the track list is known.
    QCOMPARE(T::trackButton(std::nullopt, tracks), QString());
    QCOMPARE(T::trackButton(QVariantMap{}, std::nullopt), QString());
    QCOMPARE(T::trackRow(trackOf("auto", "")), "auto: [无]（默认）");
    QCOMPARE(T::trackLanguage(trackOf("1", "x", "chi")), "chi");
    QCOMPARE(T::trackLanguage(trackOf("1", "x")), "[无]");
}

void MusicWarpMoreTest::steppersClampAndReset()
{
    using K = MusicWarpMoreSheet::Kind;
    AudioStore audio;
    WvnAudioPlayer_c *p = audio.player;
    AppStores stores;
    stores.audio = &audio;
    MusicWarpMore more(stores);
    // from is applied first to give a known start, then chosen. NaN in chosen means a reset, since
    // the table holds plain doubles.
    struct Case {
        K kind;
        double from, chosen;
        std::optional<double> expected; // none: the default
        const char *text;
    };
    // The sums are written as a stepper would compute them. 2.9 + 0.25 = 3.15 is held at 3.0, 0.3
    // - 0.25 = 0.05 is raised to 0.25, 1.53 becomes 1.5, and 0.5 - 1 = -0.5 ends at 0.0.
    const QList<Case> cases = {
        {K::Volume, 1, 1.25, 1.25, "125%"},
        {K::Volume, 1.25, 1.35, 1.3, "130%"},  // gain ends at 130 %
        {K::Speed, 2.9, 2.9 + 0.25, 3.0, "3.00"},
        {K::Speed, 0.3, 0.3 - 0.25, 0.25, "0.25"},
        {K::Speed, 1, 1 + 0.01 + 0.01 + 0.01, 1.03, "1.03"}, // no drift
        {K::Pitch, 1.48, 1.48 + 0.05, 1.5, "1.50"},
        {K::Pitch, 1, 0.5, 0.5, "0.50"}, // the voice " 绿巨人 "
        {K::Step, 0.5, 0.5 - 1, 0.0, "0.0 秒"},
        {K::Speed, 2, qQNaN(), std::nullopt, "1.00"},
        {K::Pitch, 1.3, qQNaN(), std::nullopt, "1.00"},
        {K::Volume, 0.2, qQNaN(), std::nullopt, "100%"},
        {K::Step, 2, qQNaN(), std::nullopt, "5.0 秒"},
    };
    for (const Case &c : cases) {
        MusicWarpMoreSheet sheet(c.kind, &audio);
        // Turns the table's NaN into an empty optional, which is how apply is asked for the
        // default.
        const auto chosen = [&](double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); };
        wait(sheet.apply(c.from));
        wait(sheet.apply(chosen(c.chosen)));
        // The step defaults to 5 seconds; the other three kinds default to 1.
        const double expected = c.expected.value_or(c.kind == K::Step ? 5.0 : 1.0);
        // Both sides are raised by 1 because qFuzzyCompare is not usable near zero, and one of the
        // step cases expects exactly 0.0.
        QVERIFY2(qFuzzyCompare(sheet.value() + 1, expected + 1), qPrintable(QString::number(sheet.value())));
        QCOMPARE(sheet.valueText(), QString::fromUtf8(c.text));
    }
    // the page shows what the sheets set
    MusicWarpMoreSheet volume(K::Volume, &audio);
    wait(volume.apply(1.25));
    // The sheet and the page are separate objects over the same store, so the page sees 125
    // without being told by the sheet.
    QCOMPARE(more.volumeTag(), "125");
    QCOMPARE(volume.title(), "音量调节");
    QVERIFY(volume.depict().startsWith("可超过 100% 音量"));
    QCOMPARE(MusicWarpMoreSheet(K::Pitch, &audio).presets().size(), 2);
    // The last case in the loop reset the step, and its value is still there after that sheet is
    // gone: it lives in the store.
    QCOMPARE(more.stepText(), "步长：5.0秒");
    QCOMPARE(p->volume(), 1.25);
    wait(audio.onClose());
}

void MusicWarpMoreTest::volumeBarMuteAndRestore()
{
    AudioStore audio;
    WvnAudioPlayer_c *p = audio.player;
    AppStores stores;
    stores.audio = &audio;
    MusicWarpMore more(stores);
    // a start with a stored volume of 0: the mute button restores 100 %
    wait(p->setVolume(0));
    // No audible volume has been set in this test yet, so there is nothing to go back to and 1.0
    // is used.
    wait(more.muteTap());
    QCOMPARE(p->volume(), 1.0);
    // muted and back to the volume before
    wait(p->setVolume(0.6));
    // The first tap has to remember 0.6 before setting 0; the second tap brings back that value
    // and not the 100 % of the case above.
    wait(more.muteTap());
    QCOMPARE(p->volume(), 0.0);
    wait(more.muteTap());
    QCOMPARE(p->volume(), 0.6);
    // with gain from the sheet, a tap on the bar sets at most 100 %
    wait(MusicWarpMoreSheet(MusicWarpMoreSheet::Kind::Volume, &audio).apply(1.25));
    // The sheet allows up to 1.3, but the bar ends at 1.0. A position of 1.4 is past its right
    // edge and -0.2 past its left, so they give 1.0 and 0.0.
    wait(more.setVolumeFraction(1.4));
    QCOMPARE(p->volume(), 1.0);
    wait(more.setVolumeFraction(-0.2));
    QCOMPARE(p->volume(), 0.0);
    wait(audio.onClose());
}

void MusicWarpMoreTest::seekByTheStep()
{
    AudioStore audio;
    WvnAudioPlayer_c *p = audio.player;
    AppStores stores;
    stores.audio = &audio;
    MusicWarpMore more(stores);
    QVERIFY(wait(p->openMedia(m_song)));
    // The duration arrives some time after opening. It is waited for because the seek near the end
    // is worked out from it.
    QTRY_COMPARE(p->duration(), qint64(10000));
    // Seeks and then waits until the player reports the new position within 50 ms. Without the
    // wait, the next step could start from the old position.
    const auto at = [&](qint64 ms) {
        wait(p->setCurrent(ms));
        QTRY_VERIFY2(std::abs(p->current() - ms) < 50, qPrintable(QString::number(p->current())));
    };
    // forward 3 s before the end lands 5 s before the end
    at(7000);
    // 7000 + 5000 would be 12000, beyond the 10000 of the file, so the target becomes 10000 - 5000
    // = 5000. This forward step therefore moves the position backwards.
    wait(more.seekForward());
    QTRY_VERIFY2(std::abs(p->current() - 5000) < 50, qPrintable(QString::number(p->current())));
    // back 2 s after the start lands at 0
    at(2000);
    // 2000 - 5000 is negative and is held at 0.
    wait(more.seekBack());
    QTRY_VERIFY2(p->current() < 50, qPrintable(QString::number(p->current())));
    // the step is the store's
    audio.setForwordRewindStep(1.5);
    at(2000);
    // 2000 + 1500 = 3500, so the new step takes effect at once, with no need to rebuild the page
    // object.
    wait(more.seekForward());
    QTRY_VERIFY2(std::abs(p->current() - 3500) < 50, qPrintable(QString::number(p->current())));
    wait(audio.onClose());
}

void MusicWarpMoreTest::trackAndDeviceChoices()
{
    AudioStore audio;
    WvnAudioPlayer_c *p = audio.player;
    AppStores stores;
    stores.audio = &audio;
    MusicWarpMore more(stores);
    // The player has reported neither tracks nor a device yet, so both button texts are empty.
    QCOMPARE(more.trackText(), QString());
    QCOMPARE(more.deviceText(), QString());
    // nothing reported: no choice opens
    wait(more.chooseTrack());
    wait(more.chooseDevice());
    QVERIFY(!topSheet());

    // The engine's signals are emitted by hand, which gives two named tracks without needing a
    // file that contains them.
    emit p->mkPlayer()->trackReport(QVariantMap{{"audio", trackOf("2", "日语", "jpn")}});
    emit p->mkPlayer()->tracksReport(QVariantList{trackOf("1", "国语", "chi"), trackOf("2", "日语", "jpn")});
    QCOMPARE(more.trackText(), "分轨 2.日语/2");
    // The task is kept and not awaited yet, because it finishes when the sheet closes; waiting
    // here would block the test.
    auto choosing = more.chooseTrack();
    QVERIFY(topSheet());
    QCOMPARE(topSheet()->title(), "分轨选择");
    QCOMPARE(topSheet()->depict(), "注意：如果您不了解分轨请勿修改该设置项");
    const QList<MySettingListItemData_c> rows = topSheet()->controller()->list();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].title, "1: 国语");
    QCOMPARE(rows[0].infoCross, "chi");
    // Rows are counted from 0, so the current track, id 2, is row 1.
    QCOMPARE(topSheet()->selectedRows(), QList<int>{1});
    topSheet()->dismiss();
    // Dismissing without a tap must still end the task, or this wait would not return. The task
    // can only be moved, not copied.
    wait(std::move(choosing));

    // another song opens while the sheet is up: the choice is not applied to it
    ScriptedPopup popup;
    auto late = more.chooseTrack();
    QVERIFY(topSheet());
    const auto ready = [](SongAudioSrc_c, SongAudioSrc_c) -> QCoro::Task<> { co_return; };
    // Opens a new source while the sheet still shows the old song's tracks. The ready callback has
    // nothing to do here.
    QVERIFY(wait(p->resetSource(2, {SongAudioSrc_c(m_song, SongAudioSrcInfo_c(MySrcType_e::Local))}, ready, QString(),
        std::nullopt, QStringLiteral("另一首"), MyAudioQuality_e::Undefined)));
    // Read after the switch and before the tap, so the comparison below shows whether the tap
    // changed the track of the new song.
    const std::optional<QString> aid = p->mkPlayer()->propertyString(QStringLiteral("aid"));
    topSheet()->tapRow(1);
    wait(std::move(late));
    QCOMPARE(popup.toasts(), QStringList{QStringLiteral("歌曲已切换，分轨未更改")});
    QCOMPARE(p->mkPlayer()->propertyString(QStringLiteral("aid")), aid);
    emit p->mkPlayer()->trackReport(QVariantMap{{"audio", trackOf("2", "日语", "jpn")}});
    emit p->mkPlayer()->tracksReport(QVariantList{trackOf("1", "国语", "chi"), trackOf("2", "日语", "jpn")});

    // an empty device list: the button shows, its tap opens nothing
    emit p->mkPlayer()->audioDeviceReport(QStringLiteral("pulse/alsa_output.pci-0000"));
    emit p->mkPlayer()->audioDeviceListReport(QVariantList{});
    // The text needs just the current device, cut to its first 6 characters; whether it can be
    // tapped depends on the device list, which is empty.
    QCOMPARE(more.deviceText(), "输出设备 pulse/");
    QVERIFY(!more.deviceChoosable());
    wait(more.chooseDevice());
    QVERIFY(!topSheet());
    emit p->mkPlayer()->audioDeviceListReport(
        QVariantList{QVariantMap{{"name", "auto"}, {"description", "Autoselect device"}},
                     QVariantMap{{"name", "pulse/alsa_output.pci-0000"}, {"description", "内置音频"}}});
    auto device = more.chooseDevice();
    QVERIFY(topSheet());
    const QList<MySettingListItemData_c> devices = topSheet()->controller()->list();
    // shown whole in the choice, the current one marked
    QCOMPARE(devices[1].title, "pulse/alsa_output.pci-0000");
    QCOMPARE(devices[1].infoCross, "内置音频");
    // The reported device is matched by name and stands second in the list.
    QCOMPARE(topSheet()->selectedRows(), QList<int>{1});
    topSheet()->tapRow(0);
    wait(std::move(device));
    // Asks the engine itself, which shows that the tap on row 0 reached it and did not just change
    // the page.
    QCOMPARE(p->mkPlayer()->propertyString("audio-device"), std::optional<QString>("auto"));
    wait(audio.onClose());
}

WVN_TEST_MAIN(MusicWarpMoreTest)
#include "music_warp_more_test.moc"
