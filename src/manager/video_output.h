#pragma once

#include "manager/software_video_frames.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>

struct mpv_render_context;
class MpvEngine;

// The engine's picture for a view. A view that has an OpenGL context attaches it,
// renders each frame into its framebuffer and detaches before its context goes. A
// view drawn without a GPU attaches the software way instead: the engine draws each
// frame into an image on a thread of its own, and the view shows the latest.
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
    bool isAttached() const { return m_render != nullptr || m_software != nullptr; }

    // The software way, on this object's thread. The first view makes the context and
    // turns the engine's video on; the last to detach turns it off. False when the
    // engine is missing, refuses, or draws through OpenGL.
    bool attachSoftware(const void *view);
    void detachSoftware(const void *view);
    // The pixels `view` shows the picture in; empty while it is hidden. Frames are
    // drawn at the largest size shown, and taken undrawn while none is.
    void setSoftwareSize(const void *view, QSize size);
    // The latest frame drawn the software way (any thread; none when not attached so).
    SoftwareVideoFrames::Frame softwareFrame() const;
    // The size frames are drawn at now.
    QSize softwareSize() const;

signals:
    // A new frame is due; queued to the object's thread.
    void frameReady();

private:
    void freeRender();
    void freeSoftware();
    void followSoftwareSizes();
    // Sets the engine's properties on this object's thread, in order.
    void sendSwitches(QList<std::pair<QString, QString>> properties);

    MpvEngine *m_engine;
    mpv_render_context *m_render = nullptr;
    GlContextAccess m_access;
    std::unique_ptr<SoftwareVideoFrames> m_software;
    std::map<const void *, QSize> m_softwareViews;
};
