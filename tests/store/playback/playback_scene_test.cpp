// test-label: playback
// What the now-playing views animate: the cover's motion, the weather scenes, the
// Siri-style curves.
#include "store/playback/playback_scene.h"
#include "support/test_support.h"

// The scene functions are called without an object and judged by what they return, so the tests
// share no state and can run in any order.
class PlaybackSceneTest : public QObject {
    Q_OBJECT
private slots:
    void iconMotion_data();
    void iconMotion();
    void settleTurn();
    void weatherScenes();
    void siriCurves();
};

void PlaybackSceneTest::iconMotion_data()
{
    QTest::addColumn<bool>("circle");
    QTest::addColumn<bool>("rotateSetting");
    QTest::addColumn<bool>("pulseSetting");
    QTest::addColumn<bool>("rotate");
    QTest::addColumn<bool>("pulse");
    QTest::newRow("a circle with both on") << true << true << true << true << true;
    QTest::newRow("a circle, pulse off") << true << true << false << true << false;
    QTest::newRow("a circle, rotation off") << true << false << true << false << true;
    // Both settings are on here, so only the shape can be what stops the motion.
    QTest::newRow("a square never moves") << false << true << true << false << false;
}

void PlaybackSceneTest::iconMotion()
{
    QFETCH(bool, circle);
    QFETCH(bool, rotateSetting);
    QFETCH(bool, pulseSetting);
    QFETCH(bool, rotate);
    QFETCH(bool, pulse);
    const auto m = WvnPlaybackScene::iconMotion(circle, rotateSetting, pulseSetting);
    QCOMPARE(m.rotate, rotate);
    QCOMPARE(m.pulse, pulse);
}

// Paused past half a turn the cover finishes the turn; before it, it turns back.
void PlaybackSceneTest::settleTurn()
{
    QCOMPARE(WvnPlaybackScene::settleTurn(0.6), 1.0);
    QCOMPARE(WvnPlaybackScene::settleTurn(0.4), 0.0);
    // Exactly half a turn still goes back; only more than half finishes the turn.
    QCOMPARE(WvnPlaybackScene::settleTurn(0.5), 0.0);
    QCOMPARE(WvnPlaybackScene::settleTurn(0.0), 0.0);
}

void PlaybackSceneTest::weatherScenes()
{
    // These four must have a dark sky, with a lightness below 0.3. Thunder and sunnyNight are not
    // held to that check.
    const QList<WeatherType_e> night{WeatherType_e::heavyRainy, WeatherType_e::cloudyNight, WeatherType_e::lightRainy,
                                     WeatherType_e::middleRainy};
    QSet<QString> looks;
    // These have to be valid codes, because the optional is dereferenced unchecked below; unused
    // numbers such as 16 would give an empty one.
    for (int code : {10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 25, 30, 31, 32}) {
        const WeatherType_e type = *MusicWarpBackgroundType_c::weatherTypeToEnum(code);
        // Looked up by name and by type, a weather must give the same scene, so the two overloads
        // cannot drift apart.
        const auto w = WvnPlaybackScene::weather(MusicWarpBackgroundType_c::weatherTypeName(type));
        const auto direct = WvnPlaybackScene::weather(type);
        QCOMPARE(w.particles, direct.particles);
        QCOMPARE(w.skyTop, direct.skyTop);
        // The particle kind and its count go together: either both are set or neither is.
        QVERIFY2(w.particle.isEmpty() == (w.particles == 0), qPrintable(QString::number(code)));
        if (night.contains(type))
            QVERIFY2(w.skyTop.lightnessF() < 0.3, qPrintable(QString::number(code)));
        // Seven traits joined into one text. Two weathers alike in all of them would merge in the
        // set and bring it below 15. Lightning is not among them, so it alone does not set a
        // weather apart.
        looks.insert(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                         .arg(w.particle)
                         .arg(w.particles)
                         .arg(w.clouds)
                         .arg(w.sun)
                         .arg(w.moon)
                         .arg(w.haze)
                         .arg(w.skyTop.name()));
    }
    QCOMPARE(looks.size(), 15); // every kind looks its own
    QVERIFY(WvnPlaybackScene::weather(WeatherType_e::heavySnow).particles
            > WvnPlaybackScene::weather(WeatherType_e::lightSnow).particles);
    QVERIFY(WvnPlaybackScene::weather(WeatherType_e::thunder).lightning);
    // An unknown name does not fail but falls back to a scene with the sun.
    QCOMPARE(WvnPlaybackScene::weather(QStringLiteral("no such")).sun, true); // a clear day
}

void PlaybackSceneTest::siriCurves()
{
    // at rest the line lies flat in the middle
    for (const QPointF &p : WvnPlaybackScene::siriCurve(300, 100, 0, 6, 1, 1, 50))
        QCOMPARE(p.y(), 50.0);
    const auto curve = WvnPlaybackScene::siriCurve(300, 100, 1, 6, 0, 1, 101);
    QCOMPARE(curve.size(), 101);
    QCOMPARE(curve.first().x(), 0.0);
    QCOMPARE(curve.last().x(), 300.0);
    double reach = 0;
    for (const QPointF &p : curve) {
        // The height is 100 and the middle 50, so the line keeps at least 2 units from either
        // edge.
        QVERIFY(p.y() >= 2 && p.y() <= 98); // inside the box
        reach = qMax(reach, qAbs(p.y() - 50));
    }
    // A flat line would pass the box check too, so the curve must also swing more than 30 from the
    // middle.
    QVERIFY(reach > 30);
    QVERIFY(qAbs(curve.first().y() - 50) < 1); // damped to nothing at both ends
    QVERIFY(qAbs(curve.last().y() - 50) < 1);
    // a larger attenuation draws a lower line
    const auto back = WvnPlaybackScene::siriCurve(300, 100, 1, 6, 0, -6, 101);
    // Measured at point 40, because at the ends both curves are damped to the middle and could not
    // be told apart.
    QVERIFY(qAbs(back.at(40).y() - 50) < qAbs(curve.at(40).y() - 50));
    // A zero width, like the zero attenuation below, gives no points, so a caller must check for
    // an empty list before using the first or last one.
    QVERIFY(WvnPlaybackScene::siriCurve(0, 100, 1, 6, 0, 1, 10).isEmpty());
    QVERIFY(WvnPlaybackScene::siriCurve(300, 100, 1, 6, 0, 0, 10).isEmpty());
}

WVN_TEST_MAIN(PlaybackSceneTest)
#include "playback_scene_test.moc"
