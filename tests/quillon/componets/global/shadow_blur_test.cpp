// test-label: uikit
#include "quillon/componets/global/shadow_blur.h"
#include "support/test_support.h"

class ShadowBlurTest : public QObject {
    Q_OBJECT
private slots:
    void aGaussianThatKeepsTheInk();
};

void ShadowBlurTest::aGaussianThatKeepsTheInk()
{
    // an opaque block in a wide empty border
    QImage mask(80, 80, QImage::Format_Alpha8);
    mask.fill(0);
    for (int y = 20; y < 60; ++y)
        for (int x = 20; x < 60; ++x)
            mask.scanLine(y)[x] = 255;
    const QColor colour = QColor::fromRgba(0x80081020);
    const auto ink = [](const QImage &i) {
        double s = 0;
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x)
                s += qAlpha(i.pixel(x, y));
        return s;
    };
    const QImage sharp = ShadowBlur::coloured(mask, colour, 0);
    const QImage soft = ShadowBlur::coloured(mask, colour, 3);
    // no blur: the block in the colour, at the colour's own alpha
    QCOMPARE(qAlpha(sharp.pixel(20, 20)), 0x80);
    QCOMPARE(qAlpha(sharp.pixel(19, 20)), 0);
    // blurred: the ink is spread, not lost
    QVERIFY(std::abs(ink(soft) - ink(sharp)) < ink(sharp) * 0.01);
    // deep inside stays solid, the edge is about half, and it fades out within 3 sigma
    QCOMPARE(qAlpha(soft.pixel(40, 40)), 0x80);
    QVERIFY(std::abs(qAlpha(soft.pixel(20, 40)) - 0x40) < 16);
    QVERIFY(qAlpha(soft.pixel(16, 40)) > 0);
    QCOMPARE(qAlpha(soft.pixel(8, 40)), 0);
    QCOMPARE(qAlpha(soft.pixel(17, 40)), qAlpha(soft.pixel(62, 40)));
    // premultiplied colour: blue at its share of the alpha
    QCOMPARE(qBlue(soft.pixel(40, 40)), (0x20 * 0x80 + 127) / 255);
    // the reach of a style's radius: 3 sigma of 0.57735 r + 0.5
    QCOMPARE(ShadowBlur::sigmaOf(0), 0.0);
    QVERIFY(qFuzzyCompare(ShadowBlur::reachOf(10), 3 * (10 * 0.57735 + 0.5)));
}

WVN_TEST_MAIN(ShadowBlurTest)
#include "shadow_blur_test.moc"
