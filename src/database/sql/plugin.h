#pragma once

#include "database/sql/entity_db_row.h"

// An installed plug-in, by its tag; info.data is the descriptor's JSON text.
class PluginEntityDB : public DbPlainRow<PluginEntityDB, DbCollectionId::Plugins> {
public:
    static PluginEntityDB fromCreate(const Json &descriptor, qint64 tag);
    // The descriptor's JSON text; no stamp.
    void updateData(const Json &descriptor);
};

// A row that no part of the program reads or writes; its collection is opened with the others.
class LocalLyricEntityDB : public DbPlainRow<LocalLyricEntityDB, DbCollectionId::LocalLyric> { };
