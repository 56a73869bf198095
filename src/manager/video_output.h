#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

struct mpv_render_context;
class MpvEngine;

// The engine's picture for a view. A view that has an OpenGL context attaches it,
// renders each frame into its framebuffer and detaches before its context goes.
class WvnVideoOutput_c : public QObject {
    Q_OBJECT
public:
    using GetProcAddress = void *(*)(void *ctx, const char *name);
    // How the output reaches the view's GL context when it must let go outside a
    // frame (the player or the engine going): makes it current on this thread, or
    // says it cannot; then puts it back.
    struct GlContextAccess {
        std::function<bool()> makeCurrent;
        std::function<void()> doneCurrent;
    };

    explicit WvnVideoOutput_c(MpvEngine *engine, QObject *parent = nullptr);
    ~WvnVideoOutput_c() override;

    // With the view's context current: makes the render context and turns the engine's
    // video on. False when the engine or the GL functions are missing.
    bool attach(GetProcAddress getProcAddress, void *ctx, GlContextAccess access);
    // With the same context current: draws the latest frame into the framebuffer.
    void render(int fbo, int width, int height, bool flipY = false);
    // With the same context current: turns the video off again and frees the context.
    void detach();
    // Outside a frame: frees the render context with its GL context made current
    // through the access given at attach. A context that cannot be made current is
    // kept (and with it the engine's core), never freed without it.
    void release();
    bool isAttached() const { return m_render != nullptr; }

signals:
    // A new frame is due; queued to the object's thread.
    void frameReady();

private:
    void freeRender();
    // Sets the engine's properties on this object's thread, in order.
    void sendSwitches(QList<std::pair<QString, QString>> properties);

    MpvEngine *m_engine;
    mpv_render_context *m_render = nullptr;
    GlContextAccess m_access;
};
