#include "app/nowplaying/music_warp.h"

#include "app/nowplaying/music_warp_lyric.h"
#include "app/nowplaying/music_warp_middleware.h"
#include "app/nowplaying/music_warp_queue.h"
#include "app/shell/main_drawer.h"
#include "manager/audio_player.h"
#include "quillon/componets/global/scale.h"
#include "quillon/util/async.h"
#include "store/lyric/lyric_line_tracker.h"
#include "store/lyric/lyric_store.h"
#include "store/playback/audio_store.h"
#include "store/playlists/playlist_store.h"
#include "store/shell/setting_store.h"
#include "store/shell/theme_store.h"

#include <QQmlEngine>

#include <cmath>

namespace {
const char *const kSingletonProperty = "wavenest.MusicWarpState";

double queueViewWidth(const ThemeStore *theme)
{
    return theme ? theme->viewWidth() : MyScale::get().windowWidth();
}
} // namespace

MusicWarp *MusicWarp::create(QQmlEngine *engine, QJSEngine *)
{
    if (auto *provided = qobject_cast<MusicWarp *>(engine->property(kSingletonProperty).value<QObject *>()))
        return provided;
    return new MusicWarp(AppStores::of(nullptr));
}

void MusicWarp::provideTo(QQmlEngine *engine)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    engine->setProperty(kSingletonProperty, QVariant::fromValue<QObject *>(this));
}

MusicWarp::MusicWarp(const AppStores &stores, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_chrome(stores.setting)
    , m_keys([this](int key, Qt::KeyboardModifiers modifiers) { return keyDown(key, modifiers); })
    , m_cover(stores.audio, stores.setting, stores.theme, stores.lyric)
    , m_controls(stores.audio, stores.playlist)
    , m_queue(new MusicWarpQueue({stores.playlist, [this] { return isLockTap(); }}, queueViewWidth(stores.theme), this))
    , m_lyric(new MusicWarpLyricPage(stores.lyric, stores.theme, stores.playlist, stores.user, this))
    , m_overlayTap(new MyAsyncTap(this))
{
    m_overlayTap->setAction([]() -> QCoro::Task<> {
        auto toggling = MainDrawer::get().onLyricBarrageTap();
        co_await toggling;
    });
    connect(&m_pager, &MusicWarpPager::currentIndexChanged, this, &MusicWarp::currentIndexChanged);
    connect(&m_pager, &MusicWarpPager::movePager, this, &MusicWarp::movePager);
    connect(&m_chrome, &MusicWarpChrome::isHiddenMaxChanged, this, &MusicWarp::isHiddenMaxChanged);
    connect(&m_chrome, &MusicWarpChrome::controlsHiddenChanged, this, &MusicWarp::controlsHiddenChanged);
    connect(&m_chrome, &MusicWarpChrome::isLockTapChanged, this, &MusicWarp::isLockTapChanged);
    connect(&m_cover, &MusicWarpCover::miniLineChanged, this, &MusicWarp::miniLineChanged);
    connect(m_queue, &MusicWarpQueue::songsChanged, this, &MusicWarp::queueChanged);
    // pictures of a sub-page other than the cover ("3", or "3,edit": the queue in edit mode)
    if (!qEnvironmentVariableIsEmpty("WAVENEST_SHOT")) {
        const QStringList shot = qEnvironmentVariable("WAVENEST_SHOT_WARP").split(u',');
        bool ok = false;
        if (const int index = shot.first().toInt(&ok); ok)
            m_pager.presetIndex(index);
        if (shot.contains(QStringLiteral("edit")))
            m_queue->openEditOnceFilled();
    }
    connectStores();
}

MusicWarp::~MusicWarp() = default;

// ---------------------------------------------------------------- keys

bool MusicWarp::keyDown(int key, Qt::KeyboardModifiers modifiers)
{
    m_keys.press(key);
    const MusicWarpKey_e action = keyAction(m_keys.held(), modifiers.testFlag(Qt::ControlModifier), isVideo());
    run(action);
    return action != MusicWarpKey_e::None;
}

void MusicWarp::run(MusicWarpKey_e action)
{
    AudioStore *audio = m_stores.audio;
    WvnAudioPlayer_c *p = audio ? audio->player : nullptr;
    const auto stepMs = [audio] { return qint64(std::trunc(audio->forwordRewindStep.value() * 1000)); };
    switch (action) {
    case MusicWarpKey_e::None:
        return;
    case MusicWarpKey_e::PagePrev:
        subCurrentIndex();
        return;
    case MusicWarpKey_e::PageNext:
        addCurrentIndex();
        return;
    case MusicWarpKey_e::SeekBack:
        if (p)
            detach(p->shiftCurrent(-stepMs()), "MusicWarp.seek");
        return;
    case MusicWarpKey_e::SeekForward:
        if (p)
            detach(p->shiftCurrent(stepMs()), "MusicWarp.seek");
        return;
    case MusicWarpKey_e::PlayOrPause:
        playOrPause();
        return;
    case MusicWarpKey_e::PrevSong:
        prevSong();
        return;
    case MusicWarpKey_e::NextSong:
        nextSong();
        return;
    case MusicWarpKey_e::ShiftImmersion:
        if (SettingStore *s = m_stores.setting)
            detach(s->shiftImmersionModel(), "MusicWarp.shiftImmersionModel");
        return;
    case MusicWarpKey_e::Back:
        back();
        return;
    case MusicWarpKey_e::SwitchTheme:
        if (ThemeStore *theme = m_stores.theme)
            detach(theme->isNight() ? theme->useLight() : theme->useNight(), "MusicWarp.switchTheme");
        return;
    case MusicWarpKey_e::FullScreenVideo:
        if (m_stores.navigator)
            m_stores.navigator->open(QStringLiteral("/musicWarp/fullScreenVideo"));
        return;
    }
}

// ---------------------------------------------------------------- the views' forms

QVariantMap MusicWarp::dismiss(double value, double velocity) const
{
    const MusicWarpDismiss_c d
        = dismissDecision(value, std::isnan(velocity) ? std::nullopt : std::optional<double>(velocity));
    return {{QStringLiteral("close"), d.close}, {QStringLiteral("duration"), d.durationMs}};
}

QVariantList MusicWarp::immersionMenuItems() const
{
    QVariantList out;
    for (int v : immersionMenu(immersion())) {
        const QString text = v == 1 ? QStringLiteral("沉浸") : v == 2 ? QStringLiteral("仅隐藏") : QStringLiteral("触摸锁定");
        out.append(QVariantMap{{QStringLiteral("value"), v}, {QStringLiteral("text"), text}});
    }
    return out;
}

void MusicWarp::swipeEnded(double velocity)
{
    if (isLockTap())
        return;
    const int a = swipeAction(velocity);
    if (a < 0)
        prevSong();
    else if (a > 0)
        nextSong();
}

void MusicWarp::back()
{
    if (m_stores.navigator)
        m_stores.navigator->back();
}

// ---------------------------------------------------------------- the lyric and the queue

bool MusicWarp::hasLyric() const { return m_lyric->hasLyric(); }
int MusicWarp::lyricLineCount() const { return m_lyric->lyricLineCount(); }
QVariantMap MusicWarp::lyricStyle() const { return m_lyric->lyricStyle(); }
void MusicWarp::toCurrentLyricLine() { m_lyric->toCurrentLyricLine(); }
QVariantList MusicWarp::lyricMenuRows() const { return m_lyric->lyricMenuRows(); }
void MusicWarp::refreshLyric() { m_lyric->refreshLyric(); }
void MusicWarp::chooseLyric() { m_lyric->chooseLyric(); }
void MusicWarp::showOffsetSheet() { m_lyric->showOffsetSheet(); }
QString MusicWarp::offsetText(double seconds) { return MusicWarpLyricPage::offsetText(seconds); }
QString MusicWarp::overlayText() const { return m_lyric->overlayText(); }
bool MusicWarp::overlayShown() const { return m_lyric->overlayShown(); }

QObject *MusicWarp::queue() const { return m_queue->songs(); }
bool MusicWarp::hasQueue() const { return m_queue->hasQueue(); }
QString MusicWarp::queueName() const { return m_queue->queueName(); }
int MusicWarp::playingRow() const { return m_queue->playingRow(); }
void MusicWarp::queueToPlaying() { m_queue->queueToPlaying(); }
void MusicWarp::removeRow(int row) { m_queue->removeRow(row); }
QList<int> MusicWarp::removalOrder(QList<int> positions) { return MusicWarpQueue::removalOrder(std::move(positions)); }

void MusicWarp::playRow(int row)
{
    if (isLockTap())
        return;
    m_queue->playRow(row);
}

QCoro::Task<> MusicWarp::loadWeatherChoice()
{
    if (ThemeStore *t = m_stores.theme)
        t->setWeatherType();
    co_return;
}

// ---------------------------------------------------------------- the stores

void MusicWarp::connectStores()
{
    disconnectStores();
    const auto song = [this] {
        emit songChanged();
        m_queue->songChanged();
    };
    const auto queue = [this] {
        const PlaylistStore *p = m_stores.playlist;
        m_queue->queueChanged(p ? p->slist() : PlaylistEntity_c());
        emit queueChanged();
        emit songChanged();
    };
    if (PlaylistStore *p = m_stores.playlist) {
        m_storeLinks << connect(p, &PlaylistStore::ssongChanged, this, song);
        m_storeLinks << connect(p, &PlaylistStore::slistChanged, this, queue);
        m_storeLinks << connect(p, &PlaylistStore::playModelChanged, this, &MusicWarp::playModelChanged);
        m_storeLinks << connect(p, &MyStore::changed, this, &MusicWarp::songChanged); // favourites
        queue();
    }
    if (AudioStore *a = m_stores.audio) {
        m_storeLinks << connect(a, &AudioStore::iconShowTypeChanged, this, [this] {
            emit isVideoChanged();
            MuiscWarpMiddleware_c::shared()->coverKindChanged();
        });
        m_storeLinks << connect(a, &AudioStore::iconReloadCountChanged, this, &MusicWarp::coverChanged);
        m_storeLinks << connect(a, &MyStore::changed, this, [this](const QStringList &ids) {
            if (ids.isEmpty() || ids.contains(QStringLiteral("iconSrc")))
                emit coverChanged();
        });
        if (a->player)
            m_storeLinks << connect(a->player, &WvnAudioPlayer_c::stateChanged, this, [this] {
                m_chrome.setPaused(!isPlaying());
                emit playingChanged();
            });
    }
    if (LyricStore *l = m_stores.lyric) {
        m_storeLinks << connect(l, &LyricStore::slrcChanged, this, [this] {
            emit lyricChanged();
            m_cover.updateMiniLine();
        });
        m_storeLinks << connect(&l->tracker(), &LyricLineTracker::slrcShowIndexChanged, &m_cover,
                                &MusicWarpCover::updateMiniLine);
    }
    if (SettingStore *s = m_stores.setting) {
        m_storeLinks << connect(s, &SettingStore::immersionModelChanged, this, [this] {
            emit immersionChanged();
            emit controlsHiddenChanged();
        });
        m_storeLinks << connect(s, &SettingStore::musicWarpMiniLyricShowTypeChanged, this, &MusicWarp::settingsChanged);
        m_storeLinks << connect(s, &SettingStore::showSquareIconChanged, this, &MusicWarp::settingsChanged);
        m_storeLinks << connect(s, &SettingStore::enableIconUpDownSwitchSongChanged, this, &MusicWarp::settingsChanged);
    }
    if (SettingStore *s = m_stores.setting)
        m_storeLinks << connect(s, &SettingStore::musicWarpBackgroundTypeChanged, this, &MusicWarp::backgroundChanged);
    if (ThemeStore *t = m_stores.theme) {
        m_pager.rememberLayout();
        m_storeLinks << connect(t, &MyThemeStoreBase::viewChanged, &m_pager, &MusicWarpPager::layoutChanged);
        m_storeLinks << connect(t, &ThemeStore::coverColorsChanged, this, &MusicWarp::backgroundChanged);
        m_storeLinks << connect(t, &ThemeStore::weatherTypeChanged, this, &MusicWarp::backgroundChanged);
        m_storeLinks << connect(t, &ThemeStore::lyricScrollStyleChanged, this, &MusicWarp::settingsChanged);
    }
    emit backgroundChanged();
    emit coverChanged();
    emit songChanged();
    // without a player nothing is paused: the controls hide as the pointer says
    if (m_stores.audio)
        m_chrome.setPaused(!isPlaying());
    emit playingChanged();
    emit lyricChanged();
    emit immersionChanged();
    emit settingsChanged();
    m_cover.updateMiniLine();
}

void MusicWarp::disconnectStores()
{
    for (const auto &c : std::as_const(m_storeLinks))
        disconnect(c);
    m_storeLinks.clear();
    // nothing of the stores that go is read after: a pending scroll or hide is dropped
    m_queue->stopTimers();
    m_chrome.stopTimers();
    m_controls.stopTimers();
}

#include "music_warp.moc"
