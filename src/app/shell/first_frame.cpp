#include "app/shell/first_frame.h"

#include <QCoreApplication>
#include <QEvent>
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
                FirstFrame::reportOn(window, m_exitAfter, [window] { return FirstFrame::showsPage(window); });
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
    if (!window->findChild<QObject *>(QStringLiteral("pageStackLoader")))
        return true;
    const QObject *stack = window->findChild<QObject *>(QStringLiteral("pageStack"));
    return stack && stack->property("depth").toInt() > 0;
}

void FirstFrame::afterFrameShowing(QQuickWindow *window, std::function<bool()> shows, QObject *context,
                                   std::function<void()> then)
{
    struct State {
        std::atomic<bool> synced{false};
        std::atomic<bool> swapped{false};
        QMetaObject::Connection sync, swap;
    };
    auto state = std::make_shared<State>();
    // with the scene's thread blocked, as the scene is copied for the frame
    state->sync = QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [state, shows = std::move(shows)] {
        if (!state->synced.load() && shows())
            state->synced = true;
    }, Qt::DirectConnection);
    // frameSwapped comes from the render thread where there is one
    state->swap = QObject::connect(window, &QQuickWindow::frameSwapped, window,
                                   [state, context = QPointer<QObject>(context), then = std::move(then)] {
        if (!state->synced.load() || state->swapped.exchange(true))
            return;
        QObject *target = context.data();
        if (!target) // gone: there is nobody to tell
            return;
        QMetaObject::invokeMethod(target, [state, then] {
            QObject::disconnect(state->sync);
            QObject::disconnect(state->swap);
            then();
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
}

void FirstFrame::installIfAsked()
{
    if (!qEnvironmentVariableIsSet("WAVENEST_FIRST_FRAME"))
        return;
    auto *filter = new FirstExposeFilter(qgetenv("WAVENEST_FIRST_FRAME") == "exit");
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}
