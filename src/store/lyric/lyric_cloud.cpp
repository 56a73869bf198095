/*
 * Loads, searches, creates and edits lyrics at the web service and keeps copies in the local
 * database. Requests go through ServiceCall, whose envelope decides the path: success hands the
 * data on, an external failure makes the text and info loads read their stored copies, and other
 * failures end as nullopt, false or an empty list. Search and recommendation answer with ids,
 * which load_lyric_bylrcids() turns into records in the order of those ids. The user's own lyrics
 * come from two separate loads, one for the order and one for the records.
 */
#include "store/lyric/lyric_cloud.h"

#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "entity/record_json.h"
#include "quillon/manager/popup.h"
#include "quillon/store/store.h"
#include "quillon/util/async.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/net.h"
#include "store/lyric/lyric_store.h"
#include "store/playlists/playlist_ports.h"
#include "store/service/service_call.h"
#include "store/service/service_rows.h"
#include "quillon/util/setting_keys/lyric.h"

namespace {

using ServiceCall::Env;

const MyLogger &cloudLog()
{
    return LyricStore::mylog();
}

// Tolerant by element: one that cannot be read is logged and skipped, so three elements with a
// broken second give two records. Data that are not an array give an empty list.
QList<LyricEntity_c> lyricRecordsOf(const Json &data)
{
    QList<LyricEntity_c> out;
    if (!data.is_array())
        return out;
    for (const Json &e : data) {
        try {
            out << LyricEntity_c::fromJson(e);
        } catch (const std::exception &err) {
            cloudLog().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::whatWithoutInput(err)}));
        }
    }
    return out;
}

// Accepts a whole decimal number from 0 up, with blanks around it. " 42 " gives 42, while "42a",
// "-5" and an empty text give none.
std::optional<qint64> idOfText(const QString &text)
{
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (!ok || id < 0)
        return std::nullopt;
    return id;
}

QString num(qint64 v)
{
    return QString::number(v);
}

// The offline copy of a text, with one more use; none when there is none.
QCoro::Task<std::optional<LyricSrcEntity_c>> storedText(qint64 lrcid)
{
    if (!WvnDataBase::isOpen())
        co_return std::nullopt;
    auto reading = WvnDataBase::lyricSrc().gets({lrcid});
    const auto rows = co_await reading;
    // There may be no answer, an empty one, or an entry without a row; all three mean that no copy
    // is stored.
    if (!rows || rows->isEmpty() || !rows->first())
        co_return std::nullopt;
    LyricSrcEntityDB row = *rows->first();
    const auto lyric = row.data();
    if (!lyric)
        co_return std::nullopt;
    // The use is counted on a local copy of the row and written back before the text is returned.
    // The outcome of that write is not looked at, so it does not decide whether the caller gets
    // the text.
    row.info.addUseData();
    auto writing = WvnDataBase::lyricSrc().sets(QList<LyricSrcEntityDB>{row});
    co_await writing;
    co_return *lyric;
}

// Takes the lyric by value because it runs detached and goes on after the caller's variables are
// gone.
QCoro::Task<> storeText(LyricSrcEntity_c lyric, qint64 lrcid, std::optional<qint64> time)
{
    if (!WvnDataBase::isOpen())
        co_return;
    auto getting = LyricSrcEntityDB::syncGetDB(std::move(lyric), lrcid, time);
    const std::optional<LyricSrcEntityDB> row = co_await getting;
    if (!row)
        co_return;
    auto writing = WvnDataBase::lyricSrc().sets(QList<LyricSrcEntityDB>{*row});
    co_await writing;
}

QCoro::Task<> storeRecords(QList<LyricEntity_c> records)
{
    if (!WvnDataBase::isOpen() || records.isEmpty())
        co_return;
    QList<LyricEntityDB> rows;
    for (const LyricEntity_c &r : records) {
        LyricEntityDB row;
        // The record's lrcid is the row id, which is what storedRecords() later asks for.
        row.id = r.lrcid;
        row.updateData(r);
        rows << std::move(row);
    }
    auto writing = WvnDataBase::lyric().sets(std::move(rows));
    co_await writing;
}

// None means that the database is closed or gave no answer; an empty list means that it answered
// and had nothing usable. Ids without a stored record are left out, so five ids with three stored
// give three records.
QCoro::Task<std::optional<QList<LyricEntity_c>>> storedRecords(QList<qint64> ids)
{
    if (!WvnDataBase::isOpen())
        co_return std::nullopt;
    auto reading = WvnDataBase::lyric().gets(ids);
    const auto rows = co_await reading;
    if (!rows)
        co_return std::nullopt;
    QList<LyricEntity_c> out;
    QList<LyricEntityDB> used;
    for (const auto &row : *rows) {
        if (!row || !row->data())
            continue;
        out << *row->data();
        LyricEntityDB counted = *row;
        counted.info.addUseData();
        used << std::move(counted);
    }
    if (!used.isEmpty())
        WvnDataBase::lyric().sets(std::move(used)); // queued at once, not awaited
    co_return out;
}

const MyErrTipStr_c createdErrs{{5000, QStringLiteral("加载用户创建的歌词失败")}};

// Fills out and returns true only for a readable list of ids. A failed request is also passed to
// noteOutOfReach() together with the box, an unreadable answer is not. Both pointers must stay
// valid until the task ends.
QCoro::Task<bool> createdIdsFromNet(std::optional<QList<qint64>> *out, MyObj_c<bool> *box)
{
    auto asking = ServiceCall::get(QStringLiteral("/api/lyric/get/create"), Json::object(), createdErrs, true);
    const Env env = co_await asking;
    if (!env->isSuccess()) {
        ServiceCall::noteOutOfReach(box, env);
        co_return false;
    }
    *out = ServiceRows::intsOf(env->data);
    if (!*out)
        co_return false;
    // Built from the ids already read, so an answer that intsOf() rejects never reaches the row.
    Json array = Json::array();
    for (const qint64 id : **out)
        array.push_back(id);
    ServiceRows::writeSyncedRow(WvnSettingKey::LyricCreatedIds, JsonHelper::dump(array));
    co_return true;
}

QCoro::Task<bool> createdIdsFromRow(std::optional<QList<qint64>> *out)
{
    auto reading = ServiceRows::readCountedRow(WvnSettingKey::LyricCreatedIds);
    const std::optional<QString> text = co_await reading;
    if (!text)
        co_return false;
    // A parse error and JSON that holds no ids both end as an empty out, so the single check below
    // logs either case. A missing row has already returned without a log entry.
    try {
        *out = ServiceRows::intsOf(JsonHelper::parse(*text));
    } catch (const std::exception &e) {
        *out = std::nullopt;
    }
    if (!*out)
        cloudLog().severe(MyLogItem(QStringLiteral("json 解析错误"), {QStringLiteral("LyricCreatedIds")}));
    co_return out->has_value();
}

QCoro::Task<bool> createdInfoFromNet(std::optional<QList<LyricEntity_c>> *out, MyObj_c<bool> *box)
{
    auto asking = ServiceCall::get(QStringLiteral("/api/lyric/get/create/info"), Json::object(), createdErrs, true);
    const Env env = co_await asking;
    if (!env->isSuccess()) {
        ServiceCall::noteOutOfReach(box, env);
        co_return false;
    }
    *out = lyricRecordsOf(env->data);
    // The answer is stored as it came rather than rebuilt from the records, so fields that the
    // entity does not read are kept too.
    ServiceRows::writeSyncedRow(WvnSettingKey::LyricCreatedInfos, JsonHelper::dump(env->data));
    co_return true;
}

QCoro::Task<bool> createdInfoFromRow(std::optional<QList<LyricEntity_c>> *out)
{
    auto reading = ServiceRows::readCountedRow(WvnSettingKey::LyricCreatedInfos);
    const std::optional<QString> text = co_await reading;
    // An empty text counts as no row, so it is not logged as a parse error.
    if (!text || text->isEmpty())
        co_return false;
    try {
        const Json data = JsonHelper::parse(*text);
        if (!data.is_array())
            throw std::runtime_error("not a JSON array");
        // Collected locally and moved to out after the last element. Unlike lyricRecordsOf(), one
        // bad element rejects the whole row, and out then stays untouched.
        QList<LyricEntity_c> records;
        for (const Json &e : data)
            records << LyricEntity_c::fromJson(e);
        *out = std::move(records);
        co_return true;
    } catch (const std::exception &e) {
        cloudLog().severe(MyLogItem(QStringLiteral("json解析错误"), {EntityLog::whatWithoutInput(e)}));
        co_return false;
    }
}

Json srcBody(const LyricEntity_c &record)
{
    return record.src.toJson();
}

} // namespace

LyricCloudService::LyricCloudService(const IPlaylistUserPort *user, std::function<bool()> uploadAllowed)
    : m_user(user)
    , m_uploadAllowed(std::move(uploadAllowed))
{
}

bool LyricCloudService::isSignedIn() const
{
    return m_user && m_user->isSignedIn();
}

bool LyricCloudService::canUpload() const
{
    return m_uploadAllowed && m_uploadAllowed();
}

// Brings the records into the order of ids by swapping each match to the front of the part not yet
// placed. Records 7, 5, 9 with ids 9, 7 become 9, 5, 7 and then 9, 7, 5. An id without a record is
// skipped, and records that no id names stay at the end. A repeated id looks only behind the
// placed ones, so it cannot move a record twice.
QList<LyricEntity_c> LyricCloudService::orderByIds(QList<LyricEntity_c> records, const QList<qint64> &ids)
{
    qsizetype placed = 0;
    for (const qint64 id : ids) {
        for (qsizetype k = placed; k < records.size(); ++k) {
            if (records[k].lrcid != id)
                continue;
            records.swapItemsAt(placed, k);
            LyricEntity_c &r = records[placed];
            // These flags are set on placed records only: the info is there, the text is not
            // loaded yet. Values that came with the record are overwritten, and leftover records
            // keep theirs.
            r.infoAvailable = true;
            r.srcAvailable = false;
            r.islove = false;
            r.isused = false;
            ++placed;
            break;
        }
    }
    return records;
}

QCoro::Task<std::optional<LyricSrcEntity_c>> LyricCloudService::loadCloudLyric(qint64 lrcid, bool doErrTip)
{
    // A negative id cannot name a cloud lyric, so no request is made and no tip is shown.
    if (lrcid < 0)
        co_return std::nullopt;
    auto asking = ServiceCall::get(QStringLiteral("/api/lyric/get/src"), Json{{"lrcid", num(lrcid).toStdString()}},
        {{4010, QStringLiteral("未输入歌词ID")}, {4011, QStringLiteral("加载歌词内容失败")},
         {4012, QStringLiteral("该歌词已被删除")}, {4014, QStringLiteral("该歌词已被锁定")},
         {4001, QStringLiteral("获取歌词内容时权限不足")}, {5000, QStringLiteral("服务器错误")}},
        doErrTip);
    const Env env = co_await asking;
    if (env->isSuccess()) {
        // empty data is an empty lyric; an unreadable text is none, so it neither
        // replaces the offline copy nor the lines an editor holds
        bool unreadable = false;
        // The result is an entity whether or not the text could be read, so the callback's flag
        // has to carry the failure out. Without data a default entity stands for the empty lyric.
        LyricSrcEntity_c lyric = env->isSuccess(true)
            ? RecordJson::readObjectText<LyricSrcEntity_c>(JsonHelper::toText(env->data), &LyricSrcEntity_c::fromJson,
                  [&unreadable](const std::exception &e) {
                      unreadable = true;
                      cloudLog().severe(MyLogItem(QStringLiteral("json解析错误"), {EntityLog::whatWithoutInput(e)}));
                  })
            : LyricSrcEntity_c();
        if (unreadable) {
            if (doErrTip)
                MyPopup::showSWinToast(QStringLiteral("加载歌词内容失败"));
            co_return std::nullopt;
        }
        // Detached, so the caller does not wait for the database. The task works on its own copy
        // of the lyric and uses no member. An empty lyric is stored as well.
        detach(storeText(lyric, lrcid, std::nullopt), "LyricStore.storeText");
        co_return lyric;
    }
    // Only an external failure may be answered from the stored copy. After any other refusal the
    // result is none, even if a copy exists.
    if (env->isFaild_external()) {
        auto reading = storedText(lrcid);
        co_return co_await reading;
    }
    co_return std::nullopt;
}

// A search text that is itself an id is put first. Text "42" with the answer 7, 42 asks for 42, 7,
// 42; orderByIds() then places 42 and 7, and the second 42 finds nothing more to move if that
// record came once. With no id at all the result is an empty list and no request is made.
QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricCloudService::recordsOfIdAnswer(QString text, Json data,
                                                                                      bool doErrTip)
{
    QList<qint64> ids;
    if (const auto first = idOfText(text))
        ids << *first;
    if (const auto more = ServiceRows::intsOf(data))
        ids << *more;
    if (ids.isEmpty())
        co_return QList<LyricEntity_c>();
    auto loading = load_lyric_bylrcids(ids, doErrTip);
    co_return co_await loading;
}

// Meant to run without disturbing the user: tips are off for both requests, and every failure ends
// as an empty list. A caller cannot tell "no match" from "not reached". The hashes are sent only
// when they are known.
QCoro::Task<QList<LyricEntity_c>> LyricCloudService::load_recommend_lyric(QString text, SongAudioSrc_c songSrc,
    std::optional<QString> md5, std::optional<QString> sha1)
{
    Json form{{"info", text.toStdString()}, {"audioSrc", songSrc.toString().toStdString()}};
    if (md5)
        form["hash1"] = md5->toStdString();
    if (sha1)
        form["hash2"] = sha1->toStdString();
    auto asking = ServiceCall::postForm(QStringLiteral("/api/lyric/get/recommend"), Json::object(), std::move(form),
        {{4010, QStringLiteral("缺少自动匹配歌词")}, {4011, QStringLiteral("自动匹配歌词失败")}}, false);
    const Env env = co_await asking;
    if (!env->isSuccess())
        co_return QList<LyricEntity_c>();
    auto loading = recordsOfIdAnswer(text, env->data, false);
    co_return (co_await loading).value_or(QList<LyricEntity_c>());
}

// Unlike the recommendation, this keeps failure and "nothing found" apart: none for a failed
// request, an empty list for an answer without ids. Tips are on for both requests.
QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricCloudService::load_search(QString text)
{
    auto asking = ServiceCall::get(QStringLiteral("/api/search/lyric"), Json{{"str", text.toStdString()}},
        {{4010, QStringLiteral("未输入搜索内容")}, {4011, QStringLiteral("搜索失败")}}, true);
    const Env env = co_await asking;
    if (!env->isSuccess())
        co_return std::nullopt;
    auto loading = recordsOfIdAnswer(text, env->data, true);
    co_return co_await loading;
}

QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricCloudService::load_lyric_bylrcids(QList<qint64> ids,
                                                                                       bool doErrTip)
{
    // Without ids there is nothing to ask for, and the answer is a valid empty list rather than a
    // failure.
    if (ids.isEmpty())
        co_return QList<LyricEntity_c>();
    // the service reads the ids from the path text
    auto asking = ServiceCall::get(QStringLiteral("/api/lyric/get/info/bylrcids?") + MyNet_c::listToUrlParams(ids)
                                       + QStringLiteral("&load_all=false"),
        Json::object(), {{4010, QStringLiteral("未输入歌词ID")}, {4011, QStringLiteral("歌词信息加载失败")}},
        doErrTip);
    const Env env = co_await asking;
    QList<LyricEntity_c> records;
    if (env->isSuccess()) {
        records = lyricRecordsOf(env->data);
        // The detached task gets its own copy of the list, because the records are moved into
        // orderByIds() below.
        detach(storeRecords(records), "LyricStore.storeRecords");
    } else if (env->isFaild_external()) {
        auto reading = storedRecords(ids);
        auto stored = co_await reading;
        // None is passed on when the database could not answer. A stored list may cover only some
        // of the ids; what it has is still returned, in the order asked for.
        if (!stored)
            co_return std::nullopt;
        records = std::move(*stored);
    } else {
        co_return std::nullopt;
    }
    co_return orderByIds(std::move(records), ids);
}

// Loads the ids for the order and the infos for the records, each from the service or from its
// settings row. Both must succeed; ids without infos give none. The lambdas write to locals by
// reference, which holds because both loads are awaited before this coroutine ends.
QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricCloudService::load_created()
{
    if (!isSignedIn())
        co_return std::nullopt;
    std::optional<QList<qint64>> ids;
    auto loadingIds = MyLoadPlain_c::inline_load([&ids]() { return createdIdsFromRow(&ids); },
        [&ids](MyObj_c<bool> *box) { return createdIdsFromNet(&ids, box); }, MyLoadPlain_e::NetOrCache);
    if (!co_await loadingIds || !ids)
        co_return std::nullopt;
    std::optional<QList<LyricEntity_c>> records;
    auto loadingInfo = MyLoadPlain_c::inline_load([&records]() { return createdInfoFromRow(&records); },
        [&records](MyObj_c<bool> *box) { return createdInfoFromNet(&records, box); }, MyLoadPlain_e::NetOrCache);
    if (!co_await loadingInfo || !records)
        co_return std::nullopt;
    // With ids 3, 1 and infos 1, 2, 3 the result is 3, 1, 2: a record missing from the id list is
    // kept, at the end.
    co_return orderByIds(std::move(*records), *ids);
}

// Returns the id of the new lyric. The descriptive fields travel in the query and the lyric text
// is the JSON body. None covers being signed out, a failed request and an answer without a
// readable id, so in the last case the service may still have created the lyric.
QCoro::Task<std::optional<qint64>> LyricCloudService::post_add_create_lyric(LyricEntity_c record, bool doErrTip)
{
    if (!isSignedIn()) {
        if (doErrTip)
            MyPopup::showSWinToast(QStringLiteral("请登录账号"));
        co_return std::nullopt;
    }
    Json query{{"name", record.name.toStdString()}, {"artist", record.artist.toStdString()},
        {"copyright", num(record.copyright).toStdString()}, {"access", num(record.access).toStdString()},
        {"depict", record.depict.toStdString()}};
    // Sent only when positive; zero and negative values leave the parameter out altogether.
    if (record.from_action > 0)
        query["from_action"] = num(record.from_action).toStdString();
    auto asking = ServiceCall::postJson(QStringLiteral("/api/lyric/add/create"), std::move(query), srcBody(record),
        {{4010, QStringLiteral("所需的输入信息不足")}, {4011, QStringLiteral("输入信息格式错误")},
         {5000, QStringLiteral("歌词创建失败")}},
        doErrTip);
    const Env env = co_await asking;
    if (!env->isSuccess(true))
        co_return std::nullopt;
    // The id may come as a number or as text: 57 and "57" both give 57. Text that is not a whole
    // number falls through to none.
    if (env->data.is_number_integer())
        co_return env->data.get<qint64>();
    if (env->data.is_string()) {
        bool ok = false;
        const qint64 id = JsonHelper::toText(env->data).toLongLong(&ok);
        if (ok)
            co_return id;
    }
    co_return std::nullopt;
}

void LyricCloudService::createLyricSilently(LyricEntity_c lyric)
{
    if (!isSignedIn())
        return;
    // The lambda captures nothing. Service and record are parameters, which a coroutine copies
    // into its frame; captures would live in the temporary lambda, which is gone once this
    // statement ends while the task may still be waiting.
    detach([](LyricCloudService *self, LyricEntity_c r) -> QCoro::Task<> {
        auto creating = self->post_add_create_lyric(std::move(r), false);
        co_await creating;
    }(this, std::move(lyric)),
           "LyricStore.post_add_create_lyric");
}

// Tells the service only. The stored copies and the rows behind load_created() are not changed
// here, so a caller that shows the created list has to update or reload it.
QCoro::Task<bool> LyricCloudService::post_remove_created_lyric(LyricEntity_c record)
{
    auto asking = ServiceCall::postForm(QStringLiteral("/api/lyric/remove/create"),
        Json{{"lrcid", num(record.lrcid).toStdString()}}, Json::object(),
        {{4010, QStringLiteral("缺少希望删除的歌词ID")}, {4011, QStringLiteral("输入信息格式错误")},
         {4001, QStringLiteral("没有权限删除该歌词")}},
        true);
    const Env env = co_await asking;
    co_return env->isSuccess();
}

// Sends the ids as one JSON array whose sequence is the new order, for example [3,1,2]. The array
// is already turned into text here, and the query stays empty.
QCoro::Task<bool> LyricCloudService::post_order_create(QList<qint64> ids)
{
    Json body = Json::array();
    for (const qint64 id : ids)
        body.push_back(id);
    auto asking = ServiceCall::postJson(QStringLiteral("/api/lyric/order/create"), Json::object(),
        JsonHelper::dump(body).toStdString(),
        {{4010, QStringLiteral("未输入歌词ID")}, {4011, QStringLiteral("歌词重排序失败")}}, true);
    const Env env = co_await asking;
    co_return env->isSuccess();
}

// Changes the descriptive fields only and always sends all of them, so the record must be
// complete: an empty name or depict is sent as empty. The text goes through post_set_create_src().
QCoro::Task<bool> LyricCloudService::post_set_create_info(LyricEntity_c record)
{
    Json form{{"lrcid", num(record.lrcid).toStdString()}, {"name", record.name.toStdString()},
        {"artist", record.artist.toStdString()}, {"copyright", num(record.copyright).toStdString()},
        {"access", num(record.access).toStdString()}, {"depict", record.depict.toStdString()}};
    auto asking = ServiceCall::postForm(QStringLiteral("/api/lyric/set/create/info"), Json::object(), std::move(form),
        {{4010, QStringLiteral("缺少希望修改的歌词ID")}, {4001, QStringLiteral("没有权限修改该歌词信息")}}, true);
    const Env env = co_await asking;
    co_return env->isSuccess();
}

// The counterpart for the text. The body is the lyric source itself, so the id has to travel in
// the query.
QCoro::Task<bool> LyricCloudService::post_set_create_src(LyricEntity_c record)
{
    auto asking = ServiceCall::postJson(QStringLiteral("/api/lyric/set/create/src"),
        Json{{"lrcid", num(record.lrcid).toStdString()}}, srcBody(record),
        {{4010, QStringLiteral("缺少希望修改的歌词ID")}, {4011, QStringLiteral("歌词内容修改失败")},
         {4001, QStringLiteral("没有权限修改该歌词内容")}},
        true);
    const Env env = co_await asking;
    co_return env->isSuccess();
}

// Reports which lyric a song is used with. It stays silent on failure, with no error texts and
// tips off, and only the returned bool tells. A hash that is not known is left out of the query,
// and songInfo is sent as JSON text inside a form field.
QCoro::Task<bool> LyricCloudService::post_addUseLyric(SongAudioSrc_c songSrc, SongLyricSrc_c binding, Json songInfo,
    std::optional<QString> md5, std::optional<QString> sha1)
{
    Json query = Json::object();
    if (md5)
        query["audio_src_hash1"] = md5->toStdString();
    if (sha1)
        query["audio_src_hash2"] = sha1->toStdString();
    Json form{{"info", JsonHelper::dump(songInfo).toStdString()}, {"audio_src", songSrc.toString().toStdString()},
        {"lyric_src", binding.toString().toStdString()}};
    auto asking = ServiceCall::postForm(QStringLiteral("/api/lyric/add/use"), std::move(query), std::move(form),
                                        MyErrTipStr_c(), false);
    const Env env = co_await asking;
    co_return env->isSuccess();
}
