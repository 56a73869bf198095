// The local-library scan over a generated library as listeners keep one: 10,000 songs of
// 12 s by 500 artists on 1,000 albums, in artist/album folders (some albums in disc
// folders), each album with its cover picture file beside the songs; every song has its
// own tags written by TagLib (title, artist, album, track, year), one song in five holds
// a cover picture in its tags; half of them MP3, the rest FLAC, M4A and Ogg Vorbis; and
// 40 broken files among them. It is kept in the build folder (bench_library_data/), made
// on the first run only; warm page cache. In the same run, on the same cores:
//   BM_FirstScanBesideFloor  nine pairs, each a full scan (walk, probes, records,
//                          categories, sort, one written list, timed until the pools have
//                          no work left; a 5 ms timer on the UI thread tells how long that
//                          thread was held) beside a pass of TagLib alone over the same
//                          songs on one thread per core: tags and audio properties,
//                          nothing else (the floor); which of the two goes first alternates
//   BM_UnchangedRescan     an incremental scan of the same library: nothing probed, the
//                          broken files included
// The summary gives files per second, the scan's ratio to the floor (the median of the
// pairs' ratios, so that a machine that slows for a while slows both sides of a pair),
// the UI thread's longest stall and its busy share of the scan's wall time. Then the same
// runs again in a process of its own pinned to cores 0 and 1 (as `taskset -c 0,1` does),
// unless
// --no-pinned is given; "--cores 0,1" runs one pinned pass alone.
#include "database/manager/database.h"
#include "manager/media_probe.h"
#include "platform/folders.h"
#include "store/library/local_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <benchmark/benchmark.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <ctime>
#include <vector>

namespace {

constexpr int kArtists = 500;
constexpr int kAlbums = 1000;
constexpr int kTracks = 10; // per album
constexpr int kFiles = kAlbums * kTracks;
constexpr int kBroken = 40;
// bump when the tree changes, so an older one is made again
constexpr const char *kTreeVersion = "realistic-2";

QString g_base;
QStringList g_paths;
// one entry per pair: wall seconds, and the process's CPU seconds (all threads)
std::vector<double> g_floorWall, g_scanWall, g_scanWithDbWall, g_floorCpu, g_scanCpu;
double g_rescanSeconds = 0;
double g_uiCpu = 0; // over every scan
double g_longestStallMs = 0;

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

bool ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

enum class Kind { Mp3, Flac, M4a, Ogg };

Kind kindOfAlbum(int album)
{
    switch (album % 10) {
    case 5:
    case 6: return Kind::Flac;
    case 7:
    case 8: return Kind::M4a;
    case 9: return Kind::Ogg;
    default: return Kind::Mp3;
    }
}

const char *extensionOf(Kind k)
{
    switch (k) {
    case Kind::Mp3: return "mp3";
    case Kind::Flac: return "flac";
    case Kind::M4a: return "m4a";
    case Kind::Ogg: return "ogg";
    }
    return "";
}

QString albumFolder(const QString &tree, int album)
{
    const int artist = album / (kAlbums / kArtists);
    return tree + QStringLiteral("/歌手%1/专辑%2").arg(artist, 3, 10, QChar('0')).arg(album, 4, 10, QChar('0'));
}

// One song's path: every fourth album keeps its songs in two disc folders.
QString songPath(const QString &tree, int album, int track)
{
    QString folder = albumFolder(tree, album);
    if (album % 4 == 3)
        folder += track < kTracks / 2 ? QStringLiteral("/CD1") : QStringLiteral("/CD2");
    return folder + QStringLiteral("/%1 歌曲%2.%3").arg(track + 1, 2, 10, QChar('0')).arg(album * kTracks + track)
        .arg(QLatin1String(extensionOf(kindOfAlbum(album))));
}

TagLib::String utf8(const QString &s)
{
    return TagLib::String(s.toStdString(), TagLib::String::UTF8);
}

void setTags(TagLib::Tag *tag, int album, int track)
{
    const int artist = album / (kAlbums / kArtists);
    const int song = album * kTracks + track;
    tag->setTitle(utf8(QStringLiteral("晴天的歌 %1").arg(song)));
    // some songs name two artists
    QString artists = QStringLiteral("歌手 %1").arg(artist);
    if (artist % 7 == 0)
        artists += QStringLiteral("/合唱 %1").arg((artist * 31) % kArtists);
    tag->setArtist(utf8(artists));
    tag->setAlbum(utf8(QStringLiteral("专辑 %1").arg(album)));
    tag->setTrack(unsigned(track + 1));
    tag->setYear(unsigned(1990 + album % 30));
    tag->setGenre("Pop");
}

// Writes the song's own tags, and the cover into one song of five.
bool tagSong(const QString &path, Kind kind, int album, int track, const TagLib::ByteVector &cover)
{
    const QByteArray name = QFile::encodeName(path);
    const bool withCover = (album * kTracks + track) % 5 == 0;
    switch (kind) {
    case Kind::Mp3: {
        TagLib::MPEG::File f(name.constData(), false);
        if (!f.isValid())
            return false;
        TagLib::ID3v2::Tag *tag = f.ID3v2Tag(true);
        setTags(tag, album, track);
        if (withCover) {
            auto *pic = new TagLib::ID3v2::AttachedPictureFrame;
            pic->setMimeType("image/jpeg");
            pic->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            pic->setPicture(cover);
            tag->addFrame(pic);
        }
        return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4);
    }
    case Kind::Flac: {
        TagLib::FLAC::File f(name.constData(), false);
        if (!f.isValid())
            return false;
        setTags(f.xiphComment(true), album, track);
        if (withCover) {
            auto *pic = new TagLib::FLAC::Picture;
            pic->setMimeType("image/jpeg");
            pic->setType(TagLib::FLAC::Picture::FrontCover);
            pic->setData(cover);
            f.addPicture(pic);
        }
        return f.save();
    }
    case Kind::M4a: {
        TagLib::MP4::File f(name.constData(), false);
        if (!f.isValid())
            return false;
        setTags(f.tag(), album, track);
        if (withCover) {
            TagLib::MP4::CoverArtList covers;
            covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG, cover));
            f.tag()->setItem("covr", TagLib::MP4::Item(covers));
        }
        return f.save();
    }
    case Kind::Ogg: {
        TagLib::Ogg::Vorbis::File f(name.constData(), false);
        if (!f.isValid())
            return false;
        setTags(f.tag(), album, track);
        if (withCover) {
            auto *pic = new TagLib::FLAC::Picture;
            pic->setMimeType("image/jpeg");
            pic->setType(TagLib::FLAC::Picture::FrontCover);
            pic->setData(cover);
            f.tag()->addPicture(pic);
        }
        return f.save();
    }
    }
    return false;
}

bool makeLibrary(const QString &dir)
{
    QFile stamp(dir + "/.complete");
    if (stamp.open(QIODevice::ReadOnly) && stamp.readAll() == kTreeVersion)
        return true;
    stamp.close();
    QDir(dir).removeRecursively();
    const QString base = dir + "/base";
    QDir().mkpath(base);
    std::printf("making the library in %s (once) ...\n", qPrintable(dir));
    std::fflush(stdout);
    const QStringList tone{"-f", "lavfi", "-i", "sine=frequency=440:duration=12", "-ac", "1"};
    const QList<QPair<Kind, QStringList>> encodings{
        {Kind::Mp3, QStringList{"-c:a", "libmp3lame", "-b:a", "64k"}},
        {Kind::Flac, QStringList{"-c:a", "flac", "-ar", "22050"}},
        {Kind::M4a, QStringList{"-c:a", "aac", "-b:a", "64k"}},
        {Kind::Ogg, QStringList{"-c:a", "libvorbis", "-q:a", "1"}},
    };
    for (const auto &[kind, args] : encodings)
        if (!ffmpeg(tone + args + QStringList{"-map_metadata", "-1", base + "/base." + extensionOf(kind)}))
            return false;
    const QString coverFile = base + "/cover.jpg";
    if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=500x500", "-frames:v", "1", "-q:v", "3", coverFile}))
        return false;
    QFile coverIn(coverFile);
    if (!coverIn.open(QIODevice::ReadOnly))
        return false;
    const QByteArray coverBytes = coverIn.readAll();
    const TagLib::ByteVector cover(coverBytes.constData(), unsigned(coverBytes.size()));

    const QString tree = dir + "/tree";
    for (int album = 0; album < kAlbums; ++album) {
        const QString folder = albumFolder(tree, album);
        QDir().mkpath(folder);
        if (album % 4 == 3) {
            QDir().mkpath(folder + "/CD1");
            QDir().mkpath(folder + "/CD2");
        }
        // the album's picture beside its songs: a file the scan passes over
        if (!QFile::copy(coverFile, folder + "/cover.jpg"))
            return false;
    }
    std::vector<int> songs(kFiles);
    std::iota(songs.begin(), songs.end(), 0);
    std::atomic<int> failed{0};
    QtConcurrent::blockingMap(songs, [&](int song) {
        const int album = song / kTracks;
        const int track = song % kTracks;
        const Kind kind = kindOfAlbum(album);
        const QString path = songPath(tree, album, track);
        if (!QFile::copy(base + "/base." + extensionOf(kind), path) || !tagSong(path, kind, album, track, cover))
            ++failed;
    });
    if (failed > 0)
        return false;
    // files that give no song: noise named as audio, here and there among the albums
    for (int i = 0; i < kBroken; ++i) {
        const int album = i * (kAlbums / kBroken) + 1;
        QFile f(albumFolder(tree, album) + QStringLiteral("/坏文件%1.%2").arg(i).arg(i % 2 ? "mp3" : "flac"));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QByteArray noise(4096 + i, Qt::Uninitialized);
        for (int k = 0; k < noise.size(); ++k)
            noise[k] = char((k * 7919 + i * 31) % 251);
        f.write(noise);
    }
    QDir(base).removeRecursively();
    QFile done(dir + "/.complete");
    return done.open(QIODevice::WriteOnly) && done.write(kTreeVersion) > 0;
}

QStringList listFiles(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir + "/tree", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

void warm(const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            f.readAll();
    }
}

// Work the scan leaves to the pools (probes, digests) ends before the clock stops.
void drain()
{
    for (int i = 0; i < 3; ++i) {
        WvnMediaProbe_c::pool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

bool load(LocalLibrary &lib, bool increment)
{
    LocalLibrary::LoadOptions o;
    o.incrementScan = increment;
    return QCoro::waitFor(lib.load_localSongs(SongHashCalcType_e::None, true, false, o));
}

// TagLib alone over the songs; false when one did not read.
bool floorPass(QThreadPool &pool)
{
    std::atomic<int> read{0};
    QtConcurrent::blockingMap(&pool, g_paths, [&read](const QString &path) {
        TagLib::FileRef ref(QFile::encodeName(path).constData(), true, TagLib::AudioProperties::Average);
        if (ref.isNull() || !ref.tag() || !ref.audioProperties())
            return;
        const TagLib::String title = ref.tag()->title();
        const TagLib::String artist = ref.tag()->artist();
        const TagLib::String album = ref.tag()->album();
        benchmark::DoNotOptimize(title.size() + artist.size() + album.size() + ref.tag()->track());
        if (ref.audioProperties()->lengthInMilliseconds() > 0)
            ++read;
    });
    return read == kFiles;
}


// The longest time between two ticks of a 5 ms timer on the UI thread, less the 5 ms.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    double longestStallMs()
    {
        m_timer.stop();
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        return std::max(0.0, double(m_longest) / 1e6 - 5.0);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// A first scan into a library made for it (and let go while no clock runs); false when
// it did not find the songs and the broken files.
bool scanPass()
{
    auto lib = std::make_unique<LocalLibrary>();
    lib->localFileConfig.edit().paths = {g_base + "/tree"};
    lib->localFileConfig.edit().limitSize = -1;
    QCoreApplication::processEvents();
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double ui0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    StallWatch stalls;
    const bool ok = load(*lib, false);
    const double stall = stalls.longestStallMs();
    const double ui = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - ui0;
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    // what the database does once the list is saved (dropping the rows it replaced, copying
    // its log into the file) ends before the floor's pass: timed apart
    QCoro::waitFor(WvnDataBase::database()->run<bool>(DbWorker::Kind::Plain, QStringLiteral("idle"),
                                                      [](DbSession &) { return true; }));
    g_scanWithDbWall.push_back(double(wall.nsecsElapsed()) / 1e9);
    drain();
    g_scanCpu.push_back(cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0);
    g_scanWall.push_back(seconds);
    g_uiCpu += ui;
    g_longestStallMs = std::max(g_longestStallMs, stall);
    const bool found = ok && lib->localSongsList.song.size() == kFiles && lib->lastScan().unreadable == kBroken;
    lib.reset();
    QCoreApplication::processEvents();
    return found;
}

void BM_FirstScanBesideFloor(benchmark::State &state)
{
    QThreadPool pool;
    pool.setMaxThreadCount(QThread::idealThreadCount());
    bool floorFirst = true;
    for (auto _ : state) {
        const auto floor = [&pool] {
            QElapsedTimer wall;
            wall.start();
            const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const bool ok = floorPass(pool);
            g_floorCpu.push_back(cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0);
            g_floorWall.push_back(double(wall.nsecsElapsed()) / 1e9);
            return ok;
        };
        if (floorFirst && !floor()) {
            state.SkipWithError("TagLib did not read every song");
            return;
        }
        if (!scanPass()) {
            state.SkipWithError("the scan did not find the 10,000 songs and the broken files");
            return;
        }
        if (!floorFirst && !floor()) {
            state.SkipWithError("TagLib did not read every song");
            return;
        }
        floorFirst = !floorFirst;
        state.SetIterationTime(g_scanWall.back());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}
BENCHMARK(BM_FirstScanBesideFloor)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

void BM_UnchangedRescan(benchmark::State &state)
{
    LocalLibrary lib;
    lib.localFileConfig.edit().paths = {g_base + "/tree"};
    lib.localFileConfig.edit().limitSize = -1;
    if (!load(lib, false) || lib.localSongsList.song.size() != kFiles) {
        state.SkipWithError("the first scan failed");
        return;
    }
    drain();
    for (auto _ : state) {
        const bool ok = load(lib, true);
        drain();
        if (!ok || lib.scanFilesToProbe() != 0 || lib.lastScan().unreadable != kBroken) {
            state.SkipWithError("the rescan probed files");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}
BENCHMARK(BM_UnchangedRescan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            const std::string name = r.benchmark_name();
            const double seconds = r.GetAdjustedRealTime() / 1000.0;
            if (name.rfind("BM_UnchangedRescan", 0) == 0)
                g_rescanSeconds = seconds;
        }
    }
};

// "0,1" or "0-3,6": the process and the threads it makes from now on run there only.
bool pinTo(const char *list)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const QString &part : QString::fromLatin1(list).split(',', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split('-');
        const int from = ends.value(0).toInt();
        const int to = ends.size() > 1 ? ends.value(1).toInt() : from;
        for (int c = from; c <= to; ++c)
            CPU_SET(c, &set);
    }
    return CPU_COUNT(&set) > 0 && sched_setaffinity(0, sizeof(set), &set) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    // taken out before anything else sees the arguments, so every thread is made pinned
    const char *cores = nullptr;
    bool pinnedPass = true;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cores") == 0 && i + 1 < argc)
            cores = argv[++i];
        else if (std::strcmp(argv[i], "--no-pinned") == 0)
            pinnedPass = false;
        else
            args.push_back(argv[i]);
    }
    if (cores && !pinTo(cores)) {
        std::fprintf(stderr, "could not pin to cores %s\n", cores);
        return 1;
    }
    int count = int(args.size());
    QCoreApplication app(count, args.data());
    QTemporaryDir home;
    Folders::redirect(home.path());
    g_base = QCoreApplication::applicationDirPath() + "/bench_library_data";
    if (!makeLibrary(g_base)) {
        std::fprintf(stderr, "could not make the library\n");
        return 1;
    }
    g_paths = listFiles(g_base);
    const QStringList all = g_paths;
    // the floor reads the songs: not the broken files nor the album pictures
    g_paths.removeIf([](const QString &p) {
        return p.contains(QStringLiteral("/坏文件")) || p.endsWith(QStringLiteral(".jpg"));
    });
    if (g_paths.size() != kFiles) {
        std::fprintf(stderr, "the library has %lld songs, not %d\n", qlonglong(g_paths.size()), kFiles);
        return 1;
    }
    warm(all);
    if (!QCoro::waitFor(WvnDataBase::initDataBase())) {
        std::fprintf(stderr, "could not open the database\n");
        return 1;
    }

    const QString where = cores ? QStringLiteral("cores %1").arg(QLatin1String(cores))
                                : QStringLiteral("all %1 cores").arg(QThread::idealThreadCount());
    std::printf("on %s (%d threads per pool)\n", qPrintable(where), QThread::idealThreadCount());
    std::fflush(stdout);
    benchmark::Initialize(&count, args.data());
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    drain();
    if (!g_scanWall.empty() && g_floorWall.size() == g_scanWall.size()) {
        std::vector<double> ratios, cpuRatios;
        for (size_t k = 0; k < g_scanWall.size(); ++k) {
            ratios.push_back(g_scanWall[k] / g_floorWall[k]);
            cpuRatios.push_back(g_scanCpu[k] / g_floorCpu[k]);
        }
        const double scan = median(g_scanWall);
        const double floor = median(g_floorWall);
        double scanWall = 0;
        for (double w : g_scanWall)
            scanWall += w;
        std::printf("\n%s: first scan of %d files, %zu passes each beside a TagLib pass: median %.1f ms (%.0f files/s), "
                    "the floor's %.1f ms (%.0f files/s); %.2fx the TagLib floor (the pairs' median; min %.2fx, max "
                    "%.2fx); UI thread's longest stall %.1f ms, busy %.1f %% of the scans' wall time; unchanged "
                    "rescan %.3f s\n",
                    qPrintable(where), kFiles, g_scanWall.size(), scan * 1e3, kFiles / scan, floor * 1e3,
                    kFiles / floor, median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()), g_longestStallMs,
                    100.0 * g_uiCpu / scanWall, g_rescanSeconds);
        std::vector<double> withDb;
        for (size_t k = 0; k < g_scanWall.size(); ++k)
            withDb.push_back(g_scanWithDbWall[k] / g_floorWall[k]);
        std::printf("%s: the list is saved when the scan ends; with what the database does after it (the rows "
                    "it replaced dropped, its log copied into the file) counted: median %.1f ms, %.2fx the floor\n",
                    qPrintable(where), median(g_scanWithDbWall) * 1e3, median(withDb));
        // the work done, all threads counted: what the ratio comes to once the cores are shared
        std::printf("%s: CPU time of one pass, all threads (medians): first scan %.3f s, TagLib floor %.3f s "
                    "(%.2fx, the pairs' median)\n",
                    qPrintable(where), median(g_scanCpu), median(g_floorCpu), median(cpuRatios));
    }
    std::fflush(stdout);
    WvnDataBase::closeForTests();

    if (!cores && pinnedPass) {
        // the same runs on two cores, in a process whose every thread is made there
        QStringList again{QStringLiteral("--cores"), QStringLiteral("0,1")};
        for (size_t i = 1; i < args.size(); ++i)
            again << QString::fromLocal8Bit(args[i]);
        std::printf("\n");
        std::fflush(stdout);
        QProcess pinned;
        pinned.setProcessChannelMode(QProcess::ForwardedChannels);
        pinned.start(QCoreApplication::applicationFilePath(), again);
        if (!pinned.waitForFinished(-1) || pinned.exitCode() != 0)
            return 1;
    }
    return 0;
}
