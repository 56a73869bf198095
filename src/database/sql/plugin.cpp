/*
 * Turns plug-in descriptors into rows and restores stored rows; neither row type adds columns, so
 * readRaw is all that fromRaw needs.
 */
#include "database/sql/plugin.h"

#include "quillon/util/json.h"

WVN_DB_ROW_INSTANTIATE(PluginEntityDB)
WVN_DB_ROW_INSTANTIATE(LocalLyricEntityDB)

PluginEntityDB PluginEntityDB::fromCreate(const Json &descriptor, qint64 tag)
{
    PluginEntityDB row;
    // Without this the row would keep the auto-increment id and could not be found by its tag.
    row.id = tag;
    row.updateData(descriptor);
    return row;
}

void PluginEntityDB::updateData(const Json &descriptor)
{
    info.data = JsonHelper::dump(descriptor);
}

PluginEntityDB PluginEntityDB::fromRaw(const DbRawRow &r)
{
    PluginEntityDB row;
    row.readRaw(r);
    return row;
}

LocalLyricEntityDB LocalLyricEntityDB::fromRaw(const DbRawRow &r)
{
    LocalLyricEntityDB row;
    row.readRaw(r);
    return row;
}
