#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>
#include <optional>

// Request or response headers: names compare without case, order is kept,
// setting a name again replaces its value (and takes the new spelling).
// g++ 12 cannot compile a braced list inside a co_await expression: build the
// headers as a named local first.
class MyHeaders {
public:
    MyHeaders() = default;
    MyHeaders(std::initializer_list<QPair<QString, QString>> list);

    void set(const QString &name, const QString &value);
    void remove(const QString &name);
    std::optional<QString> value(const QString &name) const;
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    // Every entry of `over` replaces or joins ours.
    void merge(const MyHeaders &over);
    // Drops every credential header (see isCredential).
    void removeCredentials();

    const QList<QPair<QString, QString>> &list() const { return m_list; }
    bool isEmpty() const { return m_list.isEmpty(); }
    qsizetype size() const { return m_list.size(); }
    bool operator==(const MyHeaders &o) const;

    // One "name: value" line per entry, each ending in "\n"; values of credential
    // headers are left out, so the text can go to a log.
    QString toLogText() const;
    // JwtUser, Cookie, Set-Cookie, Authorization, Proxy-Authorization, and any name
    // holding "token" (the drives' own token headers).
    static bool isCredential(const QString &name);

private:
    qsizetype indexOf(const QString &name) const;
    QList<QPair<QString, QString>> m_list;
};
