/*
 * Gives QML the playback arithmetic and scene data: the methods take JavaScript-style doubles and
 * variant lists, convert them, hand them to AudioProgressMath, MusicWarpBackgroundType_c or
 * WvnPlaybackScene, and pack the results back into variants. The only state that changes is the
 * drag preview, written by previewDrag and clearPreview and read by playedFill. A binding that
 * calls playedFill must also read viewValue, because QML does not see the member read inside the
 * C++ method and would not run again on a drag.
 */
#include "app/playback_views.h"

#include "quillon/util/clock.h"
#include "store/audio_progress.h"
#include "store/music_warp_background.h"
#include "store/playback_scene.h"

#include <QRandomGenerator>

#include <QQmlEngine>

// Defined here so that the header needs only a forward declaration and does not pull in the
// clock's header.
class WvnPlaybackViews::Debounce {
public:
    ClockTimer timer;
};

namespace {

// Reads the first five entries by position and ignores the rest. A two-colour palette fills the
// first two slots and leaves the other three empty.
WvnCoverColors_c paletteOf(const QVariantList &p)
{
    const auto at = [&p](int i) -> std::optional<QColor> {
        // Checked before at(), which must not be called with an index past the end.
        if (i >= p.size())
            return std::nullopt;
        const QColor c = p.at(i).value<QColor>();
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    };
    return WvnCoverColors_c{at(0), at(1), at(2), at(3), at(4)};
}

} // namespace

WvnPlaybackViews::WvnPlaybackViews(QObject *parent)
    : QObject(parent)
    , m_debounce(std::make_unique<Debounce>())
{
}

// Defaulted here, where Debounce is complete; in the header the unique_ptr could not delete a type
// that is only declared.
WvnPlaybackViews::~WvnPlaybackViews() = default;

WvnPlaybackViews &WvnPlaybackViews::get()
{
    // A function-local static is initialised once, even when threads race to the first call.
    static WvnPlaybackViews *views = new WvnPlaybackViews(); // lives as long as the process
    return *views;
}

WvnPlaybackViews *WvnPlaybackViews::create(QQmlEngine *, QJSEngine *)
{
    // Without this the engine would own the object and delete it on its own teardown, leaving
    // get() with a dangling pointer.
    QQmlEngine::setObjectOwnership(&get(), QQmlEngine::CppOwnership);
    return &get();
}

// The signal goes out only when the fraction changes, but the timer is started on each call, so a
// move that repeats the same fraction still puts off the clearing.
void WvnPlaybackViews::previewDrag(double fraction)
{
    if (m_viewValue != fraction) {
        m_viewValue = fraction;
        emit viewValueChanged();
    }
    m_debounce->timer.start(300, [this] { clearPreview(); });
}

void WvnPlaybackViews::clearPreview()
{
    // The mark for no preview is assigned as exactly -1, so comparing doubles for equality works
    // here, and clearing twice emits once.
    if (m_viewValue != -1) {
        m_viewValue = -1;
        emit viewValueChanged();
    }
}

// Passes the preview along with the position, so one call covers both dragging and normal play.
// The casts drop fractions of a millisecond: 1234.9 becomes 1234.
double WvnPlaybackViews::playedFill(double positionMs, double durationMs, bool isBuffering) const
{
    return AudioProgressMath::playedFill(m_viewValue, qint64(positionMs), qint64(durationMs), isBuffering);
}

double WvnPlaybackViews::bufferedFill(double bufferFraction, bool isBuffering) const
{
    return AudioProgressMath::bufferedFill(bufferFraction, isBuffering);
}

int WvnPlaybackViews::ringProgress(double fraction) const
{
    return AudioProgressMath::ringProgress(fraction);
}

double WvnPlaybackViews::sweepAngle(double progress) const
{
    return AudioProgressMath::sweepAngle(progress);
}

QString WvnPlaybackViews::timeText(double ms, bool minuteLayout) const
{
    return AudioProgressMath::timeText(qint64(ms), minuteLayout);
}

QString WvnPlaybackViews::bubbleText(double durationMs, double fraction) const
{
    return AudioProgressMath::bubbleText(qint64(durationMs), fraction);
}

// An entry that does not convert to a number counts as 0 rather than being skipped, so later
// levels keep their index.
QVariantList WvnPlaybackViews::wavePoints(const QVariantList &levels, double barWidth) const
{
    QList<qint64> list;
    list.reserve(levels.size());
    for (const QVariant &v : levels)
        list << v.toLongLong();
    QVariantList out;
    for (double p : AudioProgressMath::wavePoints(list, barWidth))
        out << p;
    return out;
}

double WvnPlaybackViews::waveTop(const QVariantList &points) const
{
    QList<double> list;
    for (const QVariant &v : points)
        list << v.toDouble();
    return AudioProgressMath::waveTop(list);
}

int WvnPlaybackViews::hoveredIndex(int points, double fraction) const
{
    return AudioProgressMath::hoveredIndex(points, fraction);
}

int WvnPlaybackViews::playIndex(int points, double positionMs, double durationMs) const
{
    return AudioProgressMath::playIndex(points, qint64(positionMs), qint64(durationMs));
}

double WvnPlaybackViews::gainFill(double value, double min, double max) const
{
    return AudioProgressMath::gainFill(value, min, max);
}

double WvnPlaybackViews::gainAt(double fraction, double min, double max) const
{
    return AudioProgressMath::gainAt(fraction, min, max);
}

QString WvnPlaybackViews::gainText(double value) const
{
    return AudioProgressMath::gainText(value);
}

QVariantList WvnPlaybackViews::gradientColors(const QVariantList &palette, bool isDay) const
{
    QVariantList out;
    for (const auto &stop : MusicWarpBackgroundType_c::gradientColors(paletteOf(palette), isDay))
        out << stop.color;
    return out;
}

// An index without a colour gives transparent, so the tile paints nothing and QML still gets a
// valid colour.
QColor WvnPlaybackViews::maskTileColor(int index, const QVariantList &palette) const
{
    return MusicWarpBackgroundType_c::maskTileColor(index, paletteOf(palette)).value_or(QColor(Qt::transparent));
}

int WvnPlaybackViews::maskTilesAcross(double widthUnits) const
{
    return MusicWarpBackgroundType_c::maskTilesAcross(widthUnits);
}

QVariantMap WvnPlaybackViews::iconMotion(bool circle, bool rotateSetting, bool pulseSetting) const
{
    const auto m = WvnPlaybackScene::iconMotion(circle, rotateSetting, pulseSetting);
    return QVariantMap{{QStringLiteral("rotate"), m.rotate}, {QStringLiteral("pulse"), m.pulse}};
}

double WvnPlaybackViews::settleTurn(double turn) const
{
    return WvnPlaybackScene::settleTurn(turn);
}

// The keys are the contract with the QML side: a key renamed here reads there as undefined instead
// of failing loudly.
QVariantMap WvnPlaybackViews::weatherScene(const QString &name) const
{
    const auto w = WvnPlaybackScene::weather(name);
    return QVariantMap{{QStringLiteral("particle"), w.particle},       {QStringLiteral("particles"), w.particles},
                       {QStringLiteral("clouds"), w.clouds},           {QStringLiteral("sun"), w.sun},
                       {QStringLiteral("moon"), w.moon},               {QStringLiteral("lightning"), w.lightning},
                       {QStringLiteral("haze"), w.haze},               {QStringLiteral("skyTop"), w.skyTop},
                       {QStringLiteral("skyBottom"), w.skyBottom},     {QStringLiteral("particleColor"), w.particleColor},
                       {QStringLiteral("cloudColor"), w.cloudColor},   {QStringLiteral("hazeColor"), w.hazeColor}};
}

// Each particle takes four draws, in the order x, delay, speed, size, which braced lists
// guarantee. A larger count therefore extends a smaller one without moving its particles, while
// reordering the keys would change the scene. A count of zero or less gives an empty list.
QVariantList WvnPlaybackViews::particleSeeds(int count) const
{
    QRandomGenerator random(4242); // the same scene on every build
    QVariantList out;
    for (int i = 0; i < count; ++i)
        out.append(QVariantMap{{QStringLiteral("x"), random.generateDouble()},
                               {QStringLiteral("delay"), random.generateDouble()},
                               {QStringLiteral("speed"), random.generateDouble()},
                               {QStringLiteral("size"), random.generateDouble()}});
    return out;
}

QVariantList WvnPlaybackViews::siriCurve(double width, double height, double amplitude, double frequency,
                                         double phase, double attenuation) const
{
    QVariantList out;
    // One sample per six units of width, held between 2 and 200: a width of 300 gives 50, a width
    // of 6 gives 1 and is raised to 2, and 1200 or more stays at 200.
    const int samples = qBound(2, int(width / 6), 200);
    for (const QPointF &p : WvnPlaybackScene::siriCurve(width, height, amplitude, frequency, phase, attenuation, samples))
        out.append(p);
    return out;
}

QVariantList WvnPlaybackViews::siri7Lines() const
{
    QVariantList out;
    for (const auto &l : WvnPlaybackScene::siri7Lines())
        out.append(QVariantMap{{QStringLiteral("attenuation"), l.attenuation}, {QStringLiteral("opacity"), l.opacity}});
    return out;
}

QVariantList WvnPlaybackViews::siri9Curves() const
{
    QVariantList out;
    for (const auto &c : WvnPlaybackScene::siri9Curves())
        out.append(QVariantMap{{QStringLiteral("color"), c.color}, {QStringLiteral("frequency"), c.frequency},
                               {QStringLiteral("phase"), c.phase}, {QStringLiteral("amplitude"), c.amplitude}});
    return out;
}
