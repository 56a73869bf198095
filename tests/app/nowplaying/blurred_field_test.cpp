// test-label: playback
// The now-playing page's blurred field drawn on the CPU for the software scene.
#include "app/nowplaying/blurred_field.h"
#include "support/test_support.h"

#include <QImage>

// Covers the path from a cover palette to a drawn picture: url() packs the tile counts, blur
// radius and colours into an image id, fromId() unpacks and checks it, and the provider or draw()
// turns the result into pixels. The ids are tested for a faithful round trip and for refusal of
// bad input, the picture for its size, opacity, softness and colour.
class BlurredFieldTest : public QObject {
    Q_OBJECT
private slots:
    void urlCarriesTheField();
    void malformedIdsDrawNothing();
    void drawnSoftAndWhole();
};

void BlurredFieldTest::urlCarriesTheField()
{
    // One colour is missing and one is half transparent, so the round trip has to keep both an
    // empty slot and an alpha value.
    const WvnCoverColors_c palette{QColor(10, 20, 30), std::nullopt, QColor(200, 100, 50, 128), QColor(Qt::white),
                                   QColor(Qt::black)};
    // 1000 px at 1 px a unit: 3 tiles across, each 333 px wide and 222 high, so 3 rows for 600 px
    const QString url = BlurredField::url(palette, 1000, 600, 1);
    QVERIFY(url.startsWith(QStringLiteral("image://warpfield/")));
    // A '#' would begin the URL's fragment and cut the id short, so colours must be written
    // without it.
    QVERIFY(!url.contains(u'#'));
    const auto spec = BlurredField::fromId(url.mid(QStringLiteral("image://warpfield/").size()));
    QVERIFY(spec);
    QCOMPARE(spec->across, 3);
    // Two rows of 222 px cover just 444 of the 600 px; the third takes it to 666.
    QCOMPARE(spec->rows, 3);
    // The radius is counted in tiles: 64 px over a tile of 333.3 px is 0.192, compared as 192
    // thousandths to avoid a floating-point mismatch.
    QCOMPARE(qRound(spec->radiusTiles * 1000), qRound(64.0 / (1000.0 / 3) * 1000));
    QCOMPARE(spec->palette.main, palette.main);
    QCOMPARE(spec->palette.lightVibrant, std::nullopt);
    QCOMPARE(spec->palette.darkVibrant, palette.darkVibrant);
    QCOMPARE(spec->palette.darkMuted, palette.darkMuted);
    // no room: nothing
    QCOMPARE(BlurredField::url(palette, 0, 600, 1), QString());
    QCOMPARE(BlurredField::url(palette, 1000, 600, 0), QString());
}

void BlurredFieldTest::malformedIdsDrawNothing()
{
    // A valid colour part, so the ids that use it can only be refused for their counts or radius.
    const QString colours = QStringLiteral("ff000000,none,none,none,none");
    for (const QString &id : {QStringLiteral(""), QStringLiteral("3/3/0.5"), QStringLiteral("0/3/0.5/") + colours,
                              QStringLiteral("3/3000/0.5/") + colours, QStringLiteral("3/3/-1/") + colours,
                              QStringLiteral("3/3/0.5/ff000000,none"), QStringLiteral("3/3/0.5/red,none,none,none,none")})
        QVERIFY2(!BlurredField::fromId(id), qPrintable(id));
    BlurredFieldProvider provider;
    QSize size;
    QVERIFY(provider.requestImage(QStringLiteral("3/3/0.5"), &size, QSize()).isNull());
    QVERIFY(!provider.requestImage(QStringLiteral("3/3/0.5/") + colours, &size, QSize()).isNull());
    // Each tile is drawn 12 px wide and 8 px high: 3 by 3 gives 36 x 24, and the 4 by 5 field
    // below gives 48 x 40.
    QCOMPARE(size, QSize(36, 24));
}

// Every tile coloured: the field is opaque, its hard tile edges are gone, and the blur
// keeps the tiles' overall colour.
void BlurredFieldTest::drawnSoftAndWhole()
{
    BlurredField::Spec spec;
    spec.across = 4;
    spec.rows = 5;
    spec.radiusTiles = 0.5;
    spec.palette = {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green), QColor(Qt::yellow), QColor(Qt::black)};
    BlurredField::Spec sharp = spec;
    // A radius of 0 leaves the tiles unblurred, as the reference for both edges and colour.
    sharp.radiusTiles = 0;
    const QImage soft = BlurredField::draw(spec);
    QCOMPARE(soft.size(), QSize(48, 40));
    // Finds the largest jump in any one colour channel between horizontal neighbours, so a hard
    // tile edge gives a high number and a smooth blend a low one.
    const auto steepest = [](const QImage &img) {
        int most = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 1; x < img.width(); ++x) {
                const QRgb a = img.pixel(x - 1, y), b = img.pixel(x, y);
                most = std::max({most, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
            }
        return most;
    };
    // Averages the sum of the three channels, so the result runs from 0 to 765.
    const auto mean = [](const QImage &img) {
        double r = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                r += qRed(img.pixel(x, y)) + qGreen(img.pixel(x, y)) + qBlue(img.pixel(x, y));
        return r / (img.width() * img.height());
    };
    int opaque = 0;
    for (int y = 0; y < soft.height(); ++y)
        for (int x = 0; x < soft.width(); ++x)
            opaque += qAlpha(soft.pixel(x, y)) == 255;
    QCOMPARE(opaque, 48 * 40);
    const QImage hard = BlurredField::draw(sharp);
    // Checks the measure itself: pure colours such as red beside blue differ by 255 in a channel,
    // so the unblurred field must score high before the low score of the soft one means anything.
    QVERIFY2(steepest(hard) > 200, qPrintable(QString::number(steepest(hard))));
    QVERIFY2(steepest(soft) < 40, qPrintable(QString::number(steepest(soft))));
    QVERIFY(qAbs(mean(soft) - mean(hard)) < 0.1 * mean(hard));
}

WVN_TEST_MAIN(BlurredFieldTest)
#include "blurred_field_test.moc"
