#pragma once

#include "quillon/util/async.h"
#include "quillon/util/headers.h"
#include "quillon/util/json.h"
#include "quillon/util/response.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class MyLogger;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// Cancels the requests it was given to; one token may serve several requests.
class MyCancelToken {
public:
    MyCancelToken();
    void cancel();
    bool isCancelled() const;

    // Used by the network client while a request runs.
    int onCancel(std::function<void()> fn) const;
    void removeListener(int id) const;

private:
    struct State;
    std::shared_ptr<State> d;
};

using MyProgressFn = std::function<void(qint64 done, qint64 total)>;

// How a body is handed back: json decodes a JSON reply (anything else stays text),
// plain is always text, bytes is always bytes.
enum class MyResponseType_e { json, plain, bytes };

// The named arguments of the network client's calls, each set by a chained call:
//   co_await net.myPost("/api/x", MyNetArgs().data(body).doErrTip(false));
// A class with a constructor rather than an aggregate: g++ 12 destroys a braced
// aggregate temporary of a co_await expression twice.
class MyNetArgs {
public:
    MyNetArgs() {}

    MyNetArgs &header(MyHeaders h) { m_header = std::move(h); return *this; }
    MyNetArgs &errTipObj(MyErrTipStr_c t) { m_errTipObj = std::move(t); return *this; }
    MyNetArgs &prefix(QString p) { m_prefix = std::move(p); return *this; }
    // An object of name -> text, number, truth value or list (a list repeats the name).
    MyNetArgs &queryParameters(Json q) { m_query = std::move(q); return *this; }
    MyNetArgs &responseType(MyResponseType_e t) { m_responseType = t; return *this; }
    MyNetArgs &onReceiveProgress(MyProgressFn fn) { m_onReceive = std::move(fn); return *this; }
    MyNetArgs &cancelToken(MyCancelToken t) { m_cancel = std::move(t); return *this; }
    MyNetArgs &contentType(QString t) { m_contentType = std::move(t); return *this; }
    // A JSON body: objects and lists are encoded by the content type, a text is sent as it is.
    MyNetArgs &data(Json d) { m_data = std::move(d); return *this; }
    MyNetArgs &doErrTip(bool on) { m_doErrTip = on; return *this; }
    MyNetArgs &doFlushJwt(bool on) { m_doFlushJwt = on; return *this; }

private:
    friend class MyNet_c;
    MyHeaders m_header;
    std::optional<MyErrTipStr_c> m_errTipObj;
    std::optional<QString> m_prefix;
    Json m_query;
    MyResponseType_e m_responseType = MyResponseType_e::json;
    MyProgressFn m_onReceive;
    std::optional<MyCancelToken> m_cancel;
    std::optional<QString> m_contentType;
    Json m_data;
    bool m_doErrTip = true;
    bool m_doFlushJwt = true;
};

// An HTTP response, with the request it answers.
class MyNetResponse_c {
public:
    int statusCode = 0; // 0: none
    QString statusMessage;
    MyHeaders headers;
    QUrl realUri; // after redirects
    // The decoded body: none, text, JSON or bytes.
    std::variant<std::monostate, QString, Json, QByteArray> body;

    QByteArray requestMethod;
    QUrl requestUri;
    MyHeaders requestHeaders;

    // The envelope read from this response, kept so a reply is parsed once.
    std::shared_ptr<const MyResponse_c> myRespCache;

    const QString *text() const { return std::get_if<QString>(&body); }
    const Json *json() const { return std::get_if<Json>(&body); }
    const QByteArray *bytes() const { return std::get_if<QByteArray>(&body); }
};
using MyNetResp = std::shared_ptr<MyNetResponse_c>;

// Timeouts (0: none) and redirects of one of the two underlying clients.
// A service call's whole reply must also arrive within its receive time.
struct MyNetOptions_c {
    qint64 connectTimeoutMs = 8000;
    qint64 receiveTimeoutMs = 16000; // the window in which minReceiveBytes of the reply must arrive
    qint64 sendTimeoutMs = 16000;    // the longest wait for the next piece of the body to go out
    int maxRedirects = 3;
    qint64 minReceiveBytes = 1024;   // less within a receive window: the peer has stalled
};

// The silent re-sign-in the client asks for when the service answers 4000;
// the user store installs it.
class ISignInPort {
public:
    virtual ~ISignInPort() = default;
    virtual QCoro::Task<bool> flushSignIn() = 0;
};

// The one HTTP client of the program. The API client talks to the maker's
// service (its headers, path prefix, reply check, message and re-sign-in);
// the plain client reaches any other URL and only reports transport errors.
// Every call completes with the response or with nothing; none throws. A call still
// under way when the client goes away completes with nothing.
class MyNet_c {
public:
    MyNet_c(QString host, QString origin, QString prefix, QString referer, QString clientInfo);
    virtual ~MyNet_c();
    MyNet_c(const MyNet_c &) = delete;
    MyNet_c &operator=(const MyNet_c &) = delete;

    static MyNetOptions_c myDioOptions; // the API client's
    static MyNetOptions_c dioOptions;   // the plain client's
    // The largest reply kept as text or JSON (or as an error's body); a larger one fails.
    // Bytes asked for as bytes or saved to a file are not bounded here.
    static constexpr qint64 maxTextReplyBytes = qint64(16) << 20;
    static const MyLogger &mylog();     // "MyNet_c"
    static const QString userAgent;     // "TavrinMusic App"
    // What a request shows (when it shows its failure) that reached no server.
    static const QString unreachableText; // "无法连接服务器"

    QString jwtUser() const { return m_jwtUser; }
    void setJwtUser(const QString &token) { m_jwtUser = token; }
    const QString &prefix() const { return m_prefix; }
    // Points the API client at another service. The session token belongs to the old
    // one and is dropped with it.
    void setServer(QString host, QString origin, QString prefix, QString referer);
    const QString &clientInfo() const { return m_clientInfo; }

    // API client. A path starting with "/" or "." gets the configured prefix, any
    // other is used as it is; `prefix` in the arguments goes before any path.
    // Reads: errTipObj, header, onReceiveProgress, prefix, queryParameters, responseType.
    QCoro::Task<MyNetResp> myGet(QString path, bool istip, MyNetArgs args = MyNetArgs());
    // Reads: cancelToken, contentType (form-urlencoded), data, doErrTip, doFlushJwt,
    // errTipObj, header, queryParameters.
    QCoro::Task<MyNetResp> myPost(QString path, MyNetArgs args = MyNetArgs());
    // myPost as JSON, without the caller's headers; reads cancelToken, data, doErrTip,
    // errTipObj, queryParameters.
    QCoro::Task<MyNetResp> myPost_json(QString path, MyNetArgs args = MyNetArgs());

    // Plain client: no prefix, no headers of its own, no reply check.
    // Reads: onReceiveProgress, queryParameters, responseType.
    QCoro::Task<MyNetResp> get(QString url, MyHeaders header = MyHeaders(), MyNetArgs args = MyNetArgs());
    // JSON body. Reads: cancelToken, data, doErrTip, header.
    QCoro::Task<MyNetResp> post(QString url, MyNetArgs args = MyNetArgs());
    // `body` must stay open until the call completes. Reads: cancelToken, doErrTip, header.
    QCoro::Task<MyNetResp> put(QString url, QString contentType, QIODevice *body, MyProgressFn onSendProgress,
                               std::chrono::milliseconds sendTimeout, MyNetArgs args = MyNetArgs());
    // Writes the body to savePath only when the whole of a successful reply arrived;
    // the response's body is then empty bytes. Reads: header.
    QCoro::Task<MyNetResp> download(QString url, QString savePath, MyProgressFn onReceiveProgress,
                                    MyNetArgs args = MyNetArgs());
    // The URL a GET ends at after redirects, known from the head of the final reply
    // (its body is not read); nothing on failure or when not enabled.
    QCoro::Task<std::optional<QString>> handleHttpGetRedirect(QString url, MyHeaders header = MyHeaders(),
                                                              bool enable = true);

    // Asks the installed sign-in port; false without one.
    virtual QCoro::Task<bool> flushSignIn();
    static void setSignInPort(ISignInPort *port);

    // The message a user sees for a code: the call's own table first, then the shared one.
    static QString errTipText(int code, const QString &tip, const std::optional<MyErrTipStr_c> &own);

    static QString urlRtrim(const QString &text);
    static QString urlLtrim(const QString &text);
    static QString urlJoinPath(const QString &base, const QString &path);
    static std::optional<QString> getUrlHost(const QString &url);
    static std::optional<QString> getUrlOrigin(const QString &url);
    static QString listToUrlParams(const QList<qint64> &ids);
    // Same scheme, host and port (a default port written out or not).
    static bool isSameOrigin(const QUrl &a, const QUrl &b);

    // A query component as a form encoder writes it: letters, digits and -._~ stay, a
    // space is "+", every other byte of the UTF-8 form is %XX (upper case).
    static QByteArray encodeQueryComponent(const QString &text);

    // A URL as it may be logged: no user info, token values hidden.
    static QString uriForLog(const QUrl &url);

private:
    struct Request;
    struct Outcome;
    using RequestPtr = std::shared_ptr<Request>;

    RequestPtr apiRequest(QByteArray method, const QString &url, const MyNetArgs &args) const;
    RequestPtr plainRequest(QByteArray method, const QString &url, const MyNetArgs &args) const;
    QCoro::Task<MyNetResp> execute(RequestPtr req);
    QCoro::Task<MyNetResp> pipeline(RequestPtr req);
    QCoro::Task<Outcome> transport(RequestPtr req);
    QNetworkReply *send(const Request &req, const QUrl &url, const MyHeaders &headers, bool withBody);
    QCoro::Task<MyNetResp> onResponse(RequestPtr req, MyNetResp resp);
    MyNetResp onError(const Request &req, const Outcome &out);
    QCoro::Task<bool> sharedSignIn(const Request &req);

    QString m_host;
    QString m_origin;
    QString m_prefix;
    QString m_referer;
    QString m_clientInfo;
    QString m_jwtUser;
    MyNetOptions_c m_apiOptions;
    MyNetOptions_c m_plainOptions;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    struct SignInState;
    std::shared_ptr<SignInState> m_signIn; // the re-sign-in under way, shared by every 4000
    qint64 m_unreachableSaidAt = -1; // when unreachableText was last shown (monotonic ms)
    AliveToken m_alive;
};
