#pragma once

#include <QString>

#include <optional>

// Chinese characters to pinyin: lower-case Latin letters without tone marks.
namespace Pinyin {

// The pinyin of one Han character (first reading), or nullopt for any other character.
std::optional<QString> ofHan(char16_t c);

} // namespace Pinyin
