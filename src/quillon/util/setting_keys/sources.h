#pragma once

#include <QtGlobal>

// The keys of the sources and the caches's settings rows: WvnSettingKey::Name is the qint64 the
// settings table takes.
namespace WvnSettingKey {
#define WVN_SETTING_KEY(name, key, protection) inline constexpr qint64 name = key;
#include "quillon/util/setting_keys/sources.inc"
#undef WVN_SETTING_KEY
} // namespace WvnSettingKey
