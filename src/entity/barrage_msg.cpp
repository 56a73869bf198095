#include "entity/barrage_msg.h"

Json BarrageMsg_c::toJson() const
{
    Json j = Json::object();
    j["cmd"] = cmd;
    j["content"] = content;
    return j;
}
