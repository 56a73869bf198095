/*
 * Uploads a queue of local songs to a drive, one after another. initDo reads the folder's song
 * records and puts up the notice; start runs loopUpload, which hands each index to doUploadItem
 * and collects the entries it returns. Pause and stop work through the state and the run's cancel
 * token, both looked at between steps. After the items, a run writes the song records and calls
 * m_onEnd, which is how DriveUploadRun frees its page's slot. SentDigest checks what was really
 * sent, and UploadSteps::standard ties the queue to lyrics, covers and the database.
 */
#include "store/drives/upload_pipeline.h"

#include "database/manager/database.h"
#include "database/sql/song_hash.h"
#include "entity/record_json.h"
#include "manager/cos_upload.h"
#include "manager/file_cache_manager.h"
#include "manager/media_coder.h"
#include "quillon/manager/popup.h"
#include "quillon/util/clock.h"
#include "quillon/util/files.h"
#include "quillon/util/logger.h"
#include "store/drives/drive_names.h"
#include "store/lyric/lyric_ports.h"
#include "store/lyric/lyric_store.h"
#include "store/shell/msg_store.h"
#include "store/sources/src_store.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

using namespace std::chrono_literals;

// ---------------------------------------------------------------- what went out

struct SentDigest::Hashes {
    // Both are fed the same bytes in add(), so one reading of the file yields the two digests.
    QCryptographicHash md5{QCryptographicHash::Md5};
    QCryptographicHash sha1{QCryptographicHash::Sha1};
};

SentDigest::SentDigest() : m_hashes(std::make_unique<Hashes>()) {}
// Defined here, where Hashes is complete, because the unique_ptr needs the full type to delete it.
SentDigest::~SentDigest() = default;

// Setting the count back to 0 also ends the state in which add() drops its input.
void SentDigest::restart()
{
    m_hashes = std::make_unique<Hashes>();
    m_used = false;
    m_bytes = 0;
}

void SentDigest::add(const char *data, qint64 size)
{
    // A negative count marks a digest that has been given up: data is ignored until restart().
    if (m_bytes < 0 || size <= 0)
        return;
    m_used = true;
    m_hashes->md5.addData(QByteArrayView(data, size));
    m_hashes->sha1.addData(QByteArrayView(data, size));
    m_bytes += size;
}

// Expects lower-case hex, since that is what toHex() gives. False when nothing was added, even for
// a size of 0.
bool SentDigest::matches(const QString &md5, const QString &sha1, qint64 size) const
{
    return m_used && m_bytes == size && QString::fromLatin1(m_hashes->md5.result().toHex()) == md5
        && QString::fromLatin1(m_hashes->sha1.result().toHex()) == sha1;
}

namespace {

// A song file as a drive sends it: every byte read of it is digested on the way.
class SendingFile final : public QIODevice {
public:
    // The digest is shared with the SongFile that opened the device, so the uploader can compare
    // it after the drive has finished reading.
    SendingFile(const QString &path, std::shared_ptr<SentDigest> sent) : m_file(path), m_sent(std::move(sent)) {}
    bool open(OpenMode) override
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        // Taken once, so the reader sees one size for the whole transfer even if the file grows.
        m_size = m_file.size();
        m_sent->restart();
        // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so only bytes
        // the reader asked for reach the digest.
        return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    void close() override
    {
        m_file.close();
        QIODevice::close();
    }
    qint64 size() const override { return m_size; }
    bool isSequential() const override { return false; }
    // A drive that tries again seeks to 0 and the digest starts afresh. Any other position leaves
    // bytes out or repeats them, so digesting stops until the next seek to 0.
    bool seek(qint64 pos) override
    {
        if (!m_file.seek(pos) || !QIODevice::seek(pos))
            return false;
        if (pos == 0) {
            m_sent->restart(); // sent again from the start
            m_broken = false;
        } else {
            m_broken = true;
            m_sent->invalidate();
        }
        return true;
    }
    bool atEnd() const override { return m_file.atEnd(); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = m_file.read(data, max);
        // Digests the n bytes really read, not the max asked for; 0 and -1 add nothing.
        if (n > 0 && !m_broken)
            m_sent->add(data, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile m_file;
    std::shared_ptr<SentDigest> m_sent;
    qint64 m_size = 0;
    bool m_broken = false; // a jump inside the file: what went out is not digested whole
};

} // namespace

// Returns the device already open and owned by the caller, or null when the file cannot be opened.
// Without a `sent` a throwaway digest stands in, so SendingFile needs no null checks.
std::unique_ptr<QIODevice> IUploadDrive::SongFile::open() const
{
    auto device = std::make_unique<SendingFile>(path, sent ? sent : std::make_shared<SentDigest>());
    if (!device->open(QIODevice::ReadOnly))
        return nullptr;
    return device;
}

// ---------------------------------------------------------------- the drive

IUploadDrive::~IUploadDrive() = default;

// By default a drive knows no files by digest, and the queue goes on to its other checks.
bool IUploadDrive::holdsFile(const QString &, const QString &) const
{
    return false;
}

// By default a recorded file does not count as held, so it is uploaded again rather than skipped.
QCoro::Task<bool> IUploadDrive::holdsRecorded(SongAudioSrc_c)
{
    co_return false;
}

QCoro::Task<> IUploadDrive::removeUploaded(QString)
{
    co_return;
}

// Name, artist and info come from the local song, while the audio is just the uploaded source. An
// override must set `song` too, because loopUpload dereferences it without a test.
MyDirEntity_c IUploadDrive::createEntity(const SongAudioSrc_c &audio, const MySrcPlain_c &cover,
                                         const QString &fileName, const QString &songName,
                                         const std::optional<SongLyricSrc_c> &lyric, const SongEntity_c &local,
                                         const QString &fileId) const
{
    MyDirEntity_c e;
    e.entryId = fileId;
    e.name = fileName;
    e.kind = MyDirType_e::File;
    SongEntity_c song;
    song.name = songName;
    song.artist = local.artist;
    song.icon = cover;
    song.info = local.info;
    song.audio = {audio};
    song.lyric = lyric.value_or(SongLyricSrc_c());
    e.song = std::move(song);
    return e;
}

QCoro::Task<DriveSongsInfo_c> IUploadDrive::readSongsInfo()
{
    co_return DriveSongsInfo_c{};
}

QCoro::Task<std::optional<QString>> IUploadDrive::putSongsInfo(QByteArray)
{
    // None means not written, which leaves writeSongsInfo's records pending.
    co_return std::nullopt;
}

QCoro::Task<bool> IUploadDrive::removeSongsInfo(QStringList)
{
    co_return true;
}

const MyLogger &IUploadDrive::logger() const
{
    return MyLogger::global();
}

// ---------------------------------------------------------------- the standard steps

namespace {
// The row is taken by value because the task is detached and outlives its caller's variables;
// `rows` stays in the frame until the write is done.
QCoro::Task<> putUploadDigestRow(SongHashEntityDB row)
{
    const QList<SongHashEntityDB> rows{row};
    auto writing = WvnDataBase::songHash().sets(rows);
    co_await writing;
}
} // namespace

// The stores are looked up when a step runs, not here, as they may be absent or come later. In
// createdLyrics none and an empty list differ: none makes loopUpload pause, an empty list lets it
// go on.
UploadSteps UploadSteps::standard()
{
    UploadSteps s;
    s.createdLyrics = []() -> QCoro::Task<std::optional<QList<LyricEntity_c>>> {
        LyricStore *store = LyricStore::to();
        if (!store)
            co_return std::nullopt;
        co_return co_await store->getCreatedLyrics();
    };
    s.findLyric = [](SongAudioSrc_c source) -> QCoro::Task<std::optional<LyricSrcEntity_c>> {
        LyricStore *store = LyricStore::to();
        if (!store)
            co_return std::nullopt;
        auto inner = store->load_lyric_builtIn(source.src);
        std::optional<LyricSrcEntity_c> found = co_await inner;
        // A built-in lyric without text counts as missing, so the one outside the audio file still
        // gets its chance.
        if (found && !found->lrc.isEmpty())
            co_return found;
        auto beside = store->load_lyric_builtOut(source);
        co_return co_await beside;
    };
    s.addLyric = [](LyricEntity_c record) -> QCoro::Task<std::optional<qint64>> {
        LyricStore *store = LyricStore::to();
        if (!store || !store->cloud)
            co_return std::nullopt;
        co_return co_await store->cloud->post_add_create_lyric(std::move(record), false);
    };
    s.coverBytes = [](SongEntity_c song) -> QCoro::Task<std::optional<QByteArray>> {
        if (song.audio.isEmpty())
            co_return std::nullopt;
        auto saving = WvnMediaCoder_c::to().saveSongIcon(song.audio.first(), song.audio.first());
        const std::optional<MySrcPlain_c> cover = co_await saving;
        if (!cover || cover->src.isEmpty())
            co_return std::nullopt;
        std::optional<QString> path = cover->src;
        // The coder may answer with a cache id instead of a path; the id has to be turned into a
        // path before the file can be opened.
        if (cover->info->type == MySrcType_e::LocalCacheId) {
            SrcStore *src = SrcStore::to();
            path = src ? src->imageCache().getPathByLocalCacheId(cover->src) : std::nullopt;
        }
        if (!path)
            co_return std::nullopt;
        // Read on a worker thread, so a large picture does not hold up the interface. The path is
        // copied into the lambda, and an empty file counts as no cover.
        auto reading = QtConcurrent::run([p = *path]() -> std::optional<QByteArray> {
            QFile f(p);
            if (!f.open(QIODevice::ReadOnly))
                return std::nullopt;
            QByteArray bytes = f.readAll();
            return bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes);
        });
        co_return co_await reading;
    };
    s.saveDigests = [](const SongEntity_c &song, const IUploadDrive::SongFile &file) {
        if (!WvnDataBase::isOpen() || song.audio.isEmpty())
            return;
        const SongHashEntityDB row = SongHashEntityDB::fromCreate(song.audio.first().info->duration, file.md5,
            file.sha1, song.icon.toString(), file.path, file.size);
        // Detached: the upload neither waits for this row nor fails with it.
        detach(putUploadDigestRow(row), "OutDriveUploadController_c.saveDigests");
    };
    return s;
}

// Tells the audio cache about the local file under the id made from the uploaded source's key.
// Does nothing without a source store or a local audio.
QCoro::Task<> keepLocalCopy(SongAudioSrc_c uploaded, SongEntity_c local)
{
    SrcStore *src = SrcStore::to();
    if (!src || local.audio.isEmpty())
        co_return;
    const qint64 id = WvnFileCacheManager_c::idOfKey(SongEntity_c::audioSrcToKey(uploaded));
    auto using_ = src->audioCache().addUse(id, MySrcPlain_c(local.audio.first().src, MySrcInfo_c(MySrcType_e::Local)));
    co_await using_;
}

// ---------------------------------------------------------------- the controller

OutDriveUploadController_c::OutDriveUploadController_c(std::shared_ptr<IUploadDrive> drive, OnEnd onEnd,
                                                       OnItemSuccess onItemSuccess, UploadSteps steps,
                                                       QObject *parent)
    : QObject(parent)
    , m_drive(std::move(drive))
    , m_onEnd(std::move(onEnd))
    , m_onItemSuccess(std::move(onItemSuccess))
    , m_steps(std::move(steps))
{
}

// Cancels first, so a transfer holding a copy of the token learns that it should end; suspended
// coroutines find out through m_alive.
OutDriveUploadController_c::~OutDriveUploadController_c()
{
    if (m_cancel)
        m_cancel->cancel();
    closeDo();
}

// One opener for the whole program, held in a function-local static. It is empty until someone
// assigns it, so callers test it before the call.
std::function<void(OutDriveUploadController_c *)> &OutDriveUploadController_c::sheetOpener()
{
    static std::function<void(OutDriveUploadController_c *)> fn;
    return fn;
}

// Puts a given picture on show without a run. All fields are set before the first signal, so a
// slot reading several of them sees them agree.
void OutDriveUploadController_c::showForGallery(QList<OutDriveUploadEntity_c> items, int nowIndex,
                                                 OutDriveUploadState_e state, OutDriveUploadItemState_e current,
                                                 double progress)
{
    m_list = std::move(items);
    m_nowIndex = nowIndex;
    m_state = state;
    m_itemState = current;
    m_progress = progress;
    emit queueChanged();
    emit nowIndexChanged();
    emit stateChanged();
    emit itemStateChanged();
    emit progressChanged();
}

// The index counts from 0, so it equals the number of items passed: during the third of five it
// reads 2/5.
QString OutDriveUploadController_c::noticeText() const
{
    return QStringLiteral("正在上传：%1/%2").arg(m_nowIndex).arg(m_list.size());
}

void OutDriveUploadController_c::setState(OutDriveUploadState_e s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

void OutDriveUploadController_c::setNowIndex(int i)
{
    if (m_nowIndex == i)
        return;
    m_nowIndex = i;
    emit nowIndexChanged();
}

// The list entry changes for any valid index, but the single current-item state and the
// onItemState callback follow only the item at m_nowIndex.
void OutDriveUploadController_c::setItemState(int index, OutDriveUploadItemState_e s)
{
    if (index < 0 || index >= m_list.size())
        return;
    m_list[index].state = s;
    emit itemChanged(index);
    if (index == m_nowIndex) {
        m_itemState = s;
        emit itemStateChanged();
        if (onItemState)
            onItemState(s);
    }
}

// Takes percent and keeps a fraction: 20 becomes 0.2 for the property, while onProgress gets 20 of
// 100.
void OutDriveUploadController_c::report(double value)
{
    m_progress = value / 100.0;
    emit progressChanged();
    if (onProgress)
        onProgress(m_nowIndex, value, 100);
}

// A source is queued once, whether the duplicate comes in this call or a later one; songs without
// audio are passed over. New items go to the end, so a running loop reaches them as well.
void OutDriveUploadController_c::addUploadSongList(const QList<SongEntity_c> &songs)
{
    bool added = false;
    for (const SongEntity_c &song : songs) {
        if (song.audio.isEmpty())
            continue;
        const QString key = song.audio.first().src;
        if (m_srcKeySet.contains(key))
            continue;
        m_srcKeySet.insert(key);
        m_list << OutDriveUploadEntity_c{song, OutDriveUploadItemState_e::Wait};
        added = true;
    }
    if (added)
        emit queueChanged();
}

QCoro::Task<> OutDriveUploadController_c::initDo()
{
    const auto alive = m_alive.watch();
    // The records are read before the notice goes up, so m_knownDigests is filled before startSoon
    // starts the loop.
    if (m_drive->hasSongsInfo()) {
        auto reading = m_drive->readSongsInfo();
        DriveSongsInfo_c read = co_await reading;
        if (!alive)
            co_return;
        m_infoState = read.state;
        m_infoBase = read.songs;
        m_infoIds = read.fileIds;
        for (const SongEntity_c &s : std::as_const(m_infoBase))
            for (const SongAudioSrc_c &a : s.audio)
                if (a.info->hash_md5 && a.info->hash_sha1)
                    m_knownDigests.insert(*a.info->hash_md5 + u' ' + *a.info->hash_sha1, a);
    }
    MsgStore *msgs = MsgStore::to();
    if (!msgs)
        co_return;
    // Calling this again replaces the notice instead of leaving two.
    if (msgId)
        msgs->remove(*msgId);
    MsgItem_c item;
    item.svgName = QStringLiteral("cloudShare");
    item.msg = noticeText();
    QPointer<OutDriveUploadController_c> self(this);
    // The message may outlive the controller, so the tap goes through a guarded pointer. No second
    // sheet is opened while one is showing.
    item.onTap = [self](int, const MsgItem_c &) {
        if (MsgStore *m = MsgStore::to())
            m->spreadClose();
        if (self && !self->isShowSheet && sheetOpener())
            sheetOpener()(self.data());
    };
    msgId = msgs->insert(item);
    QObject::disconnect(m_msgWorker);
    const auto rewrite = [this] {
        MsgStore *m = MsgStore::to();
        if (!m || !msgId)
            return;
        // Looked up by id each time, because the message may have been removed or moved in the
        // store.
        if (MsgItem_c *own = m->getItem(*msgId)) {
            own->msg = noticeText();
            m->refresh();
        }
    };
    m_msgWorker = connect(this, &OutDriveUploadController_c::nowIndexChanged, this, rewrite);
    connect(this, &OutDriveUploadController_c::queueChanged, this, rewrite);
}

void OutDriveUploadController_c::startSoon()
{
    // The controller is passed as an argument and not captured: arguments are kept in the
    // coroutine frame, whereas captures die with the temporary lambda.
    detach([](QPointer<OutDriveUploadController_c> c) -> QCoro::Task<> {
        if (!c)
            co_return;
        auto starting = c->initDo();
        co_await starting;
        co_await Clock::sleep(std::chrono::seconds(1));
        // After the waits the controller may be gone, stopped, or already uploading because it was
        // started by hand; then nothing is done.
        if (c && c->uploadState() != OutDriveUploadState_e::Stop
            && !(c->isRunning() && c->uploadState() == OutDriveUploadState_e::Uploading))
            c->start();
    }(QPointer<OutDriveUploadController_c>(this)), "OutDriveUploadController_c.startSoon");
}

// A stopped controller cannot be started again. Only one loop runs at a time, since two would work
// on the same m_nowIndex.
void OutDriveUploadController_c::start()
{
    if (m_state == OutDriveUploadState_e::Stop)
        return;
    setState(OutDriveUploadState_e::Uploading);
    if (m_looping) {
        // the run being paused finishes its step first, then works on
        m_restart = true;
        return;
    }
    detach(loopUpload(), "OutDriveUploadController_c.loopUpload");
}

// Takes back a restart asked for earlier and cancels the transfer under way. The loop keeps its
// own copy of the token, so letting go of the member here does not hide the cancel from it.
void OutDriveUploadController_c::pause()
{
    if (m_state != OutDriveUploadState_e::Uploading)
        return;
    setState(OutDriveUploadState_e::Pause);
    m_restart = false;
    if (m_cancel) {
        m_cancel->cancel();
        m_cancel.reset();
    }
}

// Final, unlike pause: start() refuses this state. Waiting items stay in the list but are not
// taken up.
void OutDriveUploadController_c::stop()
{
    setState(OutDriveUploadState_e::Stop);
    m_restart = false;
    if (m_cancel) {
        m_cancel->cancel();
        m_cancel.reset();
    }
    closeDo();
}

// Can be called twice, as by stop() and then the destructor: msgId is empty the second time and
// nothing more is removed.
void OutDriveUploadController_c::closeDo()
{
    if (msgId) {
        if (MsgStore *m = MsgStore::to())
            m->remove(*msgId);
        msgId.reset();
    }
    QObject::disconnect(m_msgWorker);
}

// One turn of the outer loop is one run, with its own lyric list and cancel token. A start() that
// comes while a paused run is winding down sets m_restart and leads to another turn instead of a
// second coroutine.
QCoro::Task<> OutDriveUploadController_c::loopUpload()
{
    const auto alive = m_alive.watch();
    m_looping = true;
    do {
        m_restart = false;
        setState(OutDriveUploadState_e::Uploading);
        // Without the step an empty list is used, so the queue runs on with no lyrics known.
        auto loading = m_steps.createdLyrics ? m_steps.createdLyrics()
                                             : []() -> QCoro::Task<std::optional<QList<LyricEntity_c>>> {
            co_return QList<LyricEntity_c>();
        }();
        const std::optional<QList<LyricEntity_c>> lyrics = co_await loading;
        if (!alive)
            co_return;
        if (!lyrics) {
            // nothing can go up; paused, so the sheet offers to start again or to cancel,
            // and the run ends as any run does: the slot it holds is free again
            MyPopup::showSWinToast(QStringLiteral("加载创建的歌词列表失败"));
            setState(OutDriveUploadState_e::Pause);
            m_looping = false;
            m_restart = false;
            if (m_onEnd)
                m_onEnd(*this);
            emit runEnded();
            co_return;
        }
        // Built anew for each run from the lyrics that exist now; a lyric with a known hash is
        // reused instead of being created twice.
        m_lrcHashMap.clear();
        for (const LyricEntity_c &l : *lyrics)
            if (l.src_hash && !l.src_hash->isEmpty())
                m_lrcHashMap.insert(*l.src_hash, l.lrcid);
        // A cancelled token stays cancelled, so each run needs a new one.
        MyCancelToken cancel;
        m_cancel = cancel;
        if (m_nowIndex < 0)
            setNowIndex(0);
        while (m_nowIndex < m_list.size()) {
            // Both tests are needed. A pause while the lyrics were loading came before this token
            // existed and shows only in the state; a pause followed at once by a start puts the
            // state back to Uploading, and only the token still tells of it.
            if (m_state != OutDriveUploadState_e::Uploading || cancel.isCancelled())
                break;
            const int index = m_nowIndex;
            auto working = doUploadItem(index, cancel);
            std::optional<MyDirEntity_c> entry = co_await working;
            if (!alive)
                co_return;
            // Success is left out because a file the drive already holds ends as Success without
            // an entry; it is done and must not wait for another run.
            if (!entry && cancel.isCancelled() && m_list[index].state != OutDriveUploadItemState_e::Success) {
                // cut by a pause or a stop: the item waits for the next run
                setItemState(index, OutDriveUploadItemState_e::Wait);
                break;
            }
            if (entry) {
                m_uploaded << *entry->song;
                if (m_onItemSuccess) {
                    // Awaited, so the handler, which may keep a local copy, is finished with this
                    // item before the next one begins.
                    auto telling = m_onItemSuccess(m_list[index], *entry);
                    co_await telling;
                    if (!alive)
                        co_return;
                }
            }
            // Failed and ignored items are passed as well, so one bad file does not block the rest
            // of the queue.
            setNowIndex(index + 1);
        }
        if (m_cancel && !m_cancel->isCancelled())
            m_cancel.reset();
        // Must come before m_onEnd: the Stop state tells the end handler that the queue is
        // finished and the controller can be deleted.
        if (m_nowIndex >= m_list.size())
            stop();
        else if (m_list[m_nowIndex].state != OutDriveUploadItemState_e::Success)
            setItemState(m_nowIndex, OutDriveUploadItemState_e::Wait);
        // Done after a pause too, so songs already sent are recorded even if the queue is never
        // resumed.
        auto writing = writeSongsInfo();
        co_await writing;
        if (!alive)
            co_return;
        // The handler may call deleteLater(); that takes effect only back in the event loop, so
        // the members used below still exist.
        if (m_onEnd)
            m_onEnd(*this);
        emit runEnded();
    } while (m_restart && m_state == OutDriveUploadState_e::Uploading && m_nowIndex < m_list.size());
    m_looping = false;
    m_restart = false;
}

QCoro::Task<> OutDriveUploadController_c::writeSongsInfo()
{
    // m_written is how many uploaded songs the last successful write covered; when it equals the
    // list's size there is nothing new to save.
    if (!m_drive->hasSongsInfo() || m_written == m_uploaded.size())
        co_return;
    const auto alive = m_alive.watch();
    const MyLogger &log = m_drive->logger();
    // read again before each write: another run into the folder (after a pause) or
    // another device may have written it since, and its records must stay
    auto reading = m_drive->readSongsInfo();
    DriveSongsInfo_c again = co_await reading;
    if (!alive)
        co_return;
    // Writing now would replace records that could not be read. m_written stays as it was, so a
    // later run tries again.
    if (again.state == DriveSongsInfo_c::State::Unreadable) {
        log.severe(MyLogItem(QStringLiteral("保存歌曲信息失败"),
                             {QStringLiteral("the song-info file cannot be read; it is left as it is")}));
        co_return;
    }
    m_infoState = again.state;
    m_infoBase = again.songs;
    m_infoIds = again.fileIds;
    // Taken along with the data being sent and stored only once the write has succeeded.
    const int upTo = int(m_uploaded.size());
    auto putting = m_drive->putSongsInfo(SongEntity_c::listToJsonUtf8(songsInfo()));
    const std::optional<QString> newId = co_await putting;
    if (!alive)
        co_return;
    if (!newId) {
        log.severe(MyLogItem(QStringLiteral("保存歌曲信息失败"), {QStringLiteral("the new file was not written")}));
        co_return;
    }
    // only now that the new file is there do the old ones go
    QStringList old;
    // A drive that overwrites in place may return an id already known; it is left out, or the file
    // just written would be removed.
    for (const QString &id : std::as_const(m_infoIds))
        if (id != *newId)
            old << id;
    m_infoIds = {*newId};
    m_written = upTo;
    if (!old.isEmpty()) {
        auto removing = m_drive->removeSongsInfo(old);
        if (!co_await removing && alive)
            m_infoIds << old; // removed on the next write
    }
}

// With records a and b in the folder and b and c uploaded here, the result is a, the new b, c.
// Files are compared by the source of their first audio, and old records without audio are kept.
QList<SongEntity_c> OutDriveUploadController_c::songsInfo() const
{
    // a record of a file this controller wrote replaces an older one of the same file
    QSet<QString> written;
    for (const SongEntity_c &s : m_uploaded)
        if (!s.audio.isEmpty())
            written.insert(s.audio.first().src);
    QList<SongEntity_c> out;
    for (const SongEntity_c &s : m_infoBase)
        if (s.audio.isEmpty() || !written.contains(s.audio.first().src))
            out << s;
    return out + m_uploaded;
}

// Returns an entry only for a song sent in this call; for a failure, a skip or a cut it returns
// none, and the item's state says which. After each wait `alive` is tested before any member is
// used. Progress runs from 0 over 10, 20 and 30 to 100.
QCoro::Task<std::optional<MyDirEntity_c>> OutDriveUploadController_c::doUploadItem(int index, MyCancelToken cancel)
{
    using S = OutDriveUploadItemState_e;
    if (index < 0 || index >= m_list.size())
        co_return std::nullopt;
    const auto alive = m_alive.watch();
    // The index has just moved, so the current-item state is brought in line first, also for an
    // item that needs no more work.
    m_itemState = m_list[index].state;
    emit itemStateChanged();
    if (onItemState)
        onItemState(m_itemState);
    if (m_list[index].state == S::Success)
        co_return std::nullopt;
    report(0);
    if (m_state != OutDriveUploadState_e::Uploading) {
        setItemState(index, S::Wait);
        co_return std::nullopt;
    }
    if (onItemStart)
        onItemStart(index);
    co_await Clock::sleep(100ms);
    if (!alive)
        co_return std::nullopt;
    // A pause during the short wait ends here, before the file is touched.
    if (cancel.isCancelled())
        co_return std::nullopt;
    setItemState(index, S::SumHash);
    // A copy, because songs added to the queue during a wait can move the list's storage.
    const SongEntity_c song = m_list[index].song;
    // Uses `this`, so it may be called only after `alive` has been tested.
    const auto fail = [this, index]() -> std::optional<MyDirEntity_c> {
        setItemState(index, S::Faild);
        return std::nullopt;
    };
    if (song.audio.isEmpty() || song.audio.first().info->type != MySrcType_e::Local)
        co_return fail();
    const SongAudioSrc_c local = song.audio.first();
    const QFileInfo info(local.src);
    // Empty files fail here, as do folders and missing paths.
    if (!info.isFile() || info.size() <= 0)
        co_return fail();

    // both digests in one pass on a worker; the file is read in pieces
    auto digesting = WvnCosUpload_c::digestsOf(local.src, std::nullopt);
    const std::optional<WvnCosUpload_c::Digests> d = co_await digesting;
    if (!alive)
        co_return std::nullopt;
    if (!d || d->size <= 0)
        co_return fail();
    IUploadDrive::SongFile file;
    file.path = info.absoluteFilePath();
    // Size and digests come from the same pass and so describe the same bytes, even if the file
    // changed after the check above.
    file.size = d->size;
    file.md5 = d->md5;
    file.sha1 = d->sha1;
    file.head = d->head;
    file.song = song;
    // New for each attempt, so bytes from an earlier, cut transfer are not counted.
    file.sent = std::make_shared<SentDigest>();
    // two queued files of one name never go to one place; an item tried again keeps its name
    if (!m_itemNames.contains(index)) {
        // Names count as taken for the whole queue: a second file called song.mp3 from another
        // folder gets a different name. The name is kept by index, or a retry would find its own
        // name taken and receive another.
        m_itemNames.insert(index, DriveNames::freeName(DriveNames::segment(info.fileName()), m_queueNames));
        m_queueNames.insert(DriveNames::takenKey(m_itemNames.value(index)));
    }
    file.fileName = m_itemNames.value(index);
    // Comes before the checks for files already held, so the digests are saved even when nothing
    // is sent.
    if (m_steps.saveDigests)
        m_steps.saveDigests(song, file);
    const QString digestKey = file.md5 + u' ' + file.sha1;
    // The drive itself knows the file: the item is marked Ignore, and no entry or song record is
    // made for it.
    if (m_drive->holdsFile(file.md5, file.sha1)) {
        report(100);
        setItemState(index, S::Ignore);
        co_return std::nullopt;
    }
    if (const auto known = m_knownDigests.constFind(digestKey); known != m_knownDigests.constEnd()) {
        // the folder holds this file already, as long as the drive still has it as
        // recorded: then nothing is sent and no second record made
        auto asking = m_drive->holdsRecorded(known.value());
        const bool held = co_await asking;
        if (!alive)
            co_return std::nullopt;
        if (held) {
            report(100);
            setItemState(index, S::Success);
            co_return std::nullopt;
        }
    }
    // Without a title the file name is used up to its last dot: "a.b.mp3" gives "a.b".
    const QString songName = song.name.isEmpty() ? info.completeBaseName() : song.name;
    // a tag's name never leads the cover out of its folder
    const QString coverName = DriveNames::segment(songName, info.completeBaseName());
    report(10);
    // Stays undefined when there is no cover or its upload fails; the song is sent all the same.
    MySrcPlain_c cover{QString(), MySrcInfo_c(MySrcType_e::Undefined)};

    setItemState(index, S::UploadingLyric);
    // -1 means no lyric. Failing to find or create one does not fail the item.
    qint64 lrcid = -1;
    if (m_steps.findLyric) {
        auto finding = m_steps.findLyric(local);
        const std::optional<LyricSrcEntity_c> lyric = co_await finding;
        if (!alive)
            co_return std::nullopt;
        if (lyric && !lyric->lrc.isEmpty()) {
            // Songs with the same lyric text share one record: the hash is looked up first, and a
            // new lyric is created only when it is unknown.
            const QString hash = LyricEntity_c::getLrcHash(*lyric);
            if (m_lrcHashMap.contains(hash)) {
                lrcid = m_lrcHashMap.value(hash);
            } else if (m_steps.addLyric) {
                LyricEntity_c record;
                record.name = songName;
                record.artist = song.artist;
                record.access = 200;
                record.copyright = 20;
                record.from_action = 100;
                record.depict = QString();
                record.srcAvailable = true;
                record.src = *lyric;
                auto adding = m_steps.addLyric(record);
                const std::optional<qint64> id = co_await adding;
                if (!alive)
                    co_return std::nullopt;
                if (id && *id > 0) {
                    lrcid = *id;
                    // a second song with the same lyric uses this one
                    m_lrcHashMap.insert(hash, *id);
                }
            }
        }
    }
    report(20);
    // Returns without touching the item's state; loopUpload sees the cancel and sets it back to
    // Wait.
    if (m_state != OutDriveUploadState_e::Uploading || cancel.isCancelled())
        co_return std::nullopt;

    setItemState(index, S::UploadingIcon);
    if (m_steps.coverBytes) {
        auto extracting = m_steps.coverBytes(song);
        const std::optional<QByteArray> bytes = co_await extracting;
        if (!alive)
            co_return std::nullopt;
        if (bytes && !bytes->isEmpty()) {
            QPointer<OutDriveUploadController_c> self(this);
            // The cover fills the stretch from 20 to 30: half sent shows 25. The guarded pointer
            // and the test of total cover late calls and an unknown size.
            auto sending = m_drive->uploadIconFile(coverName, *bytes, [self](qint64 sent, qint64 total) {
                if (self && total > 0)
                    self->report(20 + 10.0 * double(sent) / double(total));
            });
            const std::optional<MySrcPlain_c> uploaded = co_await sending;
            if (!alive)
                co_return std::nullopt;
            if (uploaded)
                cover = *uploaded;
        }
    }
    report(30);
    if (m_state != OutDriveUploadState_e::Uploading || cancel.isCancelled())
        co_return std::nullopt;

    setItemState(index, S::UPloadingFile);
    file.cover = cover;
    file.lrcid = lrcid;
    QPointer<OutDriveUploadController_c> self(this);
    // The song file fills the rest, from 30 to 100: half sent shows 65. The token goes along so
    // that a pause can cut the transfer itself and not just the next step.
    auto sending = m_drive->uploadSongFile(file, cancel, [self](qint64 sent, qint64 total) {
        if (self && total > 0)
            self->report(30 + 70.0 * double(sent) / double(total));
    });
    const IUploadDrive::Uploaded up = co_await sending;
    if (!alive)
        co_return std::nullopt;
    // A transfer that finished just as the pause came still counts, or the next run would send the
    // file again.
    if (cancel.isCancelled() && !(up.audio && up.fileId))
        co_return std::nullopt; // the pause cut it: the loop puts the item back to wait
    report(100);
    if (!up.audio || !up.fileId)
        co_return fail();
    // When no byte was read through SongFile::open(), as when a drive needs only the digests,
    // there is nothing to compare and the drive's answer stands.
    if (file.sent->used() && !file.sent->matches(file.md5, file.sha1, file.size)) {
        // the file changed after its digests were taken: what the drive holds now is
        // not what the record would say, so it goes and the item fails
        m_drive->logger().severe(MyLogItem(QStringLiteral("上传失败"),
            {QStringLiteral("the file changed while it was being uploaded"), file.path}));
        auto removing = m_drive->removeUploaded(*up.fileId);
        co_await removing;
        if (!alive)
            co_return std::nullopt;
        co_return fail();
    }
    // The drive may have stored the file under another name; that one is marked as taken too, so
    // later items avoid it.
    const QString sentName = up.fileName.value_or(file.fileName);
    m_queueNames.insert(DriveNames::takenKey(sentName));
    // A later item with the same content finds this source and, if the drive confirms it, is not
    // sent again.
    m_knownDigests.insert(digestKey, *up.audio);
    // Set before returning, so a cancel arriving now does not put the finished item back to wait.
    setItemState(index, S::Success);
    std::optional<SongLyricSrc_c> binding;
    // Only a real id gives a binding; otherwise createEntity fills in an empty lyric source.
    if (lrcid > 0)
        binding = SongLyricSrc_c(QString::number(lrcid), SongAppendLyricInfo_c(MySrcType_e::MyId));
    co_return m_drive->createEntity(*up.audio, cover, sentName, songName, binding, song, *up.fileId);
}

// ---------------------------------------------------------------- a page's run

bool DriveUploadRun::busy(const QPointer<OutDriveUploadController_c> &slot)
{
    // The slot is a QPointer, so it also reads as free once its controller has been deleted.
    if (!slot)
        return false;
    MyPopup::showSWinToast(QStringLiteral("请等待正在上传的歌曲上传完成"));
    return true;
}

bool DriveUploadRun::begin(QPointer<OutDriveUploadController_c> &slot, QObject *owner,
                           std::shared_ptr<IUploadDrive> drive, QList<SongEntity_c> songs, std::function<void()> onEnd,
                           UploadSteps steps)
{
    if (!owner || busy(slot))
        return false;
    QPointer<QObject> holder(owner);
    // A plain pointer to the caller's slot, so the slot must live as long as `owner`; the end
    // handler tests holder before following it.
    QPointer<OutDriveUploadController_c> *held = &slot;
    // The end handler also runs on a pause, which frees the slot for another upload. Comparing
    // *held with &c matters then: if the paused controller is resumed and ends later, it must not
    // clear a slot that now belongs to a newer one.
    auto *controller = new OutDriveUploadController_c(
        std::move(drive),
        [holder, held, onEnd](OutDriveUploadController_c &c) {
            // the slot lives with its owner
            if (holder && *held == &c)
                *held = nullptr;
            if (onEnd)
                onEnd();
            // a finished queue is done with; a paused one waits in its notice and sheet
            if (c.uploadState() == OutDriveUploadState_e::Stop)
                c.deleteLater();
        },
        [](OutDriveUploadEntity_c item, MyDirEntity_c entry) -> QCoro::Task<> {
            // An entry without audio has no key to file the local copy under.
            if (!entry.song || entry.song->audio.isEmpty())
                co_return;
            auto keeping = keepLocalCopy(entry.song->audio.first(), item.song);
            co_await keeping;
        },
        std::move(steps), owner);
    slot = controller;
    // Queued before startSoon, so the notice shows the right total from the start.
    controller->addUploadSongList(songs);
    controller->startSoon();
    if (OutDriveUploadController_c::sheetOpener())
        OutDriveUploadController_c::sheetOpener()(controller);
    return true;
}
