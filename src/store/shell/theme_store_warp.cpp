/*
 * Refreshes the theme's music background: the old mask goes first, then the kind of background
 * decides between a weather look and colours drawn from the playing cover. For the cover, a loader
 * callback and a timer race to resume the analysing coroutine, and the palette is computed on a
 * worker thread. Each analysis takes a ticket from m_covers, and its palette is dropped once a
 * newer ticket exists. m_maskAllowed carries the time-out verdict back to the flush that awaits
 * the analysis.
 */
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "quillon/util/logger.h"
#include "store/shell/setting_store.h"
#include "store/shell/theme_store.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <coroutine>
#include <memory>

namespace {

// One cover analysis: the picture or the time-out, whichever comes first.
struct CoverWait {
    bool finished = false;
    std::optional<QImage> image;
    std::coroutine_handle<> waiter;
    ClockTimer timer;

    void finish(std::optional<QImage> img)
    {
        if (finished)
            return;
        finished = true;
        timer.cancel();
        image = std::move(img);
        // The handle is taken out before the call, because resume runs the waiting coroutine right
        // here. With no waiter yet, the finished flag makes await_ready skip the suspension.
        if (auto h = std::exchange(waiter, {}))
            h.resume();
    }
};

struct CoverAwaiter {
    std::shared_ptr<CoverWait> wait;
    bool await_ready() const noexcept { return wait->finished; }
    void await_suspend(std::coroutine_handle<> h) const noexcept { wait->waiter = h; }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<> ThemeStore::flushMusicWarpBackground()
{
    if (musicWarpMaskStyle) {
        musicWarpMaskStyle.reset();
        emit maskStyleChanged();
    }
    if (!musicWarp)
        co_return;
    switch (musicWarp->backgroundType()) {
    case MusicWarpBackgroundType_e::None:
        co_return;
    case MusicWarpBackgroundType_e::GradientColor:
        // Detached, so the flush ends without waiting for the colours.
        detach(getIconColor(), "ThemeStore.getIconColor");
        co_return;
    case MusicWarpBackgroundType_e::WeatherAuto:
        setWeatherType();
        co_return;
    case MusicWarpBackgroundType_e::MaskColorful: {
        const auto alive = m_alive.watch();
        // Read before getIconColor runs, which takes the next ticket as soon as it is called. With
        // 4 here the analysis holds 5, and a 6 after the wait means another refresh has begun.
        const Generation::Ticket flush = m_covers.current();
        auto analysing = getIconColor();
        co_await analysing;
        // a later refresh owns the mask now
        if (!alive || m_covers.current() != flush + 1 || !musicWarp
            || musicWarp->backgroundType() != MusicWarpBackgroundType_e::MaskColorful)
            co_return;
        if (!m_maskAllowed)
            co_return;
        musicWarpMaskStyle = MusicWarpMaskStyle_c();
        emit maskStyleChanged();
        co_return;
    }
    }
}

void ThemeStore::setWeatherType()
{
    weatherType = isLight() ? MusicWarpBackgroundType_c::getLightWeather()
                            : MusicWarpBackgroundType_c::getNightWeather();
    emit weatherTypeChanged();
    update({QStringLiteral("weatherType")});
}

QCoro::Task<> ThemeStore::getIconColor()
{
    const Generation::Ticket ticket = m_covers.next();
    // Set ahead of the early returns, so a song without a cover still gets its mask.
    m_maskAllowed = true;
    if (!musicWarp)
        co_return;
    const std::optional<MySrcImage_c> src = musicWarp->coverSrc();
    if (!src || src->src.isEmpty())
        co_return;
    const auto alive = m_alive.watch();
    auto wait = std::make_shared<CoverWait>();
    const QString coverText = musicWarp->playingCoverText();
    // The wait owns this timer, so a strong capture would make the wait keep itself alive.
    wait->timer.start(coverLoadTimeoutMs, [w = std::weak_ptr<CoverWait>(wait), coverText] {
        auto wait = w.lock();
        if (!wait || wait->finished)
            return;
        SettingStore::mylog().severe(MyLogItem(QStringLiteral("图片颜色分析-图片加载超时"), {coverText}));
        wait->finish(std::nullopt);
    });
    musicWarp->loadCover(*src, [w = std::weak_ptr<CoverWait>(wait)](std::optional<QImage> image) {
        // A failed load is passed on as a null image, because an empty optional means the
        // time-out. Null changes no colours but still permits the mask.
        if (auto wait = w.lock())
            wait->finish(image ? std::move(image) : std::optional<QImage>(QImage()));
    });
    CoverAwaiter arrival{wait};
    co_await arrival;
    if (!alive)
        co_return;
    if (!wait->image) {
        // timed out: no colour changes, and no mask over them
        if (m_covers.isCurrent(ticket))
            m_maskAllowed = false;
        co_return;
    }
    if (wait->image->isNull())
        co_return;
    const QImage rgba = wait->image->convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    // Four bytes a pixel without row padding: 300 by 200 gives 240000. The cast comes before the
    // multiplication, so a large picture does not overflow int.
    bytes.reserve(qsizetype(rgba.width()) * rgba.height() * 4);
    for (int y = 0; y < rgba.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(rgba.constScanLine(y)), qsizetype(rgba.width()) * 4);
    if (bytes.isEmpty())
        co_return;
    const int w = rgba.width();
    const int h = rgba.height();
    // The worker holds its own copies and touches nothing of the store, which may end meanwhile.
    auto computing = QtConcurrent::run([bytes, w, h] { return WvnPalette_c::fromRgba(bytes, w, h); });
    const std::optional<WvnPalette_c> palette = co_await computing;
    // a newer cover (or the store's end) makes this palette stale
    if (!alive || !m_covers.isCurrent(ticket) || !palette)
        co_return;
    setIconColor(*palette);
}

void ThemeStore::setIconColor(const WvnPalette_c &palette)
{
    coverColors = WvnPalette_c::coverColors(palette);
    emit coverColorsChanged();
    update({QStringLiteral("IconColor")});
}
