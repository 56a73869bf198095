/*
 * Reads, merges and writes a user record as JSON, and wraps that JSON for storage. fromJson builds
 * a new record, while cFromJson lays newer values over an existing one and is also the last step
 * of reading text: cFromStoredStr opens the stored form, cFromJsonStr parses it, and cFromJson
 * merges it. toStoredStr goes the other way, from toJson through protection. The tokens are nested
 * in the record as JSON texts of their own.
 */
#include "entity/user_data_entity.h"

#include "entity/record_json.h"
#include "platform/data_protection.h"
#include "quillon/util/event.h"
#include "quillon/util/logger.h"

namespace {

// A token key holds the token's JSON as text or as an object; anything else is no token.
template<typename Token> std::optional<Token> readToken(const Json &map, const char *key)
{
    // A missing key means no token is held; a value that is there goes to the token's fromJsonStr
    // or fromJson, depending on its form.
    auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    return MyObj_c<Token>::template autoFromJson<Token>(*it, &Token::fromJson, &Token::fromJsonStr);
}

template<typename Token> void writeToken(Json &j, const char *key, const std::optional<Token> &token)
{
    // Without a token no key is written, which readToken reads back as none. The token is dumped
    // to text, so it appears as a string inside the outer JSON.
    if (token)
        j[key] = JsonHelper::dump(token->toJson());
}

// Replaces a field when the key is present and not null.
template<typename T, typename Read> void merge(const Json &map, const char *key, T &field, Read read)
{
    // An absent or null value keeps the old field. The reader is called only for a value that is
    // there, and a wrong type throws out of the merge.
    auto it = map.find(key);
    if (it != map.end() && !it->is_null())
        field = read(map, key);
}

void mergeInt(const Json &map, const char *key, qint64 &field)
{
    merge(map, key, field, [](const Json &m, const char *k) { return JsonHelper::integer(m, k); });
}

void mergeStr(const Json &map, const char *key, QString &field)
{
    merge(map, key, field, [](const Json &m, const char *k) { return JsonHelper::str(m, k); });
}

void mergeBool(const Json &map, const char *key, bool &field)
{
    merge(map, key, field, [](const Json &m, const char *k) { return JsonHelper::boolean(m, k); });
}

} // namespace

UserDataEntity_c UserDataEntity_c::fromJson(const Json &map)
{
    using namespace JsonHelper;
    UserDataEntity_c r;
    // The fallbacks repeat the defaults of the struct: -1 where 0 could be mistaken for a real
    // value, and 0 for counters. A record read from an empty object thus has the same numbers as a
    // new one.
    r.uid = integer(map, "uid", -1);
    r.name = str(map, "name");
    r.passwd = str(map, "passwd");
    r.state = integer(map, "state", -1);
    r.usid = integer(map, "usid", -1);
    r.phone = str(map, "phone");
    r.email = str(map, "email");
    r.created_time = integer(map, "created_time", -1);
    r.icon = iconFrom(str(map, "icon"));
    r.motto = str(map, "motto");
    r.sex = integer(map, "sex", -1);
    r.birthday = integer(map, "birthday", -1);
    r.level = integer(map, "level", 0);
    r.experience = integer(map, "experience", 0);
    r.has_tag_qq = boolean(map, "has_tag_qq");
    r.has_tag_wx = boolean(map, "has_tag_wx");
    r.listen_len = integer(map, "listen_len", 0);
    r.createPlayList_num = integer(map, "createPlayList_num", 0);
    r.starPlayList_num = integer(map, "starPlayList_num", 0);
    r.createSongNum = integer(map, "createSongNum", 0);
    r.createLyricNum = integer(map, "createLyricNum", 0);
    r.biliToken = readToken<BiliToken_c>(map, "token_bili");
    r.alidriveToken = readToken<AliDriveToken_c>(map, "token_alidrive");
    r.baiduPanToken = readToken<BaiduPanToken_c>(map, "token_baidupan");
    return r;
}

void UserDataEntity_c::cFromJson(const Json &map, UserDataEntity_c &record)
{
    // all or nothing: a value of the wrong type leaves the record exactly as it was
    UserDataEntity_c r = record;
    // All changes go into the copy `r`, because any of these reads may throw halfway through.
    mergeInt(map, "uid", r.uid);
    mergeStr(map, "name", r.name);
    // An empty password is ignored, so an answer that blanks it does not wipe the one kept for
    // signing in. Other texts can be cleared: {"name": "", "passwd": ""} empties the name and
    // keeps the password.
    if (auto p = JsonHelper::optStr(map, "passwd"); p && !p->isEmpty())
        r.passwd = *p;
    mergeInt(map, "state", r.state);
    mergeInt(map, "usid", r.usid);
    mergeStr(map, "phone", r.phone);
    mergeStr(map, "email", r.email);
    mergeInt(map, "created_time", r.created_time);
    if (auto icon = JsonHelper::optStr(map, "icon"))
        r.icon = iconFrom(*icon);
    mergeStr(map, "motto", r.motto);
    mergeInt(map, "sex", r.sex);
    mergeInt(map, "birthday", r.birthday);
    mergeInt(map, "level", r.level);
    mergeInt(map, "experience", r.experience);
    mergeBool(map, "has_tag_qq", r.has_tag_qq);
    mergeBool(map, "has_tag_wx", r.has_tag_wx);
    mergeInt(map, "listen_len", r.listen_len);
    mergeInt(map, "createPlayList_num", r.createPlayList_num);
    mergeInt(map, "starPlayList_num", r.starPlayList_num);
    mergeInt(map, "createSongNum", r.createSongNum);
    mergeInt(map, "createLyricNum", r.createLyricNum);
    // the service is the source of truth for bound accounts: what it leaves out is unbound
    r.biliToken = readToken<BiliToken_c>(map, "token_bili");
    // Tokens are assigned, not merged as the fields above are, so a missing key clears the token.
    // Any JSON passed in must therefore carry every token that is to be kept.
    r.alidriveToken = readToken<AliDriveToken_c>(map, "token_alidrive");
    r.baiduPanToken = readToken<BaiduPanToken_c>(map, "token_baidupan");
    // Reached only when all the reads have succeeded; until here the caller's record is untouched.
    record = std::move(r);
}

bool UserDataEntity_c::cFromJsonStr(const QString &text, UserDataEntity_c &record)
{
    // Returns true so that the caller can tell a finished merge from the false of a failed one.
    const auto merge = [&record](const Json &j) {
        cFromJson(j, record);
        return true;
    };
    return RecordJson::readObjectText<bool>(text, merge, [](const std::exception &e) {
        // the text holds the password and tokens: only the error is logged
        EntityLog::userStore().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::whatWithoutInput(e)}));
    });
}

Json UserDataEntity_c::toJson() const
{
    // The keys must match those in fromJson and cFromJson, so a new field has to be added in all
    // three. The object holds the password and the tokens in readable form, which is why
    // toStoredStr protects the whole text.
    Json j = Json::object();
    j["uid"] = uid;
    j["name"] = name;
    j["passwd"] = passwd;
    j["state"] = state;
    j["usid"] = usid;
    j["phone"] = phone;
    j["email"] = email;
    j["created_time"] = created_time;
    j["icon"] = icon.toString();
    j["motto"] = motto;
    j["sex"] = sex;
    j["birthday"] = birthday;
    j["level"] = level;
    j["experience"] = experience;
    j["has_tag_qq"] = has_tag_qq;
    j["has_tag_wx"] = has_tag_wx;
    j["listen_len"] = listen_len;
    j["createPlayList_num"] = createPlayList_num;
    j["starPlayList_num"] = starPlayList_num;
    j["createSongNum"] = createSongNum;
    j["createLyricNum"] = createLyricNum;
    writeToken(j, "token_bili", biliToken);
    writeToken(j, "token_alidrive", alidriveToken);
    writeToken(j, "token_baidupan", baiduPanToken);
    return j;
}

std::optional<QString> UserDataEntity_c::toStoredStr() const
{
    return DataProtection::protect(JsonHelper::dump(toJson()));
}

bool UserDataEntity_c::cFromStoredStr(const QString &stored, UserDataEntity_c &record)
{
    const auto plain = DataProtection::readStored(stored);
    // Stops before any parsing, so the record stays as it was. The message is a fixed text and
    // leaves out the stored value.
    if (!plain) {
        EntityLog::userStore().severe(
            MyLogItem(QStringLiteral("json 解析错误"), {QStringLiteral("the stored user record does not open")}));
        return false;
    }
    // The stored text is merged, not loaded afresh: fields it lacks keep the values that `record`
    // already has, apart from the tokens, which are cleared.
    return cFromJsonStr(*plain, record);
}
