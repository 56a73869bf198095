#include "manager/mpv_engine.h"

#include "manager/net_manager.h"

#include "quillon/util/logger.h"

#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <mpv/client.h>

#include <qcoro/qcorofuture.h>

#include <clocale>
#include <cmath>
#include <utility>

namespace {

const MyLogger &logger()
{
    static const MyLogger l(QStringLiteral("MpvEngine"));
    return l;
}

MpvEngine::Options &startOptionsRef()
{
    static MpvEngine::Options options;
    return options;
}

// Set as soon as the engine runs, in this order.
const char *const kStartProperties[][2] = {
    {"idle", "yes"},
    {"pause", "yes"},
    {"keep-open", "yes"},
    {"audio-display", "no"},
    {"network-timeout", "5"},
    {"scale", "bilinear"},
    {"dscale", "bilinear"},
    {"dither", "no"},
    {"correct-downscaling", "no"},
    {"linear-downscaling", "no"},
    {"sigmoid-upscaling", "no"},
    {"hdr-compute-peak", "no"},
    {"subs-with-matching-audio", "yes"},
    {"osc", "no"},
    {"osd-level", "0"},
    {"title", "塔文"},
    {"demuxer-max-bytes", "33554432"},
    {"demuxer-max-back-bytes", "33554432"},
    {"vo", "null"},
    // the platform's trust for https; a pinned WebDAV certificate is added per file
    {"tls-verify", "yes"},
    {"demuxer-lavf-o",
     "seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
     "protocol_whitelist=[udp,rtp,tcp,tls,data,file,http,https,crypto]"},
    {"sub-ass", "no"},
    {"sub-visibility", "no"},
    {"secondary-sub-visibility", "no"},
};

struct Observed {
    const char *name;
    mpv_format format;
};
// The reply id of an observation is its index here.
const Observed kObserved[] = {
    {"pause", MPV_FORMAT_FLAG},
    {"time-pos", MPV_FORMAT_DOUBLE},
    {"duration", MPV_FORMAT_DOUBLE},
    {"playlist", MPV_FORMAT_NODE},
    {"volume", MPV_FORMAT_DOUBLE},
    {"speed", MPV_FORMAT_DOUBLE},
    {"core-idle", MPV_FORMAT_FLAG},
    {"paused-for-cache", MPV_FORMAT_FLAG},
    {"demuxer-cache-time", MPV_FORMAT_DOUBLE},
    {"audio-params", MPV_FORMAT_NODE},
    {"audio-bitrate", MPV_FORMAT_DOUBLE},
    {"audio-device", MPV_FORMAT_STRING},
    {"audio-device-list", MPV_FORMAT_NODE},
    {"video-out-params", MPV_FORMAT_NODE},
    {"track-list", MPV_FORMAT_NODE},
    {"eof-reached", MPV_FORMAT_FLAG},
    {"idle-active", MPV_FORMAT_FLAG},
    {"sub-text", MPV_FORMAT_STRING},
    {"secondary-sub-text", MPV_FORMAT_STRING},
};

const char *const kPitchLabel = "@wvnpitch:rubberband=pitch-scale=";

QVariant nodeToVariant(const mpv_node &node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return bool(node.u.flag);
    case MPV_FORMAT_INT64:
        return qint64(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node.u.list->num; ++i)
            list.append(nodeToVariant(node.u.list->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node.u.list->num; ++i)
            map.insert(QString::fromUtf8(node.u.list->keys[i]), nodeToVariant(node.u.list->values[i]));
        return map;
    }
    default:
        return {};
    }
}

qint64 secondsToMs(double s)
{
    return std::isfinite(s) ? qint64(std::floor(s * 1000.0 + 1e-6)) : 0;
}

// The filters' own complaints, as opposed to a failing file or stream. The
// library's lines name their component first ("tls: …", "Eval: …").
bool isFilterError(const QString &prefix, const QString &text)
{
    if (prefix == u"lavfi" || prefix == u"user_filter_wrapper" || prefix == u"af")
        return true;
    if (prefix == u"ffmpeg") {
        static const QStringList network{"tcp:", "tls:", "http:", "https:", "udp:", "rtp:", "crypto:", "hls:", "data:"};
        for (const QString &component : network)
            if (text.startsWith(component))
                return false;
        return true;
    }
    return prefix == u"cplayer" && (text.contains(u"filter") || text.startsWith(u"Option af"));
}

// The engine's error lines that mean a song cannot be played.
bool isPlayError(const QString &prefix, const QString &text)
{
    static const QStringList prefixes{"file", "vd", "ad", "cplayer", "stream"};
    return prefixes.contains(prefix) || (prefix == u"ffmpeg" && text.startsWith(u"tcp:"));
}

} // namespace

class MpvEngine::ReplyAwaiter {
public:
    ReplyAwaiter(MpvEngine *engine, quint64 id, bool deferred)
        : m_engine(engine)
        , m_id(id)
    {
        m_waiter.deferred = deferred;
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        m_waiter.handle = h;
        m_engine->m_waiters[m_id] = &m_waiter;
    }
    int await_resume() const
    {
        if (m_waiter.gone)
            throw MpvEngineGone();
        return m_waiter.result;
    }

private:
    MpvEngine *m_engine;
    quint64 m_id;
    Waiter m_waiter;
};

void MpvEngine::setStartOptions(Options options)
{
    startOptionsRef() = std::move(options);
}

MpvEngine::Options MpvEngine::startOptions()
{
    return startOptionsRef();
}

MpvEngine::MpvEngine(QObject *parent)
    : QObject(parent)
{
}

bool MpvEngine::ensureStarted()
{
    if (!m_started)
        start();
    return m_handle != nullptr;
}

mpv_handle *MpvEngine::handle()
{
    ensureStarted();
    return m_handle;
}

MpvEngine::~MpvEngine()
{
    if (m_handle) {
        mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
        emit aboutToRelease();
        if (!m_renderAttached)
            mpv_terminate_destroy(m_handle);
        m_handle = nullptr;
    }
    // the steps still waiting end now, without coming back to this object or its owner
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    for (auto &[id, w] : waiters) {
        w->gone = true;
        w->handle.resume();
    }
    for (Waiter *w : std::exchange(m_deferred, {})) {
        w->gone = true;
        w->handle.resume();
    }
}

void MpvEngine::start()
{
    // mpv refuses to start under a non-C numeric locale
    std::setlocale(LC_NUMERIC, "C");
    m_started = true;
    m_handle = mpv_create();
    if (!m_handle) {
        logger().severe(MyLogItem(QStringLiteral("MpvEngine.start"), {QStringLiteral("mpv_create failed")}));
        return;
    }
    mpv_set_option_string(m_handle, "vid", "no");
    // the youtube-dl hook delays every failing URL by seconds and opens nothing the player plays
    mpv_set_option_string(m_handle, "ytdl", "no");
    for (const auto &[name, value] : startOptionsRef())
        mpv_set_option_string(m_handle, name.toUtf8().constData(), value.toUtf8().constData());
    if (const int rc = mpv_initialize(m_handle); rc < 0) {
        logger().severe(MyLogItem(QStringLiteral("MpvEngine.start"), {QString::fromUtf8(mpv_error_string(rc))}));
        mpv_terminate_destroy(m_handle);
        m_handle = nullptr;
        return;
    }
    // The core is idle here, so these return at once.
    for (const auto &p : kStartProperties) {
        if (const int rc = mpv_set_property_string(m_handle, p[0], p[1]); rc < 0)
            logger().warning(MyLogItem(QStringLiteral("MpvEngine.start"),
                                       {QString::fromUtf8(p[0]), QString::fromUtf8(mpv_error_string(rc))}));
    }
    for (const auto &[name, value] : std::exchange(m_early, {}))
        if (const int rc = mpv_set_property_string(m_handle, name.constData(), value.constData()); rc < 0)
            logger().warning(MyLogItem(QStringLiteral("MpvEngine.start"),
                                       {QString::fromUtf8(name), QString::fromUtf8(mpv_error_string(rc))}));
    for (size_t i = 0; i < std::size(kObserved); ++i)
        mpv_observe_property(m_handle, i, kObserved[i].name, kObserved[i].format);
    mpv_request_log_messages(m_handle, "error");
    mpv_hook_add(m_handle, 0, "on_load", 0);

    mpv_set_wakeup_callback(
        m_handle,
        [](void *ctx) {
            // any thread: only queue the drain
            auto *self = static_cast<MpvEngine *>(ctx);
            if (!self->m_drainQueued.exchange(true))
                QMetaObject::invokeMethod(self, &MpvEngine::drain, Qt::QueuedConnection);
        },
        this);
    // its requests go out now, ahead of the one that started the engine
    if (auto pending = std::exchange(m_openAtStart, std::nullopt))
        detach(open(pending->first, pending->second), "MpvEngine.open");
}

QCoro::Task<> MpvEngine::dispose()
{
    auto releasing = release();
    co_await releasing;
}

QCoro::Task<> MpvEngine::release()
{
    m_started = true; // never started afterwards
    m_early.clear();
    m_openAtStart.reset();
    mpv_handle *h = m_handle;
    if (!h)
        co_return;
    mpv_set_wakeup_callback(h, nullptr, nullptr);
    // a render context goes before the core it draws from, freed by its owner
    emit aboutToRelease();
    m_handle = nullptr;
    failWaiters();
    if (m_renderAttached) {
        // destroying the core under a live render context is undefined: it is kept
        logger().severe(MyLogItem(QStringLiteral("MpvEngine.release"),
                                  {QStringLiteral("a video render context is still attached; the engine is kept")}));
        co_return;
    }
    auto future = QtConcurrent::run([h] { mpv_terminate_destroy(h); });
    co_await future;
}

void MpvEngine::failWaiters()
{
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    auto deferred = std::move(m_deferred);
    m_deferred.clear();
    for (Waiter *w : deferred)
        w->handle.resume();
    for (auto &[id, w] : waiters) {
        w->result = MPV_ERROR_UNINITIALIZED;
        w->handle.resume();
    }
}

QCoro::Task<int> MpvEngine::request(quint64 id, int rc, bool deferred)
{
    if (rc < 0)
        co_return rc;
    ReplyAwaiter awaiter(this, id, deferred);
    co_return co_await awaiter;
}

QCoro::Task<int> MpvEngine::setProperty(QString name, QString value)
{
    if (name == u"af")
        co_return co_await setAudioFilters(value);
    if (!m_started) {
        m_early.append({name.toUtf8(), value.toUtf8()});
        co_return 0;
    }
    if (!m_handle)
        co_return MPV_ERROR_UNINITIALIZED;
    const quint64 id = m_nextReply++;
    const QByteArray n = name.toUtf8();
    const QByteArray v = value.toUtf8();
    const char *data = v.constData();
    const int rc = mpv_set_property_async(m_handle, id, n.constData(), MPV_FORMAT_STRING, &data);
    co_return co_await request(id, rc);
}

QCoro::Task<int> MpvEngine::command(QStringList args)
{
    if (!ensureStarted())
        co_return MPV_ERROR_UNINITIALIZED;
    QList<QByteArray> bytes;
    for (const QString &a : args)
        bytes.append(a.toUtf8());
    std::vector<const char *> argv;
    for (const QByteArray &b : bytes)
        argv.push_back(b.constData());
    argv.push_back(nullptr);
    const quint64 id = m_nextReply++;
    const int rc = mpv_command_async(m_handle, id, argv.data());
    co_return co_await request(id, rc);
}

int MpvEngine::commandString(const QString &text)
{
    if (!ensureStarted())
        return MPV_ERROR_UNINITIALIZED;
    return mpv_command_string(m_handle, text.toUtf8().constData());
}

std::optional<QString> MpvEngine::propertyString(const QString &name) const
{
    // a read of what was set before the start reads the started core
    if (!const_cast<MpvEngine *>(this)->ensureStarted())
        return std::nullopt;
    char *s = mpv_get_property_string(m_handle, name.toUtf8().constData());
    if (!s)
        return std::nullopt;
    QString result = QString::fromUtf8(s);
    mpv_free(s);
    return result;
}

QVariant MpvEngine::propertyNode(const QString &name) const
{
    if (!const_cast<MpvEngine *>(this)->ensureStarted())
        return {};
    mpv_node node;
    if (mpv_get_property(m_handle, name.toUtf8().constData(), MPV_FORMAT_NODE, &node) < 0)
        return {};
    QVariant v = nodeToVariant(node);
    mpv_free_node_contents(&node);
    return v;
}

void MpvEngine::openWhenStarted(QString uri, MyHeaders headers)
{
    if (m_started) {
        detach(open(std::move(uri), std::move(headers)), "MpvEngine.open");
        return;
    }
    m_openAtStart = {std::move(uri), std::move(headers)};
    m_hasFile = true;
    m_failed = false;
}

QCoro::Task<int> MpvEngine::open(QString uri, MyHeaders headers)
{
    m_openAtStart.reset();
    m_seekOnLoad.reset(); // asked for the file before
    m_holdPlaying = true;
    m_playing = false;
    m_headers = std::move(headers);
    // the new file is on its way from now: the old one's end does not end the wait
    m_opening = true;
    m_failed = false;
    updateBuffering();
    // The engine runs requests in the order they come, so all of them go out at once
    // and their replies are collected after: one round trip instead of six.
    const QStringList stop{QStringLiteral("stop")};
    auto stopping = command(stop);
    const QStringList clear{QStringLiteral("playlist-clear")};
    auto clearing = command(clear);
    const QStringList none{QStringLiteral("playlist-play-index"), QStringLiteral("none")};
    auto unselecting = command(none);
    // set whatever the last report said: a play just sent may not have been reported yet
    auto pausing = setProperty(QStringLiteral("pause"), QStringLiteral("yes"));
    const QStringList load{QStringLiteral("loadfile"), uri, QStringLiteral("append")};
    auto loading = command(load);
    auto selecting = setProperty(QStringLiteral("playlist-pos"), QStringLiteral("0"));
    co_await stopping;
    co_await clearing;
    co_await unselecting;
    co_await pausing;
    const int rc = co_await loading;
    const int selected = co_await selecting;
    if (rc >= 0 && selected >= 0) {
        m_hasFile = true;
    } else {
        m_opening = false;
        updateBuffering();
    }
    co_return rc < 0 ? rc : selected;
}

QCoro::Task<int> MpvEngine::play()
{
    // a song kept for the start is opened before it is played
    if (m_openAtStart)
        ensureStarted();
    // with nothing open the engine plays nothing: it is not reported playing
    if (!hasMedia())
        co_return MPV_ERROR_COMMAND;
    m_holdPlaying = false;
    // reported even when the engine never stopped: the player may have called it paused
    m_playing = true;
    emit playingReport(true);
    co_return co_await setProperty(QStringLiteral("pause"), QStringLiteral("no"));
}

QCoro::Task<int> MpvEngine::pause()
{
    co_return co_await setProperty(QStringLiteral("pause"), QStringLiteral("yes"));
}

QCoro::Task<int> MpvEngine::seek(qint64 ms)
{
    // a file kept for the start goes out first, as the seek starts the engine
    if (m_openAtStart)
        ensureStarted();
    // the engine refuses a seek until the file is in: it is made then
    if (m_opening || (m_starting && !m_fileLoaded)) {
        m_seekOnLoad = ms;
        co_return 0;
    }
    m_seekOnLoad.reset();
    const QStringList args{QStringLiteral("seek"), QString::number(double(ms) / 1000.0, 'f', 3),
                           QStringLiteral("absolute")};
    co_return co_await command(args);
}

QCoro::Task<int> MpvEngine::setVolume(double volume)
{
    // both go out at once; the engine takes them in this order
    auto unmuting = setProperty(QStringLiteral("mute"), QStringLiteral("no"));
    auto setting = setProperty(QStringLiteral("volume"), QString::number(volume, 'g', 17));
    co_await unmuting;
    co_return co_await setting;
}

QCoro::Task<int> MpvEngine::setRate(double rate)
{
    const int rc = co_await setProperty(QStringLiteral("speed"), QString::number(rate, 'g', 17));
    if (rc >= 0)
        emit rateReport(rate);
    co_return rc;
}

QCoro::Task<int> MpvEngine::setPitch(double pitch)
{
    AfState next = m_af;
    next.pitch = pitch;
    const int rc = co_await applyAudioFilters(next);
    if (rc >= 0)
        emit pitchReport(pitch);
    co_return rc;
}

QCoro::Task<int> MpvEngine::setAudioFilters(QString chain)
{
    AfState next = m_af;
    next.chain = chain;
    co_return co_await applyAudioFilters(next);
}

QString MpvEngine::composeAudioFilters(const QString &chain, double pitch)
{
    QStringList parts;
    if (!chain.isEmpty())
        parts << chain;
    if (pitch != 1)
        parts << QString::fromLatin1(kPitchLabel) + QString::number(pitch, 'f', 8);
    return parts.join(u',');
}

QCoro::Task<int> MpvEngine::applyAudioFilters(AfState next)
{
    if (m_started && !m_handle)
        co_return MPV_ERROR_UNINITIALIZED;
    if (m_afTrial && m_afPending == 0) {
        // no complaint came for the chain in force, so it is a good one to return to
        m_afGood = m_af;
    }
    m_af = next;
    // on trial until the audio restarts with it: only then are the filters' complaints its own
    m_afTrial = !(m_af == m_afGood);
    m_afRebuilt = false;
    const QByteArray v = composeAudioFilters(next.chain, next.pitch).toUtf8();
    if (!m_started) {
        m_early.append({QByteArrayLiteral("af"), v});
        co_return 0;
    }
    const char *data = v.constData();
    const quint64 id = m_nextReply++;
    const int sent = mpv_set_property_async(m_handle, id, "af", MPV_FORMAT_STRING, &data);
    // counted down when its reply is read, so that the audio's restart in the same batch counts
    if (sent >= 0)
        ++m_afPending;
    const int rc = co_await request(id, sent, true);
    if (rc < 0) {
        // refused outright: the engine keeps what it had
        logger().severe(MyLogItem(QStringLiteral("MpvEngine.setAudioFilters"),
                                  {QString::fromUtf8(v), QString::fromUtf8(mpv_error_string(rc))}));
        if (m_af == next) {
            m_af = m_afGood;
            m_afTrial = false;
        }
        co_return rc;
    }
    if (!(m_af == next))
        co_return MPV_ERROR_OPTION_ERROR; // the filters refused it while the reply was on its way
    co_return rc;
}

QCoro::Task<int> MpvEngine::setPlaylistModeNone()
{
    co_await setProperty(QStringLiteral("loop-file"), QStringLiteral("no"));
    co_return co_await setProperty(QStringLiteral("loop-playlist"), QStringLiteral("no"));
}

QCoro::Task<int> MpvEngine::setAudioTrack(QString id)
{
    co_return co_await setProperty(QStringLiteral("aid"), id);
}

void MpvEngine::drain()
{
    m_drainQueued = false;
    QPointer<MpvEngine> self(this);
    while (self && m_handle) {
        mpv_event *event = mpv_wait_event(m_handle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(event);
    }
    if (self)
        finishBatch();
}

void MpvEngine::handleEvent(mpv_event *event)
{
    switch (event->event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handleProperty(event);
        break;
    case MPV_EVENT_LOG_MESSAGE:
        handleLog(event);
        break;
    case MPV_EVENT_HOOK:
        handleHook(event);
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_COMMAND_REPLY: {
        auto it = m_waiters.find(event->reply_userdata);
        if (it == m_waiters.end())
            break;
        Waiter *w = it->second;
        m_waiters.erase(it);
        w->result = event->error;
        if (w->deferred) {
            // only filter requests are deferred; the engine rebuilt the audio before it replied
            --m_afPending;
            m_deferred.append(w);
            // a refused chain is never taken, whatever rebuild of an earlier one comes
            // before its step restores the good one
            if (w->result < 0 && m_afPending == 0)
                m_afTrial = false;
            passAudioFilterTrial();
        } else {
            w->handle.resume();
        }
        break;
    }
    case MPV_EVENT_START_FILE:
        m_opening = false;
        m_failed = false;
        m_starting = true;
        m_fileLoaded = false;
        m_eof = false;
        updateBuffering();
        break;
    case MPV_EVENT_FILE_LOADED:
        m_fileLoaded = true;
        m_hasFile = true;
        if (m_seekOnLoad)
            detach(seek(*std::exchange(m_seekOnLoad, std::nullopt)), "MpvEngine.seek");
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        m_starting = false;
        // the file's audio started with the chain in force
        m_afRebuilt = true;
        passAudioFilterTrial();
        break;
    case MPV_EVENT_END_FILE: {
        m_starting = false;
        m_fileLoaded = false;
        // a file that could not be played is not playing, whatever was asked
        const auto *end = static_cast<mpv_event_end_file *>(event->data);
        if (end && end->reason == MPV_END_FILE_REASON_ERROR) {
            m_hasFile = false;
            m_seekOnLoad.reset();
            m_failed = true;
            setPlaying(false);
        }
        break;
    }
    case MPV_EVENT_AUDIO_RECONFIG:
        // a chain set during playback is in force once the audio is rebuilt with it
        if (m_fileLoaded && !m_starting) {
            m_afRebuilt = true;
            passAudioFilterTrial();
        }
        break;
    case MPV_EVENT_SHUTDOWN:
        // the core quits (a "quit" command, say): nothing of it may be used any more
        logger().warning(MyLogItem(QStringLiteral("MpvEngine.shutdown"), {QStringLiteral("the engine has quit")}));
        detach(release(), "MpvEngine.release");
        emit shutdownReport();
        break;
    default:
        break;
    }
}

void MpvEngine::passAudioFilterTrial()
{
    // the filters' complaints come before the engine's reply; a rebuild and the reply
    // without one are a chain taken
    if (!m_afTrial || m_afPending > 0 || !m_afRebuilt)
        return;
    m_afGood = m_af;
    m_afTrial = false;
    emit audioFiltersTaken(composeAudioFilters(m_af.chain, m_af.pitch));
}

void MpvEngine::handleProperty(mpv_event *event)
{
    const auto *p = static_cast<mpv_event_property *>(event->data);
    const QByteArray name(p->name);
    const bool none = p->format == MPV_FORMAT_NONE;
    const auto flag = [p] { return p->format == MPV_FORMAT_FLAG && *static_cast<int *>(p->data) != 0; };
    const auto real = [p] { return p->format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(p->data) : 0.0; };
    const auto node = [p] {
        return p->format == MPV_FORMAT_NODE ? nodeToVariant(*static_cast<mpv_node *>(p->data)) : QVariant();
    };
    const auto text = [p] {
        return p->format == MPV_FORMAT_STRING ? QString::fromUtf8(*static_cast<char **>(p->data)) : QString();
    };

    if (name == "pause") {
        const bool paused = none || flag();
        if (paused != m_paused) {
            m_paused = paused;
            m_pauseChanged = true;
        }
    } else if (name == "eof-reached") {
        const bool eof = !none && flag();
        if (eof != m_eof) {
            m_eof = eof;
            m_eofChanged = true;
        }
    } else if (name == "time-pos") {
        if (!none)
            emit positionReport(secondsToMs(real()));
    } else if (name == "duration") {
        const qint64 ms = none ? 0 : secondsToMs(real());
        if (m_duration != ms) {
            m_duration = ms;
            emit durationReport(ms);
        }
    } else if (name == "volume") {
        if (!none)
            emit volumeReport(real());
    } else if (name == "core-idle") {
        m_coreIdle = none || flag();
    } else if (name == "paused-for-cache") {
        m_pausedForCache = !none && flag();
    } else if (name == "demuxer-cache-time") {
        if (!none)
            emit bufferReport(secondsToMs(real()));
    } else if (name == "audio-bitrate") {
        if (!none)
            emit audioBitrateReport(real());
    } else if (name == "audio-params") {
        emit audioParamsReport(node().toMap());
    } else if (name == "audio-device") {
        if (!none)
            emit audioDeviceReport(text());
    } else if (name == "audio-device-list") {
        emit audioDeviceListReport(node().toList());
    } else if (name == "video-out-params") {
        const QVariantMap params = node().toMap();
        const QVariant height = params.contains(QStringLiteral("h")) ? params.value(QStringLiteral("h")) : QVariant();
        if (height != m_videoHeight) {
            m_videoHeight = height;
            emit videoHeightReport(height);
        }
    } else if (name == "track-list") {
        const QVariantList tracks = node().toList();
        // the idle core's first, empty list says nothing of a file: the engine may start
        // while a file opens, after the player has said what it opens
        if (tracks.isEmpty() && !m_hadTracks)
            return;
        m_hadTracks = true;
        QVariantMap selected;
        for (const QVariant &t : tracks) {
            const QVariantMap m = t.toMap();
            if (m.value(QStringLiteral("selected")).toBool())
                selected.insert(m.value(QStringLiteral("type")).toString(), m);
        }
        emit tracksReport(tracks);
        emit trackReport(selected);
    }
}

void MpvEngine::handleLog(mpv_event *event)
{
    const auto *m = static_cast<mpv_event_log_message *>(event->data);
    const QString prefix = QString::fromUtf8(m->prefix);
    const QString text = QString::fromUtf8(m->text).trimmed();
    if (isFilterError(prefix, text) && m_afTrial) {
        // the filters refused the chain just set; the one before it still plays
        const AfState rejected = m_af;
        m_af = m_afGood;
        m_afTrial = false;
        const QString restored = composeAudioFilters(m_af.chain, m_af.pitch);
        logger().severe(MyLogItem(QStringLiteral("MpvEngine.setAudioFilters"),
                                  {composeAudioFilters(rejected.chain, rejected.pitch), text}));
        if (m_handle) {
            const QByteArray v = restored.toUtf8();
            const char *data = v.constData();
            mpv_set_property_async(m_handle, 0, "af", MPV_FORMAT_STRING, &data);
        }
        if (rejected.pitch != m_af.pitch)
            emit pitchReport(m_af.pitch);
        emit audioFiltersRejected(composeAudioFilters(rejected.chain, rejected.pitch), restored);
        return;
    }
    if (isFilterError(prefix, text) && m_fileLoaded)
        return; // a filter that fails mid-song leaves the old chain playing
    if (isPlayError(prefix, text))
        emit errorReport(prefix, text);
}

void MpvEngine::handleHook(mpv_event *event)
{
    const auto *hook = static_cast<mpv_event_hook *>(event->data);
    if (qstrcmp(hook->name, "on_load") == 0) {
        QList<QByteArray> fields;
        for (const auto &[name, value] : m_headers.list())
            fields.append((name + QStringLiteral(": ") + value).toUtf8());
        std::vector<mpv_node> values(size_t(fields.size()));
        for (qsizetype i = 0; i < fields.size(); ++i) {
            values[size_t(i)].format = MPV_FORMAT_STRING;
            values[size_t(i)].u.string = const_cast<char *>(fields[i].constData());
        }
        mpv_node_list list{int(values.size()), values.data(), nullptr};
        mpv_node node;
        node.format = MPV_FORMAT_NODE_ARRAY;
        node.u.list = &list;
        mpv_set_property(m_handle, "http-header-fields", MPV_FORMAT_NODE, &node);
        // the same rule as the program's own requests: the connection's pinned certificate, for this file only
        char *target = mpv_get_property_string(m_handle, "stream-open-filename");
        const QString caFile = target ? WvnNetManager_c::tlsCaFileFor(QString::fromUtf8(target)) : QString();
        mpv_free(target);
        if (!caFile.isEmpty())
            mpv_set_property_string(m_handle, "file-local-options/tls-ca-file", caFile.toUtf8().constData());
    }
    mpv_hook_continue(m_handle, hook->id);
}

void MpvEngine::finishBatch()
{
    // end of file first, so that the paused engine at the end reads as completed
    if (m_eofChanged) {
        m_eofChanged = false;
        emit completedReport(m_eof);
        if (m_eof) {
            m_pauseChanged = false;
            setPlaying(false);
        }
    }
    if (m_pauseChanged) {
        m_pauseChanged = false;
        // an engine whose file ended in an error plays nothing, unpaused or not
        setPlaying(!m_paused && !m_failed);
    }
    updateBuffering();
    auto deferred = std::move(m_deferred);
    m_deferred.clear();
    for (Waiter *w : deferred)
        w->handle.resume();
}

void MpvEngine::updateBuffering()
{
    const bool buffering = m_opening
        || (!m_eof && (m_starting || m_pausedForCache || (m_fileLoaded && m_coreIdle && !m_paused)));
    if (buffering != m_buffering) {
        m_buffering = buffering;
        emit bufferingReport(buffering);
    }
}

void MpvEngine::setPlaying(bool playing)
{
    if (m_holdPlaying)
        return;
    if (m_playing == playing)
        return;
    m_playing = playing;
    emit playingReport(playing);
}
