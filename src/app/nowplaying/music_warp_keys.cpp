/*
 * Tracks which keys are down in one window and passes presses on to the page's callback.
 * attachWindow installs an event filter, which records keys in the held set and forwards a press
 * only when no text field has focus and the page's route is current. keyAction is a separate pure
 * table that turns a held set into one action. The held set belongs to the attached window and is
 * emptied whenever that window changes or loses focus.
 */
#include "app/nowplaying/music_warp_keys.h"

#include "app/shell/route_table.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

MusicWarpKeys::MusicWarpKeys(KeyDown keyDown, QObject *parent)
    : QObject(parent)
    , m_keyDown(std::move(keyDown))
{
}

MusicWarpKey_e MusicWarpKeys::keyAction(const QSet<int> &held, bool control, bool isVideo)
{
    // The order of the tests is the priority: Left and Space held together seek back and do not
    // pause.
    if (held.contains(Qt::Key_Left))
        return control ? MusicWarpKey_e::PagePrev : MusicWarpKey_e::SeekBack;
    if (held.contains(Qt::Key_Right))
        return control ? MusicWarpKey_e::PageNext : MusicWarpKey_e::SeekForward;
    if (held.contains(Qt::Key_Space))
        return MusicWarpKey_e::PlayOrPause;
    if (held.contains(Qt::Key_Up))
        return MusicWarpKey_e::PrevSong;
    if (held.contains(Qt::Key_Down))
        return MusicWarpKey_e::NextSong;
    if (held.contains(Qt::Key_F11))
        return MusicWarpKey_e::ShiftImmersion;
    if (held.contains(Qt::Key_Escape))
        return MusicWarpKey_e::Back;
    if (held.contains(Qt::Key_F12))
        return MusicWarpKey_e::SwitchTheme;
    if (held.contains(Qt::Key_Return) || held.contains(Qt::Key_Enter))
        return isVideo ? MusicWarpKey_e::FullScreenVideo : MusicWarpKey_e::None;
    return MusicWarpKey_e::None;
}

void MusicWarpKeys::attachWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    // Keys held in the old window would otherwise stay down, since their release goes to a filter
    // no longer installed.
    m_held.clear();
    if (window)
        window->installEventFilter(this);
}

void MusicWarpKeys::detachWindow(QQuickWindow *window)
{
    // A late detach from an earlier window must not drop the filter of the one attached since.
    if (!window || m_window != window)
        return;
    window->removeEventFilter(this);
    m_window = nullptr;
    m_held.clear();
}

bool MusicWarpKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Recorded before the checks below, so a key pressed in a text field or under another page
        // still counts as held.
        m_held.insert(key->key());
        // a text field (a sheet's search over the page) keeps its keys
        if (QQuickItem *focus = m_window->activeFocusItem();
            focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit")))
            return false;
        // only while the page is on top: a page opened over it keeps its own keys
        if (WvnRoute_c::currentRoute() != QStringLiteral("/musicWarp"))
            return false;
        // True stops the event here; false lets the window handle the key.
        return m_keyDown(key->key(), key->modifiers());
    }
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        // On some platforms a key kept down sends repeated releases; only the real one ends the
        // hold.
        if (!key->isAutoRepeat())
            m_held.remove(key->key());
        return false;
    }
    case QEvent::FocusOut:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        m_held.clear(); // a release that went to another window is never seen
        return false;
    default:
        return false;
    }
}
