#include "quillon/util/pinyin.h"

#include <array>
#include <iterator>

namespace {

// kPinyinFirst, kPinyinSyllables and kPinyinOf, made at build time from ICU's
// "Han-Latin; Latin-ASCII" transliterator (tools/pinyin_table.cpp)
#include "pinyin_table.inc"

static_assert(std::size(kPinyinOf) == 0x10000 - kPinyinFirst);

// the syllables as texts once, so a reading is handed out without allocating
const std::array<QString, std::size(kPinyinSyllables)> &pinyinSyllableTexts()
{
    static const auto texts = [] {
        std::array<QString, std::size(kPinyinSyllables)> out;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = QString::fromLatin1(kPinyinSyllables[i]);
        return out;
    }();
    return texts;
}

} // namespace

namespace Pinyin {

std::optional<QString> ofHan(char16_t c)
{
    if (c < kPinyinFirst)
        return std::nullopt;
    const unsigned short at = kPinyinOf[c - kPinyinFirst];
    if (at == 0)
        return std::nullopt;
    return pinyinSyllableTexts()[at - 1];
}

} // namespace Pinyin
