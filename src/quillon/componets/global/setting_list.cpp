/*
 * Builds the rows of setting lists, holds them in a controller, and answers small layout and
 * lookup questions for the views. A row carries its tap action and, when bound to a store, getters
 * that read the shown value again. The controller keeps two lists: the one being edited and the
 * one views see, which notify() brings into line. A store's change signal refreshes the bound rows
 * in both, while a tap is looked up in the shown list.
 */
#include "quillon/componets/global/setting_list.h"

#include "quillon/componets/global/scale.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"

#include <QJSEngine>

#include <algorithm>
#include <cmath>

MySettingListItemData_c MySettingListItemData_c::buildSwitchBool(bool value, QString title,
    std::function<void(bool)> onTap, QString infoCross)
{
    MySettingListItemData_c r;
    r.title = std::move(title);
    r.trailing = MySettingTrailing_e::Switch;
    r.switchValue = value;
    // Worked out before infoCross is moved from on the next line.
    r.isTrailingInTitle = trailingInTitleFor(infoCross);
    r.infoCross = std::move(infoCross);
    r.onTap = [onTap = std::move(onTap)](MySimpleListController *, const MySettingListItemData_c &row, int) {
        // Reports the opposite of the value in the row handed in. The row itself is not altered,
        // so the switch shows the new value only once a refreshed or rebuilt row carries it.
        if (onTap)
            onTap(!row.switchValue);
    };
    return r;
}

MySettingListItemData_c MySettingListItemData_c::buildSwitchText(QString current, QString title,
    std::function<void()> onTap, QString infoCross)
{
    MySettingListItemData_c r;
    r.title = std::move(title);
    r.trailing = MySettingTrailing_e::Text;
    r.trailingText = std::move(current);
    r.isTrailingInTitle = trailingInTitleFor(infoCross);
    r.infoCross = std::move(infoCross);
    r.onTap = [onTap = std::move(onTap)](MySimpleListController *, const MySettingListItemData_c &, int) {
        if (onTap)
            onTap();
    };
    return r;
}

MySettingListItemData_c MySettingListItemData_c::buildSwitchBoolFollowing(QObject *store, FollowFn follow,
    std::function<bool()> getValue, QString title, std::function<void()> onTap, QString infoCross)
{
    // Built with an empty action because the plain version would pass on a flipped bool. The
    // action set below passes no value, leaving the caller to work on the store.
    MySettingListItemData_c r = buildSwitchBool(getValue ? getValue() : false, std::move(title), {},
        std::move(infoCross));
    r.followed = store;
    r.follow = std::move(follow);
    r.switchGetter = std::move(getValue);
    r.onTap = [onTap = std::move(onTap)](MySimpleListController *, const MySettingListItemData_c &, int) {
        if (onTap)
            onTap();
    };
    return r;
}

MySettingListItemData_c MySettingListItemData_c::buildSwitchTextFollowing(QObject *store, FollowFn follow,
    QVariantList values, std::function<QVariant()> getValue, QString title,
    std::function<void(const QVariant &)> onChanged, std::function<QString(const QVariant &)> toName,
    QString infoCross, QString popupDepict, std::optional<QVariant> defaultValue)
{
    // Holds its own copies of both functions, so the same closure gives the first text here and
    // later ones as textGetter.
    auto text = [getValue, toName] { return getValue && toName ? toName(getValue()) : QString(); };
    // The title is copied, not moved, since the tap action below needs it again as the sheet's
    // title.
    MySettingListItemData_c r = buildSwitchText(text(), title, {}, std::move(infoCross));
    r.followed = store;
    r.follow = std::move(follow);
    r.textGetter = text;
    r.onTap = [values, getValue, title, onChanged, toName, popupDepict, defaultValue](MySimpleListController *,
                  const MySettingListItemData_c &, int) {
        MySelectSimpleOptions o;
        o.depict = popupDepict;
        o.defaultValue = defaultValue;
        if (getValue)
            o.selectValue = getValue();
        // Everything the coroutine uses comes in as parameters, which are moved into its frame.
        // Captures would belong to the temporary lambda and be gone once this statement ends,
        // while the sheet is still open.
        detach([](QVariantList values, QString title, std::function<QString(const QVariant &)> toName,
                   MySelectSimpleOptions o, std::function<void(const QVariant &)> onChanged) -> QCoro::Task<> {
            auto asking = MySheets::showSelectSimple(std::move(values), std::move(title), std::move(toName), std::move(o));
            const std::optional<QVariant> chosen = co_await std::move(asking);
            // Without a choice the store is left untouched.
            if (chosen && onChanged)
                onChanged(*chosen);
        }(values, title, toName, std::move(o), onChanged),
            "MySettingListItemData_c.buildSwitchText");
    };
    return r;
}

bool MySettingListItemData_c::refreshFollowed()
{
    bool changed = false;
    // followed turns null when the store is destroyed. The getters may hold a plain pointer to
    // that store, so they must not be called after that.
    if (switchGetter && followed) {
        const bool v = switchGetter();
        changed = changed || v != switchValue;
        switchValue = v;
    }
    if (textGetter && followed) {
        QString t = textGetter();
        changed = changed || t != trailingText;
        trailingText = std::move(t);
    }
    return changed;
}

MySettingListItemData_c MySettingListItemData_c::buildPageRoute(QString title, QString routeName, QString infoCross,
    QString leaderSvgImg)
{
    MySettingListItemData_c r;
    r.title = std::move(title);
    r.infoCross = std::move(infoCross);
    r.leaderSvgImg = std::move(leaderSvgImg);
    r.trailing = MySettingTrailing_e::Arrow;
    // For an Arrow row this field carries the route's name, not a text to show.
    r.trailingText = std::move(routeName);
    return r;
}

bool MySettingListItemData_c::operator==(const MySettingListItemData_c &o) const
{
    // The tap action, the getters and the followed store are not compared, so two rows that look
    // alike but act differently count as equal.
    return leaderSvgName == o.leaderSvgName && leaderSvgImg == o.leaderSvgImg && title == o.title
        && infoCross == o.infoCross && trailing == o.trailing && trailingText == o.trailingText
        && switchValue == o.switchValue && switchLoading == o.switchLoading && isTrailingInTitle == o.isTrailingInTitle && isEnable == o.isEnable
        && helpTitle == o.helpTitle && helpText == o.helpText && isRowTap == o.isRowTap;
}

MySimpleListController::MySimpleListController(QList<MySettingListItemData_c> rows, bool isAllShimmer,
    QObject *parent)
    : QObject(parent), m_list(std::move(rows)), m_shown(m_list), m_isAllShimmer(isAllShimmer)
{
    followRows();
}

void MySimpleListController::followRows()
{
    // Old connections go first; otherwise each call would add another refresh per store signal.
    for (const QMetaObject::Connection &c : std::as_const(m_follows))
        disconnect(c);
    m_follows.clear();
    QList<QObject *> heard;
    for (const MySettingListItemData_c &r : std::as_const(m_list)) {
        QObject *store = r.followed.data();
        // One connection per store is enough, since refreshFollowed() goes through all the rows.
        // Of several rows on one store, the first with a follow function makes the connection.
        if (!store || !r.follow || heard.contains(store))
            continue;
        heard << store;
        m_follows << r.follow(this, [this] { refreshFollowed(); });
    }
}

void MySimpleListController::refreshFollowed()
{
    bool changed = false;
    // The edited list is refreshed too, so a later notify() does not bring old values back. Only
    // changes in the shown rows decide whether to emit.
    for (MySettingListItemData_c &r : m_list)
        r.refreshFollowed();
    for (MySettingListItemData_c &r : m_shown)
        changed = r.refreshFollowed() || changed;
    if (changed)
        emit this->changed();
}

QVariantList MySimpleListController::rowsVariant() const
{
    QVariantList out;
    out.reserve(m_shown.size());
    for (const MySettingListItemData_c &r : m_shown)
        out << QVariant::fromValue(r);
    return out;
}

void MySimpleListController::setIsAllShimmer()
{
    m_isAllShimmer = false;
    notify();
}

void MySimpleListController::notify()
{
    m_shown = m_list;
    followRows();
    emit changed();
}

void MySimpleListController::tap(int index)
{
    if (index < 0 || index >= m_shown.size())
        return;
    // A copy, because the action may call notify() on this controller, which replaces m_shown
    // while the row is still in use.
    const MySettingListItemData_c row = m_shown[index];
    if (row.onTap)
        row.onTap(this, row, index);
}

const std::array<QRgb, 8> MySettingRules::palette = {
    0xFF05D676, 0xFF66CCFF, 0xFFFFC045, 0xFF25C6DA, 0xFF7D78EB, 0xFFFD7040, 0xFF7CC4E5, 0xFFFFE177};

MySettingRules *MySettingRules::create(QQmlEngine *, QJSEngine *)
{
    static MySettingRules rules;
    QJSEngine::setObjectOwnership(&rules, QJSEngine::CppOwnership);
    return &rules;
}

QColor MySettingRules::leadingColor(int index)
{
    const int n = int(palette.size());
    // In C++ the remainder of a negative number is not positive, hence the second step: -1 gives
    // -1, then 7, so the last colour.
    return QColor::fromRgba(palette[((index % n) + n) % n]);
}

QString MySettingRules::switchTextOf(const QVariantList &values, const QStringList &texts, const QVariant &value)
{
    for (qsizetype i = values.size() - 1; i >= 0; --i)
        if (values[i] == value)
            return i < texts.size() ? texts[i] : QString();
    return {};
}

QStringList MySettingRules::dropdownEntries(const QVariantList &values, const QStringList &names)
{
    QStringList out;
    out.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A missing name becomes an empty text, so entries and values keep the same positions.
        QString name = i < names.size() ? names[i] : QString();
        if (!values[i].isValid() || values[i].isNull())
            name += QStringLiteral("（默认）");
        out << name;
    }
    return out;
}

int MySettingRules::indexOf(const QVariantList &values, const QVariant &value)
{
    // Of equal values the first position is returned, whereas switchTextOf takes the last.
    for (qsizetype i = 0; i < values.size(); ++i)
        if (values[i] == value)
            return int(i);
    return -1;
}

double MySettingRules::dropdownMenuMaxHeight(double windowHeight)
{
    // At factor 1, a window 800 high allows 600 and one 1000 high allows 700.
    return std::min(MyScale::get().u(700), windowHeight * 0.75);
}

QVariantMap MySettingRules::dropdownMenuPlace(double top, double buttonHeight, double windowHeight,
                                              double contentHeight, double rowHeight)
{
    const double gap = MyScale::get().u(10);
    const double below = std::max(0.0, windowHeight - top - buttonHeight - gap);
    const double above = std::max(0.0, top - gap);
    const auto wholeRows = [rowHeight](double room) {
        // Room for 270 with rows of 50 gives 250. At least one row is kept even when the room is
        // smaller than that.
        return rowHeight > 0 ? std::max(rowHeight, std::floor(room / rowHeight) * rowHeight) : room;
    };
    double height = std::min(contentHeight, dropdownMenuMaxHeight(windowHeight));
    // Rounded only when the limit cuts the content; a menu that shows everything keeps its exact
    // height.
    if (height < contentHeight)
        height = wholeRows(height);
    bool down = true;
    // At factor 1, take a window 800 high, a button 40 high at 500 and content of 400: 250 is free
    // below and 490 above, so the menu opens upwards with y = -410. In a window 600 high with the
    // button at 280, both sides have 270; the tie goes below, cut to 250 for rows of 50, with y =
    // 50.
    if (height > below) {
        if (height <= above) {
            down = false;
        } else {
            down = below >= above;
            height = std::min(height, wholeRows(down ? below : above));
        }
    }
    return {{QStringLiteral("y"), down ? buttonHeight + gap : -gap - height}, {QStringLiteral("height"), height}};
}
