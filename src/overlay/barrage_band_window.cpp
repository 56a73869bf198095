/*
 * Drives the painted band from the store's signals and a frame timer. A change in the lines only
 * sets m_linesChanged and starts the timer if the window is visible; the next frame() syncs the
 * band, moves it and repaints the region it returns. The timer stops once the band is empty or the
 * window hides. An expose takes a separate path that repaints the whole window.
 */
#include "overlay/barrage_band_window.h"

#include "overlay/barrage_store.h"
#include "overlay/overlay_process.h"
#include "quillon/util/clock.h"

#include <QAbstractItemModel>
#include <QExposeEvent>
#include <QPainter>
#include <QResizeEvent>

BarrageBandWindow::BarrageBandWindow(BarrageStore *store, int framePeriodMs)
    : m_store(store)
    , m_backing(this)
{
    setSurfaceType(QSurface::RasterSurface);
    QSurfaceFormat f = format();
    // The window needs an alpha channel to be see-through, and the format has to be set before the
    // platform window is created by the first show.
    f.setAlphaBufferSize(8);
    setFormat(f);
    setFlags(WvnOverlayProcess::windowFlags());
    setTitle(QStringLiteral("TavrinMusic Lyric"));
    m_frames.setTimerType(Qt::PreciseTimer);
    // A zero interval would fire on every turn of the event loop.
    m_frames.setInterval(std::max(1, framePeriodMs));
    connect(&m_frames, &QTimer::timeout, this, &BarrageBandWindow::frame);
    QAbstractItemModel *lines = store->barrageLines();
    connect(lines, &QAbstractItemModel::rowsInserted, this, &BarrageBandWindow::linesChanged);
    connect(lines, &QAbstractItemModel::rowsRemoved, this, &BarrageBandWindow::linesChanged);
    connect(lines, &QAbstractItemModel::modelReset, this, &BarrageBandWindow::linesChanged);
    connect(lines, &QAbstractItemModel::dataChanged, this, &BarrageBandWindow::linesChanged);
    connect(store, &BarrageStore::lookChanged, this, [this] {
        takeLook();
        showOrHide();
    });
    // The store fills its look in its own constructor, before this window could connect to
    // lookChanged, so the first look is fetched here.
    takeLook();
}

void BarrageBandWindow::follow(QWindow *view)
{
    m_view = view;
    connect(view, &QWindow::visibleChanged, this, &BarrageBandWindow::showOrHide);
    for (auto moved : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(view, moved, this, [this] {
            // A single move or resize of the view can raise several of these signals; once the
            // geometry matches, the rest do nothing.
            if (m_view && m_view->geometry() != geometry())
                setGeometry(m_view->geometry());
        });
    showOrHide();
}

void BarrageBandWindow::takeLook()
{
    const QVariantMap l = m_store->look();
    BarrageBand::Look look;
    look.fontSize = l.value(QStringLiteral("fontSize")).toDouble();
    look.bold = l.value(QStringLiteral("bold")).toBool();
    look.shadowStyle = l.value(QStringLiteral("shadowStyle")).toInt();
    look.color = l.value(QStringLiteral("color")).value<QColor>();
    look.selectColor = l.value(QStringLiteral("selectColor")).value<QColor>();
    look.lineHeight = l.value(QStringLiteral("lineHeight")).toDouble();
    m_band.setLook(look);
    linesChanged();
}

void BarrageBandWindow::showOrHide()
{
    const bool wanted = m_view && m_view->isVisible() && m_store->kindCode() == 1;
    if (wanted == isVisible())
        return;
    if (!wanted) {
        m_frames.stop();
        hide();
        return;
    }
    setGeometry(m_view->geometry());
    show();
    // above the view, whose band is left empty
    raise();
    linesChanged();
}

void BarrageBandWindow::linesChanged()
{
    // A burst of model signals costs one sync at the next frame. While the window is hidden the
    // flag just stays set until it is shown again.
    m_linesChanged = true;
    if (isVisible() && !m_frames.isActive())
        m_frames.start();
}

void BarrageBandWindow::syncLines()
{
    if (!m_linesChanged)
        return;
    m_band.sync(m_store->barrageList(), m_store->selectId());
    m_linesChanged = false;
}

void BarrageBandWindow::frame()
{
    syncLines();
    const QRegion dirty = m_band.advance(Clock::get().nowMs());
    if (!dirty.isEmpty())
        repaint(dirty);
    // Tested after the repaint, so the frame that drops the last line still clears the place it
    // left before the timer stops.
    if (m_band.isEmpty())
        m_frames.stop();
}

void BarrageBandWindow::repaint(const QRegion &region)
{
    if (!isExposed())
        return; // drawn whole when shown again
    // a backing store with alpha clears the region itself; one without leaves the last frame
    m_backing.beginPaint(region);
    QPaintDevice *device = m_backing.paintDevice();
    QPainter p(device);
    if (device->devType() != QInternal::Image || !static_cast<QImage *>(device)->hasAlphaChannel())
        BarrageBand::clear(p, region);
    m_band.paint(p, region);
    // The painter has to be finished before endPaint() and flush().
    p.end();
    m_backing.endPaint();
    m_backing.flush(region);
}

void BarrageBandWindow::exposeEvent(QExposeEvent *)
{
    if (!isExposed())
        return;
    // Set before the sync, so that new lines are rendered once at the right ratio.
    m_band.setDevicePixelRatio(devicePixelRatio());
    syncLines();
    // The returned region isn't needed, as the whole window is repainted, but the call is: paint()
    // draws at the places it stores.
    m_band.advance(Clock::get().nowMs());
    repaint(QRegion(QRect(QPoint(), size())));
    if (!m_band.isEmpty() && !m_frames.isActive())
        m_frames.start();
}

void BarrageBandWindow::resizeEvent(QResizeEvent *e)
{
    m_backing.resize(e->size());
    // The band forgets its places here; the expose that follows paints it whole.
    m_band.setSize(e->size());
}

QImage BarrageBandWindow::shown() const
{
    // a raster backing store paints into an image of its own
    auto *self = const_cast<QBackingStore *>(&m_backing);
    QPaintDevice *device = self->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return {};
    return static_cast<QImage *>(device)->convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
