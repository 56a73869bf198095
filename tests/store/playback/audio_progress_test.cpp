// test-label: playback
// The progress views' arithmetic, the music animation's steps and codes.
#include "database/db_test_util.h"
#include "store/playback/audio_progress.h"
#include "store/playback/audio_wave_controller.h"
#include "support/memory_settings_rows.h"
#include "support/test_support.h"

#include <QtMath>

// Checks the numbers and texts behind the progress views and the music animation, without drawing
// anything. The first tests feed AudioProgressMath fixed inputs for fills, times, waveform points,
// slider gains and colours. The later ones drive AudioWaveController, from stored codes to the
// amplitude, speed and scale that a level produces. Where settings matter, a MemorySettingsRows
// object stands in for the stored rows and must exist before the controller reads or writes. The
// _data methods hold the rows for the test of the same name.
class AudioProgressTest : public QObject {
    Q_OBJECT
private slots:
    void fills_data();
    void fills();
    void timeTexts_data();
    void timeTexts();
    void wavePoints_data();
    void wavePoints();
    void indicesAndRings();
    void equaliserSlider();
    void playedColours();
    void waveChart();
    void waveCodes();
    void waveSteps_data();
    void waveSteps();
    void positionStep();
    void spectrumSwitchRow();
};

void AudioProgressTest::fills_data()
{
    // A negative view means no drag preview, so the fill comes from the position. Positions and
    // durations are in milliseconds, fills are fractions from 0 to 1.
    QTest::addColumn<double>("view");
    QTest::addColumn<qint64>("pos");
    QTest::addColumn<qint64>("dur");
    QTest::addColumn<double>("buffer");
    QTest::addColumn<bool>("buffering");
    QTest::addColumn<double>("played");
    QTest::addColumn<double>("buffered");
    // With nothing known and nothing loading, the fills are the fixed values 0.5 and 0.77, not
    // zero; indicesAndRings expects the same two as 50 and 77.
    QTest::newRow("unknown duration, idle") << -1.0 << 0LL << 0LL << 0.0 << false << 0.5 << 0.77;
    QTest::newRow("unknown duration, buffering") << -1.0 << 0LL << 0LL << 0.0 << true << 0.0 << 0.0;
    // Both times drop to whole seconds before dividing: 59900 ms gives 59 and 120500 ms gives 120,
    // so the fill is about 0.492 and not the 0.497 of the raw values.
    QTest::newRow("whole seconds: 59.9 of 120.5") << -1.0 << 59900LL << 120500LL << 0.4 << false << 59.0 / 120.0
                                                   << 0.4;
    QTest::newRow("a drag preview wins") << 0.25 << 59900LL << 120500LL << 1.0 << false << 0.25 << 1.0;
    QTest::newRow("preview past the end is clamped") << 1.7 << 0LL << 120500LL << 1.0 << false << 1.0 << 1.0;
    // 900 ms is zero whole seconds, so the row guards against dividing by zero.
    QTest::newRow("under one second") << -1.0 << 300LL << 900LL << 0.0 << true << 0.0 << 0.0;
}

void AudioProgressTest::fills()
{
    QFETCH(double, view);
    QFETCH(qint64, pos);
    QFETCH(qint64, dur);
    QFETCH(double, buffer);
    QFETCH(bool, buffering);
    QFETCH(double, played);
    QFETCH(double, buffered);
    QCOMPARE(AudioProgressMath::playedFill(view, pos, dur, buffering), played);
    // bufferedFill is not given the duration: a buffer of 0 while not buffering is what yields
    // 0.77.
    QCOMPARE(AudioProgressMath::bufferedFill(buffer, buffering), buffered);
}

void AudioProgressTest::timeTexts_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("minutes");
    QTest::newRow("3 min 7 s") << 187000LL << "03:07" << "03:07";
    // 5257 s is 87 × 60 + 37. The second form never splits off hours, so its minutes run past 59.
    QTest::newRow("1 h 27 min 37 s") << 5257000LL << "1:27:37" << "87:37";
    QTest::newRow("zero") << 0LL << "00:00" << "00:00";
    QTest::newRow("fractions truncate") << 59999LL << "00:59" << "00:59";
    QTest::newRow("negative reads as zero") << -5LL << "00:00" << "00:00";
}

void AudioProgressTest::timeTexts()
{
    QFETCH(qint64, ms);
    QFETCH(QString, normal);
    QFETCH(QString, minutes);
    QCOMPARE(AudioProgressMath::timeText(ms, false), normal);
    QCOMPARE(AudioProgressMath::timeText(ms, true), minutes);
}

void AudioProgressTest::wavePoints_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    // levels are their own index: a bucket's mean is the middle of its range
    QTest::newRow("1000 under 400 px: the last bucket keeps the last sample") << 1000 << 400.0 << 100 << 4.5
                                                                               << 994.5;
    // One point takes 4 px, so 8 px hold two points of 500 samples each. The mean of 0 to 499 is
    // 249.5 and that of 500 to 999 is 749.5.
    QTest::newRow("1000 under 8 px: two points") << 1000 << 8.0 << 2 << 249.5 << 749.5;
    QTest::newRow("fewer samples than points: one each") << 3 << 400.0 << 3 << 0.0 << 2.0;
    // 3 px divided by 4 truncates to zero points, which must give an empty list and not a division
    // by zero.
    QTest::newRow("a bar under 4 px: none") << 1000 << 3.0 << 0 << 0.0 << 0.0;
    QTest::newRow("an empty waveform: none") << 0 << 400.0 << 0 << 0.0 << 0.0;
}

void AudioProgressTest::wavePoints()
{
    QFETCH(int, length);
    QFETCH(double, width);
    QFETCH(int, points);
    QFETCH(double, first);
    QFETCH(double, last);
    QList<qint64> levels;
    for (int i = 0; i < length; ++i)
        levels << i;
    const QList<double> p = AudioProgressMath::wavePoints(levels, width);
    QCOMPARE(p.size(), points);
    if (points > 0) {
        QCOMPARE(p.first(), first);
        QCOMPARE(p.last(), last);
        // The levels rise, so the last point is the highest and equals the top.
        QCOMPARE(AudioProgressMath::waveTop(p), qMax(1.0, last));
    }
    // The top does not fall below 1, so a nearly silent waveform is not stretched to full height
    // and a silent one gives no zero to divide by.
    QCOMPARE(AudioProgressMath::waveTop({0.0, 0.5}), 1.0);
}

void AudioProgressTest::indicesAndRings()
{
    // 100 × 0.555 is 55.5, truncated to 55.
    QCOMPARE(AudioProgressMath::hoveredIndex(100, 0.555), 55);
    // The far end gives the count itself, not 99, so the result can lie one past the last index of
    // a list that long.
    QCOMPARE(AudioProgressMath::hoveredIndex(100, 1.0), 100);
    QCOMPARE(AudioProgressMath::playIndex(100, 30000, 120000), 25);
    // Without a duration there is no position to mark; -1 matches no index.
    QCOMPARE(AudioProgressMath::playIndex(100, 30000, 0), -1);
    // idle without a duration: rings at 50 and 77
    QCOMPARE(AudioProgressMath::ringProgress(AudioProgressMath::playedFill(-1, 0, 0, false)), 50);
    QCOMPARE(AudioProgressMath::ringProgress(AudioProgressMath::bufferedFill(0, false)), 77);
    // Truncation, not rounding: the ring reads 100 only when the fill is really complete.
    QCOMPARE(AudioProgressMath::ringProgress(0.999), 99);
    QCOMPARE(AudioProgressMath::sweepAngle(100), 2 * M_PI);
    QCOMPARE(AudioProgressMath::sweepAngle(25), M_PI / 2);
    // Half of 5257000 ms is 2628500 ms, or 2628 whole seconds: 43 × 60 + 48.
    QCOMPARE(AudioProgressMath::bubbleText(5257000, 0.5), QStringLiteral("43:48"));
}

void AudioProgressTest::equaliserSlider()
{
    // The slider maps linearly over the range: -20 + 0.5 × 40 = 0. Positions outside 0 to 1 are
    // clamped, so 1.5 gives the maximum.
    QCOMPARE(AudioProgressMath::gainAt(0.5, -20, 20), 0.0);
    QCOMPARE(AudioProgressMath::gainAt(0.0, -20, 20), -20.0);
    QCOMPARE(AudioProgressMath::gainAt(1.5, -20, 20), 20.0);
    // The inverse of gainAt: (10 + 20) / 40 = 0.75.
    QCOMPARE(AudioProgressMath::gainFill(10, -20, 20), 0.75);
    // 3.25 is exact in binary, so this is a true tie: it goes up to 3.3, where rounding half to
    // even would give 3.2.
    QCOMPARE(AudioProgressMath::gainText(3.25), QStringLiteral("3.3 db"));
    QCOMPARE(AudioProgressMath::gainText(-20), QStringLiteral("-20.0 db"));
}

void AudioProgressTest::playedColours()
{
    const QColor accent = QColor::fromRgba(0xFF66CCFF);
    const QColor darkTrack = QColor::fromRgba(0xFF2F363E), lightTrack = QColor::fromRgba(0xFFF2F2F9);
    const QList<QColor> night{QColor::fromRgba(0xFF1E231E), QColor::fromRgba(0xFF1E231E)};
    const QList<QColor> vivid{QColor::fromRgba(0xFFFF4040), QColor::fromRgba(0xFFFF8080)};
    // a theme's own gradient when it stands out, every stop of it
    QCOMPARE(AudioProgressMath::playedGradient(vivid, accent, darkTrack), vivid);
    // The same gradient that fails on the dark track is kept here: the choice depends on its
    // contrast with the track, not on its colours alone.
    QCOMPARE(AudioProgressMath::playedGradient(night, accent, lightTrack), night);
    // the night gradient on its dark track gives way to the accent
    QCOMPARE(AudioProgressMath::playedGradient(night, accent, darkTrack), (QList<QColor>{accent, accent}));
    // One stop that blends into the track rejects the whole gradient, even though the vivid first
    // stop stands out by itself.
    QCOMPARE(AudioProgressMath::playedGradient({vivid[0], night[0]}, accent, darkTrack).first(), accent);
    // a pale accent on a light track is darkened, keeping its hue
    const QList<QColor> pale = AudioProgressMath::playedGradient({}, accent, lightTrack);
    QVERIFY(AudioProgressMath::contrast(pale.first(), lightTrack) >= AudioProgressMath::fillContrast);
    QVERIFY(pale.first().lightness() < accent.lightness());
    // Colours are rounded when converted between RGB and HSL, so the hue may move by a degree or
    // two.
    QVERIFY(qAbs(pale.first().hslHue() - accent.hslHue()) <= 2);
    // a dark accent on a dark track is lightened; no accent at all still stands out
    const QColor navy = QColor::fromRgba(0xFF202840);
    QVERIFY(AudioProgressMath::playedGradient({}, navy, darkTrack).first().lightness() > navy.lightness());
    QVERIFY(AudioProgressMath::contrast(AudioProgressMath::playedGradient({}, QColor(), darkTrack).first(), darkTrack) >= 3);
    // The WCAG contrast ratio runs from 1 for equal colours to (1 + 0.05) / (0 + 0.05) = 21 for
    // black on white.
    QCOMPARE(AudioProgressMath::contrast(Qt::black, Qt::white), 21.0);
    QCOMPARE(AudioProgressMath::contrast(accent, accent), 1.0);
}

void AudioProgressTest::waveChart()
{
    QCOMPARE(AudioProgressMath::waveChart({}), QList<double>());
    // four points: none has two neighbours each side
    QCOMPARE(AudioProgressMath::waveChart({1, 2, 3, 4}), (QList<double>{1, 2, 3, 4}));
    // only index 2 of five is smoothed
    const QList<double> five = AudioProgressMath::waveChart({10, 20, 30, 40, 50});
    QCOMPARE(five[0], 10.0);
    QCOMPARE(five[1], 20.0);
    // Works out as 2.5 + 8 + 15 + 16 + 12.5 = 54. The weights add up to 1.8 and not 1, so smoothed
    // points are also raised: a flat run of 10 would become 18.
    QCOMPARE(five[2], 0.25 * 10 + 0.4 * 20 + 0.5 * 30 + 0.4 * 40 + 0.25 * 50);
    QCOMPARE(five[3], 40.0);
    QCOMPARE(five[4], 50.0);
}

void AudioProgressTest::waveCodes()
{
    using T = AudioWaveType_e;
    QCOMPARE(AudioWaveController::toCode(T::None), QStringLiteral("4"));
    QCOMPARE(AudioWaveController::toCode(T::IconScale), QStringLiteral("3"));
    QCOMPARE(AudioWaveController::fromCode(QStringLiteral("2")), T::IOS_Siri_9);
    QCOMPARE(AudioWaveController::fromCode(QStringLiteral("4")), T::None);
    QCOMPARE(AudioWaveController::fromCode(QStringLiteral("7")), T::IOS_Siri_7);
    // Nothing stored reads as IOS_Siri_7, which makes it the default kind.
    QCOMPARE(AudioWaveController::fromCode(std::nullopt), T::IOS_Siri_7);
    QCOMPARE(AudioWaveController::toLabel(T::IconScale), QStringLiteral("鼓面"));

    // the page's rows: the four kinds in order, only the one in use inert
    const auto rowsInUse = AudioWaveController::pageRows(T::IOS_Siri_9);
    QCOMPARE(rowsInUse.size(), 4);
    QCOMPARE(rowsInUse[0].label, QStringLiteral("无"));
    QVERIFY(rowsInUse[0].depict.startsWith(QStringLiteral("• 不显示动效")));
    QVERIFY(rowsInUse[1].depict.isEmpty());
    QVERIFY(rowsInUse[2].inUse);
    QCOMPARE(rowsInUse[2].button, QStringLiteral("正在使用"));
    QCOMPARE(rowsInUse[3].button, QStringLiteral(" 使用 "));
    // With no kind in use, no row is marked, not even the default one.
    for (const auto &r : AudioWaveController::pageRows(std::nullopt))
        QVERIFY(!r.inUse);

    MemorySettingsRows rows;
    // "9" is not the code of IOS_Siri_9, which is "2". It reads as IOS_Siri_7, as the check after
    // loading shows.
    rows.rows.insert(1130026, QStringLiteral("9"));
    rows.rows.insert(1130028, QStringLiteral("true"));
    AudioWaveController c;
    wait(c.initDatabase());
    QCOMPARE(c.type(), T::IOS_Siri_7);
    QVERIFY(c.showProgressWave());
    // Kind and switch come from two rows but are fetched with a single read.
    QCOMPARE(rows.reads, 1);
    c.init(T::IconScale, true);
    QCOMPARE(rows.rows.value(1130026), QStringLiteral("3"));
    // The second argument decides whether the kind is stored. With false it changes only in
    // memory, so the row keeps the "3" written just before.
    c.init(T::None, false);
    QCOMPARE(rows.rows.value(1130026), QStringLiteral("3"));
}

void AudioProgressTest::waveSteps_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("scale");
    using T = AudioWaveType_e;
    // Siri-7 takes half the level as amplitude and a tenth as speed: 0.8 gives 0.4 and 0.08. The
    // scale stays at its resting 0.5.
    QTest::newRow("Siri-7 at 0.8") << int(T::IOS_Siri_7) << 0.8 << 0.4 << 0.08 << 0.5;
    QTest::newRow("Siri-7 loud: speed capped") << int(T::IOS_Siri_7) << 1.0 << 0.5 << 0.1 << 0.5;
    // Siri-9 adds 0.3 to the level for the amplitude and takes a sixth of it as speed: 0.5 gives
    // 0.8 and about 0.083. At level 1 both hit their caps, 1.0 and 0.16.
    QTest::newRow("Siri-9 at 0.5") << int(T::IOS_Siri_9) << 0.5 << 0.8 << 0.5 / 6 << 0.5;
    QTest::newRow("Siri-9 loud: capped") << int(T::IOS_Siri_9) << 1.0 << 1.0 << 0.16 << 0.5;
    // The added 0.3 applies only above zero; otherwise the wave would keep moving in silence.
    QTest::newRow("Siri-9 at rest") << int(T::IOS_Siri_9) << 0.0 << 0.0 << 0.0 << 0.5;
    // The beat kind drives only the scale, which follows the level directly, while amplitude and
    // speed stay 0.
    QTest::newRow("beat at 0.9") << int(T::IconScale) << 0.9 << 0.0 << 0.0 << 0.9;
    QTest::newRow("beat at rest: the normal size") << int(T::IconScale) << 0.0 << 0.0 << 0.0 << 0.5;
    QTest::newRow("none animates nothing") << int(T::None) << 0.9 << 0.0 << 0.0 << 0.5;
}

void AudioProgressTest::waveSteps()
{
    QFETCH(int, type);
    QFETCH(double, level);
    QFETCH(double, amplitude);
    QFETCH(double, speed);
    QFETCH(double, scale);
    AudioWaveController c;
    c.init(AudioWaveType_e(type), false);
    c.setValue(0.3); // a previous level is replaced
    c.setValue(level);
    QCOMPARE(c.amplitude(), amplitude);
    QVERIFY(qAbs(c.speed() - speed) < 1e-12);
    QCOMPARE(c.scale(), scale);
}

void AudioProgressTest::positionStep()
{
    WvnAudioWaveImage_c wave(512, 4);
    // Each column covers 100 ms and its level is the value divided by the largest, 200, so the
    // four levels are 0, 0.5, 0.25 and 1.
    wave.list = {0, 100, 50, 200};
    QCOMPARE(AudioWaveController::levelAt(150, wave), std::optional<double>(0.5)); // column 1
    // 450 ms falls in column 4, which wraps around to 0 instead of reading past the list.
    QCOMPARE(AudioWaveController::levelAt(450, wave), std::optional<double>(0.0)); // past the end: column 0
    QCOMPARE(AudioWaveController::levelAt(0, wave), std::optional<double>(0.0));
    QCOMPARE(AudioWaveController::levelAt(10 * 100 + 50, wave), std::optional<double>(0.25)); // 10 % 4 = 2
    // An empty waveform has no column to wrap to and no largest value to divide by, so there is no
    // level at all.
    QCOMPARE(AudioWaveController::levelAt(100, WvnAudioWaveImage_c()), std::nullopt);

    AudioWaveController c;
    c.init(AudioWaveType_e::IOS_Siri_9, false);
    c.positionStep(350, true, true, wave); // column 3: level 1 -> min(1.3, 1)
    QCOMPARE(c.amplitude(), 1.0);
    c.positionStep(150, false, true, wave); // page closed: unchanged
    QCOMPARE(c.amplitude(), 1.0);
    c.positionStep(150, true, false, wave); // paused: unchanged
    QCOMPARE(c.amplitude(), 1.0);
    // A level of 0 gets neither of the two 0.3 additions, so the animation can come to rest.
    c.positionStep(50, true, true, wave); // a silent column: rest
    QCOMPARE(c.amplitude(), 0.0);
    c.positionStep(150, true, true, wave); // 0.5 + 0.3 = 0.8, then the kind's own + 0.3
    QCOMPARE(c.amplitude(), 1.0);
}

void AudioProgressTest::spectrumSwitchRow()
{
    MemorySettingsRows rows;
    AudioWaveController c;
    // Takes no argument and flips the switch. A new controller starts with it off, so the first
    // call stores "true" and the second turns it off again.
    c.setShowProgressWave();
    QCOMPARE(rows.rows.value(1130028), QStringLiteral("true"));
    c.setShowProgressWave();
    QVERIFY(!rows.rows.contains(1130028));
    QCOMPARE(rows.writes.last().second, std::nullopt); // removed, never "false"
}

WVN_TEST_MAIN(AudioProgressTest)
#include "audio_progress_test.moc"
