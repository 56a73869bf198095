/*
 * Turns a network response into an envelope of code, data and tip, and picks the message for a
 * code. fromResp takes a text body through fromJsonStr and an object body straight to fromJson,
 * then keeps the result on the response for later calls. fromJson may throw; fromResp catches that
 * and answers with code -1. The message table is separate and is asked with a code and a tip.
 */
#include "quillon/util/response.h"

#include "quillon/util/logger.h"
#include "quillon/util/net.h"

#include <limits>

namespace {

const MyLogger &netLog()
{
    return MyNet_c::mylog();
}

bool fitsInt(const Json &integer)
{
    // Unsigned values are tested apart, because one above the qint64 maximum would turn negative
    // in the signed read below.
    if (integer.is_number_unsigned())
        return integer.get<quint64>() <= quint64(std::numeric_limits<int>::max());
    const qint64 v = integer.get<qint64>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

} // namespace

std::shared_ptr<const MyResponse_c> MyResponse_c::fromResp(const std::shared_ptr<MyNetResponse_c> &resp)
{
    if (!resp)
        return std::make_shared<const MyResponse_c>(-1, Json(""), QString());
    try {
        // A kept result may also stand for a failed parse, so it is returned before the body is
        // looked at.
        if (resp->myRespCache)
            return resp->myRespCache;
        std::shared_ptr<const MyResponse_c> env;
        if (const QString *text = resp->text())
            env = std::make_shared<const MyResponse_c>(fromJsonStr(*text));
        else if (const Json *json = resp->json(); json && json->is_object())
            env = std::make_shared<const MyResponse_c>(fromJson(*json));
        else // bytes, a list, no body: a reply without an envelope counts as success
            env = std::make_shared<const MyResponse_c>(2000, Json(""), QString());
        resp->myRespCache = env;
        return env;
    } catch (const std::exception &e) {
        netLog().severe(MyLogItem(QStringLiteral("resp 解析错误"), {QString::fromUtf8(e.what())}));
        // kept too, so the caller reading it after the client does not log it again
        resp->myRespCache = std::make_shared<const MyResponse_c>(-1, Json(""), QString());
        return resp->myRespCache;
    }
}

MyResponse_c MyResponse_c::fromJsonStr(const QString &text)
{
    Json j;
    try {
        j = JsonHelper::parse(text);
        if (!j.is_object())
            throw std::runtime_error("not a JSON object");
    } catch (const std::exception &e) {
        netLog().severe(MyLogItem(QStringLiteral("Json解析错误"), {QString::fromUtf8(e.what()), text}));
        return MyResponse_c(-1, Json(""), QString());
    }
    // This call stands outside the try, so a wrong "code" or "tip" reaches the caller instead of
    // becoming -1 here.
    return fromJson(j);
}

MyResponse_c MyResponse_c::fromJson(const Json &map)
{
    MyResponse_c r;
    auto code = map.find("code");
    if (code == map.end() || code->is_null())
        r.code = -1;
    else if (!code->is_number_integer())
        throw Json::type_error::create(302, "\"code\" is not an integer: " + code->dump(), nullptr);
    else if (!fitsInt(*code)) // cut down to an int, 2^32 + 2000 would read as success
        throw Json::out_of_range::create(406, "\"code\" is out of range: " + code->dump(), nullptr);
    else
        r.code = int(code->get<qint64>());
    auto data = map.find("data");
    // A missing or null data becomes an empty object, so isSuccess and other readers need no null
    // case.
    r.data = (data == map.end() || data->is_null()) ? Json::object() : *data;
    r.tip = JsonHelper::str(map, "tip");
    return r;
}

bool MyResponse_c::isSuccess(bool checkDataNotEmpty, bool checkDataNotNull) const
{
    Q_UNUSED(checkDataNotNull) // data is never null
    if (code != 2000 && code != 2777)
        return false;
    if (!checkDataNotEmpty)
        return true;
    if (data.is_number() || data.is_boolean()) // a value is present
        return true;
    // nlohmann's empty() is false for any string, so texts need their own length test; {} and []
    // fall through to empty() and fail.
    if (data.is_string())
        return !data.get_ref<const std::string &>().empty();
    return !data.empty();
}

QString MyResponse_c::toString() const
{
    // The three-argument arg() fills all places in one pass, so a "%1" inside data or tip stays as
    // it is.
    return QStringLiteral("%1; %2; %3").arg(QString::number(code), JsonHelper::toText(data), tip);
}

// ---------------------------------------------------------------- MyErrTipStr_c

MyErrTipStr_c::MyErrTipStr_c(std::initializer_list<std::pair<const int, QString>> entries)
{
    for (const auto &[code, text] : entries)
        m_map.insert(code, text);
}

// Built once on the first call and handed out const, so addAll needs a caller's own table or a
// copy.
const MyErrTipStr_c &MyErrTipStr_c::shared()
{
    static const MyErrTipStr_c table{
        {-1, QStringLiteral("未知网络错误")},
        {403, QStringLiteral("请求被拒绝")},
        {404, QStringLiteral("请求不存在")},
        {500, QStringLiteral("服务错误")},
        {502, QStringLiteral("服务暂时不可用")},
        {503, QStringLiteral("服务正在维护中")},
        {4000, QStringLiteral("请登录账号")},
        {4001, QStringLiteral("权限不足")},
        {4003, QStringLiteral("请求被拒绝")},
        {4004, QStringLiteral("请求资源无法找到")},
        {4010, QStringLiteral("请求参数缺失")},
        {4011, QStringLiteral("请求参数错误")},
        {4012, QStringLiteral("已被删除")},
        {4013, QStringLiteral("请勿重复操作")},
        {4014, QStringLiteral("已被封禁")},
        {4015, QStringLiteral("违反限制条件")},
        {4016, QStringLiteral("访问太频繁")},
        {4017, QStringLiteral("访问次数太多")},
        {4018, QStringLiteral("验证失败")},
        {5000, QStringLiteral("服务器错误，可能正在更新维护")},
        {6001, QStringLiteral("网络状态错误")},
        {7001, QStringLiteral("网络连接超时")},
        {7002, QStringLiteral("网络请求超时")},
        {7003, QStringLiteral("网络接收超时")},
    };
    return table;
}

void MyErrTipStr_c::addAll(const QHash<int, QString> &entries)
{
    // insert replaces, so an added entry overrides the text already held for its code.
    for (auto it = entries.begin(); it != entries.end(); ++it)
        m_map.insert(it.key(), it.value());
}

std::optional<QString> MyErrTipStr_c::get(int code) const
{
    auto it = m_map.find(code);
    if (it == m_map.end())
        return std::nullopt;
    return it.value();
}

std::optional<QString> MyErrTipStr_c::tryGet(int code, const QString &tip) const
{
    // The table wins over the service's tip: with the shared table, 4004 gives its fixed text even
    // when a tip came along.
    if (auto text = get(code))
        return text;
    // the service words these codes itself
    if (code == 1777 || code == 2777 || code == 4777 || code == 5777)
        return tip;
    if (!tip.isEmpty())
        return tip;
    // With no tip either, the -1 text stands in; a table without that entry gives nullopt, which
    // mustGet turns into an empty text.
    return get(-1);
}

QString MyErrTipStr_c::mustGet(int code, const QString &tip) const
{
    return tryGet(code, tip).value_or(QString());
}
