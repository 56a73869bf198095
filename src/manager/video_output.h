#pragma once

#include <QObject>

struct mpv_render_context;
class MpvEngine;

// The engine's picture for a view. A view that has an OpenGL context attaches it,
// renders each frame into its framebuffer and detaches before its context goes.
class WvnVideoOutput_c : public QObject {
    Q_OBJECT
public:
    using GetProcAddress = void *(*)(void *ctx, const char *name);

    explicit WvnVideoOutput_c(MpvEngine *engine, QObject *parent = nullptr);
    ~WvnVideoOutput_c() override;

    // With the view's context current: makes the render context and turns the engine's
    // video on. False when the engine or the GL functions are missing.
    bool attach(GetProcAddress getProcAddress, void *ctx);
    // With the same context current: draws the latest frame into the framebuffer.
    void render(int fbo, int width, int height, bool flipY = false);
    // With the same context current: turns the video off again and frees the context.
    void detach();
    bool isAttached() const { return m_render != nullptr; }

signals:
    // A new frame is due; queued to the object's thread.
    void frameReady();

private:
    MpvEngine *m_engine;
    mpv_render_context *m_render = nullptr;
};
