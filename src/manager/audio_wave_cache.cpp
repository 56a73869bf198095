/*
 * Finds or draws the waveform of a song, looking in memory first, then in the database rows, and
 * last decoding the opened file. getAudioWave runs these steps and keeps one Pending per key, so
 * requests that arrive meanwhile share its result. Rows and drawings both end up in the bounded
 * memory map. A new drawing is also stored as a row and posted to the server, in detached tasks
 * whose outcome does not change the answer.
 */
#include "manager/audio_wave_cache.h"

#include "database/manager/database.h"
#include "database/sql/audio_wave.h"
#include "manager/media_coder.h"
#include "manager/net_manager.h"

#include <QTimer>

#include <coroutine>
#include <vector>

// A drawing under way; later requests for its key wait for it instead of drawing again.
struct WvnAudioWaveCache_c::Pending {
    bool finished = false;
    std::optional<WvnAudioWaveImage_c> result;
    std::vector<std::coroutine_handle<>> waiters;

    struct Wait {
        // A reference is enough, since the waiting coroutine holds the shared_ptr in its own
        // frame.
        Pending &p;
        bool await_ready() const noexcept { return p.finished; }
        void await_suspend(std::coroutine_handle<> h) { p.waiters.push_back(h); }
        void await_resume() const noexcept {}
    };

    void finish(std::optional<WvnAudioWaveImage_c> r)
    {
        // The first call decides the result, which lets Release call finish again on every exit.
        if (finished)
            return;
        finished = true;
        result = std::move(r);
        // Waiters are resumed from the event loop and not inside this call, because finish can run
        // in the destructor of Release while the drawing coroutine is still unwinding.
        for (std::coroutine_handle<> h : waiters)
            QTimer::singleShot(0, [h] { h.resume(); });
        waiters.clear();
    }
};

WvnAudioWaveCache_c::WvnAudioWaveCache_c() = default;
WvnAudioWaveCache_c::~WvnAudioWaveCache_c() = default;

std::optional<WvnAudioWaveImage_c> WvnAudioWaveCache_c::cached(const QString &key) const
{
    const auto it = m_map.constFind(key);
    if (it == m_map.constEnd())
        return std::nullopt;
    return *it;
}

QStringList WvnAudioWaveCache_c::cachedKeys() const
{
    return QStringList(m_order.begin(), m_order.end());
}

void WvnAudioWaveCache_c::remember(const QString &key, const WvnAudioWaveImage_c &wave)
{
    // A known key keeps its old place, so eviction goes by first insertion and not by last use.
    // Pushing it twice would leave more entries in m_order than in m_map.
    if (!m_map.contains(key))
        m_order.push_back(key);
    m_map.insert(key, wave);
    if (m_map.size() <= mapHigh)
        return;
    // Nothing is evicted until the size exceeds mapHigh; then the oldest keys go until mapKeep are
    // left.
    while (m_map.size() > mapKeep) {
        m_map.remove(m_order.front());
        m_order.pop_front();
    }
}

namespace {

QCoro::Task<> writeRow(AudioWaveDBEntityDB row)
{
    if (!WvnDataBase::isOpen())
        co_return;
    auto put = WvnDataBase::audioWave().sets({row});
    co_await put;
}

} // namespace

QCoro::Task<std::optional<WvnAudioWaveImage_c>> WvnAudioWaveCache_c::getAudioWave(SongEntity_c song,
                                                                                  SongAudioSrc_c audioSrc,
                                                                                  SongAudioSrc_c openedSrc,
                                                                                  qint64 durationMs)
{
    // Whole seconds: 999 ms gives 0 and is refused, 1000 ms gives 1 and passes the lower bound.
    // openedSrc is what gets decoded, so it has to be of a file type, while the key is made from
    // audioSrc.
    const qint64 seconds = durationMs / 1000;
    if (seconds < 1 || seconds >= maxSeconds || openedSrc.src.isEmpty() || !mySrcIsFile(openedSrc.info->type))
        co_return std::nullopt;
    const QString key = SongEntity_c::audioSrcToKey(audioSrc);
    if (auto wave = cached(key))
        co_return wave;
    // No wait lies between this lookup and the insert below, so two requests for one key cannot
    // both start a drawing.
    if (const std::shared_ptr<Pending> running = m_pending.value(key)) {
        Pending::Wait waiting{*running};
        co_await waiting;
        // a copy: co_return moves from what it is given, and other waiters share the entry
        auto result = running->result;
        co_return result;
    }

    const auto pending = std::make_shared<Pending>();
    m_pending.insert(key, pending);
    const AliveToken::Watch alive = m_alive.watch();
    // whatever happens below, the waiters get an answer and the key is free again
    struct Release {
        WvnAudioWaveCache_c *self;
        AliveToken::Watch alive;
        QString key;
        std::shared_ptr<Pending> pending;
        ~Release()
        {
            pending->finish(std::nullopt); // no-op once finished with a result
            // The map belongs to the cache, which may be gone by now, whereas pending is kept by
            // its own shared_ptr.
            if (alive)
                self->m_pending.remove(key);
        }
    } release{this, alive, key, pending};

    auto reading = fromRows(key, audioSrc.info->hash_md5, audioSrc.info->hash_sha1);
    std::optional<WvnAudioWaveImage_c> wave = co_await reading;
    if (wave) {
        if (alive)
            remember(key, *wave);
    } else {
        auto drawing = draw(std::move(song), audioSrc, openedSrc, durationMs, key);
        wave = co_await drawing;
    }
    // Without this call the release at the end of the scope would answer the waiters with nothing.
    pending->finish(wave);
    co_return wave;
}

QCoro::Task<std::optional<WvnAudioWaveImage_c>> WvnAudioWaveCache_c::fromRows(QString key, std::optional<QString> md5,
                                                                              std::optional<QString> sha1)
{
    if (!WvnDataBase::isOpen())
        co_return std::nullopt;
    auto finding = AudioWaveDBEntityDB::findByAudioSrcKeyOrHash(key, md5, sha1);
    const auto rows = co_await finding;
    if (!rows)
        co_return std::nullopt;
    for (const AudioWaveDBEntityDB &row : *rows) {
        // decoded once per row object
        if (!row.wave.has_value())
            row.wave = WvnAudioWaveImage_c::fromJsonStr(row.info.data.value_or(QString()));
        const auto *wave = std::any_cast<WvnAudioWaveImage_c>(&row.wave);
        // A row that decodes to nothing is passed over and the next one tried; with none left, the
        // caller draws the waveform.
        if (wave && !wave->isEmpty())
            co_return *wave;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<WvnAudioWaveImage_c>> WvnAudioWaveCache_c::draw(SongEntity_c song, SongAudioSrc_c audioSrc,
                                                                          SongAudioSrc_c openedSrc, qint64 durationMs,
                                                                          QString key)
{
    const AliveToken::Watch alive = m_alive.watch();
    auto drawing = WvnMediaCoder_c::to().getAudioWave(openedSrc.src, durationMs);
    const std::optional<WvnAudioWaveImage_c> wave = co_await drawing;
    if (!wave)
        co_return std::nullopt;
    // The size of the decoded file goes first, then that of audioSrc. If neither is above zero it
    // stays empty, and the request is sent without a size.
    std::optional<qint64> size;
    if (openedSrc.info->size > 0)
        size = openedSrc.info->size;
    else if (audioSrc.info->size > 0)
        size = audioSrc.info->size;
    if (alive)
        remember(key, *wave);
    detach(writeRow(AudioWaveDBEntityDB::fromCreate(audioSrc.toString(), key, wave->toJsonStr(), durationMs,
                                                    audioSrc.info->hash_md5, audioSrc.info->hash_sha1, size)),
           "写入波形记录失败");
    detach(post_addAudioWave(*wave, key, audioSrc, durationMs, song.info, size), "上报波形失败");
    co_return wave;
}

QCoro::Task<bool> WvnAudioWaveCache_c::post_addAudioWave(WvnAudioWaveImage_c wave, std::optional<QString> key,
                                                         std::optional<SongAudioSrc_c> audioSrc, qint64 durationMs,
                                                         SongInfoEntity_c info, std::optional<qint64> size)
{
    Json body = Json::object();
    body["src"] = wave.toJsonStr();
    body["info"] = info.toString();
    body["duration"] = durationMs;
    if (size)
        body["size"] = *size;
    // A given key wins, otherwise it is derived from the source; with neither, an empty string is
    // sent.
    body["audio_src_key"] = key ? *key : (audioSrc ? SongEntity_c::audioSrcToKey(*audioSrc) : QString());
    if (audioSrc) {
        body["audio_src"] = audioSrc->toString();
        if (audioSrc->info->hash_md5)
            body["audio_src_hash1"] = *audioSrc->info->hash_md5;
        if (audioSrc->info->hash_sha1)
            body["audio_src_hash2"] = *audioSrc->info->hash_sha1;
    }
    MyNetArgs args;
    args.data(std::move(body)).doErrTip(false);
    auto posting = WvnNetManager_c::to().myPost(QStringLiteral("/api/media/add/audio_wave"), args);
    const MyNetResp resp = co_await posting;
    co_return MyResponse_c::fromResp(resp)->isSuccess();
}
