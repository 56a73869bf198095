#include "database/sql/plugin.h"

PluginEntityDB PluginEntityDB::fromCreate(const Json &descriptor, qint64 tag)
{
    PluginEntityDB row;
    row.id = tag;
    row.updateData(descriptor);
    return row;
}

void PluginEntityDB::updateData(const Json &descriptor)
{
    info.data = JsonHelper::dump(descriptor);
}
