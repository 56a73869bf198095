// test-label: theme
#include "quillon/store/theme.h"
#include "support/decoration_text.h"
#include "support/test_support.h"

namespace {

using Idx = MyThemeIndex_e;
using Shape = MyBoxShape_e;

// Lengths come in two kinds, and the tables mix them inside one decoration: tavrinNight's button
// has px(32) corners but a du(8) border. Which helper a row uses is therefore part of the expected
// value.
constexpr MyLen_c px(double v)
{
    return MyLen_c::pixels(v);
}
constexpr MyLen_c du(double n)
{
    return MyLen_c::units(n);
}

// Blur and spread default to an empty MyLen_c, which is how the thin edge highlights are written:
// an offset and a colour, nothing else.
MyShadow_c sh(quint32 color, MyLen_c dx, MyLen_c dy, MyLen_c blur = {}, MyLen_c spread = {})
{
    return {myArgb(color), dx, dy, blur, spread};
}

// Builds an expected decoration with a fill. Shape and gradient keep their defaults, and passing
// std::nullopt for corners leaves them unset instead of setting zero radii. A decoration without a
// fill, such as nightOutline in progressAndCards, has to be put together by hand.
MyDecoration_c deco(
    quint32 fill, std::optional<MyLen_c> corners, QList<MyShadow_c> shadows = {}, std::optional<MyBorder_c> border = {})
{
    MyDecoration_c d;
    d.color = myArgb(fill);
    if (corners)
        d.corners = MyCorners_c::all(*corners);
    d.shadows = std::move(shadows);
    d.border = border;
    return d;
}

// Builds a fresh theme on each call and hands back its MyTheme_c extension, so no state is carried
// from one test to the next.
MyTheme_c theme(Idx i)
{
    return MyTheme_c::build(i).extension();
}

// Takes the shape last so that it can default to a rectangle; the builder itself wants it third,
// before the in-content flag.
MyDecoration_c btnShadow(Idx i, double s, double w, bool c, Shape shape = Shape::Rectangle)
{
    return theme(i).btnShadowDecoration(s, w, shape, c).value<MyDecoration_c>();
}

// The raised two-tone look of tavrinLight and the glow of tavrinNight, as the themes write them.
const QList<MyShadow_c> kTavrinLightRaised
    = {sh(0x19505050, du(16), du(16), du(20), du(8)), sh(0xFFFBFCFD, du(-16), du(-16), du(20), du(12))};
// Shared by SimplicityLight's input and its selected list and grid items. Its button uses the same
// offsets, blur and spread with other colours, so that row spells its shadows out.
const QList<MyShadow_c> kSoftLight
    = {sh(0xB2DDE8FC, px(3), px(2), px(10), px(3)), sh(0xB2FFFFFF, px(-3), px(-2), px(10), px(3))};

} // namespace

// Checks the decorations that the theme builders return, theme by theme. The builders return a
// QVariant; the tests unwrap it to MyDecoration_c, MyShadow_c or MyBorder_c and compare it with
// literals made by px, du, sh and deco. mainBuilders covers eight themes with fixed sizes, and the
// other slots cover what depends on size, shape, the in-content flag or selection, plus covers,
// progress bars, cards and index icons. No slot relies on another having run before it.
class ThemeBuildersTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with mainBuilders by the _data suffix and runs that slot once per row.
    void mainBuilders_data();
    void mainBuilders();
    void glassCorners();
    void circleShapeHasNoCorners();
    void inContentBlock();
    void coversAndVideos();
    void frameShadowsOfSizeZero();
    void listRowSelection();
    void progressAndCards();
    void indexIcon();
    void favoryCardContent();
};

void ThemeBuildersTest::mainBuilders_data()
{
    // The column names and types have to match the QFETCH lines in mainBuilders, since they are
    // looked up by name at run time.
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("builder");
    QTest::addColumn<MyDecoration_c>("expected");
    // buttons of size 128 (corners 32), inputs of height 60 (corners 10), selected rows and grid items
    const auto row = [](Idx i, const char *builder, MyDecoration_c d) {
        // The row name joins the theme's number and the builder, as in "3 input", so a failure
        // points at one theme and one builder.
        QTest::addRow("%d %s", int(i), builder) << int(i) << QString::fromLatin1(builder) << d;
    };
    // The bright top-left edge, drawn with no blur or spread. tavrinLight's button uses the 6-unit
    // one, while its input, list and grid items use the 1-pixel one.
    const MyShadow_c tlEdge6 = sh(0xFFFFFFFF, du(-6), du(-6));
    const MyShadow_c edge1 = sh(0xFFFFFFFF, px(-1), px(-1));
    const MyShadow_c nightEdge = sh(0xFF4B4B55, px(-1), px(-1));

    // Shadow lists compare in order, so the edge highlight has to come last, after the two raised
    // shadows.
    row(Idx::tavrinLight, "btnShadow", deco(0xFFFAFCFE, px(32), kTavrinLightRaised + QList {tlEdge6}));
    // The one button in this table with a border; inContentBlock checks that the border disappears
    // when the in-content flag is set.
    row(Idx::tavrinNight, "btnShadow",
        deco(0xFF323741, px(32),
            {sh(0xFF19191E, du(10), du(10), du(20), du(4)), sh(0xFF3F4451, du(-10), du(-10), du(16), du(8)), nightEdge},
            MyBorder_c {myArgb(0xFF353B45), du(8)}));
    row(Idx::NormalLight, "btnShadow", deco(0xFFF7F8FC, px(32)));
    row(Idx::NormalNight, "btnShadow", deco(0xFF2F363E, px(32)));
    row(Idx::SimplicityLight, "btnShadow",
        deco(0xFFFFFFFF, px(32),
            {sh(0xCCE6EBF5, px(3), px(2), px(10), px(3)), sh(0xCCFCFCFF, px(-3), px(-2), px(10), px(3))}));
    // With zero offsets the shadow spreads evenly to all sides, a glow rather than a raised edge.
    row(Idx::SimplicityNight, "btnShadow", deco(0xFF0F1419, px(32), {sh(0xFF3F4451, du(0), du(0), du(24), du(8))}));
    row(Idx::GlassLight, "btnShadow", deco(0xB2FFFFFF, px(32)));
    row(Idx::GlassNight, "btnShadow", deco(0x7F2F363E, px(32)));

    // tavrinLight and SimplicityLight look different at rest but share one selected look, so both
    // rows use this list.
    const QList<MyShadow_c> lightSelected
        = {sh(0x7F66CCFF, px(2), px(2), px(10), px(2)), sh(0xB2FFFFFF, px(-2), px(-2), px(10), px(2))};
    row(Idx::tavrinLight, "btnSelected", deco(0xFF66CCFF, px(32), lightSelected));
    row(Idx::SimplicityLight, "btnSelected", deco(0xFF66CCFF, px(32), lightSelected));
    row(Idx::tavrinNight, "btnSelected",
        deco(0xFF66CCFF, px(32),
            {sh(0xFF19191E, du(6), du(6), du(20), du(8)), sh(0xFF3F4451, du(-6), du(-6), du(20), du(8)), nightEdge}));
    row(Idx::NormalLight, "btnSelected", deco(0xFF66CCFF, px(32)));
    row(Idx::NormalNight, "btnSelected", deco(0xFF66CCFF, px(32)));
    row(Idx::SimplicityNight, "btnSelected", deco(0xFF66CCFF, px(32), {sh(0x7F66CCFF, du(0), du(0), du(20), du(8))}));
    // The glass themes keep a translucent fill when selected: alpha 0xB2 is 178/255, about 70%,
    // and 0x7F is about 50%.
    row(Idx::GlassLight, "btnSelected", deco(0xB266CCFF, px(32)));
    row(Idx::GlassNight, "btnSelected", deco(0x7F66CCFF, px(32)));

    // The same raised pair as the button, but finished with the 1-pixel edge instead of the 6-unit
    // one.
    row(Idx::tavrinLight, "input", deco(0xFFFAFCFE, px(10), kTavrinLightRaised + QList {edge1}));
    row(Idx::tavrinNight, "input",
        deco(0xFF2F363E, px(10),
            {sh(0xFF19191E, du(12), du(12), du(30), du(4)), sh(0xFF3F4451, du(-12), du(-12), du(20), du(8)),
                nightEdge}));
    row(Idx::NormalLight, "input", deco(0xFFFAFAFC, px(10)));
    row(Idx::NormalNight, "input", deco(0xFF2F363E, px(10)));
    row(Idx::SimplicityLight, "input", deco(0xFFFFFFFF, px(10), kSoftLight));
    row(Idx::SimplicityNight, "input", deco(0xFF000000, px(10), {sh(0xFF282832, du(0), du(0), du(24), du(8))}));
    row(Idx::GlassLight, "input", deco(0x80FFFFFF, px(10)));
    row(Idx::GlassNight, "input", deco(0x7F2F363E, px(10)));

    // List rows and grid items share their fills and differ in corner radius, du(40) against
    // du(50), and in the shadows of the two tavrin themes.
    for (const bool grid : {false, true}) {
        // mainBuilders tests for "list" by name and sends any other unmatched builder to the grid,
        // so a misspelt name here would be compared with a grid item.
        const char *b = grid ? "grid" : "list";
        const MyLen_c r = du(grid ? 50 : 40);
        // The first shadow is the button's. The second is written out because its colour is
        // 0xFFFAFAFA rather than 0xFFFBFCFD and its blur is 30 units for the grid, 20 for the
        // list.
        row(Idx::tavrinLight, b,
            deco(0xFFFAFCFE, r,
                {kTavrinLightRaised[0], sh(0xFFFAFAFA, du(-16), du(-16), du(grid ? 30 : 20), du(12)), edge1}));
        // Both dark shadows change between list and grid, for example a first blur of 10 pixels
        // against 14. The border is 10 units wide here and 8 on the button.
        row(Idx::tavrinNight, b,
            deco(0xFF2F363E, r,
                grid ? QList {sh(0xFF19191E, px(4), px(4), px(14), px(4)),
                    sh(0xFF3F4451, px(-3), px(-3), px(12), px(4)), nightEdge}
                     : QList {sh(0xFF19191E, px(3), px(3), px(10), px(1)), sh(0xFF3F4451, px(-3), px(-3), px(8), px(2)),
                         nightEdge},
                MyBorder_c {myArgb(0xFF353B45), du(10)}));
        row(Idx::NormalLight, b, deco(0xFFFAFAFC, r));
        row(Idx::NormalNight, b, deco(0xFF2F363E, r));
        row(Idx::SimplicityLight, b, deco(0xFFFFFFFF, r, kSoftLight));
        row(Idx::SimplicityNight, b, deco(0xFF191E23, r, {sh(0xB20F1419, du(0), du(0), du(16), du(12))}));
        row(Idx::GlassLight, b, deco(0x80FFFFFF, r));
        row(Idx::GlassNight, b, deco(0x7F2F363E, r));
    }
}

// Calls the builder named by the row at the sizes the table was written for. Button rows then make
// a second call at size 130 and expect 32-pixel corners again: a quarter of 130 is 32.5, and the
// fraction is dropped.
void ThemeBuildersTest::mainBuilders()
{
    QFETCH(int, theme);
    QFETCH(QString, builder);
    QFETCH(MyDecoration_c, expected);
    // The local theme made by QFETCH hides the helper function, so the call needs the leading ::.
    const MyTheme_c t = ::theme(Idx(theme));
    QVariant got;
    if (builder == QLatin1String("btnShadow"))
        got = t.btnShadowDecoration(128, 128, Shape::Rectangle, false);
    else if (builder == QLatin1String("btnSelected"))
        got = t.btnSelectedDecoration(128, 128, Shape::Rectangle, false);
    else if (builder == QLatin1String("input"))
        got = t.inputDecoration(60, false);
    else if (builder == QLatin1String("list"))
        got = t.listItemDecoration(true);
    else
        got = t.gridItemDecoration(true);
    QCOMPARE(got.value<MyDecoration_c>(), expected);
    // a builder builds anew from its arguments on every call
    if (builder.startsWith(QLatin1String("btn")))
        QCOMPARE(t.btnShadowDecoration(130, 130, Shape::Rectangle, false).value<MyDecoration_c>().corners,
            std::optional(MyCorners_c::all(px(32))));
}

// The corner radius depends on the proportions of the button, and the plain and selected looks
// must agree on it. A square button gets a quarter of its size, a wide one gets half.
void ThemeBuildersTest::glassCorners()
{
    for (const Idx i : {Idx::GlassLight, Idx::GlassNight}) {
        const MyTheme_c t = theme(i);
        for (const bool selected : {false, true}) {
            // Both lambda captures are references to loop variables, so it must not outlive the
            // iteration.
            const auto b = [&](double s, double w, Shape shape) {
                const QVariant v = selected ? t.btnSelectedDecoration(s, w, shape, false)
                                            : t.btnShadowDecoration(s, w, shape, false);
                return v.value<MyDecoration_c>();
            };
            // 100 / 4 = 25.
            QCOMPARE(b(100, 100, Shape::Rectangle).corners, std::optional(MyCorners_c::all(px(25))));
            // At width 260 the same height gives 100 / 2 = 50, fully rounded ends. The width at
            // which the rule changes is not pinned here.
            QCOMPARE(b(100, 260, Shape::Rectangle).corners, std::optional(MyCorners_c::all(px(50))));
            QCOMPARE(b(101, 300, Shape::Rectangle).corners, std::optional(MyCorners_c::all(px(50)))); // 50.5 truncated
            // A requested circle stays a circle even at a width that would otherwise give rounded
            // ends.
            QCOMPARE(b(100, 260, Shape::Circle).shape, Shape::Circle);
        }
    }
}

// A circle must come with its corners unset, not merely zero, in both button looks and with either
// value of the in-content flag.
void ThemeBuildersTest::circleShapeHasNoCorners()
{
    for (const Idx i : MyThemeIndex_c::all) {
        // The base theme has no button decoration; its null QVariant would unwrap to a default
        // MyDecoration_c and say nothing about circles.
        if (i == Idx::None)
            continue;
        const MyTheme_c t = theme(i);
        for (const bool c : {false, true}) {
            for (const QVariant &v : {t.btnShadowDecoration(170, 170, Shape::Circle, c),
                     t.btnSelectedDecoration(170, 170, Shape::Circle, c)}) {
                const auto d = v.value<MyDecoration_c>();
                QCOMPARE(d.shape, Shape::Circle);
                QVERIFY(!d.corners);
            }
        }
        // every other builder draws a rectangle
        QCOMPARE(t.inputDecoration(60, false).value<MyDecoration_c>().shape, Shape::Rectangle);
        QCOMPARE(t.listItemDecoration(true).value<MyDecoration_c>().shape, Shape::Rectangle);
    }
}

void ThemeBuildersTest::inContentBlock()
{
    // The fills expected with the in-content flag set. Compared with mainBuilders, NormalNight's
    // input goes from 0xFF2F363E to 0xFF0F0F0F, and GlassLight's button keeps its alpha of 0xB2
    // while its input becomes opaque.
    struct Case {
        Idx theme;
        quint32 btnFill;
        quint32 inputFill;
    };
    // the light members switch to their alternative fill, the night ones keep theirs,
    // except NormalNight's input; tavrin and simplicity drop their shadows
    const Case cases[] = {
        {Idx::tavrinLight, 0xFFF3F4F5, 0xFFF3F4F5},
        {Idx::tavrinNight, 0xFF323741, 0xFF2F363E},
        {Idx::NormalLight, 0xFFFFFFFF, 0xFFFFFFFF},
        {Idx::NormalNight, 0xFF2F363E, 0xFF0F0F0F},
        {Idx::SimplicityLight, 0xFFFAFAFA, 0xFFFAFAFA},
        {Idx::SimplicityNight, 0xFF0F1419, 0xFF000000},
        {Idx::GlassLight, 0xB2FAFAFA, 0xFFFAFAFA},
        {Idx::GlassNight, 0x7F2F363E, 0x7F2F363E},
    };
    for (const Case &k : cases) {
        const MyTheme_c t = theme(k.theme);
        // The width of 300 makes this a wide button, so its corners may differ from the square
        // ones in the table; they are not compared here.
        const auto btnIn = btnShadow(k.theme, 128, 300, true);
        QCOMPARE(btnIn.color, std::optional(myArgb(k.btnFill)));
        QVERIFY(!btnIn.border); // tavrinNight's border goes too
        QVERIFY(btnIn.shadows.isEmpty());
        const auto inputIn = t.inputDecoration(60, true).value<MyDecoration_c>();
        QCOMPARE(inputIn.color, std::optional(myArgb(k.inputFill)));
        QVERIFY(inputIn.shadows.isEmpty());
        // the selected look reads no in-content flag
        QCOMPARE(t.btnSelectedDecoration(128, 300, Shape::Rectangle, true),
            t.btnSelectedDecoration(128, 300, Shape::Rectangle, false));
    }
    // The counterpart with the flag off: at the same size the border is present, so it is the flag
    // that removes it above.
    QCOMPARE(
        btnShadow(Idx::tavrinNight, 128, 300, false).border, std::optional(MyBorder_c {myArgb(0xFF353B45), du(8)}));
}

// The thin highlight is the last shadow in each list, and its offset shows how a builder scales
// with size. The light circle uses size / 150 with a floor of 1.5, while tavrinNight's circle may
// go below 1.
void ThemeBuildersTest::coversAndVideos()
{
    // Reads the last shadow, so the builder has to return at least one.
    const auto highlight = [](const QVariant &v) {
        const auto d = v.value<MyDecoration_c>();
        return std::pair(d.shadows.last().dx, d.shadows.last().dy);
    };
    const auto at = [](double v) { return std::pair(px(v), px(v)); };
    const MyThemeIconDecoration_c tn = theme(Idx::tavrinNight).iconDecoration();
    // The light circles' 1.5 floor does not apply here: -0.8 is kept.
    QCOMPARE(highlight(tn.photoCircleDecoration(240)), at(-0.8));
    QCOMPARE(highlight(tn.photoRectDecoration(20, 240)), at(-1));
    // The absurd width shows that the result does not depend on it.
    QCOMPARE(highlight(tn.videoDecoration(120, 9999)), at(-1));
    // None belongs here: the base theme has cover and video decorations although its button
    // decorations are null.
    for (const Idx i : {Idx::None, Idx::tavrinLight, Idx::NormalLight, Idx::SimplicityLight, Idx::GlassLight}) {
        const MyThemeIconDecoration_c light = theme(i).iconDecoration();
        QCOMPARE(highlight(light.photoCircleDecoration(120)), at(-1.5)); // 120/150 raised to 1.5
        // 300 / 150 = 2, above the floor.
        QCOMPARE(highlight(light.photoCircleDecoration(300)), at(-2));
        QCOMPARE(highlight(light.videoDecoration(120, 213)), at(-1));
    }
    // the light circle in full: every value from the one size
    auto circle = theme(Idx::GlassLight).iconDecoration().photoCircleDecoration(570).value<MyDecoration_c>();
    // For 570: corners 570/2 = 285, second shadow offset 570/30 = 19, blur 570/20 = 28.5, spread
    // 570/40 = 14.25, highlight 570/150 = 3.8. The divisors are written as 26.0 and 22.0 because
    // integer division would cut 21.92 to 21.
    QCOMPARE(circle,
        deco(0xFFF2F2F9, px(285),
            {sh(0x19282828, px(570 / 26.0), px(570 / 26.0), px(570 / 22.0), px(10)),
                sh(0xFFFAFBFE, px(-19), px(-19), px(28.5), px(14.25)), sh(0xFFFFFFFF, px(-3.8), px(-3.8))}));
    // the square cover takes the caller's radii, one per corner
    auto rect = theme(Idx::NormalNight)
                    .iconDecoration()
                    .photoRectDecoration(QVariantList {1, 2, 3, 4}, 120)
                    .value<MyDecoration_c>();
    QCOMPARE(rect.corners, std::optional(MyCorners_c {px(1), px(2), px(3), px(4)}));
    // At size 120 the blur is 6 and the spread 2, the same shadow the 120-high video frame has
    // below.
    QCOMPARE(rect.shadows, QList {sh(0x992F363E, px(0), px(0), px(6), px(2))});
    QCOMPARE(rect.color, std::optional(myArgb(0xFF0F0F0F)));
    // the video frame reads only its height
    QCOMPARE(theme(Idx::NormalNight).iconDecoration().videoDecoration(120, 1).value<MyDecoration_c>(),
        deco(0xFF2F363E, px(15), {sh(0x992F363E, px(0), px(0), px(6), px(2))}));
}

// At size 0 the main shadow's offset shrinks to nothing, but blur, spread and the edge highlight
// stay at a minimum, so a frame that has no size yet still gets valid shadows.
void ThemeBuildersTest::frameShadowsOfSizeZero()
{
    // Unwraps the list of QVariant into typed shadows, keeping the order so that they can be
    // checked by position.
    const auto shadows = [](Idx i, double s) {
        QList<MyShadow_c> out;
        for (const QVariant &v : theme(i).imageStyle().frameShadows(s))
            out << v.value<MyShadow_c>();
        return out;
    };
    const auto tl = shadows(Idx::tavrinLight, 0);
    QCOMPARE(tl[0], sh(0x19000000, px(0), px(0), px(8), px(1)));
    QCOMPARE(tl[2], sh(0xFFFFFFFF, px(-1), px(-1)));
    const auto tn = shadows(Idx::tavrinNight, 0);
    QCOMPARE(tn[0], sh(0xFF19191E, px(0), px(0), px(10), px(1.5)));
    QCOMPARE(tn[2], sh(0xFF4B4B55, px(-1), px(-1)));
    // size 400: o = k = 10, d = 2.5
    QCOMPARE(shadows(Idx::tavrinLight, 400),
        (QList {sh(0x19000000, px(10), px(10), px(20), px(10)), sh(0xFFFFFFFF, px(-10), px(-10), px(15), px(10)),
            sh(0xFFFFFFFF, px(-2.5), px(-2.5))}));
    // Themes with the same highlight colour still differ at one size: 1.5 pixels here and 1 for
    // NormalLight.
    QCOMPARE(shadows(Idx::SimplicityLight, 144).last(), sh(0xFFFFFFFF, px(-1.5), px(-1.5)));
    QCOMPARE(shadows(Idx::NormalLight, 144).last(), sh(0xFFFFFFFF, px(-1), px(-1)));
    QCOMPARE(shadows(Idx::GlassLight, 100).first(), sh(0xFFF2F2F9, px(0), px(0), px(20), px(10)));
    // None takes the night shadow here, although coversAndVideos groups it with the light themes.
    // For 300 the blur is 15 and the spread 10. tavrinNight is left out because it has shadows of
    // its own.
    for (const Idx i : {Idx::None, Idx::NormalNight, Idx::SimplicityNight, Idx::GlassNight})
        QCOMPARE(shadows(i, 300), QList {sh(0xB22F363E, px(0), px(0), px(15), px(10))});
}

// An unselected item is the selected one made transparent. For the grid this holds exactly in each
// theme checked; tavrinNight's list row departs from it in its second shadow.
void ThemeBuildersTest::listRowSelection()
{
    const MyTheme_c tn = theme(Idx::tavrinNight);
    const auto selected = tn.listItemDecoration(true).value<MyDecoration_c>();
    const auto other = tn.listItemDecoration(false).value<MyDecoration_c>();
    QCOMPARE(selected.border, std::optional(MyBorder_c {myArgb(0xFF353B45), du(10)}));
    // the transparent twin: alpha 0, no corners, no border; its second shadow spreads 1
    QVERIFY(!other.border && !other.corners);
    // The colour is optional, so dereferencing it relies on the unselected row still having a
    // fill, even though it is invisible.
    QCOMPARE(other.color->alpha(), 0);
    // QColor::rgb() leaves alpha out, so this says the hue is kept. A fade between the two states
    // then changes opacity without passing through another colour.
    QCOMPARE(other.color->rgb(), selected.color->rgb());
    QCOMPARE(other.shadows.size(), 3);
    for (const MyShadow_c &s : other.shadows)
        QCOMPARE(s.color.alpha(), 0);
    // The selected row's second shadow spreads 2 pixels, so the plain twin would give 2 here. The
    // grid item keeps its 4.
    QCOMPARE(other.shadows[1].spread, px(1));
    QCOMPARE(tn.gridItemDecoration(false).value<MyDecoration_c>().shadows[1].spread, px(4));
    for (const Idx i : MyThemeIndex_c::all) {
        if (i == Idx::None)
            continue;
        QCOMPARE(theme(i).gridItemDecoration(false).value<MyDecoration_c>(),
            theme(i).gridItemDecoration(true).value<MyDecoration_c>().transparentTwin());
    }
}

// Covers the progress track, its foreground outline and the favourites card. Some themes share a
// decoration and some differ in a single value, so whole decorations are compared where possible.
void ThemeBuildersTest::progressAndCards()
{
    const auto d = [](const QVariant &v) { return v.value<MyDecoration_c>(); };
    // An outline with no fill, which deco cannot express because it sets a colour each time.
    MyDecoration_c nightOutline;
    nightOutline.border = MyBorder_c {myArgb(0xFF353B45), du(8)};
    nightOutline.corners = MyCorners_c::all(du(35));
    for (const Idx i : {Idx::NormalNight, Idx::SimplicityNight, Idx::GlassNight, Idx::tavrinNight})
        QCOMPARE(d(theme(i).progress().trackForegroundDecoration()), nightOutline);
    QCOMPARE(d(theme(Idx::GlassNight).progress().trackDecoration()),
        deco(0xFF1E2832, du(35), {sh(0x992F363E, du(0), du(0), du(8), du(6))}));
    QCOMPARE(d(theme(Idx::tavrinNight).progress().trackDecoration()).color, std::optional(myArgb(0xFF2F363E)));
    // The light track's shadows are fixed in pixels, while GlassNight's above are in units.
    QCOMPARE(d(theme(Idx::NormalLight).progress().trackDecoration()),
        deco(0xFFF2F2F9, du(35),
            {sh(0x19000000, px(3), px(3), px(10), px(1.5)), sh(0xFFFFFFFF, px(-2), px(-2), px(8), px(1)),
                sh(0xFFFFFFFF, px(-1), px(-1))}));

    // tavrinNight's card: the light fill under its dark translucent gradient
    auto card = d(theme(Idx::tavrinNight).favoryListDecoration().cardDecoration());
    QCOMPARE(card.color, std::optional(myArgb(0xFFF2F2F9)));
    QCOMPARE(card.gradient, (QList {myArgb(0x330C1741), myArgb(0x3342397C), myArgb(0x19FE8BB7)}));
    QCOMPARE(
        d(theme(Idx::NormalNight).favoryListDecoration().cardDecoration()).color, std::optional(myArgb(0xFF000000)));
    // The same pink as tavrinNight's last stop, but with alpha 0x33 instead of 0x19.
    QCOMPARE(d(theme(Idx::NormalNight).favoryListDecoration().cardDecoration()).gradient.last(), myArgb(0x33FE8BB7));
    // tavrinLight is SimplicityLight's card with a sharper second shadow
    auto tl = d(theme(Idx::tavrinLight).favoryListDecoration().cardDecoration());
    auto sl = d(theme(Idx::SimplicityLight).favoryListDecoration().cardDecoration());
    QCOMPARE(tl.shadows[1].blur, px(8));
    QCOMPARE(sl.shadows[1].blur, px(10));
    // Once this one value is levelled, the full comparison proves that nothing else differs
    // between the two cards.
    tl.shadows[1].blur = px(10);
    QCOMPARE(tl, sl);
    // the plain light cards have no foreground
    QVERIFY(theme(Idx::NormalLight).favoryListDecoration().cardForegroundDecoration().isNull());
    QVERIFY(theme(Idx::GlassLight).favoryListDecoration().cardForegroundDecoration().isNull());
}

// The ring around the index icon takes its colour from the theme and is 7 units wide at size 500;
// the style's frameColor must be that same colour.
void ThemeBuildersTest::indexIcon()
{
    const struct {
        Idx theme;
        quint32 border;
    } cases[] = {{Idx::None, 0xFF2F363E}, {Idx::tavrinLight, 0xFFF7F8FC}, {Idx::tavrinNight, 0xFF353B45},
        {Idx::NormalLight, 0xFFFAFAFC}, {Idx::SimplicityLight, 0xFFF7F8FC}, {Idx::GlassLight, 0xFFF6F6FA},
        {Idx::GlassNight, 0xFF2F363E}};
    for (const auto &k : cases) {
        const MyThemeImageStyle_c st = theme(k.theme).imageStyle();
        // The extra parentheses are needed because the preprocessor would split the braced
        // initialiser at its comma and see three macro arguments.
        QCOMPARE(st.indexIconBorder(500).value<MyBorder_c>(), (MyBorder_c {myArgb(k.border), du(7)}));
        QCOMPARE(st.frameColor, myArgb(k.border));
        QCOMPARE(st.indexIconDecoration(500).value<MyDecoration_c>().shape, Shape::Circle);
    }
    // only the night style reads the size
    QCOMPARE(theme(Idx::NormalNight).imageStyle().indexIconDecoration(600).value<MyDecoration_c>().shadows,
        QList {sh(0xB22F363E, px(0), px(0), px(30), px(20))});
    // Sizes 1 and 900 give equal results, which shows at once that the size is ignored and that
    // the two light themes share this decoration.
    QCOMPARE(theme(Idx::GlassLight).imageStyle().indexIconDecoration(1),
        theme(Idx::SimplicityLight).imageStyle().indexIconDecoration(900));
}

// Checks that the chosen content colour is readable on the card as it is actually seen, with the
// translucent gradient blended over the fill. A theme keeps its main text colour unless the table
// says otherwise.
void ThemeBuildersTest::favoryCardContent()
{
    // the card's text and menu icon read on the card every theme draws (tavrinNight's is light)
    const struct {
        Idx theme;
        // Compared with the outcome in both directions: a theme marked false must really choose
        // another colour.
        bool keepsMainText;
    } cases[] = {{Idx::None, true}, {Idx::tavrinLight, true}, {Idx::tavrinNight, false}, {Idx::NormalLight, true},
        {Idx::NormalNight, true}, {Idx::SimplicityLight, true}, {Idx::SimplicityNight, true},
        {Idx::GlassLight, true}, {Idx::GlassNight, true}};
    for (const auto &k : cases) {
        const MyTheme_c t = theme(k.theme);
        const QColor chosen = t.favoryCardContentColor();
        const QString name = QString::number(int(k.theme));
        // Runs before the null check below, so a theme without a card is still held to its
        // expected text colour.
        QVERIFY2((chosen == t.textMainColor()) == k.keepsMainText, qPrintable(name));
        const QVariant v = t.favoryListDecoration().cardDecoration();
        if (v.isNull())
            continue;
        // the card under each stop: the stop's alpha of the way from the fill to the stop
        const MyDecoration_c card = v.value<MyDecoration_c>();
        // A card without a fill of its own shows the theme's background through its gradient.
        const QColor fill = card.color.value_or(t.bgColor());
        QList<QColor> under {fill};
        for (const QColor &stop : card.gradient) {
            // Alpha is used as the blend amount below, so it is taken off the colour first. A stop
            // with alpha 0x33 is 51/255 = 0.2, which moves the fill one fifth of the way to the
            // stop.
            QColor opaque = stop;
            opaque.setAlpha(255);
            under.append(myLerpColor(fill, opaque, stop.alphaF()));
        }
        // The gradient covers the whole fill, so the bare fill counts only when there are no
        // stops.
        if (!card.gradient.isEmpty())
            under.removeFirst();
        // 4.5 is the WCAG AA minimum contrast for normal text.
        for (const QColor &c : under)
            QVERIFY2(myContrastRatio(chosen, c) >= 4.5, qPrintable(name + " on " + c.name()));
    }
    // a night theme's light card takes the theme's own dark colour, not plain black
    QCOMPARE(theme(Idx::tavrinNight).favoryCardContentColor(), theme(Idx::tavrinNight).bgColor());
    // Anchors the contrast scale used above: white on black is 1.05 / 0.05 = 21.
    QCOMPARE(myContrastRatio(Qt::black, Qt::white), 21.0);
}

// The Q_OBJECT class is defined in a .cpp file, so the generated .moc has to be included after it;
// without that the class's meta-object code would be missing at link time.
WVN_TEST_MAIN(ThemeBuildersTest)
#include "theme_builders_test.moc"
