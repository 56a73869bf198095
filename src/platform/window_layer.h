#pragma once

#include <QPointer>
#include <QSize>
#include <QWindow>


// What the program asks of its top-level window: the window manager's part of
// showing, hiding, stacking and moving it. Views and stores reach the window only
// through this, so tests can record what was asked.
class IWindowLayer {
public:
    virtual ~IWindowLayer() = default;

    virtual void show() = 0;       // restores a minimised window first
    virtual void hide() = 0;
    virtual void focus() = 0;      // raises and activates
    virtual void minimize() = 0;
    virtual void maximize() = 0;
    virtual void restore() = 0;    // back from minimised, maximised or full screen
    virtual bool isVisible() const = 0;
    virtual bool isMinimized() const = 0;
    virtual bool isMaximized() const = 0;
    virtual void setAlwaysOnTop(bool on) = 0;
    virtual bool isAlwaysOnTop() const = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual bool isFullScreen() const = 0;
    // Hands a drag of the program's own title bar to the window manager; false when it cannot.
    virtual bool startDrag() = 0;
    // Without the system's title bar and frame (the program draws its own).
    virtual void setFrameless(bool on) = 0;
    virtual bool isFrameless() const = 0;
    // The size in device-independent pixels, centred on the window's screen.
    virtual void setSizeCentered(QSize size) = 0;
};

// The window layer of a QWindow (the QML root window).
class QWindowLayer final : public IWindowLayer {
public:
    explicit QWindowLayer(QWindow *window);

    void show() override;
    void hide() override;
    void focus() override;
    void minimize() override;
    void maximize() override;
    void restore() override;
    bool isVisible() const override;
    bool isMinimized() const override;
    bool isMaximized() const override;
    void setAlwaysOnTop(bool on) override;
    bool isAlwaysOnTop() const override;
    void setFullScreen(bool on) override;
    bool isFullScreen() const override;
    bool startDrag() override;
    void setFrameless(bool on) override;
    bool isFrameless() const override;
    void setSizeCentered(QSize size) override;

    QWindow *window() const { return m_window; }

private:
    QPointer<QWindow> m_window;
};
