/*
 * Holds the shared rules behind the list views: text forms and stored codes for the enums, the
 * choice between rows and grid, and the arithmetic of scrolling. An Auto choice is resolved from
 * the window's size, and the layout passed to the scroll rules decides the default shift and the
 * item extent. No function here stores state between calls, so they can be called in any order.
 */
#include "quillon/componets/global/list_types.h"

#include "quillon/componets/global/layout.h"

#include <algorithm>
#include <cmath>

QString toText(MyListCtrlBehavior_e v)
{
    // Indexed by the enum's integer value, so entries must stay in declaration order; a new
    // enumerator without an entry would read past the array.
    static const char *const names[] = {
        "SaveAndUpdate", "ExitAndUpdate", "OpenAndUpdate", "ClearCheckAndUpdate", "Update", "None"};
    return QStringLiteral("MyListCtrlBehavior_e.") + QLatin1String(names[int(v)]);
}

QString toText(MyListCtrlBtnState_e v)
{
    static const char *const names[] = {"Show", "Hide", "Disable"};
    return QStringLiteral("MyListCtrlBtnState_e.") + QLatin1String(names[int(v)]);
}

QString toText(MyListEventState_e v)
{
    return QStringLiteral("MyListEventState_e.")
        + (v == MyListEventState_e::Enable ? QStringLiteral("Enable") : QStringLiteral("Disable"));
}

QString toText(MyListLayoutType_e v)
{
    static const char *const names[] = {"Auto", "ListBox", "GridBox"};
    return QStringLiteral("MyListLayoutType_e.") + QLatin1String(names[int(v)]);
}

QString MyListLayoutType_c::toName(MyListLayoutType_e v)
{
    switch (v) {
    case MyListLayoutType_e::Auto: return QStringLiteral("自动");
    case MyListLayoutType_e::ListBox: return QStringLiteral("列表布局");
    case MyListLayoutType_e::GridBox: return QStringLiteral("网格布局");
    }
    return {};
}

QString MyListLayoutType_c::toDepict(MyListLayoutType_e v)
{
    if (v == MyListLayoutType_e::Auto)
        return QStringLiteral("当屏幕宽高比例接近手机时使用列表布局，接近平板或横屏时使用网格布局");
    return {};
}

std::optional<MyListLayoutType_e> MyListLayoutType_c::toEnum(std::optional<qint64> code)
{
    if (!code)
        return std::nullopt;
    // The cases must mirror toCode, or a stored layout would come back as another one or as none.
    switch (*code) {
    case 1: return MyListLayoutType_e::Auto;
    case 10: return MyListLayoutType_e::ListBox;
    case 20: return MyListLayoutType_e::GridBox;
    default: return std::nullopt;
    }
}

int MyListLayoutType_c::toCode(MyListLayoutType_e v)
{
    switch (v) {
    case MyListLayoutType_e::Auto: return 1;
    case MyListLayoutType_e::ListBox: return 10;
    case MyListLayoutType_e::GridBox: return 20;
    }
    return 1;
}

namespace {
// a comparison with a value that is not a number counts as "at least"
bool below(double a, double b)
{
    return !std::isnan(a) && !std::isnan(b) && a < b;
}
} // namespace

MyListLayoutType_e MyListLayoutType_c::choose(std::optional<MyListLayoutType_e> given, MyListLayoutType_e setting,
    double viewWidth, double viewHeight, std::optional<double> widthForAutoAnalysis, double factor)
{
    // a page's own choice, else the user's; Auto of either asks the window
    const MyListLayoutType_e wanted = given.value_or(setting);
    if (wanted != MyListLayoutType_e::Auto)
        return wanted;
    // With a factor of 0.5 the limit is 500; a width of exactly 500 does not count as below it.
    const double wide = 1000 * factor;
    static const MyScaleBreakpoints narrow{std::nullopt, 0.68};
    if (narrow.conforms(viewWidth, viewHeight))
        return MyListLayoutType_e::ListBox;
    if (MyAdaptiveVHLayout_c::isColumn(viewWidth, viewHeight))
        return below(viewWidth, wide) ? MyListLayoutType_e::ListBox : MyListLayoutType_e::GridBox;
    if (widthForAutoAnalysis && below(*widthForAutoAnalysis, wide))
        return MyListLayoutType_e::ListBox;
    return MyListLayoutType_e::GridBox;
}

int MyListScroll_c::target(int index, std::optional<int> shift, MyListLayoutType_e layout, int count)
{
    const int s = shift.value_or(layout == MyListLayoutType_e::GridBox ? 0 : -1);
    // Added in 64 bits, since an index near the int maximum plus a shift could overflow before the
    // clamp.
    const qint64 t = qint64(index) + s;
    // std::clamp needs ordered bounds, hence the max for a negative count. In rows, index 0 with
    // no shift gives -1 and lands on 0.
    return int(std::clamp<qint64>(t, 0, std::max(count, 0)));
}

bool MyListScroll_c::enableAnimated(bool animate, MyAnimatedLevel_e level, MyListLayoutType_e layout,
    double scrollOffsetUnits, int target)
{
    if (!animate || MyAnimatedLevel_c::compareTo(level, MyAnimatedLevel_e::Medium) < 0)
        return false;
    const bool grid = layout == MyListLayoutType_e::GridBox;
    const double extent = grid ? MyListSizes::gridItemSize : MyListSizes::listItemHeight;
    // In rows an offset of 1000 gives trunc(1000 / 220) = 4, so target 14 still animates and 15
    // does not.
    const double first = std::trunc(scrollOffsetUnits / extent);
    return std::abs(target - first) <= (grid ? 16 : 10);
}

QList<int> MyListScroll_c::positionRow(int n)
{
    QList<int> out;
    if (n <= 100)
        return out;
    // The step grows by 100 per 600 items: 250 items give step 100 and stop after 200; 1800 give
    // step 400 and 1800 / 400 = 4 entries, up to 1600.
    const int step = (n / 600 + 1) * 100;
    const int count = n < 1800 ? 5 : n / step;
    for (int i = 1; i <= count; ++i) {
        const int p = step * i;
        // A position equal to n is left out: 600 items with step 200 offer 200 and 400.
        if (p >= n)
            break;
        out << p;
    }
    return out;
}
