/*
 * Gives the common row its JSON form, with the record nested as text.
 */
#include "database/sql/entity_db_row.h"

#include "quillon/util/json.h"

Json DbRowBase::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["info"] = JsonHelper::dump(info.toJson());
    return j;
}
