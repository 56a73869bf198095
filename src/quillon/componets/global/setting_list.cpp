#include "quillon/componets/global/setting_list.h"

#include "quillon/componets/global/scale.h"

#include <QJSEngine>

MySettingListItemData_c MySettingListItemData_c::buildSwitchBool(bool value, QString title,
    std::function<void(bool)> onTap, QString infoCross)
{
    MySettingListItemData_c r;
    r.title = std::move(title);
    r.trailing = MySettingTrailing_e::Switch;
    r.switchValue = value;
    r.isTrailingInTitle = trailingInTitleFor(infoCross);
    r.infoCross = std::move(infoCross);
    r.onTap = [onTap = std::move(onTap)](MySimpleListController *, const MySettingListItemData_c &row, int) {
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

MySettingListItemData_c MySettingListItemData_c::buildPageRoute(QString title, QString routeName, QString infoCross,
    QString leaderSvgImg)
{
    MySettingListItemData_c r;
    r.title = std::move(title);
    r.infoCross = std::move(infoCross);
    r.leaderSvgImg = std::move(leaderSvgImg);
    r.trailing = MySettingTrailing_e::Arrow;
    r.trailingText = std::move(routeName);
    return r;
}

bool MySettingListItemData_c::operator==(const MySettingListItemData_c &o) const
{
    return leaderSvgName == o.leaderSvgName && leaderSvgImg == o.leaderSvgImg && title == o.title
        && infoCross == o.infoCross && trailing == o.trailing && trailingText == o.trailingText
        && switchValue == o.switchValue && isTrailingInTitle == o.isTrailingInTitle && isEnable == o.isEnable;
}

MySimpleListController::MySimpleListController(QList<MySettingListItemData_c> rows, bool isAllShimmer,
    QObject *parent)
    : QObject(parent), m_list(std::move(rows)), m_shown(m_list), m_isAllShimmer(isAllShimmer)
{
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
    emit changed();
}

void MySimpleListController::tap(int index)
{
    if (index < 0 || index >= m_shown.size())
        return;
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
        QString name = i < names.size() ? names[i] : QString();
        if (!values[i].isValid() || values[i].isNull())
            name += QStringLiteral("（默认）");
        out << name;
    }
    return out;
}

int MySettingRules::indexOf(const QVariantList &values, const QVariant &value)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        if (values[i] == value)
            return int(i);
    return -1;
}

double MySettingRules::dropdownMenuMaxHeight(double windowHeight)
{
    return std::min(MyScale::get().u(700), windowHeight * 0.75);
}
