#pragma once

#include "database/sql/entity_db_row.h"

// An installed plug-in, by its tag; info.data is the descriptor's JSON text.
class PluginEntityDB : public DbRowBase {
public:
    static constexpr DbCollectionId collectionId = DbCollectionId::Plugins;

    static PluginEntityDB fromCreate(const Json &descriptor, qint64 tag);
    // The descriptor's JSON text; no stamp.
    void updateData(const Json &descriptor);
    static PluginEntityDB fromRaw(const DbRawRow &r);
};

// A row that no part of the program reads or writes; its collection is opened with the others.
class LocalLyricEntityDB : public DbRowBase {
public:
    static constexpr DbCollectionId collectionId = DbCollectionId::LocalLyric;
    static LocalLyricEntityDB fromRaw(const DbRawRow &r);
};

WVN_DB_ROW_EXTERN(PluginEntityDB)
WVN_DB_ROW_EXTERN(LocalLyricEntityDB)
