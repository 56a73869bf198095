#pragma once

#include "quillon/store/store.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

// An aspect-ratio range of the view: begin <= width / height < end; a missing end is open.
struct MyScaleBreakpoints {
    std::optional<double> begin;
    std::optional<double> end;

    bool conforms(double viewWidth, double viewHeight) const;
};

// The two layouts of every page and sheet: a column when the view is taller than
// wide, else a row.
class MyAdaptiveVHLayout_c {
public:
    static const MyScaleBreakpoints columnBreakpoint; // end 1.0
    static const MyScaleBreakpoints rowBreakpoint;    // begin 1.0
    static bool isColumn(double viewWidth, double viewHeight);
    // How long a page's opening transition takes (ms): 1 s in the row layout when
    // animations reach Medium, else 400 ms.
    static int routeAnimatedDurationMs(bool isColumnLayout, bool animatedMedium, bool useColumn = false);
};

namespace MyDirectionNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(MyDirection)
// the drag direction of the progress control and of the desktop lyric
enum class MyDirection_e { LeftToRight, RightToLeft, TopToBottom, BottomToTop };
Q_ENUM_NS(MyDirection_e)
} // namespace MyDirectionNs
using MyDirectionNs::MyDirection_e;

class MyDirection_c {
public:
    // stored codes 1..4 in declaration order; anything else: none
    static std::optional<MyDirection_e> fromCode(std::optional<qint64> code);
    static int toCode(MyDirection_e direction);
};

// whether a list scroll may animate
enum class MyAnimationUseType_e { Auto, Disable };

enum class MyBoxFit_e { fill, contain, cover, fitWidth, fitHeight, none, scaleDown };

class MyBoxFit_c {
public:
    static QString toName(MyBoxFit_e fit);
};

// QML's view of the layout rules and the animation gate: MyLayout.isColumn,
// MyLayout.animated(MyLayout.Medium), MyLayout.routeAnimatedDuration(false).
class MyLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isColumn READ isColumn NOTIFY changed)
public:
    // the animation levels, as MySettingStoreBase weighs them
    enum Level { Disable = int(MyAnimatedLevel_e::Disable), Low = int(MyAnimatedLevel_e::Low),
        Medium = int(MyAnimatedLevel_e::Medium), Height = int(MyAnimatedLevel_e::Height) };
    Q_ENUM(Level)

    static MyLayout &get();
    static MyLayout *create(QQmlEngine *, QJSEngine *);

    bool isColumn() const;
    // The user's animation level reaches `level` (Height when no setting store is set).
    Q_INVOKABLE bool animated(int level) const;
    Q_INVOKABLE int routeAnimatedDuration(bool useColumn = false) const;
    Q_INVOKABLE QString boxFitName(int fit) const { return MyBoxFit_c::toName(MyBoxFit_e(fit)); }

signals:
    // the view's size, the theme or a rebuild (the animation level)
    void changed();

private:
    MyLayout();
};
