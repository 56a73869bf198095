#include "plugin/bili/bili_reply.h"

#include "plugin/bili/bili_entities.h"

namespace BiliReply {

bool ok(const MyNetResp &resp)
{
    return resp && resp->statusCode == 200;
}

const Json *withData(const MyNetResp &resp)
{
    const Json *body = ok(resp) ? resp->json() : nullptr;
    return body && BiliJson::member(*body, "data") ? body : nullptr;
}

const Json *data(const MyNetResp &resp)
{
    const Json *body = withData(resp);
    return body ? BiliJson::member(*body, "data") : nullptr;
}

const Json *dataObject(const MyNetResp &resp)
{
    const Json *d = data(resp);
    return d && d->is_object() ? d : nullptr;
}

const Json *codeZero(const MyNetResp &resp)
{
    const Json *body = ok(resp) ? resp->json() : nullptr;
    const std::optional<qint64> code = body ? BiliJson::optNumber(*body, "code") : std::nullopt;
    return code == 0 ? body : nullptr;
}

MyNetArgs query(Json parameters)
{
    MyNetArgs args;
    args.queryParameters(std::move(parameters));
    return args;
}

} // namespace BiliReply
