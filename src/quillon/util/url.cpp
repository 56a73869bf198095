/*
 * Keeps the four server address values as process-wide statics and moves them between memory and
 * one settings row. Loading parses the row into local copies, checks the address and the three
 * header values together, and assigns the statics only when all of them pass, so a refused row
 * never leaves a mix of old and new values. Saving builds one JSON object from the statics as they
 * are at that moment.
 */
#include "quillon/util/url.h"

#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/net.h"
#include "quillon/util/settings_rows.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString defaultHost = QStringLiteral("api.tavrinmusic.com");
const QString defaultOrigin = QStringLiteral("https://www.tavrinmusic.com");
const QString defaultReferer = QStringLiteral("https://www.tavrinmusic.com/");
const QString defaultPrefix = QStringLiteral("https://api.tavrinmusic.com/");

} // namespace

// Statics of one source file are built in the order they are defined, so the constants above must
// stay ahead of the values copied from them.
QString MyUrl_e::myUrl_host = defaultHost;
QString MyUrl_e::myUrl_origin = defaultOrigin;
QString MyUrl_e::myUrl_referer = defaultReferer;
QString MyUrl_e::myUrl_prefix = defaultPrefix;
const QString MyUrl_e::myWebOrigin = defaultOrigin;
const QString MyUrl_e::refusedText = QStringLiteral("BaseUrl不符合要求");
const QString MyUrl_e::plainHttpText = QStringLiteral("http 只能用于本机服务器，其他服务器请使用 https");

namespace {
bool namesThisMachine(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
} // namespace

QString MyUrl_e::checkBaseUrl(const QString &url)
{
    static const QRegularExpression pattern(QStringLiteral("^http[s]?://.*/$"));
    if (!pattern.match(url).hasMatch())
        return refusedText;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty())
        return refusedText;
    if (parsed.scheme() == QLatin1String("http") && !namesThisMachine(parsed))
        return plainHttpText;
    return {};
}

bool MyUrl_e::isHeaderValue(const QString &value)
{
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    return !value.contains(control);
}

void MyUrl_e::resetToDefaults()
{
    myUrl_host = defaultHost;
    myUrl_origin = defaultOrigin;
    myUrl_referer = defaultReferer;
    myUrl_prefix = defaultPrefix;
}

QCoro::Task<> MyUrl_e::initDo()
{
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    if (!rows)
        co_return;
    const std::optional<QString> text = co_await rows->getRow(rowMyServer);
    if (!text)
        co_return;
    Json j;
    try {
        j = JsonHelper::parse(*text);
        // Valid JSON of another shape, such as an array, is thrown into the same handler as a
        // parse error, so both are logged and leave the values alone.
        if (!j.is_object())
            throw std::runtime_error("not a JSON object");
    } catch (const std::exception &e) {
        MyNet_c::mylog().severe(MyLogItem(QStringLiteral("Json解析错误"), {QString::fromUtf8(e.what()), *text}));
        co_return;
    }
    // The copies start from the current values, so a key that is absent or null keeps what is in
    // force. A row holding only "host" changes the host and nothing else.
    QString prefix = myUrl_prefix, referer = myUrl_referer, origin = myUrl_origin, host = myUrl_host;
    auto take = [&j](const char *key, QString &into) {
        auto it = j.find(key);
        if (it != j.end() && !it->is_null())
            into = JsonHelper::toText(*it);
    };
    take("prefix", prefix);
    take("referer", referer);
    take("origin", origin);
    take("host", host);
    // the row is checked as the settings page checks it: a stored plain-http remote
    // server would get the session token in the clear
    const QString why = checkBaseUrl(prefix);
    if (!why.isEmpty() || !isHeaderValue(referer) || !isHeaderValue(origin) || !isHeaderValue(host)) {
        MyNet_c::mylog().severe(MyLogItem(QStringLiteral("服务器地址不可用"), {why.isEmpty() ? refusedText : why, prefix}));
        co_return;
    }
    myUrl_prefix = prefix;
    myUrl_referer = referer;
    myUrl_origin = origin;
    myUrl_host = host;
}

QCoro::Task<bool> MyUrl_e::save_myServer()
{
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    if (!rows)
        co_return false;
    Json j = Json::object();
    j["prefix"] = myUrl_prefix;
    j["referer"] = myUrl_referer;
    j["origin"] = myUrl_origin;
    j["host"] = myUrl_host;
    const std::optional<QString> value = JsonHelper::dump(j);
    co_return co_await rows->setRow(rowMyServer, value);
}
