#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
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

// What the application hands the pages' states when a route makes them (its stores);
// the layer above derives its context from this and casts back in its own factories.
class MyRouteContext {
public:
    MyRouteContext() = default;
    MyRouteContext(const MyRouteContext &) = default;
    MyRouteContext &operator=(const MyRouteContext &) = default;
    virtual ~MyRouteContext() = default;
};

// One route: its name, the QML page it shows, the page's fixed properties and its guards.
struct MyRoutePage_c {
    // Makes the state of a new page from the navigator's context (null when it has none),
    // owned by `parent`; the page gets it as its property `pageState`.
    using MakeState = std::function<QObject *(const MyRouteContext *context, QObject *parent)>;

    QString name;
    QUrl page;
    QVariantMap properties; // set on every new page of the route, before the argument
    QList<std::shared_ptr<MyRouteMiddleware>> middleware;
    bool opaque = true;           // the page below is not drawn once the transition ends
    bool fullscreenDialog = false;
    MakeState makeState; // none: the page makes its own state, or has none
};

// Navigation by route name over one table, driving a view stack: each open asks the
// view for a new page (pushed), each back removes the top one (popped). The stack of
// names here is the truth; a view stack follows the two signals.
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
    // The context the routes' states are made from; it outlives its use here.
    void setContext(const MyRouteContext *context) { m_context = context; }
    const MyRouteContext *context() const { return m_context; }
    // A new state for a page of `name`, owned by `parent`; null when the route makes none.
    QObject *makeState(const QString &name, QObject *parent) const;
    static const char *statePropertyName() { return "pageState"; }
    const QList<MyRoutePage_c> &routes() const { return m_routes; }
    Q_INVOKABLE QStringList routeNames() const;
    const MyRoutePage_c *find(const QString &name) const;
    // Whether the page of a route is built (in the table): an entry to one that is not is hidden.
    Q_INVOKABLE bool has(const QString &name) const { return find(name) != nullptr; }
    // Whether the page below a route's page is hidden once it has opened (unknown names: yes).
    Q_INVOKABLE bool isOpaque(const QString &name) const;

    // Opens a route and completes with its page's result when the page closes (null when
    // it closes without one). A name already on top opens nothing and answers null at
    // once; a name not in the table logs one warning and opens "/unknown".
    QCoro::Task<QVariant> toNamed(QString name, QVariant arguments = QVariant());
    // The same from a view, not awaited.
    Q_INVOKABLE void open(const QString &name, const QVariant &arguments = QVariant());
    // Closes the top page, handing `result` to whoever opened it. The first page stays.
    Q_INVOKABLE void back(const QVariant &result = QVariant());

    // Each page opened gets a number of its own; 0 is no page.
    using PageId = quint64;
    PageId topId() const { return m_stack.isEmpty() ? 0 : m_stack.last().id; }
    // Closes the page `id` when it is the top one; a page that answers after the user
    // moved on closes nothing (false). A page closes only itself.
    bool backFrom(PageId id, const QVariant &result = QVariant());
    // The same from a view: its page's "routeId", which the navigator hands every page.
    Q_INVOKABLE bool backFromPage(double id);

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
        PageId id = 0;
    };
    // The route that opens for `name` after the guards; none when nothing opens.
    std::optional<QString> resolve(const QString &name, const QVariant &arguments);
    std::shared_ptr<Result> push(const MyRoutePage_c &route, const QVariant &arguments);

    QList<MyRoutePage_c> m_routes;
    const MyRouteContext *m_context = nullptr;
    QList<Entry> m_stack;
    PageId m_lastId = 0;
};

// The page a page state belongs to: the navigator's top page when the state was made
// (the view makes it while its page is pushed). Closing goes through it, so a late
// answer never closes the page the user has moved on to.
class MyRoutePlace {
public:
    MyRoutePlace() = default;
    // Takes the navigator's top page as this one's.
    void take(MyRoute_c &navigator);
    bool isTaken() const { return m_id != 0; }
    MyRoute_c::PageId id() const { return m_id; }
    // Closes this page when it is on top; false (and nothing closes) otherwise.
    bool back(const QVariant &result = QVariant()) const;

private:
    QPointer<MyRoute_c> m_navigator;
    MyRoute_c::PageId m_id = 0;
};
