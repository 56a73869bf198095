// test-label: uikit
#include "quillon/componets/global/soft_shadow_text.h"
#include "support/test_support.h"

#include <QFontMetricsF>

namespace {

using Look = SoftShadowText::Look;

MyTextStyle_c styleOf(QColor color, QList<MyTextShadow_c> shadows = {})
{
    MyTextStyle_c s;
    s.color = color;
    s.pixelSize = 24;
    s.weight = 700;
    s.family = QStringLiteral("WenQuanYi Micro Hei");
    s.shadows = std::move(shadows);
    return s;
}

// The alpha-weighted centre of the pixels, in the image's own pixels.
QPointF centreOfInk(const QImage &image)
{
    double sum = 0, x = 0, y = 0;
    for (int r = 0; r < image.height(); ++r)
        for (int c = 0; c < image.width(); ++c) {
            const double a = qAlpha(image.pixel(c, r));
            sum += a;
            x += a * c;
            y += a * r;
        }
    return sum > 0 ? QPointF(x / sum, y / sum) : QPointF();
}

int countPixels(const QImage &image, const std::function<bool(QRgb)> &is)
{
    int n = 0;
    for (int r = 0; r < image.height(); ++r)
        for (int c = 0; c < image.width(); ++c)
            n += is(image.pixel(c, r)) ? 1 : 0;
    return n;
}

} // namespace

class SoftShadowTextTest : public QObject {
    Q_OBJECT
private slots:
    void shadowsAreSoftOffsetAndBeneathTheText();
    void shadowOnlyLeavesTheGlyphsOut();
    void aNewColourKeepsTheBlur();
    void boxMatchesTheFontsMeasure();
    void nothingToDraw();
};

void SoftShadowTextTest::shadowsAreSoftOffsetAndBeneathTheText()
{
    const QColor text(Qt::red);
    const QColor shade = QColor::fromRgba(0xFF081020);
    Look plain{QStringLiteral("你好, 世界 Hello"), styleOf(text)};
    Look shadowed = plain;
    shadowed.style.shadows = {{shade, 2, 2, 10}};

    const SoftShadowText::Picture bare = SoftShadowText::render(plain, 1);
    const SoftShadowText::Picture soft = SoftShadowText::render(shadowed, 1);
    // the picture holds the blur (up to 3 sigma of radius 10) and the offset around the
    // glyphs, and no more than that
    const double margin = SoftShadowText::blurExtent(10) + 2;
    QVERIFY(bare.origin.x() >= 0 && bare.origin.y() >= 0);
    QVERIFY(soft.origin.x() >= -margin && soft.origin.x() < bare.origin.x() - 10);
    QVERIFY(soft.origin.y() >= -margin && soft.origin.y() < bare.origin.y() - 10);
    QVERIFY(soft.image.width() > bare.image.width() + 20);

    // soft: many levels of the shadow's alpha, not a hard copy
    QSet<int> levels;
    for (int x = 0; x < int(bare.origin.x() - soft.origin.x()); ++x)
        levels.insert(qAlpha(soft.image.pixel(x, soft.image.height() / 2)));
    QVERIFY2(levels.size() > 5, qPrintable(QString::number(levels.size())));
    // the shadow's colour shows past the text; the text's own colour stays on top
    QVERIFY(countPixels(soft.image, [](QRgb p) { return qAlpha(p) > 0 && qRed(p) < 20; }) > 100);
    QVERIFY(countPixels(soft.image, [](QRgb p) { return qRed(p) == 255 && qAlpha(p) == 255; }) > 20);

    // the shadow alone sits 2 px right of and below the glyphs
    Look onlyShadow = shadowed;
    onlyShadow.shadowOnly = true;
    const SoftShadowText::Picture alone = SoftShadowText::render(onlyShadow, 1);
    const QPointF shadowCentre = centreOfInk(alone.image) + alone.origin;
    const QPointF glyphCentre = centreOfInk(bare.image) + bare.origin;
    QVERIFY2(std::abs(shadowCentre.x() - glyphCentre.x() - 2) < 0.6 && std::abs(shadowCentre.y() - glyphCentre.y() - 2) < 0.6,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(shadowCentre.x()).arg(shadowCentre.y())
                            .arg(glyphCentre.x()).arg(glyphCentre.y())));

    // at twice the pixels the picture doubles, in the same logical place
    const SoftShadowText::Picture sharp = SoftShadowText::render(shadowed, 2);
    QVERIFY((sharp.origin - soft.origin).manhattanLength() <= 1.5);
    QVERIFY(std::abs(sharp.image.width() - 2 * soft.image.width()) <= 4);
}

void SoftShadowTextTest::shadowOnlyLeavesTheGlyphsOut()
{
    Look look{QStringLiteral("Hello"), styleOf(Qt::red, {{QColor(Qt::white), 0, 0, 4}})};
    look.shadowOnly = true;
    const QImage image = SoftShadowText::render(look, 1).image;
    QVERIFY(!image.isNull());
    // white glow only: every inked pixel is grey-white, none carries the text's red alone
    QCOMPARE(countPixels(image, [](QRgb p) { return qRed(p) != qGreen(p) || qGreen(p) != qBlue(p); }), 0);
    QVERIFY(countPixels(image, [](QRgb p) { return qAlpha(p) > 0; }) > 50);
}

void SoftShadowTextTest::aNewColourKeepsTheBlur()
{
    SoftShadowText::ShadowLayer kept;
    Look look{QStringLiteral("Hello"), styleOf(Qt::red, {{QColor(Qt::white), 0, 0, 4}})};
    const QImage red = SoftShadowText::render(look, 1, &kept).image;
    const qint64 blurred = kept.image.cacheKey();
    look.style.color = Qt::green;
    const QImage green = SoftShadowText::render(look, 1, &kept).image;
    QCOMPARE(kept.image.cacheKey(), blurred);
    QVERIFY(green != red);
    QCOMPARE(green, SoftShadowText::render(look, 1).image);
    // another text is blurred anew
    look.text = QStringLiteral("World");
    SoftShadowText::render(look, 1, &kept);
    QVERIFY(kept.image.cacheKey() != blurred);
}

void SoftShadowTextTest::boxMatchesTheFontsMeasure()
{
    // one line: the font's height (in whole pixels, as laid out) by its advance; shadows take no room
    const Look look{QStringLiteral("你好, 世界 Hello World!"), styleOf(Qt::white, {{QColor(Qt::white), 0, 0, 4}})};
    const QFontMetricsF m(SoftShadowText::fontOf(look.style));
    const QSizeF box = SoftShadowText::boxSize(look);
    QVERIFY2(box.height() >= m.height() && box.height() < m.height() + 2, qPrintable(QString::number(box.height())));
    QVERIFY(std::abs(box.width() - m.horizontalAdvance(look.text)) < 1);

    // wrapped at a third of its width: three or four lines of the same height
    Look wrapped = look;
    wrapped.wrap = true;
    wrapped.width = box.width() / 3;
    const QSizeF tall = SoftShadowText::boxSize(wrapped);
    QCOMPARE(tall.width(), wrapped.width);
    QVERIFY(tall.height() >= 3 * box.height() && tall.height() <= 5 * box.height());

    // cut to half: one line, ending in an ellipsis that fits
    Look cut = look;
    cut.elide = true;
    cut.width = box.width() / 2;
    QCOMPARE(SoftShadowText::boxSize(cut).height(), box.height());

    // aligned right in a wide box: the ink starts further right than aligned left
    Look left = look;
    left.style.shadows.clear();
    left.width = box.width() * 2;
    Look right = left;
    right.alignment = Qt::AlignRight;
    const SoftShadowText::Picture atLeft = SoftShadowText::render(left, 1);
    const SoftShadowText::Picture atRight = SoftShadowText::render(right, 1);
    const QPointF l = centreOfInk(atLeft.image) + atLeft.origin;
    const QPointF r = centreOfInk(atRight.image) + atRight.origin;
    QVERIFY(std::abs(r.x() - l.x() - box.width()) < 2);
}

void SoftShadowTextTest::nothingToDraw()
{
    QVERIFY(SoftShadowText::render(Look{QString(), styleOf(Qt::white)}, 1).image.isNull());
    // nothing to draw, yet an empty line keeps a line's height (a lyric's blank rows)
    const QSizeF empty = SoftShadowText::boxSize(Look{QString(), styleOf(Qt::white)});
    QCOMPARE(empty.width(), 0.0);
    QCOMPARE(empty.height(), SoftShadowText::boxSize(Look{QStringLiteral("a"), styleOf(Qt::white)}).height());
    // only the shadows asked for, and there are none
    Look noShadow{QStringLiteral("a"), styleOf(Qt::white)};
    noShadow.shadowOnly = true;
    QVERIFY(SoftShadowText::render(noShadow, 1).image.isNull());
}

WVN_TEST_MAIN(SoftShadowTextTest)
#include "soft_shadow_text_test.moc"
