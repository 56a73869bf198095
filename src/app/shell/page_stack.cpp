/*
 * Keeps a stack of QML pages, making each from its URL, sliding it in or out, and deleting it
 * after it has left. m_pages holds the open pages, bottom first, and m_leaving those already
 * closed but still sliding out. push() and pop() first finish a running slide, change the list,
 * announce the new places, and then either slide or settle at once. Both ways end in afterSlide(),
 * which deletes the leaving pages, resets positions, decides what is visible and tells the top
 * page it is active. Attached objects carry a page's index and these signals to its QML.
 */
#include "app/shell/page_stack.h"

#include "quillon/manager/route.h"

#include <QEasingCurve>
#include <QMetaObject>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlInfo>

#include <algorithm>
#include <utility>

namespace {

WvnPageStackAttached *attachedOf(QQuickItem *page)
{
    // only pages that use it have one
    return page ? qobject_cast<WvnPageStackAttached *>(qmlAttachedPropertiesObject<WvnPageStack>(page, false))
                : nullptr;
}

} // namespace

WvnPageStackAttached::WvnPageStackAttached(QObject *page)
    : QObject(page)
{
}

void WvnPageStackAttached::setPlace(WvnPageStack *view, int index)
{
    if (m_view == view && m_index == index)
        return;
    m_view = view;
    m_index = index;
    emit placeChanged();
}

WvnPageStack::WvnPageStack(QQuickItem *parent)
    : QQuickItem(parent)
{
    // the top page's own focus decides within the stack
    setFlag(ItemIsFocusScope);
}

WvnPageStack::~WvnPageStack() = default;

WvnPageStackAttached *WvnPageStack::qmlAttachedProperties(QObject *object)
{
    auto *attached = new WvnPageStackAttached(object);
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        auto *stack = qobject_cast<WvnPageStack *>(item->parentItem());
        // An attached object first asked for on a page already in the stack gets its place here.
        // One made while the page is being created finds -1, as push() has not stored the item
        // yet; placesChanged() sets it afterwards.
        if (const int i = stack ? stack->indexOf(item) : -1; i >= 0)
            attached->setPlace(stack, i);
    }
    return attached;
}

void WvnPageStack::setRouter(QObject *router)
{
    if (m_router == router)
        return;
    // Takes effect from the next use: pages made before a router is set get no route state.
    m_router = router;
    emit routerChanged();
}

QQuickItem *WvnPageStack::currentItem() const
{
    // Can be null with pages in the stack: push() adds the entry before the item is made, and a
    // page that fails to load stays without one.
    return m_pages.isEmpty() ? nullptr : m_pages.last().item.data();
}

bool WvnPageStack::busy() const
{
    return m_slide != nullptr;
}

void WvnPageStack::setSlideMs(int ms)
{
    if (m_slideMs == ms)
        return;
    // Zero or less turns slides off in push() and pop(). A slide already running keeps the
    // duration it was started with.
    m_slideMs = ms;
    emit slideMsChanged();
}

QQuickItem *WvnPageStack::get(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index].item.data() : nullptr;
}

bool WvnPageStack::topSlidesOwn() const
{
    return !m_pages.isEmpty() && m_pages.last().slidesOwn;
}

bool WvnPageStack::isOpaque(const QString &routeName) const
{
    const auto *router = qobject_cast<const MyRoute_c *>(m_router.data());
    // Without a router every page counts as opaque, so only the top one stays visible.
    return !router || router->isOpaque(routeName);
}

// Makes a page in two phases, so that parent, size, properties and route state are in place before
// its bindings run. Returns null on failure. The component is handed out through made before it is
// checked, so the caller can dispose of it after a failed load too.
QQuickItem *WvnPageStack::make(const QUrl &url, const QVariantMap &properties, QQmlComponent **made)
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine) {
        qmlWarning(this) << "no engine to make " << url.toString();
        return nullptr;
    }
    // a page wanted now: a file still compiling on the loader thread is waited for
    auto *component = new QQmlComponent(engine, url, QQmlComponent::PreferSynchronous, this);
    *made = component;
    if (!component->isReady()) {
        qmlWarning(this) << component->errorString();
        return nullptr;
    }
    QObject *object = component->beginCreate(qmlContext(this));
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        if (object) {
            // QML requires a creation that was begun to be completed, even for an object about to
            // be deleted.
            component->completeCreate();
            delete object;
        }
        qmlWarning(this) << url.toString() << " is not a page: " << component->errorString();
        return nullptr;
    }
    // The stack deletes its pages itself, in dispose(); the QML garbage collector must not take
    // one that script no longer refers to.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(this);
    // in place before its bindings run, so it sees its window and its size
    item->setParentItem(this);
    item->setSize(size());
    // a route's properties meant for pages that have them
    QVariantMap own;
    // Setting an initial property the page does not declare would be reported as an error, so
    // routeName, for one, is passed only to pages that have it.
    const QMetaObject *meta = item->metaObject();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (meta->indexOfProperty(it.key().toUtf8().constData()) >= 0)
            own.insert(it.key(), it.value());
    }
    // the route's state, made with the page and going with it
    if (const auto *router = qobject_cast<const MyRoute_c *>(m_router.data())) {
        const QString routeName = properties.value(QStringLiteral("routeName")).toString();
        if (QObject *state = router->makeState(routeName, item)) {
            QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
            own.insert(QString::fromLatin1(MyRoute_c::statePropertyName()), QVariant::fromValue(state));
        }
    }
    // Has to come between beginCreate() and completeCreate(): later, bindings would already have
    // run without the values and required properties would count as unset.
    component->setInitialProperties(item, own);
    component->completeCreate();
    if (component->isError())
        qmlWarning(this) << component->errorString();
    return item;
}

void WvnPageStack::push(const QUrl &url, const QVariantMap &properties, bool animated)
{
    finishSlide();
    QQuickItem *oldTop = currentItem();
    Page page;
    // Making the page runs its QML, which may push or pop in turn and so shift indexes or move the
    // list's storage; the id finds the entry again.
    page.id = ++m_lastId;
    page.routeName = properties.value(QStringLiteral("routeName")).toString();
    page.slidesOwn = properties.value(QStringLiteral("slidesOwn")).toBool();
    // its place is taken first: a page that opens another as it is made puts that one above
    m_pages << page;
    QQmlComponent *component = nullptr;
    QQuickItem *item = make(url, properties, &component);
    const auto at = std::find_if(m_pages.begin(), m_pages.end(), [&page](const Page &p) { return p.id == page.id; });
    if (at == m_pages.end()) {
        // closed while it was made
        dispose(Page{item, component});
        return;
    }
    at->item = item;
    at->component = component;
    if (WvnPageStackAttached *a = attachedOf(oldTop))
        emit a->deactivating();
    placesChanged(oldTop);
    // A page that opened another while being made is no longer on top and does not slide. At a
    // width of 400 the new page moves from 400 to 0 and, if it is opaque, the old one from 0 to
    // -400.
    if (item && item == currentItem() && oldTop && animated && !page.slidesOwn && m_slideMs > 0) {
        // a page that is not opaque comes over the one beneath, which stays in place
        slide(item, width(), isOpaque(page.routeName) ? oldTop : nullptr, -width());
        return;
    }
    afterSlide();
}

void WvnPageStack::pop(bool animated)
{
    finishSlide();
    if (m_pages.isEmpty())
        return;
    QQuickItem *oldTop = currentItem();
    // Taken off before the slide starts, so depth and current item already describe the stack
    // without it while it is still moving.
    const Page closing = m_pages.takeLast();
    if (WvnPageStackAttached *a = attachedOf(closing.item))
        emit a->deactivating();
    QQuickItem *beneath = currentItem();
    // It was hidden if the closing page is opaque, and must be seen while that one slides away.
    if (beneath)
        beneath->setVisible(true);
    placesChanged(oldTop);
    if (closing.item && animated && m_slideMs > 0) {
        // Keeps the page alive and sized during the slide; afterSlide() disposes of it.
        m_leaving << closing;
        // At a width of 400 the closing page goes from 0 to 400 while the one beneath comes from
        // -400 to 0. Beneath a page that is not opaque it never moved, so only the closing one
        // slides.
        slide(isOpaque(closing.routeName) ? beneath : nullptr, -width(), closing.item, width());
        return;
    }
    dispose(closing);
    afterSlide();
}

void WvnPageStack::remove(QQuickItem *page)
{
    const int i = indexOf(page);
    // A page already sliding out is no longer in m_pages, so removing it again does nothing.
    if (i < 0)
        return;
    if (i == m_pages.size() - 1) {
        pop(false);
        return;
    }
    const Page gone = m_pages.takeAt(i);
    // The top is the same as before, so passing it as the old top announces depth and indexes but
    // moves no focus.
    placesChanged(currentItem());
    dispose(gone);
    // During a slide, the pages in motion must stay visible; afterSlide() settles visibility when
    // it ends.
    if (!busy())
        showBeneath();
}

int WvnPageStack::indexOf(const QQuickItem *page) const
{
    if (!page)
        return -1;
    const auto at = std::find_if(m_pages.cbegin(), m_pages.cend(), [page](const Page &p) { return p.item == page; });
    return at == m_pages.cend() ? -1 : int(at - m_pages.cbegin());
}

void WvnPageStack::slide(QQuickItem *entering, qreal enterFrom, QQuickItem *leaving, qreal leaveTo)
{
    auto *group = new QParallelAnimationGroup(this);
    const auto move = [this, group](QQuickItem *item, qreal from, qreal to) {
        // Placed at once, so that no frame shows the page at rest before the animation's first
        // step.
        item->setX(from);
        auto *a = new QPropertyAnimation(item, "x", group);
        a->setStartValue(from);
        a->setEndValue(to);
        a->setDuration(m_slideMs);
        a->setEasingCurve(QEasingCurve::OutCubic);
        group->addAnimation(a);
    };
    if (entering)
        move(entering, enterFrom, 0);
    if (leaving)
        move(leaving, 0, leaveTo);
    m_slide = group;
    connect(group, &QAbstractAnimation::finished, this, [this, group] {
        if (m_slide != group)
            return;
        // Cleared before afterSlide(), whose activated signal may lead a page to push or pop: that
        // call must find no slide left to finish.
        m_slide = nullptr;
        group->deleteLater();
        afterSlide();
        emit busyChanged();
    });
    emit busyChanged();
    group->start();
}

void WvnPageStack::finishSlide()
{
    QParallelAnimationGroup *group = std::exchange(m_slide, nullptr);
    if (!group)
        return;
    // Jumping to the end would otherwise emit finished and run the handler above, settling the
    // stack twice.
    group->disconnect(this);
    group->setCurrentTime(group->totalDuration());
    group->stop();
    group->deleteLater();
    afterSlide();
    emit busyChanged();
}

void WvnPageStack::afterSlide()
{
    // The list is emptied before the first page is disposed of, so a handler that gets back here
    // cannot dispose of the same pages again.
    for (const Page &page : std::exchange(m_leaving, {}))
        dispose(page);
    // pages moved aside are back in place, shown or hidden below
    for (const Page &page : std::as_const(m_pages)) {
        if (page.item)
            page.item->setX(0);
    }
    // Visibility is settled before activated goes out, so the page's handler sees the stack at
    // rest.
    showBeneath();
    if (WvnPageStackAttached *a = attachedOf(currentItem()))
        emit a->activated();
}

void WvnPageStack::dispose(const Page &page)
{
    if (page.item) {
        if (WvnPageStackAttached *a = attachedOf(page.item))
            a->setPlace(nullptr, -1);
        // Deletion waits for the event loop, so the page is hidden now to keep it from being drawn
        // until then.
        page.item->setVisible(false);
        // later: the page may be running the handler that closed it
        page.item->deleteLater();
    }
    if (page.component)
        page.component->deleteLater();
}

void WvnPageStack::showBeneath()
{
    // the top page, then those beneath it down to the first opaque one
    bool reveal = true;
    // With A and B opaque and C on top not opaque, C and B are shown and A is hidden. An entry
    // without an item still counts by its route name.
    for (int i = int(m_pages.size()) - 1; i >= 0; --i) {
        const Page &page = m_pages[i];
        if (page.item)
            page.item->setVisible(reveal);
        if (reveal && isOpaque(page.routeName))
            reveal = false;
    }
}

void WvnPageStack::placesChanged(QQuickItem *oldTop)
{
    // Indexes are updated before any stack signal, so handlers of depthChanged read places that
    // match the new depth.
    for (int i = 0; i < m_pages.size(); ++i) {
        if (WvnPageStackAttached *a = attachedOf(m_pages[i].item))
            a->setPlace(this, i);
    }
    emit depthChanged();
    QQuickItem *top = currentItem();
    // oldTop is the item that was on top before the caller's change; focus is taken only when
    // another has replaced it, and so stays put when a lower page goes.
    if (top == oldTop)
        return;
    emit currentItemChanged();
    if (top)
        top->forceActiveFocus();
}

void WvnPageStack::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Leaving pages are still on screen and are resized too. A running slide keeps the distances
    // it was given at its start.
    for (const QList<Page> *pages : {&m_pages, &m_leaving}) {
        for (const Page &page : *pages) {
            if (page.item)
                page.item->setSize(newGeometry.size());
        }
    }
}
