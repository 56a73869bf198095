#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// A guard that runs when its route is entered and when its page goes away.
class MyRouteMiddleware {
public:
    virtual ~MyRouteMiddleware() = default;
    // The route to open instead of `route`; none lets it through.
    virtual std::optional<QString> redirect(const QString &route) { return std::nullopt; }
    virtual void onPageDisposed(const QString &route) {}
};

// One route: its name, the QML page it shows, the page's fixed properties and its guards.
struct MyRoutePage_c {
    QString name;
    QUrl page;
    QVariantMap properties; // set on every new page of the route, before the argument
    QList<std::shared_ptr<MyRouteMiddleware>> middleware;
    bool opaque = true;           // the page below is not drawn once the transition ends
    bool fullscreenDialog = false;
};

// Navigation by route name over one table, driving a view stack: each open asks the
// view for a new page (pushed), each back removes the top one (popped). The stack of
// names here is the truth; a StackView follows the two signals.
class MyRoute_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY currentRouteChanged)
    Q_PROPERTY(int depth READ depth NOTIFY currentRouteChanged)
public:
    static const QString unknownRoute; // "/unknown"
    // Redirects followed for one open before it is given up as a loop.
    static constexpr int maxRedirects = 8;

    explicit MyRoute_c(QObject *parent = nullptr);
    ~MyRoute_c() override;

    void setRoutes(QList<MyRoutePage_c> routes);
    const QList<MyRoutePage_c> &routes() const { return m_routes; }
    Q_INVOKABLE QStringList routeNames() const;
    const MyRoutePage_c *find(const QString &name) const;

    // Opens a route and completes with its page's result when the page closes (null when
    // it closes without one). A name already on top opens nothing and answers null at
    // once; a name not in the table logs one warning and opens "/unknown".
    QCoro::Task<QVariant> toNamed(QString name, QVariant arguments = QVariant());
    // The same from a view, not awaited.
    Q_INVOKABLE void open(const QString &name, const QVariant &arguments = QVariant());
    // Closes the top page, handing `result` to whoever opened it. The first page stays.
    Q_INVOKABLE void back(const QVariant &result = QVariant());

    // Drops every page without a view notice; waiting openers get null (a new view, tests).
    void clear();

    QString currentRoute() const;
    int depth() const { return int(m_stack.size()); }
    QStringList stackNames() const;

signals:
    // A new page of `name` goes on top: the view makes `page` with `properties`.
    void pushed(const QString &name, const QUrl &page, const QVariantMap &properties);
    void popped();
    void currentRouteChanged();

private:
    struct Result;
    struct Entry {
        QString name;
        std::shared_ptr<Result> result;
    };
    // The route that opens for `name` after the guards; none when nothing opens.
    std::optional<QString> resolve(const QString &name, const QVariant &arguments);
    std::shared_ptr<Result> push(const MyRoutePage_c &route, const QVariant &arguments);

    QList<MyRoutePage_c> m_routes;
    QList<Entry> m_stack;
};
