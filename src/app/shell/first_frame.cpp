/*
 * Finds the first frame in which a Qt Quick window shows real content and acts on it once, by
 * printing the benchmark line or by calling back. An application-wide event filter waits for the
 * first expose of a Qt Quick window and hands that window to the reporting code together with the
 * content check. The checks look up the page stack by its object name and read its properties by
 * name, so they depend on the names used in QML. Two window signals work as a pair: the
 * synchronising one decides whether a frame counts, and the swap that follows acts on it.
 */
#include "app/shell/first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QPointer>

namespace {

class FirstExposeFilter : public QObject {
public:
    explicit FirstExposeFilter(bool exitAfter)
        : m_exitAfter(exitAfter)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose)
            if (auto *window = qobject_cast<QQuickWindow *>(watched)) {
                // the main window counts from its first frame with a page on its stack;
                // another window (the error view) from its first frame
                FirstFrame::reportOn(window, m_exitAfter, [window] { return FirstFrame::showsContent(window); });
                // One window is reported per run: once the filter is gone, a window exposed later
                // goes unnoticed. Exposes of objects that are not Qt Quick windows leave the
                // filter in place.
                QCoreApplication::instance()->removeEventFilter(this);
            }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_exitAfter;
};

} // namespace

bool FirstFrame::showsPage(const QQuickWindow *window)
{
    const QObject *stack = window->findChild<QObject *>(QStringLiteral("pageStack"));
    // A window without a page stack counts as showing its page; with a stack, depth 0 does not
    // count and depth 1 does.
    return !stack || stack->property("depth").toInt() > 0;
}

bool FirstFrame::showsContent(const QQuickWindow *window)
{
    if (!showsPage(window))
        return false;
    const QObject *stack = window->findChild<QObject *>(QStringLiteral("pageStack"));
    const QObject *top = stack ? stack->property("currentItem").value<QObject *>() : nullptr;
    const QVariant shown = top ? top->property("contentShown") : QVariant();
    // A page that lacks the property gives an invalid variant and counts as ready at once; one
    // that has it holds the frame back until it turns true.
    return !shown.isValid() || shown.toBool();
}

void FirstFrame::afterFrameShowing(QQuickWindow *window, std::function<bool()> shows, QObject *context,
                                   std::function<void()> then)
{
    // Shared by the two signal handlers and the destroyed handler, so whichever ends the wait can
    // drop both connections.
    struct Connections {
        QMetaObject::Connection sync, swap;
        void drop() const
        {
            QObject::disconnect(sync);
            QObject::disconnect(swap);
        }
    };
    auto connections = std::make_shared<Connections>();
    const auto synced = syncedWhen(window, std::move(shows), &connections->sync);
    auto swapped = std::make_shared<std::atomic<bool>>(false);
    // frameSwapped comes from the render thread where there is one
    connections->swap = QObject::connect(window, &QQuickWindow::frameSwapped, window,
                                         [synced, swapped, connections, context = QPointer<QObject>(context),
                                          then = std::move(then)] {
        // The connections are dropped later, on the context's thread, so more frames may swap
        // meanwhile; the exchange lets just the first of them through.
        if (!synced->load() || swapped->exchange(true))
            return;
        QObject *target = context.data();
        if (!target) // gone: there is nobody to tell
            return;
        // Queued because this handler may run on the render thread; Qt discards the call if the
        // target is destroyed before it is delivered.
        QMetaObject::invokeMethod(target, [connections, then] {
            connections->drop();
            then();
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    // a receiver gone before the frame leaves nothing watching the window's frames
    QObject::connect(context, &QObject::destroyed, window, [connections] { connections->drop(); });
}

void FirstFrame::installIfAsked()
{
    if (!qEnvironmentVariableIsSet("WAVENEST_FIRST_FRAME"))
        return;
    auto *filter = new FirstExposeFilter(qgetenv("WAVENEST_FIRST_FRAME") == "exit");
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}
