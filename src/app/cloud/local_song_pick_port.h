#pragma once

#include "entity/song_entity.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The local-song picker, as the pages that upload songs reach it. The picker's own
// page binds it; until then the upload buttons stay hidden.
struct LocalSongPickPort {
    using Pick = std::function<QCoro::Task<std::optional<QList<SongEntity_c>>>(bool multiple)>;
    static Pick &bound()
    {
        static Pick pick;
        return pick;
    }
    static bool isBound() { return bool(bound()); }
};
