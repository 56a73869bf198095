// test-label: settings
#include "cantrel/lyric_style.h"
#include "quillon/util/json.h"
#include "support/test_support.h"

namespace {
Json parse(const char *text)
{
    return JsonHelper::parse(QString::fromUtf8(text));
}
} // namespace

class LyricStyleTest : public QObject {
    Q_OBJECT
private slots:
    void emptyObjectGivesDefaults();
    void roundTripKeepsKeyOrder();
    void codes();
    void typeErrors();
    void setterLimits();
};

void LyricStyleTest::emptyObjectGivesDefaults()
{
    QCOMPARE(CantrelBarrageStyle_c::fromJson(Json::object()), CantrelBarrageStyle_c());
    QCOMPARE(CantrelStatuBarStyle_c::fromJson(Json::object()), CantrelStatuBarStyle_c());
    QCOMPARE(CantrelDesktopStyle_c::fromJson(Json::object()), CantrelDesktopStyle_c());
    QCOMPARE(CantrelScrollStyle_c::fromJson(Json::object()), CantrelScrollStyle_c());
    // nulls are missing keys
    QCOMPARE(CantrelDesktopStyle_c::fromJson(parse(R"({"fontSize":null,"lyricNum":null})")), CantrelDesktopStyle_c());
}

void LyricStyleTest::roundTripKeepsKeyOrder()
{
    QCOMPARE(JsonHelper::dump(CantrelBarrageStyle_c().toJson()),
        QStringLiteral("{\"fontSize\":50.0,\"fontColor\":null,\"selectFontColor\":null,\"vBarrageHight\":0.2,"
                       "\"vBarrageDy\":0.2,\"hBarrageHight\":0.2,\"hBarrageDy\":0.2,\"isBlod\":true,"
                       "\"showTranslate\":true,\"textShadowStyle\":20,\"offsetTime\":1.0}"));
    QCOMPARE(JsonHelper::dump(CantrelStatuBarStyle_c().toJson()),
        QStringLiteral("{\"fontSize\":36.0,\"fontColor\":null,\"hBarrageDyPx\":40.0,\"vBarrageDyPx\":40.0,"
                       "\"hBarrageDx\":0.4,\"vBarrageDx\":0.4,\"widthPercent\":0.5,\"showTranslate\":true,"
                       "\"hideWhenPause\":false,\"isBlod\":false,\"textShadowStyle\":10,\"offsetTime\":0.0}"));
    QCOMPARE(JsonHelper::dump(CantrelScrollStyle_c().toJson()),
        QStringLiteral("{\"fontSize\":60.0,\"selectFontSize\":75.0,\"fontColor\":null,\"selectFontColor\":null,"
                       "\"itemLinePadding\":50.0,\"enableMuiltLine\":true,\"isBlod\":false,\"isBlodSelect\":true,"
                       "\"textShadowStyle\":20,\"textAlign\":1}"));
    CantrelDesktopStyle_c d;
    d.fontColor = 0xFF112233;
    d.direction = MyDirection_e::BottomToTop;
    d.isLocked = false;
    QCOMPARE(CantrelDesktopStyle_c::fromJson(d.toJson()), d);
    const Json j = d.toJson();
    QCOMPARE(j.begin().key(), std::string("fontSize"));
    QCOMPARE(JsonHelper::dump(j["fontColor"]), JsonHelper::dump(Json(0xFF112233LL)));
    QCOMPARE(JsonHelper::dump(j["textAlign"]), JsonHelper::dump(Json(2)));
    QCOMPARE(JsonHelper::dump(j["appendInfoTextAlign"]), JsonHelper::dump(Json(3)));
    QCOMPARE(JsonHelper::dump(j["direction"]), JsonHelper::dump(Json(4)));
}

void LyricStyleTest::codes()
{
    // an unknown alignment or shadow keeps the record's default
    const auto d = CantrelDesktopStyle_c::fromJson(parse(R"({"textAlign":4,"textShadowStyle":15,"direction":9})"));
    QCOMPARE(d.textAlign, MyTextAlign_e::Center);
    QCOMPARE(d.textShadowStyle, MyTextShadowStyle_e::BlackShadow);
    QCOMPARE(d.direction, MyDirection_e::LeftToRight);
    QCOMPARE(CantrelBarrageStyle_c::fromJson(parse(R"({"textShadowStyle":15})")).textShadowStyle,
        MyTextShadowStyle_e::LightShimmer);
    QCOMPARE(CantrelScrollStyle_c::fromJson(parse(R"({"textShadowStyle":1,"textAlign":3})")).textAlign, MyTextAlign_e::End);
    // left, right and justify have no code
    CantrelDesktopStyle_c justify;
    justify.textAlign = MyTextAlign_e::Justify;
    QVERIFY(justify.toJson()["textAlign"].is_null());
    QCOMPARE(CantrelOverlayType_c::toEnum(4), std::optional<CantrelOverlayType_e>(CantrelOverlayType_e::Gradient));
    QCOMPARE(CantrelOverlayType_c::toEnum(0), std::nullopt);
    QCOMPARE(CantrelOverlayType_c::toCode(CantrelOverlayType_e::Barrage), 1);
}

void LyricStyleTest::typeErrors()
{
    // a real must carry its fraction; colours are non-negative 32-bit integers
    QVERIFY_THROWS_EXCEPTION(Json::type_error, CantrelBarrageStyle_c::fromJson(parse(R"({"fontSize":50})")));
    QVERIFY_THROWS_EXCEPTION(Json::type_error, CantrelBarrageStyle_c::fromJson(parse(R"({"isBlod":1})")));
    QVERIFY_THROWS_EXCEPTION(Json::type_error, CantrelBarrageStyle_c::fromJson(parse(R"({"fontColor":-1})")));
    QVERIFY_THROWS_EXCEPTION(Json::type_error, CantrelDesktopStyle_c::fromJson(parse(R"({"lyricNum":2.0})")));
    LogCapture log;
    QCOMPARE(CantrelBarrageStyle_c::fromJsonStr(QStringLiteral("{\"fontSize\":50}")), CantrelBarrageStyle_c());
    QCOMPARE(CantrelScrollStyle_c::fromJsonStr(QStringLiteral("[]")), CantrelScrollStyle_c());
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("json 解析错误")), 2);
    QCOMPARE(log.records.first().loggerName, QStringLiteral("ThemeStore"));
}

void LyricStyleTest::setterLimits()
{
    CantrelDesktopStyle_c d;
    d.setLyricNum(0);
    QCOMPARE(d.lyricNum, 1);
    d.setLyricNum(9);
    QCOMPARE(d.lyricNum, 7);
    d.setLyricNum(std::nullopt);
    QCOMPARE(d.lyricNum, 2);
    d.setOffsetTime(std::nullopt);
    QCOMPARE(d.offsetTime, 1.0);
    d.setHWidth(0);
    QCOMPARE(d.hWidth, 0.1);
    CantrelStatuBarStyle_c s;
    s.setOffsetTime(5);
    s.setOffsetTime(std::nullopt);
    QCOMPARE(s.offsetTime, 0.0);
    s.setHBarrageDyPx(100);
    QCOMPARE(s.hBarrageDyPx, 70.0);
    CantrelBarrageStyle_c b;
    b.setOffsetTime(-900);
    QCOMPARE(b.offsetTime, -700.0);
    b.setFontSize(3);
    QCOMPARE(b.fontSize, 9.0);
    b.setHBarrageHeight(0);
    QCOMPARE(b.hBarrageHight, 0.05);
    CantrelScrollStyle_c sc;
    sc.setItemLinePadding(600);
    QCOMPARE(sc.itemLinePadding, 500.0);
    sc.setSelectFontSize(std::nullopt);
    QCOMPARE(sc.selectFontSize, 75.0);
}

WVN_TEST_MAIN(LyricStyleTest)
#include "lyric_style_test.moc"
