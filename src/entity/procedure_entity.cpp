/*
 * Reads version records and notices from JSON and writes version records back. The download list
 * is JSON inside JSON: "downlist" is a string holding an array, parsed a second time on reading
 * and packed again by downlistText on writing. A wrong type in a record's own fields throws to the
 * caller, while a faulty download list is only logged and the rest of the record kept.
 */
#include "entity/procedure_entity.h"

#include "entity/record_json.h"
#include "quillon/util/logger.h"

namespace {

// Keys the records read only to check their kind: an integer or absent.
void checkIntegers(const Json &j, std::initializer_list<const char *> keys)
{
    // The values are thrown away; the calls are made for the exception a wrong type raises.
    for (const char *k : keys)
        (void)JsonHelper::optInteger(j, k);
}

} // namespace

ProcedureUpdateDownlistEntity_c ProcedureUpdateDownlistEntity_c::fromJson(const Json &j)
{
    ProcedureUpdateDownlistEntity_c d;
    d.name = JsonHelper::str(j, "name");
    d.depict = JsonHelper::str(j, "depict");
    d.link = JsonHelper::str(j, "link");
    return d;
}

Json ProcedureUpdateDownlistEntity_c::toJson() const
{
    return JsonHelper::ObjectWriter(3).put("name", name).put("depict", depict).put("link", link).take();
}

ProcedureUpdateEntity_c ProcedureUpdateEntity_c::fromJson(const Json &j)
{
    if (!j.is_object())
        throw Json::type_error::create(302, "a version record is an object", &j);
    ProcedureUpdateEntity_c r(JsonHelper::integer(j, "necessary", -1));
    // These keys are checked but not stored, so toJson does not write them either.
    checkIntegers(j, {"id", "uid", "state", "lasted_time"});
    r.name = JsonHelper::str(j, "name");
    r.version = JsonHelper::integer(j, "version", -1);
    r.version_str = JsonHelper::str(j, "version_str");
    // A record that names no type or branch counts as "windows" and "Main", while missing numbers
    // become -1.
    r.type = JsonHelper::str(j, "type", QStringLiteral("windows"));
    r.branch = JsonHelper::str(j, "branch", QStringLiteral("Main"));
    r.access = JsonHelper::integer(j, "access", -1);
    r.important = JsonHelper::integer(j, "important", -1);
    r.link = JsonHelper::str(j, "link");
    r.depict = JsonHelper::str(j, "depict");
    r.log = JsonHelper::str(j, "log");
    r.created_time = JsonHelper::integer(j, "created_time", -1);
    const auto it = j.find("downlist");
    // Missing, empty or not a string all mean no downloads, and none of them is logged.
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string &>().empty())
        return r;
    const QString text = it->get<QString>();
    try {
        const Json list = JsonHelper::parse(text);
        if (!list.is_array())
            throw Json::type_error::create(302, "downlist is not an array", &list);
        // Entries are appended as they are read, so those before a faulty one remain in the list.
        for (const Json &e : list) {
            if (!e.is_object())
                throw Json::type_error::create(302, "a download entry is not an object", &e);
            r.downlist << ProcedureUpdateDownlistEntity_c::fromJson(e);
        }
    } catch (const std::exception &e) {
        EntityLog::settingStore().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::what(e), text}));
    }
    return r;
}

QString ProcedureUpdateEntity_c::downlistText() const
{
    // With no downloads the text is "[]", which fromJson reads back as an empty list.
    Json list = Json::array();
    for (const auto &d : downlist)
        list.push_back(d.toJson());
    return JsonHelper::dump(list);
}

Json ProcedureUpdateEntity_c::toJson() const
{
    // The argument equals the number of keys put below, 13 here and 3 for a download entry; keep
    // it in step when adding a key.
    return JsonHelper::ObjectWriter(13)
        .put("name", name)
        .put("version", version)
        .put("version_str", version_str)
        .put("type", type)
        .put("branch", branch)
        .put("access", access)
        .put("important", important)
        .put("necessary", necessary)
        .put("link", link)
        .put("downlist", downlistText())
        .put("depict", depict)
        .put("log", log)
        .put("created_time", created_time)
        .take();
}

ProcedureNoticeEntity_c ProcedureNoticeEntity_c::fromJson(const Json &j)
{
    if (!j.is_object())
        throw Json::type_error::create(302, "a notice is an object", &j);
    // As with version records, a wrong type in one of these rejects the notice although the values
    // are not kept.
    checkIntegers(j, {"uid", "access", "state", "lasted_time"});
    ProcedureNoticeEntity_c n;
    n.id = JsonHelper::integer(j, "id", -1);
    n.title = JsonHelper::str(j, "title");
    n.content = JsonHelper::str(j, "content");
    n.created_time = JsonHelper::integer(j, "created_time", -1);
    return n;
}
