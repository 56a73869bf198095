#include "quillon/util/net.h"

#include "quillon/manager/popup.h"
#include "quillon/util/clock.h"
#include "quillon/util/logger.h"
#include "quillon/util/log_redact.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>

#include <qcoro/qcoronetworkreply.h>

#include <coroutine>

MyNetOptions_c MyNet_c::myDioOptions{8000, 16000, 16000, 3};
MyNetOptions_c MyNet_c::dioOptions{8000, 60000, 16000, 3};
const QString MyNet_c::userAgent = QStringLiteral("TavrinMusic App");
const QString MyNet_c::unreachableText = QStringLiteral("无法连接服务器");

namespace {

ISignInPort *g_signInPort = nullptr;

enum class Failure { None, ConnectTimeout, SendTimeout, ReceiveTimeout, BadCertificate, BadResponse, Cancel, Connection };

// No server was reached: no network, no such host, nobody listening.
bool isUnreachable(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

QString failureName(Failure f)
{
    switch (f) {
    case Failure::None: return QStringLiteral("none");
    case Failure::ConnectTimeout: return QStringLiteral("connectTimeout");
    case Failure::SendTimeout: return QStringLiteral("sendTimeout");
    case Failure::ReceiveTimeout: return QStringLiteral("receiveTimeout");
    case Failure::BadCertificate: return QStringLiteral("badCertificate");
    case Failure::BadResponse: return QStringLiteral("badResponse");
    case Failure::Cancel: return QStringLiteral("cancel");
    case Failure::Connection: return QStringLiteral("connectionError");
    }
    return {};
}

QString valueText(const Json &v)
{
    if (v.is_null())
        return {};
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return JsonHelper::toText(v);
}

QByteArray encodeForm(const Json &map)
{
    QByteArray out;
    auto add = [&out](const std::string &key, const Json &value) {
        if (!out.isEmpty())
            out += '&';
        out += MyNet_c::encodeQueryComponent(QString::fromStdString(key));
        out += '=';
        out += MyNet_c::encodeQueryComponent(valueText(value));
    };
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->is_array()) {
            for (const auto &e : *it)
                add(it.key(), e);
        } else {
            add(it.key(), *it);
        }
    }
    return out;
}

QUrl withQuery(const QString &text, const Json &query)
{
    QUrl url(text);
    if (!query.is_object() || query.empty())
        return url;
    QByteArray q = url.query(QUrl::FullyEncoded).toUtf8();
    const QByteArray more = encodeForm(query);
    if (!q.isEmpty() && !more.isEmpty())
        q += '&';
    q += more;
    url.setQuery(QString::fromLatin1(q), QUrl::TolerantMode);
    return url;
}

bool isJsonContentType(const QByteArray &contentType)
{
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || mime.endsWith("+json");
}

} // namespace

// ---------------------------------------------------------------- MyCancelToken

struct MyCancelToken::State {
    bool cancelled = false;
    int next = 1;
    QList<QPair<int, std::function<void()>>> listeners;
};

MyCancelToken::MyCancelToken()
    : d(std::make_shared<State>())
{
}

void MyCancelToken::cancel()
{
    if (d->cancelled)
        return;
    d->cancelled = true;
    const auto listeners = std::exchange(d->listeners, {});
    for (const auto &l : listeners)
        l.second();
}

bool MyCancelToken::isCancelled() const
{
    return d->cancelled;
}

int MyCancelToken::onCancel(std::function<void()> fn) const
{
    const int id = d->next++;
    d->listeners.push_back({id, std::move(fn)});
    return id;
}

void MyCancelToken::removeListener(int id) const
{
    d->listeners.removeIf([id](const auto &l) { return l.first == id; });
}

// ---------------------------------------------------------------- requests

struct MyNet_c::Request {
    QByteArray method;
    QUrl url;
    MyHeaders headers;
    std::optional<QByteArray> body;
    QIODevice *bodyDevice = nullptr;
    MyResponseType_e responseType = MyResponseType_e::json;
    MyNetOptions_c options;
    bool api = false;
    bool istip = false;
    bool flushJwt = false;
    bool replayed = false;
    std::optional<MyErrTipStr_c> errTipObj;
    std::optional<MyCancelToken> cancel;
    MyProgressFn onReceive;
    MyProgressFn onSend;
    QString savePath; // a download
    bool headersOnly = false; // done once the head of the final reply is in
    QString jwtSent;  // the token the request went out with
};

struct MyNet_c::Outcome {
    MyNetResp resp;
    Failure failure = Failure::None;
    QString error;
    bool unreachable = false; // a connection failure before any server answered
};

struct MyNet_c::SignInState {
    bool done = false;
    bool ok = false;
    QList<std::coroutine_handle<>> waiters;

    struct Awaiter {
        std::shared_ptr<SignInState> s;
        bool await_ready() const noexcept { return s->done; }
        void await_suspend(std::coroutine_handle<> h) const { s->waiters.push_back(h); }
        bool await_resume() const noexcept { return s->ok; }
    };
};

// ---------------------------------------------------------------- MyNet_c

MyNet_c::MyNet_c(QString host, QString origin, QString prefix, QString referer, QString clientInfo)
    : m_host(std::move(host))
    , m_origin(std::move(origin))
    , m_prefix(std::move(prefix))
    , m_referer(std::move(referer))
    , m_clientInfo(std::move(clientInfo))
    , m_apiOptions(myDioOptions)
    , m_plainOptions(dioOptions)
    , m_nam(std::make_unique<QNetworkAccessManager>())
{
}

void MyNet_c::setServer(QString host, QString origin, QString prefix, QString referer)
{
    m_host = std::move(host);
    m_origin = std::move(origin);
    m_prefix = std::move(prefix);
    m_referer = std::move(referer);
    m_jwtUser.clear();
}

MyNet_c::~MyNet_c()
{
    // the steps suspended on this client read it as gone from here on; their replies
    // go with it, so end them now: waiting on them would never end
    m_alive.reset();
    const auto replies = m_nam->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies)
        reply->abort();
}

const MyLogger &MyNet_c::mylog()
{
    static const MyLogger log(QStringLiteral("MyNet_c"));
    return log;
}

void MyNet_c::setSignInPort(ISignInPort *port)
{
    g_signInPort = port;
}

QCoro::Task<bool> MyNet_c::flushSignIn()
{
    if (!g_signInPort)
        co_return false;
    co_return co_await g_signInPort->flushSignIn();
}

MyNet_c::RequestPtr MyNet_c::apiRequest(QByteArray method, const QString &url, const MyNetArgs &args) const
{
    auto req = std::make_shared<Request>();
    req->method = std::move(method);
    req->url = withQuery(url, args.m_query);
    req->headers = MyHeaders{{QStringLiteral("Referer"), m_referer},
                             {QStringLiteral("Origin"), m_origin},
                             {QStringLiteral("Host"), m_host}};
    req->headers.merge(args.m_header);
    req->responseType = args.m_responseType;
    req->options = m_apiOptions;
    req->api = true;
    req->errTipObj = args.m_errTipObj;
    req->cancel = args.m_cancel;
    req->onReceive = args.m_onReceive;
    return req;
}

MyNet_c::RequestPtr MyNet_c::plainRequest(QByteArray method, const QString &url, const MyNetArgs &args) const
{
    auto req = std::make_shared<Request>();
    req->method = std::move(method);
    req->url = withQuery(url, args.m_query);
    req->headers = args.m_header;
    req->responseType = args.m_responseType;
    req->options = m_plainOptions;
    req->cancel = args.m_cancel;
    req->onReceive = args.m_onReceive;
    return req;
}

namespace {

// The body of a request with a JSON value, as the content type wants it.
QByteArray encodeBody(const Json &data, const QString &contentType)
{
    if (data.is_null())
        return {};
    if (data.is_string())
        return QByteArray::fromStdString(data.get_ref<const std::string &>());
    if (data.is_object() && contentType.startsWith(QStringLiteral("application/x-www-form-urlencoded")))
        return encodeForm(data);
    if (data.is_object() || data.is_array())
        return JsonHelper::dumpUtf8(data);
    return valueText(data).toUtf8();
}

bool startsWithPrefixMark(const QString &path)
{
    return path.startsWith(u'/') || path.startsWith(u'.');
}

} // namespace

QCoro::Task<MyNetResp> MyNet_c::myGet(QString path, bool istip, MyNetArgs args)
{
    QString url = path;
    if (args.m_prefix)
        url = *args.m_prefix + path;
    else if (startsWithPrefixMark(path))
        url = m_prefix + path;
    RequestPtr req = apiRequest("GET", url, args);
    req->istip = istip;
    req->flushJwt = true;
    co_return co_await execute(req);
}

QCoro::Task<MyNetResp> MyNet_c::myPost(QString path, MyNetArgs args)
{
    const QString url = startsWithPrefixMark(path) ? m_prefix + path : path;
    const QString contentType = args.m_contentType.value_or(QStringLiteral("application/x-www-form-urlencoded"));
    RequestPtr req = apiRequest("POST", url, args);
    req->headers.set(QStringLiteral("Content-Type"), contentType);
    req->body = encodeBody(args.m_data, contentType);
    req->istip = args.m_doErrTip;
    req->flushJwt = args.m_doFlushJwt;
    co_return co_await execute(req);
}

QCoro::Task<MyNetResp> MyNet_c::myPost_json(QString path, MyNetArgs args)
{
    MyNetArgs own = args;
    own.m_contentType = QStringLiteral("application/json");
    own.m_header = MyHeaders();
    own.m_doFlushJwt = true;
    co_return co_await myPost(path, own);
}

QCoro::Task<MyNetResp> MyNet_c::get(QString url, MyHeaders header, MyNetArgs args)
{
    MyNetArgs own = args;
    own.m_header = header;
    RequestPtr req = plainRequest("GET", url, own);
    req->istip = true;
    co_return co_await execute(req);
}

QCoro::Task<MyNetResp> MyNet_c::post(QString url, MyNetArgs args)
{
    RequestPtr req = plainRequest("POST", url, args);
    req->headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    req->body = encodeBody(args.m_data, QStringLiteral("application/json"));
    req->istip = args.m_doErrTip;
    co_return co_await execute(req);
}

QCoro::Task<MyNetResp> MyNet_c::put(QString url, QString contentType, QIODevice *body, MyProgressFn onSendProgress,
                                    std::chrono::milliseconds sendTimeout, MyNetArgs args)
{
    RequestPtr req = plainRequest("PUT", url, args);
    req->headers.set(QStringLiteral("Content-Type"), contentType);
    req->bodyDevice = body;
    if (!body)
        req->body = QByteArray();
    req->onSend = std::move(onSendProgress);
    req->options.sendTimeoutMs = sendTimeout.count();
    req->istip = args.m_doErrTip;
    co_return co_await execute(req);
}

QCoro::Task<MyNetResp> MyNet_c::download(QString url, QString savePath, MyProgressFn onReceiveProgress, MyNetArgs args)
{
    RequestPtr req = plainRequest("GET", url, args);
    req->responseType = MyResponseType_e::bytes;
    req->savePath = savePath;
    req->onReceive = std::move(onReceiveProgress);
    req->cancel.reset();
    req->istip = true;
    co_return co_await execute(req);
}

QCoro::Task<std::optional<QString>> MyNet_c::handleHttpGetRedirect(QString url, MyHeaders header, bool enable)
{
    if (!enable)
        co_return std::nullopt;
    MyNetArgs args;
    MyHeaders headers{{QStringLiteral("Range"), QStringLiteral("bytes=0-127")}};
    headers.merge(header);
    args.header(headers).responseType(MyResponseType_e::bytes);
    RequestPtr req = plainRequest("GET", url, args);
    req->istip = false;
    // a server that ignores Range would send the whole file: the address is all we want
    req->headersOnly = true;
    MyNetResp resp = co_await execute(req);
    // a status error comes back as a response too; only a success has arrived
    if (!resp || resp->statusCode < 200 || resp->statusCode > 299)
        co_return std::nullopt;
    co_return resp->realUri.toString();
}

// ---------------------------------------------------------------- the pipeline

QCoro::Task<MyNetResp> MyNet_c::execute(RequestPtr req)
{
    // no call throws to its caller, whatever a port or a callback does
    try {
        co_return co_await pipeline(req);
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("网络请求错误"), {QString::fromUtf8(e.what()), uriForLog(req->url)}));
    } catch (...) {
        mylog().severe(MyLogItem(QStringLiteral("网络请求错误"), {QStringLiteral("unknown error"), uriForLog(req->url)}));
    }
    co_return MyNetResp();
}

QCoro::Task<MyNetResp> MyNet_c::pipeline(RequestPtr req)
{
    if (req->api) {
        // the service's own headers always win over a caller's
        req->jwtSent = m_jwtUser;
        req->headers.set(QStringLiteral("JwtUser"), m_jwtUser);
        req->headers.set(QStringLiteral("User-Agent"), userAgent);
        req->headers.set(QStringLiteral("ClientInfo"), m_clientInfo);
    }
    const AliveToken::Watch alive = m_alive.watch();
    Outcome out = co_await transport(req);
    if (!alive)
        co_return MyNetResp();
    if (out.failure != Failure::None)
        co_return onError(*req, out);
    if (!req->api)
        co_return out.resp;
    co_return co_await onResponse(req, out.resp);
}

QCoro::Task<MyNetResp> MyNet_c::onResponse(RequestPtr req, MyNetResp resp)
{
    const auto env = MyResponse_c::fromResp(resp);
    if (env->code == 2000)
        co_return resp;
    if (env->code == 4000 && req->flushJwt && !req->replayed) {
        const AliveToken::Watch alive = m_alive.watch();
        const bool signedIn = co_await sharedSignIn(*req);
        if (!alive)
            co_return MyNetResp();
        if (signedIn) {
            auto replay = std::make_shared<Request>(*req);
            replay->replayed = true;
            co_return co_await execute(replay);
        }
    }
    if (req->istip)
        MyPopup::showSWinToast(errTipText(env->code, env->tip, req->errTipObj));
    Json where = Json::object();
    where["headers"] = resp->headers.toLogText();
    where["uri"] = uriForLog(resp->realUri);
    // a success is logged for its tip alone: its data may be the session itself
    const QString text = env->isSuccess() ? MyResponse_c(env->code, Json("***"), env->tip).toString() : env->toString();
    mylog().severe(MyLogItem(QStringLiteral("网络请求失败"), {text, JsonHelper::dump(where)}));
    co_return resp;
}

QCoro::Task<bool> MyNet_c::sharedSignIn(const Request &req)
{
    // signed in again since this request went out: the replay carries the new token
    if (!m_jwtUser.isEmpty() && m_jwtUser != req.jwtSent)
        co_return true;
    if (m_signIn) {
        SignInState::Awaiter waiting{m_signIn};
        co_return co_await waiting;
    }
    auto state = std::make_shared<SignInState>();
    m_signIn = state;
    const AliveToken::Watch alive = m_alive.watch();
    bool ok = false;
    try {
        ok = co_await flushSignIn();
    } catch (const std::exception &e) {
        // a failed sign-in, never a sign-in left pending for every later 4000
        mylog().severe(MyLogItem(QStringLiteral("flushSignIn"), {QString::fromUtf8(e.what())}));
    } catch (...) {
        mylog().severe(MyLogItem(QStringLiteral("flushSignIn"), {QStringLiteral("unknown error")}));
    }
    if (alive)
        m_signIn.reset();
    state->ok = ok;
    state->done = true;
    const auto waiters = std::exchange(state->waiters, {});
    for (auto h : waiters)
        h.resume();
    co_return ok;
}

MyNetResp MyNet_c::onError(const Request &req, const Outcome &out)
{
    if (out.failure != Failure::Cancel) {
        Json where = Json::object();
        where["headers"] = req.headers.toLogText();
        where["uri"] = uriForLog(req.url);
        mylog().severe(MyLogItem(QStringLiteral("网络请求错误"), {out.error, JsonHelper::dump(where)}));
    }
    if (req.istip) {
        int code = -1;
        switch (out.failure) {
        case Failure::ConnectTimeout: code = 7001; break;
        case Failure::SendTimeout: code = 7002; break;
        case Failure::ReceiveTimeout: code = 7003; break;
        case Failure::BadResponse: code = out.resp && out.resp->statusCode ? out.resp->statusCode : 7004; break;
        default: code = -1; break;
        }
        if (out.failure == Failure::Cancel) {
            MyPopup::showSWinToast(QStringLiteral("请求取消"));
        } else if (out.unreachable) {
            // said once for the requests that meet the same closed door together
            const qint64 now = Clock::get().monotonicMs();
            if (m_unreachableSaidAt < 0 || now - m_unreachableSaidAt >= MyPopup::toastMs) {
                m_unreachableSaidAt = now;
                MyPopup::showSWinToast(unreachableText);
            }
        } else {
            MyPopup::showSWinToast(errTipText(code, QString(), req.errTipObj));
        }
    }
    return out.failure == Failure::BadResponse ? out.resp : nullptr;
}

QString MyNet_c::errTipText(int code, const QString &tip, const std::optional<MyErrTipStr_c> &own)
{
    if (own) {
        if (auto text = own->tryGet(code, tip))
            return *text;
    }
    return MyErrTipStr_c::shared().mustGet(code, tip);
}

// ---------------------------------------------------------------- transport

namespace {

// Follows a request through its phases (connecting, sending, receiving) across its
// redirects and fails it when it stalls: no connection or no progress of the body
// going out within their timeouts; less than `minReceiveBytes` arriving within a
// receive window, so a peer dripping a byte now and then holds nothing for long;
// and, for a service call, a reply not complete within the receive time of the
// request going out.
class PhaseWatch {
public:
    enum class Phase { Connect, Send, Receive, Stopped, Done };

    PhaseWatch(const MyNetOptions_c &options, bool hasBody, bool deadline)
        : m_options(options)
        , m_hasBody(hasBody)
        , m_deadline(deadline)
    {
        enter(Phase::Connect);
    }

    Failure failure = Failure::None;
    bool pastDeadline = false;

    // The reply of the present hop; failing or stopping aborts it.
    void setReply(QNetworkReply *reply) { m_reply = reply; }

    void connected()
    {
        if (m_phase == Phase::Connect)
            enter(m_hasBody ? Phase::Send : Phase::Receive);
    }
    void sent(qint64 done, qint64 total)
    {
        if (idle())
            return;
        connected();
        if (m_phase != Phase::Send)
            return;
        if (total >= 0 && done >= total)
            enter(Phase::Receive);
        else
            enter(Phase::Send); // progress restarts the wait
    }
    // Said once the request head is out; a body may still be on its way.
    void requestSent()
    {
        if (!idle())
            connected();
    }
    // The head of the reply: a receive window starts.
    void headArrived()
    {
        if (idle())
            return;
        m_windowFrom = 0;
        enter(Phase::Receive);
    }
    // `bytes` of the body have arrived so far on this hop.
    void received(qint64 bytes)
    {
        if (idle())
            return;
        connected();
        if (m_phase == Phase::Send || bytes - m_windowFrom >= qMax<qint64>(1, m_options.minReceiveBytes)) {
            m_windowFrom = bytes;
            enter(Phase::Receive);
        }
    }
    // Ends the present reply, which has told what was wanted of it.
    void stop()
    {
        if (idle())
            return;
        m_phase = Phase::Stopped;
        m_timer.cancel();
        abortReply();
    }
    // The next hop of a redirect starts.
    void redirected()
    {
        if (m_phase == Phase::Done)
            return;
        m_hasBody = false; // only the first hop sends one
        m_windowFrom = 0;
        enter(Phase::Connect);
    }
    // Also between hops: the next hop then does not start.
    void fail(Failure f)
    {
        if (m_phase == Phase::Done)
            return;
        const bool running = m_phase != Phase::Stopped;
        failure = f;
        finish();
        if (running)
            abortReply();
    }
    void finish()
    {
        m_phase = Phase::Done;
        m_timer.cancel();
        m_deadlineTimer.cancel();
    }

private:
    bool idle() const { return m_phase == Phase::Stopped || m_phase == Phase::Done; }

    // From the event loop, so that the waiting request never resumes inside a timer,
    // a cancel() or a signal handler of its own.
    void abortReply()
    {
        if (m_reply)
            QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }

    void enter(Phase p)
    {
        m_phase = p;
        qint64 ms = 0;
        Failure f = Failure::None;
        switch (p) {
        case Phase::Connect: ms = m_options.connectTimeoutMs; f = Failure::ConnectTimeout; break;
        case Phase::Send: ms = m_options.sendTimeoutMs; f = Failure::SendTimeout; break;
        case Phase::Receive: ms = m_options.receiveTimeoutMs; f = Failure::ReceiveTimeout; break;
        case Phase::Stopped:
        case Phase::Done: break;
        }
        if (ms > 0)
            m_timer.start(ms, [this, f] { fail(f); });
        else
            m_timer.cancel();
        // a service call's deadline runs from its request going out, across redirects
        if (m_deadline && !m_deadlineStarted && (p == Phase::Send || p == Phase::Receive)
            && m_options.receiveTimeoutMs > 0) {
            m_deadlineStarted = true;
            m_deadlineTimer.start(m_options.receiveTimeoutMs, [this] {
                pastDeadline = true;
                fail(Failure::ReceiveTimeout);
            });
        }
    }

    QNetworkReply *m_reply = nullptr;
    MyNetOptions_c m_options;
    bool m_hasBody;
    bool m_deadline;
    bool m_deadlineStarted = false;
    qint64 m_windowFrom = 0;
    Phase m_phase = Phase::Connect;
    ClockTimer m_timer;
    ClockTimer m_deadlineTimer;
};

// Streams a successful reply into a file that replaces the target only when complete.
class DownloadSink {
public:
    explicit DownloadSink(QString path)
        : m_path(std::move(path))
    {
    }
    bool write(const QByteArray &bytes)
    {
        if (!m_file) {
            QDir().mkpath(QFileInfo(m_path).absolutePath());
            m_file = std::make_unique<QSaveFile>(m_path);
            if (!m_file->open(QIODevice::WriteOnly)) {
                m_error = m_file->errorString();
                return false;
            }
        }
        if (m_file->write(bytes) != bytes.size()) {
            m_error = m_file->errorString();
            return false;
        }
        return true;
    }
    // An empty reply still makes an empty file.
    bool commit()
    {
        if (!m_file && !write(QByteArray()))
            return false;
        if (!m_file->commit()) {
            m_error = m_file->errorString();
            return false;
        }
        return true;
    }
    const QString &error() const { return m_error; }

private:
    QString m_path;
    std::unique_ptr<QSaveFile> m_file; // dropped without commit: the target stays untouched
    QString m_error;
};

int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

// Whether fewer bytes arrived than the reply's Content-Length declared. A compressed
// body is decoded by the client, so its declared length says nothing of what arrives.
bool isCutShort(QNetworkReply *reply, const QByteArray &method, qint64 received)
{
    if (method == "HEAD")
        return false;
    const int status = statusOf(reply);
    if (status == 204 || status == 304)
        return false;
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    bool ok = false;
    const qint64 declared = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && received < declared;
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Where a redirect points, when it may be followed: to HTTP or HTTPS, never from
// HTTPS down to HTTP.
std::optional<QUrl> redirectTarget(QNetworkReply *reply, const QUrl &from)
{
    const QByteArray location = reply->rawHeader("Location").trimmed();
    if (location.isEmpty())
        return std::nullopt;
    const QUrl to = from.resolved(QUrl::fromEncoded(location));
    const QString scheme = to.scheme().toLower();
    if (!to.isValid() || to.host().isEmpty() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return std::nullopt;
    if (from.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 && scheme != QStringLiteral("https"))
        return std::nullopt;
    return to;
}

} // namespace

QNetworkReply *MyNet_c::send(const Request &req, const QUrl &url, const MyHeaders &headers, bool withBody)
{
    QNetworkRequest qr(url);
    for (const auto &[name, value] : headers.list()) {
        // a null value would drop the header; an empty one (JwtUser when signed out) is sent
        QByteArray bytes = value.toUtf8();
        if (bytes.isNull())
            bytes = QByteArray("");
        qr.setRawHeader(name.toUtf8(), bytes);
    }
    // cookies travel only where a caller puts them, as headers
    qr.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    qr.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // redirects are followed here, hop by hop, so credentials stay with their origin
    qr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (withBody && req.bodyDevice)
        return m_nam->sendCustomRequest(qr, req.method, req.bodyDevice);
    if (withBody && req.body)
        return m_nam->sendCustomRequest(qr, req.method, *req.body);
    return m_nam->sendCustomRequest(qr, req.method);
}

QCoro::Task<MyNet_c::Outcome> MyNet_c::transport(RequestPtr req)
{
    Outcome out;
    if (req->cancel && req->cancel->isCancelled()) {
        out.failure = Failure::Cancel;
        out.error = QStringLiteral("cancel: the request was cancelled");
        co_return out;
    }
    if (!req->url.isValid() || req->url.scheme().isEmpty()) {
        out.failure = Failure::Connection;
        out.error = QStringLiteral("connectionError: not a full URL");
        co_return out;
    }

    // only GET follows redirects; other methods see the 3xx as a status error
    const bool follow = req->method == "GET" && req->options.maxRedirects > 0;
    const bool hasBody = req->bodyDevice || (req->body && !req->body->isEmpty());
    PhaseWatch watch(req->options, hasBody, req->api);
    std::optional<DownloadSink> sink;
    if (!req->savePath.isEmpty())
        sink.emplace(req->savePath);
    QString sinkError;
    qint64 bodyBytes = 0;
    bool cutShort = false;
    bool tooLarge = false; // a text or JSON reply past maxTextReplyBytes
    bool headOnly = false; // stopped once the head arrived, as asked
    int cancelId = 0;
    if (req->cancel)
        cancelId = req->cancel->onCancel([&watch] { watch.fail(Failure::Cancel); });

    const AliveToken::Watch alive = m_alive.watch();
    QUrl url = req->url;
    MyHeaders headers = req->headers;
    QNetworkReply *reply = nullptr;
    for (int hop = 0;; ++hop) {
        reply = send(*req, url, headers, hop == 0);
        if (req->headersOnly)
            reply->setReadBufferSize(64 * 1024); // what comes before the abort stays small
        watch.setReply(reply);
        std::optional<QUrl> next;
        qint64 taken = 0; // bytes read out of this reply

        // every connection below ends with this frame
        QObject guard;
        QObject::connect(reply, &QNetworkReply::encrypted, &guard, [&watch] { watch.connected(); });
        QObject::connect(reply, &QNetworkReply::requestSent, &guard, [&watch] { watch.requestSent(); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &guard, [&, reply, hop] {
            if (next || headOnly)
                return;
            if (follow && hop < req->options.maxRedirects && isRedirectStatus(statusOf(reply))) {
                next = redirectTarget(reply, url);
                if (next) {
                    watch.stop(); // its body is of no use
                    return;
                }
            }
            watch.headArrived();
            if (req->headersOnly) {
                headOnly = true;
                watch.stop();
            }
        });
        QObject::connect(reply, &QNetworkReply::uploadProgress, &guard, [&watch, req](qint64 done, qint64 total) {
            if (done > 0 || total == 0)
                watch.sent(done, total);
            // the reply reports (0, 0) once more when it finishes; that is no progress
            if (req->onSend && (done > 0 || total > 0))
                req->onSend(done, total);
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, &guard, [&next, req](qint64 done, qint64 total) {
            if (req->onReceive && !next)
                req->onReceive(done, total);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &guard, [&, reply] {
            if (next || headOnly)
                return;
            // a failing status keeps its body in memory for the error's response
            if (sink && isSuccessStatus(statusOf(reply))) {
                const QByteArray chunk = reply->readAll();
                taken += chunk.size();
                bodyBytes += chunk.size();
                if (!sink->write(chunk)) {
                    sinkError = sink->error();
                    watch.fail(Failure::Connection);
                    return;
                }
            } else if ((sink || req->responseType != MyResponseType_e::bytes)
                       && taken + reply->bytesAvailable() > maxTextReplyBytes) {
                // a text is decoded and read whole: a hostile size stops here
                tooLarge = true;
                watch.fail(Failure::Connection);
                return;
            }
            watch.received(taken + reply->bytesAvailable());
        });

        if (!reply->isFinished())
            co_await reply;
        QObject::disconnect(reply, nullptr, &guard, nullptr);
        if (!alive)
            watch.fail(Failure::Cancel); // ended by the client going away: no next hop
        if (!next || watch.failure != Failure::None)
            break;
        reply->deleteLater();
        // credentials go only to the origin they were set for, and so does the service's Host
        if (!isSameOrigin(req->url, *next)) {
            headers.removeCredentials();
            headers.remove(QStringLiteral("Host"));
        }
        url = *next;
        watch.redirected();
    }
    watch.finish();
    if (req->cancel)
        req->cancel->removeListener(cancelId);
    reply->deleteLater();

    const int status = statusOf(reply);
    QNetworkReply::NetworkError error = reply->error();
    if (headOnly && error == QNetworkReply::OperationCanceledError)
        error = QNetworkReply::NoError; // our own abort, once the head was in
    if (watch.failure != Failure::None) {
        out.failure = watch.failure;
    } else if (error == QNetworkReply::OperationCanceledError) {
        out.failure = Failure::Cancel;
    } else if (error == QNetworkReply::SslHandshakeFailedError) {
        out.failure = Failure::BadCertificate;
    } else if (status > 0 && !isSuccessStatus(status)) {
        out.failure = Failure::BadResponse;
    } else if (error != QNetworkReply::NoError) {
        out.failure = Failure::Connection;
        out.unreachable = isUnreachable(error);
    } else if (status == 0 && url.scheme().startsWith(QStringLiteral("http"))) {
        out.failure = Failure::BadResponse; // an HTTP reply without a status
    }

    if (out.failure == Failure::None || out.failure == Failure::BadResponse) {
        auto resp = std::make_shared<MyNetResponse_c>();
        resp->statusCode = status;
        resp->statusMessage =
            QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        for (const auto &[name, value] : reply->rawHeaderPairs())
            resp->headers.set(QString::fromUtf8(name), QString::fromUtf8(value));
        resp->realUri = reply->url();
        resp->requestMethod = req->method;
        resp->requestUri = req->url;
        resp->requestHeaders = req->headers;

        const QByteArray bytes = headOnly ? QByteArray() : reply->readAll();
        bodyBytes += bytes.size();
        // under load the client can report a body cut by the peer as complete:
        // a body shorter than its declared length is a failed transfer, never a file
        if (out.failure == Failure::None && !headOnly && isCutShort(reply, req->method, bodyBytes)) {
            out.failure = Failure::Connection;
            cutShort = true;
        }
        if (sink && out.failure == Failure::None) {
            if (!sink->write(bytes) || !sink->commit()) {
                out.failure = Failure::Connection;
                sinkError = sink->error();
            }
            resp->body = QByteArray();
        } else if (req->responseType == MyResponseType_e::bytes) {
            resp->body = bytes;
        } else if (bytes.isEmpty()) {
            resp->body = std::monostate();
        } else if (req->responseType == MyResponseType_e::json
                   && isJsonContentType(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray())) {
            // a reply that claims JSON but is not stays text; the envelope reader logs it
            if (auto j = JsonHelper::tryParse(bytes))
                resp->body = std::move(*j);
            else
                resp->body = QString::fromUtf8(bytes);
        } else {
            resp->body = QString::fromUtf8(bytes);
        }
        if (out.failure != Failure::Connection)
            out.resp = resp;
    }

    if (out.failure != Failure::None) {
        QString text = failureName(out.failure);
        if (out.failure == Failure::ConnectTimeout)
            text += QStringLiteral(": no connection within %1 ms").arg(req->options.connectTimeoutMs);
        else if (out.failure == Failure::SendTimeout)
            text += QStringLiteral(": the body did not go out within %1 ms").arg(req->options.sendTimeoutMs);
        else if (out.failure == Failure::ReceiveTimeout && watch.pastDeadline)
            text += QStringLiteral(": the reply did not complete within %1 ms").arg(req->options.receiveTimeoutMs);
        else if (out.failure == Failure::ReceiveTimeout)
            text += QStringLiteral(": less than %1 bytes within %2 ms")
                        .arg(req->options.minReceiveBytes)
                        .arg(req->options.receiveTimeoutMs);
        else if (out.failure == Failure::BadResponse)
            text += QStringLiteral(": status %1 %2").arg(status).arg(out.resp ? out.resp->statusMessage : QString());
        else if (cutShort)
            text += QStringLiteral(": the body ended before its declared length");
        else if (tooLarge)
            text += QStringLiteral(": the reply is larger than %1 bytes").arg(maxTextReplyBytes);
        else if (!sinkError.isEmpty())
            text += QStringLiteral(": cannot write the file: ") + sinkError;
        else if (error != QNetworkReply::NoError)
            text += QStringLiteral(": ")
                    + QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
        out.error = text;
    }
    co_return out;
}

// ---------------------------------------------------------------- URL helpers

QString MyNet_c::urlRtrim(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u'/')
        --end;
    return text.left(end);
}

QString MyNet_c::urlLtrim(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == u'/')
        ++start;
    return text.mid(start);
}

QString MyNet_c::urlJoinPath(const QString &base, const QString &path)
{
    return urlRtrim(base) + u'/' + urlLtrim(path);
}

std::optional<QString> MyNet_c::getUrlHost(const QString &url)
{
    auto isSlash = [](QChar c) { return c == u'/' || c == u'\\'; };
    for (qsizetype i = 0; i + 1 < url.size(); ++i) {
        if (isSlash(url[i]) && isSlash(url[i + 1])) {
            const qsizetype start = i + 2;
            qsizetype end = start;
            while (end < url.size() && !isSlash(url[end]))
                ++end;
            return url.mid(start, end - start);
        }
    }
    return std::nullopt;
}

std::optional<QString> MyNet_c::getUrlOrigin(const QString &url)
{
    const qsizetype at = url.indexOf(QStringLiteral("//"));
    if (at < 0)
        return std::nullopt;
    const qsizetype end = url.indexOf(u'/', at + 2);
    return end < 0 ? url : url.left(end);
}

QString MyNet_c::listToUrlParams(const QList<qint64> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (qint64 id : ids)
        parts.push_back(QStringLiteral("lrcid=") + QString::number(id));
    return parts.join(u'&');
}

bool MyNet_c::isSameOrigin(const QUrl &a, const QUrl &b)
{
    auto defaultPort = [](const QUrl &u) {
        const QString scheme = u.scheme().toLower();
        return scheme == QStringLiteral("https") ? 443 : scheme == QStringLiteral("http") ? 80 : -1;
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

QByteArray MyNet_c::encodeQueryComponent(const QString &text)
{
    QByteArray out = QUrl::toPercentEncoding(text);
    out.replace("%20", "+");
    return out;
}

QString MyNet_c::uriForLog(const QUrl &url)
{
    // the shared redaction hides token parameters; user info never gets that far
    return LogRedact::apply(url.toString(QUrl::RemoveUserInfo));
}
