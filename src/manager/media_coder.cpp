#include "manager/media_coder.h"

#include "entity/record_json.h"
#include "manager/cache_config.h"
#include "manager/ffmpeg_helper.h"
#include "manager/file_cache_manager.h"
#include "manager/media_probe.h"
#include "manager/source_resolver.h"
#include "platform/folders.h"
#include "quillon/util/async.h"
#include "quillon/util/files.h"
#include "quillon/util/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QImage>
#include <QPromise>
#include <QScopeGuard>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <utility>
#include <vector>

namespace {

bool hasVideoStream(const WvnMediaInfo_c &info)
{
    for (const auto &s : info.getStreams())
        if (s.getCodecType() == QStringLiteral("video"))
            return true;
    return false;
}

// A file that a tool or a writer is filling: hidden beside its final name, never
// taken for it.
QString partFileOf(const QString &path)
{
    const QFileInfo fi(path);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + u'.'
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part");
}

// Moves a finished part file over its final name; false (and nothing left) when it
// is empty or cannot be moved.
bool commitPart(const QString &part, const QString &path)
{
    std::error_code ec;
    const std::filesystem::path from(QFile::encodeName(part).toStdString());
    if (!path.isEmpty() && QFileInfo(part).size() > 0) {
        std::filesystem::rename(from, std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
        if (!ec)
            return true;
    }
    std::filesystem::remove(from, ec);
    return false;
}

// The whole picture or nothing: written under a part name, then renamed. A cover can
// be made again, so it is not synced to the disk.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString part = partFileOf(path);
    QFile f(part);
    const bool written = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
    f.close();
    return commitPart(part, written ? path : QString());
}

QString appFolder()
{
    return Folders::data() + QStringLiteral("/wavenest/");
}

QByteArray bytesOf(const TagLib::ByteVector &v)
{
    return QByteArray(v.data(), qsizetype(v.size()));
}

QByteArray firstApic(TagLib::ID3v2::Tag *tag)
{
    if (!tag)
        return {};
    for (TagLib::ID3v2::Frame *frame : tag->frameList("APIC")) {
        auto *pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
        if (pic && !pic->picture().isEmpty())
            return bytesOf(pic->picture());
    }
    return {};
}

// A clean absolute path (what the walk gives) as it is; any other as QFileInfo makes it.
QString absoluteOf(const QString &path)
{
    const bool clean = path.startsWith(u'/') && !path.contains(u"//") && !path.contains(u"/./")
        && !path.contains(u"/../") && !path.endsWith(u"/.") && !path.endsWith(u"/..")
        && (path.size() == 1 || !path.endsWith(u'/'));
    return clean ? path : QFileInfo(path).absoluteFilePath();
}

// the change time read as the walk reads it: QFileInfo's goes through local time,
// whose conversion takes a lock that every probe worker would queue on
WvnMediaCoder_c::LocalFile localFileOf(const QString &path, const struct stat &st)
{
    const qint64 changeTimeMs = qint64(st.st_ctim.tv_sec) * 1000 + qint64(st.st_ctim.tv_nsec) / 1000000;
    return WvnMediaCoder_c::LocalFile{absoluteOf(path), qint64(st.st_size), changeTimeMs, std::nullopt, QString()};
}

std::optional<WvnMediaCoder_c::LocalFile> statLocal(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return localFileOf(path, st);
}

std::optional<WvnMediaCoder_c::LocalFile> statAndProbe(const QString &path)
{
    auto file = statLocal(path);
    if (file) {
        if (auto json = WvnMediaProbe_c::probeForSong(file->path, &file->skipped))
            file->info = WvnMediaInfo_c(std::move(*json));
    }
    return file;
}

// Why the probe gave up on a file, with the path it was read by; empty for none.
using LocalSkip = std::pair<QString, QString>;

// A local file's song made whole on a probe worker, its cover named but not made.
void readLocalSong(const QString &path, std::optional<SongEntity_c> &song, LocalSkip &skip)
{
    if (path.isEmpty())
        return;
    // opened once and stat'ed through its descriptor, so the record tells the file as it
    // is now; a pipe opens without waiting for a writer and is refused unread
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    WvnMediaCoder_c::LocalFile file = localFileOf(path, st);
    // only what the record reads: the whole probe's object would be made and dropped
    if (auto json = WvnMediaProbe_c::probeSongTags(fd, file.size, file.path, &file.skipped))
        file.info = WvnMediaInfo_c(std::move(*json));
    if (!file.skipped.isEmpty()) {
        skip = {file.path, file.skipped};
        return;
    }
    song = WvnMediaCoder_c::localSong(file, WvnMediaCoder_c::getAudioIconLocalCacheId(
                                                SongAudioSrc_c(file.path, SongAudioSrcInfo_c(MySrcType_e::Local, file.size))));
}

void logSkipped(const QString &skipped, const QString &path)
{
    MyLogger::global().warning(MyLogItem(QStringLiteral("歌曲文件已跳过"), {skipped, path}));
}

} // namespace

WvnMediaCoder_c &WvnMediaCoder_c::to()
{
    static WvnMediaCoder_c instance;
    return instance;
}

std::optional<QString> WvnMediaCoder_c::imageCachePath(const QString &key) const
{
    if (m_imageCachePath)
        return m_imageCachePath(key);
    const WvnFileCacheManager_c images(WvnFileCacheManager_c::imageFlag, WvnFileCacheManager_c::imageDirName,
                                       [] { return MyCacheConfig_c().getCacheBasePath(); });
    return images.getPathByLocalCacheId(key);
}

// ---------------------------------------------------------------- media information

QCoro::Task<std::optional<WvnMediaInfo_c>> WvnMediaCoder_c::probeLocal(QString path)
{
    if (path.isEmpty())
        co_return std::nullopt;
    std::optional<Json> json;
    if (m_localProbe == LocalProbe_e::Tool) {
        auto running = FFMpegHelper::to().runProbe(FFMpegHelper::toolInput(path));
        json = co_await running;
    } else {
        auto probing = WvnMediaProbe_c::probeAsync(path);
        json = co_await probing;
    }
    if (!json)
        co_return std::nullopt;
    co_return WvnMediaInfo_c(std::move(*json));
}

QCoro::Task<std::optional<WvnMediaInfo_c>> WvnMediaCoder_c::getMediaInfo(QString input,
                                                                         std::optional<MyHeaders> header)
{
    if (!FFMpegHelper::isNetworkUrl(input)) {
        auto probing = probeLocal(input);
        co_return co_await probing;
    }
    auto running = FFMpegHelper::to().runProbe(input, header);
    auto json = co_await running;
    if (!json)
        co_return std::nullopt;
    co_return WvnMediaInfo_c(std::move(*json));
}

bool WvnMediaCoder_c::isSupportGetMediaInfo(std::optional<MySrcType_e> type)
{
    if (!type)
        return false;
    return *type != MySrcType_e::Bili && *type != MySrcType_e::Disable && *type != MySrcType_e::Asset;
}

std::optional<WvnMediaInfo_c> WvnMediaCoder_c::readTagLyrics(const QString &path)
{
    // a pipe or a device would hold the worker for ever, as in the probe
    if (!MyFiles::isFile(path))
        return std::nullopt;
    const TagLib::FileRef ref(QFile::encodeName(path).constData(), false);
    if (ref.isNull())
        return std::nullopt;
    // the lyric keys as the probe's tags would hold them: the first value of each
    Json tags = Json::object();
    const TagLib::PropertyMap properties = ref.file()->properties();
    for (const auto &[key, values] : properties) {
        if (!values.isEmpty() && key.find("LYRICS") != -1)
            tags[key.to8Bit(true)] = values.front().to8Bit(true);
    }
    return WvnMediaInfo_c(Json{{"format", Json{{"tags", std::move(tags)}}}});
}

QCoro::Task<std::optional<QString>> WvnMediaCoder_c::getLocalTagLyric(QString path)
{
    auto reading = QtConcurrent::run(&WvnMediaProbe_c::pool(), [path] { return readTagLyrics(path); });
    if (const std::optional<WvnMediaInfo_c> tags = co_await reading)
        co_return tags->getTagLyric();
    auto probing = probeLocal(path);
    const std::optional<WvnMediaInfo_c> info = co_await probing;
    co_return info ? info->getTagLyric() : std::nullopt;
}

QCoro::Task<std::pair<SongAudioSrc_c, std::optional<WvnMediaInfo_c>>> WvnMediaCoder_c::getMediaInfoByAudioSrc(
    SongAudioSrc_c source)
{
    using Result = std::pair<SongAudioSrc_c, std::optional<WvnMediaInfo_c>>;
    if (!isSupportGetMediaInfo(source.info->type))
        co_return Result(source, std::nullopt);
    std::optional<SongAudioSrc_c> resolved = source;
    if (m_resolver) {
        auto resolving = m_resolver(source);
        resolved = co_await resolving;
    }
    if (!resolved)
        co_return Result(source, std::nullopt);
    auto addressing = SourceResolver::parseUseAudioSrcToPathAndHeaders(*resolved);
    const auto [path, headers] = co_await addressing;
    if (!path || path->isEmpty())
        co_return Result(*resolved, std::nullopt);
    auto probing = getMediaInfo(*path, headers);
    auto info = co_await probing;
    co_return Result(*resolved, std::move(info));
}

// ---------------------------------------------------------------- local songs

SongEntity_c WvnMediaCoder_c::localSong(const LocalFile &file, const MySrcPlain_c &cover)
{
    const QString fileName = MyFiles::getFileName(file.path);
    SongAudioSrcInfo_c info(MySrcType_e::Local, file.size);
    info.fileName = fileName;

    QString title;
    QString artist;
    std::optional<QString> album;
    std::optional<qint64> track;
    std::optional<qint64> durationMs;
    if (file.info) {
        title = file.info->getTagTitle().value_or(QString());
        artist = file.info->getTagArtist().value_or(QString());
        album = file.info->getTagAlbum();
        if (const auto text = file.info->getTagTrack()) {
            bool ok = false;
            const qint64 n = text->toLongLong(&ok);
            if (ok)
                track = n;
        }
        if (const auto seconds = file.info->tryGetDuration()) {
            durationMs = *seconds * 1000;
            info.duration = *durationMs;
            info.quality = MyAudioQuality_c::getQuality_bySizeDur(file.size * 8, *durationMs);
        }
    }
    const QString name = title.isEmpty() ? MyFiles::getFileName(file.path, true) : title;

    SongInfoEntity_c songInfo;
    songInfo.name = name;
    songInfo.artist = artist;
    songInfo.album = album;
    songInfo.track = track;
    songInfo.listen_num = 0;
    songInfo.duration = durationMs;
    songInfo.created_time = 0;
    songInfo.lasted_time = file.changeTimeMs;
    return SongEntity_c(1000000, name, artist, songInfo, cover, {SongAudioSrc_c(file.path, info)});
}

namespace {

int g_backgroundCovers = 0;

} // namespace

int WvnMediaCoder_c::backgroundCovers()
{
    return g_backgroundCovers;
}

QCoro::Task<bool> WvnMediaCoder_c::makeLocalCover(QString key)
{
    if (!m_coverOwner || key.isEmpty() || m_coversWithout.contains(key))
        co_return false;
    if (const auto making = m_coversMaking.constFind(key); making != m_coversMaking.cend()) {
        QFuture<bool> same = *making; // a second view asks while the first one waits
        co_return co_await same;
    }
    const std::optional<SongAudioSrc_c> owner = m_coverOwner(key);
    const auto output = imageCachePath(key);
    if (!owner || !output || !mySrcIsFile(owner->info->type))
        co_return false;
    ++g_backgroundCovers;
    const auto counted = qScopeGuard([] { --g_backgroundCovers; });
    QPromise<bool> promise;
    promise.start();
    m_coversMaking.insert(key, promise.future());
    bool made = false;
    try {
        // the probe tells whether ffmpeg could find a picture that the tags do not hold
        auto probing = QtConcurrent::run(&WvnMediaProbe_c::pool(), [path = owner->src] {
            return WvnMediaProbe_c::probeForSong(path);
        });
        std::optional<Json> json = co_await probing;
        std::optional<WvnMediaInfo_c> probed;
        if (json)
            probed = WvnMediaInfo_c(std::move(*json));
        if (probed) {
            auto saving = saveSongIcon(*owner, *owner, std::move(probed));
            co_await saving;
            auto checking = QtConcurrent::run(&WvnMediaProbe_c::pool(), [file = *output] { return QFileInfo::exists(file); });
            made = co_await checking;
        }
    } catch (const std::exception &e) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("歌曲封面保存失败"), {EntityLog::what(e), owner->src}));
    }
    // a file without a picture is not read again for each row that shows it
    if (!made)
        m_coversWithout.insert(key);
    m_coversMaking.remove(key);
    promise.addResult(made);
    promise.finish();
    co_return made;
}

QCoro::Task<std::optional<SongEntity_c>> WvnMediaCoder_c::finishLocalSong(std::optional<LocalFile> file,
                                                                          bool doWaitIconSave)
{
    if (!file)
        co_return std::nullopt;
    // nor is a cover looked for in it: ffmpeg would read the same nothing for minutes
    if (!file->skipped.isEmpty()) {
        logSkipped(file->skipped, file->path);
        co_return std::nullopt;
    }
    // the cover's key depends on the kind and the path alone
    const SongAudioSrc_c source(file->path, SongAudioSrcInfo_c(MySrcType_e::Local, file->size));
    MySrcPlain_c cover = getAudioIconLocalCacheId(source);
    if (doWaitIconSave) {
        try {
            auto saving = saveSongIcon(source, source, file->info);
            cover = (co_await saving).value_or(MySrcPlain_c());
        } catch (const std::exception &e) {
            cover = MySrcPlain_c();
            MyLogger::global().severe(MyLogItem(QStringLiteral("歌曲封面保存失败"), {EntityLog::what(e), file->path}));
        }
    }
    // otherwise the cover is made when a view first asks for it (makeLocalCover)
    co_return localSong(*file, cover);
}

QCoro::Task<std::optional<SongEntity_c>> WvnMediaCoder_c::loadLocalSongInfo(QString path, bool doWaitIconSave)
{
    std::optional<LocalFile> file;
    if (m_localProbe == LocalProbe_e::Tool) {
        auto stat = QtConcurrent::run(&WvnMediaProbe_c::pool(), [path] { return statLocal(path); });
        file = co_await stat;
        if (file) {
            auto probing = probeLocal(file->path);
            file->info = co_await probing;
        }
    } else {
        auto reading = QtConcurrent::run(&WvnMediaProbe_c::pool(), [path] { return statAndProbe(path); });
        file = co_await reading;
    }
    auto finishing = finishLocalSong(std::move(file), doWaitIconSave);
    co_return co_await finishing;
}

QCoro::Task<QList<std::optional<SongEntity_c>>> WvnMediaCoder_c::loadLocalSongInfos(QStringList paths,
                                                                                   bool doWaitIconSave)
{
    QList<std::optional<LocalFile>> files;
    if (m_localProbe == LocalProbe_e::Tool) {
        files.reserve(paths.size());
        for (const QString &path : paths) {
            auto stat = QtConcurrent::run(&WvnMediaProbe_c::pool(), [path] { return statLocal(path); });
            auto file = co_await stat;
            if (file) {
                auto probing = probeLocal(file->path);
                file->info = co_await probing;
            }
            files.push_back(std::move(file));
        }
    } else if (!doWaitIconSave) {
        auto taking = takeLocalSongInfos(startLocalSongInfos(std::move(paths)));
        co_return co_await taking;
    } else {
        QFuture<std::optional<LocalFile>> work = QtConcurrent::mapped(&WvnMediaProbe_c::pool(), paths, &statAndProbe);
        QFuture<void> done(work);
        co_await done;
        files = work.results();
    }
    // the covers of all files go side by side; each is awaited in order
    std::vector<QCoro::Task<std::optional<SongEntity_c>>> finishing;
    finishing.reserve(size_t(files.size()));
    for (auto &file : files)
        finishing.push_back(finishLocalSong(std::move(file), doWaitIconSave));
    QList<std::optional<SongEntity_c>> songs;
    songs.reserve(files.size());
    for (auto &task : finishing)
        songs.push_back(co_await task);
    co_return songs;
}

struct WvnMediaCoder_c::LocalSongBatch::Work {
    QStringList paths;
    // each slot written by one worker, through the pointers taken before they start: the
    // songs are handed over as they lie, none moved again
    QList<std::optional<SongEntity_c>> songs;
    std::vector<std::pair<QString, QString>> skips; // of readLocalSong
    QList<qsizetype> shares;             // where each share begins: it lives as long as the workers do
    QFuture<void> done;
};

const QStringList &WvnMediaCoder_c::LocalSongBatch::paths() const
{
    static const QStringList none;
    return m_work ? m_work->paths : none;
}

WvnMediaCoder_c::LocalSongBatch WvnMediaCoder_c::startLocalSongInfos(QStringList paths)
{
    LocalSongBatch batch;
    batch.m_work = std::make_shared<LocalSongBatch::Work>();
    LocalSongBatch::Work &work = *batch.m_work;
    work.paths = std::move(paths);
    work.songs.resize(work.paths.size());
    work.skips.resize(size_t(work.paths.size()));
    // a few files a share, each read with the worker's priority lowered once: lowered and
    // given back around every file, the system calls cost a twentieth of the probe; and
    // the shares stay small, so that workers set free join a batch that is running
    constexpr qsizetype kFilesPerShare = 16;
    for (qsizetype begin = 0; begin < work.paths.size(); begin += kFilesPerShare)
        work.shares.push_back(begin);
    // the workers hold the work, so a batch nobody takes in still ends cleanly
    // the paths are only read there: a caller may still share the list, and a non-const
    // access from each worker would detach it at once on every thread
    work.done = QtConcurrent::map(&WvnMediaProbe_c::pool(), work.shares,
        [w = batch.m_work, songs = work.songs.data(), skips = work.skips.data()](qsizetype begin) {
            const WvnMediaProbe_c::BackgroundWork background;
            const QStringList &paths = std::as_const(w->paths);
            for (qsizetype i = begin; i < qMin(paths.size(), begin + kFilesPerShare); ++i)
                readLocalSong(paths.at(i), songs[i], skips[size_t(i)]);
        });
    return batch;
}

QCoro::Task<QList<std::optional<SongEntity_c>>> WvnMediaCoder_c::takeLocalSongInfos(LocalSongBatch batch)
{
    if (!batch.m_work)
        co_return QList<std::optional<SongEntity_c>>();
    QFuture<void> done = batch.m_work->done;
    co_await done;
    for (const auto &[path, why] : batch.m_work->skips)
        if (!why.isEmpty())
            logSkipped(why, path);
    batch.m_work->skips.clear();
    co_return std::exchange(batch.m_work->songs, {});
}

// ---------------------------------------------------------------- covers

MySrcPlain_c WvnMediaCoder_c::getAudioIconLocalCacheId(const SongAudioSrc_c &audio)
{
    return MySrcPlain_c(SongEntity_c::audioSrcToKey(audio), MySrcInfo_c(MySrcType_e::LocalCacheId));
}

WvnMediaCoder_c::TagPicture WvnMediaCoder_c::readTagPicture(const QString &path)
{
    TagPicture out;
    // a pipe or a device would hold the worker for ever, as in the probe
    if (!MyFiles::isFile(path))
        return out;
    const QByteArray name = QFile::encodeName(path);
    const QString lower = path.toLower();
    if (lower.endsWith(QStringLiteral(".flac"))) {
        TagLib::FLAC::File f(name.constData(), false);
        if (!f.isValid())
            return out;
        out.readable = true;
        // every picture block in order: the last one stays
        for (TagLib::FLAC::Picture *pic : f.pictureList())
            if (pic && !pic->data().isEmpty())
                out.data = bytesOf(pic->data());
        return out;
    }
    if (lower.endsWith(QStringLiteral(".wav"))) {
        TagLib::RIFF::WAV::File f(name.constData(), false);
        out.readable = f.isValid();
        if (out.readable && f.hasID3v2Tag())
            out.data = firstApic(f.ID3v2Tag());
        return out;
    }
    if (lower.endsWith(QStringLiteral(".aif")) || lower.endsWith(QStringLiteral(".aiff"))) {
        TagLib::RIFF::AIFF::File f(name.constData(), false);
        out.readable = f.isValid();
        if (out.readable && f.hasID3v2Tag())
            out.data = firstApic(f.tag());
        return out;
    }
    // an ID3 tag leads the file; looking for one elsewhere would read whole files
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    out.readable = true;
    if (file.read(3) != "ID3")
        return out;
    file.close();
    TagLib::MPEG::File f(name.constData(), false);
    if (f.isValid() && f.hasID3v2Tag())
        out.data = firstApic(f.ID3v2Tag());
    return out;
}

QCoro::Task<std::optional<MySrcPlain_c>> WvnMediaCoder_c::saveLocalSongIcon(SongAudioSrc_c source, MySrcPlain_c cover)
{
    const auto output = imageCachePath(cover.src);
    if (!output)
        co_return std::nullopt;
    const QString path = source.src;
    auto work = QtConcurrent::run(&WvnMediaProbe_c::pool(), [path, target = *output] {
        const TagPicture pic = readTagPicture(path);
        if (!pic.readable)
            return false;
        return pic.data.isEmpty() || writeWhole(target, pic.data);
    });
    if (!co_await work)
        co_return std::nullopt;
    co_return cover;
}

QCoro::Task<bool> WvnMediaCoder_c::ffmpegCover(QString input, std::optional<MyHeaders> headers, QString output)
{
    const QString part = partFileOf(output);
    auto preparing = QtConcurrent::run(&WvnMediaProbe_c::pool(),
                                       [folder = QFileInfo(output).absolutePath()] { return QDir().mkpath(folder); });
    if (!co_await preparing)
        co_return false;
    auto sourcing = FFMpegHelper::to().prepareSource(input, headers);
    const std::optional<FFMpegHelper::Source> source = co_await sourcing;
    if (!source)
        co_return false;
    FFMpegInput in;
    if (const auto text = FFMpegHelper::getHeaderStr(source->headers))
        in.args << QStringLiteral("-headers") << *text;
    in.args << QStringLiteral("-i") << source->input << QStringLiteral("-y");
    FFMpegCommand command;
    command.inputs = {in};
    // -update 1: the output name is taken as it is, never as a numbered pattern
    command.args = {CustomArgument({QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                                    QStringLiteral("image2"), QStringLiteral("-update"), QStringLiteral("1"),
                                    QStringLiteral("file:") + part})};
    auto running = FFMpegHelper::to().runSync(command);
    const bool ran = (co_await running).ok();
    auto committing = QtConcurrent::run(&WvnMediaProbe_c::pool(), [ran, part, output] {
        return commitPart(part, ran ? output : QString()); // a failed run's leavings go
    });
    co_return co_await committing;
}

QCoro::Task<std::optional<MySrcPlain_c>> WvnMediaCoder_c::saveSongIcon(SongAudioSrc_c source, SongAudioSrc_c owner,
                                                                       std::optional<WvnMediaInfo_c> probed)
{
    auto addressing = SourceResolver::parseUseAudioSrcToPathAndHeaders(source);
    const auto [path, headers] = co_await addressing;
    if (!path || path->isEmpty())
        co_return std::nullopt;
    const MySrcPlain_c cover = getAudioIconLocalCacheId(owner);
    const auto output = imageCachePath(cover.src);
    if (!output)
        co_return std::nullopt;

    const bool local = mySrcIsFile(source.info->type);
    bool readable = true;
    if (local) {
        auto reading = QtConcurrent::run(&WvnMediaProbe_c::pool(), [file = *path, target = *output] {
            const TagPicture pic = readTagPicture(file);
            // 1: written, 0: no picture in the tags, -1: written nothing (unreadable), -2: write failed
            if (!pic.readable)
                return -1;
            if (pic.data.isEmpty())
                return 0;
            return writeWhole(target, pic.data) ? 1 : -2;
        });
        const int tags = co_await reading;
        if (tags == 1)
            co_return cover;
        if (tags == -2)
            co_return std::nullopt;
        readable = tags == 0;
    }
    // ffmpeg can only give a picture that the probe saw as a stream
    if (!probed || hasVideoStream(*probed)) {
        auto extracting = ffmpegCover(FFMpegHelper::toolInput(*path), headers, *output);
        if (co_await extracting)
            co_return cover;
    }
    if (local && readable)
        co_return cover;
    co_return std::nullopt;
}

// ---------------------------------------------------------------- waveforms

QCoro::Task<std::optional<WvnAudioWaveImage_c>> WvnMediaCoder_c::getAudioWave(QString path, qint64 durationMs)
{
    const qint64 width = durationMs / 1000 * 10;
    if (width < 1 || path.isEmpty())
        co_return std::nullopt;
    const QString picture = appFolder() + QStringLiteral("audioWave-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
    auto preparing = QtConcurrent::run(&WvnMediaProbe_c::pool(), [path, picture] {
        return QFileInfo(path).isFile() && QDir().mkpath(QFileInfo(picture).absolutePath());
    });
    if (!co_await preparing)
        co_return std::nullopt;

    FFMpegCommand command;
    command.inputs = {FFMpegInput{{QStringLiteral("-i"), FFMpegHelper::toolInput(path), QStringLiteral("-y")}}};
    command.args = {CustomArgument({QStringLiteral("-lavfi"),
                                    QStringLiteral("showwavespic=s=%1x%2").arg(width).arg(WvnAudioWaveImage_c::drawHeight),
                                    QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-update"),
                                    QStringLiteral("1"), QStringLiteral("file:") + picture})};
    auto running = FFMpegHelper::to().runSync(command);
    const bool ran = (co_await running).ok();

    // the picture is read and removed on a worker, whatever the run left
    auto reading = QtConcurrent::run(&WvnMediaProbe_c::pool(), [ran, picture]() -> std::optional<WvnAudioWaveImage_c> {
        QImage image;
        if (ran)
            image.load(picture, "PNG");
        QFile::remove(picture);
        if (image.isNull() || image.width() < 1 || image.height() < 1)
            return std::nullopt;
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        WvnAudioWaveImage_c wave(rgba.height(), rgba.width());
        wave.init(rgba.constBits(), rgba.bytesPerLine());
        return wave;
    });
    co_return co_await reading;
}
