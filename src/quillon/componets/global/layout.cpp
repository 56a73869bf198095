/*
 * Sorts a view into the column or the row layout by its width-to-height ratio, and gives QML that
 * answer along with the animation gate and the transition times. The two breakpoints meet at 1.0,
 * so a ratio fits just one of them. MyLayout stores nothing itself: it reads the theme and setting
 * stores, or fallbacks when none is set, at each call, and forwards the scale's and the rebuild
 * notifier's signals as changed so that bindings read again.
 */
#include "quillon/componets/global/layout.h"

#include "quillon/componets/global/scale.h"
#include "quillon/store/theme_store_base.h"

#include <QJSEngine>

bool MyScaleBreakpoints::conforms(double viewWidth, double viewHeight) const
{
    // A view without height has no ratio and fits no range, so isColumn answers false and the row
    // layout applies.
    if (viewHeight <= 0)
        return false;
    const double ratio = viewWidth / viewHeight;
    // The begin is inclusive and the end exclusive: 800 x 800 gives 1.0 and is a row, 799 x 800 is
    // a column.
    return (!begin || *begin <= ratio) && (!end || ratio < *end);
}

const MyScaleBreakpoints MyAdaptiveVHLayout_c::columnBreakpoint {std::nullopt, 1.0};
const MyScaleBreakpoints MyAdaptiveVHLayout_c::rowBreakpoint {1.0, std::nullopt};

bool MyAdaptiveVHLayout_c::isColumn(double viewWidth, double viewHeight)
{
    return columnBreakpoint.conforms(viewWidth, viewHeight);
}

int MyAdaptiveVHLayout_c::routeAnimatedDurationMs(bool isColumnLayout, bool animatedMedium, bool useColumn)
{
    if (useColumn)
        return 400;
    return !isColumnLayout && animatedMedium ? 1000 : 400;
}

std::optional<MyDirection_e> MyDirection_c::fromCode(std::optional<qint64> code)
{
    // The range is checked on the full 64-bit code before the cast: 1 becomes LeftToRight, 4
    // BottomToTop, while 0 and 5 give none.
    if (!code || *code < 1 || *code > 4)
        return std::nullopt;
    return MyDirection_e(*code - 1);
}

int MyDirection_c::toCode(MyDirection_e direction)
{
    return int(direction) + 1;
}

QString MyBoxFit_c::toName(MyBoxFit_e fit)
{
    switch (fit) {
    case MyBoxFit_e::fill:
        return QStringLiteral("拉伸");
    case MyBoxFit_e::contain:
        return QStringLiteral("自适应");
    case MyBoxFit_e::cover:
        return QStringLiteral("充满");
    case MyBoxFit_e::fitWidth:
        return QStringLiteral("填充宽度");
    case MyBoxFit_e::fitHeight:
        return QStringLiteral("填充高度");
    case MyBoxFit_e::none:
        return QStringLiteral("无");
    case MyBoxFit_e::scaleDown:
        return QStringLiteral("缩放");
    }
    // Reached only by a value outside the enum, which boxFitName can pass on because it casts
    // whatever int QML gives.
    return QString();
}

MyLayout &MyLayout::get()
{
    static MyLayout layout;
    return layout;
}

MyLayout *MyLayout::create(QQmlEngine *, QJSEngine *)
{
    // The object is a function-local static, so the QML engine must not take ownership and delete
    // it.
    QJSEngine::setObjectOwnership(&get(), QJSEngine::CppOwnership);
    return &get();
}

MyLayout::MyLayout()
{
    connect(&MyScale::get(), &MyScale::changed, this, &MyLayout::changed);
    connect(static_cast<MyRebuildNotifier *>(MyGlobalStoreBase::rebuildNotifier()), &MyRebuildNotifier::rebuild, this,
        &MyLayout::changed);
}

bool MyLayout::isColumn() const
{
    if (MyGlobalStoreBase::hasTheme_s()) {
        const MyThemeStoreBase *t = MyGlobalStoreBase::theme_s();
        return MyAdaptiveVHLayout_c::isColumn(t->viewWidth(), t->viewHeight());
    }
    return MyAdaptiveVHLayout_c::isColumn(MyScale::get().windowWidth(), MyScale::get().windowHeight());
}

bool MyLayout::animated(int level) const
{
    const auto wanted = MyAnimatedLevel_e(level);
    if (!MyGlobalStoreBase::hasSetting_s())
        return MyAnimatedLevel_c::compareTo(MyAnimatedLevel_e::Height, wanted) >= 0;
    return MyGlobalStoreBase::setting_s()->isUseAnimated(wanted);
}

int MyLayout::routeAnimatedDuration(bool useColumn) const
{
    return MyAdaptiveVHLayout_c::routeAnimatedDurationMs(isColumn(), animated(Medium), useColumn);
}
