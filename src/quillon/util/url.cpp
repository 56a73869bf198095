#include "quillon/util/url.h"

#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/net.h"
#include "quillon/util/settings_rows.h"

namespace {

const QString defaultHost = QStringLiteral("api.tavrinmusic.com");
const QString defaultOrigin = QStringLiteral("https://www.tavrinmusic.com");
const QString defaultReferer = QStringLiteral("https://www.tavrinmusic.com/");
const QString defaultPrefix = QStringLiteral("https://api.tavrinmusic.com/");

} // namespace

QString MyUrl_e::myUrl_host = defaultHost;
QString MyUrl_e::myUrl_origin = defaultOrigin;
QString MyUrl_e::myUrl_referer = defaultReferer;
QString MyUrl_e::myUrl_prefix = defaultPrefix;
const QString MyUrl_e::myWebOrigin = defaultOrigin;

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
        if (!j.is_object())
            throw std::runtime_error("not a JSON object");
    } catch (const std::exception &e) {
        MyNet_c::mylog().severe(MyLogItem(QStringLiteral("Json解析错误"), {QString::fromUtf8(e.what()), *text}));
        co_return;
    }
    auto take = [&j](const char *key, QString &into) {
        auto it = j.find(key);
        if (it != j.end() && !it->is_null())
            into = JsonHelper::toText(*it);
    };
    take("prefix", myUrl_prefix);
    take("referer", myUrl_referer);
    take("origin", myUrl_origin);
    take("host", myUrl_host);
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
