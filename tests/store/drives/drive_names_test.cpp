// test-label: drives
#include "support/test_support.h"

#include "store/drives/drive_names.h"

// Checks, by tables, how names for a drive are made: segment() turns text into a single path
// segment, isSafeSegment() tells whether a text can be used as it stands, and freeName() numbers a
// name until nothing else has it. Qt Test calls each _data function first and then runs the
// function of the same name once per row, which fetches its columns by name.
class DriveNamesTest : public QObject {
    Q_OBJECT
private slots:
    void segment_data();
    void segment();
    void freeName_data();
    void freeName();
};

void DriveNamesTest::segment_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("segment");
    // Speaks of the raw name and not of the result: AC/DC is false here although its segment ACDC
    // passes.
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain Chinese") << "晴天" << "" << "晴天" << true;
    QTest::newRow("slash inside") << "AC/DC" << "" << "ACDC" << false;
    QTest::newRow("backslash inside") << "a\\b" << "" << "ab" << false;
    // Just the slashes go, so the two climbs become four leading dots, which is an ordinary name,
    // unlike "." or ".." alone.
    QTest::newRow("climbs up") << "../../etc/passwd" << "" << "....etcpasswd" << false;
    QTest::newRow("dot") << "." << "song" << "song" << false;
    QTest::newRow("dot dot") << ".." << "song" << "song" << false;
    // Stripping leaves "..", which can't be used, so the fallback is taken and stripped in its
    // turn: a/b becomes ab.
    QTest::newRow("dots after stripping") << "/../" << "a/b" << "ab" << false;
    // QStringLiteral keeps what follows the null character; a plain literal would end there when
    // converted to QString.
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc\u0000d") << "" << "abcd" << false;
    QTest::newRow("direction mark") << QStringLiteral("a\u202Eb") << "" << "ab" << false;
    QTest::newRow("empty, no fallback") << "" << "" << "_" << false;
    // Blanks count as no name and the fallback ".." is unusable too, which leaves the last resort
    // "_".
    QTest::newRow("only blanks") << "   " << ".." << "_" << false;
    QTest::newRow("dot inside stays") << "v1.2 live" << "" << "v1.2 live" << true;
    QTest::newRow("hidden-looking name stays") << ".wavenest" << "" << ".wavenest" << true;
}

void DriveNamesTest::segment()
{
    QFETCH(QString, name);
    QFETCH(QString, fallback);
    QFETCH(QString, segment);
    QFETCH(bool, safe);
    QCOMPARE(DriveNames::segment(name, fallback), segment);
    QCOMPARE(DriveNames::isSafeSegment(name), safe);
    // Whatever the row puts in, the result itself has to pass the check.
    QVERIFY(DriveNames::isSafeSegment(DriveNames::segment(name, fallback)));
}

void DriveNamesTest::freeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("free");
    QTest::newRow("free already") << "01.mp3" << QStringList{"02.mp3"} << "01.mp3";
    QTest::newRow("taken") << "01.mp3" << QStringList{"01.mp3"} << "01 (1).mp3";
    QTest::newRow("taken twice") << "01.mp3" << QStringList{"01.mp3", "01 (1).mp3"} << "01 (2).mp3";
    // An existing number is raised, so the result is not "01 (1) (1).mp3".
    QTest::newRow("numbered goes on") << "01 (1).mp3" << QStringList{"01 (1).mp3"} << "01 (2).mp3";
    QTest::newRow("other case is the same name") << "A.MP3" << QStringList{"a.mp3"} << "A (1).MP3";
    QTest::newRow("no extension") << "readme" << QStringList{"readme"} << "readme (1)";
    QTest::newRow("a leading dot is no extension") << ".hidden" << QStringList{".hidden"} << ".hidden (1)";
    // "%1" is also a QString::arg() placeholder; here it has to survive as text while the number
    // is added.
    QTest::newRow("a % in the name stays") << "100%1.mp3" << QStringList{"100%1.mp3"} << "100%1 (1).mp3";
}

void DriveNamesTest::freeName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, taken);
    QFETCH(QString, free);
    QSet<QString> keys;
    // freeName() looks up keys and not raw names, so taken names have to go through takenKey()
    // first; the row with a.mp3 and A.MP3 depends on it.
    for (const QString &t : taken)
        keys.insert(DriveNames::takenKey(t));
    QCOMPARE(DriveNames::freeName(name, keys), free);
}

WVN_TEST_MAIN(DriveNamesTest)
#include "drive_names_test.moc"
