// test-label: overlay
#include "cantrel/lyric_style.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "support/test_support.h"

#include <functional>

namespace {
Json parse(const char *text)
{
    return JsonHelper::parse(QString::fromUtf8(text));
}
} // namespace

// The tests go from reading through writing to the setters: fromJson throws on a wrong type,
// fromJsonStr logs it and returns a default record instead, and the setters bring values into
// their range.
class LyricStyleTest : public QObject {
    Q_OBJECT
private slots:
    void emptyObjectGivesDefaults();
    void roundTripKeepsKeyOrder();
    void codes();
    void typeErrors();
    void integersReadAsReals();
    void setterLimits_data();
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
    // Comparing the dumped text pins down the key order, the key names as spelled and the form of
    // the numbers: 50.0 stays a real while the code 20 is an integer. A colour that is not set is
    // written as null, which reads back as a missing key.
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
    // With its top bit set this colour exceeds a signed 32-bit number. It must be written as
    // 4279312947, not as a negative value, since fromJson refuses negative colours.
    d.fontColor = 0xFF112233;
    d.direction = MyDirection_e::BottomToTop;
    d.isLocked = false;
    QCOMPARE(CantrelDesktopStyle_c::fromJson(d.toJson()), d);
    const Json j = d.toJson();
    QCOMPARE(j.begin().key(), std::string("fontSize"));
    QCOMPARE(JsonHelper::dump(j["fontColor"]), JsonHelper::dump(Json(0xFF112233LL)));
    // Alignments and directions are stored as number codes, so giving an enumerator another code
    // would change what saved records mean. Here 2 is the default Center and 4 is BottomToTop.
    QCOMPARE(JsonHelper::dump(j["textAlign"]), JsonHelper::dump(Json(2)));
    QCOMPARE(JsonHelper::dump(j["appendInfoTextAlign"]), JsonHelper::dump(Json(3)));
    QCOMPARE(JsonHelper::dump(j["direction"]), JsonHelper::dump(Json(4)));
}

void LyricStyleTest::codes()
{
    // an unknown alignment or shadow keeps the record's default
    const auto d = CantrelDesktopStyle_c::fromJson(parse(R"({"textAlign":4,"textShadowStyle":15,"direction":9})"));
    QCOMPARE(d.textAlign, MyTextAlign_e::Center);
    // The fallback belongs to the record and not to the enum: the same unknown code 15 gives
    // BlackShadow here and LightShimmer in the barrage style.
    QCOMPARE(d.textShadowStyle, MyTextShadowStyle_e::BlackShadow);
    QCOMPARE(d.direction, MyDirection_e::LeftToRight);
    QCOMPARE(CantrelBarrageStyle_c::fromJson(parse(R"({"textShadowStyle":15})")).textShadowStyle,
        MyTextShadowStyle_e::LightShimmer);
    QCOMPARE(CantrelScrollStyle_c::fromJson(parse(R"({"textShadowStyle":1,"textAlign":3})")).textAlign, MyTextAlign_e::End);
    // left, right and justify have no code
    CantrelDesktopStyle_c justify;
    justify.textAlign = MyTextAlign_e::Justify;
    // A null is read as a missing key, so a record saved with Justify comes back with the default
    // alignment, which for this style is Center.
    QVERIFY(justify.toJson()["textAlign"].is_null());
    QCOMPARE(CantrelOverlayType_c::toEnum(4), std::optional<CantrelOverlayType_e>(CantrelOverlayType_e::Gradient));
    // An unknown code gives an empty optional, which leaves the choice of a fallback to the
    // caller.
    QCOMPARE(CantrelOverlayType_c::toEnum(0), std::nullopt);
    QCOMPARE(CantrelOverlayType_c::toCode(CantrelOverlayType_e::Barrage), 1);
}

void LyricStyleTest::typeErrors()
{
    // colours are non-negative 32-bit integers; lyricNum takes integral numbers only
    QVERIFY_THROWS_EXCEPTION(Json::type_error, CantrelBarrageStyle_c::fromJson(parse(R"({"fontSize":"50"})")));
    QVERIFY_THROWS_EXCEPTION(Json::type_error, CantrelBarrageStyle_c::fromJson(parse(R"({"isBlod":1})")));
    // 4294967296 is 2 to the power 32, one more than the largest colour 0xFFFFFFFF. It is refused
    // rather than cut to its low 32 bits, which would give 0.
    QVERIFY_THROWS_EXCEPTION(Json::type_error, CantrelBarrageStyle_c::fromJson(parse(R"({"fontColor":4294967296})")));
    QVERIFY_THROWS_EXCEPTION(Json::type_error, CantrelBarrageStyle_c::fromJson(parse(R"({"fontColor":-1})")));
    QVERIFY_THROWS_EXCEPTION(Json::type_error, CantrelDesktopStyle_c::fromJson(parse(R"({"lyricNum":2.0})")));
    // Capturing starts only here, so the two messages counted below belong to the two fromJsonStr
    // calls: one for a wrong type inside the object, one for a document that is an array and no
    // object.
    LogCapture log;
    QCOMPARE(CantrelBarrageStyle_c::fromJsonStr(QStringLiteral("{\"fontSize\":true}")), CantrelBarrageStyle_c());
    QCOMPARE(CantrelScrollStyle_c::fromJsonStr(QStringLiteral("[]")), CantrelScrollStyle_c());
    QCOMPARE(log.count(MyLogLevel::SEVERE, QStringLiteral("json 解析错误")), 2);
    QCOMPARE(log.records.first().loggerName, QStringLiteral("ThemeStore"));
}

void LyricStyleTest::integersReadAsReals()
{
    // a writer that drops the fraction keeps its values, and the rest of the record too
    const auto b = CantrelBarrageStyle_c::fromJson(parse(R"({"fontSize":50,"offsetTime":-3,"fontColor":4278190335})"));
    QCOMPARE(b.fontSize, 50.0);
    QCOMPARE(b.offsetTime, -3.0);
    // 4278190335 is 0xFF0000FF, which lies above the signed 32-bit range and has to be read as
    // unsigned.
    QCOMPARE(b.fontColor, MyArgb(0xFF0000FF));
    // hWidth is a whole number here. Had it been refused, fromJsonStr would have dropped the whole
    // record, so finding lyricNum at 3 shows that both keys were accepted.
    QCOMPARE(CantrelDesktopStyle_c::fromJsonStr(QStringLiteral("{\"hWidth\":1,\"lyricNum\":3}")).lyricNum, 3);
    QCOMPARE(CantrelStatuBarStyle_c::fromJson(parse(R"({"hBarrageDyPx":12})")).hBarrageDyPx, 12.0);
}

using Setter = std::function<double(std::optional<double>)>;
// The columns of a data table pass through QVariant, which needs both types known as metatypes
// before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(std::optional<double>)

void LyricStyleTest::setterLimits_data()
{
    QTest::addColumn<Setter>("set");
    QTest::addColumn<std::optional<double>>("given");
    QTest::addColumn<double>("stored");
    // Builds a Setter out of two small functions: apply calls the setter under test on a fresh
    // default record, and read returns the field it changed. Both are captured by copy because the
    // rows are used after setterLimits_data has returned. The three helpers below differ only in
    // the record.
    const auto barrage = [](auto apply, auto read) {
        return Setter([=](std::optional<double> v) { CantrelBarrageStyle_c s; apply(s, v); return double(read(s)); });
    };
    const auto statuBar = [](auto apply, auto read) {
        return Setter([=](std::optional<double> v) { CantrelStatuBarStyle_c s; apply(s, v); return double(read(s)); });
    };
    const auto desktop = [](auto apply, auto read) {
        return Setter([=](std::optional<double> v) { CantrelDesktopStyle_c s; apply(s, v); return double(read(s)); });
    };
    const auto scroll = [](auto apply, auto read) {
        return Setter([=](std::optional<double> v) { CantrelScrollStyle_c s; apply(s, v); return double(read(s)); });
    };
    // This setter takes a whole number, so the double of the column is converted, and an empty
    // value stays empty. The rows expect the range 1 to 7, and 2 for none.
    const auto lyricNum = desktop([](auto &s, auto v) { s.setLyricNum(v ? std::optional<qint64>(qint64(*v)) : std::nullopt); },
                                  [](auto &s) { return s.lyricNum; });
    QTest::newRow("lyricNum 0 -> 1") << lyricNum << std::optional<double>(0) << 1.0;
    QTest::newRow("lyricNum 9 -> 7") << lyricNum << std::optional<double>(9) << 7.0;
    QTest::newRow("lyricNum none -> 2") << lyricNum << std::optional<double>() << 2.0;
    // No value is not the same as 0: here and for the barrage style it gives 1, while the status
    // bar takes 0. The offset ends at 700 here, and the barrage row checks the other end at -700.
    const auto dOffset = desktop([](auto &s, auto v) { s.setOffsetTime(v); }, [](auto &s) { return s.offsetTime; });
    QTest::newRow("desktop offset none -> 1") << dOffset << std::optional<double>() << 1.0;
    QTest::newRow("desktop offset 800 -> 700") << dOffset << std::optional<double>(800) << 700.0;
    // Where the row passes *v, the setter is given a plain number, so such a row must supply one.
    QTest::newRow("desktop hWidth 0 -> 0.1")
        << desktop([](auto &s, auto v) { s.setHWidth(*v); }, [](auto &s) { return s.hWidth; }) << std::optional<double>(0) << 0.1;
    QTest::newRow("desktop fontSize 121 -> 120")
        << desktop([](auto &s, auto v) { s.setFontSize(v); }, [](auto &s) { return s.fontSize; }) << std::optional<double>(121) << 120.0;
    const auto sOffset = statuBar([](auto &s, auto v) { s.setOffsetTime(v); }, [](auto &s) { return s.offsetTime; });
    QTest::newRow("status offset none -> 0") << sOffset << std::optional<double>() << 0.0;
    QTest::newRow("status dyPx 100 -> 70")
        << statuBar([](auto &s, auto v) { s.setHBarrageDyPx(*v); }, [](auto &s) { return s.hBarrageDyPx; }) << std::optional<double>(100) << 70.0;
    QTest::newRow("status width -1 -> 0")
        << statuBar([](auto &s, auto v) { s.setWidthPercent(*v); }, [](auto &s) { return s.widthPercent; }) << std::optional<double>(-1) << 0.0;
    QTest::newRow("status fontSize none -> 36")
        << statuBar([](auto &s, auto v) { s.setFontSize(v); }, [](auto &s) { return s.fontSize; }) << std::optional<double>() << 36.0;
    const auto bOffset = barrage([](auto &s, auto v) { s.setOffsetTime(v); }, [](auto &s) { return s.offsetTime; });
    QTest::newRow("barrage offset none -> 1") << bOffset << std::optional<double>() << 1.0;
    QTest::newRow("barrage offset -900 -> -700") << bOffset << std::optional<double>(-900) << -700.0;
    QTest::newRow("barrage fontSize 3 -> 9")
        << barrage([](auto &s, auto v) { s.setFontSize(v); }, [](auto &s) { return s.fontSize; }) << std::optional<double>(3) << 9.0;
    QTest::newRow("barrage height 0 -> 0.05")
        << barrage([](auto &s, auto v) { s.setHBarrageHeight(*v); }, [](auto &s) { return s.hBarrageHight; }) << std::optional<double>(0) << 0.05;
    QTest::newRow("barrage dy 2 -> 1")
        << barrage([](auto &s, auto v) { s.setHBarrageDy(*v); }, [](auto &s) { return s.hBarrageDy; }) << std::optional<double>(2) << 1.0;
    QTest::newRow("scroll padding 600 -> 500")
        << scroll([](auto &s, auto v) { s.setItemLinePadding(v); }, [](auto &s) { return s.itemLinePadding; }) << std::optional<double>(600) << 500.0;
    QTest::newRow("scroll select size none -> 75")
        << scroll([](auto &s, auto v) { s.setSelectFontSize(v); }, [](auto &s) { return s.selectFontSize; }) << std::optional<double>() << 75.0;
    QTest::newRow("scroll size 20 -> 21")
        << scroll([](auto &s, auto v) { s.setFontSize(v); }, [](auto &s) { return s.fontSize; }) << std::optional<double>(20) << 21.0;
}

void LyricStyleTest::setterLimits()
{
    QFETCH(Setter, set);
    QFETCH(std::optional<double>, given);
    QFETCH(double, stored);
    QCOMPARE(set(given), stored);
}

WVN_TEST_MAIN(LyricStyleTest)
#include "lyric_style_test.moc"
