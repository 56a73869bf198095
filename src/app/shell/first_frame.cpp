#include "app/shell/first_frame.h"

#include <QCoreApplication>
#include <QEvent>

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
                FirstFrame::reportOn(window, m_exitAfter, [window] {
                    if (!window->findChild<QObject *>(QStringLiteral("pageStackLoader")))
                        return true;
                    const QObject *stack = window->findChild<QObject *>(QStringLiteral("pageStack"));
                    return stack && stack->property("depth").toInt() > 0;
                });
                QCoreApplication::instance()->removeEventFilter(this);
            }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_exitAfter;
};

} // namespace

void FirstFrame::installIfAsked()
{
    if (!qEnvironmentVariableIsSet("WAVENEST_FIRST_FRAME"))
        return;
    auto *filter = new FirstExposeFilter(qgetenv("WAVENEST_FIRST_FRAME") == "exit");
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}
