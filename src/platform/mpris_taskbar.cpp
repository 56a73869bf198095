/*
 * Publishes the player on the session bus as an MPRIS2 media player, so desktop panels and media
 * keys can show and control it. start() exports an object with two adaptors and takes a bus name.
 * State flows out through setPlayback() and setMedia(), which store it and announce differences;
 * commands flow in through the adaptors, which check the stored state and then call the control
 * object or a handler. State set before start() is kept without being announced, and clients read
 * it later through the properties.
 */
#include "platform/mpris_taskbar.h"

#include "platform/mpris_adaptors.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cmath>

const QString MprisTaskbar::serviceName = QStringLiteral("org.mpris.MediaPlayer2.wavenest");
const QString MprisTaskbar::objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
// The path MPRIS reserves for "no current track"; a real track must not use it.
const QString MprisTaskbar::noTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

namespace {
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
} // namespace

MprisTaskbar::MprisTaskbar(QObject *parent)
    : MprisTaskbar(QDBusConnection::sessionBus(), parent)
{
}

MprisTaskbar::MprisTaskbar(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , m_bus(connection)
{
}

// Leaves the bus while the exported object still exists; as a child of this one, it is deleted
// only afterwards.
MprisTaskbar::~MprisTaskbar()
{
    if (!m_active)
        return;
    m_bus.unregisterObject(objectPath);
    m_bus.unregisterService(m_busName);
}

// Calling it again once active changes nothing and returns true. A failure undoes the steps
// already taken, so a later call can try afresh.
bool MprisTaskbar::start(QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (m_active)
        return true;
    if (!m_bus.isConnected())
        return fail(QStringLiteral("no session bus: %1").arg(m_bus.lastError().message()));

    // The adaptors sit on a separate plain object and must be attached before it is registered.
    // The bus name comes last, so a client that notices the name finds the object already there.
    m_root = new QObject(this);
    new MprisRootAdaptor(m_root, this);
    m_player = new MprisPlayerAdaptor(m_root, this);
    if (!m_bus.registerObject(objectPath, m_root, QDBusConnection::ExportAdaptors)) {
        // Deletes both adaptors too; m_player must then be null, because seeked() uses it as its
        // test.
        delete m_root;
        m_root = nullptr;
        m_player = nullptr;
        return fail(QStringLiteral("the object path is taken on this connection"));
    }
    // If the plain name is taken, process 4242 asks for
    // "org.mpris.MediaPlayer2.wavenest.instance4242". The name obtained is remembered for the
    // destructor.
    QString name = serviceName;
    if (!m_bus.registerService(name)) {
        // a second running copy takes a name of its own, as the MPRIS naming allows
        name = serviceName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
        if (!m_bus.registerService(name)) {
            m_bus.unregisterObject(objectPath);
            delete m_root;
            m_root = nullptr;
            m_player = nullptr;
            return fail(QStringLiteral("the bus name could not be taken: %1").arg(m_bus.lastError().message()));
        }
    }
    m_busName = name;
    m_active = true;
    return true;
}

void MprisTaskbar::setWindow(QWindow *window)
{
    m_window = window;
}

void MprisTaskbar::setRaiseHandler(std::function<void()> raise)
{
    m_raise = std::move(raise);
}

void MprisTaskbar::setQuitHandler(std::function<void()> quit)
{
    m_quit = std::move(quit);
}

// Goes to the window only, not to the bus; without a window the title is dropped, not kept for
// later.
void MprisTaskbar::setTitle(const QString &title)
{
    if (m_window)
        m_window->setTitle(title);
}

// These words are fixed by MPRIS and must not be translated.
QString MprisTaskbar::statusText(TaskbarStatus_e status)
{
    switch (status) {
    case TaskbarStatus_e::Playing:
        return QStringLiteral("Playing");
    case TaskbarStatus_e::Paused:
        return QStringLiteral("Paused");
    case TaskbarStatus_e::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

// Collects the differences into one signal: going from Playing to Paused with canPause turning
// false sends PlaybackStatus and CanPause together. An identical state sends nothing.
void MprisTaskbar::setPlayback(const TaskbarPlayback_c &playback)
{
    const TaskbarPlayback_c old = m_playback;
    // Stored before announcing, so a client that reads back on the signal gets the new values.
    m_playback = playback;
    QVariantMap changed;
    if (old.status != playback.status)
        changed.insert(QStringLiteral("PlaybackStatus"), statusText(playback.status));
    if (old.canGoNext != playback.canGoNext)
        changed.insert(QStringLiteral("CanGoNext"), playback.canGoNext);
    if (old.canGoPrevious != playback.canGoPrevious)
        changed.insert(QStringLiteral("CanGoPrevious"), playback.canGoPrevious);
    if (old.canPlay != playback.canPlay)
        changed.insert(QStringLiteral("CanPlay"), playback.canPlay);
    if (old.canPause != playback.canPause)
        changed.insert(QStringLiteral("CanPause"), playback.canPause);
    if (old.canSeek != playback.canSeek)
        changed.insert(QStringLiteral("CanSeek"), playback.canSeek);
    if (old.volume != playback.volume)
        changed.insert(QStringLiteral("Volume"), playback.volume);
    if (old.rate != playback.rate)
        changed.insert(QStringLiteral("Rate"), playback.rate);
    if (old.minimumRate != playback.minimumRate)
        changed.insert(QStringLiteral("MinimumRate"), playback.minimumRate);
    if (old.maximumRate != playback.maximumRate)
        changed.insert(QStringLiteral("MaximumRate"), playback.maximumRate);
    propertiesChanged(playerInterface, changed);
}

void MprisTaskbar::setMedia(const std::optional<TaskbarMedia_c> &media)
{
    if (m_media == media)
        return;
    // Must come before metadata(), which builds its map from m_media. The whole map is sent, even
    // if only the title changed.
    m_media = media;
    propertiesChanged(playerInterface, {{QStringLiteral("Metadata"), metadata()}});
}

// Reports a jump in position, in microseconds, which PropertiesChanged does not cover. Before a
// successful start() there is no adaptor and nothing is sent.
void MprisTaskbar::seeked(qint64 positionUs)
{
    if (m_player)
        emit m_player->Seeked(positionUs);
}

// metadata() and SetPosition() both use this, so the id a client was given is the one its request
// is compared with.
QString MprisTaskbar::trackId() const
{
    return m_media && !m_media->trackId.isEmpty() ? m_media->trackId : noTrack;
}

QVariantMap MprisTaskbar::metadata() const
{
    QVariantMap m;
    // Sent as an object path, the type MPRIS demands for this key; a plain string would have
    // another D-Bus type.
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId())));
    if (!m_media)
        return m;
    m.insert(QStringLiteral("xesam:title"), m_media->title);
    if (!m_media->artists.isEmpty())
        m.insert(QStringLiteral("xesam:artist"), m_media->artists);
    if (!m_media->album.isEmpty())
        m.insert(QStringLiteral("xesam:album"), m_media->album);
    // An unknown or non-positive length is left out, so clients don't see a zero-length song.
    if (m_media->lengthUs && *m_media->lengthUs > 0)
        m.insert(QStringLiteral("mpris:length"), qlonglong(*m_media->lengthUs));
    if (!m_media->artUrl.isEmpty())
        m.insert(QStringLiteral("mpris:artUrl"), m_media->artUrl);
    return m;
}

void MprisTaskbar::raise() const
{
    if (m_raise)
        m_raise();
}

void MprisTaskbar::quit() const
{
    if (m_quit)
        m_quit();
}

// Built by hand because Qt's adaptors do not send this standard signal themselves.
void MprisTaskbar::propertiesChanged(const QString &interface, const QVariantMap &changed)
{
    if (!m_active || changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The last list would name properties that changed without their value; here the values are
    // always included.
    signal << interface << changed << QStringList();
    m_bus.send(signal);
}

// ---------------------------------------------------------------- the two interfaces

MprisRootAdaptor::MprisRootAdaptor(QObject *object, MprisTaskbar *taskbar)
    : QDBusAbstractAdaptor(object)
    , m_taskbar(taskbar)
{
}

bool MprisRootAdaptor::canQuit() const
{
    return m_taskbar->canQuit();
}

bool MprisRootAdaptor::canRaise() const
{
    return m_taskbar->canRaise();
}

QString MprisRootAdaptor::identity() const
{
    return QStringLiteral("TavrinMusic");
}

QString MprisRootAdaptor::desktopEntry() const
{
    return QStringLiteral("wavenest");
}

void MprisRootAdaptor::Raise()
{
    m_taskbar->raise();
}

void MprisRootAdaptor::Quit()
{
    m_taskbar->quit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(QObject *object, MprisTaskbar *taskbar)
    : QDBusAbstractAdaptor(object)
    , m_taskbar(taskbar)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return MprisTaskbar::statusText(m_taskbar->playback().status);
}

double MprisPlayerAdaptor::rate() const
{
    return m_taskbar->playback().rate;
}

void MprisPlayerAdaptor::setRate(double rate)
{
    // NaN needs its own test because it compares false with both limits. With a range of 0.5 to
    // 2.0, 2.0 passes and 3.0 is ignored. The stored rate is not touched here; it changes through
    // setPlayback().
    const auto &p = m_taskbar->playback();
    // outside the range (0 included) is refused rather than guessed at
    if (std::isnan(rate) || rate < p.minimumRate || rate > p.maximumRate)
        return;
    if (auto *c = m_taskbar->control())
        c->setRate(rate);
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_taskbar->metadata();
}

double MprisPlayerAdaptor::volume() const
{
    return m_taskbar->playback().volume;
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    // std::clamp would let NaN through. Other values are limited, not refused: 1.7 becomes 1.0 and
    // -0.2 becomes 0.0.
    if (std::isnan(volume))
        return;
    if (auto *c = m_taskbar->control())
        c->setVolume(std::clamp(volume, 0.0, 1.0));
}

// Asked from the control at each read rather than stored, since it changes constantly; 0 when
// there is no control.
qlonglong MprisPlayerAdaptor::position() const
{
    const auto *c = m_taskbar->control();
    return c ? c->positionUs() : 0;
}

double MprisPlayerAdaptor::minimumRate() const
{
    return m_taskbar->playback().minimumRate;
}

double MprisPlayerAdaptor::maximumRate() const
{
    return m_taskbar->playback().maximumRate;
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return m_taskbar->playback().canGoNext;
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return m_taskbar->playback().canGoPrevious;
}

bool MprisPlayerAdaptor::canPlay() const
{
    return m_taskbar->playback().canPlay;
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_taskbar->playback().canPause;
}

bool MprisPlayerAdaptor::canSeek() const
{
    return m_taskbar->playback().canSeek;
}

void MprisPlayerAdaptor::Next()
{
    auto *c = m_taskbar->control();
    // A client can call the method whatever the property says, so the flag is checked again here,
    // as in the methods below.
    if (c && canGoNext())
        c->next();
}

void MprisPlayerAdaptor::Previous()
{
    auto *c = m_taskbar->control();
    if (c && canGoPrevious())
        c->previous();
}

void MprisPlayerAdaptor::Pause()
{
    auto *c = m_taskbar->control();
    if (c && canPause())
        c->pause();
}

void MprisPlayerAdaptor::PlayPause()
{
    auto *c = m_taskbar->control();
    // Either flag is enough, since the call may turn out to be a play or a pause.
    if (c && (canPlay() || canPause()))
        c->playPause();
}

void MprisPlayerAdaptor::Stop()
{
    // MPRIS has no CanStop property, so only the control's presence is checked.
    if (auto *c = m_taskbar->control())
        c->stop();
}

void MprisPlayerAdaptor::Play()
{
    auto *c = m_taskbar->control();
    if (c && canPlay())
        c->play();
}

void MprisPlayerAdaptor::Seek(qlonglong Offset)
{
    auto *c = m_taskbar->control();
    // The offset is passed on as it is; the range is not checked here.
    if (c && canSeek())
        c->seekBy(Offset);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &TrackId, qlonglong Position)
{
    auto *c = m_taskbar->control();
    // a position for a song that is no longer current is stale and ignored
    if (!c || !canSeek() || TrackId.path() != m_taskbar->trackId() || Position < 0)
        return;
    const auto &media = m_taskbar->media();
    // With a length of 200000000 µs, 200000000 is accepted and 250000000 ignored. An unknown
    // length sets no upper limit.
    if (media && media->lengthUs && Position > *media->lengthUs)
        return;
    c->seekTo(Position);
}

void MprisPlayerAdaptor::OpenUri(const QString &)
{
    // no URI schemes are offered, so no URI is opened
}
