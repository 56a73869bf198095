/*
 * Connects the engine's video to a view through libmpv's OpenGL render context or through
 * software-drawn frames. The two ways exclude each other: each attach refuses while the other is
 * in use. Both report a new frame by queueing frameReady, and both turn the engine's video on and
 * off through sendSwitches, which moves the work to this object's thread. The OpenGL calls stay on
 * the caller's thread, since they need its context.
 */
#include "manager/video_output.h"

#include "manager/mpv_engine.h"
#include "quillon/util/logger.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace {

// The engine's answer to a video switch is not waited for.
void startSwitch(QCoro::Task<int> task)
{
    detach(std::move(task), "WvnVideoOutput_c");
}

} // namespace

WvnVideoOutput_c::WvnVideoOutput_c(MpvEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    // A direct connection runs release() inside the engine's emit, before the emitter goes on.
    // libmpv requires a render context to be freed before its core is destroyed, and a queued call
    // could come too late for that.
    if (m_engine)
        connect(m_engine, &MpvEngine::aboutToRelease, this, &WvnVideoOutput_c::release, Qt::DirectConnection);
}

WvnVideoOutput_c::~WvnVideoOutput_c()
{
    release();
}

void WvnVideoOutput_c::freeRender()
{
    // The callback carries a raw pointer to this object, so it is cleared before the context is
    // freed. Callers make sure that m_render is set and its GL context is current.
    mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
    mpv_render_context_free(m_render);
    m_render = nullptr;
    if (m_engine)
        m_engine->setRenderAttached(false);
}

void WvnVideoOutput_c::freeSoftware()
{
    m_software.reset();
    // Forgetting the views lets a later attachSoftware start without sizes left from this session.
    m_softwareViews.clear();
    if (m_engine)
        m_engine->setRenderAttached(false);
}

void WvnVideoOutput_c::release()
{
    // Software frames need no GL context, so they go first. Calling release() again is harmless:
    // with nothing attached, both checks fall through.
    if (m_software)
        freeSoftware();
    if (!m_render)
        return;
    // the render context frees GL objects: only ever with its GL context current
    if (!m_access.makeCurrent || !m_access.makeCurrent()) {
        MyLogger(QStringLiteral("WvnVideoOutput_c"))
            .severe(MyLogItem(QStringLiteral("release"), {QStringLiteral("the view's GL context cannot be made current")}));
        return;
    }
    freeRender();
    if (m_access.doneCurrent)
        m_access.doneCurrent();
}

bool WvnVideoOutput_c::attach(GetProcAddress getProcAddress, void *ctx, GlContextAccess access)
{
    // A repeated attach keeps the existing context and its access; the new arguments are ignored.
    if (m_render)
        return true;
    if (!m_engine || !m_engine->isValid() || !getProcAddress || m_software)
        return false;
    // no GPU decoding interop without a GPU to share it with
    mpv_set_property_string(m_engine->handle(), "gpu-hwdec-interop", "no");
    mpv_opengl_init_params gl{getProcAddress, ctx};
    int advanced = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (const int rc = mpv_render_context_create(&m_render, m_engine->handle(), params); rc < 0) {
        MyLogger(QStringLiteral("WvnVideoOutput_c"))
            .severe(MyLogItem(QStringLiteral("attach"), {QString::fromUtf8(mpv_error_string(rc))}));
        // isAttached() and the early returns test this pointer, so a failed creation has to leave
        // it null.
        m_render = nullptr;
        return false;
    }
    m_access = std::move(access);
    m_engine->setRenderAttached(true);
    mpv_render_context_set_update_callback(
        m_render,
        [](void *self) {
            // any thread: only queue the notice
            auto *out = static_cast<WvnVideoOutput_c *>(self);
            QMetaObject::invokeMethod(out, &WvnVideoOutput_c::frameReady, Qt::QueuedConnection);
        },
        this);
    // decoding follows the audio store's hardware-decoding setting
    sendSwitches({{QStringLiteral("vo"), QStringLiteral("libmpv")}, {QStringLiteral("vid"), QStringLiteral("auto")}});
    return true;
}

void WvnVideoOutput_c::render(int fbo, int width, int height, bool flipY)
{
    if (!m_render)
        return;
    mpv_opengl_fbo target{fbo, width, height, 0};
    int flip = flipY ? 1 : 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(m_render, params);
}

void WvnVideoOutput_c::detach()
{
    if (!m_render)
        return;
    // The reverse of attach: the video track is dropped before the output is switched away. The
    // switches are started or queued here, not waited for.
    sendSwitches({{QStringLiteral("vid"), QStringLiteral("no")}, {QStringLiteral("vo"), QStringLiteral("null")}});
    freeRender();
}

bool WvnVideoOutput_c::attachSoftware(const void *view)
{
    if (!m_software) {
        if (!m_engine || !m_engine->isValid() || m_render)
            return false;
        QString error;
        m_software = SoftwareVideoFrames::create(
            m_engine->handle(),
            [this] {
                // the drawing thread: only queue the notice (the frames stop before this object goes)
                QMetaObject::invokeMethod(this, &WvnVideoOutput_c::frameReady, Qt::QueuedConnection);
            },
            &error);
        if (!m_software) {
            MyLogger(QStringLiteral("WvnVideoOutput_c")).severe(MyLogItem(QStringLiteral("attachSoftware"), {error}));
            return false;
        }
        m_engine->setRenderAttached(true);
        sendSwitches({{QStringLiteral("vo"), QStringLiteral("libmpv")}, {QStringLiteral("vid"), QStringLiteral("auto")}});
    }
    // The view pointer serves as a map key and is never dereferenced. A new view starts with an
    // empty size and so counts as hidden, while a view that attaches again keeps the size it had.
    m_softwareViews.try_emplace(view, QSize());
    return true;
}

void WvnVideoOutput_c::detachSoftware(const void *view)
{
    // An unknown view, or one detached twice, must not reach the code below, which could otherwise
    // turn the video off.
    if (!m_software || m_softwareViews.erase(view) == 0)
        return;
    if (!m_softwareViews.empty()) {
        // The departed view may have been the largest, so the drawing size is worked out again
        // from those that remain.
        followSoftwareSizes();
        return;
    }
    sendSwitches({{QStringLiteral("vid"), QStringLiteral("no")}, {QStringLiteral("vo"), QStringLiteral("null")}});
    freeSoftware();
}

void WvnVideoOutput_c::setSoftwareSize(const void *view, QSize size)
{
    if (!m_software)
        return;
    if (auto it = m_softwareViews.find(view); it != m_softwareViews.end())
        it->second = size;
    followSoftwareSizes();
}

void WvnVideoOutput_c::followSoftwareSizes()
{
    // Sizes are compared by area, not width: 800x1200 (960,000 pixels) wins over 1280x720
    // (921,600). The product is taken in qint64 so large sizes cannot overflow int. With every
    // view hidden the result stays 0x0.
    QSize largest(0, 0);
    for (const auto &[v, s] : m_softwareViews)
        if (!s.isEmpty() && qint64(s.width()) * s.height() > qint64(largest.width()) * largest.height())
            largest = s;
    m_software->setSize(largest);
}

SoftwareVideoFrames::Frame WvnVideoOutput_c::softwareFrame() const
{
    return m_software ? m_software->latest() : SoftwareVideoFrames::Frame{};
}

QSize WvnVideoOutput_c::softwareSize() const
{
    return m_software ? m_software->size() : QSize();
}

void WvnVideoOutput_c::sendSwitches(QList<std::pair<QString, QString>> properties)
{
    // the engine's requests belong to this object's thread; a view's render thread
    // (where attach and detach run) hands them over in order
    auto send = [engine = QPointer<MpvEngine>(m_engine), properties] {
        // A queued call can run after the engine has been destroyed; the QPointer is null by then
        // and the switches are dropped.
        if (!engine || !engine->isValid())
            return;
        for (const auto &[name, value] : properties)
            startSwitch(engine->setProperty(name, value));
    };
    // Posted calls to one receiver run in the order they were queued, so an attach followed by a
    // detach from a render thread reaches the engine in that order.
    if (QThread::currentThread() == thread())
        send();
    else
        QMetaObject::invokeMethod(this, std::move(send), Qt::QueuedConnection);
}
