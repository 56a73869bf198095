/*
 * Carries out window requests on a QWindow held through a QPointer, which turns null when the
 * window is destroyed; from then on commands do nothing and queries answer false. No state is
 * stored here: each query reads the window, so changes made through the window manager show up
 * too.
 */
#include "platform/window_layer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

QWindowLayer::QWindowLayer(QWindow *window)
    : m_window(window)
{
}

void QWindowLayer::show()
{
    if (!m_window)
        return;
    // Only the minimised bit is cleared, so a window that is both minimised and maximised comes
    // back maximised, which showNormal would not do.
    if (m_window->windowState() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
}

void QWindowLayer::hide()
{
    if (m_window)
        m_window->hide();
}

void QWindowLayer::focus()
{
    if (!m_window)
        return;
    // Raising changes the stacking only; keyboard focus is a separate request, which the window
    // manager may refuse.
    m_window->raise();
    m_window->requestActivate();
}

void QWindowLayer::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

void QWindowLayer::maximize()
{
    if (m_window)
        m_window->showMaximized();
}

void QWindowLayer::restore()
{
    if (m_window)
        m_window->showNormal();
}

bool QWindowLayer::isVisible() const
{
    return m_window && m_window->isVisible();
}

bool QWindowLayer::isMinimized() const
{
    return m_window && (m_window->windowStates() & Qt::WindowMinimized);
}

bool QWindowLayer::isMaximized() const
{
    return m_window && (m_window->windowStates() & Qt::WindowMaximized);
}

void QWindowLayer::setAlwaysOnTop(bool on)
{
    if (!m_window)
        return;
    const bool visible = m_window->isVisible();
    m_window->setFlag(Qt::WindowStaysOnTopHint, on);
    // changing a flag of a shown window hides it on some platforms
    if (visible && !m_window->isVisible())
        m_window->show();
}

bool QWindowLayer::isAlwaysOnTop() const
{
    return m_window && (m_window->flags() & Qt::WindowStaysOnTopHint);
}

void QWindowLayer::setFullScreen(bool on)
{
    if (!m_window)
        return;
    // Turning it off acts only on a full-screen window; otherwise showNormal would undo a
    // maximised state or show a hidden window.
    if (on)
        m_window->showFullScreen();
    else if (isFullScreen())
        m_window->showNormal();
}

bool QWindowLayer::isFullScreen() const
{
    return m_window && (m_window->windowStates() & Qt::WindowFullScreen);
}

bool QWindowLayer::startDrag()
{
    return m_window && m_window->startSystemMove();
}

void QWindowLayer::setFrameless(bool on)
{
    if (!m_window)
        return;
    // Remembered before the flag changes, so that only a window hidden by the change is shown
    // again and one already hidden stays hidden.
    const bool visible = m_window->isVisible();
    m_window->setFlag(Qt::FramelessWindowHint, on);
    if (visible && !m_window->isVisible())
        m_window->show();
}

bool QWindowLayer::isFrameless() const
{
    return m_window && (m_window->flags() & Qt::FramelessWindowHint);
}

void QWindowLayer::setSizeCentered(QSize size)
{
    if (!m_window)
        return;
    m_window->resize(size);
    QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available area leaves out panels and docks where the platform reports them. With its
    // centre at (960, 540), a 400 by 300 window is placed at (760, 390).
    const QRect area = screen->availableGeometry();
    m_window->setPosition(area.center() - QPoint(size.width() / 2, size.height() / 2));
}
