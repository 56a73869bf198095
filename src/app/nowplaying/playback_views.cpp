/*
 * Gives QML two process-wide objects for showing playback. WvnPlaybackViews turns positions,
 * levels, palettes and themes into fills, texts, colours and variant lists through shared maths
 * and scene helpers; the state it keeps is the drag preview, set by previewDrag() and cleared by a
 * timer. WvnNowPlaying puts one face on the stores: bind() takes them, passes their signals on as
 * its own, and the getters read the stores afresh, apart from the waveform, which is kept as a
 * converted list. With no store bound the getters fall back to neutral values.
 */
#include "app/nowplaying/playback_views.h"

#include "app/nowplaying/blurred_field.h"
#include "entity/song_entity.h"
#include "manager/audio_player.h"
#include "manager/image_source.h"
#include "quillon/manager/route.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "store/playback/audio_progress.h"
#include "store/playback/audio_store.h"
#include "store/playback/audio_wave_controller.h"
#include "store/playback/music_warp_background.h"
#include "store/playback/playback_scene.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"

#include <QRandomGenerator>

#include <QQmlEngine>

// Holds the timer that ends a drag preview. It is defined here, so the class declaration can do
// without the timer's type.
class WvnPlaybackViews::Debounce {
public:
    ClockTimer timer;
};

namespace {

// Fills the five palette slots from a QML list. A short list leaves the later slots empty, and
// entries past the fifth are ignored: two valid colours give two filled slots and three empty
// ones.
WvnCoverColors_c paletteOf(const QVariantList &p)
{
    const auto at = [&p](int i) -> std::optional<QColor> {
        if (i >= p.size())
            return std::nullopt;
        const QColor c = p.at(i).value<QColor>();
        // A value that does not convert gives an invalid QColor; it becomes an empty slot, so the
        // helpers can tell a missing colour from a black one.
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    };
    return WvnCoverColors_c{at(0), at(1), at(2), at(3), at(4)};
}

QList<qint64> levelsOf(const QVariantList &levels)
{
    QList<qint64> list;
    list.reserve(levels.size());
    // An entry that does not convert becomes 0 instead of being dropped, so the levels keep their
    // count and positions.
    for (const QVariant &v : levels)
        list << v.toLongLong();
    return list;
}

QVariantList variantsOf(const QList<double> &values)
{
    QVariantList out;
    out.reserve(values.size());
    for (double v : values)
        out << v;
    return out;
}

} // namespace

WvnPlaybackViews::WvnPlaybackViews(QObject *parent)
    : QObject(parent)
    , m_debounce(std::make_unique<Debounce>())
{
}

// Defined after Debounce is complete, since deleting through a unique_ptr needs the full type.
WvnPlaybackViews::~WvnPlaybackViews() = default;

WvnPlaybackViews &WvnPlaybackViews::get()
{
    static WvnPlaybackViews *views = new WvnPlaybackViews(); // lives as long as the process
    return *views;
}

WvnPlaybackViews *WvnPlaybackViews::create(QQmlEngine *, QJSEngine *)
{
    // Without this an engine could take the object for its own and delete it, while get() would go
    // on handing it out to others.
    QQmlEngine::setObjectOwnership(&get(), QQmlEngine::CppOwnership);
    return &get();
}

void WvnPlaybackViews::previewDrag(double fraction)
{
    if (m_viewValue != fraction) {
        m_viewValue = fraction;
        emit viewValueChanged();
    }
    // Started on every call, even when the fraction is the same, so a drag that holds still but
    // keeps reporting keeps its preview. The preview goes 300 ms after the last report.
    m_debounce->timer.start(300, [this] { clearPreview(); });
}

void WvnPlaybackViews::clearPreview()
{
    // -1 means no drag. It lies outside the fractions 0 to 1, so a drag to the very start, 0,
    // still counts as a preview.
    if (m_viewValue != -1) {
        m_viewValue = -1;
        emit viewValueChanged();
    }
}

double WvnPlaybackViews::playedFill(double positionMs, double durationMs, bool isBuffering) const
{
    // The drag preview goes along with the real position, so the fill can follow the finger before
    // any seek happens. QML hands over times as doubles; the casts cut off part milliseconds, so
    // 1999.9 becomes 1999.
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

QVariantList WvnPlaybackViews::wavePoints(const QVariantList &levels, double barWidth) const
{
    return variantsOf(AudioProgressMath::wavePoints(levelsOf(levels), barWidth));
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

// Works out the colours of the played part from the theme's bar gradient, its accent and a track
// colour; playedGradient() wraps the result for QML.
QList<QColor> WvnPlaybackViews::playedColours(const MyThemeData_c &theme)
{
    const MyTheme_c &t = theme.extension();
    const MyThemeProgress_c &p = t.progress();
    std::optional<QColor> track;
    if (p.trackDecorationFn)
        track = p.trackDecorationFn().color;
    // Only a fully opaque track colour is used. With no decoration, or with one of alpha 254 or
    // less, the page's background takes its place, as a translucent colour alone does not tell
    // what is seen.
    if (!track || track->alpha() < 255)
        track = theme.scaffoldBackgroundColor();
    return AudioProgressMath::playedGradient(p.barGradient, t.accentColor(), *track);
}

// Maps a wave type to the overlay the views draw: 1 and 2 for the two Siri kinds, 0 for no such
// overlay. Fewer than one column gives 0 whatever the type is.
int WvnPlaybackViews::overlayKindOf(int type, int columns)
{
    if (columns < 1)
        return 0;
    if (type == int(AudioWaveType_e::IOS_Siri_7))
        return 1;
    if (type == int(AudioWaveType_e::IOS_Siri_9))
        return 2;
    return 0;
}

QVariantList WvnPlaybackViews::playedGradient(const MyThemeData_c &theme) const
{
    QVariantList out;
    for (const QColor &c : playedColours(theme))
        out << c;
    return out;
}

QVariantList WvnPlaybackViews::waveChart(const QVariantList &levels) const
{
    return variantsOf(AudioProgressMath::waveChart(levelsOf(levels)));
}

QVariantList WvnPlaybackViews::gradientColors(const QVariantList &palette, bool isDay) const
{
    QVariantList out;
    for (const auto &stop : MusicWarpBackgroundType_c::gradientColors(paletteOf(palette), isDay))
        out << stop.color;
    return out;
}

QColor WvnPlaybackViews::maskTileColor(int index, const QVariantList &palette) const
{
    // An index without a colour gives a transparent tile, so the view needs no case of its own for
    // it.
    return MusicWarpBackgroundType_c::maskTileColor(index, paletteOf(palette)).value_or(QColor(Qt::transparent));
}

QString WvnPlaybackViews::blurredField(const QVariantList &palette, double width, double height, double unit) const
{
    return BlurredField::url(paletteOf(palette), width, height, unit);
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

QVariantMap WvnPlaybackViews::weatherScene(const QString &name) const
{
    const auto w = WvnPlaybackScene::weather(name);
    // QML reads these fields by key, so a key renamed here becomes undefined in a view without a
    // compile error. The same holds for the other maps built in this class.
    return QVariantMap{{QStringLiteral("particle"), w.particle},       {QStringLiteral("particles"), w.particles},
                       {QStringLiteral("clouds"), w.clouds},           {QStringLiteral("sun"), w.sun},
                       {QStringLiteral("moon"), w.moon},               {QStringLiteral("lightning"), w.lightning},
                       {QStringLiteral("haze"), w.haze},               {QStringLiteral("skyTop"), w.skyTop},
                       {QStringLiteral("skyBottom"), w.skyBottom},     {QStringLiteral("particleColor"), w.particleColor},
                       {QStringLiteral("cloudColor"), w.cloudColor},   {QStringLiteral("hazeColor"), w.hazeColor}};
}

QVariantList WvnPlaybackViews::particleSeeds(int count) const
{
    // Seeded anew on each call, and each particle takes four draws in the order x, delay, speed,
    // size. So a larger count keeps the earlier particles and adds to them, while one more draw
    // per particle would change the whole scene after the first.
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
    // One sample for every 6 units of width, held between 2 and 200: a width of 300 gives 50, a
    // width of 6 gives 2 instead of 1, and from 1200 on it stays at 200. The lower bound leaves a
    // line to draw, the upper one limits the work per frame.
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

// ---------------------------------------------------------------- the real player

WvnNowPlaying::WvnNowPlaying(QObject *parent)
    : QObject(parent)
{
}

WvnNowPlaying::~WvnNowPlaying() = default;

WvnNowPlaying &WvnNowPlaying::get()
{
    static WvnNowPlaying *model = new WvnNowPlaying(); // lives as long as the process
    return *model;
}

WvnNowPlaying *WvnNowPlaying::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&get(), QQmlEngine::CppOwnership);
    return &get();
}

// Swaps the stores this object speaks for. Any of them may be null, and it can be called again;
// the wave controller is not part of it and stays as setWaveController() left it.
void WvnNowPlaying::bind(AudioStore *audio, PlaylistStore *playlist, SettingStore *settings, MyRoute_c *navigator)
{
    // The old connections go first; otherwise binding the same stores twice would pass each signal
    // on twice, and a replaced player would still be heard.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_audio = audio;
    m_playlist = playlist;
    m_settings = settings;
    m_navigator = navigator;
    if (audio && audio->player) {
        // The signals come from the player the store holds at this moment, whereas the getters ask
        // the store for its player on each read.
        WvnAudioPlayer_c *p = audio->player;
        m_connections << connect(p, &WvnAudioPlayer_c::currentChanged, this, &WvnNowPlaying::currentChanged)
                      << connect(p, &WvnAudioPlayer_c::durationChanged, this, &WvnNowPlaying::durationChanged)
                      << connect(p, &WvnAudioPlayer_c::cacheLengthChanged, this, &WvnNowPlaying::cacheLengthChanged)
                      << connect(p, &WvnAudioPlayer_c::isLoadingChanged, this, &WvnNowPlaying::isLoadingChanged)
                      << connect(p, &WvnAudioPlayer_c::stateChanged, this, &WvnNowPlaying::stateChanged)
                      << connect(audio, &MyStore::changed, this, &WvnNowPlaying::onAudioChanged)
                      << connect(audio, &AudioStore::iconReloadCountChanged, this, &WvnNowPlaying::coverChanged);
    }
    if (playlist)
        m_connections << connect(playlist, &PlaylistStore::ssongChanged, this, &WvnNowPlaying::songChanged);
    if (settings)
        m_connections << connect(settings, &SettingStore::enableMinuteAudioDurationChanged, this,
                                 &WvnNowPlaying::settingsChanged)
                      << connect(settings, &SettingStore::enable_icon_rotateChanged, this,
                                 &WvnNowPlaying::settingsChanged)
                      << connect(settings, &SettingStore::enable_icon_waveChanged, this,
                                 &WvnNowPlaying::settingsChanged);
    // The waveform is the one value copied out of the store, so it is refreshed before the signals
    // below make the views read again. It emits its own signal, and only when the levels differ.
    reloadWave();
    // All values may have changed with the stores, though none of the stores has signalled
    // anything, so each property is announced by hand.
    emit boundChanged();
    emit currentChanged();
    emit durationChanged();
    emit cacheLengthChanged();
    emit isLoadingChanged();
    emit stateChanged();
    emit songChanged();
    emit coverChanged();
    emit settingsChanged();
}

void WvnNowPlaying::setWaveController(AudioWaveController *controller)
{
    if (m_waveController == controller)
        return;
    // Drops whatever the old controller had connected to this object. These connections are not in
    // m_connections, which is why bind() leaves them alone.
    if (m_waveController)
        disconnect(m_waveController, nullptr, this, nullptr);
    m_waveController = controller;
    if (controller) {
        connect(controller, &AudioWaveController::showProgressWaveChanged, this,
                &WvnNowPlaying::waveControllerChanged);
        connect(controller, &AudioWaveController::typeChanged, this, &WvnNowPlaying::waveControllerChanged);
    }
    emit waveControllerChanged();
}

// Takes the store's general change signal, which names the changed fields, and acts on the cover
// and the waveform; other ids are ignored here.
void WvnNowPlaying::onAudioChanged(const QStringList &ids)
{
    // no ids: everything changed
    if (ids.isEmpty() || ids.contains(QStringLiteral("iconSrc")))
        emit coverChanged();
    if (ids.isEmpty() || ids.contains(QStringLiteral("audioWave")))
        reloadWave();
}

// Copies the store's levels into the list QML reads. No store or no waveform gives an empty list,
// which clears the one of the song before.
void WvnNowPlaying::reloadWave()
{
    QVariantList levels;
    if (m_audio && m_audio->audioWave()) {
        const QList<qint64> &list = m_audio->audioWave()->list;
        levels.reserve(list.size());
        for (qint64 v : list)
            levels << v;
    }
    // Compared by content, so a reload that brings the same levels keeps the old list and spares
    // the views a redraw.
    if (levels != m_wave) {
        m_wave = std::move(levels);
        emit waveChanged();
    }
}

bool WvnNowPlaying::bound() const
{
    return m_audio != nullptr;
}

AudioWaveController *WvnNowPlaying::waveController() const
{
    return m_waveController;
}

double WvnNowPlaying::current() const
{
    // Both the store and its player are checked, as a store may have no player; the time then
    // reads 0.
    return m_audio && m_audio->player ? double(m_audio->player->current()) : 0;
}

double WvnNowPlaying::duration() const
{
    return m_audio && m_audio->player ? double(m_audio->player->duration()) : 0;
}

double WvnNowPlaying::cacheLength() const
{
    return m_audio && m_audio->player ? m_audio->player->cacheLength() : 0;
}

bool WvnNowPlaying::isLoading() const
{
    return m_audio && m_audio->player && m_audio->player->isLoading();
}

bool WvnNowPlaying::playing() const
{
    return m_audio && m_audio->player && m_audio->player->state() == WvnAudioState_e::Play;
}

double WvnNowPlaying::sid() const
{
    // -1 stands for no playlist store. JavaScript numbers are doubles, which hold whole numbers
    // exactly up to 2^53.
    return m_playlist ? double(m_playlist->ssongSid()) : -1;
}

QString WvnNowPlaying::name() const
{
    return m_playlist ? m_playlist->ssongName() : QString();
}

QString WvnNowPlaying::artist() const
{
    return m_playlist ? m_playlist->ssongArtist() : QString();
}

QString WvnNowPlaying::cover() const
{
    // An empty source counts as no cover, so no url is built for it and the view gets an empty
    // string.
    if (!m_audio || !m_audio->iconSrc || m_audio->iconSrc->src.isEmpty())
        return QString();
    return WvnImageSource_c::url(*m_audio->iconSrc);
}

QString WvnNowPlaying::coverKey() const
{
    if (!m_audio)
        return QString();
    // The reload count is part of the key, so reloading the same source still changes it: a key
    // ending in 1 then ends in 2. Without a source the key is the count alone.
    return (m_audio->iconSrc ? m_audio->iconSrc->toString() : QString()) + QString::number(m_audio->iconReloadCount());
}

bool WvnNowPlaying::progressWave() const
{
    return m_waveController && m_waveController->showProgressWave();
}

bool WvnNowPlaying::minuteLayout() const
{
    return m_settings && m_settings->get_enableMinuteAudioDuration();
}

bool WvnNowPlaying::rotateSetting() const
{
    return m_settings && m_settings->get_enable_icon_rotate();
}

bool WvnNowPlaying::pulseSetting() const
{
    return m_settings && m_settings->get_enable_icon_wave();
}

// Seeks on whatever player object a view was given: the real player through its own call, another
// object through a method it offers by name. The real seek is a task that is not awaited, so the
// position may change after this returns.
void WvnPlaybackViews::seek(QObject *player, double fraction, bool checkEnd)
{
    if (!player)
        return;
    if (auto *audio = qobject_cast<WvnAudioPlayer_c *>(player)) {
        detach(audio->setCurrentPercent(fraction, checkEnd), "WvnPlaybackViews.seek");
        return;
    }
    // The lookup needs exactly this normalized signature, without spaces. Asking first lets an
    // object without the method be passed over quietly, where invokeMethod() would print a
    // warning.
    if (player->metaObject()->indexOfMethod("seek(double,bool)") >= 0)
        QMetaObject::invokeMethod(player, "seek", Q_ARG(double, fraction), Q_ARG(bool, checkEnd));
}

void WvnNowPlaying::seek(double fraction, bool checkEnd)
{
    if (m_audio && m_audio->player)
        detach(m_audio->player->setCurrentPercent(fraction, checkEnd), "WvnNowPlaying.seek");
}

void WvnNowPlaying::openPage()
{
    // The path has to match the row in nowplayingRoutes(), which also attaches the page's
    // middleware.
    if (m_navigator)
        m_navigator->open(QStringLiteral("/musicWarp"));
}

void WvnNowPlaying::playOrPause()
{
    if (m_audio && m_audio->player)
        detach(m_audio->player->playOrPause(), "WvnNowPlaying.playOrPause");
}

WvnNowPlaying::HelpAction_e WvnNowPlaying::helpAction(std::optional<qint64> songSid, std::optional<qint64> currentSid)
{
    // An empty current id is unequal to any real one, so song 7 is played when nothing is current
    // or when 8 is; with 7 current, or with no song given, the button plays or pauses.
    return songSid && songSid != currentSid ? HelpAction_e::PlaySong : HelpAction_e::PlayOrPause;
}

// The tap of a button that may carry a song as JSON: another song than the current one starts
// playing, anything else toggles the player.
void WvnNowPlaying::helpTap(const QString &songJson)
{
    std::optional<SongEntity_c> song;
    if (!songJson.isEmpty()) {
        try {
            song = SongEntity_c::fromJsonStr(songJson);
        } catch (const std::exception &) {
            song.reset(); // a song that cannot be read is no song: the button plays or pauses
        }
    }
    const std::optional<qint64> current = m_playlist && m_playlist->ssong()
        ? std::optional<qint64>(m_playlist->ssong()->sid) : std::nullopt;
    // PlaySong is only returned for a song that was read, so `*song` is set inside the branch.
    // Without a playlist store there is nothing to play it in, and the tap falls through to
    // playOrPause().
    if (helpAction(song ? std::optional<qint64>(song->sid) : std::nullopt, current) == HelpAction_e::PlaySong
        && m_playlist) {
        // The queue is passed on as it stands, with the tapped song as the one to play in it.
        detach(m_playlist->play_ssong(m_playlist->slist(), *song, false), "WvnNowPlaying.helpTap");
        return;
    }
    playOrPause();
}

QString WvnNowPlaying::timeTypeName(bool minuteLayout)
{
    return minuteLayout ? QStringLiteral("分:秒") : QStringLiteral("[时:]分:秒");
}

QString WvnNowPlaying::timeTypeExample(bool minuteLayout)
{
    // Both texts show the same two lengths: 87 minutes 37 seconds is 1 hour 27 minutes 37 seconds,
    // and 03:07 reads alike in both, as the hour part appears only when needed.
    return minuteLayout ? QStringLiteral("示例『03:07』、『87:37』") : QStringLiteral("示例『03:07』、『01:27:37』");
}

void WvnNowPlaying::switchTimeType()
{
    detach(switchTimeTypeDo(m_settings), "WvnNowPlaying.switchTimeType");
}

// Asks for the time format in a sheet and stores the answer. It takes the store as an argument and
// uses no member, so it does not depend on the object that started it.
QCoro::Task<> WvnNowPlaying::switchTimeTypeDo(SettingStore *settings)
{
    if (!settings)
        co_return;
    // The sheet may stay open for long, and the store can be destroyed meanwhile; the QPointer
    // then turns null, where the plain pointer would dangle.
    const QPointer<SettingStore> alive(settings);
    MySelectSimpleOptions options;
    options.defaultValue = false;
    options.selectValue = settings->get_enableMinuteAudioDuration();
    options.toInfoCross = [](const QVariant &v) { return timeTypeExample(v.toBool()); };
    // The two choices are the setting's own values, false with hours and true with minutes only,
    // so the chosen one can be stored without a mapping.
    auto choosing = MySheets::showSelectSimple({false, true}, QStringLiteral("播放时长显示方式"),
                                               [](const QVariant &v) { return timeTypeName(v.toBool()); }, options);
    const std::optional<QVariant> chosen = co_await choosing;
    // dismissed, or the settings went meanwhile: nothing changes
    if (!chosen || !alive)
        co_return;
    alive->setEnableMinuteAudioDuration(chosen->toBool());
}

QVariantList WvnNowPlaying::audioWaveRows() const
{
    QVariantList out;
    // No controller means no type is in use, which is passed on as an empty value instead of some
    // default type.
    const auto current = m_waveController ? std::optional<AudioWaveType_e>(m_waveController->type()) : std::nullopt;
    // The type goes out as an int, the form in which useAudioWave() takes it back.
    for (const auto &r : AudioWaveController::pageRows(current))
        out << QVariantMap{{QStringLiteral("type"), int(r.type)},       {QStringLiteral("label"), r.label},
                           {QStringLiteral("depict"), r.depict},        {QStringLiteral("inUse"), r.inUse},
                           {QStringLiteral("button"), r.button}};
    return out;
}

void WvnNowPlaying::useAudioWave(int type)
{
    // The range is checked before the cast, so no number outside the enum reaches the controller.
    // This relies on IconScale having the highest value: a type added after it would be refused
    // here. Choosing the type already in use does nothing.
    if (!m_waveController || type < 0 || type > int(AudioWaveType_e::IconScale)
        || AudioWaveType_e(type) == m_waveController->type())
        return;
    m_waveController->init(AudioWaveType_e(type), true);
    emit waveControllerChanged();
}

void WvnNowPlaying::toggleProgressWave()
{
    // Nothing is emitted here; the views hear of the change through showProgressWaveChanged, which
    // setWaveController() connects.
    if (m_waveController)
        m_waveController->setShowProgressWave();
}
