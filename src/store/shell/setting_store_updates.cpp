/*
 * Fetches version, notice and download records from the server, keeps the newest in the store and
 * turns them into Markdown text. The get methods go through procedureGet, which awaits the
 * request, then through recordOf or recordsOf, which answer a malformed reply with none. Several
 * methods watch m_alive before an await, since the store can be destroyed while they are
 * suspended. The check methods and isNecessaryUpdate build on these and compare the result with
 * appVersion or an ignore mark.
 */
#include "store/shell/setting_store.h"

#include "entity/record_json.h"
#include "manager/net_manager.h"
#include "manager/view_str.h"
#include "platform/device_info.h"
#include "quillon/util/logger.h"

#include <QDateTime>

namespace {

using Env = std::shared_ptr<const MyResponse_c>;

// The version calls name the running program's platform (DeviceInfo::systemType) and branch.

QCoro::Task<Env> procedureGet(QString path, Json query, bool doErrTip, QString text4011)
{
    MyNetArgs args;
    MyErrTipStr_c table;
    if (!text4011.isEmpty())
        table = MyErrTipStr_c{{4011, text4011}};
    args.queryParameters(std::move(query)).errTipObj(std::move(table));
    auto call = WvnNetManager_c::to().myGet(path, doErrTip, args);
    const MyNetResp resp = co_await call;
    co_return MyResponse_c::fromResp(resp);
}

Json versionQuery()
{
    Json q = Json::object();
    q["type"] = DeviceInfo::systemType();
    q["branch"] = SettingStore::appBranchStr;
    return q;
}

// A record of a reply's data, or none when the data is not one (logged).
template<class Record>
std::optional<Record> recordOf(const Json &data, const char *what)
{
    try {
        return Record::fromJson(data);
    } catch (const std::exception &e) {
        SettingStore::mylog().severe(MyLogItem(QString::fromLatin1(what), {EntityLog::what(e)}));
        return std::nullopt;
    }
}

std::optional<QList<ProcedureUpdateEntity_c>> recordsOf(const Env &env, const char *what)
{
    if (!env->isSuccess() || !env->data.is_array())
        return std::nullopt;
    // All or nothing: three items with a bad second one give none, while an empty array gives an
    // empty list, which callers can tell from a failure.
    QList<ProcedureUpdateEntity_c> out;
    for (const Json &item : env->data) {
        auto r = recordOf<ProcedureUpdateEntity_c>(item, what);
        if (!r)
            return std::nullopt; // a reply of another shape counts as failed
        out << *r;
    }
    return out;
}

} // namespace

QCoro::Task<std::optional<ProcedureUpdateEntity_c>> SettingStore::getLastVersion(bool doErrTip)
{
    // Taken before the await, because the store may be gone when the reply arrives. Testing it
    // first keeps the lines below from touching a dead object.
    const auto alive = m_alive.watch();
    auto call = procedureGet(QStringLiteral("/api/procedure/get/lastVersion"), versionQuery(), doErrTip,
                             QStringLiteral("新版本信息获取失败"));
    const Env env = co_await call;
    if (!alive || !env->isSuccess(true) || !env->data.is_object())
        co_return std::nullopt;
    auto record = recordOf<ProcedureUpdateEntity_c>(env->data, "getLastVersion");
    if (!record)
        co_return std::nullopt;
    lastVersion = *record;
    emit proceduresChanged();
    co_return record;
}

QCoro::Task<std::optional<ProcedureUpdateEntity_c>> SettingStore::getLowestVersion()
{
    const auto alive = m_alive.watch();
    auto call = procedureGet(QStringLiteral("/api/procedure/get/lowestVersion"), versionQuery(), true,
                             QStringLiteral("最低版本支持获取失败"));
    const Env env = co_await call;
    if (!alive)
        co_return std::nullopt;
    std::optional<ProcedureUpdateEntity_c> record;
    if (env->isSuccess(true) && env->data.is_object())
        record = recordOf<ProcedureUpdateEntity_c>(env->data, "getLowestVersion");
    // the placeholder never makes an update necessary and stops asking again
    lowestVersion = record ? *record : ProcedureUpdateEntity_c(ProcedureUpdateEntity_c::no);
    // A failed request returns none though lowestVersion now holds the placeholder.
    // isNecessaryUpdate therefore reads the member and not this result.
    co_return record;
}

QCoro::Task<std::optional<QList<ProcedureUpdateEntity_c>>> SettingStore::getVersionLog(qint64 from)
{
    const auto alive = m_alive.watch();
    Json q = Json::object();
    q["from"] = from;
    q["type"] = DeviceInfo::systemType();
    auto call = procedureGet(QStringLiteral("/api/procedure/get/versionLog"), q, true, QStringLiteral("更新日志获取失败"));
    const Env env = co_await call;
    if (!alive)
        co_return std::nullopt;
    auto records = recordsOf(env, "getVersionLog");
    // Kept only when the log starts at the running version: with appVersion 120, a log from 100
    // goes to the caller and versionLog stays as it was.
    if (records && from == appVersion)
        versionLog = records;
    co_return records;
}

QCoro::Task<std::optional<ProcedureNoticeEntity_c>> SettingStore::getLastNotice(bool doErrTip)
{
    const auto alive = m_alive.watch();
    auto call = procedureGet(QStringLiteral("/api/procedure/get/lastNotice"), Json::object(), doErrTip,
                             QStringLiteral("新公告获取失败"));
    const Env env = co_await call;
    if (!alive || !env->isSuccess(true) || !env->data.is_object())
        co_return std::nullopt;
    auto notice = recordOf<ProcedureNoticeEntity_c>(env->data, "getLastNotice");
    if (!notice)
        co_return std::nullopt;
    lastNotice = *notice;
    emit proceduresChanged();
    co_return notice;
}

QCoro::Task<std::optional<QList<ProcedureUpdateEntity_c>>> SettingStore::getDownloadList()
{
    auto call = procedureGet(QStringLiteral("/api/procedure/get/download/list"), Json::object(), true,
                             QStringLiteral("下载列表获取失败"));
    const Env env = co_await call;
    // No alive watch is needed: from here on the method uses its own locals and the static
    // appBranchStr.
    auto records = recordsOf(env, "getDownloadList");
    if (!records)
        co_return std::nullopt;
    QList<ProcedureUpdateEntity_c> main, others;
    for (const auto &r : std::as_const(*records)) {
        // Records of this branch are prepended and so come out reversed, ahead of the others,
        // which keep their order: own1, other1, own2, other2 becomes own2, own1, other1, other2.
        if (r.branch == appBranchStr)
            main.prepend(r);
        else
            others << r;
    }
    co_return main + others;
}

QCoro::Task<bool> SettingStore::postAddVersion(ProcedureUpdateEntity_c record)
{
    Json q = Json::object();
    q["name"] = record.name;
    q["version"] = record.version;
    q["version_str"] = record.version_str;
    q["branch"] = record.branch;
    q["type"] = record.type;
    q["depict"] = record.depict;
    q["link"] = record.link;
    q["important"] = record.important;
    q["access"] = record.access;
    q["necessary"] = record.necessary;
    Json body = Json::object();
    body["downlist"] = record.downlistText();
    body["log"] = record.log;
    MyNetArgs args;
    args.queryParameters(std::move(q)).data(std::move(body));
    auto call = WvnNetManager_c::to().myPost(QStringLiteral("/api/procedure/add/version"), args);
    const MyNetResp resp = co_await call;
    co_return MyResponse_c::fromResp(resp)->isSuccess();
}

QCoro::Task<bool> SettingStore::isNecessaryUpdate()
{
    // Asks the server once: getLowestVersion fills the member even on failure, so later calls
    // answer without a request.
    if (!lowestVersion) {
        const auto alive = m_alive.watch();
        auto fetch = getLowestVersion();
        co_await fetch;
        if (!alive)
            co_return false;
    }
    // The minimum must be marked necessary and lie above the running version: at appVersion 120 a
    // minimum of 121 forces the update, one of 120 does not.
    co_return lowestVersion && lowestVersion->necessary == ProcedureUpdateEntity_c::yes
        && lowestVersion->version > appVersion;
}

QCoro::Task<std::optional<ProcedureUpdateEntity_c>> SettingStore::checkUpdate(bool doErrTip, bool enableIgnore)
{
    const auto alive = m_alive.watch();
    auto fetch = getLastVersion(doErrTip);
    const std::optional<ProcedureUpdateEntity_c> last = co_await fetch;
    if (!alive || !last)
        co_return std::nullopt;
    // With appVersion 120 and a last version of 130, an ignoreVersion of 130 or more hides the
    // update if enableIgnore is set; 129 does not.
    if (last->version <= appVersion || (enableIgnore && ignoreVersion >= last->version))
        co_return std::nullopt;
    // Refreshes lowestVersion before the caller hears of the update, so a following
    // isNecessaryUpdate judges by the newest answer. No member is read after this await.
    auto lowest = getLowestVersion();
    co_await lowest;
    co_return last;
}

QCoro::Task<std::optional<ProcedureNoticeEntity_c>> SettingStore::checkNotice(bool doErrTip, bool enableIgnore)
{
    auto fetch = getLastNotice(doErrTip);
    const std::optional<ProcedureNoticeEntity_c> notice = co_await fetch;
    // getLastNotice returns none when the store is gone, and that first test then stops the
    // condition before ignoreNoticeId is read.
    if (!notice || (enableIgnore && ignoreNoticeId >= notice->id))
        co_return std::nullopt;
    co_return notice;
}

QString SettingStore::dateLine(qint64 seconds)
{
    // Unix seconds, shown in the machine's local time zone. A zero would print as a date around
    // 1970, hence the callers' test of created_time.
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString SettingStore::buildVersionLogToMDText(const std::optional<QList<ProcedureUpdateEntity_c>> &records)
{
    if (!records)
        return {};
    QString md;
    for (auto it = records->crbegin(); it != records->crend(); ++it) {
        md += QStringLiteral("## ") + it->version_str + u'\n';
        if (it->created_time > 0)
            md += QStringLiteral("` ") + dateLine(it->created_time) + QStringLiteral(" `\n");
        if (it->important == ProcedureUpdateEntity_c::yes)
            md += QStringLiteral("` ") + WvnViewStr_e::tag_update_important() + QStringLiteral(" `\n");
        // The dashes are spaced because joined ones right under a text line would make Markdown
        // read that line as a heading.
        md += it->log + QStringLiteral("\n- - -\n");
    }
    return md;
}

QString SettingStore::buildNoticeMDText(const ProcedureNoticeEntity_c &notice)
{
    QString md = QStringLiteral("## ") + notice.title + u'\n';
    if (notice.created_time > 0)
        md += QStringLiteral("` ") + dateLine(notice.created_time) + QStringLiteral(" `\n");
    // The leading newline leaves a blank line after the date or title; without it the content
    // would run into the date's paragraph.
    md += u'\n' + notice.content + u'\n';
    return md;
}
