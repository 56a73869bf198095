/*
 * Keeps the desktop's media controls in step with the player, and turns the desktop's requests
 * into calls on the player, its audio store and the queue. init connects the player's signals and
 * hands this object to the taskbar; until then nothing is published. Playback and media snapshots
 * go out whether or not the window is seen, while buttons, title and progress are set only for a
 * visible window. Position reports feed a throttled progress bar and a check that tells a jump
 * from ordinary playing.
 */
#include "manager/audio_handler.h"

#include "manager/audio_player.h"
#include "quillon/util/async.h"
#include "quillon/util/logger.h"

#include <QUrl>

#include <cmath>
#include <limits>

namespace {
// Flags of a thumbnail button.
constexpr int buttonEnabled = 0;
constexpr int buttonNoBackground = 4;
// A position further than this from where playing on would have taken it is a jump.
constexpr qint64 jumpToleranceMs = 1500;

// Offsets and positions come from any peer of the session bus: sums and unit changes
// saturate instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum overflows only when both operands have the same sign, so the sign of `b` tells which
    // end to stop at.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 msToUs(qint64 ms)
{
    qint64 us = 0;
    if (!__builtin_mul_overflow(ms, qint64(1000), &us))
        return us;
    return ms > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}
} // namespace

// The throttle's callback ignores the value it is given and asks the player again, so a delayed
// update shows the position at the time it runs.
WvnAudioHandler::WvnAudioHandler(WvnAudioPlayer_c &player, ITaskbar &taskbar, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_taskbar(taskbar)
    , m_progressThrottle(progressThrottleMs, [this](const qint64 &) { updateWindowToolbarProgress(); })
{
}

WvnAudioHandler::~WvnAudioHandler()
{
    // Takes back the pointer given in init, so the taskbar has to outlive this object.
    m_taskbar.setControl(nullptr);
}

bool WvnAudioHandler::init()
{
    // The base type doubles as the mark that init has run. A second run would make all the
    // connections below twice, and each signal would then publish twice.
    if (m_baseType) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("WvnAudioHandler.init"), {QStringLiteral("called twice")}));
        return false;
    }
    m_baseType = WvnAudioHandlerBaseType_e::WindowTaskbar;
    m_taskbar.setControl(this);
    connect(&m_player, &WvnAudioPlayer_c::stateChanged, this, [this] {
        // the position stood still until now (paused, or a song still opening): playing
        // on from here is no jump
        m_lastPositionMs = m_player.current();
        m_lastPositionAt = Clock::get().monotonicMs();
        setWindowToolbar();
        publishPlayback();
    });
    connect(&m_player, &WvnAudioPlayer_c::isLoadingChanged, this, [this] {
        if (windowVisible())
            m_taskbar.setProgressState(m_player.isLoading() ? TaskbarProgressState_e::Indeterminate
                                                            : TaskbarProgressState_e::Normal);
    });
    connect(&m_player, &WvnAudioPlayer_c::currentChanged, this, &WvnAudioHandler::onPosition);
    connect(&m_player, &WvnAudioPlayer_c::volumeChanged, this, &WvnAudioHandler::publishPlayback);
    connect(&m_player, &WvnAudioPlayer_c::speedChanged, this, &WvnAudioHandler::publishPlayback);
    connect(&m_player, &WvnAudioPlayer_c::durationChanged, this, &WvnAudioHandler::publishPlayback);
    // Gives the jump check a starting point, so the first position report is compared with real
    // values. The two publishes then show the present state without waiting for a signal.
    m_lastPositionMs = m_player.current();
    m_lastPositionAt = Clock::get().monotonicMs();
    m_lastOpening = m_player.openingTicket();
    publishPlayback();
    publishMedia();
    return true;
}

bool WvnAudioHandler::windowVisible() const
{
    return m_baseType && window && window->isWindowVisible();
}

// The order is fixed, and only the middle button depends on `playing`: it carries the action a
// press would ask for, not the present state.
QList<TaskbarButton_c> WvnAudioHandler::buttonsFor(bool playing)
{
    QList<TaskbarButton_c> buttons;
    buttons << TaskbarButton_c{QStringLiteral("images/icon/pointLeft_large.ico"), QStringLiteral("上一曲"),
                               buttonNoBackground, TaskbarAction_e::Previous};
    if (playing)
        buttons << TaskbarButton_c{QStringLiteral("images/icon/pauseMedia.ico"), QStringLiteral("暂停"), buttonEnabled,
                                   TaskbarAction_e::Pause};
    else
        buttons << TaskbarButton_c{QStringLiteral("images/icon/playMedia.ico"), QStringLiteral("播放"), buttonEnabled,
                                   TaskbarAction_e::Play};
    buttons << TaskbarButton_c{QStringLiteral("images/icon/pointRight_large.ico"), QStringLiteral("下一曲"),
                               buttonNoBackground, TaskbarAction_e::Next};
    return buttons;
}

QString WvnAudioHandler::titleOf(const QString &name, const QString &artist)
{
    // Each half falls back on its own: a song "X" without an artist gives "X - 群星", and no song at
    // all gives "音乐 - 群星".
    return (name.isEmpty() ? QStringLiteral("音乐") : name) + QStringLiteral(" - ")
        + (artist.isEmpty() ? QStringLiteral("群星") : artist);
}

void WvnAudioHandler::setWindowToolbar()
{
    if (!windowVisible())
        return;
    m_taskbar.setButtons(buttonsFor(m_player.state() == WvnAudioState_e::Play));
}

void WvnAudioHandler::updateWindowToolbarInfo()
{
    if (!windowVisible())
        return;
    // Without a playlist or a current song the title is still set, to the fallback, so the name of
    // an earlier song doesn't stay behind.
    const auto song = m_player.ports().playlist ? m_player.ports().playlist->currentSong() : nullptr;
    m_taskbar.setTitle(song ? titleOf(song->name, song->artist) : titleOf({}, {}));
}

void WvnAudioHandler::updateWindowToolbarProgress()
{
    if (!windowVisible())
        return;
    // whole seconds, the fraction dropped
    m_taskbar.setProgressValue(m_player.current() / 1000, m_player.duration() / 1000);
}

void WvnAudioHandler::updatePlaybackState(bool onlyProgress)
{
    if (!onlyProgress) {
        setWindowToolbar();
        updateWindowToolbarInfo();
    }
    updateWindowToolbarProgress();
}

void WvnAudioHandler::cUpdateState()
{
    updatePlaybackState(false);
    publishPlayback();
}

// The nested optional separates two wishes: an empty outer one keeps the item's duration, while an
// outer one holding an empty inner one clears it. The other arguments keep the item's value when
// left out.
WvnMediaItem_c WvnAudioHandler::cCopyWith(const WvnMediaItem_c &item, std::optional<std::optional<qint64>> duration,
                                          std::optional<QString> coverUri, std::optional<MyHeaders> coverHeaders)
{
    WvnMediaItem_c copy;
    copy.title = item.title;
    copy.artist = item.artist;
    copy.duration = duration ? *duration : item.duration;
    copy.coverUri = coverUri ? *coverUri : item.coverUri;
    copy.coverHeaders = coverHeaders ? *coverHeaders : item.coverHeaders;
    return copy;
}

void WvnAudioHandler::cUpdateMediaItem(WvnMediaItem_c item)
{
    m_item = std::move(item);
    // A new number gives the track a new id in publishMedia, so the same song played twice in a
    // row counts as two tracks. Changes made by copy keep the number, because the track is still
    // the same.
    ++m_trackNumber;
    // The album is taken from the playlist's current song, not from `item`, so the playlist must
    // already stand on the new song when this is called.
    const auto song = m_player.ports().playlist ? m_player.ports().playlist->currentSong() : nullptr;
    m_album = song && song->info.album ? *song->info.album : QString();
    publishMedia();
    // Which controls are offered depends on whether an item is set, so the playback snapshot has
    // to follow the new item.
    publishPlayback();
    updateWindowToolbarInfo();
}

void WvnAudioHandler::cUpdateMediaItemByCopy(const std::function<WvnMediaItem_c(const WvnMediaItem_c &)> &change)
{
    // A duration or cover that arrives while no item is set has nothing to change and is dropped.
    if (!m_item)
        return;
    m_item = change(*m_item);
    publishMedia();
    updateWindowToolbarInfo();
}

void WvnAudioHandler::updateMediaItemDuration(qint64 ms)
{
    cUpdateMediaItemByCopy([ms](const WvnMediaItem_c &item) { return cCopyWith(item, std::optional<qint64>(ms)); });
}

void WvnAudioHandler::updateMediaItemCover(QString uri, MyHeaders headers)
{
    // Capturing by reference is enough, since the function is run before this call returns.
    cUpdateMediaItemByCopy([&uri, &headers](const WvnMediaItem_c &item) {
        return cCopyWith(item, std::nullopt, uri, headers);
    });
}

void WvnAudioHandler::publishPlayback()
{
    if (!m_baseType)
        return;
    TaskbarPlayback_c p;
    switch (m_player.state()) {
    case WvnAudioState_e::Play:
        p.status = TaskbarStatus_e::Playing;
        break;
    case WvnAudioState_e::Pause:
        // A paused player without an item has nothing to go on with, so the desktop is told it is
        // stopped.
        p.status = m_item ? TaskbarStatus_e::Paused : TaskbarStatus_e::Stopped;
        break;
    case WvnAudioState_e::Stop:
    case WvnAudioState_e::Completed:
        p.status = TaskbarStatus_e::Stopped;
        break;
    }
    const bool hasMedia = m_item.has_value();
    // These flags ask only for a queue and an item, not whether a further song exists in that
    // direction.
    p.canGoNext = p.canGoPrevious = queue != nullptr && hasMedia;
    p.canPlay = p.canPause = hasMedia;
    // Seeking is offered only once the length is known; the durationChanged connection publishes
    // again when it changes.
    p.canSeek = hasMedia && m_player.duration() > 0;
    // the user's volume: a fade's steps on play and pause are not the desktop's to show
    p.volume = std::min(m_player.volumeUserLast(), WvnAudioPlayer_c::volumeMax);
    p.rate = m_player.speed();
    p.minimumRate = WvnAudioPlayer_c::speedMin;
    p.maximumRate = WvnAudioPlayer_c::speedMax;
    m_taskbar.setPlayback(p);
}

void WvnAudioHandler::publishMedia()
{
    if (!m_baseType)
        return;
    if (!m_item) {
        m_taskbar.setMedia(std::nullopt);
        return;
    }
    TaskbarMedia_c media;
    media.trackId = QStringLiteral("/org/wavenest/track/%1").arg(m_trackNumber);
    media.title = m_item->title;
    if (!m_item->artist.isEmpty())
        media.artists = QStringList{m_item->artist};
    media.album = m_album;
    // An unknown or zero length is left out rather than sent as 0. A length of 215000 ms goes out
    // as 215000000 us.
    if (m_item->duration && *m_item->duration > 0)
        media.lengthUs = msToUs(*m_item->duration);
    // a desktop cannot send the headers a remote cover needs; only a file is handed over
    const QUrl cover(m_item->coverUri);
    // A bare path such as "/a/b.jpg" has no file scheme, so QUrl doesn't count it as local and it
    // is left out too.
    if (cover.isLocalFile())
        media.artUrl = m_item->coverUri;
    m_taskbar.setMedia(media);
}

void WvnAudioHandler::onPosition()
{
    const qint64 now = Clock::get().monotonicMs();
    const qint64 pos = m_player.current();
    // a new song, or a stop, starts over at 0: the desktop learns of a new song by its
    // metadata, not by a seek
    const Generation::Ticket opening = m_player.openingTicket();
    if (opening != m_lastOpening || m_player.isStopped()) {
        // The starting point moves to this report, so the next one isn't measured against the old
        // song's position.
        m_lastOpening = opening;
        m_lastPositionMs = pos;
        m_lastPositionAt = now;
        m_progressThrottle.notify(pos);
        return;
    }
    // Playing from 10000 ms at speed 1.5, the position expected 2000 ms later is 13000. A report
    // of 13400 passes as drift, while 15000 is 2000 off and is announced as a jump. When not
    // playing, the expected position is the last one.
    const qint64 expected = m_player.state() == WvnAudioState_e::Play
        ? m_lastPositionMs + qint64(double(now - m_lastPositionAt) * m_player.speed())
        : m_lastPositionMs;
    // The starting point moves with each report, jump or not, so small drifts don't add up to a
    // false jump.
    m_lastPositionMs = pos;
    m_lastPositionAt = now;
    if (std::abs(pos - expected) > jumpToleranceMs)
        m_taskbar.seeked(msToUs(pos));
    m_progressThrottle.notify(pos);
}

// ---------------------------------------------------------------- what the desktop asks

void WvnAudioHandler::play()
{
    detach(m_player.resume(std::nullopt, true), "WvnAudioHandler.play");
}

void WvnAudioHandler::pause()
{
    detach(m_player.pause(std::nullopt, true), "WvnAudioHandler.pause");
}

void WvnAudioHandler::playPause()
{
    // Any state other than Play, stopped and completed included, is answered with play.
    if (m_player.state() == WvnAudioState_e::Play)
        pause();
    else
        play();
}

void WvnAudioHandler::stop()
{
    detach(m_player.stop(), "WvnAudioHandler.stop");
}

void WvnAudioHandler::next()
{
    if (queue)
        queue->nextSong();
}

void WvnAudioHandler::previous()
{
    if (queue)
        queue->previousSong();
}

void WvnAudioHandler::seekBy(qint64 offsetUs)
{
    // An offset past the end moves on to the next song: at 170 s of a 180 s song, +15 s aims at
    // 185000000 us. Landing exactly on the end is still a seek, and with an unknown length there
    // is no upper limit.
    const qint64 target = saturatingAdd(positionUs(), offsetUs);
    if (m_player.duration() > 0 && target > msToUs(m_player.duration())) {
        next();
        return;
    }
    // A target before the start becomes 0: 10 s into a song, -15 s gives -5000000 us and lands on
    // 0. The division drops what is below a millisecond.
    detach(m_player.setCurrent(std::max<qint64>(0, target) / 1000), "WvnAudioHandler.seekBy");
}

void WvnAudioHandler::seekTo(qint64 positionUs)
{
    // Unlike seekBy, a position outside the song is ignored, neither clamped nor turned into a
    // skip. Zero and the exact end are accepted.
    if (positionUs < 0 || (m_player.duration() > 0 && positionUs > msToUs(m_player.duration())))
        return;
    detach(m_player.setCurrent(positionUs / 1000), "WvnAudioHandler.seekTo");
}

void WvnAudioHandler::setVolume(double volume)
{
    // NaN has to be refused before the clamp, which would let it through because comparisons with
    // it are false. Infinite values are clamped like other numbers.
    if (std::isnan(volume))
        return;
    volume = std::clamp(volume, 0.0, WvnAudioPlayer_c::volumeMax);
    // The store port comes first; the player is called directly only where none is attached.
    if (m_player.ports().audioStore)
        m_player.ports().audioStore->setUserVolume(volume);
    else
        detach(m_player.setVolume(volume), "WvnAudioHandler.setVolume");
}

void WvnAudioHandler::setRate(double rate)
{
    // A rate out of range is dropped, not clamped as a volume is, and both limits themselves are
    // allowed. NaN needs its own test, as it would pass the two comparisons.
    if (std::isnan(rate) || rate < WvnAudioPlayer_c::speedMin || rate > WvnAudioPlayer_c::speedMax)
        return;
    if (m_player.ports().audioStore)
        m_player.ports().audioStore->setUserSpeed(rate);
    else
        detach(m_player.setSpeed(rate), "WvnAudioHandler.setRate");
}

qint64 WvnAudioHandler::positionUs() const
{
    // Asks the player itself, because m_lastPositionMs is only as recent as the last report and a
    // relative seek would start from an old place.
    return msToUs(m_player.current());
}
