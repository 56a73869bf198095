/*
 * Keeps the stack of open pages by route name and hands each page's result to the coroutine that
 * opened it. An open goes through resolve(), which applies the guards and picks the final name,
 * then through push(), which records the page and signals the view. Each stack entry shares a
 * Result with its opener; back() and clear() finish it, which resumes a waiting toNamed(). The
 * stack always changes before signals or openers run, so they see the new state.
 */
#include "quillon/manager/route.h"

#include "quillon/util/logger.h"

#include <coroutine>

// The result a page hands back, and the opener waiting for it. The opener resumes
// inside back() itself, after the stack has changed, so it sees the new top.
struct MyRoute_c::Result {
    // Unset means the page is still open; a null QVariant inside means it closed without a result.
    std::optional<QVariant> value;
    std::coroutine_handle<> waiter;

    void finish(QVariant v)
    {
        // The first result wins, and an opener is resumed at most once.
        if (value)
            return;
        value = std::move(v);
        // The handle is taken out before resuming, because the opener's code runs inside this call
        // and may let go of its share of the Result.
        if (auto h = std::exchange(waiter, {}))
            h.resume();
    }

    struct Awaiter {
        std::shared_ptr<Result> r;
        // True when a listener closed the page while push() was still signalling it; the opener
        // then goes on without suspending.
        bool await_ready() const noexcept { return r->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { r->waiter = h; }
        QVariant await_resume() const { return *r->value; }
    };
};

const QString MyRoute_c::unknownRoute = QStringLiteral("/unknown");

namespace {

QString argumentText(const QVariant &arguments)
{
    if (!arguments.isValid() || arguments.isNull())
        return QStringLiteral("null");
    const QString text = arguments.toString();
    // Types without a text form log their type name, so a map appears as "QVariantMap"; an empty
    // string appears as "QString".
    return text.isEmpty() ? QString::fromLatin1(arguments.typeName()) : text;
}

} // namespace

MyRoute_c::MyRoute_c(QObject *parent)
    : QObject(parent)
{
}

MyRoute_c::~MyRoute_c()
{
    // openers still waiting get their null result before the pages go
    clear();
}

void MyRoute_c::clear()
{
    // The member is emptied first, so openers resumed in the loop find no pages and may open new
    // ones without disturbing the list being walked.
    const QList<Entry> stack = std::exchange(m_stack, {});
    for (const Entry &e : stack)
        e.result->finish(QVariant());
}

void MyRoute_c::setRoutes(QList<MyRoutePage_c> routes)
{
    m_routes = std::move(routes);
}

QStringList MyRoute_c::routeNames() const
{
    QStringList names;
    for (const auto &r : m_routes)
        names << r.name;
    return names;
}

// The pointer leads into m_routes and holds only until setRoutes() replaces the table.
const MyRoutePage_c *MyRoute_c::find(const QString &name) const
{
    for (const auto &r : m_routes)
        if (r.name == name)
            return &r;
    return nullptr;
}

QObject *MyRoute_c::makeState(const QString &name, QObject *parent) const
{
    const MyRoutePage_c *route = find(name);
    return route && route->makeState ? route->makeState(m_context, parent) : nullptr;
}

bool MyRoute_c::isOpaque(const QString &name) const
{
    const MyRoutePage_c *route = find(name);
    return !route || route->opaque;
}

QString MyRoute_c::currentRoute() const
{
    return m_stack.isEmpty() ? QString() : m_stack.last().name;
}

QStringList MyRoute_c::stackNames() const
{
    QStringList names;
    for (const Entry &e : m_stack)
        names << e.name;
    return names;
}

std::optional<QString> MyRoute_c::resolve(const QString &requested, const QVariant &arguments)
{
    QString name = requested;
    // The requested name and up to eight redirects are tried; a ninth redirect ends the loop and
    // is logged as severe.
    for (int hop = 0; hop <= maxRedirects; ++hop) {
        // Tested on every hop, so a redirect to the page already on top opens nothing either.
        if (name == currentRoute())
            return std::nullopt;
        const MyRoutePage_c *route = find(name);
        if (!route) {
            MyLogger::global().warning(MyLogItem(QStringLiteral("Unknow Route"),
                {QStringLiteral("name: %1, arguments: %2").arg(name, argumentText(arguments))}));
            if (!find(unknownRoute) || currentRoute() == unknownRoute)
                return std::nullopt;
            // The unknown page is returned directly, without asking its guards.
            return unknownRoute;
        }
        std::optional<QString> instead;
        for (const auto &guard : route->middleware) {
            // The first guard that names another route decides, and later ones are not asked. The
            // guards of the new route get their turn on the next hop.
            instead = guard->redirect(name);
            if (instead)
                break;
        }
        if (!instead)
            return name;
        name = *instead;
    }
    MyLogger::global().severe(MyLogItem(QStringLiteral("MyRoute_c.toNamed"),
        {QStringLiteral("redirect loop from %1").arg(requested)}));
    return std::nullopt;
}

std::shared_ptr<MyRoute_c::Result> MyRoute_c::push(const MyRoutePage_c &route, const QVariant &arguments)
{
    auto result = std::make_shared<Result>();
    // Numbers start at 1 and are not reused, which leaves 0 free to mean no page.
    m_stack << Entry{route.name, result, ++m_lastId};
    QVariantMap properties = route.properties;
    // These come after the fixed properties and replace any of the same name.
    properties.insert(QStringLiteral("router"), QVariant::fromValue<QObject *>(this));
    properties.insert(QStringLiteral("routeName"), route.name);
    properties.insert(QStringLiteral("routeArgument"), arguments);
    // the page's own number, for a page that closes itself after an animation or a wait
    properties.insert(QStringLiteral("routeId"), double(m_lastId));
    emit pushed(route.name, route.page, properties);
    emit currentRouteChanged();
    return result;
}

QCoro::Task<QVariant> MyRoute_c::toNamed(QString name, QVariant arguments)
{
    const std::optional<QString> target = resolve(name, arguments);
    if (!target)
        co_return QVariant();
    // a redirected or unknown route gets no argument meant for another page
    const QVariant own = *target == name ? arguments : QVariant();
    // find() cannot return null here, since resolve() answers only with names it has found in the
    // table.
    Result::Awaiter closed{push(*find(*target), own)};
    // `this` may be gone when the page closes: nothing below touches it
    co_return co_await closed;
}

void MyRoute_c::open(const QString &name, const QVariant &arguments)
{
    const std::optional<QString> target = resolve(name, arguments);
    if (target)
        push(*find(*target), *target == name ? arguments : QVariant());
}

void MyRoute_c::back(const QVariant &result)
{
    // This covers an empty stack as well as the first page.
    if (m_stack.size() <= 1) {
        MyLogger::global().warning(MyLogItem(QStringLiteral("MyRoute_c.back"), {QStringLiteral("the first page stays")}));
        return;
    }
    // The local copy keeps the Result alive until finish() returns.
    const Entry entry = m_stack.takeLast();
    emit popped();
    emit currentRouteChanged();
    if (const MyRoutePage_c *route = find(entry.name))
        for (const auto &guard : route->middleware)
            guard->onPageDisposed(entry.name);
    // Last, because the opener resumes inside this call and may open another page or delete the
    // navigator. With "/a" and "/b" open, back(5) leaves "/a" on top, tells the guards of "/b",
    // and only then gives 5 to the opener.
    entry.result->finish(result);
}

bool MyRoute_c::backFrom(PageId id, const QVariant &result)
{
    // An empty stack reports 0 as its top, so 0 must be refused by itself or it would match.
    if (id == 0 || topId() != id) {
        MyLogger::global().info(MyLogItem(QStringLiteral("MyRoute_c.back"),
            {QStringLiteral("a page that is not on top closes nothing (on top: %1)").arg(currentRoute())}));
        return false;
    }
    back(result);
    return true;
}

bool MyRoute_c::backFromPage(double id)
{
    // The comparison is also false for NaN, which is what an undefined value from QML becomes, so
    // only real page numbers are converted.
    return id >= 1 && backFrom(PageId(id));
}

void MyRoutePlace::take(MyRoute_c &navigator)
{
    m_navigator = &navigator;
    // On an empty stack this is 0, and the place counts as not taken.
    m_id = navigator.topId();
}

bool MyRoutePlace::back(const QVariant &result) const
{
    // The pointer turns null when the navigator is destroyed, so a late answer then just gets
    // false.
    return m_navigator && m_navigator->backFrom(m_id, result);
}

