#pragma once

#include "quillon/util/net.h"

// How the video site's replies are read: a reply counts only with status 200.
namespace BiliReply {
// The reply arrived with status 200.
bool ok(const MyNetResp &resp);
// Its JSON body when it has status 200 and a "data" member (of any type).
const Json *withData(const MyNetResp &resp);
// That "data" member.
const Json *data(const MyNetResp &resp);
// That "data" member when it is an object.
const Json *dataObject(const MyNetResp &resp);
// The JSON body when it has status 200 and "code" 0.
const Json *codeZero(const MyNetResp &resp);
// Arguments with an ordinary query (an object of names and values).
MyNetArgs query(Json parameters);
} // namespace BiliReply
