#include "manager/software_video_frames.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <cstdlib>

namespace {

// mpv's converters are fastest with 64-byte aligned lines
constexpr int kAlign = 64;

QImage alignedImage(QSize size)
{
    const qsizetype stride = (qsizetype(size.width()) * 4 + kAlign - 1) / kAlign * kAlign;
    void *data = std::aligned_alloc(kAlign, size_t(stride) * size.height());
    if (!data)
        return QImage();
    return QImage(static_cast<uchar *>(data), size.width(), size.height(), stride, QImage::Format_RGB32,
                  [](void *p) { std::free(p); }, data);
}

} // namespace

std::unique_ptr<SoftwareVideoFrames> SoftwareVideoFrames::create(mpv_handle *engine, std::function<void()> onFrame,
                                                                 QString *error)
{
    mpv_render_context *context = nullptr;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (const int rc = mpv_render_context_create(&context, engine, params); rc < 0) {
        if (error)
            *error = QString::fromUtf8(mpv_error_string(rc));
        return nullptr;
    }
    return std::unique_ptr<SoftwareVideoFrames>(new SoftwareVideoFrames(context, std::move(onFrame)));
}

SoftwareVideoFrames::SoftwareVideoFrames(mpv_render_context *context, std::function<void()> onFrame)
    : m_context(context)
    , m_onFrame(std::move(onFrame))
{
    m_thread = std::thread([this] { run(); });
    mpv_render_context_set_update_callback(
        m_context,
        [](void *self) {
            // the engine's thread: no mpv call here, only the wake-up
            auto *frames = static_cast<SoftwareVideoFrames *>(self);
            {
                std::lock_guard lock(frames->m_lock);
                frames->m_due = true;
            }
            frames->m_wake.notify_one();
        },
        this);
}

SoftwareVideoFrames::~SoftwareVideoFrames()
{
    mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    mpv_render_context_free(m_context);
}

void SoftwareVideoFrames::setSize(QSize size)
{
    {
        std::lock_guard lock(m_lock);
        if (size == m_size)
            return;
        m_size = size;
        // the frame shown is drawn again at the new size
        m_due = true;
    }
    m_wake.notify_one();
}

QSize SoftwareVideoFrames::size() const
{
    std::lock_guard lock(m_lock);
    return m_size;
}

SoftwareVideoFrames::Frame SoftwareVideoFrames::latest() const
{
    std::lock_guard lock(m_lock);
    return m_latest;
}

void SoftwareVideoFrames::run()
{
    QSize drawnAt; // the size of the last frame drawn; none before the first
    for (;;) {
        QSize size;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_due || m_stop; });
            if (m_stop)
                return;
            m_due = false;
            size = m_size;
        }
        const uint64_t flags = mpv_render_context_update(m_context);
        // a new size draws the frame shown again
        if ((flags & MPV_RENDER_UPDATE_FRAME) || (drawnAt.isValid() && size != drawnAt && !size.isEmpty())) {
            if (draw(size))
                drawnAt = size;
        }
    }
}

bool SoftwareVideoFrames::draw(QSize size)
{
    // a frame nobody shows is still taken, small, so the engine does not wait for it
    const bool shown = !size.isEmpty();
    const QSize target = shown ? size : QSize(16, 16);
    if (m_spare.size() != target || !m_spare.isDetached())
        m_spare = alignedImage(target);
    if (m_spare.isNull())
        return false;
    int sizeParam[2] = {target.width(), target.height()};
    size_t stride = size_t(m_spare.bytesPerLine());
    char format[] = "bgr0";
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, sizeParam},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, m_spare.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(m_context, params) < 0 || !shown)
        return false;
    // the fourth byte is left undefined; the image says opaque
    for (int y = 0; y < target.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(m_spare.scanLine(y));
        for (int x = 0; x < target.width(); ++x)
            line[x] |= 0xff000000u;
    }
    {
        std::lock_guard lock(m_lock);
        // the frame before comes back as the spare, drawn into again once no view holds it
        std::swap(m_latest.image, m_spare);
        ++m_latest.serial;
    }
    if (m_onFrame)
        m_onFrame();
    return true;
}
