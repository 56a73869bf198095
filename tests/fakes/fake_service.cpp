/*
 * Runs a small HTTP server on the loopback interface inside the test's event loop. Bytes from a
 * socket gather in m_buffers until readFrom can cut out a whole request; that request is recorded,
 * announced through received and given a reply by replyFor, which answer sends or holds back until
 * release. An entry in m_buffers also marks a connection as usable: code that ends a connection
 * removes the entry, and delayed sends look for it before they touch the socket. A reply can also
 * be cut, stalled, dripped, delayed or never sent.
 */
#include "fakes/fake_service.h"

#include "quillon/util/clock.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

// ---------------------------------------------------------------- FakeRequest

QByteArray FakeRequest::header(const QByteArray &name) const
{
    // Names match without regard to case, and the first of several equal headers wins.
    for (const auto &[n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool FakeRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &[n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Json FakeRequest::json() const
{
    // An empty or unparsable body gives JSON null, so handlers test the type of the result instead
    // of catching an error.
    return JsonHelper::tryParse(body).value_or(Json());
}

QUrlQuery FakeRequest::form() const
{
    // QUrlQuery leaves a plus sign as it is, but forms use it for a space. It is replaced before
    // percent-decoding, so an encoded plus survives: "a+b%2Bc" reads as "a b+c".
    QByteArray b = body;
    b.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(b));
}

// ---------------------------------------------------------------- FakeReply

FakeReply FakeReply::envelope(int code, Json data, const QString &tip)
{
    Json j = Json::object();
    j["code"] = code;
    j["data"] = std::move(data);
    j["tip"] = tip;
    return json(j);
}

FakeReply FakeReply::json(const Json &body, int status)
{
    FakeReply r;
    r.status = status;
    r.body = JsonHelper::dumpUtf8(body);
    r.headers.push_back({"Content-Type", "application/json; charset=utf-8"});
    return r;
}

FakeReply FakeReply::html(int status, const QByteArray &body)
{
    FakeReply r;
    r.status = status;
    r.body = body;
    r.headers.push_back({"Content-Type", "text/html; charset=utf-8"});
    return r;
}

FakeReply FakeReply::bytes(const QByteArray &body, const QByteArray &contentType)
{
    FakeReply r;
    r.body = body;
    r.headers.push_back({"Content-Type", contentType});
    return r;
}

FakeReply FakeReply::redirect(const QString &location, int status)
{
    FakeReply r;
    r.status = status;
    r.headers.push_back({"Location", location.toUtf8()});
    return r;
}

FakeReply FakeReply::close()
{
    FakeReply r;
    r.mode = Mode::Close;
    return r;
}

FakeReply FakeReply::silent()
{
    FakeReply r;
    r.mode = Mode::Silent;
    return r;
}

// ---------------------------------------------------------------- FakeService

FakeService::FakeService(QObject *parent)
    : QObject(parent)
{
    // Port 0 lets the system pick a free port, so several fakes can run side by side. The address
    // is known only once listen has succeeded.
    connect(&m_server, &QTcpServer::newConnection, this, &FakeService::onConnection);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("fake service cannot listen: %s", qPrintable(m_server.errorString()));
}

FakeService::~FakeService() = default;

quint16 FakeService::port() const
{
    return m_server.serverPort();
}

QString FakeService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString FakeService::prefix() const
{
    return baseUrl() + u'/';
}

void FakeService::on(const QString &path, Handler handler)
{
    // A later handler for the same path replaces the earlier one. Paths are normalized here and on
    // arrival, so both spellings meet.
    m_handlers.insert(normalizePath(path), std::move(handler));
}

void FakeService::on(const QString &path, const FakeReply &reply)
{
    on(path, [reply](const FakeRequest &) { return reply; });
}

void FakeService::once(const QString &path, const FakeReply &reply)
{
    // Queued replies for a path are used up in order, one per request, and go before its handler.
    m_queued[normalizePath(path)].push_back(reply);
}

QList<FakeRequest> FakeService::requestsTo(const QString &path) const
{
    const QString p = normalizePath(path);
    QList<FakeRequest> out;
    for (const auto &r : m_requests)
        if (r.path == p)
            out.push_back(r);
    return out;
}

QString FakeService::silentUrl(const QString &scheme)
{
    // One silent server is made on first use and shared by later calls; the scheme changes only
    // the text of the URL.
    if (!m_silent) {
        m_silent = new QTcpServer(this);
        if (!m_silent->listen(QHostAddress::LocalHost, 0))
            qFatal("fake service cannot listen: %s", qPrintable(m_silent->errorString()));
        // accepted and kept, never read from or written to
        connect(m_silent, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_silent->nextPendingConnection()) {
                s->setParent(m_silent);
                // stop taking data off the wire, so a sender's buffers fill up
                s->setReadBufferSize(1);
            }
        });
    }
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_silent->serverPort());
}

// True while a tracked connection has bytes that Qt has not yet passed to the system. Connections
// already closed or cut are no longer in m_buffers and do not count.
bool FakeService::writing() const
{
    for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it)
        if (it.key()->bytesToWrite() > 0)
            return true;
    return false;
}

namespace {

// The state of one dripped body, shared by its timer callbacks. The socket is a QPointer because
// it may be deleted between two ticks.
struct Drip {
    QPointer<QTcpSocket> socket;
    QByteArray rest;
    int bytes;
    int everyMs;
    std::function<void(qint64)> sent;
};

// One piece now, the next one a clock tick later, until the body is out or the peer gone.
void dripOn(const std::shared_ptr<Drip> &d)
{
    QTcpSocket *s = d->socket;
    if (!s || s->state() != QAbstractSocket::ConnectedState || d->rest.isEmpty())
        return;
    // At least one byte goes out per tick, so a piece size of 0 still comes to an end. With 10
    // bytes in pieces of 4, the ticks send 4, 4 and 2.
    const QByteArray piece = d->rest.left(qMax(1, d->bytes));
    d->rest.remove(0, piece.size());
    s->write(piece);
    d->sent(piece.size());
    // The callback holds the shared state alive until the next tick. After the last piece, one
    // more tick finds nothing left and starts no other.
    Clock::get().startTimer(d->everyMs, [d] { dripOn(d); });
}

} // namespace

void FakeService::drip(QTcpSocket *socket, const QByteArray &body, int bytes, int everyMs)
{
    QPointer<FakeService> self(this);
    // A drip can outlast the service, since its timer belongs to the clock, so the count is added
    // only while the service exists.
    auto d = std::make_shared<Drip>(Drip{socket, body, bytes, everyMs, [self](qint64 n) {
                                             if (self)
                                                 self->m_dripped += n;
                                         }});
    Clock::get().startTimer(everyMs, [d] { dripOn(d); });
}

// Empty and "." segments are dropped and ".." takes back the one before it, never going above the
// root: "/a//b/./../c/" becomes "/a/c", and an empty path becomes "/".
QString FakeService::normalizePath(const QString &path)
{
    QStringList out;
    for (const QString &seg : path.split(u'/')) {
        if (seg.isEmpty() || seg == u'.')
            continue;
        if (seg == QStringLiteral("..")) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.push_back(seg);
    }
    return u'/' + out.join(u'/');
}

void FakeService::onConnection()
{
    // One signal may stand for several waiting connections, so all of them are taken.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeService::readFrom(QTcpSocket *socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    QByteArray &buf = it.value();
    buf += socket->readAll();
    // One read may bring part of a request or several at once. The loop answers each complete one
    // and leaves the rest in the buffer for the next readyRead.
    for (;;) {
        const qsizetype headEnd = buf.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buf.left(headEnd).split('\n');
        FakeRequest r;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = QString::fromLatin1(first.value(1));
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Splitting at the line feed leaves a carriage return at the end of each line, which
            // trimming removes.
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            r.headers.push_back({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The 4 is the blank line that ends the head. With the head ending at 100 and a length of
        // 20, 124 bytes are needed; until then nothing is consumed, and the head is parsed again
        // on the next read.
        if (buf.size() < headEnd + 4 + length)
            return; // the body is still on its way
        r.body = buf.mid(headEnd + 4, length);
        // The request leaves the buffer before it is answered, because answering may remove the
        // map entry that buf refers to.
        buf.remove(0, headEnd + 4 + length);

        // The target has only a path and query, so a placeholder host is put in front for QUrl to
        // split them.
        const QUrl url(QStringLiteral("http://fake") + r.target);
        r.path = normalizePath(url.path(QUrl::FullyDecoded));
        r.query = QUrlQuery(url);
        // Recording comes before the reply, so requests that are held or never answered are listed
        // too.
        m_requests.push_back(r);
        emit received(r);
        answer(socket, r);
        // A reply that closes or cuts the connection has removed its entry, and buf must not be
        // used after that.
        if (!m_buffers.contains(socket))
            return;
    }
}

FakeReply FakeService::replyFor(const FakeRequest &request)
{
    auto q = m_queued.find(request.path);
    if (q != m_queued.end() && !q->isEmpty())
        return q->takeFirst();
    auto h = m_handlers.find(request.path);
    if (h != m_handlers.end())
        return h.value()(request);
    return FakeReply::html(404, "<html><body><h1>404 Not Found</h1></body></html>");
}

void FakeService::hold(const QString &path)
{
    // The path is kept as given and compared with the normalized request path, so it has to be
    // passed in that form, with a leading slash and no trailing one.
    m_holding.insert(path);
}

void FakeService::holdNext(const QString &path)
{
    m_holdingNext.insert(path);
}

void FakeService::release(const QString &path)
{
    m_holding.remove(path);
    m_holdingNext.remove(path);
    // The marks are cleared and the held replies taken out first, then sent in order of arrival.
    // Those whose socket has been deleted are skipped.
    const auto held = m_held.take(path);
    for (const auto &[socket, reply] : held)
        if (socket)
            send(socket, reply);
}

int FakeService::heldCount(const QString &path) const
{
    return int(m_held.value(path).size());
}

void FakeService::answer(QTcpSocket *socket, const FakeRequest &request)
{
    // The reply is worked out on arrival even if it is then held: a handler's changes take effect
    // at once, and a queued reply is used up.
    const FakeReply reply = replyFor(request);
    // While the path is held for good, the test stops at the first condition, so a holdNext mark
    // stays unused until release clears it.
    if (m_holding.contains(request.path) || m_holdingNext.remove(request.path)) {
        m_held[request.path].push_back({QPointer<QTcpSocket>(socket), reply});
        return;
    }
    send(socket, reply);
}

void FakeService::send(QTcpSocket *socket, const FakeReply &reply)
{
    auto send = [this, socket, reply] {
        // After a delay the client may have gone, and its socket with it; the lookup uses the
        // pointer only as a key.
        if (!m_buffers.contains(socket))
            return;
        switch (reply.mode) {
        case FakeReply::Mode::Silent:
            return;
        case FakeReply::Mode::Close:
            m_buffers.remove(socket);
            socket->abort();
            socket->deleteLater();
            return;
        case FakeReply::Mode::Answer:
            break;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Fake\r\n";
        for (const auto &[n, v] : reply.headers)
            out += n + ": " + v + "\r\n";
        // The full body size is announced even when less will be sent. With a body of 100 and
        // cutAfter 30, the client is promised 100 bytes, gets 30 and sees the connection end.
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        if (reply.cutAfter >= 0) {
            socket->write(out + reply.body.left(reply.cutAfter));
            socket->flush();
            m_buffers.remove(socket);
            socket->disconnectFromHost();
            return;
        }
        // The head goes out now and the first piece one interval later. A reply with cutAfter set
        // never gets here, and one that drips ignores stallAfter.
        if (reply.dripEveryMs > 0) {
            socket->write(out);
            drip(socket, reply.body, reply.dripBytes, reply.dripEveryMs);
            return;
        }
        if (reply.stallAfter >= 0) {
            // The connection stays open and tracked, so the client waits for the missing bytes
            // instead of seeing an end.
            socket->write(out + reply.body.left(reply.stallAfter));
            return;
        }
        socket->write(out + reply.body);
    };
    // The socket is the timer's context, so the delayed send is dropped if the socket is destroyed
    // first. This delay runs on a QTimer, while drips run on Clock.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, send);
    else
        send();
}
