// test-label: playback
// The playback views' link to the real player: values at rest while unbound, the
// sheet player's button, the time-layout choice, the music animation page's rows.
#include "app/nowplaying/playback_views.h"
#include "database/db_test_util.h"
#include "quillon/componets/global/scale.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/setting_keys/shell.h"
#include "store/playback/audio_progress.h"
#include "store/playback/audio_store.h"
#include "store/playback/audio_wave_controller.h"
#include "store/shell/setting_store.h"
#include "support/memory_settings_rows.h"
#include "support/test_support.h"

#include <QSignalSpy>

namespace {

// Checks the shared WvnNowPlaying, which passes the player's state to the playback views, and the
// static choices behind them. A test binds local stores or a wave controller to it, changes them
// or emits their notice by hand, and reads the result back through its getters and signals. Sheets
// are followed through the shared MySheets, whose top sheet the helper here returns, or null when
// none is open. As both objects outlive each test, init and cleanup put them back around every
// one.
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
    void waveOverlay();
    void playedFillStandsOut_data();
    void playedFillStandsOut();
    void audioWavePage();
};

// Runs before each test and each data row. The overlay is marked ready after the reset so that
// sheets can open, and the fixed scale and window size keep layout results independent of the
// machine.
void PlaybackViewsTest::init()
{
    MySheets::get().resetForTests();
    MySheets::get().setOverlayReady(true);
    MyScale::get().setFactor(1);
    MyScale::get().setWindowSize(1000, 2000);
}

// Also runs when a failed check has left a test early. The shared object would otherwise keep
// pointers to stores and controllers that were locals of that test.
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
    // -1 stands for no song.
    QCOMPARE(m.sid(), -1.0);
    QCOMPARE(m.cover(), QString());
    QVERIFY(m.wave().isEmpty());
    QVERIFY(!m.progressWave());
    QVERIFY(!m.minuteLayout());
    // nothing to act on: no crash, nothing opens
    WvnNowPlaying::get().seek(0.5, true);
    WvnNowPlaying::get().playOrPause();
    WvnNowPlaying::get().switchTimeType();
    WvnNowPlaying::get().openPage();
    // With a settings store the time-type call would have opened a sheet, so an empty stack shows
    // that it stopped before that.
    QVERIFY(!top());
}

// Binds a real store and follows its notices by property name: iconSrc must reach the cover and
// audioWave the waveform, without one disturbing the other.
void PlaybackViewsTest::followsTheAudioStore()
{
    AudioStore audio;
    WvnNowPlaying &m = WvnNowPlaying::get();
    QSignalSpy covers(&m, &WvnNowPlaying::coverChanged);
    m.bind(&audio, nullptr, nullptr);
    QVERIFY(m.bound());
    QCOMPARE(m.cover(), QString());
    // Binding may itself report a cover, so the count starts again here and the later check sees
    // only the new one.
    covers.clear();
    // the cover opens the now-playing page on the navigator it was bound with
    MyRoute_c nav;
    nav.setRoutes({MyRoutePage_c{QStringLiteral("/musicWarp"), QUrl(), {}}});
    m.openPage();
    // No navigator is bound yet, so opening the page does nothing. The same call works after the
    // second bind, which passes one.
    QCOMPARE(nav.depth(), 0);
    m.bind(&audio, nullptr, nullptr, &nav);
    m.openPage();
    QCOMPARE(nav.currentRoute(), QStringLiteral("/musicWarp"));
    // a new cover: the views follow the store's notice
    audio.setIconSrc(MySrcImage_c(QStringLiteral("/covers/a.jpg"), MySrcInfo_c(MySrcType_e::Local)));
    // The notice is emitted by hand, because the views refresh on it and not on the setter alone.
    emit audio.changed({QStringLiteral("iconSrc")});
    QVERIFY(!covers.isEmpty());
    QVERIFY(!m.cover().isEmpty());
    const QString key = m.coverKey();
    // the waveform arrives under its own notice
    QSignalSpy waves(&m, &WvnNowPlaying::waveChanged);
    WvnAudioWaveImage_c wave(512, 30);
    wave.list = {3, 1, 2};
    audio.updateAudioWave(wave); // held back: the store has not loaded
    emit audio.changed({QStringLiteral("audioWave")});
    QCOMPARE(waves.size(), 1);
    QCOMPARE(m.wave(), (QVariantList{3, 1, 2}));
    // The cover's key is the one taken before the waveform came, so an audioWave notice does not
    // make the views load the cover again.
    QCOMPARE(m.coverKey(), key);
    // The store is a local, so it is unbound first and then closed, with its work awaited, before
    // it goes out of scope.
    m.bind(nullptr, nullptr, nullptr);
    QVERIFY(m.wave().isEmpty());
    wait(audio.onClose());
}

// The button toggles playback when the sheet has no song of its own or its song is the current
// one. Any other pair starts the sheet's song, including the case where nothing is current, since
// an empty value never equals a set one.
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

// Opens the choice twice: once to pick the second row and once to dismiss it, checking the store
// and the saved rows.
void PlaybackViewsTest::timeLayoutChoice()
{
    MemorySettingsRows rows;
    SettingStore settings;
    // The call runs as far as the open sheet before it returns and then stays pending, so the
    // sheet can be worked here and the result awaited after the tap.
    auto choosing = WvnNowPlaying::switchTimeTypeDo(&settings);
    QVERIFY(top());
    const QList<MySettingListItemData_c> list = top()->controller()->list();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].title, QStringLiteral("[时:]分:秒（默认）"));
    QCOMPARE(list[1].title, QStringLiteral("分:秒"));
    QCOMPARE(list[0].infoCross, QStringLiteral("示例『03:07』、『01:27:37』"));
    // Both examples show the same length: 1 hour and 27 minutes are 87 minutes.
    QCOMPARE(list[1].infoCross, QStringLiteral("示例『03:07』、『87:37』"));
    QCOMPARE(top()->selectedRows(), QList<int>{0});
    top()->tapRow(1);
    wait(std::move(choosing));
    QVERIFY(settings.get_enableMinuteAudioDuration());
    QVERIFY(rows.rows.contains(qint64(WvnSettingKey::EnableMinuteAudioDuration)));

    // dismissed: nothing changes
    auto dismissed = WvnNowPlaying::switchTimeTypeDo(&settings);
    // The second sheet opens with the row chosen before already marked, which shows that the
    // selection is read from the setting.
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

    // Declared after the rows, so the rows are still there when the controller is destroyed.
    AudioWaveController controller;
    m.setWaveController(&controller);
    QCOMPARE(m.audioWaveRows().at(1).toMap().value("inUse").toBool(), true);
    // Choosing a kind must reach three places: the controller, the saved settings and the button
    // text of the row in use.
    m.useAudioWave(int(AudioWaveType_e::IconScale));
    QCOMPARE(controller.type(), AudioWaveType_e::IconScale);
    QCOMPARE(rows.rows.value(1130026), QStringLiteral("3"));
    QCOMPARE(m.audioWaveRows().at(3).toMap().value("button").toString(), QStringLiteral("正在使用"));
    // the switch of the progress bar's spectrum
    m.toggleProgressWave();
    QVERIFY(m.progressWave());
    m.setWaveController(nullptr);
    // The switch was on a moment ago, so its value is read through the controller and falls back
    // to off without one.
    QVERIFY(!m.progressWave());
}

// The result 0 means no overlay, while 1 and 2 tell the two Siri kinds apart. A waveform length of
// 1 is already enough, 0 is not, and an unknown kind such as -1 gives 0.
void PlaybackViewsTest::waveOverlay()
{
    // only the two Siri kinds draw over the page, and only once the song's waveform is there
    QCOMPARE(WvnPlaybackViews::overlayKindOf(int(AudioWaveType_e::IOS_Siri_7), 300), 1);
    QCOMPARE(WvnPlaybackViews::overlayKindOf(int(AudioWaveType_e::IOS_Siri_9), 1), 2);
    QCOMPARE(WvnPlaybackViews::overlayKindOf(int(AudioWaveType_e::IOS_Siri_9), 0), 0);
    QCOMPARE(WvnPlaybackViews::overlayKindOf(int(AudioWaveType_e::IconScale), 300), 0);
    QCOMPARE(WvnPlaybackViews::overlayKindOf(int(AudioWaveType_e::None), 300), 0);
    QCOMPARE(WvnPlaybackViews::overlayKindOf(-1, 300), 0);
}

// In each of these themes the fill has to differ from the theme's own gradient.
void PlaybackViewsTest::playedFillStandsOut_data()
{
    QTest::addColumn<MyThemeIndex_e>("index");
    // (the fill keeps the theme's own gradient where it shows)
    QTest::addColumn<bool>("ownGradient");
    QTest::newRow("None") << MyThemeIndex_e::None << false;
    QTest::newRow("tavrinLight") << MyThemeIndex_e::tavrinLight << false;
    QTest::newRow("tavrinNight") << MyThemeIndex_e::tavrinNight << false;
    QTest::newRow("NormalLight") << MyThemeIndex_e::NormalLight << false;
    QTest::newRow("NormalNight") << MyThemeIndex_e::NormalNight << false;
    QTest::newRow("SimplicityLight") << MyThemeIndex_e::SimplicityLight << false;
    QTest::newRow("SimplicityNight") << MyThemeIndex_e::SimplicityNight << false;
    QTest::newRow("GlassLight") << MyThemeIndex_e::GlassLight << false;
    QTest::newRow("GlassNight") << MyThemeIndex_e::GlassNight << false;
}

void PlaybackViewsTest::playedFillStandsOut()
{
    QFETCH(MyThemeIndex_e, index);
    QFETCH(bool, ownGradient);
    const MyThemeData_c data = MyTheme_c::build(index);
    const MyThemeProgress_c &p = data.extension().progress();
    QColor track = data.scaffoldBackgroundColor();
    // Only a fully opaque track colour can be compared on its own. A translucent one would let the
    // page show through, so the scaffold's background stands in as the track.
    if (p.trackDecorationFn && p.trackDecorationFn().color && p.trackDecorationFn().color->alpha() == 255)
        track = *p.trackDecorationFn().color;
    const QList<QColor> fill = WvnPlaybackViews::playedColours(data);
    QCOMPARE(fill.size(), qMax<qsizetype>(2, ownGradient ? p.barGradient.size() : 2));
    for (const QColor &c : fill)
        QVERIFY2(AudioProgressMath::contrast(c, track) >= AudioProgressMath::fillContrast,
                 qPrintable(c.name() + QStringLiteral(" on ") + track.name()));
    QCOMPARE(fill == p.barGradient, ownGradient);
    // the theme's accent when it stands out; its hue otherwise
    const QColor accent = data.extension().accentColor();
    // Hue means little for a nearly grey accent and nothing for white or black, so those are left
    // out. Otherwise the fill may differ in lightness, but its hue must stay within 3 degrees of
    // the accent's.
    if (!ownGradient && accent.hslSaturation() > 20 && fill.first() != QColor(Qt::white) && fill.first() != QColor(Qt::black))
        QVERIFY(qAbs(fill.first().hslHue() - accent.hslHue()) <= 3);
}

WVN_TEST_MAIN(PlaybackViewsTest)
#include "playback_views_test.moc"
