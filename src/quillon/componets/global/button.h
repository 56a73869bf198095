#pragma once

#include "quillon/store/theme.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QQmlEngine;
class QJSEngine;

// How a kit button is sized and coloured from its fields and the theme.
class MyBtnRules_c {
public:
    static constexpr int defSize = 128;       // design units
    static constexpr int defSimpleSize = 72;  // design units
    static constexpr int fullSize = 144;      // design units, MyFullBtn
    static constexpr int fullRadius = 48;     // design units, MyFullBtn's corners
    static constexpr int iconGap = 20;        // design units, between icon and label

    // The box width for a button h pixels high: an icon takes h with a shadow, else
    // h/2 and the gap; each UTF-16 code unit of the label takes h/2.
    static double width(double h, bool hasIcon, bool shadow, const QString &text, double factor);
    // The content colour: the given one, else by selected, shadow, plain; a button
    // with no tap action takes the disabled colour.
    static QColor contentColor(
        const MyTheme_c &theme, bool selected, bool shadow, bool hasTap, const std::optional<QColor> &color);
    // Selected: the selected builder; else with a shadow: the shadow builder; else none.
    static std::optional<MyDecoration_c> decoration(
        const MyTheme_c &theme, double h, double w, bool selected, bool shadow, bool isInContentBlock);
    // MyFullBtn: the same decoration with 48 units at every corner.
    static std::optional<MyDecoration_c> fullDecoration(
        const MyTheme_c &theme, double h, double w, bool selected, bool shadow, bool isInContentBlock);
};

// QML's MyBtnRules: the rules above against the current theme.
class MyBtnRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int defSize READ defSize CONSTANT)
    Q_PROPERTY(int defSimpleSize READ defSimpleSize CONSTANT)
    Q_PROPERTY(int fullSize READ fullSize CONSTANT)
    Q_PROPERTY(int iconGap READ iconGap CONSTANT)
public:
    static MyBtnRules *create(QQmlEngine *, QJSEngine *);

    int defSize() const { return MyBtnRules_c::defSize; }
    int defSimpleSize() const { return MyBtnRules_c::defSimpleSize; }
    int fullSize() const { return MyBtnRules_c::fullSize; }
    int iconGap() const { return MyBtnRules_c::iconGap; }

    Q_INVOKABLE double width(double h, bool hasIcon, bool shadow, const QString &text) const;
    // color: a colour, or null/undefined for none
    Q_INVOKABLE QColor contentColor(bool selected, bool shadow, bool hasTap, const QVariant &color) const;
    Q_INVOKABLE QVariant decoration(double h, double w, bool selected, bool shadow, bool isInContentBlock) const;
    Q_INVOKABLE QVariant fullDecoration(double h, double w, bool selected, bool shadow, bool isInContentBlock) const;

private:
    explicit MyBtnRules(QObject *parent = nullptr) : QObject(parent) {}
};

// A button's asynchronous action with its busy guard (the button's isLoading): a
// tap while the action runs does nothing. The action is C++ (setAction); without
// one, trigger() emits started() and the view calls finish() when its work ends.
class MyAsyncTap : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    using Action = std::function<QCoro::Task<>()>;

    explicit MyAsyncTap(QObject *parent = nullptr);
    ~MyAsyncTap() override;

    bool isLoading() const { return m_loading; }
    void setAction(Action action) { m_action = std::move(action); }

    // Starts the action unless one runs; false when refused.
    Q_INVOKABLE bool trigger();
    // The awaitable form: false at once when busy; an error of the action reaches
    // the caller after the button is usable again.
    QCoro::Task<bool> run();
    // Ends a view-driven run (no C++ action).
    Q_INVOKABLE void finish();

signals:
    void isLoadingChanged();
    void started();

private:
    void setLoading(bool loading);

    Action m_action;
    bool m_loading = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
