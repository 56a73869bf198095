#pragma once

#include "quillon/store/store.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The list framework's small records and the rules every list view shares: the
// layout choice, when a scroll animates and where it lands, the position row of
// the menu. Pure functions, so views and tests ask the same code.

// the state of a control of a list: shown, left out, or shown without an action
enum class MyListCtrlBtnState_e { Show, Hide, Disable };
// pull-to-refresh is offered only when Enable (and the list has a refresh hook)
enum class MyListEventState_e { Enable, Disable };
// what a list callback asks the controller to do after it has run
enum class MyListCtrlBehavior_e { SaveAndUpdate, ExitAndUpdate, OpenAndUpdate, ClearCheckAndUpdate, Update, None };
// the result of a load-more (and of a refresh as the pull component sees it)
enum class MyListLoadResult_e { None, Success, Fail, NoMore };

// A control of a list: its state and, optionally, the page's part of its action.
template<class F>
struct MyListCtrlBtn_c {
    MyListCtrlBtnState_e state = MyListCtrlBtnState_e::Hide;
    std::optional<F> callback;
};

template<class F>
struct MyListEvent_c {
    MyListEventState_e state = MyListEventState_e::Disable;
    std::optional<F> callback;
    // offered: Enable with a callback
    bool isOffered() const { return state == MyListEventState_e::Enable && callback.has_value(); }
};

// "MyListCtrlBehavior_e.Update" and the like.
QString toText(MyListCtrlBehavior_e v);
QString toText(MyListCtrlBtnState_e v);
QString toText(MyListEventState_e v);
QString toText(MyListLayoutType_e v);

class MyListLayoutType_c {
public:
    static QString toName(MyListLayoutType_e v);
    static QString toDepict(MyListLayoutType_e v);
    // stored codes 1, 10, 20; any other code: none
    static std::optional<MyListLayoutType_e> toEnum(std::optional<qint64> code);
    static int toCode(MyListLayoutType_e v);

    // The layout a new list takes: a given layout as it is; otherwise the user's
    // setting, and under Auto the window's shape (sizes in logical pixels, the
    // 1000-unit width through the screen factor). Never Auto.
    static MyListLayoutType_e choose(std::optional<MyListLayoutType_e> given, MyListLayoutType_e setting,
        double viewWidth, double viewHeight, std::optional<double> widthForAutoAnalysis, double factor);
};

// Sizes of the list framework, in design units.
struct MyListSizes {
    static constexpr double listItemHeight = 220;    // fixed row height
    static constexpr double gridItemSize = 600;      // largest cell width
    static constexpr double gridLeadingSize = 600;
    static constexpr double listLeadingSize = 160;
    static constexpr double gridSpacing = 50;
    static constexpr double gridAspect = 0.8;        // cell width / height
    static constexpr double scrollTargetInset = 100; // a scrolled-to item sits this far below the top
    static constexpr double bounce = 600;            // overshoot of scroll-to-top and -end
    static constexpr double loadMoreTrigger = 150;
    static constexpr int scrollEdgeMs = 300;
    static constexpr int scrollIndexMs = 700;
};

class MyListScroll_c {
public:
    // The index that scrollToIndex aims at: index + shift (a missing shift is 0 in a
    // grid and -1 in rows, so the wanted row has its predecessor above it), clamped
    // to 0 … count.
    static int target(int index, std::optional<int> shift, MyListLayoutType_e layout, int count);
    // Whether a scroll to `target` animates: never with animate false or an
    // animation level below Medium; else only when the target is near the first
    // visible index (offset ÷ extent): 16 cells in a grid, 10 rows otherwise.
    static bool enableAnimated(bool animate, MyAnimatedLevel_e level, MyListLayoutType_e layout,
        double scrollOffsetUnits, int target);
    // The scroll positions the menu offers for n items (none up to 100 items).
    static QList<int> positionRow(int n);
};
