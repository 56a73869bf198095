/*
 * Keeps headers in a plain list searched linearly, where each name occurs once whatever its case.
 * The constructor and merge add entries through set, which looks the name up first; remove, value
 * and equality rely on that uniqueness.
 */
#include "quillon/util/headers.h"

#include <QStringList>

MyHeaders::MyHeaders(std::initializer_list<QPair<QString, QString>> list)
{
    // A name listed twice keeps its first place but takes the later value.
    for (const auto &p : list)
        set(p.first, p.second);
}

qsizetype MyHeaders::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_list.size(); ++i)
        if (m_list[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void MyHeaders::set(const QString &name, const QString &value)
{
    const qsizetype i = indexOf(name);
    if (i >= 0)
        m_list[i] = {name, value};
    else
        m_list.push_back({name, value});
}

void MyHeaders::remove(const QString &name)
{
    // One removal is enough, since set never leaves two entries for a name.
    const qsizetype i = indexOf(name);
    if (i >= 0)
        m_list.removeAt(i);
}

std::optional<QString> MyHeaders::value(const QString &name) const
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        return std::nullopt;
    return m_list[i].second;
}

void MyHeaders::merge(const MyHeaders &over)
{
    for (const auto &p : over.m_list)
        set(p.first, p.second);
}

void MyHeaders::removeCredentials()
{
    m_list.removeIf([](const QPair<QString, QString> &p) { return isCredential(p.first); });
}

bool MyHeaders::operator==(const MyHeaders &o) const
{
    if (m_list.size() != o.m_list.size())
        return false;
    // With equal sizes and unique names, checking one direction suffices; order is ignored, and an
    // absent name gives nullopt, which differs even from an empty value.
    for (const auto &p : m_list)
        if (o.value(p.first) != p.second)
            return false;
    return true;
}

bool MyHeaders::isCredential(const QString &name)
{
    static const QStringList names{QStringLiteral("JwtUser"), QStringLiteral("Cookie"), QStringLiteral("Set-Cookie"),
                                   QStringLiteral("Authorization"), QStringLiteral("Proxy-Authorization")};
    // The substring test also catches names such as "X-Access-Token".
    return names.contains(name, Qt::CaseInsensitive) || name.contains(QLatin1String("token"), Qt::CaseInsensitive);
}

QString MyHeaders::toLogText() const
{
    QString out;
    for (const auto &[name, value] : m_list) {
        out += name;
        out += QStringLiteral(": ");
        if (!isCredential(name))
            out += value;
        out += u'\n';
    }
    return out;
}
