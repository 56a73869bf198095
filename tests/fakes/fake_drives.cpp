/*
 * Answers both drives' download-link calls from the fake's public fields. The handlers read these
 * at each request, so a test can change a token or a link between two calls. The token is checked
 * before the parameters.
 */
#include "fakes/fake_drives.h"

FakeDrives::FakeDrives(FakeService &service)
    : m_service(service)
{
    service.on(aliDownloadPath, [this](const FakeRequest &r) {
        const Json body = r.json();
        if (QString::fromUtf8(r.header("Authorization")) != aliAuthorization)
            return FakeReply::json(Json{{"code", "AccessTokenInvalid"}, {"message", "token invalid"}}, 401);
        // A missing expire_sec counts as 0 and is refused. The object test comes first because
        // value() throws on other JSON types.
        if (!body.is_object() || !body.contains("drive_id") || !body.contains("file_id")
            || body.value("expire_sec", 0) != 14400)
            return FakeReply::json(Json{{"code", "InvalidParameter"}, {"message", "bad"}}, 400);
        Json answer = Json::object();
        answer["url"] = aliUrl.toStdString();
        answer["expiration"] = aliExpiration.toStdString();
        answer["method"] = "GET";
        return FakeReply::json(answer);
    });
    service.on(baiduMetasPath, [this](const FakeRequest &r) {
        if (r.query.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded) != baiduToken)
            return FakeReply::json(Json{{"errno", -6}, {"errmsg", "身份验证失败"}});
        QString ids = r.query.queryItemValue(QStringLiteral("fsids"), QUrl::FullyDecoded);
        // Handles one id per call: "[123]" becomes 123, while "[1,2]" becomes "1,2", which
        // converts to 0. An id without a link gives errno 0 and an empty list.
        ids.remove(u'[').remove(u']');
        Json list = Json::array();
        if (const auto it = baiduLinks.constFind(ids.toLongLong()); it != baiduLinks.cend())
            list.push_back(Json{{"fs_id", ids.toLongLong()}, {"dlink", it->toStdString()}});
        return FakeReply::json(Json{{"errno", 0}, {"errmsg", "succ"}, {"list", list}});
    });
}
