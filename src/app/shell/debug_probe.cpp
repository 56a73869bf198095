/*
 * Answers questions about the running window over the session bus, reading the live item tree on
 * each call and caching nothing. The text searches take the largest visible window, go through its
 * items in paint order with walk() and drop what seen() rules out, so a later hit lies further on
 * in that order. value() does its own recursion because it must reach hidden items, and page()
 * reads the navigator and the sheets instead of the items. Callers on the bus reach the slots once
 * publish() has succeeded.
 */
#include "app/shell/debug_probe.h"

#include "app/shell/app_stores.h"
#include "quillon/manager/sheet.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <functional>

const QString DebugProbe::serviceName = QStringLiteral("org.tavrin.wavenest.Probe");
const QString DebugProbe::objectPath = QStringLiteral("/probe");

namespace {

// children in the order they are drawn: by z, then as declared
QList<QQuickItem *> paintOrder(QQuickItem *item)
{
    QList<QQuickItem *> kids = item->childItems();
    // The sort must be stable: siblings of equal z keep the order childItems() gave them, which
    // findIn() relies on to take the topmost hit.
    std::stable_sort(kids.begin(), kids.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    return kids;
}

// Whether a person could see the item's centre: shown, not transparent, inside every
// clipping ancestor and inside the window.
bool seen(QQuickItem *item)
{
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    double opacity = 1;
    for (QQuickItem *p = item; p; p = p->parentItem()) {
        // Opacity multiplies down the tree, so two nested items at 0.2 give 0.04, which falls
        // under the 0.05 limit although neither does alone.
        opacity *= p->opacity();
        if (p != item && p->clip()) {
            const QRectF box = p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
            if (!box.contains(centre))
                return false;
        }
    }
    if (opacity < 0.05)
        return false;
    const QQuickWindow *w = item->window();
    return w && QRectF(0, 0, w->width(), w->height()).contains(centre);
}

QString shownText(QQuickItem *item, const QString &key)
{
    if (key.startsWith(QStringLiteral("svg:"))) {
        const QString name = item->property("svgName").toString();
        return name.isEmpty() ? item->property("svgImg").toString() : name;
    }
    if (key.startsWith(QStringLiteral("name:")))
        return item->objectName();
    QString t = item->property("text").toString();
    if (t.isEmpty())
        t = item->property("placeholderText").toString();
    return t;
}

QString bare(const QString &key)
{
    for (const QString prefix : {QStringLiteral("svg:"), QStringLiteral("name:")})
        if (key.startsWith(prefix))
            return key.mid(prefix.size());
    return key;
}

void walk(QQuickItem *item, const std::function<void(QQuickItem *)> &visit)
{
    // Leaving here skips the whole subtree, which loses nothing, as Qt Quick counts the children
    // of an invisible item as invisible too.
    if (!item->isVisible())
        return;
    visit(item);
    for (QQuickItem *kid : paintOrder(item))
        walk(kid, visit);
}

} // namespace

// Keeps a reference, not a copy, so a navigator filled in later is still found; the stores must
// outlive the probe.
DebugProbe::DebugProbe(const AppStores &stores, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
{
}

bool DebugProbe::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.registerService(serviceName)
        || !bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)) {
        std::fprintf(stderr, "wavenest: the probe could not take %s on the session bus\n", qPrintable(serviceName));
        return false;
    }
    return true;
}

QQuickWindow *DebugProbe::mainWindow() const
{
    QQuickWindow *best = nullptr;
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        auto *q = qobject_cast<QQuickWindow *>(w);
        // Compares areas, so a 960x540 window wins over a smaller popup; on a tie the first one
        // listed stays.
        if (q && q->isVisible() && (!best || q->width() * q->height() > best->width() * best->height()))
            best = q;
    }
    return best;
}

QList<QRectF> DebugProbe::find(QQuickItem *root, const QString &key, bool part)
{
    QList<QRectF> hits;
    if (!root)
        return hits;
    const QString wanted = bare(key);
    walk(root, [&](QQuickItem *item) {
        const QString t = shownText(item, key);
        // An item without text never matches, so searching for an empty string exactly finds
        // nothing.
        if (t.isEmpty() || !(part ? t.contains(wanted) : t == wanted) || !seen(item))
            return;
        hits << QRectF(item->mapToGlobal(QPointF(0, 0)), QSizeF(item->width(), item->height()));
    });
    return hits;
}

QStringList DebugProbe::texts(QQuickItem *root)
{
    QList<std::pair<QPointF, QString>> found;
    if (root)
        walk(root, [&](QQuickItem *item) {
            const QString t = item->property("text").toString();
            if (!t.isEmpty() && seen(item))
                found.push_back({item->mapToScene(QPointF(0, 0)), t});
        });
    // Rows go by exact scene y, then x: texts at (200,10), (20,10) and (5,40) come out as the
    // second, the first, the third.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return a.first.y() < b.first.y() || (a.first.y() == b.first.y() && a.first.x() < b.first.x());
    });
    QStringList out;
    for (const auto &f : found)
        out << f.second;
    return out;
}

QString DebugProbe::page() const
{
    QString text = m_stores.navigator ? m_stores.navigator->currentRoute() : QString();
    for (MySheet *s : MySheets::get().sheets())
        if (s && !s->isClosed())
            text += u'|' + s->title();
    return text;
}

QList<int> DebugProbe::findIn(const QString &text, bool part) const
{
    QQuickWindow *w = mainWindow();
    const QList<QRectF> hits = find(w ? w->contentItem() : nullptr, text, part);
    if (hits.isEmpty())
        return {};
    // The last hit is the one painted latest; its box is rounded to whole pixels for the integer
    // list.
    const QRect box = hits.last().toRect();
    return {box.x(), box.y(), box.width(), box.height()};
}

QList<int> DebugProbe::find(const QString &text) const
{
    return findIn(text, false);
}

QList<int> DebugProbe::findPart(const QString &text) const
{
    return findIn(text, true);
}

QString DebugProbe::value(const QString &objectName, const QString &property) const
{
    // hidden items too: a value may be kept by an item that shows nothing now
    QQuickWindow *w = mainWindow();
    QString out;
    const std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
        // The search does not stop at a match, so with duplicate names the last item visited
        // decides, even if it lacks the property and yields an empty text.
        if (item->objectName() == objectName)
            out = item->property(property.toUtf8().constData()).toString();
        for (QQuickItem *kid : item->childItems())
            look(kid);
    };
    if (w)
        look(w->contentItem());
    return out;
}

QStringList DebugProbe::texts() const
{
    QQuickWindow *w = mainWindow();
    return texts(w ? w->contentItem() : nullptr);
}

QList<int> DebugProbe::window() const
{
    QQuickWindow *w = mainWindow();
    if (!w)
        return {};
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    return {p.x(), p.y(), w->width(), w->height()};
}
