/*
 * Draws the player's video into a Qt Quick scene, by one of two ways that the window's graphics
 * API decides. With OpenGL, a renderer on the render thread attaches to the video output and draws
 * into a framebuffer object; with the software API, the item itself attaches on its own thread and
 * each new frame becomes a texture. Other APIs get no node. In both ways the output's frameReady
 * asks for a repaint, and a shared atomic counter brings the number of drawn frames back to the
 * item.
 */
#include "app/nowplaying/video_surface.h"

#include "app/nowplaying/full_screen_video.h"
#include "manager/audio_player.h"
#include "manager/video_output.h"
#include "quillon/util/async.h"
#include "store/playback/audio_store.h"

#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QThread>

#include <atomic>
#include <map>
#include <memory>

namespace {

// When set, it wins over the store's player in output(). The QPointer clears itself if the output
// is deleted, and output() then falls back to the player.
QPointer<WvnVideoOutput_c> g_testOutput;

// Views of one output share its render context: attached by the first, let go by the last.
QMutex g_attachLock;
std::map<const WvnVideoOutput_c *, int> g_attachCount;

// The ctx is the QOpenGLContext that attach() hands over with this function; the output looks up
// its GL functions through it.
void *videoProcAddress(void *ctx, const char *name)
{
    return reinterpret_cast<void *>(static_cast<QOpenGLContext *>(ctx)->getProcAddress(name));
}

// An item without a window yields Unknown, which backendFor() turns into None.
QSGRendererInterface::GraphicsApi apiOf(const QQuickWindow *window)
{
    const QSGRendererInterface *r = window ? window->rendererInterface() : nullptr;
    return r ? r->graphicsApi() : QSGRendererInterface::Unknown;
}

// The latest software frame, as a texture the node owns.
class VideoFrameNode final : public QSGNode {
public:
    explicit VideoFrameNode(QSGImageNode *image) : m_image(image)
    {
        // The texture belongs to m_texture. If the image node owned it as well, it would be
        // deleted twice.
        m_image->setOwnsTexture(false);
        m_image->setFiltering(QSGTexture::Linear);
        appendChildNode(m_image);
    }
    void show(QSGTexture *texture)
    {
        // The image node must point at the new texture before reset() deletes the old one, or it
        // would keep a dangling pointer for a moment.
        m_image->setTexture(texture);
        m_texture.reset(texture);
    }
    QSGImageNode *image() const { return m_image; }

private:
    QSGImageNode *m_image; // a child: deleted with this node
    std::unique_ptr<QSGTexture> m_texture;
};

} // namespace

// Lives on the render thread; its GL context is current in each of its calls.
class WvnVideoRenderer final : public QQuickFramebufferObject::Renderer {
public:
    explicit WvnVideoRenderer(std::shared_ptr<std::atomic<int>> drawn) : m_drawn(std::move(drawn)) {}

    ~WvnVideoRenderer() override
    {
        if (!m_attached)
            return;
        QMutexLocker lock(&g_attachLock);
        // With two views on one output the count goes from 2 to 1 and the context stays for the
        // other view; from 1 to 0 the entry goes and the output is detached.
        if (--g_attachCount[m_attachedTo] > 0)
            return;
        g_attachCount.erase(m_attachedTo);
        if (m_output)
            m_output->detach();
    }

    void synchronize(QQuickFramebufferObject *item) override
    {
        // the GUI thread waits here: the output can be read safely
        if (!m_output)
            m_output = static_cast<WvnVideoSurface *>(item)->output();
    }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        // Tried here and again in render(), because the output may turn up after the framebuffer
        // was made. Once attached, further calls return at once.
        attach();
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        return new QOpenGLFramebufferObject(size, format);
    }

    void render() override
    {
        attach();
        QOpenGLFramebufferObject *fbo = framebufferObject();
        if (!m_attached || !m_output || !fbo)
            return;
        m_output->render(int(fbo->handle()), fbo->width(), fbo->height());
        // The output's drawing changes GL state behind the scene graph's back; without the reset,
        // the items drawn next could come out wrong.
        QQuickOpenGLUtils::resetOpenGLState();
        m_drawn->fetch_add(1, std::memory_order_relaxed);
    }

private:
    void attach()
    {
        if (m_attached || !m_output)
            return;
        QOpenGLContext *gl = QOpenGLContext::currentContext();
        if (!gl)
            return;
        QMutexLocker lock(&g_attachLock);
        // Looking up a new output inserts a count of 0. The lock stays held through the attach
        // below, so a second view can't also see 0 and attach twice.
        int &count = g_attachCount[m_output.data()];
        if (count == 0) {
            // the context is the scene graph's: it can only be current here, on its thread
            WvnVideoOutput_c::GlContextAccess access{[gl] { return QOpenGLContext::currentContext() == gl; }, [] {}};
            if (!m_output->attach(&videoProcAddress, gl, std::move(access))) {
                // Erasing the entry leaves `count` dangling, so this path must return before the
                // increment below.
                g_attachCount.erase(m_output.data());
                m_output = nullptr; // no picture from this one; the fill shows
                return;
            }
        }
        ++count;
        m_attached = true;
        m_attachedTo = m_output.data();
    }

    // Shared with the item, since the renderer dies on the render thread and may outlive it.
    std::shared_ptr<std::atomic<int>> m_drawn;
    QPointer<WvnVideoOutput_c> m_output;
    // Kept raw as the map's key and never dereferenced: m_output may already have cleared itself
    // when the destructor needs the key.
    const WvnVideoOutput_c *m_attachedTo = nullptr;
    bool m_attached = false;
};

WvnVideoSurface::WvnVideoSurface(QQuickItem *parent)
    : QQuickFramebufferObject(parent), m_drawn(std::make_shared<std::atomic<int>>(0))
{
    follow();
}

WvnVideoSurface::~WvnVideoSurface()
{
    // The output knows this view by its pointer, so it has to let go while the view still exists.
    detachSoftware();
}

WvnVideoSurface::Backend WvnVideoSurface::backendFor(QSGRendererInterface::GraphicsApi api)
{
    switch (api) {
    case QSGRendererInterface::OpenGL:
        return Backend::OpenGL;
    case QSGRendererInterface::Software:
        return Backend::Software;
    default:
        return Backend::None;
    }
}

WvnVideoOutput_c *WvnVideoSurface::output() const
{
    if (g_testOutput)
        return g_testOutput;
    return m_audio && m_audio->player ? m_audio->player->videoCtrl() : nullptr;
}

AudioStore *WvnVideoSurface::audio() const
{
    return m_audio.data();
}

void WvnVideoSurface::setAudio(AudioStore *audio)
{
    if (audio == m_audio)
        return;
    m_audio = audio;
    emit audioChanged();
    follow();
}

void WvnVideoSurface::setOutputForTests(WvnVideoOutput_c *output)
{
    g_testOutput = output;
}

QQuickFramebufferObject::Renderer *WvnVideoSurface::createRenderer() const
{
    return new WvnVideoRenderer(m_drawn);
}

QSGNode *WvnVideoSurface::updatePaintNode(QSGNode *node, UpdatePaintNodeData *data)
{
    // the window's graphics API never changes: the node is always of the same way
    switch (backendFor(apiOf(window()))) {
    case Backend::OpenGL:
        return QQuickFramebufferObject::updatePaintNode(node, data);
    case Backend::Software:
        return softwareNode(node);
    case Backend::None:
        break;
    }
    // Qt leaves the old node to the item when null is returned, so it is deleted here.
    delete node;
    return nullptr;
}

QSGNode *WvnVideoSurface::softwareNode(QSGNode *node)
{
    // the item's thread waits here (or this is it); an engine that went took the context
    if (m_software && !m_software->isAttached())
        m_software = nullptr;
    if (!m_software) {
        if (!m_softwareAsked) {
            // Set before the call is queued, so that repaints in the meantime don't queue more.
            // Attaching waits for the item's own thread, as this code may run on the render
            // thread.
            m_softwareAsked = true;
            QMetaObject::invokeMethod(this, &WvnVideoSurface::attachSoftware, Qt::QueuedConnection);
        }
        delete node;
        return nullptr;
    }
    const SoftwareVideoFrames::Frame frame = m_software->softwareFrame();
    if (frame.image.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    auto *n = static_cast<VideoFrameNode *>(node);
    if (!n) {
        n = new VideoFrameNode(window()->createImageNode());
        // A new node has no texture yet; the serial remembered from an earlier node must not hold
        // back its first upload.
        m_shownSerial = 0;
    }
    // A repaint without a new frame, such as after a resize, only updates the rectangle: serial 7
    // after 7 uploads nothing, 8 after 7 makes a texture and counts one more.
    if (frame.serial != m_shownSerial) {
        n->show(window()->createTextureFromImage(frame.image));
        m_shownSerial = frame.serial;
        m_drawn->fetch_add(1, std::memory_order_relaxed);
    }
    n->image()->setRect(boundingRect());
    return n;
}

void WvnVideoSurface::attachSoftware()
{
    WvnVideoOutput_c *out = output();
    if (m_software || !window() || !out)
        return;
    if (!out->attachSoftware(this))
        return; // not asked again: the fill shows
    m_software = out;
    // Cleared on success, so that softwareNode() can ask again if the output later loses its
    // context.
    m_softwareAsked = false;
    sendSoftwareSize();
    update();
}

void WvnVideoSurface::detachSoftware()
{
    m_softwareAsked = false;
    if (!m_software)
        return;
    m_software->detachSoftware(this);
    m_software = nullptr;
}

void WvnVideoSurface::sendSoftwareSize()
{
    if (!m_software)
        return;
    // frames drop while the picture is hidden
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Device pixels, not item units: a 640 by 360 item at a ratio of 1.5 asks for 960 by 540. A
    // hidden item sends an invalid size.
    const QSize pixels = isVisible() ? QSizeF(width() * dpr, height() * dpr).toSize() : QSize();
    m_software->setSoftwareSize(this, pixels);
}

void WvnVideoSurface::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickFramebufferObject::geometryChange(newGeometry, oldGeometry);
    // A mere move leaves the picture's pixel size as it was, so nothing is sent.
    if (newGeometry.size() != oldGeometry.size())
        sendSoftwareSize();
}

void WvnVideoSurface::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickFramebufferObject::itemChange(change, value);
    if (change == ItemSceneChange) {
        // a new window asks again from its first frame
        detachSoftware();
        follow();
    }
    if (change == ItemVisibleHasChanged)
        sendSoftwareSize();
}

// Each link is remade only when its own source changed, so repeated calls never connect twice. The
// fit is applied again on every call with a window, even when both sources are the same.
void WvnVideoSurface::follow()
{
    WvnVideoOutput_c *out = output();
    if (out != m_followed) {
        disconnect(m_frames);
        m_followed = out;
        if (out)
            m_frames = connect(out, &WvnVideoOutput_c::frameReady, this, &WvnVideoSurface::frameDrawn);
    }
    AudioStore *a = m_audio.data();
    if (a != m_fitStore) {
        disconnect(m_fitLink);
        m_fitStore = a;
        if (a)
            m_fitLink = connect(a, &AudioStore::videoConfigChanged, this, &WvnVideoSurface::applyFit);
    }
    if (window())
        applyFit();
}

void WvnVideoSurface::applyFit()
{
    const AudioStore *a = m_audio.data();
    if (!a || !a->player || !window())
        return;
    for (const auto &[name, value] : FullScreenVideo::fitProperties(a->videoConfig.value().fit))
        detach(a->player->setMKPlayerProperty(name, value), "WvnVideoSurface.fit");
}

void WvnVideoSurface::frameDrawn()
{
    update();
    // update() only schedules a paint, so this count covers earlier paints; a frame's drawing is
    // usually announced when the next one arrives. Relaxed order is enough, as no other data
    // depends on the counter.
    const int drawn = m_drawn->load(std::memory_order_relaxed);
    if (drawn != m_framesDrawn) {
        m_framesDrawn = drawn;
        emit framesDrawnChanged();
    }
}
