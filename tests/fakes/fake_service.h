#pragma once

#include "quillon/util/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

// One request as the fake received it.
struct FakeRequest {
    QByteArray method;
    QString target; // as sent: path and query, still encoded
    QString path;   // decoded, with empty and "." segments dropped: "//api/./x" is "/api/x"
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // A header's value (names compare without case); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    Json json() const;      // the body as JSON; null when it is not JSON
    QUrlQuery form() const; // the body as form fields
};

// What the fake does with a request.
struct FakeReply {
    enum class Mode {
        Answer, // send the reply
        Close,  // drop the connection without a word
        Silent, // keep the connection open and never answer
    };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Mode mode = Mode::Answer;
    int delayMs = 0;      // before anything goes out
    int cutAfter = -1;    // send only this many bytes of the body, then close
    int stallAfter = -1;  // send only this many bytes of the body, then wait for ever
    int dripBytes = 0;    // with dripEveryMs: the body goes out this many bytes at a time
    int dripEveryMs = 0;  // on the program's clock, so a test clock drives it

    // The service's envelope {code, data, tip} as JSON.
    static FakeReply envelope(int code, Json data = Json::object(), const QString &tip = QString());
    static FakeReply json(const Json &body, int status = 200);
    static FakeReply html(int status, const QByteArray &body);
    static FakeReply bytes(const QByteArray &body, const QByteArray &contentType = "application/octet-stream");
    static FakeReply redirect(const QString &location, int status = 302);
    static FakeReply close();
    static FakeReply silent();

    FakeReply &delayed(int ms)
    {
        delayMs = ms;
        return *this;
    }
    FakeReply &dripping(int bytes, int everyMs)
    {
        dripBytes = bytes;
        dripEveryMs = everyMs;
        return *this;
    }
    FakeReply &withHeader(const QByteArray &name, const QByteArray &value)
    {
        headers.push_back({name, value});
        return *this;
    }
};

// A loopback fake of an HTTP service on 127.0.0.1 with a random port: answers
// scripted paths, records every request, and can delay, fail, close or stall.
// An unknown path gets a 404 HTML page. Adding a path is one line:
//   fake.on("/api/user/get/info", FakeReply::envelope(2000, user));
//   fake.on("/api/x", [](const FakeRequest &r) { return FakeReply::envelope(r.json()["a"] == 1 ? 2000 : 4010); });
class FakeService : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeReply(const FakeRequest &)>;

    explicit FakeService(QObject *parent = nullptr);
    ~FakeService() override;

    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"
    QString prefix() const;  // baseUrl() followed by "/", as the service's path prefix is written
    QString url(const QString &path) const { return baseUrl() + path; }

    // Answers every request to a path (any method) from now on.
    void on(const QString &path, Handler handler);
    void on(const QString &path, const FakeReply &reply);
    // Answers the next request to a path once; queued replies go before the handler.
    void once(const QString &path, const FakeReply &reply);

    // Replies to a path are made when each request arrives (so they answer from the
    // state of that moment) but go out only at release(), in the order they came.
    void hold(const QString &path);
    // Holds only the next request to a path; release() sends its reply.
    void holdNext(const QString &path);
    void release(const QString &path);
    int heldCount(const QString &path) const;

    // Bytes of dripping bodies written so far, and whether some are still queued in a socket.
    qint64 drippedBytes() const { return m_dripped; }
    bool writing() const;

    const QList<FakeRequest> &requests() const { return m_requests; }
    QList<FakeRequest> requestsTo(const QString &path) const;
    int count(const QString &path) const { return int(requestsTo(path).size()); }
    void clearRequests() { m_requests.clear(); }

    // A port that accepts connections, never says a thing and reads nothing: a TLS
    // handshake against it never ends, and a body sent to it stalls once the
    // socket buffers are full.
    QString silentUrl(const QString &scheme = QStringLiteral("https"));

    static QString normalizePath(const QString &path);

signals:
    void received(const FakeRequest &request);

private:
    void onConnection();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const FakeRequest &request);
    FakeReply replyFor(const FakeRequest &request);
    void drip(QTcpSocket *socket, const QByteArray &body, int bytes, int everyMs);
    void send(QTcpSocket *socket, const FakeReply &reply);

    QTcpServer m_server;
    QTcpServer *m_silent = nullptr;
    QHash<QString, Handler> m_handlers;
    QHash<QString, QList<FakeReply>> m_queued;
    QSet<QString> m_holding;
    QSet<QString> m_holdingNext;
    QHash<QString, QList<std::pair<QPointer<QTcpSocket>, FakeReply>>> m_held;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<FakeRequest> m_requests;
    qint64 m_dripped = 0;
};
