#pragma once

#include <QColor>
#include <array>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <optional>

class MySimpleListController;

// What sits at a setting row's end.
namespace MySettingTrailingNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(MySettingTrailing)
enum class MySettingTrailing_e { None, Switch, Text, Arrow };
Q_ENUM_NS(MySettingTrailing_e)
} // namespace MySettingTrailingNs
using MySettingTrailingNs::MySettingTrailing_e;

// One row of a setting list, a menu sheet or a choice sheet. QML reads the fields;
// a tap goes back through the controller (MySimpleListController.tap).
class MySettingListItemData_c {
    Q_GADGET
    QML_VALUE_TYPE(mySettingListItemData)
    Q_PROPERTY(QString leaderSvgName MEMBER leaderSvgName CONSTANT)
    Q_PROPERTY(QString leaderSvgImg MEMBER leaderSvgImg CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString infoCross MEMBER infoCross CONSTANT)
    Q_PROPERTY(MySettingTrailingNs::MySettingTrailing_e trailing MEMBER trailing CONSTANT)
    Q_PROPERTY(QString trailingText MEMBER trailingText CONSTANT)
    Q_PROPERTY(bool switchValue MEMBER switchValue CONSTANT)
    Q_PROPERTY(bool switchLoading MEMBER switchLoading CONSTANT)
    Q_PROPERTY(bool isTrailingInTitle MEMBER isTrailingInTitle CONSTANT)
    Q_PROPERTY(bool isEnable MEMBER isEnable CONSTANT)
    Q_PROPERTY(bool hasTap READ hasTap CONSTANT)
    Q_PROPERTY(QString helpTitle MEMBER helpTitle CONSTANT)
    Q_PROPERTY(QString helpText MEMBER helpText CONSTANT)
    Q_PROPERTY(bool isRowTap MEMBER isRowTap CONSTANT)
public:
    using TapFn = std::function<void(MySimpleListController *, const MySettingListItemData_c &, int)>;

    // An explanation longer than this (UTF-16 units) puts the trailing view on the title line.
    static constexpr int trailingInTitleAbove = 30;

    QString leaderSvgName;
    QString leaderSvgImg;
    QString title;
    QString infoCross;
    MySettingTrailing_e trailing = MySettingTrailing_e::None;
    QString trailingText;  // the value a Text trailing shows
    bool switchValue = false;
    bool switchLoading = false; // the switch spins: its step is running
    bool isTrailingInTitle = false;
    bool isEnable = true;
    // a help button before the trailing view; its sheet shows helpTitle and the Markdown helpText
    QString helpTitle;
    QString helpText;
    // false: only the trailing switch acts, a tap on the row itself does nothing
    bool isRowTap = true;
    TapFn onTap;
    // A row bound to a store: the store (gone: the row stays as last shown), how to hear
    // its change notices, and what the trailing view shows afresh after each.
    using FollowFn = std::function<QMetaObject::Connection(QObject *receiver, std::function<void()> onChange)>;
    QPointer<QObject> followed;
    FollowFn follow;
    std::function<bool()> switchGetter;
    std::function<QString()> textGetter;

    bool hasTap() const { return bool(onTap); }
    // Reads the getters again; true when the shown value changed.
    bool refreshFollowed();
    static bool trailingInTitleFor(const QString &infoCross) { return infoCross.size() > trailingInTitleAbove; }

    // An on/off row: tapping the row or the switch flips the value and reports it.
    static MySettingListItemData_c buildSwitchBool(bool value, QString title, std::function<void(bool)> onTap,
        QString infoCross = {});
    // A row showing the current choice; a tap opens the single-choice sheet (the caller's action).
    static MySettingListItemData_c buildSwitchText(QString current, QString title, std::function<void()> onTap,
        QString infoCross = {});
    // An on/off row over a store S (anything with a `changed` signal): the switch shows
    // getValue(store) afresh on each change notice; the switch and the row call onTap(store).
    template<class S>
    static MySettingListItemData_c buildSwitchBoolGetBuilder(S *store, std::function<bool(S *)> getValue,
        QString title, std::function<void(S *)> onTap, QString infoCross = {})
    {
        return buildSwitchBoolFollowing(store, followOf(store), [store, getValue] { return getValue(store); },
            std::move(title), [store, onTap] {
                if (onTap)
                    onTap(store);
            },
            std::move(infoCross));
    }
    // A row showing toName(getValue(store)), afresh on each change notice of the store; a tap
    // opens the single-choice sheet over `values` and applies a choice with onChanged.
    template<class S>
    static MySettingListItemData_c buildSwitchTextGetBuilder(S *store, QVariantList values,
        std::function<QVariant(S *)> getValue, QString title, std::function<void(S *, const QVariant &)> onChanged,
        std::function<QString(const QVariant &)> toName, QString infoCross = {}, QString popupDepict = {},
        std::optional<QVariant> defaultValue = std::nullopt)
    {
        return buildSwitchTextFollowing(store, followOf(store), std::move(values),
            [store, getValue] { return getValue(store); }, std::move(title),
            [store, onChanged](const QVariant &v) {
                if (onChanged)
                    onChanged(store, v);
            },
            std::move(toName), std::move(infoCross), std::move(popupDepict), std::move(defaultValue));
    }
    static MySettingListItemData_c buildSwitchBoolFollowing(QObject *store, FollowFn follow,
        std::function<bool()> getValue, QString title, std::function<void()> onTap, QString infoCross = {});
    static MySettingListItemData_c buildSwitchTextFollowing(QObject *store, FollowFn follow, QVariantList values,
        std::function<QVariant()> getValue, QString title, std::function<void(const QVariant &)> onChanged,
        std::function<QString(const QVariant &)> toName, QString infoCross = {}, QString popupDepict = {},
        std::optional<QVariant> defaultValue = std::nullopt);
    template<class S>
    static FollowFn followOf(S *store)
    {
        return [store](QObject *receiver, std::function<void()> onChange) {
            return QObject::connect(store, &S::changed, receiver, [onChange] { onChange(); });
        };
    }
    // A row with the right arrow that opens a route; the arrow stays at the row's end.
    static MySettingListItemData_c buildPageRoute(QString title, QString routeName, QString infoCross = {},
        QString leaderSvgImg = {});
    bool operator==(const MySettingListItemData_c &o) const;
};

// The rows of a simple list and its loading flag. update_list does not notify: the
// caller notifies (notify) or opens a new view on the controller.
class MySimpleListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isAllShimmer READ isAllShimmer NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rowsVariant NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
public:
    explicit MySimpleListController(QObject *parent = nullptr) : QObject(parent) {}
    MySimpleListController(QList<MySettingListItemData_c> rows, bool isAllShimmer, QObject *parent = nullptr);

    bool isAllShimmer() const { return m_isAllShimmer; }
    // The rows as last notified (views read these)
    QVariantList rowsVariant() const;
    const QList<MySettingListItemData_c> &list() const { return m_list; }
    int count() const { return int(m_shown.size()); }

    void update_list(QList<MySettingListItemData_c> rows)
    {
        m_list = std::move(rows);
        followRows();
    }
    // Clears the loading flag and notifies.
    Q_INVOKABLE void setIsAllShimmer();
    Q_INVOKABLE void notify();
    // A row was tapped: its onTap with (this, the row, its index); disabled or out of range: nothing.
    Q_INVOKABLE void tap(int index);

signals:
    void changed();

private:
    // hears the stores of bound rows; their change refreshes and notifies
    void followRows();
    void refreshFollowed();

    QList<MySettingListItemData_c> m_list;
    QList<MySettingListItemData_c> m_shown;
    bool m_isAllShimmer = false;
    QList<QMetaObject::Connection> m_follows;
};

// Small rules of the setting rows, switches, dropdowns and select texts that views ask.
class MySettingRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static MySettingRules *create(class QQmlEngine *, class QJSEngine *);

    // the leading tile's colour of a row: the palette entry at index mod 8 (never negative)
    Q_INVOKABLE static QColor leadingColor(int index);
    // an adaptive switch becomes a dropdown below three choices' width
    Q_INVOKABLE static bool useDropdown(double maxWidth, double itemWidth) { return maxWidth < 3 * itemWidth; }
    // A text switch's label of `value`: the text at its last position in values; empty when absent.
    Q_INVOKABLE static QString switchTextOf(const QVariantList &values, const QStringList &texts, const QVariant &value);
    // The dropdown's entries: the names, a null value's name followed by "（默认）".
    Q_INVOKABLE static QStringList dropdownEntries(const QVariantList &values, const QStringList &names);
    // index of `value` among values, -1 when absent (no entry marked)
    Q_INVOKABLE static int indexOf(const QVariantList &values, const QVariant &value);
    // The dropdown menu's largest height in pixels: 700 units or 3/4 of the window, the smaller.
    Q_INVOKABLE static double dropdownMenuMaxHeight(double windowHeight);
    // Where a dropdown's menu opens, for a button `buttonHeight` high whose top stands
    // `top` down a window `windowHeight` high, over entries `rowHeight` high that fill
    // `contentHeight`: {y, height}, y from the button's top. Below the button when the
    // menu fits there, else above it when it fits there, else on the roomier side; 10
    // units clear of the button, never over it, and whole entries only.
    Q_INVOKABLE static QVariantMap dropdownMenuPlace(double top, double buttonHeight, double windowHeight,
                                                     double contentHeight, double rowHeight);

    static const std::array<QRgb, 8> palette;

private:
    MySettingRules() = default;
};
