// test-label: uikit
#include "quillon/componets/global/kit.h"
#include "quillon/componets/global/scale.h"
#include "quillon/componets/global/text_style.h"
#include "quillon/store/theme.h"
#include "support/test_support.h"

// Checks how a text style is put together from a kind's defaults and the caller's overrides, how
// shadow codes map to styles, and which links may be opened. Sizes in units depend on the shared
// MyScale factor, so init sets it to 0.5, which makes the expected pixels half the units, and
// cleanup restores 1. The link test puts its own opener into MyLinkOpener_c and takes it out again
// at the end.
class TextStyleTest : public QObject {
    Q_OBJECT
private slots:
    void init() { MyScale::get().setFactor(0.5); }
    void cleanup() { MyScale::get().setFactor(1); }
    void styleRules();
    void shadowCodes();
    void linksOpenWebAddressesOnly_data();
    void linksOpenWebAddressesOnly();
};

void TextStyleTest::styleRules()
{
    using S = MyTextStyles_c;
    const MyTheme_c base = MyTheme_c::getBaseTheme().extension();
    const MyTextStyle_c main = S::getTextStyle(S::Kind::Main, {});
    // With no overrides the size, weight, colour and family come from the kind, and the colour
    // matches the base theme's.
    QCOMPARE(main.pixelSize, 25.0);
    QCOMPARE(main.weight, 700);
    QCOMPARE(main.color, base.textMainColor());
    QCOMPARE(main.family, QStringLiteral("HarmonyOS_Sans"));
    const MyTextStyle_c cross = S::getTextStyle(S::Kind::Cross, {});
    QCOMPARE(cross.pixelSize, 21.0);
    QCOMPARE(cross.weight, 400);
    QCOMPARE(cross.color, base.textCrossColor());
    // fontSize (pixels) wins over rFontSize
    S::Named both;
    both.fontSize = 30;
    both.rFontSize = 100;
    // 30 is already in pixels and is not scaled; the 100 units would have given 50.
    QCOMPARE(S::getTextStyle(S::Kind::Main, both).pixelSize, 30.0);
    S::Named units;
    units.rFontSize = 100;
    units.color = QColor(Qt::red);
    units.fontWeight = 400;
    const MyTextStyle_c u = S::getTextStyle(S::Kind::Main, units);
    QCOMPARE(u.pixelSize, 50.0);
    QCOMPARE(u.color, QColor(Qt::red));
    QCOMPARE(u.weight, 400);
    // a text with a style ignores its rFontSize
    QCOMPARE(S::resolve(S::Kind::Main, u, 10).pixelSize, 50.0);
    QCOMPARE(S::resolve(S::Kind::Cross, std::nullopt, 10).pixelSize, 5.0);
    // With neither a style nor a size, the kind's own default is left.
    QCOMPARE(S::resolve(S::Kind::Cross, std::nullopt, std::nullopt).pixelSize, 21.0);
}

void TextStyleTest::shadowCodes()
{
    QCOMPARE(MyTextShadowStyle_c::fromCode(20), MyTextShadowStyle_e::LightShimmer);
    QCOMPARE(MyTextShadowStyle_c::fromCode(10), MyTextShadowStyle_e::BlackShadow);
    // None has code 1, and the codes have gaps, so 2 gives an empty optional and not a
    // neighbouring style.
    QCOMPARE(MyTextShadowStyle_c::fromCode(1), MyTextShadowStyle_e::None);
    QVERIFY(!MyTextShadowStyle_c::fromCode(2));
    QVERIFY(!MyTextShadowStyle_c::fromCode(std::nullopt));
    QCOMPARE(MyTextShadowStyle_c::toCode(MyTextShadowStyle_e::LightShimmer), 20);
    QCOMPARE(MyTextShadowStyle_c::toName(MyTextShadowStyle_e::None), QStringLiteral(" 无 "));
    QCOMPARE(MyTextShadowStyle_c::toName(MyTextShadowStyle_e::BlackShadow), QStringLiteral("暗色阴影"));
    QVERIFY(!MyTextShadowStyle_c::getTextShadow(MyTextShadowStyle_e::None));
    const auto black = MyTextShadowStyle_c::getTextShadow(MyTextShadowStyle_e::BlackShadow);
    // A failed QVERIFY leaves the function, so first() below is not reached on an empty result.
    QVERIFY(black && black->size() == 1);
    QCOMPARE(black->first().color, QColor::fromRgba(0xFF081020));
    // computed once, at first use: a later factor does not change it
    MyScale::get().setFactor(2);
    // The first call ran at factor 0.5 and this one runs at 2, yet the blur is the same.
    QCOMPARE(MyTextShadowStyle_c::getTextShadow(MyTextShadowStyle_e::BlackShadow)->first().blur, black->first().blur);
}

void TextStyleTest::linksOpenWebAddressesOnly_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://example.com/help?a=1" << true;
    // QUrl lower-cases the scheme while parsing, so this counts as http.
    QTest::newRow("http, upper-case scheme") << "HTTP://example.com" << true;
    QTest::newRow("a local file") << "file:///etc/passwd" << false;
    QTest::newRow("a relative path") << "../../.ssh/id_rsa" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("a custom scheme") << "smb://server/share" << false;
    QTest::newRow("no host") << "https:///nothing" << false;
    QTest::newRow("empty") << "" << false;
}

void TextStyleTest::linksOpenWebAddressesOnly()
{
    QFETCH(QString, url);
    QFETCH(bool, opens);
    QList<QUrl> opened;
    MyLinkOpener_c::setOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    LogCapture log;
    QCOMPARE(MyLinkOpener_c::open(QUrl(url)), opens);
    // A refused address must not reach the opener at all; a false result alone would not show
    // that.
    QCOMPARE(opened.size(), opens ? 1 : 0);
    // The opener refers to the local list, so it is removed before the list goes out of scope.
    MyLinkOpener_c::setOpener({});
}

WVN_TEST_MAIN(TextStyleTest)
#include "text_style_test.moc"
