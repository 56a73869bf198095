/*
 * Serves values set by the test for the version, notice and download calls, and records the
 * versions an administrator adds. The fields are read at each request, so a test may change them
 * between calls. Sessions are resolved by the account fake, which has to outlive the handlers
 * along with this object.
 */
#include "fakes/fake_procedure.h"

namespace {

// Only JSON null makes a call fail. An empty array, the default of versionLog and downloadList, is
// a normal 2000 answer.
FakeReply answerOrFail(const Json &value)
{
    if (value.is_null())
        return FakeReply::envelope(4011, Json(""), QStringLiteral("fake 4011"));
    return FakeReply::envelope(2000, value);
}

} // namespace

FakeProcedureService::FakeProcedureService(FakeService &http, FakeAccountService &account)
    : m_http(http)
    , m_account(account)
{
    m_http.on("/api/procedure/get/lastVersion", [this](const FakeRequest &) { return answerOrFail(lastVersion); });
    m_http.on("/api/procedure/get/lowestVersion", [this](const FakeRequest &) { return answerOrFail(lowestVersion); });
    m_http.on("/api/procedure/get/versionLog", [this](const FakeRequest &) { return answerOrFail(versionLog); });
    m_http.on("/api/procedure/get/lastNotice", [this](const FakeRequest &) { return answerOrFail(lastNotice); });
    m_http.on("/api/procedure/get/download/list", [this](const FakeRequest &) { return answerOrFail(downloadList); });
    m_http.on("/api/procedure/add/version", [this](const FakeRequest &r) {
        // A negative uid means no session and is tested first, so a caller without one gets 4000
        // and not 4030.
        const qint64 uid = m_account.sessionUid(r.header("JwtUser"));
        if (uid < 0)
            return FakeReply::envelope(4000, Json(""), QStringLiteral("请登录"));
        if (uid != adminUid)
            return FakeReply::envelope(4030, Json(""), QStringLiteral("没有权限"));
        // Query items come first and form fields are added behind them. A name sent in both places
        // is kept twice, and queryItemValue then finds the one from the query.
        QUrlQuery fields = r.query;
        for (const auto &item : r.form().queryItems(QUrl::FullyDecoded))
            fields.addQueryItem(item.first, item.second);
        added << fields;
        return FakeReply::envelope(2000, Json("ok"));
    });
}

// The version number serves as the record's id too, so records with different versions have
// different ids.
Json FakeProcedureService::version(qint64 version, const QString &text, qint64 important, qint64 necessary,
                                   const QString &branch, qint64 created)
{
    Json j = Json::object();
    j["id"] = version;
    j["name"] = text + QStringLiteral(" 正式版");
    j["version"] = version;
    j["version_str"] = text;
    j["type"] = "windows";
    j["branch"] = branch;
    j["access"] = 200;
    j["important"] = important;
    j["necessary"] = necessary;
    j["link"] = "https://download.example/";
    j["downlist"] = "";
    j["depict"] = "";
    j["log"] = QStringLiteral("- 修复了问题 ") + text;
    j["created_time"] = created;
    return j;
}

Json FakeProcedureService::notice(qint64 id, const QString &title, const QString &content)
{
    Json j = Json::object();
    j["id"] = id;
    j["uid"] = 1;
    j["title"] = title;
    j["content"] = content;
    j["created_time"] = 1700000000;
    return j;
}
