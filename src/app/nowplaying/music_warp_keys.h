#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>

#include <QQuickWindow>

// What a key does on the now-playing page.
enum class MusicWarpKey_e {
    None,
    PagePrev,
    SeekBack,
    PageNext,
    SeekForward,
    PlayOrPause,
    PrevSong,
    NextSong,
    ShiftImmersion,
    Back,
    SwitchTheme,
    FullScreenVideo,
};

// The page's keys: the held keys of its window while the page is shown, and the table
// of what they do (the first held key of the table wins).
class MusicWarpKeys final : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
public:
    // Runs a key going down over the held keys; true when the page took it.
    using KeyDown = std::function<bool(int key, Qt::KeyboardModifiers modifiers)>;
    explicit MusicWarpKeys(KeyDown keyDown, QObject *parent = nullptr);

    static MusicWarpKey_e keyAction(const QSet<int> &held, bool control, bool isVideo);
    void press(int key) { m_held.insert(key); }
    const QSet<int> &held() const { return m_held; }
    // The page's window: its key events feed the held keys while the page is shown.
    Q_INVOKABLE void attachWindow(QQuickWindow *window);
    Q_INVOKABLE void detachWindow(QQuickWindow *window);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    KeyDown m_keyDown;
    QSet<int> m_held;
    QPointer<QQuickWindow> m_window;
};
