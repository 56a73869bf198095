#pragma once

#include "quillon/store/store.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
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

// Sizes of the list framework, in design units; QML reads them as MyListSizes.x.
class MyListSizes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double listItemHeight MEMBER c_listItemHeight CONSTANT)
    Q_PROPERTY(double gridItemSize MEMBER c_gridItemSize CONSTANT)
    Q_PROPERTY(double gridLeadingSize MEMBER c_gridLeadingSize CONSTANT)
    Q_PROPERTY(double listLeadingSize MEMBER c_listLeadingSize CONSTANT)
    Q_PROPERTY(double gridSpacing MEMBER c_gridSpacing CONSTANT)
    Q_PROPERTY(double gridAspect MEMBER c_gridAspect CONSTANT)
    Q_PROPERTY(double scrollTargetInset MEMBER c_scrollTargetInset CONSTANT)
    Q_PROPERTY(double bounce MEMBER c_bounce CONSTANT)
    Q_PROPERTY(double loadMoreTrigger MEMBER c_loadMoreTrigger CONSTANT)
    Q_PROPERTY(double bodyInset MEMBER c_bodyInset CONSTANT)
    Q_PROPERTY(double handleWidth MEMBER c_handleWidth CONSTANT)
    Q_PROPERTY(double emptyHeight MEMBER c_emptyHeight CONSTANT)
    Q_PROPERTY(int shimmerRows MEMBER c_shimmerRows CONSTANT)
    Q_PROPERTY(int scrollEdgeMs MEMBER c_scrollEdgeMs CONSTANT)
    Q_PROPERTY(int scrollIndexMs MEMBER c_scrollIndexMs CONSTANT)
    Q_PROPERTY(int animationMs MEMBER c_animationMs CONSTANT)
    Q_PROPERTY(QColor refreshColor MEMBER c_refreshColor CONSTANT)
public:
    static constexpr double listItemHeight = 220;    // fixed row height
    static constexpr double gridItemSize = 600;      // largest cell width
    static constexpr double gridLeadingSize = 600;
    static constexpr double listLeadingSize = 160;
    static constexpr double gridSpacing = 50;
    static constexpr double gridAspect = 0.8;        // cell width / height
    static constexpr double scrollTargetInset = 100; // a scrolled-to item sits this far below the top
    static constexpr double bounce = 600;            // overshoot of scroll-to-top and -end
    static constexpr double loadMoreTrigger = 150;
    static constexpr double bodyInset = 50;
    static constexpr double handleWidth = 92;        // 72 and 20 of room
    static constexpr double emptyHeight = 400;
    static constexpr int shimmerRows = 4;
    static constexpr int scrollEdgeMs = 300;
    static constexpr int scrollIndexMs = 700;
    static constexpr int animationMs = 200;

private:
    double c_listItemHeight = listItemHeight;
    double c_gridItemSize = gridItemSize;
    double c_gridLeadingSize = gridLeadingSize;
    double c_listLeadingSize = listLeadingSize;
    double c_gridSpacing = gridSpacing;
    double c_gridAspect = gridAspect;
    double c_scrollTargetInset = scrollTargetInset;
    double c_bounce = bounce;
    double c_loadMoreTrigger = loadMoreTrigger;
    double c_bodyInset = bodyInset;
    double c_handleWidth = handleWidth;
    double c_emptyHeight = emptyHeight;
    int c_shimmerRows = shimmerRows;
    int c_scrollEdgeMs = scrollEdgeMs;
    int c_scrollIndexMs = scrollIndexMs;
    int c_animationMs = animationMs;
    QColor c_refreshColor = QColor::fromRgba(0xFF66CCFF);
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
