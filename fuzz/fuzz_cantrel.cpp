// libFuzzer target of the lyric codec: the bytes as a lyric file, and as UTF-16
// text; every result must be a well-formed lyric that survives its JSON form, and
// ASCII text must give what the regular expressions give.
#include "cantrel/cantrel.h"
#include "support/lrc_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool ok, const char *what, const QString &text)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s\ninput: %s\n", what, text.toUtf8().constData());
    std::abort();
}

void checkLyric(const LyricSrcEntity_c &lyric, const QString &text)
{
    for (const auto &line : lyric.lrc)
        check((line.time == -1 || line.time >= 0) && std::isfinite(line.time) && !line.content.isEmpty(),
            "a line out of shape", text);
    check(!lyric.data.contains("lrc"), "the lrc tag was kept", text);
    // lone surrogates have no UTF-8 form and are replaced in the JSON text; a line's
    // text that starts with U+FEFF loses it on reading (the JSON reader's UTF-8 decoding)
    if (QStringView(text).isValidUtf16() && !text.contains(QChar(0xFEFF))) {
        const LyricSrcEntity_c back = LyricEntity_c::src_fromJsonStr(lyric.toJsonStr());
        check(back == lyric, qPrintable(u"the JSON form does not read back: "_qs + lyric.toJsonStr() + u"\n  read back: "_qs + back.toJsonStr()), text);
    }
    QList<LyricSrcItemEntity_c> lines = lyric.lrc;
    Cantrel_c::offsetTime(lines, -1.5);
    const QString written = Cantrel_c::encodeLrcString(lines);
    // each written line reads back as one line at most
    check(Cantrel_c::decodeLrcString(written).lrc.size() <= lines.size(), "written lines multiply", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto text = Cantrel_c::lrcBytesToText(bytes).text) {
        const LyricSrcEntity_c lyric = Cantrel_c::decodeLrcString(*text);
        checkLyric(lyric, *text);
        const bool ascii = std::all_of(text->begin(), text->end(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii && text->size() <= 1024)
            check(lyric == referenceDecodeLrc(*text), "differs from the regular expressions", *text);
    }
    const QString units = QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));
    checkLyric(Cantrel_c::decodeLrcString(units), units);
    if (size >= 8) {
        double x = 0;
        std::memcpy(&x, data, sizeof x);
        check(!Cantrel_c::formatLyricTimeStr(x).isEmpty(), "no time text", units);
    }
    return 0;
}
