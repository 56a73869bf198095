#pragma once

#include <QImage>
#include <QSize>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct mpv_handle;
struct mpv_render_context;

// The engine's pictures drawn on the CPU, for views without a GPU: a render context of
// the software kind and a thread of its own that draws each new frame into an image at
// the size the views ask for. The engine's thread only wakes it.
class SoftwareVideoFrames {
public:
    struct Frame {
        QImage image;     // opaque; null until the first frame at a wanted size
        quint64 serial = 0;
    };

    // Null (with the engine's reason in `error`) when the engine refuses the context.
    // `onFrame` is called on the drawing thread after each new frame.
    static std::unique_ptr<SoftwareVideoFrames> create(mpv_handle *engine, std::function<void()> onFrame,
                                                       QString *error);
    // Stops the thread (after the frame it draws) and frees the context.
    ~SoftwareVideoFrames();
    SoftwareVideoFrames(const SoftwareVideoFrames &) = delete;
    SoftwareVideoFrames &operator=(const SoftwareVideoFrames &) = delete;

    // The size to draw at, in pixels; an empty size drops each frame undrawn.
    void setSize(QSize size);
    QSize size() const;
    // The latest frame drawn (any thread).
    Frame latest() const;

private:
    SoftwareVideoFrames(mpv_render_context *context, std::function<void()> onFrame);
    void run();
    bool draw(QSize size);

    mpv_render_context *m_context;
    std::function<void()> m_onFrame;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_due = false;
    bool m_stop = false;
    QSize m_size;
    Frame m_latest;
    // the image drawn into next (the drawing thread's)
    QImage m_spare;
    std::thread m_thread;
};
