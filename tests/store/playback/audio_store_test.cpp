// test-label: player
// test-timeout: 120
#include "manager/mpv_engine.h"
#include "platform/folders.h"
#include "quillon/util/logger.h"
#include "quillon/util/setting_keys/playback.h"
#include "store/playback/audio_store.h"
#include "support/file_fixture.h"
#include "support/player_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Writes a settings row straight into the table, past the store, so that a later load finds it as
// if an earlier run had saved it. A failed QVERIFY returns only from this helper: the test is
// marked failed, but its body runs on.
void putRow(qint64 key, const QString &value)
{
    // setSingle takes the value first and the key second, the reverse of this helper's own order.
    QVERIFY(wait(WvnDataBase::setSingle(value, key)));
}

// Gives the ids of the rows present in whatever order findAll returns them. Its callers compare a
// one-row table or just the number of rows, so they don't depend on that order.
QList<qint64> storedKeys()
{
    QList<qint64> keys;
    const auto rows = wait(WvnDataBase::singletion().findAll());
    for (const auto &r : *rows)
        keys << r.id;
    return keys;
}

// A store with its player's other ports filled by test doubles.
struct StoreRig {
    // The store is declared before the doubles and so is destroyed after them. The player keeps
    // raw pointers to the doubles, which is why the store is closed in the destructor's body,
    // while every member still exists.
    AudioStore store;
    FakePlaylistPort playlist;
    FakeTaskbarPort taskbar;
    FakePluginPort plugin;
    StoreRig()
    {
        // The ports are filled before onInit, so the store never starts with a player that lacks
        // these doubles.
        store.player->ports().playlist = &playlist;
        store.player->ports().taskbar = &taskbar;
        store.player->ports().plugin = &plugin;
        store.onInit();
    }
    // Waits until closing has finished. volumeDragWritesOnceSettled relies on this: a volume still
    // settling when the rig ends is in its row once the destructor returns.
    ~StoreRig() { wait(store.onClose()); }
    MpvEngine *engine() { return store.player->mkPlayer(); }
    QString prop(const QString &name) { return engine()->propertyString(name).value_or(QStringLiteral("<none>")); }
    // The names of the filters in force, as the engine lists them.
    QStringList filterNames()
    {
        // "af" read as a node is a list of maps, one for each filter in chain order, so the result
        // also shows the order in which the filters run.
        QStringList names;
        for (const QVariant &f : engine()->propertyNode("af").toList())
            names << f.toMap().value("name").toString();
        return names;
    }
    // An index past the end gives an empty map, because value() falls back to an invalid QVariant
    // at each stage. A missing filter therefore fails the comparison instead of crashing the test.
    QVariantMap filterParams(int i) { return engine()->propertyNode("af").toList().value(i).toMap().value("params").toMap(); }
};

const QString kBands = QStringLiteral(
    "[{\"centerFrequency\":31.0,\"gain\":3.0,\"width\":200.0,\"width_type\":\"h\"},"
    "{\"centerFrequency\":62.0,\"gain\":0.0,\"width\":200.0,\"width_type\":\"h\"},"
    "{\"centerFrequency\":250.0,\"gain\":-2.5,\"width\":200.0,\"width_type\":\"h\"}]");
// What kBands must become: the 62 Hz band has gain 0 and is left out, and the other two keep their
// order, with frequency and gain written to two decimals.
const QString kChain = QStringLiteral("equalizer=f=31.00:g=3.00,equalizer=f=250.00:g=-2.50");

} // namespace

class AudioStoreTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void initDoOnEmptyTable();
    void initDoAppliesRows_data();
    void initDoAppliesRows();
    void setterRows();
    void engineValueTables();
    void equaliserChain();
    void equaliserFromRows();
    void equaliserAtFirstPlay();
    void effectsReachEngine();
    void anime4K();
    void iconShowTypeDebounced();
    void savedPositionOncePerRun();
    void savedPositionKeepsToItsSong();
    void userValuesMoveThePlayer_data();
    void userValuesMoveThePlayer();
    void volumeDragWritesOnceSettled();
    void userValuesReadAtStartStayUnwritten();
    void mute();
    void videoConfigJson();

private:
    QTemporaryDir m_dir;
    QString m_song;
};

// The engine options are set before any test builds a StoreRig and with it an engine. The
// ten-second file leaves room for a seek to 4000 ms in the position tests.
void AudioStoreTest::initTestCase()
{
    MpvEngine::setStartOptions({{"ao", "null"}, {"ao-null-untimed", "no"}});
    QVERIFY(wait(WvnDataBase::initDataBase()));
    m_song = makeSineWav(m_dir.path(), "ten.wav", 10);
}

// Runs before each test and each data row. Emptying the table keeps one case's settings out of the
// next, and removing the shader folder lets anime4K begin with its files missing.
void AudioStoreTest::init()
{
    QVERIFY(wait(WvnDataBase::clearDataBase()));
    QDir(AudioStore::anime4KShaderFolder()).removeRecursively();
}

void AudioStoreTest::cleanupTestCase()
{
    WvnDataBase::closeForTests();
}

void AudioStoreTest::initDoOnEmptyTable()
{
    LogCapture log;
    StoreRig r;
    AudioStore &s = r.store;
    QCOMPARE(AudioStore::to(), &s);
    // The spy is made after onInit has run, so it counts the notices of initDo alone: the whole
    // load must announce itself once, not once for each setting.
    QSignalSpy notices(&s, &MyStore::changed);
    wait(s.initDo());
    QVERIFY(s.isLoaded());
    QCOMPARE(notices.count(), 1);
    QCOMPARE(log.count(MyLogLevel::CONFIG, QStringLiteral("AudioStore.initDo")), 1);

    // With no rows, each setting below must show its built-in default after the load.
    QCOMPARE(s.volumeFadeType, MyVolumeFadeType_e::Awaly);
    QCOMPARE(s.forwordRewindStep, 5.0);
    QCOMPARE(s.enableEqualizer, false);
    QCOMPARE(s.enableMv, true);
    QCOMPARE(s.mvAnime4KMode, QStringLiteral("low4"));
    QCOMPARE(s.autoFullScreen, MyAutoFullScreen_e::OnlyHFullScreen);
    QCOMPARE(s.audioGainSendBehavior(), MyAudioGainSendBehavior_e::SendAndCheck);
    QCOMPARE(s.audioGainSendType, MyAudioGainSendType_e::Music);
    QVERIFY(!s.videoConfig->fit);
    QVERIFY(!s.audioEffect.value());
    QCOMPARE(s.mpvAudioSamplerate, 0);
    QCOMPARE(s.mpvAudioPitchCorrection, true);
    QCOMPARE(s.speed(), 1.0);
    QCOMPARE(s.volume(), 1.0);
    QCOMPARE(s.player->pitch(), 1.0);

    // only the hardware decoding is sent, and its row written
    QTRY_COMPARE(r.prop("hwdec"), QStringLiteral("auto-safe"));
    // The write lands some time after initDo returns, hence the retry. Comparing the full list of
    // keys also proves that no other default was written to the table.
    QTRY_COMPARE(storedKeys(), QList<qint64>{WvnSettingKey::MpvHwdec});
    QCOMPARE(settingRow(WvnSettingKey::MpvHwdec), QStringLiteral("auto-safe"));
    QCOMPARE(r.prop("replaygain"), QStringLiteral("no"));
    QCOMPARE(r.prop("audio-exclusive"), QStringLiteral("no"));
    QCOMPARE(r.prop("audio-samplerate"), QStringLiteral("0"));
    QCOMPARE(r.prop("audio-pitch-correction"), QStringLiteral("yes"));
    QCOMPARE(r.prop("af"), QString());
    QCOMPARE(r.prop("glsl-shaders"), QString());
    QCOMPARE(r.prop("speed"), QStringLiteral("1.000000"));
    // The engine counts volume in percent, so the store's 1.0 is 100 here and a stored 0.5 is 50
    // in the rows below.
    QCOMPARE(r.prop("volume"), QStringLiteral("100.000000"));
}

// Each row stores one setting and names what the load must make of it. An empty engineProp skips
// the engine check, and field selects a reader from the table in initDoAppliesRows, except for
// "untouched", which takes a path of its own.
void AudioStoreTest::initDoAppliesRows_data()
{
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("engineProp");
    QTest::addColumn<QString>("engineValue");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("fieldValue");
    QTest::newRow("speed 2") << qint64(WvnSettingKey::PlayerSpeed) << "2.0" << "speed" << "2.000000" << "speed" << "2";
    // "untouched": the engine's value was set by the test before the load and stays; the row is not rewritten
    QTest::newRow("speed 1.0 calls nothing") << qint64(WvnSettingKey::PlayerSpeed) << "1.0" << "speed" << "1.500000" << "untouched"
                                             << "";
    // Text that isn't a number reads as the normal speed, 1.
    QTest::newRow("speed abc") << qint64(WvnSettingKey::PlayerSpeed) << "abc" << "speed" << "1.000000" << "speed" << "1";
    QTest::newRow("volume 0.5") << qint64(WvnSettingKey::PlayerVolume) << "0.5" << "volume" << "50.000000" << "volume" << "0.5";
    // Loading goes without gain, so a value above 1 is cut to 1 and the engine gets 100, not 120.
    QTest::newRow("volume 1.2 comes back as 1") << qint64(WvnSettingKey::PlayerVolume) << "1.2" << "volume" << "100.000000" << "volume" << "1";
    // In the engine's option syntax %10% announces a string of ten characters, here 1.20000000. A
    // change to the number of decimals changes that prefix too.
    QTest::newRow("pitch 1.2") << qint64(WvnSettingKey::PlayerPitch) << "1.2" << "af"
                               << "@wvnpitch:rubberband=pitch-scale=%10%1.20000000" << "pitch" << "1.2";
    QTest::newRow("replay gain on") << qint64(WvnSettingKey::LoudnessEnhancer) << "true" << "replaygain" << "track"
                                    << "loudness" << "true";
    // The test puts "album" into the engine first. Had the load sent the default, the property
    // would read "no", so "album" surviving proves that nothing was sent.
    QTest::newRow("replay gain off is the default") << qint64(WvnSettingKey::LoudnessEnhancer) << "false" << "replaygain"
                                                    << "album" << "untouched" << "";
    // Only lower-case "true" switches the setting on. The two rows expected are this one and the
    // one for hardware decoding, which each load writes.
    QTest::newRow("True is no truth value") << qint64(WvnSettingKey::AudioExclusive) << "True" << "audio-exclusive" << "no"
                                            << "rows" << "2";
    QTest::newRow("exclusive output") << qint64(WvnSettingKey::AudioExclusive) << "true" << "audio-exclusive" << "yes"
                                      << "rows" << "2";
    QTest::newRow("pitch correction off") << qint64(WvnSettingKey::MpvAudioPitchCorrection) << "false"
                                          << "audio-pitch-correction" << "no" << "pitchCorrection" << "false";
    QTest::newRow("pitch correction on sends nothing") << qint64(WvnSettingKey::MpvAudioPitchCorrection) << "true"
                                                       << "audio-pitch-correction" << "no" << "untouched" << "";
    // A value outside the known list is replaced by "no", both in the engine and in the stored
    // row, so this load does rewrite the row it read.
    QTest::newRow("hwdec unknown") << qint64(WvnSettingKey::MpvHwdec) << "vaapi" << "hwdec" << "no" << "hwdecRow" << "no";
    QTest::newRow("hwdec auto-copy") << qint64(WvnSettingKey::MpvHwdec) << "auto-copy" << "hwdec" << "auto-copy" << "hwdecRow"
                                     << "auto-copy";
    QTest::newRow("sample rate 48000") << qint64(WvnSettingKey::MpvAudioSamplerate) << "48000" << "audio-samplerate" << "48000"
                                       << "samplerate" << "48000";
    // 22050 is not among the rates taken and becomes 0, the value whose name is "不启用" in
    // engineValueTables.
    QTest::newRow("sample rate 22050") << qint64(WvnSettingKey::MpvAudioSamplerate) << "22050" << "audio-samplerate" << "0"
                                       << "samplerate" << "0";
    QTest::newRow("fade 3") << qint64(WvnSettingKey::VolumeFade) << "3" << "" << "" << "fade" << "3";
    // An unknown code doesn't fail the load; the setting reads back as code 2.
    QTest::newRow("fade 7 is unknown") << qint64(WvnSettingKey::VolumeFade) << "7" << "" << "" << "fade" << "2";
    QTest::newRow("step -3") << qint64(WvnSettingKey::ForwordRewindStep) << "-3" << "" << "" << "step" << "0";
    // Effect 4 works through the player's pitch, so it appears in the engine as the pitch filter
    // with a scale of 1.08.
    QTest::newRow("effect 4") << qint64(WvnSettingKey::AudioEffect) << "4" << "af"
                              << "@wvnpitch:rubberband=pitch-scale=%10%1.08000000" << "effect" << "4";
    QTest::newRow("effect 3") << qint64(WvnSettingKey::AudioEffect) << "3" << "" << "" << "effect" << "3";
    // The mode is remembered while the feature is off, but no shader reaches the engine until it
    // is switched on.
    QTest::newRow("Anime4K mode while off") << qint64(WvnSettingKey::MVAnime4KMode) << "high2" << "glsl-shaders" << ""
                                            << "anime4k" << "high2";
    QTest::newRow("MV off") << qint64(WvnSettingKey::EnableMv) << "false" << "" << "" << "mv" << "false";
    QTest::newRow("full screen 4") << qint64(WvnSettingKey::AutoFullScreen) << "4" << "" << "" << "fullScreen" << "4";
    QTest::newRow("session claim 1") << qint64(WvnSettingKey::AudioGainSendBehavior) << "1" << "" << "" << "claim" << "1";
    QTest::newRow("video fit 2") << qint64(WvnSettingKey::VideoConfig) << "{\"fit\":2}" << "" << "" << "fit" << "2";
}

void AudioStoreTest::initDoAppliesRows()
{
    QFETCH(qint64, key);
    QFETCH(QString, stored);
    QFETCH(QString, engineProp);
    QFETCH(QString, engineValue);
    QFETCH(QString, field);
    QFETCH(QString, fieldValue);
    ManualClock clock; // stamps the rows, so that a rewrite shows
    putRow(key, stored);
    // Reads the creation stamp of the row under test, taken once before the load and again after
    // it. As the clock moves on by 1000 ms in between, a row written again would carry a different
    // stamp.
    const auto storedAt = [key] { return wait(WvnDataBase::singletion().gets({key}))->first()->info.createdTime; };
    const auto written = storedAt();
    clock.advance(1000);
    StoreRig r;
    AudioStore &s = r.store;
    const bool untouched = field == u"untouched";
    // The engine's value has to be set before initDo: only then can a value sent by the load
    // overwrite it and show. A result of 0 is the engine's report of success.
    if (untouched)
        QCOMPARE(wait(r.engine()->setProperty(engineProp, engineValue)), 0);
    wait(s.initDo());
    // Hardware decoding is sent on each load, so its arrival is a sign that the load's properties
    // are reaching the engine. When the row under test is that very setting, its own expected
    // value applies instead of "auto-safe".
    QTRY_COMPARE(r.prop("hwdec"), key == WvnSettingKey::MpvHwdec ? engineValue : QStringLiteral("auto-safe"));
    if (untouched) {
        // every write and every property the load started has landed by the next round trip of each
        settleDatabase();
        // Setting an unrelated property and awaiting the answer makes one full round trip, so
        // anything sent to the engine earlier has been handled before the next comparison.
        QCOMPARE(wait(r.engine()->setProperty("title", "塔文")), 0);
        QCOMPARE(r.prop(engineProp), engineValue);
        QCOMPARE(storedAt(), written);
        QCOMPARE(settingRow(key), stored);
        // The return is needed: "untouched" has no entry in the table below, and calling the empty
        // std::function that the lookup would give throws.
        return;
    }
    if (!engineProp.isEmpty())
        QTRY_COMPARE(r.prop(engineProp), engineValue);

    // Readers are stored instead of values because some results arrive after initDo. QTRY_COMPARE
    // calls the chosen reader again at each attempt and so sees the late ones.
    const QHash<QString, std::function<QString()>> fields{
        {"speed", [&] { return QString::number(s.speed()); }},
        {"volume", [&] { return QString::number(s.volume()); }},
        {"pitch", [&] { return QString::number(s.player->pitch()); }},
        {"loudness", [&] { return QVariant(s.loudnessEnhancerEnable).toString(); }},
        {"pitchCorrection", [&] { return QVariant(s.mpvAudioPitchCorrection).toString(); }},
        {"hwdecRow", [&] { return settingRow(WvnSettingKey::MpvHwdec).value_or(""); }},
        {"samplerate", [&] { return QString::number(s.mpvAudioSamplerate); }},
        {"fade", [&] { return QString::number(WvnPlaybackEnums::toCode(s.volumeFadeType)); }},
        {"step", [&] { return QString::number(s.forwordRewindStep); }},
        {"effect", [&] { return s.audioEffect.value() ? QString::number(*s.audioEffect.value()) : QString(); }},
        {"anime4k", [&] { return s.mvAnime4KMode.value(); }},
        {"mv", [&] { return QVariant(s.enableMv).toString(); }},
        {"fullScreen", [&] { return QString::number(MyAudioSettingEnums::toCode(s.autoFullScreen)); }},
        {"claim", [&] { return QString::number(WvnPlaybackEnums::toCode(s.audioGainSendBehavior())); }},
        {"fit", [&] { return s.videoConfig->fit ? QString::number(int(*s.videoConfig->fit)) : QString(); }},
        // the setter did not run: only the stored row and the hardware decoding's row exist
        {"rows", [&] { return QString::number(storedKeys().size()); }},
    };
    QTRY_COMPARE(fields.value(field)(), fieldValue);
}

// Checks the setters one by one: the field changes at once, while the row is written in the
// background and is therefore awaited with QTRY_COMPARE.
void AudioStoreTest::setterRows()
{
    StoreRig r;
    AudioStore &s = r.store;
    wait(s.initDo());
    // A negative step is raised to 0. The row then holds "0.0", as doubles are stored with a
    // decimal point even when they are whole.
    s.setForwordRewindStep(-3);
    QCOMPARE(s.forwordRewindStep, 0.0);
    QTRY_COMPARE(settingRow(WvnSettingKey::ForwordRewindStep), QStringLiteral("0.0"));
    s.setForwordRewindStep(7.5);
    QTRY_COMPARE(settingRow(WvnSettingKey::ForwordRewindStep), QStringLiteral("7.5"));

    // toggles: twice brings the field back; the row follows each call
    s.setEnableMv();
    QCOMPARE(s.enableMv, false);
    QTRY_COMPARE(settingRow(WvnSettingKey::EnableMv), QStringLiteral("false"));
    s.setEnableMv();
    QCOMPARE(s.enableMv, true);
    QTRY_COMPARE(settingRow(WvnSettingKey::EnableMv), QStringLiteral("true"));

    s.setMpvProperty_hwdec(QString());
    QCOMPARE(s.mpvHwdec, QStringLiteral("no"));
    QTRY_COMPARE(r.prop("hwdec"), QStringLiteral("no"));
    QTRY_COMPARE(settingRow(WvnSettingKey::MpvHwdec), QStringLiteral("no"));
    s.setMpvProperty_audioSamplerate(22050);
    QCOMPARE(s.mpvAudioSamplerate, 0);
    QTRY_COMPARE(settingRow(WvnSettingKey::MpvAudioSamplerate), QStringLiteral("0"));

    // Called without an argument it flips the setting, here from off to on. The engine is compared
    // without a retry because the awaited call ends only after the property has been set; the row
    // still follows later.
    wait(s.loudnessEnhancer_setEnable());
    QCOMPARE(s.loudnessEnhancerEnable, true);
    QCOMPARE(r.prop("replaygain"), QStringLiteral("track"));
    QTRY_COMPARE(settingRow(WvnSettingKey::LoudnessEnhancer), QStringLiteral("true"));

    s.setVolumeFade(MyVolumeFadeType_e::OnlyPlayPause);
    QCOMPARE(s.volumeFade(), MyVolumeFadeType_e::OnlyPlayPause);
    QTRY_COMPARE(settingRow(WvnSettingKey::VolumeFade), QStringLiteral("4"));

    const int before = r.taskbar.stateUpdates;
    s.setIsShowLyricBtn(true);
    QCOMPARE(r.taskbar.stateUpdates, before + 1);
    QTRY_COMPARE(settingRow(WvnSettingKey::ShowLyricBtn), QStringLiteral("true"));

    // edit() changes the configuration in memory, and the row appears only with saveVideoConfig.
    // ScaleDown is stored as its number, 5.
    s.videoConfig.edit().fit = WvnVideoFit_e::ScaleDown;
    s.saveVideoConfig();
    QTRY_COMPARE(settingRow(WvnSettingKey::VideoConfig), QStringLiteral("{\"fit\":5}"));

    wait(s.setAudioEffect(2));
    QTRY_COMPARE(settingRow(WvnSettingKey::AudioEffect), QStringLiteral("2"));
    // Clearing the effect removes the row altogether instead of storing an empty value, so the
    // next load finds nothing to apply.
    wait(s.setAudioEffect(std::nullopt));
    QTRY_COMPARE(settingRow(WvnSettingKey::AudioEffect), std::nullopt);
}

void AudioStoreTest::engineValueTables()
{
    QCOMPARE(MyMpvProperty_hwdec_e::values, (QStringList{"no", "auto", "auto-safe", "auto-copy"}));
    QCOMPARE(MyMpvProperty_hwdec_e::ToName("auto-safe"), QStringLiteral("自动（更安全）"));
    QCOMPARE(MyMpvProperty_hwdec_e::ToName("vaapi"), QStringLiteral("[未知]"));
    QCOMPARE(MyMpvProperty_hwdec_e::toDepict("vaapi"), QString());
    QCOMPARE(MyMpvProperty_audioSamplerate_e::ToName(0), QStringLiteral("不启用"));
    QCOMPARE(MyMpvProperty_audioSamplerate_e::ToName(96000), QStringLiteral("96000"));
    QCOMPARE(MyMpvProperty_Anime4K_e::toName("low6"), QStringLiteral("低-C+A"));
    QCOMPARE(MyMpvProperty_Anime4K_e::toName("no"), QStringLiteral("不启用"));
    QCOMPARE(MyMpvProperty_Anime4K_e::toContent("no"), QString());
    QCOMPARE(MyMpvProperty_Anime4K_e::toContent("low9"), QString());
    // Shader lists are paths joined by ':', with "{?}" standing where the shader folder goes.
    // anime4K fills it in the same way to find out which files it has to create.
    QCOMPARE(MyMpvProperty_Anime4K_e::toContent("low1").split(':').first(),
             QStringLiteral("{?}/low/Anime4K_Clamp_Highlights.glsl"));
    QCOMPARE(MyMpvProperty_Anime4K_e::toContent("high5").split(':').size(), 7);
    QCOMPARE(MyMpvProperty_Anime4K_e::toContent("high5").split(':').at(5),
             QStringLiteral("{?}/high/Anime4K_Restore_CNN_Soft_M.glsl"));
    QCOMPARE(MyAudioSettingEnums::toCode(MyPlayModel_e::Only), 3);
    QCOMPARE(MyAudioSettingEnums::playModelToEnum(2), MyPlayModel_e::Rand);
    QCOMPARE(WvnPlaybackEnums::logName(WvnAudioState_e::Completed), QStringLiteral("WvnAudioState_e.Completed"));
    QCOMPARE(WvnPlaybackEnums::logName(MyIconShowType_e::Video), QStringLiteral("MyIconShowType_e.Video"));
}

// Follows bands from the list to the text of the chain, and then to the filters the engine really
// builds from that text.
void AudioStoreTest::equaliserChain()
{
    const QList<MyEQConfigItem_c> bands{{31, 3}, {62, 0}, {250, -2.5}};
    QCOMPARE(MyEQConfigItem_c::toFilterChain(bands), kChain);
    // A band made from frequency and gain alone gets a width of 200 and the type "h".
    QCOMPARE(JsonHelper::dump(MyEQConfigItem_c{31, 3}.toJson()),
             QStringLiteral("{\"centerFrequency\":31.0,\"gain\":3.0,\"width\":200.0,\"width_type\":\"h\"}"));

    StoreRig r;
    AudioStore &s = r.store;
    r.store.player->openMedia(m_song);
    // The equaliser is switched on first and the bands are then handed over directly. The chain is
    // sent only while it is on, as the end of this test shows.
    wait(s.setEnableEqualizer(true, false));
    wait(s.setEQlist(bands));
    QCOMPARE(r.engine()->audioFilters(), kChain);
    QCOMPARE(r.filterNames(), (QStringList{"equalizer", "equalizer"}));
    // Index 1 is the 250 Hz band, the third in the list, because the 62 Hz band with gain 0 made
    // no filter.
    QCOMPARE(r.filterParams(1).value("f").toString(), QStringLiteral("250.00"));
    QCOMPARE(r.filterParams(1).value("g").toString(), QStringLiteral("-2.50"));

    // all bands at 0: the page sends the empty chain
    wait(s.setEQlist({{31, 0}}));
    QCOMPARE(r.prop("af"), QString());
    // off: the chain is empty whatever the bands
    wait(s.setEQlist(bands));
    wait(s.setEnableEqualizer(false));
    QCOMPARE(r.prop("af"), QString());
    QTRY_COMPARE(settingRow(WvnSettingKey::Equalizer), QStringLiteral("false"));
}

// Here the bands come from the stored row: initDo takes over only the on/off switch, and initEQ
// reads the list and sends the chain.
void AudioStoreTest::equaliserFromRows()
{
    StoreRig r;
    AudioStore &s = r.store;
    putRow(WvnSettingKey::EQList, kBands);
    putRow(WvnSettingKey::Equalizer, "true");
    wait(s.initDo());
    QCOMPARE(s.enableEqualizer, true);
    QCOMPARE(r.prop("af"), QString()); // the bands wait for the first play
    wait(s.initEQ());
    QCOMPARE(r.engine()->audioFilters(), kChain);

    // rows that are not a list of band objects leave the equaliser as it was
    for (const QString &bad : {QStringLiteral("[{\"centerFrequency\":31,\"gain\":3}]"), QStringLiteral("[1]"),
                               QStringLiteral("{\"gain\":1.0}"), QStringLiteral("not json"), QString()}) {
        putRow(WvnSettingKey::EQList, bad);
        wait(s.initEQ());
        // The chain from the valid row is still in force after each bad one. That is why the valid
        // row has to be applied before this loop; otherwise an empty chain would prove nothing.
        QCOMPARE(r.engine()->audioFilters(), kChain);
    }
    // "[]" with the equaliser on: switching it on from the page sends the empty chain
    putRow(WvnSettingKey::EQList, "[]");
    wait(s.setEnableEqualizer(true));
    QCOMPARE(r.prop("af"), QString());
}

// The order of effect and equaliser at the first play matters, since both use the engine's filter
// chain and the later one to send a chain replaces the other.
void AudioStoreTest::equaliserAtFirstPlay()
{
    ManualClock clock;
    StoreRig r;
    AudioStore &s = r.store;
    putRow(WvnSettingKey::Equalizer, "true");
    putRow(WvnSettingKey::EQList, "[]");
    putRow(WvnSettingKey::AudioEffect, "1");
    wait(s.initDo());
    QTRY_COMPARE(r.filterNames(), QStringList{"aecho"});

    // the first play: speed sent again (not written), and 500 ms later the bands; an empty chain keeps the effect
    QCOMPARE(wait(r.engine()->setProperty("speed", "1.5")), 0);
    s.firstPlayDo();
    QTRY_COMPARE(r.prop("speed"), QStringLiteral("1.000000"));
    QCOMPARE(settingRow(WvnSettingKey::PlayerSpeed), std::nullopt);
    // Steps to just before the 500 ms mark and then onto it, which fires the delayed loading of
    // the bands.
    clock.advance(499);
    clock.advance(1);
    // The manual clock only fires the timer. Reading the row and talking to the engine take real
    // time, so the test waits before checking that the effect is still there.
    QTest::qWait(100);
    QCOMPARE(r.filterNames(), QStringList{"aecho"});

    // a second start of playing does nothing; a chain with bands replaces the effect
    putRow(WvnSettingKey::EQList, kBands);
    // The row now holds real bands, so if the first-play work ran twice, equalizer filters would
    // replace the echo below.
    s.firstPlayDo();
    clock.advance(1000);
    QTest::qWait(100);
    QCOMPARE(r.filterNames(), QStringList{"aecho"});
    wait(s.initEQ(false));
    QCOMPARE(r.filterNames(), (QStringList{"equalizer", "equalizer"}));
}

// Walks through the effects in an order that also tests the change from one to the next: what the
// previous effect set must be gone or kept as the next one requires.
void AudioStoreTest::effectsReachEngine()
{
    StoreRig r;
    AudioStore &s = r.store;
    s.player->openMedia(m_song);
    wait(s.setAudioEffect(2));
    QCOMPARE(r.filterNames(), QStringList{"aecho"});
    // "@2" is the filter's unnamed argument at index 2, which for aecho is the list of delays: two
    // echoes, after 500 and 800 ms.
    QCOMPARE(r.filterParams(0).value("@2").toString(), QStringLiteral("500|800"));
    // A pitch effect leaves the chain of the previous effect in place and adds its own filter
    // behind it, so the echo of effect 2 is still listed.
    wait(s.setAudioEffect(4));
    QCOMPARE(s.player->pitch(), 1.08);
    QCOMPARE(r.filterNames(), (QStringList{"aecho", "rubberband"}));
    QCOMPARE(r.filterParams(1).value("pitch-scale").toString(), QStringLiteral("1.08000000"));
    QCOMPARE(settingRow(WvnSettingKey::PlayerPitch), std::nullopt); // not saved
    // Leaving a pitch effect puts the pitch back to 1.0 and takes the rubberband filter out, while
    // the echo gets its new delay of 50 ms.
    wait(s.setAudioEffect(1));
    QCOMPARE(s.player->pitch(), 1.0);
    QCOMPARE(r.filterNames(), QStringList{"aecho"});
    QCOMPARE(r.filterParams(0).value("@2").toString(), QStringLiteral("50"));
    wait(s.setAudioEffect(3));
    QCOMPARE(r.filterNames(), QStringList{"bass"});

    // an effect outside 1 to 5 changes nothing, only a running pitch effect ends
    QTRY_COMPARE(settingRow(WvnSettingKey::AudioEffect), QStringLiteral("3"));
    wait(s.setAudioEffect(9));
    QCOMPARE(s.audioEffect.value(), 3);
    QCOMPARE(r.filterNames(), QStringList{"bass"});
    // Gives a mistaken write time to land; without the pause the check that the row still says 3
    // could pass too early.
    QTest::qWait(50);
    QCOMPARE(settingRow(WvnSettingKey::AudioEffect), QStringLiteral("3"));
    wait(s.setAudioEffect(5));
    QCOMPARE(s.player->pitch(), 0.92);
    // Effect 5 lowered the pitch to 0.92. The unknown effect 9 resets that to 1.0, yet the
    // remembered effect stays 5.
    wait(s.setAudioEffect(9));
    QCOMPARE(s.player->pitch(), 1.0);
    QCOMPARE(s.audioEffect.value(), 5);
    wait(s.setAudioEffect(std::nullopt));
    QCOMPARE(r.prop("af"), QString());
}

void AudioStoreTest::anime4K()
{
    LogCapture log;
    StoreRig r;
    AudioStore &s = r.store;
    wait(s.setMVAnime4KMode("high2"));
    QCOMPARE(s.mvAnime4KMode, QStringLiteral("high2"));
    // No retry is needed here: the row is already written when the awaited call ends, unlike with
    // the plain setters.
    QCOMPARE(settingRow(WvnSettingKey::MVAnime4KMode), QStringLiteral("high2"));
    QCOMPARE(r.prop("glsl-shaders"), QString());

    // switched on without the shader files: unfiltered, with a log line
    s.setEnableMVAnime4K(true);
    QTRY_COMPARE(log.count(MyLogLevel::WARNING, QStringLiteral("Anime4K 着色器缺失")), 1);
    QCOMPARE(r.prop("glsl-shaders"), QString());
    QTRY_COMPARE(settingRow(WvnSettingKey::MVAnime4K), QStringLiteral("true"));

    // with the files in place the chain names each of them, in order
    const QString folder = AudioStore::anime4KShaderFolder();
    const QStringList files = MyMpvProperty_Anime4K_e::toContent("low3").replace("{?}", folder).split(':');
    QCOMPARE(files.size(), 5);
    for (const QString &f : files)
        writeTestFile(f);
    QCOMPARE(files.first(), folder + "/low/Anime4K_Clamp_Highlights.glsl");
    QVERIFY(folder.startsWith(Folders::data() + "/wavenest/anime4k/"));
    // With the feature on, a change of mode sends the new chain at once. Comparing whole lists
    // checks the order of the shaders as well as their names.
    wait(s.setMVAnime4KMode("low3"));
    QCOMPARE(r.engine()->propertyNode("glsl-shaders").toStringList(), files);

    s.setEnableMVAnime4K();
    QTRY_COMPARE(r.prop("glsl-shaders"), QString());
    QCOMPARE(s.mvAnime4KMode, QStringLiteral("low3"));
}

// The icon follows the kind of source only after that kind has held for 200 ms, and each change
// starts the wait anew.
void AudioStoreTest::iconShowTypeDebounced()
{
    ManualClock clock;
    StoreRig r;
    AudioStore &s = r.store;
    QSignalSpy changes(&s, &AudioStore::iconShowTypeChanged);
    s.player->setSrcType(MyAVSrcType_e::OnlyAudio);
    clock.advance(100);
    s.player->setSrcType(MyAVSrcType_e::Video);
    clock.advance(100);
    s.player->setSrcType(MyAVSrcType_e::OnlyAudio);
    // The video lasted only 100 ms before audio came back, so the wait ends on audio. That maps to
    // Photo, which was already shown, and no change is signalled.
    clock.advance(300);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(s.iconShowType(), MyIconShowType_e::Photo);
    s.player->setSrcType(MyAVSrcType_e::Video);
    // At 199 ms the old icon still stands, and the next millisecond completes the wait.
    clock.advance(199);
    QCOMPARE(s.iconShowType(), MyIconShowType_e::Photo);
    clock.advance(1);
    QCOMPARE(s.iconShowType(), MyIconShowType_e::Video);
    s.player->setSrcType(MyAVSrcType_e::None);
    clock.advance(200);
    QCOMPARE(s.iconShowType(), MyIconShowType_e::Photo);
    // without MV support a video leaves the photo
    s.setEnableMv(false);
    s.player->setSrcType(MyAVSrcType_e::Video);
    clock.advance(200);
    QCOMPARE(s.iconShowType(), MyIconShowType_e::Photo);
}

void AudioStoreTest::savedPositionOncePerRun()
{
    ManualClock clock; // nothing here waits on time
    putRow(WvnSettingKey::PlayerCurrent, "4000");
    // m_dir is shared by all tests of the class, so the file may already have been made by
    // savedPositionKeepsToItsSong. Each test can still run alone.
    const QString shorter = QFileInfo::exists(m_dir.filePath("five.wav")) ? m_dir.filePath("five.wav")
                                                                          : makeSineWav(m_dir.path(), "five.wav", 5);
    // The engine opens paused, so its position is the start or wherever it was sent.
    // Once a file's duration is known the store has decided, and a seek it started has
    // reached the engine after one round trip of the database and one of the engine.
    qint64 at = -1;
    // A QTRY that fails in here leaves just the lambda, with at still -1. The range check after
    // each call then fails too, instead of using the position of an earlier song.
    const auto positionOnceDecided = [&at](StoreRig &r, qint64 duration) {
        at = -1;
        QTRY_COMPARE_WITH_TIMEOUT(r.store.duration(), duration, 10000);
        settleDatabase();
        QCOMPARE(wait(r.engine()->setProperty("title", "塔文")), 0);
        // The engine gives seconds and the test compares milliseconds. A position that can't be
        // read becomes -1000, which no range below accepts.
        at = qRound(r.engine()->propertyString("time-pos").value_or("-1").toDouble() * 1000);
    };
    {
        StoreRig r;
        AudioStore &s = r.store;
        QVERIFY(wait(s.player->openMedia(m_song)));
        positionOnceDecided(r, 10000);
        QVERIFY2(qAbs(at - 4000) < 200, qPrintable(QString::number(at)));
        QVERIFY(s.hasInitCurrent);
        // the second song of the run starts at its beginning
        QVERIFY(wait(s.player->openMedia(shorter)));
        positionOnceDecided(r, 5000);
        QVERIFY2(at >= 0 && at < 200, qPrintable(QString::number(at)));
    }
    {
        // a run that started with files handed over never seeks
        StoreRig r;
        // The flag is set before the song opens, so the store sees it when it decides.
        // hasInitCurrent staying false shows that the saved position was not used up either.
        r.playlist.initIntent = true;
        QVERIFY(wait(r.store.player->openMedia(m_song)));
        positionOnceDecided(r, 10000);
        QVERIFY2(at >= 0 && at < 200, qPrintable(QString::number(at)));
        QVERIFY(!r.store.hasInitCurrent);
    }
}

void AudioStoreTest::savedPositionKeepsToItsSong()
{
    // the song restored at start asks for its saved position; before the row is read the
    // user starts another song, which starts at its beginning
    ManualClock clock;
    putRow(WvnSettingKey::PlayerCurrent, "4000");
    const QString shorter = QFileInfo::exists(m_dir.filePath("five.wav")) ? m_dir.filePath("five.wav")
                                                                          : makeSineWav(m_dir.path(), "five.wav", 5);
    StoreRig r;
    AudioStore &s = r.store;
    // Starts the decision without awaiting it, so that it is still under way when the next song
    // opens.
    auto deciding = s.initCurrent();
    // Marks the start of another opening while the saved position is still being fetched. The seek
    // to 4000 ms belongs to the earlier opening and must not reach the new song.
    PlayerTestAccess::newOpening(*s.player);
    QVERIFY(wait(s.player->openMedia(shorter)));
    wait(std::move(deciding));
    QTRY_COMPARE_WITH_TIMEOUT(s.duration(), qint64(5000), 10000);
    settleDatabase();
    QCOMPARE(wait(r.engine()->setProperty("title", "塔文")), 0);
    const qint64 at = qRound(r.engine()->propertyString("time-pos").value_or("-1").toDouble() * 1000);
    QVERIFY2(at >= 0 && at < 200, qPrintable(QString::number(at)));
    // The one chance of the run counts as used even though no seek took place.
    QVERIFY(s.hasInitCurrent);
}

// Each row gives what the user asks for, what the player takes, and the text expected in the row
// and in the engine. An empty row text means that nothing may be written.
void AudioStoreTest::userValuesMoveThePlayer_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("taken");
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("engineValue");
    const qint64 vol = WvnSettingKey::PlayerVolume;
    const qint64 speed = WvnSettingKey::PlayerSpeed;
    const qint64 pitch = WvnSettingKey::PlayerPitch;
    QTest::newRow("volume 0.55") << "volume" << 0.55 << 0.55 << vol << "0.55" << "volume" << "55.000000";
    QTest::newRow("volume 1.2 without gain") << "volume" << 1.2 << 1.0 << vol << "1.0" << "volume" << "100.000000";
    // With gain allowed the ceiling is 1.3 instead of 1.0, so 2.0 becomes 130 in the engine.
    QTest::newRow("volume 2 with gain") << "gain" << 2.0 << 1.3 << vol << "1.3" << "volume" << "130.000000";
    QTest::newRow("speed 5") << "speed" << 5.0 << 3.0 << speed << "3.0" << "speed" << "3.000000";
    QTest::newRow("speed 1.25") << "speed" << 1.25 << 1.25 << speed << "1.25" << "speed" << "1.250000";
    // Speed is capped at 3.0, and pitch has a floor of 0.5, so 0.1 is raised to it.
    QTest::newRow("pitch 0.1") << "pitch" << 0.1 << 0.5 << pitch << "0.5" << "af"
                               << "@wvnpitch:rubberband=pitch-scale=%10%0.50000000";
    // NaN is refused: the speed stays 1.0 and no row appears.
    QTest::newRow("speed NaN") << "speed" << qQNaN() << 1.0 << speed << "" << "speed" << "1.000000";
}

// The view sets the setting: the player moves, the setting holds what it took, the row keeps it.
void AudioStoreTest::userValuesMoveThePlayer()
{
    QFETCH(QString, op);
    QFETCH(double, input);
    QFETCH(double, taken);
    QFETCH(qint64, key);
    QFETCH(QString, row);
    QFETCH(QString, engine);
    QFETCH(QString, engineValue);
    ManualClock clock;
    StoreRig r;
    AudioStore &s = r.store;
    wait(s.initDo());
    const MyStoreSetting<double> *setting = &s.volumeSetting;
    if (op == "speed") {
        wait(s.setSpeed(input));
        setting = &s.speedSetting;
        QCOMPARE(s.player->speed(), taken);
    } else if (op == "pitch") {
        wait(s.setPitch(input));
        setting = &s.pitchSetting;
        QCOMPARE(s.player->pitch(), taken);
    } else {
        wait(s.setVolume(input, op == "gain"));
        QCOMPARE(s.player->volume(), taken);
        // Only the volume's row waits for the value to settle; speed and pitch are written without
        // moving the clock.
        clock.advance(AudioStore::volumeSettleMs);
    }
    QCOMPARE(setting->value(), taken);
    QTRY_COMPARE(r.prop(engine.toLatin1().constData()), engineValue);
    settleDatabase();
    // Read after settleDatabase, so the case without a row is a real absence and not a write still
    // on its way.
    QCOMPARE(settingRow(key), row.isEmpty() ? std::nullopt : std::optional<QString>(row));
}

// A drag of the volume bar moves the player at each step and writes its row once, when it rests.
void AudioStoreTest::volumeDragWritesOnceSettled()
{
    ManualClock clock;
    std::optional<QString> closedRow;
    {
        StoreRig r;
        AudioStore &s = r.store;
        wait(s.initDo());
        for (double v : {0.9, 0.7, 0.5, 0.3}) {
            wait(s.setVolume(v));
            QCOMPARE(s.player->volume(), v);
            // Each step stops one millisecond short of the settling time, and the next setVolume
            // starts the wait again. Together the four steps last far longer than one wait, yet
            // nothing is written.
            clock.advance(AudioStore::volumeSettleMs - 1);
        }
        settleDatabase();
        QCOMPARE(settingRow(WvnSettingKey::PlayerVolume), std::nullopt);
        // Completes the wait that began with 0.3, the last value of the drag; the three before it
        // never reach the table.
        clock.advance(1);
        QTRY_COMPARE(settingRow(WvnSettingKey::PlayerVolume), QStringLiteral("0.3"));
        // one still settling when the store closes is kept
        wait(s.setVolume(0.8));
    }
    // The rig went out of scope just above without the clock moving, so only closing the store can
    // have written this value.
    QCOMPARE(settingRow(WvnSettingKey::PlayerVolume), QStringLiteral("0.8"));
}

// The values read at start move the player and are not written back.
void AudioStoreTest::userValuesReadAtStartStayUnwritten()
{
    ManualClock clock; // stamps the rows, so that a rewrite shows
    putRow(WvnSettingKey::PlayerVolume, "1.2");
    putRow(WvnSettingKey::PlayerSpeed, "2.0");
    putRow(WvnSettingKey::PlayerPitch, "1.2");
    const QList<qint64> keys{WvnSettingKey::PlayerVolume, WvnSettingKey::PlayerSpeed, WvnSettingKey::PlayerPitch};
    // Collects both stamps of each row, creation and change, so that a replaced row and an updated
    // one would both be noticed.
    const auto stamps = [&keys] {
        QList<std::optional<qint64>> out;
        const auto rows = wait(WvnDataBase::singletion().gets(keys));
        for (const auto &row : *rows)
            out << row->info.createdTime << row->info.changeTime;
        return out;
    };
    const auto written = stamps();
    clock.advance(1000);
    StoreRig r;
    AudioStore &s = r.store;
    wait(s.initDo());
    QTRY_COMPARE(s.player->speed(), 2.0);
    QTRY_COMPARE(s.player->pitch(), 1.2);
    QTRY_COMPARE(s.volumeSetting.value(), 1.0); // the stored 1.2 comes back without gain
    QCOMPARE(s.player->volume(), 1.0);
    // Passes the volume's settling time; otherwise a write that was merely delayed would escape
    // the comparison.
    clock.advance(AudioStore::volumeSettleMs);
    settleDatabase();
    QCOMPARE(stamps(), written);
    // The player runs at 1.0, but the row keeps the 1.2 the user stored, since cutting it down on
    // load is not written back.
    QCOMPARE(settingRow(WvnSettingKey::PlayerVolume), QStringLiteral("1.2"));
}

void AudioStoreTest::mute()
{
    ManualClock clock;
    StoreRig r;
    AudioStore &s = r.store;
    wait(s.initDo());
    wait(s.setVolume(1.2, true));
    wait(s.muteVolume());
    QCOMPARE(s.player->volume(), 0.0);
    // Muting notes the volume it replaces, even one above 1 that was set with gain.
    QCOMPARE(s.volumeBeforeMute(), 1.2);
    clock.advance(AudioStore::volumeSettleMs);
    QTRY_COMPARE(settingRow(WvnSettingKey::PlayerVolume), QStringLiteral("0.0"));
    // A second mute finds the volume already at 0 and must not remember that 0 in place of 1.2, or
    // resuming would stay silent.
    wait(s.muteVolume());
    QCOMPARE(s.volumeBeforeMute(), 1.2);
    // the remembered 1.2 comes back without gain
    wait(s.resumeVolume());
    QCOMPARE(s.player->volume(), 1.0);
    wait(s.setVolume(0.4));
    // Resuming when the volume isn't muted changes nothing: 0.4 stays instead of jumping to the
    // remembered value.
    wait(s.resumeVolume());
    QCOMPARE(s.player->volume(), 0.4);
}

void AudioStoreTest::videoConfigJson()
{
    LogCapture log;
    // 6 is the highest number taken. 7 is out of range, 1.0 is not a whole-number literal and {}
    // has no entry; all three leave fit unset without logging an error.
    QCOMPARE(WvnVideoConfig_c::fromJsonStr("{\"fit\":6}").fit, WvnVideoFit_e::None);
    QVERIFY(!WvnVideoConfig_c::fromJsonStr("{\"fit\":7}").fit);
    QVERIFY(!WvnVideoConfig_c::fromJsonStr("{\"fit\":1.0}").fit);
    QVERIFY(!WvnVideoConfig_c::fromJsonStr("{}").fit);
    QCOMPARE(log.count(MyLogLevel::SEVERE), 0);
    // Valid JSON that isn't an object still gives a usable, empty configuration, but this time an
    // error is logged with the raw text as the last part of its message.
    QVERIFY(!WvnVideoConfig_c::fromJsonStr("[1]").fit);
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("Json 解析失败")), 1);
    QCOMPARE(log.records.last().loggerName, QStringLiteral("PlaylistStore"));
    QCOMPARE(log.records.last().content.msg->last(), QStringLiteral("[1]"));
    // An unset fit is left out of the JSON altogether, which matches how {} is read above.
    QCOMPARE(JsonHelper::dump(WvnVideoConfig_c().toJson()), QStringLiteral("{}"));
}

WVN_TEST_MAIN(AudioStoreTest)
#include "audio_store_test.moc"
