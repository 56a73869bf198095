/*
 * Converts the saved sign-in between its record and JSON, with text parsed first and then read by
 * the same field reader as ready-made JSON. Parse and field errors both end in the log callback.
 */
#include "entity/user_private_entity.h"

#include "entity/record_json.h"
#include "quillon/util/logger.h"

UserPrivateEntity_c UserPrivateEntity_c::fromJson(const Json &map)
{
    UserPrivateEntity_c r;
    r.uid = JsonHelper::integer(map, "uid", -1);
    r.name = JsonHelper::str(map, "name");
    r.passwd = JsonHelper::str(map, "passwd");
    r.jwt = JsonHelper::optStr(map, "jwt");
    return r;
}

UserPrivateEntity_c UserPrivateEntity_c::fromJsonStr(const QString &text)
{
    return RecordJson::readObjectText<UserPrivateEntity_c>(text, &fromJson, [](const std::exception &e) {
        EntityLog::userStore().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::whatWithoutInput(e)}));
    });
}

Json UserPrivateEntity_c::toJson() const
{
    Json j = Json::object();
    j["uid"] = uid;
    j["name"] = name;
    j["passwd"] = passwd;
    // An absent token is still written, as null, so the object has the same keys either way.
    j["jwt"] = jwt ? Json(*jwt) : Json(nullptr);
    return j;
}
