// Peak memory of a 200 MB music-cloud upload: the file streamed to the presigned PUT
// (MusicCloudStore::cloud_netUpload) beside the reference of the whole file read into
// memory and sent from there, in one run, to a loopback server that reads and drops
// the bytes. The counter peak_rss_mb is the peak resident size above the size before
// the upload (the kernel's high-water mark, reset before each run).
#include "manager/net_manager.h"
#include "plugin/cloud/music_cloud_store.h"
#include "quillon/util/url.h"
#include "quillon/util/wvn_global_util.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

// 200 MiB, a whole multiple of the fixture's 1 MiB chunk, so the file it writes has exactly the
// size that is passed to cloud_netUpload.
constexpr qint64 kSize = qint64(200) << 20;

// Reads a request, drops its body, answers: the upload URL for the service's
// path, 200 for the PUT.
class SinkServer : public QTcpServer {
public:
    SinkServer()
    {
        // Port 0 lets the system pick a free port; base() reads it back, so it is only useful
        // after this call.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection())
                serve(s);
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    // left is the parser's state: -1 while the head is still being collected, otherwise the body
    // bytes still due.
    struct State {
        QByteArray head;
        qint64 left = -1;
        QByteArray path;
    };
    void serve(QTcpSocket *s)
    {
        auto *st = new State;
        // The state is freed with its connection; the socket, being the sender of this signal, is
        // deleted later from the event loop.
        connect(s, &QTcpSocket::disconnected, s, [s, st] {
            delete st;
            s->deleteLater();
        });
        connect(s, &QTcpSocket::readyRead, s, [this, s, st] {
            while (s->bytesAvailable() > 0) {
                if (st->left < 0) {
                    st->head += s->read(s->bytesAvailable());
                    // Searched in everything collected so far, because the blank line may be split
                    // across two reads.
                    const int end = st->head.indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray head = st->head.left(end);
                    st->path = head.split(' ').value(1);
                    // Stands when no Content-Length is found: the request has no body and is
                    // answered at once.
                    st->left = 0;
                    for (const QByteArray &line : head.split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            st->left = line.mid(15).trimmed().toLongLong();
                    // The read that completed the head may have taken body bytes too. With a
                    // 100-byte head, 604 bytes collected and a length of 2000, 604 - 100 - 4 = 500
                    // are already here and 1500 remain.
                    st->left -= st->head.size() - end - 4;
                    st->head.clear();
                } else {
                    // Dropped in pieces of at most 1 MiB: the server shares the measured process,
                    // so large copies here would count towards the peak.
                    st->left -= s->read(qMin<qint64>(s->bytesAvailable(), 1 << 20)).size();
                }
                if (st->left <= 0) {
                    answer(s, st->path);
                    // Back to reading a head, so the same connection can carry another request.
                    st->left = -1;
                }
            }
        });
    }
    void answer(QTcpSocket *s, const QByteArray &path)
    {
        QByteArray body;
        if (path.contains("geturl"))
            body = QStringLiteral("{\"code\":2000,\"data\":{\"name\":\"n\",\"url\":\"%1/put\"},\"tip\":\"\"}")
                       .arg(base()).toUtf8();
        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
};

// The key includes its colon: for "VmRSS:   1234 kB" the rest is trimmed and cut at the space,
// giving 1234. An unreadable file or a missing key gives 0.
qint64 statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return 0;
}

void resetPeak()
{
    // Writing 5 sets the kernel's VmHWM back to the current resident size. If the open fails, the
    // old peak stays and later readings include it.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    SinkServer sink;
    MusicCloudStore store;
    Fixture()
    {
        path = dir.filePath(QStringLiteral("song.mp3"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const QByteArray chunk(1 << 20, 'x');
        for (qint64 i = 0; i < kSize; i += chunk.size())
            f.write(chunk);
        // The sink is a member, so it is already listening when this body asks for its address.
        MyUrl_e::myUrl_prefix = sink.base() + QStringLiteral("/");
        WvnNetManager_c::resetForTests();
        QCoro::waitFor(WvnGlobalUtil_c::initDeviceInfo());
    }
};
Fixture *g_fx = nullptr;

void BM_StreamedPut(benchmark::State &state)
{
    for (auto _ : state) {
        resetPeak();
        const qint64 before = statusKb("VmRSS:");
        // Waiting runs the event loop on this thread, which also lets the sink serve the request.
        const auto sent = QCoro::waitFor(g_fx->store.cloud_netUpload(MyCancelToken(), g_fx->path, kSize, QStringLiteral("m"),
                                                                     QStringLiteral("s"), QString(), SongInfoEntity_c(), -1, {}));
        // Kilobytes to megabytes: 40960 before and a peak of 61440 give 20.
        state.counters["peak_rss_mb"] = double(statusKb("VmHWM:") - before) / 1024.0;
        state.counters["ok"] = sent ? 1 : 0;
    }
}

void BM_WholeFilePut(benchmark::State &state)
{
    for (auto _ : state) {
        resetPeak();
        const qint64 before = statusKb("VmRSS:");
        QFile f(g_fx->path);
        f.open(QIODevice::ReadOnly);
        QBuffer body;
        // Set before open, since QBuffer ignores setData while open. The bytes are shared with the
        // buffer, not copied, so the file is held once here.
        body.setData(f.readAll());
        body.open(QIODevice::ReadOnly);
        const MyNetResp r = QCoro::waitFor(WvnNetManager_c::to().put(g_fx->sink.base() + QStringLiteral("/put"),
                                                                     QStringLiteral("audio/mpeg"), &body, {},
                                                                     std::chrono::seconds(600)));
        state.counters["peak_rss_mb"] = double(statusKb("VmHWM:") - before) / 1024.0;
        state.counters["ok"] = r && r->statusCode == 200 ? 1 : 0;
    }
}

// Each iteration overwrites the counters, so a single one ties the reported peak to one upload.
BENCHMARK(BM_StreamedPut)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeFilePut)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Created before the fixture, whose sockets and waits need the application, and destroyed
    // after it.
    QCoreApplication app(argc, argv);
    Fixture fx;
    g_fx = &fx;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
