#pragma once

#include <QtGlobal>

#include <iterator>

// The keys of the settings rows, declared once in setting_keys.inc. A key converts to
// the qint64 that the settings table takes: WvnSettingKey::EnableMv.
struct WvnSettingKey {
    enum Key : qint64 {
#define WVN_SETTING_KEY(name, key, protection) name = key,
#include "quillon/util/setting_keys.inc"
#undef WVN_SETTING_KEY
    };
};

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
#include "quillon/util/setting_keys.inc"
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
