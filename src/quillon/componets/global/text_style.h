#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

class MyTextShadow_c {
    Q_GADGET
    QML_VALUE_TYPE(myTextShadow)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double dx MEMBER dx CONSTANT)
    Q_PROPERTY(double dy MEMBER dy CONSTANT)
    Q_PROPERTY(double blur MEMBER blur CONSTANT)
public:
    QColor color;
    double dx = 0; // logical pixels
    double dy = 0;
    double blur = 0;
    bool operator==(const MyTextShadow_c &) const = default;
};

// A resolved text style: what a text of the kit is drawn with.
class MyTextStyle_c {
    Q_GADGET
    QML_VALUE_TYPE(myTextStyle)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double pixelSize MEMBER pixelSize CONSTANT)
    Q_PROPERTY(int weight MEMBER weight CONSTANT)
    Q_PROPERTY(QString family MEMBER family CONSTANT)
    Q_PROPERTY(double letterSpacing MEMBER letterSpacing CONSTANT)
    Q_PROPERTY(bool hasShadow READ hasShadow CONSTANT)
    Q_PROPERTY(MyTextShadow_c shadow READ shadow CONSTANT)
public:
    QColor color;
    double pixelSize = 0;
    int weight = 400;
    QString family;
    double letterSpacing = 0;
    QList<MyTextShadow_c> shadows;

    bool hasShadow() const { return !shadows.isEmpty(); }
    MyTextShadow_c shadow() const { return shadows.value(0); }
};

enum class MyTextShadowStyle_e { None, BlackShadow, LightShimmer };

class MyTextShadowStyle_c {
public:
    // stored codes 1, 10, 20; anything else: none
    static std::optional<MyTextShadowStyle_e> fromCode(std::optional<qint64> code);
    static int toCode(MyTextShadowStyle_e style);
    static QString toName(MyTextShadowStyle_e style);
    // None: none; the two others computed once, at first use, with the factor of then
    static std::optional<QList<MyTextShadow_c>> getTextShadow(MyTextShadowStyle_e style);
};

// The two text kinds: main (bold, main text colour, 50 units) and secondary
// (regular, secondary colour, 42 units).
class MyTextStyles_c {
public:
    enum class Kind { Main, Cross };
    static constexpr int mainDefaultFontSize = 50;
    static constexpr int crossDefaultFontSize = 42;
    static const QString family; // "HarmonyOS_Sans"

    struct Named {
        std::optional<QColor> color;
        std::optional<double> fontSize; // pixels; wins over rFontSize
        std::optional<int> fontWeight;
        std::optional<int> rFontSize;   // design units
        QList<MyTextShadow_c> shadows;
        double letterSpacing = 0;
    };
    static MyTextStyle_c getTextStyle(Kind kind, const Named &named);
    // A text's style: its own when given (rFontSize is then ignored), else its kind's at rFontSize.
    static MyTextStyle_c resolve(Kind kind, const std::optional<MyTextStyle_c> &style, std::optional<int> rFontSize);
};

// QML's MyText: text styles and the shadow styles' names.
class MyText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static MyText *create(QQmlEngine *, QJSEngine *);

    // named: {color, fontSize, fontWeight, rFontSize, shadowStyle, letterSpacing}
    Q_INVOKABLE MyTextStyle_c mainStyle(const QVariantMap &named = {}) const;
    Q_INVOKABLE MyTextStyle_c crossStyle(const QVariantMap &named = {}) const;
    // style: a MyTextStyle_c or null; rFontSize 0: the kind's default
    Q_INVOKABLE MyTextStyle_c resolveMain(const QVariant &style, int rFontSize) const;
    Q_INVOKABLE MyTextStyle_c resolveCross(const QVariant &style, int rFontSize) const;
    Q_INVOKABLE QString shadowStyleName(int style) const;
    Q_INVOKABLE QVariantList shadowStyles() const; // the chooser's order
    // Puts the shadow item beneath a kit text while its style has shadows and removes it
    // when it has none: most texts have none, and an item for each would be paid in every row.
    Q_INVOKABLE void followShadow(QQuickItem *text, const MyTextStyle_c &style) const;

private:
    explicit MyText(QObject *parent = nullptr);
};
