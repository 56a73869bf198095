#pragma once

#include <QtGlobal>

#include <iterator>

// The whole table of settings rows, joined from every area's rows. Code that names a
// key includes its area's header (quillon/util/setting_keys/<area>.h), so that a new
// key rebuilds its area only; the table is for the database and its checks.

// Whether a row's value holds credentials.
enum class WvnSettingProtection { Plain, Protected };

struct WvnSettingKeyRow {
    qint64 key;
    WvnSettingProtection protection;
};

class WvnSettingKeys {
public:
    // Every row of the table, in its order.
    static constexpr WvnSettingKeyRow all[] = {
#define WVN_SETTING_KEY(name, key, protection) {key, WvnSettingProtection::protection},
#include "quillon/util/setting_keys/user.inc"
#include "quillon/util/setting_keys/library.inc"
#include "quillon/util/setting_keys/playlists.inc"
#include "quillon/util/setting_keys/lyric.inc"
#include "quillon/util/setting_keys/playback.inc"
#include "quillon/util/setting_keys/drives.inc"
#include "quillon/util/setting_keys/clocking.inc"
#include "quillon/util/setting_keys/service.inc"
#include "quillon/util/setting_keys/shell.inc"
#include "quillon/util/setting_keys/sources.inc"
#include "quillon/util/setting_keys/plugins.inc"
#undef WVN_SETTING_KEY
    };

    // The row of a key; nullptr for a key the table does not hold.
    static constexpr const WvnSettingKeyRow *find(qint64 key)
    {
        for (const auto &row : all)
            if (row.key == key)
                return &row;
        return nullptr;
    }

    // True for a row whose value is stored sealed; false for every other key.
    static constexpr bool isProtected(qint64 key)
    {
        const WvnSettingKeyRow *row = find(key);
        return row && row->protection == WvnSettingProtection::Protected;
    }

    static constexpr bool keysAreUnique()
    {
        for (auto a = std::begin(all); a != std::end(all); ++a)
            for (auto b = a + 1; b != std::end(all); ++b)
                if (a->key == b->key)
                    return false;
        return true;
    }
};

static_assert(WvnSettingKeys::keysAreUnique(), "a settings key is declared twice");
